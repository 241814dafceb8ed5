// Bézier curves: segments and edges, anchor insertion (at the click, or at
// the middle without changing the curve) and deletion, handle search with
// controls first, the area, decomposition, the archive's point count rule
// and a picture with the handle bars.

#include "kernel/KernelPrinters.h"
#include "model/BezierEdge.h"
#include "model/TestShapes.h"
#include "model/VQBezierShape.h"
#include "platform/KeyState.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds the curve point by point and refreshes the extents last, once the points and the closed
// flag are final. The count isn't checked here, which the archive test uses to make curves with
// counts that break the 3n + 1 rule.
std::unique_ptr<CVQBezierShape> Curve(std::vector<LongPoint> points, bool closed = false)
{
    auto curve = std::make_unique<CVQBezierShape>(int(points.size()));
    for (int i = 0; i < int(points.size()); ++i)
        curve->SetShapePoint(i, points[size_t(i)]);
    curve->SetClosed(closed);
    curve->UpdateExtents();
    return curve;
}

// Ten points, three segments, named by their index.
std::vector<LongPoint> Numbered(int count)
{
    // Point i lies at x = 10i; anchors (multiples of 3) at y = 0, controls at y = 20. Point 4 is
    // (40, 20). No two points coincide, so a comparison shows which ones survived an edit.
    std::vector<LongPoint> p;
    for (int i = 0; i < count; ++i)
        p.push_back(P(10 * i, i % 3 == 0 ? 0 : 20));
    return p;
}

// Evaluates one cubic segment with the Bernstein weights, in Fixed units rounded to the nearest. s
// must point to four consecutive points: anchor, two controls, anchor. At t = 0.5 the weights are
// 1/8, 3/8, 3/8, 1/8.
LongPoint At(const LongPoint* s, double t)
{
    const double u = 1 - t;
    auto v = [&](Fixed a, Fixed b, Fixed c, Fixed d) {
        return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    };
    return {Fixed(std::lround(v(s[0].x, s[1].x, s[2].x, s[3].x))), Fixed(std::lround(v(s[0].y, s[1].y, s[2].y, s[3].y)))};
}

// The key state is shared by the whole process and Shift changes how an anchor is inserted, so it
// is reset on both sides of a test; a key left down would alter the next one.
class BezierShape : public ::testing::Test {
protected:
    void SetUp() override { KeyState().Reset(); }
    void TearDown() override { KeyState().Reset(); }
    CMapper mapper;
};

TEST_F(BezierShape, SegmentsAndEdges)
{
    // n segments need 3n + 1 points, since neighbours share an anchor. Four points are the
    // smallest curve, so no vertex may go.
    auto one = Curve(Numbered(4));
    EXPECT_EQ(one->GetNumEdges(), 1);
    EXPECT_FALSE(one->CanDeleteVertex());
    EXPECT_EQ(one->GetNumHandles(), 4);
    auto three = Curve(Numbered(10));
    EXPECT_EQ(three->GetNumEdges(), 3);
    EXPECT_TRUE(three->CanDeleteVertex());
    // Edge k takes points 3k to 3k + 3, here 3 to 6. With three edges the last index is 2, so
    // asking for edge 3 gives null.
    auto edge = three->CreateEdge(1);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsEqual(CBezierEdge(P(30, 0), P(40, 20), P(50, 20), P(60, 0))));
    EXPECT_EQ(three->CreateEdge(3), nullptr);
    EXPECT_TRUE(three->HasArea());
    EXPECT_FALSE(three->CanSmooth());
}

TEST_F(BezierShape, ShiftInsertionHalvesTheSegmentWithoutChangingTheCurve)
{
    const std::vector<LongPoint> pts = {P(0, 100), P(0, 40), P(100, 40), P(100, 100)};
    auto curve = Curve(pts);
    // Shift selects the insertion at the middle of the segment; without it the anchor goes to the
    // click.
    KeyState().SetDown(VK_SHIFT, true);
    const LongPoint onCurve = At(pts.data(), 0.5);   // (50, 55)
    // The result is the index of the new anchor. One insertion adds three points, an anchor and
    // two controls, so 4 become 7.
    ASSERT_EQ(curve->FindVertexInsertion({50, 55}, mapper), 3);
    ASSERT_EQ(curve->GetNumPoints(), 7);
    const auto& p = curve->Points();
    EXPECT_EQ(p[3], onCurve);
    // Halving the segment by midpoints: the outer controls move halfway to their anchors, (0, 100)
    // and (0, 40) giving (0, 70).
    EXPECT_EQ(p[1], P(0, 70));
    EXPECT_EQ(p[5], P(100, 70));
    EXPECT_EQ(p[0], pts[0]);
    EXPECT_EQ(p[6], pts[3]);
    // The two halves trace the old curve.
    for (double t : {0.1, 0.3, 0.45}) {
        // Parameter t on the old curve is 2t on the first new segment, points 0 to 3: t = 0.3 is
        // compared at 0.6. Rounding of the stored points allows two Fixed units.
        const LongPoint a = At(p.data(), t * 2);
        const LongPoint b = At(pts.data(), t);
        EXPECT_NEAR(a.x, b.x, 2);
        EXPECT_NEAR(a.y, b.y, 2);
    }
}

