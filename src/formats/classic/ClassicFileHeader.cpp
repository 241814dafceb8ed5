/*
 * Carries a document's page, print, scale, unit, dimension, paint and view settings into the
 * header record of a classic drawing and back. Building fills the record field by field from the
 * document and swaps its bytes as the last step. Reading has two stages: the parse takes a record
 * already swapped, checks or clamps values and gathers them in a ClassicFileHeader, and a separate
 * call puts that into the document. The parse never touches the document, so a header that raises
 * the damage error has changed no setting. Offsets up to 160 are fixed here; later ones come from
 * the layout, and builder and parser must agree on each.
 */
#include "formats/classic/ClassicFileHeader.h"

#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicEncodings.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "kernel/DimUnit.h"

#include <algorithm>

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

// The standards' and formats' places after the English standard.
constexpr std::size_t kMetricStandard = 42;
// Offsets from standardsAt: two standards of 42 bytes end at 84, and three English formats of 28
// bytes end at 168, where the metric ones start.
constexpr std::size_t kEnglishFormats = 84;
constexpr std::size_t kMetricFormats = 168;
constexpr std::size_t kFormatSize = 28;

// The view settings' places after the grid byte.
namespace Settings {
// These count from the layout's settingsAt, not from the start of the header. The builder and the
// parser share them, so a changed value moves the field for both and breaks existing files.
constexpr std::size_t kGridShown = 0;
constexpr std::size_t kHideText = 1;
constexpr std::size_t kRulersShown = 2;
constexpr std::size_t kPreviousScroll = 3;
constexpr std::size_t kSnapToObject = 15;
constexpr std::size_t kStandardRulers = 16;
constexpr std::size_t kHidePageBreaks = 17;
constexpr std::size_t kPageFlags = 19;
constexpr std::size_t kDivisionsHigh = 22;
constexpr std::size_t kPreviousZoom = 25;
constexpr std::size_t kDivisionsLow = 26;
constexpr std::size_t kFilletRadius = 27;
constexpr std::size_t kFilletTrimMode = 31;
constexpr std::size_t kFilletArcChoice = 32;
constexpr std::size_t kChamfer1 = 33;
constexpr std::size_t kChamfer2 = 37;
constexpr std::size_t kChamferTrimMode = 41;
} // namespace Settings

// The angle code of an angle format and back: a negative format (units to
// the circle) as 1024 - format, a degree format times 256.
std::uint16_t AngleCode(int format)
{
    // Degree formats 0, 1 and 2 become 0, 256 and 512, while -360 becomes 1384. Negative formats
    // thus land above 1024, which is how the reader tells the two kinds apart.
    return std::uint16_t(format < 0 ? 1024 - format : format * 256);
}

int AngleFormatFromCode(std::uint16_t code)
{
    // 1384 gives back -360. A code of exactly 1024 still counts as a degree format and shifts down
    // to 4, which the parse then clamps to 2.
    if (code > 1024)
        return 1024 - int(code);
    return std::int16_t(code) >> 8;
}

// A zoom code as a level and factor the views can show.
void DecodeFileZoom(std::int16_t code, int& level, double& factor)
{
    DecodeZoomCode(code, level, factor);
    // A level under the minimum is raised to it and loses its factor too, since the factor
    // belonged to the level that was refused.
    if (level < CSolvaneDoc::kMinZoomLevel) {
        level = CSolvaneDoc::kMinZoomLevel;
        factor = 0.0;
    }
    // 0.0 stands for no factor and skips the range test. The test is written as a negation so that
    // a NaN, which fails every comparison, is dropped as well; 0.125 is still accepted, 64 is not.
    if (factor != 0.0 && !(factor >= 0.125 && factor < 64.0))
        factor = 0.0;
}

} // namespace

