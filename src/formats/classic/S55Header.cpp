#include "formats/classic/S55Header.h"

#include "dims/DimUnit.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"

#include <algorithm>
#include <cmath>

namespace {

// The print record's fields this program writes.
constexpr std::uint16_t kPrintLandscape = 869;
constexpr std::uint16_t kPrintPortrait = 871;

// Page flags.
constexpr std::uint16_t kPageOrderDownFirst = 0x0001;
constexpr std::uint16_t kPageRegistrationMarks = 0x0002;
constexpr std::uint16_t kPageLastFirst = 0x0004;

// Scale indices of metric documents above this one are stored one higher.
constexpr int kMetricShiftAbove = 20;

// Precisions beyond these say nothing a drawing can show.
constexpr std::int16_t kMaxPrecision = 10;

// The angle code of an angle format and back: a negative format (units to
// the circle) as 1024 - format, a degree format times 256.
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

void PutStandards(RecordImage& h, std::size_t englishAt, std::size_t metricAt, std::size_t englishFormatsAt,
                  std::size_t metricFormatsAt, const CSolvaneDoc& doc)
{
    // The document's own standard and formats go into the slots of its
    // units, the factory ones of the other units into the others.
    const bool english = doc.m_englishUnits != 0;
    DimStandard other;
    other.Init(english ? 1 : 0);
    PutDimStandard(h, englishAt, english ? doc.m_dimStandard : other);
    PutDimStandard(h, metricAt, english ? other : doc.m_dimStandard);
    for (short type = 0; type < 3; ++type) {
        DimFormat factory;
        factory.Init(type, other.m_metric);
        const DimFormat& own = doc.m_dimFormats[size_t(type)];
        PutDimFormat(h, englishFormatsAt + 28 * size_t(type), english ? own : factory);
        PutDimFormat(h, metricFormatsAt + 28 * size_t(type), english ? factory : own);
    }
}

} // namespace

void BuildNativeFileHeader(CSolvaneDoc& doc, ClassicWriteContext& context, RecordImage& h)
{
    h.Reset(kNativeFileHeaderSize);
    h.Put32(0, kClassicSignature);
    h.Put16(4, kClassicVersion);
    h.Put16(6, kS55FileType);

    // The print record: resolution 72 by 72, the page as rPage; rPaper is
    // left zero, which a reader takes as "the printer's paper as it is".
    // Points keep their horizontal half first in memory.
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
    int scale = doc.m_defaultLayerScale;
    if (!doc.m_englishUnits && scale > kMetricShiftAbove)
        ++scale;
    h.Put16(158, std::uint16_t(scale));
    h.Put16(160, 4);
    h.Put32(162, std::uint32_t(doc.m_customScaleNumerator));
    h.Put32(166, std::uint32_t(doc.m_customScaleDenominator));
    PutStandards(h, 170, 212, 254, 338, doc);
    h.PutPoint(422, doc.m_origin);
    context.ExportNativeFill(doc.m_fill, h, 432);
    context.ExportNativePen(doc.m_pen, h, 438);
    context.ExportTextParams(doc.m_textParams).Put(h, 448);
    context.ExportNativeParallel(doc.m_parallelAttr, h, 464);
    h.PutByte(477, doc.m_hideGridLines ? 0 : 1);
    h.PutByte(478, doc.m_hideText ? 1 : 0);
    h.PutByte(479, doc.m_rulersShown ? 1 : 0);
    h.Put16(480, std::uint16_t(doc.m_previousScroll.x));
    h.Put16(482, std::uint16_t(doc.m_previousScroll.y));
    h.PutByte(492, doc.m_snapToObject ? 1 : 0);
    h.PutByte(493, doc.m_standardRulers ? 1 : 0);
    h.PutByte(494, doc.m_hidePageBreaks ? 1 : 0);
    std::uint16_t pageFlags = 0;
    if (doc.m_pageNumberingOrder == 0)
        pageFlags |= kPageOrderDownFirst;
    if (doc.m_printRegistrationMarks)
        pageFlags |= kPageRegistrationMarks;
    if (doc.m_printLastPageFirst)
        pageFlags |= kPageLastFirst;
    h.Put16(496, pageFlags);
    const std::uint16_t divisions = std::uint16_t(doc.m_angleSnap.GetDivisions());
    h.PutByte(499, BYTE(divisions >> 8));
    h.PutByte(502, BYTE(EncodeZoomCode(std::int16_t(doc.m_previousZoomLevel), doc.m_previousZoomFactor)));
    h.PutByte(503, BYTE(divisions));
    // Offsets 504 to 518 hold the first view's fillet and chamfer settings;
    // the views keep none yet, so they stay 0 as for a drawing without a
    // view.

    ByteSwapCursor(h).SwapFileHeader();
}

