#pragma once
// CArchive: the binary object archive of the program's older drawing files,
// symbol libraries, undo snapshots, the private clipboard format and the
// saved defaults. Values are little-endian and packed; objects are written
// with their class name and schema the first time a class is met, as a
// class index afterwards, and an object met again is written as a
// back-reference, so that an object reachable twice is read back as one.
//
// Errors throw CArchiveException (endOfFile, badClass, badSchema, badIndex;
// genericException for too deep a nesting or a malformed length) or the
// file's CFileException.
//
// Ownership on loading. Every object the archive creates is recorded. An
// object counts as owned once ReadObject (or operator>>) has returned it to a
// caller, which then owns it: the first time it is read or through a later
// back-reference. An object may have one owner only: an owning read of an
// object that is already owned, or of one whose Serialize is still running
// (an object cannot own itself or an ancestor), throws badIndex.
// ReadReference returns an object without giving ownership, for pointers that
// do not own (a shape's attached label, owned by its layer). An object whose
// Serialize throws is not owned, and no later back-reference may name it.
// A caller stores what an owning read returns in its owner at once, before
// reading on; otherwise it leaks when a later read throws.
//   - A load fails when the archive is destroyed without a successful
//     Close(), or on Abort(). The archive then deletes exactly the objects it
//     created that no owning read returned. Owned objects stay with their
//     owners: the caller throws away the partial structure it was building,
//     and each owner frees what it owns. Destructors must therefore never
//     follow pointers that do not own.
//   - After a successful Close() nothing is deleted. Objects that were only
//     ever read as references are still unowned; UnownedObjects() lists them
//     so that a loader can check them (a label that no layer holds), and
//     TakeUnownedObjects() hands them over.

#include "platform/ArchiveParts.h"
#include "platform/CString.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/LargeBlock.h"
#include "platform/NestingLimits.h"
#include "platform/Object.h"
#include "platform/Win32.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class CDocument;

// A call a part of a long array written on another thread made to its
// archive's watcher (see CArchive::StoreArraysInParts): an object's beginning
// (index not 0; value its firstIndex) or its end (index 0; value the
// nextIndex), at the position given. A part holds no back-reference.
struct CArchiveStoreEvent {
    const CObject* object = nullptr;
    ULONGLONG at = 0;
    DWORD index = 0;
    DWORD value = 0;
};

// Told, while an archive stores, where each object it writes lies in its
// file: undo uses it to find the objects an undo step leaves alone.
// Positions are the file's, as though everything buffered were written.
class CArchiveStoreWatcher {
public:
    // An object written in full under index: its bytes start at begin with
    // its tag (and its class, when that is new), and it takes the indices
    // from firstIndex (its class's, when new) up to the nextIndex given at
    // its end, those of the objects written inside it included.
    virtual void ObjectBegins(const CObject* object, DWORD index, ULONGLONG begin, DWORD firstIndex) = 0;
    virtual void ObjectEnds(const CObject* object, ULONGLONG end, DWORD nextIndex) = 0;
    // An object met again, written from begin to end as a back-reference.
    virtual void ReferenceWritten(const CObject* object, DWORD index, ULONGLONG begin, ULONGLONG end) = 0;

    // Takes those calls as the archive that writes the part's bytes would
    // have made them: positions moved by positionShift, indices (0 excepted)
    // by indexShift. By default, one by one.
    virtual void TakeEvents(const CArchiveStoreEvent* events, size_t count, ULONGLONG positionShift, DWORD indexShift);

protected:
    ~CArchiveStoreWatcher() = default;
};