TEST_F(BezierShape, PlainInsertionPutsTheAnchorAtTheClickAndKeepsTheOldControls)
{
    const std::vector<LongPoint> pts = {P(0, 100), P(30, 100), P(70, 100), P(100, 100), P(130, 100), P(170, 100),
                                        P(200, 100)};
    auto curve = Curve(pts);
    // Shift is up. The click is one pixel off the second segment, anchors 3 and 6, so the new
    // anchor takes index 6 and the old end moves to 9.
    EXPECT_EQ(curve->FindVertexInsertion({150, 101}, mapper), 6);
    ASSERT_EQ(curve->GetNumPoints(), 10);
    const auto& p = curve->Points();
    EXPECT_EQ(p[6], P(150, 101));
    EXPECT_EQ(p[4], P(130, 100));   // the old controls stay
    EXPECT_EQ(p[8], P(170, 100));
    // Only the two controls beside the new anchor are computed, from the click and the
    // neighbouring anchors.
    const SmoothControlPoints c = SmoothVertexControlPoints(P(100, 100), P(150, 101), P(200, 100));
    EXPECT_EQ(p[5], c.towardPrevious);
    EXPECT_EQ(p[7], c.towardNext);
    EXPECT_EQ(p[9], P(200, 100));
    // Fifty pixels from the curve nothing is hit: the result is -1 and the points stay as they
    // were.
    EXPECT_EQ(curve->FindVertexInsertion({150, 150}, mapper), -1);
    EXPECT_EQ(curve->GetNumPoints(), 10);
}

TEST_F(BezierShape, DeletionTable)
{
    struct Case {
        const char* name;
        int count;
        int index;
        std::vector<int> kept;
    };
    // Each deletion removes three points, keeping the 3n + 1 rule. An inner anchor goes with the
    // controls on both sides (3 takes 2 and 4), an end anchor with the two points next to it.
    // Controls and indices past the end change nothing.
    const Case cases[] = {
        {"middle of two segments", 7, 3, {0, 1, 5, 6}},
        {"first of three", 10, 0, {3, 4, 5, 6, 7, 8, 9}},
        {"last of three", 10, 9, {0, 1, 2, 3, 4, 5, 6}},
        {"inner of three", 10, 6, {0, 1, 2, 3, 4, 8, 9}},
        {"a control", 10, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"past the end", 10, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LongPoint> pts = Numbered(c.count);
        // Closed and filled from the start, so that the loss of both shows when 7 points shrink to
        // 4.
        auto curve = Curve(pts, true);
        curve->SetFillModel(ColorFill(RGB(0, 0, 255)));
        // Still null afterwards: the curve is edited in place and not replaced by another shape.
        CVQShape* replacement = nullptr;
        curve->DeleteVertex(c.index, replacement);
        EXPECT_EQ(replacement, nullptr);
        std::vector<LongPoint> expected;
        for (int i : c.kept)
            expected.push_back(pts[size_t(i)]);
        EXPECT_EQ(curve->Points(), expected);
        // One segment left: open and unfilled.
        EXPECT_EQ(curve->IsClosed(), expected.size() > 4);
        EXPECT_EQ(curve->IsFilled(), expected.size() > 4);
    }
}

TEST_F(BezierShape, ControlsArePickedBeforeAnchors)
{
    // Control 1 lies on anchor 0; control 2 a pixel beside anchor 3.
    auto curve = Curve({P(50, 50), P(50, 50), P(99, 50), P(100, 50)});
    EXPECT_EQ(curve->FindHandleAt({50, 50}, mapper), 1);
    // The pointer is one pixel from the anchor and two from the control, yet the control wins:
    // order counts, not distance.
    EXPECT_EQ(curve->FindHandleAt({101, 50}, mapper), 2);
    EXPECT_EQ(curve->FindHandleAt({104, 50}, mapper), 3);   // beyond the control's box, in the anchor's
    EXPECT_EQ(curve->FindHandleAt({75, 80}, mapper), -1);
}

TEST_F(BezierShape, AreaClosesAnOpenCurveWithItsChord)
{
    const ScalePair unit{1, 1};
    // A cap over the chord (0, 0)-(10, 0): 3/5 of the control box.
    auto cap = Curve({P(0, 0), P(0, 10), P(10, 10), P(10, 0)});
    // Here y = 30t(1 - t) and dx = 60t(1 - t)dt; the integral of 1800t²(1 - t)² from 0 to 1 is
    // 1800 / 30 = 60.
    EXPECT_NEAR(double(cap->GetArea(unit)), 60.0, 1e-3);
    // Two caps back to back, the second returning to the start: closed, no chord.
    auto lens = Curve({P(0, 0), P(0, 10), P(10, 10), P(10, 0), P(10, -10), P(0, -10), P(0, 0)}, true);
    EXPECT_NEAR(double(lens->GetArea(unit)), 120.0, 1e-3);
    lens->SetClosed(false);
    EXPECT_NEAR(double(lens->GetArea(unit)), 120.0, 1e-3);   // the chord has no length
    // Straight controls: the polygon of the anchors.
    auto straight = Curve({P(0, 0), P(0, 0), P(10, 0), P(10, 0), P(10, 0), P(10, 10), P(10, 10)});
    // With the controls on the anchors the segments are straight, and the chord completes the
    // triangle (0, 0), (10, 0), (10, 10).
    EXPECT_NEAR(double(straight->GetArea(unit)), 50.0, 1e-6);
}

TEST_F(BezierShape, DecomposeGivesOneCurvePerSegment)
{
    auto curve = Curve(Numbered(10));
    // Set before decomposing, so that the pieces can be seen to take over the pen.
    curve->m_pen.m_widthCode = 7;
    std::vector<CVQShape*> parts;
    ASSERT_TRUE(curve->CanDecompose());
    curve->Decompose(parts);
    ASSERT_EQ(parts.size(), 3u);
    for (size_t j = 0; j < parts.size(); ++j) {
        auto* piece = dynamic_cast<CVQBezierShape*>(parts[j]);
        ASSERT_NE(piece, nullptr);
        // Piece j runs from point 3j to 3j + 3, so the anchor where two pieces meet is in both.
        EXPECT_EQ(piece->GetShapePoint(0), curve->GetShapePoint(int(3 * j)));
        EXPECT_EQ(piece->GetShapePoint(3), curve->GetShapePoint(int(3 * j + 3)));
        EXPECT_EQ(piece->m_pen.m_widthCode, 7);
        // The pieces are separate objects handed over as raw pointers; the receiver must delete
        // them.
        delete parts[j];
    }
}

TEST_F(BezierShape, ArchiveKeepsTheClassAndRefusesCountsOutOfStep)
{
    auto curve = Curve(Numbered(7), true);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(curve.get()); });
    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
        auto* b = dynamic_cast<CVQBezierShape*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Points(), curve->Points());
        EXPECT_EQ(b->GetKind(), CVQPolygonShape::kBezier);
        EXPECT_TRUE(b->IsClosed());
    });
    // None of these counts is 3n + 1 with at least one segment. They can be stored; it is reading
    // that refuses them.
    for (int count : {0, 2, 5, 6}) {
        auto bad = Curve(Numbered(count));
        const QByteArray badBytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(bad.get()); });
        EXPECT_EQ(LoadError(badBytes, [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }),
                  CArchiveException::badIndex)
            << count;
    }
}

