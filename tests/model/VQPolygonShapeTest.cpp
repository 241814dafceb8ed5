// Polygons: the spline walks, edges and handles, areas and lengths,
// smoothing and decomposition, vertex insertion and deletion, the Resize
// palette's coordinates, the archive form, and pictures of every kind.

#include "kernel/KernelPrinters.h"
#include "model/BezierEdge.h"
#include "model/TestShapes.h"
#include "model/VQBezierShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Exceptions.h"
#include "platform/KeyState.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Vertices go in one at a time through SetShapePoint, which checks its index against the count
// given to the constructor, so that count has to match the list. The index and the list position
// are the same number, which lets the tests below address vertices by their place in the list.
std::unique_ptr<CVQPolygonShape> Poly(std::int32_t kind, std::vector<LongPoint> points, bool closed)
{
    auto poly = std::make_unique<CVQPolygonShape>(kind, int(points.size()), closed);
    for (int i = 0; i < int(points.size()); ++i)
        poly->SetShapePoint(i, points[size_t(i)]);
    // Extents are worked out once, after the last vertex is in place. Tests that compare
    // GetExtents, or store a polygon and read it back, rely on this call.
    poly->UpdateExtents();
    return poly;
}

// Runs the static spline walk on the polygon's own kind, vertices and closed flag, so the
// expectations below are measured against that chain. The result can be empty: a free spline of
// two vertices yields no segments.
std::vector<BezierSegment> Segments(const CVQPolygonShape& poly)
{
    std::vector<BezierSegment> out;
    CVQPolygonShape::SplineSegments(poly.GetKind(), poly.Points(), poly.IsClosed(), out);
    return out;
}

// All coordinates of the triangle are multiples of eight, so blends with weights of 3/4, 1/8 and
// 1/8 come out exact and can be compared for equality.
const std::vector<LongPoint> kTriangle = {P(0, 0), P(80, 0), P(40, 64)};
const std::vector<LongPoint> kPentagon = {P(0, 0), P(80, 0), P(100, 60), P(40, 100), P(-20, 60)};

TEST(PolygonShape, FreeSplineWalkSegmentsAndOnCurvePoints)
{
    // An open free spline has one segment fewer than it has vertices, and a closed one has as many
    // as it has vertices: the pentagon gives 4 open and 5 closed.
    struct Case {
        std::vector<LongPoint> points;
        bool closed;
        size_t segments;
    };
    const Case cases[] = {
        {kTriangle, false, 2}, {kTriangle, true, 3}, {kPentagon, false, 4}, {kPentagon, true, 5},
        {{P(0, 0), P(10, 0), P(20, 5), P(30, 0)}, false, 3},
    };
    for (const Case& c : cases) {
        auto poly = Poly(CVQPolygonShape::kFreeSpline, c.points, c.closed);
        const auto segs = Segments(*poly);
        ASSERT_EQ(segs.size(), c.segments);
        // The segments join end to start, and a closed curve comes back.
        for (size_t i = 1; i < segs.size(); ++i)
            EXPECT_EQ(segs[i][0], segs[i - 1][3]);
        const int n = int(c.points.size());
        // Blend belonging to vertex k, taken from its predecessor, itself and its successor.
        // Adding n - 1 before the modulo keeps the index from going negative: for k = 0 and n = 5
        // the predecessor is vertex 4.
        auto Q = [&](int k) {
            return BlendPoints3(c.points[size_t((k + n - 1) % n)], c.points[size_t(k % n)],
                                c.points[size_t((k + 1) % n)]);
        };
        if (c.closed) {
            // A closed chain starts at the blend of vertex 1, not of vertex 0. For a triangle it
            // runs Q(1), Q(2), Q(0) and back to Q(1), so the last segment leaves from Q(0). Code
            // that maps a segment index to a vertex has to allow for this shift.
            EXPECT_EQ(segs.front()[0], Q(1));
            EXPECT_EQ(segs.back()[3], Q(1));
            EXPECT_EQ(segs.back()[0], Q(0));
        } else {
            // An open chain is pinned to its first and last vertices, and only the inner joints
            // are blends.
            EXPECT_EQ(segs.front()[0], c.points.front());
            EXPECT_EQ(segs.front()[1], c.points.front());   // the first control sits on the start
            EXPECT_EQ(segs.front()[3], Q(1));
            EXPECT_EQ(segs.back()[3], c.points.back());
            EXPECT_EQ(segs.back()[2], c.points.back());
        }
    }
    // The heavy weight belongs to the preceding vertex.
    const LongPoint q1 = BlendPoints3(P(0, 0), P(80, 0), P(40, 64));
    // Worked through: x = 0 * 3/4 + 80/8 + 40/8 = 15 and y = 64/8 = 8. With the heavy weight on
    // the middle vertex, x would be 65 instead.
    EXPECT_EQ(q1, P(15, 8));
}

// Because the blend favours the preceding vertex, the direction of the vertex list matters. At the
// pentagon's vertex 2 the forward curve passes (77.5, 20), but the reversed one passes (52.5,
// 82.5). Reversing the list is therefore not a neutral operation for this kind.
TEST(PolygonShape, ReversingAFreeSplineGivesAnotherCurve)
{
    auto forward = Poly(CVQPolygonShape::kFreeSpline, kPentagon, false);
    std::vector<LongPoint> reversed(kPentagon.rbegin(), kPentagon.rend());
    auto backward = Poly(CVQPolygonShape::kFreeSpline, reversed, false);
    // Both expressions name the joint at the same middle vertex: the end of the second segment
    // going forward, and the start of the third going backward.
    EXPECT_NE(Segments(*forward)[1][3], Segments(*backward)[2][0]);
}

