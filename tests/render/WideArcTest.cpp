// Wide outlines: the band collector, wide arcs with their own dash walk,
// round caps, and arcs drawn thin.

#include "Canvas.h"

#include "render/VQFiloPoly.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(FiloPoly, StraightRunsMergeTurnsDoNot)
{
    Canvas c;
    CVQFiloPoly band(false);
    band.AddFirstSidePoint(POINT{0, 0}, *c.ctx);
    band.AddFirstSidePoint(POINT{5, 0}, *c.ctx);
    band.AddFirstSidePoint(POINT{9, 0}, *c.ctx);    // continues the run: replaces (5, 0)
    band.AddFirstSidePoint(POINT{9, 0}, *c.ctx);    // the same point: not added
    ASSERT_EQ(band.FirstSide().size(), 2u);
    EXPECT_EQ(band.FirstSide()[1], (POINT{9, 0}));
    band.AddFirstSidePoint(POINT{4, 0}, *c.ctx);    // turns back along the line: appended
    ASSERT_EQ(band.FirstSide().size(), 3u);
    band.AddFirstSidePoint(POINT{4, 6}, *c.ctx);    // turns: appended
    band.AddFirstSidePoint(POINT{4, 12}, *c.ctx);   // merges
    ASSERT_EQ(band.FirstSide().size(), 4u);
    EXPECT_EQ(band.FirstSide()[3], (POINT{4, 12}));
    band.Reset();
    EXPECT_TRUE(band.FirstSide().empty());
}

TEST(FiloPoly, BandDrawnWithThePensPaint)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    CVQFiloPoly band(false);
    band.SetOffset(POINT{10, 5});
    for (POINT p : {POINT{0, 0}, POINT{50, 0}, POINT{50, 50}})
        band.AddFirstSidePoint(p, *c.ctx);
    for (POINT p : {POINT{0, 10}, POINT{40, 10}, POINT{40, 50}})
        band.AddSecondSidePoint(p, *c.ctx);
    band.Draw(*c.ctx);
    EXPECT_EQ(c.At(30, 10), kRedPixel);
    EXPECT_EQ(c.At(55, 40), kRedPixel);
    EXPECT_EQ(c.At(30, 30), kWhitePixel);
    EXPECT_EQ(c.At(5, 7), kWhitePixel);   // moved by the offset
}

TEST(FiloPoly, LongSidesAreDrawnInPiecesWithoutAGap)
{
    // 5,000 points on each side of a band that zigzags: the collector draws
    // it after 4,097 and starts again from the last points, so the pieces
    // meet.
    Canvas c(1100, 60);
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    CVQFiloPoly band(false);
    for (int i = 0; i < 5000; ++i) {
        const LONG x = i / 5;
        const LONG wobble = (i % 2) ? 1 : 0;
        band.AddFirstSidePoint(POINT{x * 1 + 20, 20 + wobble}, *c.ctx);
        band.AddSecondSidePoint(POINT{x * 1 + 20, 40 + wobble}, *c.ctx);
        EXPECT_LE(band.FirstSide().size(), CVQFiloPoly::kFlushPoints + 1);
    }
    band.Draw(*c.ctx);
    for (int x = 22; x < 1015; ++x)
        EXPECT_EQ(c.At(x, 30), kRedPixel) << x;
}

