#pragma once
// A layer's array of drawing objects, index 0 the frontmost. The array does
// not delete its objects (the layer does), but it tells each object while it
// stands in it, so that code that would destroy an object can check that no
// layer holds it any more. Its destructor does not touch the objects, which
// may be gone by then: an owner that lets objects outlive the array takes
// them out first.

#include "platform/Win32.h"

#include "kernel/LongRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class CArchive;
class CShapeIndex;
class CVQShape;

class CVQShapeArray {
public:
    CVQShapeArray();
    ~CVQShapeArray();
    CVQShapeArray(const CVQShapeArray&) = delete;
    CVQShapeArray& operator=(const CVQShapeArray&) = delete;

    // Which objects the array holds, as a mark: two equal marks of an array
    // mean it holds the same objects (in some order), and no other array
    // ever has the same mark.
    struct ContentsMark {
        std::uint64_t array = 0;
        std::uint64_t changes = 0;
        bool operator==(const ContentsMark&) const = default;
    };
    ContentsMark GetContentsMark() const { return ContentsMark{m_identity, m_changes}; }

    int GetSize() const { return int(m_shapes.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_shapes.empty(); }
    // Throws CInvalidArgException outside 0 .. size - 1.
    CVQShape* GetAt(int index) const;
    CVQShape* operator[](int index) const { return GetAt(index); }

    using const_iterator = std::vector<CVQShape*>::const_iterator;
    const_iterator begin() const { return m_shapes.begin(); }
    const_iterator end() const { return m_shapes.end(); }
    const std::vector<CVQShape*>& Objects() const { return m_shapes; }

    // Appends at the back; returns the index.
    int Add(CVQShape* shape);
    // Inserts before the index (0 makes it frontmost; size appends).
    void InsertAt(int index, CVQShape* shape);
    // Replaces the element; the old one is no longer held.
    void SetAt(int index, CVQShape* shape);
    void RemoveAt(int index, int count = 1);
    // Many insertions and removals in one pass. Each change names a place
    // of the array as it stands, in increasing order: a null shape drops the
    // element there; a shape goes before it (the size appends). The objects
    // put before one place keep their order and come before a drop there.
    // The spatial index files each run of new objects between its
    // neighbours. Throws CInvalidArgException, changing nothing, for places
    // out of order or outside the array.
    void Splice(const std::vector<std::pair<int, CVQShape*>>& changes);
    // Forgets every element without deleting any.
    void RemoveAll();
    // The spatial index of an array all of whose objects TakeAll took out,
    // kept apart while they are out of every array, so that putting them
    // all back builds no index anew. An index still held when this goes (or
    // on Drop) lets go of its objects, which must still be alive then.
    class HeldIndex {
    public:
        HeldIndex();
        ~HeldIndex();
        HeldIndex(HeldIndex&& other) noexcept;
        HeldIndex& operator=(HeldIndex&& other) noexcept;
        void Drop() noexcept;

    private:
        friend class CVQShapeArray;
        std::unique_ptr<CShapeIndex> m_index;
        // The list the objects were taken out into, as taken: the index
        // and the count of texts are of that list alone.
        CVQShape* const* m_data = nullptr;
        std::size_t m_size = 0;
        int m_textCount = 0;
        // The array they came out of, and its contents mark then.
        std::uint64_t m_array = 0;
        std::uint64_t m_mark = 0;
    };
    // Takes every element out at once into shapes (this array's own list,
    // in order; whatever shapes held is dropped), and the spatial index
    // into index: no element is held here any more.
    void TakeAll(std::vector<CVQShape*>& shapes, HeldIndex& index);
    // Puts into this empty array the list TakeAll gave (left empty here):
    // when it is unchanged since, with its index and its count of texts,
    // one pass over the objects, and (into the array it came out of) the
    // contents mark it had then; any other list goes in as Add would put
    // each. Throws CInvalidArgException, changing nothing, when the array
    // is not empty.
    void PutBackAll(std::vector<CVQShape*>& shapes, HeldIndex& index);
    // The array is about to be freed on another thread: its spatial index's
    // tables serve the next index built on this one (CShapeIndex::GiveBackTables).
    void GiveBackIndexTables();
    // Lets the spatial index go; one is built afresh when next asked (for
    // an array kept after all once its tables were given back).
    void DropIndex() const;
    // Forgets every element as RemoveAll does, then hands each to done,
    // front first: by then the array is empty and the element neither held
    // nor filed here. An owner that deletes them all passes over them once.
    template <class Done>
    void RemoveAll(Done&& done)
    {
        using Fn = std::remove_reference_t<Done>;
        RemoveAllThen([](void* fn, CVQShape* shape) { (*static_cast<Fn*>(fn))(shape); }, &done);
    }
    // Forgets the elements the predicate holds for, without deleting them,
    // keeping the order of the others; one pass however many go.
    template <class Predicate>
    void RemoveIf(Predicate predicate)
    {
        std::erase_if(m_shapes, [this, &predicate](CVQShape* shape) {
            if (!predicate(static_cast<const CVQShape*>(shape)))
                return false;
            Release(shape);
            return true;
        });
    }
    // How many of the elements are texts (CVQText and its kinds), kept by
    // every insertion and removal so that the question costs nothing on a
    // large layer.
    int GetTextCount() const { return m_textCount; }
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

    // The objects whose reach (points and extents, without pens) meets the
    // rectangle, front first, appended to out, from a spatial index the
    // array builds on first use and keeps up to date. False, with out
    // untouched, when the caller is better served by walking the whole
    // array: a small array, a rectangle over most of it, or contents the
    // index cannot order (empty places, an object held twice).
    bool QueryRect(const LongRect& rect, std::vector<CVQShape*>& out) const;
    // The object's place in the stacking order as the index keeps it (a
    // smaller key nearer the front); false when the object is not in the
    // array or no index is in use.
    bool GetOrderKey(const CVQShape* shape, std::int64_t& key) const;
    // Whether the array's index files the object: GetOrderKey's answer
    // without reading the key, for walks that ask it of every selected object.
    bool IndexFiles(const CVQShape* shape) const;
    // How many objects changed their geometry since the last
    // MarkGeometryUnchanged, each counted once, as the spatial index hears
    // of it: none while the array has no index (before its first query).
    std::size_t GeometryChangedSinceMark() const;
    void MarkGeometryUnchanged();
    // Arrays with fewer objects are walked rather than indexed (tests set 0
    // to have every array indexed, or a huge value for none).
    static int s_indexMinimum;
private:
    void CheckIndex(int index) const;
    // After an insertion at the index: the spatial index files the object,
    // or is dropped to be built again.
    void NoteInserted(int index);
    void RemoveAllThen(void (*done)(void*, CVQShape*), void* fn);
    // The element is held here (and counted when it is a text).
    void Hold(CVQShape* shape);
    // The element is no longer held here, nor counted, nor filed in the
    // spatial index.
    void Release(CVQShape* shape);
    static bool IsText(const CVQShape* shape);

    std::vector<CVQShape*> m_shapes;   // not owned
    mutable std::unique_ptr<CShapeIndex> m_pIndex;
    int m_textCount = 0;
    // The contents mark: a number of this array's own, and a count of the
    // objects taken in and let go of.
    std::uint64_t m_identity;
    std::uint64_t m_changes = 0;
    // Every mark given so far is at most this: a change takes the next.
    std::uint64_t m_changeCount = 0;
};
