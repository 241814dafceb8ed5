/*
 * Maps between drawing units and pixels by one magnification and an origin. Points have the origin
 * subtracted before scaling and added back after dividing, while lengths use the factor alone.
 * Rectangles go corner by corner through the point mapping, so they agree with points mapped
 * singly.
 */
#include "render/FactorMapper.h"

#include <cmath>

void CFactorMapper::ScaleFixed(Fixed& out, Fixed length) const
{
    out = RoundPlusHalf(length / 65536.0 * m_factor * 65536.0);
}

double CFactorMapper::ScaleToPixels(Fixed length) const
{
    // Rounds to whole 65536ths of a pixel but stays in double: length 1 at factor 1.5 gives 2 /
    // 65536.
    return std::trunc(length / 65536.0 * m_factor * 65536.0 + 0.5) / 65536.0;
}

int CFactorMapper::ScaleInt(int amount) const
{
    return TruncateToInt(amount * m_factor);
}

void CFactorMapper::LPtoDPRect(RECT& out, const LongRect& r) const
{
    POINT rightBottom, leftTop;
    LPtoDPPoint(rightBottom, LongPoint{r.right, r.bottom});
    LPtoDPPoint(leftTop, LongPoint{r.left, r.top});
    out = RECT{leftTop.x, leftTop.y, rightBottom.x, rightBottom.y};
}

void CFactorMapper::LPtoDPPoint(POINT& out, const LongPoint& p) const
{
    const LongPoint d = p - m_origin;
    out.x = LPtoDPLength(d.x);
    out.y = LPtoDPLength(d.y);
}

int CFactorMapper::LPtoDPLength(Fixed length) const
{
    return TruncateToInt(length / 65536.0 * m_factor);
}

void CFactorMapper::DPtoLPRect(LongRect& out, const RECT& r) const
{
    LongPoint leftTop, rightBottom;
    DPtoLPPoint(leftTop, POINT{r.left, r.top});
    DPtoLPPoint(rightBottom, POINT{r.right, r.bottom});
    out = LongRect{leftTop.x, leftTop.y, rightBottom.x, rightBottom.y};
}

void CFactorMapper::DPtoLPPoint(LongPoint& out, const POINT& p) const
{
    Fixed x, y;
    DPtoLPLength(x, p.x);
    DPtoLPLength(y, p.y);
    out = LongPoint{x, y} + m_origin;
}

void CFactorMapper::DPtoLPLength(Fixed& out, int pixels) const
{
    // The factor must not be zero here. At factor 2, 3 pixels give 98304, which is 1.5 points.
    out = TruncateToInt(pixels * 65536.0 / m_factor);
}
