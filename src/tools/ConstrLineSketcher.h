#pragma once
// CConstrLineSketcher: the line held to a fixed angle step (tools 41005 to
// 41009: steps of 90, 45, 30, 15 and 5 degrees). The end follows the
// pointer, turned to the nearest step; Shift draws a free line meanwhile,
// and Alt rounds the length to the grid. The new line keeps the step as
// its angle lock.

#include "tools/LineSketcher.h"

class CConstrLineSketcher : public CLineSketcher {
public:
    explicit CConstrLineSketcher(int angleStep) : m_angleStep(angleStep) {}

    bool Complete(CDC* dc, const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    // The end of a line from start toward end turned to the nearest step
    // (whole degrees): steps that are not multiples of 45 degrees keep the
    // end's x and move its y onto the stepped direction; the multiples of
    // 45 degrees go through the 45-degree constraint.
    static LongPoint ConstrainToStep(const LongPoint& start, const LongPoint& end, int angleStep);

    int m_angleStep;
};
