// Compound outlines: exact areas of outlines of straight, arc and Bézier
// edges against their analytic values, closure, joining a shape's edges to
// the path, reversal and reflection keeping the area and the sense, the
// proportional corner drag and the Resize palette, transforms, snapping
// points, decomposition, drawing and hits, and the archive form against
// hand-built bytes.

#include "kernel/KernelPrinters.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/TestShapes.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQPolygonShape.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>

namespace {

constexpr double kPi = std::numbers::pi;

std::unique_ptr<CEdge> Line(LongPoint a, LongPoint b)
{
    return std::make_unique<CEdge>(a, b);
}

// The radii travel as a point in drawing units. Equal start and end points mean one whole turn,
// not an empty arc.
std::unique_ptr<CEdge> Arc(LongPoint centre, double rx, double ry, LongPoint start, LongPoint end,
                           std::int32_t direction = CArcEdge::kAnticlockwise, Fixed rotation = 0)
{
    return std::make_unique<CArcEdge>(centre, P(rx, ry), start, end, direction, rotation);
}

// The arguments follow the curve: start, two control points, end. The archive form below stores
// both ends first.
std::unique_ptr<CEdge> Curve(LongPoint a, LongPoint c1, LongPoint c2, LongPoint b)
{
    return std::make_unique<CBezierEdge>(a, c1, c2, b);
}

// The edges are move-only, and an initializer list could only be copied from, so a pack is
// forwarded instead. The comma fold appends them in argument order, which is the order of the
// path.
template <class... E>
CEdgeList Edges(E&&... edges)
{
    CEdgeList list;
    (list.push_back(std::forward<E>(edges)), ...);
    return list;
}

// The extents are computed before the datum is set. For an outline with edges the default datum
// code turns into a custom datum at the first edge's start, as the handle test below checks.
std::unique_ptr<CVQMetaPolyShape> Meta(CEdgeList edges)
{
    auto shape = std::make_unique<CVQMetaPolyShape>(std::move(edges));
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumDefault);
    return shape;
}

// The signed sum of the area terms: its sign is the outline's sense.
long double SignedArea(const CVQMetaPolyShape& shape)
{
    // No absolute value is taken here, whereas GetArea gives a positive result for either
    // direction of the path.
    long double sum = 0;
    for (const auto& edge : shape.Edges())
        sum += edge->GetAreaTerm({1, 1});
    return sum;
}

// The point of an ellipse centred at c with radii rx, ry, turned by the
// rotation, at a parametric angle: the point an arc edge puts there.
LongPoint OnEllipse(LongPoint c, double rx, double ry, Fixed rotation, double degrees)
{
    // The probe's own ends do not matter; it only lends its centre, radii and rotation to
    // PointAtAngle. Using the edge class's own calculation keeps cut points on the curve as that
    // class sees it. Angles are Fixed with 16 fraction bits, so 45 degrees is 45 * 65536 =
    // 2949120.
    const CArcEdge probe(c, P(rx, ry), c, c, CArcEdge::kAnticlockwise, rotation);
    return probe.PointAtAngle(Fixed(degrees * 65536.0));
}

// A 100 x 100 square (clockwise on the screen) with a round hole of radius
// 20 about (50, 50), reached by a slit in from the right side; the hole runs
// the other way round.
CEdgeList SquareWithHole(bool holeInOnePiece)
{
    // The slit is walked in from (100, 50) to (70, 50) and later back out, so its two terms cancel
    // in the area sum. The hole's default anticlockwise direction opposes the square's, which
    // makes its area count as a subtraction.
    CEdgeList list = Edges(Line(P(0, 0), P(100, 0)), Line(P(100, 0), P(100, 50)), Line(P(100, 50), P(70, 50)));
    if (holeInOnePiece) {
        list.push_back(Arc(P(50, 50), 20, 20, P(70, 50), P(70, 50)));
    } else {
        list.push_back(Arc(P(50, 50), 20, 20, P(70, 50), P(30, 50)));
        list.push_back(Arc(P(50, 50), 20, 20, P(30, 50), P(70, 50)));
    }
    // The temporary list lives until the loop ends, so its edges can be moved out one by one. They
    // leave the slit and finish the square at (0, 0), where the path began.
    for (auto& e : Edges(Line(P(70, 50), P(100, 50)), Line(P(100, 50), P(100, 100)), Line(P(100, 100), P(0, 100)),
                         Line(P(0, 100), P(0, 0))))
        list.push_back(std::move(e));
    return list;
}

CEdgeList RoundedRectangle()
{
    // 100 x 60 with corners of radius 10, clockwise on the screen.
    return Edges(Line(P(10, 0), P(90, 0)), Arc(P(90, 10), 10, 10, P(90, 0), P(100, 10), CArcEdge::kClockwise),
                 Line(P(100, 10), P(100, 50)), Arc(P(90, 50), 10, 10, P(100, 50), P(90, 60), CArcEdge::kClockwise),
                 Line(P(90, 60), P(10, 60)), Arc(P(10, 50), 10, 10, P(10, 60), P(0, 50), CArcEdge::kClockwise),
                 Line(P(0, 50), P(0, 10)), Arc(P(10, 10), 10, 10, P(0, 10), P(10, 0), CArcEdge::kClockwise));
}

