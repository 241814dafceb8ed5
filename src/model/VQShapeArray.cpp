#include "model/VQShapeArray.h"

#include "model/ShapeIndex.h"
#include "model/ShapeKinds.h"
#include "model/VQShape.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/LargeBlock.h"

int CVQShapeArray::s_indexMinimum = 512;

namespace {

std::uint64_t NewArrayIdentity()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

CVQShapeArray::CVQShapeArray() : m_identity(NewArrayIdentity()) {}

// The objects may be gone: an owner that keeps them takes them out first,
// and each object struck from the index as it was destroyed.
CVQShapeArray::~CVQShapeArray() = default;

bool CVQShapeArray::IsText(const CVQShape* shape)
{
    return shape && IsShapeKind<CVQText>(*shape);
}

void CVQShapeArray::Hold(CVQShape* shape)
{
    m_changes = ++m_changeCount;
    if (!shape)
        return;
    ++shape->m_layerHolds;
    if (IsText(shape))
        ++m_textCount;
}

void CVQShapeArray::DropIndex() const
{
    if (!m_pIndex)
        return;
    m_pIndex->Detach();
    m_pIndex.reset();
}

void CVQShapeArray::NoteInserted(int index)
{
    if (m_pIndex && !m_pIndex->Inserted(m_shapes, index))
        DropIndex();
}

bool CVQShapeArray::QueryRect(const LongRect& rect, std::vector<CVQShape*>& out) const
{
    // An index already made goes on following the array.
    if (GetSize() < s_indexMinimum)
        return false;
    if (!m_pIndex || m_pIndex->NeedsRebuild()) {
        DropIndex();
        m_pIndex = std::make_unique<CShapeIndex>(m_shapes);
    }
    return m_pIndex->Query(rect, out);
}

bool CVQShapeArray::GetOrderKey(const CVQShape* shape, std::int64_t& key) const
{
    return m_pIndex && m_pIndex->KeyOf(shape, key);
}

bool CVQShapeArray::IndexFiles(const CVQShape* shape) const
{
    return m_pIndex && m_pIndex->Files(shape);
}

void CVQShapeArray::CheckIndex(int index) const
{
    if (index < 0 || index >= GetSize())
        throw CInvalidArgException();
}

CVQShape* CVQShapeArray::GetAt(int index) const
{
    CheckIndex(index);
    return m_shapes[size_t(index)];
}

int CVQShapeArray::Add(CVQShape* shape)
{
    m_shapes.push_back(shape);
    Hold(shape);
    NoteInserted(GetSize() - 1);
    return GetSize() - 1;
}

void CVQShapeArray::InsertAt(int index, CVQShape* shape)
{
    if (index < 0 || index > GetSize())
        throw CInvalidArgException();
    m_shapes.insert(m_shapes.begin() + index, shape);
    Hold(shape);
    NoteInserted(index);
}

void CVQShapeArray::SetAt(int index, CVQShape* shape)
{
    CheckIndex(index);
    CVQShape*& slot = m_shapes[size_t(index)];
    Release(slot);
    slot = shape;
    Hold(shape);
    NoteInserted(index);
}

void CVQShapeArray::RemoveAt(int index, int count)
{
    if (count < 0 || index < 0 || index > GetSize() - count)
        throw CInvalidArgException();
    for (int i = index; i < index + count; ++i)
        Release(m_shapes[size_t(i)]);
    m_shapes.erase(m_shapes.begin() + index, m_shapes.begin() + index + count);
}

void CVQShapeArray::Splice(const std::vector<std::pair<int, CVQShape*>>& changes)
{
    if (changes.empty())
        return;
    int last = 0;
    bool lastDropped = false;
    std::size_t inserted = 0;
    for (const auto& [place, shape] : changes) {
        // A place once dropped takes nothing more before it.
        if (place < last || (place == last && lastDropped) || place > GetSize() || (!shape && place == GetSize()))
            throw CInvalidArgException();
        lastDropped = !shape;
        last = place;
        inserted += shape ? 1 : 0;
    }
    std::vector<CVQShape*> merged;
    merged.reserve(m_shapes.size() + inserted);
    AdviseLargeBlock(merged.data(), merged.capacity() * sizeof(CVQShape*));
    // Where each run of new objects starts in the merged array, and its length.
    std::vector<std::pair<int, int>> runs;
    std::size_t from = 0;
    for (const auto& [place, shape] : changes) {
        merged.insert(merged.end(), m_shapes.begin() + std::ptrdiff_t(from), m_shapes.begin() + place);
        from = std::size_t(place);
        if (shape) {
            if (!runs.empty() && runs.back().first + runs.back().second == int(merged.size()))
                ++runs.back().second;
            else
                runs.emplace_back(int(merged.size()), 1);
            merged.push_back(shape);
            Hold(shape);
        } else {
            Release(m_shapes[from]);
            ++from;
        }
    }
    merged.insert(merged.end(), m_shapes.begin() + std::ptrdiff_t(from), m_shapes.end());
    m_shapes.swap(merged);
    for (const auto& [start, count] : runs) {
        if (m_pIndex && !m_pIndex->InsertedRun(m_shapes, start, count)) {
            DropIndex();
            break;
        }
    }
}

void CVQShapeArray::Release(CVQShape* shape)
{
    m_changes = ++m_changeCount;
    if (!shape)
        return;
    --shape->m_layerHolds;
    if (IsText(shape))
        --m_textCount;
    if (m_pIndex)
        m_pIndex->Removed(shape);
}

void CVQShapeArray::RemoveAll()
{
    m_changes = ++m_changeCount;
    DropIndex();
    for (CVQShape* shape : m_shapes)
        if (shape)
            --shape->m_layerHolds;
    m_shapes.clear();
    m_textCount = 0;
}

CVQShapeArray::HeldIndex::HeldIndex() = default;

CVQShapeArray::HeldIndex::~HeldIndex()
{
    Drop();
}

CVQShapeArray::HeldIndex::HeldIndex(HeldIndex&& other) noexcept
    : m_index(std::move(other.m_index)), m_data(other.m_data), m_size(other.m_size), m_textCount(other.m_textCount),
      m_array(other.m_array), m_mark(other.m_mark)
{
    other.m_data = nullptr;
    other.m_size = 0;
}

CVQShapeArray::HeldIndex& CVQShapeArray::HeldIndex::operator=(HeldIndex&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_index = std::move(other.m_index);
        m_data = other.m_data;
        m_size = other.m_size;
        m_textCount = other.m_textCount;
        m_array = other.m_array;
        m_mark = other.m_mark;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

void CVQShapeArray::HeldIndex::Drop() noexcept
{
    if (m_index)
        m_index->Detach();
    m_index.reset();
    m_data = nullptr;
    m_size = 0;
    m_textCount = 0;
    m_array = 0;
    m_mark = 0;
}

void CVQShapeArray::TakeAll(std::vector<CVQShape*>& shapes, HeldIndex& index)
{
    index.Drop();
    shapes.clear();
    shapes.swap(m_shapes);
    const std::uint64_t marked = m_changes;
    m_changes = ++m_changeCount;
    // The objects keep naming the index, which still files them all.
    index.m_index = std::move(m_pIndex);
    index.m_array = m_identity;
    index.m_mark = marked;
    index.m_data = shapes.data();
    index.m_size = shapes.size();
    index.m_textCount = m_textCount;
    m_textCount = 0;
    const std::size_t n = shapes.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The objects lie anywhere in memory: fetched some places ahead.
        if (i + 16 < n && shapes[i + 16])
            __builtin_prefetch(reinterpret_cast<const char*>(shapes[i + 16]), 1);
        if (shapes[i])
            --shapes[i]->m_layerHolds;
    }
}

void CVQShapeArray::PutBackAll(std::vector<CVQShape*>& shapes, HeldIndex& index)
{
    if (!IsEmpty())
        throw CInvalidArgException();
    const bool same = index.m_data == shapes.data() && index.m_size == shapes.size() && !shapes.empty();
    if (!same) {
        index.Drop();
        DropIndex();
        m_shapes.swap(shapes);
        shapes.clear();
        for (CVQShape* shape : m_shapes)
            Hold(shape);
        return;
    }
    DropIndex();
    m_shapes.swap(shapes);
    shapes.clear();
    m_pIndex = std::move(index.m_index);
    m_textCount = index.m_textCount;
    // Back to the objects it held when they were taken out: its mark then,
    // and what was known of those contents holds again (the next change
    // still counts past every mark given before).
    if (index.m_array == m_identity)
        m_changes = index.m_mark;
    else
        m_changes = ++m_changeCount;
    index.Drop();
    const std::size_t n = m_shapes.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 16 < n && m_shapes[i + 16])
            __builtin_prefetch(reinterpret_cast<const char*>(m_shapes[i + 16]), 1);
        if (m_shapes[i])
            ++m_shapes[i]->m_layerHolds;
    }
}

