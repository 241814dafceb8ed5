// The conversions of a view scale between drawing coordinates and device
// pixels.

#include "kernel/ViewScale.h"
#include "kernel/ZoomedLength.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

int shiftAmount(int s)
{
    return ZoomShiftAmount(s);
}

// Left shifts wrap at 32 bits, as the model's integers do.
Fixed shiftLeft(std::int64_t v, int s)
{
    return Fixed(std::uint32_t(std::uint64_t(v) << shiftAmount(s)));
}

// A pixel moved by the ruler band, held at the integer limits for the
// pixels of a zoom no view shows.
int offsetPixel(int v, int offset)
{
    return int(std::clamp<std::int64_t>(std::int64_t(v) + offset, INT32_MIN, INT32_MAX));
}

} // namespace

int ViewScale::DocToDeviceLength(Fixed v) const
{
    // By level, 1.5 points (98304) at level 0 gives (98304 + 32767) >> 16 = 1, an exact half going
    // down; at level 1 it gives (98304 + 16383) >> 15 = 3.
    return ZoomedLength(v, factor, level);
}

void ViewScale::DeviceToDocLength(Fixed& out, int pixels) const
{
    // Without a factor a pixel is 2^(16 - level) units: 3 pixels at level 1 give 3 << 15 = 98304,
    // or 1.5 points. Past level 16 a pixel is less than one unit, so the shift turns right and
    // drops the remainder.
    if (factor != 0.0)
        out = RoundPlusHalf(pixels / factor * 65536.0);
    else if (level <= 16)
        out = shiftLeft(pixels, 16 - level);
    else
        out = Fixed(pixels >> shiftAmount(level - 16));
}

void ViewScale::DocToDevicePoint(POINT& out, const LongPoint& p) const
{
    out.x = offsetPixel(DocToDeviceLength(p.x), offset);
    out.y = offsetPixel(DocToDeviceLength(p.y), offset);
}

void ViewScale::DeviceToDocPoint(LongPoint& out, const POINT& p) const
{
    // The band comes off before the zoom is undone, because it was added after zooming: it is in
    // pixels and is not magnified.
    DeviceToDocLength(out.x, offsetPixel(p.x, -offset));
    DeviceToDocLength(out.y, offsetPixel(p.y, -offset));
}

void ViewScale::DocToDeviceRect(RECT& out, const LongRect& r) const
{
    out.left = offsetPixel(DocToDeviceLength(r.left), offset);
    out.top = offsetPixel(DocToDeviceLength(r.top), offset);
    out.right = offsetPixel(DocToDeviceLength(r.right), offset);
    out.bottom = offsetPixel(DocToDeviceLength(r.bottom), offset);
}

void ViewScale::DeviceToDocRect(LongRect& out, const RECT& r) const
{
    DeviceToDocLength(out.left, offsetPixel(r.left, -offset));
    DeviceToDocLength(out.top, offsetPixel(r.top, -offset));
    DeviceToDocLength(out.right, offsetPixel(r.right, -offset));
    DeviceToDocLength(out.bottom, offsetPixel(r.bottom, -offset));
}

void ViewScale::ZoomFixed(Fixed& out, Fixed v) const
{
    if (factor != 0.0)
        out = RoundPlusHalf(v / 65536.0 * factor * 65536.0);
    else if (level > 0)
        out = shiftLeft(v, level);
    else if (level < 0)
        out = Fixed(v >> shiftAmount(-level));
    else
        out = v;
}

// Not an exact inverse: at level -1, ZoomFixed makes 3 into 1, and this gives back 2.
void ViewScale::UnzoomFixed(Fixed& out, Fixed v) const
{
    if (factor != 0.0)
        out = RoundPlusHalf(v / 65536.0 / factor * 65536.0);
    else if (level > 0)
        out = Fixed(v >> shiftAmount(level));
    else if (level < 0)
        out = shiftLeft(v, -level);
    else
        out = v;
}

int ViewScale::ZoomValue(int v) const
{
    // A factor cuts the fraction toward zero, but a negative level rounds down: -5 gives -2 at a
    // factor of 0.5 and -3 at level -1.
    if (factor != 0.0)
        return TruncateToInt(v * factor);
    Fixed out;
    ZoomFixed(out, v);
    return out;
}

double ViewScale::ScaleFloatByZoomLevel(float v) const
{
    return double(v) * std::ldexp(1.0, level);
}

double ViewScale::ScaleToPixels(Fixed length) const
{
    if (factor != 0.0)
        return std::trunc(length / 65536.0 * factor * 65536.0 + 0.5) / 65536.0;
    std::int64_t zoomed = length;
    // Shifted by at most 31 places, a 32-bit length still fits in 64 bits, so one that ZoomFixed
    // would wrap keeps its sign and size here.
    const int clamped = std::clamp(level, -31, 31);
    if (clamped > 0)
        zoomed = std::int64_t(std::uint64_t(zoomed) << clamped);
    else if (clamped < 0)
        zoomed >>= -clamped;
    return double(zoomed) / 65536.0;
}

void ViewScale::ValueToFixed(Fixed& out, double value) const
{
    // 3277/32768 is just over a tenth: 10 at resolution 28 gives about 28.002 units, while 1.5 at
    // the English 72 gives 108.
    double units = value * resolution;
    if (!englishUnits)
        units *= 3277.0 / 32768.0;
    out = RoundPlusHalf(units * 65536.0);
}
