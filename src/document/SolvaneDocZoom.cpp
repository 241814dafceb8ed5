// The zoom of a drawing: conversions between drawing coordinates and device
// pixels, zoom changes and the limit the drawing width puts on them.

#include "document/SolvaneDoc.h"
#include "kernel/ZoomedLength.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kRulerOffset = CSolvaneDoc::kRulerSize;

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

int CSolvaneDoc::DocToDeviceLength(Fixed v) const
{
    return ZoomedLength(v, m_zoomFactor, m_zoomLevel);
}

// A zoom factor of 0 means that the level alone sets the scale, 2^level. Drawing lengths carry 16
// fraction bits, so a pixel count is shifted left by 16 less the level: at level 1, 10 pixels give
// 10 << 15 = 327680, which is 5.0. Above level 16 that shift would be negative, so it turns into a
// right shift.
void CSolvaneDoc::DeviceToDocLength(Fixed& out, int pixels) const
{
    if (m_zoomFactor != 0.0)
        out = RoundPlusHalf(pixels / m_zoomFactor * 65536.0);
    else if (m_zoomLevel <= 16)
        out = shiftLeft(pixels, 16 - m_zoomLevel);
    else
        out = Fixed(pixels >> shiftAmount(m_zoomLevel - 16));
}

void CSolvaneDoc::DocToDevicePoint(POINT& out, const LongPoint& p) const
{
    // The band is added after scaling, so it keeps its width in pixels at every zoom.
    // DeviceToDocPoint must take it off before scaling for the two to agree.
    const int offset = m_rulersShown ? kRulerOffset : 0;
    out.x = offsetPixel(DocToDeviceLength(p.x), offset);
    out.y = offsetPixel(DocToDeviceLength(p.y), offset);
}

void CSolvaneDoc::DeviceToDocPoint(LongPoint& out, const POINT& p) const
{
    const int offset = m_rulersShown ? kRulerOffset : 0;
    DeviceToDocLength(out.x, offsetPixel(p.x, -offset));
    DeviceToDocLength(out.y, offsetPixel(p.y, -offset));
}

void CSolvaneDoc::DocToDeviceRect(RECT& out, const LongRect& r) const
{
    const int offset = m_rulersShown ? kRulerOffset : 0;
    out.left = offsetPixel(DocToDeviceLength(r.left), offset);
    out.top = offsetPixel(DocToDeviceLength(r.top), offset);
    out.right = offsetPixel(DocToDeviceLength(r.right), offset);
    out.bottom = offsetPixel(DocToDeviceLength(r.bottom), offset);
}

void CSolvaneDoc::DeviceToDocRect(LongRect& out, const RECT& r) const
{
    // The sign is already turned here, so the offset is added below where DeviceToDocPoint negates
    // it.
    const int offset = m_rulersShown ? -kRulerOffset : 0;
    DeviceToDocLength(out.left, offsetPixel(r.left, offset));
    DeviceToDocLength(out.top, offsetPixel(r.top, offset));
    DeviceToDocLength(out.right, offsetPixel(r.right, offset));
    DeviceToDocLength(out.bottom, offsetPixel(r.bottom, offset));
}

// Scales a fixed-point value and keeps it fixed-point: 1.5 (98304) at level 1 becomes 196608,
// which is 3.0. Negative levels shift right, which rounds down rather than to the nearest.
void CSolvaneDoc::ZoomFixed(Fixed& out, Fixed v) const
{
    if (m_zoomFactor != 0.0)
        out = RoundPlusHalf(v / 65536.0 * m_zoomFactor * 65536.0);
    else if (m_zoomLevel > 0)
        out = shiftLeft(v, m_zoomLevel);
    else if (m_zoomLevel < 0)
        out = Fixed(v >> shiftAmount(-m_zoomLevel));
    else
        out = v;
}

void CSolvaneDoc::UnzoomFixed(Fixed& out, Fixed v) const
{
    if (m_zoomFactor != 0.0)
        out = RoundPlusHalf(v / 65536.0 / m_zoomFactor * 65536.0);
    else if (m_zoomLevel > 0)
        out = Fixed(v >> shiftAmount(m_zoomLevel));
    else if (m_zoomLevel < 0)
        out = shiftLeft(v, -m_zoomLevel);
    else
        out = v;
}

int CSolvaneDoc::ZoomValue(int v) const
{
    if (m_zoomFactor != 0.0)
        return TruncateToInt(v * m_zoomFactor);
    // A shift scales a plain integer just as it does a fixed-point one, so the value goes through
    // ZoomFixed unconverted: 101 at level -1 gives 50, and -101 gives -51.
    Fixed out;
    ZoomFixed(out, v);
    return out;
}

