// The zoom of a drawing: conversions between drawing coordinates and device
// pixels, zoom changes and the limit the drawing width puts on them.

#include "document/SolvaneDoc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// The conversions are the view scale's own (ViewScale), which the views'
// mappers use as well.

int CSolvaneDoc::DocToDeviceLength(Fixed v) const
{
    return CSolvaneDoc::GetViewScale().DocToDeviceLength(v);
}

void CSolvaneDoc::DeviceToDocLength(Fixed& out, int pixels) const
{
    CSolvaneDoc::GetViewScale().DeviceToDocLength(out, pixels);
}

void CSolvaneDoc::DocToDevicePoint(POINT& out, const LongPoint& p) const
{
    CSolvaneDoc::GetViewScale().DocToDevicePoint(out, p);
}

void CSolvaneDoc::DeviceToDocPoint(LongPoint& out, const POINT& p) const
{
    CSolvaneDoc::GetViewScale().DeviceToDocPoint(out, p);
}

void CSolvaneDoc::DocToDeviceRect(RECT& out, const LongRect& r) const
{
    CSolvaneDoc::GetViewScale().DocToDeviceRect(out, r);
}

void CSolvaneDoc::DeviceToDocRect(LongRect& out, const RECT& r) const
{
    CSolvaneDoc::GetViewScale().DeviceToDocRect(out, r);
}

void CSolvaneDoc::ZoomFixed(Fixed& out, Fixed v) const
{
    CSolvaneDoc::GetViewScale().ZoomFixed(out, v);
}

void CSolvaneDoc::UnzoomFixed(Fixed& out, Fixed v) const
{
    CSolvaneDoc::GetViewScale().UnzoomFixed(out, v);
}

int CSolvaneDoc::ZoomValue(int v) const
{
    return CSolvaneDoc::GetViewScale().ZoomValue(v);
}

double CSolvaneDoc::ScaleFloatByZoomLevel(float v) const
{
    return CSolvaneDoc::GetViewScale().ScaleFloatByZoomLevel(v);
}

void CSolvaneDoc::GetZoomedPageSize(SIZE& out) const
{
    out.cx = ZoomValue(m_pageWidth);
    out.cy = ZoomValue(m_pageHeight);
}

void CSolvaneDoc::GetZoomedDrawingSize(SIZE& out) const
{
    const std::int64_t width = std::int64_t(m_pagesAcross) * m_pageWidth;
    const std::int64_t height = std::int64_t(m_pagesDown) * m_pageHeight;
    out.cx = ZoomValue(int(std::min<std::int64_t>(width, kMaxDrawingWidth)));
    out.cy = ZoomValue(int(std::min<std::int64_t>(height, kMaxDrawingHeight)));
}

void CSolvaneDoc::ZoomBy(double multiplier, int levelStep, int scrollX, int scrollY)
{
    const int oldLevel = m_zoomLevel;
    const double oldFactor = m_zoomFactor;
    double factor = (oldFactor != 0.0 ? oldFactor : std::ldexp(1.0, oldLevel)) * multiplier;
    int level = oldLevel + levelStep;
    if (factor == std::ldexp(1.0, level))
        factor = 0.0;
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
    if (level == oldLevel && factor == oldFactor)
        return;
    m_zoomLevel = level;
    m_zoomFactor = factor;
    m_previousZoomLevel = oldLevel;
    m_previousZoomFactor = oldFactor;
    m_previousScroll = POINT{scrollX, scrollY};
    UpdateAllViews(nullptr, kHintZoom, nullptr);
    SetModifiedFlag();
}

void CSolvaneDoc::LimitZoomToDrawingSize()
{
    const std::int64_t width = std::int64_t(m_pagesAcross) * m_pageWidth;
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
    const double right = double((std::int64_t(extents.right) + 0x8000) >> 16) + 2;
    const double bottom = double((std::int64_t(extents.bottom) + 0x8000) >> 16) + 2;
    return std::min(size.cy / bottom, size.cx / right);
}
