#pragma once
// The state of one link propagation: the shapes that have already moved
// (each moves once), the link list followed and the view that repaints.

#include "model/ShapeSlotMap.h"

#include <cstddef>
#include <vector>

class CLinkVertexList;
class CVQShape;
class IShapeViewServices;

class CLinkVertexContext {
public:
    CLinkVertexContext() = default;
    CLinkVertexContext(CLinkVertexList* links, IShapeViewServices* view) : m_pLinks(links), m_pView(view) {}

    // Whether the shape is among m_shapes: a short list is searched from
    // its end (the shapes that moved last are met again soonest), a long
    // one through a map that follows the shapes appended since the last
    // question, so that a propagation over a million moved objects does
    // not search them all for every link it follows.
    bool ContainsShape(const CVQShape* shape) const;
    // Drops the shapes after the first count, as if they had never been
    // appended.
    void TruncateTo(std::size_t count);

    // Appended to, never reordered; shortened only through TruncateTo.
    std::vector<CVQShape*> m_shapes;        // not owned
    CLinkVertexList* m_pLinks = nullptr;
    IShapeViewServices* m_pView = nullptr;

private:
    // How often each of the first m_counted shapes stands in m_shapes.
    mutable ShapeSlotMap m_counts;
    mutable std::size_t m_counted = 0;
};
