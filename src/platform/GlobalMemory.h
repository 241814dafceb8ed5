#pragma once
// Movable global memory blocks: the heap blocks in which the program keeps
// packed bitmaps (a pattern of the document's table, a bitmap on its way to
// or from the clipboard). A block is named by a handle and freed explicitly
// by whoever owns it; its contents are reached through GlobalLock.

#include "platform/Win32.h"

#include <cstddef>

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// The largest block handed out; larger requests fail like an exhausted heap.
constexpr std::size_t kMaxGlobalBlock = std::size_t(1) << 30;

// A new block of that many bytes (zero-filled whatever the flags), or null
// when it cannot be had. A block of 0 bytes is a valid, empty block.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// Frees the block; null in, null out. Returns null.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes; 0 for null.
std::size_t GlobalSize(HGLOBAL block);
// The block's bytes (null for null or an empty block). Blocks never move
// here, so the lock is only kept for the shape of the calls.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);

// Blocks allocated and not yet freed, for leak checks.
std::size_t GlobalBlockCount();