// Given the box that can be painted, the collector leaves out a piece whose
// points all lie off one side of it and draws every piece that reaches it:
// also the piece that goes on from where a full one was drawn, whose first
// points (the last ones drawn) lie in the box while all the rest lie beyond
// an edge. The pixels in the box are those of the band drawn without a box,
// and a thin band leaves the pen where its lines would.
TEST(FiloPoly, PiecesOffTheVisibleBoxAreLeftOutAndThoseThatReachItAreDrawn)
{
    enum Edge { kRight, kLeft, kBottom, kTop };
    struct Case {
        const char* what;
        Edge edge;
        int firstBeyond, secondBeyond;   // how far each side runs past the first side's path
        bool lines;
        bool full;   // enough points that a full piece is drawn on the way out
        bool secondLeads;   // the second side begins a point early: it fills the piece
    };
    const Case cases[] = {
        {"out to the right, the second side ahead", kRight, 0, 12, false, true, false},
        {"out to the left, the second side ahead", kLeft, 0, 12, false, true, false},
        {"out at the bottom, the second side ahead", kBottom, 0, 12, false, true, false},
        {"out at the top, the second side ahead", kTop, 0, 12, false, true, false},
        {"out to the right, the first side ahead", kRight, 12, 0, false, true, true},
        {"out at the top, the first side ahead", kTop, 12, 0, false, true, true},
        {"out at the left, the first side ahead, filling the piece", kLeft, 12, 0, false, true, false},
        {"lines out to the right", kRight, 0, 0, true, true, false},
        {"lines out at the bottom", kBottom, 0, 0, true, true, false},
        {"a short band wholly beyond the right edge", kRight, 60, 72, false, false, false},
        {"short lines wholly beyond the top edge", kTop, 60, 60, true, false, false},
    };
    const RECT box{40, 20, 140, 120};
    const POINT centre{90, 70};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A point `along` from the centre towards the edge, `across` to its side.
        const auto at = [&](int along, int across) {
            switch (c.edge) {
            case kRight:
                return POINT{centre.x + along, centre.y + across};
            case kLeft:
                return POINT{centre.x - along, centre.y + across};
            case kBottom:
                return POINT{centre.x + across, centre.y + along};
            default:
                return POINT{centre.x + across, centre.y - along};
            }
        };
        // The band's path: slowly towards the edge, ending two pixels
        // inside it when the first side's points fill a piece, then on
        // beyond it. Each point turns, so none is merged into a run. A
        // band's sides lie 10 pixels apart across the path.
        const int before = c.full ? int(CVQFiloPoly::kFlushPoints) + (c.secondLeads ? 0 : 1) : 0;
        const auto draw = [&](bool withBox, POINT* pen) {
            Canvas canvas(200, 150);
            canvas.ctx->SetPenModel(ColorPen(kRedColor, 1));
            canvas.dc->IntersectClipRect(box);
            canvas.dc->MoveTo(0, 0);
            CVQFiloPoly band(c.lines);
            if (withBox)
                band.SetVisibleBox(box);
            const auto add = [&](int along, int wobble) {
                band.AddFirstSidePoint(at(along + c.firstBeyond, wobble), *canvas.ctx);
                band.AddSecondSidePoint(at(along + c.secondBeyond, wobble + (c.lines ? 0 : 10)), *canvas.ctx);
            };
            if (c.secondLeads)
                band.AddSecondSidePoint(at(c.secondBeyond - 5, 10), *canvas.ctx);
            for (int i = 0; i < before; ++i)
                add(i * 48 / (before - 1), i % 2 * 3);
            for (int i = 0; i < 30; ++i)
                add(62 + i, i % 2 * 3);
            band.Draw(*canvas.ctx);
            *pen = canvas.dc->GetCurrentPosition();
            return canvas.image;
        };
        POINT wholePen{}, cutPen{};
        const QImage whole = draw(false, &wholePen);
        const QImage cut = draw(true, &cutPen);
        int differing = 0, ink = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                differing += whole.pixel(x, y) != cut.pixel(x, y);
                ink += whole.pixel(x, y) != kWhitePixel;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(ink > 0, c.full);
        EXPECT_EQ(cutPen.x, wholePen.x);
        EXPECT_EQ(cutPen.y, wholePen.y);
    }
}

TEST(WideArc, InsideCentredAndOutsidePens)
{
    // A quarter arc of radius 50 with a 6-point pen, asked to follow the pen
    // position: the band along the horizontal radius lies at 44..50 inside,
    // 47..53 centred and 50..56 outside.
    struct Case {
        BYTE flags;
        int inner;
        int outer;
    };
    const Case cases[] = {{0x00, 44, 50}, {0x10, 47, 53}, {0x20, 50, 56}};
    for (const Case& k : cases) {
        Canvas c;
        c.ctx->SetPenModel(ColorPen(kRedColor, 6, k.flags));
        c.ctx->DrawArc(Pt(60, 100), Pt(50, 50), Pt(110, 100), Pt(60, 50), kArcCounterClockwise, 0, 0, 0, 1);
        int first = -1, last = -1;
        for (int x = 60; x < 130; ++x)
            if (c.At(x, 95) == kRedPixel) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_NEAR(first - 60, k.inner, 1) << int(k.flags);
        EXPECT_NEAR(last - 60 + 1, k.outer, 1) << int(k.flags);
    }
}

// The painted runs along a circle of radius r around (cx, cy) from angle a0
// to a1 (degrees, counterclockwise on the screen), in pixels of arc length.
std::vector<std::pair<bool, double>> runsAlong(const QImage& image, double cx, double cy, double r, double a0,
                                               double a1)
{
    std::vector<std::pair<bool, double>> runs;
    const double step = 0.05 / r;   // radians: a twentieth of a pixel
    for (double a = a0 * M_PI / 180; a <= a1 * M_PI / 180; a += step) {
        const int x = int(std::floor(cx + r * std::cos(a)));
        const int y = int(std::floor(cy - r * std::sin(a)));
        const bool on = image.pixel(x, y) != kWhitePixel;
        if (runs.empty() || runs.back().first != on)
            runs.push_back({on, 0.0});
        runs.back().second += step * r;
    }
    return runs;
}

