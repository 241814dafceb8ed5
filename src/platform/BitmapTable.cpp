#include "platform/BitmapTable.h"

#include "platform/Exceptions.h"

#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Handles start far above the small numbers that records hold for other
// kinds (palette entries, pattern positions), so that such a number met
// where a handle is expected is very unlikely to name a live bitmap.
constexpr std::int32_t kFirstHandle = 0x40000000;

struct Table {
    std::mutex mutex;
    std::unordered_map<std::int32_t, std::unique_ptr<Dib>> bitmaps;
    std::int32_t next = kFirstHandle;
};

// Never destroyed, so that records living in static objects can still free
// their bitmaps at exit.
Table& table()
{
    static Table& t = *new Table;
    return t;
}

} // namespace

DibHandle BitmapTable::Add(Dib dib)
{
    Table& t = table();
    auto owned = std::make_unique<Dib>(std::move(dib));
    std::lock_guard lock(t.mutex);
    constexpr std::size_t kCapacity = std::size_t(std::numeric_limits<std::int32_t>::max()) - kFirstHandle + 1;
    if (t.bitmaps.size() >= kCapacity)
        throw CMemoryException();
    // Handles are not reused until the counter wraps, so a stale one stays
    // dead for as long as possible.
    while (t.bitmaps.contains(t.next))
        t.next = t.next == std::numeric_limits<std::int32_t>::max() ? kFirstHandle : t.next + 1;
    const std::int32_t id = t.next;
    t.next = t.next == std::numeric_limits<std::int32_t>::max() ? kFirstHandle : t.next + 1;
    t.bitmaps.emplace(id, std::move(owned));
    return DibHandle(id);
}

Dib* BitmapTable::Find(DibHandle handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto it = t.bitmaps.find(std::int32_t(handle));
    return it == t.bitmaps.end() ? nullptr : it->second.get();
}

bool BitmapTable::Delete(DibHandle handle)
{
    Table& t = table();
    std::unique_ptr<Dib> doomed;
    {
        std::lock_guard lock(t.mutex);
        const auto it = t.bitmaps.find(std::int32_t(handle));
        if (it == t.bitmaps.end())
            return false;
        doomed = std::move(it->second);
        t.bitmaps.erase(it);
    }
    return true;
}

std::size_t BitmapTable::Count()
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.bitmaps.size();
}
