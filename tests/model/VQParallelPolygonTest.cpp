// Parallel polygons: the corner walk at square, acute, reflex, straight and
// turned-back corners, open and closed; extents; breakdown by end caps and
// line joints with the areas deciding the fills; edges of the band's pieces;
// deletion down to a parallel line; hits that follow the band at every zoom
// on every segment, the closing one included; the rubber band of a vertex
// drag; pictures; the archive form and the class record's base.

#include "kernel/KernelPrinters.h"
#include "model/Edge.h"
#include "model/TestShapes.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "render/Canvas.h"
#include "render/FactorMapper.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ParallelAttr Attr(std::int16_t alignment, std::int16_t caps, double width, std::int16_t joints = 0)
{
    ParallelAttr attr(kPaintColor);
    attr.m_alignment = alignment;
    attr.m_endCaps = caps;
    attr.m_width = F(width);
    attr.m_lineJoints = joints;
    return attr;
}

std::unique_ptr<CVQParallelPolygon> Band(std::vector<LongPoint> points, bool closed, const ParallelAttr& attr)
{
    auto polygon = std::make_unique<CVQParallelPolygon>(int(points.size()), closed, attr);
    for (int i = 0; i < int(points.size()); ++i)
        polygon->SetShapePoint(i, points[size_t(i)]);
    polygon->UpdateExtents();
    polygon->SetDatumCode(CVQShape::kDatumDefault);
    return polygon;
}

