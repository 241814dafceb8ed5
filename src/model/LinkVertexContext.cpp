#include "model/LinkVertexContext.h"

bool CLinkVertexContext::ContainsShape(const CVQShape* shape) const
{
    for (auto it = m_shapes.rbegin(); it != m_shapes.rend(); ++it)
        if (*it == shape)
            return true;
    return false;
}