void CVQShapeArray::RemoveAllThen(void (*done)(void*, CVQShape*), void* fn)
{
    std::vector<CVQShape*> shapes;
    shapes.swap(m_shapes);
    m_changes = ++m_changeCount;
    m_textCount = 0;
    // The index goes once the pass is over, its entries untouched: each
    // object lets go of it on the way, as Detach would have them all.
    const std::unique_ptr<CShapeIndex> index = std::move(m_pIndex);
    const auto release = [&index](CVQShape* shape) {
        if (!shape)
            return;
        --shape->m_layerHolds;
        if (index && shape->m_pIndex == index.get())
            shape->m_pIndex = nullptr;
    };
    const std::size_t n = shapes.size();
    std::size_t i = 0;
    try {
        for (; i < n; ++i) {
            // The objects lie anywhere in memory: fetch those some places
            // on while this one goes, the memory about them as well (its
            // allocator's words before it and after it).
            if (i + 16 < n && shapes[i + 16]) {
                const char* ahead = reinterpret_cast<const char*>(shapes[i + 16]);
                __builtin_prefetch(ahead - 16, 1);
                __builtin_prefetch(ahead + 48, 1);
                __builtin_prefetch(ahead + 112, 1);
            }
            release(shapes[i]);
            done(fn, shapes[i]);
        }
    } catch (...) {
        // The rest are let go all the same, none pointing at the index gone.
        while (++i < n)
            release(shapes[i]);
        throw;
    }
}

