#include "model/Edge.h"

#include "platform/Archive.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(CEdge, CObject, 1)

void CEdge::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_kind << m_start.x << m_start.y << m_end.x << m_end.y;
    else
        ar >> m_kind >> m_start.x >> m_start.y >> m_end.x >> m_end.y;
}

bool CEdge::HitTest(const POINT& point, const CMapper& mapper) const
{
    const POINT a = mapper.ToDevice(m_start);
    const POINT b = mapper.ToDevice(m_end);
    return HitTestSegment(point, a.x, a.y, b.x, b.y, 1, kPenInside);
}

bool CEdge::IsEqual(const CEdge& other) const
{
    return m_kind == other.m_kind && m_start == other.m_start && m_end == other.m_end;
}