::testing::AssertionResult Near(const LongPoint& a, double x, double y, double tolerance = 8.0 / 65536)
{
    if (std::abs(a.x / 65536.0 - x) <= tolerance && std::abs(a.y / 65536.0 - y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x / 65536.0 << ", " << a.y / 65536.0 << ") is not near (" << x
                                         << ", " << y << ")";
}

const std::vector<LongPoint> kElbow = {P(0, 0), P(100, 0), P(100, 100)};
// Clockwise on the screen: the right-hand side of every segment is inside.
const std::vector<LongPoint> kSquare = {P(0, 0), P(100, 0), P(100, 100), P(0, 100)};

TEST(ParallelPolygon, TheCornerWalk)
{
    struct Case {
        const char* name;
        std::vector<LongPoint> points;
        bool closed;
        std::int16_t alignment;
        std::vector<std::pair<double, double>> a, b;
    };
    // The second segment of the sharp turn runs from (100, 0) to (0, 50);
    // its side line lies 10 units off along (-1, -2) / sqrt(5) or the
    // opposite, and meets y = +10 or y = -10 at these x.
    const double acute = 95.527864 - 37.888544;    // 57.63932
    const double reflex = 104.472136 + 37.888544;  // 142.36068
    const Case cases[] = {
        {"open elbow, band to the right", kElbow, false, 0, {{0, 10}, {90, 10}, {90, 100}}, {{0, 0}, {100, 0}, {100, 100}}},
        {"open elbow, band to the left", kElbow, false, 2, {{0, -10}, {110, -10}, {110, 100}},
         {{0, 0}, {100, 0}, {100, 100}}},
        {"open elbow, centred", kElbow, false, 1, {{0, 5}, {95, 5}, {95, 100}}, {{0, -5}, {105, -5}, {105, 100}}},
        {"square, band inside", kSquare, true, 0, {{10, 10}, {90, 10}, {90, 90}, {10, 90}},
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"square, band outside", kSquare, true, 2, {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}},
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"acute corner, band inside the turn", {P(0, 0), P(100, 0), P(0, 50)}, false, 0,
         {{0, 10}, {acute, 10}, {0 - 4.472136, 50 - 8.944272}}, {{0, 0}, {100, 0}, {0, 50}}},
        {"reflex corner, band outside the turn", {P(0, 0), P(100, 0), P(0, 50)}, false, 2,
         {{0, -10}, {reflex, -10}, {4.472136, 58.944272}}, {{0, 0}, {100, 0}, {0, 50}}},
        {"straight through a middle vertex", {P(0, 0), P(50, 0), P(100, 0)}, false, 0,
         {{0, 10}, {50, 10}, {100, 10}}, {{0, 0}, {50, 0}, {100, 0}}},
        {"turned back on itself", {P(0, 0), P(100, 0), P(30, 0)}, false, 0, {{0, 10}, {100, 10}, {30, -10}},
         {{0, 0}, {100, 0}, {30, 0}}},
        {"two points", {P(0, 0), P(100, 0)}, false, 0, {{0, 10}, {100, 10}}, {{0, 0}, {100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto band = Band(c.points, c.closed, Attr(c.alignment, 3, 10));
        std::vector<LongPoint> a, b;
        band->ComputeSides(a, b);
        ASSERT_EQ(a.size(), c.a.size());
        ASSERT_EQ(b.size(), c.b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(Near(a[i], c.a[i].first, c.a[i].second)) << "A" << i;
            EXPECT_TRUE(Near(b[i], c.b[i].first, c.b[i].second)) << "B" << i;
        }
        // The extents hold the corners of both sides.
        LongRect box = kEmptyStartLongRect;
        for (size_t i = 0; i < a.size(); ++i) {
            box.UnionPoint(a[i]);
            box.UnionPoint(b[i]);
        }
        EXPECT_EQ(band->GetExtents(), box);
    }
    // Below two vertices there is no band.
    CVQParallelPolygon lone(1, false, Attr(0, 3, 10));
    lone.SetShapePoint(0, P(5, 6));
    lone.UpdateExtents();
    EXPECT_EQ(lone.GetExtents(), (LongRect{F(5), F(6), F(5), F(6)}));
    EXPECT_FALSE(lone.HitTestOutline({5, 6}, CMapper()));
    std::vector<CVQShape*> nothing;
    lone.Decompose(nothing);
    EXPECT_TRUE(nothing.empty());
    Canvas canvas{20, 20};
    lone.Draw(*canvas.ctx);
    EXPECT_EQ(CountInk(canvas.image), 0);
}

TEST(ParallelPolygon, BreakdownByEndCapsAndJoints)
{
    struct Case {
        const char* name;
        std::vector<LongPoint> points;
        bool closed;
        std::int16_t caps, joints;
        std::vector<std::pair<LongPoint, LongPoint>> lines;
    };
    const Case cases[] = {
        {"caps and joints", kElbow, false, 3, 1,
         {{P(0, 10), P(0, 0)}, {P(90, 10), P(100, 0)}, {P(90, 100), P(100, 100)}}},
        {"end cap only", kElbow, false, 2, 0, {{P(90, 100), P(100, 100)}}},
        {"start cap only", kElbow, false, 1, 0, {{P(0, 10), P(0, 0)}}},
        {"nothing across", kElbow, false, 0, 0, {}},
        {"closed: no caps, a joint at every vertex from vertex 1 round to 0", kSquare, true, 3, 1,
         {{P(90, 10), P(100, 0)}, {P(90, 90), P(100, 100)}, {P(10, 90), P(0, 100)}, {P(10, 10), P(0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto band = Band(c.points, c.closed, Attr(0, c.caps, 10, c.joints));
        PenModel pen = ColorPen(RGB(0, 0, 255), 3);
        pen.m_endMarks = 0x21;
        band->CopyPenModelFrom(pen);
        band->SetFillModel(ColorFill(RGB(1, 1, 1)));
        ParallelAttr attr = band->GetParallelAttr();
        attr.m_fill = ColorFill(RGB(2, 2, 2));
        band->SetParallelAttr(attr);
        ASSERT_TRUE(band->CanDecompose());
        std::vector<CVQShape*> parts;
        band->Decompose(parts);
        std::vector<std::unique_ptr<CVQShape>> owned(parts.begin(), parts.end());
        ASSERT_EQ(parts.size(), c.lines.size() + 2);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            auto* line = dynamic_cast<CVQLineShape*>(parts[i]);
            ASSERT_NE(line, nullptr) << i;
            EXPECT_EQ(line->GetShapePoint(0), c.lines[i].first) << i;
            EXPECT_EQ(line->GetShapePoint(1), c.lines[i].second) << i;
            EXPECT_EQ(line->m_pen.m_endMarks, 0) << i;
            EXPECT_EQ(line->m_pen.m_widthCode, 3) << i;
        }
        // The side polygon of the smaller area takes the own fill, the
        // other the band fill; the smaller comes first.
        auto* smaller = dynamic_cast<CVQPolygonShape*>(parts[c.lines.size()]);
        auto* larger = dynamic_cast<CVQPolygonShape*>(parts[c.lines.size() + 1]);
        ASSERT_NE(smaller, nullptr);
        ASSERT_NE(larger, nullptr);
        EXPECT_EQ(smaller->GetKind(), CVQPolygonShape::kPolygon);
        EXPECT_EQ(smaller->IsClosed(), c.closed);
        EXPECT_EQ(smaller->GetFillModel().m_value, std::int32_t(RGB(1, 1, 1)));
        EXPECT_EQ(larger->GetFillModel().m_value, std::int32_t(RGB(2, 2, 2)));
        EXPECT_EQ(smaller->m_pen.m_endMarks, 0);
        std::vector<LongPoint> a, b;
        band->ComputeSides(a, b);
        EXPECT_EQ(smaller->Points(), a);   // side A is the inner one here
        EXPECT_EQ(larger->Points(), b);
        if (!c.closed) {
            EXPECT_DOUBLE_EQ(double(smaller->GetArea({1, 1})), 4050.0);
            EXPECT_DOUBLE_EQ(double(larger->GetArea({1, 1})), 5000.0);
        }
    }
    // With the band outside, side B is the smaller.
    auto outside = Band(kElbow, false, Attr(2, 0, 10));
    std::vector<CVQShape*> parts;
    outside->Decompose(parts);
    std::vector<std::unique_ptr<CVQShape>> owned(parts.begin(), parts.end());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(static_cast<CVQPolygonShape*>(parts[0])->Points(), kElbow);
}

TEST(ParallelPolygon, EdgesAreThePiecesSideLines)
{
    CMapper mapper;
    auto band = Band(kSquare, true, Attr(0, 0, 10));
    EXPECT_EQ(band->GetNumEdges(), 0);
    EXPECT_EQ(band->CreateEdge(0), nullptr);
    // Side A of the right side's piece runs from corner 1 to corner 2.
    std::unique_ptr<CEdge> edge = band->FindEdgeAt({90, 50}, mapper);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsEqual(CEdge(P(90, 10), P(90, 90))));
    edge = band->FindEdgeAt({0, 50}, mapper);
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsEqual(CEdge(P(0, 100), P(0, 0))));
    EXPECT_EQ(band->FindEdgeAt({50, 50}, mapper), nullptr);

    int s = -1, e = -1;
    EXPECT_EQ(band->FindMatchingEdge(CEdge(P(90, 10), P(90, 90)), s, e), band.get());
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 2);
    // The closing segment's piece names the last vertex and the first.
    EXPECT_EQ(band->FindMatchingEdge(CEdge(P(0, 100), P(0, 0)), s, e), band.get());
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 0);
    s = e = -1;
    EXPECT_EQ(band->FindMatchingEdge(CEdge(P(0, 0), P(0, 100)), s, e), nullptr);
    EXPECT_EQ(s, -1);
}

TEST(ParallelPolygon, DeletingToTwoVerticesHandsBackAParallelLine)
{
    auto band = Band(kElbow, true, Attr(2, 1, 7, 1));
    band->m_pen = ColorPen(RGB(3, 3, 3), 5);
    band->SetFillModel(ColorFill(RGB(1, 1, 1)));
    CVQShape* replacement = nullptr;
    band->DeleteVertex(1, replacement);
    std::unique_ptr<CVQShape> owned(replacement);
    auto* line = dynamic_cast<CVQParallelLine*>(replacement);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetShapePoint(0), P(0, 0));
    EXPECT_EQ(line->GetShapePoint(1), P(100, 100));
    EXPECT_EQ(line->GetParallelAttr(), band->GetParallelAttr());
    EXPECT_EQ(line->m_pen, band->m_pen);
    EXPECT_EQ(line->GetExtents(), line->CalcExtents());
    EXPECT_EQ(line->m_angleLock, 0);
    EXPECT_FALSE(band->IsClosed());
    EXPECT_FALSE(band->IsFilled());
    // From four vertices one goes and nothing stands in.
    auto four = Band(kSquare, true, Attr(0, 3, 10));
    replacement = nullptr;
    four->DeleteVertex(0, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(four->Points(), (std::vector<LongPoint>{P(100, 0), P(100, 100), P(0, 100)}));
    EXPECT_TRUE(four->IsClosed());
}

TEST(ParallelPolygon, HitsFollowTheBandOnEverySegmentAtEveryZoom)
{
    struct Case {
        const char* name;
        double zoom;
        POINT point;
        bool hit;
    };
    // The square with its band 10 units inside, at each zoom in pixels.
    const Case cases[] = {
        {"top, inside the band", 1, {50, 8}, true},
        {"top, outside the square", 1, {50, -5}, false},
        {"the middle", 1, {50, 50}, false},
        {"closing segment, on the band's side", 1, {5, 50}, true},
        {"closing segment, the other side", 1, {-5, 50}, false},
        {"right, inside the band", 1, {94, 50}, true},
        {"4x closing segment, deep in the band", 4, {30, 200}, true},
        {"4x bottom, deep in the band", 4, {200, 370}, true},
        {"4x beyond the band", 4, {200, 346}, false},
        {"quarter size, where ten pixels would reach", 0.25, {8, 12}, false},
        {"quarter size, on the path", 0.25, {1, 12}, true},
    };
    auto band = Band(kSquare, true, Attr(0, 0, 10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFactorMapper mapper(c.zoom, LongPoint{});
        EXPECT_EQ(band->HitTestOutline(c.point, mapper), c.hit);
    }
    // An open polygon has no closing segment.
    auto open = Band(kSquare, false, Attr(0, 0, 10));
    EXPECT_FALSE(open->HitTestOutline({5, 50}, CMapper()));
    EXPECT_TRUE(open->HitTestOutline({50, 95}, CMapper()));
}

TEST(ParallelPolygon, TheRubberBandFollowsTheDraggedVertex)
{
    auto band = Band(kElbow, false, Attr(0, 3, 10, 1));
    CMapper mapper;
    auto track = band->CreateTrackContext(2, nullptr, mapper);
    ASSERT_NE(track, nullptr);
    band->TrackMove(F(40), F(100), *track);
    Canvas canvas{160, 160};
    {
        CDrawContext ctx(canvas.dc.get(), &mapper, &canvas.doc.Tables());
        ctx.SetPenModel(ColorPen(RGB(0, 0, 0)));
        band->TrackDraw(ctx, *track);
    }
    // The second segment now runs from (100, 0) down to (40, 100); its side
    // B is the segment itself, and the end cap joins the two sides there.
    EXPECT_NE(canvas.At(70, 50), kWhitePixel);
    EXPECT_EQ(canvas.At(100, 50), kWhitePixel);   // where it ran before
    EXPECT_NE(canvas.At(0, 5), kWhitePixel);      // the start cap
    band->TrackComplete(*track);
    EXPECT_EQ(band->GetShapePoint(2), P(40, 100));
    EXPECT_EQ(band->GetExtents(), band->CalcExtents());
    // The handles are the polygon's: vertices and edge middles.
    EXPECT_EQ(band->GetNumHandles(), 5);
    EXPECT_EQ(band->GetHandle(3), P(50, 0));
}

TEST(ParallelPolygon, PictureOfTheBandTheOwnFillAndTheCaps)
{
    Canvas canvas{140, 140};
    ParallelAttr attr = Attr(0, 3, 10, 1);
    attr.m_fill = ColorFill(kRedColor);
    auto square = Band({P(20, 20), P(120, 20), P(120, 120), P(20, 120)}, true, attr);
    square->m_pen = ColorPen(RGB(0, 0, 0));
    square->SetFillModel(ColorFill(RGB(0, 0, 255)));
    {
        CDrawContext ctx(canvas.dc.get(), &canvas.mapper, &canvas.doc.Tables());
        square->Draw(ctx);
    }
    SavePicture(canvas.image, "parallel-polygon-closed");
    EXPECT_EQ(canvas.At(70, 25), kRedPixel);          // the band
    EXPECT_EQ(canvas.At(25, 70), kRedPixel);          // the band along the closing side
    EXPECT_EQ(canvas.At(70, 70), 0xFF0000FFu);        // the own fill inside
    EXPECT_EQ(canvas.At(10, 70), kWhitePixel);
    EXPECT_NE(canvas.At(25, 25), kRedPixel);          // the joint across the first corner

    for (std::int16_t caps : {1, 2}) {
        SCOPED_TRACE(caps);
        Canvas c{140, 140};
        ParallelAttr a = Attr(0, caps, 10);
        a.m_fill = FillModel();
        auto elbow = Band({P(20, 20), P(120, 20), P(120, 120)}, false, a);
        elbow->m_pen = ColorPen(RGB(0, 0, 0));
        elbow->Draw(*c.ctx);
        EXPECT_EQ(c.At(20, 25) != kWhitePixel, caps == 1);    // the start cap
        EXPECT_EQ(c.At(115, 120) != kWhitePixel, caps == 2);  // the end cap
        EXPECT_NE(c.At(70, 30), kWhitePixel);                 // side A
        EXPECT_EQ(c.At(70, 25), kWhitePixel);                 // no band fill
    }
}

TEST(ParallelPolygon, WhereThePiecesOverlapTheBandIsPaintedOnce)
{
    struct Case {
        const char* name;
        std::vector<LongPoint> points;
        std::int16_t alignment;
        double width;
        // Points inside the band.
        std::vector<POINT> inside;
    };
    const Case cases[] = {
        // Turning back almost on itself: the inner corner is mitred far past
        // the short first segment, whose piece crosses itself.
        {"a spike", {P(200, 40), P(300, 40), P(200, 48)}, 0, 10, {{100, 49}, {100, 47}, {250, 41}, {250, 43}}},
        // A path that crosses its own first segment.
        {"a crossing", {P(20, 40), P(120, 40), P(120, 90), P(60, 10)}, 0, 10, {{30, 45}, {92, 45}, {115, 60}}},
        // Folding back at a sharp corner: the crossed pieces of the fold
        // overlap the next segment's piece, which they must not cancel.
        {"a fold", {P(127, 115), P(52, 86), P(43, 66), P(86, 145)}, 1, 9, {{90, 105}, {61, 98}, {63, 102}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas{400, 160};
        ParallelAttr attr = Attr(c.alignment, 0, c.width);
        attr.m_fill = ColorFill(kRedColor, 128);
        auto band = Band(c.points, false, attr);
        band->m_pen.m_kind = kPaintNone;
        {
            CDrawContext ctx(canvas.dc.get(), &canvas.mapper, &canvas.doc.Tables());
            band->Draw(ctx);
        }
        SavePicture(canvas.image, QString("parallel-polygon-overlap-%1").arg(&c - cases));
        const QRgb once = canvas.At(c.inside[0].x, c.inside[0].y);
        ASSERT_NE(once, kWhitePixel);
        for (const POINT& p : c.inside)
            EXPECT_EQ(canvas.At(p.x, p.y), once) << p.x << ", " << p.y;
        // Nothing painted twice: every pixel is white or the single coat.
        EXPECT_EQ(CountPixels(canvas.image, once) + CountPixels(canvas.image, kWhitePixel),
                  canvas.image.width() * canvas.image.height());
    }
}

TEST(ParallelPolygon, ArchiveFormAndClassRecord)
{
    ParallelAttr attr = Attr(2, 1, 7.5, 1);
    attr.m_fill = ColorFill(RGB(4, 5, 6), 77);
    auto band = Band({P(1, 2), P(3, 4), P(5, 0)}, true, attr);
    band->SetFillModel(ColorFill(RGB(7, 8, 9), 66));
    band->SetExtents({1, 2, 3, 4});
    band->SetDatumPoint({5, 6});
    Bytes expected = Bytes().newClass("CVQParallelPolygon");
    expected.b(kPaintColor).b(0x10).b(0).b(1).d(PaletteColor(1)).d(255);
    expected.d(0).w(WORD(-1)).d(5).d(6).d(1).d(2).d(3).d(4).b(0);
    expected.b(0).b(0).b(0).b(0).b(0).w(0);
    expected.b(kPaintColor).d(RGB(7, 8, 9)).d(66);
    expected.d(6).b(1).d(3);
    for (const LongPoint& p : band->Points())
        expected.d(DWORD(p.x)).d(DWORD(p.y));
    expected.w(2).w(1).w(1).b(kPaintColor).d(RGB(4, 5, 6)).d(77).d(DWORD(F(7.5)));
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(band.get()); });
    EXPECT_EQ(bytes, expected.data);

    // Its class record names the fill shape as its base.
    EXPECT_EQ(RUNTIME_CLASS(CVQParallelPolygon)->m_pBaseClass, RUNTIME_CLASS(CVQFillShape));
    EXPECT_FALSE(band->IsKindOf(RUNTIME_CLASS(CVQPolygonShape)));
    EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { delete ar.ReadObject<CVQPolygonShape>(); }),
              CArchiveException::badClass);

    // A stored kind that is not the class's reads as the class's.
    QByteArray odd = bytes;
    const qsizetype kindAt = odd.size() - 19 - 24 - 4 - 1 - 4;
    ASSERT_EQ(odd[kindAt], 6);
    odd[kindAt] = 1;
    Load(odd, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
        auto* b = dynamic_cast<CVQParallelPolygon*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetKind(), CVQPolygonShape::kParallel);
        EXPECT_EQ(b->GetParallelAttr(), attr);
        EXPECT_EQ(b->Points(), band->Points());
        EXPECT_EQ(b->GetFillModel().m_opacity, 66);
        EXPECT_TRUE(b->HasArea());
    });
    // Attributes cut short: refused.
    QByteArray cut = bytes;
    cut.chop(5);
    EXPECT_EQ(LoadError(cut, [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }), CArchiveException::endOfFile);
    // Scaling takes the width along.
    band->Scale({1, 2}, 0);
    EXPECT_EQ(band->GetParallelAttr().m_width, F(3.75));
}

} // namespace
