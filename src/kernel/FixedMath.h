#pragma once
// The 16.16 fixed-point number of the drawing model, its point type, the
// angle convention and the plane geometry shared by the drawing objects,
// their outline edges, the tools, the drawing context and the file code.
//
// Coordinates are points (72 to the inch) in 16.16; angles are 16.16 degrees
// turning counterclockwise on the screen. The y axis grows downward, so the
// direction of a vector (x, y) is -atan2(y, x): right is 0, up the screen 90,
// left 180, down 270.
//
// Doubles appear only inside an operation; results go back to integers by one
// of the rounding rules below, named so that every caller says which one it
// relies on.

#include "platform/Win32.h"

#include <array>
#include <cstdint>
#include <numbers>

// A signed 16.16 fixed-point value: 0x10000 is 1.0.
using Fixed = std::int32_t;

constexpr Fixed kFixedOne = 0x10000;
constexpr Fixed kFixedHalf = 0x8000;

// Angles in Fixed degrees.
constexpr Fixed kAngle45 = 0x2D0000;
constexpr Fixed kAngle90 = 0x5A0000;
constexpr Fixed kAngle180 = 0xB40000;
constexpr Fixed kAngle270 = 0x10E0000;
constexpr Fixed kAngle360 = 0x1680000;

// Two points closer than this in both coordinates (about 0.006 unit) are the
// same point: a click that closes a polygon, edge ends that meet.
constexpr Fixed kPointTolerance = 400;

// A circle whose centre or radius lies beyond 6000 units is treated as a
// straight line by the three-point circle.
constexpr Fixed kFarCircleLimit = 393216000;

// The int range into which double results are brought back (the negative end
// is one short of INT_MIN so that the range is symmetric).
constexpr double kIntRangeLimit = 2147483647.0;

// 180 / pi; bit for bit the same as 45 / atan(1).
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// Radians per Fixed unit of a degree: pi / 180 / 65536.
constexpr double kRadiansPerFixedDegree = std::numbers::pi / 180.0 / 65536.0;

// ---------------------------------------------------------------------------
// Rounding rules. Doubles beyond the 32-bit range saturate at its ends and a
// NaN gives 0, so that no conversion is ever undefined.

// Truncation toward zero, no rounding. Every rotation and intersection uses it.
std::int32_t TruncateToInt(double v);
// Nearest, halves away from zero: +0.5 for v >= 0, -0.5 below, then truncate.
std::int32_t RoundHalfAway(double v);
// Plus-half truncation: add 0.5, then truncate toward zero (so negative
// halves go up: -1.5 gives -1, -0.7 gives 0).
std::int32_t RoundPlusHalf(double v);
// Whole units of a Fixed: the nearest whole number with exact halves toward
// zero, negative values the mirror of positive ones (0.5 gives 0, -1.5 gives
// -1). Turns model values into pixels and tenths of a degree.
std::int32_t FixedToWholeUnits(Fixed v);

constexpr double FixedToDouble(Fixed v) { return v / 65536.0; }

// Sums, differences and doublings of Fixed values wrap at 32 bits, as the
// model's integers always have: a coordinate pushed past the edge of the
// plane comes back from the other side instead of being undefined.
constexpr Fixed WrapAdd(Fixed a, Fixed b)
{
    return Fixed(std::uint32_t(a) + std::uint32_t(b));
}
constexpr Fixed WrapSub(Fixed a, Fixed b)
{
    return Fixed(std::uint32_t(a) - std::uint32_t(b));
}
// a shifted left by the given count of bits (0..31), wrapping: 1 doubles.
constexpr Fixed WrapShiftLeft(Fixed a, int bits)
{
    return Fixed(std::uint32_t(a) << bits);
}

// A plain integer amount of whole units as a Fixed (shift left by 16).
constexpr Fixed IntToFixed(std::int32_t units)
{
    return WrapShiftLeft(units, 16);
}

// v x 65536, nearest with halves away.
Fixed DoubleToFixed(double v);

// ---------------------------------------------------------------------------
// LongPoint: a point or vector of two Fixed values, y growing downward.
// Stored in archives as two int32, x first. The arithmetic wraps at 32 bits,
// as the model's integers always have.

struct LongPoint {
    Fixed x = 0;
    Fixed y = 0;

    friend constexpr bool operator==(const LongPoint&, const LongPoint&) = default;

    friend constexpr LongPoint operator+(LongPoint a, LongPoint b)
    {
        return {WrapAdd(a.x, b.x), WrapAdd(a.y, b.y)};
    }
    friend constexpr LongPoint operator-(LongPoint a, LongPoint b)
    {
        return {WrapSub(a.x, b.x), WrapSub(a.y, b.y)};
    }
    friend constexpr LongPoint operator-(LongPoint a)
    {
        return {WrapSub(0, a.x), WrapSub(0, a.y)};
    }
    constexpr LongPoint& operator+=(LongPoint b) { return *this = *this + b; }
    constexpr LongPoint& operator-=(LongPoint b) { return *this = *this - b; }
};

