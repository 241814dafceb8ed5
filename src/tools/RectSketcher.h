#pragma once
// CRectSketcher: the rectangle tools (41017 corner to corner, 41018 from
// the centre). A press, a drag and a release span a box between the
// pressed point (the anchor) and the pointer; from the centre the anchor
// is the box's middle and the opposite corner mirrors the pointer. Shift
// makes the box a square of the shorter side. The base of the rounded
// rectangle, ellipse and rubber-band tools, which keep its begin, update
// and box.

#include "tools/Sketcher.h"

class CVQRectangle;

class CRectSketcher : public CSketcher {
public:
    enum Mode : int {
        kFromCentre = 0,
        kCornerToCorner = 1,
    };

    explicit CRectSketcher(int mode) : m_mode(mode) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;
    LongPoint ConstrainPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    int m_mode;
    LongPoint m_anchor{0, 0};
    LongPoint m_current{0, 0};

protected:
    // The box's two corners: the one the anchor gives (the anchor itself,
    // or from the centre the anchor's mirror of the pointer) and the
    // current point.
    void GetBoxCorners(LongPoint& first, LongPoint& second) const;
    // The same in pixels of the drawing.
    void GetPixelCorners(POINT& first, POINT& second) const;
    // The current point becomes the point, cut to a square while Shift is
    // held; the box's width and height.
    void TrackCorner(const LongPoint& point, Fixed& width, Fixed& height);
    // The creation protocol for a box-shaped object: the undo step, the
    // normalised box's corners as its four shape points, the document's pen
    // and fill; false, nothing changed, while anchor and pointer coincide.
    bool CreateBoxShape(CVQRectangle* (*make)(const CRectSketcher&));
};