TEST_F(BezierShape, PictureWithHandleBars)
{
    Canvas canvas{200, 200};
    auto curve = Curve({P(20, 150), P(20, 40), P(90, 40), P(100, 100), P(110, 160), P(180, 160), P(180, 50)});
    curve->m_pen = ColorPen(RGB(0, 0, 0));
    {
        CDrawContext ctx(canvas.dc.get(), &mapper, &canvas.doc.Tables());
        curve->Draw(ctx);
    }
    // Copied before the handles are drawn, so that the curve's own pixels can be checked apart
    // from theirs.
    QImage plain = canvas.image;
    {
        CDrawContext ctx(canvas.dc.get(), &mapper, &canvas.doc.Tables());
        ctx.SetPenModel(ColorPen(RGB(0, 0, 0)));
        curve->DrawHandles(ctx);
    }
    SavePicture(canvas.image, "bezier-handle-bars");
    // The curve passes through its anchors, not through its controls.
    EXPECT_NE(plain.pixel(100, 100), kWhitePixel);
    EXPECT_EQ(plain.pixel(20, 40), kWhitePixel);
    // The bars join each anchor to its controls.
    EXPECT_NE(canvas.At(20, 95), kWhitePixel);     // P(0)-P(1)
    // The midpoint of the bar from (100, 100) to (110, 160).
    EXPECT_NE(canvas.At(105, 130), kWhitePixel);   // P(3)-P(4)
    EXPECT_NE(canvas.At(95, 70), kWhitePixel);     // P(2)-P(3)
    EXPECT_EQ(canvas.At(55, 95), kWhitePixel);     // no bar from P(1) to P(2)
    // A handle box at every point.
    EXPECT_NE(canvas.At(180, 160), kWhitePixel);
    // The outline hit test follows the drawn curve too: an anchor on it is hit, a control off it
    // is not.
    EXPECT_TRUE(curve->HitTestOutline({100, 100}, mapper));
    EXPECT_FALSE(curve->HitTestOutline({20, 40}, mapper));

    // A control on its anchor shows one handle: a second inverted box there
    // would have erased the first.
    Canvas single{60, 60};
    auto onAnchor = Curve({P(30, 30), P(30, 30), P(50, 10), P(50, 50)});
    CDrawContext ctx(single.dc.get(), &mapper, &single.doc.Tables());
    onAnchor->DrawHandles(ctx);
    EXPECT_NE(single.At(30, 30), kWhitePixel);
}

} // namespace
