#include "view/ViewSelection.h"

#include "model/VQShapeArray.h"

#include <algorithm>

// ---- the selection -----------------------------------------------------------------------

void CViewSelection::Compact() const
{
    if (m_empty == 0)
        return;
    if (m_empty == m_head) {
        // Only the front was taken: the numbers stay as they are.
        m_items.erase(m_items.begin(), m_items.begin() + std::ptrdiff_t(m_head));
        m_firstNumber += m_head;
    } else {
        std::size_t to = 0;
        for (std::size_t from = 0; from < m_items.size(); ++from) {
            CVQShape* shape = m_items[from];
            if (!shape)
                continue;
            if (to != from) {
                m_items[to] = shape;
                *m_slots.Find(shape) = m_firstNumber + to;
            }
            ++to;
        }
        m_items.resize(to);
    }
    m_empty = 0;
    m_head = 0;
}

void CViewSelection::DropTrailingEmpty()
{
    while (!m_items.empty() && !m_items.back()) {
        m_items.pop_back();
        --m_empty;
    }
    m_head = std::min(m_head, m_items.size());
}

CVQShape* CViewSelection::Front() const
{
    while (!m_items[m_head])
        ++m_head;
    return m_items[m_head];
}

void CViewSelection::Add(CVQShape* shape)
{
    if (!shape || m_slots.Find(shape))
        return;
    // Slots emptied out of order are reclaimed once they outnumber the
    // filled ones, however long the order goes unread.
    if (m_empty > 64 && m_empty > m_items.size() / 2)
        Compact();
    m_slots.Insert(shape, m_firstNumber + m_items.size());
    m_items.push_back(shape);
}

bool CViewSelection::Remove(const CVQShape* shape)
{
    const std::uint64_t* number = m_slots.Find(shape);
    if (!number)
        return false;
    const std::size_t slot = std::size_t(*number - m_firstNumber);
    m_slots.Erase(shape);
    m_items[slot] = nullptr;
    ++m_empty;
    if (slot == m_head) {
        while (m_head < m_items.size() && !m_items[m_head])
            ++m_head;
    }
    DropTrailingEmpty();
    return true;
}

CVQShape* CViewSelection::TakeFront()
{
    CVQShape* shape = Front();
    Remove(shape);
    return shape;
}

void CViewSelection::Clear()
{
    m_items.clear();
    m_slots.Reset();
    m_empty = 0;
    m_head = 0;
}

void CViewSelection::Assign(std::vector<CVQShape*> items)
{
    Clear();
    m_slots.Reserve(items.size());
    m_items.reserve(items.size());
    for (CVQShape* shape : items)
        Add(shape);
}

std::vector<CVQShape*> CViewSelection::TakeAll()
{
    Compact();
    std::vector<CVQShape*> all = std::exchange(m_items, {});
    Clear();
    return all;
}

std::vector<CVQShape*> CViewSelection::BackToFront(const CVQShapeArray& stack) const
{
    std::vector<CVQShape*> ordered;
    ordered.reserve(Size());
    for (auto it = stack.end(); it != stack.begin() && ordered.size() < Size();) {
        CVQShape* shape = *--it;
        if (Contains(shape))
            ordered.push_back(shape);
    }
    if (ordered.size() < Size()) {
        ShapeSlotMap stacked;
        stacked.Reserve(ordered.size());
        for (const CVQShape* shape : ordered)
            stacked.Insert(shape, 0);
        for (CVQShape* shape : Items())
            if (!stacked.Contains(shape))
                ordered.push_back(shape);
    }
    return ordered;
}
