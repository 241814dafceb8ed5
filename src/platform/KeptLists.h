#pragma once
// Large lists kept for whichever thread asks next. The parts of a long
// array written or read on several threads each need lists of the part's
// size; every undo step of a large drawing makes the same parts again, and
// memory written before is taken at once, where fresh memory costs a page
// fault for every page of it. Unlike SpareVector's (one list per thread),
// these pass between threads, under one lock.

#include "platform/LargeBlock.h"
#include "platform/SpareVector.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace KeptLists {

inline std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

template <class T>
std::vector<std::vector<T>>& Kept()
{
    static std::vector<std::vector<T>> kept;
    return kept;
}

// An empty list with room for at least capacity elements: a kept one when
// it is large enough, else a new block (with an eighth to spare, so that a
// slightly larger part next time fits) asked for in large pages.
template <class T>
std::vector<T> Take(std::size_t capacity)
{
    std::vector<T> list;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        std::vector<std::vector<T>>& kept = Kept<T>();
        if (!kept.empty()) {
            list.swap(kept.back());
            kept.pop_back();
        }
    }
    list.clear();
    if (list.capacity() < capacity) {
        std::vector<T>().swap(list);
        list.reserve(capacity + capacity / 8);
        AdviseLargeBlock(list.data(), list.capacity() * sizeof(T));
    }
    return list;
}

// Keeps the list's memory when it is large and fewer than most lists of T
// are kept; the list is left empty, without memory, either way.
template <class T>
void GiveBack(std::vector<T>& list, std::size_t most) noexcept
{
    if (list.capacity() * sizeof(T) >= SpareVector::kKeptMinimumBytes) {
        try {
            const std::lock_guard<std::mutex> hold(Lock());
            std::vector<std::vector<T>>& kept = Kept<T>();
            if (kept.size() < most) {
                list.clear();
                kept.emplace_back().swap(list);
            }
        } catch (...) {
            // Not kept: freed below.
        }
    }
    std::vector<T>().swap(list);
}

} // namespace KeptLists
