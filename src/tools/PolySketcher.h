#pragma once
// CPolySketcher: the polygon and polyline tools (41036 closed, 41037 open).
// Each release places a vertex; the pointer drags the next segment. A
// double click ends the figure; a click on the first vertex (reached
// through snapping) closes it; a right press cancels. Escape does nothing:
// Backspace takes the last vertex back, and so does a release on the
// previous vertex. At most 300 vertices are placed; further clicks only
// move the last segment. The base of the parallel polygon tool.

#include "tools/Sketcher.h"

#include <array>

class CPolySketcher : public CSketcher {
public:
    static constexpr int kMaxIndex = 300;

    explicit CPolySketcher(bool closed) : m_closed(closed ? 1 : 0) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    LongPoint ConstrainPoint(const LongPoint& point) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    // Index of the moving point; points 0 .. n - 1 are placed.
    int m_n = 0;
    std::array<LongPoint, kMaxIndex + 1> m_points{};
    BYTE m_closed;
    BYTE m_deleteLast = 0;

protected:
    // Whether two points lie closer than the pick distance of the
    // document's pen width.
    bool TooClose(const LongPoint& a, const LongPoint& b) const;
};
