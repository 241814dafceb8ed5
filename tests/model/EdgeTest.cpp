// Outline edges: intersection and splitting with the pending vertex side
// (the crossing count of a ray), merging, points on edges, transforms and
// the archive forms, for straight and Bézier edges.

#include "kernel/KernelPrinters.h"
#include "model/BezierEdge.h"
#include "model/Edge.h"
#include "model/TestShapes.h"
#include "model/VQBezierShape.h"
#include "model/VQLineShape.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks straight and Bézier edges against hand-worked coordinates, which P and F turn from
// drawing units into the raw integer units the edges store. The central call is IntersectAndSplit:
// it adds 2 for a full crossing and 1 or -1 when an end lies on the partner, and with lists it
// also cuts the edges. A half crossing leaves its side in state that belongs to the CEdge class,
// and the next call uses it up, so the order of calls matters and a count has to start from a
// reset.
CEdge Line(double x1, double y1, double x2, double y2)
{
    return CEdge(P(x1, y1), P(x2, y2));
}

void ExpectEdge(const CEdge& e, LongPoint start, LongPoint end)
{
    EXPECT_EQ(e.m_start, start);
    EXPECT_EQ(e.m_end, end);
}

// The pending side outlives the edges that set it. Resetting it before and after each test keeps a
// half crossing from being paired with an edge of another test.
class Edges : public ::testing::Test {
protected:
    void SetUp() override { CEdge::ResetPendingSide(); }
    void TearDown() override { CEdge::ResetPendingSide(); }
};

TEST_F(Edges, CrossingEdgesSplitBothIntoTheirLists)
{
    CEdge a = Line(0, 0, 10, 0);
    CEdge b = Line(5, -5, 5, 5);
    CEdgeList piecesA, piecesB;
    // Each edge is shortened in place to the part at its start, and the rest goes to its own list:
    // a keeps 0 to 5 and piecesA receives 5 to 10. Direction therefore decides which part stays in
    // the edge.
    EXPECT_EQ(a.IntersectAndSplit(b, &piecesA, &piecesB, false), 2);
    ExpectEdge(a, P(0, 0), P(5, 0));
    ExpectEdge(b, P(5, -5), P(5, 0));
    ASSERT_EQ(piecesA.size(), 1u);
    ASSERT_EQ(piecesB.size(), 1u);
    ExpectEdge(*piecesA[0], P(5, 0), P(10, 0));
    ExpectEdge(*piecesB[0], P(5, 0), P(5, 5));
    EXPECT_EQ(piecesA[0]->m_kind, CEdge::kStraight);

    // Without lists the crossing is counted and nothing changes.
    CEdge c = Line(0, 0, 10, 0);
    CEdge d = Line(5, -5, 5, 5);
    EXPECT_EQ(c.IntersectAndSplit(d, nullptr, nullptr, false), 2);
    ExpectEdge(c, P(0, 0), P(10, 0));
    ExpectEdge(d, P(5, -5), P(5, 5));
}

