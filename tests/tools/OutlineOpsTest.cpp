// The outline operations on edge lists: building objects from chains,
// classifying points against outlines, Add, Subtract and Attach on lines,
// polygons, rectangles, circles, ellipses, arcs and compound outlines, and
// the Attach, Add and Subtract commands of the view with their undo steps.

#include "view/CommandTestSupport.h"
#include "tools/OutlineChecks.h"

#include "dims/VQDimLine.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"
#include "model/ArcEdge.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "tools/EdgeListContext.h"
#include "tools/OutlineAdd.h"
#include "tools/OutlineAttach.h"
#include "tools/OutlineSubtract.h"
#include "support/TestPaths.h"
#include "undo/UndoHistory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <typeinfo>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// Takes drawing units and gives fixed-point coordinates. Other helpers here write the same scale
// out as 65536 steps to a unit, so a raw integer added to a Pt value is a tiny offset: Pt(0) + 300
// is about 0.0046 of a unit.
LongPoint At(double x, double y)
{
    return LongPoint{Pt(x), Pt(y)};
}

// The polygon is made with its final point count, because SetShapePoint then fills the slots by
// index. The extents are brought up to date only after the last point is in place, so they cover
// the whole outline. An open polygon leaves out the side from the last point back to the first.
std::unique_ptr<CVQShape> Poly(bool closed, std::initializer_list<LongPoint> points)
{
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, int(points.size()), closed);
    int i = 0;
    for (const LongPoint& q : points)
        p->SetShapePoint(i++, q);
    p->UpdateExtents();
    p->SetDatumCode(CVQShape::kDatumDefault);
    return p;
}

// The corners run from the top left to the right and then down, which is clockwise on the screen
// since y grows downwards. Tests that compare exact points rely on this order and on the start at
// the top left corner.
std::unique_ptr<CVQShape> Square(double left, double top, double side)
{
    return Poly(true, {At(left, top), At(left + side, top), At(left + side, top + side), At(left, top + side)});
}

// A polygon of the rectangle's four corners.
std::unique_ptr<CVQShape> RectPolygon(double left, double top, double right, double bottom)
{
    return Poly(true, {At(left, top), At(right, top), At(right, bottom), At(left, bottom)});
}

// Gives a real rectangle object, not a polygon of the same corners as RectPolygon does. The tests
// use it to see that the operations accept this class too, and that a union with it comes out as a
// plain polygon.
std::unique_ptr<CVQShape> Rect(double left, double top, double right, double bottom)
{
    auto r = std::make_unique<CVQRectangle>(CVQRectangle::kCornerDrawn);
    const LongRect box{Pt(left), Pt(top), Pt(right), Pt(bottom)};
    for (int i = 0; i < 4; ++i)
        r->SetShapePoint(i, box.GetCorner(i));
    r->UpdateExtents();
    return r;
}

// An ellipse is set up like a rectangle, by the four corners of its bounding box. rx and ry are
// half axes, so Ellipse(100, 50, 40, 20) spans x from 60 to 140 and y from 30 to 70, and its area
// is pi * 40 * 20.
std::unique_ptr<CVQShape> Ellipse(double cx, double cy, double rx, double ry)
{
    auto r = std::make_unique<CVQEllipse>(CVQRectangle::kCornerDrawn);
    const LongRect box{Pt(cx - rx), Pt(cy - ry), Pt(cx + rx), Pt(cy + ry)};
    for (int i = 0; i < 4; ++i)
        r->SetShapePoint(i, box.GetCorner(i));
    r->UpdateExtents();
    return r;
}

// Point 0 is the centre and point 1 a point on the rim, here the one directly to the right, so the
// radius is the distance between the two.
std::unique_ptr<CVQShape> Circle(double cx, double cy, double r)
{
    auto c = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
    c->SetShapePoint(0, At(cx, cy));
    c->SetShapePoint(1, At(cx + r, cy));
    c->UpdateExtents();
    return c;
}

std::unique_ptr<CVQShape> Line(double x1, double y1, double x2, double y2)
{
    auto l = std::make_unique<CVQLineShape>(At(x1, y1), At(x2, y2), 0);
    l->UpdateExtents();
    return l;
}

// A quarter arc about the centre from (cx + r, cy) clockwise on the screen
// to (cx, cy + r).
std::unique_ptr<CVQShape> QuarterArc(double cx, double cy, double r)
{
    // Point 0 is the centre, points 1 and 2 the ends. The same two ends also bound the remaining
    // three quarters of the circle, so the direction must be set to pick the quarter that is
    // wanted.
    auto a = std::make_unique<CVQArcShape>(CVQArcShape::kRadial);
    a->SetShapePoint(0, At(cx, cy));
    a->SetShapePoint(1, At(cx + r, cy));
    a->SetShapePoint(2, At(cx, cy + r));
    a->m_direction = CVQArcShape::kClockwise;
    a->UpdateExtents();
    return a;
}

// The square (0, 0)-(100, 100) merged with the circle of radius 50 about
// its corner (100, 100): a compound outline of straight and arc edges.
std::unique_ptr<CVQShape> CompoundSquareWithArc()
{
    // The circle is the candidate and stays owned here, while the square is handed over to Unite.
    // A quarter of the circle lies inside the square, so the outline returned covers 10000 + 0.75
    // * pi * 2500, about 15890. Unite must have delivered a result, as back() needs a vector that
    // is not empty.
    auto circle = Circle(100, 100, 50);
    std::vector<CVQShape*> candidates{circle.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CAddContext context;
    context.Unite(Square(0, 0, 100), candidates, results);
    return std::move(results.back());
}

// At scale 1 by 1 the area comes out in square drawing units: 10000 for a square of side 100, and
// 0 for a line. Tests that deal with holes, or with outlines drawn in either direction, take the
// absolute value of it.
double Area(const CVQShape& s)
{
    return double(s.GetArea(ScalePair{1, 1}));
}

// Only the width code is set apart from the default pen, and SamePen compares only that. Codes
// must fit in 16 bits and differ between the objects of a test, or a pen taken from the wrong
// object would go unnoticed.
PenModel DistinctPen(int code)
{
    PenModel pen;
    pen.m_widthCode = std::int16_t(code);
    return pen;
}

// The kind is set to 1 so that the fill differs from the kind 0 which the tests expect on a hole
// of a union. The value then tells the source objects of one test apart.
FillModel DistinctFill(int value)
{
    FillModel fill;
    fill.m_kind = 1;
    fill.m_value = value;
    return fill;
}

bool SamePen(const PenModel& a, const PenModel& b)
{
    return a.m_widthCode == b.m_widthCode;
}

bool SameFill(const FillModel& a, const FillModel& b)
{
    return a.m_kind == b.m_kind && a.m_value == b.m_value;
}

// The pointers are borrowed: the vector of owners has to outlive the list. Add and Subtract take
// such lists and shorten them to the objects they used, which leaves ownership untouched.
std::vector<CVQShape*> Raw(const std::vector<std::unique_ptr<CVQShape>>& shapes)
{
    std::vector<CVQShape*> out;
    for (const auto& s : shapes)
        out.push_back(s.get());
    return out;
}

int PointCount(const CVQShape& s)
{
    return s.GetNumShapePoints();
}

}  // namespace

// ---- the chain becomes an object --------------------------------------------------------------------

TEST(EdgeListContext, ChainsBecomePolygonsOrCompoundOutlines)
{
    struct Row {
        const char* name;
        std::function<void(EdgeChain&)> chain;
        bool join;
        const std::type_info& type;
        bool closed;
        int points;   // shape points of a polygon, edges of a compound outline
    };
    // Turns n points into n - 1 edges, each starting where the one before ended. The test i + 1 <
    // size, rather than i < size - 1, keeps an empty list from wrapping round in unsigned
    // arithmetic. Nothing closes the run, so a closed chain must name its first point again at the
    // end.
    auto straight = [](EdgeChain& c, std::initializer_list<LongPoint> pts) {
        const std::vector<LongPoint> v(pts);
        for (size_t i = 0; i + 1 < v.size(); ++i)
            c.push_back(std::make_unique<CEdge>(v[i], v[i + 1]));
    };
    const LongPoint nearStart{Pt(0) + 300, Pt(0) - 200};   // within the tolerance of (0, 0)
    const LongPoint farStart{Pt(0) + 900, Pt(0)};          // beyond it
    const Row rows[] = {
        {"four edges ending within the tolerance", [&](EdgeChain& c) {
             // The end misses the start by 300 and 200 raw steps, under a hundredth of a unit.
             // That counts as meeting, so the chain closes and its last point is dropped as a
             // repeat of the first: four edges, four points.
             straight(c, {At(0, 0), At(100, 0), At(100, 100), At(0, 100), nearStart});
         }, false, typeid(CVQPolygonShape), true, 4},
        {"four edges with a wider gap", [&](EdgeChain& c) {
             // The end is 900 steps from the start, which is too far to count as the same point.
             // The outline stays open and keeps both ends, so four edges give five points.
             straight(c, {At(0, 0), At(100, 0), At(100, 100), At(0, 100), farStart});
         }, false, typeid(CVQPolygonShape), false, 5},
        {"a square split at crossings joins back to four points", [&](EdgeChain& c) {
             // Seven edges, of which (50, 0), (100, 30) and (0, 60) merely split a horizontal or
             // vertical side. Joining removes these three and leaves the four corners. This is the
             // state an outline is in after crossings have split its sides.
             straight(c, {At(0, 0), At(50, 0), At(100, 0), At(100, 30), At(100, 100), At(0, 100), At(0, 60),
                          At(0, 0)});
         }, true, typeid(CVQPolygonShape), true, 4},
        {"the same without joining keeps every point", [&](EdgeChain& c) {
             straight(c, {At(0, 0), At(50, 0), At(100, 0), At(100, 30), At(100, 100), At(0, 100), At(0, 60),
                          At(0, 0)});
         }, false, typeid(CVQPolygonShape), true, 7},
        {"collinear slanted edges are not joined", [&](EdgeChain& c) {
             // The point (50, 50) lies exactly on the diagonal from (0, 0) to (100, 100), yet it
             // is kept although joining is on. If slanted runs were joined as well, three points
             // would be left instead of four.
             straight(c, {At(0, 0), At(50, 50), At(100, 100), At(0, 100), At(0, 0)});
         }, true, typeid(CVQPolygonShape), true, 4},
        {"an arc edge makes a compound outline", [&](EdgeChain& c) {
             straight(c, {At(0, 0), At(100, 0)});
             // The chain reaches the arc at (100, 0) and leaves it at (0, 100), so the straight
             // edges on both sides fit it without a gap. One edge that is not straight is enough
             // to rule out a polygon.
             c.push_back(std::make_unique<CArcEdge>(At(0, 0), At(100, 100), At(100, 0), At(0, 100),
                                                    CArcEdge::kClockwise, 0));
             straight(c, {At(0, 100), At(0, 0)});
         }, true, typeid(CVQMetaPolyShape), true, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMetaContext context;
        row.chain(context.m_edges);
        // The addresses are noted before the call because CreateShapeFromEdges empties the chain.
        // Later they show whether a compound outline took over the very same edge objects or made
        // others.
        std::vector<const CEdge*> objects;
        for (const auto& e : context.m_edges)
            objects.push_back(e.get());
        // Without a source object there is no pen or fill to hand on. The next test covers what a
        // source contributes.
        std::unique_ptr<CVQShape> shape = context.CreateShapeFromEdges(nullptr, row.join);
        ASSERT_TRUE(shape);
        EXPECT_TRUE(context.m_edges.empty());
        // typeid gives the class of the object itself only when applied to a reference to a
        // polymorphic type. On the unique_ptr it would name the pointer type.
        const CVQShape& made = *shape;
        EXPECT_EQ(typeid(made), row.type);
        EXPECT_EQ(shape->IsClosed(), row.closed);
        EXPECT_EQ(shape->m_datumCode, shape->GetDefaultDatumCode());
        if (auto* meta = dynamic_cast<CVQMetaPolyShape*>(shape.get())) {
            // The compound outline holds the chain's own edge objects.
            ASSERT_EQ(meta->Edges().size(), objects.size());
            for (size_t i = 0; i < objects.size(); ++i)
                EXPECT_EQ(meta->Edges()[i].get(), objects[i]);
        } else {
            EXPECT_EQ(PointCount(*shape), row.points);
            EXPECT_EQ(shape->GetShapePoint(0), At(0, 0));
        }
    }
}

// Builds a chain of three edges twice: once back to (0, 0), which makes a closed triangle, and
// once on to (0, 100), which leaves it open. The pen comes from the source both times. The fill
// does so only for the closed shape, and the open one keeps the fill of a newly made polygon.
TEST(EdgeListContext, TheSourceLendsItsPenAndOnlyAClosedResultItsFill)
{
    auto source = Square(0, 0, 10);
    source->SetPenModel(DistinctPen(7));
    source->SetFillModel(DistinctFill(5));
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        CMetaContext context;
        context.m_edges.push_back(std::make_unique<CEdge>(At(0, 0), At(100, 0)));
        context.m_edges.push_back(std::make_unique<CEdge>(At(100, 0), At(100, 100)));
        context.m_edges.push_back(std::make_unique<CEdge>(At(100, 100), closed ? At(0, 0) : At(0, 100)));
        // A fresh polygon supplies the expected fill of the open case, so the test doesn't depend
        // on what the default happens to be.
        const FillModel defaultFill = CVQPolygonShape().GetFillModel();
        auto shape = context.CreateShapeFromEdges(source.get(), false);
        EXPECT_TRUE(SamePen(shape->GetPenModel(), source->GetPenModel()));
        EXPECT_TRUE(SameFill(shape->GetFillModel(), closed ? source->GetFillModel() : defaultFill));
    }
}

