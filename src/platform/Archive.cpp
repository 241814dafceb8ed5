#include "platform/Archive.h"
#include "platform/ArchiveTags.h"

#include "platform/CodePage.h"
#include "platform/KeptLists.h"
#include "platform/LargeBlock.h"
#include "platform/Parallel.h"
#include "platform/SpareVector.h"

// The base of a part's file owns a QFile when it opens one by path.
#include <QFile>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <string>
#include <string_view>

namespace {

// Tags of the object stream.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;     // | class index
constexpr WORD kBigTag = 0x7FFF;       // a DWORD tag follows
constexpr DWORD kBigClassTag = 0x80000000u;
constexpr WORD kMaxClassNameLength = 64;

// String length prefixes.
constexpr BYTE kByteLengthEscape = 0xFF;
constexpr WORD kUnicodeMarker = 0xFFFE;
constexpr WORD kWordLengthEscape = 0xFFFF;

constexpr WORD kCountEscape = 0xFFFF;
constexpr DWORD kBigCountEscape = 0xFFFFFFFF;

[[noreturn]] void Throw(CArchiveException::Cause cause)
{
    throw CArchiveException(cause);
}

// A name as a class of the program could have: a letter or underscore, then
// letters, digits and underscores.
bool IsClassName(std::string_view name)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// The buffer of an archive of the usual size that has ended, kept for the
// next archive on the same thread: undo steps and checks make archive after
// archive, and a buffer written before is taken at once where a new one is
// allocated (and, under the address sanitizer, filled) every time. An
// archive made while another is open takes a new buffer.
constexpr UINT kKeptBufferSize = 4096;

std::unique_ptr<BYTE[]>& SpareBuffer()
{
    thread_local std::unique_ptr<BYTE[]> spare;
    return spare;
}

std::unique_ptr<BYTE[]> TakeBuffer(UINT size)
{
    if (size == kKeptBufferSize && SpareBuffer())
        return std::move(SpareBuffer());
    return std::make_unique_for_overwrite<BYTE[]>(size);
}

void GiveBackBuffer(std::unique_ptr<BYTE[]>& buffer, UINT size) noexcept
{
    if (size == kKeptBufferSize && buffer && !SpareBuffer())
        SpareBuffer() = std::move(buffer);
}

} // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : m_pFile(file),
      m_loading(mode & load),
      m_uncaughtAtStart(std::uncaught_exceptions()),
      m_bufferSize(UINT(std::max(bufferSize, 64))),
      m_buffer(TakeBuffer(m_bufferSize))
{
    assert(file);
    if (m_loading) {
        m_loaded.emplace_back();   // index 0: null
    } else {
        m_writeCur = m_buffer.get();
        m_writeEnd = m_writeCur + m_bufferSize;
    }
}

CArchive::~CArchive()
{
    if (m_loading) {
        // Threads still reading parts stop, and what they read goes.
        EndParts();
        if (!m_loadSucceeded)
            FreeUnowned();
        // A large drawing's table of objects read serves the next load.
        SpareVector::GiveBack(m_loaded);
    } else if (m_pFile && std::uncaught_exceptions() <= m_uncaughtAtStart) {
        try {
            Close();
        } catch (...) {
        }
    }
    GiveBackBuffer(m_buffer, m_bufferSize);
}

void CArchive::CheckOpen() const
{
    if (!m_pFile)
        Throw(CArchiveException::genericException);
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    CFile* file = m_pFile;
    if (m_loading) {
        m_loadSucceeded = true;
        const LONGLONG unread = m_readEnd - m_readCur;
        m_pFile = nullptr;
        m_readCur = m_readEnd = nullptr;
        if (unread > 0)
            file->Seek(-unread, CFile::current);
    } else {
        const UINT pending = UINT(m_writeCur - m_buffer.get());
        m_pFile = nullptr;
        m_writeCur = m_writeEnd = nullptr;
        if (pending)
            file->Write(m_buffer.get(), pending);
        file->Flush();
    }
}

void CArchive::Abort()
{
    EndParts();
    if (m_loading && !m_loadSucceeded)
        FreeUnowned();
    m_pFile = nullptr;
    m_readCur = m_readEnd = nullptr;
    m_writeCur = m_writeEnd = nullptr;
}

void CArchive::Flush()
{
    CheckOpen();
    if (m_loading) {
        const LONGLONG unread = m_readEnd - m_readCur;
        m_readCur = m_readEnd = nullptr;
        if (unread > 0)
            m_pFile->Seek(-unread, CFile::current);
    } else {
        WriteBuffer();
        m_pFile->Flush();
    }
}

void CArchive::WriteBuffer()
{
    const UINT pending = UINT(m_writeCur - m_buffer.get());
    m_writeCur = m_buffer.get();
    if (pending)
        m_pFile->Write(m_buffer.get(), pending);
}

// ---- raw bytes

UINT CArchive::Read(void* buffer, UINT count)
{
    if (!m_loading)
        Throw(CArchiveException::writeOnly);
    CheckOpen();
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = std::min(count, UINT(m_readEnd - m_readCur));
    if (done) {
        std::memcpy(out, m_readCur, done);
        m_readCur += done;
    }
    if (done == count)
        return done;
    // The buffer is empty now: large reads go straight to the file.
    const UINT left = count - done;
    if (left >= m_bufferSize)
        return done + m_pFile->Read(out + done, left);
    const UINT got = FillBuffer();
    const UINT n = std::min(left, got);
    if (n) {
        std::memcpy(out + done, m_readCur, n);
        m_readCur += n;
    }
    return done + n;
}

UINT CArchive::FillBuffer()
{
    // A file in memory lends its bytes, which are then read where they lie.
    const BYTE* data = nullptr;
    UINT got = m_pFile->ReadInPlace(m_bufferSize, &data);
    if (!data) {
        got = m_pFile->Read(m_buffer.get(), m_bufferSize);
        data = m_buffer.get();
    }
    m_readCur = data;
    m_readEnd = data + got;
    return got;
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (m_loading)
        Throw(CArchiveException::readOnly);
    CheckOpen();
    const auto* in = static_cast<const BYTE*>(buffer);
    const UINT space = UINT(m_writeEnd - m_writeCur);
    if (count <= space) {
        if (count) {
            std::memcpy(m_writeCur, in, count);
            m_writeCur += count;
        }
        return;
    }
    std::memcpy(m_writeCur, in, space);
    m_writeCur += space;
    in += space;
    count -= space;
    WriteBuffer();
    if (count >= m_bufferSize) {
        m_pFile->Write(in, count);
        return;
    }
    std::memcpy(m_writeCur, in, count);
    m_writeCur += count;
}

