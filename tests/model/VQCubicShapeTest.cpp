// Cubic splines: the curve through the points (controls from the
// neighbours, the ends of an open curve without), the straight two-point
// case, edges, extents and hits where the curve leaves the points' box,
// point insertion on the curve (in front of point 0 on the closing
// segment), deletion down to a line, the area against the drawn curve, the
// archive form and a picture.

#include "kernel/KernelPrinters.h"
#include "model/BezierEdge.h"
#include "model/TestShapes.h"
#include "model/VQBezierShape.h"
#include "model/VQCubicShape.h"
#include "model/VQLineShape.h"
#include "platform/KeyState.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::unique_ptr<CVQCubicShape> Cubic(std::vector<LongPoint> points, bool closed = false)
{
    auto cubic = std::make_unique<CVQCubicShape>(int(points.size()), closed);
    for (int i = 0; i < int(points.size()); ++i)
        cubic->SetShapePoint(i, points[size_t(i)]);
    cubic->UpdateExtents();
    cubic->SetDatumCode(CVQShape::kDatumDefault);
    return cubic;
}

// The point of a segment at t, in doubles.
std::pair<double, double> At(const BezierSegment& s, double t)
{
    const double u = 1 - t;
    auto v = [&](Fixed a, Fixed b, Fixed c, Fixed d) {
        return (u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d) / 65536.0;
    };
    return {v(s[0].x, s[1].x, s[2].x, s[3].x), v(s[0].y, s[1].y, s[2].y, s[3].y)};
}

BezierSegment SegmentOf(const CEdge& edge)
{
    const auto& b = dynamic_cast<const CBezierEdge&>(edge);
    return {b.m_start, b.m_control1, b.m_control2, b.m_end};
}

// The area inside the drawn edges (and the chord closing an open curve),
// from the curve sampled finely: the independent value GetArea must meet.
double SampledArea(const CVQCubicShape& cubic)
{
    std::vector<std::pair<double, double>> polygon;
    for (int i = 0; i < cubic.GetNumEdges(); ++i) {
        const BezierSegment s = SegmentOf(*cubic.CreateEdge(i));
        for (int k = 0; k < 4000; ++k)
            polygon.push_back(At(s, k / 4000.0));
    }
    double sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const auto& [x1, y1] = polygon[i];
        const auto& [x2, y2] = polygon[(i + 1) % polygon.size()];
        sum += x1 * y2 - x2 * y1;
    }
    return std::abs(sum) / 2;
}

// Ink within a pixel of the point.
bool InkNear(const Canvas& canvas, const LongPoint& p)
{
    const int x = p.x >> 16, y = p.y >> 16;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (canvas.At(x + dx, y + dy) != kWhitePixel)
                return true;
    return false;
}

class CubicShape : public ::testing::Test {
protected:
    void SetUp() override { KeyState().Reset(); }
    void TearDown() override { KeyState().Reset(); }
    CMapper mapper;
};

TEST_F(CubicShape, EachPointGetsItsControlsFromItsOwnNeighbours)
{
    const std::vector<LongPoint> p = {P(10, 80), P(40, 20), P(90, 30), P(120, 90), P(60, 110)};
    auto c = [&](int k, int n) {
        return SmoothVertexControlPoints(p[size_t((k + n - 1) % n)], p[size_t(k % n)], p[size_t((k + 1) % n)]);
    };
    // Open: the ends have no controls of their own.
    auto open = Cubic(p);
    ASSERT_EQ(open->GetNumEdges(), 4);
    const CBezierEdge first(p[0], p[0], c(1, 5).towardPrevious, p[1]);
    const CBezierEdge inner(p[1], c(1, 5).towardNext, c(2, 5).towardPrevious, p[2]);
    const CBezierEdge last(p[3], c(3, 5).towardNext, p[4], p[4]);
    EXPECT_TRUE(open->CreateEdge(0)->IsEqual(first));
    EXPECT_TRUE(open->CreateEdge(1)->IsEqual(inner));
    EXPECT_TRUE(open->CreateEdge(3)->IsEqual(last));
    EXPECT_EQ(open->CreateEdge(4), nullptr);
    // Closed: every point has both, the closing segment included.
    auto closed = Cubic(p, true);
    ASSERT_EQ(closed->GetNumEdges(), 5);
    EXPECT_TRUE(closed->CreateEdge(0)->IsEqual(CBezierEdge(p[0], c(0, 5).towardNext, c(1, 5).towardPrevious, p[1])));
    EXPECT_TRUE(closed->CreateEdge(4)->IsEqual(CBezierEdge(p[4], c(4, 5).towardNext, c(0, 5).towardPrevious, p[0])));
    // The segments in drawing order: a closed curve starts at P(1).
    std::vector<BezierSegment> drawn;
    CVQCubicShape::Segments(p, true, drawn);
    ASSERT_EQ(drawn.size(), 5u);
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(drawn[size_t(j)], SegmentOf(*closed->CreateEdge((j + 1) % 5))) << j;
    drawn.clear();
    CVQCubicShape::Segments(p, false, drawn);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], SegmentOf(first));
}

