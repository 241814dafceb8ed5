// Arc edges: crossings with circles, ellipses and straight edges (counted
// and split), the sweep, bounds and mid points, the area term, transforms,
// the shape an edge makes and the archive form.

#include "kernel/KernelPrinters.h"
#include "model/ArcEdge.h"
#include "model/BezierEdge.h"
#include "model/TestShapes.h"
#include "model/VQArcShape.h"
#include "render/Mapper.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr std::int32_t kCcw = CArcEdge::kAnticlockwise;
constexpr std::int32_t kCw = CArcEdge::kClockwise;

// A circle of radius r about (cx, cy) from one point to another.
CArcEdge Circle(double cx, double cy, double r, LongPoint start, LongPoint end, std::int32_t direction = kCcw)
{
    return CArcEdge(P(cx, cy), P(r, r), start, end, direction, 0);
}

// A whole circle, starting and ending at its rightmost point.
CArcEdge WholeCircle(double cx, double cy, double r, std::int32_t direction = kCw)
{
    return Circle(cx, cy, r, P(cx + r, cy), P(cx + r, cy), direction);
}

CArcEdge WholeEllipse(double cx, double cy, double rx, double ry, Fixed rotation = 0, std::int32_t direction = kCw)
{
    const LongPoint start = P(cx + rx, cy);
    return CArcEdge(P(cx, cy), P(rx, ry), start, start, direction, rotation);
}

::testing::AssertionResult Near(const LongPoint& a, const LongPoint& b, double units = 0.01)
{
    const Fixed tolerance = Fixed(units * 65536);
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x / 65536.0 << ", " << a.y / 65536.0 << ") is not near ("
                                         << b.x / 65536.0 << ", " << b.y / 65536.0 << ")";
}