// All puts must come before the swap at the end, because the fields are written in memory order.
// Fields not put here keep the zero that Reset gave them.
void BuildClassicFileHeader(CSolvaneDoc& doc, ClassicWriteContext& context, const ClassicHeaderLayout& layout,
                            int defaultScale, const ClassicHeaderPaints& paints, RecordImage& h)
{
    h.Reset(layout.size);
    h.Put32(0, kClassicSignature);
    h.Put16(4, kClassicVersion);
    h.Put16(6, layout.fileType);

    // The print record: resolution 72 by 72, the page as rPage; rPaper is
    // left zero, which a reader takes as "the printer's paper as it is".
    // Points keep their horizontal half first in memory.
    h.Put16(12, 72);
    h.Put16(14, 72);
    h.Put16(20, std::uint16_t(doc.PageWidth()));
    h.Put16(22, std::uint16_t(doc.PageHeight()));
    h.Put16(32, doc.PrinterSettings().GetOrientation() == CPrinterSettings::kLandscape ? kPrintLandscape
                                                                                      : kPrintPortrait);
    h.Put16(34, 1320);
    h.Put16(36, 1020);
    h.PutByte(39, 2);

    // Level and factor share one 16-bit code here; the previous zoom further down has only a byte
    // for its code.
    h.Put16(136, std::uint16_t(EncodeZoomCode(std::int16_t(doc.ZoomLevel()), doc.ZoomFactor())));
    const POINT scroll = doc.FirstViewScroll();
    h.Put16(138, std::uint16_t(scroll.x));
    h.Put16(140, std::uint16_t(scroll.y));
    h.Put16(142, std::uint16_t(doc.PagesAcross()));
    h.Put16(144, std::uint16_t(doc.PagesDown()));
    h.Put16(146, std::uint16_t(doc.UnitCode()));
    h.Put16(148, std::uint16_t(doc.LengthPrecision()));
    h.Put16(150, AngleCode(doc.GetAngleFormat()));
    h.Put16(152, std::uint16_t(doc.AnglePrecision()));
    h.Put16(154, std::uint16_t(doc.Resolution()));
    h.Put16(156, std::uint16_t(doc.Resolution()));
    // The index is stored untouched, so for a metric document the caller must already have raised
    // indices above 20 by one: the parse takes that one off again.
    h.Put16(158, std::uint16_t(defaultScale));
    h.Put16(160, 4);
    // Offset 0 holds the signature, so it can serve as the mark of a layout without a custom
    // ratio.
    if (layout.customRatioAt != 0) {
        h.Put32(layout.customRatioAt, std::uint32_t(doc.CustomScaleNumerator()));
        h.Put32(layout.customRatioAt + 4, std::uint32_t(doc.CustomScaleDenominator()));
    }

    // The document's own standard and formats go into the slots of its
    // units, the factory ones of the other units into the others.
    const std::size_t at = layout.standardsAt;
    const bool english = doc.EnglishUnits() != 0;
    DimStandard other;
    // The other standard is set up for the opposite unit system: an English document gets a metric
    // one beside its own. Its metric flag then also picks the factory formats in the loop below.
    other.Init(english ? 1 : 0);
    PutDimStandard(h, at, english ? doc.DefaultDimStandard() : other);
    PutDimStandard(h, at + kMetricStandard, english ? other : doc.DefaultDimStandard());
    for (short type = 0; type < 3; ++type) {
        DimFormat factory;
        factory.Init(type, other.m_metric);
        const DimFormat& own = doc.DefaultDimFormats()[size_t(type)];
        // Type 2, for example, goes to 84 + 56 = 140 in the English block and to 168 + 56 = 224 in
        // the metric one, both counted from standardsAt.
        PutDimFormat(h, at + kEnglishFormats + kFormatSize * size_t(type), english ? own : factory);
        PutDimFormat(h, at + kMetricFormats + kFormatSize * size_t(type), english ? factory : own);
    }

    h.PutPoint(layout.originAt, doc.Origin());
    // Fill, pen and band go through the caller's functions because the layouts store them
    // differently; the text style has the same 10-byte form in both and goes through the context.
    paints.fill(doc.DefaultFill(), h, layout.fillAt);
    paints.pen(doc.DefaultPen(), h, layout.penAt);
    context.ExportTextParams(doc.DefaultText()).Put(h, layout.textAt);
    paints.band(doc.DefaultParallel(), h, layout.parallelAt);
    const std::size_t v = layout.settingsAt;
    // The document keeps whether the grid is hidden, the file whether it is shown, so the value is
    // inverted here and again when the header is applied.
    h.PutByte(v + Settings::kGridShown, doc.HideGridLines() ? 0 : 1);
    h.PutByte(v + Settings::kHideText, doc.HideText() ? 1 : 0);
    h.PutByte(v + Settings::kRulersShown, doc.RulersShown() ? 1 : 0);
    h.Put16(v + Settings::kPreviousScroll, std::uint16_t(doc.PreviousScroll().x));
    h.Put16(v + Settings::kPreviousScroll + 2, std::uint16_t(doc.PreviousScroll().y));
    h.PutByte(v + Settings::kSnapToObject, doc.SnapToObject() ? 1 : 0);
    h.PutByte(v + Settings::kStandardRulers, doc.StandardRulers() ? 1 : 0);
    h.PutByte(v + Settings::kHidePageBreaks, doc.HidePageBreaks() ? 1 : 0);
    std::uint16_t pageFlags = 0;
    if (doc.PageNumberingOrder() == 0)
        pageFlags |= kPageOrderDownFirst;
    if (doc.PrintRegistrationMarks())
        pageFlags |= kPageRegistrationMarks;
    if (doc.PrintLastPageFirst())
        pageFlags |= kPageLastFirst;
    h.Put16(v + Settings::kPageFlags, pageFlags);
    // The count is split over two bytes that are not neighbours: 300 is 0x012C, so 1 goes to place
    // 22 and 44 to place 26.
    const std::uint16_t divisions = std::uint16_t(doc.AngleSnap().GetDivisions());
    h.PutByte(v + Settings::kDivisionsHigh, BYTE(divisions >> 8));
    // Only the low byte of the code is kept. The parse widens it as a signed byte, so a code of -3
    // goes out as 0xFD and comes back as -3.
    h.PutByte(v + Settings::kPreviousZoom,
              BYTE(EncodeZoomCode(std::int16_t(doc.PreviousZoomLevel()), doc.PreviousZoomFactor())));
    h.PutByte(v + Settings::kDivisionsLow, BYTE(divisions));
    // The first view's fillet and chamfer settings follow; the views keep
    // none yet, so they stay 0 as for a drawing without a view.

    ByteSwapCursor(h).SwapFileHeader();
}