ULONGLONG CArchive::BytesLeft() const
{
    if (!m_loading || !m_pFile)
        return 0;
    const ULONGLONG length = m_pFile->GetLength();
    const ULONGLONG position = m_pFile->GetPosition();
    return (length > position ? length - position : 0) + ULONGLONG(m_readEnd - m_readCur);
}

void CArchive::CheckCount(ULONGLONG count, ULONGLONG bytesEach) const
{
    if (count == 0)
        return;
    if (size_t(m_readEnd - m_readCur) / std::max<ULONGLONG>(bytesEach, 1) >= count)
        return;   // already buffered
    if (bytesEach && count > BytesLeft() / bytesEach)
        Throw(CArchiveException::endOfFile);
}

void CArchive::WriteCount(DWORD count)
{
    if (count < kCountEscape) {
        *this << WORD(count);
        return;
    }
    *this << kCountEscape;
    if (count < kBigCountEscape) {
        *this << count;
        return;
    }
    *this << kBigCountEscape << ULONGLONG(count);
}

DWORD CArchive::ReadCount()
{
    const WORD small = Get<WORD>();
    if (small != kCountEscape)
        return small;
    const DWORD count = Get<DWORD>();
    if (count != kBigCountEscape)
        return count;
    const ULONGLONG big = Get<ULONGLONG>();
    if (big > kBigCountEscape)
        Throw(CArchiveException::genericException);
    return DWORD(big);
}

// ---- strings

CArchive& CArchive::operator<<(const CString& s)
{
    const size_t length = s.size();
    // Short strings that fit the buffer, the usual case, go straight in.
    if (length < kByteLengthEscape && size_t(m_writeEnd - m_writeCur) > length) {
        *m_writeCur++ = BYTE(length);
        std::memcpy(m_writeCur, s.data(), length);
        m_writeCur += length;
        return *this;
    }
    if (length < kByteLengthEscape) {
        *this << BYTE(length);
    } else if (length < kUnicodeMarker) {
        *this << kByteLengthEscape << WORD(length);
    } else if (length < 0xFFFFFFFF) {
        *this << kByteLengthEscape << kWordLengthEscape << DWORD(length);
    } else {
        Throw(CArchiveException::genericException);
    }
    Write(s.data(), UINT(length));
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    // The length in characters: a BYTE, or 0xFF and a WORD, or 0xFF 0xFFFF
    // and a DWORD. 0xFF 0xFFFE marks UTF-16 text, whose length follows in
    // the same form.
    if (m_readCur < m_readEnd) {
        // A short string wholly in the buffer, the usual case.
        const size_t shortLength = *m_readCur;
        if (shortLength != kByteLengthEscape && size_t(m_readEnd - m_readCur) > shortLength) {
            // Most of a shape's strings are empty: cleared, not assigned.
            if (shortLength == 0)
                s.clear();
            else
                s.assign(reinterpret_cast<const char*>(m_readCur + 1), shortLength);
            m_readCur += 1 + shortLength;
            return *this;
        }
    }
    bool utf16 = false;
    DWORD length = Get<BYTE>();
    if (length == kByteLengthEscape) {
        length = Get<WORD>();
        if (length == kUnicodeMarker) {
            utf16 = true;
            length = Get<BYTE>();
            if (length == kByteLengthEscape) {
                length = Get<WORD>();
                if (length == kUnicodeMarker)
                    Throw(CArchiveException::genericException);
            }
        }
        if (length == kWordLengthEscape)
            length = Get<DWORD>();
    }
    if (!utf16) {
        CheckCount(length, 1);
        CString text(size_t(length), '\0');
        ReadExact(text.data(), length);
        s = std::move(text);
        return *this;
    }
    CheckCount(length, 2);
    std::u16string text(size_t(length), u'\0');
    for (size_t done = 0, total = size_t(length) * 2; done < total;) {
        const size_t n = std::min<size_t>(total - done, 0x40000000);
        ReadExact(reinterpret_cast<BYTE*>(text.data()) + done, UINT(n));
        done += n;
    }
    s = CodePage::FromUtf16(text);
    return *this;
}

// ---- objects, storing

// Each slot holds an index in its low half and 32 further bits of the key's
// hash in its high half, so that the keys of other slots are hardly ever
// looked up: in a large table each such look-up is a miss of the cache.
namespace {

constexpr size_t kFirstTableSize = 64;

// Zeroed memory for a table. Large tables come straight from the system:
// zero without being written, and advised to large pages before any page is
// touched (the heap could hand out a block that calloc must clear itself,
// touching every page in small ones first).
std::uint64_t* AllocateTable(size_t capacity)
{
    const size_t bytes = capacity * sizeof(std::uint64_t);
#if defined(__linux__)
    if (bytes >= kLargeBlockBytes) {
        void* table = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (table == MAP_FAILED)
            throw std::bad_alloc();
        AdviseLargeBlock(table, bytes);
        return static_cast<std::uint64_t*>(table);
    }
#endif
    auto* table = static_cast<std::uint64_t*>(std::calloc(capacity, sizeof(std::uint64_t)));
    if (!table)
        throw std::bad_alloc();
    return table;
}

void FreeTable(std::uint64_t* table, size_t capacity)
{
    if (!table)
        return;
#if defined(__linux__)
    if (capacity * sizeof(std::uint64_t) >= kLargeBlockBytes) {
        munmap(table, capacity * sizeof(std::uint64_t));
        return;
    }
#endif
    std::free(table);
}

DWORD SlotTag(std::uint64_t hash)
{
    return DWORD(hash >> 8);
}

std::uint64_t MakeSlot(std::uint64_t hash, DWORD index)
{
    return (std::uint64_t(SlotTag(hash)) << 32) | index;
}

} // namespace

CArchive::StoreMap::~StoreMap()
{
    FreeTable(m_table, m_capacity);
    // An undo snapshot of a large drawing lists millions of objects: the
    // next one on this thread takes the list's memory.
    SpareVector::GiveBack(m_keys);
}

DWORD CArchive::StoreMap::FindOrSlot(const void* key, size_t& slotOut)
{
    // Room for the key first, so that the free slot found stays free.
    if (2 * (m_count + 1) > m_capacity)
        Rehash(m_capacity ? m_capacity * 2 : kFirstTableSize);
    const std::uint64_t hash = Hash(key);
    const DWORD tag = SlotTag(hash);
    const size_t mask = m_capacity - 1;
    for (size_t i = size_t(hash >> m_shift);; i = (i + 1) & mask) {
        const std::uint64_t slot = m_table[i];
        if (!slot) {
            slotOut = i;
            return 0;
        }
        if (DWORD(slot >> 32) == tag && m_keys[DWORD(slot)] == key)
            return DWORD(slot);
    }
}

