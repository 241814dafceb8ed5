// Lines, polylines and figures through the drawing context, checked by
// geometry and a few telling pixels.

#include "Canvas.h"

#include "kernel/DimFormat.h"
#include "kernel/DimGeometry.h"
#include "kernel/DimStandard.h"
#include "kernel/ParallelAttr.h"
#include "platform/Exceptions.h"
#include "platform/Rgn.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawContextLines, HairlineAndOnePointPenAreOnePixel)
{
    for (int code : {161, 129, 193, 1}) {
        Canvas c;
        c.ctx->SetPenModel(ColorPen(kRedColor, code));
        c.ctx->MoveTo(Pt(10, 20));
        c.ctx->LineTo(Pt(110, 20));
        // One pixel tall, from the start to just before the end, as GDI's lines.
        const PixelBox ink = InkBox(c.image);
        EXPECT_EQ(ink.Height(), 1) << code;
        EXPECT_EQ(ink.top, 20) << code;
        EXPECT_EQ(ink.left, 10) << code;
        EXPECT_EQ(ink.right, 109) << code;
        EXPECT_EQ(CountPixels(c.image, kRedPixel), 100) << code;
    }
}

TEST(DrawContextLines, PenPositionMovesALinesEnds)
{
    // A 6-point blade pen: inside ends flush, centred ends half a width
    // beyond, outside a full width beyond. A round pen's caps end at the
    // points when inside.
    struct Case {
        const char* name;
        BYTE flags;
        int left;
        int right;
    };
    const Case cases[] = {
        {"blade inside", 0xC0 | 0x00, 50, 149},
        {"blade centred", 0xC0 | 0x10, 47, 152},
        {"blade outside", 0xC0 | 0x20, 44, 155},
        {"round inside", 0x40 | 0x00, 50, 149},
        {"round centred", 0x40 | 0x10, 47, 152},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.ctx->SetPenModel(ColorPen(kRedColor, 6, k.flags));
        c.ctx->DrawLine(Pt(50, 75), Pt(150, 75), 0, 0, kExtendBoth);
        const PixelBox ink = InkBox(c.image);
        EXPECT_NEAR(ink.left, k.left, 1) << k.name;
        EXPECT_NEAR(ink.right, k.right, 1) << k.name;
        EXPECT_NEAR(ink.Height(), 6, 1) << k.name;
        SavePicture(c.image, QString("line-pen-position-%1").arg(&k - cases));
    }
}

TEST(DrawContextLines, BladeJoinsFillTheCornerRoundPensRoundIt)
{
    const LongPoint corner[4] = {Pt(20, 30), Pt(120, 30), Pt(120, 130), Pt(20, 130)};
    Canvas blade;
    blade.ctx->SetPenModel(ColorPen(kRedColor, 10, 0xD0));
    blade.ctx->DrawPolyline(corner, 4, false);
    // The outer corner of the right angle at (120, 30) is bevelled by the
    // wedge from (120, 25) to (125, 30); without it the two bands leave a
    // notch there.
    EXPECT_EQ(blade.At(121, 27), kRedPixel);
    EXPECT_EQ(blade.At(123, 28), kRedPixel);
    EXPECT_EQ(blade.At(124, 26), kWhitePixel);
    SavePicture(blade.image, "join-blade");

    Canvas round;
    round.ctx->SetPenModel(ColorPen(kRedColor, 10, 0x50));
    round.ctx->DrawPolyline(corner, 4, false);
    // Round caps of radius 5 around the vertex, not a square corner.
    EXPECT_EQ(round.At(122, 27), kRedPixel);
    EXPECT_EQ(round.At(124, 30), kRedPixel);
    EXPECT_EQ(round.At(124, 26), kWhitePixel);
    SavePicture(round.image, "join-round");
}

