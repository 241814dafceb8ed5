// Feeds bytes to the sibling format's decoders: the first byte picks a shape
// record by type code, the header (with its attribute records converted),
// the directory, the pattern table (loaded into a document and written
// again), a report or one of the document records; the second picks a layer
// ratio.
// Whatever loads is stored again and must take exactly the bytes it was
// read from.

#include "SanitizerOptions.h"
#include "formats/vq60/DocumentRecords.h"
#include "formats/vq60/RecordFactory.h"
#include "formats/vq60/ReportRecords.h"
#include "formats/vq60/VQ60Archive.h"
#include "formats/vq60/VQ60Conversions.h"
#include "formats/vq60/VQ60Header.h"
#include "formats/vq60/VQ60PatternTable.h"

#include "document/VersionDoc.h"
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "platform/Dib.h"
#include "platform/File.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace formatVQ60;

namespace {

constexpr std::uint32_t kTypes[] = {1, 257, 3, 4, 9, 10, 11, 13, 14, 20, 21, 22, 23, 24, 30, 31, 40, 48,
                                    51, 53, 61, 81, 84, 85, 86, 87, 88, 90, 94, 99, 100, 101};
constexpr std::size_t kTypeCount = sizeof kTypes / sizeof kTypes[0];

// Stores again what was loaded and checks that it takes as many bytes as it
// was loaded from (the head words of a shape record included).
template <class Store>
void ExpectSameSize(Store&& store, std::size_t consumed, std::int32_t numerator, std::int32_t denominator)
{
    CMemFile out;
    VQ60Archive ar(&out);
    ar.SetScale(numerator, denominator);
    store(ar);
    if (out.GetLength() != consumed)
        std::abort();
}

template <class Record>
void ExpectSameSize(Record& record, std::size_t consumed, std::int32_t numerator, std::int32_t denominator)
{
    ExpectSameSize([&](VQ60Archive& ar) { record.serialize(ar); }, consumed, numerator, denominator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t selector = data[0];
    const std::int32_t numerator = 1;
    const std::int32_t denominator = 1 + data[1] % 4;
    data += 2;
    size -= 2;

    VQ60Archive ar;
    ar.SetScale(numerator, denominator);
    ar.SetRange(data, size);
    try {
        if (selector < kTypeCount * 4) {
            auto record = CreateVQ60Record(kTypes[selector % kTypeCount]);
            record->serialize(ar);
            ExpectSameSize(*record, size - ar.Remaining() + 12, numerator, denominator);
            return 0;
        }
        switch (selector % 8) {
        case 0: {
            VQ60Header header;
            ar.SerializeHeader(header);
            ExpectSameSize([&](VQ60Archive& out) { out.SerializeHeader(header); }, std::size_t(VQ60Header::kSize),
                           numerator, denominator);
            (void)header.IsValid();
            (void)VQ60Header::DecodeAngleCode(header.angleCode);
            // The header's attribute records in the system's terms.
            PenModel pen;
            ar.LoadPen(header.pen, pen);
            FillModel fill;
            ar.LoadFill(header.fill, fill);
            ParallelAttr parallel(0);
            ar.LoadParallelAttr(header.parallel, parallel);
            DimStandard standard;
            ar.LoadDimStandard(header.metricStandard, standard);
            DimFormat format;
            ar.LoadDimFormat(header.englishFormats[0], format);
            TextParams text;
            ar.ReadTextStyle({header.textFormat.fontId, header.textFormat.size, header.textFormat.style}, text.m_font);
            break;
        }
        case 1: {
            VQ60PatternTable table;
            if (table.Read(ar.GetStream())) {
                for (const auto& element : table.elements) {
                    if (const auto* bitmap = std::get_if<PhBitmapPattern>(&element)) {
                        const Dib dib = DibFromPatternPixels(bitmap->width, bitmap->height, bitmap->pixels);
                        if (dib.Width() > 0 && !std::ranges::equal(PatternPixelsFromDib(dib), bitmap->pixels))
                            std::abort();
                    }
                }
                // Into a document, and every item it got written again.
                auto doc = std::make_unique<CVersionDoc>();
                try {
                    ar.LoadPatterns(table, *doc);
                } catch (const VQ60Error&) {
                    if (!doc->Tables().m_packedItems.empty())
                        std::abort();
                    break;
                }
                CMemFile out;
                VQ60Archive writer(&out);
                for (const CPackedItem& item : doc->Tables().m_packedItems)
                    writer.WritePattern(item);
            }
            break;
        }
        case 2: {
            PhReport report;
            report.serialize(ar);
            // A row of an unknown kind reads into the last row record again,
            // so the earlier values are gone and the sizes may differ.
            bool rereads = false;
            for (std::size_t j = 0; j < report.m_rowInfos.size() && std::int64_t(j) < report.m_rowLimit; ++j)
                rereads = rereads || report.m_rowInfos[j].m_kind > PhReportRowInfo::kFunction;
            if (!rereads)
                ExpectSameSize(report, size - ar.Remaining(), numerator, denominator);
            break;
        }
        case 3: {
            LayerStruct layer;
            layer.serialize(ar);
            ExpectSameSize(layer, size - ar.Remaining(), numerator, denominator);
            break;
        }
        case 4: {
            FlatPageFormat flat;
            flat.serialize(ar);
            ExpectSameSize(flat, size - ar.Remaining(), numerator, denominator);
            break;
        }
        case 5: {
            PhPaletteEntry entry;
            entry.serialize(ar);
            ExpectSameSize(entry, size - ar.Remaining(), numerator, denominator);
            break;
        }
        case 6: {
            VQ60Directory directory;
            ar.SerializeDirectory(directory);
            ExpectSameSize([&](VQ60Archive& out) { out.SerializeDirectory(directory); }, size - ar.Remaining(),
                           numerator, denominator);
            break;
        }
        default: {
            PhVQTextScript run;
            run.serialize(ar);
            PhPropListElem element;
            element.serialize(ar);
            break;
        }
        }
    } catch (const VQ60Error&) {
    } catch (const CInvalidArgException&) {
        // A report row of an unknown kind before any row record.
    }
    return 0;
}
