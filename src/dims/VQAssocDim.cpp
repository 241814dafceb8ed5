// The associative dimension base: its members and archive form, what it
// forwards to its label, the painted area of its marks and outside lines,
// and the value texts the measuring kinds share.

#include "dims/VQAssocDim.h"

#include "dims/DimArithmetic.h"
#include "kernel/DimUnit.h"
#include "model/PenChanges.h"
#include "model/ShapeViewServices.h"
#include "model/StepSnap.h"
#include "model/VQDimStr.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/EndMarks.h"
#include "render/Mapper.h"

#include <QString>

IMPLEMENT_SERIAL(CVQAssocDim, CVQShape, 1)

namespace {

// The painted area of the outside lines is estimated at 86 drawing units to
// the inch, the largest of the drawing resolutions; a standard in
// millimetres is brought to inches first.
constexpr double kOutsideUnitsPerInch = 86.0;
constexpr double kMillimetresPerInch = 25.4;

// The restorer of a context's dimension standard.
class StandardScope {
public:
    StandardScope(CDrawContext& dc, const DimStandard* standard) : m_dc(dc), m_previous(dc.m_pDimStandard)
    {
        m_dc.m_pDimStandard = standard;
    }
    // Runs on every way out of the block, an exception included, so the context is not left with a
    // pointer to this dimension's standard.
    ~StandardScope() { m_dc.m_pDimStandard = m_previous; }
    // A copy would restore the earlier standard a second time, perhaps after another one had been
    // set.
    StandardScope(const StandardScope&) = delete;
    StandardScope& operator=(const StandardScope&) = delete;

private:
    CDrawContext& m_dc;
    const DimStandard* m_previous;
};

// The plus-minus sign in the system code page.
CString PlusMinus()
{
    // Label texts are bytes of the system code page, in which the sign's byte can differ, so it is
    // converted at run time.
    return CString(CodePage::FromQString(QString(QChar(0x00B1))));
}

} // namespace

CVQAssocDim::CVQAssocDim() = default;

// The label exists from the start, with this dimension as its owner; the destructor deletes it.
CVQAssocDim::CVQAssocDim(const DimStandard& standard, const DimFormat& format, BYTE startMark, BYTE endMark)
    : m_standard(standard), m_format(format), m_startMark(startMark), m_endMark(endMark),
      m_pDimStr(new CVQDimStr(true, this))
{
}

CVQAssocDim::~CVQAssocDim()
{
    delete m_pDimStr;
}

void CVQAssocDim::Serialize(CArchive& ar)
{
    CVQShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_standard << m_format << m_startMark << m_endMark;
        ar.WriteObject(m_pDimStr);
        return;
    }
    ar >> m_standard >> m_format >> m_startMark >> m_endMark;
    delete m_pDimStr;
    // Cleared before reading: if ReadObject throws, the destructor must not delete the old label
    // again.
    m_pDimStr = nullptr;
    m_pDimStr = ar.ReadObject<CVQDimStr>();
    // The label is the dimension's alone: another object's label, or one
    // that names another object as its owner, comes only from damaged data.
    if (m_pDimStr && (m_pDimStr == m_pLabel || (m_pDimStr->m_pOwner && m_pDimStr->m_pOwner != this)))
        throw CArchiveException(CArchiveException::badIndex, "dimension label of another object");
}

// Takes ownership of the label and deletes the one before; null leaves the dimension without a
// label.
void CVQAssocDim::SetDimStr(CVQDimStr* label)
{
    // Without this test, setting the same label again would delete it and then keep the dead
    // pointer.
    if (label == m_pDimStr)
        return;
    delete m_pDimStr;
    m_pDimStr = label;
    if (label)
        label->m_pOwner = this;
}

const DimGeometry* CVQAssocDim::GetDimGeometry() const
{
    // A kind that measures returns its geometry instead. Null switches off the label's handles and
    // hits, and the growth of the painted area for marks and outside lines.
    return nullptr;
}

