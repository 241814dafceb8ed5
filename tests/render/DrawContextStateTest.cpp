// The drawing context's attributes: how pens and fills become drawing
// objects, greyed layers, hidden line styles, own pattern bitmaps.

#include "Canvas.h"

#include "platform/BitmapTable.h"
#include "platform/Dib.h"
#include "render/DrawingPreferences.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawContextState, TranslucentPensGetATranslucentPen)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 3));
    EXPECT_FALSE(c.ctx->HasGdiplusPen());

    PenModel translucent = ColorPen(kPaletteGreenIndex, 3);
    translucent.m_opacity = 254;
    c.ctx->SetPenModel(translucent);
    ASSERT_TRUE(c.ctx->HasGdiplusPen());
    // The palette colour resolves through the document's palette by its
    // 16-bit index.
    EXPECT_EQ(c.ctx->GetGdiplusPen().color, 0xFE00A000u);
    EXPECT_EQ(c.ctx->GetGdiplusPen().width, 3.0f);

    c.ctx->SetPenModel(ColorPen(kRedColor));
    EXPECT_FALSE(c.ctx->HasGdiplusPen());

    c.ctx->m_bAlphaTarget = true;
    c.ctx->SetPenModel(ColorPen(kRedColor));
    ASSERT_TRUE(c.ctx->HasGdiplusPen());
    EXPECT_EQ(c.ctx->GetGdiplusPen().color, 0xFFFF0000u);
}

TEST(DrawContextState, GreyedLayersDrawSolidGreyAndNoFill)
{
    Canvas c;
    c.ctx->m_bGreyed = true;
    c.ctx->SetFillModel(ColorFill(kRedColor));
    CRgn box;
    box.CreateRectRgn(10, 10, 60, 60);
    c.ctx->FillWithFillPaint(&box);
    EXPECT_EQ(CountInk(c.image), 0);

    // Red, dashed, 3 points, with end marks.
    PenModel pen = ColorPen(kRedColor, 3, 0x12);
    pen.m_endMarks = 0x22;
    c.ctx->SetPenModel(pen);
    EXPECT_EQ(c.ctx->GetPenModel().m_kind, kPaintColor);
    EXPECT_EQ(COLORREF(c.ctx->GetPenModel().m_value), kGreyedColor);
    EXPECT_EQ(c.ctx->GetPenModel().DashStyle(), 0);
    EXPECT_EQ(c.ctx->GetPenModel().m_endMarks, 0x22);
    c.ctx->MoveTo(Pt(20, 100));
    c.ctx->LineTo(Pt(180, 100), kPenModelMark, kPenModelMark, 0);
    const QRgb grey = 0xFFD2D2D2u;
    EXPECT_EQ(CountPixels(c.image, kRedPixel), 0);
    // Solid, three pixels thick, and no marks: nothing outside the band.
    for (int x = 40; x < 160; ++x)
        EXPECT_EQ(c.At(x, 100), grey) << x;
    const PixelBox ink = InkBox(c.image);
    EXPECT_EQ(ink.Height(), 3);
    // The line still stops short of its marks' bases.
    EXPECT_GT(ink.left, 20);
    EXPECT_LT(ink.right, 180);
}

TEST(DrawContextState, HiddenLineStylesDrawDashedPensSolid)
{
    Canvas c;
    c.ctx->SetPenModel(ColorPen(kRedColor, 161, 0x11));
    c.ctx->MoveTo(Pt(10, 20));
    c.ctx->LineTo(Pt(190, 20));
    int dashed = 0;
    for (int x = 10; x < 190; ++x)
        dashed += c.At(x, 20) == kRedPixel;
    EXPECT_LT(dashed, 170);
    EXPECT_GT(dashed, 100);

    SetHideLineStyles(true);
    c.ctx->SetPenModel(ColorPen(kRedColor, 161, 0x11));
    EXPECT_FALSE(c.ctx->IsPenDashed());
    EXPECT_TRUE(c.ctx->CanStrokeAsPath());
    c.ctx->MoveTo(Pt(10, 40));
    c.ctx->LineTo(Pt(190, 40));
    SetHideLineStyles(false);
    for (int x = 10; x < 190; ++x)
        EXPECT_EQ(c.At(x, 40), kRedPixel) << x;
}

