#pragma once
// CChamferContext: cuts the corner of two straight lines. Each line is cut
// back from the intersection by its chamfer length and a new line joins the
// two cut points. The lengths and the trim mode last for the view's life.

#include "tools/TrimContext.h"

class CVQLineShape;

class CChamferContext : public CTrimContext {
public:
    CChamferContext() = default;

    // SetupLines, then the end of each line farther from the intersection
    // is kept; the intersection may lie anywhere on the infinite lines.
    bool PrepareFromSelection(const std::vector<CVQShape*>& selection);
    // Cuts the lines and returns the new chamfer line (the caller's); null
    // with message 1019 when a length reaches past the kept end, nothing
    // changed.
    CVQLineShape* MakeChamfer();
    // The point at the length from one point towards another.
    static void PointAlong(Fixed length, const LongPoint& from, const LongPoint& towards, LongPoint& out);

    // The lengths the setup dialog accepts: more than 0, at most this.
    static constexpr Fixed kMaxLength = 0x7FFF0000;

    Fixed m_length1 = 0x120000;
    Fixed m_length2 = 0x120000;
    LongPoint m_ptKeep1{0, 0};
    LongPoint m_ptKeep2{0, 0};
};
