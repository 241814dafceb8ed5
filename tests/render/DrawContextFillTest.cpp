// Fills: colours at any opacity, patterns anchored on screen and scaled on
// paper, patterned and thick outlines, bitmaps clipped and stretched.

#include "Canvas.h"

#include "platform/BitmapTable.h"
#include "platform/Dib.h"
#include "model/VQPolygonShape.h"
#include "render/DrawingPreferences.h"
#include "render/FactorMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A rectangle region (right and bottom outside, as GDI has them).
struct RectRegion : CRgn {
    RectRegion(int l, int t, int r, int b) { CreateRectRgn(l, t, r, b); }
};

TEST(DrawContextFill, ColourAtAnyOpacity)
{
    struct Case {
        int opacity;
        int red;   // over black
    };
    const Case cases[] = {{255, 255}, {128, 128}, {0, 0}};
    for (const Case& k : cases) {
        Canvas c;
        c.image.fill(kBlackPixel);
        c.ctx->SetFillModel(ColorFill(kRedColor, k.opacity));
        RectRegion region(20, 20, 80, 60);
        c.ctx->FillWithFillPaint(&region);
        EXPECT_NEAR(qRed(c.At(50, 40)), k.red, 1) << k.opacity;
        EXPECT_EQ(qGreen(c.At(50, 40)), 0);
        EXPECT_EQ(c.At(80, 40), kBlackPixel);   // right and bottom edges outside
        EXPECT_EQ(c.At(50, 60), kBlackPixel);
        EXPECT_EQ(c.At(79, 59) != kBlackPixel, k.opacity > 0);
    }
}

TEST(DrawContextFill, PaletteColoursUseTheirSixteenBitIndex)
{
    Canvas c;
    c.ctx->SetFillModel(ColorFill(kPaletteGreenIndex));
    RectRegion region(10, 10, 40, 40);
    c.ctx->FillWithFillPaint(&region);
    EXPECT_EQ(c.At(20, 20), kPaletteGreenPixel);
}

TEST(DrawContextFill, HiddenFillsAndNoFillPaintNothing)
{
    Canvas c;
    c.doc.Tables().m_hideFills = 1;
    c.ctx->SetFillModel(ColorFill(kRedColor));
    RectRegion region(10, 10, 40, 40);
    c.ctx->FillWithFillPaint(&region);
    EXPECT_EQ(CountInk(c.image), 0);
    c.doc.Tables().m_hideFills = 0;
    c.ctx->SetFillModel(FillModel());
    c.ctx->FillWithFillPaint(&region);
    EXPECT_EQ(CountInk(c.image), 0);
}

// An 8 x 8 bitmap whose pixel (x, y) is red at x == y == 0, blue on the
// rest of the first row, green elsewhere.
DibHandle markedPattern()
{
    Dib dib = Dib::Create(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            BYTE* p = dib.ScanLine(y) + 3 * x;
            const bool corner = x == 0 && y == 0;
            p[0] = corner ? 0 : (y == 0 ? 255 : 0);   // blue
            p[1] = corner || y == 0 ? 0 : 200;        // green
            p[2] = corner ? 255 : 0;                  // red
        }
    return BitmapTable::Add(std::move(dib));
}

TEST(DrawContextFill, PatternStartsAfreshAtEachRegionsCorner)
{
    Canvas c;
    FillModel fill;
    fill.SetOwnBitmap(markedPattern());
    c.ctx->SetFillModel(fill);
    // Two touching regions whose corners are not on the pattern's grid.
    RectRegion first(13, 21, 45, 53);
    RectRegion second(45, 21, 77, 53);
    c.ctx->FillWithFillPaint(&first);
    c.ctx->FillWithFillPaint(&second);
    EXPECT_EQ(c.At(13, 21), kRedPixel);
    EXPECT_EQ(c.At(21, 29), kRedPixel);
    EXPECT_EQ(c.At(45, 21), kRedPixel);
    EXPECT_EQ(c.At(53, 29), kRedPixel);
    EXPECT_EQ(c.At(14, 21), 0xFF0000FFu);
    EXPECT_EQ(c.At(14, 22), 0xFF00C800u);
    EXPECT_EQ(c.At(12, 21), kWhitePixel);
    EXPECT_EQ(c.At(77, 21), kWhitePixel);
    SavePicture(c.image, "pattern-anchoring");
}

