#pragma once
// The scale views draw a drawing at, as one small value: the zoom (a factor,
// or with a factor of 0 the power-of-two level alone), the pixels the ruler
// band moves the drawing by, and the drawing's units, with the conversions
// between drawing coordinates (16.16 points) and device pixels made from
// them. The document makes it from its zoom state and hands it down through
// ViewScaleSource; the views' mappers read it at every conversion, so that a
// zoom change applies to the next one.

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "platform/Win32.h"

struct ViewScale {
    // The magnification is 2^level while the factor is 0, else the factor.
    double factor = 0.0;
    int level = 0;
    // Added to every pixel of the drawing: the ruler band's size while the
    // rulers are shown, else 0.
    int offset = 0;
    // Drawing units per reference length: 72 English, 28 metric, 86
    // decimal feet.
    int resolution = 72;
    bool englishUnits = true;

    // The same scale at one pixel per point.
    ViewScale AtActualSize() const
    {
        ViewScale actual = *this;
        actual.factor = 0.0;
        actual.level = 0;
        return actual;
    }

    int DocToDeviceLength(Fixed v) const;
    void DeviceToDocLength(Fixed& out, int pixels) const;
    void DocToDevicePoint(POINT& out, const LongPoint& p) const;
    void DeviceToDocPoint(LongPoint& out, const POINT& p) const;
    void DocToDeviceRect(RECT& out, const LongRect& r) const;
    void DeviceToDocRect(LongRect& out, const RECT& r) const;
    // A 16.16 value times the magnification, and back.
    void ZoomFixed(Fixed& out, Fixed v) const;
    void UnzoomFixed(Fixed& out, Fixed v) const;
    int ZoomValue(int v) const;
    // Times 2^level; the factor is not used.
    double ScaleFloatByZoomLevel(float v) const;
    // The magnified length in pixels, unrounded (ZoomFixed in 64 bits).
    double ScaleToPixels(Fixed length) const;
    // A value typed in the drawing's units (inches or centimetres) as a
    // drawing length.
    void ValueToFixed(Fixed& out, double value) const;
};

// Where the scale of a drawing's views comes from: the drawing, whose zoom,
// rulers and units change while its views live.
class ViewScaleSource {
public:
    virtual ViewScale GetViewScale() const = 0;

protected:
    ViewScaleSource() = default;
    ViewScaleSource(const ViewScaleSource&) = default;
    ViewScaleSource& operator=(const ViewScaleSource&) = default;
    ~ViewScaleSource() = default;
};

// A scale that stays as it was made: for measuring at a scale other than
// the drawing's own (text fitted at actual size).
class FixedViewScale : public ViewScaleSource {
public:
    explicit FixedViewScale(const ViewScale& scale) : m_scale(scale) {}
    ViewScale GetViewScale() const override { return m_scale; }

private:
    ViewScale m_scale;
};
