#pragma once
// The objects selected in a drawing view, in the order they were selected
// (the newest last). The view paints, records and reports; this class only
// keeps the set and its order. Every change goes through it, so that how
// membership is kept stays its own affair.
//
// A drawing may hold a million objects, all of them selected, so asking
// whether an object is selected, adding one and taking one out cost the same
// whatever the selection holds: an index from object to its slot answers the
// first, and a removal only empties the slot. Empty slots are dropped the
// next time the order is read as a whole, which costs one pass for all the
// removals since the last read.
//
// A large list given whole (Select All's) is not filed in that index at
// once: a set of the objects' addresses, a tenth of its size, answers
// whether an object is selected, and the index is built the first time a
// change or a question about the order needs the slots.
//
// The objects are not owned: whoever takes an object out of the drawing
// takes it out of the selection first.

#include "model/ShapeSlotMap.h"
#include "model/VQShapeArray.h"
#include "view/ShapeAddressSet.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CVQShape;

class CViewSelection {
public:
    using const_iterator = std::vector<CVQShape*>::const_iterator;
    using const_reverse_iterator = std::vector<CVQShape*>::const_reverse_iterator;

    CViewSelection() = default;
    CViewSelection(const CViewSelection&) = delete;
    CViewSelection& operator=(const CViewSelection&) = delete;

    // ---- reading
    // The objects in selection order.
    const std::vector<CVQShape*>& Items() const
    {
        Compact();
        return m_items;
    }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }
    const_reverse_iterator rbegin() const { return Items().rbegin(); }
    const_reverse_iterator rend() const { return Items().rend(); }
    bool Empty() const { return Size() == 0; }
    std::size_t Size() const { return m_items.size() - m_empty; }
    CVQShape* operator[](std::size_t index) const { return Items()[index]; }
    // The oldest and the newest selected object; the selection is not empty.
    CVQShape* Front() const;
    CVQShape* Back() const { return m_items.back(); }
    // Safe on several threads at once while nothing changes the selection.
    bool Contains(const CVQShape* shape) const
    {
        return m_byAddress ? m_addresses.Contains(shape) : m_slots.Find(shape) != nullptr;
    }
    // The selected ones among the objects (each given once), in selection
    // order, or newest first: one look-up each, whatever the selection holds.
    std::vector<CVQShape*> SelectedAmong(const std::vector<CVQShape*>& objects, bool newestFirst) const;
    // The same of objects a query of the array gave (QueryRect: each once,
    // in the array's order), which need no look-up at all while the
    // selection is known to be the whole array (KnownWholeOf).
    std::vector<CVQShape*> SelectedAmongQueried(const std::vector<CVQShape*>& found, const CVQShapeArray& array,
                                                bool newestFirst) const;
    // The objects in the order the layer's array paints them, back to front,
    // then those the array does not hold, in selection order. One walk of
    // the array from the back, which stops once every object is found.
    std::vector<CVQShape*> BackToFront(const CVQShapeArray& stack) const;

    // ---- changing
    // Appends an object that is not selected yet (a selected one stays where
    // it is, and null is passed over).
    void Add(CVQShape* shape);
    // Takes the object out; false when it was not selected.
    bool Remove(const CVQShape* shape);
    // Makes the object the newest, selecting it when it was not.
    void MoveToBack(CVQShape* shape)
    {
        Remove(shape);
        Add(shape);
    }
    // Takes out the oldest object and gives it back; the selection is not empty.
    CVQShape* TakeFront();
    // Takes out every object for which the predicate holds, keeping the
    // order of the others; the predicate sees each object once, oldest first.
    template <class Predicate>
    void RemoveIf(Predicate predicate)
    {
        Compact();
        bool removed = false;
        for (CVQShape*& shape : m_items) {
            if (shape && predicate(shape)) {
                if (!m_byAddress)
                    m_slots.Erase(shape);
                shape = nullptr;
                ++m_empty;
                removed = true;
                Changed();
            }
        }
        if (removed && m_byAddress)
            RefileByAddress();
        DropTrailingEmpty();
        Compact();
    }
    // Empties the selection. A large one's (kKeptFrom objects or more) list and membership table are
    // kept aside as they are (the last one only): an Assign of the same list
    // (Undo of a delete or of Select None, Select All again) takes them back
    // without filing every object anew, and any other large Assign reuses
    // the table's memory.
    void Clear();
    static constexpr std::size_t kKeptFrom = 4096;
    // Brings back the large selection kept aside by the last Clear that
    // kept one, while the selection is empty and that one is still kept (no
    // Assign since); false otherwise.
    bool TakeBackCleared();
    // The selection becomes the objects given, in their order; a repeat
    // keeps its first place.
    void Assign(std::vector<CVQShape*> items);
    // The objects, leaving the selection empty.
    std::vector<CVQShape*> TakeAll();
    // Assign of objects all of which the array holds. Until the selection
    // takes in another object or the array's contents change, the
    // selection is known to lie in the array without a walk.
    void AssignHeldBy(std::vector<CVQShape*> items, const CVQShapeArray& array);
    // Whether every selected object is known to be in the array (false when
    // it is not known, not when it is known not to be).
    bool KnownHeldBy(const CVQShapeArray& array) const;
    // Assign of every object the array holds, front first (its last
    // element first), as Select All lists them. Until the selection or the
    // array changes (the array's mark moves with every insertion and
    // removal, and so with every change of order), the selection is known
    // to be the whole array in that order without a walk: an undo step
    // records it as one run of places.
    void AssignWholeOf(std::vector<CVQShape*> frontFirst, const CVQShapeArray& array);
    // Whether the selection is known to be every object of the array,
    // front first (false when it is not known).
    bool KnownWholeOf(const CVQShapeArray& array) const;
    // Changes with every change of which objects are selected or of their
    // order, to a value never given before, but for the large selection
    // Clear kept aside: taken back, it has its stamp again. Who kept the
    // value knows whether the selection is the one it saw.
    std::uint64_t ChangeStamp() const { return m_changeStamp; }
    // From this many objects an Assign answers membership from the
    // objects' addresses until the slots are needed (tests set fewer).
    static std::size_t s_addressesFrom;
    // Whether membership is answered from the addresses (for tests).
    bool AnswersByAddress() const { return m_byAddress; }

