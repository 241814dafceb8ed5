// Which objects a recorded move may hold.

#include "undo/MoveLevel.h"

#include "dims/VQAssocDim.h"
#include "dims/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"

namespace movelevel {

namespace {

// Objects of the class come back from any move whatever they hold: it is no
// label, dimension or group.
bool PlainClass(const CRuntimeClass* kind)
{
    return !kind->IsDerivedFrom(RUNTIME_CLASS(CVQDimStr)) && !kind->IsDerivedFrom(RUNTIME_CLASS(CVQAssocDim))
           && !kind->IsDerivedFrom(RUNTIME_CLASS(CVQGroupShape));
}

}  // namespace

bool MovesBackExactly(const CVQShape& shape)
{
    // A selection is mostly of a few kinds, one after the other: the last
    // plain one is known without asking again.
    thread_local const CRuntimeClass* lastPlain = nullptr;
    const CRuntimeClass* const kind = shape.GetRuntimeClass();
    if (kind && kind == lastPlain)
        return true;
    if (kind && PlainClass(kind)) {
        lastPlain = kind;
        return true;
    }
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

bool TakenOutExactly(const CVQShape& shape)
{
    if (shape.GetAttachedLabel())
        return false;
    thread_local const CRuntimeClass* lastPlain = nullptr;
    const CRuntimeClass* const kind = shape.GetRuntimeClass();
    if (kind && kind == lastPlain)
        return true;
    if (!kind)
        return false;
    if (PlainClass(kind)) {
        lastPlain = kind;
        return true;
    }
    if (const auto* group = dynamic_cast<const CVQGroupShape*>(&shape)) {
        for (const CVQShape* member : group->GetMembers())
            if (!member || !TakenOutExactly(*member))
                return false;
        return true;
    }
    return false;
}

}  // namespace movelevel
