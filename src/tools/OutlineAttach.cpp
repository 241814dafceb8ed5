/*
 * Grows a chain from the first selected object, which must itself be attachable. CanAttach tracks
 * the chain's two loose ends and calls AttachNext until no piece fits; a null or unattachable
 * entry is passed over, stays in the list and so makes the answer false.
 */
#include "tools/OutlineAttach.h"

#include "model/VQShape.h"

bool CAttachContext::IsAttachable(const CVQShape& shape)
{
    return !shape.m_locked && !shape.IsClosed() && shape.GetNumEdges() > 0 && !shape.HasAreaLabel();
}

bool CAttachContext::CanAttach(const std::vector<CVQShape*>& selection)
{
    ClearEdges();
    if (selection.size() < 2)
        return false;
    std::vector<CVQShape*> remaining(selection.begin() + 1, selection.end());
    const CVQShape* first = selection.front();
    if (!first || !IsAttachable(*first))
        return false;
    AddShapeEdges(*first, true, false);
    LongPoint start = first->GetFirstShapePoint();
    LongPoint end = first->GetLastShapePoint();
    int count = 1;
    while (AttachNext(remaining, start, end))
        ++count;
    if (remaining.empty() && count > 1)
        return true;
    ClearEdges();
    return false;
}

bool CAttachContext::AttachNext(std::vector<CVQShape*>& remaining, LongPoint& start, LongPoint& end)
{
    for (auto it = remaining.begin(); it != remaining.end(); ++it) {
        const CVQShape* s = *it;
        if (!s || !IsAttachable(*s))
            continue;
        const LongPoint sFirst = s->GetFirstShapePoint();
        const LongPoint sLast = s->GetLastShapePoint();
        if (IsNearPoint(end, sFirst)) {
            AddShapeEdges(*s, true, false);
            end = sLast;
        } else if (IsNearPoint(end, sLast)) {
            // The piece runs towards the chain's end, so it goes on reversed: a chain from A to B
            // meeting a piece from C to B then ends at C.
            AddShapeEdges(*s, true, true);
            end = sFirst;
        } else if (IsNearPoint(start, sLast)) {
            AddShapeEdges(*s, false, false);
            start = sFirst;
        } else if (IsNearPoint(start, sFirst)) {
            AddShapeEdges(*s, false, true);
            start = sLast;
        } else {
            continue;
        }
        // Erasing invalidates the iterator, hence the immediate return. The next call rescans from
        // the front, since a piece passed over earlier may fit the moved end.
        remaining.erase(it);
        return true;
    }
    return false;
}
