#include "document/SavedView.h"

#include "platform/Archive.h"

#include <string>

IMPLEMENT_SERIAL(CSavedView, CObject, 1)

void CSavedView::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_name << m_x << m_y << m_zoom << m_shortcut;
    else
        ar >> m_name >> m_x >> m_y >> m_zoom >> m_shortcut;
}

CString CSavedView::GetMenuText() const
{
    if (m_shortcut == 0)
        return m_name;
    // Widened so that any number a file holds formats without overflow.
    return CString(m_name + "\tCtrl+" + std::to_string(static_cast<long long>(m_shortcut) + 4));
}
