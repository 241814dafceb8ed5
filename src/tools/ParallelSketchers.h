#pragma once
// The parallel-line tools: double lines whose band takes the drawing's
// current parallel-line attributes (width, alignment, end caps, joints and
// band fill), copied when the tool is built.
//   CParallelLineSketcher (41042): a press, a drag and a release, as the
//     free line; Shift keeps it horizontal, vertical or diagonal, Alt rounds
//     its length to the grid.
//   CParallelPolySketcher (41043 open, 41044 closed): clicks, as the
//     polygon tool; the band's corners are mitred and its last placed point
//     is marked.

#include "kernel/ParallelAttr.h"
#include "tools/LineSketcher.h"
#include "tools/PolySketcher.h"

class CParallelLineSketcher : public CLineSketcher {
public:
    explicit CParallelLineSketcher(const ParallelAttr& attr) : m_attr(attr) {}

    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;
    LongPoint ConstrainPoint(const LongPoint& point) override;

    ParallelAttr m_attr;
};

class CParallelPolySketcher : public CPolySketcher {
public:
    CParallelPolySketcher(const ParallelAttr& attr, bool closed) : CPolySketcher(closed), m_attr(attr) {}

    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;

    ParallelAttr m_attr;
};
