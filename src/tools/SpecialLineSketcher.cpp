/*
 * Draws a line whose start is worked out from a picked object while the pointer gives the end.
 * Update does the geometry: on each call it refills m_start and m_end for the current mode.
 * ClassifyEvent and the parallel branch of Complete then rely on those two fields. Begin turns
 * point snapping on, so both ways out, Cancel and Complete, turn it off again. The parallel mode
 * leaves the shared path in Update and Complete, because it moves both ends and takes its pen from
 * the edge's owner.
 */
#include "tools/SpecialLineSketcher.h"

#include "ids/StringIds.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/Edge.h"
#include "model/VQLineShape.h"
#include "platform/KeyState.h"
#include "model/PointSnap.h"
#include "tools/ToolViewServices.h"

#include <cmath>

namespace {

// Size read-out label kinds.
constexpr int kPerpendicularLabel = 8;   // "Perpn = "
constexpr int kAngleLabel = -1;          // "A° = "

// The direction of the vector (x, y) in 16.16 degrees, counterclockwise
// on the screen (y growing downward) from 0 to below 360, rounded half
// away from zero.
Fixed ScreenDirection(double x, double y)
{
    if (x == 0.0 && y == 0.0)
        return 0;
    // atan2 gives -180 to 180 degrees, growing clockwise on the screen because y points down; the
    // return line reverses the sense. The vector (0, 1) gives 90 here and 270 as the result.
    const double a = std::atan2(y, x) * kDegreesPerRadian;
    Fixed e = RoundHalfAway(a * 65536.0);
    if (e < 0)
        e += kAngle360;
    // The outer modulo brings 360 back to 0, which happens when e is 0.
    return (kAngle360 - e % kAngle360) % kAngle360;
}

}  // namespace

CSpecialLineSketcher::CSpecialLineSketcher(const LongPoint& anchor) : m_mode(kFromPoint), m_anchor(anchor)
{
}

CSpecialLineSketcher::CSpecialLineSketcher(std::int16_t mode) : m_mode(mode)
{
}

// The edge is read in every Update and again in Complete, so it must outlive the tracking.
CSpecialLineSketcher::CSpecialLineSketcher(CEdge* edge, std::int16_t mode) : m_mode(mode), m_pEdge(edge)
{
}

void CSpecialLineSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CLineSketcher::Begin(dc, start);
    m_pView->SetCursorHint(kHintClickPoint);
    m_pView->SetPointSnapMode(PointSnapMode::ObjectsOrGrid);
}

bool CSpecialLineSketcher::TangentPoint(const LongPoint& centre, Fixed radius, const LongPoint& point, bool other,
                                        LongPoint& out)
{
    const Fixed d = FixedVectorLength(point - centre);
    // Past this test the value under the square root below is positive. On false, out is left as
    // it was.
    if (d <= radius)
        return false;
    const double r = radius;
    const double dd = d;
    // The angle at the centre between the pointer and the tangent point.
    const Fixed b = ScreenDirection(r, std::sqrt(dd * dd - r * r));
    const Fixed c = VectorToFixedAngle(point - centre);
    // With radius 3 and distance 5 the right triangle has sides 3, 4 and 5, so the angle at the
    // centre is 53.13 degrees. ScreenDirection returns it as 306.87, which is -53.13, so the two
    // tangent points lie 53.13 degrees to either side of c.
    const Fixed angle = other ? WrapAdd(c, b) : WrapSub(c, b);
    out = RotatePointAbout(LongPoint{WrapAdd(centre.x, radius), centre.y}, angle, centre);
    return true;
}

void CSpecialLineSketcher::Update(const LongPoint& point)
{
    m_end = point;
    switch (m_mode) {
    case kFromPoint:
        m_start = m_anchor;
        break;
    case kPerpendicular:
        if (m_pEdge)
            m_pEdge->ProjectPoint(m_end, m_start);
        break;
    case kTangent:
        if (!TangentPoint(m_anchor, m_radius, m_end, KeyState().IsDown(VK_MENU), m_start))
            m_start = m_end;
        break;
    case kParallel: {
        if (!m_pEdge)
            return;
        LongPoint foot = m_end;
        // For an edge from (0, 0) to (10, 0) and the pointer at (4, 3) the foot is (4, 0), the
        // offset (0, 3) and the line runs from (0, 3) to (10, 3). Without a foot the offset is
        // zero and the line lies on the edge.
        if (!PerpendicularFoot(m_end, m_pEdge->m_start, m_pEdge->m_end, foot))
            foot = m_end;
        // Rounding comes first, so that the read-out and the offset both use the rounded distance.
        if (KeyState().IsDown(VK_MENU))
            m_pView->SnapLengthToGrid(foot, m_end);
        m_pView->SetSizeField(0, kPerpendicularLabel, FixedVectorLength(m_end - foot));
        m_pView->SetSizeField(1, kAngleLabel, FixedAngleBetweenPoints(foot, m_end));
        const LongPoint v = m_end - foot;
        m_start = m_pEdge->m_start + v;
        m_end = m_pEdge->m_end + v;
        return;
    }
    default:
        break;
    }
    // Alt picks the other tangent in mode 5 instead of rounding the length.
    if (m_mode != kTangent)
        SnapLengthWhileAlt();
    ShowLineSize();
}

SketchEvent CSpecialLineSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_LBUTTONDOWN:
        // Inside the circle there is no tangent to end.
        return m_mode == kTangent && m_start == m_end ? SketchEvent::Ignore : SketchEvent::Complete;
    case WM_LBUTTONUP:
        // The release of the click that picked the object.
        return SketchEvent::Ignore;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CSpecialLineSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    m_pView->SetPointSnapMode(PointSnapMode::Off);
    CSketcher::Cancel(dc, point);
}

bool CSpecialLineSketcher::Complete(CDC* dc, const LongPoint& point)
{
    m_pView->SetPointSnapMode(PointSnapMode::Off);
    if (m_mode != kParallel)
        return CLineSketcher::Complete(dc, point);

    // The base class is called past CLineSketcher, because this branch builds and adds the line
    // itself.
    CSketcher::Complete(dc, point);
    if (m_start == m_end)
        return false;
    PushCreationUndo();
    auto* line = new CVQLineShape(m_start, m_end, 0);
    // The pen of the object the edge belongs to.
    CLayer* layer = m_pView->GetDocument()->GetActiveLayer();
    // When no owner is found, the line keeps the pen its constructor gave it.
    int startIndex = 0;
    int endIndex = 0;
    if (CVQShape* owner = layer && m_pEdge ? layer->FindEdgeOwner(*m_pEdge, startIndex, endIndex) : nullptr)
        line->SetPenModel(owner->GetPenModel());
    AddCreatedShape(line, false);
    return true;
}
