#pragma once
// Memory for small objects made and freed by the million: a drawing's
// shapes, all of them freed and made again when a large drawing is opened
// or an undo step rebuilds it. Blocks are handed out from free lists of
// their size, each thread keeping its own, so that taking and giving back a
// block costs a few instructions and no lock; the lists pass between
// threads in batches. Memory once taken serves later objects of its size
// and is not given back to the system.
//
// Under the address sanitizer every block is the system's own, so that a
// freed object used again is still reported.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLVANE_POOL_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(SOLVANE_POOL_UNDER_ASAN)
#define SOLVANE_POOL_UNDER_ASAN 1
#endif

namespace SmallObjectPool {

// Whether blocks come from the pool at all (not under the address sanitizer).
#ifdef SOLVANE_POOL_UNDER_ASAN
inline constexpr bool kPooling = false;
#else
inline constexpr bool kPooling = true;
#endif

// Blocks of at most this many bytes come from the pool; larger ones from
// the system.
constexpr std::size_t kMostPooledBytes = 256;

// A block of at least size bytes, aligned as operator new aligns. Throws
// std::bad_alloc when no memory is to be had.
void* Allocate(std::size_t size);
// Gives back a block Allocate returned for the same size. Any thread may
// give back a block, whichever thread took it.
void Free(void* block, std::size_t size) noexcept;

// The bytes of memory the pool has taken from the system so far.
std::size_t ReservedBytes();

}  // namespace SmallObjectPool
