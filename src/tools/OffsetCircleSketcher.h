#pragma once
// COffsetCircleSketcher: a concentric copy of a clicked circle (41031).
// The click that picked the circle starts the tool; the pointer sets the
// new radius, rounded to the grid, and a second click makes the copy,
// which keeps the picked circle's kind and pen and has no fill.

#include "tools/Sketcher.h"

class CVQCircle;

class COffsetCircleSketcher : public CSketcher {
public:
    explicit COffsetCircleSketcher(CVQCircle* circle) : m_pCircle(circle) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    LongPoint m_centre{0, 0};
    LongPoint m_current{0, 0};
    CVQCircle* m_pCircle;   // not owned
};

// What the two concentric-copy tools take from events: the second press
// makes the copy, moves follow the pointer, Escape and a right press
// cancel, and everything else (the pick's release, other keys) is ignored.
SketchEvent ClassifyConcentricCopyEvent(const MSG& msg);