struct AreaCase {
    const char* name;
    CEdgeList edges;
    double area;
};

// The span is not const because each case gives up its move-only edges to the shape, so a case
// array can be run through just once.
void ExpectAreas(std::span<AreaCase> cases)
{
    for (AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = Meta(std::move(c.edges));
        EXPECT_TRUE(shape->HasArea());
        EXPECT_NEAR(double(shape->GetArea({1, 1})), c.area, 1e-4 * c.area);
        // Either way round, and at a drawing scale.
        shape->ReversePath();
        EXPECT_NEAR(double(shape->GetArea({1, 1})), c.area, 1e-4 * c.area);
        // A scale of 1:20 multiplies lengths by 20 and areas by 400. The tolerance grows alike:
        // 1e-4 * 400 = 0.04 of the unscaled area.
        EXPECT_NEAR(double(shape->GetArea({1, 20})), c.area * 400, 0.04 * c.area);
    }
}

const LongPoint kCentre = P(60, 40);
const Fixed kTurn = 0x1E0000;   // 30 degrees

TEST(MetaPolyShape, AreasOfOutlinesOfEveryEdgeKindMatchTheirAnalyticValues)
{
    const LongPoint c = kCentre;
    // An ellipse has area pi * a * b, so radii 20 and 10 give 200 pi however it is cut or turned.
    // Each corner of the rounded rectangle loses the 10 x 10 square less a quarter circle, 100 -
    // 25 pi or about 21.46, which leaves about 5914.16 of 6000. The Bézier lobe has a 10 x 10
    // control box, hence 60.
    AreaCase cases[] = {
        {"circle of two halves",
         Edges(Arc(c, 10, 10, P(70, 40), P(50, 40)), Arc(c, 10, 10, P(50, 40), P(70, 40))), 100 * kPi},
        {"ellipse of two halves",
         Edges(Arc(c, 20, 10, P(80, 40), P(40, 40)), Arc(c, 20, 10, P(40, 40), P(80, 40))), 200 * kPi},
        {"ellipse cut at 45 and 200 degrees",
         Edges(Arc(c, 20, 10, OnEllipse(c, 20, 10, 0, 0), OnEllipse(c, 20, 10, 0, 45)),
               Arc(c, 20, 10, OnEllipse(c, 20, 10, 0, 45), OnEllipse(c, 20, 10, 0, 200)),
               Arc(c, 20, 10, OnEllipse(c, 20, 10, 0, 200), OnEllipse(c, 20, 10, 0, 0))),
         200 * kPi},
        {"turned ellipse of two halves",
         Edges(Arc(c, 20, 10, OnEllipse(c, 20, 10, kTurn, 0), OnEllipse(c, 20, 10, kTurn, 180),
                   CArcEdge::kAnticlockwise, kTurn),
               Arc(c, 20, 10, OnEllipse(c, 20, 10, kTurn, 180), OnEllipse(c, 20, 10, kTurn, 0),
                   CArcEdge::kAnticlockwise, kTurn)),
         200 * kPi},
        {"rounded rectangle", RoundedRectangle(), 6000 - 4 * (100 - 25 * kPi)},
        {"square with a round hole", SquareWithHole(false), 10000 - 400 * kPi},
        // The cap of a cubic over its chord is 3/5 of its control box.
        {"Bezier lobe on its chord",
         Edges(Line(P(0, 0), P(10, 0)), Curve(P(10, 0), P(10, 10), P(0, 10), P(0, 0))), 60},
        {"square", Edges(Line(P(0, 0), P(10, 0)), Line(P(10, 0), P(10, 10)), Line(P(10, 10), P(0, 10)),
                         Line(P(0, 10), P(0, 0))),
         100},
    };
    ExpectAreas(cases);
    // Nothing is added to the sum: a square is exactly its area either way.
    auto square = Meta(Edges(Line(P(0, 0), P(10, 0)), Line(P(10, 0), P(10, 10)), Line(P(10, 10), P(0, 10)),
                             Line(P(0, 10), P(0, 0))));
    EXPECT_EQ(double(square->GetArea({1, 1})), 100.0);
    square->ReversePath();
    EXPECT_EQ(double(square->GetArea({1, 1})), 100.0);
}

