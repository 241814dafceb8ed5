// The primitive drawer's segments of the context's pen: dash styles, the
// hairline width code, forced dashes for the samples, solid bands.

#include "Canvas.h"

#include "render/DrawingPreferences.h"
#include "render/GDI.h"

#include <gtest/gtest.h>

namespace {

// Draws one segment through the drawer as the context does, the pen and its
// brush selected.
void segment(Canvas& c, POINT from, POINT to, bool force = false)
{
    CGDIObject<CPen> pen(c.dc.get(), c.ctx->GetGdiPen());
    CGDIObject<CBrush> brush(c.dc.get(), c.ctx->GetPenBrush());
    c.dc->MoveTo(from);
    c.ctx->GetPrim().DrawSegment(*c.ctx, from, to, force);
}

int redRun(const Canvas& c, int y, int x0, int x1)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += c.At(x, y) == kRedPixel;
    return n;
}

TEST(SegmentDrawer, StyleZeroIsSolidWhateverItsRecordHolds)
{
    Canvas c;
    c.doc.Tables().m_dashTable[0].count = 2;
    c.doc.Tables().m_dashTable[0].lengths[0] = 2;
    c.doc.Tables().m_dashTable[0].lengths[1] = 2;
    CDrawContext ctx(c.dc.get(), &c.mapper, &c.doc.Tables());
    ctx.SetPenModel(ColorPen(kRedColor, 1, 0x10));
    ctx.MoveTo(Pt(10, 10));
    ctx.LineTo(Pt(110, 10));
    EXPECT_EQ(redRun(c, 10, 10, 109), 100);
}

TEST(SegmentDrawer, SamplesShowDashesWhileLineStylesAreHidden)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 1, 0x11));
    SetHideLineStyles(true);
    segment(c, POINT{10, 10}, POINT{90, 10});
    segment(c, POINT{10, 30}, POINT{90, 30}, true);
    SetHideLineStyles(false);
    EXPECT_EQ(redRun(c, 10, 10, 89), 80);
    // 6 on, 2 off, both ends included: 81 steps.
    EXPECT_EQ(redRun(c, 30, 10, 90), 61);
}

TEST(SegmentDrawer, WidthCodeZeroTakesLengthsAsPixelsAndRestartsEachSegment)
{
    // At zoom level 1, style 1 (6, 2) is 12 and 4 pixels for a one-point pen
    // but 6 and 2 for width code 0, whose segments each start a new dash.
    Canvas c;
    c.doc.SetZoomLevel(1);
    PenModel hairline = ColorPen(kRedColor, 0, 0x11);
    c.ctx->SetPenModel(hairline);
    segment(c, POINT{10, 10}, POINT{13, 10});
    segment(c, POINT{13, 10}, POINT{40, 10});
    // The second segment starts afresh at 13: on 13-18, off 19-20, on 21-26.
    EXPECT_EQ(c.At(18, 10), kRedPixel);
    EXPECT_EQ(c.At(19, 10), kWhitePixel);
    EXPECT_EQ(c.At(21, 10), kRedPixel);

    Canvas d;
    d.doc.SetZoomLevel(1);
    d.ctx->SetPenModel(ColorPen(kRedColor, 1, 0x11));
    // One point is two pixels here: a band two wide; the dashes 12 and 4.
    d.ctx->MoveTo(Pt(5, 5));
    d.ctx->LineTo(Pt(45, 5));
    EXPECT_EQ(d.At(21, 10), kRedPixel);
    EXPECT_EQ(d.At(23, 10), kWhitePixel);
    EXPECT_EQ(d.At(25, 10), kWhitePixel);
    EXPECT_EQ(d.At(26, 10), kRedPixel);
}

TEST(SegmentDrawer, OddWideVerticalSolidBandCoversItsWidth)
{
    // A dashed pen whose pattern has a single length draws one solid band of
    // exactly its width in columns, down or up.
    for (int width : {3, 5}) {
        for (bool down : {true, false}) {
            Canvas c;
            c.doc.Tables().m_dashTable[5].count = 1;
            c.doc.Tables().m_dashTable[5].lengths = {7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            CDrawContext ctx(c.dc.get(), &c.mapper, &c.doc.Tables());
            ctx.SetPenModel(ColorPen(kRedColor, width, 0x15));
            ctx.MoveTo(Pt(50, down ? 20 : 120));
            ctx.LineTo(Pt(50, down ? 120 : 20));
            const PixelBox ink = InkBox(c.image);
            EXPECT_EQ(ink.Width(), width) << width << down;
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 50, 1) << width << down;
            for (int y = 25; y < 115; ++y)
                EXPECT_EQ(c.At(ink.left + 1, y), kRedPixel) << y;
        }
    }
}

TEST(SegmentDrawer, ZeroLengthWideSegmentLeavesNothing)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 6, 0x12));
    segment(c, POINT{50, 50}, POINT{50, 50});
    EXPECT_EQ(CountInk(c.image), 0);
}

TEST(SegmentDrawer, NoPaintOrNegativeValueDrawsNothing)
{
    Canvas c;
    PenModel negative = ColorPen(kRedColor, 1);
    negative.m_value = -5;
    c.ctx->SetPenModel(negative);
    segment(c, POINT{10, 10}, POINT{90, 10});
    EXPECT_EQ(CountInk(c.image), 0);
}

} // namespace