private:
    // Drops the empty slots, renumbering the slots that move.
    void Compact() const;
    // Empties the list and the table, keeping nothing aside.
    void ClearNow();
    // Lets the selection kept aside by Clear go, its table's memory
    // becoming the selection's own when that has none in use.
    void DropCleared();
    // Whether the list is the one Clear kept aside.
    bool IsCleared(const std::vector<CVQShape*>& items) const;
    // Keeps the last slot filled, so that Back answers at once.
    void DropTrailingEmpty();
    // Files every object in the slot table when membership is still
    // answered from the addresses.
    void EnsureSlots() const;
    // While membership is answered from the addresses, after removals:
    // the list without its empty slots, its addresses (or slots) anew.
    void RefileByAddress();

    // Slots in selection order; a removed object leaves its slot null. The
    // number of slot i is m_firstNumber + i, so dropping empty slots at the
    // front renumbers nothing.
    mutable std::vector<CVQShape*> m_items;
    mutable ShapeSlotMap m_slots;
    // While m_byAddress holds, m_slots is empty, the list has no empty slot
    // and m_addresses holds exactly its objects.
    mutable ShapeAddressSet m_addresses;
    mutable bool m_byAddress = false;
    mutable std::uint64_t m_firstNumber = 0;
    // The null slots, and a position before which every slot is null.
    mutable std::size_t m_empty = 0;
    mutable std::size_t m_head = 0;
    // The contents of the array that holds every selected object, when
    // known; no array has the empty mark.
    CVQShapeArray::ContentsMark m_heldBy;
    // The contents of the array the selection is the whole of, front
    // first, when known; any change of the selection forgets it.
    CVQShapeArray::ContentsMark m_wholeOf;
    void Changed()
    {
        m_changeStamp = ++m_lastStamp;
        m_wholeOf = {};
    }
    std::uint64_t m_changeStamp = 0;
    std::uint64_t m_lastStamp = 0;
    // The large selection the last Clear emptied: its list, its table (each
    // object under the number of its place, counted from m_clearedFirst)
    // or its addresses (none when the selection cleared was small).
    std::vector<CVQShape*> m_clearedItems;
    ShapeSlotMap m_clearedSlots;
    ShapeAddressSet m_clearedAddresses;
    bool m_clearedByAddress = false;
    std::uint64_t m_clearedFirst = 0;
    std::uint64_t m_clearedStamp = 0;
    CVQShapeArray::ContentsMark m_clearedWholeOf;
};