// Whole circles and ellipses as single edges, and elliptic sectors, whose
// area grows with the parametric angle: a b t / 2.
TEST(MetaPolyShape, AreasWithWholeCurvesAndEllipticSectors)
{
    const LongPoint c = kCentre;
    // The angles are parametric, not those seen from the centre: 45 degrees on radii 20 and 10 is
    // the point about (14.1, 7.1) off the centre, seen at about 26.6 degrees. With t = pi / 4 the
    // sector is 20 * 10 * t / 2 = 25 pi, which is 200 pi / 8.
    AreaCase cases[] = {
        {"circle as one whole edge", Edges(Arc(c, 10, 10, P(70, 40), P(70, 40))), 100 * kPi},
        {"ellipse as one whole edge", Edges(Arc(c, 20, 10, P(80, 40), P(80, 40))), 200 * kPi},
        {"square with a hole in one piece", SquareWithHole(true), 10000 - 400 * kPi},
        {"elliptic pie over 45 degrees",
         Edges(Line(c, OnEllipse(c, 20, 10, 0, 0)),
               Arc(c, 20, 10, OnEllipse(c, 20, 10, 0, 0), OnEllipse(c, 20, 10, 0, 45)),
               Line(OnEllipse(c, 20, 10, 0, 45), c)),
         200 * kPi / 8},
        {"turned elliptic pie from 100 to 160 degrees",
         Edges(Line(c, OnEllipse(c, 20, 10, kTurn, 100)),
               Arc(c, 20, 10, OnEllipse(c, 20, 10, kTurn, 100), OnEllipse(c, 20, 10, kTurn, 160),
                   CArcEdge::kAnticlockwise, kTurn),
               Line(OnEllipse(c, 20, 10, kTurn, 160), c)),
         200 * kPi / 6},
    };
    ExpectAreas(cases);
}

// A single whole circle ends where it starts but still does not count as closed. The tolerance is
// inclusive and applies to each axis by itself: an end off by the full tolerance in both x and y
// still closes the path, although its straight distance is greater.
TEST(MetaPolyShape, ClosedOnlyWhenAtLeastTwoEdgesMeet)
{
    struct Case {
        const char* name;
        CEdgeList edges;
        bool closed;
    };
    Case cases[] = {
        {"no edges", {}, false},
        {"one whole circle", Edges(Arc(P(0, 0), 10, 10, P(10, 0), P(10, 0))), false},
        {"half circle and its chord",
         Edges(Arc(P(0, 0), 10, 10, P(10, 0), P(-10, 0)), Line(P(-10, 0), P(10, 0))), true},
        {"ends within the tolerance",
         Edges(Line(P(0, 0), P(10, 0)), Line(P(10, 0), {kPointTolerance, -kPointTolerance})), true},
        {"ends just beyond it", Edges(Line(P(0, 0), P(10, 0)), Line(P(10, 0), {kPointTolerance + 1, 0})), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has no edges, so updating the extents and setting the default datum must
        // also work on an empty outline.
        auto shape = Meta(std::move(c.edges));
        EXPECT_EQ(shape->IsClosed(), c.closed);
    }
}

// An open three-point polyline from (100, 0) through (100, 50) to q.
std::unique_ptr<CVQPolygonShape> Hook(LongPoint first, LongPoint middle, LongPoint last)
{
    // The last argument leaves the polyline open, so three points give two edges and no edge back
    // to the first point.
    auto poly = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, 3, false);
    poly->SetShapePoint(0, first);
    poly->SetShapePoint(1, middle);
    poly->SetShapePoint(2, last);
    return poly;
}

