/*
 * Writes and parses the .vqd file header by handing the classic header code one shared layout
 * table. Writing also supplies a scale index the format can hold and paint callbacks that go
 * through the write state.
 */
#include "formats/vqd/VqdHeader.h"

#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/vqd/VqdRecords.h"
#include "kernel/DimUnit.h"

namespace {

// Scale indices of metric documents above this one are stored one higher.
constexpr int kMetricShiftAbove = 20;

// Writing and parsing both use these offsets, so they must change together with the file format.
// The fill's two 16-bit words fill 424 to 427, right up to the pen.
const ClassicHeaderLayout kVqdHeader = {
    .size = kVqdFileHeaderSize,
    .fileType = kVqdFileType,
    .customRatioAt = 0,
    .standardsAt = 162,
    .originAt = 414,
    .fillAt = 424,
    .penAt = 428,
    .textAt = 436,
    .parallelAt = 452,
    .settingsAt = 463,
};

} // namespace

int VqdFileScaleIndex(const CSolvaneDoc& doc)
{
    const bool english = doc.EnglishUnits() != 0;
    int scale = doc.DefaultLayerScale();
    // A negative index means a custom scale; the default set next stands if the search finds no
    // entry.
    if (scale < 0) {
        scale = DefaultScaleIndex(english);
        // A zero or negative denominator counts as ratio 1.0, which avoids dividing by zero.
        const double custom = doc.CustomScaleDenominator() > 0
                                  ? double(doc.CustomScaleNumerator()) / double(doc.CustomScaleDenominator())
                                  : 1.0;
        for (int i = 2; i <= ScaleTableLast(english); ++i) {
            const ScalePair entry = ScaleTableEntry(english, i);
            if (entry.denominator > 0 && double(entry.numerator) / double(entry.denominator) <= custom) {
                scale = i;
                break;
            }
        }
    }
    // Applies to substituted indices too: metric 20 stays 20, 21 becomes 22.
    if (!english && scale > kMetricShiftAbove)
        ++scale;
    return scale;
}

void BuildVqdFileHeader(CSolvaneDoc& doc, VqdWriteState& state, RecordImage& h)
{
    const ClassicHeaderPaints paints{
        [&](const FillModel& fill, RecordImage& r, std::size_t at) { state.PutFill(fill, r, at); },
        [&](const PenModel& pen, RecordImage& r, std::size_t at) { state.PutPen(pen, r, at); },
        [&](const ParallelAttr& band, RecordImage& r, std::size_t at) { state.PutParallel(band, r, at); },
    };
    BuildClassicFileHeader(doc, state.Context(), kVqdHeader, VqdFileScaleIndex(doc), paints, h);
}

ClassicFileHeader ParseVqdFileHeader(const RecordImage& header, const ClassicReadContext& context)
{
    return ParseClassicFileHeader(header, context, kVqdHeader);
}
