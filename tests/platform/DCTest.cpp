/*
 * Draws through a CDC onto a small QImage and compares the resulting pixels with values worked out
 * by hand, so that GDI's exact rules on edges, raster operations, clipping and colours are pinned
 * down. Each test builds its own surface and device context, sets pens, brushes, modes or origins
 * on it, draws, and reads the image back through the small helpers. Inverting operations are run
 * twice to see the first image return. Two tests compare with a second rendering instead: thin
 * lines against another raster operation, and symbol text against Qt's own painter. One test draws
 * into an SVG generator and searches the text it wrote.
 */
#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/Palette.h"
#include "platform/Font.h"
#include "platform/FontQt.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// QRgb values with the alpha byte at FF, which is what QImage::pixel reports for an RGB32 image.
// Expected colours have to carry that byte too, or an exact comparison fails.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

// The fill is needed because a QImage made from a size and a format has uninitialised pixels. Many
// expected counts assume the white default.
QImage blank(int w = 40, int h = 30, QRgb fill = kWhite)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Counts exact matches over the whole image, so a test can show that nothing was drawn outside the
// pixels it names.
int countPixels(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

// The end point of a line is excluded in both directions: x runs from 2 to 9 for the first line (8
// pixels) and y from 2 to 8 for the second (7 pixels). The total count rules out strays.
TEST(DC, ThinLineLeavesOutItsLastPixel)
{
    QImage image = blank();
    {
        CDC dc(image);
        dc.MoveTo(2, 5);
        dc.LineTo(10, 5);
        dc.MoveTo(20, 2);
        dc.LineTo(20, 9);
    }
    EXPECT_EQ(at(image, 2, 5), kBlack);
    EXPECT_EQ(at(image, 9, 5), kBlack);
    EXPECT_EQ(at(image, 10, 5), kWhite);
    EXPECT_EQ(at(image, 20, 8), kBlack);
    EXPECT_EQ(at(image, 20, 9), kWhite);
    EXPECT_EQ(countPixels(image, kBlack), 8 + 7);
}

// Inverting a pixel twice would restore it, so a corner drawn by both of its lines would show up
// white. Each segment leaves out its end, and the next one starts there: 12 + 9 + 12 + 9 = 42
// pixels, with (3, 3) set by the first segment alone.
TEST(DC, PolylineUnderNotTouchesEachPixelOnceAndErasesItself)
{
    const QImage before = blank();
    QImage image = before;
    const POINT pts[] = {{3, 3}, {15, 3}, {15, 12}, {3, 12}, {3, 3}};
    CDC dc(image);
    dc.SetROP2(R2_NOT);
    dc.MoveTo(pts[0]);
    for (int i = 1; i < 5; ++i)
        dc.LineTo(pts[i]);
    // A closed outline of 12 x 9 pixels: every pixel inverted exactly once,
    // the shared corners included.
    EXPECT_EQ(countPixels(image, kBlack), 2 * 12 + 2 * 9);
    EXPECT_EQ(at(image, 15, 3), kBlack);
    EXPECT_EQ(at(image, 3, 3), kBlack);
    dc.MoveTo(pts[0]);
    for (int i = 1; i < 5; ++i)
        dc.LineTo(pts[i]);
    EXPECT_EQ(image, before);
}

// Red over green under XOR gives FF0000 ^ 00FF00 = FFFF00, a colour that neither a plain copy nor
// an inversion would leave.
TEST(DC, XorPenCombinesThePenColour)
{
    QImage image = blank(10, 10, 0xFF00FF00u);
    CDC dc(image);
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    dc.SelectObject(&pen);
    dc.SetROP2(R2_XORPEN);
    dc.MoveTo(1, 1);
    dc.LineTo(8, 1);
    EXPECT_EQ(at(image, 4, 1), 0xFFFFFF00u);
}

// A width of 6 around y = 10 covers rows 7 to 12. The flat cap stops at the end points, while the
// round one reaches about 3 pixels further, which takes in x = 8 and x = 42. The second line runs
// at y = 30 so that the two do not overlap.
TEST(DC, GeometricPenWidthCapsAndJoins)
{
    QImage image = blank(60, 40);
    CDC dc(image);
    LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), nullptr};
    CPen flat;
    ASSERT_TRUE(flat.CreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_ROUND, 6, lb));
    dc.SelectObject(&flat);
    dc.MoveTo(10, 10);
    dc.LineTo(40, 10);
    // Six rows centred on the line, none beyond its ends.
    EXPECT_EQ(at(image, 20, 7), kBlack);
    EXPECT_EQ(at(image, 20, 12), kBlack);
    EXPECT_EQ(at(image, 20, 6), kWhite);
    EXPECT_EQ(at(image, 20, 13), kWhite);
    EXPECT_EQ(at(image, 8, 10), kWhite);
    EXPECT_EQ(at(image, 42, 10), kWhite);

    CPen round;
    ASSERT_TRUE(round.CreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 6, lb));
    dc.SelectObject(&round);
    dc.MoveTo(10, 30);
    dc.LineTo(40, 30);
    EXPECT_EQ(at(image, 8, 30), kBlack);
    EXPECT_EQ(at(image, 42, 30), kBlack);
}