TEST(DrawContextFill, PatternAtHalfOpacity)
{
    Canvas c;
    c.image.fill(kBlackPixel);
    FillModel fill;
    fill.SetOwnBitmap(markedPattern());
    fill.m_opacity = 128;
    c.ctx->SetFillModel(fill);
    RectRegion region(0, 0, 16, 16);
    c.ctx->FillWithFillPaint(&region);
    EXPECT_NEAR(qRed(c.At(0, 0)), 128, 2);
    EXPECT_NEAR(qBlue(c.At(1, 0)), 128, 2);
}

TEST(DrawContextFill, PrintedPatternPixelCoversOneDrawingUnit)
{
    // A printer at three device pixels to the point: each pattern pixel
    // covers 3 x 3, and the tiles start on device multiples of 24.
    Canvas c;
    c.dc->m_bPrinting = true;
    CFactorMapper mapper(3.0, LongPoint{});
    CDrawContext ctx(c.dc.get(), &mapper, &c.doc.Tables());
    FillModel fill;
    fill.SetOwnBitmap(markedPattern());
    ctx.SetFillModel(fill);
    RectRegion region(30, 30, 120, 90);
    ctx.FillWithFillPaint(&region);
    // Tiles at 24, 48, 72 ...: the corner pixel of the tile at (48, 48).
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy)
            EXPECT_EQ(c.At(48 + dx, 48 + dy), kRedPixel) << dx << " " << dy;
    EXPECT_EQ(c.At(51, 48), 0xFF0000FFu);
    EXPECT_EQ(c.At(48, 51), 0xFF00C800u);
    EXPECT_EQ(c.At(29, 50), kWhitePixel);
    SavePicture(c.image, "pattern-printed");
}

TEST(DrawContextFill, PatternOverAFarReachingRegionTilesWhatIsVisible)
{
    // Regions far larger than any tile image a fill may make: the tiles
    // cover the image only, still anchored as for a small region.
    {
        Canvas c;
        FillModel fill;
        fill.SetOwnBitmap(markedPattern());
        c.ctx->SetFillModel(fill);
        RectRegion region(13 - 8 * (1 << 26), 21 - 8 * (1 << 26), 1 << 30, 1 << 30);
        c.ctx->FillWithFillPaint(&region);
        EXPECT_EQ(c.At(13, 21), kRedPixel);
        EXPECT_EQ(c.At(21, 29), kRedPixel);
        EXPECT_EQ(c.At(5, 13), kRedPixel);
        EXPECT_EQ(c.At(14, 21), 0xFF0000FFu);
        EXPECT_EQ(c.At(14, 22), 0xFF00C800u);
        EXPECT_EQ(c.At(199, 148), 0xFF00C800u);
        EXPECT_EQ(c.At(199, 149), 0xFF0000FFu);
        EXPECT_EQ(CountInk(c.image, kWhitePixel), c.image.width() * c.image.height());
    }
    {
        Canvas c;
        c.dc->m_bPrinting = true;
        CFactorMapper mapper(3.0, LongPoint{});
        CDrawContext ctx(c.dc.get(), &mapper, &c.doc.Tables());
        FillModel fill;
        fill.SetOwnBitmap(markedPattern());
        ctx.SetFillModel(fill);
        RectRegion region(30, 30, 1 << 30, 1 << 30);
        ctx.FillWithFillPaint(&region);
        for (int dx = 0; dx < 3; ++dx)
            for (int dy = 0; dy < 3; ++dy)
                EXPECT_EQ(c.At(48 + dx, 48 + dy), kRedPixel) << dx << " " << dy;
        EXPECT_EQ(c.At(51, 48), 0xFF0000FFu);
        EXPECT_EQ(c.At(168, 144), kRedPixel);
        EXPECT_EQ(c.At(29, 50), kWhitePixel);
        EXPECT_EQ(c.At(199, 149), 0xFF00C800u);
    }
}

