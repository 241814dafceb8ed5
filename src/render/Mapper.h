#pragma once
// Conversion between drawing coordinates (16.16 points) and device pixels,
// the zoom of lengths, and pen width codes as drawing or pixel widths.
// The base mapper is identity zoom: one drawing unit is one pixel (the
// fixed-size sample drawings use it).

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"

class CMapper {
public:
    CMapper() = default;
    virtual ~CMapper() = default;

    // The zoom applied to a drawing length, to an integer and to a float.
    virtual void ScaleFixed(Fixed& out, Fixed length) const;
    virtual int ScaleInt(int amount) const;
    virtual void LPtoDPRect(RECT& out, const LongRect& r) const;
    virtual void LPtoDPPoint(POINT& out, const LongPoint& p) const;
    virtual int LPtoDPLength(Fixed length) const;
    virtual void DPtoLPRect(LongRect& out, const RECT& r) const;
    virtual void DPtoLPPoint(LongPoint& out, const POINT& p) const;
    virtual void DPtoLPLength(Fixed& out, int pixels) const;
    // A value in the document's base unit as drawing units.
    virtual void ValueToFixed(Fixed& out, double value) const;
    // At least 1.
    virtual int PenWidthPixels(std::int16_t widthCode) const;
    virtual void PenWidthFixed(Fixed& out, std::int16_t widthCode) const;
    virtual float ScaleFloat(float value) const;
    // The zoom applied to a drawing length, as pixels in a double: the same
    // value as ScaleFixed / 65536 where that fits 16.16, but never wrapping,
    // so that curve radii of a large shape at a high zoom stay whole.
    virtual double ScaleToPixels(Fixed length) const;

    // Convenience forms of the conversions above.
    POINT ToDevice(const LongPoint& p) const
    {
        POINT out;
        LPtoDPPoint(out, p);
        return out;
    }
    LongPoint ToDrawing(const POINT& p) const
    {
        LongPoint out;
        DPtoLPPoint(out, p);
        return out;
    }
};

// The drawing width of a pen width code: 129 is 0.24 point, 161 the 0.5-point
// hairline, 193 0.75 point, any other code its low five bits in points.
Fixed PenWidthCodeToFixed(std::int16_t widthCode);