// A clear bit takes the text colour and a set bit the background colour. The viewport origin (3,
// 5) turns the filled rectangle into device (0, 0) to (16, 16). In device pixels, an even x + y
// gives red and an odd one blue: (7, 9) and (8, 8) both sum to 16, and both lie past the first 8
// rows or columns.
TEST(DC, MonochromePatternTakesTextAndBackgroundColoursFromTheDeviceOrigin)
{
    QImage image = blank(16, 16);
    CDC dc(image);
    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkColor(RGB(0, 0, 255));
    dc.SetViewportOrg(3, 5);
    CBrush* halftone = CDC::GetHalftoneBrush();
    dc.FillRect(RECT{-3, -5, 13, 11}, halftone);
    // Row 0 of the pattern is 0x55: clear bits at even x take the text colour.
    EXPECT_EQ(at(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(image, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(at(image, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(at(image, 7, 9), 0xFFFF0000u);
    EXPECT_EQ(at(image, 8, 8), 0xFFFF0000u);
}

// With a white background and black text colour, set bits XOR with FFFFFF and invert, and clear
// bits XOR with 0 and change nothing. The 25 pixels start on the clear bit at (2, 2), so 13 stay
// and 12 change. 336699 ^ FFFFFF gives CC9966.
TEST(DC, HalftonePatInvertTwiceRestoresAndCheckersOnce)
{
    const QImage before = blank(12, 12, 0xFF336699u);
    QImage image = before;
    CDC dc(image);
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SelectObject(CDC::GetHalftoneBrush());
    dc.PatBlt(2, 2, 5, 5, PATINVERT);
    int changed = 0;
    for (int y = 2; y < 7; ++y)
        for (int x = 2; x < 7; ++x)
            changed += image.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(changed, 12);   // the set bits of a 5 x 5 checkerboard starting on a clear bit
    EXPECT_EQ(at(image, 3, 2), 0xFFCC9966u);
    dc.PatBlt(2, 2, 5, 5, PATINVERT);
    EXPECT_EQ(image, before);
    dc.InvertRect(RECT{1, 1, 9, 4});
    EXPECT_EQ(at(image, 1, 1), 0xFFCC9966u);
    dc.InvertRect(RECT{1, 1, 9, 4});
    EXPECT_EQ(image, before);
}

// The memory context's bitmap is 4 x 3, so its last pixel (3, 2) lands at (5 + 3, 6 + 2) = (8, 8)
// and x = 9 is already outside. RGB(10, 20, 30) reads back as 0xFF0A141E, because QRgb keeps red
// in the highest colour byte.
TEST(DC, BlitsFromAMemoryContext)
{
    QImage image = blank(20, 20);
    CDC dc(image);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&dc));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 4, 3));
    HGDIOBJ previous = memory.SelectObject(&bitmap);
    EXPECT_TRUE(previous);
    memory.FillSolidRect(RECT{0, 0, 4, 3}, RGB(10, 20, 30));
    memory.SetPixel(3, 2, RGB(200, 100, 50));

    dc.BitBlt(5, 6, 4, 3, &memory, 0, 0, SRCCOPY);
    EXPECT_EQ(at(image, 5, 6), 0xFF0A141Eu);
    EXPECT_EQ(at(image, 8, 8), 0xFFC86432u);
    EXPECT_EQ(at(image, 9, 8), kWhite);

    // The XOR target overlaps the block copied before, so the second pass has to restore both
    // white and copied pixels. Over white, FFFFFF ^ 0A141E gives F5EBE1.
    const QImage copied = image;
    dc.BitBlt(4, 4, 4, 3, &memory, 0, 0, SRCINVERT);
    EXPECT_EQ(at(image, 4, 4), 0xFFF5EBE1u);
    dc.BitBlt(4, 4, 4, 3, &memory, 0, 0, SRCINVERT);
    EXPECT_EQ(image, copied);
    // The bitmap is declared after the memory context and so destroyed before it; putting the
    // previous object back first means it is no longer selected at that point.
    memory.SelectGdiObject(previous);
}

// The stamp of the hairline dash walk: the brush where the monochrome tile
// has a set bit, the destination left alone elsewhere, whatever the colours.
void stampTile(QImage& image)
{
    // The operation computes D ^ (S & (P ^ D)), which gives the brush only where S is all ones.
    // Text and background colours other than black and white expose a tile expanded through them:
    // a set bit taken as blue would turn white into FFFF00, not red.
    CDC dc(image);
    dc.SetTextColor(RGB(0, 255, 0));
    dc.SetBkColor(RGB(0, 0, 255));
    CBrush red(RGB(255, 0, 0));
    dc.SelectObject(&red);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap tile;
    // One row of 32 one-bit pixels takes 4 bytes, with the highest bit leftmost. 0xA0 is 10100000,
    // so x = 0 and x = 2; byte 1 of row 3 with its lowest bit set is x = 8 + 7 = 15.
    BYTE bits[32 * 4] = {};
    bits[0] = 0xA0;          // (0, 0) and (2, 0)
    bits[4 * 3 + 1] = 0x01;  // (15, 3)
    tile.CreateBitmap(32, 32, 1, 1, bits);
    memory.SelectObject(&tile);
    dc.BitBlt(2, 1, 32, 32, &memory, 0, 0, DSPDxax);
}

// The tile is stamped at (2, 1), which moves its three set bits to (2, 1), (4, 1) and (17, 4). The
// two counts together account for all 1600 pixels, so no third colour can appear. The formats
// differ in bytes per pixel, 4 and 3.
TEST(DC, BrushWhereSetStampOnEveryImageFormat)
{
    for (auto format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage image(40, 40, format);
        image.fill(Qt::white);
        stampTile(image);
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(countPixels(rgb, 0xFFFF0000u), 3) << format;
        EXPECT_EQ(at(rgb, 2, 1), 0xFFFF0000u);
        EXPECT_EQ(at(rgb, 4, 1), 0xFFFF0000u);
        EXPECT_EQ(at(rgb, 17, 4), 0xFFFF0000u);
        EXPECT_EQ(countPixels(rgb, kWhite), 40 * 40 - 3);
    }
}

TEST(DC, ClipRegionsAndOperations)
{
    QImage image = blank(30, 30);
    CDC dc(image);
    RECT box;
    // Without a clip region the clip box is the whole surface, while GetClipRgn returns 0 to say
    // that none is set. Once one is selected it returns 1 and fills in the region.
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 30, 30}));
    CRgn none;
    EXPECT_EQ(dc.GetClipRgn(none), 0);

    CRgn keep;
    keep.CreateRectRgn(5, 5, 25, 25);
    EXPECT_EQ(dc.ExtSelectClipRgn(&keep, RGN_AND), SIMPLEREGION);
    CRgn hole;
    hole.CreateRectRgn(10, 10, 20, 20);
    EXPECT_EQ(dc.ExtSelectClipRgn(&hole, RGN_DIFF), COMPLEXREGION);

    CRgn saved;
    ASSERT_EQ(dc.GetClipRgn(saved), 1);
    EXPECT_TRUE(saved.PtInRegion(6, 6));
    EXPECT_FALSE(saved.PtInRegion(15, 15));

    CBrush black(RGB(0, 0, 0));
    dc.FillRect(RECT{0, 0, 30, 30}, &black);
    EXPECT_EQ(countPixels(image, kBlack), 20 * 20 - 10 * 10);
    EXPECT_EQ(at(image, 15, 15), kWhite);
    // The first rectangle shares just pixel (5, 5) with the clip, as right and bottom edges are
    // excluded; the second lies wholly within the hole.
    EXPECT_TRUE(dc.RectVisible(RECT{0, 0, 6, 6}));
    EXPECT_FALSE(dc.RectVisible(RECT{11, 11, 19, 19}));

    // The clip stays in device pixels when the viewport origin moves; the
    // clip box is logical.
    dc.SetViewportOrg(5, 0);
    // The device box (5, 5) to (25, 25) less the origin (5, 0) gives (0, 5) to (20, 25).
    dc.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{0, 5, 20, 25}));

    dc.SelectClipRgn(nullptr);
    EXPECT_EQ(dc.GetClipRgn(none), 0);
    // The saved region goes back in while the viewport origin is still (5, 0). It compares equal
    // afterwards only if neither call shifts it by that origin.
    dc.SelectClipRgn(&saved);
    CRgn again;
    ASSERT_EQ(dc.GetClipRgn(again), 1);
    EXPECT_TRUE(again.EqualRgn(&saved));
}