TEST(DrawContextFill, PatternedAndThickOutlinesArePainted)
{
    Canvas c;
    PenModel pen = ColorPen(0, 8);
    pen.SetOwnBitmap(markedPattern());
    c.ctx->SetPenModel(pen);
    c.ctx->MoveTo(Pt(20, 40));
    c.ctx->LineTo(Pt(180, 40));
    // An 8-pixel band of the pattern: green and blue inside, anchored at
    // the band's corner.
    const PixelBox ink = InkBox(c.image);
    EXPECT_EQ(ink.Height(), 8);
    EXPECT_GT(CountPixels(c.image, 0xFF00C800u), 800);
    EXPECT_GT(CountPixels(c.image, kRedPixel), 10);

    // A one-pixel patterned pen is a band too.
    Canvas thin;
    PenModel one = ColorPen(0, 1);
    one.SetOwnBitmap(markedPattern());
    thin.ctx->SetPenModel(one);
    thin.ctx->MoveTo(Pt(20, 40));
    thin.ctx->LineTo(Pt(180, 40));
    EXPECT_EQ(InkBox(thin.image).Height(), 1);
    EXPECT_GT(CountInk(thin.image), 150);
}

TEST(DrawContextFill, TranslucentThickOutline)
{
    Canvas c;
    PenModel pen = ColorPen(kRedColor, 6);
    pen.m_opacity = 128;
    c.ctx->SetPenModel(pen);
    c.ctx->MoveTo(Pt(20, 40));
    c.ctx->LineTo(Pt(180, 40));
    const QRgb p = c.At(100, 40);
    EXPECT_EQ(qRed(p), 255);
    EXPECT_NEAR(qGreen(p), 127, 2);
}

// --- bitmaps -------------------------------------------------------------------------

// A 16 x 8 picture in the given depth: the left half red, the right half
// blue, top row first.
DibHandle halvesBitmap(int bitCount)
{
    Dib dib = Dib::Create(16, 8, bitCount);
    if (bitCount <= 8) {
        dib.colors[0] = RGBQUAD{0, 0, 255, 0};
        dib.colors[1] = RGBQUAD{255, 0, 0, 0};
    }
    for (int y = 0; y < 8; ++y) {
        BYTE* row = dib.ScanLine(y);
        for (int x = 0; x < 16; ++x) {
            const bool right = x >= 8;
            switch (bitCount) {
            case 1: row[x / 8] |= BYTE(right ? 0x80 >> (x % 8) : 0); break;
            case 4: row[x / 2] |= BYTE((right ? 1 : 0) << ((x & 1) ? 0 : 4)); break;
            case 8: row[x] = right ? 1 : 0; break;
            case 24:
                row[3 * x] = right ? 255 : 0;
                row[3 * x + 2] = right ? 0 : 255;
                break;
            case 32:
                row[4 * x] = right ? 255 : 0;
                row[4 * x + 2] = right ? 0 : 255;
                row[4 * x + 3] = 255;
                break;
            default: break;
            }
        }
    }
    return BitmapTable::Add(std::move(dib));
}

