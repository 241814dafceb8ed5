// The end-mark table, the pull-back of lines under their marks, the ends
// moved for the pen position, and every mark drawn.

#include "Canvas.h"

#include "render/EndMarks.h"
#include "render/Mapper.h"

#include <gtest/gtest.h>

namespace {

TEST(EndMarks, TableRowsAndLookup)
{
    const EndMarkTable& t = EndMarkEntries();
    // Entry 0 of every row is empty.
    for (int r = 0; r < kEndMarkRows; ++r)
        EXPECT_EQ(t[size_t(16 * r)].kind, 0) << r;

    struct Case {
        int style;
        int widthKey;
        int index;
        int kind;
        int length;
        int halfWidth;
    };
    const Case cases[] = {
        {2, 1, 2, kMarkArrow, 5, 3},          // 1-point row
        {2, 10, 2, kMarkArrow, 5, 3},         // no 10-point row: the 1-point one
        {2, 0, 2, kMarkArrow, 5, 3},          // hairline
        {2, 161, 2, kMarkArrow, 5, 3},        // 0.5 point (low byte 161)
        {2, 11, 2 + 16 * 9, kMarkArrow, 24, 15},
        {4, 4, 4 + 16 * 3, kMarkArrow, 18, 5},
        {13, 16, 13 + 16 * 12, kMarkCross, 25, 25},
        {7, 9, 7 + 16 * 8, kMarkDot, 6, 6},
        {15, 1, 15, kMarkLineArrow, 9, 3},
        {0, 1, 0, 0, 0, 0},
        {16, 1, 0, 0, 0, 0},                  // not a style
        {-1, 1, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const int index = FindEndmarkEntry(std::int16_t(k.style), k.widthKey);
        EXPECT_EQ(index, k.index) << k.style << " " << k.widthKey;
        const EndMarkEntry& e = t[size_t(index)];
        EXPECT_EQ(e.kind, k.kind) << k.style;
        EXPECT_EQ(e.length, k.length) << k.style;
        EXPECT_EQ(e.halfWidth, k.halfWidth) << k.style;
    }
    const EndMarkEntry& notched = t[size_t(FindEndmarkEntry(4, 4))];
    EXPECT_EQ(notched.notch, 3);
    EXPECT_EQ(notched.widthKey, 4);
    EXPECT_EQ(notched.flags, kMarkFilled);
    EXPECT_EQ(t[size_t(FindEndmarkEntry(14, 1))].flags, kMarkClosedLines);
}

// The mark geometry works in 16.16 radians, whose cosine of pi is a hair
// short of -1: results come within a few raw units of the exact lengths.
void expectNear(const LongPoint& actual, const LongPoint& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 32);
    EXPECT_NEAR(actual.y, expected.y, 32);
}

TEST(EndMarks, PullBackLineEnds)
{
    LongPoint a, b;
    PullBackLineEnds(Pt(0, 10), Pt(100, 10), Units(15), Units(5), a, b);
    expectNear(a, Pt(15, 10));
    expectNear(b, Pt(95, 10));
    PullBackLineEnds(Pt(10, 100), Pt(10, 0), Units(20), 0, a, b);
    expectNear(a, Pt(10, 80));
    expectNear(b, Pt(10, 0));
    // A diagonal moves along both axes.
    PullBackLineEnds(Pt(0, 0), Pt(30, 40), Units(5), Units(10), a, b);
    EXPECT_NEAR(a.x, Units(3), 32);
    EXPECT_NEAR(a.y, Units(4), 32);
    EXPECT_NEAR(b.x, Units(24), 32);
    EXPECT_NEAR(b.y, Units(32), 32);
}

TEST(EndMarks, PullBackUnderTheMarks)
{
    CMapper mapper;
    CDrawPrim prim;
    LongPoint a, b;
    // A 100-point line with a 4-point pen and start style 4 (long notched
    // filled arrow, 18 long with a notch of 3) loses 15 points at the start.
    prim.PullBackForEndMarks(mapper, Pt(0, 0), Pt(100, 0), 4, 0, kMarkAtStart | kMarkAtEnd, 4, a, b);
    expectNear(a, Pt(15, 0));
    expectNear(b, Pt(100, 0));
    // Dots, ticks and crosses do not shorten it.
    for (int style = 7; style <= 13; ++style) {
        prim.PullBackForEndMarks(mapper, Pt(0, 0), Pt(100, 0), std::int16_t(style), std::int16_t(style),
                                 kMarkAtStart | kMarkAtEnd, 4, a, b);
        expectNear(a, Pt(0, 0));
        expectNear(b, Pt(100, 0));
    }
    // Line arrows by one and a half pen widths.
    prim.PullBackForEndMarks(mapper, Pt(0, 0), Pt(100, 0), 14, 15, kMarkAtStart | kMarkAtEnd, 4, a, b);
    expectNear(a, Pt(6, 0));
    expectNear(b, Pt(94, 0));
    // Only the ends the flags name.
    prim.PullBackForEndMarks(mapper, Pt(0, 0), Pt(100, 0), 2, 2, kMarkAtEnd, 1, a, b);
    expectNear(a, Pt(0, 0));
    expectNear(b, Pt(95, 0));
}

TEST(EndMarks, EndsMovedForThePenPosition)
{
    CMapper mapper;
    CDrawPrim prim;
    LongPoint a, b;
    struct Case {
        int position;
        Fixed move;   // along the line, outward positive
    };
    // Half of a 4-point pen less one raw unit, halved: (4.0 - 1) >> 1.
    const Fixed half = (Units(4) - 1) >> 1;
    const Case cases[] = {{0, -half}, {1, 0}, {2, half}, {3, 2 * half}};
    for (const Case& k : cases) {
        PenModel pen = ColorPen(0, 4, BYTE(k.position << 4));
        prim.AdjustLineEndsForPen(mapper, pen, 0, 0, kMarkAtStart | kMarkAtEnd, Pt(10, 0), Pt(90, 0), a, b);
        EXPECT_NEAR(a.x, Units(10) - k.move, 2) << k.position;
        EXPECT_NEAR(b.x, Units(90) + k.move, 2) << k.position;
        EXPECT_EQ(a.y, 0);
    }
    // Never when both ends carry marks; a marked end stays.
    PenModel outside = ColorPen(0, 4, 0x20);
    prim.AdjustLineEndsForPen(mapper, outside, 2, 2, kMarkAtStart | kMarkAtEnd, Pt(10, 0), Pt(90, 0), a, b);
    EXPECT_EQ(a, Pt(10, 0));
    EXPECT_EQ(b, Pt(90, 0));
    prim.AdjustLineEndsForPen(mapper, outside, 2, 0, kMarkAtStart | kMarkAtEnd, Pt(10, 0), Pt(90, 0), a, b);
    EXPECT_EQ(a, Pt(10, 0));
    EXPECT_NEAR(b.x, Units(90) + half, 2);
}

TEST(EndMarks, NotchedArrowTipOnTheStartLineFromTheNotch)
{
    // Drawn through a line: the tip of the start mark at the start point, the
    // line itself beginning 15 points in.
    Canvas c(220, 60);
    PenModel pen = ColorPen(kRedColor, 4);
    pen.m_endMarks = 0x04;
    c.ctx->SetPenModel(pen);
    c.ctx->MoveTo(Pt(20, 30));
    c.ctx->LineTo(Pt(120, 30), kPenModelMark, 0, 0);
    const PixelBox ink = InkBox(c.image);
    EXPECT_NEAR(ink.left, 20, 1);
    EXPECT_NEAR(ink.right, 119, 1);
    // Arrow base half width 5 points around the line 18 points in.
    EXPECT_NEAR(ink.Height(), 11, 2);
    // Between the notch (at 35) and the base (at 38), off the line's band,
    // the arrow's barbs: the line itself is 4 wide.
    EXPECT_EQ(c.At(37, 25), kRedPixel);
    EXPECT_EQ(c.At(36, 34), kRedPixel);
    // Beyond the base nothing but the line.
    EXPECT_EQ(c.At(45, 25), kWhitePixel);
    SavePicture(c.image, "end-mark-notched");
}

TEST(EndMarks, EveryMarkDrawnOnce)
{
    // Each style at both ends of a horizontal line: ink around each end,
    // shaped by its kind.
    Canvas c(240, 16 * 20);
    PenModel pen = ColorPen(kRedColor, 2);
    for (int style = 0; style < 16; ++style) {
        pen.m_endMarks = BYTE(style | (style << 4));
        c.ctx->SetPenModel(pen);
        const double y = 10 + 20 * style;
        c.ctx->MoveTo(Pt(40, y));
        c.ctx->LineTo(Pt(200, y), kPenModelMark, kPenModelMark, 0);
    }
    SavePicture(c.image, "end-marks-all");
    auto inkAround = [&](int x0, int x1, int y) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int dy = -9; dy <= 9; ++dy)
                n += c.At(x, y + dy) != kWhitePixel && (dy < -1 || dy > 1);
        return n;
    };
    for (int style = 0; style < 16; ++style) {
        const int y = 10 + 20 * style;
        // Ink off the line's own band near the start, none in the middle.
        if (style == 0)
            EXPECT_EQ(inkAround(30, 60, y), 0);
        else
            EXPECT_GT(inkAround(30, 60, y), 4) << style;
        EXPECT_EQ(inkAround(100, 140, y), 0) << style;
    }
    // White-inside arrows are white inside their red frame; filled ones red.
    // Style 5: a long white arrow, 10 long; the line stops at its base.
    const int yWhite = 10 + 20 * 5;
    EXPECT_EQ(c.At(48, yWhite), kWhitePixel);
    EXPECT_EQ(c.At(48, yWhite + 20), kRedPixel);   // style 6 filled
    // Dots of style 8 (radius 2) sit on the end points; a white dot (style 9)
    // is white at its centre.
    EXPECT_EQ(c.At(40, 10 + 20 * 8), kRedPixel);
    EXPECT_EQ(c.At(40, 10 + 20 * 9), kWhitePixel);
    EXPECT_EQ(c.At(40 + 4, 10 + 20 * 9), kRedPixel);
}

