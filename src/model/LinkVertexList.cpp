/*
 * Keeps vertex links as one flat vector of owned pointers in which a group is simply a run of
 * neighbours with the same key. Removal by shape or vertex deletes through RemoveIf and then lets
 * RemoveOrphans drop the groups left too small. Other methods rewrite vertex numbers, shapes or
 * keys in place, or move links between lists without reordering them, because the group scans
 * depend on neighbours staying together. A link names its shape by pointer while live and by
 * number otherwise.
 */
#include "model/LinkVertexList.h"

#include "model/LinkVertex.h"
#include "model/VQShape.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

CLinkVertexList::~CLinkVertexList()
{
    DeleteAll();
}

void CLinkVertexList::AddTail(CLinkVertex* link)
{
    m_links.push_back(link);
}

// The predicate gets an index into the old vector, which keeps its layout until the swap. Links
// before that index may already be deleted, so the predicate must not read them; callers that
// compare neighbours fill a vector of flags first and only look those up here.
template <class Pred>
void CLinkVertexList::RemoveIf(Pred remove)
{
    std::vector<CLinkVertex*> kept;
    kept.reserve(m_links.size());
    for (size_t i = 0; i < m_links.size(); ++i) {
        if (remove(i))
            delete m_links[i];
        else
            kept.push_back(m_links[i]);
    }
    m_links.swap(kept);
}

void CLinkVertexList::DeleteAll()
{
    for (CLinkVertex* link : m_links)
        delete link;
    m_links.clear();
}

void CLinkVertexList::RemoveOrphans()
{
    std::vector<bool> orphan(m_links.size(), false);
    // Measures each run of equal keys. With keys 5, 5, -7, -7, 9 the run of 5 stays, while the two
    // links of -7 and the single 9 are marked. A group torn into separate runs would be judged
    // piece by piece.
    for (size_t start = 0; start < m_links.size();) {
        const std::int32_t key = m_links[start]->m_key;
        size_t end = start + 1;
        while (end < m_links.size() && m_links[end]->m_key == key)
            ++end;
        const size_t n = end - start;
        if (n == 1 || (key < 0 && n == 2))
            std::fill(orphan.begin() + std::ptrdiff_t(start), orphan.begin() + std::ptrdiff_t(end), true);
        start = end;
    }
    RemoveIf([&](size_t i) { return orphan[i]; });
}

bool CLinkVertexList::RemoveLinksOf(const CVQShape* shape)
{
    bool result = false;
    bool removedInGroup = false;
    bool lockedInGroup = false;
    std::vector<bool> removed(m_links.size(), false);
    // The flags start afresh at each change of key and are tested after every link, so it does not
    // matter whether the locked shape or the removed link comes first in the group. The shape's
    // own links never count as locked.
    for (size_t i = 0; i < m_links.size(); ++i) {
        const CLinkVertex* link = m_links[i];
        if (i == 0 || link->m_key != m_links[i - 1]->m_key) {
            removedInGroup = false;
            lockedInGroup = false;
        }
        if (link->Shape() == shape) {
            removed[i] = true;
            removedInGroup = true;
        } else if (const CVQShape* other = link->Shape(); other && other->m_locked == 1) {
            lockedInGroup = true;
        }
        if (removedInGroup && lockedInGroup)
            result = true;
    }
    RemoveIf([&](size_t i) { return removed[i]; });
    RemoveOrphans();
    return result;
}

void CLinkVertexList::RemoveVertexLinks(const CVQShape* shape, int vertex, bool withDimensions)
{
    RemoveIf([&](size_t i) {
        const CLinkVertex* link = m_links[i];
        return link->Shape() == shape && link->m_vertex == vertex && (withDimensions || link->m_key > 0);
    });
    RemoveOrphans();
}

void CLinkVertexList::OnVerticesDeleted(const CVQShape* shape, int first, int count)
{
    RemoveVertexLinks(shape, first, true);
    for (CLinkVertex* link : m_links)
        if (link->Shape() == shape && link->m_vertex >= first)
            link->m_vertex -= count;
}

void CLinkVertexList::ShiftVertexIndices(const CVQShape* shape, int first, int delta)
{
    for (CLinkVertex* link : m_links)
        if (link->Shape() == shape && link->m_vertex >= first)
            link->m_vertex += delta;
}

void CLinkVertexList::SwapVertexIndices(const CVQShape* shape, int i, int j)
{
    // One pass with an else branch, so that a link just moved from i to j is not moved back.
    for (CLinkVertex* link : m_links) {
        if (link->Shape() != shape)
            continue;
        if (link->m_vertex == i)
            link->m_vertex = j;
        else if (link->m_vertex == j)
            link->m_vertex = i;
    }
}

void CLinkVertexList::SplitShapeLinks(const CVQShape* old, int split, CVQShape* first, CVQShape* second)
{
    for (CLinkVertex* link : m_links)
        if (link->Shape() == old)
            link->m_pShape = link->m_vertex < split ? first : second;
}

void CLinkVertexList::ReplaceShape(const CVQShape* old, CVQShape* replacement)
{
    for (CLinkVertex* link : m_links)
        if (link->Shape() == old)
            link->m_pShape = replacement;
}

