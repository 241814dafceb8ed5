#pragma once
// CRndRectSketcher: the rounded rectangle tools, spanned corner to corner
// like a rectangle. While the box follows the pointer its corner radii are
// a quarter of its width and height: with circular corners (41023 corners
// that follow resizing, 41024 fixed ones) both become the smaller quarter,
// with elliptical corners (41025) each keeps its own.

#include "tools/RectSketcher.h"

class CRndRectSketcher : public CRectSketcher {
public:
    // The corner mode of the new object: 0 elliptical, 1 circular, 2
    // circular following the shorter side.
    explicit CRndRectSketcher(int cornerMode) : CRectSketcher(kCornerToCorner), m_cornerMode(cornerMode) {}

    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    int m_cornerMode;
    Fixed m_radiusX = 0;
    Fixed m_radiusY = 0;
};