// The path is recorded in logical coordinates and turned into a region in device ones, so the
// origin of 10 shows in the bounds: x from 0 to 8 becomes 10 to 18. EndPath has to come before the
// conversion, and the conversion consumes the path, which is why StrokePath then fails.
TEST(DC, PathBecomesADeviceRegion)
{
    QImage image = blank();
    CDC dc(image);
    dc.SetViewportOrg(10, 0);
    ASSERT_TRUE(dc.BeginPath());
    dc.MoveTo(0, 0);
    dc.LineTo(8, 0);
    dc.LineTo(8, 6);
    dc.LineTo(0, 6);
    dc.CloseFigure();
    ASSERT_TRUE(dc.EndPath());
    CRgn region;
    ASSERT_TRUE(region.CreateFromPath(&dc));
    RECT bounds;
    EXPECT_EQ(region.GetRgnBox(&bounds), SIMPLEREGION);
    EXPECT_EQ(bounds, (RECT{10, 0, 18, 6}));
    // The path was used up, and nothing was drawn while it was recorded.
    EXPECT_FALSE(dc.StrokePath());
    EXPECT_EQ(countPixels(image, kWhite), image.width() * image.height());

    // Filled as a logical region it lands where it was traced.
    region.OffsetRgn(-10, 0);
    CBrush black(RGB(0, 0, 0));
    // FillRgn adds the viewport origin again. Without the shift back by 10, the block would start
    // at x = 20 instead of x = 10.
    dc.FillRgn(&region, &black);
    EXPECT_EQ(countPixels(image, kBlack), 8 * 6);
    EXPECT_EQ(at(image, 10, 0), kBlack);
    EXPECT_EQ(at(image, 17, 5), kBlack);
}

