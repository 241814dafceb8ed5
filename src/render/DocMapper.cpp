#include "render/DocMapper.h"
#include "render/DocMapperPoints.h"

#include "kernel/ViewScale.h"
#include "render/DrawingPreferences.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// The point and rectangle conversions of the view scale, worked out here
// without their chain of calls: every point a paint draws passes through
// them. Lengths are the scale's own (ZoomedLength), and the pixels its
// pixels (the tests compare them).
DocDeviceScale DeviceScale(const ViewScale& scale)
{
    return DocDeviceScale{scale.factor, scale.level, scale.offset};
}

} // namespace

void CDocMapper::ScaleFixed(Fixed& out, Fixed length) const
{
    if (!m_pSource)
        return CMapper::ScaleFixed(out, length);
    m_pSource->GetViewScale().ZoomFixed(out, length);
}

int CDocMapper::ScaleInt(int amount) const
{
    if (!m_pSource)
        return CMapper::ScaleInt(amount);
    return m_pSource->GetViewScale().ZoomValue(amount);
}

void CDocMapper::LPtoDPRect(RECT& out, const LongRect& r) const
{
    if (!m_pSource)
        return CMapper::LPtoDPRect(out, r);
    const DocDeviceScale scale = DeviceScale(m_pSource->GetViewScale());
    out.left = scale.Pixel(r.left);
    out.top = scale.Pixel(r.top);
    out.right = scale.Pixel(r.right);
    out.bottom = scale.Pixel(r.bottom);
}

void CDocMapper::LPtoDPPoint(POINT& out, const LongPoint& p) const
{
    if (!m_pSource)
        return CMapper::LPtoDPPoint(out, p);
    out = DeviceScale(m_pSource->GetViewScale()).Point(p);
}

POINT DocMapperDevicePoint(const CDocMapper& mapper, const LongPoint& p)
{
    if (const ViewScaleSource* source = mapper.GetScaleSource())
        return DeviceScale(source->GetViewScale()).Point(p);
    POINT out;
    mapper.CMapper::LPtoDPPoint(out, p);
    return out;
}

bool DocMapperScale(const CDocMapper& mapper, DocDeviceScale& out)
{
    const ViewScaleSource* source = mapper.GetScaleSource();
    if (!source)
        return false;
    out = DeviceScale(source->GetViewScale());
    return true;
}

int CDocMapper::LPtoDPLength(Fixed length) const
{
    if (!m_pSource)
        return CMapper::LPtoDPLength(length);
    return m_pSource->GetViewScale().DocToDeviceLength(length);
}

void CDocMapper::DPtoLPRect(LongRect& out, const RECT& r) const
{
    if (!m_pSource)
        return CMapper::DPtoLPRect(out, r);
    m_pSource->GetViewScale().DeviceToDocRect(out, r);
}

void CDocMapper::DPtoLPPoint(LongPoint& out, const POINT& p) const
{
    if (!m_pSource)
        return CMapper::DPtoLPPoint(out, p);
    m_pSource->GetViewScale().DeviceToDocPoint(out, p);
}

void CDocMapper::DPtoLPLength(Fixed& out, int pixels) const
{
    if (!m_pSource)
        return CMapper::DPtoLPLength(out, pixels);
    m_pSource->GetViewScale().DeviceToDocLength(out, pixels);
}

double CDocMapper::ScaleToPixels(Fixed length) const
{
    if (!m_pSource)
        return CMapper::ScaleToPixels(length);
    return m_pSource->GetViewScale().ScaleToPixels(length);
}

void CDocMapper::ValueToFixed(Fixed& out, double value) const
{
    if (!m_pSource)
        return CMapper::ValueToFixed(out, value);
    m_pSource->GetViewScale().ValueToFixed(out, value);
}

int CDocMapper::PenWidthPixels(std::int16_t widthCode) const
{
    if (!m_pSource)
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
    if (!m_pSource || GetZoomLineWeights()) {
        out = w;
        return;
    }
    // Divided by the zoom, so that the pen keeps its nominal pixel width.
    m_pSource->GetViewScale().UnzoomFixed(out, w);
}

float CDocMapper::ScaleFloat(float value) const
{
    if (!m_pSource || !GetZoomLineWeights())
        return value;
    return float(m_pSource->GetViewScale().ScaleFloatByZoomLevel(value));
}
