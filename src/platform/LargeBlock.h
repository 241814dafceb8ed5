#pragma once
// Large blocks of memory written at once (the archive bytes of a large
// drawing kept for undo, say) pay for every page the first time it is
// touched. Asking for large pages makes that one fault per two megabytes
// instead of one per four kilobytes; where the system has none to give, the
// block is used as it is.

#include <cstddef>

// Blocks smaller than this are left alone: their pages cost little.
constexpr std::size_t kLargeBlockBytes = std::size_t(8) << 20;

// Advises that the pages of the block be large ones. Call it before the
// block is first written; it changes nothing of what the block holds.
void AdviseLargeBlock(void* data, std::size_t bytes);
