#pragma once
// A B-spline of any degree, with its knots and weights, as a chain of cubic
// Bézier pieces that the program's Bézier curve holds (3m + 1 points). Each
// polynomial piece of the spline (one knot span) is found by blossoming;
// pieces of degree 1 to 3 without weights are raised to cubics exactly,
// pieces of a higher degree or with weights are fitted by cubics that meet
// the curve at their ends with its tangents, split until no point of them
// lies further than the tolerance from the true curve.

#include <cstddef>
#include <span>
#include <vector>

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

struct BezierChain {
    // Anchors at 3j, the controls between them: 3m + 1 points, m >= 1.
    std::vector<PlanePoint> points;
    // Some piece was fitted (degree above 3, or weights), not raised exactly.
    bool approximated = false;
    // The curve ends where it starts.
    bool closed = false;
};

// The deepest split of one knot span while fitting: at most 2^10 pieces.
constexpr int kMaxBezierFitDepth = 10;
// Beyond this many pieces in one curve, fitted pieces are no longer split
// (a hostile file's weights could otherwise ask for any number).
constexpr std::size_t kMaxFittedBezierPieces = std::size_t(1) << 18;
// The highest degree converted.
constexpr int kMaxBSplineDegree = 32;

// Converts the spline of that degree, control points, knots (the count of
// control points plus the degree plus one, not decreasing; any other list
// is replaced by clamped uniform knots) and weights (one per control point,
// each above 0; any other list means none). periodic: the control points
// and knots of a periodic spline as some programs store it, without the
// points that wrap round (one knot more than control points), which are
// added. closed: the curve is taken as closed when its ends meet within the
// tolerance. False when there is no curve: a degree below 1 or above the
// highest, fewer control points than the degree needs, no span of knots
// with a length, or a value that is not finite.
bool BSplineToBezier(int degree, std::span<const PlanePoint> controls, std::span<const double> knots,
                     std::span<const double> weights, bool periodic, bool closed, double tolerance,
                     BezierChain& out);
