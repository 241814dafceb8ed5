// The chamfer context: where the cut points fall (at the typed lengths from
// the intersection, along each line towards its kept end), what becomes of
// the lines in each trim mode, and what it refuses.

#include "LineOpTestSupport.h"

#include "kernel/PenModel.h"
#include "tools/ChamferContext.h"

#include <cmath>

namespace {

struct Seg {
    double x1, y1, x2, y2;
};

void ExpectNear(const LongPoint& actual, double x, double y)
{
    // Within a few units of the last bit: the cut point is found by a
    // rotation in fixed-point arithmetic.
    EXPECT_NEAR(actual.x / 65536.0, x, 1e-3);
    EXPECT_NEAR(actual.y / 65536.0, y, 1e-3);
}

void ExpectLine(const CVQShape* line, const Seg& s)
{
    ASSERT_NE(line, nullptr);
    ExpectNear(line->GetShapePoint(0), s.x1, s.y1);
    ExpectNear(line->GetShapePoint(1), s.x2, s.y2);
}

class ChamferContext : public MessageCatcher {};

TEST_F(ChamferContext, TheChamferLineJoinsTheCutPointsAtTheTypedLengths)
{
    struct Row {
        const char* name;
        int mode;
        double length1, length2;
        Seg a, b;
        Seg aAfter, bAfter, chamfer;
        bool aPiece, bPiece;
    };
    const Row rows[] = {
        // A corner: both lines lose 18 at it.
        {"corner", 0, 18, 18, {0, 0, 100, 0}, {0, 0, 0, 100}, {18, 0, 100, 0}, {0, 18, 0, 100}, {18, 0, 0, 18},
         false, false},
        // Unequal lengths on a corner whose lines start at it from the far end.
        {"reversed ends", 0, 10, 25, {100, 0, 0, 0}, {0, 100, 0, 0}, {100, 0, 10, 0}, {0, 100, 0, 25},
         {10, 0, 0, 25}, false, false},
        // Lines that stop short of the corner are extended to the cut points.
        {"short", 0, 18, 18, {30, 0, 100, 0}, {0, 30, 0, 100}, {18, 0, 100, 0}, {0, 18, 0, 100}, {18, 0, 0, 18},
         false, false},
        // The kept end exactly the length away: the line shrinks to a point.
        {"exact", 0, 18, 18, {0, 0, 18, 0}, {0, 0, 0, 100}, {18, 0, 18, 0}, {0, 18, 0, 100}, {18, 0, 0, 18},
         false, false},
        // The kept end to the left: the cut point is x minus the length.
        {"leftwards", 0, 18, 18, {-100, 0, 0, 0}, {0, 0, 0, 100}, {-100, 0, -18, 0}, {0, 18, 0, 100},
         {-18, 0, 0, 18}, false, false},
        // A slanted line: the cut lies along it (a 3-4-5 triangle).
        {"slanted", 0, 50, 18, {0, 0, 60, 80}, {0, 0, 100, 0}, {30, 40, 60, 80}, {18, 0, 100, 0}, {30, 40, 18, 0},
         false, false},
        // Manual: each line is split at its cut point; the stubs remain.
        {"manual", 1, 18, 18, {0, 0, 100, 0}, {0, 0, 0, 100}, {0, 0, 18, 0}, {0, 0, 0, 18}, {18, 0, 0, 18}, true,
         true},
        // No trim: only the chamfer line is made.
        {"none", 2, 18, 18, {0, 0, 100, 0}, {0, 0, 0, 100}, {0, 0, 100, 0}, {0, 0, 0, 100}, {18, 0, 0, 18}, false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto a = MakeLine(row.a.x1, row.a.y1, row.a.x2, row.a.y2);
        auto b = MakeLine(row.b.x1, row.b.y1, row.b.x2, row.b.y2);
        PenModel pen = a->GetPenModel();
        pen.m_widthCode = 3;
        a->SetPenModel(pen);
        CChamferContext context;
        context.m_mode = row.mode;
        context.m_length1 = Fixed(row.length1 * 65536);
        context.m_length2 = Fixed(row.length2 * 65536);
        ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
        std::unique_ptr<CVQLineShape> chamfer(context.MakeChamfer());
        std::unique_ptr<CVQShape> pieceA(context.m_pPiece1);
        std::unique_ptr<CVQShape> pieceB(context.m_pPiece2);
        ASSERT_NE(chamfer, nullptr);
        EXPECT_TRUE(m_boxes.empty());
        ExpectLine(chamfer.get(), row.chamfer);
        EXPECT_EQ(chamfer->GetPenModel().m_widthCode, 3);
        ExpectLine(a.get(), row.aAfter);
        ExpectLine(b.get(), row.bAfter);
        EXPECT_EQ(pieceA != nullptr, row.aPiece);
        EXPECT_EQ(pieceB != nullptr, row.bPiece);
        // The cut points lie at the typed lengths from the intersection.
        const LongPoint X = context.m_ptIntersection;
        EXPECT_NEAR(VectorLength(chamfer->GetShapePoint(0) - X) / 65536.0, row.length1, 1e-3);
        EXPECT_NEAR(VectorLength(chamfer->GetShapePoint(1) - X) / 65536.0, row.length2, 1e-3);
    }
}

TEST_F(ChamferContext, ALengthPastTheKeptEndOrNotAboveZeroIsRefusedWithNothingChanged)
{
    struct Row {
        const char* name;
        double length1, length2;
    };
    const Row rows[] = {
        {"too long", 18, 18},   // line 1 reaches only 10 from the corner
        {"zero", 0, 5},
        {"negative", -5, 5},
        {"second negative", 5, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_boxes.clear();
        auto a = MakeLine(0, 0, 10, 0);
        auto b = MakeLine(0, 0, 0, 100);
        CChamferContext context;
        context.m_length1 = Fixed(row.length1 * 65536);
        context.m_length2 = Fixed(row.length2 * 65536);
        ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
        EXPECT_EQ(context.MakeChamfer(), nullptr);
        EXPECT_EQ(context.m_pPiece1, nullptr);
        EXPECT_EQ(context.m_pPiece2, nullptr);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0], QStringLiteral("Cannot make chamfer. Chamfer length may be too long."));
        ExpectLine(a.get(), {0, 0, 10, 0});
        ExpectLine(b.get(), {0, 0, 0, 100});
    }
}

TEST_F(ChamferContext, PreparingKeepsTheFartherEndAndRefusesWhatIsNotTwoLines)
{
    auto a = MakeLine(40, 0, 100, 0);
    auto b = MakeLine(0, 70, 0, 10);
    CChamferContext context;
    // The intersection may lie beyond both lines.
    ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
    EXPECT_EQ(context.m_ptKeep1, P(100, 0));
    EXPECT_EQ(context.m_ptKeep2, P(0, 70));
    auto parallel = MakeLine(0, 10, 100, 10);
    EXPECT_FALSE(CChamferContext().PrepareFromSelection({a.get(), parallel.get()}));
    EXPECT_FALSE(CChamferContext().PrepareFromSelection({a.get()}));
}

TEST(ChamferPointAlong, FindsThePointTowardsTheOtherAtTheLength)
{
    struct Row {
        LongPoint from, towards;
        double length;
        double x, y;
    };
    const Row rows[] = {
        {P(10, 10), P(50, 10), 5, 15, 10},
        {P(10, 10), P(-50, 10), 5, 5, 10},
        {P(10, 10), P(10, 50), 5, 10, 15},
        {P(10, 10), P(10, -50), 5, 10, 5},
        {P(0, 0), P(-30, 40), 25, -15, 20},
        {P(0, 0), P(30, -40), 10, 6, -8},
    };
    for (const Row& row : rows) {
        LongPoint out;
        CChamferContext::PointAlong(Fixed(row.length * 65536), row.from, row.towards, out);
        ExpectNear(out, row.x, row.y);
    }
}

}  // namespace
