#include "render/DocMapper.h"

#include "document/SolvaneDoc.h"
#include "render/DrawingPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    m_pDoc->DocToDeviceRect(out, r);
}

void CDocMapper::LPtoDPPoint(POINT& out, const LongPoint& p) const
{
    if (!m_pDoc)
        return CMapper::LPtoDPPoint(out, p);
    m_pDoc->DocToDevicePoint(out, p);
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

double CDocMapper::ScaleToPixels(Fixed length) const
{
    if (!m_pDoc)
        return CMapper::ScaleToPixels(length);
    // The document's zoom (ZoomFixed) computed in 64 bits.
    if (m_pDoc->m_zoomFactor != 0.0)
        return std::trunc(length / 65536.0 * m_pDoc->m_zoomFactor * 65536.0 + 0.5) / 65536.0;
    std::int64_t zoomed = length;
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
    const auto pixels = std::int16_t(w >> 16);
    return pixels == 0 ? 1 : pixels;
}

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

float CDocMapper::ScaleFloat(float value) const
{
    if (!m_pDoc || !GetZoomLineWeights())
        return value;
    return float(m_pDoc->ScaleFloatByZoomLevel(value));
}