// The answer of lookups that find nothing.
constexpr LongPoint kZeroLongPoint{0, 0};

// ---------------------------------------------------------------------------
// SinCosTerms: {-sin a, cos a} of an angle, the pair every rotation uses.
// The quarter turns are exact so that rotating by them moves no point off the
// grid; every other angle, 0 included, is computed from 360 - a.

struct SinCosTerms {
    double x = 0.0;  // -sin a
    double y = 1.0;  // cos a

    SinCosTerms() = default;
    explicit SinCosTerms(Fixed angle);
};

// ---------------------------------------------------------------------------
// Scalars and lengths

// The greatest common divisor of |a| and |b| (Stein's method). A zero first
// value gives 1 and a zero second value |a|; used to reduce a scale ratio.
int GreatestCommonDivisor(int a, int b);

// sqrt(x*x + y*y), plus-half truncation.
Fixed FixedVectorLength(const LongPoint& v);
double VectorLength(const LongPoint& v);
double VectorLengthSquared(const LongPoint& v);
double DoubleVectorLength(double x, double y);

// ---------------------------------------------------------------------------
// Angles

// Brings an angle into 0 .. 360 (360 excluded).
Fixed NormalizeFixedAngle(Fixed angle);
// The same by repeated adding and subtracting of 360; the exchange converters
// use this form.
Fixed WrapFixedAngle(Fixed angle);

// The direction of a vector in 0 .. 360 (360 excluded); the zero vector is 0.
Fixed VectorToFixedAngle(const LongPoint& v);
// The same computation, entered by the curve, dash and DXF code.
Fixed DirectionToFixedAngle(const LongPoint& v);
// The direction from one point to another.
Fixed FixedAngleBetweenPoints(const LongPoint& from, const LongPoint& to);
// The direction in -180 .. 180 with plus-half truncation, not normalised.
Fixed VectorToSignedFixedAngle(const LongPoint& v);

// The angle of a vector on the circle an axis-aligned ellipse of radii rx, ry
// becomes when its longer axis is shrunk to the shorter one.
Fixed EllipseVectorAngle(const LongPoint& v, int rx, int ry);
// The parametric angle of a point on an axis-aligned ellipse about centre.
Fixed EllipsePointAngle(int rx, int ry, const LongPoint& point, const LongPoint& centre);

// cos a, exact at the quarter turns.
double FixedCos(Fixed angle);
// The screen sine term -sin a, exact at the quarter turns.
double FixedSin(Fixed angle);
// The same two as 2.30 fixed values (0x40000000 is 1.0), nearest with halves
// away, exact at the quarter turns.
std::int32_t FixedCosFract(Fixed angle);
std::int32_t FixedSinFract(Fixed angle);

struct DegreesMinutesSeconds {
    std::int16_t degrees = 0;
    std::int16_t minutes = 0;
    std::int16_t seconds = 0;
    friend bool operator==(const DegreesMinutesSeconds&, const DegreesMinutesSeconds&) = default;
};

// Whole degrees, minutes and rounded seconds; a rounding carry runs up into
// the minutes and degrees, and 360 degrees reached by a carry wraps to 0.
DegreesMinutesSeconds FixedAngleToDMS(Fixed angle);
// Degrees mod 360, minutes and seconds mod 60 (each keeping its sign),
// joined with plus-half truncation.
Fixed DMSToFixedAngle(std::int16_t degrees, std::int16_t minutes, std::int16_t seconds);

// ---------------------------------------------------------------------------
// Rotations: counterclockwise on the screen, every coordinate truncated.

// Angle 0 returns the point bit for bit.
LongPoint RotatePointAbout(const LongPoint& point, Fixed angle, const LongPoint& centre);
LongPoint RotatePointAboutBySinCos(const LongPoint& point, const SinCosTerms& t,
                                   const LongPoint& centre);
LongPoint RotatePointAboutBySinCos(const LongPoint& point, const SinCosTerms& t,
                                   int centreX, int centreY);
// Angle 0 returns the vector unchanged.
LongPoint RotateVector(const LongPoint& v, Fixed angle);
LongPoint RotateVectorBySinCos(const LongPoint& v, const SinCosTerms& t);

// ---------------------------------------------------------------------------
// Lines and segments

// The crossing of the infinite lines p1-p2 and p3-p4; false when both are
// vertical or they have equal slopes.
bool IntersectLinesDouble(const LongPoint& p1, const LongPoint& p2, const LongPoint& p3,
                          const LongPoint& p4, double& x, double& y);
