#pragma once
// CRefLineSketcher: a reference line drawn by the user, the axis of Mirror
// and the edge that Extend reaches to. It is drawn as a line is (press,
// drag, release, or click and click), but shown across the whole visible
// area as the infinite line it stands for. The caller reads the two points
// afterwards; a line of zero length gives nothing.

#include "tools/LineSketcher.h"

class CRefLineSketcher : public CLineSketcher {
public:
    bool Complete(CDC* dc, const LongPoint& point) override;
    void Draw(CDC* dc) override;
};
