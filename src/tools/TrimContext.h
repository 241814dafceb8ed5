#pragma once
// CTrimContext: two crossing straight lines, their intersection and the trim
// mode, with the line-cutting step that Trim, Chamfer and Fillet share. The
// view keeps one for its life, so the chosen mode lasts as long as the view.
// Also the extending of selected lines onto a boundary line, which the
// Extend mode runs once it knows the boundary's two points.

#include "kernel/FixedMath.h"

#include <vector>

class CVQShape;

class CTrimContext {
public:
    enum Mode { kAutomatic = 0, kManual = 1, kNone = 2 };
    // Which two squared distances decide the moved end in automatic mode.
    enum Rule { kRuleFillet = 0, kRuleChamfer = 1, kRuleTrim = 2 };

    CTrimContext() = default;
    virtual ~CTrimContext() = default;

    // Exactly two unlocked objects of the plain line class whose infinite
    // lines meet: the first becomes line 1, the last line 2, and their ends
    // are handed back. On false nothing changes.
    bool SetupLines(const std::vector<CVQShape*>& selection, LongPoint& a0, LongPoint& a1, LongPoint& b0,
                    LongPoint& b1);
    // SetupLines, and the intersection within the box of one of the lines.
    bool PrepareFromSelection(const std::vector<CVQShape*>& selection);
    // Each line loses its short end at the intersection; split-off pieces
    // wait in m_pPiece1 and m_pPiece2 for the view.
    void TrimBoth();
    // Moves one end of the line to the foot of cut on it, or splits the line
    // there (the second piece is returned, the caller's to keep).
    CVQShape* TrimLine(const LongPoint& ref, const LongPoint& cut, CVQShape* line, bool extend, int rule);

    // Every selected plain unlocked line whose infinite line meets the
    // boundary through q0 and q1 and does not reach the meeting point yet
    // gets its nearer end moved onto it. The changed lines are returned.
    static std::vector<CVQShape*> ExtendLinesTo(const std::vector<CVQShape*>& selection, const LongPoint& q0,
                                                const LongPoint& q1);

    int m_mode = kAutomatic;
    CVQShape* m_pLine1 = nullptr;
    CVQShape* m_pLine2 = nullptr;
    LongPoint m_ptIntersection{0, 0};
    CVQShape* m_pPiece1 = nullptr;
    CVQShape* m_pPiece2 = nullptr;
};

// Exactly a line object: a kind derived from it (a dimension or a parallel
// line) is not.
bool IsPlainLineShape(const CVQShape* shape);
// The squared distance of two points, exact.
__int128 SquaredPointDistance(const LongPoint& a, const LongPoint& b);
// Whether p lies outside the box of a and b grown by one unit on every side.
bool OutsideGrownLineBox(const LongPoint& p, const LongPoint& a, const LongPoint& b);
