/*
 * Archives a vertex link and restores it as live, whatever its state when stored.
 */
#include "model/LinkVertex.h"

#include "model/VQShape.h"
#include "platform/Archive.h"

IMPLEMENT_SERIAL(CLinkVertex, CObject, 1)

void CLinkVertex::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_key;
        ar.WriteObject(Shape());
        ar << m_vertex;
        return;
    }
    ar >> m_key;
    m_pShape = ar.ReadReference<CVQShape>();
    ar >> m_vertex;
    // The pointer replaces the file-local number.
    m_number = 0;
    m_live = true;
}