TEST(DC, ArcToFollowsTheArcDirection)
{
    for (int direction : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
        QImage image = blank(50, 50);
        CDC dc(image);
        dc.SetArcDirection(direction);
        // Starting on the arc's own first point keeps the line that ArcTo draws to the arc from
        // adding pixels elsewhere. The radius is 15, so the top point is (25, 10).
        dc.MoveTo(40, 25);
        // From the right-hand point to the top point of a circle around (25, 25).
        dc.ArcTo(RECT{10, 10, 40, 40}, POINT{40, 25}, POINT{25, 0});
        const POINT end = dc.GetCurrentPosition();
        EXPECT_NEAR(end.x, 25, 1);
        EXPECT_NEAR(end.y, 10, 1);
        // Counterclockwise on the screen passes above the centre; clockwise
        // goes round below it.
        const bool below = countPixels(image.copy(0, 30, 50, 20), kBlack) > 0;
        EXPECT_EQ(below, direction == AD_CLOCKWISE) << direction;
    }
}

// The width of 2 applies to the vertical sides and the height of 1 to the horizontal ones. That
// leaves an inside of (10 - 4) x (7 - 2) = 6 x 5 pixels untouched.
TEST(DC, FrameRgnDrawsTheRegionsBorder)
{
    QImage image = blank();
    CDC dc(image);
    CRgn region;
    region.CreateRectRgn(5, 5, 15, 12);
    CBrush black(RGB(0, 0, 0));
    dc.FrameRgn(&region, &black, 2, 1);
    EXPECT_EQ(countPixels(image, kBlack), 10 * 7 - 6 * 5);
    EXPECT_EQ(at(image, 6, 8), kBlack);
    EXPECT_EQ(at(image, 7, 8), kWhite);
    EXPECT_EQ(at(image, 8, 5), kBlack);
    EXPECT_EQ(at(image, 8, 6), kWhite);
}

