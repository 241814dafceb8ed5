/*
 * Implements a shape made of a bare list of points that logs its drawing and destruction in
 * statics shared by all instances. Nothing here resets those, so a test must clear them or compare
 * with an earlier value.
 */
#include "DocTestShape.h"

#include "model/Edge.h"
#include "platform/Archive.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(DocTestShape, CVQShape, 1)

std::vector<DocTestShape::Drawn> DocTestShape::s_drawn;
int DocTestShape::s_destroyed = 0;

DocTestShape::DocTestShape(std::initializer_list<LongPoint> points) : m_points(points)
{
    UpdateExtents();
}

DocTestShape::~DocTestShape()
{
    ++s_destroyed;
}

void DocTestShape::Serialize(CArchive& ar)
{
    CVQShape::Serialize(ar);
    if (ar.IsStoring()) {
        // One byte limits an archived shape to 255 points.
        ar << BYTE(m_points.size());
        for (const LongPoint& p : m_points)
            ar << p.x << p.y;
        return;
    }
    BYTE count = 0;
    ar >> count;
    m_points.resize(count);
    for (LongPoint& p : m_points)
        ar >> p.x >> p.y;
}

LongPoint DocTestShape::GetShapePoint(int index) const
{
    return index >= 0 && index < int(m_points.size()) ? m_points[size_t(index)] : kZeroLongPoint;
}

void DocTestShape::SetShapePoint(int index, const LongPoint& point)
{
    // An index out of range is ignored. The extents are left as they were, so UpdateExtents has to
    // follow before a hit test.
    if (index >= 0 && index < int(m_points.size()))
        m_points[size_t(index)] = point;
}

int DocTestShape::GetNumEdges() const
{
    // Edges join neighbours and the chain stays open: 4 points give 3 edges.
    return m_points.size() < 2 ? 0 : int(m_points.size()) - 1;
}

std::unique_ptr<CEdge> DocTestShape::CreateEdge(int index) const
{
    return std::make_unique<CEdge>(m_points[size_t(index)], m_points[size_t(index) + 1]);
}

void DocTestShape::Draw(CDrawContext& dc) const
{
    s_drawn.push_back({this, dc.m_bGreyed});
}

bool DocTestShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    RECT r;
    mapper.LPtoDPRect(r, GetExtents());
    return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
}