TEST(DrawContextLines, DashedPolylineCarriesItsPhaseAcrossVertices)
{
    // Style 1 is 6 on, 2 off, in pixels at this zoom. The first segment is
    // 9 pixels long (steps 0..9); its last pixel is the second one's first.
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1, 0x11));
    const LongPoint points[3] = {Pt(10, 20), Pt(19, 20), Pt(19, 60)};
    c.ctx->DrawPolyline(points, 3, false);
    // Along the path: 6 on, 2 off, repeating, counted from the start without
    // restarting at the vertex.
    int step = 0;
    for (int x = 10; x <= 19; ++x, ++step)
        EXPECT_EQ(c.At(x, 20) == kRedPixel, step % 8 < 6) << x;
    step -= 1;   // the vertex pixel is shared
    for (int y = 20; y <= 60; ++y, ++step)
        EXPECT_EQ(c.At(19, y) == kRedPixel, step % 8 < 6) << y;
    SavePicture(c.image, "dashed-polyline-phase");
}

TEST(DrawContextLines, RectanglePenPositions)
{
    // A 6-point blade pen on the rectangle 50,40 - 150,110.
    struct Case {
        BYTE flags;
        int outerLeft;
        int innerLeft;
    };
    const Case cases[] = {
        {0xC0, 50, 55},   // inside: within the outline
        {0xD0, 47, 52},   // centred: straddles it
        {0xE0, 44, 49},   // outside: around it
    };
    for (const Case& k : cases) {
        Canvas c;
        c.ctx->SetPenModel(ColorPen(kRedColor, 6, k.flags));
        c.ctx->DrawRect(Pt(50, 40), Pt(150, 110), 0);
        const PixelBox ink = InkBox(c.image);
        EXPECT_NEAR(ink.left, k.outerLeft, 1) << int(k.flags);
        EXPECT_NEAR(ink.top, k.outerLeft - 10, 1) << int(k.flags);
        EXPECT_NEAR(ink.right, 200 - k.outerLeft - 1, 1) << int(k.flags);
        // The band is 6 wide on the left side.
        int x = ink.left;
        while (c.At(x, 75) == kRedPixel)
            ++x;
        EXPECT_NEAR(x, k.innerLeft + 1, 1) << int(k.flags);
        EXPECT_EQ(c.At(100, 75), kWhitePixel);
        // Square corners.
        EXPECT_EQ(c.At(ink.left, ink.top), kRedPixel) << int(k.flags);
    }
}

TEST(DrawContextLines, SolidPensStrokeEllipsesInOnePathDashedPensDoNot)
{
    Canvas solid;
    solid.ctx->SetPenModel(ColorPen(kRedColor, 1));
    solid.ctx->DrawEllipse(Pt(100, 75), Pt(60, 40), 0);
    EXPECT_FALSE(solid.ctx->m_bInPath);
    const PixelBox box = InkBox(solid.image);
    EXPECT_NEAR(box.left, 40, 1);
    EXPECT_NEAR(box.right, 160, 1);
    EXPECT_NEAR(box.top, 35, 1);
    EXPECT_NEAR(box.bottom, 115, 1);
    EXPECT_EQ(solid.At(100, 75), kWhitePixel);

    Canvas dashed;
    dashed.ctx->SetPenModel(ColorPen(kRedColor, 1, 0x12));
    dashed.ctx->DrawEllipse(Pt(100, 75), Pt(60, 40), 0);
    const int dashedInk = CountInk(dashed.image);
    EXPECT_GT(dashedInk, 0);
    EXPECT_LT(dashedInk, CountInk(solid.image));
}

TEST(DrawContextLines, TinyEllipseIsAOnePixelDash)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 4));
    c.ctx->DrawEllipse(Pt(50, 50), Pt(1, 1), 0);
    const PixelBox ink = InkBox(c.image);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(ink.Width(), 6);
    EXPECT_LE(ink.Height(), 6);
}

TEST(DrawContextLines, ThickEllipseInTheThreePenPositions)
{
    // A 6-point pen on a circle of radius 40: inside keeps the band within
    // the circle, outside puts it around it, centred straddles it.
    struct Case {
        BYTE flags;
        int outer;
        int inner;
    };
    const Case cases[] = {{0x00, 40, 34}, {0x10, 43, 37}, {0x20, 46, 40}};
    for (const Case& k : cases) {
        Canvas c;
        c.ctx->SetPenModel(ColorPen(kRedColor, 6, k.flags));
        c.ctx->DrawEllipse(Pt(100, 75), Pt(40, 40), 0);
        // Along the horizontal radius to the right.
        int first = -1, last = -1;
        for (int x = 100; x < 160; ++x)
            if (c.At(x, 75) == kRedPixel) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_NEAR(first - 100, k.inner, 1) << int(k.flags);
        EXPECT_NEAR(last - 100 + 1, k.outer, 1) << int(k.flags);
        SavePicture(c.image, QString("ellipse-pen-position-%1").arg(int(k.flags >> 4)));
    }
}

