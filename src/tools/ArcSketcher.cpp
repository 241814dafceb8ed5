/*
 * Tracks the pointer through the two stages of an arc and turns the result into a CVQArcShape.
 * While m_count is 0 the moves set m_points[1]; the first release raises it to 1, and from then on
 * they set m_points[2] until the next press completes the arc. Update also maintains the
 * direction, the ellipse corner and the size fields, and Draw previews from that same state.
 * Complete moves the points onto the final curve, refuses those that make no arc, and only then
 * records undo and creates the shape.
 */
#include "tools/ArcSketcher.h"

#include "document/SolvaneDoc.h"
#include "kernel/FillModel.h"
#include "kernel/LongRect.h"
#include "model/VQArcShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <cstdlib>

namespace {

// Size read-out label kinds.
constexpr int kSweepLabel = -3;    // "dA° = "
constexpr int kAngleLabel = -1;    // "A° = "
constexpr int kWidthLabel = 1;     // "X = "
constexpr int kHeightLabel = 2;    // "Y = "
constexpr int kRadiusLabel = 4;    // "R = "

constexpr int kCounterClockwise = 1;
constexpr int kClockwise = 2;

Fixed Angle(const LongPoint& from, const LongPoint& to)
{
    return VectorToFixedAngle(to - from);
}

// The angle from b round to a, normalized after the wrapping subtraction. Callers use it as the
// counterclockwise sweep and take 360° minus it for a clockwise arc.
Fixed SubAngles(Fixed a, Fixed b)
{
    return NormalizeFixedAngle(WrapSub(a, b));
}

Fixed AbsDistance(Fixed a, Fixed b)
{
    // The subtraction is done in 64 bits, since two coordinates far apart can differ by more than
    // 32 bits hold.
    return Fixed(std::llabs(std::int64_t(a) - b));
}

LongRect BoxAbout(const LongPoint& centre, Fixed rx, Fixed ry)
{
    return LongRect{WrapSub(centre.x, rx), WrapSub(centre.y, ry),
                    WrapAdd(centre.x, rx), WrapAdd(centre.y, ry)};
}

}  // namespace

void CArcSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    // The end starts on the centre too, so that nothing is drawn through it
    // before it has been given.
    m_points = {start, start, start};
    m_corner = start;
    m_count = 0;
    m_direction = kCounterClockwise;
    m_snapRadius = !KeyState().IsDown(VK_CONTROL);
}

LongPoint CArcSketcher::ConstrainPoint(const LongPoint& point)
{
    // The corner of an ellipse's box is free.
    if (m_mode == kElliptic && m_count == 0)
        return point;
    LongPoint p = point;
    // With three points the angle is constrained from the point given last: m_points[0] for the
    // first leg, m_points[1] for the second. The other modes measure from the centre in both
    // stages.
    const LongPoint& from = m_mode == kThreePoints ? m_points[size_t(m_count)] : m_points[0];
    m_pView->GetDocument()->SnapToAngle(&p, &from, KeyState().IsDown(VK_SHIFT));
    return p;
}

SketchEvent CArcSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_LBUTTONDOWN:
        return SketchEvent::Complete;
    // This test needs the corner as well as m_points[1], because with Shift held the start point
    // moves while the corner stays.
    case WM_LBUTTONUP:
        // A first drag that ends where it started makes no arc.
        if (m_mode == kElliptic && IsNearPoint(m_points[0], m_corner))
            return SketchEvent::Cancel;
        if (IsNearPoint(m_points[0], m_points[1]))
            return SketchEvent::Cancel;
        return SketchEvent::AddPoint;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CArcSketcher::AddPoint(const LongPoint& point)
{
    // Three points at most: a further release adds nothing.
    if (m_count >= 1)
        return;
    ++m_count;
    // The end starts where the button was released, which gives Update a previous end to compare
    // with on the first move.
    m_points[size_t(m_count + 1)] = point;
    m_pView->ClearSizeFields();
}

Fixed CArcSketcher::TrackedRadius() const
{
    // Only the returned length is rounded; m_points[1] stays under the pointer until Complete
    // snaps it.
    Fixed r = FixedVectorLength(m_points[1] - m_points[0]);
    if (m_snapRadius)
        m_pView->SnapValueToGrid(r);
    return r;
}

