#pragma once
// CRefPointSketcher: a single point picked by the user, the pivot of Rotate
// Options and the centre of circular duplication. A dotted dial with a
// cross follows the pointer from the press; the next left press picks the
// point, Esc or the right button gives up.

#include "tools/Sketcher.h"

class CRefPointSketcher : public CSketcher {
public:
    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    void Update(const LongPoint& point) override;

    LongPoint m_point{0, 0};
};
