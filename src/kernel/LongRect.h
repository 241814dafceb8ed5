#pragma once
// The rectangle of the drawing model: object extents, selection and
// invalidation rectangles, handle boxes and the bounds of outline edges, grown
// point by point and merged rectangle by rectangle.

#include "kernel/FixedMath.h"

struct LongRect {
    Fixed left = 0;
    Fixed top = 0;
    Fixed right = 0;
    Fixed bottom = 0;

    friend constexpr bool operator==(const LongRect&, const LongRect&) = default;

    // The overlap; when it is empty (left > right or top > bottom) the
    // rectangle becomes the zero rectangle. Touching rectangles meet in a
    // line or point, which is kept.
    LongRect& IntersectRect(const LongRect& other);
    // The smallest rectangle holding both, without any test for emptiness, so
    // that a union with the empty start rectangle gives the other one.
    LongRect& UnionRect(const LongRect& other);
    LongRect& UnionPoint(const LongPoint& p);

    // Corner 0 left-top, 1 right-top, 2 right-bottom, 3 left-bottom (clockwise
    // on the screen); any other index gives the zero point.
    LongPoint GetCorner(int index) const;

    // The normalised rectangle spanned by two points.
    void SetFromPoints(const LongPoint& a, const LongPoint& b);
    // Orders top/bottom and left/right.
    void Normalize();

    // True while no point or rectangle has been added to the empty start
    // rectangle: right < left and bottom < top.
    bool IsInverted() const;
    // Edges included.
    bool Contains(const LongPoint& p) const;
};

// The start of an extents computation: every real coordinate lies left of and
// above its right and bottom and right of and below its left and top, so the
// first union replaces all four sides.
constexpr LongRect kEmptyStartLongRect{0x7FFFFFFF, 0x7FFFFFFF, Fixed(0x80000001), Fixed(0x80000001)};
// The result of an empty intersection.
constexpr LongRect kZeroLongRect{0, 0, 0, 0};

LongRect MakeLongRect(const LongPoint& a, const LongPoint& b);

// True unless the rectangle has an area: a line counts as empty.
bool IsLongRectEmpty(const LongRect& r);

// The overlap of two rectangles. A rectangle without extent in both
// directions (a point, or an inverted one) is not used: the result is the
// other rectangle and false. Otherwise the result is the overlap, true when
// it is not inverted (a shared edge counts), false with the inverted values
// kept when the rectangles are apart.
bool IntersectLongRects(const LongRect& a, const LongRect& b, LongRect& result);