void CArchive::StoreMap::AddKey(const void* key, DWORD index)
{
    // Indices are handed out one after another, each added at once.
    if (m_keys.empty())
        m_keys.push_back(nullptr);
    assert(index == m_keys.size());
    if (m_keys.size() == m_keys.capacity())
        SpareVector::Grow(m_keys, m_keys.size() * 2);
    m_keys.push_back(key);
}

void CArchive::StoreMap::InsertAt(size_t slot, const void* key, DWORD index)
{
    assert(slot < m_capacity && !m_table[slot] && 2 * (m_count + 1) <= m_capacity);
    AddKey(key, index);
    m_table[slot] = MakeSlot(Hash(key), index);
    ++m_count;
}

void CArchive::StoreMap::AddUnmapped(const void* key, DWORD index)
{
    AddKey(key, index);
}

void CArchive::StoreMap::PrefetchIndexOf(const void* key) const
{
    if (!m_table)
        return;
    if (const std::uint64_t slot = m_table[size_t(Hash(key) >> m_shift)])
        __builtin_prefetch(m_keys.data() + DWORD(slot));
}

void CArchive::StoreMap::Reserve(size_t more)
{
    // Growing at least twofold keeps many small announcements from
    // rebuilding the table or the keys each time.
    const size_t keys = std::max<size_t>(m_keys.size(), 1) + more;
    if (keys > m_keys.capacity())
        SpareVector::Grow(m_keys, std::max(keys, 2 * m_keys.capacity()));
    const size_t wanted = 2 * (m_count + more);
    if (wanted > m_capacity)
        Rehash(std::max({std::bit_ceil(wanted), 2 * m_capacity, kFirstTableSize}));
}

void CArchive::StoreMap::Rehash(size_t capacity)
{
    std::uint64_t* table = AllocateTable(capacity);
    std::uint64_t* old = m_table;
    const size_t oldCapacity = m_capacity;
    m_table = table;
    m_capacity = capacity;
    m_shift = 64 - std::countr_zero(capacity);
    const size_t mask = capacity - 1;
    for (size_t j = 0; j < oldCapacity; ++j) {
        if (const std::uint64_t slot = old[j]) {
            size_t i = size_t(Hash(m_keys[DWORD(slot)]) >> m_shift);
            while (m_table[i])
                i = (i + 1) & mask;
            m_table[i] = slot;
        }
    }
    FreeTable(old, oldCapacity);
}

bool CArchive::StoreMap::TakeRun(const void* const* keys, size_t count, DWORD firstIndex)
{
    if (count == 0)
        return true;
    Reserve(count);
    if (m_keys.empty())
        m_keys.push_back(nullptr);
    assert(firstIndex == m_keys.size());
    const size_t keysBefore = m_keys.size();
    const size_t mask = m_capacity - 1;
    // Each key's slot is a miss of the cache: fetched well ahead.
    constexpr size_t kAhead = 32;
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            Prefetch(keys[i + kAhead]);
        const void* key = keys[i];
        const std::uint64_t hash = Hash(key);
        const DWORD tag = SlotTag(hash);
        size_t at = size_t(hash >> m_shift);
        for (;; at = (at + 1) & mask) {
            const std::uint64_t slot = m_table[at];
            if (!slot)
                break;
            if (DWORD(slot >> 32) != tag || m_keys[DWORD(slot)] != key)
                continue;
            // Taken already: the keys put in go again, the last first, so
            // that each one's slot is free again as it was before.
            for (size_t j = i; j-- > 0;) {
                const std::uint64_t gone = Hash(keys[j]);
                size_t k = size_t(gone >> m_shift);
                while (DWORD(m_table[k]) != firstIndex + DWORD(j))
                    k = (k + 1) & mask;
                m_table[k] = 0;
                --m_count;
            }
            m_keys.resize(keysBefore);
            return false;
        }
        m_table[at] = MakeSlot(hash, firstIndex + DWORD(i));
        m_keys.push_back(key);
        ++m_count;
    }
    return true;
}

DWORD CArchive::NextStoreIndex()
{
    if (m_nextIndex > kMaxIndex)
        Throw(CArchiveException::badIndex);
    return m_nextIndex++;
}

void CArchive::WriteIndexTag(DWORD index, bool isClass)
{
    if (index < kBigTag) {
        *this << WORD(isClass ? kClassTag | index : index);
    } else {
        *this << kBigTag << DWORD(isClass ? kBigClassTag | index : index);
    }
}

