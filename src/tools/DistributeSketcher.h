#pragma once
// CDistributeSketcher: Distribute On Line. The user draws a line as with the
// line tool; the selected objects are then spread evenly along it in the
// order of the selection, the first on the line's start and the last on its
// end, each by the centre of its extents or, with useDatum, by its datum.
// Dimension texts and dimensions tied by a link of the active layer stay
// where they are: they follow their objects. While the line is drawn, the
// target place of each object shows as a dotted rectangle.

#include "tools/LineSketcher.h"

#include <vector>

class CVQShape;

class CDistributeSketcher : public CLineSketcher {
public:
    // shapes: the view's selection (not owned), with the locked objects
    // already dropped.
    CDistributeSketcher(const std::vector<CVQShape*>& shapes, bool useDatum);

    // The line's begin; the objects to move are picked here, where the
    // view's links are at hand, once for the whole drag.
    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;

    // The step between the reference points of neighbouring objects; zero
    // with fewer than two objects to move.
    void GetStep(double& dx, double& dy) const;
    // The move that puts the reference point r of the i-th moved object on
    // start + trunc(i x step).
    LongPoint OffsetFor(int i, const LongPoint& r, double dx, double dy) const;
    LongPoint ReferencePoint(const CVQShape& shape) const;

    const std::vector<CVQShape*>* m_pShapes;
    BYTE m_bUseDatum;
    int m_nGaps = 0;

private:
    std::vector<CVQShape*> m_moved;
};