TEST_F(Edges, EdgesThatDoNotCrossGiveZeroAndLeaveNothingPending)
{
    struct Case {
        const char* name;
        CEdge a, b;
    };
    // The offset of 300 in the third case is in raw units, not drawing units, so the two ends
    // differ but still count as shared.
    const Case cases[] = {
        {"shared end", Line(0, 0, 10, 0), Line(10, 0, 10, 10)},
        {"both end there", Line(0, 0, 10, 0), Line(10, 10, 10, 0)},
        {"ends within the tolerance", Line(0, 0, 10, 0), {P(10, 0) + LongPoint{300, -300}, P(10, 10)}},
        {"collinear overlap", Line(0, 0, 10, 0), Line(5, 0, 15, 0)},
        {"parallel", Line(0, 0, 10, 0), Line(0, 1, 10, 1)},
        {"apart", Line(0, 0, 10, 0), Line(20, -5, 20, 5)},
        {"lines cross beyond the segments", Line(0, 0, 10, 0), Line(12, -5, 11, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call may cut both operands, so it works on copies and the table stays constant.
        CEdge a = c.a;
        CEdge b = c.b;
        CEdgeList pa, pb;
        EXPECT_EQ(a.IntersectAndSplit(b, &pa, &pb, false), 0);
        EXPECT_TRUE(pa.empty() && pb.empty());
        // A zero result must not hide a half crossing, or the next edge tested would be paired
        // with it and give a wrong count.
        EXPECT_EQ(CEdge::PendingSide(), 0);
    }
}

TEST_F(Edges, AnEndOnTheOtherEdgeLeavesItsSidePending)
{
    struct Case {
        CEdge a;
        std::int16_t side;
    };
    // The sign follows the y of the end that is off the other edge: y = 3 gives 1 and y = -3 gives
    // -1. The third case swaps the ends of the first and must agree with it.
    const Case cases[] = {
        {Line(5, 0, 5, 3), 1},
        {Line(5, 0, 5, -3), -1},
        {Line(5, 3, 5, 0), 1},   // the far end decides, whichever it is
    };
    for (const Case& c : cases) {
        // Without this reset the side left by the previous case would pair with this one, and the
        // result would no longer be a first half crossing.
        CEdge::ResetPendingSide();
        CEdge a = c.a;
        CEdge b = Line(0, 0, 10, 0);
        CEdgeList pa, pb;
        // b is split, a is not.
        EXPECT_EQ(a.IntersectAndSplit(b, &pa, &pb, false), 1);
        EXPECT_EQ(CEdge::PendingSide(), c.side);
        EXPECT_TRUE(pa.empty());
        EXPECT_EQ(pb.size(), 1u);
    }
}

// The crossing count of a ray from p to the right against a closed
// outline, as the outline operations test a point.
bool InsideByRay(std::vector<CEdge> outline, const LongPoint& p)
{
    // The ray must reach past the whole outline; 1000 units is ample for the shapes tested here.
    CEdge ray(p, p + P(1000, 0));
    CEdge::ResetPendingSide();
    int sum = 0;
    for (CEdge& e : outline) {
        // A point on the outline counts as inside and ends the walk early. That can leave a side
        // pending, which is why the reset stands at the start of the function.
        if (e.ContainsPoint(p))
            return true;
        // The outline edge is the receiver and the ray the argument, an order that matters for
        // Bézier edges. With no lists nothing is cut, so the same ray serves every edge.
        sum += e.IntersectAndSplit(ray, nullptr, nullptr, false);
    }
    // Each crossing adds 2, so bit 1 is set after an odd number of them: one crossing gives 2
    // (inside), two give 4 (outside), and a touched vertex gives 1 - 1 = 0.
    return (sum & 2) != 0;
}

TEST_F(Edges, ARayThroughAVertexCountsACrossingTwiceAndATouchNotAtAll)
{
    // Crossing at (10, 0): 1 + 1.
    CEdge ray = Line(0, 0, 20, 0);
    CEdge up = Line(10, -5, 10, 0);
    CEdge down = Line(10, 0, 10, 5);
    // C++ leaves open which operand of + runs first, so the sum has to hold whichever edge leaves
    // its side pending and whichever completes the pair.
    EXPECT_EQ(up.IntersectAndSplit(ray, nullptr, nullptr, false) + down.IntersectAndSplit(ray, nullptr, nullptr, false),
              2);
    // The second half uses up the pending side, so the touching pair below can start without a
    // reset.
    EXPECT_EQ(CEdge::PendingSide(), 0);
    // Touching at (10, 0) and turning back: 1 - 1.
    CEdge back = Line(10, 0, 15, -5);
    EXPECT_EQ(up.IntersectAndSplit(ray, nullptr, nullptr, false) + back.IntersectAndSplit(ray, nullptr, nullptr, false),
              0);

    // A diamond whose left and right corners lie on the ray's height.
    const std::vector<CEdge> diamond = {Line(0, 0, 10, -10), Line(10, -10, 20, 0), Line(20, 0, 10, 10),
                                        Line(10, 10, 0, 0)};
    EXPECT_TRUE(InsideByRay(diamond, P(10, 0)));
    EXPECT_TRUE(InsideByRay(diamond, P(5, 1)));
    // The edges in order give 1, -1, 1, -1. The first two both lie at negative y and cancel, the
    // last two at positive y do the same. Halves pair in call order, even when they belong to
    // different corners.
    EXPECT_FALSE(InsideByRay(diamond, P(-5, 0)));   // through both corners
    EXPECT_FALSE(InsideByRay(diamond, P(25, 0)));
    EXPECT_TRUE(InsideByRay(diamond, P(5, 5)));     // on an edge
}

TEST_F(Edges, MergingJoinsOnlyAxisParallelContinuations)
{
    struct Case {
        CEdge a, next;
        bool merged;
        LongPoint end;
    };
    // A merge needs the next edge to start at this one's end and both to run along the same axis;
    // the end then moves to the next edge's end. Collinear diagonals, a gap of one unit and a
    // right-angled corner are refused.
    const Case cases[] = {
        {Line(0, 0, 0, 10), Line(0, 10, 0, 20), true, P(0, 20)},
        {Line(0, 0, 10, 0), Line(10, 0, 30, 0), true, P(30, 0)},
        {Line(0, 0, 10, 0), Line(10, 0, 5, 0), true, P(5, 0)},   // turning back still merges
        {Line(0, 0, 10, 10), Line(10, 10, 20, 20), false, P(10, 10)},
        {Line(0, 0, 0, 10), Line(0, 11, 0, 20), false, P(0, 10)},
        {Line(0, 0, 0, 10), Line(0, 10, 10, 10), false, P(0, 10)},
    };
    for (const Case& c : cases) {
        CEdge a = c.a;
        EXPECT_EQ(a.MergeWith(c.next), c.merged);
        EXPECT_EQ(a.m_end, c.end);
    }
    CEdge a = Line(0, 0, 0, 10);
    // The controls lie on the same vertical line, so this curve looks like a straight
    // continuation. It is refused all the same, both as argument and as receiver.
    const CBezierEdge curve(P(0, 10), P(0, 12), P(0, 18), P(0, 20));
    EXPECT_FALSE(a.MergeWith(curve));
    CBezierEdge b(P(0, 0), P(0, 2), P(0, 8), P(0, 10));
    EXPECT_FALSE(b.MergeWith(Line(0, 10, 0, 20)));
}

TEST_F(Edges, ContainsPointWithinTheToleranceAndBetweenTheEnds)
{
    const CEdge flat = Line(0, 0, 100, 0);
    // The limit is inclusive: a distance of exactly kPointTolerance is on the edge, one raw unit
    // more is off.
    EXPECT_TRUE(flat.ContainsPoint({F(50), kPointTolerance}));
    EXPECT_FALSE(flat.ContainsPoint({F(50), kPointTolerance + 1}));
    EXPECT_TRUE(flat.ContainsPoint(P(100, 0)));
    EXPECT_FALSE(flat.ContainsPoint(P(101, 0)));
    EXPECT_FALSE(flat.ContainsPoint(P(-1, 0)));
    // This edge runs from high to low coordinates, so the range check cannot assume that the start
    // is the smaller end.
    const CEdge slanted = Line(100, 100, 0, 0);
    EXPECT_TRUE(slanted.ContainsPoint(P(30, 30)));
    EXPECT_FALSE(slanted.ContainsPoint(P(-10, -10)));
    EXPECT_FALSE(slanted.ContainsPoint(P(30, 32)));
}

TEST_F(Edges, PointsBeyondTheEdgesOwnReadAsZero)
{
    CEdge e = Line(1, 2, 3, 4);
    EXPECT_EQ(e.GetNumPoints(), 2);
    EXPECT_EQ(e.GetPoint(2), kZeroLongPoint);
    e.GetPoint(2) = P(9, 9);   // a careless caller cannot change the next answer
    EXPECT_EQ(e.GetPoint(3), kZeroLongPoint);
    // Writing to an index the edge does not have is ignored, and both ends stay as they were.
    e.SetPoint(2, P(7, 7));
    ExpectEdge(e, P(1, 2), P(3, 4));

    CBezierEdge b(P(0, 0), P(1, 1), P(2, 2), P(3, 3));
    EXPECT_EQ(b.GetNumPoints(), 4);
    // The ends take the first two indices and the controls follow at 2 and 3, so this is not the
    // order along the curve.
    EXPECT_EQ(b.GetPoint(2), P(1, 1));
    EXPECT_EQ(b.GetPoint(3), P(2, 2));
    EXPECT_EQ(b.GetPoint(4), kZeroLongPoint);
    b.SetPoint(3, P(5, 5));
    EXPECT_EQ(b.m_control2, P(5, 5));
}

TEST_F(Edges, TransformsMoveEveryPointOfTheEdge)
{
    CBezierEdge b(P(0, 0), P(10, 10), P(20, 10), P(30, 0));
    b.Offset(P(1, 2));
    EXPECT_EQ(b.m_control1, P(11, 12));
    // Relative to the pivot, (x, y) becomes (y, -x). The end, at (31, 2) after the offset, is (30,
    // 0) from the pivot, turns to (0, -30) and lands on (1, -28).
    b.Rotate(kAngle90, P(1, 2));   // (x, y) about the pivot: right becomes up
    EXPECT_EQ(b.m_end, P(1, -28));
    EXPECT_EQ(b.m_control1, P(11, -8));

    CEdge e = Line(2, 4, 6, 8);
    // The pair 1:2 halves every coordinate. A factor of 0 means that no extra factor applies, not
    // that the edge collapses; the next call uses 1.5 with a neutral pair.
    e.Scale({1, 2}, 0);
    ExpectEdge(e, P(1, 2), P(3, 4));
    e.Scale({1, 1}, 1.5);
    ExpectEdge(e, P(1.5, 3), P(4.5, 6));

    CBezierEdge m(P(0, 0), P(10, 10), P(20, 10), P(30, 0));
    m.MirrorAboutLine(P(0, 20), P(10, 20));
    EXPECT_EQ(m.m_control1, P(10, 30));
    EXPECT_EQ(m.m_end, P(30, 40));
    // The point holds twice the axis position, so y becomes 40 - y: control 1 goes from 30 back to
    // 10. The flip in x below works as 30 - x.
    m.Flip(true, P(0, 40));   // about y = 20
    EXPECT_EQ(m.m_control1, P(10, 10));
    m.Flip(false, P(30, 0));  // about x = 15
    EXPECT_EQ(m.m_start, P(30, 0));
    EXPECT_EQ(m.m_control2, P(10, 10));

    CBezierEdge r(P(0, 0), P(10, 10), P(20, 10), P(30, 0));
    // The target's left is greater than its right, which is allowed and mirrors: x becomes 100 -
    // 2x and y becomes 100 + 2y, so (10, 10) maps to (80, 120).
    r.MapRect({0, 0, F(30), F(10)}, {F(100), F(100), F(40), F(120)});   // mirrored in x, doubled in y
    EXPECT_EQ(r.m_start, P(100, 100));
    EXPECT_EQ(r.m_control1, P(80, 120));
    EXPECT_EQ(r.m_end, P(40, 100));
}

TEST_F(Edges, ReverseBoundsEqualityAndShapes)
{
    const CBezierEdge original(P(0, 0), P(0, 10), P(10, 10), P(10, 0));
    CBezierEdge b = original;
    // Both the ends and the controls have to swap; with the ends alone the curve would take
    // another path.
    b.Reverse();
    EXPECT_EQ(b.m_start, P(10, 0));
    EXPECT_EQ(b.m_control1, P(10, 10));
    EXPECT_FALSE(b.IsEqual(original));
    b.Reverse();
    EXPECT_TRUE(b.IsEqual(original));
    LongRect bounds;
    // The bounds enclose the control points too. The curve itself rises only to y = 7.5, yet the
    // bottom is 10.
    EXPECT_EQ(b.GetBounds(bounds), (LongRect{0, 0, F(10), F(10)}));

    const CBezierEdge otherControls(P(0, 0), P(0, 11), P(10, 10), P(10, 0));
    EXPECT_FALSE(b.IsEqual(otherControls));
    // Both would draw the same line, but equality also takes in the class, and in the next check
    // the direction.
    EXPECT_FALSE(Line(0, 0, 10, 0).IsEqual(CBezierEdge(P(0, 0), P(0, 0), P(10, 0), P(10, 0))));
    EXPECT_FALSE(Line(0, 0, 10, 0).IsEqual(Line(10, 0, 0, 0)));

    std::unique_ptr<CEdge> clone = original.Clone();
    EXPECT_EQ(clone->GetRuntimeClass(), original.GetRuntimeClass());
    EXPECT_TRUE(clone->IsEqual(original));

    std::unique_ptr<CVQShape> curve(original.CreateShape());
    auto* bezier = dynamic_cast<CVQBezierShape*>(curve.get());
    ASSERT_NE(bezier, nullptr);
    // The shape numbers its points along the curve, so index 1 is the first control, which the
    // edge itself keeps at index 2.
    EXPECT_EQ(bezier->GetShapePoint(1), P(0, 10));
    EXPECT_EQ(bezier->GetExtents(), (LongRect{0, 0, F(10), F(10)}));
    std::unique_ptr<CVQShape> line(Line(1, 2, 3, 4).CreateShape());
    auto* l = dynamic_cast<CVQLineShape*>(line.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetShapePoint(1), P(3, 4));
    EXPECT_EQ(l->m_angleLock, 0);

    LongPoint mid;
    EXPECT_EQ(original.GetMidPoint(mid), P(5, 0));   // the chord's
    LongPoint found;
    EXPECT_TRUE(original.FindEndPointInRect(found, {F(5), F(-1), F(11), F(1)}, 0));
    EXPECT_EQ(found, P(10, 0));
    EXPECT_FALSE(original.FindEndPointInRect(found, {F(2), F(2), F(8), F(8)}, 0));
}

TEST_F(Edges, ABezierEdgeIntersectsAsItsChord)
{
    CBezierEdge b(P(0, 0), P(0, 10), P(10, 10), P(10, 0));
    CEdge crossingChord = Line(5, -5, 5, 5);
    CEdgeList pieces, others;
    EXPECT_EQ(b.IntersectAndSplit(crossingChord, &pieces, &others, false), 2);
    // Only the end moves to the cut. The controls stay where they were, and the part cut off is a
    // plain straight edge along the chord.
    EXPECT_EQ(b.m_end, P(5, 0));
    EXPECT_EQ(b.m_control1, P(0, 10));
    EXPECT_EQ(b.m_control2, P(10, 10));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0]->GetRuntimeClass(), RUNTIME_CLASS(CEdge));
    ExpectEdge(*pieces[0], P(5, 0), P(10, 0));

    CBezierEdge c(P(0, 0), P(0, 10), P(10, 10), P(10, 0));
    // This line meets the curve at (5, 7.5) but starts beyond the chord at y = 0, so no crossing
    // is counted.
    CEdge crossingCurve = Line(5, 5, 5, 20);
    EXPECT_EQ(c.IntersectAndSplit(crossingCurve, nullptr, nullptr, false), 0);

    // A straight edge meets no Bézier partner, nor one Bézier another.
    CEdge straight = Line(5, -5, 5, 5);
    // The same two edges give 2 when the Bézier edge is the receiver, so callers cannot swap the
    // operands freely.
    EXPECT_EQ(straight.IntersectAndSplit(c, nullptr, nullptr, false), 0);
    CBezierEdge d(P(5, -5), P(5, -5), P(5, 5), P(5, 5));
    EXPECT_EQ(c.IntersectAndSplit(d, nullptr, nullptr, false), 0);
}

