/*
 * Supplies what is particular to the .s55 header, namely its offsets, paint exporters and scale
 * numbering, and leaves building and parsing to the shared classic header code. The type test
 * needs only raw bytes, so a file can be refused before anything is parsed.
 */
#include "formats/classic/S55Header.h"

#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicWriteContext.h"

namespace {

// Scale indices of metric documents above this one are stored one higher.
constexpr int kMetricShiftAbove = 20;

// Building and parsing share this table, so a changed offset moves in both, and files already
// saved no longer match.
const ClassicHeaderLayout kS55Header = {
    .size = kNativeFileHeaderSize,
    .fileType = kS55FileType,
    .customRatioAt = 162,
    .standardsAt = 170,
    .originAt = 422,
    .fillAt = 432,
    .penAt = 438,
    .textAt = 448,
    .parallelAt = 464,
    .settingsAt = 477,
};

} // namespace

void BuildNativeFileHeader(CSolvaneDoc& doc, ClassicWriteContext& context, RecordImage& h)
{
    // The default scale as it stands, the custom one too: the header
    // carries its ratio.
    int scale = doc.DefaultLayerScale();
    // A metric 20 stays 20 while 21 becomes 22, so a metric document never writes 21.
    if (!doc.EnglishUnits() && scale > kMetricShiftAbove)
        ++scale;
    const ClassicHeaderPaints paints{
        [&](const FillModel& fill, RecordImage& r, std::size_t at) { context.ExportNativeFill(fill, r, at); },
        [&](const PenModel& pen, RecordImage& r, std::size_t at) { context.ExportNativePen(pen, r, at); },
        [&](const ParallelAttr& band, RecordImage& r, std::size_t at) { context.ExportNativeParallel(band, r, at); },
    };
    BuildClassicFileHeader(doc, context, kS55Header, scale, paints, h);
}

bool IsNativeFileHeader(const BYTE* bytes, std::size_t size)
{
    // The fields tested below end at byte 8, so anything shorter is refused unread.
    if (size < 8)
        return false;
    const DWORD signature = GetBE32(bytes);
    return (signature == kClassicSignature || signature == kClassicSignatureOld)
           && GetBE16(bytes + 4) == kClassicVersion && GetBE16(bytes + 6) == kS55FileType;
}

ClassicFileHeader ParseNativeFileHeader(const RecordImage& header, const ClassicReadContext& context)
{
    return ParseClassicFileHeader(header, context, kS55Header);
}
