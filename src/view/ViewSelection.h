#pragma once
// The objects selected in a drawing view, in the order they were selected
// (the newest last). The view paints, records and reports; this class only
// keeps the set and its order. Every change goes through it, so that how
// membership is kept (and how fast Contains answers) stays its own affair.
//
// The objects are not owned: whoever takes an object out of the drawing
// takes it out of the selection first.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

class CVQShape;

class CViewSelection {
public:
    using const_iterator = std::vector<CVQShape*>::const_iterator;
    using const_reverse_iterator = std::vector<CVQShape*>::const_reverse_iterator;

    // ---- reading
    // The objects in selection order.
    const std::vector<CVQShape*>& Items() const { return m_items; }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const_reverse_iterator rbegin() const { return m_items.rbegin(); }
    const_reverse_iterator rend() const { return m_items.rend(); }
    bool Empty() const { return m_items.empty(); }
    std::size_t Size() const { return m_items.size(); }
    CVQShape* operator[](std::size_t index) const { return m_items[index]; }
    // The oldest and the newest selected object; the selection is not empty.
    CVQShape* Front() const { return m_items.front(); }
    CVQShape* Back() const { return m_items.back(); }
    bool Contains(const CVQShape* shape) const
    {
        return std::find(m_items.begin(), m_items.end(), shape) != m_items.end();
    }

    // ---- changing
    // Appends an object that is not selected yet.
    void Add(CVQShape* shape) { m_items.push_back(shape); }
    // Takes the object out; false when it was not selected.
    bool Remove(const CVQShape* shape)
    {
        const auto it = std::find(m_items.begin(), m_items.end(), shape);
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }
    // Makes the object the newest, selecting it when it was not.
    void MoveToBack(CVQShape* shape)
    {
        std::erase(m_items, shape);
        m_items.push_back(shape);
    }
    // Takes out the oldest object and gives it back; the selection is not empty.
    CVQShape* TakeFront()
    {
        CVQShape* shape = m_items.front();
        m_items.erase(m_items.begin());
        return shape;
    }
    // Takes out every object for which the predicate holds, keeping the
    // order of the others; the predicate sees each object once, oldest first.
    template <class Predicate>
    void RemoveIf(Predicate predicate)
    {
        std::erase_if(m_items, std::move(predicate));
    }
    void Clear() { m_items.clear(); }
    // The selection becomes the objects given, in their order, without repeats.
    void Assign(std::vector<CVQShape*> items) { m_items = std::move(items); }
    // The objects, leaving the selection empty.
    std::vector<CVQShape*> TakeAll() { return std::exchange(m_items, {}); }

private:
    std::vector<CVQShape*> m_items;
};
