// Dimension texts: layout through the drawing context, drawing, the fill
// region's hit test and the tracked box.

#include "model/VQDimStr.h"

#include "kernel/DimStandard.h"
#include "model/DimStrTrackContext.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cstdint>

namespace {

// Between the box's edges and the texts when no dimension standard says.
constexpr Fixed kDefaultTextGap = 2 * kFixedOne;
// How near a corner, in pixels, a click still hits the label.
constexpr int kCornerMargin = 5;
// Added to the height of the texts.
constexpr Fixed kBoxHeightMargin = 4 * kFixedOne;

} // namespace

// Layout and Draw both take their settings from here, so the texts are measured with the same font
// they are drawn in.
TextParams CVQDimStr::FontParams() const
{
    TextParams params;
    params.m_font = m_font;
    return params;
}

void CVQDimStr::SetTexts(CDrawContext& dc, const CString& value, const CString& tolerance1,
                         const CString& tolerance2)
{
    m_value = value;
    m_tolerance1 = tolerance1;
    m_tolerance2 = tolerance2;
    // The layout sets the size the corners are derived from, so it has to come first.
    Layout(dc);
    UpdateCorners();
}

void CVQDimStr::Layout(CDrawContext& dc)
{
    const TextParams params = FontParams();
    const LongPoint value = dc.MeasureString(m_value, &params, false);
    LongPoint tolerance1 = dc.MeasureString(m_tolerance1, &params, true);
    LongPoint tolerance2 = dc.MeasureString(m_tolerance2, &params, true);
    Fixed gap = kDefaultTextGap;
    if (const DimStandard* standard = dc.m_pDimStandard) {
        // Stacked tolerances are spread apart by half the extra of the space scale.
        for (LongPoint* tolerance : {&tolerance1, &tolerance2}) {
            const Fixed h = tolerance->y;
            // With a height of 100 and a scale of 150 the scaled height is 150, the extra 50, and
            // half of it makes 125. A scale of 100 changes nothing.
            tolerance->y = WrapAdd(h, WrapSub(MulDiv(h, standard->m_toleranceSpaceScale, 100), h) >> 1);
        }
        dc.GetMapper()->ValueToFixed(gap, standard->m_dimensionTextGap);
    }
    // The gap counts twice even when both tolerances are empty. For a value 40 wide and 10 high,
    // tolerances 12 and 15 wide and 6 high each, and the default gap of 2, the box is 40 + 4 + 15
    // = 59 wide and 12 + 4 = 16 high.
    m_size.x = WrapAdd(WrapAdd(value.x, WrapAdd(gap, gap)), std::max(tolerance1.x, tolerance2.x));
    m_size.y = WrapAdd(std::max(value.y, WrapAdd(tolerance1.y, tolerance2.y)), kBoxHeightMargin);
}

std::unique_ptr<CRgn> CVQDimStr::CreateTextRegion(CDrawContext& dc) const
{
    if (m_fill.m_kind != kPaintNone)
        return nullptr;
    auto region = std::make_unique<CRgn>();
    // Null also comes back when no region can be formed, so callers must accept it in either case.
    if (!GetFillRegion(*region, dc))
        return nullptr;
    return region;
}

void CVQDimStr::ApplyTextParams(const TextParams& params, int mask, CDrawContext* dc)
{
    if (mask & TextParams::kMaskFont)
        m_font = params.m_font;
    // Without a context the texts cannot be measured, and size and corners stay as they were until
    // the next layout. With one, the layout runs whatever the mask says.
    if (dc) {
        Layout(*dc);
        UpdateCorners();
    }
}

void CVQDimStr::Draw(CDrawContext& dc) const
{
    DrawFill(dc);
    dc.SetPenModel(m_pen);
    // The text is placed by the stored corners, so a dragged label draws where it was dropped.
    dc.DrawDimText(m_value, m_tolerance1, m_tolerance2, m_corners.data(), FontParams());
}

void CVQDimStr::DrawHandles(CDrawContext& dc) const
{
    for (const LongPoint& corner : m_corners)
        dc.DrawHandle(corner, m_locked != 0);
}

void CVQDimStr::TraceBox(CDrawContext& dc, const std::array<LongPoint, 4>& corners, int first) const
{
    dc.MoveTo(corners[size_t(first)]);
    // The fourth step returns to the start and closes the box: from corner 3 the path is 0, 1, 2,
    // 3.
    for (int i = 1; i <= 4; ++i)
        dc.LineTo(corners[size_t((first + i) % 4)]);
}

void CVQDimStr::DrawOutline(CDrawContext& dc) const
{
    TraceBox(dc, m_corners, 3);
}

void CVQDimStr::DrawPathForFill(CDrawContext& dc) const
{
    TraceBox(dc, m_corners, 3);
}

bool CVQDimStr::HitTestFill(const POINT& point, const CMapper& mapper) const
{
    // The margin is one pixel wider than the corner boxes, so this early exit does not cut off a
    // click near a corner.
    if (!IsNearExtents(point, mapper, kCornerMargin + 1))
        return false;
    // The region is built through a drawing context, and a hit test is given none, so a memory one
    // stands in for it.
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CDrawContext dc(&memory, const_cast<CMapper*>(&mapper), nullptr);
    CRgn region;
    if (GetFillRegion(region, dc) && region.PtInRegion(point))
        return true;
    for (const LongPoint& corner : m_corners) {
        const POINT p = mapper.ToDevice(corner);
        const RECT around{p.x - kCornerMargin, p.y - kCornerMargin, p.x + kCornerMargin, p.y + kCornerMargin};
        if (PtInRect(around, point))
            return true;
    }
    return false;
}

void CVQDimStr::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    // Draws the record's corners, leaving the label's own untouched until the drag completes.
    TraceBox(dc, static_cast<const CDimStrTrackContext&>(track).m_corners, 0);
}
