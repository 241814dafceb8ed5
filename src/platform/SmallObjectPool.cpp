#include "platform/SmallObjectPool.h"

#include "platform/LargeBlock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

namespace SmallObjectPool {
namespace {

constexpr std::size_t kGranule = alignof(std::max_align_t);
constexpr std::size_t kClasses = kMostPooledBytes / kGranule;
// Blocks pass between a thread and the shared depot this many at a time.
constexpr std::uint32_t kBatch = 512;
// Full batches a thread keeps of each size before handing one to the depot:
// enough that freeing a large drawing and loading another on one thread
// never goes near the depot's lock but once per batch.
constexpr std::uint32_t kKeptBatches = 16;
// New memory is taken in slabs of this size, cut into blocks as needed:
// on large pages, aligned to them, so that the blocks of a large drawing
// cost a page fault every two megabytes rather than every four kilobytes.
// Pages of a slab not yet cut into are not touched.
constexpr std::size_t kSlabBytes = kLargeBlockBytes;
constexpr std::size_t kSlabAlignment = std::size_t(2) << 20;

// A free block: the next block of its batch, and (in a batch's first block)
// the next batch.
struct FreeBlock {
    FreeBlock* next;
    FreeBlock* nextBatch;
};
static_assert(sizeof(FreeBlock) <= kGranule);

std::size_t ClassOf(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / kGranule;
}

std::size_t ClassBytes(std::size_t sizeClass)
{
    return (sizeClass + 1) * kGranule;
}

std::atomic<std::size_t> g_reserved{0};

// Batches no thread holds, and the slab being cut, per size; guarded by a
// lock each. Never destroyed: objects freed while the program ends still
// find it.
struct Depot {
    struct Class {
        std::mutex lock;
        FreeBlock* batches = nullptr;
        char* slab = nullptr;
        std::size_t slabLeft = 0;
    };
    std::array<Class, kClasses> classes;
};

Depot& TheDepot()
{
    static Depot* const depot = new Depot;
    return *depot;
}

// A batch cut from new memory, kBatch blocks (or what is left of the slab).
FreeBlock* CutBatch(Depot::Class& depotClass, std::size_t bytes)
{
    if (depotClass.slabLeft < bytes) {
        depotClass.slab = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(kSlabAlignment)));
        AdviseLargeBlock(depotClass.slab, kSlabBytes);
        depotClass.slabLeft = kSlabBytes;
        g_reserved.fetch_add(kSlabBytes, std::memory_order_relaxed);
    }
    const std::size_t count = std::min<std::size_t>(kBatch, depotClass.slabLeft / bytes);
    FreeBlock* head = nullptr;
    // Linked from the end, so that the batch hands out its blocks in
    // address order.
    for (std::size_t i = count; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(depotClass.slab + i * bytes);
        block->next = head;
        head = block;
    }
    depotClass.slab += count * bytes;
    depotClass.slabLeft -= count * bytes;
    return head;
}

// A thread's free lists: the batch being used, and the full ones kept.
// Plain data, so that it stays usable while the thread's other objects are
// destroyed at its end; its Flusher hands everything to the depot first.
struct ThreadLists {
    struct Class {
        FreeBlock* current = nullptr;
        std::uint32_t currentCount = 0;
        FreeBlock* full = nullptr;
        std::uint32_t fullCount = 0;
    };
    std::array<Class, kClasses> classes;
    // The thread's Flusher is live (it is made on first use only).
    bool registered = false;
    bool gone = false;
};

thread_local ThreadLists t_lists;

void GiveBatchToDepot(std::size_t sizeClass, FreeBlock* batch)
{
    Depot::Class& depotClass = TheDepot().classes[sizeClass];
    std::lock_guard<std::mutex> hold(depotClass.lock);
    batch->nextBatch = depotClass.batches;
    depotClass.batches = batch;
}

