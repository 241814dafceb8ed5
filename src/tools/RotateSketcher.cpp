/*
 * Turns pointer movement round a pivot into an angle, shows it as a dial with a turned wireframe,
 * and applies it on release. The angle is kept as separate degrees, minutes and seconds; Update
 * replaces the part that m_unit selects and joins all three into m_angle. Begin places the pivot,
 * ClassifyEvent and AddPoint switch the unit, and Draw and Complete both take their rotation from
 * GetTrackRotation, so the result matches the last wireframe. CSketcher::Track drives these calls
 * and sets m_pView before Begin needs it.
 */
#include "tools/RotateSketcher.h"

#include "ids/StringIds.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

namespace {

// The size read-out's label kind of an angle ("A° = ").
constexpr int kAngleLabel = -1;
// The dial in pixels: its circle, the ring of its marks, their length, and
// how far behind the pressed point the pivot lies.
constexpr int kDialRadius = 19;
constexpr int kRingRadius = kDialRadius + 5;
constexpr int kTickLength = 9;
// Negative because the offset is laid along x before being turned: at angle 0 the pivot lies left
// of the pressed point, which then lies at 0 degrees on the dial.
constexpr int kPivotBehindPixels = -20;

void Line(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

}  // namespace

// The angle is split up so that dragging one unit leaves the other two as they were. refPoint is
// kept as a pointer and read on later calls, so it must outlive the tracking.
CRotateSketcher::CRotateSketcher(Fixed initialAngle, bool pivotBehind, const LongPoint* refPoint,
                                 IRotateSelectionServices& selection)
    : m_bPivotBehind(pivotBehind ? 1 : 0), m_initialAngle(initialAngle), m_pRefPoint(refPoint),
      m_selection(selection)
{
    const DegreesMinutesSeconds dms = FixedAngleToDMS(initialAngle);
    m_degrees = dms.degrees;
    m_minutes = dms.minutes;
    m_seconds = dms.seconds;
}

void CRotateSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_ptCurrent = start;
    m_ptPivot = start;
    m_angle = DMSToFixedAngle(m_degrees, m_minutes, m_seconds);
    if (m_bPivotBehind) {
        Fixed behind = 0;
        // Converting from pixels through the mapper keeps the handle the same length on the screen
        // at any zoom.
        m_pView->GetMapper().DPtoLPLength(behind, kPivotBehindPixels);
        m_ptPivot.x = Fixed(std::int64_t(m_ptPivot.x) + behind);
        // Turning the offset point about the start puts the pressed point in the direction m_angle
        // as seen from the pivot, so the dial does not jump at the first move.
        m_ptPivot = RotatePointAbout(m_ptPivot, m_angle, start);
    }
}

// Shift and Ctrl become AddPoint just where a unit lies in that direction. Ctrl in the degrees
// unit falls through to the base and becomes an Update, which applies the finer step at once.
SketchEvent CRotateSketcher::ClassifyEvent()
{
    if (m_msg.message == WM_KEYDOWN) {
        if (m_msg.wParam == VK_SHIFT && m_unit < kSeconds)
            return SketchEvent::AddPoint;
        if (m_msg.wParam == VK_CONTROL && m_unit > kDegrees)
            return SketchEvent::AddPoint;
    }
    return CSketcher::ClassifyEvent();
}

// Only the unit changes here. The angle stays until the next Update, which the release of the key
// already brings.
void CRotateSketcher::AddPoint(const LongPoint&)
{
    if (m_msg.wParam == VK_SHIFT && m_unit < kSeconds)
        ++m_unit;
    else if (m_msg.wParam == VK_CONTROL && m_unit > kDegrees)
        --m_unit;
}

void CRotateSketcher::Update(const LongPoint& point)
{
    m_ptCurrent = point;
    // The sum below adds half a degree before the shift, so 44.5 degrees gives 45 and 359.5 gives
    // 360. It is done in 64 bits so that it cannot overflow.
    const Fixed direction = VectorToFixedAngle(point - m_ptPivot);
    // Whole degrees, 0 to 360.
    const int a = int((std::int64_t(direction) + 0x7FFF + (direction >= 0 ? 1 : 0)) >> 16);
    switch (m_unit) {
    case kDegrees: {
        const int step = KeyState().IsDown(VK_CONTROL) ? 1 : 5;
        // Integer division drops to the step below: 47 gives 45 in steps of 5, and stays 47 with
        // Ctrl held.
        m_degrees = short((a / step) * step);
        break;
    }
    case kMinutes:
        // Six degrees of pointer travel make one minute: 90 gives 15. The remainder turns the 60
        // that comes from 360 into 0.
        m_minutes = short((a / 6) % 60);
        break;
    default:
        m_seconds = short((a / 6) % 60);
        break;
    }
    m_angle = DMSToFixedAngle(m_degrees, m_minutes, m_seconds);
    m_pView->SetSizeField(0, kAngleLabel, m_angle);
}

