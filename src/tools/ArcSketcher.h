#pragma once
// CArcSketcher: the arc tools. Each is a press, a drag and a release for
// the first part, then a move and a press for the end:
//   41032 (mode 0): press at the centre, release at the start (its
//     distance is the radius, rounded to the grid unless Ctrl is held),
//     press in the direction of the end;
//   41034 (mode 1): an arc of an ellipse: press at the centre, drag to a
//     corner of the ellipse's box and release (Shift keeps the box while
//     the start direction follows the pointer), press in the direction of
//     the end;
//   41033 (mode 2): press at the start, release at a point on the arc,
//     press at the end.
// The arc runs counterclockwise until the pointer crosses the start ray
// the other way, then clockwise.

#include "tools/Sketcher.h"

#include <array>

class CArcSketcher : public CSketcher {
public:
    enum Mode : int {
        kCentreRadius = 0,
        kElliptic = 1,
        kThreePoints = 2,
    };

    explicit CArcSketcher(int mode) : m_mode(mode) {}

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
    // The corner of the ellipse's box (mode 1).
    LongPoint m_corner{0, 0};
    // 1 counterclockwise, 2 clockwise.
    int m_direction = 1;
    // The radius is rounded to the grid (Ctrl was not held).
    bool m_snapRadius = true;

private:
    // The radius of mode 0 as drawn and made: rounded to the grid when the
    // snap flag is set.
    Fixed TrackedRadius() const;
};
