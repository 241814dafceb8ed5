#pragma once
// A shape made with its points given in order, for tests that build
// drawings of every kind.

#include "kernel/FixedMath.h"

#include <initializer_list>

template <class Shape>
Shape* WithPoints(Shape* shape, std::initializer_list<LongPoint> points)
{
    int i = 0;
    for (const LongPoint& p : points)
        shape->SetShapePoint(i++, p);
    return shape;
}