bool CLinkVertexList::FindLinkOf(const CVQShape* shape, int vertex, CVQShape** partner) const
{
    CVQShape* groupFirst = nullptr;
    // groupFirst holds the shape of the current run's first link: in a run A, B, C, asking for C
    // gives A as the partner.
    for (size_t i = 0; i < m_links.size(); ++i) {
        const CLinkVertex* link = m_links[i];
        if (i == 0 || link->m_key != m_links[i - 1]->m_key)
            groupFirst = link->Shape();
        if (link->Shape() != shape || (vertex != -1 && link->m_vertex != vertex))
            continue;
        if (partner) {
            if (groupFirst != shape)
                *partner = groupFirst;
            else
                *partner = i + 1 < m_links.size() ? m_links[i + 1]->Shape() : nullptr;
        }
        return true;
    }
    return false;
}

void CLinkVertexList::CollectLinkedVertices(std::vector<UINT>& out, const CVQShape* shape, int vertex) const
{
    // Only the first matching link outside a dimension group counts. From there the code walks
    // back to the start of the run and then forward through it: for the run (S,2), (T,0), (S,5),
    // asking for S at 5 appends 2 and 5. Nothing is appended when no link matches, and out is not
    // cleared.
    size_t found = m_links.size();
    for (size_t i = 0; i < m_links.size(); ++i) {
        const CLinkVertex* link = m_links[i];
        if (link->Shape() == shape && link->m_vertex == vertex && link->m_key >= 0) {
            found = i;
            break;
        }
    }
    if (found == m_links.size())
        return;
    const std::int32_t key = m_links[found]->m_key;
    size_t start = found;
    while (start > 0 && m_links[start - 1]->m_key == key)
        --start;
    for (size_t i = start; i < m_links.size() && m_links[i]->m_key == key; ++i)
        if (m_links[i]->Shape() == shape)
            out.push_back(UINT(m_links[i]->m_vertex));
}

// The copies are new objects, so each list deletes its own. The other list must not be this one,
// as appending could invalidate the loop's iterators.
void CLinkVertexList::CopyMarkedFrom(const CLinkVertexList& other)
{
    for (const CLinkVertex* link : other.m_links)
        if (link->m_live)
            m_links.push_back(new CLinkVertex(*link));
}

void CLinkVertexList::TakeMarkedFrom(CLinkVertexList& other)
{
    std::vector<CLinkVertex*> left;
    for (CLinkVertex* link : other.m_links) {
        if (link->m_live)
            m_links.push_back(link);
        else
            left.push_back(link);
    }
    // The moved pointers leave the other list here; otherwise both lists would own and delete
    // them.
    other.m_links.swap(left);
    RemoveOrphans();
}

void CLinkVertexList::TakeRenumbered(CLinkVertexList& other, std::int32_t& lastKey)
{
    // New keys stay clear of every key here, whatever the counter says.
    std::int64_t highest = lastKey;
    // Compared by magnitude, as negative keys share the counter, and in 64 bits because the lowest
    // 32-bit key has no positive 32-bit counterpart. With a counter of 10 and a key of -12 here,
    // the incoming groups 3 and -3 become 13 and -14.
    for (const CLinkVertex* link : m_links)
        highest = std::max(highest, link->m_key < 0 ? -std::int64_t(link->m_key) : std::int64_t(link->m_key));
    lastKey = std::int32_t(std::min<std::int64_t>(highest, std::numeric_limits<std::int32_t>::max()));
    std::unordered_map<std::int32_t, std::int32_t> keys;
    std::vector<CLinkVertex*> left;
    for (CLinkVertex* link : other.m_links) {
        auto it = keys.find(link->m_key);
        if (it == keys.end()) {
            // The key is not entered in the map, so the later links of the same group end up here
            // too and the group stays behind whole.
            if (lastKey == std::numeric_limits<std::int32_t>::max()) {
                left.push_back(link);
                continue;
            }
            ++lastKey;
            it = keys.emplace(link->m_key, link->m_key < 0 ? -lastKey : lastKey).first;
        }
        link->m_key = it->second;
        m_links.push_back(link);
    }
    other.m_links.swap(left);
}

// Works in pair with ResolveShape, which finds the links again by this number. Two shapes given
// the same number could not be told apart afterwards.
void CLinkVertexList::ReplaceMarkedShape(const CVQShape* shape, std::int32_t number)
{
    for (CLinkVertex* link : m_links) {
        if (link->m_live && link->m_pShape == shape) {
            link->m_pShape = nullptr;
            link->m_number = number;
            link->m_live = false;
        }
    }
}

void CLinkVertexList::ResolveShape(std::int32_t number, CVQShape* shape)
{
    for (CLinkVertex* link : m_links) {
        // Live links are passed over, so a link that is already resolved keeps its shape whatever
        // number is asked for next.
        if (!link->m_live && link->m_number == number) {
            link->m_pShape = shape;
            link->m_number = 0;
            link->m_live = true;
        }
    }
}

void CLinkVertexList::Serialize(CArchive& ar)
{
    SerializeObjects(ar, m_links);
}