TEST_F(CubicShape, TwoPointsAreAStraightSegment)
{
    auto two = Cubic({P(10, 10), P(90, 50)});
    ASSERT_EQ(two->GetNumEdges(), 1);
    EXPECT_TRUE(two->CreateEdge(0)->IsEqual(CBezierEdge(P(10, 10), P(10, 10), P(90, 50), P(90, 50))));
    EXPECT_EQ(two->GetExtents(), (LongRect{F(10), F(10), F(90), F(50)}));
    EXPECT_DOUBLE_EQ(double(two->GetArea({1, 1})), 0.0);
    EXPECT_TRUE(two->HitTestOutline({50, 30}, mapper));
    EXPECT_FALSE(two->HitTestOutline({50, 45}, mapper));
    // Fewer points than two (only files hold them) make no curve at all.
    for (int n : {0, 1}) {
        auto lone = std::make_unique<CVQCubicShape>(n, false);
        lone->UpdateExtents();
        EXPECT_EQ(lone->GetNumEdges(), 0);
        EXPECT_FALSE(lone->HitTestOutline({0, 0}, mapper));
        EXPECT_DOUBLE_EQ(double(lone->GetArea({1, 1})), 0.0);
        Canvas canvas{20, 20};
        lone->Draw(*canvas.ctx);
        EXPECT_EQ(CountInk(canvas.image), 0);
    }
}

TEST_F(CubicShape, EvenlySpacedCollinearPointsGiveTheirLine)
{
    auto straight = Cubic({P(0, 40), P(50, 40), P(100, 40)});
    for (int i = 0; i < straight->GetNumEdges(); ++i) {
        const BezierSegment s = SegmentOf(*straight->CreateEdge(i));
        // On the line, but for the rounding of the controls.
        for (const LongPoint& q : s)
            EXPECT_NEAR(q.y, F(40), 2);
    }
    EXPECT_NEAR(straight->GetExtents().top, F(40), 2);
    EXPECT_NEAR(straight->GetExtents().bottom, F(40), 2);
}

TEST_F(CubicShape, ASquaresCornersAreCrossedSquareToTheirDiagonals)
{
    const std::vector<LongPoint> square = {P(0, 0), P(100, 0), P(100, 100), P(0, 100)};
    auto loop = Cubic(square, true);
    const double centre = 50 * 65536.0;
    for (int i = 0; i < 4; ++i) {
        const BezierSegment s = SegmentOf(*loop->CreateEdge(i));
        // Leaving P(i) and arriving at P(i + 1), along the tangents.
        for (auto [corner, control] : {std::pair{s[0], s[1]}, std::pair{s[3], s[2]}}) {
            const double tx = double(control.x) - corner.x, ty = double(control.y) - corner.y;
            const double dx = corner.x - centre, dy = corner.y - centre;
            EXPECT_NEAR((tx * dx + ty * dy) / std::hypot(tx, ty) / std::hypot(dx, dy), 0.0, 1e-4) << i;
            EXPECT_NEAR(std::hypot(tx, ty) / 65536.0, 39.0, 0.05) << i;
        }
    }
}

TEST_F(CubicShape, ExtentsAndHitsReachWhereTheCurveLeavesThePointsBox)
{
    // The curve from the second point to the third rises above both.
    auto arch = Cubic({P(20, 100), P(60, 40), P(140, 60), P(180, 120)});
    const LongRect e = arch->GetExtents();
    EXPECT_LT(e.top, F(40));
    std::vector<BezierSegment> segments;
    CVQCubicShape::Segments(arch->Points(), false, segments);
    // The highest point of the middle segment, on the curve and outside the box of the points.
    double top = 1e9, x = 0;
    for (int k = 0; k <= 200; ++k) {
        const auto [px, py] = At(segments[1], k / 200.0);
        if (py < top)
            top = py, x = px;
    }
    ASSERT_LT(top, 40.0);
    ASSERT_GE(top, e.top / 65536.0);
    const POINT onCurve{int(std::lround(x)), int(std::lround(top))};
    EXPECT_TRUE(arch->HitTestOutline(onCurve, mapper));
    EXPECT_TRUE(arch->HitTest(onCurve, mapper));
    EXPECT_FALSE(arch->HitTestOutline({onCurve.x, onCurve.y - 8}, mapper));
}

