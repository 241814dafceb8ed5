#include "formats/vqd/VqdHeader.h"

#include "dims/DimUnit.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicWriteContext.h"
#include "formats/vqd/VqdRecords.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kPrintLandscape = 869;
constexpr std::uint16_t kPrintPortrait = 871;

constexpr std::uint16_t kPageOrderDownFirst = 0x0001;
constexpr std::uint16_t kPageRegistrationMarks = 0x0002;
constexpr std::uint16_t kPageLastFirst = 0x0004;

constexpr int kMetricShiftAbove = 20;
constexpr std::int16_t kMaxPrecision = 10;

std::uint16_t AngleCode(int format)
{
    return std::uint16_t(format < 0 ? 1024 - format : format * 256);
}

int AngleFormatFromCode(std::uint16_t code)
{
    if (code > 1024)
        return 1024 - int(code);
    return std::int16_t(code) >> 8;
}

bool IsKnownUnitCode(std::int16_t code)
{
    switch (code) {
    case CDimUnit::kCodeMillimeters:
    case CDimUnit::kCodeCentimeters:
    case CDimUnit::kCodeDecimeters:
    case CDimUnit::kCodeMeters:
    case CDimUnit::kCodeFractionalInches:
    case CDimUnit::kCodeFeetFractionalInches:
    case CDimUnit::kCodeDecimalInches:
    case CDimUnit::kCodeFeetDecimalInches:
    case CDimUnit::kCodeDecimalFeet:
        return true;
    default:
        return false;
    }
}

} // namespace

int VqdFileScaleIndex(const CSolvaneDoc& doc)
{
    const bool english = doc.m_englishUnits != 0;
    int scale = doc.m_defaultLayerScale;
    if (scale < 0) {
        scale = DefaultScaleIndex(english);
        const double custom = doc.m_customScaleDenominator > 0
                                  ? double(doc.m_customScaleNumerator) / double(doc.m_customScaleDenominator)
                                  : 1.0;
        for (int i = 2; i <= ScaleTableLast(english); ++i) {
            const ScalePair entry = ScaleTableEntry(english, i);
            if (entry.denominator > 0 && double(entry.numerator) / double(entry.denominator) <= custom) {
                scale = i;
                break;
            }
        }
    }
    if (!english && scale > kMetricShiftAbove)
        ++scale;
    return scale;
}

void BuildVqdFileHeader(CSolvaneDoc& doc, VqdWriteState& state, RecordImage& h)
{
    ClassicWriteContext& context = state.Context();
    h.Reset(kVqdFileHeaderSize);
    h.Put32(0, kClassicSignature);
    h.Put16(4, kClassicVersion);
    h.Put16(6, kVqdFileType);

    // The print record: resolution 72 by 72, the page as rPage; rPaper is
    // left zero. Points keep their horizontal half first in memory.
    h.Put16(12, 72);
    h.Put16(14, 72);
    h.Put16(20, std::uint16_t(doc.m_pageWidth));
    h.Put16(22, std::uint16_t(doc.m_pageHeight));
    h.Put16(32, doc.m_printerSettings.GetOrientation() == CPrinterSettings::kLandscape ? kPrintLandscape
                                                                                      : kPrintPortrait);
    h.Put16(34, 1320);
    h.Put16(36, 1020);
    h.PutByte(39, 2);

    h.Put16(136, std::uint16_t(EncodeZoomCode(std::int16_t(doc.m_zoomLevel), doc.m_zoomFactor)));
    const POINT scroll = doc.FirstViewScroll();
    h.Put16(138, std::uint16_t(scroll.x));
    h.Put16(140, std::uint16_t(scroll.y));
    h.Put16(142, std::uint16_t(doc.m_pagesAcross));
    h.Put16(144, std::uint16_t(doc.m_pagesDown));
    h.Put16(146, std::uint16_t(doc.m_unitCode));
    h.Put16(148, std::uint16_t(doc.m_lengthPrecision));
    h.Put16(150, AngleCode(doc.GetAngleFormat()));
    h.Put16(152, std::uint16_t(doc.m_anglePrecision));
    h.Put16(154, std::uint16_t(doc.m_resolution));
    h.Put16(156, std::uint16_t(doc.m_resolution));
    h.Put16(158, std::uint16_t(VqdFileScaleIndex(doc)));
    h.Put16(160, 4);

    // The document's own standard and formats go into the slots of its
    // units, the factory ones of the other units into the others.
    const bool english = doc.m_englishUnits != 0;
    DimStandard other;
    other.Init(english ? 1 : 0);
    PutDimStandard(h, 162, english ? doc.m_dimStandard : other);
    PutDimStandard(h, 204, english ? other : doc.m_dimStandard);
    for (short type = 0; type < 3; ++type) {
        DimFormat factory;
        factory.Init(type, other.m_metric);
        const DimFormat& own = doc.m_dimFormats[size_t(type)];
        PutDimFormat(h, 246 + 28 * size_t(type), english ? own : factory);
        PutDimFormat(h, 330 + 28 * size_t(type), english ? factory : own);
    }

    h.PutPoint(414, doc.m_origin);
    state.PutFill(doc.m_fill, h, 424);
    state.PutPen(doc.m_pen, h, 428);
    context.ExportTextParams(doc.m_textParams).Put(h, 436);
    state.PutParallel(doc.m_parallelAttr, h, 452);
    h.PutByte(463, doc.m_hideGridLines ? 0 : 1);
    h.PutByte(464, doc.m_hideText ? 1 : 0);
    h.PutByte(465, doc.m_rulersShown ? 1 : 0);
    h.Put16(466, std::uint16_t(doc.m_previousScroll.x));
    h.Put16(468, std::uint16_t(doc.m_previousScroll.y));
    h.PutByte(478, doc.m_snapToObject ? 1 : 0);
    h.PutByte(479, doc.m_standardRulers ? 1 : 0);
    h.PutByte(480, doc.m_hidePageBreaks ? 1 : 0);
    std::uint16_t pageFlags = 0;
    if (doc.m_pageNumberingOrder == 0)
        pageFlags |= kPageOrderDownFirst;
    if (doc.m_printRegistrationMarks)
        pageFlags |= kPageRegistrationMarks;
    if (doc.m_printLastPageFirst)
        pageFlags |= kPageLastFirst;
    h.Put16(482, pageFlags);
    const std::uint16_t divisions = std::uint16_t(doc.m_angleSnap.GetDivisions());
    h.PutByte(485, BYTE(divisions >> 8));
    h.PutByte(488, BYTE(EncodeZoomCode(std::int16_t(doc.m_previousZoomLevel), doc.m_previousZoomFactor)));
    h.PutByte(489, BYTE(divisions));
    // Offsets 490 to 504 hold the first view's fillet and chamfer settings;
    // the views keep none yet, so they stay 0 as for a drawing without a
    // view.

    ByteSwapCursor(h).SwapFileHeader();
}

