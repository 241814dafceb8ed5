// Which objects a recorded move may hold.

#include "undo/MoveLevel.h"

#include "dims/VQAssocDim.h"
#include "dims/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"

namespace movelevel {

bool MovesBackExactly(const CVQShape& shape)
{
    if (const auto* label = dynamic_cast<const CVQDimStr*>(&shape))
        return label->m_corners == label->CornersFromAnchor();
    if (const auto* dimension = dynamic_cast<const CVQAssocDim*>(&shape)) {
        const CVQDimStr* label = dimension->GetDimStr();
        return !label || MovesBackExactly(*label);
    }
    if (const auto* group = dynamic_cast<const CVQGroupShape*>(&shape)) {
        for (const CVQShape* member : group->GetMembers())
            if (!member || !MovesBackExactly(*member))
                return false;
    }
    return true;
}

}  // namespace movelevel
