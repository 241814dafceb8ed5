#pragma once
// Bringing back an undo level that differs from the live drawing in a few
// objects, without rebuilding the drawing.
//
// Snapshots declare every class before anything else (SnapshotClasses), so
// that an object's record does not depend on where the first object of its
// class lies: adding or removing an object leaves the others' records as
// they were. While the present state is written for undo, CSnapshotLayout
// notes where each object of each layer's array lies in the bytes, which
// archive indices it took, and where each array's count lies. A level whose
// bytes equal the present ones everywhere but in some of those objects'
// records, in the counts and in back-references that name the same object
// under the index the changes before them give it, is then brought back by
// reading only the records that differ: objects replaced in their places,
// added or removed, every other object staying as it is, with its place in
// the layer's spatial index.
// Only objects that stand alone in the archive qualify (no object inside
// them, no reference out of or into them), so that nothing else can be left
// pointing at an object replaced or removed; anything else is refused, and
// the level is rebuilt whole as before.

#include "platform/Archive.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CLayer;
class CSolvaneDoc;
class CVQShape;

// The classes a snapshot's archive declares before anything else, and the
// same as the (index, class) pairs ContinueWith takes.
const std::vector<const CRuntimeClass*>& SnapshotClasses();
const std::vector<std::pair<DWORD, const CRuntimeClass*>>& SnapshotClassIndices();
// The classes whose objects a snapshot may write on several threads at once
// (CArchive::StoreArraysInParts): those a layer's array can hold and the
// objects inside them, each storing without touching anything shared.
const std::vector<const CRuntimeClass*>& SnapshotPartClasses();
// The classes whose objects may be read on other threads while a level is
// brought back (CArchive::ReadInParts).
const std::vector<const CRuntimeClass*>& SnapshotClassesReadApart();

class CSnapshotLayout final : public CArchiveStoreWatcher {
public:
    // Makes room for the objects of the document about to be written by an
    // archive that declared these classes (none, or SnapshotClasses()).
    CSnapshotLayout(const CSolvaneDoc& doc, const std::vector<const CRuntimeClass*>& declared);
    // Gives its tables back for the next layout of the thread: a large
    // drawing's are tens of megabytes, whose fresh pages cost more than
    // filling them again.
    ~CSnapshotLayout();
    CSnapshotLayout(const CSnapshotLayout&) = delete;
    CSnapshotLayout& operator=(const CSnapshotLayout&) = delete;

    void ObjectBegins(const CObject* object, DWORD index, ULONGLONG begin, DWORD firstIndex) override;
    void ObjectEnds(const CObject* object, ULONGLONG end, DWORD nextIndex) override;
    void ReferenceWritten(const CObject* object, DWORD index, ULONGLONG begin, ULONGLONG end) override;
    // A part of a layer's array written apart: its elements in one step.
    void TakeEvents(const CArchiveStoreEvent* events, std::size_t count, ULONGLONG positionShift,
                    DWORD indexShift) override;

    // Once the document's part is written: whether what was seen is the
    // document's layers and their arrays, so that the layout may be used.
    bool Finish(const CSolvaneDoc& doc);
    bool Usable() const { return m_usable; }
    // The object written under each index so far, from index 1 on; null
    // where the index names a class (what the archive's StoredObjects gives).
    const std::vector<CObject*>& Stored() const { return m_stored; }
    // Whether the other layout noted exactly what this one did (elements,
    // arrays, classes, references and where the writing stands).
    bool SameAs(const CSnapshotLayout& other) const;

    // One change to a layer's array, at a place of the array as it stands:
    // an object replaced (old and fresh), removed (old only) or put before
    // the place (fresh only; the size appends).
    struct Change {
        CLayer* layer = nullptr;
        int position = 0;
        CVQShape* old = nullptr;
        CVQShape* fresh = nullptr;
    };
    // What bringing back a level takes: the changes, in the order of their
    // places in the bytes, and the selection the level holds, read against
    // the drawing as it will be.
    struct Patch {
        std::vector<Change> changes;
        std::vector<CVQShape*> selected;
        // Selected objects the level held outside the drawing, read anew.
        std::vector<CObject*> strays;
        // When the level's previous zoom or scroll differs: the document
        // and the level's leading bytes, which hold them.
        CSolvaneDoc* doc = nullptr;
        QByteArray viewHead;
        // Frees the objects read (after a refusal or a failure).
        void Discard();
    };