CVQDimStr* CVQAssocDim::MeasuringLabel() const
{
    return GetDimGeometry() ? m_pDimStr : nullptr;
}

void CVQAssocDim::DrawLabel(CDrawContext& dc) const
{
    if (!m_pDimStr)
        return;
    // The label is drawn under this dimension's standard, whatever the context held before.
    StandardScope scope(dc, &m_standard);
    m_pDimStr->Draw(dc);
    if (m_format.m_textFramed)
        m_pDimStr->DrawOutline(dc);
}

// ---- the painted area -----------------------------------------------------------------

void CVQAssocDim::InflateForPen(LongRect& rect) const
{
    // The base's growth for the pen comes first; marks and outside lines widen the result.
    CVQShape::InflateForPen(rect);
    const DimGeometry* geometry = GetDimGeometry();
    if (!geometry)
        return;
    auto growForMark = [&](BYTE style, const LongPoint& p) {
        if (style == 0)
            return;
        const EndMarkEntry& entry =
            EndMarkEntries()[size_t(FindEndmarkEntry(std::int16_t(style), m_pen.m_widthCode & 0x1F))];
        // The mark's direction is not looked at, so a square around the point covers them all. A
        // length of 8 at 100 gives 92 to 109, the far side one unit wider.
        const Fixed h = IntToFixed(entry.length);
        rect.UnionRect({WrapSub(p.x, h), WrapSub(p.y, h), WrapAdd(WrapAdd(p.x, h), kFixedOne),
                        WrapAdd(WrapAdd(p.y, h), kFixedOne)});
    };
    growForMark(m_startMark, geometry->m_dimStart);
    growForMark(m_endMark, geometry->m_dimEnd);
    // With the arrows inside, no outside lines need room.
    if (m_format.m_arrowsInside)
        return;
    double inches = m_standard.m_outsideLineLength;
    if (m_standard.m_metric)
        inches /= kMillimetresPerInch;
    // Scaled to Fixed and rounded by the added half: 0.5 inch, or 12.7 mm brought to inches, gives
    // 43 drawing units. As the lines' direction is not looked at, all four sides grow by it.
    const Fixed d = TruncateToInt(inches * kOutsideUnitsPerInch * 65536.0 + 0.5);
    rect.left = WrapSub(rect.left, d);
    rect.top = WrapSub(rect.top, d);
    rect.right = WrapAdd(rect.right, d);
    rect.bottom = WrapAdd(rect.bottom, d);
}

void CVQAssocDim::UpdateExtents()
{
    // The label keeps extents of its own, which have to follow as well.
    if (m_pDimStr)
        m_pDimStr->UpdateExtents();
    CVQShape::UpdateExtents();
}

// ---- attributes, forwarded to the label --------------------------------------------------

void CVQAssocDim::SetPenModel(const PenModel& pen)
{
    if (m_pDimStr)
        m_pDimStr->SetPenModel(pen);
    SetPenModelMasked(pen, 0xFF);
}

bool CVQAssocDim::SetPenModelMasked(const PenModel& pen, int mask)
{
    if (m_pDimStr)
        m_pDimStr->SetPenModelMasked(pen, mask);
    return CVQShape::SetPenModelMasked(pen, mask);
}

// The dimension keeps its end marks in two bytes of its own. The pen's marks are moved there and
// cleared in the pen, so they are not held twice. The label's pen is not touched.
void CVQAssocDim::CopyPenModelFrom(const PenModel& pen)
{
    m_pen = pen;
    m_startMark = BYTE(pen.StartMark());
    m_endMark = BYTE(pen.EndMark());
    m_pen.m_endMarks = 0;
    NotePenChange();
}

// A fill goes to the label alone; without a label it has no effect.
void CVQAssocDim::SetFillModel(const FillModel& fill)
{
    if (m_pDimStr)
        m_pDimStr->SetFillModel(fill);
}