TEST(DrawContextState, FillStartsADefaultPen)
{
    Canvas c;
    PenModel pen = ColorPen(kRedColor, 7, 0x2F);
    pen.m_opacity = 100;
    c.ctx->SetPenModel(pen);
    c.ctx->SetFillModel(ColorFill(kRedColor));
    EXPECT_EQ(c.ctx->GetPenModel(), PenModel());
    EXPECT_FALSE(c.ctx->HasGdiplusPen());
}

TEST(DrawContextState, WhichPensStrokeAsOnePath)
{
    struct Case {
        const char* name;
        PenModel pen;
        bool inPath;
        bool plainOutline;
        bool expected;
    };
    PenModel none = ColorPen(0);
    none.m_kind = kPaintNone;
    const Case cases[] = {
        {"solid colour", ColorPen(kRedColor, 4), false, false, true},
        {"dashed", ColorPen(kRedColor, 4, 0x13), false, false, false},
        {"no pen", none, false, false, false},
        {"already in a path", ColorPen(kRedColor), true, false, false},
        {"plain outline", ColorPen(kRedColor), false, true, false},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.ctx->SetPenModel(k.pen);
        c.ctx->m_bInPath = k.inPath;
        c.ctx->m_bPlainOutline = k.plainOutline;
        EXPECT_EQ(c.ctx->CanStrokeAsPath(), k.expected) << k.name;
    }
}

// A one-bit 8 x 8 pattern whose colour table says red and yellow: on
// screen it shows black on white all the same.
DibHandle oneBitPattern()
{
    Dib dib = Dib::Create(8, 8, 1);
    dib.colors[0] = RGBQUAD{0, 0, 255, 0};
    dib.colors[1] = RGBQUAD{0, 255, 255, 0};
    for (int y = 0; y < 8; ++y)
        dib.ScanLine(y)[0] = (y & 1) ? 0xF0 : 0x0F;
    return BitmapTable::Add(std::move(dib));
}

TEST(DrawContextState, OwnOneBitPatternIsBlackOnWhite)
{
    Canvas c;
    FillModel fill;
    fill.SetOwnBitmap(oneBitPattern());
    c.ctx->SetFillModel(fill);
    CRgn box;
    box.CreateRectRgn(16, 16, 48, 48);
    c.ctx->FillWithFillPaint(&box);
    // Anchored at the region's left-top: row 0 is 0x0F (four clear, four set).
    EXPECT_EQ(c.At(16, 16), kBlackPixel);
    EXPECT_EQ(c.At(19, 16), kBlackPixel);
    EXPECT_EQ(c.At(20, 16), kWhitePixel);
    EXPECT_EQ(c.At(16, 17), kWhitePixel);
    EXPECT_EQ(c.At(20, 17), kBlackPixel);
    EXPECT_EQ(CountInk(c.image, kWhitePixel), 32 * 32 / 2);
    EXPECT_EQ(CountPixels(c.image, 0xFFFF0000u), 0);
    EXPECT_EQ(CountPixels(c.image, 0xFFFFFF00u), 0);
}

TEST(DrawContextState, NoPenDrawsNothing)
{
    Canvas c;
    PenModel none = ColorPen(kRedColor, 4);
    none.m_kind = kPaintNone;
    c.ctx->SetPenModel(none);
    c.ctx->MoveTo(Pt(10, 10));
    c.ctx->LineTo(Pt(100, 100));
    c.ctx->DrawEllipse(Pt(100, 70), Pt(30, 20), 0);
    EXPECT_EQ(CountInk(c.image), 0);
}

TEST(DrawContextState, DottedPenForTextFrames)
{
    Canvas c;
    c.ctx->SetDottedPen();
    c.ctx->MoveTo(Pt(10, 10));
    c.ctx->LineTo(Pt(100, 10));
    const int black = CountPixels(c.image, kBlackPixel);
    EXPECT_GT(black, 30);
    EXPECT_LT(black, 60);
}

} // namespace

