/*
 * Each handle points to a small record that owns its bytes, so locking needs no bookkeeping;
 * allocation and freeing keep an atomic count of live records in step.
 */
#include "platform/GlobalMemory.h"

#include <atomic>
#include <memory>
#include <new>

struct GlobalBlock {
    std::unique_ptr<BYTE[]> bytes;
    std::size_t size = 0;
};

namespace {

std::atomic<std::size_t> s_liveBlocks{0};

} // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes)
{
    if (bytes > kMaxGlobalBlock)
        return nullptr;
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block)
        return nullptr;
    // A request for 0 bytes leaves the pointer null yet still returns a record, so callers tell it
    // from failure by the handle, not by GlobalLock.
    if (bytes) {
        block->bytes.reset(new (std::nothrow) BYTE[bytes]());
        if (!block->bytes) {
            delete block;
            return nullptr;
        }
    }
    block->size = bytes;
    ++s_liveBlocks;
    return block;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block) {
        delete block;
        --s_liveBlocks;
    }
    return nullptr;
}

std::size_t GlobalSize(HGLOBAL block)
{
    return block ? block->size : 0;
}

void* GlobalLock(HGLOBAL block)
{
    return block ? block->bytes.get() : nullptr;
}

BOOL GlobalUnlock(HGLOBAL)
{
    return false;
}

std::size_t GlobalBlockCount()
{
    return s_liveBlocks;
}