// Reversing has to turn round both the order of the edges and the direction of each one. For (0,
// 0), (10, 0), (10, 10) the reversed run starts at (10, 10), passes (10, 0) and ends at (0, 0).
// Since the chain starts out empty, front and tail are the same place and the expected ends depend
// on the reversal alone.
TEST(EdgeListContext, AddShapeEdgesKeepsTheAddedRunAChain)
{
    auto poly = Poly(false, {At(0, 0), At(10, 0), At(10, 10)});
    struct Row {
        bool atTail, reverse;
        LongPoint first, last;   // the run's start and end
    };
    const Row rows[] = {
        {true, false, At(0, 0), At(10, 10)},
        {true, true, At(10, 10), At(0, 0)},
        {false, false, At(0, 0), At(10, 10)},
        {false, true, At(10, 10), At(0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.atTail << row.reverse);
        CMetaContext context;
        context.AddShapeEdges(*poly, row.atTail, row.reverse);
        ASSERT_EQ(context.m_edges.size(), 2u);
        EXPECT_EQ(context.m_edges.front()->m_start, row.first);
        EXPECT_EQ(context.m_edges.back()->m_end, row.last);
        // The joint in the middle shows whether the single edges were turned too. With only their
        // order swapped, the first edge would end at (10, 10) and the second start at (0, 0).
        EXPECT_EQ(context.m_edges.front()->m_end, context.m_edges.back()->m_start);
    }
}

// Besides the plain cases this holds the awkward levels. From (60, 50) a ray to the right runs
// straight through the diamond's vertex (100, 50) and must count one crossing there, not two or
// none. From (20, 0) it only grazes the top vertex (50, 0), where both edges lie on the same side,
// so it must not count as entering.
TEST(EdgeListContext, ClassifyPointOnInsideAndOutside)
{
    auto square = Square(0, 0, 100);
    auto diamond = Poly(true, {At(50, 0), At(100, 50), At(50, 100), At(0, 50)});
    auto circle = Circle(0, 0, 50);
    struct Row {
        const char* name;
        const CVQShape* shape;
        LongPoint p;
        int expected;
    };
    // The circle rows can be checked by distance from the centre: (20, -20) is about 28 away and
    // inside the radius of 50, while (45, 45) is about 64 away and outside, although both
    // coordinates are below 50 and so within the extents.
    const Row rows[] = {
        {"on an edge", square.get(), At(50, 0), kOnOutline},
        {"on a vertex", square.get(), At(100, 100), kOnOutline},
        {"inside", square.get(), At(30, 70), kInside},
        {"outside the extents", square.get(), At(150, 50), kOutside},
        {"inside the extents, outside the diamond", diamond.get(), At(10, 10), kOutside},
        {"level with the diamond's right vertex, inside", diamond.get(), At(60, 50), kInside},
        {"level with the top vertex, touching only", diamond.get(), At(20, 0), kOutside},
        {"inside a circle", circle.get(), At(20, -20), kInside},
        {"outside a circle, inside its extents", circle.get(), At(45, 45), kOutside},
        {"on a circle", circle.get(), At(0, 50), kOnOutline},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClassifyPoint(row.p, *row.shape), row.expected);
    }
}

// ---- Add ----------------------------------------------------------------------------------------------

TEST(OutlineAdd, MergesOverlappingClosedObjectsIntoTheirUnion)
{
    // A row gives the first object, the candidates in the order offered, and what should be left
    // of them. The index of the candidate merged last matters by itself, because that one, not the
    // first object, decides the pen and fill of the union.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CVQShape>()> first;
        std::vector<std::function<std::unique_ptr<CVQShape>()>> candidates;
        std::vector<int> merged;   // indices of the candidates merged
        int last;                  // the candidate merged last, which lends its pen and fill; -1: none
        const std::type_info& type;
        int points;                // of a polygon result; -1 for a compound outline
        double area;
    };
    // The areas are the sum of both shapes less their overlap: two squares of 100 sharing 50 by 50
    // give 20000 - 2500 = 17500. In the rows of three, the square at 160 doesn't reach the first
    // one, which ends at 100. It can join only once the square from 80 to 180 has been merged, so
    // a candidate passed over once must be tried again.
    const Row rows[] = {
        {"two overlapping squares", [] { return Square(0, 0, 100); }, {[] { return Square(50, 50, 100); }}, {0}, 0,
         typeid(CVQPolygonShape), 8, 17500},
        {"a square inside another is not merged", [] { return Square(0, 0, 100); },
         {[] { return Square(25, 25, 50); }}, {}, -1, typeid(CVQPolygonShape), 4, 10000},
        {"squares touching at a vertex only", [] { return Square(0, 0, 100); },
         {[] { return Square(100, 100, 100); }}, {}, -1, typeid(CVQPolygonShape), 4, 10000},
        {"three in a row, the far one first", [] { return Square(0, 0, 100); },
         {[] { return Square(160, 0, 100); }, [] { return Square(80, 0, 100); }}, {0, 1}, 0, typeid(CVQPolygonShape),
         4, 26000},
        {"three in a row, the near one first", [] { return Square(0, 0, 100); },
         {[] { return Square(80, 0, 100); }, [] { return Square(160, 0, 100); }}, {0, 1}, 1, typeid(CVQPolygonShape),
         4, 26000},
        {"a rectangle object and a square", [] { return Rect(0, 0, 100, 50); }, {[] { return Square(50, 25, 100); }},
         {0}, 0, typeid(CVQPolygonShape), 8, 5000 + 10000 - 1250},
        {"a circle over a corner", [] { return Square(0, 0, 100); }, {[] { return Circle(100, 100, 50); }}, {0}, 0,
         typeid(CVQMetaPolyShape), -1, 10000 + 0.75 * kPi * 2500},
        {"a square over a compound outline", [] { return CompoundSquareWithArc(); },
         {[] { return Square(-50, -50, 100); }}, {0}, 0, typeid(CVQMetaPolyShape), -1,
         10000 + 0.75 * kPi * 2500 + 7500},
        {"an ellipse across an edge", [] { return Square(0, 0, 100); }, {[] { return Ellipse(100, 50, 40, 20); }},
         {0}, 0, typeid(CVQMetaPolyShape), -1, 10000 + kPi * 40 * 20 / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<CVQShape>> owned;
        for (const auto& make : row.candidates) {
            owned.push_back(make());
            // Pen codes count up from 4 and fill values from 11, while the first object gets fill
            // 99 below. The fill of the union therefore names the object it came from.
            owned.back()->SetPenModel(DistinctPen(int(owned.size()) + 3));
            owned.back()->SetFillModel(DistinctFill(int(owned.size()) + 10));
        }
        std::vector<CVQShape*> candidates = Raw(owned);
        auto first = row.first();
        first->SetFillModel(DistinctFill(99));
        std::vector<std::unique_ptr<CVQShape>> results;
        CAddContext context;
        // Unite takes over the first object, shortens the candidate list to those it merged and
        // puts the outlines it built into the results. When nothing merges, the first object still
        // comes back as the single result.
        context.Unite(std::move(first), candidates, results);
        std::vector<CVQShape*> expectedMerged;
        for (int i : row.merged)
            expectedMerged.push_back(owned[size_t(i)].get());
        // The order of the merged candidates is left open, so both lists are sorted by address and
        // compared as sets.
        std::sort(candidates.begin(), candidates.end());
        std::sort(expectedMerged.begin(), expectedMerged.end());
        EXPECT_EQ(candidates, expectedMerged);
        ASSERT_EQ(results.size(), 1u);
        const CVQShape& u = *results.back();
        EXPECT_EQ(typeid(u), row.type);
        EXPECT_TRUE(u.IsClosed());
        EXPECT_TRUE(outline_checks::SoundOutline(u));
        if (row.points >= 0) {
            EXPECT_EQ(PointCount(u), row.points);
        }
        // The margin is relative, 0.2 percent, so that it suits both straight and curved unions.
        // For the two squares it allows 35 square units, far less than the overlap of 2500 that a
        // wrong union would miss.
        EXPECT_NEAR(Area(u), row.area, row.area * 2e-3);
        // With no merge the object keeps its own fill of 99. Otherwise the fill must be that of
        // the candidate merged last.
        const FillModel expectedFill = row.last < 0 ? DistinctFill(99) : owned[size_t(row.last)]->GetFillModel();
        EXPECT_TRUE(SameFill(u.GetFillModel(), expectedFill));
    }
}

