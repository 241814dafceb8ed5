#pragma once
// The pixels a zoom makes of a drawing length, for the document's own
// conversions and for the view's mapper, which works them out inline for
// every point a paint draws.

#include "kernel/FixedMath.h"

#include <algorithm>
#include <cstdint>

// Shift amounts stay in range whatever level a file stored.
inline int ZoomShiftAmount(int s)
{
    return std::clamp(s, 0, 62);
}

// The pixels of a zoomed length in doubles, truncated and held within
// limit (not a number: 0), as TruncateToInt then the clamp give them,
// worked out inline as every point a paint draws comes here.
inline std::int64_t TruncatedWithin(double v, std::int64_t limit)
{
    if (v != v)
        return 0;
    if (v >= double(limit))
        return limit;
    if (v <= -double(limit))
        return -limit;
    return std::int64_t(v);
}

// A length at a zoom factor (0: the level alone gives the zoom) or level.
// Pixels stay within 2^30 either way, so that the ruler offset, handle sizes
// and margins added to them stay in range. A sound drawing stays far inside
// (2^20 at the deepest zoom); only damaged values reach it.
inline int ZoomedLength(Fixed v, double factor, int level)
{
    constexpr std::int64_t kLimit = std::int64_t(1) << 30;
    std::int64_t pixels;
    if (factor != 0.0)
        pixels = TruncatedWithin(v / 65536.0 * factor, kLimit);
    else if (level >= 0)
        pixels = (std::int64_t(v) + (std::int64_t(0x7FFF) >> ZoomShiftAmount(level))) >> ZoomShiftAmount(16 - level);
    else
        pixels = std::int64_t(v) >> ZoomShiftAmount(16 - level);
    return int(std::clamp(pixels, -kLimit, kLimit));
}
