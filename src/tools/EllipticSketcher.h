#pragma once
// CEllipticSketcher: the ellipse tools (41029 corner to corner, 41030 from
// the centre), a box tracked as the rectangle's and drawn as the ellipse
// inscribed in it.

#include "tools/RectSketcher.h"

class CEllipticSketcher : public CRectSketcher {
public:
    // 1 corner to corner, 0 from the centre.
    explicit CEllipticSketcher(int mode)
        : CRectSketcher(mode == 1 ? kCornerToCorner : kFromCentre), m_ellipseMode(mode) {}

    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;

    int m_ellipseMode;
};
