/*
 * Supplies the identity-zoom conversions and the pen width rules that derived mappers can inherit.
 * Lengths and points change only between 16.16 and whole pixels. A pen width goes from its code to
 * drawing units and then through the virtual ScaleFixed, so overriding the zoom also changes the
 * pixel width of pens.
 */
#include "render/Mapper.h"

Fixed PenWidthCodeToFixed(std::int16_t widthCode)
{
    // These three codes all have 1 in their low five bits, so without their own cases they would
    // come out as one point.
    switch (widthCode) {
    case 129: return MulDiv(24, 0x10000, 100);
    case 161: return 0x8000;
    case 193: return 0xC000;
    default: return IntToFixed(widthCode & 0x1F);
    }
}

void CMapper::ScaleFixed(Fixed& out, Fixed length) const
{
    out = length;
}

int CMapper::ScaleInt(int amount) const
{
    return amount;
}

void CMapper::LPtoDPRect(RECT& out, const LongRect& r) const
{
    out.left = FixedToWholeUnits(r.left);
    out.top = FixedToWholeUnits(r.top);
    out.right = FixedToWholeUnits(r.right);
    out.bottom = FixedToWholeUnits(r.bottom);
}

void CMapper::LPtoDPPoint(POINT& out, const LongPoint& p) const
{
    out.x = FixedToWholeUnits(p.x);
    out.y = FixedToWholeUnits(p.y);
}

int CMapper::LPtoDPLength(Fixed length) const
{
    return FixedToWholeUnits(length);
}

void CMapper::DPtoLPRect(LongRect& out, const RECT& r) const
{
    out.left = IntToFixed(r.left);
    out.top = IntToFixed(r.top);
    out.right = IntToFixed(r.right);
    out.bottom = IntToFixed(r.bottom);
}

void CMapper::DPtoLPPoint(LongPoint& out, const POINT& p) const
{
    out.x = IntToFixed(p.x);
    out.y = IntToFixed(p.y);
}

void CMapper::DPtoLPLength(Fixed& out, int pixels) const
{
    out = IntToFixed(pixels);
}

void CMapper::ValueToFixed(Fixed& out, double value) const
{
    out = RoundPlusHalf(value * 65536.0);
}

int CMapper::PenWidthPixels(std::int16_t widthCode) const
{
    Fixed w;
    PenWidthFixed(w, widthCode);
    ScaleFixed(w, w);
    // The fraction is dropped, not rounded: 0.75 point at a zoom of 2 is 1.5 and gives 1 pixel,
    // and unzoomed it gives 0, which is raised to 1.
    const auto pixels = std::int16_t(w >> 16);
    return pixels == 0 ? 1 : pixels;
}

void CMapper::PenWidthFixed(Fixed& out, std::int16_t widthCode) const
{
    out = PenWidthCodeToFixed(widthCode);
}

float CMapper::ScaleFloat(float value) const
{
    return value;
}

double CMapper::ScaleToPixels(Fixed length) const
{
    return length / 65536.0;
}
