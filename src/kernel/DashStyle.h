#pragma once
// The dash record: the form in which a document keeps each of its 16 dash
// styles, and the built-in table that every new document starts from.

#include "platform/Win32.h"

#include <array>

struct DashStyle {
    // The number of lengths (0 for a solid style); the drawing code goes by
    // the 0xFF that ends the lengths instead.
    BYTE count = 0;
    // Up to 14 lengths in points, dash first, alternating dash and gap; every
    // byte after the last length, the 15th included, is 0xFF.
    std::array<BYTE, 15> lengths{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

    friend bool operator==(const DashStyle&, const DashStyle&) = default;
};
static_assert(sizeof(DashStyle) == 16);

constexpr int kDashStyleCount = 16;
using DashTable = std::array<DashStyle, kDashStyleCount>;

// Style 0 is solid whatever its record holds.
const DashTable& BuiltInDashTable();
