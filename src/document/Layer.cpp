#include "document/Layer.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CLayer, CObject, VERSIONABLE_SCHEMA | 2)

bool CLayer::s_headerOnly = false;

CLayer::CLayer() = default;

CLayer::CLayer(const CLayer& other)
    : CObject(other), m_gridIndex(other.m_gridIndex), m_scaleIndex(other.m_scaleIndex), m_hidden(other.m_hidden),
      m_grayed(other.m_grayed), m_name(other.m_name), m_lastLinkKey(other.m_lastLinkKey)
{
}

CLayer::~CLayer() = default;

void CLayer::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_grayed << m_hidden << m_name << m_scaleIndex << m_gridIndex;
        return;
    }
    BYTE grayed = 0;
    BYTE hidden = 0;
    ar >> grayed >> hidden >> m_name >> m_scaleIndex >> m_gridIndex;
    m_grayed = grayed == 1;
    m_hidden = hidden == 1;
}

void CLayer::GetExtents(LongRect& out, bool) const
{
    out = LongRect{0, 0, Fixed(0xFFFF0000), Fixed(0xFFFF0000)};
}
