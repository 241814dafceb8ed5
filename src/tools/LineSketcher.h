#pragma once
// CLineSketcher: the free line (tool 41004). A press, a drag and a release
// draw a line from the pressed point to the released one; with the
// ClickToStartPoly preference a click without dragging starts the line and
// a second click ends it. While the line follows the pointer, the angle
// snap of the drawing applies (Shift turns it off, or with no angle snap
// forces 45-degree steps) and Alt rounds the length to the grid. The base
// of the other straight-line tools, which reuse its begin, classification
// and update.

#include "tools/Sketcher.h"

class CLineSketcher : public CSketcher {
public:
    CLineSketcher() = default;

    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    LongPoint m_start{0, 0};
    LongPoint m_end{0, 0};

protected:
    // The size read-out of a line from start to end: its length and its
    // direction.
    void ShowLineSize();
    // The creation protocol for a line from start to end with the angle
    // lock and the document's pen; false, nothing changed, when the two
    // ends coincide.
    bool CreateLine(std::int32_t angleLock);
    // While Alt is held, the end moved along the line so that its length is
    // a whole number of grid steps.
    void SnapLengthWhileAlt();
};