TEST(DrawContextLines, BezierWithStraightControlsIsASegment)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    c.ctx->DrawBezier(Pt(10, 50), Pt(10, 50), Pt(150, 50), Pt(150, 50));
    const PixelBox ink = InkBox(c.image);
    EXPECT_EQ(ink.Height(), 1);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 149);
}

TEST(DrawContextLines, BezierCurvePassesItsMidpointAndContinuesDashes)
{
    // The curve (20,120) (20,20) (180,20) (180,120) passes (100, 45).
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    c.ctx->DrawBezier(Pt(20, 120), Pt(20, 20), Pt(180, 20), Pt(180, 120));
    bool nearMiddle = false;
    for (int y = 43; y <= 47; ++y)
        nearMiddle |= c.At(100, y) == kRedPixel;
    EXPECT_TRUE(nearMiddle);
    EXPECT_EQ(c.At(20, 120), kRedPixel);

    // Dashed: the pattern runs on from piece to piece, so the dashes along
    // the curve are all of one length (none restarts at a piece's start).
    Canvas d;
    d.ctx->SetPenModel(ColorPen(kRedColor, 1, 0x14));   // 48 on, 4 off
    d.ctx->DrawBezier(Pt(20, 120), Pt(20, 20), Pt(180, 20), Pt(180, 120));
    const int dashed = CountPixels(d.image, kRedPixel);
    const int solid = CountPixels(c.image, kRedPixel);
    EXPECT_LT(dashed, solid);
    EXPECT_GT(dashed, solid * 80 / 100);
    SavePicture(d.image, "bezier-dashed");
}

TEST(DrawContextLines, DrawnBezierPixelsAreOnTheHitTestsCurve)
{
    // Drawing and hit test flatten the curve into the same pieces, also
    // where the device coordinates are negative.
    Canvas c;
    c.dc->SetViewportOrg(150, 120);
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    const POINT q[4] = {{-140, -10}, {-100, -110}, {30, 20}, {40, -100}};
    c.ctx->DrawBezier(Pt(q[0].x, q[0].y), Pt(q[1].x, q[1].y), Pt(q[2].x, q[2].y), Pt(q[3].x, q[3].y));
    const CDrawPrim tester;
    int painted = 0;
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x)
            if (c.At(x, y) == kRedPixel) {
                ++painted;
                EXPECT_TRUE(tester.HitTestBezier(q[0], q[1], q[2], q[3], POINT{x - 150, y - 120}, 1)) << x << " " << y;
            }
    EXPECT_GT(painted, 150);
    EXPECT_FALSE(tester.HitTestBezier(q[0], q[1], q[2], q[3], POINT{0, 0}, 1));
}

TEST(DrawContextLines, ClosedTwoPointPolylineIsOneLineWithBothMarks)
{
    Canvas c;
    PenModel pen = ColorPen(kRedColor, 1);
    pen.m_endMarks = 0x22;
    c.ctx->SetPenModel(pen);
    const LongPoint points[2] = {Pt(40, 75), Pt(160, 75)};
    c.ctx->DrawPolyline(points, 2, true, kPenModelMark, kPenModelMark);
    // Arrowheads stand out above and below the line at both ends.
    EXPECT_EQ(c.At(44, 74), kRedPixel);
    EXPECT_EQ(c.At(155, 74), kRedPixel);
    EXPECT_EQ(c.At(100, 74), kWhitePixel);

    const LongPoint one[1] = {Pt(1, 1)};
    EXPECT_THROW(c.ctx->DrawPolyline(one, 1, false), CInvalidArgException);
}

