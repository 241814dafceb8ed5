#include "view/ViewSelection.h"

#include "model/VQShapeArray.h"
#include "platform/SpareVector.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

// ---- the selection -----------------------------------------------------------------------

std::size_t CViewSelection::s_addressesFrom = 4096;

namespace {

// The most the address set may take before a list is filed in the slot
// table instead: a quarter of what the table takes for it.
std::size_t AddressBytesFor(std::size_t objects)
{
    return objects * 8 + (std::size_t(64) << 10);
}

bool FileAll(ShapeSlotMap& table, const std::vector<CVQShape*>& items, std::uint64_t first);

}  // namespace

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
    if (!shape || Contains(shape))
        return;
    EnsureSlots();
    // Slots emptied out of order are reclaimed once they outnumber the
    // filled ones, however long the order goes unread.
    if (m_empty > 64 && m_empty > m_items.size() / 2)
        Compact();
    m_slots.Insert(shape, m_firstNumber + m_items.size());
    m_items.push_back(shape);
    m_heldBy = {};
    Changed();
}

bool CViewSelection::Remove(const CVQShape* shape)
{
    if (!Contains(shape))
        return false;
    EnsureSlots();
    const std::uint64_t* number = m_slots.Find(shape);
    if (!number)
        return false;
    const std::size_t slot = std::size_t(*number - m_firstNumber);
    m_slots.Erase(shape);
    m_items[slot] = nullptr;
    ++m_empty;
    Changed();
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

namespace {

// Empties the membership table, given every member (and maybe nulls): a few
// members are erased one by one, which keeps a table grown for a large
// selection ready for the next one at the cost of the few; many are
// swept at once.
void EmptySlots(ShapeSlotMap& table, const std::vector<CVQShape*>& items)
{
    constexpr std::size_t kOneByOne = 256;
    if (table.Size() <= kOneByOne && items.size() <= 16 * kOneByOne) {
        for (const CVQShape* shape : items)
            table.Erase(shape);
        if (table.Size() == 0)
            return;
    }
    table.Reset();
}

// Below this many objects the plain one-by-one filing is as fast.
constexpr std::size_t kFileInOrderFrom = 4096;

}  // namespace

void CViewSelection::ClearNow()
{
    if (m_byAddress) {
        m_addresses.Clear();
        m_byAddress = false;
    } else {
        EmptySlots(m_slots, m_items);
    }
    m_items.clear();
    m_empty = 0;
    m_head = 0;
    m_heldBy = {};
    Changed();
}

void CViewSelection::Clear()
{
    const std::uint64_t stamp = m_changeStamp;
    const CVQShapeArray::ContentsMark wholeOf = m_wholeOf;
    Changed();
    if (Size() < kKeptFrom) {
        ClearNow();
        return;
    }
    // Kept aside whole, in the form Assign would give it: no empty slot,
    // each object under the number of its place.
    Compact();
    DropCleared();
    std::swap(m_slots, m_clearedSlots);
    std::swap(m_addresses, m_clearedAddresses);
    m_clearedByAddress = std::exchange(m_byAddress, false);
    m_clearedItems = std::exchange(m_items, {});
    m_clearedFirst = m_firstNumber;
    ClearNow();
    m_clearedStamp = stamp;
    m_clearedWholeOf = wholeOf;
}

void CViewSelection::DropCleared()
{
    if (m_clearedSlots.Size() == 0 && m_clearedItems.empty())
        return;
    if (m_slots.Size() == 0) {
        m_clearedSlots.Reset();
        std::swap(m_slots, m_clearedSlots);
    }
    m_clearedSlots = ShapeSlotMap();
    if (m_addresses.Size() == 0) {
        m_clearedAddresses.Clear();
        std::swap(m_addresses, m_clearedAddresses);
    }
    m_clearedAddresses = ShapeAddressSet();
    m_clearedByAddress = false;
    SpareVector::GiveBack(m_clearedItems);
    m_clearedItems = {};
    m_clearedWholeOf = {};
}

bool CViewSelection::IsCleared(const std::vector<CVQShape*>& items) const
{
    return !m_clearedItems.empty() && items.size() == m_clearedItems.size()
           && std::memcmp(items.data(), m_clearedItems.data(), items.size() * sizeof(CVQShape*)) == 0;
}

bool CViewSelection::TakeBackCleared()
{
    if (!Empty() || m_clearedItems.empty())
        return false;
    Assign(std::vector<CVQShape*>(m_clearedItems));
    return true;
}

namespace {

// The order in which to file many objects at once: by the part of the
// membership table their keys hash to, so that filling it walks the table
// from one end to the other instead of touching it at random (for a
// million objects, far fewer cache and page misses). It follows the map's
// own hash; were the two to differ, only the speed would suffer.
std::vector<std::uint32_t> FilingOrder(const std::vector<CVQShape*>& items)
{
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(items.size() * 2, 16));
    // Parts of 64 slots, a kilobyte of the table: within a larger part the
    // objects would still come in at random, each its own miss of the cache.
    constexpr int kSlotsPerBucketBits = 6;
    constexpr int kMostBucketBits = 16;
    const int slotBits = std::countr_zero(capacity);
    const int bucketBits = std::clamp(slotBits - kSlotsPerBucketBits, 0, kMostBucketBits);
    const int shift = slotBits - bucketBits;
    const auto bucketOf = [&](const CVQShape* key) {
        const std::uint64_t bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(key)) >> 4;
        const std::size_t home = std::size_t((bits * 0x9E3779B97F4A7C15ull) >> 20) & (capacity - 1);
        return home >> shift;
    };
    std::vector<std::uint32_t> starts((std::size_t(1) << bucketBits) + 1, 0);
    for (const CVQShape* key : items)
        ++starts[bucketOf(key) + 1];
    for (std::size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    // Into memory written before when there is some (see Assign).
    std::vector<std::uint32_t> order;
    SpareVector::Grow(order, items.size());
    order.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order[starts[bucketOf(items[i])]++] = std::uint32_t(i);
    return order;
}

// Files the objects, each under first + its place in the list, a long list
// in table order. False at a null or an object listed twice, the table
// then holding part of the list.
bool FileAll(ShapeSlotMap& table, const std::vector<CVQShape*>& items, std::uint64_t first)
{
    if (items.size() < kFileInOrderFrom || items.size() >= UINT32_MAX) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!table.InsertNew(items[i], first + i))
                return false;
        }
        return true;
    }
    bool plain = true;
    std::vector<std::uint32_t> order = FilingOrder(items);
    for (std::size_t k = 0; k < order.size(); ++k) {
        // The list is read in table order, that is at random: its
        // entries a little ahead are fetched while these are filed.
        constexpr std::size_t kAhead = 16;
        if (k + kAhead < order.size())
            __builtin_prefetch(&items[order[k + kAhead]]);
        const std::uint32_t i = order[k];
        CVQShape* shape = items[i];
        if (!shape || table.Find(shape)) {
            plain = false;
            break;
        }
        table.Insert(shape, first + i);
    }
    SpareVector::GiveBack(order);
    return plain;
}

}  // namespace

