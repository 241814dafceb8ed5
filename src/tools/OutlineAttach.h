#pragma once
// CAttachContext: the Attach command's outline work. It joins open objects
// whose ends meet (within the point tolerance) into one chain of edges,
// turning pieces round where they run the other way; the chain becomes a
// polygon or polyline when every piece is straight, a compound outline
// otherwise, closed when it comes back to its start.

#include "tools/EdgeListContext.h"
#include "ids/StringIds.h"

#include <vector>

class CVQShape;

class CAttachContext : public CMetaContext {
public:
    // Not locked, open, with an outline and no area label shown.
    static bool IsAttachable(const CVQShape& shape);
    // True when the selection holds two or more objects that all chain end
    // to end starting from the first; the chain is then in m_edges. When
    // false the chain is left empty.
    bool CanAttach(const std::vector<CVQShape*>& selection);
    // Adds the first attachable object of remaining whose end meets an end
    // of the chain (start to end) and takes it out of remaining.
    bool AttachNext(std::vector<CVQShape*>& remaining, LongPoint& start, LongPoint& end);
};