// Looks at the corners by their exact coordinates. The two crossings, (100, 50) and (50, 100),
// must have become points of the union, while the corners that lie inside the other square, (100,
// 100) and (50, 50), are not on the list. The search ignores where the outline starts and which
// way it runs.
TEST(OutlineAdd, TwoSquaresGiveTheCandidatesAttributesAndTheUnionCorners)
{
    auto candidate = Square(50, 50, 100);
    candidate->SetPenModel(DistinctPen(9));
    candidate->SetFillModel(DistinctFill(4));
    std::vector<CVQShape*> candidates{candidate.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CAddContext context;
    context.Unite(Square(0, 0, 100), candidates, results);
    ASSERT_EQ(results.size(), 1u);
    const CVQShape& u = *results[0];
    EXPECT_TRUE(SamePen(u.GetPenModel(), candidate->GetPenModel()));
    EXPECT_TRUE(SameFill(u.GetFillModel(), candidate->GetFillModel()));
    std::vector<LongPoint> points;
    for (int i = 0; i < u.GetNumShapePoints(); ++i)
        points.push_back(u.GetShapePoint(i));
    const std::vector<LongPoint> corners = {At(0, 0),     At(100, 0),   At(100, 50), At(150, 50),
                                            At(150, 150), At(50, 150), At(50, 100), At(0, 100)};
    for (const LongPoint& c : corners)
        EXPECT_NE(std::find(points.begin(), points.end(), c), points.end()) << c.x << "," << c.y;
}

// Each of the first three candidates has one reason to be passed over: a lock, an open outline,
// and points that all lie on y = 50 and so enclose nothing. Only the last is merged, sharing 50 by
// 50 with the first object, which gives 17500.
TEST(OutlineAdd, UnusableObjectsAreLeftOut)
{
    auto locked = Square(50, 50, 100);
    locked->m_locked = 1;
    auto open = Poly(false, {At(50, 50), At(150, 50), At(150, 150)});
    auto flat = Poly(true, {At(50, 50), At(150, 50), At(100, 50)});
    auto good = Square(-50, -50, 100);
    std::vector<CVQShape*> candidates{locked.get(), open.get(), flat.get(), good.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CAddContext context;
    // One usable candidate is enough for CanUnite; the unusable ones beside it don't make the
    // answer false.
    EXPECT_TRUE(CAddContext::CanUnite(*Square(0, 0, 100), candidates));
    context.Unite(Square(0, 0, 100), candidates, results);
    EXPECT_EQ(candidates, std::vector<CVQShape*>{good.get()});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(Area(*results[0]), 17500, 1);

    // A locked or open first object unites nothing.
    auto lockedFirst = Square(0, 0, 100);
    lockedFirst->m_locked = 1;
    std::vector<CVQShape*> others{good.get()};
    EXPECT_FALSE(CAddContext::CanUnite(*lockedFirst, others));
    EXPECT_FALSE(CAddContext::CanUnite(*Poly(false, {At(0, 0), At(100, 0), At(100, 100)}), others));
    // Emptied first, so that the last check speaks of this call and not of the union left over
    // from the one above.
    results.clear();
    context.Unite(std::move(lockedFirst), others, results);
    EXPECT_TRUE(results.empty());
}

// ---- Subtract ------------------------------------------------------------------------------------------

TEST(OutlineSubtract, CutsTheCutterOutOfEachTarget)
{
    // A row describes one target and one cutter. An empty list of areas stands for two different
    // outcomes: the cutter was able to cut but didn't reach the target, or it is of a kind that
    // can't cut at all. The last check of the loop tells the two apart.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CVQShape>()> target;
        std::function<std::unique_ptr<CVQShape>()> cutter;
        const std::type_info& type;   // of every piece
        std::vector<double> areas;    // of the pieces, ascending; empty: not cut
    };
    // Some areas traced: the slanted line through (-50, 0) and (150, 100) enters the square at (0,
    // 25) and leaves at (100, 75), halving it. The line with x + y = 25 takes off a triangle of 25
    // * 25 / 2 = 312.5. The circle about (200, 50) has its centre on the rectangle's side, so
    // exactly half of it is removed.
    const Row rows[] = {
        {"a circle over a corner", [] { return Square(0, 0, 100); }, [] { return Circle(100, 100, 50); },
         typeid(CVQMetaPolyShape), {10000 - kPi * 2500 / 4}},
        {"a square over a corner", [] { return Square(0, 0, 100); }, [] { return Square(60, 60, 100); },
         typeid(CVQPolygonShape), {10000 - 1600}},
        {"a square cutter inside the target", [] { return Square(0, 0, 100); }, [] { return Square(25, 25, 50); },
         typeid(CVQPolygonShape), {}},
        {"a horizontal line across a square", [] { return Square(0, 0, 100); }, [] { return Line(-50, 30, 150, 30); },
         typeid(CVQPolygonShape), {3000, 7000}},
        {"a slanted line across a square", [] { return Square(0, 0, 100); },
         [] { return Line(-50, 0, 150, 100); }, typeid(CVQPolygonShape), {5000, 5000}},
        {"a slanted line nearer one corner", [] { return Square(0, 0, 100); },
         [] { return Line(-50, 75, 50, -25); }, typeid(CVQPolygonShape), {312.5, 9687.5}},
        {"a line missing the grown extents", [] { return Square(0, 0, 100); },
         [] { return Line(125, -100, 125, 300); }, typeid(CVQPolygonShape), {}},
        {"a line through an ellipse's centre", [] { return Ellipse(0, 0, 80, 40); },
         [] { return Line(0, -100, 0, 100); }, typeid(CVQMetaPolyShape), {kPi * 80 * 40 / 2, kPi * 80 * 40 / 2}},
        {"a circle out of a rectangle object", [] { return Rect(0, 0, 200, 100); },
         [] { return Circle(200, 50, 30); }, typeid(CVQMetaPolyShape), {20000 - kPi * 900 / 2}},
        {"a square out of a compound outline", [] { return CompoundSquareWithArc(); },
         [] { return Square(-50, -50, 100); }, typeid(CVQMetaPolyShape), {10000 + 0.75 * kPi * 2500 - 2500}},
        {"an open polyline does not cut", [] { return Square(0, 0, 100); },
         [] { return Poly(false, {At(-50, 30), At(150, 30), At(150, 60)}); }, typeid(CVQPolygonShape), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto target = row.target();
        target->SetPenModel(DistinctPen(6));
        target->SetFillModel(DistinctFill(8));
        auto cutter = row.cutter();
        std::vector<CVQShape*> targets{target.get()};
        std::vector<std::unique_ptr<CVQShape>> results;
        CSubContext context;
        // Shortens the target list to the objects that were cut and puts their pieces into the
        // results. The cutter is only read, and the target remains alive here, so its pen and fill
        // can still be compared with those of the pieces.
        context.Subtract(*cutter, targets, results);
        std::vector<double> areas;
        for (const auto& r : results) {
            const CVQShape& result = *r;
            EXPECT_EQ(typeid(result), row.type);
            EXPECT_TRUE(r->IsClosed());
            EXPECT_TRUE(outline_checks::SoundOutline(*r));
            EXPECT_TRUE(SamePen(r->GetPenModel(), target->GetPenModel()));
            EXPECT_TRUE(SameFill(r->GetFillModel(), target->GetFillModel()));
            areas.push_back(Area(*r));
        }
        // The order of the pieces isn't part of what is tested, so they are sorted to match the
        // ascending areas of the row.
        std::sort(areas.begin(), areas.end());
        // The counts must agree before the loop below indexes both lists, hence an assertion that
        // ends the test rather than a mere expectation.
        ASSERT_EQ(areas.size(), row.areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], row.areas[i], row.areas[i] * 2e-3);
        // A target that was not cut leaves the list; a cutter that cannot
        // cut leaves it as it was.
        const bool cuts = CSubContext::IsSubtractable(*cutter);
        // For a square inside the target the list must become empty, since that cutter is valid
        // but crosses nothing. For the open polyline it keeps its one entry, because the operation
        // turns the cutter down before looking at the targets.
        EXPECT_EQ(targets.size(), row.areas.empty() && cuts ? 0u : 1u);
    }
}

TEST(OutlineSubtract, TheCtrlKeyDoesNotReplaceTargetsByRectangles)
{
    // A held Ctrl once put the two half-plane polygons of the grown extents
    // in the target's place; the cut is now the same with or without it.
    KeyState().Reset();
    // The key state is shared between tests. It is reset first, and the key is released right
    // after the cut, ahead of the assertions, so that a failing one can't leave Ctrl held for the
    // tests that follow.
    KeyState().SetDown(VK_CONTROL, true);
    auto target = Square(0, 0, 100);
    auto line = Line(-50, 30, 150, 30);
    std::vector<CVQShape*> targets{target.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CSubContext context;
    context.Subtract(*line, targets, results);
    KeyState().SetDown(VK_CONTROL, false);
    std::vector<double> areas;
    for (const auto& r : results)
        areas.push_back(Area(*r));
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], 3000, 1);
    EXPECT_NEAR(areas[1], 7000, 1);
}

