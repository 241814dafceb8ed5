#pragma once
// A layer's array of drawing objects, index 0 the frontmost. The array does
// not delete its objects (the layer does), but it tells each object while it
// stands in it, so that code that would destroy an object can check that no
// layer holds it any more. Its destructor does not touch the objects, which
// may be gone by then: an owner that lets objects outlive the array takes
// them out first.

#include "platform/Win32.h"

#include <cstddef>
#include <vector>

class CArchive;
class CVQShape;

class CVQShapeArray {
public:
    CVQShapeArray() = default;
    ~CVQShapeArray() = default;
    CVQShapeArray(const CVQShapeArray&) = delete;
    CVQShapeArray& operator=(const CVQShapeArray&) = delete;

    int GetSize() const { return int(m_shapes.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_shapes.empty(); }
    // Throws CInvalidArgException outside 0 .. size - 1.
    CVQShape* GetAt(int index) const;
    CVQShape* operator[](int index) const { return GetAt(index); }

    using const_iterator = std::vector<CVQShape*>::const_iterator;
    const_iterator begin() const { return m_shapes.begin(); }
    const_iterator end() const { return m_shapes.end(); }

    // Appends at the back; returns the index.
    int Add(CVQShape* shape);
    // Inserts before the index (0 makes it frontmost; size appends).
    void InsertAt(int index, CVQShape* shape);
    // Replaces the element; the old one is no longer held.
    void SetAt(int index, CVQShape* shape);
    void RemoveAt(int index, int count = 1);
    // Forgets every element without deleting any.
    void RemoveAll();
    // Forgets the elements the predicate holds for, without deleting them,
    // keeping the order of the others; one pass however many go.
    template <class Predicate>
    void RemoveIf(Predicate predicate)
    {
        std::erase_if(m_shapes, [&predicate](CVQShape* shape) {
            if (!predicate(static_cast<const CVQShape*>(shape)))
                return false;
            Release(shape);
            return true;
        });
    }
    // The index of the shape, or -1.
    int Find(const CVQShape* shape) const;

    // Walks from the back to the front: start with position = size and loop
    // while it is not 0. Answers the element at position - 1 and stores
    // position - 1 back. A position outside 1 .. size throws
    // CInvalidArgException.
    CVQShape* GetPrev(int& position) const;

    // The framework's object-array form: the count, then each object.
    // Loading appends to an empty array, every element checked to be a
    // CVQShape.
    void Serialize(CArchive& ar);

private:
    void CheckIndex(int index) const;
    // The element is no longer held here.
    static void Release(CVQShape* shape);

    std::vector<CVQShape*> m_shapes;   // not owned
};
