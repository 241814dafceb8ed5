/*
 * Answers whether a shape is already in a propagation's list, and shortens that list. The question
 * starts as a plain search and turns to a counting map once the list is long, catching the map up
 * on the way. Truncation takes the removed shapes out of the map again, so it stays true for the
 * first m_counted entries.
 */
#include "model/LinkVertexContext.h"

namespace {

// Up to this many shapes a search from the end beats keeping the map.
constexpr std::size_t kSearchedShapes = 32;

} // namespace

bool CLinkVertexContext::ContainsShape(const CVQShape* shape) const
{
    if (m_shapes.size() <= kSearchedShapes && m_counted == 0) {
        for (auto it = m_shapes.rbegin(); it != m_shapes.rend(); ++it)
            if (*it == shape)
                return true;
        return false;
    }
    if (m_shapes.size() < m_counted) {
        // Shortened behind the map's back: counted again from the start.
        m_counts.Reset();
        m_counted = 0;
    }
    if (m_counted == 0)
        m_counts.Reserve(m_shapes.size());
    for (; m_counted < m_shapes.size(); ++m_counted) {
        const CVQShape* added = m_shapes[m_counted];
        if (!added)
            continue;
        if (std::uint64_t* count = m_counts.Find(added))
            ++*count;
        else
            m_counts.Insert(added, 1);
    }
    // Null entries are skipped while counting, so only a scan can answer for them.
    if (!shape) {
        for (const CVQShape* s : m_shapes)
            if (!s)
                return true;
        return false;
    }
    return m_counts.Contains(shape);
}

void CLinkVertexContext::TruncateTo(std::size_t count)
{
    if (count >= m_shapes.size())
        return;
    if (m_counted > count) {
        // Done before the resize, while the removed pointers can still be read. A shape that
        // stands twice and loses one entry goes from 2 to 1 and is still found.
        for (std::size_t i = count; i < m_counted; ++i) {
            const CVQShape* removed = m_shapes[i];
            if (!removed)
                continue;
            std::uint64_t* left = m_counts.Find(removed);
            if (left && --*left == 0)
                m_counts.Erase(removed);
        }
        m_counted = count;
    }
    m_shapes.resize(count);
}