// The locked square overlaps the circle just as much as the good one does, so its lock alone keeps
// it out. The good square has the circle's centre at its corner (100, 100) and loses a quarter of
// the circle, which leaves about 8037.
TEST(OutlineSubtract, TargetsThatCannotBeCutContributeNothing)
{
    auto cutter = Circle(100, 100, 50);
    auto locked = Square(0, 0, 100);
    locked->m_locked = 1;
    auto apart = Square(300, 300, 50);   // no crossing
    auto dimension = std::make_unique<CVQDimLine>();
    auto good = Square(100, 0, 100);
    std::vector<CVQShape*> targets{locked.get(), apart.get(), dimension.get(), good.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CSubContext context;
    context.Subtract(*cutter, targets, results);
    EXPECT_EQ(targets, std::vector<CVQShape*>{good.get()});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(Area(*results[0]), 10000 - kPi * 2500 / 4, 10000 * 2e-3);
    // A dimension is refused as a cutter as well as a target. A line is open too but is accepted,
    // since it cuts along its whole length.
    EXPECT_FALSE(CSubContext::IsSubtractable(*dimension));
    EXPECT_TRUE(CSubContext::IsSubtractable(*Line(0, 0, 1, 1)));
}

// Outlines that touch where the walk along the cut edges cannot go on (a
// target that crosses itself, running along a stretch of the cutter's
// side): the cut fails, and says so, rather than leaving the target out as
// if it had not been cut.
std::unique_ptr<CVQShape> TouchingTarget()
{
    // The side from (40, 0) to (30, 70) is crossed by the closing side from (90, 40) back to (20,
    // 0), near (38.5, 10.6). The top side runs along y = 0 from 20 to 40.
    return Poly(true, {At(20, 0), At(40, 0), At(30, 70), At(90, 40)});
}
std::unique_ptr<CVQShape> TouchingCutter()
{
    // The side along y = 0 from 0 to 30 covers the target's top side from 20 to 30, the stretch
    // the two outlines share. The numbers of both polygons belong together; changing one of them
    // may let the walk find its way again.
    return Poly(true, {At(0, 0), At(30, 0), At(70, 50)});
}

TEST(OutlineSubtract, AWalkThatCannotGoOnFailsTheCut)
{
    auto target = TouchingTarget();
    auto cutter = TouchingCutter();
    auto good = Square(0, 0, 100);
    // Makes sure the polygon isn't simply refused as unsuitable, so that the failure below comes
    // from the walk along the edges.
    ASSERT_TRUE(CSubContext::IsSubtractable(*target));
    std::vector<CVQShape*> targets{target.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CSubContext context;
    context.Subtract(*cutter, targets, results);
    // The flag is the only thing that tells this outcome from a target that was not touched. In
    // both cases the target list and the results are empty.
    EXPECT_TRUE(context.CutFailed());
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(results.empty());
    // The next Subtract starts afresh.
    targets = {good.get()};
    context.Subtract(*Square(60, 60, 100), targets, results);
    // The same context is used again on purpose: the failure belongs to a single call and must be
    // cleared when the next one begins.
    EXPECT_FALSE(context.CutFailed());
    EXPECT_EQ(results.size(), 1u);
}

// The target's extents from 0 to 100 are grown by 20 on each side, to -20 and 120, and the line is
// extended until it meets that rectangle. Side true is the part to the left of someone going from
// a to b: above a line that runs to the right, and at larger x for one that runs down the screen.
TEST(OutlineSubtract, HalfPlanePolygonsCoverEachSideOfTheGrownExtents)
{
    auto target = Square(0, 0, 100);
    struct Row {
        const char* name;
        LongPoint a, b;
        bool side;
        std::vector<LongPoint> points;   // empty: null
    };
    // The vertical row shows that a and b give only a direction. They are 10 apart, yet the
    // polygon's side on that line reaches from y = -20 to y = 120. The line at x = 130 lies
    // outside the grown rectangle, which ends at 120, so there is no polygon at all.
    const Row rows[] = {
        {"horizontal, side true", At(-50, 30), At(150, 30), true, {At(-20, 30), At(-20, -20), At(120, -20), At(120, 30)}},
        {"horizontal, side false", At(-50, 30), At(150, 30), false,
         {At(-20, 30), At(120, 30), At(120, 120), At(-20, 120)}},
        {"vertical, side true", At(40, 0), At(40, 10), true, {At(40, -20), At(120, -20), At(120, 120), At(40, 120)}},
        {"missing the rectangle", At(130, 0), At(130, 10), true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto polygon = CSubContext::MakeHalfPlanePolygon(*target, row.a, row.b, row.side);
        if (row.points.empty()) {
            EXPECT_FALSE(polygon);
            continue;
        }
        ASSERT_TRUE(polygon);
        EXPECT_TRUE(polygon->IsClosed());
        std::vector<LongPoint> points;
        for (int i = 0; i < polygon->GetNumShapePoints(); ++i)
            points.push_back(polygon->GetShapePoint(i));
        // The whole sequence is compared, so the starting point and the direction of the polygon
        // count as well as its corners.
        EXPECT_EQ(points, row.points);
    }
}

// ---- Attach -----------------------------------------------------------------------------------------

TEST(OutlineAttach, ChainsOpenObjectsEndToEnd)
{
    // The type, closed and points fields matter only in rows that attach; the loop goes on to the
    // next row before reading them otherwise.
    struct Row {
        const char* name;
        std::function<std::vector<std::unique_ptr<CVQShape>>()> make;
        bool attaches;
        const std::type_info& type;
        bool closed;
        int points;   // polygon points, or compound edges
    };
    // An initializer list can only be copied from, and unique_ptr can't be copied. The shapes are
    // therefore moved into the vector one after another, which also keeps the order in which the
    // row names them.
    auto list = [](auto... shapes) {
        std::vector<std::unique_ptr<CVQShape>> v;
        (v.push_back(std::move(shapes)), ...);
        return v;
    };
    const Row rows[] = {
        {"a triangle of lines", [&] { return list(Line(0, 0, 100, 0), Line(100, 0, 50, 80), Line(50, 80, 0, 0)); },
         true, typeid(CVQPolygonShape), true, 3},
        {"a triangle with reversed and shuffled pieces",
         [&] { return list(Line(50, 80, 100, 0), Line(0, 0, 50, 80), Line(100, 0, 0, 0)); }, true,
         typeid(CVQPolygonShape), true, 3},
        {"a line and an arc", [&] { return list(QuarterArc(0, 0, 100), Line(100, -80, 100, 0)); }, true,
         typeid(CVQMetaPolyShape), false, 2},
        {"a line and a Bezier curve",
         [&] {
             auto curve = std::make_unique<CVQBezierShape>(4);
             const LongPoint points[] = {At(100, 0), At(130, -40), At(170, -40), At(200, 0)};
             for (int i = 0; i < 4; ++i)
                 curve->SetShapePoint(i, points[i]);
             curve->UpdateExtents();
             return list(Line(0, 0, 100, 0), std::move(curve));
         },
         true, typeid(CVQMetaPolyShape), false, 2},
        {"lines meeting within the tolerance",
         [&] {
             // The second line starts 200 and 150 raw steps off the end of the first. The two ends
             // are taken as one joint, so two lines give three points and not four.
             auto b = std::make_unique<CVQLineShape>(LongPoint{Pt(100) + 200, Pt(0) - 150}, At(100, 100), 0);
             b->UpdateExtents();
             return list(Line(0, 0, 100, 0), std::move(b));
         },
         true, typeid(CVQPolygonShape), false, 3},
        {"lines apart by more than the tolerance",
         [&] {
             // At 800 steps the gap is larger than the tolerance, and the objects can't be chained
             // although they look joined on the screen: the gap is about 0.012 of a unit.
             auto b = std::make_unique<CVQLineShape>(LongPoint{Pt(100) + 800, Pt(0)}, At(100, 100), 0);
             b->UpdateExtents();
             return list(Line(0, 0, 100, 0), std::move(b));
         },
         false, typeid(CVQPolygonShape), false, 0},
        {"a closed object", [&] { return list(Line(0, 0, 100, 0), Square(100, 0, 50)); }, false,
         typeid(CVQPolygonShape), false, 0},
        {"one object", [&] { return list(Line(0, 0, 100, 0)); }, false, typeid(CVQPolygonShape), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto owned = row.make();
        CAttachContext context;
        // CanAttach does more than answer. On success it leaves the ordered and, where needed,
        // reversed edges in m_edges, which CreateShapeFromEdges then uses up. The two calls must
        // therefore be made on the same context and in this order.
        ASSERT_EQ(context.CanAttach(Raw(owned)), row.attaches);
        if (!row.attaches) {
            // A refusal must not leave part of a chain behind, because a later
            // CreateShapeFromEdges would build an object from it.
            EXPECT_TRUE(context.m_edges.empty());
            continue;
        }
        // The chain runs one way.
        for (auto it = context.m_edges.begin(); std::next(it) != context.m_edges.end(); ++it)
            EXPECT_TRUE(IsNearPoint((*it)->m_end, (*std::next(it))->m_start));
        // Joining is off here, so each piece of the selection keeps its own points: three lines
        // give a triangle of three points.
        auto shape = context.CreateShapeFromEdges(nullptr, false);
        ASSERT_TRUE(shape);
        const CVQShape& made = *shape;
        EXPECT_EQ(typeid(made), row.type);
        EXPECT_EQ(shape->IsClosed(), row.closed);
        if (auto* meta = dynamic_cast<CVQMetaPolyShape*>(shape.get()))
            EXPECT_EQ(int(meta->Edges().size()), row.points);
        else
            EXPECT_EQ(PointCount(*shape), row.points);
    }
}

// The same two lines are refused while one is locked and accepted once it is unlocked, so the lock
// is the only difference. The single object is then tried on the context that has just held a
// valid chain, which shows that the old chain is cleared before a new attempt.
TEST(OutlineAttach, LockedObjectsAndShownAreaLabelsKeepItOff)
{
    auto a = Line(0, 0, 100, 0);
    auto b = Line(100, 0, 100, 100);
    b->m_locked = 1;
    CAttachContext context;
    EXPECT_FALSE(context.CanAttach({a.get(), b.get()}));
    b->m_locked = 0;
    EXPECT_TRUE(context.CanAttach({a.get(), b.get()}));
    // A failed test leaves no chain behind.
    EXPECT_FALSE(context.CanAttach({a.get()}));
    EXPECT_TRUE(context.m_edges.empty());
}

// ---- the commands --------------------------------------------------------------------------------------

namespace {

class OutlineCommands : public CommandFixture {
protected:
    // Adds a shape to the document and returns the pointer for selecting and comparing. Ownership
    // is released before the document gets the object. The order of the Put calls is the order in
    // the drawing, so the object put last is the front one, which Add starts from and Subtract
    // cuts with.
    CVQShape* Put(std::unique_ptr<CVQShape> shape)
    {
        shape->SetDatumCode(CVQShape::kDatumDefault);
        CVQShape* raw = shape.release();
        m_doc.AddShape(raw);
        return raw;
    }
    // Gives the areas of the drawing's objects in ascending order, whatever their order in the
    // drawing. A line is counted too and shows up as 0.
    std::vector<double> Areas()
    {
        std::vector<double> areas;
        for (CVQShape* s : Order())
            areas.push_back(Area(*s));
        std::sort(areas.begin(), areas.end());
        return areas;
    }
};

}  // namespace

// The second line runs from (50, 80) to (100, 0), against the direction of the chain that the
// first one starts, so some pieces must be turned round before the triangle closes. The result
// takes the pen and fill of the document's defaults, and it replaces the three lines in the
// selection.
TEST_F(OutlineCommands, AttachJoinsTheSelectionWithTheDrawingsAttributesAndUndoes)
{
    m_doc.SetDefaultPen(DistinctPen(5));
    m_doc.SetDefaultFill(DistinctFill(3));
    CVQShape* a = Put(Line(0, 0, 100, 0));
    CVQShape* b = Put(Line(50, 80, 100, 0));
    CVQShape* c = Put(Line(0, 0, 50, 80));
    Select({a, b, c});
    ASSERT_TRUE(Enabled(kCmdAttach));
    // The serialised document is kept and compared byte for byte after the undo. That also covers
    // order and attributes, which a comparison of the shapes' areas would miss.
    const QByteArray before = DocBytes();
    Run(kCmdAttach);
    ASSERT_EQ(Order().size(), 1u);
    CVQShape* joined = Order()[0];
    EXPECT_TRUE(joined->IsClosed());
    EXPECT_EQ(joined->GetNumShapePoints(), 3);
    EXPECT_NEAR(Area(*joined), 100 * 80 / 2.0, 1);
    EXPECT_TRUE(SamePen(joined->GetPenModel(), m_doc.DefaultPen()));
    EXPECT_TRUE(SameFill(joined->GetFillModel(), m_doc.DefaultFill()));
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{joined});
    EXPECT_EQ(LastUndoId(), kUndoAttach);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

// The square touches the end of the second line at (100, 100) but is closed, so it can't be
// chained with a line. The command has to test the selection it finds when it runs and must not
// use a chain left from the last time its state was asked for.
TEST_F(OutlineCommands, AttachChecksTheCurrentSelectionItself)
{
    CVQShape* a = Put(Line(0, 0, 100, 0));
    CVQShape* b = Put(Line(100, 0, 100, 100));
    CVQShape* square = Put(Square(100, 100, 50));
    // The state was asked for an attachable selection; then the selection
    // changed without a new update before the command came.
    Select({a, b});
    ASSERT_TRUE(Enabled(kCmdAttach));
    Select({a, square});
    const QByteArray before = DocBytes();
    const int undoBefore = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdAttach);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undoBefore);
    // A command with no update before it at all still attaches.
    Select({b, a});
    Run(kCmdAttach);
    // The two lines have become one object, and the square is still there.
    EXPECT_EQ(Order().size(), 2u);
}

// The union covers 17500 and the separate square of 400 stays in the drawing, but only the union
// is selected afterwards. The areas can be compared exactly because the corners and crossings all
// fall on whole units.
TEST_F(OutlineCommands, AddReplacesTheFrontObjectByTheUnionAndUndoes)
{
    CVQShape* apart = Put(Square(400, 400, 20));
    CVQShape* back = Put(Square(50, 50, 100));
    CVQShape* front = Put(Square(0, 0, 100));
    Select({back, front, apart});
    ASSERT_TRUE(Enabled(kCmdAdd));
    const QByteArray before = DocBytes();
    Run(kCmdAdd);
    EXPECT_EQ(Areas(), (std::vector<double>{400, 17500}));
    EXPECT_EQ(LastUndoId(), kUndoAdd);
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_NEAR(Area(*m_view->GetSelection()[0]), 17500, 1);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);

    // Nothing that crosses: the command changes nothing and keeps no step.
    Layer()->DeleteAllShapes();
    m_view->Selecting().ClearSelectionList();
    CVQShape* outer = Put(Square(0, 0, 100));
    CVQShape* inner = Put(Square(25, 25, 50));
    Select({outer, inner});
    const QByteArray nested = DocBytes();
    // The undo position is compared in addition to the bytes: an empty step would leave the
    // drawing as it is and still cost the user an undo that does nothing.
    const int undoBefore = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdAdd);
    EXPECT_EQ(DocBytes(), nested);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undoBefore);
}

TEST_F(OutlineCommands, SubtractCutsTheFrontObjectOutOfTheOthersAndUndoes)
{
    // Runs the same cut with the key up and down. Each round starts with an empty layer, so
    // nothing left by the round before can enter the list of areas.
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        CVQShape* target = Put(Square(0, 0, 100));
        CVQShape* line = Put(Line(-50, 30, 150, 30));
        Select({target, line});
        ASSERT_TRUE(Enabled(kCmdSubtract));
        const QByteArray before = DocBytes();
        KeyState().SetDown(VK_CONTROL, ctrl);
        Run(kCmdSubtract);
        // Released before the checks, so that a failed assertion doesn't leave the key held.
        KeyState().SetDown(VK_CONTROL, false);
        // The line stays; the square is split along it.
        EXPECT_EQ(Areas(), (std::vector<double>{0, 3000, 7000}));
        EXPECT_NE(std::find(Order().begin(), Order().end(), line), Order().end());
        // The two pieces and the line that cut them are all selected.
        EXPECT_EQ(m_view->GetSelection().size(), 3u);
        EXPECT_EQ(LastUndoId(), kUndoSubtract);
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
    // A cutter inside its target changes nothing.
    m_view->Selecting().ClearSelectionList();
    Layer()->DeleteAllShapes();
    CVQShape* outer = Put(Square(0, 0, 100));
    CVQShape* inner = Put(Square(25, 25, 50));
    Select({outer, inner});
    const QByteArray nested = DocBytes();
    const int undoBefore = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdSubtract);
    EXPECT_EQ(DocBytes(), nested);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undoBefore);
}

// A target whose cut fails stops the whole command: it says so, and the
// drawing, the other targets included, stays as it was.
TEST_F(OutlineCommands, ASubtractThatCannotCutSaysSoAndChangesNothing)
{
    // The square alone would be cut: the cutter's corner lies in it.
    CVQShape* good = Put(Square(50, 0, 30));
    CVQShape* target = Put(TouchingTarget());
    CVQShape* cutter = Put(TouchingCutter());
    // First the square is cut by itself. The cutter's side from (30, 0) to (70, 50) passes through
    // (50, 25) and (54, 30) and so takes off the square's corner at (50, 30). Without this check
    // the command could change nothing simply because there was nothing to cut.
    Select({good, cutter});
    CSubContext alone;
    std::vector<CVQShape*> only{good};
    std::vector<std::unique_ptr<CVQShape>> pieces;
    alone.Subtract(*cutter, only, pieces);
    ASSERT_EQ(pieces.size(), 1u);
    Select({good, target, cutter});
    ASSERT_TRUE(Enabled(kCmdSubtract));
    // The modified flag is cleared after the objects are put in, as the last check is about what
    // the command alone does to it.
    m_doc.SetModifiedFlag(false);
    const QByteArray before = DocBytes();
    const int undoBefore = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdSubtract);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undoBefore);
    // Exactly one message must have been shown, and it must be this one. The comparison of the
    // whole list would also catch a second box.
    EXPECT_EQ(m_boxes, std::vector<QString>{LoadQString(kMsgOutlineNotCut)});
    EXPECT_FALSE(m_doc.IsModified());
}