static_assert(std::endian::native == std::endian::little, "archives are read and written in place");

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1 };

    // Indices of classes and objects run from 1 up to this.
    static constexpr DWORD kMaxIndex = 0x3FFFFFFE;
    // Objects nested deeper than this inside one another are refused on
    // loading, so a crafted file cannot exhaust the stack. It leaves room
    // around the deepest groups a drawing may hold (platform/NestingLimits.h).
    static constexpr int kMaxNesting = kMaxArchiveNesting;
    // What GetObjectSchema answers when no stored schema is pending.
    static constexpr UINT kNoSchema = 0xFFFFFFFF;

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    // A storing archive that was not closed is flushed here unless an
    // exception is on its way (errors are then lost: call Close). A loading
    // archive that was not closed has failed (see above).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes what is buffered. Loading: marks the load successful and
    // leaves the file positioned after the last byte read. The archive is
    // unusable afterwards.
    void Close();
    // Gives up: a load is treated as failed, buffered output is dropped.
    void Abort();
    // Storing: writes the buffer through to the file. Loading: puts the file
    // back to the archive's position and empties the buffer.
    void Flush();

    // The document being read or written, for serializers that depend on its
    // version; null for snapshots and settings.
    CDocument* m_pDocument = nullptr;

    // ---- raw bytes
    // Reads up to count bytes; fewer only at the end of the data.
    UINT Read(void* buffer, UINT count);
    // Reads exactly count bytes or throws endOfFile.
    void ReadExact(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // Loading: bytes still to be read (file and buffer), for checking counts
    // before allocating. 0 when storing.
    ULONGLONG BytesLeft() const;
    // Throws endOfFile unless count items of at least bytesEach bytes can
    // still be read.
    void CheckCount(ULONGLONG count, ULONGLONG bytesEach) const;

    // The collections' element counts: a WORD below 0xFFFF, else 0xFFFF and a DWORD.
    void WriteCount(DWORD count);
    DWORD ReadCount();

    // ---- values
    CArchive& operator<<(BYTE v) { return WriteValue(v); }
    CArchive& operator<<(char v) { return WriteValue(v); }
    CArchive& operator<<(WORD v) { return WriteValue(v); }
    CArchive& operator<<(short v) { return WriteValue(v); }
    CArchive& operator<<(int v) { return WriteValue(v); }
    CArchive& operator<<(DWORD v) { return WriteValue(v); }
    CArchive& operator<<(LONGLONG v) { return WriteValue(v); }
    CArchive& operator<<(ULONGLONG v) { return WriteValue(v); }
    CArchive& operator<<(float v) { return WriteValue(v); }
    CArchive& operator<<(double v) { return WriteValue(v); }
    // One byte, 1 or 0. A template so that pointers do not turn into flags.
    template <std::same_as<bool> B>
    CArchive& operator<<(B v) { return WriteValue(BYTE(v ? 1 : 0)); }
    CArchive& operator<<(const POINT& p) { return *this << p.x << p.y; }
    CArchive& operator<<(const SIZE& s) { return *this << s.cx << s.cy; }
    CArchive& operator<<(const RECT& r) { return *this << r.left << r.top << r.right << r.bottom; }
    CArchive& operator<<(const CString& s);
    CArchive& operator<<(const CObject* object) { WriteObject(object); return *this; }

    CArchive& operator>>(BYTE& v) { return ReadValue(v); }
    CArchive& operator>>(char& v) { return ReadValue(v); }
    CArchive& operator>>(WORD& v) { return ReadValue(v); }
    CArchive& operator>>(short& v) { return ReadValue(v); }
    CArchive& operator>>(int& v) { return ReadValue(v); }
    CArchive& operator>>(DWORD& v) { return ReadValue(v); }
    CArchive& operator>>(LONGLONG& v) { return ReadValue(v); }
    CArchive& operator>>(ULONGLONG& v) { return ReadValue(v); }
    CArchive& operator>>(float& v) { return ReadValue(v); }
    CArchive& operator>>(double& v) { return ReadValue(v); }
    // Set only when the byte is 1.
    CArchive& operator>>(bool& v)
    {
        BYTE b = 0;
        ReadValue(b);
        v = b == 1;
        return *this;
    }
    CArchive& operator>>(POINT& p) { return *this >> p.x >> p.y; }
    CArchive& operator>>(SIZE& s) { return *this >> s.cx >> s.cy; }
    CArchive& operator>>(RECT& r) { return *this >> r.left >> r.top >> r.right >> r.bottom; }
    // Also takes the UTF-16 form, converted to the system code page.
    CArchive& operator>>(CString& s);
    // An owning read checked against T's class.
    template <class T>
        requires std::derived_from<T, CObject>
    CArchive& operator>>(T*& object)
    {
        object = static_cast<T*>(ReadObject(T::GetThisClass()));
        return *this;
    }

    // ---- objects
    // Null, a back-reference, or the object (with its class the first time)
    // followed by what its Serialize writes.
    void WriteObject(const CObject* object);
    // Storing: that about count objects, mostly not yet written, follow, so
    // that the archive makes room for them at once. Loading: nothing (a
    // table taken at once for the objects to be read was seen to slow the
    // allocations of the objects themselves).
    void ExpectObjects(size_t count);
    // Storing, a few objects ahead of writing them: fetches the part of the
    // table of objects written where they will be looked up.
    void PrefetchObject(const CObject* object) const
    {
        m_stored.Prefetch(object);
    }
    // An owning read: null, or an object of the required class (or derived;
    // any class when required is null) that the caller now owns.
    CObject* ReadObject(const CRuntimeClass* required);
    // The same without taking ownership.
    CObject* ReadReference(const CRuntimeClass* required);
    // Storing: writes each of the objects as WriteObject would, in order.
    // Made for a long list of objects written before (a selection): each
    // one's index is first looked for next to the last one's, where a list
    // in the order its objects were written finds it, and otherwise looked
    // up in the table of objects written, fetched a few objects ahead.
    void WriteObjects(const CObject* const* objects, size_t count);
    // Loading: reads count objects as ReadReference(required) would, into out.
    void ReadReferences(const CRuntimeClass* required, CObject** out, size_t count);
    template <class T>
    T* ReadObject() { return static_cast<T*>(ReadObject(T::GetThisClass())); }
    template <class T>
    T* ReadReference() { return static_cast<T*>(ReadReference(T::GetThisClass())); }

    // Inside Serialize on loading: the schema the object was stored under,
    // the first time it is asked; kNoSchema afterwards, and when the object
    // is not being read through ReadObject.
    UINT GetObjectSchema();

    // ---- going on from another archive (undo snapshots)
    // Storing: the object written under each index so far, from index 1 on;
    // null where the index names a class.
    std::vector<CObject*> StoredObjects() const;
    // Loading, before anything is read: reads the bytes a storing archive
    // wrote after it gave these StoredObjects, as though what it had written
    // before them had just been read. Their objects are owned elsewhere;
    // their classes cannot be named (badClass).
    void ContinueFrom(const std::vector<CObject*>& stored);
    // Loading: takes the entries of stored from the next index this archive
    // would hand out up to (not including) the index upTo, as though they
    // had just been read; each (index, class) of classes, in increasing
    // order, names a class written under that index. Reading may go on at
    // any place of the file where the storing archive had handed out
    // exactly those indices.
    void ContinueWith(const std::vector<CObject*>& stored, DWORD upTo,
                      const std::vector<std::pair<DWORD, const CRuntimeClass*>>& classes);
    // Either way, before anything is written or read: the classes take the
    // first indices in this order, as though each had been written (or read)
    // new. Two ends that declare the same classes never carry a class's
    // name, and a class's tag no longer depends on where its first object
    // lies, so that adding or removing an object leaves the records of the
    // others as they were.
    void DeclareClasses(const std::vector<const CRuntimeClass*>& classes);
    // Loading: the index the next object or class read will take.
    DWORD NextLoadIndex() const { return DWORD(m_loaded.size()); }
    // Storing: tells the watcher (or nobody, with null) of every object
    // written from now on.
    void SetStoreWatcher(CArchiveStoreWatcher* watcher) { m_watcher = watcher; }
    // Storing: notes into parts (or nowhere, with null) where the parts of
    // every object array of more than elementsPerPart elements (a power of
    // two) written from now on lie. Positions are the file's, as though
    // everything buffered were written.
    void SetPartsRecorder(CArchivePartsList* parts,
                          DWORD elementsPerPart = CArchiveArrayParts::kElementsPerPart)
    {
        assert(elementsPerPart > 0 && std::has_single_bit(elementsPerPart));
        m_parts = parts;
        m_partMask = elementsPerPart - 1;
    }
    // The elements of a part less one, for SerializeObjects.
    DWORD PartElementMask() const { return m_partMask; }
    // What SerializeObjects tells the recorder: an array of count elements
    // begins (before its count), its element at place starts, and it ends.
    // BeginArrayParts answers the array's place in the list, or -1 when it is
    // not noted; the others take that place and do nothing with -1.
    long BeginArrayParts(size_t count);
    void NotePart(long array, DWORD element);
    void EndArrayParts(long array);

    // ---- long object arrays written on several threads (undo snapshots)
    // Storing: each object array of more than partElements elements that
    // SerializeObjects writes from now on is split at multiples of
    // partElements into up to workers parts; the first is written here, the
    // others on threads of their own, each into its own memory, and then
    // appended here. The bytes, the objects written under each index, the
    // watcher's calls and the noted parts are those of writing the array
    // element by element; a part whose bytes could differ from that (a
    // back-reference in it, a class not declared, an object written before
    // it, an object of a class not among safeClasses) is written here
    // instead, with every part after it. safeClasses: the classes whose
    // Serialize, storing, touches nothing that another thread's Serialize
    // touches too. Fewer than two workers: nothing is written apart.
    void StoreArraysInParts(unsigned workers, std::vector<const CRuntimeClass*> safeClasses,
                            size_t partElements = CArchiveArrayParts::kElementsPerPart);
    // Whether an array of count elements is written in parts.
    bool StoresInParts(size_t count) const { return m_partWorkers > 1 && count > m_partElements; }
    // Copies count element pointers from place from on of items into out.
    using FetchObjects = void (*)(const void* items, size_t from, size_t count, const CObject** out);
    // What SerializeObjects writes for an array of count elements (fetched
    // from items), in parts as above when StoresInParts(count).
    void WriteObjectArray(const void* items, size_t count, FetchObjects fetch);
    // How many parts written apart were appended so far, and how many were
    // written here after all (for tests and measurements).
    size_t PartsAppended() const { return m_partsAppended; }
    size_t PartsWrittenHere() const { return m_partsWrittenHere; }
    // The parts appended by every archive of this program so far.
    static size_t PartsAppendedInProgram();

    // Loading, before anything is read: reads each object array noted in
    // parts (by a storing archive over this archive's bytes, a memory file,
    // from its start) in parts on up to workers threads, each part but the
    // first by an archive of its own over the same bytes. Those archives
    // know the classes this one declared and no object before their part,
    // and make objects of the safe classes only; a part they cannot read so
    // is read here, with everything after it. The result is the serial
    // read's. Other archives read every array as it comes. A part no thread
    // has begun when this archive gets there is read here too, unless
    // callerReadsUnbegun is false (then every part is left to the threads,
    // when any could be started).
    void ReadInParts(const CArchivePartsList& parts, std::vector<const CRuntimeClass*> safeClasses,
                     unsigned workers, bool callerReadsUnbegun = true);
    // The parts read apart that this archive took over so far.
    size_t PartsTakenOver() const { return m_partsTaken; }
    // What SerializeObjects asks on loading. Before an array's count: the
    // array noted to start here, or -1. After it: whether the array is read
    // in parts (then EndParts must follow, also when reading fails).
    // Meanwhile: the element at which the next part read apart starts (the
    // count when none), and there the part's objects, owned by the caller,
    // with the archive going on after them; none when this archive reads the
    // part itself.
    long NotedArrayHere();
    bool StartParts(long array, DWORD count, const CRuntimeClass* required);
    DWORD NextPartElement() const;
    size_t TakePart(CObject* const*& objects);
    void EndParts() noexcept;

    // Objects this load created that no owning read has returned.
    std::vector<CObject*> UnownedObjects() const;
    // The same, now owned by the caller.
    std::vector<CObject*> TakeUnownedObjects();

private:
    struct LoadEntry {
        enum class State : BYTE { Null, Class, Reading, Failed, Done };
        CObject* object = nullptr;           // null for classes
        const CRuntimeClass* cls = nullptr;
        UINT schema = 0;                     // a class's stored schema
        State state = State::Null;
        bool owned = false;
    };

    // Object pointers already written, with their indices: open addressing
    // over the indices, as a snapshot of a large drawing meets every object
    // once. It starts small, as a large table costs more in fresh memory than
    // in probing, and is made as large as a run of objects needs when one is
    // announced (ExpectObjects), so that it is not rebuilt as it grows.
    class StoreMap {
    public:
        StoreMap() = default;
        StoreMap(const StoreMap&) = delete;
        StoreMap& operator=(const StoreMap&) = delete;
        ~StoreMap();

        // The index of the key, or 0 and the key's free slot, in which
        // InsertAt places it unless anything was inserted meanwhile.
        DWORD FindOrSlot(const void* key, size_t& slot);
        void InsertAt(size_t slot, const void* key, DWORD index);
        // Keys of indices that the table does not look up (classes).
        void AddUnmapped(const void* key, DWORD index);
        void Prefetch(const void* key) const
        {
            if (m_table)
                __builtin_prefetch(m_table + size_t(Hash(key) >> m_shift));
        }
        // Fetches the key listed under the index in the key's first slot,
        // once that slot is at hand (fetched by Prefetch a little before).
        void PrefetchIndexOf(const void* key) const;
        // Room for this many more keys without rebuilding the table.
        void Reserve(size_t more);
        // Takes the count keys under the indices from firstIndex on, the
        // next to be handed out, all of them or, when one of them is there
        // already (or twice among them), none.
        bool TakeRun(const void* const* keys, size_t count, DWORD firstIndex);
        const std::vector<const void*>& Keys() const { return m_keys; }

    private:
        // Fibonacci hashing of the address: the slot from the top bits of
        // the product, a tag from bits 8 to 39, below the slot bits of any
        // table up to 2^24 slots.
        static std::uint64_t Hash(const void* key)
        {
            return std::uint64_t(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        }
        void AddKey(const void* key, DWORD index);
        void Rehash(size_t capacity);
        // Slots: the index in the low half, the tag in the high half; 0 is
        // empty.
        std::uint64_t* m_table = nullptr;
        size_t m_capacity = 0;
        std::vector<const void*> m_keys;     // by index
        size_t m_count = 0;
        int m_shift = 64;
    };

    template <class T>
    CArchive& WriteValue(T v)
    {
        if (size_t(m_writeEnd - m_writeCur) >= sizeof(T)) {
            std::memcpy(m_writeCur, &v, sizeof(T));
            m_writeCur += sizeof(T);
        } else {
            Write(&v, sizeof(T));
        }
        return *this;
    }
    template <class T>
    CArchive& ReadValue(T& v)
    {
        if (size_t(m_readEnd - m_readCur) >= sizeof(T)) {
            std::memcpy(&v, m_readCur, sizeof(T));
            m_readCur += sizeof(T);
        } else {
            ReadExact(&v, sizeof(T));
        }
        return *this;
    }
    template <class T>
    T Get()
    {
        T v;
        ReadValue(v);
        return v;
    }

    void CheckOpen() const;
    void WriteBuffer();
    UINT FillBuffer();
    void WriteIndexTag(DWORD index, bool isClass);
    DWORD NextStoreIndex();
    // A class written new (or declared): its index, kept aside from the objects'.
    DWORD AddStoredClass(const CRuntimeClass* cls);
    size_t AddLoadEntry(const LoadEntry& entry);
    CObject* ReadObjectImpl(const CRuntimeClass* required, bool owning);
    size_t ReadNewClass();
    CObject* ReadNewObject(size_t classIndex, const CRuntimeClass* required, bool owning);
    CObject* ReadBackReference(DWORD index, const CRuntimeClass* required, bool owning);
    void FreeUnowned();

    // A part of a long array written apart (Archive.cpp).
    struct Part;
    // Writes the elements [from, to) one by one, noting parts into noted.
    void WriteArrayRange(const void* items, size_t from, size_t to, FetchObjects fetch, long noted);
    // Writes a part in this (fresh) archive; false when it must be written
    // by the calling archive instead.
    bool WritePartHere(const CArchive& caller, Part& part, const void* items, FetchObjects fetch);
    // WriteObject in an archive writing a part.
    void WritePartObject(const CObject* object);
    // Appends a part written apart; false, with nothing changed, when its
    // bytes may not be used.
    bool AppendPart(CArchive& written, Part& part, long noted);

    // Reading in parts (ArchivePartsLoad.cpp).
    struct PartsLoad;
    struct LoadPart;
    struct PartsLoadDeleter {
        void operator()(PartsLoad* load) const noexcept;
    };
    ULONGLONG LoadPosition() const;
    void ReadPart(size_t part);
    static void FreePart(LoadPart& part) noexcept;
    // The place in m_loaded of an index read: a part's archive knows no
    // index from m_gapBegin up to m_gapEnd (those before its part).
    static constexpr DWORD kNoLocalIndex = 0xFFFFFFFF;
    DWORD LocalIndex(DWORD index) const
    {
        if (index < m_gapBegin)
            return index;
        return index < m_gapEnd ? kNoLocalIndex : index - (m_gapEnd - m_gapBegin);
    }

    CFile* m_pFile;
    bool m_loading;
    bool m_loadSucceeded = false;
    int m_uncaughtAtStart;
    UINT m_bufferSize;
    std::unique_ptr<BYTE[]> m_buffer;
    // Loading: the unread bytes, in the buffer or in the file's own memory.
    // Storing: the free space. Both stay empty in the other mode, so the
    // inline fast paths never apply there.
    const BYTE* m_readCur = nullptr;
    const BYTE* m_readEnd = nullptr;
    BYTE* m_writeCur = nullptr;
    BYTE* m_writeEnd = nullptr;

    UINT m_objectSchema = kNoSchema;
    int m_depth = 0;

    ULONGLONG StorePosition() const;

    StoreMap m_stored;                                 // objects written (and classes, unmapped)
    CArchiveStoreWatcher* m_watcher = nullptr;
    CArchivePartsList* m_parts = nullptr;
    DWORD m_partMask = CArchiveArrayParts::kElementsPerPart - 1;
    std::unique_ptr<PartsLoad, PartsLoadDeleter> m_partsLoad;
    DWORD m_gapBegin = kNoLocalIndex;
    DWORD m_gapEnd = kNoLocalIndex;
    // A part's archive: the classes it may make objects of, sorted by address.
    const std::vector<const CRuntimeClass*>* m_safeClasses = nullptr;
    size_t m_partsTaken = 0;
    const CRuntimeClass* m_lastStoredClass = nullptr;  // the class of the last object written
    DWORD m_lastStoredClassIndex = 0;
    DWORD m_lastReference = 0;                         // WriteObjects: the index of the last object
    DWORD m_nextIndex = 1;
    // The classes written and their indices, few: looked up in order.
    std::vector<std::pair<const CRuntimeClass*, DWORD>> m_storedClasses;
    std::vector<LoadEntry> m_loaded;                   // by index; 0 is null
    // Long arrays written in parts (StoreArraysInParts): how, and in an
    // archive writing a part, what it may write.
    unsigned m_partWorkers = 0;
    size_t m_partElements = CArchiveArrayParts::kElementsPerPart;
    std::vector<const CRuntimeClass*> m_partClasses;   // sorted by address
    Part* m_part = nullptr;
    size_t m_partsAppended = 0;
    size_t m_partsWrittenHere = 0;
};

// SerializeObjects' way of handing a vector of pointers to CArchive.
template <class T>
void FetchObjectPointers(const void* items, size_t from, size_t count, const CObject** out)
{
    T* const* in = static_cast<T* const*>(items) + from;
    for (size_t i = 0; i < count; ++i)
        out[i] = in[i];
}

// ---- collections

// An object array or list: the count, then each element as an object.
// Loading reads owning, checks every element against required (T's class
// unless given) and appends to items, which must be empty.
template <class T>
    requires std::derived_from<T, CObject>
void SerializeObjects(CArchive& ar, std::vector<T*>& items,
                      const CRuntimeClass* required = T::GetThisClass())
{
    assert(required && required->IsDerivedFrom(T::GetThisClass()));
    if (ar.IsStoring()) {
        if (items.size() > 0xFFFFFFFE)
            throw CArchiveException(CArchiveException::genericException);
        if (ar.StoresInParts(items.size())) {
            ar.WriteObjectArray(items.data(), items.size(), &FetchObjectPointers<T>);
            return;
        }
        const long parts = ar.BeginArrayParts(items.size());
        ar.WriteCount(DWORD(items.size()));
        ar.ExpectObjects(items.size());
        // Most of a large array's objects are new: each one's look-up is a
        // miss of the cache unless fetched ahead.
        constexpr size_t kAhead = 8;
        const size_t n = items.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kAhead < n)
                ar.PrefetchObject(items[i + kAhead]);
            if (parts >= 0 && i > 0 && (i & ar.PartElementMask()) == 0)
                ar.NotePart(parts, DWORD(i));
            ar.WriteObject(items[i]);
        }
        ar.EndArrayParts(parts);
        return;
    }
    assert(items.empty());
    const long noted = ar.NotedArrayHere();
    const DWORD count = ar.ReadCount();
    ar.CheckCount(count, 2);
    items.reserve(count);
    if (noted < 0 || !ar.StartParts(noted, count, required)) {
        for (DWORD i = 0; i < count; ++i)
            items.push_back(static_cast<T*>(ar.ReadObject(required)));
        return;
    }
    // The parts read apart are taken over whole, the others read here.
    try {
        for (DWORD i = 0; i < count;) {
            for (const DWORD upTo = ar.NextPartElement(); i < upTo; ++i)
                items.push_back(static_cast<T*>(ar.ReadObject(required)));
            if (i == count)
                break;
            CObject* const* taken = nullptr;
            const size_t n = ar.TakePart(taken);
            for (size_t k = 0; k < n; ++k)
                items.push_back(static_cast<T*>(taken[k]));
            i += DWORD(n);
        }
    } catch (...) {
        ar.EndParts();
        throw;
    }
    ar.EndParts();
}

