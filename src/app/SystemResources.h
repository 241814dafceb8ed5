#pragma once
// The check that the system can take another document, run at start-up and
// before every new drawing or symbol library: a message and false when
// resources or memory are low.

#include <cstdint>

// Shows "System resources are low..." or "System memory is low..." and
// answers false when the system is short; true otherwise.
bool CheckSystemResources();

// The free share of the old 16-bit system heaps, in percent. No system
// this program runs on has them: always 99.
int GetFreeSystemResourcesPercent();

// Available and total memory in bytes (the memory the kernel says can be
// had without swapping); false when it cannot be read.
bool ReadMemoryStatus(std::uint64_t& available, std::uint64_t& total);

// Enough memory: the available share, rounded to whole percent, above 9,
// and more than 4,194,303 bytes available.
bool IsMemorySufficient(std::uint64_t available, std::uint64_t total);