TEST(EdgeListContext, ARayPassingJustBesideAVertexDoesNotFlipTheAnswer)
{
    // A large near-circle of 5000 vertices; the probe lies inside it, level
    // (within the point tolerance, not exactly) with one of its vertices
    // on the right, so that a ray to the right meets only one of the two
    // edges at that vertex.
    const int n = 5000;
    // The radius alternates by a quarter unit either way about 15000, and the edges are about 19
    // units long. With the centre at (9000, 2250) the outline reaches x = 24000, which still fits
    // the range of the coordinates.
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, n, true);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        const double r = 15000 + ((i & 1) ? 0.25 : -0.25);
        p->SetShapePoint(i, LongPoint{Fixed(std::lround((9000 + r * std::cos(a)) * 65536.0)),
                                      Fixed(std::lround((2250 + r * std::sin(a)) * 65536.0))});
    }
    p->UpdateExtents();
    // Vertex 14 lies about one degree round from the rightmost point, so both of its edges run
    // steeply there. The probe is 199 raw steps off its level, about 0.003 of a unit: near enough
    // to be taken for the vertex by a tolerant test, yet exactly on the level of only one edge.
    const LongPoint vertex = p->GetShapePoint(14);
    const LongPoint probe{vertex.x - Pt(9000), vertex.y + 199};
    EXPECT_EQ(ClassifyPoint(probe, *p), kInside);
    // One unit to the right of the vertex the answer must change. Together the two checks rule out
    // a classifier that gives the same answer at this level for every point.
    EXPECT_EQ(ClassifyPoint(LongPoint{vertex.x + Pt(1), vertex.y + 199}, *p), kOutside);
}

// ---- looking near against trying everything ---------------------------------------------------------

namespace {

// Runs the body once trying every pair of edges and walking every edge for
// each point, once looking only near (even for the smallest outlines).
class EdgeSearchMode {
public:
    // Sets both limits, that for pairing edges and that for classifying points. With 0 the search
    // of nearby edges is used for outlines of any size; with SIZE_MAX no outline is large enough
    // for it. The limits are static and hold for the whole process, so objects of this kind must
    // not overlap in time unless nested.
    explicit EdgeSearchMode(bool near)
        : m_grid(CMetaContext::s_gridMinimum), m_bands(OutlineProbe::s_bandsMinimum)
    {
        CMetaContext::s_gridMinimum = OutlineProbe::s_bandsMinimum = near ? 0 : SIZE_MAX;
    }
    // Restores the saved limits on leaving the scope, also when an assertion returns early from
    // the test, so that later tests run with the usual ones.
    ~EdgeSearchMode()
    {
        CMetaContext::s_gridMinimum = m_grid;
        OutlineProbe::s_bandsMinimum = m_bands;
    }

private:
    std::size_t m_grid;
    std::size_t m_bands;
};

// Everything that tells two results apart: kind, points, edges.
std::vector<std::int64_t> Fingerprint(const std::vector<std::unique_ptr<CVQShape>>& shapes, bool cutFailed)
{
    // The count and the failure flag always come first, so an empty result has a length of 2. The
    // comparison further down uses this to tell whether any outline was built. Order matters
    // throughout: the same outlines in another order, or started at another vertex, give a
    // different list.
    std::vector<std::int64_t> out{std::int64_t(shapes.size()), cutFailed};
    for (const auto& s : shapes) {
        const CVQShape& shape = *s;
        // The hash of a type is only good for comparing within one run of the program, which is
        // all that is needed here. It must not be stored as an expected value.
        out.push_back(std::int64_t(typeid(shape).hash_code()));
        out.push_back(s->IsClosed());
        for (int i = 0; i < s->GetNumShapePoints(); ++i) {
            out.push_back(s->GetShapePoint(i).x);
            out.push_back(s->GetShapePoint(i).y);
        }
        for (int i = 0; i < s->GetNumEdges(); ++i) {
            const std::unique_ptr<CEdge> e = s->CreateEdge(i);
            out.insert(out.end(), {e->m_kind, e->m_start.x, e->m_start.y, e->m_end.x, e->m_end.y});
        }
    }
    return out;
}

// A closed polygon of n vertices about (cx, cy): radius r, rippling by
// ripple every other vertex, turned by phase.
std::unique_ptr<CVQShape> Ring(int n, double cx, double cy, double r, double ripple, double phase = 0)
{
    // Even vertices lie inside the radius and odd ones outside. With an even count the pattern
    // also fits where the last vertex meets the first; an odd count would put two inner vertices
    // side by side. Each coordinate is rounded to the nearest fixed-point step.
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, n, true);
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2.0 * kPi * i / n;
        const double rr = r + ((i & 1) ? ripple : -ripple);
        p->SetShapePoint(i, LongPoint{Fixed(std::lround((cx + rr * std::cos(a)) * 65536.0)),
                                      Fixed(std::lround((cy + rr * std::sin(a)) * 65536.0))});
    }
    p->UpdateExtents();
    p->SetDatumCode(CVQShape::kDatumDefault);
    return p;
}

// A comb: a bar with teeth, whose edges lie along the same lines as another
// comb's, so that edges overlap, touch and cross at vertices.
std::unique_ptr<CVQShape> Comb(double left, double top, int teeth, double pitch, double depth)
{
    // Each tooth adds four points after the first one, and the bar of height 10 adds two more, so
    // 40 teeth make 163 points. A tooth is half a pitch wide and the gap beside it equally wide.
    // For Comb(0, 0, 40, 10, 30) the teeth stand at x from 0 to 5, 10 to 15 and so on.
    std::vector<LongPoint> points{At(left, top)};
    for (int t = 0; t < teeth; ++t) {
        const double x = left + t * pitch;
        points.push_back(At(x, top + depth));
        points.push_back(At(x + pitch / 2, top + depth));
        points.push_back(At(x + pitch / 2, top));
        points.push_back(At(x + pitch, top));
    }
    points.push_back(At(left + teeth * pitch, top - 10));
    points.push_back(At(left, top - 10));
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, int(points.size()), true);
    for (std::size_t i = 0; i < points.size(); ++i)
        p->SetShapePoint(int(i), points[i]);
    p->UpdateExtents();
    p->SetDatumCode(CVQShape::kDatumDefault);
    return p;
}

struct OutlinePair {
    const char* name;
    std::function<std::unique_ptr<CVQShape>()> a;
    std::function<std::unique_ptr<CVQShape>()> b;
};

std::vector<OutlinePair> ManyEdgedPairs()
{
    return {
        {"offset rippled rings", [] { return Ring(400, 0, 0, 200, 0.25); }, [] { return Ring(400, 120, 30, 200, 0.25); }},
        {"rings crossing at every ripple", [] { return Ring(300, 0, 0, 100, 2); },
         [] { return Ring(300, 0, 0, 100, 2, kPi / 300); }},
        {"a small ring across a large one's edge", [] { return Ring(200, 0, 0, 300, 1); },
         [] { return Ring(64, 295, 10, 20, 0.5); }},
        {"combs on the same lines", [] { return Comb(0, 0, 40, 10, 30); }, [] { return Comb(5, 15, 40, 10, 30); }},
        {"combs meeting at vertices", [] { return Comb(0, 0, 40, 10, 30); }, [] { return Comb(2.5, 0, 40, 10, 30); }},
        {"a ring and a compound outline", [] { return Ring(256, 60, 60, 70, 0.5); }, [] { return CompoundSquareWithArc(); }},
        {"a ring and a circle", [] { return Ring(256, 0, 0, 100, 0.5); }, [] { return Circle(80, 10, 60); }},
        {"a ring and a line across it", [] { return Ring(256, 0, 0, 100, 0.5); }, [] { return Line(-150, -20, 150, 35); }},
    };
}

}  // namespace

TEST(EdgeListContext, LookingNearGivesTheCutsOfTryingEveryPair)
{
    for (const OutlinePair& pair : ManyEdgedPairs()) {
        SCOPED_TRACE(pair.name);
        // Indexed by the mode: entry 0 holds the result of trying everything, entry 1 that of
        // looking near. Where the second outline is a line, the entries for Add and for the
        // reversed Subtract stay empty on both sides and compare equal, so the plain Subtract
        // carries that pair.
        std::vector<std::int64_t> added[2], subtracted[2], reversed[2];
        for (const bool near : {false, true}) {
            const EdgeSearchMode mode(near);
            // Both outlines are made anew for each mode, inside its scope, so neither run can
            // profit from anything the other left in the objects.
            const auto a = pair.a();
            const auto b = pair.b();
            if (b->IsClosed()) {
                std::vector<CVQShape*> candidates{b.get()};
                std::vector<std::unique_ptr<CVQShape>> results;
                CAddContext add;
                // Unite takes over its first object, so it is given a copy. The original is still
                // needed as the target below.
                add.Unite(a->CreateCopy(), candidates, results);
                added[near] = Fingerprint(results, false);
            }
            std::vector<CVQShape*> targets{a.get()};
            std::vector<std::unique_ptr<CVQShape>> results;
            CSubContext subtract;
            subtract.Subtract(*b, targets, results);
            subtracted[near] = Fingerprint(results, subtract.CutFailed());
            if (b->IsClosed()) {
                std::vector<CVQShape*> others{b.get()};
                std::vector<std::unique_ptr<CVQShape>> back;
                CSubContext other;
                other.Subtract(*a, others, back);
                reversed[near] = Fingerprint(back, other.CutFailed());
            }
        }
        // Some operation built outlines worth comparing.
        EXPECT_GT(std::max({added[0].size(), subtracted[0].size(), reversed[0].size()}), 2u);
        EXPECT_EQ(added[1], added[0]);
        EXPECT_EQ(subtracted[1], subtracted[0]);
        EXPECT_EQ(reversed[1], reversed[0]);
    }
}

TEST(EdgeListContext, LookingNearClassifiesEveryPointAsTheWholeWalkDoes)
{
    // The seed is fixed, so a failure can be repeated with the same points.
    std::mt19937 random(65);
    for (const OutlinePair& pair : ManyEdgedPairs()) {
        SCOPED_TRACE(pair.name);
        const auto shape = pair.a();
        const LongRect e = shape->GetExtents();
        // Points anywhere round the outline, on its vertices and edges, and
        // within the point tolerance of them.
        std::vector<LongPoint> points;
        // The bounds are widened to 64 bits before the five units are added, so the sum can't
        // overflow for an outline near the edge of the coordinate range.
        std::uniform_int_distribution<std::int64_t> x(std::int64_t(e.left) - Pt(5), std::int64_t(e.right) + Pt(5));
        std::uniform_int_distribution<std::int64_t> y(std::int64_t(e.top) - Pt(5), std::int64_t(e.bottom) + Pt(5));
        // Reaching twice the tolerance in each direction gives points that still count as on the
        // outline as well as points just beyond it, which is where the two ways of looking are
        // most likely to part.
        std::uniform_int_distribution<int> nudge(-2 * kPointTolerance, 2 * kPointTolerance);
        for (int i = 0; i < 400; ++i)
            points.push_back(LongPoint{Fixed(x(random)), Fixed(y(random))});
        // Every third edge supplies four points: its start, its middle, and each of these moved a
        // little. Inside the braces the random numbers are drawn from left to right, so the
        // sequence is the same on each run.
        for (int i = 0; i < shape->GetNumEdges(); i += 3) {
            const std::unique_ptr<CEdge> edge = shape->CreateEdge(i);
            LongPoint mid;
            edge->GetMidPoint(mid);
            points.push_back(edge->m_start);
            points.push_back(mid);
            points.push_back(LongPoint{edge->m_start.x + nudge(random), edge->m_start.y + nudge(random)});
            points.push_back(LongPoint{mid.x + nudge(random), mid.y + nudge(random)});
        }
        std::vector<int> answers[2];
        for (const bool near : {false, true}) {
            // The mode covers both loading and classifying, so the limit applies whichever of the
            // two steps looks at it.
            const EdgeSearchMode mode(near);
            OutlineProbe probe;
            probe.Load(*shape);
            for (const LongPoint& p : points)
                answers[near].push_back(probe.Classify(p));
        }
        EXPECT_EQ(answers[1], answers[0]);
        // All three answers come up.
        for (const int c : {kOnOutline, kInside, kOutside})
            EXPECT_NE(std::count(answers[0].begin(), answers[0].end(), c), 0) << c;
    }
}