TEST_F(Edges, AreaTermsSumToTheEnclosedArea)
{
    const ScalePair unit{1, 1};
    // A straight edge: the trapezoid down to the x axis.
    EXPECT_DOUBLE_EQ(double(Line(0, 10, 10, 10).GetAreaTerm(unit)), 100.0);
    // Controls on the chord: the chord's term exactly.
    const CBezierEdge flat(P(0, 10), P(2, 10), P(7, 10), P(10, 10));
    EXPECT_NEAR(double(flat.GetAreaTerm(unit)), 100.0, 1e-9);

    // A curved cap closed by its chord, against a fine flattening.
    const CBezierEdge cap(P(10, 0), P(10, 10), P(0, 10), P(0, 0));
    const CEdge chord = Line(0, 0, 10, 0);
    // The terms are signed by direction. The cap runs from right to left and gives a negative
    // term, while the chord on y = 0 adds nothing, hence the absolute value.
    const double area = std::abs(double(cap.GetAreaTerm(unit) + chord.GetAreaTerm(unit)));
    double expected = 0;
    auto at = [](double t, double a, double b, double c, double d) {
        const double u = 1 - t;
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    const int steps = 20000;
    for (int i = 0; i < steps; ++i) {
        const double t0 = double(i) / steps, t1 = double(i + 1) / steps;
        const double x0 = at(t0, 10, 10, 0, 0), x1 = at(t1, 10, 10, 0, 0);
        const double y0 = at(t0, 0, 10, 10, 0), y1 = at(t1, 0, 10, 10, 0);
        expected += (x1 - x0) * (y0 + y1) / 2;
    }
    EXPECT_NEAR(area, std::abs(expected), 1e-3);
    EXPECT_NEAR(area, 60.0, 1e-3);   // 3/5 of the 10 x 10 control box
    // At a scale of 1:10 the area is a hundred times larger.
    EXPECT_NEAR(std::abs(double(cap.GetAreaTerm({1, 10}) + chord.GetAreaTerm({1, 10}))), 6000.0, 0.1);
}

TEST_F(Edges, ArchiveRoundTripsKeepClassAndPoints)
{
    const CEdge line = Line(1, -2, 3.5, 4);
    const CBezierEdge curve(P(0, 0), P(1, 2), P(3, 4), P(5, -6));
    const QByteArray bytes = Store([&](CArchive& ar) { ar << &line << &curve; });
    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CEdge> a(ar.ReadObject<CEdge>());
        std::unique_ptr<CEdge> b(ar.ReadObject<CEdge>());
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->IsEqual(line));
        EXPECT_EQ(b->GetRuntimeClass(), RUNTIME_CLASS(CBezierEdge));
        EXPECT_TRUE(b->IsEqual(curve));
    });
    // The straight form: kind, start, end.
    const QByteArray plain = Store([&](CArchive& ar) { const_cast<CEdge&>(line).Serialize(ar); });
    EXPECT_EQ(plain, QByteArray(Bytes().w(0).d(DWORD(F(1))).d(DWORD(F(-2))).d(DWORD(F(3.5))).d(DWORD(F(4)))));
}