bool IsNativeFileHeader(const BYTE* bytes, std::size_t size)
{
    if (size < 8)
        return false;
    const DWORD signature = GetBE32(bytes);
    return (signature == kClassicSignature || signature == kClassicSignatureOld)
           && GetBE16(bytes + 4) == kClassicVersion && GetBE16(bytes + 6) == kS55FileType;
}

NativeFileHeader ParseNativeFileHeader(const RecordImage& h, const ClassicReadContext& context)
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
    out.defaultScale = h.GetS16(158);
    out.customNumerator = h.GetS32(162);
    out.customDenominator = h.GetS32(166);
    const bool english = IsEnglishUnitCode(out.unitCode);
    int scale = out.defaultScale;
    if (!english && scale >= kMetricShiftAbove + 2)
        --scale;
    if (scale != kCustomScale && (scale < 1 || scale > ScaleTableLast(english)))
        throw ClassicFileDamaged(158);
    out.defaultScale = std::int16_t(scale);
    if (out.customNumerator <= 0 || out.customDenominator <= 0)
        throw ClassicFileDamaged(162);
    out.englishStandard = GetDimStandard(h, 170);
    out.metricStandard = GetDimStandard(h, 212);
    for (short type = 0; type < 3; ++type) {
        out.englishFormats[size_t(type)] = GetDimFormat(h, 254 + 28 * size_t(type));
        out.metricFormats[size_t(type)] = GetDimFormat(h, 338 + 28 * size_t(type));
        out.englishFormats[size_t(type)].m_dimensionType = type;
        out.metricFormats[size_t(type)].m_dimensionType = type;
    }
    out.origin = h.GetPoint(422);
    context.ImportFill(h, 432, out.fill);
    context.ImportPen(h, 438, out.pen);
    context.ImportTextParams(ClassicTextStyle::Get(h, 448), out.textParams);
    context.ImportParallel(h, 464, out.parallel);
    out.gridShown = h.GetByte(477);
    out.hideText = h.GetByte(478);
    out.rulersShown = h.GetByte(479);
    out.previousScroll = POINT{h.GetS16(480), h.GetS16(482)};
    out.snapToObject = h.GetByte(492);
    out.standardRulers = h.GetByte(493);
    out.hidePageBreaks = h.GetByte(494);
    out.pageFlags = h.Get16(496);
    out.previousZoomCode = std::int8_t(h.GetByte(502));
    const int divisions = h.GetByte(499) * 256 + h.GetByte(503);
    out.angleSnapDivisions = std::int16_t(std::min(divisions, 0x7FFF));
    out.filletRadius = h.GetS32(504);
    out.filletTrimMode = h.GetByte(508);
    out.filletArcChoice = h.GetByte(509);
    out.chamfer1 = h.GetS32(510);
    out.chamfer2 = h.GetS32(514);
    out.chamferTrimMode = h.GetByte(518);
    return out;
}