void CArchive::WriteObject(const CObject* object)
{
    if (m_loading)
        Throw(CArchiveException::readOnly);
    if (!object) {
        *this << kNullTag;
        return;
    }
    if (m_part) {
        WritePartObject(object);
        return;
    }
    // One probe finds the object or the slot it takes; only the object
    // goes into the table meanwhile.
    size_t slot = 0;
    if (const DWORD index = m_stored.FindOrSlot(object, slot)) {
        if (m_watcher) {
            const ULONGLONG begin = StorePosition();
            WriteIndexTag(index, false);
            m_watcher->ReferenceWritten(object, index, begin, StorePosition());
            return;
        }
        WriteIndexTag(index, false);
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (!cls->IsSerializable())
        Throw(CArchiveException::badClass);
    const ULONGLONG begin = m_watcher ? StorePosition() : 0;
    const DWORD firstIndex = m_nextIndex;
    // Runs of objects of one class are common: the last class written is
    // known without a lookup. The others are few.
    DWORD classIndex = 0;
    if (cls == m_lastStoredClass) {
        classIndex = m_lastStoredClassIndex;
    } else {
        // Kept in the order of the class records' addresses: an archive
        // that declares every class finds any of them in a few steps.
        const auto found = std::lower_bound(m_storedClasses.begin(), m_storedClasses.end(), cls,
                                            [](const auto& entry, const CRuntimeClass* key) {
                                                return std::less<const CRuntimeClass*>()(entry.first, key);
                                            });
        if (found != m_storedClasses.end() && found->first == cls)
            classIndex = found->second;
    }
    if (classIndex) {
        WriteIndexTag(classIndex, true);
    } else {
        const WORD length = WORD(std::strlen(cls->m_lpszClassName));
        *this << kNewClassTag << WORD(cls->GetSchema()) << length;
        Write(cls->m_lpszClassName, length);
        classIndex = AddStoredClass(cls);
    }
    m_lastStoredClass = cls;
    m_lastStoredClassIndex = classIndex;
    const DWORD index = NextStoreIndex();
    m_stored.InsertAt(slot, object, index);
    if (m_watcher) {
        m_watcher->ObjectBegins(object, index, begin, firstIndex);
        const_cast<CObject*>(object)->Serialize(*this);
        m_watcher->ObjectEnds(object, StorePosition(), m_nextIndex);
        return;
    }
    const_cast<CObject*>(object)->Serialize(*this);
}

DWORD CArchive::AddStoredClass(const CRuntimeClass* cls)
{
    const DWORD index = NextStoreIndex();
    m_stored.AddUnmapped(cls, index);
    const auto place = std::lower_bound(m_storedClasses.begin(), m_storedClasses.end(), cls,
                                        [](const auto& entry, const CRuntimeClass* key) {
                                            return std::less<const CRuntimeClass*>()(entry.first, key);
                                        });
    m_storedClasses.insert(place, {cls, index});
    return index;
}

void CArchive::DeclareClasses(const std::vector<const CRuntimeClass*>& classes)
{
    if (m_loading ? m_loaded.size() != 1 : m_nextIndex != 1)
        Throw(CArchiveException::genericException);
    for (const CRuntimeClass* cls : classes) {
        if (!cls || !cls->IsSerializable())
            Throw(CArchiveException::badClass);
        if (m_loading)
            AddLoadEntry({nullptr, cls, WORD(cls->GetSchema()), LoadEntry::State::Class, false});
        else
            AddStoredClass(cls);
    }
}

bool ReadBackReferenceTag(const char* bytes, std::size_t size, DWORD& index, std::size_t& length)
{
    if (size < 2)
        return false;
    WORD tag = 0;
    std::memcpy(&tag, bytes, 2);
    if (tag == kBigTag) {
        if (size < 6)
            return false;
        DWORD big = 0;
        std::memcpy(&big, bytes + 2, 4);
        if (big & kBigClassTag)
            return false;
        index = big;
        length = 6;
    } else {
        if (tag == kNullTag || (tag & kClassTag))
            return false;
        index = tag;
        length = 2;
    }
    return index != 0;
}

std::size_t CountTagLength(DWORD count)
{
    return count < kCountEscape ? 2 : count < kBigCountEscape ? 6 : 14;
}

bool ReadCountTag(const char* bytes, std::size_t size, DWORD& count, std::size_t& length)
{
    if (size < 2)
        return false;
    WORD small = 0;
    std::memcpy(&small, bytes, 2);
    if (small != kCountEscape) {
        count = small;
        length = 2;
        return true;
    }
    if (size < 6)
        return false;
    DWORD middle = 0;
    std::memcpy(&middle, bytes + 2, 4);
    if (middle != kBigCountEscape) {
        count = middle;
        length = 6;
        return true;
    }
    if (size < 14)
        return false;
    ULONGLONG big = 0;
    std::memcpy(&big, bytes + 6, 8);
    if (big > kBigCountEscape)
        return false;
    count = DWORD(big);
    length = 14;
    return true;
}

ULONGLONG CArchive::StorePosition() const
{
    return m_pFile->GetPosition() + ULONGLONG(m_writeCur - m_buffer.get());
}

long CArchive::BeginArrayParts(size_t count)
{
    if (m_loading || !m_parts || count <= size_t(m_partMask) + 1 || count > kMaxIndex)
        return -1;
    CArchiveArrayParts array;
    array.countAt = StorePosition();
    array.count = DWORD(count);
    array.parts.reserve((count - 1) / (size_t(m_partMask) + 1));
    m_parts->push_back(std::move(array));
    return long(m_parts->size() - 1);
}

void CArchive::NotePart(long array, DWORD element)
{
    if (array < 0 || !m_parts || size_t(array) >= m_parts->size())
        return;
    (*m_parts)[size_t(array)].parts.push_back({StorePosition(), element, m_nextIndex});
}

void CArchive::EndArrayParts(long array)
{
    if (array < 0 || !m_parts || size_t(array) >= m_parts->size())
        return;
    CArchiveArrayParts& noted = (*m_parts)[size_t(array)];
    noted.end = StorePosition();
    noted.endIndex = m_nextIndex;
}

void CArchive::ExpectObjects(size_t count)
{
    if (!m_loading)
        m_stored.Reserve(std::min<size_t>(count, kMaxIndex));
}

void CArchive::WriteObjects(const CObject* const* objects, size_t count)
{
    if (m_loading)
        Throw(CArchiveException::readOnly);
    if (m_watcher || m_part) {
        // The watcher is told where each reference lies, and a part looks
        // for none: one by one.
        for (size_t i = 0; i < count; ++i)
            WriteObject(objects[i]);
        return;
    }
    const std::vector<const void*>& keys = m_stored.Keys();
    // Whether the last object was found next to the one before it; while
    // not, the table is fetched a few objects ahead.
    bool inRun = true;
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < count; ++i) {
        const CObject* object = objects[i];
        if (!object) {
            *this << kNullTag;
            m_lastReference = 0;
            continue;
        }
        // An object is written under one index only, so an index whose key
        // is the object is its index.
        const DWORD last = m_lastReference;
        DWORD index = 0;
        if (last > 1 && keys[last - 1] == object)
            index = last - 1;
        else if (last + 1 < keys.size() && keys[last + 1] == object)
            index = last + 1;
        if (!index) {
            if (!inRun) {
                if (i + kAhead < count)
                    m_stored.Prefetch(objects[i + kAhead]);
                if (i + kAhead / 2 < count)
                    m_stored.PrefetchIndexOf(objects[i + kAhead / 2]);
            }
            inRun = false;
            size_t slot = 0;
            index = m_stored.FindOrSlot(object, slot);
            if (!index) {
                // Not written yet: in full, as WriteObject writes it.
                WriteObject(object);
                m_lastReference = 0;
                continue;
            }
        } else {
            inRun = true;
        }
        WriteIndexTag(index, false);
        m_lastReference = index;
    }
}

// ---- long arrays written in parts