std::size_t CVQShapeArray::GeometryChangedSinceMark() const
{
    return m_pIndex ? m_pIndex->ChangedSinceMark() : 0;
}

void CVQShapeArray::MarkGeometryUnchanged()
{
    if (m_pIndex)
        m_pIndex->MarkUnchanged();
}

void CVQShapeArray::GiveBackIndexTables()
{
    if (m_pIndex)
        m_pIndex->GiveBackTables();
}

int CVQShapeArray::Find(const CVQShape* shape) const
{
    for (size_t i = 0; i < m_shapes.size(); ++i)
        if (m_shapes[i] == shape)
            return int(i);
    return -1;
}

CVQShape* CVQShapeArray::GetPrev(int& position) const
{
    if (position < 1 || position > GetSize())
        throw CInvalidArgException();
    --position;
    return m_shapes[size_t(position)];
}

void CVQShapeArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeObjects(ar, m_shapes);
        return;
    }
    // A failed load still hands over what was read, so that the layer frees it.
    std::vector<CVQShape*> loaded;
    // Appended in their order, as Add would one by one. Into an empty array
    // (as every load is) the list itself becomes the array, without a copy;
    // each object is held as Add holds it.
    const auto append = [this, &loaded] {
        if (m_shapes.empty() && !m_pIndex) {
            m_shapes.swap(loaded);
            for (CVQShape* shape : m_shapes)
                Hold(shape);
            return;
        }
        m_shapes.reserve(m_shapes.size() + loaded.size());
        for (CVQShape* shape : loaded)
            Add(shape);
    };
    try {
        SerializeObjects(ar, loaded);
    } catch (...) {
        append();
        throw;
    }
    append();
}
