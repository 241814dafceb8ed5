#pragma once
// An area label grouped without its object belongs to the group, not to the
// layer: it cannot be deleted apart from the group, so when the object goes
// or hides its area, the label stays in the group as plain text that names
// no object, and never points at one that is gone.

#include "model/VQDimStr.h"
#include "model/VQShape.h"

// Lets go of the object's label when a group holds it instead of a layer:
// true when it did (the label is then the group's alone), false when the
// object has no label or a layer holds it.
inline bool LetGroupedLabelGo(CVQShape& owner)
{
    CVQDimStr* label = owner.GetAttachedLabel();
    if (!label || label->IsHeldByLayer())
        return false;
    owner.DetachLabel();
    if (label->m_pOwner == &owner) {
        label->m_pOwner = nullptr;
        label->m_attached = 0;
    }
    return true;
}