namespace {

// Thrown inside an archive writing a part at what could make its bytes
// differ from those the calling archive would write there.
struct PartRefused {};

// Memory for parts' bytes and tables, kept for the next long array: each
// undo step of a large drawing writes parts of the same sizes again, and
// fresh memory costs a page fault for every page of it.
constexpr std::size_t kPartBlockBytes = kLargeBlockBytes;
constexpr std::size_t kMostSpareBlocks = 8;
constexpr std::size_t kMostSpareLists = 8;

std::mutex& SpareLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<BYTE*>& SpareBlocks()
{
    // Never destroyed, so that the blocks it keeps stay reachable to the end.
    static auto* blocks = new std::vector<BYTE*>;
    return *blocks;
}

BYTE* TakeBlock()
{
    {
        const std::lock_guard<std::mutex> lock(SpareLock());
        if (!SpareBlocks().empty()) {
            BYTE* block = SpareBlocks().back();
            SpareBlocks().pop_back();
            return block;
        }
    }
    void* block = std::aligned_alloc(std::size_t(2) << 20, kPartBlockBytes);
    if (!block)
        throw std::bad_alloc();
    AdviseLargeBlock(block, kPartBlockBytes);
    return static_cast<BYTE*>(block);
}

void GiveBackBlock(BYTE* block)
{
    {
        const std::lock_guard<std::mutex> lock(SpareLock());
        if (SpareBlocks().size() < kMostSpareBlocks) {
            SpareBlocks().push_back(block);
            return;
        }
    }
    std::free(block);
}

// The bytes of a part: blocks filled one after another.
class PartFile final : public CFile {
public:
    PartFile() = default;
    ~PartFile() override
    {
        for (const Block& block : m_blocks)
            GiveBackBlock(block.data);
    }

    void Write(const void* buffer, UINT count) override
    {
        const auto* in = static_cast<const BYTE*>(buffer);
        while (count) {
            if (m_blocks.empty() || m_blocks.back().used == kPartBlockBytes)
                m_blocks.push_back({TakeBlock(), 0});
            Block& block = m_blocks.back();
            const UINT n = UINT(std::min<std::size_t>(count, kPartBlockBytes - block.used));
            std::memcpy(block.data + block.used, in, n);
            block.used += n;
            m_length += n;
            in += n;
            count -= n;
        }
    }
    ULONGLONG GetLength() const override { return m_length; }
    ULONGLONG GetPosition() const override { return m_length; }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

    // Writes the bytes through the archive.
    void AppendTo(CArchive& ar) const
    {
        for (const Block& block : m_blocks)
            ar.Write(block.data, UINT(block.used));
    }

private:
    struct Block {
        BYTE* data = nullptr;
        std::size_t used = 0;
    };
    std::vector<Block> m_blocks;
    ULONGLONG m_length = 0;
};

bool ClassBefore(const CRuntimeClass* a, const CRuntimeClass* b)
{
    return std::less<const CRuntimeClass*>()(a, b);
}

} // namespace

struct CArchive::Part {
    ~Part()
    {
        KeptLists::GiveBack(objects, kMostSpareLists);
        KeptLists::GiveBack(events, kMostSpareLists);
    }

    // The elements written.
    std::size_t from = 0;
    std::size_t to = 0;
    // What the calling archive had when the parts began: its classes by
    // index from 1 on, whether it tells a watcher and notes long arrays.
    const std::vector<const CRuntimeClass*>* classes = nullptr;
    const std::vector<const CRuntimeClass*>* safe = nullptr;
    bool watched = false;
    bool noted = false;
    // Whether the part was written and its bytes may be appended as far as
    // its own archive could tell.
    bool written = false;

    PartFile file;
    // The objects written, by index from the part's first on.
    std::vector<const CObject*> objects;
    // The objects being written, outermost first.
    std::vector<const CObject*> open;
    // The watcher's calls, when watched.
    std::vector<CArchiveStoreEvent> events;
    // Where the elements at multiples of the noting step (the calling
    // archive's) start and the index each takes first.
    struct Mark {
        ULONGLONG at = 0;
        DWORD element = 0;
        DWORD index = 0;
    };
    std::vector<Mark> marks;
    // Long arrays inside its objects that would be noted: their parts'
    // places would be the part's own.
    CArchivePartsList nested;
    std::unique_ptr<CArchive> archive;
};

void CArchiveStoreWatcher::TakeEvents(const CArchiveStoreEvent* events, size_t count, ULONGLONG positionShift,
                                      DWORD indexShift)
{
    for (size_t i = 0; i < count; ++i) {
        const CArchiveStoreEvent& e = events[i];
        if (e.index)
            ObjectBegins(e.object, e.index + indexShift, e.at + positionShift, e.value + indexShift);
        else
            ObjectEnds(e.object, e.at + positionShift, e.value + indexShift);
    }
}

namespace {
std::atomic<size_t> s_partsAppended{0};
} // namespace

size_t CArchive::PartsAppendedInProgram()
{
    return s_partsAppended.load(std::memory_order_relaxed);
}

void CArchive::StoreArraysInParts(unsigned workers, std::vector<const CRuntimeClass*> safeClasses, size_t partElements)
{
    if (m_loading)
        Throw(CArchiveException::readOnly);
    std::sort(safeClasses.begin(), safeClasses.end(), ClassBefore);
    m_partWorkers = workers;
    m_partClasses = std::move(safeClasses);
    m_partElements = std::max<size_t>(partElements, 1);
}

void CArchive::WriteArrayRange(const void* items, size_t from, size_t to, FetchObjects fetch, long noted)
{
    // Most of a large array's objects are new: each one's look-up is a miss
    // of the cache unless fetched ahead.
    constexpr size_t kRun = 256;
    constexpr size_t kAhead = 8;
    const CObject* run[kRun + kAhead];
    size_t have = std::min(kRun + kAhead, to - from);
    fetch(items, from, have, run);
    for (size_t i = from; i < to; i += kRun) {
        const size_t n = std::min(kRun, to - i);
        for (size_t k = 0; k < n; ++k) {
            if (k + kAhead < have) {
                PrefetchObject(run[k + kAhead]);
                __builtin_prefetch(run[k + kAhead]);
            }
            const size_t element = i + k;
            if (noted >= 0 && element > 0 && (element & m_partMask) == 0)
                NotePart(noted, DWORD(element));
            WriteObject(run[k]);
        }
        // The next run, with the few after it fetched ahead.
        if (i + n < to) {
            have = std::min(kRun + kAhead, to - (i + n));
            fetch(items, i + n, have, run);
        }
    }
}