// Expects the bytes already swapped into memory order. A bad unit code, scale index or custom
// ratio raises the damage error with the offset of the field; precisions, angle format and snap
// divisions are clamped instead.
ClassicFileHeader ParseClassicFileHeader(const RecordImage& h, const ClassicReadContext& context,
                                         const ClassicHeaderLayout& layout)
{
    ClassicFileHeader out;
    out.pageWidth = h.GetS16(20);
    out.pageHeight = h.GetS16(22);
    // Each point has its horizontal half first, so left is at 24 and top at 26. Reading 26, 24,
    // 30, 28 yields the order top, left, bottom, right that the paper array promises.
    out.paper = {h.GetS16(26), h.GetS16(24), h.GetS16(30), h.GetS16(28)};
    out.printStyle = h.Get16(32);
    out.zoomCode = h.GetS16(136);
    out.scroll = POINT{h.GetS16(138), h.GetS16(140)};
    out.pagesAcross = h.GetS16(142);
    out.pagesDown = h.GetS16(144);
    out.unitCode = h.GetS16(146);
    // Checked before the scale, because the unit system decides both the metric shift and which
    // scale table limits the index.
    if (!CDimUnit::IsKnownCode(out.unitCode))
        throw ClassicFileDamaged(146);
    out.lengthPrecision = std::clamp<std::int16_t>(h.GetS16(148), 0, kMaxPrecision);
    out.angleFormat = std::clamp(AngleFormatFromCode(h.Get16(150)), -32767, 2);
    out.anglePrecision = std::clamp<std::int16_t>(h.GetS16(152), 0, kMaxPrecision);
    const bool custom = layout.customRatioAt != 0;
    const bool english = IsEnglishUnitCode(out.unitCode);
    int scale = h.GetS16(158);
    // Undoes the metric shift: a stored 22 becomes 21 and 23 becomes 22, while 20 and below stay.
    // The range check must follow, as it applies to the index without the shift.
    if (!english && scale > kMetricShiftAbove + 1)
        --scale;
    if (!(custom && scale == kCustomScale) && (scale < 1 || scale > ScaleTableLast(english)))
        throw ClassicFileDamaged(158);
    out.defaultScale = std::int16_t(scale);
    // Where the layout has a ratio, both halves must be positive even if the default scale is an
    // ordinary one. Otherwise the ratio keeps its default of 1 to 1.
    if (custom) {
        out.customNumerator = h.GetS32(layout.customRatioAt);
        out.customDenominator = h.GetS32(layout.customRatioAt + 4);
        if (out.customNumerator <= 0 || out.customDenominator <= 0)
            throw ClassicFileDamaged(layout.customRatioAt);
    }
    const std::size_t at = layout.standardsAt;
    out.englishStandard = GetDimStandard(h, at);
    out.metricStandard = GetDimStandard(h, at + kMetricStandard);
    for (short type = 0; type < 3; ++type) {
        out.englishFormats[size_t(type)] = GetDimFormat(h, at + kEnglishFormats + kFormatSize * size_t(type));
        out.metricFormats[size_t(type)] = GetDimFormat(h, at + kMetricFormats + kFormatSize * size_t(type));
        // The slot decides the type, whatever the record itself says, so index and type always
        // agree in these arrays.
        out.englishFormats[size_t(type)].m_dimensionType = type;
        out.metricFormats[size_t(type)].m_dimensionType = type;
    }
    out.origin = h.GetPoint(layout.originAt);
    context.ImportFill(h, layout.fillAt, out.fill);
    context.ImportPen(h, layout.penAt, out.pen);
    context.ImportTextParams(ClassicTextStyle::Get(h, layout.textAt), out.textParams);
    context.ImportParallel(h, layout.parallelAt, out.parallel);
    const std::size_t v = layout.settingsAt;
    out.gridShown = h.GetByte(v + Settings::kGridShown);
    out.hideText = h.GetByte(v + Settings::kHideText);
    out.rulersShown = h.GetByte(v + Settings::kRulersShown);
    out.previousScroll = POINT{h.GetS16(v + Settings::kPreviousScroll), h.GetS16(v + Settings::kPreviousScroll + 2)};
    out.snapToObject = h.GetByte(v + Settings::kSnapToObject);
    out.standardRulers = h.GetByte(v + Settings::kStandardRulers);
    out.hidePageBreaks = h.GetByte(v + Settings::kHidePageBreaks);
    out.pageFlags = h.Get16(v + Settings::kPageFlags);
    out.previousZoomCode = std::int8_t(h.GetByte(v + Settings::kPreviousZoom));
    const int divisions = h.GetByte(v + Settings::kDivisionsHigh) * 256 + h.GetByte(v + Settings::kDivisionsLow);
    // Two bytes can hold up to 65535, but the field is a signed 16-bit one; larger counts stop at
    // 32767 rather than turn negative.
    out.angleSnapDivisions = std::int16_t(std::min(divisions, 0x7FFF));
    out.filletRadius = h.GetS32(v + Settings::kFilletRadius);
    out.filletTrimMode = h.GetByte(v + Settings::kFilletTrimMode);
    out.filletArcChoice = h.GetByte(v + Settings::kFilletArcChoice);
    out.chamfer1 = h.GetS32(v + Settings::kChamfer1);
    out.chamfer2 = h.GetS32(v + Settings::kChamfer2);
    out.chamferTrimMode = h.GetByte(v + Settings::kChamferTrimMode);
    return out;
}