// The same, truncated; when there is no crossing or it lies outside the int
// range the result is p2 and false.
bool IntersectLines(const LongPoint& p1, const LongPoint& p2, const LongPoint& p3,
                    const LongPoint& p4, LongPoint& result);

// The foot of the perpendicular from point onto the line a-b; false (result
// untouched) when it lies outside the int range.
bool PerpendicularFoot(const LongPoint& point, const LongPoint& a, const LongPoint& b,
                       LongPoint& result);

// The two lines of a parallel band of the given width on the segment a-b. The
// offset lies to the right of the direction a to b as seen on the screen.
// Alignment 1 centres the band on the segment; 2 puts the first line on the
// left and keeps the segment as the second; anything else puts the first line
// on the right and keeps the segment as the second. False when a coordinate
// had to be clamped into the int range.
bool FixedOffsetSegment(const LongPoint& a, const LongPoint& b, Fixed width,
                        std::int16_t alignment, LongPoint& a1, LongPoint& b1,
                        LongPoint& a2, LongPoint& b2);

// The point moved so that anchor-point runs horizontally, vertically or at 45
// degrees, whichever is nearest: a diagonal once the smaller component
// exceeds half the larger one.
LongPoint ConstrainTo45Degrees(const LongPoint& point, const LongPoint& anchor);

// Replaces p1 and p2 (device pixels) by the two points where the infinite
// line through them crosses the rectangle; false, points unchanged, when it
// misses. The reference-line tool draws the infinite line between them.
bool ClipLineToRect(POINT& p1, POINT& p2, const RECT& rect);

// ---------------------------------------------------------------------------
// Curves

// The circle through three points; false for collinear or coincident points
// and for a centre or radius beyond 6000 units (a radius that is too far
// leaves the centre written). The bisector of p1-p2 is kept between calls,
// because the tools call this repeatedly with the same first two points while
// the third follows the mouse.
bool CircleThrough3Points(LongPoint& centre, Fixed& radius, const LongPoint& p1,
                          const LongPoint& p2, const LongPoint& p3);

// The two control points at a vertex of a smoothed polygon: on the tangent
// perpendicular to the bisector of the two edges, 0.39 of each edge's length
// from the vertex.
struct SmoothControlPoints {
    LongPoint towardPrevious;
    LongPoint towardNext;
};
SmoothControlPoints SmoothVertexControlPoints(const LongPoint& previous, const LongPoint& vertex,
                                              const LongPoint& next);

// A cubic Bezier segment halved in integer arithmetic with arithmetic shifts.
struct BezierHalves {
    std::array<LongPoint, 4> first;
    std::array<LongPoint, 4> second;
};
BezierHalves SplitBezierAtHalf(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                               const LongPoint& p3);

// The angle between successive points of an arc drawn as a polyline, from
// its radius in pixels: the step halves each time the radius quadruples, so
// the point count stays roughly proportional to the radius.
Fixed ArcStepForRadius(float radiusPixels);

// ---------------------------------------------------------------------------
// Hit tests and comparisons

// Pen positions, as bits 4-5 of a pen's flags give them.
enum PenPosition : std::int16_t {
    kPenInside = 0,
    kPenCentred = 1,
    kPenOutside = 2,
};

// Both coordinate differences at most kPointTolerance.
bool IsNearPoint(const LongPoint& a, const LongPoint& b);

// Whether a device point touches the segment (x1, y1)-(x2, y2) drawn with a
// pen of the given width and position, all in pixels.
bool HitTestSegment(POINT pt, int x1, int y1, int x2, int y2, std::int16_t penWidth,
                    std::int16_t penPosition);

// Whether a device point touches an ellipse's outline, or its inside when it
// is filled; rotation turns the ellipse counterclockwise about its centre.
bool HitTestEllipse(POINT pt, POINT centre, std::int16_t rx, std::int16_t ry, Fixed rotation,
                    std::int16_t penWidth, std::int16_t penPosition, bool filled);

// One step of an incremental even-odd point-in-polygon test whose running
// state lives between calls: code 1 starts a test at point with the first
// edge a-b (answering false), code 2 adds the edge a-b, code 4 adds the last
// edge a-b, closes the outline and answers. A crossing exactly at a vertex
// is counted by rules that keep a point on an edge consistently on one side.
// One test must finish before another starts.
enum PolygonStepCode : std::int16_t {
    kPolygonStepStart = 1,
    kPolygonStepEdge = 2,
    kPolygonStepLast = 4,
};
bool PointInPolygonStep(std::int16_t code, POINT point, POINT a, POINT b);