void CArchive::WriteObjectArray(const void* items, size_t count, FetchObjects fetch)
{
    if (m_loading)
        Throw(CArchiveException::readOnly);
    if (count > 0xFFFFFFFE)
        Throw(CArchiveException::genericException);
    const long noted = BeginArrayParts(count);
    WriteCount(DWORD(count));
    ExpectObjects(count);

    // The parts: whole multiples of the part size, the first (written here,
    // which appends the others afterwards) the smallest.
    const size_t units = (count + m_partElements - 1) / m_partElements;
    const size_t parts = StoresInParts(count) ? std::min<size_t>(m_partWorkers, units) : 1;
    // A part's class tags are the ones here when the classes took the first
    // indices (as declared ones do): its archive declares them too.
    std::vector<const CRuntimeClass*> classes(m_storedClasses.size());
    bool classesFirst = true;
    for (const auto& [cls, index] : m_storedClasses) {
        if (index == 0 || index > classes.size()) {
            classesFirst = false;
            break;
        }
        classes[index - 1] = cls;
    }
    if (parts < 2 || !classesFirst || m_part) {
        WriteArrayRange(items, 0, count, fetch, noted);
        EndArrayParts(noted);
        return;
    }
    std::vector<Part> work(parts);
    const size_t base = units / parts;
    const size_t extra = units % parts;
    size_t unit = 0;
    for (size_t j = 0; j < parts; ++j) {
        Part& part = work[j];
        part.from = std::min(count, unit * m_partElements);
        unit += base + (j >= parts - extra ? 1 : 0);
        part.to = std::min(count, unit * m_partElements);
        part.classes = &classes;
        part.safe = &m_partClasses;
        part.watched = m_watcher != nullptr;
        part.noted = noted >= 0;
    }

    // The calling thread writes the first part; the others are each written
    // by the first thread free.
    bool firstWritten = false;
    std::atomic<size_t> nextPart{1};
    RunInParts(unsigned(parts), parts, [&](size_t, unsigned worker) {
        if (worker == 0 && !firstWritten) {
            firstWritten = true;
            WriteArrayRange(items, work[0].from, work[0].to, fetch, noted);
            return;
        }
        const size_t k = nextPart.fetch_add(1);
        if (k >= parts)
            return;
        Part& part = work[k];
        try {
            part.archive = std::make_unique<CArchive>(&part.file, CArchive::store, int(m_bufferSize));
            part.written = part.archive->WritePartHere(*this, part, items, fetch);
        } catch (...) {
            part.written = false;
        }
    });
    if (!firstWritten)
        WriteArrayRange(items, work[0].from, work[0].to, fetch, noted);

    // Appended in order; from the first that may not be, written here.
    bool here = false;
    for (size_t k = 1; k < parts; ++k) {
        Part& part = work[k];
        if (!here && part.written && AppendPart(*part.archive, part, noted)) {
            ++m_partsAppended;
            s_partsAppended.fetch_add(1, std::memory_order_relaxed);
        } else {
            here = true;
            ++m_partsWrittenHere;
            WriteArrayRange(items, part.from, part.to, fetch, noted);
        }
        part.archive.reset();
        std::vector<Part::Mark>().swap(part.marks);
    }
    EndArrayParts(noted);
}

bool CArchive::WritePartHere(const CArchive& caller, Part& part, const void* items, FetchObjects fetch)
{
    try {
        m_pDocument = caller.m_pDocument;
        for (const CRuntimeClass* cls : *part.classes)
            AddStoredClass(cls);
        m_part = &part;
        // Nested arrays are noted at the caller's step, or the part could
        // not tell that the caller would note one.
        m_partMask = caller.m_partMask;
        if (part.noted)
            m_parts = &part.nested;
        const size_t elements = part.to - part.from;
        part.objects = KeptLists::Take<const CObject*>(elements + 64);
        if (part.watched)
            part.events = KeptLists::Take<CArchiveStoreEvent>(2 * elements + 64);
        constexpr size_t kRun = 256;
        constexpr size_t kObjectsAhead = 8;
        const CObject* run[kRun];
        for (size_t i = part.from; i < part.to; i += kRun) {
            const size_t n = std::min(kRun, part.to - i);
            fetch(items, i, n, run);
            for (size_t k = 0; k < n; ++k) {
                // Each object is a miss of the cache: fetched a few ahead.
                if (k + kObjectsAhead < n)
                    __builtin_prefetch(run[k + kObjectsAhead]);
                const size_t element = i + k;
                if (part.noted && (element & caller.m_partMask) == 0)
                    part.marks.push_back({StorePosition(), DWORD(element), m_nextIndex});
                WriteObject(run[k]);
            }
        }
        Flush();
        m_part = nullptr;
        m_parts = nullptr;
        return part.nested.empty();
    } catch (...) {
        m_part = nullptr;
        m_parts = nullptr;
        return false;
    }
}

void CArchive::WritePartObject(const CObject* object)
{
    Part& part = *m_part;
    // An object met again is written as a back-reference, whose index
    // depends on where the part starts. One of those being written around
    // it is refused here; one written before it in the part or anywhere
    // else is found when the part is appended.
    if (std::find(part.open.begin(), part.open.end(), object) != part.open.end())
        throw PartRefused{};
    const CRuntimeClass* cls = object->GetRuntimeClass();
    DWORD classIndex = 0;
    if (cls == m_lastStoredClass) {
        classIndex = m_lastStoredClassIndex;
    } else {
        // Only classes known to store safely on any thread, and never one
        // written new, whose name and index would go in the part's bytes.
        if (!cls->IsSerializable() || !std::binary_search(part.safe->begin(), part.safe->end(), cls, ClassBefore))
            throw PartRefused{};
        const auto found = std::lower_bound(m_storedClasses.begin(), m_storedClasses.end(), cls,
                                            [](const auto& entry, const CRuntimeClass* key) {
                                                return ClassBefore(entry.first, key);
                                            });
        if (found == m_storedClasses.end() || found->first != cls)
            throw PartRefused{};
        classIndex = found->second;
    }
    const DWORD firstIndex = m_nextIndex;
    const ULONGLONG begin = part.watched ? StorePosition() : 0;
    WriteIndexTag(classIndex, true);
    m_lastStoredClass = cls;
    m_lastStoredClassIndex = classIndex;
    const DWORD index = NextStoreIndex();
    part.objects.push_back(object);
    part.open.push_back(object);
    if (part.watched)
        part.events.push_back({object, begin, index, firstIndex});
    const_cast<CObject*>(object)->Serialize(*this);
    if (part.watched)
        part.events.push_back({object, StorePosition(), 0, m_nextIndex});
    part.open.pop_back();
}