TEST(DrawContextLines, ClosedPolygonJoinsItsLastSideToItsFirst)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 10, 0xD0));
    const LongPoint square[4] = {Pt(50, 30), Pt(150, 30), Pt(150, 120), Pt(50, 120)};
    c.ctx->DrawPolyline(square, 4, true);
    // Every corner bevelled, the first one too: the pixels just inside each
    // bevel are the wedges'.
    EXPECT_EQ(c.At(48, 28), kRedPixel);
    EXPECT_EQ(c.At(151, 28), kRedPixel);
    EXPECT_EQ(c.At(151, 121), kRedPixel);
    EXPECT_EQ(c.At(48, 121), kRedPixel);
    EXPECT_EQ(c.At(46, 26), kWhitePixel);
}

TEST(DrawContextLines, FarSegmentAtHighZoomPaintsRightAndQuickly)
{
    // At zoom level 16 a segment across the drawing runs billions of pixels
    // beyond the view on both sides; only its visible part is walked, and
    // the dash pattern there is where the whole segment puts it.
    Canvas c;
    c.doc.SetZoomLevel(16);
    c.ctx->SetPenModel(ColorPen(kRedColor, 1, 0x11));
    const Fixed y = Units(50.0 / 65536.0);   // device row 50
    c.ctx->MoveTo(LongPoint{Units(-20000), y});
    c.ctx->LineTo(LongPoint{Units(20000), y});
    // The visible part is dashed 6 on 2 off at zoom 2^16 ... but dash lengths
    // are points scaled by the zoom: 6 points are far more than the view, so
    // the whole row is one dash or one gap.
    int red = 0;
    for (int x = 0; x < 200; ++x)
        red += c.At(x, 50) == kRedPixel;
    EXPECT_TRUE(red == 0 || red == 200) << red;

    // A hairline solid segment from far away crosses the view exactly.
    Canvas s;
    s.doc.SetZoomLevel(16);
    s.ctx->SetPenModel(ColorPen(kRedColor, 161));
    s.ctx->MoveTo(LongPoint{Units(-20000), y});
    s.ctx->LineTo(LongPoint{Units(20000), y});
    for (int x = 0; x < 200; ++x)
        EXPECT_EQ(s.At(x, 50), kRedPixel) << x;
    // A wide dashed one too.
    Canvas w;
    w.doc.SetZoomLevel(4);
    w.ctx->SetPenModel(ColorPen(kRedColor, 1, 0x11));
    w.ctx->MoveTo(Pt(-32767, 3));
    w.ctx->LineTo(Pt(32767, 3));
    int wide = 0;
    for (int x = 0; x < 200; ++x)
        wide += w.At(x, 48) == kRedPixel;
    // Dashes of 96 pixels and gaps of 32 at this zoom: both show.
    EXPECT_GT(wide, 0);
    EXPECT_LT(wide, 200);
}

TEST(DrawContextLines, HandleAndMarkerDrawnTwiceLeaveTheImageUnchanged)
{
    Canvas c;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 150; ++y)
            c.image.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    const QImage before = c.image.copy();
    c.ctx->DrawHandle(Pt(50, 50), false);
    EXPECT_NE(c.image, before);
    EXPECT_EQ(c.At(48, 48), ~before.pixel(48, 48) | 0xFF000000u);
    EXPECT_EQ(c.At(52, 52), ~before.pixel(52, 52) | 0xFF000000u);
    EXPECT_EQ(c.At(53, 53), before.pixel(53, 53));
    c.ctx->DrawHandle(Pt(50, 50), false);
    EXPECT_EQ(c.image, before);

    // A locked handle is an inverted checkerboard.
    c.ctx->DrawHandle(Pt(100, 100), true);
    int changed = 0;
    for (int x = 98; x <= 102; ++x)
        for (int y = 98; y <= 102; ++y)
            changed += c.At(x, y) != before.pixel(x, y);
    EXPECT_GE(changed, 12);
    EXPECT_LE(changed, 13);
    c.ctx->DrawHandle(Pt(100, 100), true);
    EXPECT_EQ(c.image, before);

    c.ctx->DrawMarkerBitmap(Pt(150, 60), 294);
    EXPECT_NE(c.image, before);
    c.ctx->DrawMarkerBitmap(Pt(150, 60), 294);
    EXPECT_EQ(c.image, before);
}