bool CVQAssocDim::HasTextParams(int mask) const
{
    // Of the text attributes asked for, the font bit decides; a mask without it gives false even
    // with a label.
    return (mask & TextParams::kMaskFont) != 0 && m_pDimStr;
}

const TextParams& CVQAssocDim::GetTextParams() const
{
    return m_pDimStr ? m_pDimStr->GetTextParams() : CVQShape::GetTextParams();
}

void CVQAssocDim::ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc)
{
    if (!m_pDimStr)
        return;
    // Without a context there is no standard to set, so the label gets the parameters directly.
    if (!dc) {
        m_pDimStr->ApplyTextParams(params, mask, nullptr);
        return;
    }
    StandardScope scope(*dc, &m_standard);
    m_pDimStr->ApplyTextParams(params, mask, dc);
}

void CVQAssocDim::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    CVQShape::ResolvePaletteColors(doc, convertPatterns);
    if (m_pDimStr)
        m_pDimStr->ResolvePaletteColors(doc, convertPatterns);
}

void CVQAssocDim::MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const
{
    CVQShape::MarkUsedPatterns(doc, used);
    if (m_pDimStr)
        m_pDimStr->MarkUsedPatterns(doc, used);
}

void CVQAssocDim::RemapPatterns(DrawingTables& target, std::span<const int> map)
{
    // Dimension and label each hold attributes that refer to patterns, so both have to be mapped;
    // a label left out would keep the old numbers.
    CVQShape::RemapPatterns(target, map);
    if (m_pDimStr)
        m_pDimStr->RemapPatterns(target, map);
}

void CVQAssocDim::DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map)
{
    CVQShape::DetachPatterns(items, map);
    if (m_pDimStr)
        m_pDimStr->DetachPatterns(items, map);
}

// ---- handles and hits ---------------------------------------------------------------------

void CVQAssocDim::DrawHandles(CDrawContext& dc) const
{
    CVQShape::DrawHandles(dc);
    if (CVQDimStr* label = MeasuringLabel())
        label->DrawHandles(dc);
}

bool CVQAssocDim::HitTestFill(const POINT& point, const CMapper& mapper) const
{
    // The text is the sole inner area of a dimension; clicks between its lines do not count.
    CVQDimStr* label = MeasuringLabel();
    return label && label->HitTestFill(point, mapper);
}

int CVQAssocDim::FindHandleAt(const POINT& point, const CMapper& mapper) const
{
    // The label is asked first, so where the text covers a handle the result is 2, the text.
    if (CVQDimStr* label = MeasuringLabel(); label && label->HitTestFill(point, mapper))
        return 2;
    return CVQShape::FindHandleAt(point, mapper);
}

// ---- transforms: the label first ------------------------------------------------------------

void CVQAssocDim::MoveBy(const LongPoint& offset)
{
    if (m_pDimStr)
        m_pDimStr->MoveBy(offset);
    CVQShape::MoveBy(offset);
}

void CVQAssocDim::Scale(const ScalePair& scale, double factor)
{
    if (m_pDimStr)
        m_pDimStr->Scale(scale, factor);
    CVQShape::Scale(scale, factor);
}

void CVQAssocDim::MapRect(const LongRect& source, const LongRect& destination, CVQShape*& replacement)
{
    if (m_pDimStr) {
        // A label keeps its kind under any mapping.
        CVQShape* none = nullptr;
        m_pDimStr->MapRect(source, destination, none);
    }
    CVQShape::MapRect(source, destination, replacement);
}

void CVQAssocDim::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    if (m_pDimStr)
        m_pDimStr->MirrorAboutLine(a, b);
    CVQShape::MirrorAboutLine(a, b);
}

// ---- measured text ----------------------------------------------------------------------------

