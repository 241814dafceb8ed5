#pragma once
// The tools that change how the drawing is viewed, not what it holds. The
// view applies their results to the drawing's origin and zoom.
//   COriginSketcher: dragged out of the corner where the rulers meet, two
//     dotted lines across the drawing area follow the pointer; the release
//     gives the rulers' new zero point.
//   CZoomSketcher (tool 41103): a click zooms in twice about the point; a
//     drag of more than 5 pixels spans a rectangle that the zoom fits to
//     the window, with the part of the view it will show around it.
//   CZoomInSketcher (Zoom In 4X and 2X): a box of the part of the view the
//     zoom will show follows the pointer, kept inside the drawing, until a
//     click.

#include "tools/Sketcher.h"

class COriginSketcher : public CSketcher {
public:
    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    LongPoint m_point{0, 0};
    // Where the pointer was released, in client pixels.
    POINT m_releasedAt{0, 0};
};

class CZoomSketcher : public CSketcher {
public:
    void Begin(CDC* dc, const LongPoint& start) override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    LongPoint m_anchor{0, 0};
    LongPoint m_current{0, 0};
    bool m_hasRect = false;
    // Zoom levels added to the step of one that the factor brings.
    std::int16_t m_extraSteps = 0;
    double m_factor = 1.0;
    RECT m_dragged{0, 0, 0, 0};   // drawing pixels
    RECT m_result{0, 0, 0, 0};    // the part the zoom will show, drawing pixels
};

class CZoomInSketcher : public CSketcher {
public:
    // The zoom step count: 2 for four times, 1 for twice.
    explicit CZoomInSketcher(int steps) : m_shift(steps + 1) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    LongPoint m_centre{0, 0};
    RECT m_box{0, 0, 0, 0};   // drawing pixels
    POINT m_half{0, 0};
    int m_shift;
};