TEST(DrawContextLines, RoundRectangleCornersAreArcs)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    c.ctx->DrawRoundRect(Pt(40, 30), Pt(160, 120), Pt(20, 20), 0);
    const PixelBox ink = InkBox(c.image);
    EXPECT_NEAR(ink.left, 40, 1);
    EXPECT_NEAR(ink.right, 160, 1);
    EXPECT_NEAR(ink.top, 30, 1);
    EXPECT_NEAR(ink.bottom, 120, 1);
    // Straight sides, cut corners.
    EXPECT_EQ(c.At(100, 30), kRedPixel);
    EXPECT_EQ(c.At(40, 75), kRedPixel);
    EXPECT_EQ(c.At(41, 31), kWhitePixel);
    // The corner arc passes 45 degrees at (60 - 14.1, 50 - 14.1).
    bool onArc = false;
    for (int d = -1; d <= 1; ++d)
        for (int e = -1; e <= 1; ++e)
            onArc |= c.At(46 + d, 36 + e) == kRedPixel;
    EXPECT_TRUE(onArc);
}

TEST(DrawContextLines, ParallelLineWithCaps)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    ParallelAttr attr(0);
    attr.m_width = Units(20);
    attr.m_alignment = ParallelAttr::kAlignCentred;
    attr.m_endCaps = ParallelAttr::kCapStart | ParallelAttr::kCapEnd;
    c.ctx->DrawParallelLine(Pt(40, 75), Pt(160, 75), attr);
    // Two lines 20 apart and the caps across both ends.
    EXPECT_EQ(c.At(100, 65), kRedPixel);
    EXPECT_EQ(c.At(100, 85), kRedPixel);
    EXPECT_EQ(c.At(100, 75), kWhitePixel);
    EXPECT_EQ(c.At(40, 75), kRedPixel);
    EXPECT_EQ(c.At(160, 75), kRedPixel);

    Canvas open;
    open.ctx->SetPenModel(ColorPen(kRedColor, 1));
    attr.m_endCaps = 0;
    open.ctx->DrawParallelLine(Pt(40, 75), Pt(160, 75), attr);
    EXPECT_EQ(open.At(40, 75), kWhitePixel);
    EXPECT_EQ(open.At(160, 75), kWhitePixel);
}

TEST(DrawContextLines, PathBecomesAFillRegion)
{
    Canvas c;
    c.dc->SetViewportOrg(7, 5);
    c.ctx->SetPenModel(ColorPen(kRedColor, 4));
    c.ctx->UseDefaultPen(true);
    EXPECT_TRUE(c.ctx->BeginPath());
    const LongPoint triangle[3] = {Pt(20, 20), Pt(120, 20), Pt(20, 100)};
    c.ctx->DrawPolyline(triangle, 3, true);
    CRgn region;
    ASSERT_TRUE(c.ctx->EndPath(&region));
    EXPECT_FALSE(c.ctx->m_bInPath);
    // Nothing drawn while tracing; the region is in logical coordinates.
    EXPECT_EQ(CountInk(c.image), 0);
    EXPECT_TRUE(region.PtInRegion(30, 30));
    EXPECT_FALSE(region.PtInRegion(100, 90));
    c.ctx->SetFillModel(ColorFill(kRedColor));
    c.ctx->FillWithFillPaint(&region);
    EXPECT_EQ(c.At(37, 35), kRedPixel);
    EXPECT_EQ(c.At(22, 20), kWhitePixel);
    EXPECT_EQ(c.At(110, 95), kWhitePixel);
}

TEST(DrawContextLines, IsRectVisibleFollowsTheClip)
{
    Canvas c;
    c.dc->IntersectClipRect(RECT{0, 0, 100, 100});
    EXPECT_TRUE(c.ctx->IsRectVisible(LongRect{Units(50), Units(50), Units(60), Units(60)}));
    EXPECT_FALSE(c.ctx->IsRectVisible(LongRect{Units(120), Units(10), Units(140), Units(20)}));
    // The right and bottom edges count.
    EXPECT_TRUE(c.ctx->IsRectVisible(LongRect{Units(90), Units(99), Units(95), Units(99)}));
}

// --- dimensions ------------------------------------------------------------------------

struct DimFixture {
    DimStandard standard;
    DimFormat format;
    LineDimGeometry line;

