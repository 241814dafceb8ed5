#pragma once
// The pixel of a drawing point as a view's mapper (CDocMapper) gives it,
// for the drawing context's conversion of every point it draws: a direct
// call that returns the pixel, without the virtual call and its result
// passed through memory.

#include "kernel/LongRect.h"
#include "kernel/ZoomedLength.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

class CDocMapper;

// What a document's zoom and rulers make of drawing coordinates.
struct DocDeviceScale {
    double factor = 0.0;
    int level = 0;
    int offset = 0;

    int Length(Fixed v) const { return ZoomedLength(v, factor, level); }

    int Pixel(Fixed v) const
    {
        return int(std::clamp<std::int64_t>(std::int64_t(Length(v)) + offset, INT32_MIN, INT32_MAX));
    }

    // Both pixels of a point in one value: the point is written (or
    // returned) whole, as its readers load it whole; written a coordinate
    // at a time, each reader would wait for the two writes to reach memory.
    POINT Point(const LongPoint& p) const
    {
        static_assert(sizeof(POINT) == sizeof(std::uint64_t));
        const std::uint64_t x = std::uint32_t(Pixel(p.x)), y = std::uint32_t(Pixel(p.y));
        const std::uint64_t both = std::endian::native == std::endian::little ? x | y << 32 : y | x << 32;
        return std::bit_cast<POINT>(both);
    }
};

POINT DocMapperDevicePoint(const CDocMapper& mapper, const LongPoint& p);

// The scale of a view's mapper as it stands, when it maps through its
// document (DocMapperDevicePoint gives the same pixels then).
bool DocMapperScale(const CDocMapper& mapper, DocDeviceScale& out);