namespace {

// A context kept over a run of objects keeps the GDI pen of equal colour
// pens; whatever changes between them (zoom, greying, alpha target, colour,
// ends, a fill or the dotted frame pen in between) must still come out as a
// fresh context draws it.
TEST(DrawContextState, KeptPensDrawAsFreshOnes)
{
    struct Step {
        PenModel pen;
        int zoomLevel;
        bool greyed;
        bool alphaTarget;
        bool fillFirst;
    };
    PenModel round = ColorPen(kRedColor, 3, 0x50);
    PenModel translucent = ColorPen(kRedColor, 3);
    translucent.m_opacity = 128;
    const Step steps[] = {
        {ColorPen(kRedColor, 3), 0, false, false, false},
        {ColorPen(kRedColor, 5), 0, false, false, false},   // wider
        {ColorPen(kRedColor, 3), 1, false, false, false},   // zoomed: wider
        {ColorPen(kRedColor, 3), 1, true, false, false},    // greyed
        {ColorPen(kRedColor, 3), 1, false, false, false},
        {round, 1, false, false, false},                    // round ends
        {ColorPen(kPaletteGreenIndex, 3), 1, false, false, false},
        {ColorPen(kPaletteGreenIndex, 3), 1, false, false, true},
        {translucent, 1, false, false, false},
        {ColorPen(kRedColor, 3), 1, false, true, false},    // alpha target
        {ColorPen(kRedColor, 1), 0, false, false, false},
        {ColorPen(kRedColor, 1), 0, false, false, false},
    };
    auto draw = [](CDrawContext& ctx, Canvas& c, const Step& step, int i) {
        c.doc.SetZoomLevel(step.zoomLevel);
        ctx.m_bGreyed = step.greyed;
        ctx.m_bAlphaTarget = step.alphaTarget;
        if (step.fillFirst)
            ctx.SetFillModel(ColorFill(RGB(0, 0, 255)));
        ctx.SetPenModel(step.pen);
        const double y = 8 + 11 * i;
        ctx.DrawLine(Pt(6, y), Pt(60, y + 5));
        ctx.DrawEllipse(Pt(80, y), LongPoint{Units(4), Units(4)}, 0);
    };
    SetZoomLineWeights(true);
    Canvas kept(200, 300);
    Canvas fresh(200, 300);
    int i = 0;
    for (const Step& step : steps) {
        draw(*kept.ctx, kept, step, i);
        CDrawContext ctx(fresh.dc.get(), &fresh.mapper, &fresh.doc.Tables());
        draw(ctx, fresh, step, i);
        ++i;
    }
    SetZoomLineWeights(false);
    ASSERT_GT(CountInk(kept.image), 500);
    EXPECT_GT(CountPixels(kept.image, 0xFFD2D2D2u), 20);   // the greyed step
    int differing = 0;
    for (int y = 0; y < kept.image.height(); ++y)
        for (int x = 0; x < kept.image.width(); ++x)
            differing += kept.At(x, y) != fresh.At(x, y);
    EXPECT_EQ(differing, 0);
}

// Pens and fills of colours and widths seen before take the drawing objects
// made for them (by this context or another), and only those: each pen's
// GDI pen and brush and each fill's brush carry its own colour and width,
// in sequences that come back to earlier pens after more others than are
// kept.
TEST(DrawContextState, PensAndFillsMadeAgainCarryTheirOwnColourAndWidth)
{
    Canvas a(40, 40);
    Canvas b(40, 40);
    CDrawContext* contexts[] = {a.ctx.get(), b.ctx.get()};
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 250), RGB(9, 9, 9),
                                RGB(255, 255, 0), RGB(1, 2, 3), RGB(90, 0, 90)};
    const int widths[] = {1, 2, 3, 4, 5};
    unsigned step = 0;
    for (int round = 0; round < 120; ++round) {
        step = step * 1103515245u + 12345u;
        const COLORREF colour = colours[(step >> 8) % 7];
        const int width = widths[(step >> 16) % 5];
        const COLORREF fillColour = colours[(step >> 20) % 7];
        CDrawContext& ctx = *contexts[(step >> 24) % 2];
        if (round % 3 == 0) {
            ctx.SetFillModel(ColorFill(fillColour));
            LOGBRUSH fill;
            ASSERT_TRUE(ctx.GetFillBrush()->GetLogBrush(fill));
            EXPECT_EQ(fill.lbStyle, UINT(BS_SOLID));
            EXPECT_EQ(fill.lbColor, fillColour) << "round " << round;
        }
        if (round % 4 == 1)
            ctx.UseDefaultPen(true);
        ctx.SetPenModel(ColorPen(colour, width));
        LOGPEN pen;
        ASSERT_TRUE(ctx.GetGdiPen()->GetLogPen(pen));
        EXPECT_EQ(pen.lopnColor, colour) << "round " << round;
        EXPECT_EQ(pen.lopnWidth.x, width) << "round " << round;
        LOGBRUSH brush;
        ASSERT_TRUE(ctx.GetPenBrush()->GetLogBrush(brush));
        EXPECT_EQ(brush.lbColor, colour) << "round " << round;
    }
}

} // namespace