bool CArchive::AppendPart(CArchive& written, Part& part, long noted)
{
    const size_t objects = part.objects.size();
    const DWORD firstIndex = m_nextIndex;
    if (objects > kMaxIndex || ULONGLONG(firstIndex) + objects > ULONGLONG(kMaxIndex) + 1)
        return false;
    // Every object new here too, under the indices that follow.
    if (!m_stored.TakeRun(reinterpret_cast<const void* const*>(part.objects.data()), objects, firstIndex))
        return false;
    const DWORD partFirst = DWORD(part.classes->size() + 1);
    const DWORD indexShift = firstIndex - partFirst;
    const ULONGLONG at = StorePosition();
    if (noted >= 0 && m_parts && size_t(noted) < m_parts->size()) {
        CArchiveArrayParts& array = (*m_parts)[size_t(noted)];
        for (const Part::Mark& mark : part.marks)
            array.parts.push_back({mark.at + at, mark.element, mark.index + indexShift});
    }
    part.file.AppendTo(*this);
    if (m_watcher && !part.events.empty())
        m_watcher->TakeEvents(part.events.data(), part.events.size(), at, indexShift);
    m_nextIndex = firstIndex + DWORD(objects);
    if (written.m_lastStoredClass) {
        m_lastStoredClass = written.m_lastStoredClass;
        m_lastStoredClassIndex = written.m_lastStoredClassIndex;
    }
    return true;
}

// ---- objects, loading

CObject* CArchive::ReadObject(const CRuntimeClass* required)
{
    return ReadObjectImpl(required, true);
}

CObject* CArchive::ReadReference(const CRuntimeClass* required)
{
    return ReadObjectImpl(required, false);
}

namespace {

// The length of a back-reference to an object at p, wholly before end, and
// its index; 0 for anything else (null, a class, too few bytes).
size_t ParseBackReference(const BYTE* p, const BYTE* end, DWORD& index)
{
    const size_t buffered = size_t(end - p);
    if (buffered < sizeof(WORD))
        return 0;
    WORD tag;
    std::memcpy(&tag, p, sizeof(tag));
    if (tag != kNullTag && tag < kBigTag) {
        index = tag;
        return sizeof(WORD);
    }
    if (tag != kBigTag || buffered < sizeof(WORD) + sizeof(DWORD))
        return 0;
    std::memcpy(&index, p + sizeof(WORD), sizeof(index));
    return index && !(index & kBigClassTag) ? sizeof(WORD) + sizeof(DWORD) : 0;
}

} // namespace

void CArchive::ReadReferences(const CRuntimeClass* required, CObject** out, size_t count)
{
    if (!m_loading)
        Throw(CArchiveException::writeOnly);
    // A class already found to derive from the required one.
    const CRuntimeClass* fits = nullptr;
    // The entries of the references a little ahead, and the objects of
    // those nearer, are fetched before they are needed: each is a miss of
    // the cache otherwise (objects taken over from a storing archive are
    // asked their class). Two cursors read the buffer that many references
    // before m_readCur.
    constexpr size_t kAhead = 32;
    const BYTE* nearCur = m_readCur;
    const BYTE* farCur = m_readCur;
    size_t nearCount = 0;
    size_t farCount = 0;
    for (size_t i = 0; i < count; ++i) {
        for (; farCount < 2 * kAhead && i + farCount < count; ++farCount) {
            DWORD index = 0;
            const size_t length = ParseBackReference(farCur, m_readEnd, index);
            if (!length)
                break;
            farCur += length;
            index = LocalIndex(index);
            if (index < m_loaded.size())
                __builtin_prefetch(&m_loaded[index]);
        }
        for (; nearCount < kAhead && nearCount < farCount; ++nearCount) {
            DWORD index = 0;
            nearCur += ParseBackReference(nearCur, m_readEnd, index);
            index = LocalIndex(index);
            if (index < m_loaded.size() && !m_loaded[index].cls && m_loaded[index].object)
                __builtin_prefetch(m_loaded[index].object);
        }
        // A back-reference to an object read or taken over, wholly in the
        // buffer, is taken here; anything else, and whatever is wrong, the
        // plain way reads from the same place.
        DWORD index = 0;
        if (const size_t length = ParseBackReference(m_readCur, m_readEnd, index);
            length && LocalIndex(index) < m_loaded.size()) {
            index = LocalIndex(index);
            const LoadEntry& entry = m_loaded[index];
            if (entry.state == LoadEntry::State::Done || entry.state == LoadEntry::State::Reading) {
                const CRuntimeClass* cls = entry.cls ? entry.cls : entry.object->GetRuntimeClass();
                if (!required || cls == fits || cls->IsDerivedFrom(required)) {
                    fits = cls;
                    out[i] = entry.object;
                    m_readCur += length;
                    --nearCount;
                    --farCount;
                    continue;
                }
            }
        }
        out[i] = ReadObjectImpl(required, false);
        // The buffer may have been filled again.
        nearCur = farCur = m_readCur;
        nearCount = farCount = 0;
    }
}

size_t CArchive::AddLoadEntry(const LoadEntry& entry)
{
    if (m_loaded.size() > kMaxIndex)
        Throw(CArchiveException::badIndex);
    // Grown twofold as push_back would, with large pages for a large table
    // (a large drawing's holds an entry for every object); or at once into
    // the memory the last large load gave back, which this archive gives
    // back in turn when it ends. Growing in steps would take fresh memory
    // at each one.
    if (m_loaded.size() == m_loaded.capacity())
        SpareVector::Grow(m_loaded, std::max(2 * m_loaded.size(), SpareVector::Kept<LoadEntry>().capacity()));
    m_loaded.push_back(entry);
    return m_loaded.size() - 1;
}

CObject* CArchive::ReadObjectImpl(const CRuntimeClass* required, bool owning)
{
    if (!m_loading)
        Throw(CArchiveException::writeOnly);
    const WORD tag = Get<WORD>();
    size_t classIndex = 0;
    if (tag == kNewClassTag) {
        classIndex = ReadNewClass();
    } else {
        DWORD index = tag;
        if (tag == kBigTag)
            index = Get<DWORD>();
        else if (tag & kClassTag)
            index = kBigClassTag | (tag & ~kClassTag);
        if (!(index & kBigClassTag))
            return ReadBackReference(LocalIndex(index), required, owning);
        classIndex = LocalIndex(index & ~kBigClassTag);
        if (classIndex == 0 || classIndex >= m_loaded.size())
            Throw(CArchiveException::badIndex);
        if (m_loaded[classIndex].state != LoadEntry::State::Class)
            Throw(CArchiveException::badClass);
    }
    return ReadNewObject(classIndex, required, owning);
}