void ApplyClassicFileHeader(const ClassicFileHeader& h, CSolvaneDoc& doc)
{
    // Page and printer. A zero paper rectangle (what this program writes)
    // leaves the printer's paper as it is.
    doc.SetPageSize(std::max<int>(h.pageWidth, 1), std::max<int>(h.pageHeight, 1));
    const int paperWidth = int(h.paper[3]) - h.paper[1];
    const int paperLength = int(h.paper[2]) - h.paper[0];
    CPrinterSettings printer = doc.PrinterSettings();
    // Points become tenths of a millimetre, 254 to the inch: a width of 612 points gives 2159. An
    // empty or reversed rectangle on either axis leaves the paper size alone.
    if (paperWidth > 0 && paperLength > 0)
        printer.SetCustomPaperSize(short(MulDiv(paperWidth, 254, 72)), short(MulDiv(paperLength, 254, 72)));
    // Bit 0x0002 is clear in 869 (0x365) and set in 871 (0x367), which separates the two values
    // the builder writes. A style of 0 says nothing and counts as portrait.
    const bool landscape = h.printStyle != 0 && (h.printStyle & 0x0002) == 0;
    printer.SetOrientation(short(landscape ? CPrinterSettings::kLandscape : CPrinterSettings::kPortrait));
    doc.SetPrinterSettings(printer);
    doc.SetPageGrid(std::max<int>(h.pagesAcross, 1), std::max<int>(h.pagesDown, 1));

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

    // Asked only now, after the new units are in: earlier, the answer would describe the old units
    // and pick the wrong standard and formats.
    const bool english = doc.EnglishUnits() != 0;
    doc.SetDefaultDimStandard(english ? h.englishStandard : h.metricStandard);
    doc.SetDefaultDimFormats(english ? h.englishFormats : h.metricFormats);
    doc.RefreshDimUnit();

    doc.SetOrigin(h.origin);
    doc.SetDefaultFill(h.fill);
    doc.SetDefaultPen(h.pen);
    doc.SetDefaultParallel(h.parallel);
    doc.SetDefaultText(h.textParams);
    doc.SetHideGridLines(h.gridShown ? 0 : 1);
    doc.SetHideText(h.hideText ? 1 : 0);
    doc.SetRulersShown(h.rulersShown ? 1 : 0);
    doc.SetSnapToObject(h.snapToObject ? 1 : 0);
    doc.SetStandardRulers(h.standardRulers ? 1 : 0);
    doc.SetHidePageBreaks(h.hidePageBreaks ? 1 : 0);
    doc.SetPreviousScroll(h.previousScroll);
    // The flag stands for order 0, so a set bit gives 0 and a clear one gives 1, the reverse of
    // how the other two flags read.
    doc.SetPageNumberingOrder((h.pageFlags & kPageOrderDownFirst) ? 0 : 1);
    doc.SetPrintRegistrationMarks((h.pageFlags & kPageRegistrationMarks) ? 1 : 0);
    doc.SetPrintLastPageFirst((h.pageFlags & kPageLastFirst) ? 1 : 0);
    // Level and factor start from the document's present values because the decoder takes both by
    // reference and may adjust them in place.
    int level = doc.PreviousZoomLevel();
    double factor = doc.PreviousZoomFactor();
    DecodeFileZoom(h.previousZoomCode, level, factor);
    doc.SetPreviousZoom(level, factor);
    level = doc.ZoomLevel();
    factor = doc.ZoomFactor();
    DecodeFileZoom(h.zoomCode, level, factor);
    doc.SetZoom(level, factor);
    // Works on a copy of the list, so the new divisions take effect only through SetAngleSnap.
    AngleSnapList snap = doc.AngleSnap();
    snap.SetDivisions(h.angleSnapDivisions);
    doc.SetAngleSnap(snap);
    // The fillet and chamfer settings belong to the first view's outline
    // operations, which the views do not keep yet; they are read and left.
}