TEST(WideArc, DashedArcKeepsItsPhaseAlongTheArc)
{
    // Style 2 is 12 on and 2 off; with a 4-pixel pen the lengths are measured
    // along the inner side (radius 78 of a 80 arc), so along the middle
    // circle every dash is about 12 x 80 / 78 long, and the pattern starts
    // with a whole dash at the arc's start.
    Canvas c(220, 220);
    c.ctx->SetPenModel(ColorPen(kRedColor, 4, 0x12));
    c.ctx->DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(30, 110), kArcCounterClockwise, 0);
    SavePicture(c.image, "wide-arc-dashed");
    auto runs = runsAlong(c.image, 110.5, 110.5, 80, 1, 179);
    ASSERT_GT(runs.size(), 20u);
    EXPECT_TRUE(runs.front().first);
    EXPECT_NEAR(runs.front().second, 12.0 * 80 / 78 - 80 * M_PI / 180, 2.0);
    // The last run is cut by the arc's end.
    runs.pop_back();
    int dashes = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].first) {
            ++dashes;
            EXPECT_NEAR(runs[i].second, 12.0 * 80 / 78, 2.0) << i;
        } else {
            EXPECT_NEAR(runs[i].second, 2.0 * 80 / 78, 1.6) << i;
        }
    }
    // About 251 pixels of arc at 14.4 pixels a period.
    EXPECT_NEAR(dashes, 16, 2);
}

TEST(WideArc, DashPatternsThatScaleToNothing)
{
    // All gaps draws nothing; a single length draws solid.
    DashTable table = BuiltInDashTable();
    table[3].count = 2;
    table[3].lengths[0] = 0;
    table[3].lengths[1] = 5;
    table[4].count = 1;
    table[4].lengths[0] = 9;
    table[4].lengths[1] = 0xFF;
    Canvas c(220, 220);
    c.doc.Tables().m_dashTable = table;
    CDrawContext ctx(c.dc.get(), &c.mapper, &c.doc.Tables());
    ctx.SetPenModel(ColorPen(kRedColor, 4, 0x13));
    ctx.DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(30, 110), kArcCounterClockwise, 0);
    EXPECT_EQ(CountInk(c.image), 0);
    ctx.SetPenModel(ColorPen(kRedColor, 4, 0x14));
    ctx.DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(30, 110), kArcCounterClockwise, 0);
    const auto runs = runsAlong(c.image, 110.5, 110.5, 80, 1, 179);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs.front().first);
}

TEST(WideArc, RoundSolidPensGetCapsDashedOnesDoNot)
{
    Canvas round(220, 140);
    round.ctx->SetPenModel(ColorPen(kRedColor, 10, 0x50));
    round.ctx->DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(30, 110), kArcCounterClockwise, 0);
    // The half disc below each end.
    EXPECT_EQ(round.At(190, 113), kRedPixel);
    EXPECT_EQ(round.At(30, 113), kRedPixel);
    Canvas blade(220, 140);
    blade.ctx->SetPenModel(ColorPen(kRedColor, 10, 0xD0));
    blade.ctx->DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(30, 110), kArcCounterClockwise, 0);
    EXPECT_EQ(blade.At(190, 113), kWhitePixel);
    Canvas dashed(220, 140);
    dashed.ctx->SetPenModel(ColorPen(kRedColor, 10, 0x51));
    dashed.ctx->DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(30, 110), kArcCounterClockwise, 0);
    EXPECT_EQ(dashed.At(190, 113), kWhitePixel);
}

TEST(WideArc, ClockwiseArcAndEqualEnds)
{
    // Clockwise from the right end over the bottom to the left end.
    Canvas c(220, 220);
    c.ctx->SetPenModel(ColorPen(kRedColor, 4));
    c.ctx->DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(30, 110), kArcClockwise, 0);
    EXPECT_EQ(c.At(110, 190), kRedPixel);
    EXPECT_EQ(c.At(110, 30), kWhitePixel);

    Canvas none(220, 220);
    none.ctx->SetPenModel(ColorPen(kRedColor, 4));
    none.ctx->DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(190, 110), kArcCounterClockwise, 0);
    EXPECT_EQ(CountInk(none.image), 0);
}