TEST(DrawContextBitmap, AnyDepthDraws)
{
    for (int bits : {1, 4, 8, 24, 32}) {
        Canvas c;
        const DibHandle dib = halvesBitmap(bits);
        c.ctx->DrawBitmap(RECT{0, 0, 16, 8}, LongRect{Units(20), Units(20), Units(100), Units(60)}, dib);
        EXPECT_EQ(c.At(40, 40), kRedPixel) << bits;
        EXPECT_EQ(c.At(80, 40), 0xFF0000FFu) << bits;
        EXPECT_EQ(c.At(19, 40), kWhitePixel) << bits;
        EXPECT_EQ(c.At(100, 40), kWhitePixel) << bits;
        BitmapTable::Delete(dib);
    }
}

TEST(DrawContextBitmap, HalfClippedBitmapDrawsTheVisibleHalf)
{
    Canvas c;
    c.dc->IntersectClipRect(RECT{60, 0, 200, 150});
    const DibHandle dib = halvesBitmap(24);
    // The destination straddles the clip's left edge at its middle: only
    // the blue half shows, with the fill behind it.
    c.ctx->SetFillModel(ColorFill(RGB(0, 255, 0)));
    c.ctx->DrawBitmap(RECT{0, 0, 16, 8}, LongRect{Units(20), Units(20), Units(100), Units(60)}, dib);
    EXPECT_EQ(c.At(59, 40), kWhitePixel);
    EXPECT_EQ(c.At(60, 40), 0xFF0000FFu);
    EXPECT_EQ(c.At(99, 59), 0xFF0000FFu);
    EXPECT_EQ(c.At(100, 40), kWhitePixel);
    EXPECT_EQ(CountPixels(c.image, kRedPixel), 0);
    SavePicture(c.image, "bitmap-half-clipped");

    // Entirely outside the clip: nothing, not even the fill.
    Canvas d;
    d.dc->IntersectClipRect(RECT{150, 0, 200, 150});
    d.ctx->SetFillModel(ColorFill(RGB(0, 255, 0)));
    d.ctx->DrawBitmap(RECT{0, 0, 16, 8}, LongRect{Units(20), Units(20), Units(100), Units(60)}, dib);
    EXPECT_EQ(CountInk(d.image), 0);
    BitmapTable::Delete(dib);
}

TEST(DrawContextBitmap, APartBeginningBeforeTheBitmapPlacesItsPixelsAlongThePart)
{
    // The part of the bitmap a placed bitmap shows comes from the file and
    // may begin anywhere before the bitmap's own pixels, as far as 2^31 of
    // them: the bitmap's pixels land where they lie along the part, the
    // fill behind the rest (in the far cases they make a sliver too thin to
    // show).
    // Placed at whole pixels or half a pixel off them (where the visible
    // part, taken back to the drawing, begins a little before the place).
    struct Case {
        RECT part;
        Fixed offset;
        int red, blue;           // pixels of each half shown
        int redLeft, blueLeft;   // a column each half covers, or -1
    };
    const Case cases[] = {
        {RECT{-16, 0, 16, 8}, 0, 20 * 40, 20 * 40, 60, 80},
        {RECT{INT32_MIN + 1, 0, 16, 8}, 0, 0, 0, -1, -1},
        {RECT{0, INT32_MIN + 1, 16, 8}, 0, 0, 0, -1, -1},
        {RECT{INT32_MIN + 1, INT32_MIN + 1, 16, 8}, 0, 0, 0, -1, -1},
        {RECT{INT32_MIN + 1, 0, 16, 8}, 0x8000, 0, 0, -1, -1},
        {RECT{0, INT32_MIN + 1, 16, 8}, 0x8000, 0, 0, -1, -1},
        {RECT{INT32_MIN + 1, INT32_MIN + 1, 16, 8}, -0x8000, 0, 0, -1, -1},
    };
    const DibHandle dib = halvesBitmap(24);
    for (const Case& k : cases) {
        Canvas c;
        c.ctx->SetFillModel(ColorFill(RGB(0, 255, 0)));
        c.ctx->DrawBitmap(k.part,
                          LongRect{Units(20) + k.offset, Units(20) + k.offset, Units(100) + k.offset,
                                   Units(60) + k.offset},
                          dib);
        const std::string name =
            std::to_string(k.part.left) + "," + std::to_string(k.part.top) + " +" + std::to_string(k.offset);
        EXPECT_EQ(CountPixels(c.image, kRedPixel), k.red) << name;
        EXPECT_EQ(CountPixels(c.image, 0xFF0000FFu), k.blue) << name;
        if (k.redLeft >= 0) {
            EXPECT_EQ(CountInk(c.image), 80 * 40) << name;
            EXPECT_EQ(c.At(20, 20), 0xFF00FF00u) << name;
            EXPECT_EQ(c.At(k.redLeft - 1, 40), 0xFF00FF00u) << name;
            EXPECT_EQ(c.At(k.redLeft, 40), kRedPixel) << name;
            EXPECT_EQ(c.At(k.blueLeft, 40), 0xFF0000FFu) << name;
        }
    }
    BitmapTable::Delete(dib);
}

