/*
 * Previews and creates a concentric copy of an existing circle, and holds the event rules shared
 * with the arc version. Begin works out the centre from the picked circle, Update moves m_current
 * to a grid-rounded distance from it, and the distance between the two points is the radius that
 * Draw and Complete use. m_pCircle is read again in Complete, so it has to live until then. Point
 * snapping is on from Begin until Cancel or Complete.
 */
#include "tools/OffsetCircleSketcher.h"

#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/LongRect.h"
#include "model/PointSnap.h"
#include "model/VQCircle.h"
#include "platform/DC.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

namespace {

constexpr int kRadiusLabel = 4;   // "R = "

}  // namespace

SketchEvent ClassifyConcentricCopyEvent(const MSG& msg)
{
    switch (msg.message) {
    case WM_LBUTTONDOWN:
        return SketchEvent::Complete;
    case WM_MOUSEMOVE:
        return SketchEvent::Update;
    case WM_KEYDOWN:
        return msg.wParam == VK_ESCAPE ? SketchEvent::Cancel : SketchEvent::Ignore;
    case WM_RBUTTONDOWN:
        return SketchEvent::Cancel;
    default:
        return SketchEvent::Ignore;
    }
}

void COffsetCircleSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    Fixed radius = 0;
    CVQCircle::CentreAndRadius(m_pCircle->m_kind, m_pCircle->m_points, m_centre, radius);
    // The pointer's position is taken unrounded here; the radius is first rounded to the grid in
    // Update.
    m_current = start;
    m_pView->SetCursorHint(kHintAnchor);
    m_pView->SetPointSnapMode(PointSnapMode::ObjectsOrGrid);
}

SketchEvent COffsetCircleSketcher::ClassifyEvent()
{
    return ClassifyConcentricCopyEvent(m_msg);
}

void COffsetCircleSketcher::Update(const LongPoint& point)
{
    m_current = point;
    // Moves m_current itself, not just a number, so the drawn radius line, the read-out and the
    // finished circle agree.
    m_pView->SnapLengthToGrid(m_centre, m_current);
    m_pView->SetSizeField(0, kRadiusLabel, FixedVectorLength(m_current - m_centre));
}

// Shows the radius as a line from the centre as well as the circle, whose box reaches r to each
// side of the centre.
void COffsetCircleSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    POINT centre;
    POINT current;
    mapper.LPtoDPPoint(centre, m_centre);
    mapper.LPtoDPPoint(current, m_current);
    dc->MoveTo(centre);
    dc->LineTo(current);
    const Fixed r = FixedVectorLength(m_current - m_centre);
    RECT box;
    mapper.LPtoDPRect(box, LongRect{WrapSub(m_centre.x, r),
                                    WrapSub(m_centre.y, r),
                                    WrapAdd(m_centre.x, r),
                                    WrapAdd(m_centre.y, r)});
    dc->Ellipse(box);
}

void COffsetCircleSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    m_pView->SetPointSnapMode(PointSnapMode::Off);
    CSketcher::Cancel(dc, point);
}

bool COffsetCircleSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    m_pView->SetPointSnapMode(PointSnapMode::Off);
    // A radius of zero makes no shape, and the test comes before PushCreationUndo so that no undo
    // step is left behind.
    if (m_current == m_centre)
        return false;
    PushCreationUndo();
    const std::int32_t kind = m_pCircle->m_kind;
    auto* circle = new CVQCircle(kind);
    // The points are laid out as each kind stores them: here the centre and then a point on the
    // circle.
    if (kind == CVQCircle::kCentreRadius) {
        circle->SetShapePoint(0, m_centre);
        circle->SetShapePoint(1, m_current);
    } else if (kind == CVQCircle::kDiameter) {
        // The two ends lie opposite each other. With the centre at (10, 10) and the pointer at
        // (13, 14), v is (3, 4) and the ends are (7, 6) and (13, 14), a radius of 5.
        const LongPoint v = m_current - m_centre;
        circle->SetShapePoint(0, m_centre - v);
        circle->SetShapePoint(1, m_centre + v);
    } else {
        // Each point keeps its direction from the centre on the new radius.
        const Fixed r = FixedVectorLength(m_current - m_centre);
        const LongPoint east{WrapAdd(m_centre.x, r), m_centre.y};
        for (int f = 0; f < 3; ++f)
            circle->SetShapePoint(
                f, RotatePointAbout(east, FixedAngleBetweenPoints(m_centre, m_pCircle->m_points[size_t(f)]), m_centre));
    }
    circle->SetPenModel(m_pCircle->GetPenModel());
    circle->SetFillModel(FillModel());
    AddCreatedShape(circle, false);
    return true;
}