TEST(DC, StretchBltCopiesWhatTheSourceHasOntoItsShare)
{
    // An 8 x 8 source, red on its left half and blue on its right half.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(0xFFFF0000u);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            picture.setPixel(x, y, 0xFF0000FFu);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromImage(picture));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    memory.SelectObject(&bitmap);

    // One stretch and where its halves should land, in destination pixels. Whatever lies in
    // neither rectangle has to stay white, and an empty QRect contains no point, so the last case
    // expects a blank image.
    struct Case {
        int x, y, width, height;
        int xSource, ySource, widthSource, heightSource;
        QRect red;    // where the source's left half lands
        QRect blue;
    };
    // In the third case 16 source units spread over 32 pixels, so the 8 x 8 bitmap fills 16 x 16.
    // In the last, the bitmap begins about halfway, near pixel 20, and its 8 units out of some
    // 2^31 cover far less than one pixel. Scaling 2^30 by 40 exceeds 32 bits.
    const Case cases[] = {
        // Doubled.
        {0, 0, 16, 16, 0, 0, 8, 8, QRect(0, 0, 8, 16), QRect(8, 0, 8, 16)},
        // Mirrored across.
        {16, 0, -16, 16, 0, 0, 8, 8, QRect(8, 0, 8, 16), QRect(0, 0, 8, 16)},
        // A source twice the bitmap's size, reaching beyond it to the right
        // and below: the bitmap takes the left-top quarter.
        {0, 0, 32, 32, 0, 0, 16, 16, QRect(0, 0, 8, 16), QRect(8, 0, 8, 16)},
        // Far beyond the bitmap on every side: the bitmap's share is small.
        {0, 0, 40, 40, -(1 << 30), -(1 << 30), INT_MAX, INT_MAX, QRect(), QRect()},
    };
    for (const Case& c : cases) {
        QImage image = blank(40, 40);
        CDC dc(image);
        EXPECT_TRUE(dc.StretchBlt(c.x, c.y, c.width, c.height, &memory, c.xSource, c.ySource, c.widthSource,
                                  c.heightSource, SRCCOPY));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const QRgb expected = c.red.contains(x, y)    ? 0xFFFF0000u
                                      : c.blue.contains(x, y) ? 0xFF0000FFu
                                                              : kWhite;
                // An assertion rather than an expectation, so that a wrong stretch stops at its
                // first bad pixel instead of reporting up to 1600 of them.
                ASSERT_EQ(at(image, x, y), expected) << c.xSource << " " << c.widthSource << " at " << x << "," << y;
            }
    }
}

// 300 & 0xFF is 44, and that entry is green while entry 300 is red, so an index cut to a byte
// would show the wrong colour. Index 500 is past the 400 entries and resolves to black.
TEST(DC, PaletteIndexColoursUseTheSixteenBitIndex)
{
    std::vector<PALETTEENTRY> entries(400);
    entries[300 & 0xFF] = PALETTEENTRY{0, 255, 0, 0};
    entries[300] = PALETTEENTRY{255, 0, 0, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(entries.data(), int(entries.size())));
    EXPECT_EQ(palette.ResolveColor(PALETTEINDEX(300)), RGB(255, 0, 0));
    EXPECT_EQ(palette.ResolveColor(PALETTEINDEX(500)), RGB(0, 0, 0));

    QImage image = blank();
    CDC dc(image);
    dc.SelectPalette(&palette, false);
    CBrush brush(PALETTEINDEX(300));
    dc.FillRect(RECT{0, 0, 4, 4}, &brush);
    EXPECT_EQ(at(image, 1, 1), 0xFFFF0000u);
}

