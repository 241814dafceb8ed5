/*
 * Turns the vertices of smoothed polygons and cubic splines into flat Bézier chains: one start
 * point, then two controls and an end point for each segment. One function takes its curve from
 * the polygon's own spline code, the other works out the controls from each vertex and its two
 * neighbours.
 */
#include "formats/classic/ClassicCurveChains.h"

#include "model/VQPolygonShape.h"

std::vector<LongPoint> SmoothedPolygonChain(std::int32_t kind, std::span<const LongPoint> points, bool closed,
                                            std::size_t segments)
{
    std::vector<BezierSegment> curve;
    CVQPolygonShape::SplineSegments(kind, points, closed, curve);
    std::vector<LongPoint> chain;
    chain.reserve(3 * segments + 1);
    chain.push_back(!curve.empty() ? curve[0][0] : !points.empty() ? points[0] : LongPoint{});
    for (std::size_t i = 0; i < segments; ++i) {
        if (i < curve.size()) {
            chain.push_back(curve[i][1]);
            chain.push_back(curve[i][2]);
            chain.push_back(curve[i][3]);
        } else {
            // A filler segment has its controls on its own ends, so it draws straight. The modulo
            // brings a closed shape home: with 4 vertices, i = 3 ends at points[0].
            const LongPoint end = points.empty() ? LongPoint{} : points[(i + 1) % points.size()];
            chain.push_back(chain.back());
            chain.push_back(end);
            chain.push_back(end);
        }
    }
    return chain;
}

std::vector<LongPoint> CubicSplineChain(std::span<const LongPoint> points, bool closed)
{
    const std::size_t n = points.size();
    std::vector<LongPoint> chain;
    if (n == 0)
        return chain;
    const std::size_t segments = closed ? n : n - 1;
    const auto P = [&](std::size_t i) -> const LongPoint& { return points[i % n]; };
    // The controls at point i; two points or fewer make straight segments.
    const auto controls = [&](std::size_t i) {
        if (n < 3)
            return SmoothControlPoints{P(i), P(i)};
        // Adding n before taking 1 away keeps the unsigned index from wrapping: at i = 0 of 5
        // points the neighbour before is point 4.
        return SmoothVertexControlPoints(P(i + n - 1), P(i), P(i + 1));
    };
    chain.reserve(3 * segments + 1);
    chain.push_back(P(0));
    for (std::size_t i = 0; i < segments; ++i) {
        const bool first = !closed && i == 0;
        const bool last = !closed && i + 1 == segments;
        chain.push_back(first ? P(i) : controls(i).towardNext);
        chain.push_back(last ? P(i + 1) : controls(i + 1).towardPrevious);
        chain.push_back(P(i + 1));
    }
    return chain;
}