// Outlines of many short edges cut one another. A point is classified
// against such an outline exactly: a ray passing within the point tolerance
// of a vertex took it for hit by one of the vertex's edges and for crossed
// by the other, gave a wrong answer, and the walk along the cut, which
// follows the classes, found no way on. And a crossing within the tolerance
// of a vertex of one outline splits the other at that vertex itself (split a
// hair off it, the walk came to the vertex and found no way on either).
// Add, which walks the same way, gives the union. Subtract gives the target
// less the cutter: plain circles one outline, rings
// with ripples also the slivers where their ripples interleave; every point
// clear of both outlines lies in the result exactly when it lies in the
// target and not in the cutter, and the results' area is the union's (which
// Add builds, with the holes toothed rings leave) less the cutter's.
TEST(OutlineSubtract, OutlinesOfManyShortEdgesAreCut)
{
    // At radius 2000, 100,000 vertices make edges of about 0.13 units and 20,000 make edges of
    // about 0.63. The ripple of the toothed rings is thus several times their edge length, and
    // neighbouring teeth of the two rings interleave where the outlines meet.
    const struct {
        const char* name;
        int vertices;
        double ripple;
    } cases[] = {
        {"plain circles", 100000, 0},
        {"rippled rings", 100000, 0.25},
        {"toothed rings", 20000, 2},
    };
    constexpr double kRadius = 2000;
    const LongPoint centres[2] = {At(0, 0), At(1200, 300)};
    std::mt19937 random(83);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = Ring(c.vertices, 0, 0, kRadius, c.ripple);
        const auto b = Ring(c.vertices, 1200, 300, kRadius, c.ripple);
        std::vector<CVQShape*> candidates{b.get()};
        std::vector<std::unique_ptr<CVQShape>> united;
        CAddContext add;
        add.Unite(a->CreateCopy(), candidates, united);
        // The union's outline, and the holes where toothed rings' teeth
        // interleave (outlines of their own).
        ASSERT_FALSE(united.empty());
        if (c.ripple == 0) {
            EXPECT_EQ(united.size(), 1u);
        }
        std::vector<double> areas;
        for (const auto& u : united) {
            EXPECT_TRUE(outline_checks::SoundOutline(*u)) << "Add";
            areas.push_back(std::fabs(Area(*u)));
        }
        // After sorting, the largest outline is the outer one and the others are holes in it.
        // Taking them off the largest gives the area the union really covers.
        std::sort(areas.begin(), areas.end());
        double both = areas.back();
        for (std::size_t k = 0; k + 1 < areas.size(); ++k)
            both -= areas[k];
        // What the two circles the rings follow cover (Add left the first
        // ring alone where its walk met a piece running along both
        // outlines).
        const double d = std::hypot(1200.0, 300.0);
        // The overlap of two equal circles at distance d. Here d is about 1237, the overlap about
        // 7.70 million square units and the union about 17.43 million. The margin of a thousandth
        // leaves room for the ripples, which the formula doesn't know about, but is far too small
        // for a union that left out one ring.
        const double lens = 2 * kRadius * kRadius * std::acos(d / (2 * kRadius))
                            - d / 2 * std::sqrt(4 * kRadius * kRadius - d * d);
        EXPECT_NEAR(both, 2 * kPi * kRadius * kRadius - lens, both * 1e-3);
        for (const int cutterIs : {0, 1}) {
            const CVQShape& target = cutterIs == 1 ? *a : *b;
            const CVQShape& cutter = cutterIs == 1 ? *b : *a;
            // The list takes pointers to objects that aren't const. Each ring serves once as
            // target and once as cutter, so the test relies on Subtract leaving the original
            // unchanged.
            std::vector<CVQShape*> targets{const_cast<CVQShape*>(&target)};
            std::vector<std::unique_ptr<CVQShape>> results;
            CSubContext subtract;
            subtract.Subtract(cutter, targets, results);
            ASSERT_FALSE(subtract.CutFailed()) << cutterIs;
            ASSERT_FALSE(results.empty()) << cutterIs;
            if (c.ripple == 0) {
                EXPECT_EQ(results.size(), 1u) << cutterIs;
            }
            double area = 0;
            for (const auto& r : results) {
                EXPECT_TRUE(outline_checks::SoundOutline(*r)) << cutterIs;
                area += std::fabs(Area(*r));
            }
            // The target less the cutter is the union less the whole cutter. This compares
            // Subtract with what Add built from the same vertices, so the ripples are included and
            // the margin can be a thousand times narrower than above.
            EXPECT_NEAR(area, both - std::fabs(Area(cutter)), both * 1e-6) << cutterIs;
            // One probe for each piece, loaded once, because every piece is then asked about up to
            // 3000 points.
            std::vector<OutlineProbe> probes(results.size());
            for (std::size_t k = 0; k < results.size(); ++k)
                probes[k].Load(*results[k]);
            // Points over the target's extents, away from both outlines by
            // more than their ripples.
            const auto from = [](const LongPoint& p, const LongPoint& centre) {
                return std::hypot(double(p.x - centre.x), double(p.y - centre.y)) / 65536.0;
            };
            const LongRect e = target.GetExtents();
            std::uniform_int_distribution<std::int64_t> x(e.left, e.right), y(e.top, e.bottom);
            int inResult = 0;
            for (int i = 0; i < 3000; ++i) {
                const LongPoint p{Fixed(x(random)), Fixed(y(random))};
                // cutterIs is the index of the ring that cuts, so centres[cutterIs] is its centre
                // and 1 - cutterIs picks the target's.
                const double toTarget = from(p, centres[1 - cutterIs]), toCutter = from(p, centres[cutterIs]);
                // Points near either rim are skipped, as there a plain distance can't say on which
                // side of a ripple they lie. The band is one unit for the plain circles and 2 * 2
                // + 1 = 5 units to each side for the toothed rings.
                if (std::fabs(toTarget - kRadius) < 2 * c.ripple + 1 || std::fabs(toCutter - kRadius) < 2 * c.ripple + 1)
                    continue;
                const bool expected = toTarget < kRadius && toCutter > kRadius;
                // Counts the pieces that contain the point instead of stopping at the first. A
                // count of 2 would mean that two pieces overlap.
                int found = 0;
                for (const OutlineProbe& probe : probes)
                    found += probe.Classify(p) == kInside ? 1 : 0;
                ASSERT_EQ(found, expected ? 1 : 0) << cutterIs << " at " << p.x << ", " << p.y;
                inResult += found;
            }
            // Guards against a sample in which hardly any point fell into the result, when the
            // checks above would prove little.
            EXPECT_GT(inResult, 100) << cutterIs;
        }
    }
}

// ---- fine outlines against GEOS ------------------------------------------------------------------------

namespace {

enum class Rim { Circle, Rippled, Toothed };

// Two overlapping closed polygons of one kind: a circle of the radius drawn
// with the vertices, one whose radius ripples from vertex to vertex, or one
// with square teeth eight vertices wide. The second is the first moved by
// offset radii towards the given direction.
struct FinePair {
    const char* name;
    Rim rim;
    int vertices;
    double radius;
    double offset;
    double degrees;
};

std::unique_ptr<CVQShape> FineRim(const FinePair& c, double cx, double cy)
{
    // Ripples and teeth are measured in edge lengths, so that they keep their shape at any radius
    // and vertex count. For radius 500 and 100,000 vertices an edge is about 0.031 units, a ripple
    // moves a vertex by 0.009, and a tooth by 0.094 to either side.
    const double edge = 2 * kPi * c.radius / c.vertices;
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, c.vertices, true);
    for (int i = 0; i < c.vertices; ++i) {
        const double a = 2.0 * kPi * i / c.vertices;
        double r = c.radius;
        if (c.rim == Rim::Rippled)
            r += (i & 1) ? 0.3 * edge : -0.3 * edge;
        else if (c.rim == Rim::Toothed)
            r += ((i / 8) & 1) ? 3 * edge : -3 * edge;
        p->SetShapePoint(i, LongPoint{Fixed(std::lround((cx + r * std::cos(a)) * 65536.0)),
                                      Fixed(std::lround((cy + r * std::sin(a)) * 65536.0))});
    }
    p->UpdateExtents();
    p->SetDatumCode(CVQShape::kDatumDefault);
    return p;
}

// An outline by its area and length.
struct Figure {
    double area, length;
};

struct GeosOutcome {
    // False until the answer says otherwise, so an entry without this value fails the test instead
    // of passing for a usable one.
    bool valid = false;
    std::vector<Figure> unionRings;
    std::vector<Figure> bMinusA, aMinusB;
    // Whether any piece of a difference has a hole.
    bool holes = false;
};

// What GEOS makes of each pair (tests/fixtures/outline/geos_outlines.py);
// nothing when python3-shapely is missing.
std::optional<std::vector<GeosOutcome>> AskGeos(const std::vector<std::pair<const CVQShape*, const CVQShape*>>& pairs)
{
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                               : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import shapely")});
    // Covers a Python that doesn't start, one that takes longer than a minute, and an import that
    // fails. In each case the caller gets no value and skips its test.
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return std::nullopt;
    // The input is written by hand as a list of objects with the points of a and b. The
    // coordinates go over as raw fixed-point integers, so nothing is lost to decimal rounding.
    // Only shape points are passed on, which describes polygons fully but would lose the curves of
    // other shapes.
    std::string input = "[";
    const auto points = [&](const CVQShape& s) {
        input += '[';
        for (int i = 0; i < s.GetNumShapePoints(); ++i) {
            const LongPoint p = s.GetShapePoint(i);
            input += (i ? ",[" : "[") + std::to_string(p.x) + ',' + std::to_string(p.y) + ']';
        }
        input += ']';
    };
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        input += k ? ",{\"a\":" : "{\"a\":";
        points(*pairs[k].first);
        input += ",\"b\":";
        points(*pairs[k].second);
        input += '}';
    }
    input += ']';
    QProcess run;
    run.start(python, {FixturePath(QStringLiteral("outline/geos_outlines.py"))});
    run.write(input.data(), qint64(input.size()));
    // Closing the channel marks the end of the input. A script that reads to the end would
    // otherwise wait until the time limit.
    run.closeWriteChannel();
    if (!run.waitForFinished(600000) || run.exitCode() != 0) {
        ADD_FAILURE() << run.readAllStandardError().toStdString();
        // An empty list, not the missing value used above. The caller then fails when it compares
        // the number of answers, instead of skipping as it does when shapely isn't there.
        return std::vector<GeosOutcome>();
    }
    const QJsonArray answers = QJsonDocument::fromJson(run.readAllStandardOutput()).array();
    std::vector<GeosOutcome> outcomes;
    for (const QJsonValue& v : answers) {
        const QJsonObject o = v.toObject();
        GeosOutcome g;
        g.valid = o.value("valid").toBool();
        // The first number is the area and the second the length. They are set against RingsOf,
        // which works in drawing units, so the script has to scale its answers back from the raw
        // coordinates it is given.
        const auto read = [](const QJsonValue& ring) {
            return Figure{ring.toArray().at(0).toDouble(), ring.toArray().at(1).toDouble()};
        };
        for (const QJsonValue& ring : o.value("union").toArray())
            g.unionRings.push_back(read(ring));
        for (const QJsonValue& piece : o.value("b_minus_a").toArray())
            g.bMinusA.push_back(read(piece));
        for (const QJsonValue& piece : o.value("a_minus_b").toArray())
            g.aMinusB.push_back(read(piece));
        for (const char* key : {"b_minus_a", "a_minus_b"}) {
            // The third number of a piece is read as its holes. One piece with a hole, in either
            // difference, sets the flag for the whole pair.
            for (const QJsonValue& piece : o.value(key).toArray())
                g.holes = g.holes || piece.toArray().at(2).toInt() != 0;
        }
        outcomes.push_back(g);
    }
    return outcomes;
}

std::vector<Figure> RingsOf(const std::vector<std::unique_ptr<CVQShape>>& shapes)
{
    std::vector<Figure> rings;
    for (const auto& s : shapes) {
        double length = 0;
        for (int i = 0; i < s->GetNumEdges(); ++i) {
            const std::unique_ptr<CEdge> e = s->CreateEdge(i);
            // The coordinates are widened to double before subtracting, since the difference of
            // two far apart ones could exceed the integer range. The length is measured from end
            // to end of each edge, so it is exact for straight edges only.
            length += std::hypot(double(e->m_end.x) - e->m_start.x, double(e->m_end.y) - e->m_start.y) / 65536.0;
        }
        rings.push_back(Figure{std::fabs(Area(*s)), length});
    }
    return rings;
}

}  // namespace

