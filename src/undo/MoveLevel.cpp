// Which objects a recorded move may hold.

#include "undo/MoveLevel.h"

#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"

#include <cstddef>

namespace movelevel {

namespace {

// Objects of the class come back from any move whatever they hold: it is no
// label, dimension or group.
bool PlainClass(const CRuntimeClass* kind)
{
    return !kind->IsDerivedFrom(RUNTIME_CLASS(CVQDimStr)) && !kind->IsDerivedFrom(RUNTIME_CLASS(CVQAssocDim))
           && !kind->IsDerivedFrom(RUNTIME_CLASS(CVQGroupShape));
}

// Whether the class is plain, remembering the last few plain classes
// asked about: a selection is mostly of a few kinds, often in turn (lines
// and polygons), each known without asking again.
bool KnownPlain(const CRuntimeClass* kind)
{
    constexpr std::size_t kRemembered = 4;
    thread_local const CRuntimeClass* plain[kRemembered] = {};
    thread_local std::size_t next = 0;
    for (const CRuntimeClass* known : plain)
        if (known == kind)
            return true;
    if (!PlainClass(kind))
        return false;
    plain[next] = kind;
    next = (next + 1) % kRemembered;
    return true;
}

}  // namespace

bool CExactMoves::Of(const CVQShape& shape)
{
    const CRuntimeClass* const kind = shape.GetRuntimeClass();
    if (kind) {
        for (const CRuntimeClass* known : m_kinds)
            if (known == kind)
                return true;
        if (PlainClass(kind)) {
            m_kinds[m_next] = kind;
            m_next = (m_next + 1) % kRemembered;
            return true;
        }
    }
    return MovesBackExactly(shape);
}

bool AllMoveBackExactly(const std::vector<CVQShape*>& shapes)
{
    CExactMoves exact;
    const std::size_t n = shapes.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The objects lie anywhere in memory: fetched some places ahead.
        if (i + 16 < n && shapes[i + 16])
            __builtin_prefetch(reinterpret_cast<const char*>(shapes[i + 16]));
        const CVQShape* shape = shapes[i];
        if (!shape || !exact.Of(*shape))
            return false;
    }
    return true;
}

bool MovesBackExactly(const CVQShape& shape)
{
    const CRuntimeClass* const kind = shape.GetRuntimeClass();
    if (kind && KnownPlain(kind))
        return true;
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
    const CRuntimeClass* const kind = shape.GetRuntimeClass();
    if (!kind)
        return false;
    if (KnownPlain(kind))
        return true;
    if (const auto* group = dynamic_cast<const CVQGroupShape*>(&shape)) {
        for (const CVQShape* member : group->GetMembers())
            if (!member || !TakenOutExactly(*member))
                return false;
        return true;
    }
    return false;
}

}  // namespace movelevel
