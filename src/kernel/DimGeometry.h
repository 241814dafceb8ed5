#pragma once
// The derived geometry that every measuring dimension keeps: the points its
// defining points give, in drawing coordinates, recomputed whenever they
// move and read by drawing, hit testing, extents and export. The kinds add
// their own points at the end.

#include "kernel/FixedMath.h"

#include <cstdint>

struct DimFormat;
struct DimStandard;

struct DimGeometry {
    // The owning dimension's own standard and format (not owned, never stored).
    const DimStandard* m_pStandard = nullptr;
    const DimFormat* m_pFormat = nullptr;
    LongPoint m_p0;             // the first defining point
    LongPoint m_location;       // where the user placed the dimension line or text
    LongPoint m_dimStart;       // the dimension line's start (the start mark)
    LongPoint m_dimEnd;         // its end (the end mark)
    // The end of the dimension line's extension towards text placed outside
    // (the leader's first point); the dimension line's end when there is none.
    LongPoint m_extensionEnd;
    // The end of the horizontal leader (its second point), or the text's
    // reference point.
    LongPoint m_leaderEnd;
    LongPoint m_textAnchor;
    std::int16_t m_textAlign = 0;
    Fixed m_textAngle = 0;
};

// Linear dimensions: the second measured point and the two witness lines.
struct LineDimGeometry : DimGeometry {
    LongPoint m_anchor2;
    LongPoint m_witness1Start;
    LongPoint m_witness1End;
    LongPoint m_witness2Start;
    LongPoint m_witness2End;
};

// Radial and diameter dimensions: the measured radius.
struct RadialDimGeometry : DimGeometry {
    Fixed m_radius = 0;
};

// Angular dimensions: the second line's point, the vertex (the arc's
// centre), the witness lines and the arc's turning sense from the start to
// the end (1 counterclockwise, 2 clockwise). The leader point is
// m_extensionEnd.
struct AngularDimGeometry : DimGeometry {
    LongPoint m_point2;
    LongPoint m_vertex;
    LongPoint m_witness1Start;
    LongPoint m_witness1End;
    LongPoint m_witness2Start;
    LongPoint m_witness2End;
    std::int32_t m_direction = 1;
};

// Where a dimension's shape point of an index lives, in the numbering the
// kinds share: 0 the first defining point, 2 the location, 3 to 7 the derived
// points, 8 to 11 the witness lines of the kinds that have them. Null for an
// index the kind does not hold in common; each kind adds its own.
template <class Geometry>
auto SharedDimPoint(Geometry& g, int index) -> decltype(&g.m_p0)
{
    switch (index) {
    case 0: return &g.m_p0;
    case 2: return &g.m_location;
    case 3: return &g.m_dimStart;
    case 4: return &g.m_dimEnd;
    case 5: return &g.m_extensionEnd;
    case 6: return &g.m_leaderEnd;
    case 7: return &g.m_textAnchor;
    default: break;
    }
    if constexpr (requires { g.m_witness1Start; }) {
        switch (index) {
        case 8: return &g.m_witness1Start;
        case 9: return &g.m_witness1End;
        case 10: return &g.m_witness2Start;
        case 11: return &g.m_witness2End;
        default: break;
        }
    }
    return nullptr;
}