NativeFileHeader ParseVqdFileHeader(const RecordImage& h, const ClassicReadContext& context)
{
    NativeFileHeader out;
    out.pageWidth = h.GetS16(20);
    out.pageHeight = h.GetS16(22);
    out.paper = {h.GetS16(26), h.GetS16(24), h.GetS16(30), h.GetS16(28)};
    out.printStyle = h.Get16(32);
    out.zoomCode = h.GetS16(136);
    out.scroll = POINT{h.GetS16(138), h.GetS16(140)};
    out.pagesAcross = h.GetS16(142);
    out.pagesDown = h.GetS16(144);
    out.unitCode = h.GetS16(146);
    if (!IsKnownUnitCode(out.unitCode))
        throw ClassicFileDamaged(146);
    out.lengthPrecision = std::clamp<std::int16_t>(h.GetS16(148), 0, kMaxPrecision);
    out.angleFormat = std::clamp(AngleFormatFromCode(h.Get16(150)), -32767, 2);
    out.anglePrecision = std::clamp<std::int16_t>(h.GetS16(152), 0, kMaxPrecision);
    const bool english = IsEnglishUnitCode(out.unitCode);
    int scale = h.GetS16(158);
    if (!english && scale > kMetricShiftAbove + 1)
        --scale;
    if (scale < 1 || scale > ScaleTableLast(english))
        throw ClassicFileDamaged(158);
    out.defaultScale = std::int16_t(scale);
    out.customNumerator = 1;
    out.customDenominator = 1;
    out.englishStandard = GetDimStandard(h, 162);
    out.metricStandard = GetDimStandard(h, 204);
    for (short type = 0; type < 3; ++type) {
        out.englishFormats[size_t(type)] = GetDimFormat(h, 246 + 28 * size_t(type));
        out.metricFormats[size_t(type)] = GetDimFormat(h, 330 + 28 * size_t(type));
        out.englishFormats[size_t(type)].m_dimensionType = type;
        out.metricFormats[size_t(type)].m_dimensionType = type;
    }
    out.origin = h.GetPoint(414);
    context.ImportFill(h, 424, out.fill);
    context.ImportPen(h, 428, out.pen);
    context.ImportTextParams(ClassicTextStyle::Get(h, 436), out.textParams);
    context.ImportParallel(h, 452, out.parallel);
    out.gridShown = h.GetByte(463);
    out.hideText = h.GetByte(464);
    out.rulersShown = h.GetByte(465);
    out.previousScroll = POINT{h.GetS16(466), h.GetS16(468)};
    out.snapToObject = h.GetByte(478);
    out.standardRulers = h.GetByte(479);
    out.hidePageBreaks = h.GetByte(480);
    out.pageFlags = h.Get16(482);
    out.previousZoomCode = std::int8_t(h.GetByte(488));
    const int divisions = h.GetByte(485) * 256 + h.GetByte(489);
    out.angleSnapDivisions = std::int16_t(std::min(divisions, 0x7FFF));
    out.filletRadius = h.GetS32(490);
    out.filletTrimMode = h.GetByte(494);
    out.filletArcChoice = h.GetByte(495);
    out.chamfer1 = h.GetS32(496);
    out.chamfer2 = h.GetS32(500);
    out.chamferTrimMode = h.GetByte(504);
    return out;
}
