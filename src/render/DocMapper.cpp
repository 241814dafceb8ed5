/*
 * Converts between drawing coordinates and device pixels with the document's zoom, rulers and
 * units, and falls back to the base mapper while no document is set. Points and rectangles going
 * to the device take a scale built from the document on the spot, so they follow its present
 * state; most other conversions are handed to the document. Pen widths and float scaling also
 * depend on the line weight preference.
 */
#include "render/DocMapper.h"
#include "render/DocMapperPoints.h"

#include "document/SolvaneDoc.h"
#include "kernel/ZoomedLength.h"
#include "render/DrawingPreferences.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// The document's own point and rectangle conversions, worked out here
// without their chain of calls: every point a paint draws passes through
// them. Lengths are the document's own (ZoomedLength), and the pixels its
// pixels (the tests compare them).

struct DeviceScale : DocDeviceScale {
    // The ruler size becomes an offset on both axes, and is 0 while the rulers are hidden.
    explicit DeviceScale(const CSolvaneDoc& doc)
        : DocDeviceScale{doc.m_zoomFactor, doc.m_zoomLevel, doc.m_rulersShown ? CSolvaneDoc::kRulerSize : 0}
    {
    }
};

} // namespace

void CDocMapper::ScaleFixed(Fixed& out, Fixed length) const
{
    if (!m_pDoc)
        return CMapper::ScaleFixed(out, length);
    m_pDoc->ZoomFixed(out, length);
}

int CDocMapper::ScaleInt(int amount) const
{
    if (!m_pDoc)
        return CMapper::ScaleInt(amount);
    return m_pDoc->ZoomValue(amount);
}

void CDocMapper::LPtoDPRect(RECT& out, const LongRect& r) const
{
    if (!m_pDoc)
        return CMapper::LPtoDPRect(out, r);
    const DeviceScale scale(*m_pDoc);
    out.left = scale.Pixel(r.left);
    out.top = scale.Pixel(r.top);
    out.right = scale.Pixel(r.right);
    out.bottom = scale.Pixel(r.bottom);
}

void CDocMapper::LPtoDPPoint(POINT& out, const LongPoint& p) const
{
    if (!m_pDoc)
        return CMapper::LPtoDPPoint(out, p);
    out = DeviceScale(*m_pDoc).Point(p);
}

POINT DocMapperDevicePoint(const CDocMapper& mapper, const LongPoint& p)
{
    if (const CSolvaneDoc* doc = mapper.GetDocument())
        return DeviceScale(*doc).Point(p);
    POINT out;
    mapper.CMapper::LPtoDPPoint(out, p);
    return out;
}

// Hands out a copy, so a caller that keeps it must fetch it again after the zoom or the rulers
// change. Without a document it returns false and leaves the output untouched.
bool DocMapperScale(const CDocMapper& mapper, DocDeviceScale& out)
{
    const CSolvaneDoc* doc = mapper.GetDocument();
    if (!doc)
        return false;
    out = DeviceScale(*doc);
    return true;
}

int CDocMapper::LPtoDPLength(Fixed length) const
{
    if (!m_pDoc)
        return CMapper::LPtoDPLength(length);
    return m_pDoc->DocToDeviceLength(length);
}

void CDocMapper::DPtoLPRect(LongRect& out, const RECT& r) const
{
    if (!m_pDoc)
        return CMapper::DPtoLPRect(out, r);
    m_pDoc->DeviceToDocRect(out, r);
}

void CDocMapper::DPtoLPPoint(LongPoint& out, const POINT& p) const
{
    if (!m_pDoc)
        return CMapper::DPtoLPPoint(out, p);
    m_pDoc->DeviceToDocPoint(out, p);
}

void CDocMapper::DPtoLPLength(Fixed& out, int pixels) const
{
    if (!m_pDoc)
        return CMapper::DPtoLPLength(out, pixels);
    m_pDoc->DeviceToDocLength(out, pixels);
}

// Keeps the fraction of a pixel, and as a double the result can pass the range of Fixed. A length
// of 1.5 gives 3.0 at level 1 and 0.75 at level -1. A factor other than 0 takes precedence over
// the level.
double CDocMapper::ScaleToPixels(Fixed length) const
{
    if (!m_pDoc)
        return CMapper::ScaleToPixels(length);
    // The document's zoom (ZoomFixed) computed in 64 bits.
    if (m_pDoc->m_zoomFactor != 0.0)
        return std::trunc(length / 65536.0 * m_pDoc->m_zoomFactor * 65536.0 + 0.5) / 65536.0;
    std::int64_t zoomed = length;
    // Within 31 either way the shift is defined, and a 32-bit length shifted left still fits 64
    // bits.
    const int level = std::clamp(m_pDoc->m_zoomLevel, -31, 31);
    if (level > 0)
        zoomed = std::int64_t(std::uint64_t(zoomed) << level);
    else if (level < 0)
        zoomed >>= -level;
    return double(zoomed) / 65536.0;
}

void CDocMapper::ValueToFixed(Fixed& out, double value) const
{
    if (!m_pDoc)
        return CMapper::ValueToFixed(out, value);
    double units = value * m_pDoc->m_resolution;
    // This ratio is close to a tenth: at a resolution of 100, the value 5 gives 500 units in
    // English units and about 50 otherwise.
    if (!m_pDoc->m_englishUnits)
        units *= 3277.0 / 32768.0;
    out = RoundPlusHalf(units * 65536.0);
}

int CDocMapper::PenWidthPixels(std::int16_t widthCode) const
{
    if (!m_pDoc)
        return CMapper::PenWidthPixels(widthCode);
    Fixed w = PenWidthCodeToFixed(widthCode);
    if (GetZoomLineWeights())
        ScaleFixed(w, w);
    // The fraction is cut off, so 1.75 draws 1 pixel wide; a width below one pixel would become 0
    // and is raised to 1.
    const auto pixels = std::int16_t(w >> 16);
    return pixels == 0 ? 1 : pixels;
}

// Gives the width in drawing units, which the zoom still enlarges later. While line weights follow
// the zoom it therefore passes unscaled; otherwise, at a zoom of 4, a width of 2 becomes 0.5 and
// comes back as 2 pixels.
void CDocMapper::PenWidthFixed(Fixed& out, std::int16_t widthCode) const
{
    const Fixed w = PenWidthCodeToFixed(widthCode);
    if (!m_pDoc || GetZoomLineWeights()) {
        out = w;
        return;
    }
    // Divided by the zoom, so that the pen keeps its nominal pixel width.
    m_pDoc->UnzoomFixed(out, w);
}

// Follows the same preference as the pen widths, so the two scale or stay fixed together.
float CDocMapper::ScaleFloat(float value) const
{
    if (!m_pDoc || !GetZoomLineWeights())
        return value;
    return float(m_pDoc->ScaleFloatByZoomLevel(value));
}