// White at alpha 128 over black gives about 255 * 128 / 255 = 128, with 2 allowed for rounding.
// Alpha 0 has to leave that blend as it is, and alpha 255 has to replace it entirely.
TEST(DC, TranslucentFillBlendsWithWhatIsThere)
{
    QImage image = blank(20, 20, kBlack);
    CDC dc(image);
    CRgn region;
    region.CreateRectRgn(2, 2, 12, 12);
    dc.FillRgnTranslucent(&region, MakeARGB(128, RGB(255, 255, 255)));
    EXPECT_NEAR(qRed(image.pixel(5, 5)), 128, 2);
    EXPECT_EQ(at(image, 12, 12), kBlack);
    dc.FillRgnTranslucent(&region, MakeARGB(0, RGB(255, 0, 0)));
    EXPECT_NEAR(qRed(image.pixel(5, 5)), 128, 2);
    dc.FillRgnTranslucent(&region, MakeARGB(255, RGB(255, 0, 0)));
    EXPECT_EQ(at(image, 5, 5), 0xFFFF0000u);
}

// SelectObject returns what was selected before, and that handle is what restores it later.
// Selecting a pen that was never created fails and leaves the red one in place.
TEST(DC, GuardsLikeSelectionsGiveBackWhatWasThere)
{
    QImage image = blank();
    CDC dc(image);
    const HGDIOBJ original = dc.GetCurrentPen();
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ previous = dc.SelectObject(&red);
    EXPECT_EQ(previous, original);
    CPen empty;
    EXPECT_FALSE(dc.SelectObject(&empty));
    EXPECT_EQ(dc.GetCurrentPen(), red.GetSafeHandle());
    // A selected pen stays usable after its object is gone.
    red.DeleteObject();
    dc.MoveTo(0, 0);
    dc.LineTo(5, 0);
    EXPECT_EQ(at(image, 2, 0), 0xFFFF0000u);
    dc.SelectGdiObject(previous);
    EXPECT_EQ(dc.GetCurrentPen(), original);
}

// The inner block ends the device context first and then the generator, in reverse order of
// declaration, so the SVG document is finished before the buffer is read.
TEST(DC, VectorTargetRecordsTheDrawing)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(100, 100));
        svg.setViewBox(QRect(0, 0, 100, 100));
        CDC dc(svg);
        EXPECT_TRUE(dc.IsMetafile());
        EXPECT_FALSE(dc.SupportsRasterOps());
        CBrush blue(RGB(0, 0, 255));
        dc.FillRect(RECT{10, 10, 50, 30}, &blue);
        dc.MoveTo(0, 0);
        dc.LineTo(99, 99);
        // Combining operations draw nothing here.
        dc.InvertRect(RECT{0, 0, 100, 100});
    }
    const QByteArray svgText = buffer.data();
    EXPECT_TRUE(svgText.contains("#0000ff"));
    EXPECT_TRUE(svgText.contains("<svg"));
}

} // namespace

namespace {

TEST(DC, CopiedThinLinesMatchTheGeneralRasteriser)
{
    // The copy pen's fast loops and the general one (MERGEPEN over black
    // gives the pen's colour too) set the same pixels, clipped or not, for
    // lines in every direction, far outside the image, and short ones wholly
    // inside a rectangle of the clip.
    const struct {
        // SCOPED_TRACE prints this name with any failure inside the loop.
        const char* name;
        bool clipped;
        // Largest offset of a line's end from its start. At 120 or more, the end is picked around
        // the image centre instead, so that lines starting far away still cross the image.
        int reach;
    } cases[] = {
        {"long, clipped with a hole", true, 120},
        {"short, clipped with a hole", true, 9},
        {"short, unclipped", false, 9},
        {"long, unclipped", false, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage fast = blank(90, 70, kBlack);
        QImage general = blank(90, 70, kBlack);
        CDC a(fast);
        CDC b(general);
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        a.SelectObject(&red);
        b.SelectObject(&red);
        // MERGEPEN is pen OR destination: over black it leaves the pen's red, and over red already
        // drawn it leaves red again, so crossing lines do not make the two images differ.
        b.SetROP2(R2_MERGEPEN);
        if (c.clipped) {
            CRgn clip;
            clip.CreateRectRgn(5, 3, 80, 60);
            CRgn hole;
            hole.CreateRectRgn(30, 20, 50, 40);
            clip.CombineRgn(&clip, &hole, RGN_DIFF);
            a.SelectClipRgn(&clip);
            b.SelectClipRgn(&clip);
        }
        // A fixed seed gives the same lines on every run, so a failure can be repeated. The result
        // lies in -range to range - 1: seed 7 becomes 3429651764, shifted right by 8 it is
        // 13397077, and with a range of 100000 the result is 197077 - 100000 = 97077.
        unsigned seed = 7;
        auto next = [&seed](int range) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % unsigned(2 * range)) - range;
        };
        for (int i = 0; i < 400; ++i) {
            // Every tenth line starts up to 100000 pixels away, which tests clipping of very long
            // lines.
            const int scale = i % 10 == 0 ? 100000 : 120;
            const POINT from{45 + next(scale), 35 + next(scale)};
            const POINT to{from.x + next(c.reach), from.y + next(c.reach)};
            // Both candidates for the end are computed whichever is used, so the generator
            // advances equally and all cases get the same starting points.
            const POINT longTo{45 + next(120), 35 + next(120)};
            const POINT end = c.reach >= 120 ? longTo : to;
            a.MoveTo(from);
            a.LineTo(end);
            b.MoveTo(from);
            b.LineTo(end);
        }
        // Guards against an empty comparison: two images that are both untouched, or both fully
        // covered, would be equal without showing anything.
        EXPECT_GT(countPixels(fast, kBlack), 0);
        EXPECT_LT(countPixels(fast, kBlack), 90 * 70);
        EXPECT_EQ(fast, general);
    }
}

} // namespace