TEST(DrawContextBitmap, GreyedShowsTheFrameAndADeadHandleNothing)
{
    Canvas c;
    c.ctx->m_bGreyed = true;
    c.ctx->SetPenModel(ColorPen(kRedColor));
    const DibHandle dib = halvesBitmap(8);
    c.ctx->DrawBitmap(RECT{0, 0, 16, 8}, LongRect{Units(20), Units(20), Units(100), Units(60)}, dib);
    EXPECT_EQ(c.At(60, 20), 0xFFD2D2D2u);
    EXPECT_EQ(c.At(60, 40), kWhitePixel);
    BitmapTable::Delete(dib);

    QImage out;
    EXPECT_EQ(CDrawContext::CreateGdiplusBitmapFromDib(dib, out), 1);
    EXPECT_TRUE(out.isNull());
}

TEST(DrawContextBitmap, AlphaOfThirtyTwoBitBitmaps)
{
    Dib dib = Dib::Create(2, 1, 32);
    dib.ScanLine(0)[2] = 255;
    dib.ScanLine(0)[3] = 128;
    dib.ScanLine(0)[4] = 255;
    dib.ScanLine(0)[7] = 255;
    const DibHandle handle = BitmapTable::Add(std::move(dib));
    QImage out;
    ASSERT_EQ(CDrawContext::CreateGdiplusBitmapFromDib(handle, out), 0);
    EXPECT_EQ(out.pixel(0, 0), qRgba(255, 0, 0, 128));
    EXPECT_EQ(out.pixel(1, 0), qRgba(0, 0, 255, 255));
    BitmapTable::Delete(handle);
}