TEST(PolygonShape, PolySplineCutsTheCornersThroughTheEdgeMiddles)
{
    auto open3 = Poly(CVQPolygonShape::kPolySpline, kTriangle, false);
    auto s = Segments(*open3);
    ASSERT_EQ(s.size(), 1u);
    // With three vertices a single segment spans the whole curve. Its controls lie a quarter of
    // the way along each edge from the outer ends: 80/4 = 20 on the first edge, and (40, 64) moved
    // a quarter toward (80, 0) gives (50, 48).
    EXPECT_EQ(s[0], (BezierSegment{P(0, 0), P(20, 0), P(50, 48), P(40, 64)}));

    auto open2 = Poly(CVQPolygonShape::kPolySpline, {P(0, 0), P(40, 0)}, false);
    s = Segments(*open2);
    ASSERT_EQ(s.size(), 1u);
    // Two vertices still give one segment, with controls at a quarter and three quarters of the
    // line, so the curve is straight.
    EXPECT_EQ(s[0], (BezierSegment{P(0, 0), P(10, 0), P(30, 0), P(40, 0)}));

    auto square = Poly(CVQPolygonShape::kPolySpline, {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, true);
    s = Segments(*square);
    ASSERT_EQ(s.size(), 4u);
    // The corner of vertex 1: from the middle of edge 0 to the middle of edge 1.
    EXPECT_EQ(s[1], (BezierSegment{P(50, 0), P(75, 0), P(100, 25), P(100, 50)}));
    // Segment i of a closed poly spline rounds vertex i, so segment 0 begins in the middle of the
    // closing edge, between (0, 100) and (0, 0).
    EXPECT_EQ(s[0][0], P(0, 50));

    auto open5 = Poly(CVQPolygonShape::kPolySpline, kPentagon, false);
    // Open, only the inner vertices are rounded: five vertices have three of them, and the edge
    // count has to agree with the segment count.
    EXPECT_EQ(Segments(*open5).size(), 3u);
    EXPECT_EQ(open5->GetNumEdges(), 3);
    // Edge i of an open poly spline is the segment of vertex i + 1.
    auto edge = open5->CreateEdge(1);
    auto* bezier = dynamic_cast<CBezierEdge*>(edge.get());
    ASSERT_NE(bezier, nullptr);
    // Edge 1 rounds vertex 2, from (90, 30) to (70, 80).
    EXPECT_EQ(bezier->m_start, MidPoint(kPentagon[1], kPentagon[2]));
    EXPECT_EQ(bezier->m_end, MidPoint(kPentagon[2], kPentagon[3]));
}

TEST(PolygonShape, FreeSplineEdgesFollowTheDrawnChainAtTheStart)
{
    auto poly = Poly(CVQPolygonShape::kFreeSpline, kPentagon, false);
    const auto segs = Segments(*poly);
    ASSERT_EQ(poly->GetNumEdges(), 4);
    auto first = poly->CreateEdge(0);
    auto* b = dynamic_cast<CBezierEdge*>(first.get());
    ASSERT_NE(b, nullptr);
    // The first edge is compared with all four of its points, controls included. The loop after it
    // compares only the ends of the edges.
    EXPECT_TRUE(b->IsEqual(CBezierEdge(segs[0][0], segs[0][1], segs[0][2], segs[0][3])));
    for (int i = 0; i < 4; ++i) {
        auto e = poly->CreateEdge(i);
        EXPECT_EQ(e->m_start, segs[size_t(i)][0]);
        EXPECT_EQ(e->m_end, segs[size_t(i)][3]);
    }
    // An edge index just past the end gives null here, unlike the vertex and handle getters, which
    // throw for a bad index.
    EXPECT_EQ(poly->CreateEdge(4), nullptr);

    auto closed = Poly(CVQPolygonShape::kFreeSpline, kPentagon, true);
    const auto closedSegs = Segments(*closed);
    ASSERT_EQ(closed->GetNumEdges(), 5);
    for (int i = 0; i < 5; ++i) {
        auto e = closed->CreateEdge(i);
        EXPECT_EQ(e->m_start, closedSegs[size_t(i)][0]);
        EXPECT_EQ(e->m_end, closedSegs[size_t(i)][3]);
    }
}

// Whether c is the control of an on-curve point at that leans toward the
// neighbour: on its side (less than a right angle off it) at 0.39 of the
// distance to it.
::testing::AssertionResult LeansToward(const LongPoint& c, const LongPoint& at, const LongPoint& neighbour)
{
    // Coordinates are fixed point with 65536 steps to the unit, so the division turns the offsets
    // into plain units before lengths are compared.
    const double cx = (c.x - at.x) / 65536.0, cy = (c.y - at.y) / 65536.0;
    const double nx = (neighbour.x - at.x) / 65536.0, ny = (neighbour.y - at.y) / 65536.0;
    const double length = std::hypot(cx, cy), expected = 0.39 * std::hypot(nx, ny);
    // A control lying exactly on its point has a zero dot product and fails this check, which is
    // why the pinned ends of open curves are compared for equality by the caller. The tolerance of
    // 0.001 is about 65 fixed-point steps, room for rounding.
    if (cx * nx + cy * ny > 0 && std::abs(length - expected) < 0.001)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "control (" << cx << ", " << cy << ") off its point, toward ("
                                         << nx << ", " << ny << "): length " << length << ", expected " << expected;
}

TEST(PolygonShape, FreeSplineControlsLeanTowardTheirOwnNeighbours)
{
    // At every on-curve point the control that leaves it leans toward the
    // next point on the curve, and the control that arrives leans toward the
    // control before it; an open curve's first control sits on its start and
    // its last on its end. The edges follow the same rule with the on-curve
    // neighbours. Uneven vertices, so that every distance differs.
    const std::vector<LongPoint> uneven = {P(0, 0), P(90, 10), P(120, 70), P(60, 95), P(10, 60), P(-15, 20)};
    struct Case {
        std::vector<LongPoint> points;
        bool closed;
    };
    const Case cases[] = {{kTriangle, false}, {kPentagon, false}, {uneven, false}, {kTriangle, true},
                          {kPentagon, true}, {uneven, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points.size() << (c.closed ? " closed" : " open"));
        auto poly = Poly(CVQPolygonShape::kFreeSpline, c.points, c.closed);
        const auto segs = Segments(*poly);
        const size_t n = segs.size();
        for (size_t i = 0; i < n; ++i) {
            const BezierSegment& s = segs[i];
            // These two flags pick out the pinned ends. A closed curve has neither, so all its
            // controls go through the leaning check.
            const bool firstOpen = !c.closed && i == 0;
            const bool lastOpen = !c.closed && i + 1 == n;
            if (firstOpen)
                EXPECT_EQ(s[1], s[0]) << i;
            else
                EXPECT_TRUE(LeansToward(s[1], s[0], s[3])) << i;   // toward the next point
            if (lastOpen)
                EXPECT_EQ(s[2], s[3]) << i;
            else
                EXPECT_TRUE(LeansToward(s[2], s[3], s[1])) << i;   // toward the control before it
        }

        ASSERT_EQ(size_t(poly->GetNumEdges()), n);
        std::vector<LongPoint> onCurve;   // R(0) .. R(n), or Q(1) .. Q(0) closed
        for (const BezierSegment& s : segs)
            onCurve.push_back(s[0]);
        // The starts of the n segments and the end of the last one make n + 1 points, so edge i
        // can be checked from point i to point i + 1 without wrapping, for closed curves as well.
        onCurve.push_back(segs.back()[3]);
        for (size_t i = 0; i < n; ++i) {
            auto edge = poly->CreateEdge(int(i));
            auto* b = dynamic_cast<CBezierEdge*>(edge.get());
            ASSERT_NE(b, nullptr) << i;
            EXPECT_EQ(b->m_start, onCurve[i]) << i;
            EXPECT_EQ(b->m_end, onCurve[i + 1]) << i;
            if (!c.closed && i == 0)
                EXPECT_EQ(b->m_control1, b->m_start) << i;
            else
                EXPECT_TRUE(LeansToward(b->m_control1, b->m_start, b->m_end)) << i;
            if (!c.closed && i + 1 == n)
                EXPECT_EQ(b->m_control2, b->m_end) << i;
            else
                EXPECT_TRUE(LeansToward(b->m_control2, b->m_end, b->m_control1)) << i;
        }
    }
}

TEST(PolygonShape, ClicksOnASplineOutsideTheBoxOfItsVerticesHitIt)
{
    // Closed free splines whose curve swings several pixels beyond the box
    // of their vertices: every point of the curve there is hit, one pixel
    // wide pen, a unit a pixel; a point well beyond the curve is not.
    const std::vector<std::vector<LongPoint>> shapes = {
        {P(20, 100), P(60, 20), P(100, 100), P(140, 20), P(180, 100)},
        {P(10, 10), P(90, 40), P(40, 120), P(150, 140), P(170, 20)},
    };
    const CMapper mapper;
    for (const auto& points : shapes) {
        auto poly = Poly(CVQPolygonShape::kFreeSpline, points, true);
        // Grows over the vertices alone, not the curve, because the points of interest are those
        // where the curve leaves this box.
        LongRect box = kEmptyStartLongRect;
        for (const LongPoint& p : points)
            box.UnionPoint(p);
        int outside = 0;
        double farthest = 0;
        POINT farthestPoint{};
        for (const BezierSegment& s : Segments(*poly)) {
            for (int i = 0; i <= 50; ++i) {
                // Evaluates the cubic Bernstein form at 51 parameters per segment, independently
                // of the code that does the hit test.
                const double t = i / 50.0, u = 1 - t;
                const double x = (u * u * u * s[0].x + 3 * u * u * t * s[1].x + 3 * u * t * t * s[2].x + t * t * t * s[3].x) / 65536.0;
                const double y = (u * u * u * s[0].y + 3 * u * u * t * s[1].y + 3 * u * t * t * s[2].y + t * t * t * s[3].y) / 65536.0;
                // The largest of four signed distances is positive only when the point lies
                // outside the box. For the first shape's box, 20 to 180 by 20 to 100, the point
                // (100, 107) gives -80, -80, -87 and 7, so it is 7 units beyond.
                const double beyond = std::max({box.left / 65536.0 - x, x - box.right / 65536.0,
                                                box.top / 65536.0 - y, y - box.bottom / 65536.0});
                // Points closer than five units to the box are passed over, so a hit cannot be
                // owed merely to a few pixels of slack around the vertices.
                if (beyond < 5)
                    continue;
                ++outside;
                // Hit tests take whole pixels. Rounding moves the point by at most half a pixel on
                // each axis, so the tested pixel stays close to the curve.
                const POINT q{LONG(std::lround(x)), LONG(std::lround(y))};
                EXPECT_TRUE(poly->HitTestOutline(q, mapper)) << "(" << x << ", " << y << ")";
                if (beyond > farthest) {
                    farthest = beyond;
                    farthestPoint = q;
                }
            }
        }
        // Guards against an empty proof: if the curves stayed inside the box, the hit checks in
        // the loop would not have run at all.
        ASSERT_GT(outside, 3);
        // Ten pixels further out from the box than the farthest point of the
        // curve: nothing there.
        const LONG cx = LONG((box.left + box.right) / 2 / 65536), cy = LONG((box.top + box.bottom) / 2 / 65536);
        // Steps away from the box's centre on each axis, and stays put on an axis where the point
        // is level with the centre. Around the centre (100, 60), a farthest point of (150, 12)
        // would become (160, 2).
        const POINT away{farthestPoint.x + (farthestPoint.x > cx ? 10 : farthestPoint.x < cx ? -10 : 0),
                         farthestPoint.y + (farthestPoint.y > cy ? 10 : farthestPoint.y < cy ? -10 : 0)};
        EXPECT_FALSE(poly->HitTestOutline(away, mapper));
    }
}

TEST(PolygonShape, EdgesAndHandlesByKind)
{
    struct Case {
        std::int32_t kind;
        bool closed;
        int edges, handles;
    };
    // Four vertices in each row. Polygon and parallel kinds add a handle for each edge to the four
    // vertex handles, giving 4 + 3 = 7 open and 4 + 4 = 8 closed; the other kinds have vertex
    // handles only. An open poly spline has two edges, one for each inner vertex.
    const Case cases[] = {
        {CVQPolygonShape::kFreehand, false, 3, 4},   {CVQPolygonShape::kFreehand, true, 4, 4},
        {CVQPolygonShape::kPolygon, false, 3, 7},    {CVQPolygonShape::kPolygon, true, 4, 8},
        {CVQPolygonShape::kFreeSpline, false, 3, 4}, {CVQPolygonShape::kPolySpline, false, 2, 4},
        {CVQPolygonShape::kPolySpline, true, 4, 4},  {CVQPolygonShape::kParallel, true, 4, 8},
    };
    for (const Case& c : cases) {
        auto poly = Poly(c.kind, {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, c.closed);
        EXPECT_EQ(poly->GetNumEdges(), c.edges) << c.kind << " " << c.closed;
        EXPECT_EQ(poly->GetNumHandles(), c.handles) << c.kind << " " << c.closed;
    }
    auto closed = Poly(CVQPolygonShape::kPolygon, {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, true);
    // Handle numbers run through the vertices first and then the edge middles, so with four
    // vertices handle 4 + i is the middle of edge i.
    EXPECT_EQ(closed->GetHandle(4), P(50, 0));
    EXPECT_EQ(closed->GetHandle(7), P(0, 50));   // the closing edge
    auto edge = closed->CreateEdge(3);
    // Compares the exact runtime class, so a Bezier edge returned for a straight side would not
    // pass.
    EXPECT_EQ(edge->GetRuntimeClass(), RUNTIME_CLASS(CEdge));
    EXPECT_EQ(edge->m_start, P(0, 100));
    EXPECT_EQ(edge->m_end, P(0, 0));
    auto parallel = Poly(CVQPolygonShape::kParallel, {P(0, 0), P(100, 0), P(100, 100)}, true);
    // The parallel kind counts its edges yet hands out no edge object, so a caller looping up to
    // GetNumEdges must be ready for null.
    EXPECT_EQ(parallel->CreateEdge(0), nullptr);
    EXPECT_THROW(closed->GetShapePoint(4), CInvalidArgException);
    EXPECT_THROW(closed->SetShapePoint(-1, P(0, 0)), CInvalidArgException);
    EXPECT_THROW(closed->GetHandle(8), CInvalidArgException);
}

// The area of the segments flattened finely, with the closing chord.
double FlattenedArea(const std::vector<BezierSegment>& segs, bool closed)
{
    std::vector<std::pair<double, double>> pts;
    for (const BezierSegment& s : segs)
        for (int i = 0; i <= 400; ++i) {
            const double t = i / 400.0, u = 1 - t;
            auto at = [&](int c) {
                auto v = [&](int k) { return (c ? s[size_t(k)].y : s[size_t(k)].x) / 65536.0; };
                return u * u * u * v(0) + 3 * u * u * t * v(1) + 3 * u * t * t * v(2) + t * t * t * v(3);
            };
            pts.push_back({at(0), at(1)});
        }
    (void)closed;
    double sum = 0;
    // The index wraps from the last point to the first, which adds the closing chord whether or
    // not the polygon is closed. An open curve's area is thus measured as if a straight line shut
    // it.
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        // For the corners (0, 0), (100, 0), (100, 100), (0, 100) the terms are 0, 0, -10000 and 0.
        // The sign depends only on the direction of travel, and the absolute value on return drops
        // it.
        sum += (b.first - a.first) * (a.second + b.second) / 2;
    }
    return std::abs(sum);
}

TEST(PolygonShape, AreasOfEveryKind)
{
    const ScalePair unit{1, 1};
    struct Case {
        const char* name;
        std::int32_t kind;
        std::vector<LongPoint> points;
        bool closed;
        double area;
    };
    const std::vector<LongPoint> square = {P(0, 0), P(100, 0), P(100, 100), P(0, 100)};
    // Open outlines count as shut by the chord from last to first vertex, so the open corner is a
    // triangle of 100 * 100 / 2 = 5000, and the straight polyline, whose chord retraces it, has
    // none.
    const std::vector<Case> cases = {
        {"closed square", CVQPolygonShape::kPolygon, square, true, 10000},
        {"open square: closed by the chord", CVQPolygonShape::kPolygon, square, false, 10000},
        {"open corner", CVQPolygonShape::kFreehand, {P(0, 0), P(100, 0), P(100, 100)}, false, 5000},
        {"straight polyline", CVQPolygonShape::kPolygon, {P(0, 0), P(50, 50), P(100, 100)}, false, 0},
        {"clockwise the same", CVQPolygonShape::kPolygon, {P(0, 0), P(0, 100), P(100, 100), P(100, 0)}, true, 10000},
    };
    for (const Case& c : cases) {
        auto poly = Poly(c.kind, c.points, c.closed);
        EXPECT_NEAR(double(poly->GetArea(unit)), c.area, 1e-9) << c.name;
    }
    // At 1:2 every length doubles.
    auto sq = Poly(CVQPolygonShape::kPolygon, square, true);
    // Area grows with the square of the scale: 10000 * 2 * 2 = 40000.
    EXPECT_NEAR(double(sq->GetArea({1, 2})), 40000, 1e-6);

    // Spline kinds: the chords plus the areas between segments and chords.
    for (std::int32_t kind : {CVQPolygonShape::kFreeSpline, CVQPolygonShape::kPolySpline})
        for (bool closed : {false, true}) {
            auto poly = Poly(kind, kPentagon, closed);
            const double expected = FlattenedArea(Segments(*poly), closed);
            // The tolerance is relative because the expected value is itself an approximation,
            // built from 400 chords per segment.
            EXPECT_NEAR(double(poly->GetArea(unit)), expected, expected * 1e-4) << kind << " " << closed;
            EXPECT_TRUE(poly->HasArea());
        }
    // The poly spline of a square cuts a quarter-curve off each corner.
    auto round = Poly(CVQPolygonShape::kPolySpline, square, true);
    // Each rounded corner takes 593.75 off the square, so the area is 10000 - 4 * 593.75 = 7625.
    // The bounds enclose that value with little room below it.
    EXPECT_LT(double(round->GetArea(unit)), 10000);
    EXPECT_GT(double(round->GetArea(unit)), 7500);
}

TEST(PolygonShape, LengthsCountTheClosingEdgeOnlyWhenClosed)
{
    const std::vector<LongPoint> pts = {P(0, 0), P(30, 0), P(30, 40)};
    // Open, the length is 30 + 40 = 70; closing adds the hypotenuse of 50 for 120.
    EXPECT_NEAR(double(Poly(CVQPolygonShape::kPolygon, pts, false)->GetLengthMeasure({1, 1})), 70, 1e-4);
    EXPECT_NEAR(double(Poly(CVQPolygonShape::kPolygon, pts, true)->GetLengthMeasure({1, 1})), 120, 1e-4);
}

TEST(PolygonShape, SmoothingTable)
{
    auto row = Poly(CVQPolygonShape::kFreeSpline, {P(0, 0), P(10, 0), P(20, 0), P(30, 0)}, false);
    row->Smooth();
    // Inner vertices become blends of the old positions, while the open ends stay. Vertex 1 is 0 +
    // 10/8 + 20/8 = 3.75 and vertex 2 is 7.5 + 20/8 + 30/8 = 13.75. Reading the already moved
    // vertex 1 while working on vertex 2 would give about 9.06 instead.
    EXPECT_EQ(row->Points(), (std::vector<LongPoint>{P(0, 0), P(3.75, 0), P(13.75, 0), P(30, 0)}));
    EXPECT_EQ(row->GetKind(), CVQPolygonShape::kFreeSpline);

    auto closed = Poly(CVQPolygonShape::kFreeSpline, {P(0, 0), P(80, 0), P(40, 64)}, true);
    closed->Smooth();
    // Closed, vertex 0 moves too, with the last vertex as its predecessor: x = 30 + 0 + 10 = 40
    // and y = 48.
    EXPECT_EQ(closed->GetShapePoint(0), BlendPoints3(P(40, 64), P(0, 0), P(80, 0)));

    struct Case {
        std::int32_t kind;
        int count;
        bool canSmooth;
        std::int32_t smoothed, unsmoothed;
    };
    // Freehand pairs with the free spline and polygon with the poly spline, in both directions,
    // while the parallel kind is left alone. The two-vertex polygon shows that Smooth does not
    // consult CanSmooth: the kind changes even though the answer was false, so a caller who cares
    // must ask first.
    const Case cases[] = {
        {CVQPolygonShape::kFreehand, 3, true, CVQPolygonShape::kFreeSpline, CVQPolygonShape::kFreehand},
        {CVQPolygonShape::kPolygon, 3, true, CVQPolygonShape::kPolySpline, CVQPolygonShape::kPolygon},
        {CVQPolygonShape::kPolygon, 2, false, CVQPolygonShape::kPolySpline, CVQPolygonShape::kPolygon},
        {CVQPolygonShape::kPolySpline, 5, false, CVQPolygonShape::kPolySpline, CVQPolygonShape::kPolygon},
        {CVQPolygonShape::kParallel, 5, false, CVQPolygonShape::kParallel, CVQPolygonShape::kParallel},
    };
    for (const Case& c : cases) {
        std::vector<LongPoint> pts(kPentagon.begin(), kPentagon.begin() + c.count);
        auto poly = Poly(c.kind, pts, false);
        EXPECT_EQ(poly->CanSmooth(), c.canSmooth) << c.kind;
        poly->Smooth();
        EXPECT_EQ(poly->GetKind(), c.smoothed);
        EXPECT_EQ(poly->Points(), pts);   // only a free spline's vertices move
        poly->Unsmooth();
        EXPECT_EQ(poly->GetKind(), c.unsmoothed);
    }
    // Going back to straight edges and smoothing again loses nothing for this pair, since only the
    // kind changes and the vertices stay as they were.
    auto once = Poly(CVQPolygonShape::kPolySpline, kPentagon, false);
    once->Unsmooth();
    once->Smooth();
    EXPECT_EQ(once->GetKind(), CVQPolygonShape::kPolySpline);
    EXPECT_EQ(once->Points(), kPentagon);
}

TEST(PolygonShape, DecomposeGivesLinesOrCurvesWithThePen)
{
    auto square = Poly(CVQPolygonShape::kPolygon, {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, true);
    square->m_pen.m_widthCode = 4;
    square->SetFillModel(ColorFill(RGB(255, 0, 0)));
    std::vector<CVQShape*> parts;
    // The pieces are handed over as raw pointers that the caller must delete. They come in edge
    // order, so the closing side is last and runs from the last vertex back to the first.
    square->Decompose(parts);
    ASSERT_EQ(parts.size(), 4u);
    auto* closing = dynamic_cast<CVQLineShape*>(parts[3]);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->GetShapePoint(0), P(0, 100));
    EXPECT_EQ(closing->GetShapePoint(1), P(0, 0));
    EXPECT_EQ(closing->m_pen.m_widthCode, 4);
    // A vertical line has extents of zero width, which is a valid box here and not an empty one.
    EXPECT_EQ(closing->GetExtents(), (LongRect{0, 0, 0, F(100)}));
    for (CVQShape* s : parts)
        delete s;
    // Drops the pointers just deleted before the vector is used for the second breakdown.
    parts.clear();

    auto spline = Poly(CVQPolygonShape::kPolySpline, kPentagon, true);
    spline->Decompose(parts);
    ASSERT_EQ(parts.size(), 5u);
    for (CVQShape* s : parts) {
        auto* curve = dynamic_cast<CVQBezierShape*>(s);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetNumPoints(), 4);
        EXPECT_FALSE(curve->IsFilled());
        delete s;
    }
}

// Key state is shared by the whole process and vertex insertion reads the shift key from it.
// Resetting on both sides of a test keeps a held key from leaking in from an earlier test or out
// to a later one.
class VertexEditing : public ::testing::Test {
protected:
    void SetUp() override { KeyState().Reset(); }
    void TearDown() override { KeyState().Reset(); }
    CMapper mapper;   // one unit to the pixel
};

TEST_F(VertexEditing, InsertionTable)
{
    struct Case {
        const char* name;
        bool closed;
        bool shift;
        POINT click;
        int index;
        LongPoint vertex;
    };
    // A new vertex goes in just after the start of the edge that was hit, so edge 1 gives index 2
    // and the closing edge of four vertices gives index 4, at the end. It takes the clicked
    // position, not its projection onto the edge: the click at (20, 1) stays at y = 1. With shift
    // the edge's middle is used.
    const Case cases[] = {
        {"on edge 1", false, false, {100, 31}, 2, P(100, 31)},
        {"shift takes the middle", false, true, {100, 31}, 2, P(100, 50)},
        {"first edge", true, false, {20, 1}, 1, P(20, 1)},
        {"closing edge, closed", true, false, {0, 70}, 4, P(0, 70)},
        {"closing edge, shift", true, true, {1, 70}, 4, P(0, 50)},
        {"closing edge, open", false, false, {0, 70}, -1, {}},
        {"nowhere", true, false, {50, 50}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row, false included, because the state would otherwise carry over from the
        // row before.
        KeyState().SetDown(VK_SHIFT, c.shift);
        auto poly = Poly(CVQPolygonShape::kPolygon, {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, c.closed);
        CVQShape* replacement = nullptr;
        EXPECT_TRUE(poly->PrepareVertexEdit(replacement));
        EXPECT_EQ(replacement, nullptr);
        // Despite its name this call also changes the shape: on a hit it inserts the vertex and
        // returns its index. On a miss it returns -1 and leaves the vertex count alone.
        EXPECT_EQ(poly->FindVertexInsertion(c.click, mapper), c.index);
        if (c.index < 0) {
            EXPECT_EQ(poly->GetNumPoints(), 4);
            continue;
        }
        EXPECT_EQ(poly->GetNumPoints(), 5);
        EXPECT_EQ(poly->GetShapePoint(c.index), c.vertex);
    }
}

TEST_F(VertexEditing, DeletionToTwoPointsGivesALine)
{
    auto triangle = Poly(CVQPolygonShape::kPolygon, kTriangle, true);
    triangle->SetFillModel(ColorFill(RGB(255, 0, 0)));
    triangle->m_pen.m_widthCode = 3;
    ASSERT_TRUE(triangle->CanDeleteVertex());
    CVQShape* replacement = nullptr;
    // Going from three vertices to two does two things: the polygon itself is reduced, opened and
    // loses its fill, and a new line with the same pen is returned for the caller to own and put
    // in its place.
    triangle->DeleteVertex(0, replacement);
    std::unique_ptr<CVQShape> owned(replacement);
    EXPECT_FALSE(triangle->IsClosed());
    EXPECT_FALSE(triangle->IsFilled());
    EXPECT_EQ(triangle->GetNumPoints(), 2);
    EXPECT_FALSE(triangle->CanDeleteVertex());
    auto* line = dynamic_cast<CVQLineShape*>(replacement);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetShapePoint(0), P(80, 0));
    EXPECT_EQ(line->GetShapePoint(1), P(40, 64));
    EXPECT_EQ(line->m_angleLock, 0);
    EXPECT_EQ(line->m_pen.m_widthCode, 3);
    // The line's datum sits on its first point, the old vertex 1.
    EXPECT_EQ(line->GetDatum(), P(80, 0));

    auto square = Poly(CVQPolygonShape::kPolygon, {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, true);
    square->SetFillModel(ColorFill(RGB(255, 0, 0)));
    replacement = nullptr;
    square->DeleteVertex(2, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_TRUE(square->IsClosed());
    EXPECT_TRUE(square->IsFilled());
    EXPECT_EQ(square->Points(), (std::vector<LongPoint>{P(0, 0), P(100, 0), P(0, 100)}));
    // Index 3 is one past the end of the three vertices left, and -1 is before the start. Both are
    // ignored without an exception, unlike in the point getters and setters.
    square->DeleteVertex(3, replacement);
    square->DeleteVertex(-1, replacement);
    EXPECT_EQ(square->GetNumPoints(), 3);
    EXPECT_EQ(replacement, nullptr);
}

TEST_F(VertexEditing, ALineTakesVerticesAsAnOpenTwoPointPolygon)
{
    CVQLineShape line(P(0, 0), P(100, 0), 1);
    line.m_pen.m_widthCode = 5;
    CVQShape* replacement = nullptr;
    // The line leaves itself as it is and returns a polygon owned by the caller. Further
    // insertions have to go to that polygon.
    EXPECT_TRUE(line.PrepareVertexEdit(replacement));
    std::unique_ptr<CVQShape> owned(replacement);
    auto* poly = dynamic_cast<CVQPolygonShape*>(replacement);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetKind(), CVQPolygonShape::kPolygon);
    EXPECT_FALSE(poly->IsClosed());
    EXPECT_EQ(poly->Points(), (std::vector<LongPoint>{P(0, 0), P(100, 0)}));
    EXPECT_EQ(poly->m_pen.m_widthCode, 5);
    // With two vertices there is one edge, so the new vertex lands between them at index 1.
    EXPECT_EQ(poly->FindVertexInsertion({40, 1}, mapper), 1);
    EXPECT_EQ(poly->GetNumPoints(), 3);
}

TEST(PolygonShape, ResizePaletteCoordinatesOfVerticesAndEdges)
{
    auto poly = Poly(CVQPolygonShape::kPolygon, {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, true);
    EXPECT_EQ(poly->GetSizeFieldsDescriptor()->id, kEditCoordinatesTitle);
    ResizeInfo info;
    int handle = 5;   // edge 1, the right side
    poly->GetResizeInfo(info, handle);
    // For an edge handle the first two slots hold the edge's middle, (100, 50), and the third
    // holds the handle number.
    EXPECT_EQ(info.m_slots[0].length, F(100));
    EXPECT_EQ(info.m_slots[1].length, F(50));
    EXPECT_EQ(info.m_slots[2].integer, 5);
    info.m_slots[0].length = F(120);
    info.m_slots[1].length = F(60);
    // The datum is put on vertex 0, which edge 1 does not touch, and its present position is
    // written to the datum slots, so that applying them asks for no move of the whole shape.
    poly->SetDatumCode(0);
    info.m_slots[ResizeInfo::kDatumX].length = poly->GetDatum().x;
    info.m_slots[ResizeInfo::kDatumY].length = poly->GetDatum().y;
    poly->ApplyResizeInfo(info, 5);
    // The middle goes from (100, 50) to (120, 60), a shift of (20, 10) applied to both ends of the
    // edge. Vertices 0 and 3 stay where they were.
    EXPECT_EQ(poly->Points(), (std::vector<LongPoint>{P(0, 0), P(120, 10), P(120, 110), P(0, 100)}));

    handle = 0;
    poly->GetResizeInfo(info, handle);
    info.m_slots[0].length = F(-5);
    info.m_slots[1].length = F(-7);
    // The datum slots keep the datum where it is.
    poly->ApplyResizeInfo(info, 0);
    // A vertex handle moves that vertex alone, and the extents grow to include it: left and top
    // now come from vertex 0, right and bottom from vertex 2.
    EXPECT_EQ(poly->GetShapePoint(0), P(-5, -7));
    EXPECT_EQ(poly->GetExtents(), (LongRect{F(-5), F(-7), F(120), F(110)}));
}

TEST(PolygonShape, ArchiveRoundTripOfEveryKind)
{
    for (std::int32_t kind = 0; kind <= 6; ++kind)
        for (bool closed : {false, true}) {
            auto poly = Poly(kind, kPentagon, closed);
            poly->SetFillModel(ColorFill(RGB(1, 2, 3), 77));
            poly->m_pen.m_widthCode = 6;
            // Datum code 2 ties the datum to vertex 2, so its position after reading shows that
            // the code or the point survived storage.
            poly->SetDatumCode(2);
            // Storing through the object operator writes a class record ahead of the data, which
            // ReadObject needs to build the right class.
            const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(poly.get()); });
            Load(bytes, [&](CArchive& ar) {
                std::unique_ptr<CVQPolygonShape> back(ar.ReadObject<CVQPolygonShape>());
                ASSERT_NE(back, nullptr);
                EXPECT_EQ(back->GetKind(), kind);
                EXPECT_EQ(back->IsClosed(), closed);
                EXPECT_EQ(back->Points(), kPentagon);
                EXPECT_EQ(back->GetFillModel().m_opacity, 77);
                EXPECT_EQ(back->m_pen.m_widthCode, 6);
                EXPECT_EQ(back->GetDatum(), kPentagon[2]);
                EXPECT_EQ(back->GetExtents(), poly->GetExtents());
            });
        }
}

// The polygon's own members, after the fill shape's part, as bytes.
QByteArray PolygonTail(std::int32_t kind, BYTE closed, std::int32_t count, int pointsWritten)
{
    Bytes b;
    // The declared count and the number of points actually written are separate arguments, so a
    // test can describe an archive that promises more than it holds. Three points come out as (0,
    // 0), (1, 2) and (2, 4).
    b.d(DWORD(kind)).b(closed).d(DWORD(count));
    for (int i = 0; i < pointsWritten; ++i)
        b.d(DWORD(F(i))).d(DWORD(F(2 * i)));
    return b;
}

TEST(PolygonShape, ReadingRefusesCountsTheArchiveCannotHold)
{
    // The fill shape's part of a new polygon, taken from a stored one.
    CVQPolygonShape empty;
    // The qualified call writes just the base part, with no class record. Followed by a tail, it
    // forms exactly what the polygon's own Serialize reads.
    const QByteArray head = Store([&](CArchive& ar) { empty.CVQFillShape::Serialize(ar); });
    struct Case {
        std::int32_t count;
        int written;
        bool ok;
    };
    // A point takes eight bytes. Four declared with three written is 32 bytes wanted and 24
    // present, and the largest count would need about 17 GB. Zero points is a valid polygon and
    // must still load.
    const Case cases[] = {{3, 3, true}, {0, 0, true}, {-1, 0, false}, {4, 3, false}, {0x7FFFFFFF, 1, false}};
    for (const Case& c : cases) {
        const QByteArray bytes = head + PolygonTail(1, 1, c.count, c.written);
        CVQPolygonShape poly;
        const auto cause = LoadError(bytes, [&](CArchive& ar) { poly.Serialize(ar); });
        EXPECT_EQ(cause == CArchiveException::none, c.ok) << c.count;
        if (c.ok) {
            EXPECT_EQ(poly.GetNumPoints(), c.count);
        }
    }
    // Any closed byte but 1 reads as open.
    CVQPolygonShape poly;
    Load(head + PolygonTail(1, 2, 2, 2), [&](CArchive& ar) { poly.Serialize(ar); });
    EXPECT_FALSE(poly.IsClosed());
}

TEST(PolygonShape, AFillsPaletteColourResolvesThroughItsWholeIndex)
{
    CSolvaneDoc doc;
    std::vector<PALETTEENTRY> entries(300);
    // The table needs more than 256 entries for the index to outgrow one byte. An index cut to its
    // low byte would turn 258 into 2 and pick the colour 9, 9, 9.
    entries[2] = {9, 9, 9, 0};
    entries[258] = {1, 2, 3, 0};   // 258 and 2 share their low byte
    doc.Tables().m_palette.CreatePalette(entries.data(), int(entries.size()));
    auto poly = Poly(CVQPolygonShape::kPolygon, kTriangle, true);
    poly->SetFillModel(ColorFill(PaletteColor(258)));
    poly->ResolvePaletteColors(doc.Tables(), false);
    EXPECT_EQ(poly->GetFillModel().m_value, std::int32_t(RGB(1, 2, 3)));
}

TEST(PolygonShape, DamagedDatumCodesAndEmptyPolygonsFromFilesAreHarmless)
{
    // Stored with the datum at point 4, read back as a triangle.
    auto five = Poly(CVQPolygonShape::kPolygon, kPentagon, true);
    five->SetDatumCode(4);
    const QByteArray head = Store([&](CArchive& ar) { five->CVQFillShape::Serialize(ar); });
    CVQPolygonShape triangle;
    Load(head + PolygonTail(1, 1, 3, 3), [&](CArchive& ar) { triangle.Serialize(ar); });
    // The datum code is stored in the fill shape's part, ahead of the vertex count, so it can only
    // be judged once the vertices are read. Code 4 names no vertex of a triangle; the datum turns
    // custom and keeps its stored position of (-20, 60).
    EXPECT_EQ(triangle.m_datumCode, CVQShape::kDatumCustom);
    EXPECT_EQ(triangle.GetDatum(), kPentagon[4]);
    // Mirroring and flipping have no expectations of their own; running to the end without an
    // exception is the check.
    triangle.MirrorAboutLine(P(0, 0), P(1, 0));
    triangle.Flip(true, nullptr);

    CVQPolygonShape empty;
    Load(head + PolygonTail(1, 0, 0, 0), [&](CArchive& ar) { empty.Serialize(ar); });
    empty.SetDatumCode(CVQShape::kDatumDefault);
    // With no vertex to stand on, the default datum falls back to the centre.
    EXPECT_EQ(empty.m_datumCode, CVQShape::kDatumCenter);
    empty.MirrorAboutLine(P(0, 0), P(1, 0));
    // End marks are switched on so that inflating for the pen has to cope with marks on an outline
    // that has no ends.
    empty.m_pen.m_endMarks = 0x21;
    LongRect r = empty.CalcExtents();
    empty.InflateForPen(r);
    EXPECT_EQ(empty.GetNumEdges(), 0);
    EXPECT_DOUBLE_EQ(double(empty.GetArea({1, 1})), 0.0);
}

// ---- pictures

class Pictures : public ::testing::Test {
protected:
    void Draw(const CVQShape& shape, const QString& name)
    {
        CDrawContext ctx(canvas.dc.get(), &mapper, &canvas.doc.Tables());
        shape.Draw(ctx);
        SavePicture(canvas.image, name);
    }
    // Ink within a pixel of the point.
    bool InkNear(LongPoint p) const
    {
        const int x = int(std::lround(p.x / 65536.0)), y = int(std::lround(p.y / 65536.0));
        // Searches a block of three by three pixels, which absorbs the rounding of the point and
        // the placement of a thin pen.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.At(x + dx, y + dy) != kWhitePixel)
                    return true;
        return false;
    }
    Canvas canvas{200, 200};
    CMapper mapper;
};

const std::vector<LongPoint> kPictureSquare = {P(30, 30), P(170, 30), P(170, 170), P(30, 170)};

TEST_F(Pictures, StraightKindsOpenAndClosed)
{
    for (std::int32_t kind : {CVQPolygonShape::kFreehand, CVQPolygonShape::kPolygon, CVQPolygonShape::kParallel})
        for (bool closed : {false, true}) {
            // The canvas is shared by all passes of the loop. Without the wipe, the closing edge
            // drawn for one kind would still be there when the next kind is checked open.
            canvas.image.fill(kWhitePixel);
            auto poly = Poly(kind, kPictureSquare, closed);
            poly->m_pen = ColorPen(RGB(0, 0, 0));
            Draw(*poly, QString("polygon-kind%1-%2").arg(kind).arg(closed ? "closed" : "open"));
            EXPECT_TRUE(InkNear(P(100, 30)));
            EXPECT_TRUE(InkNear(P(170, 100)));
            EXPECT_EQ(InkNear(P(30, 100)), closed);   // the closing edge
            EXPECT_FALSE(InkNear(P(100, 100)));
        }
}

TEST_F(Pictures, SplineKindsOpenAndClosed)
{
    for (std::int32_t kind : {CVQPolygonShape::kFreeSpline, CVQPolygonShape::kPolySpline})
        for (bool closed : {false, true}) {
            canvas.image.fill(kWhitePixel);
            auto poly = Poly(kind, kPictureSquare, closed);
            poly->m_pen = ColorPen(RGB(0, 0, 0));
            Draw(*poly, QString("polygon-kind%1-%2").arg(kind).arg(closed ? "closed" : "open"));
            // The curve runs through the ends of its segments and cuts the corners.
            for (const BezierSegment& s : Segments(*poly)) {
                EXPECT_TRUE(InkNear(s[0]));
                EXPECT_TRUE(InkNear(s[3]));
            }
            // The corner vertex pulls the curve but does not lie on it, so ink here would mean the
            // vertices were joined by straight lines.
            EXPECT_FALSE(InkNear(P(170, 170)));
            EXPECT_FALSE(InkNear(P(100, 100)));
            const PixelBox box = InkBox(canvas.image);
            // One pixel is allowed on either side of the square's 30 to 170 for the width of the
            // pen.
            EXPECT_GE(box.left, 29);
            EXPECT_LE(box.right, 171);
        }
}

TEST_F(Pictures, AFreeSplineOfTwoPointsFromAFileIsDrawnStraight)
{
    auto poly = Poly(CVQPolygonShape::kFreeSpline, {P(20, 100), P(180, 100)}, false);
    poly->m_pen = ColorPen(RGB(0, 0, 0));
    Draw(*poly, "polygon-short-free-spline");
    EXPECT_TRUE(InkNear(P(100, 100)));
    // The spline walk gives nothing for two vertices, so the straight line in the picture cannot
    // come from segments. Code that draws from the walk alone would leave the shape invisible.
    EXPECT_TRUE(Segments(*poly).empty());
    EXPECT_NEAR(double(poly->GetArea({1, 1})), 0.0, 1e-9);
    // Nor does a single point break anything.
    auto dot = Poly(CVQPolygonShape::kPolygon, {P(5, 5)}, true);
    Draw(*dot, "polygon-one-point");
    // A single vertex has no edge and no inside, so even a click exactly on it misses, closed or
    // not.
    EXPECT_FALSE(dot->HitTest({5, 5}, mapper));
}

TEST_F(Pictures, FilledClosedPolygonAndItsHits)
{
    auto poly = Poly(CVQPolygonShape::kPolygon, kPictureSquare, true);
    poly->m_pen = ColorPen(RGB(0, 0, 0));
    poly->SetFillModel(ColorFill(kRedColor));
    Draw(*poly, "polygon-filled");
    EXPECT_EQ(canvas.At(100, 100), kRedPixel);
    EXPECT_TRUE(poly->HitTest({100, 100}, mapper));
    // One pixel off the top edge still counts as on the outline. The centre is hit through the
    // fill alone, so HitTest finds it and the outline test does not.
    EXPECT_TRUE(poly->HitTestOutline({100, 31}, mapper));
    EXPECT_FALSE(poly->HitTestOutline({100, 100}, mapper));
    EXPECT_FALSE(poly->HitTest({10, 10}, mapper));
}

TEST_F(Pictures, HandlesOfAPolygonIncludeTheEdgeMiddles)
{
    auto poly = Poly(CVQPolygonShape::kPolygon, kPictureSquare, false);
    CDrawContext ctx(canvas.dc.get(), &mapper, &canvas.doc.Tables());
    // Four vertices and three edges make seven handles. Only handles are drawn here, not the
    // shape, so ink at an edge's middle has to come from its handle.
    poly->DrawHandles(ctx);
    SavePicture(canvas.image, "polygon-handles");
    EXPECT_NE(canvas.At(100, 30), kWhitePixel);   // middle of edge 0
    EXPECT_NE(canvas.At(170, 170), kWhitePixel);
    EXPECT_EQ(canvas.At(30, 100), kWhitePixel);   // no closing edge, no middle there
}

} // namespace
