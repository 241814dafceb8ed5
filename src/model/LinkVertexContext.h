#pragma once
// The state of one link propagation: the shapes that have already moved
// (each moves once), the link list followed and the view that repaints.

#include <vector>

class CLinkVertexList;
class CVQShape;
class IShapeViewServices;

class CLinkVertexContext {
public:
    CLinkVertexContext() = default;
    CLinkVertexContext(CLinkVertexList* links, IShapeViewServices* view) : m_pLinks(links), m_pView(view) {}

    // Searched from the last element back to the first: the shapes that
    // moved last are the ones met again soonest.
    bool ContainsShape(const CVQShape* shape) const;

    std::vector<CVQShape*> m_shapes;        // not owned
    CLinkVertexList* m_pLinks = nullptr;
    IShapeViewServices* m_pView = nullptr;
};
