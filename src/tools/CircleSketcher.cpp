/*
 * Tracks a circle under the pointer and turns it into a shape. Begin puts the press into all three
 * slots of m_points, Update writes the moving point into slot m_count + 1, and AddPoint fixes the
 * second point of a three-point circle by raising m_count to 1. Draw and Complete read the same
 * slots, and m_mode decides how they are read as a circle.
 */
#include "tools/CircleSketcher.h"

#include "kernel/LongRect.h"
#include "model/VQCircle.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

namespace {

// Size read-out label kinds.
constexpr int kDiameterLabel = 3;   // "D = "
constexpr int kRadiusLabel = 4;     // "R = "

// Midpoint taken through the difference, so a + b need not fit in a Fixed: 10 and 20 give 10 + (10
// >> 1) = 15.
Fixed Half(Fixed a, Fixed b)
{
    return WrapAdd(a, WrapSub(b, a) >> 1);
}

}  // namespace

void CCircleSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_points = {start, start, start};
    m_count = 0;
}

LongPoint CCircleSketcher::ConstrainPoint(const LongPoint& point)
{
    // m_points[m_count] is the last fixed point: the first while m_count is 0, the second once it
    // is 1.
    if (KeyState().IsDown(VK_SHIFT))
        return ConstrainTo45Degrees(point, m_points[size_t(m_count)]);
    return point;
}

SketchEvent CCircleSketcher::ClassifyEvent()
{
    if (m_mode == kThreePoints) {
        if (m_msg.message == WM_LBUTTONDOWN)
            return SketchEvent::Complete;
        if (m_msg.message == WM_LBUTTONUP)
            return SketchEvent::AddPoint;
    }
    return CSketcher::ClassifyEvent();
}

void CCircleSketcher::AddPoint(const LongPoint& point)
{
    // Three points at most: a further release adds nothing.
    if (m_count >= 1)
        return;
    // Slot 1 keeps what Update last wrote; tracking moves on to slot 2, the end of the array.
    ++m_count;
    m_points[size_t(m_count + 1)] = point;
}

void CCircleSketcher::Update(const LongPoint& point)
{
    m_points[size_t(m_count + 1)] = point;
    if (m_mode == kThreePoints)
        return;
    m_pView->SetSizeField(0, m_mode == kCentreRadius ? kRadiusLabel : kDiameterLabel,
                          FixedVectorLength(m_points[1] - m_points[0]));
}

void CCircleSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    const LongPoint& p0 = m_points[0];
    const Fixed r = FixedVectorLength(m_points[size_t(m_count + 1)] - p0);
    bool circle = true;
    LongRect box;
    switch (m_mode) {
    case kDiameter: {
        // A square of side r around the midpoint: for (0, 0) and (100, 0), r is 100, low is (0,
        // -50) and the box ends at (100, 50).
        const LongPoint low{WrapSub(Half(p0.x, m_points[1].x), r >> 1),
                            WrapSub(Half(p0.y, m_points[1].y), r >> 1)};
        box = LongRect{low.x, low.y, WrapAdd(low.x, r),
                       WrapAdd(low.y, r)};
        break;
    }
    case kCentreRadius:
        box = LongRect{WrapSub(p0.x, r), WrapSub(p0.y, r),
                       WrapAdd(p0.x, r), WrapAdd(p0.y, r)};
        break;
    default: {
        LongPoint centre;
        Fixed radius = 0;
        // Until the second point is fixed, or while the three points lie on one line, only the
        // connecting line is drawn.
        circle = m_count > 0 && CircleThrough3Points(centre, radius, m_points[0], m_points[1], m_points[2]);
        if (circle)
            box = LongRect{WrapSub(centre.x, radius),
                           WrapSub(centre.y, radius),
                           WrapAdd(centre.x, radius),
                           WrapAdd(centre.y, radius)};
        break;
    }
    }
    if (circle) {
        RECT pixels;
        mapper.LPtoDPRect(pixels, box);
        dc->Ellipse(pixels);
    }
    POINT line[3];
    const int count = m_count > 0 ? 3 : 2;
    for (int i = 0; i < count; ++i)
        mapper.LPtoDPPoint(line[i], m_points[size_t(i)]);
    dc->Polyline(line, count);
}

bool CCircleSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    if (m_points[0] == m_points[1])
        return false;
    if (m_mode == kThreePoints) {
        LongPoint centre;
        Fixed radius = 0;
        // Points on one line make no circle: nothing is made, and the tool
        // stays current.
        if (!CircleThrough3Points(centre, radius, m_points[0], m_points[1], m_points[2]))
            return true;
    }
    // Pushed after the checks, so a rejected circle leaves no undo step.
    PushCreationUndo();
    auto* circle = new CVQCircle(m_mode);
    circle->SetShapePoint(0, m_points[0]);
    circle->SetShapePoint(1, m_points[1]);
    if (m_mode == kThreePoints)
        circle->SetShapePoint(2, m_points[2]);
    AddCreatedShape(circle);
    return true;
}
