#pragma once
// COffsetArcSketcher: a concentric copy of a clicked circular arc (41035).
// The click that picked the arc starts the tool; the pointer's distance
// from the centre, rounded to the grid, is the new radius, and a second
// click makes the copy: the same kind, direction and pen, every point at
// its old direction from the centre, no fill.

#include "tools/Sketcher.h"

#include <array>

class CVQArcShape;

class COffsetArcSketcher : public CSketcher {
public:
    explicit COffsetArcSketcher(CVQArcShape* arc) : m_pArc(arc) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    LongPoint m_centre{0, 0};
    Fixed m_radius = 0;
    std::array<LongPoint, 3> m_points{};
    CVQArcShape* m_pArc;   // not owned
};
