// The trim context: which two lines it takes, how Trim cuts them at their
// intersection in automatic and manual mode, the shared line-cutting step,
// and the extending of selected lines onto a boundary.

#include "LineOpTestSupport.h"

#include "model/VQParallelLine.h"
#include "tools/TrimContext.h"

namespace {

struct Seg {
    double x1, y1, x2, y2;
};

void ExpectLine(const CVQShape* line, const Seg& s)
{
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Units(line->GetShapePoint(0)), Units(P(s.x1, s.y1)));
    EXPECT_EQ(Units(line->GetShapePoint(1)), Units(P(s.x2, s.y2)));
    // The extents follow the new ends.
    const LongRect e = line->GetExtents();
    EXPECT_LE(e.left, std::min(P(s.x1, 0).x, P(s.x2, 0).x));
    EXPECT_GE(e.right, std::max(P(s.x1, 0).x, P(s.x2, 0).x));
}

TEST(TrimContext, TrimCutsBothLinesAtTheirIntersection)
{
    struct Row {
        const char* name;
        int mode;
        Seg a, b;
        Seg aAfter, bAfter;
        bool aPiece, bPiece;
        Seg aPieceLine, bPieceLine;
    };
    const Row rows[] = {
        // An X loses its shorter arms: each line keeps its farther end.
        {"cross", 0, {0, 50, 100, 50}, {30, 0, 30, 80}, {30, 50, 100, 50}, {30, 0, 30, 50}, false, false, {}, {}},
        // A T: only the bar is cut; the stem ends on it already.
        {"tee", 0, {0, 50, 100, 50}, {30, 50, 30, 100}, {30, 50, 100, 50}, {30, 50, 30, 100}, false, false, {}, {}},
        // A stem that stops short of the bar is extended onto it.
        {"short stem", 0, {0, 50, 100, 50}, {30, 60, 30, 100}, {30, 50, 100, 50}, {30, 50, 30, 100}, false, false,
         {}, {}},
        // Crossed exactly at the middle: both halves stay, as two lines.
        {"middle", 0, {0, 50, 100, 50}, {50, 0, 50, 80}, {0, 50, 50, 50}, {50, 0, 50, 50}, true, false,
         {50, 50, 100, 50}, {}},
        // Manual: each line crossed in its interior is split there.
        {"manual", 1, {0, 50, 100, 50}, {30, 0, 30, 80}, {0, 50, 30, 50}, {30, 0, 30, 50}, true, true,
         {30, 50, 100, 50}, {30, 50, 30, 80}},
        // Manual: a line touching the intersection at an end stays whole.
        {"manual tee", 1, {0, 50, 100, 50}, {30, 50, 30, 100}, {0, 50, 30, 50}, {30, 50, 30, 100}, true, false,
         {30, 50, 100, 50}, {}},
        // Meeting exactly at an end of each: nothing changes.
        {"corner", 0, {0, 50, 100, 50}, {100, 50, 100, 0}, {0, 50, 100, 50}, {100, 50, 100, 0}, false, false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto a = MakeLine(row.a.x1, row.a.y1, row.a.x2, row.a.y2);
        auto b = MakeLine(row.b.x1, row.b.y1, row.b.x2, row.b.y2);
        CTrimContext context;
        context.m_mode = row.mode;
        ASSERT_TRUE(context.PrepareFromSelection({a.get(), b.get()}));
        context.TrimBoth();
        std::unique_ptr<CVQShape> pieceA(context.m_pPiece1);
        std::unique_ptr<CVQShape> pieceB(context.m_pPiece2);
        ExpectLine(a.get(), row.aAfter);
        ExpectLine(b.get(), row.bAfter);
        EXPECT_EQ(pieceA != nullptr, row.aPiece);
        EXPECT_EQ(pieceB != nullptr, row.bPiece);
        if (pieceA && row.aPiece) {
            ExpectLine(pieceA.get(), row.aPieceLine);
            EXPECT_EQ(pieceA->GetRuntimeClass(), RUNTIME_CLASS(CVQLineShape));
        }
        if (pieceB && row.bPiece)
            ExpectLine(pieceB.get(), row.bPieceLine);
    }
}

TEST(TrimContext, TrimRefusesWhatIsNotTwoReachingPlainLines)
{
    auto bar = MakeLine(0, 50, 100, 50);
    auto far = MakeLine(200, 0, 200, 10);        // meets the bar's line far beyond both
    auto parallel = MakeLine(0, 60, 100, 60);
    auto crossing = MakeLine(30, 0, 30, 80);
    auto locked = MakeLine(30, 0, 30, 80);
    locked->m_locked = 1;
    const ParallelAttr attr(0);
    CVQParallelLine band(P(30, 0), P(30, 80), attr);
    band.UpdateExtents();
    struct Row {
        const char* name;
        std::vector<CVQShape*> selection;
    };
    const Row rows[] = {
        {"not reaching", {bar.get(), far.get()}},
        {"parallel", {bar.get(), parallel.get()}},
        {"locked", {bar.get(), locked.get()}},
        {"parallel line object", {bar.get(), &band}},
        {"one", {bar.get()}},
        {"three", {bar.get(), crossing.get(), far.get()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTrimContext context;
        EXPECT_FALSE(context.PrepareFromSelection(row.selection));
    }
    // A refused pair of lines is not taken.
    CTrimContext refused;
    LongPoint a0, a1, b0, b1;
    EXPECT_FALSE(refused.SetupLines({bar.get(), parallel.get()}, a0, a1, b0, b1));
    EXPECT_EQ(refused.m_pLine1, nullptr);
    CTrimContext context;
    ASSERT_TRUE(context.PrepareFromSelection({bar.get(), crossing.get()}));
    EXPECT_EQ(context.m_pLine1, bar.get());
    EXPECT_EQ(context.m_pLine2, crossing.get());
    EXPECT_EQ(context.m_ptIntersection, P(30, 50));
}

TEST(TrimContext, TrimLineMovesTheEndTheRuleChoosesOrExtends)
{
    struct Row {
        const char* name;
        int mode;
        int rule;
        bool extend;
        LongPoint ref;
        LongPoint cut;
        Seg after;
        bool piece;
    };
    // The line runs from (0, 0) to (100, 0).
    const Row rows[] = {
        // Fillet: the end on the reference's side of the cut moves to it.
        {"fillet near start", 0, CTrimContext::kRuleFillet, true, P(0, 0), P(20, 15), {20, 0, 100, 0}, false},
        {"fillet ref beyond end", 0, CTrimContext::kRuleFillet, true, P(100, 0), P(20, 15), {0, 0, 20, 0}, false},
        // Chamfer: the end nearer the reference moves.
        {"chamfer", 0, CTrimContext::kRuleChamfer, true, P(90, 0), P(70, 0), {0, 0, 70, 0}, false},
        // A cut beyond the line with extend set stretches the nearer end.
        {"extend", 0, CTrimContext::kRuleChamfer, true, P(0, 0), P(130, 5), {0, 0, 130, 0}, false},
        {"extend start", 2, CTrimContext::kRuleChamfer, true, P(0, 0), P(-10, 0), {-10, 0, 100, 0}, false},
        // Without extend a cut beyond the line moves an end like any other.
        {"no extend", 0, CTrimContext::kRuleTrim, false, P(0, 0), P(130, 0), {0, 0, 130, 0}, false},
        {"none", 2, CTrimContext::kRuleChamfer, true, P(0, 0), P(40, 0), {0, 0, 100, 0}, false},
        {"manual", 1, CTrimContext::kRuleChamfer, true, P(0, 0), P(40, 0), {0, 0, 40, 0}, true},
        {"manual at end", 1, CTrimContext::kRuleChamfer, true, P(0, 0), P(100, 0), {0, 0, 100, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto line = MakeLine(0, 0, 100, 0);
        CTrimContext context;
        context.m_mode = row.mode;
        std::unique_ptr<CVQShape> piece(context.TrimLine(row.ref, row.cut, line.get(), row.extend, row.rule));
        ExpectLine(line.get(), row.after);
        EXPECT_EQ(piece != nullptr, row.piece);
        if (piece)
            ExpectLine(piece.get(), Seg{row.after.x2, row.after.y2, 100, 0});
    }
}

TEST(TrimContext, ExtendMovesTheNearerEndOfLinesThatFallShort)
{
    // The boundary: the vertical line x = 200.
    auto shortLine = MakeLine(100, 100, 140, 100);     // end 1 is nearer
    auto reversed = MakeLine(150, 40, 10, 40);         // end 0 is nearer
    auto reaching = MakeLine(180, 10, 220, 10);        // already crosses it
    auto parallel = MakeLine(150, 0, 150, 90);         // never meets it
    auto locked = MakeLine(100, 70, 140, 70);
    locked->m_locked = 1;
    const ParallelAttr attr(0);
    CVQParallelLine band(P(100, 80), P(140, 80), attr);
    band.UpdateExtents();
    const std::vector<CVQShape*> selection{shortLine.get(), reversed.get(), reaching.get(), parallel.get(),
                                           locked.get(), &band};
    const std::vector<CVQShape*> changed = CTrimContext::ExtendLinesTo(selection, P(200, 0), P(200, 50));
    EXPECT_EQ(changed, (std::vector<CVQShape*>{shortLine.get(), reversed.get()}));
    ExpectLine(shortLine.get(), {100, 100, 200, 100});
    ExpectLine(reversed.get(), {200, 40, 10, 40});
    ExpectLine(reaching.get(), {180, 10, 220, 10});
    ExpectLine(parallel.get(), {150, 0, 150, 90});
    ExpectLine(locked.get(), {100, 70, 140, 70});
    ExpectLine(&band, {100, 80, 140, 80});
    // A boundary of no length extends nothing.
    EXPECT_TRUE(CTrimContext::ExtendLinesTo(selection, P(5, 5), P(5, 5)).empty());
}

}  // namespace