// A symbol face shows each byte as the character the symbol font draws for it
// (the diameter mark, Greek letters, signs), not as the code page's letter.
TEST(DC, SymbolFaceShowsTheSymbolFontsCharacters)
{
    struct Case {
        const char* bytes;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"\xC6", u"\u2205"},          // the diameter mark written for %%c
        {"abp", u"\u03B1\u03B2\u03C0"},
        {"\xB0\xB1\xD6", u"\u00B0\u00B1\u221A"},
        {"W=1", u"\u03A9=1"},
    };
    // The symbol mapping has to be chosen in two ways: by the face name Symbol under the ANSI
    // character set, and by character set 2 under another face name.
    for (const BYTE charSet : {BYTE(ANSI_CHARSET), BYTE(2)}) {
        for (const Case& c : cases) {
            LOGFONTA lf{};
            lf.lfHeight = -18;
            lf.lfCharSet = charSet;
            SetFaceName(lf, charSet == 2 ? "Any Symbols" : "Symbol");
            CFont font;
            font.CreateFontIndirect(&lf);
            const int n = int(std::strlen(c.bytes));

            QImage drawn = blank(80, 30);
            SIZE extent{};
            {
                CDC dc(drawn);
                dc.SelectObject(&font);
                dc.SetBkMode(TRANSPARENT);
                dc.TextOut(4, 3, c.bytes, n);
                extent = dc.GetTextExtent(c.bytes, n);
            }
            // The same characters drawn by Qt with the same font, where the
            // device context puts a top-aligned text.
            const QFont qfont = QFontForLogFont(lf);
            const QString shown = QString::fromUtf16(c.shown);
            QImage expected = blank(80, 30);
            {
                QPainter p(&expected);
                p.setFont(qfont);
                p.setPen(Qt::black);
                p.setRenderHint(QPainter::TextAntialiasing, true);
                // QPainter places text by its baseline, TextOut here by its top, so the font's
                // ascent is added to y = 3.
                p.drawText(QPointF(4, 3 + QFontMetrics(qfont).ascent()), shown);
            }
            EXPECT_EQ(drawn, expected) << c.bytes << " charset " << int(charSet);
            // The extent is compared with the sum of the single characters' advances, not with the
            // advance of the whole string.
            int advance = 0;
            for (QChar ch : shown)
                advance += QFontMetrics(qfont).horizontalAdvance(ch);
            EXPECT_EQ(extent.cx, advance) << c.bytes;
        }
    }
    // A face of the ordinary character set keeps the code page's letters.
    LOGFONTA lf{};
    lf.lfHeight = -18;
    SetFaceName(lf, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    QImage latin = blank(80, 30);
    QImage expected = blank(80, 30);
    {
        CDC dc(latin);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(4, 3, "\xC6", 1);
    }
    {
        const QFont qfont = QFontForLogFont(lf);
        QPainter p(&expected);
        p.setFont(qfont);
        p.setPen(Qt::black);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.drawText(QPointF(4, 3 + QFontMetrics(qfont).ascent()), QString(QChar(u'\u00C6')));
    }
    EXPECT_EQ(latin, expected);
}
