// The fillet context: the candidate arcs in the corners two lines form,
// each tangent to both lines at the radius, the pick among several, what
// becomes of the lines, and the corners it cannot round.

#include "LineOpTestSupport.h"

#include "model/VQArcShape.h"
#include "tools/FilletContext.h"

#include <cmath>

namespace {

constexpr double kTolerance = 1e-3;

struct Seg {
    double x1, y1, x2, y2;
};

// The distance of a point from the infinite line through a and b, in units.
double DistanceToLine(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    const double ax = a.x / 65536.0, ay = a.y / 65536.0;
    const double dx = b.x / 65536.0 - ax, dy = b.y / 65536.0 - ay;
    return std::fabs((p.x / 65536.0 - ax) * dy - (p.y / 65536.0 - ay) * dx) / std::hypot(dx, dy);
}

// The arc is tangent to both lines at the radius: its centre lies the
// radius from each line, its ends are the feet of the centre on the lines.
void ExpectTangent(const CVQArcShape& arc, const Seg& a, const Seg& b, double radius)
{
    const LongPoint c = arc.GetShapePoint(0);
    const LongPoint a0 = P(a.x1, a.y1), a1 = P(a.x2, a.y2), b0 = P(b.x1, b.y1), b1 = P(b.x2, b.y2);
    EXPECT_NEAR(DistanceToLine(c, a0, a1), radius, kTolerance);
    EXPECT_NEAR(DistanceToLine(c, b0, b1), radius, kTolerance);
    EXPECT_NEAR(DistanceToLine(arc.GetShapePoint(1), a0, a1), 0, kTolerance);
    EXPECT_NEAR(DistanceToLine(arc.GetShapePoint(2), b0, b1), 0, kTolerance);
    EXPECT_NEAR(VectorLength(arc.GetShapePoint(1) - c) / 65536.0, radius, kTolerance);
    EXPECT_NEAR(VectorLength(arc.GetShapePoint(2) - c) / 65536.0, radius, kTolerance);
    EXPECT_EQ(arc.m_kind, CVQArcShape::kRadial);
}

void ExpectLine(const CVQShape* line, const Seg& s)
{
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->GetShapePoint(0).x / 65536.0, s.x1, kTolerance);
    EXPECT_NEAR(line->GetShapePoint(0).y / 65536.0, s.y1, kTolerance);
    EXPECT_NEAR(line->GetShapePoint(1).x / 65536.0, s.x2, kTolerance);
    EXPECT_NEAR(line->GetShapePoint(1).y / 65536.0, s.y2, kTolerance);
}

TEST(FilletContext, ACornerTakesOneArcTangentToBothLinesAndTheLinesMeetItsEnds)
{
    struct Row {
        const char* name;
        int mode;
        double radius;
        Seg a, b;
        double cx, cy;
        Seg aAfter, bAfter;
        bool pieces;
    };
    const Row rows[] = {
        {"corner", 0, 18, {0, 0, 100, 0}, {0, 0, 0, 100}, 18, 18, {18, 0, 100, 0}, {0, 18, 0, 100}, false},
        // Lines that stop short of the corner are extended to the arc.
        {"short", 0, 18, {30, 0, 100, 0}, {0, 30, 0, 100}, 18, 18, {18, 0, 100, 0}, {0, 18, 0, 100}, false},
        {"radius 40", 0, 40, {0, 0, 100, 0}, {0, 100, 0, 0}, 40, 40, {40, 0, 100, 0}, {0, 100, 0, 40}, false},
        // A slanted corner: a 60-degree wedge opening to the right.
        {"wedge", 0, 10, {0, 0, 100, 0}, {0, 0, 50, -86.6025}, 17.3205, -10, {17.3205, 0, 100, 0},
         {8.6603, -15, 50, -86.6025}, false},
        {"no trim", 2, 18, {0, 0, 100, 0}, {0, 0, 0, 100}, 18, 18, {0, 0, 100, 0}, {0, 0, 0, 100}, false},
        {"manual", 1, 18, {0, 0, 100, 0}, {0, 0, 0, 100}, 18, 18, {0, 0, 18, 0}, {0, 0, 0, 18}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto a = MakeLine(row.a.x1, row.a.y1, row.a.x2, row.a.y2);
        auto b = MakeLine(row.b.x1, row.b.y1, row.b.x2, row.b.y2);
        // The arc is drawn with the first line's pen, not the second's.
        PenModel penA = a->GetPenModel();
        penA.m_kind = kPaintColor;
        penA.m_value = 0x00112233;
        penA.m_widthCode = 3;
        a->SetPenModel(penA);
        PenModel penB = penA;
        penB.m_value = 0x00445566;
        penB.m_widthCode = 5;
        b->SetPenModel(penB);
        CFilletContext context;
        context.m_mode = row.mode;
        context.m_radius = Fixed(row.radius * 65536);
        ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
        const int n = context.BuildCandidates();
        ASSERT_GT(n, 0);
        EXPECT_FALSE(context.m_bChoosing);
        const CVQArcShape* candidate = context.Candidate(n - 1);
        ASSERT_NE(candidate, nullptr);
        ExpectTangent(*candidate, row.a, row.b, row.radius);
        EXPECT_NEAR(candidate->GetShapePoint(0).x / 65536.0, row.cx, kTolerance);
        EXPECT_NEAR(candidate->GetShapePoint(0).y / 65536.0, row.cy, kTolerance);
        std::unique_ptr<CVQArcShape> arc(context.ApplyCandidate(n - 1));
        std::unique_ptr<CVQShape> pieceA(context.m_pPiece1);
        std::unique_ptr<CVQShape> pieceB(context.m_pPiece2);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->GetPenModel(), a->GetPenModel());
        for (const CVQArcShape* left : {context.Candidate(0), context.Candidate(1), context.Candidate(2),
                                        context.Candidate(3)})
            EXPECT_EQ(left, nullptr);
        ExpectLine(a.get(), row.aAfter);
        ExpectLine(b.get(), row.bAfter);
        EXPECT_EQ(pieceA != nullptr, row.pieces);
        EXPECT_EQ(pieceB != nullptr, row.pieces);
    }
}