void CArcSketcher::Update(const LongPoint& point)
{
    const LongPoint& p0 = m_points[0];
    if (m_count > 0) {
        if (m_mode == kThreePoints) {
            // The side of the first leg on which the end lies decides the direction. With the
            // middle point at 90° and the end at 45° seen from the start, the difference is 45°,
            // below 180°, so the arc is clockwise.
            m_direction = SubAngles(Angle(p0, m_points[1]), Angle(p0, point)) < kAngle180 ? kClockwise
                                                                                          : kCounterClockwise;
        } else {
            // The direction follows the pointer across the start ray.
            const Fixed a = Angle(p0, m_points[1]);
            // The old end must be read here, before m_points[2] is overwritten below. Going from
            // 10° to 350° past the start ray gives clockwise and from 350° to 10°
            // counterclockwise; a move such as 120° to 300° did not cross near the ray and leaves
            // the direction alone.
            const Fixed before = SubAngles(Angle(p0, m_points[2]), a);
            const Fixed now = SubAngles(Angle(p0, point), a);
            if (before > kAngle270 && now < kAngle90)
                m_direction = kCounterClockwise;
            else if (before < kAngle90 && now > kAngle270)
                m_direction = kClockwise;
        }
    } else if (m_mode == kElliptic && !KeyState().IsDown(VK_SHIFT)) {
        // With Shift held the corner is not touched, so the box keeps its size while m_points[1]
        // goes on following the pointer.
        m_corner = point;
    }
    m_points[size_t(m_count + 1)] = point;

    if (m_count == 0) {
        // Ctrl is read again on each move of the first stage. After the release the flag stays as
        // it was, so pressing Ctrl while choosing the end does not change the radius.
        m_snapRadius = !KeyState().IsDown(VK_CONTROL);
        if (m_mode == kCentreRadius) {
            m_pView->SetSizeField(0, kRadiusLabel, TrackedRadius());
            m_pView->SetSizeField(1, kAngleLabel, Angle(p0, m_points[1]));
        } else if (m_mode == kElliptic) {
            m_pView->SetSizeField(0, kWidthLabel, AbsDistance(m_corner.x, p0.x));
            m_pView->SetSizeField(1, kHeightLabel, AbsDistance(m_corner.y, p0.y));
            m_pView->SetSizeField(2, kAngleLabel, Angle(p0, m_points[1]));
        }
        return;
    }
    if (m_mode == kThreePoints) {
        LongPoint c;
        Fixed r = 0;
        // When no circle passes through the three points, the field keeps the sweep shown before.
        if (CircleThrough3Points(c, r, m_points[0], m_points[1], m_points[2])) {
            // The sweep is measured at the circle's centre from start to end. For a start at 90°
            // and an end at 0° the difference is 270°, and a clockwise arc shows 360° - 270° =
            // 90°.
            Fixed sweep = SubAngles(Angle(c, m_points[2]), Angle(c, m_points[0]));
            if (m_direction == kClockwise)
                sweep = kAngle360 - sweep;
            m_pView->SetSizeField(0, kAngleLabel, sweep);
        }
        return;
    }
    const Fixed end = Angle(p0, m_points[2]);
    Fixed sweep = SubAngles(end, Angle(p0, m_points[1]));
    if (m_direction == kClockwise)
        sweep = kAngle360 - sweep;
    m_pView->SetSizeField(0, kAngleLabel, end);
    m_pView->SetSizeField(1, kSweepLabel, sweep);
}

void CArcSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    const LongPoint& p0 = m_points[0];
    POINT pixels[3];
    for (int i = 0; i < 3; ++i)
        mapper.LPtoDPPoint(pixels[i], m_points[size_t(i)]);
    // GDI draws arcs counterclockwise: a clockwise arc runs from its end.
    auto arc = [&](const RECT& box, POINT from, POINT to) {
        if (m_direction == kClockwise)
            std::swap(from, to);
        dc->Arc(box, from, to);
    };

    if (m_mode == kThreePoints) {
        // The helper lines join the start to the middle point and, once that is given, run on to
        // the end.
        dc->Polyline(pixels, m_count > 0 ? 3 : 2);
        LongPoint c;
        Fixed r = 0;
        if (CircleThrough3Points(c, r, m_points[0], m_points[1], m_points[2])) {
            RECT box;
            mapper.LPtoDPRect(box, BoxAbout(c, r, r));
            arc(box, pixels[0], pixels[2]);
        }
        return;
    }

    Fixed rx = 0;
    Fixed ry = 0;
    if (m_mode == kCentreRadius) {
        rx = ry = TrackedRadius();
    } else {
        rx = AbsDistance(m_corner.x, p0.x);
        ry = AbsDistance(m_corner.y, p0.y);
    }
    RECT box;
    mapper.LPtoDPRect(box, BoxAbout(p0, rx, ry));
    // Until the release the whole circle or ellipse is shown with a line from the centre. For an
    // ellipse the line stops on the curve; for a circle it runs to the pointer, which may lie off
    // the rounded radius.
    if (m_count == 0) {
        POINT toward = pixels[1];
        if (m_mode == kElliptic)
            mapper.LPtoDPPoint(toward, EllipsePointToward(p0, rx, ry, m_points[1]));
        dc->MoveTo(pixels[0]);
        dc->LineTo(toward);
        dc->Ellipse(box);
        return;
    }
    // GDI's Arc draws the complete ellipse when both ends coincide, so nothing is drawn while
    // start and end share a pixel, as they do right after the release.
    if (pixels[1].x == pixels[2].x && pixels[1].y == pixels[2].y)
        return;
    arc(box, pixels[1], pixels[2]);
    dc->MoveTo(pixels[0]);
    dc->LineTo(pixels[2]);
}

bool CArcSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    LongPoint& p0 = m_points[0];
    LongPoint& p1 = m_points[1];
    LongPoint& p2 = m_points[2];
    // Equal directions leave no sweep between start and end. In the three-point mode they mean
    // that the points lie on one line.
    if (Angle(p0, p2) == Angle(p0, p1))
        return false;
    Fixed rx = 0;
    Fixed ry = 0;
    switch (m_mode) {
    case kCentreRadius: {
        if (m_snapRadius)
            m_pView->SnapLengthToGrid(p0, p1);
        // The end is put on the circle in its own direction.
        const Fixed r = FixedVectorLength(p1 - p0);
        p2 = p0 + RotateVector(LongPoint{r, 0}, Angle(p0, p2));
        break;
    }
    case kElliptic:
        rx = AbsDistance(m_corner.x, p0.x);
        ry = AbsDistance(m_corner.y, p0.y);
        // Both points give only a direction from the centre; here they are moved onto the ellipse
        // itself.
        p1 = EllipsePointToward(p0, rx, ry, p1);
        p2 = EllipsePointToward(p0, rx, ry, p2);
        break;
    default: {
        LongPoint c;
        Fixed r = 0;
        // Points on one line make no arc: nothing is made, and the tool
        // stays current.
        if (!CircleThrough3Points(c, r, p0, p1, p2))
            return true;
        break;
    }
    }
    // Undo is recorded after the last refusal, so an arc that is not made leaves no undo step.
    PushCreationUndo();
    auto* arc = new CVQArcShape(m_mode);
    arc->m_direction = m_direction;
    arc->SetShapePoint(0, p0);
    arc->SetShapePoint(1, p1);
    arc->SetShapePoint(2, p2);
    // The fourth point holds the radii as a corner of the box, on the positive side of the centre
    // whichever way the user dragged. Centre (10, 10) with the corner dragged to (4, 2) gives
    // radii 6 and 8 and the point (16, 18).
    if (m_mode == kElliptic)
        arc->SetShapePoint(3, LongPoint{WrapAdd(p0.x, rx),
                                        WrapAdd(p0.y, ry)});
    CSolvaneDoc* doc = m_pView->GetDocument();
    arc->SetPenModel(doc->DefaultPen());
    arc->SetFillModel(FillModel());
    AddCreatedShape(arc, false);
    return true;
}