TEST_F(Edges, AnEdgeWhoseKindDisagreesWithItsClassIsRefused)
{
    // A straight edge claiming to be an arc would hand every intersection
    // to its partner and back.
    const QByteArray bytes = Bytes().newClass("CEdge").w(1).d(0).d(0).d(DWORD(F(1))).d(0);
    EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { delete ar.ReadObject<CEdge>(); }), CArchiveException::badIndex);
    // Three values cannot fill even two points, so the read runs out of data. The test asks for
    // some error, not for a particular cause.
    const QByteArray truncated = Bytes().newClass("CBezierEdge").w(2).d(0).d(0).d(0);
    EXPECT_NE(LoadError(truncated, [](CArchive& ar) { delete ar.ReadObject<CEdge>(); }), CArchiveException::none);
}

TEST_F(Edges, AListOfEdgesDrawsAsOneFigure)
{
    for (bool dashed : {false, true}) {
        // A new canvas for each pass keeps pixels of the solid outline from satisfying the checks
        // on the dashed one.
        Canvas canvas{120, 120};
        CMapper mapper;
        CDrawContext ctx(canvas.dc.get(), &mapper, &canvas.doc.Tables());
        PenModel pen = ColorPen(RGB(0, 0, 0), 3);
        if (dashed)
            pen.m_flags = BYTE(pen.m_flags | 0x02);   // a dash style: no path bracket
        ctx.SetPenModel(pen);
        CEdgeList edges;
        edges.push_back(std::make_unique<CEdge>(P(20, 20), P(100, 20)));
        edges.push_back(std::make_unique<CBezierEdge>(P(100, 20), P(120, 60), P(120, 60), P(100, 100)));
        edges.push_back(std::make_unique<CEdge>(P(100, 100), P(20, 100)));
        edges.push_back(std::make_unique<CEdge>(P(20, 100), P(20, 20)));
        ctx.DrawEdgeList(edges, true);
        SavePicture(canvas.image, dashed ? "edge-list-dashed" : "edge-list");
        EXPECT_NE(canvas.At(20, 60), kWhitePixel);
        EXPECT_NE(canvas.At(60, 100), kWhitePixel);
        EXPECT_EQ(canvas.At(60, 60), kWhitePixel);
        // The curve bulges to the right of its chord.
        EXPECT_EQ(canvas.At(100, 60), kWhitePixel);
        bool curve = false;
        // At y = 60 the curve's centre line is at x = 115. Scanning a range accepts any stroke
        // right of the chord instead of tying the test to exact rasterization.
        for (int x = 105; x < 120; ++x)
            curve = curve || canvas.At(x, 60) != kWhitePixel;
        EXPECT_TRUE(curve);
        if (!dashed) {
            // Solid: the closed figure has its corner joined, no notch at (20, 20).
            EXPECT_NE(canvas.At(19, 19), kWhitePixel);
        }
    }
}

} // namespace
