#pragma once
// An arc or a whole ellipse in device pixels, as the curve outlines walk it:
// centre and radii in pixels, the rotation, and the two ends in drawing
// coordinates and as angles on the unrotated ellipse.

#include "kernel/FixedMath.h"

struct ArcOutlineParams {
    POINT centre{};
    double radiusX = 0;
    double radiusY = 0;
    // (-sin, cos) of the rotation; read only when the rotation is not 0.
    SinCosTerms rotationTerms;
    LongPoint startPoint;
    LongPoint endPoint;
    Fixed startAngle = 0;
    Fixed endAngle = 0;
    Fixed rotation = 0;
    std::int16_t penWidth = 1;   // pixels
    int penPosition = kPenCentred;
    // 2: from the start point to the end point through decreasing angles
    // (clockwise on the screen); anything else through increasing angles.
    int direction = 1;

    // The centre plus an offset (u, v) on the unrotated ellipse: truncated
    // without rotation, turned and rounded half away from zero with it.
    POINT OffsetPoint(double u, double v) const;
    // The point at an angle on the ellipse of the given radii.
    POINT PointAt(Fixed angle, double rx, double ry) const;
};

// The device point at an angle of the record's ellipse, rounded half away
// from zero on both axes.
POINT EllipsePointAt(const ArcOutlineParams& params, Fixed angle);