void CViewSelection::Assign(std::vector<CVQShape*> items)
{
    Changed();
    if (IsCleared(items)) {
        // The list Clear kept aside: its table comes back as it was.
        ClearNow();
        std::swap(m_slots, m_clearedSlots);
        m_clearedSlots = ShapeSlotMap();
        std::swap(m_addresses, m_clearedAddresses);
        m_clearedAddresses.Clear();
        m_byAddress = std::exchange(m_clearedByAddress, false);
        m_firstNumber = m_clearedFirst;
        m_items = std::move(items);
        SpareVector::GiveBack(m_clearedItems);
        m_clearedItems = {};
        m_changeStamp = m_clearedStamp;
        m_wholeOf = std::exchange(m_clearedWholeOf, {});
        return;
    }
    ClearNow();
    DropCleared();
    // The list's memory serves the next large list (a Select All's), which
    // would otherwise be fresh memory, a fault for each of its pages.
    SpareVector::GiveBack(m_items);
    // A large list (a whole layer's) is known by its addresses, a few
    // megabytes written in its order, rather than filed in the slot table,
    // tens of megabytes written at random: the table waits until a change
    // or a question of order needs it, which many selections never meet.
    if (items.size() >= s_addressesFrom && m_addresses.Assign(items, AddressBytesFor(items.size()))) {
        m_items = std::move(items);
        m_byAddress = true;
        return;
    }
    m_slots.Reserve(items.size());
    if (items.size() >= kFileInOrderFrom && items.size() < UINT32_MAX) {
        // Filed in table order, numbered by their place in the list; a null
        // or an object listed twice sends the list through the plain way,
        // which drops them.
        if (FileAll(m_slots, items, m_firstNumber)) {
            m_items = std::move(items);
            return;
        }
        ClearNow();
        m_slots.Reserve(items.size());
    }
    m_items.reserve(items.size());
    for (CVQShape* shape : items)
        Add(shape);
}