TEST(EndMarks, OutsideArrowStandsBeyondTheEndAndReversedTurnsAround)
{
    Canvas c(200, 80);
    c.ctx->SetPenModel(ColorPen(kRedColor, 1));
    CDrawPrim& prim = c.ctx->GetPrim();
    // Inside: the tip on the start point, the body toward the end.
    prim.DrawEndMark(*c.ctx, Pt(50, 20), Pt(150, 20), 2, kMarkAtStart, c.ctx->GetPenModel(), false);
    PixelBox ink = InkBox(c.image);
    EXPECT_NEAR(ink.left, 50, 1);
    EXPECT_NEAR(ink.right, 55, 1);
    // Outside: beyond the start point.
    c.image.fill(kWhitePixel);
    prim.DrawEndMark(*c.ctx, Pt(50, 20), Pt(150, 20), 2, kMarkAtStart, c.ctx->GetPenModel(), true);
    ink = InkBox(c.image);
    EXPECT_LT(ink.left, 50);
    EXPECT_LE(ink.right, 51);
    // Reversed: the tip points away from the line.
    c.image.fill(kWhitePixel);
    prim.DrawEndMark(*c.ctx, Pt(50, 20), Pt(150, 20), 2, kMarkAtStart | kMarkReversed, c.ctx->GetPenModel(), false);
    ink = InkBox(c.image);
    EXPECT_NEAR(ink.right, 50, 1);
    EXPECT_NEAR(ink.left, 45, 1);
    // A zero-length line's start arrow points along +x, its end arrow along -x.
    c.image.fill(kWhitePixel);
    prim.DrawEndMark(*c.ctx, Pt(100, 50), Pt(100, 50), 2, kMarkAtStart, c.ctx->GetPenModel(), false);
    ink = InkBox(c.image);
    EXPECT_NEAR(ink.left, 95, 1);
    EXPECT_NEAR(ink.right, 100, 1);
}