TEST(ArcEdge, CircleCircleTable)
{
    struct Case {
        const char* name;
        CArcEdge a;
        CArcEdge b;
        int expected;
    };
    const Case cases[] = {
        {"two whole circles crossing twice", WholeCircle(0, 0, 10), WholeCircle(10, 0, 10), 4},
        {"centres apart on both axes", WholeCircle(0, 0, 10), WholeCircle(6, 8, 10), 4},
        {"touching from outside", WholeCircle(0, 0, 10), WholeCircle(20, 0, 10), 0},
        {"concentric and equal", WholeCircle(5, 5, 10), WholeCircle(5, 5, 10), 0},
        {"concentric and unequal", WholeCircle(5, 5, 10), WholeCircle(5, 5, 4), 0},
        {"one inside the other", WholeCircle(0, 0, 20), WholeCircle(3, 0, 5), 0},
        {"far apart", WholeCircle(0, 0, 10), WholeCircle(100, 40, 10), 0},
        // The upper half of the first circle meets only the upper crossing.
        {"a half arc against a whole circle", Circle(0, 0, 10, P(10, 0), P(-10, 0)), WholeCircle(10, 0, 10), 2},
        // Both crossings lie below, outside the half arc's sweep.
        {"a half arc that misses", Circle(0, 0, 10, P(10, 0), P(-10, 0)), WholeCircle(0, 15, 10), 0},
        // A crossing at an end point of one arc counts only for the other.
        {"a crossing at an arc's end", Circle(0, 0, 10, P(5, -std::sqrt(75.0)), P(-10, 0)),
         WholeCircle(10, 0, 10), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArcEdge a = c.a;
        CArcEdge b = c.b;
        EXPECT_EQ(a.IntersectAndSplit(b, nullptr, nullptr, false), c.expected);
        // Without lists nothing changes.
        EXPECT_EQ(a.m_end, c.a.m_end);
        EXPECT_EQ(b.m_end, c.b.m_end);
    }
}

TEST(ArcEdge, CirclesAreSplitAtTheFirstCrossingInTheirDirection)
{
    for (std::int32_t direction : {kCcw, kCw}) {
        SCOPED_TRACE(direction);
        CArcEdge a = WholeCircle(0, 0, 10, direction);
        CArcEdge b = WholeCircle(6, 8, 10);
        CEdgeList piecesA, piecesB;
        EXPECT_EQ(a.IntersectAndSplit(b, &piecesA, &piecesB, false), 4);
        ASSERT_EQ(piecesA.size(), 1u);
        ASSERT_EQ(piecesB.size(), 1u);
        // Both now end at the same crossing, which lies on both circles:
        // anticlockwise the one of smaller angle from the first centre.
        const LongPoint x = a.m_end;
        EXPECT_EQ(b.m_end, x);
        EXPECT_NEAR(VectorLength(x - P(0, 0)) / 65536, 10.0, 1e-3);
        EXPECT_NEAR(VectorLength(x - P(6, 8)) / 65536, 10.0, 1e-3);
        // The crossings lie at about 6.9 and 246.9 degrees from the first
        // centre: anticlockwise the smaller angle comes first, clockwise the
        // greater.
        EXPECT_NEAR(VectorToFixedAngle(x) / 65536.0, direction == kCcw ? 6.9 : 246.9, 0.1);
        const auto& piece = static_cast<const CArcEdge&>(*piecesA[0]);
        EXPECT_EQ(piece.m_start, x);
        EXPECT_EQ(piece.m_end, P(10, 0));
        EXPECT_EQ(piece.m_centre, P(0, 0));
        EXPECT_EQ(piece.m_direction, direction);
        EXPECT_EQ(piecesB[0]->m_kind, CEdge::kArc);
    }
}

TEST(ArcEdge, CircleAndLineTable)
{
    struct Case {
        const char* name;
        CArcEdge arc;
        CEdge line;
        int expected;
    };
    const CArcEdge upperHalf = Circle(0, 0, 10, P(10, 0), P(-10, 0));
    const Case cases[] = {
        // Both crossings are the arc's ends: they count only for the line.
        {"a line through the ends of a half arc", upperHalf, CEdge(P(-20, 0), P(20, 0)), 2},
        // A whole circle's start is still on it when no list is given.
        {"the same line against a whole circle", WholeCircle(0, 0, 10), CEdge(P(-20, 0), P(20, 0)), 4},
        {"a vertical line through the half arc", upperHalf, CEdge(P(0, -20), P(0, 20)), 2},
        {"a slanted line through the centre", WholeCircle(0, 0, 10), CEdge(P(-20, -10), P(20, 10)), 4},
        {"a tangent touches once", WholeCircle(0, 0, 10), CEdge(P(-20, -10), P(20, -10)), 2},
        {"a line that misses", WholeCircle(0, 0, 10), CEdge(P(-20, -30), P(20, -30)), 0},
        {"a line joining the arc's ends", upperHalf, CEdge(P(-10, 0), P(10, 0)), 0},
        {"the same line the other way", upperHalf, CEdge(P(10, 0), P(-10, 0)), 0},
        {"a line that stops short", upperHalf, CEdge(P(0, -20), P(0, -15)), 0},
        // An ellipse has no tangent check: the touching point comes twice.
        {"a tangent to an ellipse", WholeEllipse(0, 0, 20, 10), CEdge(P(-30, -10), P(30, -10)), 4},
        {"a turned ellipse and a vertical line", WholeEllipse(0, 0, 20, 10, kAngle90), CEdge(P(0, -30), P(0, 30)),
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArcEdge arc = c.arc;
        CEdge line = c.line;
        EXPECT_EQ(arc.IntersectAndSplit(line, nullptr, nullptr, false), c.expected);
        // Handed over from the straight edge the count is the same.
        CEdge::ResetPendingSide();
        EXPECT_EQ(line.IntersectAndSplit(arc, nullptr, nullptr, false), c.expected);
        EXPECT_EQ(CEdge::PendingSide(), 0);
    }
}

TEST(ArcEdge, TheLineIsSplitAtTheFirstPointAlongTheEdgeTheCallerWalks)
{
    const CArcEdge upperHalf = Circle(0, 0, 10, P(10, 0), P(-10, 0));
    {
        // From the straight edge: the first point met from the line's start.
        CArcEdge arc = upperHalf;
        CEdge line(P(-20, 0), P(20, 0));
        CEdgeList linePieces, arcPieces;
        EXPECT_EQ(line.IntersectAndSplit(arc, &linePieces, &arcPieces, false), 2);
        EXPECT_EQ(line.m_end, P(-10, 0));
        ASSERT_EQ(linePieces.size(), 1u);
        EXPECT_EQ(linePieces[0]->m_start, P(-10, 0));
        EXPECT_EQ(linePieces[0]->m_end, P(20, 0));
        EXPECT_TRUE(arcPieces.empty());
        EXPECT_EQ(arc.m_end, P(-10, 0));
    }
    {
        // From the arc: the first point met from the arc's start.
        CArcEdge arc = upperHalf;
        CEdge line(P(-20, 0), P(20, 0));
        CEdgeList linePieces, arcPieces;
        EXPECT_EQ(arc.IntersectAndSplit(line, &arcPieces, &linePieces, false), 2);
        EXPECT_EQ(line.m_end, P(10, 0));
        ASSERT_EQ(linePieces.size(), 1u);
        EXPECT_EQ(linePieces[0]->m_end, P(20, 0));
    }
    {
        // A crossing inside both splits both: the arc keeps its centre and
        // direction, the piece runs on to the old end.
        CArcEdge arc = upperHalf;
        CEdge line(P(0, -20), P(0, 20));
        CEdgeList linePieces, arcPieces;
        EXPECT_EQ(arc.IntersectAndSplit(line, &arcPieces, &linePieces, false), 2);
        EXPECT_EQ(arc.m_end, P(0, -10));
        EXPECT_EQ(line.m_end, P(0, -10));
        ASSERT_EQ(arcPieces.size(), 1u);
        const auto& piece = static_cast<const CArcEdge&>(*arcPieces[0]);
        EXPECT_EQ(piece.m_start, P(0, -10));
        EXPECT_EQ(piece.m_end, P(-10, 0));
        EXPECT_EQ(piece.m_direction, kCcw);
        EXPECT_EQ(piece.m_radii, P(10, 10));
    }
}

TEST(ArcEdge, EllipsesAgainstArcsGoThroughChordsOfTheFirst)
{
    // A circle sharing the ellipse's centre and one radius: nothing.
    CArcEdge ellipse = WholeEllipse(0, 0, 20, 10);
    CArcEdge sameCentre = WholeCircle(0, 0, 10);
    EXPECT_EQ(ellipse.IntersectAndSplit(sameCentre, nullptr, nullptr, false), 0);
    EXPECT_EQ(sameCentre.IntersectAndSplit(ellipse, nullptr, nullptr, false), 0);

    // A circle of radius 15 crosses the 20 by 10 ellipse four times; each
    // crossing is inside a chord and inside the circle.
    CArcEdge circle = WholeCircle(0, 0, 15);
    EXPECT_EQ(ellipse.IntersectAndSplit(circle, nullptr, nullptr, false), 8);
    EXPECT_EQ(circle.IntersectAndSplit(ellipse, nullptr, nullptr, false), 8);

    // With lists the other arc is split at the first crossing along the
    // ellipse (clockwise from its start: below the centre on the right),
    // and the ellipse there too. The later chords meet only what is left
    // of the circle, which no longer reaches the other crossings.
    CEdgeList piecesEllipse, piecesCircle;
    EXPECT_EQ(ellipse.IntersectAndSplit(circle, &piecesEllipse, &piecesCircle, false), 2);
    ASSERT_EQ(piecesEllipse.size(), 1u);
    ASSERT_EQ(piecesCircle.size(), 1u);
    const LongPoint x = circle.m_end;
    EXPECT_EQ(ellipse.m_end, x);
    EXPECT_NEAR(x.x / 65536.0, 12.91, 0.1);
    EXPECT_NEAR(x.y / 65536.0, 7.64, 0.1);
    EXPECT_NEAR(VectorLength(x) / 65536, 15.0, 0.01);
    const auto& rest = static_cast<const CArcEdge&>(*piecesEllipse[0]);
    EXPECT_EQ(rest.m_start, x);
    EXPECT_EQ(rest.m_end, P(20, 0));
    EXPECT_EQ(rest.m_radii, P(20, 10));

    // Crossings near the far ends of the other arc's extent, where the
    // chords passed over as too far away come closest: a circle of radius
    // 20 about (0, 0.5) meets the 20 by 10 ellipse at y = -0.5 and y = 1/6,
    // a hair inside x = +-20. Each way the count is the one the chords give
    // when none is passed over (the circle's chords, against the ellipse,
    // find six).
    CArcEdge wide = WholeEllipse(0, 0, 20, 10);
    CArcEdge raised = WholeCircle(0, 0.5, 20);
    EXPECT_EQ(wide.IntersectAndSplit(raised, nullptr, nullptr, false), 8);
    EXPECT_EQ(raised.IntersectAndSplit(wide, nullptr, nullptr, false), 6);
    CArcEdge tall = WholeEllipse(0, 0, 10, 20);
    CArcEdge beside = WholeCircle(0.5, 0, 20);
    EXPECT_EQ(tall.IntersectAndSplit(beside, nullptr, nullptr, false), 8);
    EXPECT_EQ(beside.IntersectAndSplit(tall, nullptr, nullptr, false), 8);

    // Against a Bézier edge an arc never counts.
    CArcEdge whole = WholeCircle(0, 0, 10);
    CBezierEdge curve(P(-20, 0), P(-5, -5), P(5, 5), P(20, 0));
    EXPECT_EQ(whole.IntersectAndSplit(curve, nullptr, nullptr, false), 0);
    EXPECT_EQ(curve.IntersectAndSplit(whole, nullptr, nullptr, false), 0);
}

TEST(ArcEdge, SweepBoundsAndMidPoints)
{
    struct Case {
        const char* name;
        CArcEdge arc;
        LongRect bounds;
        LongPoint middle;
    };
    const double h = 10 / std::sqrt(2.0);
    const Case cases[] = {
        {"a quarter anticlockwise", Circle(0, 0, 10, P(10, 0), P(0, -10)), {0, F(-10), F(10), 0}, P(h, -h)},
        {"the other three quarters", Circle(0, 0, 10, P(10, 0), P(0, -10), kCw), {F(-10), F(-10), F(10), F(10)},
         P(-h, h)},
        {"the upper half", Circle(0, 0, 10, P(10, 0), P(-10, 0)), {F(-10), F(-10), F(10), 0}, P(0, -10)},
        {"the lower half", Circle(0, 0, 10, P(10, 0), P(-10, 0), kCw), {F(-10), 0, F(10), F(10)}, P(0, 10)},
        {"a whole circle", WholeCircle(5, 5, 10), {F(-5), F(-5), F(15), F(15)}, P(-5, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LongRect r;
        EXPECT_EQ(c.arc.GetBounds(r), c.bounds);
        LongPoint m;
        EXPECT_TRUE(Near(c.arc.GetMidPoint(m), c.middle));
        EXPECT_TRUE(c.arc.IsOnSweep(c.middle));
    }
    const CArcEdge quarter = Circle(0, 0, 10, P(10, 0), P(0, -10));
    EXPECT_TRUE(quarter.IsOnSweep(P(10, 0)));
    EXPECT_TRUE(quarter.IsOnSweep(P(0, -10)));
    EXPECT_FALSE(quarter.IsOnSweep(P(-h, h)));
    EXPECT_TRUE(quarter.ContainsPoint(P(h, -h)));
    EXPECT_FALSE(quarter.ContainsPoint(P(-h, h)));   // on the circle, not the sweep
    EXPECT_FALSE(quarter.ContainsPoint(P(h * 1.01, -h * 1.01)));

    // An ellipse turned by 90 degrees, whole from the end of its long axis:
    // its bounds stand upright, its middle half-way round.
    const CArcEdge upright(P(0, 0), P(20, 10), P(0, -20), P(0, -20), kCw, kAngle90);
    LongRect r;
    upright.GetBounds(r);
    EXPECT_NEAR(r.left / 65536.0, -10, 0.05);
    EXPECT_NEAR(r.right / 65536.0, 10, 0.05);
    EXPECT_NEAR(r.top / 65536.0, -20, 0.05);
    EXPECT_NEAR(r.bottom / 65536.0, 20, 0.05);
    EXPECT_TRUE(upright.ContainsPoint(P(0, 20)));
    EXPECT_TRUE(upright.ContainsPoint(P(10, 0)));
    EXPECT_FALSE(upright.ContainsPoint(P(20, 0)));
    LongPoint m;
    upright.GetMidPoint(m);
    EXPECT_TRUE(Near(m, P(0, 20), 0.02));
    // A flat ellipse holds no points.
    EXPECT_FALSE(CArcEdge(P(0, 0), P(10, 0), P(10, 0), P(10, 0), kCw, 0).ContainsPoint(P(10, 0)));
}

TEST(ArcEdge, AreaTermsCloseWithStraightEdgesToTheEnclosedArea)
{
    const ScalePair unit{1, 1};
    const double pi = std::numbers::pi;
    // The upper half disc, anticlockwise on the screen: the arc over the
    // top, then the diameter back.
    const CArcEdge upper = Circle(0, 0, 10, P(10, 0), P(-10, 0));
    const CEdge diameter(P(-10, 0), P(10, 0));
    EXPECT_NEAR(double(upper.GetAreaTerm(unit) + diameter.GetAreaTerm(unit)), 50 * pi, 1e-3);
    // The same outline walked the other way gives the negative.
    CArcEdge back = upper;
    back.Reverse();
    CEdge backDiameter = diameter;
    backDiameter.Reverse();
    EXPECT_NEAR(double(back.GetAreaTerm(unit) + backDiameter.GetAreaTerm(unit)), -50 * pi, 1e-3);
    // A pie slice away from the origin, at scale 1:2.
    const CArcEdge arc = Circle(30, 40, 10, P(40, 40), P(30, 30));
    const CEdge in(P(30, 40), P(40, 40));
    const CEdge out(P(30, 30), P(30, 40));
    const long double sum = in.GetAreaTerm({1, 2}) + arc.GetAreaTerm({1, 2}) + out.GetAreaTerm({1, 2});
    EXPECT_NEAR(double(sum), 25 * pi * 4, 1e-2);
    // An elliptic quarter: pi rx ry / 4.
    const CArcEdge elliptic(P(0, 0), P(20, 10), P(20, 0), P(0, -10), kCcw, 0);
    const long double quarter =
        CEdge(P(0, 0), P(20, 0)).GetAreaTerm(unit) + elliptic.GetAreaTerm(unit) + CEdge(P(0, -10), P(0, 0)).GetAreaTerm(unit);
    EXPECT_NEAR(double(quarter), 50 * pi, 1e-2);
}

// The point of a turned ellipse at a parametric angle (degrees), on the
// screen's y-down axes.
LongPoint OnEllipse(LongPoint centre, double rx, double ry, Fixed rotation, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    const LongPoint v{Fixed(std::lround(rx * std::cos(a) * 65536)), Fixed(std::lround(-ry * std::sin(a) * 65536))};
    return centre + RotateVector(v, rotation);
}

TEST(ArcEdge, AreaTermsOfWholeOutlinesAndEllipticSectorsAreExact)
{
    // Each outline is an arc edge, closed by the two radii when it is not
    // whole; the sum of the terms is the signed area (anticlockwise on the
    // screen positive), which compound outlines will add up.
    const double pi = std::numbers::pi;
    const Fixed turn30 = 0x1E0000;
    struct Case {
        const char* name;
        CArcEdge arc;
        ScalePair scale;
        double area;
    };
    const LongPoint c = P(30, 40);
    const Case cases[] = {
        {"whole circle, clockwise", WholeCircle(30, 40, 10, kCw), {1, 1}, -100 * pi},
        {"whole circle, anticlockwise", WholeCircle(30, 40, 10, kCcw), {1, 1}, 100 * pi},
        {"whole circle at 1:2", WholeCircle(30, 40, 10, kCw), {1, 2}, -400 * pi},
        {"whole ellipse", WholeEllipse(30, 40, 20, 10, 0, kCw), {1, 1}, -200 * pi},
        {"whole turned ellipse", CArcEdge(c, P(20, 10), OnEllipse(c, 20, 10, turn30, 0), OnEllipse(c, 20, 10, turn30, 0), kCcw, turn30), {1, 1}, 200 * pi},
        // 20 x 10 over 45 parametric degrees: rx ry / 2 x pi / 4.
        {"elliptic sector 0..45", CArcEdge(c, P(20, 10), OnEllipse(c, 20, 10, 0, 0), OnEllipse(c, 20, 10, 0, 45), kCcw, 0), {1, 1}, 25 * pi},
        {"turned elliptic sector 30..150", CArcEdge(c, P(20, 10), OnEllipse(c, 20, 10, turn30, 30), OnEllipse(c, 20, 10, turn30, 150), kCcw, turn30), {1, 1}, 200 * pi / 3},
        {"clockwise elliptic sector 45..-60", CArcEdge(c, P(20, 10), OnEllipse(c, 20, 10, 0, 45), OnEllipse(c, 20, 10, 0, -60), kCw, 0), {1, 1}, -100 * pi * 105 / 180},
        {"elliptic sector over 300 degrees", CArcEdge(c, P(20, 10), OnEllipse(c, 20, 10, turn30, 10), OnEllipse(c, 20, 10, turn30, 310), kCcw, turn30), {1, 1}, 100 * pi * 300 / 180},
    };
    for (const Case& k : cases) {
        long double sum = k.arc.GetAreaTerm(k.scale);
        if (k.arc.m_start != k.arc.m_end)
            sum += CEdge(k.arc.m_end, k.arc.m_centre).GetAreaTerm(k.scale) +
                   CEdge(k.arc.m_centre, k.arc.m_start).GetAreaTerm(k.scale);
        EXPECT_NEAR(double(sum), k.area, std::abs(k.area) * 1e-4) << k.name;
    }
}

TEST(ArcEdge, AWholeEllipseSplitInTwoKeepsItsArea)
{
    // The two halves of a turned ellipse, each closed by nothing but the
    // other: their terms add up to the whole ellipse's.
    const LongPoint c = P(-15, 25);
    const Fixed turn = 0x2D0000;
    const CArcEdge first(c, P(30, 12), OnEllipse(c, 30, 12, turn, 20), OnEllipse(c, 30, 12, turn, 200), kCcw, turn);
    const CArcEdge second(c, P(30, 12), OnEllipse(c, 30, 12, turn, 200), OnEllipse(c, 30, 12, turn, 20), kCcw, turn);
    const CArcEdge whole(c, P(30, 12), OnEllipse(c, 30, 12, turn, 20), OnEllipse(c, 30, 12, turn, 20), kCcw, turn);
    const ScalePair unit{1, 1};
    EXPECT_NEAR(double(first.GetAreaTerm(unit) + second.GetAreaTerm(unit)), 360 * std::numbers::pi, 0.05);
    EXPECT_NEAR(double(whole.GetAreaTerm(unit)), 360 * std::numbers::pi, 1e-6);
}

TEST(ArcEdge, ALineCrossesATurnedEllipseWhereTheEllipseLies)
{
    // An ellipse of radii 20 and 10 turned by 30 degrees about (5, -3),
    // whole, against lines of every slope. Walked from the line, the line is
    // split at the crossing nearer its start, and so is the ellipse.
    const LongPoint c = P(5, -3);
    const Fixed turn = 0x1E0000;
    const double rx = 20, ry = 10, rho = std::numbers::pi / 6;
    struct Case {
        const char* name;
        LongPoint from, to;
    };
    const Case cases[] = {
        {"slanted, through the centre", P(-35, -28), P(45, 22)},
        {"slanted the other way, off the centre", P(-30, 10), P(40, -15)},
        {"steep, off the centre", P(2, 30), P(12, -40)},
        {"horizontal", P(-40, 1), P(50, 1)},
        {"vertical", P(-1, 40), P(-1, -40)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Where the line meets the ellipse: p(t) = from + t (to - from), in
        // the ellipse's own frame (u along its x radius, v along its y
        // radius, the y axis growing downward as on the screen).
        const double fx = k.from.x / 65536.0 - 5, fy = k.from.y / 65536.0 + 3;
        const double dx = (k.to.x - k.from.x) / 65536.0, dy = (k.to.y - k.from.y) / 65536.0;
        auto frame = [&](double x, double y) {
            return std::pair<double, double>{x * std::cos(rho) - y * std::sin(rho), y * std::cos(rho) + x * std::sin(rho)};
        };
        const auto [u0, v0] = frame(fx, fy);
        const auto [du, dv] = frame(dx, dy);
        const double qa = du * du / (rx * rx) + dv * dv / (ry * ry);
        const double qb = 2 * (u0 * du / (rx * rx) + v0 * dv / (ry * ry));
        const double qc = u0 * u0 / (rx * rx) + v0 * v0 / (ry * ry) - 1;
        const double disc = qb * qb - 4 * qa * qc;
        ASSERT_GT(disc, 0);
        const double t = (-qb - std::sqrt(disc)) / (2 * qa);
        ASSERT_GT(t, 0);
        const LongPoint first = P(5 + fx + t * dx, -3 + fy + t * dy);

        CArcEdge ellipse(c, P(rx, ry), OnEllipse(c, rx, ry, turn, 0), OnEllipse(c, rx, ry, turn, 0), kCcw, turn);
        CEdge line(k.from, k.to);
        CEdge::ResetPendingSide();
        EXPECT_EQ(line.IntersectAndSplit(ellipse, nullptr, nullptr, false), 4);

        CEdgeList linePieces, ellipsePieces;
        EXPECT_EQ(line.IntersectAndSplit(ellipse, &linePieces, &ellipsePieces, false), 4);
        EXPECT_TRUE(Near(line.m_end, first, 0.001));
        EXPECT_TRUE(Near(ellipse.m_end, first, 0.001));
        ASSERT_EQ(linePieces.size(), 1u);
        EXPECT_EQ(linePieces[0]->m_end, k.to);
        ASSERT_EQ(ellipsePieces.size(), 1u);
        EXPECT_EQ(static_cast<const CArcEdge&>(*ellipsePieces[0]).m_rotation, turn);
    }
}

TEST(ArcEdge, ReverseEqualityMergingAndProjection)
{
    CArcEdge a = Circle(0, 0, 10, P(10, 0), P(0, -10), kCw);
    a.Reverse();
    EXPECT_EQ(a.m_start, P(0, -10));
    EXPECT_EQ(a.m_direction, kCcw);
    a.Reverse();
    EXPECT_EQ(a.m_direction, kCw);
    a.m_direction = 0;
    a.Reverse();
    EXPECT_EQ(a.m_direction, kCw);

    // Equality ignores direction and rotation but not the centre or radii.
    CArcEdge b = Circle(0, 0, 10, P(0, -10), P(10, 0), kCcw);
    CArcEdge c = b;
    c.m_direction = kCw;
    c.m_rotation = kAngle45;
    EXPECT_TRUE(b.IsEqual(c));
    c.m_centre = P(0, 1);
    EXPECT_FALSE(b.IsEqual(c));
    EXPECT_FALSE(b.IsEqual(CEdge(P(0, -10), P(10, 0))));

    // Merging continues the same circle in the same direction.
    CArcEdge first = Circle(0, 0, 10, P(10, 0), P(0, -10));
    const CArcEdge second = Circle(0, 0, 10, P(0, -10), P(-10, 0));
    CArcEdge otherWay = second;
    otherWay.m_direction = kCw;
    EXPECT_FALSE(first.MergeWith(otherWay));
    EXPECT_FALSE(first.MergeWith(CEdge(P(0, -10), P(-10, 0))));
    EXPECT_TRUE(first.MergeWith(second));
    EXPECT_EQ(first.m_end, P(-10, 0));

    // Projection onto the circle through the start.
    LongPoint p;
    EXPECT_TRUE(first.ProjectPoint(P(0, 30), p));
    EXPECT_EQ(p, P(0, 10));
    LongPoint found;
    EXPECT_TRUE(first.FindEndPointInRect(found, {F(-1), F(-1), F(11), F(1)}, 0));
    EXPECT_EQ(found, P(0, 0));   // the centre before the start
    EXPECT_TRUE(first.FindEndPointInRect(found, {F(9), F(-1), F(11), F(1)}, 0));
    EXPECT_EQ(found, P(10, 0));
    EXPECT_EQ(first.GetNumPoints(), 3);
    EXPECT_EQ(first.GetPoint(2), P(0, 0));
}

TEST(ArcEdge, TransformsMoveTheCentreRadiiAndTurn)
{
    // Rotation turns an ellipse's axes, not a circle's.
    CArcEdge circle = Circle(10, 0, 5, P(15, 0), P(10, -5));
    circle.Rotate(kAngle90, P(0, 0));
    EXPECT_EQ(circle.m_centre, P(0, -10));
    EXPECT_EQ(circle.m_start, P(0, -15));
    EXPECT_EQ(circle.m_rotation, 0);
    CArcEdge ellipse = WholeEllipse(0, 0, 20, 10);
    ellipse.Rotate(kAngle90, P(0, 0));
    EXPECT_EQ(ellipse.m_rotation, kAngle90);

    // Scaling by 1:2 halves the radii (made positive), then the factor.
    CArcEdge scaled = WholeEllipse(4, 4, 20, 10);
    scaled.Scale({1, 2}, 3.0);
    EXPECT_EQ(scaled.m_centre, P(6, 6));
    EXPECT_EQ(scaled.m_radii, P(30, 15));

    // An uneven mapping gives an ellipse; a mirroring one turns the arc round.
    CArcEdge quarter = Circle(0, 0, 10, P(10, 0), P(0, -10));
    quarter.MapRect({F(-10), F(-10), F(10), F(10)}, {F(-20), F(-10), F(20), F(10)});
    EXPECT_EQ(quarter.m_radii, P(20, 10));
    EXPECT_EQ(quarter.m_start, P(20, 0));
    EXPECT_EQ(quarter.m_direction, kCcw);
    CArcEdge mirrored = Circle(0, 0, 10, P(10, 0), P(0, -10));
    mirrored.MapRect({F(-10), F(-10), F(10), F(10)}, {F(10), F(-10), F(-10), F(10)});
    EXPECT_EQ(mirrored.m_start, P(-10, 0));
    EXPECT_EQ(mirrored.m_end, P(0, -10));
    EXPECT_EQ(mirrored.m_direction, kCw);   // still the upper-left quarter's way round
    LongPoint m;
    EXPECT_TRUE(Near(mirrored.GetMidPoint(m), P(-10 / std::sqrt(2.0), -10 / std::sqrt(2.0))));

    // Mirror and flip turn the direction; an ellipse's turn mirrors too.
    CArcEdge e(P(0, 0), P(20, 10), P(20, 0), P(0, -10), kCcw, 0x1E0000);
    e.Flip(false, P(0, 0));
    EXPECT_EQ(e.m_direction, kCw);
    EXPECT_EQ(e.m_rotation, NormalizeFixedAngle(-0x1E0000));
    e.MirrorAboutLine(P(0, 0), P(10, 0));
    EXPECT_EQ(e.m_direction, kCcw);
    EXPECT_EQ(e.m_rotation, 0x1E0000);
    CArcEdge moved = Circle(0, 0, 10, P(10, 0), P(0, -10));
    moved.Offset(P(1, 2));
    EXPECT_EQ(moved.m_centre, P(1, 2));
    EXPECT_EQ(moved.m_end, P(1, -8));
}

TEST(ArcEdge, TheShapeOfAnEdge)
{
    const CArcEdge circular = Circle(0, 0, 10, P(10, 0), P(0, -10), kCw);
    std::unique_ptr<CVQShape> shape(circular.CreateShape());
    auto* arc = dynamic_cast<CVQArcShape*>(shape.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_kind, CVQArcShape::kRadial);
    EXPECT_EQ(arc->m_points[0], P(0, 0));
    EXPECT_EQ(arc->m_points[1], P(10, 0));
    EXPECT_EQ(arc->m_points[2], P(0, -10));
    EXPECT_EQ(arc->m_direction, kCw);

    const CArcEdge elliptic(P(5, 5), P(20, 10), P(25, 5), P(5, -5), kCcw, kAngle90);
    shape.reset(elliptic.CreateShape());
    arc = dynamic_cast<CVQArcShape*>(shape.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_kind, CVQArcShape::kElliptic);
    EXPECT_EQ(arc->m_rotation, kAngle90);
    EXPECT_EQ(arc->GetRadii(), P(20, 10));
    EXPECT_EQ(arc->m_points[3], P(5, 5) + RotateVector(P(20, 10), kAngle90));
}

TEST(ArcEdge, HitTestWithinTheSweep)
{
    CMapper mapper;
    const CArcEdge upper = Circle(50, 50, 20, P(70, 50), P(30, 50));
    EXPECT_TRUE(upper.HitTest({50, 30}, mapper));
    EXPECT_FALSE(upper.HitTest({50, 70}, mapper));   // on the circle, below
    EXPECT_FALSE(upper.HitTest({50, 40}, mapper));   // inside
}

TEST(ArcEdge, ArchiveRoundTripKeepsEveryMember)
{
    const CArcEdge arc(P(1, 2), P(30, 20), P(31, 2), P(1, -18), kCw, 0x1E0000);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&arc); });
    const QByteArray expected =
        Bytes().newClass("CArcEdge").w(1).d(DWORD(F(31))).d(DWORD(F(2))).d(DWORD(F(1))).d(DWORD(F(-18)))
            .d(DWORD(F(1))).d(DWORD(F(2))).d(DWORD(F(30))).d(DWORD(F(20))).d(2).d(0x1E0000);
    EXPECT_EQ(bytes, expected);
    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CEdge> back(ar.ReadObject<CEdge>());
        auto* b = dynamic_cast<CArcEdge*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->IsEqual(arc));
        EXPECT_EQ(b->m_direction, kCw);
        EXPECT_EQ(b->m_rotation, 0x1E0000);
    });
    EXPECT_EQ(LoadError(bytes.left(bytes.size() - 2), [](CArchive& ar) { delete ar.ReadObject<CEdge>(); }),
              CArchiveException::endOfFile);
}

TEST(ArcEdge, SolveQuadratic)
{
    double x1 = 0, x2 = 0;
    EXPECT_TRUE(SolveQuadratic(1, -3, 2, x1, x2));
    EXPECT_DOUBLE_EQ(x1, 2);
    EXPECT_DOUBLE_EQ(x2, 1);
    EXPECT_TRUE(SolveQuadratic(1, 2, 1, x1, x2));
    EXPECT_DOUBLE_EQ(x1, -1);
    EXPECT_DOUBLE_EQ(x2, -1);
    EXPECT_FALSE(SolveQuadratic(1, 0, 1, x1, x2));
}

} // namespace