// Add and Subtract on outlines whose edges are only a few times the point
// tolerance long give what GEOS gives on the same vertices: every ring of
// the union (its outline and the holes between teeth), and every piece of
// each outline less the other, area for area. Such outlines cross where
// vertices of both lie within the tolerance of one another or of the
// crossing, and run within the tolerance of each other for several edges
// when they cross at a shallow angle.
TEST(OutlineOps, FineOutlinesGiveWhatGeosGives)
{
    const FinePair cases[] = {
        // Radius 500 with 100,000 vertices: edges of about 0.03 units.
        {"circles 0.10", Rim::Circle, 100000, 500, 0.10, 20},
        {"circles 0.25", Rim::Circle, 100000, 500, 0.25, 20},
        {"circles 0.40", Rim::Circle, 100000, 500, 0.40, 20},
        {"circles 0.55", Rim::Circle, 100000, 500, 0.55, 20},
        {"circles 0.70", Rim::Circle, 100000, 500, 0.70, 20},
        {"circles 0.85", Rim::Circle, 100000, 500, 0.85, 20},
        {"circles 1.30", Rim::Circle, 100000, 500, 1.30, 20},
        {"rippled 0.30", Rim::Rippled, 100000, 500, 0.30, 65},
        {"rippled 1.10", Rim::Rippled, 100000, 500, 1.10, 200},
        {"toothed 0.45", Rim::Toothed, 100000, 500, 0.45, 110},
        // Radius 20 from 2,000 vertices on.
        {"small circles 2,000", Rim::Circle, 2000, 20, 0.6, 35},
        {"small circles 6,000", Rim::Circle, 6000, 20, 0.15, 300},
        {"small rippled 3,000", Rim::Rippled, 3000, 20, 0.8, 170},
        {"small toothed 4,000", Rim::Toothed, 4000, 20, 1.2, 250},
    };
    std::vector<std::unique_ptr<CVQShape>> shapes;
    std::vector<std::pair<const CVQShape*, const CVQShape*>> pairs;
    for (const FinePair& c : cases) {
        const double d = c.offset * c.radius, angle = c.degrees * kPi / 180;
        // The objects are on the heap, so the plain pointers kept in pairs stay valid when the
        // vector of owners grows and moves its elements.
        shapes.push_back(FineRim(c, 0, 0));
        shapes.push_back(FineRim(c, d * std::cos(angle), d * std::sin(angle)));
        pairs.emplace_back(shapes[shapes.size() - 2].get(), shapes.back().get());
    }
    // All pairs go to a single run of the script, and the answers come back in the same order.
    // That is why the loop below can use one index for both.
    const std::optional<std::vector<GeosOutcome>> geos = AskGeos(pairs);
    if (!geos)
        GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(geos->size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const GeosOutcome& expected = (*geos)[k];
        ASSERT_TRUE(expected.valid);
        const CVQShape& a = *pairs[k].first;
        const CVQShape& b = *pairs[k].second;
        // Each area within what moving a few vertices by the point tolerance
        // can change: the tolerance times the longest edge, eight times over.
        double longest = 0;
        // The longest edge is measured over both outlines and in raw steps. It is divided by 65536
        // only where the slack is worked out.
        for (const CVQShape* s : {&a, &b}) {
            for (int i = 0; i < s->GetNumEdges(); ++i) {
                const std::unique_ptr<CEdge> e = s->CreateEdge(i);
                longest = std::max(longest, std::hypot(double(e->m_end.x) - e->m_start.x, double(e->m_end.y) - e->m_start.y));
            }
        }
        const double tolerance = kPointTolerance / 65536.0;
        const double slack = 8 * tolerance * (longest / 65536.0);
        // Slivers narrower than the point tolerance (twice the area over
        // the length: holes where two teeth all but meet) are the outline
        // itself to the operations, which may keep or drop them.
        const auto sameOutlines = [&](std::vector<Figure> ours, std::vector<Figure> theirs) {
            for (std::vector<Figure>* rings : {&ours, &theirs}) {
                std::erase_if(*rings, [&](const Figure& r) { return 2 * r.area / r.length < tolerance; });
                // Sorted from the largest down, so the outlines at the same index belong together.
                // Slivers have to be dropped from both lists before this, or a single one kept by
                // only one side would make the counts differ.
                std::sort(rings->begin(), rings->end(), [](const Figure& x, const Figure& y) { return x.area > y.area; });
            }
            if (ours.size() != theirs.size())
                return testing::AssertionFailure() << ours.size() << " outlines, GEOS " << theirs.size();
            for (std::size_t i = 0; i < ours.size(); ++i) {
                if (std::fabs(ours[i].area - theirs[i].area) > slack)
                    return testing::AssertionFailure() << "outline " << i << ": " << ours[i].area << ", GEOS "
                                                       << theirs[i].area;
            }
            return testing::AssertionSuccess();
        };

        std::vector<CVQShape*> candidates{const_cast<CVQShape*>(&b)};
        std::vector<std::unique_ptr<CVQShape>> united;
        CAddContext add;
        add.Unite(a.CreateCopy(), candidates, united);
        // The list is shortened to the merged candidates, so a size of 0 would mean that Unite
        // found nothing to do.
        EXPECT_EQ(candidates.size(), 1u) << "nothing merged";
        EXPECT_TRUE(sameOutlines(RingsOf(united), expected.unionRings)) << "Add";
        for (const auto& u : united)
            EXPECT_TRUE(outline_checks::SoundOutline(*u)) << "Add";

        // Each piece from GEOS is a single figure. That can be compared with our outlines one to
        // one only when no piece has a hole, as a hole would be an outline of its own on our side.
        EXPECT_FALSE(expected.holes);
        for (const bool bLessA : {true, false}) {
            std::vector<CVQShape*> targets{const_cast<CVQShape*>(bLessA ? &b : &a)};
            std::vector<std::unique_ptr<CVQShape>> pieces;
            CSubContext subtract;
            subtract.Subtract(bLessA ? a : b, targets, pieces);
            EXPECT_FALSE(subtract.CutFailed()) << bLessA;
            EXPECT_EQ(targets.size(), 1u) << "nothing cut " << bLessA;
            EXPECT_TRUE(sameOutlines(RingsOf(pieces), bLessA ? expected.bMinusA : expected.aMinusB))
                << "Subtract " << (bLessA ? "b less a" : "a less b");
            for (const auto& p : pieces)
                EXPECT_TRUE(outline_checks::SoundOutline(*p)) << (bLessA ? "b less a" : "a less b");
        }
    }
}

// ---- touching, shared, tangent and inscribed outlines ---------------------------------------------------

namespace {

using outline_checks::SoundOutline;

std::unique_ptr<CVQShape> Shifted(std::unique_ptr<CVQShape> shape, double dx, double dy)
{
    // The offset is in drawing units like the other helpers' arguments. The extents are renewed
    // after the move so that they describe the new position.
    shape->MoveBy(At(dx, dy));
    shape->UpdateExtents();
    return shape;
}

// What the drawing holds of the pair after an Add: the outlines built and
// the candidate when it was not merged.
std::vector<std::unique_ptr<CVQShape>> AddPair(const CVQShape& a, const CVQShape& b, bool& merged)
{
    // Works on a copy of a, since Unite takes its first object over, while b is only borrowed. An
    // empty candidate list afterwards means that b was not merged. Its copy is then added, so that
    // the areas returned describe both objects as they would remain in the drawing.
    std::vector<CVQShape*> candidates{const_cast<CVQShape*>(&b)};
    std::vector<std::unique_ptr<CVQShape>> results;
    CAddContext add;
    add.Unite(a.CreateCopy(), candidates, results);
    merged = !candidates.empty();
    if (!merged)
        results.push_back(b.CreateCopy());
    return results;
}

// What the drawing holds of the target after a Subtract: its pieces, or
// itself when it was not cut.
std::vector<std::unique_ptr<CVQShape>> SubtractPair(const CVQShape& target, const CVQShape& cutter, bool& cut,
                                                    bool& failed)
{
    // A failed cut also empties the target list, so it reports cut as false and returns a copy of
    // the whole target. Callers have to look at failed before they read anything into the pieces.
    std::vector<CVQShape*> targets{const_cast<CVQShape*>(&target)};
    std::vector<std::unique_ptr<CVQShape>> results;
    CSubContext subtract;
    subtract.Subtract(cutter, targets, results);
    failed = subtract.CutFailed();
    cut = !targets.empty();
    if (!cut)
        results.push_back(target.CreateCopy());
    return results;
}

std::vector<double> SortedAreas(const std::vector<Figure>& figures)
{
    std::vector<double> areas;
    for (const Figure& f : figures)
        areas.push_back(f.area);
    std::sort(areas.begin(), areas.end());
    return areas;
}

// Both lists must be sorted the same way. The slack is an absolute amount in square units, so the
// caller has to choose it to suit the size of the figures.
testing::AssertionResult SameAreas(const std::vector<double>& ours, const std::vector<double>& theirs, double slack)
{
    if (ours.size() != theirs.size())
        return testing::AssertionFailure() << ours.size() << " outlines, expected " << theirs.size();
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (std::fabs(ours[i] - theirs[i]) > slack)
            return testing::AssertionFailure() << "outline " << i << ": " << ours[i] << ", expected " << theirs[i];
    return testing::AssertionSuccess();
}

struct PolygonPair {
    // A string of its own rather than a literal, because the names of the moved copies are put
    // together at run time.
    std::string name;
    std::function<std::unique_ptr<CVQShape>()> a, b;
};

std::vector<PolygonPair> TouchingPolygonPairs()
{
    // In the first pair the rectangles share y = 80 from x = 50 to 100, so the union is 8000 +
    // 5000 = 13000. The two U shapes overlap where their arms meet, from x = 80 to 100, and
    // enclose a hole from (20, 20) to (160, 80). That makes an outer outline of 18000 with a hole
    // of 8400.
    std::vector<PolygonPair> pairs = {
        // Side by side along a stretch.
        {"a 100x50 rectangle in front of a 100x80 one, sharing part of a side", [] { return Poly(true, {At(0, 0), At(100, 0), At(100, 80), At(0, 80)}); },
         [] { return Poly(true, {At(50, 80), At(150, 80), At(150, 130), At(50, 130)}); }},
        {"100x30 beside 100x50 along a whole side", [] { return Poly(true, {At(0, 0), At(100, 0), At(100, 50), At(0, 50)}); },
         [] { return Poly(true, {At(0, 50), At(100, 50), At(100, 80), At(0, 80)}); }},
        {"a narrower rectangle on the middle of a side", [] { return Poly(true, {At(0, 0), At(100, 0), At(100, 50), At(0, 50)}); },
         [] { return Poly(true, {At(30, 50), At(70, 50), At(70, 90), At(30, 90)}); }},
        {"a rectangle jutting out past both ends of a side", [] { return Poly(true, {At(0, 0), At(100, 0), At(100, 50), At(0, 50)}); },
         [] { return Poly(true, {At(-20, 50), At(140, 50), At(140, 100), At(-20, 100)}); }},
        {"drawn the other way round", [] { return Poly(true, {At(0, 0), At(0, 80), At(100, 80), At(100, 0)}); },
         [] { return Poly(true, {At(50, 80), At(150, 80), At(150, 130), At(50, 130)}); }},
        {"a rectangle in the corner of an L, sharing two sides",
         [] { return Poly(true, {At(0, 0), At(100, 0), At(100, 40), At(40, 40), At(40, 100), At(0, 100)}); },
         [] { return Poly(true, {At(40, 40), At(100, 40), At(100, 100), At(40, 100)}); }},
        {"triangles sharing a slanted side", [] { return Poly(true, {At(0, 0), At(100, 0), At(0, 100)}); },
         [] { return Poly(true, {At(100, 0), At(100, 100), At(0, 100)}); }},
        {"a triangle on part of a slanted side", [] { return Poly(true, {At(0, 0), At(100, 0), At(0, 100)}); },
         [] { return Poly(true, {At(25, 75), At(50, 50), At(100, 100)}); }},
        // Overlapping, with sides along one line.
        {"overlapping, top sides on one line", [] { return Square(0, 0, 100); }, [] { return Square(50, 0, 100); }},
        {"overlapping, two sides on their lines", [] { return Square(0, 0, 100); },
         [] { return Poly(true, {At(0, 0), At(50, 0), At(50, 150), At(0, 150)}); }},
        {"inside, along part of a side", [] { return Square(0, 0, 100); },
         [] { return Poly(true, {At(20, 0), At(80, 0), At(80, 50), At(20, 50)}); }},
        {"overlapping across a side, one side along it", [] { return Square(0, 0, 100); },
         [] { return Poly(true, {At(50, 20), At(150, 20), At(150, 60), At(100, 60), At(100, 100), At(50, 100)}); }},
        // Touching at a point.
        {"corner to corner", [] { return Square(0, 0, 100); }, [] { return Square(100, 100, 50); }},
        {"a corner on a side, from outside", [] { return Square(0, 0, 100); },
         [] { return Poly(true, {At(100, 50), At(150, 20), At(200, 50), At(150, 80)}); }},
        {"a corner on a side, from inside", [] { return Square(0, 0, 100); },
         [] { return Poly(true, {At(50, 0), At(80, 50), At(20, 50)}); }},
        // Two U shapes enclosing a hole.
        {"two U shapes enclosing a hole",
         [] { return Poly(true, {At(0, 0), At(100, 0), At(100, 20), At(20, 20), At(20, 80), At(100, 80), At(100, 100), At(0, 100)}); },
         [] { return Poly(true, {At(80, 0), At(180, 0), At(180, 100), At(80, 100), At(80, 80), At(160, 80), At(160, 20), At(80, 20)}); }},
        // Plainly overlapping, for the far-from-origin copies below.
        {"overlapping squares", [] { return Square(0, 0, 100); }, [] { return Square(60, 30, 100); }},
    };
    // The same far from the origin, where coordinates are near the edge of
    // what the drawing holds.
    const std::size_t plain = pairs.size();
    // With 65536 steps to a unit, a signed 32-bit coordinate ends just short of 32768. Two
    // coordinates of 16500 already add up to 33000 and would overflow such a number, and at 32000
    // the widest pair, 180 units across, still fits.
    for (const std::pair<double, double>& shift :
         {std::pair{16500.0, 16500.0}, std::pair{-20000.0, 20000.0}, std::pair{32000.0, -32000.0}}) {
        const double dx = shift.first, dy = shift.second;
        // Runs only to the size noted before the loop. With the growing size as its bound, the
        // loop would move the copies again and not come to an end.
        for (std::size_t i = 0; i < plain; ++i) {
            // Copied rather than referred to, because push_back may move the vector's elements
            // while p is in use. The lambdas hold their own copy too, as they are called long
            // after this function has returned.
            const PolygonPair p = pairs[i];
            pairs.push_back({p.name + " at " + std::to_string(int(dx)) + ", " + std::to_string(int(dy)),
                             [p, dx, dy] { return Shifted(p.a(), dx, dy); },
                             [p, dx, dy] { return Shifted(p.b(), dx, dy); }});
        }
    }
    return pairs;
}

}  // namespace