namespace {

// A zoom code as a level and factor the views can show.
void DecodeFileZoom(std::int16_t code, int& level, double& factor)
{
    DecodeZoomCode(code, level, factor);
    if (level < CSolvaneDoc::kMinZoomLevel) {
        level = CSolvaneDoc::kMinZoomLevel;
        factor = 0.0;
    }
    if (factor != 0.0 && !(factor >= 0.125 && factor < 64.0))
        factor = 0.0;
}

} // namespace

void ApplyNativeFileHeader(const NativeFileHeader& h, CSolvaneDoc& doc)
{
    // Page and printer. A zero paper rectangle (what this program writes)
    // leaves the printer's paper as it is.
    doc.m_pageWidth = std::max<int>(h.pageWidth, 1);
    doc.m_pageHeight = std::max<int>(h.pageHeight, 1);
    const int paperWidth = int(h.paper[3]) - h.paper[1];
    const int paperLength = int(h.paper[2]) - h.paper[0];
    if (paperWidth > 0 && paperLength > 0)
        doc.m_printerSettings.SetCustomPaperSize(short(MulDiv(paperWidth, 254, 72)), short(MulDiv(paperLength, 254, 72)));
    const bool landscape = h.printStyle != 0 && (h.printStyle & 0x0002) == 0;
    doc.m_printerSettings.SetOrientation(short(landscape ? CPrinterSettings::kLandscape : CPrinterSettings::kPortrait));
    doc.m_pagesAcross = std::max<int>(h.pagesAcross, 1);
    doc.m_pagesDown = std::max<int>(h.pagesDown, 1);

    // Scale and units.
    const int ratio[2] = {h.customNumerator, h.customDenominator};
    ScaleUnitsSettings settings;
    settings.unitCode = h.unitCode;
    settings.hideMetric = 0;
    settings.angleFormat = h.angleFormat;
    settings.lengthPrecision = h.lengthPrecision;
    settings.anglePrecision = h.anglePrecision;
    settings.defaultScale = h.defaultScale;
    settings.customRatio = ratio;
    doc.ApplyScaleAndUnits(settings);
    doc.UpdateAllViews(nullptr, kHintPageGrid, nullptr);

    const bool english = doc.m_englishUnits != 0;
    doc.m_dimStandard = english ? h.englishStandard : h.metricStandard;
    doc.m_dimFormats = english ? h.englishFormats : h.metricFormats;
    doc.RefreshDimUnit();

    doc.m_origin = h.origin;
    doc.m_fill = h.fill;
    doc.m_pen = h.pen;
    doc.m_parallelAttr = h.parallel;
    doc.m_textParams = h.textParams;
    doc.m_hideGridLines = h.gridShown ? 0 : 1;
    doc.m_hideText = h.hideText ? 1 : 0;
    doc.m_rulersShown = h.rulersShown ? 1 : 0;
    doc.m_snapToObject = h.snapToObject ? 1 : 0;
    doc.m_standardRulers = h.standardRulers ? 1 : 0;
    doc.m_hidePageBreaks = h.hidePageBreaks ? 1 : 0;
    doc.m_previousScroll = h.previousScroll;
    doc.m_pageNumberingOrder = (h.pageFlags & kPageOrderDownFirst) ? 0 : 1;
    doc.m_printRegistrationMarks = (h.pageFlags & kPageRegistrationMarks) ? 1 : 0;
    doc.m_printLastPageFirst = (h.pageFlags & kPageLastFirst) ? 1 : 0;
    DecodeFileZoom(h.previousZoomCode, doc.m_previousZoomLevel, doc.m_previousZoomFactor);
    DecodeFileZoom(h.zoomCode, doc.m_zoomLevel, doc.m_zoomFactor);
    doc.m_angleSnap.SetDivisions(h.angleSnapDivisions);
    // The fillet and chamfer settings (504 to 518) belong to the first
    // view's outline operations, which the views do not keep yet; they are
    // read and left.
}