// A closed polygon's fill is set at once where the device allows. It must
// leave the pixels and the drawing state that tracing its path with the
// default pen and filling the path's region leave: random polygons that
// cross themselves, have corners on one pixel, lie on a line or have too
// many corners to be set at once, at several zooms and origins, under both
// fill rules, in opaque, palette, translucent and hidden fills, on a
// 32-bit picture and on one the pixels cannot be set on directly. After
// the fill both draw a line with the state the fill left; then the whole
// object is drawn again, the fill and its outline in its own pen.
TEST(DrawContextFill, AClosedPolygonFillsAsItsPathsRegion)
{
    struct Setting {
        const char* name;
        int zoomLevel;
        POINT origin;
        int fillMode;
        FillModel fill;
        bool hideFills;
        QImage::Format format;
        bool zoomLineWeights = false;
    };
    const Setting settings[] = {
        {"1x", 0, {0, 0}, ALTERNATE, ColorFill(kRedColor), false, QImage::Format_RGB32},
        {"4x moved, winding, zoomed pens", 2, {-37, 21}, WINDING, ColorFill(RGB(10, 200, 30)), false,
         QImage::Format_RGB32, true},
        {"1/2, palette", -1, {5, -3}, ALTERNATE, ColorFill(kPaletteGreenIndex), false, QImage::Format_RGB32},
        {"translucent", 0, {0, 0}, ALTERNATE, ColorFill(kRedColor, 128), false, QImage::Format_RGB32},
        {"hidden fills", 0, {0, 0}, ALTERNATE, ColorFill(kRedColor), true, QImage::Format_RGB32},
        {"24-bit picture", 0, {0, 0}, WINDING, ColorFill(kRedColor), false, QImage::Format_RGB888},
    };
    std::mt19937 random(7);
    int setAtOnce = 0;
    struct PlainPens {
        ~PlainPens() { SetZoomLineWeights(false); }
    } plainPensAfter;
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        SetZoomLineWeights(setting.zoomLineWeights);
        // The corners spread over the picture at every zoom.
        const double scale = std::ldexp(1.0, -setting.zoomLevel);
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(round);
            // Corners: a few spread ones, or many, or some on one pixel,
            // or all on a line.
            const int shape = round % 6;
            const int count = shape == 1 ? 31 + round % 4 : 3 + int(random() % 7);
            std::uniform_real_distribution<double> at(-20 * scale, 160 * scale), near(0, 0.6 * scale);
            CVQPolygonShape polygon(CVQPolygonShape::kPolygon, count, true);
            const double x0 = at(random), y0 = at(random);
            for (int k = 0; k < count; ++k) {
                LongPoint p;
                if (shape == 2)
                    p = Pt(x0 + near(random), y0 + near(random));
                else if (shape == 3)
                    p = Pt(x0 + 7.5 * scale * k, y0 + 3.25 * scale * k);
                else
                    p = Pt(at(random), at(random));
                polygon.SetShapePoint(k, p);
            }
            polygon.m_fill = setting.fill;
            polygon.m_pen = ColorPen(RGB(0, 0, 200), 1 + round % 3);
            polygon.UpdateExtents();

            Canvas direct(200, 150, setting.format), traced(200, 150, setting.format);
            const LongPoint before = Pt(1, 2);
            for (Canvas* c : {&direct, &traced}) {
                c->doc.SetZoomLevel(setting.zoomLevel);
                c->doc.Tables().m_hideFills = setting.hideFills ? 1 : 0;
                c->dc->SetViewportOrg(setting.origin.x, setting.origin.y);
                c->dc->SetPolyFillMode(setting.fillMode);
                c->ctx->SetPenModel(ColorPen(RGB(90, 90, 0), 3));
                c->ctx->MoveTo(before);
            }
            if (direct.ctx->FillStraightFigure(polygon.Points().data(), count, polygon.m_fill))
                ++setAtOnce;
            else
                polygon.CVQFillShape::DrawFill(*direct.ctx);
            polygon.CVQFillShape::DrawFill(*traced.ctx);

            EXPECT_EQ(direct.ctx->GetPenModel(), traced.ctx->GetPenModel());
            EXPECT_EQ(direct.ctx->GetPenColor(), traced.ctx->GetPenColor());
            EXPECT_EQ(direct.ctx->GetCurrentPoint(), traced.ctx->GetCurrentPoint());
            EXPECT_EQ(direct.dc->GetCurrentPosition(), traced.dc->GetCurrentPosition());
            for (Canvas* c : {&direct, &traced})
                c->ctx->LineTo(Pt(150, 20));
            ASSERT_EQ(CountDifferingPixels(direct.image, traced.image), 0);
            // The whole object, drawn over it again: fill and outline.
            polygon.Draw(*direct.ctx);
            polygon.CVQFillShape::DrawFill(*traced.ctx);
            traced.ctx->SetPenModel(polygon.m_pen);
            polygon.DrawOutline(*traced.ctx);
            ASSERT_EQ(CountDifferingPixels(direct.image, traced.image), 0);
        }
    }
    // The opaque fills on 32-bit pictures of figures of few corners.
    EXPECT_GT(setAtOnce, 100);
}

} // namespace