TEST(FilletContext, CrossingLinesOfferFourCornersAndAClickPicksOne)
{
    auto a = MakeLine(-100, 0, 100, 0);
    auto b = MakeLine(0, -100, 0, 100);
    CFilletContext context;
    ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
    EXPECT_EQ(context.BuildCandidates(), -1);
    EXPECT_TRUE(context.m_bChoosing);
    // While the pick waits, a new preparation is refused.
    EXPECT_FALSE(context.PrepareFromSelection({a.get(), b.get()}));
    struct Corner {
        double x, y;
    };
    const Corner corners[] = {{-50, -50}, {-50, 50}, {50, -50}, {50, 50}};
    std::vector<int> picked;
    for (const Corner& corner : corners) {
        const int slot = context.FindCandidateAt(P(corner.x, corner.y));
        ASSERT_GE(slot, 0);
        const LongPoint c = context.Candidate(slot)->GetShapePoint(0);
        // The chosen arc lies in the clicked corner.
        EXPECT_EQ(c.x > 0, corner.x > 0);
        EXPECT_EQ(c.y > 0, corner.y > 0);
        ExpectTangent(*context.Candidate(slot), {-100, 0, 100, 0}, {0, -100, 0, 100}, 18);
        picked.push_back(slot);
    }
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (std::vector<int>{0, 1, 2, 3}));
    // A click exactly on a line is in no corner.
    EXPECT_EQ(context.FindCandidateAt(P(40, 0)), -1);
    EXPECT_EQ(context.FindCandidateAt(P(0, -40)), -1);

    const int chosen = context.FindCandidateAt(P(50, 50));
    std::unique_ptr<CVQArcShape> arc(context.ApplyCandidate(chosen));
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(context.m_bChoosing);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(context.Candidate(slot), nullptr);
    // Each line keeps its arm in the chosen corner, ending at the arc.
    ExpectLine(a.get(), {18, 0, 100, 0});
    ExpectLine(b.get(), {0, 18, 0, 100});
}

TEST(FilletContext, TheLargerArcRunsTheOtherWayRoundBetweenTheSameEnds)
{
    for (const bool smaller : {true, false}) {
        SCOPED_TRACE(smaller);
        auto a = MakeLine(0, 0, 100, 0);
        auto b = MakeLine(0, 0, 0, 100);
        CFilletContext context;
        context.m_bSmallerArc = smaller ? 1 : 0;
        ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
        const int n = context.BuildCandidates();
        ASSERT_GT(n, 0);
        const CVQArcShape* arc = context.Candidate(n - 1);
        // From (18, 0) to (0, 18) about (18, 18): the short way round passes
        // nearest the corner, the long way farthest from it.
        EXPECT_NEAR(arc->GetShapePoint(1).x / 65536.0, 18, kTolerance);
        EXPECT_NEAR(arc->GetShapePoint(1).y / 65536.0, 0, kTolerance);
        EXPECT_NEAR(arc->GetShapePoint(2).x / 65536.0, 0, kTolerance);
        EXPECT_NEAR(arc->GetShapePoint(2).y / 65536.0, 18, kTolerance);
        const LongPoint middle = arc->GetHandle(arc->GetNumHandles() - 1);
        const double m = 18 - 18 / std::sqrt(2.0);
        const double expected = smaller ? m : 36 - m;
        EXPECT_NEAR(middle.x / 65536.0, expected, 0.01);
        EXPECT_NEAR(middle.y / 65536.0, expected, 0.01);
    }
}

TEST(FilletContext, NearlyParallelLinesAndHugeRadiiGiveNoCentre)
{
    // Directions equal to the last bit of an angle: no corner to round.
    CFilletContext context;
    LongPoint c, t1, t2;
    const LongPoint tiny{0, 6};
    EXPECT_FALSE(context.FindFilletCentre(P(1000, 0), P(0, 0), P(10000, 0) + tiny, P(-10000, 0) - tiny, c, t1, t2));
    // A radius whose centre would leave the coordinate range.
    context.m_radius = Fixed(10000 * 65536);
    EXPECT_FALSE(context.FindFilletCentre(P(100, 0), P(0, 0), P(100, 10), P(0, 0), c, t1, t2));
    auto a = MakeLine(0, 0, 100, 0);
    auto b = MakeLine(0, 0, 100, 10);
    ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
    EXPECT_EQ(context.BuildCandidates(), 0);
    // Crossing lines whose directions differ by a bit: the two corners
    // between the nearly equal directions have no arc; the others have.
    auto c1 = MakeLine(-1000, 0, 1000, 0);
    CVQLineShape c2(P(-10000, 0) - tiny, P(10000, 0) + tiny, 0);
    c2.UpdateExtents();
    CFilletContext crossing;
    ASSERT_TRUE(crossing.PrepareFromSelection({c1.get(), &c2}));
    EXPECT_EQ(crossing.BuildCandidates(), -1);
    EXPECT_EQ(crossing.Candidate(0), nullptr);
    EXPECT_EQ(crossing.Candidate(3), nullptr);
    EXPECT_NE(crossing.Candidate(1), nullptr);
    EXPECT_NE(crossing.Candidate(2), nullptr);
}

}  // namespace
