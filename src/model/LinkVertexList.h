#pragma once
// A layer's vertex links. The list owns its links: removing one deletes it.
//
// The links of one group (one key) stand next to each other, and new groups
// are appended. A vertex group holds two or more links; a dimension group
// (negative key) three: the dimension's own point and the two ends of the
// measured edge. A group that shrinks below that is an orphan and goes.

#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive;
class CLinkVertex;
class CVQShape;

class CLinkVertexList {
public:
    CLinkVertexList() = default;
    ~CLinkVertexList();
    CLinkVertexList(const CLinkVertexList&) = delete;
    CLinkVertexList& operator=(const CLinkVertexList&) = delete;

    using const_iterator = std::vector<CLinkVertex*>::const_iterator;
    const_iterator begin() const { return m_links.begin(); }
    const_iterator end() const { return m_links.end(); }
    size_t GetCount() const { return m_links.size(); }
    bool IsEmpty() const { return m_links.empty(); }
    CLinkVertex* GetAt(size_t index) const { return m_links.at(index); }

    // Takes ownership of the link.
    void AddTail(CLinkVertex* link);

    // Removes and deletes every link.
    void DeleteAll();
    // Removes and deletes the groups that became orphans: a single link, or
    // two links of a dimension group.
    void RemoveOrphans();
    // Removes and deletes every link of the object, then the orphans. True
    // when a group that lost a link also holds a link to a locked object.
    bool RemoveLinksOf(const CVQShape* shape);
    // Removes and deletes the object's links of that vertex, of positive keys
    // only unless withDimensions is set; then the orphans.
    void RemoveVertexLinks(const CVQShape* shape, int vertex, bool withDimensions);
    // After `count` vertices from `first` on were deleted from the object:
    // the links of the first go, and higher vertices move down by count.
    void OnVerticesDeleted(const CVQShape* shape, int first, int count);
    // After vertices were inserted: the object's links at or above first move
    // up by delta.
    void ShiftVertexIndices(const CVQShape* shape, int first, int delta);
    // In the object's links, vertex i becomes j and j becomes i.
    void SwapVertexIndices(const CVQShape* shape, int i, int j);
    // The old object's links move to first below vertex `split`, to second
    // from it on; vertex numbers stay.
    void SplitShapeLinks(const CVQShape* old, int split, CVQShape* first, CVQShape* second);
    // Every link of the old object names the new one.
    void ReplaceShape(const CVQShape* old, CVQShape* replacement);
    // Whether the object (at that vertex, or any for -1) has a link; partner,
    // when asked for, becomes another object of the group: its first object,
    // or the object of the link after the one found when that first object
    // is the object itself. Unchanged when there is no link.
    bool FindLinkOf(const CVQShape* shape, int vertex, CVQShape** partner = nullptr) const;
    // The vertices of the object in the vertex group that holds its link at
    // that vertex, appended to out (the given vertex included).
    void CollectLinkedVertices(std::vector<UINT>& out, const CVQShape* shape, int vertex) const;

    // Moves the other list's links to the end of this one, each group under
    // a key of its own: the next value of the counter (negated for a
    // dimension's group), in the order the groups are first met. Groups the
    // counter has no key left for stay in the other list.
    void TakeRenumbered(CLinkVertexList& other, std::int32_t& lastKey);

    // ---- file-local numbers (file readers and writers)
    // Appends a copy of every live link of the other list, in order.
    void CopyMarkedFrom(const CLinkVertexList& other);
    // Moves every live link of the other list to the end of this one, then
    // removes the orphans here.
    void TakeMarkedFrom(CLinkVertexList& other);
    // The object's live links hold the number instead and stop being live.
    void ReplaceMarkedShape(const CVQShape* shape, std::int32_t number);
    // Links that are not live and hold the number name the object and become
    // live.
    void ResolveShape(std::int32_t number, CVQShape* shape);

    // The framework's object-list form: the count, then each link as an
    // object of class CLinkVertex. Loading appends to an empty list.
    void Serialize(CArchive& ar);

private:
    // Deletes the links for which remove answers true, keeping the order.
    template <class Pred>
    void RemoveIf(Pred remove);

    std::vector<CLinkVertex*> m_links;   // owned
};