TEST(MetaPolyShape, AddEdgesOfJoinsAShapeWhereItTouchesThePath)
{
    // The path runs from A to B; the shape's two edges e0 (first to middle)
    // and e1 (middle to last).
    const LongPoint A = P(0, 0), B = P(100, 0), M = P(50, 80), Far = P(300, 300);
    struct Case {
        const char* name;
        LongPoint first, last;
        bool joined;
        // The expected path as point pairs.
        std::vector<std::pair<LongPoint, LongPoint>> path;
    };
    // Two rules fix every joined result: the shape goes to whichever end of the path it touches,
    // and it is reversed when its own direction would break the run from one edge's end to the
    // next one's start. A shape that touches neither end leaves the path as it was.
    const Case cases[] = {
        {"starts at the path's end: appended", B, P(0, 90), true, {{A, B}, {B, M}, {M, P(0, 90)}}},
        {"ends at the path's end: appended reversed", P(0, 90), B, true, {{A, B}, {B, M}, {M, P(0, 90)}}},
        {"starts at the path's start: reversed at the head", A, P(0, 90), true, {{P(0, 90), M}, {M, A}, {A, B}}},
        {"ends at the path's start: at the head as it is", P(0, 90), A, true, {{P(0, 90), M}, {M, A}, {A, B}}},
        {"touches neither end", Far, P(0, 90), false, {{A, B}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = Meta(Edges(Line(A, B)));
        auto hook = Hook(c.first, M, c.last);
        EXPECT_EQ(shape->AddEdgesOf(*hook), c.joined);
        // The count is asserted first because the loop below indexes the edges by the expected
        // path's length.
        ASSERT_EQ(shape->GetNumEdges(), int(c.path.size()));
        for (size_t i = 0; i < c.path.size(); ++i) {
            EXPECT_EQ(shape->Edges()[i]->m_start, c.path[i].first) << i;
            EXPECT_EQ(shape->Edges()[i]->m_end, c.path[i].second) << i;
        }
    }
    // An empty path takes the shape's edges as they are.
    CVQMetaPolyShape empty;
    auto hook = Hook(Far, M, A);
    EXPECT_TRUE(empty.AddEdgesOf(*hook));
    ASSERT_EQ(empty.GetNumEdges(), 2);
    EXPECT_EQ(empty.Edges()[0]->m_start, Far);
    EXPECT_EQ(empty.Edges()[1]->m_end, A);
    // A curved shape brings its own kind of edge.
    auto bezier = std::make_unique<CVQBezierShape>(4);
    // The points are (0, 0), (10, 10), (20, 10) and (30, 0): the two ends lie on the axis and the
    // control points above them in value.
    for (int i = 0; i < 4; ++i)
        bezier->SetShapePoint(i, P(i * 10, i % 3 == 0 ? 0 : 10));
    EXPECT_TRUE(empty.AddEdgesOf(*bezier));   // it starts at A, where the path ends
    EXPECT_EQ(empty.Edges().back()->m_kind, CEdge::kBezier);
}

// A shape that gives no edge (a curve of one point) continues no path: it is
// not taken, on an empty path or at an end it touches, and stays a part of
// its own when parts are joined; the outline keeps no lead edge.
TEST(MetaPolyShape, AShapeGivingNoEdgeJoinsNothing)
{
    const LongPoint A = P(0, 0), B = P(100, 0);
    // One point is too few for a curve, so CreateEdge yields null. The point sits on B so that
    // only the lack of an edge, not its position, can be the reason for refusing it.
    auto dot = std::make_unique<CVQBezierShape>(1);
    dot->SetShapePoint(0, B);
    ASSERT_EQ(dot->CreateEdge(0), nullptr);
    CVQMetaPolyShape empty;
    EXPECT_FALSE(empty.AddEdgesOf(*dot));
    EXPECT_EQ(empty.GetNumEdges(), 0);
    auto shape = Meta(Edges(Line(A, B)));
    EXPECT_FALSE(shape->AddEdgesOf(*dot));   // it lies at the path's end
    EXPECT_EQ(shape->GetNumEdges(), 1);
    CVQMetaPolyShape outline;
    // The vector holds a plain pointer while dot keeps the ownership. With nothing joined,
    // JoinParts returns null, makes no callback and leaves the vector's size unchanged.
    std::vector<CVQShape*> parts{dot.get()};
    int joined = 0;
    EXPECT_EQ(outline.JoinParts(parts, [&](CVQShape*) { ++joined; }), nullptr);
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(parts.size(), 1u);
    EXPECT_EQ(outline.GetNumEdges(), 0);
}

// A reflection alone would swap clockwise and anticlockwise and so change the sign of the area
// sum. Keeping the sign means the path must also be reversed, which is why signed sums are
// compared here instead of GetArea.
TEST(MetaPolyShape, ReflectionsKeepTheAreaAndTheSense)
{
    auto make = [] { return Meta(RoundedRectangle()); };
    const long double before = SignedArea(*make());
    // The bound tells drawing units from raw Fixed products: about 5914 square units would be
    // roughly 2.5e13 once multiplied by 65536 twice.
    ASSERT_LT(std::abs(double(before)), 1e9);
    auto mirrored = make();
    mirrored->MirrorAboutLine(P(0, 0), P(100, 35));
    EXPECT_NEAR(double(SignedArea(*mirrored)), double(before), 1e-3 * std::abs(double(before)));
    EXPECT_EQ(mirrored->m_datumCode, CVQShape::kDatumCustom);
    for (bool vertical : {false, true}) {
        auto flipped = make();
        // With a null second argument the flip turns the outline over within its own extents. They
        // are kept here and computed anew after the flip, so the comparison does not rest on a
        // stale rectangle.
        const LongRect e = flipped->GetExtents();
        flipped->Flip(vertical, nullptr);
        EXPECT_NEAR(double(SignedArea(*flipped)), double(before), 1e-3 * std::abs(double(before)));
        flipped->UpdateExtents();
        EXPECT_EQ(flipped->GetExtents(), e);
        EXPECT_TRUE(flipped->IsClosed());
    }
    // The flipped path is the reversed reflection: it still starts where the
    // reflected last edge ended.
    auto flipped = make();
    flipped->Flip(false, nullptr);
    // The last edge ended at (10, 0). Reflected about the middle x = 50, that is (90, 0).
    EXPECT_EQ(flipped->Edges().front()->m_start, P(90, 0));
}

// Each test gets a fresh outline and may change it freely. The edge indices matter to the tests:
// 0, 1 and 4 are lines, 2 is the arc and 3 the curve. The path starts at (0, 50), not at corner 0,
// so a datum taken from the first start can be told from one taken from the corner. The curve's
// points all have x = 100, so it stays within the extents.
class Tracking : public ::testing::Test {
protected:
    // Extents 100 x 50 with corner 0 at (0, 0): straight, arc and Bézier edges.
    std::unique_ptr<CVQMetaPolyShape> shape =
        Meta(Edges(Line(P(0, 50), P(0, 0)), Line(P(0, 0), P(80, 0)),
                   Arc(P(80, 20), 20, 20, P(80, 0), P(100, 20), CArcEdge::kClockwise),
                   Curve(P(100, 20), P(100, 30), P(100, 40), P(100, 50)), Line(P(100, 50), P(0, 50))));
    CMapper mapper;
};

// The corners are numbered clockwise on the screen from the top left. The outline reports no shape
// points of its own, so handles and shape points must not be used for one another here.
TEST_F(Tracking, HandlesAreTheExtentsCornersAndTheDatumIsTheFirstStart)
{
    ASSERT_EQ(shape->GetExtents(), (LongRect{0, 0, F(100), F(50)}));
    EXPECT_TRUE(shape->IsClosed());
    EXPECT_EQ(shape->GetNumShapePoints(), 0);
    ASSERT_EQ(shape->GetNumHandles(), 4);
    const LongPoint corners[4] = {P(0, 0), P(100, 0), P(100, 50), P(0, 50)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shape->GetHandle(i), corners[i]);
    EXPECT_EQ(shape->FindHandleAt({100, 50}, mapper), 2);
    EXPECT_EQ(shape->m_datumCode, CVQShape::kDatumCustom);
    EXPECT_EQ(shape->GetDatum(), P(0, 50));
    shape->SetDatumCode(CVQShape::kDatumCenter);
    EXPECT_EQ(shape->GetDatum(), P(50, 25));
    EXPECT_EQ(shape->GetFirstShapePoint(), P(0, 50));
    // The path is closed, so its last point is also its first.
    EXPECT_EQ(shape->GetLastShapePoint(), P(0, 50));
    CVQMetaPolyShape none;
    EXPECT_EQ(none.GetFirstShapePoint(), LongPoint{});
    EXPECT_THROW(shape->CreateEdge(5), CInvalidArgException);
    EXPECT_THROW(shape->CreateEdge(-1), CInvalidArgException);
    // Its handles take no links.
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    shape->CollectHandleHit(handles, shapes, {0, 0}, mapper);
    EXPECT_TRUE(handles.empty());
}

TEST_F(Tracking, CornerDragsKeepTheProportionsAboutTheOppositeCorner)
{
    struct Case {
        const char* name;
        int handle;
        LongPoint to;
        LongRect rect;
    };
    // The opposite corner stays fixed, and the larger of the two size factors is used for both
    // axes. For corner 2 at (70, 40) these are 70 / 100 = 0.7 and 40 / 50 = 0.8, so the result is
    // 80 x 40. Crossing both axes turns the rectangle over and leaves it with right below left;
    // crossing only one keeps it in its quadrant, so (-40, 10) gives the same 40 x 20 as (40, 10).
    const Case cases[] = {
        {"corner 2: the width's change wins", 2, P(40, 10), {0, 0, F(40), F(20)}},
        {"corner 2: the height's change wins", 2, P(70, 40), {0, 0, F(80), F(40)}},
        {"corner 2 past corner 0 flips over it", 2, P(-40, -10), {0, 0, F(-40), F(-20)}},
        {"corner 2 across one axis keeps its quadrant", 2, P(-40, 10), {0, 0, F(40), F(20)}},
        {"corner 0 toward corner 2", 0, P(50, 40), {F(50), F(25), F(100), F(50)}},
        {"corner 1 up and right", 1, P(200, -20), {0, F(-50), F(200), F(50)}},
        {"corner 3 down and left", 3, P(-50, 150), {F(-200), 0, F(100), F(150)}},
        {"corner 3 into the other diagonal's quadrant", 3, P(150, 150), {F(-200), 0, F(100), F(150)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto track = shape->CreateTrackContext(c.handle, nullptr, mapper);
        ASSERT_NE(track, nullptr);
        // A corner drag takes the pointer's position, while the whole-shape move further down
        // takes offsets. TrackMove changes only the context, so all the cases can share one shape.
        shape->TrackMove(c.to.x, c.to.y, *track);
        EXPECT_EQ(static_cast<CMetaTrackContext&>(*track).m_rect, c.rect);
    }
    // The read-out shows the rectangle; completion maps the outline onto it.
    ScriptedShapeView view;
    auto track = shape->CreateTrackContext(2, nullptr, mapper);
    track->m_pView = &view;
    shape->TrackMove(F(40), F(10), *track);
    shape->TrackShowSize(*track);
    ASSERT_EQ(view.m_sizeFields.size(), 2u);
    EXPECT_EQ(view.m_sizeFields[0], (ScriptedShapeView::SizeField{0, 1, F(40)}));
    EXPECT_EQ(view.m_sizeFields[1], (ScriptedShapeView::SizeField{1, 2, F(20)}));
    const double area = double(shape->GetArea({1, 1}));
    shape->TrackComplete(*track);
    EXPECT_EQ(shape->GetExtents(), (LongRect{0, 0, F(40), F(20)}));
    // Both sides shrink to 0.4 of their size, so the area falls to 0.4 * 0.4 = 0.16.
    EXPECT_NEAR(double(shape->GetArea({1, 1})), area * 0.16, 0.01 * area);
    // A move of the whole shape shifts the rectangle; completing it changes nothing.
    auto moving = shape->CreateTrackContext(CTrackContext::kWholeShape, nullptr, mapper);
    shape->TrackMove(F(5), F(-3), *moving);
    EXPECT_EQ(static_cast<CMetaTrackContext&>(*moving).m_rect, (LongRect{F(5), F(-3), F(45), F(17)}));
    shape->TrackComplete(*moving);
    EXPECT_EQ(shape->GetExtents(), (LongRect{0, 0, F(40), F(20)}));
}

// Slot 0 holds the percentage, slots 1 and 2 the width and height. The corner diagonally opposite
// the handle stays put: 50 % with handle 0 keeps (100, 50) and gives 50 x 25. Typed sizes need not
// keep the proportions, unlike a corner drag.
TEST_F(Tracking, TheResizePaletteScalesAboutTheCornerOppositeTheHandle)
{
    ResizeInfo info;
    int handle = 2;
    shape->GetResizeInfo(info, handle);
    EXPECT_EQ(info.m_slots[0].integer, 100);
    EXPECT_EQ(info.m_slots[1].length, F(100));
    EXPECT_EQ(info.m_slots[2].length, F(50));
    EXPECT_EQ(shape->GetSizeFieldsDescriptor(), kMetaPolySizeFields);
    struct Case {
        const char* name;
        int percent;
        double width, height;
        int handle;
        LongRect extents;
    };
    const Case cases[] = {
        {"50 % keeps corner 0 for handle 2", 50, 0, 0, 2, {0, 0, F(50), F(25)}},
        {"50 % keeps corner 2 for handle 0", 50, 0, 0, 0, {F(50), F(25), F(100), F(50)}},
        {"200 % keeps corner 3 for handle 1", 200, 0, 0, 1, {0, F(-50), F(200), F(50)}},
        {"typed sizes keep corner 1 for handle 3", 100, 30, 70, 3, {F(70), 0, F(100), F(70)}},
        {"a handle beyond the corners keeps corner 0", 100, 30, 70, 9, {0, 0, F(30), F(70)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = Meta(Edges(Line(P(0, 50), P(0, 0)), Line(P(0, 0), P(80, 0)),
                               Arc(P(80, 20), 20, 20, P(80, 0), P(100, 20), CArcEdge::kClockwise),
                               Curve(P(100, 20), P(100, 30), P(100, 40), P(100, 50)), Line(P(100, 50), P(0, 50))));
        ResizeInfo in;
        int h = c.handle;
        copy->GetResizeInfo(in, h);
        in.m_slots[0].integer = c.percent;
        // For a percentage other than 100 the size slots keep the 100 x 50 that was read, and the
        // expected extents show that the percentage then decides.
        if (c.percent == 100) {
            in.m_slots[1].length = F(c.width);
            in.m_slots[2].length = F(c.height);
        }
        copy->ApplyResizeInfo(in, c.handle);
        EXPECT_EQ(copy->GetExtents(), c.extents);
    }
    // The datum slots move the whole outline first.
    ResizeInfo moved;
    int h = 2;
    shape->GetResizeInfo(moved, h);
    // The datum was (0, 50), so typing (10, 60) shifts everything by (10, 10). The percentage and
    // sizes stay as read, so no scaling is mixed in.
    moved.m_slots[6].length = F(10);
    moved.m_slots[7].length = F(60);
    shape->ApplyResizeInfo(moved, 2);
    EXPECT_EQ(shape->GetExtents(), (LongRect{F(10), F(10), F(110), F(60)}));
    EXPECT_EQ(shape->GetDatum(), P(10, 60));
}

TEST_F(Tracking, TransformsMoveEveryEdge)
{
    const double area = double(shape->GetArea({1, 1}));
    // The steps build on each other, so each expected rectangle starts from the one before.
    shape->MoveBy(P(10, 20));
    EXPECT_EQ(shape->GetExtents(), (LongRect{F(10), F(20), F(110), F(70)}));
    EXPECT_EQ(shape->Edges()[2]->GetPoint(2), P(90, 40));   // the arc's centre
    EXPECT_EQ(shape->GetDatum(), P(10, 70));
    // The pivot is the top left corner of the extents. A quarter turn takes an offset (dx, dy)
    // from it to (dy, -dx), so the first start at (10, 70), offset (0, 50), lands on (60, 20).
    shape->Rotate(kAngle90, CVQShape::kPivotPoint, P(10, 20));
    EXPECT_EQ(shape->m_rotation, kAngle90);
    EXPECT_EQ(shape->GetExtents(), (LongRect{F(10), F(-80), F(60), F(20)}));
    EXPECT_EQ(shape->Edges()[0]->m_start, P(60, 20));
    EXPECT_NEAR(double(shape->GetArea({1, 1})), area, 1e-3 * area);
    // A ratio of 1:2 halves every coordinate about the origin, not about the datum, and so
    // quarters the area.
    shape->Scale({1, 2}, 0);
    EXPECT_EQ(shape->GetExtents(), (LongRect{F(5), F(-40), F(30), F(10)}));
    EXPECT_NEAR(double(shape->GetArea({1, 1})), area / 4, 1e-3 * area);
    // The rotation about the datum keeps the datum.
    const LongPoint datum = shape->GetDatum();
    shape->Rotate(0x1E0000, CVQShape::kPivotDatum, {});
    EXPECT_EQ(shape->GetDatum(), datum);
}

// The last argument decides whether the edges' own points count: the same rectangle finds the
// arc's centre with 1 and nothing with 0. Both finds return 0 for different points, so the return
// value only tells a find from a miss (-1), and the position comes back through found.
TEST_F(Tracking, SnappingFindsEdgeEndsAndArcCentresButTheDatumPickDoesNot)
{
    LongPoint found;
    const LongRect nearArcCentre{F(78), F(18), F(82), F(22)};
    EXPECT_EQ(shape->FindShapePointInRect(found, nearArcCentre, 1), 0);
    EXPECT_EQ(found, P(80, 20));
    EXPECT_EQ(shape->FindShapePointInRect(found, {F(99), F(49), F(101), F(51)}, 1), 0);
    EXPECT_EQ(found, P(100, 50));
    EXPECT_EQ(shape->FindShapePointInRect(found, nearArcCentre, 0), -1);
    EXPECT_EQ(shape->FindShapePointInRect(found, {F(40), F(20), F(45), F(25)}, 1), -1);
}

TEST_F(Tracking, DecomposeGivesOnePlainShapePerEdgeWithThePen)
{
    shape->m_pen.m_widthCode = 5;
    // The outline is given a fill so that the unfilled parts below show that only the pen is
    // handed on.
    shape->SetFillModel(ColorFill(RGB(1, 2, 3)));
    ASSERT_TRUE(shape->CanDecompose());
    std::vector<CVQShape*> parts;
    shape->Decompose(parts);
    ASSERT_EQ(parts.size(), 5u);
    // Decompose hands out plain pointers that the caller must delete. The parts vector keeps the
    // same pointers for the checks below, which is valid as long as owned lives.
    std::vector<std::unique_ptr<CVQShape>> owned(parts.begin(), parts.end());
    EXPECT_NE(dynamic_cast<CVQLineShape*>(parts[0]), nullptr);
    EXPECT_NE(dynamic_cast<CVQArcShape*>(parts[2]), nullptr);
    EXPECT_NE(dynamic_cast<CVQBezierShape*>(parts[3]), nullptr);
    for (CVQShape* part : parts) {
        EXPECT_EQ(part->m_pen.m_widthCode, 5);
        EXPECT_FALSE(part->IsFilled());
        EXPECT_EQ(part->GetExtents(), part->CalcExtents());
    }
    EXPECT_EQ(parts[1]->GetShapePoint(0), P(0, 0));
    EXPECT_EQ(parts[1]->GetShapePoint(1), P(80, 0));
}

TEST_F(Tracking, DrawingFillsInsideTheEdgesAndHitsFollowThem)
{
    Canvas canvas{140, 80};
    shape->m_pen = ColorPen(RGB(0, 0, 0));
    shape->SetFillModel(ColorFill(kRedColor));
    shape->MoveBy(P(10, 10));
    {
        // The block ends the drawing context before the picture is saved and its pixels are read.
        CDrawContext ctx(canvas.dc.get(), &canvas.mapper, &canvas.doc.Tables());
        shape->Draw(ctx);
    }
    SavePicture(canvas.image, "compound-outline");
    EXPECT_EQ(canvas.At(50, 30), kRedPixel);
    // After the move the arc's centre is (90, 30) with radius 20. This pixel is 17 right and 18 up
    // from it, about 24.8 away, and so outside the outline although inside its extents.
    EXPECT_EQ(canvas.At(107, 12), kWhitePixel);   // cut off by the arc corner
    EXPECT_EQ(canvas.At(130, 40), kWhitePixel);
    EXPECT_NE(canvas.At(50, 10), kWhitePixel);     // the top edge
    // The arc is hit on its curve, not at the cut-off corner.
    const LongPoint onArc = P(90 + 20 * std::cos(kPi / 4), 30 - 20 * std::sin(kPi / 4));
    EXPECT_TRUE(shape->HitTestOutline(canvas.mapper.ToDevice(onArc), canvas.mapper));
    EXPECT_FALSE(shape->HitTestOutline({108, 12}, canvas.mapper));
    EXPECT_TRUE(shape->HitTest({50, 30}, canvas.mapper));   // the fill
    EXPECT_FALSE(shape->HitTest({130, 40}, canvas.mapper));
    std::unique_ptr<CEdge> edge = shape->FindEdgeAt({110, 50}, canvas.mapper);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->m_kind, CEdge::kBezier);
}

TEST(MetaPolyShape, ArchiveFormNamesEachEdgeClassOnce)
{
    auto shape = Meta(Edges(Line(P(0, 0), P(10, 0)), Curve(P(10, 0), P(12, 3), P(11, 8), P(10, 10)),
                            Arc(P(5, 10), 5, 5, P(10, 10), P(0, 10)), Line(P(0, 10), P(0, 0))));
    // Small distinct numbers replace the real extents and datum so that each value can be
    // recognised in the expected bytes.
    shape->SetExtents({1, 2, 3, 4});
    shape->SetDatumPoint({5, 6});
    shape->SetFillModel(ColorFill(RGB(9, 8, 7), 99));
    Bytes expected = Bytes().newClass("CVQMetaPolyShape");
    expected.b(kPaintColor).b(0x10).b(0).b(1).d(PaletteColor(1)).d(255);
    expected.d(0).w(WORD(-1)).d(5).d(6).d(1).d(2).d(3).d(4).b(0);
    expected.b(0).b(0).b(0).b(0).b(0).w(0);
    expected.b(kPaintColor).d(RGB(9, 8, 7)).d(99);
    expected.w(4);
    auto point = [&](LongPoint p) { expected.d(DWORD(p.x)).d(DWORD(p.y)); };
    expected.newClass("CEdge").w(0);
    point(P(0, 0));
    point(P(10, 0));
    expected.newClass("CBezierEdge").w(2);
    // The curve's two ends are written before its control points. The arc below likewise writes
    // its start and end first, then its centre and its radii as a point, then direction and
    // rotation.
    for (LongPoint p : {P(10, 0), P(10, 10), P(12, 3), P(11, 8)})
        point(p);
    expected.newClass("CArcEdge").w(1);
    for (LongPoint p : {P(10, 10), P(0, 10), P(5, 10), P(5, 5)})
        point(p);
    expected.d(CArcEdge::kAnticlockwise).d(0);
    // The shape took indices 1 and 2, each edge class and edge two more.
    expected.w(0x8003).w(0);
    point(P(0, 10));
    point(P(0, 0));
    // Storing through the pointer writes the class name and numbers the object; calling Serialize
    // directly would do neither.
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(shape.get()); });
    EXPECT_EQ(bytes, expected.data);

    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
        auto* meta = dynamic_cast<CVQMetaPolyShape*>(back.get());
        ASSERT_NE(meta, nullptr);
        ASSERT_EQ(meta->GetNumEdges(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(meta->Edges()[size_t(i)]->IsEqual(*shape->Edges()[size_t(i)])) << i;
        EXPECT_TRUE(meta->IsClosed());
        EXPECT_EQ(meta->GetFillModel().m_opacity, 99);
    });
}

TEST(MetaPolyShape, ReadingRefusesEdgesThatAreMissingSharedOrOfAnotherKind)
{
    // The head of an outline without edges, then a tail per case.
    CVQMetaPolyShape empty;
    // The base class's part alone ends just before the edge count, so every tail begins with that
    // count.
    const QByteArray head = Store([&](CArchive& ar) { empty.CVQFillShape::Serialize(ar); });
    auto edge = [](Bytes& b) { b.newClass("CEdge").w(0).d(0).d(0).d(F(1)).d(0); };
    struct Case {
        const char* name;
        Bytes tail;
        CArchiveException::Cause cause;
    };
    // The valid tail is the control case: it shows that the head is well formed, so the other
    // failures come from their tails.
    Bytes good = Bytes().w(1);
    edge(good);
    Bytes null = Bytes().w(1).w(0);
    // The second element names the first edge again (object index 2: the
    // class took 1, as the outline itself is read in place here).
    Bytes shared = Bytes().w(2);
    edge(shared);
    shared.w(2);
    // No object data follows the class name, yet the expected cause is badClass and not endOfFile,
    // so the class must be refused before its data is read.
    Bytes shape = Bytes().w(1).newClass("CVQShape");
    Bytes short_ = Bytes().w(3);
    edge(short_);
    // The data is that of a plain edge, but the kind says 1, the value an arc edge writes.
    Bytes wrongKind = Bytes().w(1).newClass("CEdge").w(1).d(0).d(0).d(F(1)).d(0);
    const Case cases[] = {
        {"one edge", good, CArchiveException::none},
        {"a null edge", null, CArchiveException::badIndex},
        {"the same edge twice", shared, CArchiveException::badIndex},
        {"a shape in place of an edge", shape, CArchiveException::badClass},
        {"more edges than the archive holds", short_, CArchiveException::endOfFile},
        {"an edge whose kind disagrees with its class", wrongKind, CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQMetaPolyShape meta;
        // A new outline is read for each case, so edges from one case cannot affect the next.
        EXPECT_EQ(LoadError(head + c.tail.data, [&](CArchive& ar) { meta.Serialize(ar); }), c.cause);
    }
}

} // namespace
