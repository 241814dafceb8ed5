/*
 * A straight line that shows its own length through an attached label, and works without one.
 * UpdateMeasureText formats the length, gives it to the label and sets the label's alignment and
 * rotation from m_textStyle. DeriveTextStyle goes the other way after loading and reads the style
 * back from those two label fields, so the two mappings must stay inverse to each other. Pen,
 * palette and pattern calls reach both label and line, while fill and text settings go to the
 * label alone.
 */
#include "dims/VQDimLine.h"

#include "dims/DimArithmetic.h"
#include "kernel/DimUnit.h"
#include "model/ShapeViewServices.h"
#include "model/VQDimStr.h"
#include "platform/Archive.h"
#include "platform/DC.h"
#include "render/DrawContext.h"

IMPLEMENT_SERIAL(CVQDimLine, CVQLineShape, 1)

CVQDimLine::CVQDimLine(const LongPoint& start, const LongPoint& end, std::int16_t textStyle)
    : CVQLineShape(start, end, 0), m_textStyle(textStyle)
{
}

void CVQDimLine::Serialize(CArchive& ar)
{
    CVQLineShape::Serialize(ar);
    // The label has been read by now, even when it stands later in the
    // layer: it is read where it is first named, and a label met first
    // names this line only after its own settings.
    if (ar.IsLoading())
        m_textStyle = DeriveTextStyle();
}

Fixed CVQDimLine::UprightAngle() const
{
    return dimmath::Upright(VectorToFixedAngle(m_ends[1] - m_ends[0]));
}

std::int16_t CVQDimLine::DeriveTextStyle() const
{
    if (!m_pLabel)
        return kUnrotated;
    switch (m_pLabel->m_alignment) {
    case CVQDimStr::kAlignAbove:
        return kAbove;
    case CVQDimStr::kAlignBelow:
        return kBelow;
    case CVQDimStr::kAlignCentred: {
        const Fixed upright = UprightAngle();
        // Exact equality is enough, because UpdateMeasureText stores the result of this same
        // UprightAngle in the label. A centred label at another angle, say 30 degrees on a line at
        // 45, counts as unrotated.
        return upright != 0 && m_pLabel->m_rotation == upright ? kAlong : kUnrotated;
    }
    default:
        return kUnrotated;
    }
}

// ---- forwarded to the label -------------------------------------------------------------------

void CVQDimLine::UpdateExtents()
{
    if (m_pLabel)
        m_pLabel->UpdateExtents();
    CVQLineShape::UpdateExtents();
}

void CVQDimLine::SetPenModel(const PenModel& pen)
{
    if (m_pLabel)
        m_pLabel->SetPenModel(pen);
    // This goes through the override below, so the label gets the pen a second time, here with the
    // mask 0xFF.
    SetPenModelMasked(pen, 0xFF);
}

bool CVQDimLine::SetPenModelMasked(const PenModel& pen, int mask)
{
    if (m_pLabel)
        m_pLabel->SetPenModelMasked(pen, mask);
    // The result speaks for the line; what the label returned is dropped.
    return CVQLineShape::SetPenModelMasked(pen, mask);
}

void CVQDimLine::SetFillModel(const FillModel& fill)
{
    if (m_pLabel)
        m_pLabel->SetFillModel(fill);
}

bool CVQDimLine::HasTextParams(int mask) const
{
    return (mask & TextParams::kMaskFont) != 0 && m_pLabel;
}

const TextParams& CVQDimLine::GetTextParams() const
{
    return m_pLabel ? m_pLabel->GetTextParams() : CVQLineShape::GetTextParams();
}

void CVQDimLine::ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc)
{
    if (m_pLabel)
        m_pLabel->ApplyTextParams(params, mask, dc);
}

bool CVQDimLine::HitTestFill(const POINT& point, const CMapper& mapper) const
{
    return m_pLabel && m_pLabel->HitTestFill(point, mapper);
}

void CVQDimLine::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    CVQLineShape::ResolvePaletteColors(doc, convertPatterns);
    if (m_pLabel)
        m_pLabel->ResolvePaletteColors(doc, convertPatterns);
}

void CVQDimLine::MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const
{
    CVQLineShape::MarkUsedPatterns(doc, used);
    if (m_pLabel)
        m_pLabel->MarkUsedPatterns(doc, used);
}

void CVQDimLine::RemapPatterns(DrawingTables& target, std::span<const int> map)
{
    CVQLineShape::RemapPatterns(target, map);
    if (m_pLabel)
        m_pLabel->RemapPatterns(target, map);
}

void CVQDimLine::DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map)
{
    CVQLineShape::DetachPatterns(items, map);
    if (m_pLabel)
        m_pLabel->DetachPatterns(items, map);
}

// ---- the length text ----------------------------------------------------------------------------

void CVQDimLine::UpdateMeasureText(IShapeViewServices& view)
{
    if (!m_pLabel)
        return;
    // Invalidated here at its old place and again at the end at its new one, since text, corners
    // and extents change in between.
    view.InvalidateShape(m_pLabel, false);
    const CDimUnit& units = view.GetDimUnit();
    const ScalePair scale = view.GetActiveLayerScale();
    const int ratio[2] = {scale.numerator, scale.denominator};
    const CString text = units.FormatValue(units.LengthToValue(ratio, FixedVectorLength(m_ends[1] - m_ends[0])), false);
    {
        // The block ends the draw context before the client DC it draws on: locals are destroyed
        // in reverse order.
        std::unique_ptr<CDC> client = view.GetClientDC();
        CDrawContext dc(client.get(), &view.GetMapper(), view.GetDrawingTables());
        m_pLabel->SetTexts(dc, text, CString(), CString());
    }
    // Negative styles land here too. The label's rotation is left as it is; the alignment alone is
    // set.
    if (m_textStyle <= kUnrotated) {
        m_pLabel->m_alignment = CVQDimStr::kAlignCentred;
        m_pLabel->UpdateCorners();
    } else {
        // Rotation and alignment are both set before UpdateCorners and UpdateExtents. A style
        // above kBelow is treated like kAlong.
        m_pLabel->m_rotation = UprightAngle();
        m_pLabel->m_alignment = m_textStyle == kAbove   ? CVQDimStr::kAlignAbove
                                : m_textStyle == kBelow ? CVQDimStr::kAlignBelow
                                                        : CVQDimStr::kAlignCentred;
        m_pLabel->UpdateCorners();
    }
    m_pLabel->UpdateExtents();
    view.InvalidateShape(m_pLabel, false);
}

bool CVQDimLine::PrepareVertexEdit(CVQShape*&)
{
    return false;
}