size_t CArchive::ReadNewClass()
{
    const WORD schema = Get<WORD>();
    const WORD length = Get<WORD>();
    if (length == 0 || length > kMaxClassNameLength)
        Throw(CArchiveException::badClass);
    char name[kMaxClassNameLength];
    ReadExact(name, length);
    const CRuntimeClass* cls = CRuntimeClass::FromName({name, length});
    if (!cls || !cls->IsSerializable()) {
        CArchiveException e(CArchiveException::badClass);
        if (!cls && IsClassName(std::string_view(name, length)))
            e.m_unknownClass.assign(name, length);
        throw e;
    }
    if (!cls->IsVersionable() && schema != cls->GetSchema())
        Throw(CArchiveException::badSchema);
    return AddLoadEntry({nullptr, cls, schema, LoadEntry::State::Class, false});
}

CObject* CArchive::ReadNewObject(size_t classIndex, const CRuntimeClass* required, bool owning)
{
    const CRuntimeClass* cls = m_loaded[classIndex].cls;
    const UINT schema = m_loaded[classIndex].schema;
    if (required && !cls->IsDerivedFrom(required))
        Throw(CArchiveException::badClass);
    if (m_depth >= kMaxNesting)
        Throw(CArchiveException::genericException);
    // A part read on another thread makes objects only of classes whose
    // reading is safe there; the calling archive reads the part otherwise.
    if (m_safeClasses
        && !std::binary_search(m_safeClasses->begin(), m_safeClasses->end(), cls, std::less<const CRuntimeClass*>()))
        Throw(CArchiveException::badClass);

    // The object takes its index before its members are read, so that they
    // can refer back to it. Entries are addressed by index: nested reads
    // grow the table.
    const size_t index = AddLoadEntry({nullptr, cls, 0, LoadEntry::State::Failed, false});
    CObject* object = cls->CreateObject();
    m_loaded[index].object = object;
    m_loaded[index].state = LoadEntry::State::Reading;

    const UINT outerSchema = m_objectSchema;
    m_objectSchema = schema;
    ++m_depth;
    try {
        object->Serialize(*this);
    } catch (...) {
        m_objectSchema = outerSchema;
        --m_depth;
        m_loaded[index].state = LoadEntry::State::Failed;
        throw;
    }
    m_objectSchema = outerSchema;
    --m_depth;
    m_loaded[index].state = LoadEntry::State::Done;
    m_loaded[index].owned = owning;
    return object;
}

CObject* CArchive::ReadBackReference(DWORD index, const CRuntimeClass* required, bool owning)
{
    if (index == 0)
        return nullptr;
    if (index >= m_loaded.size())
        Throw(CArchiveException::badIndex);
    LoadEntry& entry = m_loaded[index];
    // Classes and objects whose reading failed cannot be referred to.
    if (entry.state != LoadEntry::State::Done && entry.state != LoadEntry::State::Reading)
        Throw(CArchiveException::badIndex);
    // An object taken over from a storing archive (ContinueFrom) has its
    // class looked up only when it is named.
    if (required && !(entry.cls ? entry.cls : entry.object->GetRuntimeClass())->IsDerivedFrom(required))
        Throw(CArchiveException::badClass);
    if (owning) {
        if (entry.owned || entry.state == LoadEntry::State::Reading)
            Throw(CArchiveException::badIndex);
        entry.owned = true;
    }
    return entry.object;
}

UINT CArchive::GetObjectSchema()
{
    const UINT schema = m_objectSchema;
    m_objectSchema = kNoSchema;
    return schema;
}

std::vector<CObject*> CArchive::StoredObjects() const
{
    if (m_loading)
        Throw(CArchiveException::readOnly);
    const std::vector<const void*>& keys = m_stored.Keys();
    std::vector<CObject*> out;
    out.reserve(m_nextIndex - 1);
    AdviseLargeBlock(out.data(), out.capacity() * sizeof(CObject*));
    // Keys starts with a placeholder for index 0 once anything was written.
    for (size_t i = 1; i < keys.size(); ++i)
        out.push_back(static_cast<CObject*>(const_cast<void*>(keys[i])));
    for (const auto& [cls, index] : m_storedClasses)
        out[index - 1] = nullptr;
    return out;
}

void CArchive::ContinueFrom(const std::vector<CObject*>& stored)
{
    if (!m_loading)
        Throw(CArchiveException::writeOnly);
    if (m_loaded.size() != 1 || stored.size() > kMaxIndex)
        Throw(CArchiveException::genericException);
    // Every index, none of them naming a class.
    ContinueWith(stored, DWORD(stored.size() + 1), {});
}

void CArchive::ContinueWith(const std::vector<CObject*>& stored, DWORD upTo,
                            const std::vector<std::pair<DWORD, const CRuntimeClass*>>& classes)
{
    if (!m_loading)
        Throw(CArchiveException::writeOnly);
    if (upTo > stored.size() + 1 || upTo > kMaxIndex + 1 || m_loaded.size() > upTo)
        Throw(CArchiveException::genericException);
    if (m_loaded.capacity() < upTo) {
        // Taken in steps up to the whole table: room for all of it at once.
        SpareVector::Grow(m_loaded, std::max<size_t>(upTo, stored.size() + 1));
    }
    auto named = std::lower_bound(classes.begin(), classes.end(), DWORD(m_loaded.size()),
                                  [](const auto& entry, DWORD index) { return entry.first < index; });
    for (size_t index = m_loaded.size(); index < upTo; ++index) {
        if (named != classes.end() && named->first == index) {
            const CRuntimeClass* cls = named->second;
            m_loaded.push_back({nullptr, cls, WORD(cls->GetSchema()), LoadEntry::State::Class, false});
            ++named;
        } else if (CObject* object = stored[index - 1]) {
            m_loaded.push_back({object, nullptr, 0, LoadEntry::State::Done, true});
        } else {
            m_loaded.push_back({nullptr, nullptr, 0, LoadEntry::State::Failed, true});
        }
    }
}

std::vector<CObject*> CArchive::UnownedObjects() const
{
    std::vector<CObject*> out;
    for (const LoadEntry& entry : m_loaded) {
        if (entry.object && !entry.owned)
            out.push_back(entry.object);
    }
    return out;
}

std::vector<CObject*> CArchive::TakeUnownedObjects()
{
    std::vector<CObject*> out = UnownedObjects();
    for (LoadEntry& entry : m_loaded) {
        if (entry.object)
            entry.owned = true;
    }
    return out;
}

void CArchive::FreeUnowned()
{
    // Each unowned object goes once; deleting one frees only what it owns,
    // and everything it owns was marked owned when it was read.
    std::vector<LoadEntry> entries = std::move(m_loaded);
    m_loaded.clear();
    for (const LoadEntry& entry : entries) {
        if (entry.object && !entry.owned)
            delete entry.object;
    }
}