TEST(WideArc, ThinArcInsideAPathEndsOnItsPoints)
{
    Canvas c(220, 220);
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    c.ctx->BeginPath();
    c.ctx->DrawArc(Pt(110, 110), Pt(80, 80), Pt(190, 110), Pt(110, 30), kArcCounterClockwise, 0);
    c.ctx->LineTo(Pt(110, 110));
    CRgn region;
    ASSERT_TRUE(c.ctx->EndPath(&region));
    // A quarter disc, its corners exactly the arc's ends and the centre.
    EXPECT_TRUE(region.PtInRegion(150, 70));
    EXPECT_TRUE(region.PtInRegion(188, 108));
    EXPECT_TRUE(region.PtInRegion(111, 33));
    EXPECT_FALSE(region.PtInRegion(100, 70));
    EXPECT_FALSE(region.PtInRegion(185, 40));
}

TEST(WideArc, GradientlessTranslucentThinArcUsesTheTranslucentPen)
{
    Canvas c(220, 220);
    PenModel pen = ColorPen(kRedColor, 1);
    pen.m_opacity = 128;
    c.ctx->SetPenModel(pen);
    c.ctx->BeginPath();
    c.ctx->m_bInPath = false;
    c.dc->AbortPath();
    c.ctx->DrawEllipse(Pt(110, 110), Pt(80, 60), 0);
    // Half red over white along the outline.
    const QRgb p = c.At(190, 110);
    EXPECT_NEAR(qRed(p), 255, 2);
    EXPECT_NEAR(qGreen(p), 127, 3);
}

TEST(WideArc, LargeCurvesAtHighZoomStillDrawWhereTheyPass)
{
    // A radius of 1,500 points at zoom level 5 (32 pixels a point) is 48,000
    // pixels: past what a 16.16 value holds. The centre sits so far left that
    // the rightmost point of the curve lands at pixel (96, 96); near it the
    // outline runs almost vertically through column 96.
    struct Case {
        const char* name;
        bool arc;
        LongPoint radii;
        int penCode;
    };
    const Case cases[] = {
        {"circle, thin pen", false, Pt(1500, 1500), 1},
        {"ellipse, thin pen", false, Pt(1500, 1000), 1},
        {"ellipse, 3-point pen", false, Pt(1500, 1000), 3},
        {"quarter arc, thin pen", true, Pt(1500, 1500), 1},
        {"elliptic quarter arc, 3-point pen", true, Pt(1500, 1000), 3},
    };
    for (const Case& k : cases) {
        Canvas c(200, 200);
        c.doc.SetZoomLevel(5);
        c.ctx->SetPenModel(ColorPen(kRedColor, k.penCode));
        const LongPoint centre = Pt(-1497, 3);
        const LongPoint rightmost{centre.x + k.radii.x, centre.y};
        if (k.arc) {
            // From the rightmost point up to the top, counterclockwise.
            const LongPoint top{centre.x, centre.y - k.radii.y};
            c.ctx->DrawArc(centre, k.radii, rightmost, top, kArcCounterClockwise, 0);
        } else {
            c.ctx->DrawEllipse(centre, k.radii, 0);
        }
        const PixelBox box = InkBox(c.image);
        ASSERT_FALSE(box.Empty()) << k.name;
        EXPECT_GE(box.left, 92) << k.name;
        EXPECT_LE(box.right, 100) << k.name;
        EXPECT_EQ(box.top, 0) << k.name;   // the outline runs off the top
        if (k.arc)
            EXPECT_LE(box.bottom, 100) << k.name;   // the arc ends at the rightmost point
        else
            EXPECT_EQ(box.bottom, 199) << k.name;
        for (int y : {30, 60, 90}) {
            int red = 0;
            for (int x = 94; x <= 98; ++x)
                red += c.At(x, y) == kRedPixel;
            EXPECT_GE(red, 1) << k.name << " row " << y;
        }
    }
}

} // namespace

TEST(WideArc, ADashedPenWiderThanTheEllipseMovedInsideEndsItsWalk)
{
    // An ellipse of 4 by 2 pixels under a dashed 17-pixel pen drawn inside:
    // moved in by half the pen, both radii fall below zero. The ellipse is
    // drawn (the walk finishes) and stays within the pen's reach of it.
    Canvas c(60, 60);
    c.ctx->SetPenModel(ColorPen(kRedColor, 17, 0x03));
    c.ctx->DrawEllipse(Pt(30, 30), Pt(4, 2), 0);
    const PixelBox box = InkBox(c.image);
    EXPECT_GT(CountInk(c.image), 0);
    EXPECT_GE(box.left, 30 - 4 - 9);
    EXPECT_LE(box.right, 30 + 4 + 9);
    // Turned, the same.
    Canvas turned(60, 60);
    turned.ctx->SetPenModel(ColorPen(kRedColor, 17, 0x03));
    turned.ctx->DrawEllipse(Pt(30, 30), Pt(4, 2), 0x1E0000);
    EXPECT_GT(CountInk(turned.image), 0);
}
