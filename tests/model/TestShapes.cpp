/*
 * Implements a shape whose points, edges and area are all worked out from one point list and a
 * closed flag. A drag works on a copy: creating the context stores the handle's point, each move
 * overwrites that copy, and completing the drag writes it into the list and refreshes the extents.
 * Until then the shape itself is unchanged.
 */
#include "model/TestShapes.h"

#include "platform/Archive.h"

#include <cmath>

IMPLEMENT_SERIAL(TestPolyShape, CVQShape, 1)

namespace {
class PointTrack : public CTrackContext {
public:
    using CTrackContext::CTrackContext;
    LongPoint m_point;
};
} // namespace

TestPolyShape::TestPolyShape(std::initializer_list<LongPoint> points, bool closed)
    : m_points(points), m_closed(closed)
{
    UpdateExtents();
}

void TestPolyShape::Serialize(CArchive& ar)
{
    CVQShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_closed << int(m_points.size());
        for (const LongPoint& p : m_points)
            ar << p.x << p.y;
        return;
    }
    int count = 0;
    ar >> m_closed >> count;
    // A negative count is passed on as the largest 32-bit value, and the check at eight bytes a
    // point comes before the resize that relies on the count.
    ar.CheckCount(count < 0 ? 0xFFFFFFFFu : ULONGLONG(count), 8);
    m_points.resize(size_t(count));
    for (LongPoint& p : m_points)
        ar >> p.x >> p.y;
}

LongPoint TestPolyShape::GetShapePoint(int index) const
{
    return index >= 0 && index < int(m_points.size()) ? m_points[size_t(index)] : kZeroLongPoint;
}

void TestPolyShape::SetShapePoint(int index, const LongPoint& point)
{
    if (index >= 0 && index < int(m_points.size()))
        m_points[size_t(index)] = point;
}

int TestPolyShape::GetNumEdges() const
{
    const int n = int(m_points.size());
    // Three points give two edges when open and three when closed; fewer than two give none.
    return n < 2 ? 0 : (m_closed ? n : n - 1);
}

std::unique_ptr<CEdge> TestPolyShape::CreateEdge(int index) const
{
    const size_t n = m_points.size();
    // The remainder joins the last point to the first: of three points, edge 2 runs from point 2
    // to point 0. The index is not checked here and must be below GetNumEdges().
    return std::make_unique<CEdge>(m_points[size_t(index)], m_points[(size_t(index) + 1) % n]);
}

std::unique_ptr<CTrackContext> TestPolyShape::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                 const CMapper&)
{
    if (handle < 0 || handle >= int(m_points.size()))
        return nullptr;
    auto track = std::make_unique<PointTrack>(handle, transform);
    track->m_point = m_points[size_t(handle)];
    return track;
}

void TestPolyShape::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    // The cast relies on the context coming from CreateTrackContext of this class.
    static_cast<PointTrack&>(track).m_point = {x, y};
}

void TestPolyShape::TrackComplete(CTrackContext& track)
{
    SetShapePoint(track.m_handle, static_cast<PointTrack&>(track).m_point);
    UpdateExtents();
    ++m_completedDrags;
}

long double TestPolyShape::GetArea(const ScalePair& scale) const
{
    // Sums the cross products of neighbouring points, which is twice the signed area: a 10 by 10
    // square gives 200 or -200 by its direction, and 100 after the return.
    long double twice = 0;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const LongPoint& a = m_points[i];
        const LongPoint& b = m_points[(i + 1) % m_points.size()];
        twice += (long double)FixedToUnits(scale, a.x) * FixedToUnits(scale, b.y) -
                 (long double)FixedToUnits(scale, b.x) * FixedToUnits(scale, a.y);
    }
    return std::fabs(twice) / 2;
}