void CVQAssocDim::UpdateMeasureText(IShapeViewServices& view)
{
    // The drawing's own choice counts if it has one. Otherwise the unit kind decides, and the
    // range test relies on the English kinds standing together in the enumeration, 6 to 10; the
    // remaining kinds count as metric. Measuring kinds call this before they make their texts, as
    // CVQAngularDim does.
    bool english = false;
    if (const std::optional<bool> drawingEnglish = view.GetEnglishUnits()) {
        english = *drawingEnglish;
    } else {
        const int kind = view.GetDimUnit().m_unitKind;
        english = kind >= CDimUnit::kDecimalFeet && kind <= CDimUnit::kFractionalInches;
    }
    m_standard.SetMetric(english ? 0 : 1);
}

// Turns a measured drawing length into up to three texts. Those a tolerance kind does not use stay
// empty.
CVQAssocDim::DimTexts CVQAssocDim::LengthTexts(IShapeViewServices& view, Fixed measured) const
{
    DimTexts texts;
    // A label text given in the format replaces the measure, tolerances included.
    if (m_format.m_showLabel) {
        texts.value = m_format.m_label;
        return texts;
    }
    const short kind = m_format.m_toleranceKind;
    // Limits are taken from the exact length. For the other kinds the length is snapped to the
    // chosen grid step; if the view has no such spacing it stays as measured.
    if (m_format.m_roundOff > 0 && kind != DimFormat::kToleranceLimits) {
        ScalePair step;
        if (view.GetGridSpacing(m_format.m_roundOff, step))
            SnapValueToStep(measured, step);
    }
    const CDimUnit& units = view.GetDimUnit();
    const ScalePair scale = view.GetActiveLayerScale();
    const int layerRatio[2] = {scale.numerator, scale.denominator};
    const int oneToOne[2] = {1, 1};
    // The measured length is read under the active layer's scale: at 1:24 one inch on the drawing
    // shows as 24 inches. A tolerance below is read one to one.
    auto length = [&](Fixed value) { return units.FormatValue(units.LengthToValue(layerRatio, value), false); };
    // A tolerance shows as it was entered in the current units.
    auto tolerance = [&](double value) {
        Fixed drawing = 0;
        view.GetMapper().ValueToFixed(drawing, value);
        return units.FormatValue(units.LengthToValue(oneToOne, drawing), false);
    };
    switch (kind) {
    case DimFormat::kToleranceOne:
        texts.value = length(measured);
        texts.tolerance1 = PlusMinus() + tolerance(m_format.m_tolerance1);
        break;
    case DimFormat::kToleranceTwo:
        texts.value = length(measured);
        texts.tolerance1 = CString("+") + tolerance(m_format.m_tolerance1);
        texts.tolerance2 = CString("-") + tolerance(m_format.m_tolerance2);
        break;
    case DimFormat::kToleranceLimits: {
        // With limits the value text stays empty; the upper limit goes into the first tolerance
        // text and the lower into the second.
        Fixed upper = 0;
        Fixed lower = 0;
        view.GetMapper().ValueToFixed(upper, m_format.m_tolerance1);
        view.GetMapper().ValueToFixed(lower, m_format.m_tolerance2);
        texts.tolerance1 = length(WrapAdd(measured, upper));
        texts.tolerance2 = length(WrapSub(measured, lower));
        break;
    }
    default:
        texts.value = length(measured);
        break;
    }
    return texts;
}

// The counterpart of LengthTexts for angles; the layer's scale and the round-off step play no part
// here.
CVQAssocDim::DimTexts CVQAssocDim::AngleTexts(IShapeViewServices& view, Fixed angle) const
{
    DimTexts texts;
    if (m_format.m_showLabel) {
        texts.value = m_format.m_label;
        return texts;
    }
    const CDimUnit& units = view.GetDimUnit();
    // Tolerances are kept in degrees and become Fixed here, the added half rounding them: 1.5
    // gives 98304.
    auto degrees = [](double value) { return TruncateToInt(value * 65536.0 + 0.5); };
    auto format = [&](Fixed value) { return units.FormatAngle(value, false); };
    const Fixed t1 = degrees(m_format.m_tolerance1);
    const Fixed t2 = degrees(m_format.m_tolerance2);
    switch (m_format.m_toleranceKind) {
    case DimFormat::kToleranceOne:
        texts.value = format(angle);
        texts.tolerance1 = PlusMinus() + format(t1);
        break;
    case DimFormat::kToleranceTwo:
        texts.value = format(angle);
        texts.tolerance1 = CString("+") + format(t1);
        texts.tolerance2 = CString("-") + format(t2);
        break;
    case DimFormat::kToleranceLimits:
        // 45 degrees with tolerances 1 and 2 gives the texts for 46 and 43, and no value text.
        texts.tolerance1 = format(WrapAdd(angle, t1));
        texts.tolerance2 = format(WrapSub(angle, t2));
        break;
    default:
        texts.value = format(angle);
        break;
    }
    return texts;
}

