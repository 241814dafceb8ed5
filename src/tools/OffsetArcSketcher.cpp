/*
 * Previews and creates a concentric copy of an existing arc. Begin finds the centre, Update
 * derives the radius from the pointer and places the new points in m_points, and Draw and Complete
 * both use those points. m_pArc is read at each of these stages, so it has to outlive the
 * sketcher. Begin turns point snapping on, and both Cancel and Complete turn it off again.
 */
#include "tools/OffsetArcSketcher.h"

#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/LongRect.h"
#include "model/PointSnap.h"
#include "model/VQArcShape.h"
#include "platform/DC.h"
#include "render/Mapper.h"
#include "tools/OffsetCircleSketcher.h"
#include "tools/ToolViewServices.h"

#include <algorithm>

namespace {

constexpr int kRadiusLabel = 4;   // "R = "

// The shape points of the arcs the tool copies: the circular kinds have three.
constexpr int kCircularArcPoints = 3;

}  // namespace

void COffsetArcSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    // The three-point kind has its centre worked out from its points; when no circle can be found
    // through them, the zero point stands in.
    if (m_pArc->m_kind == CVQArcShape::kThreePoint) {
        Fixed r = 0;
        if (!CircleThrough3Points(m_centre, r, m_pArc->m_points[0], m_pArc->m_points[1], m_pArc->m_points[2]))
            m_centre = kZeroLongPoint;
    } else {
        m_centre = m_pArc->GetRadialCenter();
    }
    // Fills m_points and m_radius straight away, so that Draw has valid points before the first
    // mouse move.
    Update(start);
    m_pView->SetCursorHint(kHintAnchor);
    m_pView->SetPointSnapMode(PointSnapMode::ObjectsOrGrid);
}

SketchEvent COffsetArcSketcher::ClassifyEvent()
{
    return ClassifyConcentricCopyEvent(m_msg);
}

void COffsetArcSketcher::Update(const LongPoint& point)
{
    m_radius = FixedVectorLength(point - m_centre);
    m_pView->SnapValueToGrid(m_radius);
    m_pView->SetSizeField(0, kRadiusLabel, m_radius);
    // Each new point starts due east of the centre at the new radius and is turned to the old
    // point's angle. With the centre at (0, 0), a radius of 50 and an old point at 90 degrees,
    // (50, 0) is turned by 90 degrees. The old distance plays no part.
    const LongPoint east{WrapAdd(m_centre.x, m_radius), m_centre.y};
    const int count = std::min(m_pArc->GetNumShapePoints(), kCircularArcPoints);
    for (int i = 0; i < count; ++i) {
        const LongPoint old = m_pArc->GetShapePoint(i);
        m_points[size_t(i)] =
            old == m_centre ? m_centre : RotatePointAbout(east, FixedAngleBetweenPoints(m_centre, old), m_centre);
    }
}

void COffsetArcSketcher::Draw(CDC* dc)
{
    const CMapper& mapper = m_pView->GetMapper();
    // Measured from the placed end point rather than taken from m_radius, so the box fits the
    // point that the arc is drawn to.
    const Fixed r = FixedVectorLength(m_points[2] - m_centre);
    RECT box;
    mapper.LPtoDPRect(box, LongRect{WrapSub(m_centre.x, r),
                                    WrapSub(m_centre.y, r),
                                    WrapAdd(m_centre.x, r),
                                    WrapAdd(m_centre.y, r)});
    POINT from;
    POINT to;
    // The radial kind takes its start from point 1, the other kinds from point 0; the end is point
    // 2 for both.
    mapper.LPtoDPPoint(from, m_points[m_pArc->m_kind == CVQArcShape::kRadial ? 1 : 0]);
    mapper.LPtoDPPoint(to, m_points[2]);
    // GDI draws arcs counterclockwise: a clockwise arc runs from its end.
    if (m_pArc->m_direction != CVQArcShape::kCounterClockwise)
        std::swap(from, to);
    dc->Arc(box, from, to);
}

void COffsetArcSketcher::Cancel(CDC* dc, const LongPoint& point)
{
    m_pView->SetPointSnapMode(PointSnapMode::Off);
    CSketcher::Cancel(dc, point);
}

bool COffsetArcSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    m_pView->SetPointSnapMode(PointSnapMode::Off);
    // A pointer close to the centre can round to a radius of 0; that leaves no undo step and no
    // shape.
    if (m_radius == 0)
        return false;
    PushCreationUndo();
    auto* arc = new CVQArcShape(m_pArc->m_kind);
    arc->m_direction = m_pArc->m_direction;
    const int count = std::min(m_pArc->GetNumShapePoints(), kCircularArcPoints);
    for (int i = 0; i < count; ++i)
        arc->SetShapePoint(i, m_points[size_t(i)]);
    arc->SetPenModel(m_pArc->GetPenModel());
    arc->SetFillModel(FillModel());
    AddCreatedShape(arc, false);
    return true;
}