void CViewSelection::AssignHeldBy(std::vector<CVQShape*> items, const CVQShapeArray& array)
{
    Assign(std::move(items));
    m_heldBy = array.GetContentsMark();
}

bool CViewSelection::KnownHeldBy(const CVQShapeArray& array) const
{
    return m_heldBy == array.GetContentsMark();
}

void CViewSelection::AssignWholeOf(std::vector<CVQShape*> frontFirst, const CVQShapeArray& array)
{
    const bool whole = frontFirst.size() == std::size_t(array.GetSize())
                       && (frontFirst.empty() || frontFirst.front() == array.Objects().back());
    AssignHeldBy(std::move(frontFirst), array);
    // A list with a null or a repeat loses it in Assign, and is not whole.
    if (whole && m_items.size() == std::size_t(array.GetSize()) && m_empty == 0)
        m_wholeOf = array.GetContentsMark();
}

bool CViewSelection::KnownWholeOf(const CVQShapeArray& array) const
{
    return m_wholeOf.array != 0 && m_wholeOf == array.GetContentsMark() && Size() == std::size_t(array.GetSize());
}

void CViewSelection::EnsureSlots() const
{
    if (!m_byAddress)
        return;
    m_byAddress = false;
    m_slots.Reserve(m_items.size());
    FileAll(m_slots, m_items, m_firstNumber);
    m_addresses.Clear();
}

void CViewSelection::RefileByAddress()
{
    std::erase(m_items, nullptr);
    m_empty = 0;
    m_head = 0;
    if (m_items.size() >= s_addressesFrom && m_addresses.Assign(m_items, AddressBytesFor(m_items.size())))
        return;
    m_addresses.Clear();
    m_byAddress = false;
    m_slots.Reserve(m_items.size());
    FileAll(m_slots, m_items, m_firstNumber);
}

std::vector<CVQShape*> CViewSelection::SelectedAmongQueried(const std::vector<CVQShape*>& found,
                                                            const CVQShapeArray& array, bool newestFirst) const
{
    if (!KnownWholeOf(array))
        return SelectedAmong(found, newestFirst);
    // Every object of the array is selected, in Select All's order (its
    // last element first): newest first is the array's own order.
    if (newestFirst)
        return found;
    return std::vector<CVQShape*>(found.rbegin(), found.rend());
}

std::vector<CVQShape*> CViewSelection::SelectedAmong(const std::vector<CVQShape*>& objects, bool newestFirst) const
{
    EnsureSlots();
    std::vector<std::pair<std::uint64_t, CVQShape*>> found;
    for (CVQShape* shape : objects)
        if (const std::uint64_t* number = m_slots.Find(shape))
            found.emplace_back(*number, shape);
    std::sort(found.begin(), found.end(), [newestFirst](const auto& a, const auto& b) {
        return newestFirst ? a.first > b.first : a.first < b.first;
    });
    std::vector<CVQShape*> out;
    out.reserve(found.size());
    for (const auto& [number, shape] : found)
        out.push_back(shape);
    return out;
}

std::vector<CVQShape*> CViewSelection::TakeAll()
{
    Compact();
    if (!m_byAddress)
        EmptySlots(m_slots, m_items);
    std::vector<CVQShape*> all = std::exchange(m_items, {});
    ClearNow();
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