TEST(EndMarks, PatternPensMarkInBlackAndGreyedLayersDrawNone)
{
    Canvas c(200, 60);
    c.ctx->m_bGreyed = true;
    PenModel pen = ColorPen(kRedColor, 1);
    pen.m_endMarks = 0x22;
    c.ctx->SetPenModel(pen);
    c.ctx->MoveTo(Pt(20, 30));
    c.ctx->LineTo(Pt(180, 30), kPenModelMark, kPenModelMark, 0);
    // A plain grey line, stopping at the marks' bases.
    const PixelBox ink = InkBox(c.image);
    EXPECT_EQ(ink.Height(), 1);
    EXPECT_EQ(ink.left, 25);
    EXPECT_EQ(ink.right, 174);

    Canvas p(200, 60);
    PenModel none = ColorPen(kRedColor, 1);
    none.m_kind = kPaintNone;
    p.ctx->GetPrim().DrawEndMark(*p.ctx, Pt(20, 30), Pt(180, 30), 2, kMarkAtStart, none, false);
    EXPECT_EQ(CountInk(p.image), 0);
}

TEST(EndMarks, ArcMarksOnlyDrawsNoArc)
{
    Canvas c(200, 200);
    PenModel pen = ColorPen(kRedColor, 1);
    c.ctx->SetPenModel(pen);
    c.ctx->StrokeArc(Pt(100, 100), Pt(60, 60), Pt(160, 100), Pt(100, 40), kArcCounterClockwise, 0, 2, 2, 0,
                     kMarkReversed);
    // Marks at both ends, nothing along the arc between them.
    int nearStart = 0, nearEnd = 0;
    for (int d = -6; d <= 6; ++d)
        for (int e = -6; e <= 6; ++e) {
            nearStart += c.At(160 + d, 100 + e) == kRedPixel;
            nearEnd += c.At(100 + d, 40 + e) == kRedPixel;
        }
    EXPECT_GT(nearStart, 4);
    EXPECT_GT(nearEnd, 4);
    EXPECT_EQ(c.At(142, 58), kWhitePixel);   // the arc at 45 degrees
    EXPECT_EQ(c.At(143, 57), kWhitePixel);
}

} // namespace
