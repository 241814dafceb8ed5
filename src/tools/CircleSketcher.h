#pragma once
// CCircleSketcher: the circle tools. By a diameter (41026: press at one
// end, release at the other), by centre and radius (41027: press at the
// centre, release on the circle), or through three points (41028: press
// at the first, drag to the second and release, move, press at the third).
// Shift keeps the tracked point at a multiple of 45 degrees from the last
// point given.

#include "tools/Sketcher.h"

#include <array>

class CCircleSketcher : public CSketcher {
public:
    enum Mode : int {
        kDiameter = 0,
        kCentreRadius = 1,
        kThreePoints = 2,
    };

    explicit CCircleSketcher(int mode) : m_mode(mode) {}

    void Begin(CDC* dc, const LongPoint& start) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Draw(CDC* dc) override;
    LongPoint ConstrainPoint(const LongPoint& point) override;
    void AddPoint(const LongPoint& point) override;
    void Update(const LongPoint& point) override;

    int m_mode;
    // The points given; the one being tracked is m_points[m_count + 1].
    int m_count = 0;
    std::array<LongPoint, 3> m_points{};
};
