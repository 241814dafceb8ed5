#pragma once
// The memory of large vectors let go, kept for the next vector of the same
// kind on the same thread. An undo step of a large drawing lists and indexes
// millions of objects right after the lists and indexes of the same size
// went; memory written before is taken at once, while fresh memory costs a
// page fault for every page of it (slow on some machines).

#include "platform/LargeBlock.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace SpareVector {

// Below this a vector's memory is left to the allocator.
constexpr std::size_t kKeptMinimumBytes = std::size_t(64) << 10;

// The memory kept for vectors of T (with allocator A) on this thread, empty.
template <class T, class A = std::allocator<T>>
std::vector<T, A>& Kept()
{
    thread_local std::vector<T, A> kept;
    return kept;
}

// Room for at least capacity elements, those in the vector kept: the kept
// memory when it is large enough and not far larger (a small vector would
// hold it from the large one that follows), else a new block asked for in
// large pages.
template <class T, class A>
void Grow(std::vector<T, A>& v, std::size_t capacity)
{
    if (v.capacity() >= capacity)
        return;
    std::vector<T, A>& kept = Kept<T, A>();
    if (kept.capacity() >= capacity && kept.capacity() / 4 <= capacity) {
        kept.assign(v.begin(), v.end());
        v.swap(kept);
        std::vector<T, A>().swap(kept);
        return;
    }
    v.reserve(capacity);
    AdviseLargeBlock(v.data(), v.capacity() * sizeof(T));
}

// Keeps the vector's memory, emptied, for a later Grow when it is large and
// larger than the memory kept; the vector may be left with the smaller one.
template <class T, class A>
void GiveBack(std::vector<T, A>& v)
{
    std::vector<T, A>& kept = Kept<T, A>();
    if (v.capacity() * sizeof(T) >= kKeptMinimumBytes && v.capacity() > kept.capacity()) {
        v.clear();
        kept.swap(v);
    }
}

} // namespace SpareVector