FreeBlock* TakeBatchFromDepot(std::size_t sizeClass)
{
    Depot::Class& depotClass = TheDepot().classes[sizeClass];
    std::lock_guard<std::mutex> hold(depotClass.lock);
    if (FreeBlock* batch = depotClass.batches) {
        depotClass.batches = batch->nextBatch;
        return batch;
    }
    return CutBatch(depotClass, ClassBytes(sizeClass));
}

struct Flusher {
    ~Flusher()
    {
        for (std::size_t c = 0; c < kClasses; ++c) {
            ThreadLists::Class& lists = t_lists.classes[c];
            if (lists.current)
                GiveBatchToDepot(c, lists.current);
            for (FreeBlock* batch = lists.full; batch;) {
                FreeBlock* const next = batch->nextBatch;
                GiveBatchToDepot(c, batch);
                batch = next;
            }
            lists = ThreadLists::Class{};
        }
        t_lists.registered = false;
        t_lists.gone = true;
    }
};

thread_local Flusher t_flusher;

// The thread's lists, registered to be handed over when the thread ends;
// null once that has happened (a block freed by a late destructor).
ThreadLists* Lists()
{
    ThreadLists& lists = t_lists;
    if (!lists.registered) [[unlikely]] {
        if (lists.gone)
            return nullptr;
        // Touching the flusher makes it live, and so destroyed at the
        // thread's end.
        static_cast<void>(&t_flusher);
        lists.registered = true;
    }
    return &lists;
}

}  // namespace

void* Allocate(std::size_t size)
{
#ifdef SOLVANE_POOL_UNDER_ASAN
    return ::operator new(size);
#else
    if (size > kMostPooledBytes)
        return ::operator new(size);
    const std::size_t sizeClass = ClassOf(size);
    ThreadLists* const lists = Lists();
    if (!lists) {
        // The thread is ending: one block of a batch, the rest back.
        FreeBlock* batch = TakeBatchFromDepot(sizeClass);
        if (batch->next) {
            batch->next->nextBatch = nullptr;
            GiveBatchToDepot(sizeClass, batch->next);
        }
        return batch;
    }
    ThreadLists::Class& mine = lists->classes[sizeClass];
    if (!mine.current) {
        if (mine.full) {
            mine.current = mine.full;
            mine.full = mine.full->nextBatch;
            --mine.fullCount;
        } else {
            mine.current = TakeBatchFromDepot(sizeClass);
        }
        // At most this many: a batch cut at a slab's end, or handed over
        // by an ending thread, holds fewer.
        mine.currentCount = kBatch;
    }
    FreeBlock* const block = mine.current;
    mine.current = block->next;
    mine.currentCount = mine.current ? mine.currentCount - 1 : 0;
    return block;
#endif
}

void Free(void* block, std::size_t size) noexcept
{
#ifdef SOLVANE_POOL_UNDER_ASAN
    ::operator delete(block);
    static_cast<void>(size);
#else
    if (!block)
        return;
    if (size > kMostPooledBytes) {
        ::operator delete(block);
        return;
    }
    const std::size_t sizeClass = ClassOf(size);
    auto* const freed = static_cast<FreeBlock*>(block);
    ThreadLists* const lists = Lists();
    if (!lists) {
        freed->next = nullptr;
        GiveBatchToDepot(sizeClass, freed);
        return;
    }
    ThreadLists::Class& mine = lists->classes[sizeClass];
    if (mine.currentCount >= kBatch) {
        // The batch in use is full: kept, or handed to the depot.
        if (mine.fullCount >= kKeptBatches) {
            GiveBatchToDepot(sizeClass, mine.current);
        } else {
            mine.current->nextBatch = mine.full;
            mine.full = mine.current;
            ++mine.fullCount;
        }
        mine.current = nullptr;
        mine.currentCount = 0;
    }
    freed->next = mine.current;
    mine.current = freed;
    ++mine.currentCount;
#endif
}

std::size_t ReservedBytes()
{
    return g_reserved.load(std::memory_order_relaxed);
}

}  // namespace SmallObjectPool