void CVQAssocDim::SetLabelTexts(IShapeViewServices& view, CVQDimStr& label, const DimTexts& texts) const
{
    // The label needs a context to set its texts, and outside of painting the view's client area
    // supplies it. The device context is declared first so that it outlives the drawing context
    // that uses it.
    std::unique_ptr<CDC> client = view.GetClientDC();
    CDrawContext dc(client.get(), &view.GetMapper(), view.GetDrawingTables());
    // The context is local, so the standard need not be restored.
    dc.m_pDimStandard = &m_standard;
    label.SetTexts(dc, texts.value, texts.tolerance1, texts.tolerance2);
}

// Serves the dimension's own label and the copy used in a drag alike. The extents come last
// because they depend on the values set before.
void CVQAssocDim::PlaceLabel(CVQDimStr& label, const DimGeometry& geometry)
{
    label.m_rotation = geometry.m_textAngle;
    label.m_alignment = geometry.m_textAlign;
    label.SetShapePoint(0, geometry.m_textAnchor);
    label.UpdateExtents();
}

std::unique_ptr<CVQDimStr> CVQAssocDim::CopyLabel() const
{
    if (!m_pDimStr)
        return nullptr;
    // Copied on its own: through its owner the copy would take the whole
    // dimension along.
    CVQShape* owner = m_pDimStr->m_pOwner;
    m_pDimStr->m_pOwner = nullptr;
    std::unique_ptr<CVQShape> copy;
    // The owner is put back on both ways out. Left at null, the dimension's real label would no
    // longer know its dimension.
    try {
        copy = m_pDimStr->CreateCopy();
    } catch (...) {
        m_pDimStr->m_pOwner = owner;
        throw;
    }
    m_pDimStr->m_pOwner = owner;
    auto* label = static_cast<CVQDimStr*>(copy.release());
    // The copy names this dimension as its owner but is not yet its label: the returned pointer
    // owns it until TakeLabel.
    if (label)
        label->m_pOwner = const_cast<CVQAssocDim*>(this);
    return std::unique_ptr<CVQDimStr>(label);
}

void CVQAssocDim::TakeLabel(std::unique_ptr<CVQDimStr>& label)
{
    // An empty pointer keeps the present label, whereas SetDimStr with null would remove it. After
    // the call the caller's pointer is empty.
    if (label)
        SetDimStr(label.release());
}

// ---- what a dimension is not ------------------------------------------------------------------

bool CVQAssocDim::CanDecompose() const
{
    return true;
}

// A dimension counts as having no size: this and the measures below give 0 under every scale,
// which is why the argument has no name.
long double CVQAssocDim::GetWidthMeasure(const ScalePair&) const
{
    return 0.0L;
}

long double CVQAssocDim::GetHeightMeasure(const ScalePair&) const
{
    return 0.0L;
}

long double CVQAssocDim::GetMaxSizeMeasure(const ScalePair&) const
{
    return 0.0L;
}

long double CVQAssocDim::GetLengthMeasure(const ScalePair&) const
{
    return 0.0L;
}

// Also 0, although the dimension does have extents for painting.
long double CVQAssocDim::GetExtentWidth(const ScalePair&) const
{
    return 0.0L;
}

long double CVQAssocDim::GetExtentHeight(const ScalePair&) const
{
    return 0.0L;
}
