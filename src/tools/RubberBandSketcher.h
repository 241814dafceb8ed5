#pragma once
// CRubberBandSketcher: a box spanned corner to corner and shown as a dotted
// focus frame. It builds nothing itself; the text tool builds on it.

#include "tools/RectSketcher.h"

class CRubberBandSketcher : public CRectSketcher {
public:
    CRubberBandSketcher() : CRectSketcher(kCornerToCorner) {}

    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;

    // The frame last drawn, in pixels of the drawing.
    RECT m_lastRect{0, 0, 0, 0};
};