    DimFixture()
    {
        line.m_pStandard = &standard;
        line.m_pFormat = &format;
        line.m_dimStart = Pt(40, 60);
        line.m_dimEnd = Pt(160, 60);
        line.m_extensionEnd = line.m_dimEnd;
        line.m_leaderEnd = line.m_dimEnd;
        line.m_witness1Start = Pt(40, 120);
        line.m_witness1End = Pt(40, 50);
        line.m_witness2Start = Pt(160, 120);
        line.m_witness2End = Pt(160, 50);
    }
};

TEST(DrawContextDims, LineDimensionCutAtItsTextAndClipGivenBack)
{
    Canvas c;
    DimFixture d;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    CRgn text;
    text.CreateRectRgn(90, 55, 110, 65);
    c.ctx->DrawLineDim(&d.line, 2, 2, &text);
    EXPECT_EQ(c.At(70, 60), kRedPixel);
    EXPECT_EQ(c.At(100, 60), kWhitePixel);
    EXPECT_EQ(c.At(40, 100), kRedPixel);    // witness lines
    EXPECT_EQ(c.At(160, 100), kRedPixel);
    EXPECT_EQ(c.At(43, 59), kRedPixel);     // arrowheads inside
    EXPECT_EQ(c.At(156, 59), kRedPixel);
    EXPECT_EQ(c.At(47, 58), kWhitePixel);
    // No clip region before, none after.
    CRgn clip;
    EXPECT_EQ(c.dc->GetClipRgn(clip), 0);
    c.ctx->MoveTo(Pt(95, 70));
    c.ctx->LineTo(Pt(105, 70));
    EXPECT_EQ(c.At(100, 70), kRedPixel);
}

TEST(DrawContextDims, AnExistingClipComesBack)
{
    Canvas c;
    DimFixture d;
    c.dc->IntersectClipRect(RECT{0, 0, 120, 150});
    CRgn before;
    ASSERT_EQ(c.dc->GetClipRgn(before), 1);
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    CRgn text;
    text.CreateRectRgn(90, 55, 110, 65);
    c.ctx->DrawLineDim(&d.line, 2, 2, &text);
    CRgn after;
    ASSERT_EQ(c.dc->GetClipRgn(after), 1);
    EXPECT_TRUE(after.EqualRgn(&before));
    EXPECT_EQ(c.At(70, 60), kRedPixel);
    EXPECT_EQ(c.At(130, 60), kWhitePixel);
}

TEST(DrawContextDims, ArrowsOutsideDrawStubsBeyondTheEnds)
{
    Canvas c;
    DimFixture d;
    d.format.m_arrowsInside = false;
    d.format.m_witnessLines = false;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    c.ctx->DrawLineDim(&d.line, 2, 2, nullptr);
    // 0.25 inch stubs (18 points) outside both ends, and no line between.
    EXPECT_EQ(c.At(100, 60), kWhitePixel);
    EXPECT_EQ(c.At(25, 60), kRedPixel);
    EXPECT_EQ(c.At(175, 60), kRedPixel);
    EXPECT_EQ(c.At(20, 60), kWhitePixel);
    // The arrowheads' tips at the ends, their bodies outside.
    EXPECT_EQ(c.At(36, 58), kRedPixel);
    EXPECT_EQ(c.At(44, 58), kWhitePixel);
}

TEST(DrawContextDims, AngularDimensionDrawsItsArc)
{
    Canvas c;
    DimStandard standard;
    DimFormat format;
    format.m_witnessLines = false;
    AngularDimGeometry a;
    a.m_pStandard = &standard;
    a.m_pFormat = &format;
    a.m_vertex = Pt(40, 120);
    a.m_dimStart = Pt(140, 120);
    a.m_dimEnd = Pt(40, 20);
    a.m_extensionEnd = a.m_dimEnd;
    a.m_direction = 1;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    c.ctx->DrawAngularDim(&a, 0, 0, nullptr);
    // A quarter circle of radius 100 through 45 degrees.
    bool onArc = false;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            onArc |= c.At(40 + 71 + dx, 120 - 71 + dy) == kRedPixel;
    EXPECT_TRUE(onArc);
    EXPECT_EQ(c.At(90, 70), kWhitePixel);
}

} // namespace
