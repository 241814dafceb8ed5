#pragma once
// The process-wide table of device-independent bitmaps that records refer to
// by a 32-bit handle: a pen or fill that owns its pattern bitmap keeps the
// handle in the same int32 that holds a colour or a pattern index for other
// kinds. A handle is an id into this table, never an address, and every use
// looks it up, so a stale handle or a number that did not come from Add
// finds nothing instead of touching freed memory.
//
// Handles are never taken from files: readers build the bitmap and Add it.
// The table is locked for each call; a bitmap found stays valid until its
// handle is deleted, which only the handle's owner does.

#include "platform/Dib.h"

#include <cstddef>
#include <cstdint>

// A handle of the table; the zero value names no bitmap.
enum class DibHandle : std::int32_t {};

constexpr DibHandle kNoDib{};

class BitmapTable {
public:
    // Takes the bitmap and answers a fresh handle for it.
    static DibHandle Add(Dib dib);
    // The bitmap of a live handle, or null.
    static Dib* Find(DibHandle handle);
    // Frees the bitmap; false when the handle is not live.
    static bool Delete(DibHandle handle);
    // Live bitmaps.
    static std::size_t Count();
};