double CSolvaneDoc::ScaleFloatByZoomLevel(float v) const
{
    // Only the level counts here, -2 giving a quarter; m_zoomFactor has no part in the result.
    return double(v) * std::ldexp(1.0, m_zoomLevel);
}

void CSolvaneDoc::GetZoomedPageSize(SIZE& out) const
{
    out.cx = ZoomValue(m_pageWidth);
    out.cy = ZoomValue(m_pageHeight);
}

void CSolvaneDoc::GetZoomedDrawingSize(SIZE& out) const
{
    // The products are taken in 64 bits and capped before they are narrowed to int, so many large
    // pages cannot wrap around.
    const std::int64_t width = std::int64_t(m_pagesAcross) * m_pageWidth;
    const std::int64_t height = std::int64_t(m_pagesDown) * m_pageHeight;
    out.cx = ZoomValue(int(std::min<std::int64_t>(width, kMaxDrawingWidth)));
    out.cy = ZoomValue(int(std::min<std::int64_t>(height, kMaxDrawingHeight)));
}

// The multiplier acts on the magnification and levelStep on the level, so the caller must pass a
// pair that belongs together: from level 0, a multiplier of 2 with a step of 1 ends at level 1
// without a factor, while 1.5 with a step of 0 ends at level 0 with factor 1.5.
void CSolvaneDoc::ZoomBy(double multiplier, int levelStep, int scrollX, int scrollY)
{
    const int oldLevel = m_zoomLevel;
    const double oldFactor = m_zoomFactor;
    double factor = (oldFactor != 0.0 ? oldFactor : std::ldexp(1.0, oldLevel)) * multiplier;
    int level = oldLevel + levelStep;
    // Powers of two are exact in a double, so an exact comparison is enough to fall back to the
    // level alone.
    if (factor == std::ldexp(1.0, level))
        factor = 0.0;
    // The level and the factor can each cross a limit without the other, so both are tested;
    // either one lands on the limit level with no factor.
    if (level > m_maxZoomLevel) {
        level = m_maxZoomLevel;
        factor = 0.0;
    } else if (factor > std::ldexp(1.0, m_maxZoomLevel)) {
        level = m_maxZoomLevel;
        factor = 0.0;
    } else if (level < kMinZoomLevel) {
        level = kMinZoomLevel;
        factor = 0.0;
    } else if (factor != 0.0 && factor < std::ldexp(1.0, kMinZoomLevel)) {
        level = kMinZoomLevel;
        factor = 0.0;
    }
    // Compared after limiting, so zooming in further at the maximum keeps the remembered previous
    // zoom and does not mark the drawing modified.
    if (level == oldLevel && factor == oldFactor)
        return;
    m_zoomLevel = level;
    m_zoomFactor = factor;
    // The old zoom and scroll are stored before the views are told, so they are in place when a
    // view handles the hint.
    m_previousZoomLevel = oldLevel;
    m_previousZoomFactor = oldFactor;
    m_previousScroll = POINT{scrollX, scrollY};
    UpdateAllViews(nullptr, kHintZoom, nullptr);
    SetModifiedFlag();
}

void CSolvaneDoc::LimitZoomToDrawingSize()
{
    const std::int64_t width = std::int64_t(m_pagesAcross) * m_pageWidth;
    // Each doubling of the width costs one level, which keeps a drawing narrower than 16384 below
    // 32768 when zoomed: a width of 2400 allows level 3, so 19200 at most. Wider drawings cannot
    // be enlarged past level 0.
    int maximum = 0;
    if (width < 1024)
        maximum = 5;
    else if (width < 2048)
        maximum = 4;
    else if (width < 4096)
        maximum = 3;
    else if (width < 8192)
        maximum = 2;
    else if (width < 16384)
        maximum = 1;
    m_maxZoomLevel = maximum;
    if (m_zoomLevel > maximum) {
        m_zoomLevel = maximum;
        m_previousZoomLevel = maximum;
        UpdateAllViews(nullptr, kHintZoom, nullptr);
    }
}

double CSolvaneDoc::GetFitFactor(const SIZE& size) const
{
    LongRect extents;
    GetExtents(extents, true);
    // Rounds the fixed-point edge to a whole unit, in 64 bits so that adding the half cannot
    // overflow, and leaves 2 units of margin. Left and top are not used, so the fit is measured
    // from the origin.
    const double right = double((std::int64_t(extents.right) + 0x8000) >> 16) + 2;
    const double bottom = double((std::int64_t(extents.bottom) + 0x8000) >> 16) + 2;
    // The smaller ratio lets both directions fit: edges of 398 and 198 in 800 x 600 give 800 / 400
    // = 2 and 600 / 200 = 3, so 2.
    return std::min(size.cy / bottom, size.cx / right);
}