TEST_F(CubicShape, InsertionTable)
{
    struct Case {
        const char* name;
        std::vector<LongPoint> points;
        bool closed;
        bool shift;
        POINT click;
        int index;                 // -1: nothing inserted
        LongPoint inserted;
    };
    // The sides of this loop bulge about 20.7 units out of the square.
    const std::vector<LongPoint> square = {P(40, 20), P(140, 20), P(140, 120), P(40, 120)};
    const std::vector<LongPoint> row = {P(0, 50), P(60, 50), P(120, 50), P(180, 50)};
    const Case cases[] = {
        {"two points at the click", {P(0, 50), P(100, 50)}, false, false, {30, 50}, 1, P(30, 50)},
        {"two points with Shift at the middle", {P(0, 50), P(100, 50)}, false, true, {30, 50}, 1, P(50, 50)},
        {"two points missed", {P(0, 50), P(100, 50)}, false, false, {30, 70}, -1, {}},
        {"first segment of a row", row, false, false, {30, 50}, 1, P(30, 50)},
        {"last segment of a row", row, false, true, {150, 50}, 3, P(150, 50)},
        {"a row missed", row, false, false, {90, 80}, -1, {}},
        {"closing segment goes in front of point 0", square, true, false, {19, 70}, 0, P(19, 70)},
        {"second segment of a loop", square, true, false, {161, 70}, 2, P(161, 70)},
        {"inside the loop", square, true, false, {90, 70}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyState().SetDown(VK_SHIFT, c.shift);
        auto cubic = Cubic(c.points, c.closed);
        CVQShape* replacement = nullptr;
        ASSERT_TRUE(cubic->PrepareVertexEdit(replacement));
        EXPECT_EQ(replacement, nullptr);
        const int index = cubic->FindVertexInsertion(c.click, mapper);
        EXPECT_EQ(index, c.index);
        if (index < 0) {
            EXPECT_EQ(cubic->Points(), c.points);
            continue;
        }
        std::vector<LongPoint> expected = c.points;
        expected.insert(expected.begin() + index, c.inserted);
        EXPECT_EQ(cubic->Points(), expected);
        // The curve now passes through the new point.
        EXPECT_TRUE(cubic->HitTestOutline(mapper.ToDevice(c.inserted), mapper));
    }
}

TEST_F(CubicShape, DeletingToTwoPointsHandsBackALine)
{
    auto cubic = Cubic({P(0, 0), P(50, 40), P(100, 0)}, true);
    cubic->SetFillModel(ColorFill(RGB(0, 0, 255)));
    cubic->m_pen.m_widthCode = 4;
    ASSERT_TRUE(cubic->CanDeleteVertex());
    CVQShape* replacement = nullptr;
    cubic->DeleteVertex(1, replacement);
    std::unique_ptr<CVQShape> line(replacement);
    auto* l = dynamic_cast<CVQLineShape*>(line.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetShapePoint(0), P(0, 0));
    EXPECT_EQ(l->GetShapePoint(1), P(100, 0));
    EXPECT_EQ(l->m_pen.m_widthCode, 4);
    EXPECT_FALSE(cubic->IsClosed());
    EXPECT_FALSE(cubic->IsFilled());
    EXPECT_FALSE(cubic->CanDeleteVertex());
}

TEST_F(CubicShape, AreaIsWhatTheCurveEncloses)
{
    const ScalePair unit{1, 1};
    struct Case {
        const char* name;
        std::vector<LongPoint> points;
        bool closed;
    };
    const Case cases[] = {
        {"closed square", {P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, true},
        {"closed irregular", {P(10, 80), P(40, 20), P(90, 30), P(120, 90), P(60, 110)}, true},
        {"open, closed by its chord", {P(0, 0), P(40, -30), P(80, -40), P(120, -10)}, false},
        {"open three points", {P(0, 0), P(50, 60), P(100, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cubic = Cubic(c.points, c.closed);
        EXPECT_NEAR(double(cubic->GetArea(unit)), SampledArea(*cubic), 1e-3 * SampledArea(*cubic));
    }
    // At 1:100 an area grows by 100 squared.
    auto arch = Cubic({P(0, 0), P(50, 60), P(100, 0)});
    EXPECT_NEAR(double(arch->GetArea({1, 100})), double(arch->GetArea(unit)) * 1e4, 1e-6 * double(arch->GetArea(unit)) * 1e4);
}

TEST_F(CubicShape, DecomposeGivesOneBezierPerEdgeWithThePen)
{
    auto loop = Cubic({P(0, 0), P(100, 0), P(100, 100), P(0, 100)}, true);
    loop->m_pen.m_widthCode = 6;
    loop->SetFillModel(ColorFill(RGB(1, 2, 3)));
    ASSERT_TRUE(loop->CanDecompose());
    std::vector<CVQShape*> parts;
    loop->Decompose(parts);
    ASSERT_EQ(parts.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<CVQShape> part(parts[size_t(i)]);
        auto* curve = dynamic_cast<CVQBezierShape*>(part.get());
        ASSERT_NE(curve, nullptr);
        const BezierSegment s = SegmentOf(*loop->CreateEdge(i));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(curve->GetShapePoint(k), s[size_t(k)]);
        EXPECT_EQ(curve->m_pen.m_widthCode, 6);
        EXPECT_FALSE(curve->IsFilled());
        EXPECT_EQ(curve->GetExtents(), curve->CalcExtents());
    }
}

TEST_F(CubicShape, ArchiveFormAndTheClassMakingTheKind)
{
    auto cubic = Cubic({P(1, 2), P(30, -4), P(7, 8)}, true);
    cubic->SetExtents({1, 2, 3, 4});
    cubic->SetDatumPoint({5, 6});
    Bytes expected = Bytes().newClass("CVQCubicShape");
    // The common members at their defaults: pen, rotation, datum, extents,
    // unlocked, five empty strings, no label; then no fill.
    expected.b(kPaintColor).b(0x10).b(0).b(1).d(PaletteColor(1)).d(255);
    expected.d(0).w(WORD(-1)).d(5).d(6).d(1).d(2).d(3).d(4).b(0);
    expected.b(0).b(0).b(0).b(0).b(0).w(0);
    expected.b(kPaintNone).d(0).d(255);
    expected.d(5).b(1).d(3);
    for (const LongPoint& p : cubic->Points())
        expected.d(DWORD(p.x)).d(DWORD(p.y));
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(cubic.get()); }), expected.data);

    // A stored kind that is not the class's reads as the class's.
    QByteArray odd = expected.data;
    const qsizetype kindAt = odd.size() - 1 - 4 - 24 - 4;
    ASSERT_EQ(odd[kindAt], 5);
    odd[kindAt] = 1;
    Load(odd, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
        auto* c = dynamic_cast<CVQCubicShape*>(back.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetKind(), CVQPolygonShape::kCubic);
        EXPECT_EQ(c->GetNumHandles(), 3);
        EXPECT_EQ(c->Points(), cubic->Points());
        EXPECT_TRUE(c->IsClosed());
    });
}

TEST_F(CubicShape, PictureOfAnOpenCurveWithMarksAndAFilledLoop)
{
    Canvas canvas{220, 140};
    auto open = Cubic({P(20, 110), P(60, 30), P(100, 90)});
    open->m_pen = ColorPen(RGB(0, 0, 0), 2);
    auto loop = Cubic({P(130, 30), P(200, 40), P(190, 110), P(140, 100)}, true);
    loop->m_pen = ColorPen(RGB(0, 0, 0));
    loop->SetFillModel(ColorFill(kRedColor));
    {
        CDrawContext ctx(canvas.dc.get(), &canvas.mapper, &canvas.doc.Tables());
        open->Draw(ctx);
        loop->Draw(ctx);
    }
    SavePicture(canvas.image, "cubic-open-and-loop");
    // Through every point, not through the controls.
    for (const LongPoint& p : open->Points())
        EXPECT_TRUE(InkNear(canvas, p)) << (p.x >> 16) << ", " << (p.y >> 16);
    EXPECT_EQ(canvas.At(165, 70), kRedPixel);   // inside the loop
    EXPECT_EQ(canvas.At(60, 100), kWhitePixel);  // under the open arch
}

} // namespace