    // Works out how the level's bytes (target: its document part followed by
    // its selection) differ from the present ones (present, whose document
    // part ends at documentBytes, with stored the object under each archive
    // index there). True, with patch filled, when the level is the present
    // drawing with some standalone objects replaced, added or removed (and
    // perhaps the view's values of the drawing's archive changed); false,
    // with nothing read or changed, otherwise. The document is not changed
    // either way.
    bool Compare(CSolvaneDoc& doc, const QByteArray& present, std::size_t documentBytes,
                 const std::vector<CObject*>& stored, const QByteArray& target, Patch& patch) const;

    // Makes the changes and frees the objects replaced or removed.
    static void Apply(const Patch& patch);
    // How many levels have been brought back by Apply in this program: what
    // the benchmarks and tests read to tell that a step took this path.
    static std::size_t AppliedCount();

    // At most this share (1 in n) of the objects may change: past it,
    // rebuilding the drawing costs less.
    static constexpr std::size_t kMaxReplacedShare = 16;

private:
    struct Element {
        ULONGLONG begin = 0;
        DWORD length = 0;
        // The first index the element's record took (its class's, when the
        // class was new there) and how many it took; 0 and 0 for an element
        // written as a back-reference.
        DWORD firstIndex = 0;
        DWORD indexCount = 0;
        bool classFirst = false;
        bool standalone = false;
    };
    struct LayerSpan {
        const CLayer* layer = nullptr;
        // The layer's elements in m_elements.
        std::size_t first = 0;
        std::size_t end = 0;
        // Where the array's count lies and how long it is (known once the
        // array has an element), where the last element ends, and the index
        // the archive hands out next there.
        ULONGLONG countAt = 0;
        DWORD countBytes = 0;
        ULONGLONG arrayEnd = 0;
        DWORD arrayEndIndex = 0;
    };

    struct Tables {
        std::vector<Element> elements;
        std::vector<CObject*> stored;
    };
    static Tables& Spare();
    // Where the layer's elements start, before the first element.
    void NoteArrayStart(ULONGLONG begin);

    std::vector<Element> m_elements;
    std::vector<CObject*> m_stored;
    std::vector<LayerSpan> m_layers;
    // The classes declared or written new, by index, in increasing order.
    std::vector<std::pair<DWORD, const CRuntimeClass*>> m_classes;
    // The classes the archive declared, which reading a record declares too.
    std::vector<const CRuntimeClass*> m_declared;
    // Objects of the document's part met again as back-references, and
    // where each back-reference lies, in order.
    std::vector<bool> m_referenced;
    struct Reference {
        ULONGLONG begin = 0;
        DWORD index = 0;
        DWORD length = 0;
    };
    std::vector<Reference> m_references;
    // Where the writing is: how many objects are open, the layer open at the
    // top and how many of its array's objects are still to come, and the
    // element open inside it.
    int m_depth = 0;
    const CLayer* m_openLayer = nullptr;
    std::size_t m_arrayLeft = 0;
    const CObject* m_openElementObject = nullptr;
    bool m_usable = true;
};

// A few objects of a drawing, spread evenly over its layers, each with a
// hash of its record as a snapshot would write it. Taken when a snapshot of
// the live drawing is, it tells an undo step whether an edit since changed
// most of the drawing (a move, a pen or a fill given to everything) before
// the step writes anything: an edit of most records changes most of these.
class CDrawingSample {
public:
    static constexpr std::size_t kObjects = 256;
    void Take(const CSolvaneDoc& doc);
    void Clear() { m_entries.clear(); }
    std::size_t Size() const { return m_entries.size(); }
    // How many of the sampled objects still stand in their layer near where
    // they stood (objects put in or taken out before them move them a
    // little), and how many of those have another record.
    struct Comparison {
        std::size_t found = 0;
        std::size_t changed = 0;
    };
    Comparison Compare(const CSolvaneDoc& doc) const;
    // How far from its place a sampled object is looked for.
    static constexpr int kReach = 256;

private:
    struct Entry {
        const CLayer* layer = nullptr;
        int position = 0;
        const CVQShape* shape = nullptr;
        std::size_t hash = 0;
    };
    std::vector<Entry> m_entries;
};
