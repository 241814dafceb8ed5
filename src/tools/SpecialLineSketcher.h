#pragma once
// CSpecialLineSketcher: the lines that start from another object, two
// clicks each (the click that picked the object, then the click that ends
// the line):
//   mode 0: from an anchor point (an edge's midpoint or end point, an
//           object's centre) to the pointer (tools 41011, 41012, 41013);
//   mode 3: perpendicular to a reference edge, from the edge's projection
//           of the pointer to the pointer (41010);
//   mode 5: tangent to a circle, from the tangent point to the pointer; Alt
//           takes the other tangent (41014);
//   mode 6: parallel to a reference edge: the edge moved to pass through
//           the pointer, with the pen of the object the edge belongs to
//           (41016).

#include "tools/LineSketcher.h"

#include <cstdint>

class CEdge;

class CSpecialLineSketcher : public CLineSketcher {
public:
    enum Mode : std::int16_t {
        kFromPoint = 0,
        kPerpendicular = 3,
        kTangent = 5,
        kParallel = 6,
    };

    // A line from the anchor (mode 0).
    explicit CSpecialLineSketcher(const LongPoint& anchor);
    // The mode alone; for mode 5 the caller then sets the circle's centre
    // as the anchor and its radius.
    explicit CSpecialLineSketcher(std::int16_t mode);
    // A line off the edge (modes 3 and 6); the edge stays the caller's.
    CSpecialLineSketcher(CEdge* edge, std::int16_t mode);

    void Begin(CDC* dc, const LongPoint& start) override;
    void Cancel(CDC* dc, const LongPoint& point) override;
    bool Complete(CDC* dc, const LongPoint& point) override;
    SketchEvent ClassifyEvent() override;
    void Update(const LongPoint& point) override;

    // The tangent point on the circle about centre of the radius for a
    // line from it to the point outside (the other tangent with other set);
    // false when the point is not outside the circle.
    static bool TangentPoint(const LongPoint& centre, Fixed radius, const LongPoint& point, bool other,
                             LongPoint& out);

    std::int16_t m_mode = kFromPoint;
    LongPoint m_anchor{0, 0};
    Fixed m_radius = 0;
    CEdge* m_pEdge = nullptr;   // not owned
};