Fixed CRotateSketcher::GetRotation() const
{
    // The dial starts at the object's present angle, so that part is taken off: from 30 to a dial
    // of 45 the selection turns by 15.
    return NormalizeFixedAngle(Fixed(std::int64_t(m_angle) - m_initialAngle));
}

// A reference point wins over both pivots. Kind 2 goes with a given pivot point; kind 0 leaves the
// pivot unset, for objects that turn about their own centres.
TrackRotation CRotateSketcher::GetTrackRotation() const
{
    TrackRotation rotation;
    rotation.angle = GetRotation();
    if (m_pRefPoint) {
        rotation.pivotKind = 2;
        rotation.pivot = *m_pRefPoint;
    } else if (!m_bPivotBehind) {
        rotation.pivotKind = 2;
        rotation.pivot = m_ptPivot;
    } else {
        rotation.pivotKind = 0;
    }
    return rotation;
}

// Drawing this a second time must erase it, so it reads the state and changes none of it. The dial
// is laid out in pixels and keeps its size at any zoom.
void CRotateSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    POINT p;
    POINT c;
    mapper.LPtoDPPoint(p, m_ptPivot);
    mapper.LPtoDPPoint(c, m_ptCurrent);

    dc->Ellipse(RECT{p.x - kDialRadius, p.y - kDialRadius, p.x + kDialRadius, p.y + kDialRadius});
    // Marks at the top, bottom and left, and the radius of 0 degrees.
    Line(dc, p.x, p.y - kRingRadius, p.x, p.y - kRingRadius - kTickLength);
    Line(dc, p.x, p.y + kRingRadius, p.x, p.y + kRingRadius + kTickLength);
    Line(dc, p.x - kRingRadius, p.y, p.x - kRingRadius - kTickLength, p.y);
    Line(dc, p.x + kRingRadius, p.y, p.x, p.y);

    // The unit: a small circle with four diagonal ticks for degrees, one bar
    // for minutes, two for seconds.
    const int mx = p.x + kRingRadius + 6;
    switch (m_unit) {
    case kDegrees:
        dc->Ellipse(RECT{mx - 3, p.y - 3, mx + 4, p.y + 4});
        Line(dc, mx - 5, p.y - 5, mx - 2, p.y - 2);
        Line(dc, mx + 5, p.y - 5, mx + 2, p.y - 2);
        Line(dc, mx - 5, p.y + 5, mx - 2, p.y + 2);
        Line(dc, mx + 5, p.y + 5, mx + 2, p.y + 2);
        break;
    case kMinutes:
        Line(dc, mx, p.y - 4, mx, p.y + 5);
        break;
    default:
        Line(dc, mx - 2, p.y - 4, mx - 2, p.y + 5);
        Line(dc, mx + 2, p.y - 4, mx + 2, p.y + 5);
        break;
    }
    if (p.x != c.x || p.y != c.y)
        Line(dc, p.x, p.y, c.x, c.y);

    // The record is built afresh from the current angle, as Complete does.
    const TrackRotation rotation = GetTrackRotation();
    m_selection.DrawSelectionTrack(dc, &rotation);
}

// The release point is not used for the angle; the angle of the last Update counts.
bool CRotateSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    const TrackRotation rotation = GetTrackRotation();
    // The snapshot must be taken before the rotation, so that a refusal can put back whatever was
    // already turned.
    m_selection.BeginPendingUndo();
    if (m_selection.RotateSelection(rotation.angle, rotation.pivotKind, &rotation.pivot)) {
        m_selection.CommitPendingUndo(kUndoRotate);
        m_selection.ClearResizeShape();
    } else {
        m_selection.DiscardPendingUndo(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
    }
    return true;
}