// The same for a list of pointers that do not own their objects (a
// selection): loading reads references.
template <class T>
    requires std::derived_from<T, CObject>
void SerializeObjectRefs(CArchive& ar, std::vector<T*>& items,
                         const CRuntimeClass* required = T::GetThisClass())
{
    assert(required && required->IsDerivedFrom(T::GetThisClass()));
    // The archive takes the objects in runs, as plain object pointers.
    constexpr size_t kObjectRefRun = 256;
    if (ar.IsStoring()) {
        if (items.size() > 0xFFFFFFFE)
            throw CArchiveException(CArchiveException::genericException);
        ar.WriteCount(DWORD(items.size()));
        const CObject* run[kObjectRefRun];
        for (size_t i = 0; i < items.size(); i += kObjectRefRun) {
            const size_t n = std::min(kObjectRefRun, items.size() - i);
            for (size_t k = 0; k < n; ++k)
                run[k] = items[i + k];
            ar.WriteObjects(run, n);
        }
        return;
    }
    const DWORD count = ar.ReadCount();
    ar.CheckCount(count, 2);
    items.clear();
    // A long list (a whole drawing selected) is written all over at once:
    // made room for on large pages, rounded up to a block that takes them.
    constexpr size_t kLongList = kLargeBlockBytes / 2 / sizeof(T*);
    items.reserve(count >= kLongList ? std::max<size_t>(count, kLargeBlockBytes / sizeof(T*)) : count);
    if (count >= kLongList)
        AdviseLargeBlock(items.data(), items.capacity() * sizeof(T*));
    CObject* run[kObjectRefRun];
    for (size_t i = 0; i < count; i += kObjectRefRun) {
        const size_t n = std::min(kObjectRefRun, size_t(count) - i);
        ar.ReadReferences(required, run, n);
        for (size_t k = 0; k < n; ++k)
            items.push_back(static_cast<T*>(run[k]));
    }
}

// An array of plain records (the framework's CArray): the count, then the
// records' bytes as they stand. T must have the file's packed layout.
// Loading replaces the contents.
template <class T>
    requires std::is_trivially_copyable_v<T>
void SerializeRecords(CArchive& ar, std::vector<T>& items)
{
    constexpr size_t kChunk = size_t(1) << 30;
    if (ar.IsStoring()) {
        if (items.size() > 0xFFFFFFFE)
            throw CArchiveException(CArchiveException::genericException);
        ar.WriteCount(DWORD(items.size()));
        const auto* bytes = reinterpret_cast<const BYTE*>(items.data());
        for (size_t done = 0, total = items.size() * sizeof(T); done < total;) {
            const size_t n = std::min(kChunk, total - done);
            ar.Write(bytes + done, UINT(n));
            done += n;
        }
        return;
    }
    const DWORD count = ar.ReadCount();
    ar.CheckCount(count, sizeof(T));
    items.resize(count);
    auto* bytes = reinterpret_cast<BYTE*>(items.data());
    for (size_t done = 0, total = size_t(count) * sizeof(T); done < total;) {
        const size_t n = std::min(kChunk, total - done);
        ar.ReadExact(bytes + done, UINT(n));
        done += n;
    }
}