// Add and Subtract on polygons that touch, share a stretch of their sides,
// run along one line, enclose a hole between them or lie far from the
// origin give what GEOS gives on the same vertices, and every outline they
// build is sound: closed, without a repeated or empty edge, never crossing
// or touching itself but at a vertex. Outlines that only touch are left
// as they are; where the union encloses a hole, the hole is an outline of
// its own without a fill.
TEST(OutlineOps, TouchingAndSharedOutlinesGiveWhatGeosGives)
{
    const std::vector<PolygonPair> cases = TouchingPolygonPairs();
    std::vector<std::unique_ptr<CVQShape>> shapes;
    std::vector<std::pair<const CVQShape*, const CVQShape*>> pairs;
    for (const PolygonPair& c : cases) {
        shapes.push_back(c.a());
        shapes.push_back(c.b());
        pairs.emplace_back(shapes[shapes.size() - 2].get(), shapes.back().get());
    }
    const std::optional<std::vector<GeosOutcome>> geos = AskGeos(pairs);
    if (!geos)
        GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(geos->size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const GeosOutcome& expected = (*geos)[k];
        ASSERT_TRUE(expected.valid);
        const CVQShape& a = *pairs[k].first;
        const CVQShape& b = *pairs[k].second;

        bool merged = false;
        const auto united = AddPair(a, b, merged);
        const double areaA = std::fabs(Area(a)), areaB = std::fabs(Area(b));
        // An unmerged pair can mean two things. When one polygon covers the other, GEOS reports
        // one ring while the drawing still holds two objects, so only the larger area is compared.
        // When they merely touch, as corner to corner, GEOS also has two outlines, and the general
        // comparison applies.
        if (!merged && expected.unionRings.size() == 1) {
            // One lies inside the other (touching it or not): nothing is
            // merged, and the union is the outer one.
            EXPECT_NEAR(expected.unionRings[0].area, std::max(areaA, areaB), 0.01) << "Add merged nothing";
        } else {
            EXPECT_TRUE(SameAreas(SortedAreas(RingsOf(united)), SortedAreas(expected.unionRings), 0.01)) << "Add";
        }
        // One outline holds the others: it alone is filled.
        const auto largest = std::max_element(united.begin(), united.end(), [](const auto& x, const auto& y) {
            return std::fabs(Area(*x)) < std::fabs(Area(*y));
        });
        for (const auto& u : united) {
            EXPECT_TRUE(SoundOutline(*u)) << "Add";
            // Applies only after a merge. Two objects that stayed apart are both originals, and
            // the smaller one isn't a hole.
            if (merged && u != *largest) {
                EXPECT_EQ(u->GetFillModel().m_kind, 0) << "a hole of the union is filled";
            }
        }
        for (const bool bLessA : {true, false}) {
            bool cut = false, failed = false;
            const auto pieces = SubtractPair(bLessA ? b : a, bLessA ? a : b, cut, failed);
            const char* which = bLessA ? "b less a" : "a less b";
            EXPECT_FALSE(failed) << which;
            std::vector<double> areas;
            for (const auto& p : pieces) {
                EXPECT_TRUE(SoundOutline(*p)) << which;
                areas.push_back(std::fabs(Area(*p)));
            }
            std::sort(areas.begin(), areas.end());
            const std::vector<Figure>& geosPieces = bLessA ? expected.bMinusA : expected.aMinusB;
            // Happens for the polygon that lies inside another along part of its side, once it
            // becomes the target. SubtractPair then returns the untouched target, which has no
            // counterpart in the empty list from GEOS, so the comparison of areas is passed over.
            if (geosPieces.empty()) {
                // The cutter covers the target: nothing is cut, and the
                // target stays as it was.
                EXPECT_FALSE(cut) << which;
                continue;
            }
            // Also covers targets that are only touched: the difference from GEOS is then the
            // whole target, and so is the copy that SubtractPair returns.
            EXPECT_TRUE(SameAreas(areas, SortedAreas(geosPieces), 0.01)) << which;
        }
    }
}

// Curved outlines touching at one point, and a circle touching a square's
// sides from within. A touch cuts and merges nothing; a cutter touching the
// target from within cuts out every piece (or, where it cannot, says so).
TEST(OutlineOps, TangentAndInscribedCurves)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CVQShape>()> target, cutter;
        std::vector<double> pieces;   // areas of what the target becomes, ascending
        bool merges;                  // whether Add merges the two
        double united;                // the union's area when it does
    };
    // The square less its inscribed circle falls into four equal corners of (10000 - 7854) / 4,
    // about 536.5 each, because the circle touches the middle of every side.
    const double corner = (10000 - kPi * 2500) / 4;
    // For the circle touching two sides, the square of 30 by 30 in that corner less a quarter of
    // the circle leaves a piece of about 193. The rest is 10000 - 900 less the other three
    // quarters, about 6979. The only row that merges has its centre on the side, so half of the
    // circle lies outside the square and is added.
    const Row rows[] = {
        {"a rectangle touching a circle", [] { return Circle(0, 0, 50); }, [] { return Rect(50, -20, 100, 20); },
         {kPi * 2500}, false, 0},
        {"a square touching a circle from above", [] { return Circle(0, 0, 50); },
         [] { return Square(-30, -80, 30); }, {kPi * 2500}, false, 0},
        {"a rectangle touching an ellipse", [] { return Ellipse(0, 0, 80, 40); },
         [] { return Rect(80, -10, 120, 10); }, {kPi * 80 * 40}, false, 0},
        {"two circles touching", [] { return Circle(0, 0, 50); }, [] { return Circle(100, 0, 50); }, {kPi * 2500},
         false, 0},
        {"a circle inscribed in a square", [] { return Square(0, 0, 100); }, [] { return Circle(50, 50, 50); },
         {corner, corner, corner, corner}, false, 0},
        {"a circle inscribed in a rectangle object", [] { return Rect(0, 0, 100, 100); },
         [] { return Circle(50, 50, 50); }, {corner, corner, corner, corner}, false, 0},
        {"a circle touching one side from within", [] { return Square(0, 0, 100); }, [] { return Circle(50, 30, 30); },
         {10000 - kPi * 900}, false, 0},
        {"a circle touching two sides from within", [] { return Square(0, 0, 100); },
         [] { return Circle(30, 30, 30); }, {900 - kPi * 900 / 4, 10000 - 900 - kPi * 900 * 3 / 4}, false, 0},
        {"a circle touching a side from outside", [] { return Square(0, 0, 100); },
         [] { return Circle(130, 50, 30); }, {10000}, false, 0},
        {"a circle across a side", [] { return Square(0, 0, 100); }, [] { return Circle(100, 50, 30); },
         {10000 - kPi * 900 / 2}, true, 10000 + kPi * 900 / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto target = row.target();
        const auto cutter = row.cutter();
        bool cut = false, failed = false;
        const auto pieces = SubtractPair(*target, *cutter, cut, failed);
        // A refusal is accepted only in rows where the target should fall into several pieces. A
        // plain touch or a single remaining piece has to work. The Add check of such a row is
        // passed over as well.
        if (failed) {
            // Refused: the drawing is left as it was.
            EXPECT_GT(row.pieces.size(), 1u) << "refused";
            continue;
        }
        std::vector<double> areas;
        for (const auto& p : pieces) {
            EXPECT_TRUE(SoundOutline(*p));
            areas.push_back(std::fabs(Area(*p)));
        }
        std::sort(areas.begin(), areas.end());
        EXPECT_TRUE(SameAreas(areas, row.pieces, 0.5)) << "Subtract";
        // A cut is expected when there are several pieces, or when the single one is smaller than
        // the target by more than one square unit. A row whose only area is that of the target
        // describes a mere touch, which must report no cut.
        EXPECT_EQ(cut, row.pieces.size() > 1 || std::fabs(row.pieces[0] - std::fabs(Area(*target))) > 1);

        bool merged = false;
        const auto united = AddPair(*target, *cutter, merged);
        EXPECT_EQ(merged, row.merges) << "Add";
        for (const auto& u : united)
            EXPECT_TRUE(SoundOutline(*u)) << "Add";
        if (row.merges) {
            ASSERT_EQ(united.size(), 1u);
            EXPECT_NEAR(Area(*united[0]), row.united, 0.5);
        }
    }
}

// The rooms share the stretch from (50, 80) to (100, 80). Its two ends remain as corners, since
// the outline turns there, while the wall between them disappears. The area is simply 8000 + 5000,
// as the rooms don't overlap.
TEST_F(OutlineCommands, AddOfRoomsSideBySideGivesOneOutlineAndUndoes)
{
    CVQShape* back = Put(RectPolygon(0, 0, 100, 80));
    CVQShape* front = Put(RectPolygon(50, 80, 150, 130));
    Select({back, front});
    ASSERT_TRUE(Enabled(kCmdAdd));
    const QByteArray before = DocBytes();
    Run(kCmdAdd);
    ASSERT_EQ(Order().size(), 1u);
    EXPECT_NEAR(Area(*Order()[0]), 13000, 0.01);
    EXPECT_TRUE(SoundOutline(*Order()[0]));
    // The eight corners of the union, no point of the shared stretch between.
    EXPECT_EQ(Order()[0]->GetNumShapePoints(), 8);
    EXPECT_EQ(LastUndoId(), kUndoAdd);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(OutlineCommands, ATangentCutterCutsNothingAndAnInscribedOneCutsEveryPiece)
{
    // A rectangle touching a circle: nothing to cut, no step, no message.
    CVQShape* circle = Put(Circle(0, 0, 50));
    CVQShape* touching = Put(Rect(50, -20, 100, 20));
    Select({circle, touching});
    m_doc.SetModifiedFlag(false);
    QByteArray before = DocBytes();
    int undoBefore = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdSubtract);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undoBefore);
    // A touch isn't a failure, so no message may appear. This sets it apart from a cut that was
    // tried and could not be finished.
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(m_doc.IsModified());

    // A circle inscribed in a square: the four corners.
    m_view->Selecting().ClearSelectionList();
    Layer()->DeleteAllShapes();
    CVQShape* square = Put(Square(0, 0, 100));
    CVQShape* inscribed = Put(Circle(50, 50, 50));
    Select({square, inscribed});
    before = DocBytes();
    Run(kCmdSubtract);
    const double corner = (10000 - kPi * 2500) / 4;
    // Two outcomes are accepted: a cut into all four corners, or a refusal with its message and an
    // unchanged drawing. Anything between them, such as some of the corners without a message,
    // fails.
    if (!m_boxes.empty()) {
        EXPECT_EQ(m_boxes, std::vector<QString>{LoadQString(kMsgOutlineNotCut)});
        EXPECT_EQ(DocBytes(), before);
        return;
    }
    std::vector<double> areas = Areas();
    // The four corners and the circle, which stays in the drawing. Sorted by area, the corners of
    // about 536.5 come first and the circle of about 7854 last.
    ASSERT_EQ(areas.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(areas[i], corner, 0.5);
    EXPECT_NEAR(areas[4], kPi * 2500, 1);
    for (CVQShape* s : Order()) {
        if (s != inscribed) {
            EXPECT_TRUE(SoundOutline(*s));
        }
    }
    EXPECT_EQ(LastUndoId(), kUndoSubtract);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}
