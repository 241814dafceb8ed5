// Placed bitmaps: placement, the transforms (scaling, mapping, flipping the
// pixels at every depth, mirroring and turning that move without turning),
// handle drags with and without proportions, cropping, hit tests, drawing,
// and the archive form against hand-built records, damaged ones included.

#include "kernel/KernelPrinters.h"
#include "model/TestShapes.h"
#include "model/VQBitmap.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "render/Canvas.h"
#include "render/FactorMapper.h"
#include "support/ScriptedShapeView.h"
#include "support/ShapeRecords.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A bitmap of the depth whose pixels all differ from their neighbours:
// palette depths use distinct colours, the others distinct values.
Dib Pattern(int depth, int width, int height)
{
    Dib dib = Dib::Create(width, height, depth);
    // 2, 16 or 256 palette entries; deeper bitmaps have no palette to fill.
    const int colours = depth <= 8 ? 1 << depth : 0;
    for (int i = 0; i < colours; ++i)
        dib.colors[size_t(i)] = RGBQUAD{BYTE(i * 37 % 256), BYTE(i * 91 % 256), BYTE(255 - i), 0};
    for (int y = 0; y < height; ++y) {
        BYTE* row = dib.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // v grows by 1 to the right and by 3 downwards. Both steps are odd, so even the lowest
            // bit, all that a 1-bit pixel keeps, differs between neighbours.
            const unsigned v = unsigned(x + 3 * y + 1);
            switch (depth) {
            // Eight pixels share a byte, the leftmost in the highest bit: x = 0 shifts by 7. The
            // bit is added with OR, here and at 4 bits, so the rows have to start out as zeros.
            case 1: row[x / 8] = BYTE(row[x / 8] | ((v & 1) << (7 - x % 8))); break;
            // Two pixels share a byte, the even one in the high half.
            case 4: row[x / 2] = BYTE(row[x / 2] | ((v & 15) << (x % 2 ? 0 : 4))); break;
            case 8: row[x] = BYTE(v); break;
            case 16: row[2 * x] = BYTE(v * 5), row[2 * x + 1] = BYTE(v); break;
            // Blue, green, red in memory. The products wrap at 256 in larger pictures, but blue
            // still differs by 10 across and by 30 down.
            case 24: row[3 * x] = BYTE(v * 10), row[3 * x + 1] = BYTE(v * 20), row[3 * x + 2] = 100; break;
            default:
                row[4 * x] = BYTE(v * 10), row[4 * x + 1] = BYTE(v * 20), row[4 * x + 2] = 50, row[4 * x + 3] = 255;
                break;
            }
        }
    }
    return dib;
}

// Puts the pixels into the table and gives the bitmap their handle, with the whole image as the
// source rectangle. The Dib is taken by value, so a caller that passes a named one keeps its own
// copy and can place it again.
std::unique_ptr<CVQBitmap> Placed(Dib dib, const LongRect& destination)
{
    // Read the size before the call below moves the Dib away.
    const RECT source{0, 0, dib.Width(), dib.Height()};
    auto bitmap = std::make_unique<CVQBitmap>(source, destination, BitmapTable::Add(std::move(dib)));
    bitmap->UpdateExtents();
    bitmap->SetDatumCode(CVQShape::kDatumDefault);
    return bitmap;
}

// Pixel coordinates to Fixed, fractions allowed: some expected rectangles have edges at half
// pixels. Rectangles in raw units are written with braces instead.
LongRect R(double left, double top, double right, double bottom)
{
    return {F(left), F(top), F(right), F(bottom)};
}

// Checks that each test leaves the table as it found it. TearDown runs after the locals of the
// test are destroyed, so a bitmap that did not give back its entry, or an image replaced but not
// removed, shows as a higher count. Comparing with the earlier count lets entries made outside the
// test stand.
class Bitmaps : public ::testing::Test {
protected:
    void SetUp() override { m_tableCount = BitmapTable::Count(); }
    void TearDown() override { EXPECT_EQ(BitmapTable::Count(), m_tableCount) << "bitmaps left in the table"; }

private:
    size_t m_tableCount = 0;
};

TEST_F(Bitmaps, APlacedBitmapLiesOnAPaletteFill)
{
    auto b = Placed(Pattern(8, 4, 2), R(10, 20, 50, 40));
    EXPECT_EQ(b->m_fill.m_kind, kPaintColor);
    EXPECT_EQ(COLORREF(b->m_fill.m_value), PaletteColor(0));
    EXPECT_TRUE(b->IsFilled());
    // The shape has no points of its own; the handles below come from the destination rectangle.
    EXPECT_EQ(b->GetNumShapePoints(), 0);
    // Any index gives the left-top corner; the default datum is there.
    EXPECT_EQ(b->GetShapePoint(0), P(10, 20));
    EXPECT_EQ(b->GetShapePoint(3), P(10, 20));
    EXPECT_EQ(b->GetDatum(), P(10, 20));
    EXPECT_EQ(b->GetExtents(), R(10, 20, 50, 40));
    EXPECT_EQ(b->GetCenterPoint(), P(30, 30));
    // Corners first, clockwise from the left top (0 to 3), then the middles of the top, right,
    // bottom and left sides (4 to 7). The drag tests rely on this numbering.
    ASSERT_EQ(b->GetNumHandles(), 8);
    const LongPoint handles[8] = {P(10, 20), P(50, 20), P(50, 40), P(10, 40),
                                  P(30, 20), P(50, 30), P(30, 40), P(10, 30)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b->GetHandle(i), handles[i]) << i;
    // Its handles take no vertex links.
    std::vector<UINT> hitHandles;
    std::vector<CVQShape*> hitShapes;
    // The pointer lies exactly on handle 0, and still nothing is collected.
    b->CollectHandleHit(hitHandles, hitShapes, {10, 20}, CMapper());
    EXPECT_TRUE(hitHandles.empty());
}

TEST_F(Bitmaps, ScalingTable)
{
    struct Case {
        LongRect from;
        ScalePair ratio;
        double factor;
        LongRect to;
    };
    // A factor of 0 means that the ratio alone applies: 400 x 1/2 = 200, where a factor of 1.5
    // gives 300. The last case is in raw units: 3/2 rounds to 2 and 5/2 to 3, then times 3 gives 6
    // and 9. Done in one step, 4.5 and 7.5 would round to other values.
    const Case cases[] = {
        {R(0, 0, 400, 200), {1, 2}, 1.5, R(0, 0, 300, 150)},
        {R(0, 0, 400, 200), {1, 2}, 0.0, R(0, 0, 200, 100)},
        {R(-10, 4, 20, 30), {3, 1}, 0.0, R(-30, 12, 60, 90)},
        // The ratio first, rounded, then the factor.
        {{0, 0, 3, 5}, {1, 2}, 3.0, {0, 0, 6, 9}},
    };
    for (const Case& c : cases) {
        auto b = Placed(Pattern(24, 2, 2), c.from);
        b->Scale(c.ratio, c.factor);
        EXPECT_EQ(b->m_destination, c.to);
        EXPECT_EQ(b->GetExtents(), c.to);
        // The datum has to move with the rectangle; it stays on the left-top corner.
        EXPECT_EQ(b->GetDatum(), c.to.GetCorner(0));
    }
}

TEST_F(Bitmaps, MappingOntoAMirroredRectangleKeepsTheImageUnmirrored)
{
    auto b = Placed(Pattern(24, 5, 3), R(10, 10, 30, 20));
    const QImage before = b->GetDib()->ToImage();
    CVQShape* replacement = nullptr;
    // The target runs from right to left, so x becomes 80 - 2x: 10 goes to 60 and 30 to 20. The
    // edges are put back in order, giving 20 to 60, while y simply doubles.
    b->MapRect(R(0, 0, 40, 40), R(80, 0, 0, 80), replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(b->m_destination, R(20, 20, 60, 40));
    EXPECT_EQ(b->GetDib()->ToImage(), before);
    // Mapping changes where the image is shown, not which part of it.
    EXPECT_EQ(b->m_source.right, 5);
}

TEST_F(Bitmaps, FlipsMirrorThePixelsAtEveryDepth)
{
    // Five pixels fill neither a whole byte at 1 bit nor whole pairs at 4 bits, so a flip that
    // merely reversed bytes would fail here.
    for (int depth : {1, 4, 8, 16, 24, 32}) {
        for (bool vertical : {false, true}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, " << (vertical ? "vertical" : "horizontal"));
            auto b = Placed(Pattern(depth, 5, 3), R(10, 10, 30, 20));
            const QImage before = b->GetDib()->ToImage();
            // Copies, not references: the flip removes the old Dib from the table, and the
            // comparisons below need its colours and pixels.
            const std::vector<RGBQUAD> colours = b->GetDib()->colors;
            const DibHandle old = b->GetImage();
            b->Flip(vertical, nullptr);
            // A flip makes a new image under a new handle and drops the old one. A handle or Dib
            // pointer fetched before the flip must not be used after it.
            EXPECT_NE(b->GetImage(), old);
            EXPECT_EQ(BitmapTable::Find(old), nullptr);
            ASSERT_NE(b->GetDib(), nullptr);
            EXPECT_EQ(b->GetDib()->BitCount(), depth);
            EXPECT_EQ(b->GetDib()->colors, colours);
            const QImage after = b->GetDib()->ToImage();
            // Column x comes from column 4 - x, or row y from row 2 - y; the middle one stays in
            // place.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(after.pixel(x, y), vertical ? before.pixel(x, 2 - y) : before.pixel(4 - x, y))
                        << x << ", " << y;
            // Without a centre the rectangle stays where it is.
            EXPECT_EQ(b->m_destination, R(10, 10, 30, 20));
        }
    }
}

TEST_F(Bitmaps, AFlipAboutACommonCentreMovesTheRectangle)
{
    auto b = Placed(Pattern(8, 2, 2), R(10, 10, 30, 20));
    const LongPoint sum = P(100, 60);   // the centre (50, 30), doubled
    // The doubled centre makes mirroring a subtraction without halves: x becomes 100 - x, so the
    // edges 10 and 30 become 90 and 70 and then swap places.
    b->Flip(false, &sum);
    EXPECT_EQ(b->m_destination, R(70, 10, 90, 20));
    EXPECT_EQ(b->GetDatum(), P(70, 10));
    b->Flip(true, &sum);
    // The second flip starts from the moved rectangle. Only y changes: 60 - 20 = 40 and 60 - 10 =
    // 50.
    EXPECT_EQ(b->m_destination, R(70, 40, 90, 50));
}

TEST_F(Bitmaps, MirroringAndTurningMoveWithoutMirroringOrTurning)
{
    auto b = Placed(Pattern(24, 3, 2), R(10, 20, 50, 40));
    const QImage before = b->GetDib()->ToImage();
    // About the vertical line x = 100: the centre (30, 30) goes to (170, 30).
    b->MirrorAboutLine(P(100, 0), P(100, 10));
    // Just the centre is mirrored; the rectangle keeps its size of 40 x 20 around it. No turn is
    // recorded and the pixels stay.
    EXPECT_EQ(b->m_destination, R(150, 20, 190, 40));
    EXPECT_EQ(b->GetExtents(), R(150, 20, 190, 40));
    EXPECT_EQ(b->m_rotation, 0);
    EXPECT_EQ(b->GetDib()->ToImage(), before);

    // A turn about its own centre changes the stored angle alone; the destination remains the
    // unturned rectangle.
    b->Rotate(kAngle90, CVQShape::kPivotCenter, {});
    EXPECT_EQ(b->m_rotation, kAngle90);
    EXPECT_EQ(b->m_destination, R(150, 20, 190, 40));
    // Sizes are the rectangle's, turned or not.
    const ScalePair scale{1, 1};
    EXPECT_DOUBLE_EQ(double(b->GetWidthMeasure(scale)), 40.0);
    EXPECT_DOUBLE_EQ(double(b->GetHeightMeasure(scale)), 20.0);
}

// Proportions are kept through a 16.16 ratio of the sizes: the cases below
// use ratios that it holds exactly.
TEST_F(Bitmaps, HandleDragsTable)
{
    struct Case {
        const char* what;
        int handle;
        bool shift;
        LongPoint pointer;
        LongRect result;
    };
    // With Shift a side scales the other size about its middle: width 150 is 1.5 times 100, so the
    // height becomes 75 around y = 25, from -12.5 to 62.5. A side handle ignores the pointer's
    // other coordinate. At a corner the smaller ratio is used for both: 1.5 across and 1.25 down
    // give 125 x 62.5, measured from the opposite corner. A corner dragged past the opposite one
    // gives a rectangle with its edges in order.
    const Case cases[] = {
        {"side freely", 5, false, P(150, 10), R(0, 0, 150, 50)},
        {"side in proportion", 5, true, P(150, 10), R(0, -12.5, 150, 62.5)},
        {"bottom in proportion", 6, true, P(7, 100), R(-50, 0, 150, 100)},
        {"corner freely", 2, false, P(150, 55), R(0, 0, 150, 55)},
        {"corner in proportion: the smaller change wins", 2, true, P(150, 62.5), R(0, 0, 125, 62.5)},
        {"opposite corner in proportion", 0, true, P(-100, 37.5), R(75, 37.5, 100, 50)},
        {"corner through the opposite one", 0, false, P(120, 60), R(100, 50, 120, 60)},
        {"the whole bitmap", -1, false, P(5, 6), R(5, 6, 105, 56)},
    };
    for (const Case& c : cases) {
        auto b = Placed(Pattern(24, 4, 2), R(0, 0, 100, 50));
        ScriptedShapeView view;
        std::unique_ptr<CTrackContext> track = b->CreateTrackContext(c.handle, nullptr, view.GetMapper());
        ASSERT_NE(track, nullptr) << c.what;
        // Set before the calls below, because TrackShowSize reports the sizes to this view.
        track->m_pView = &view;
        track->m_shift = c.shift;
        // The order of a drag: TrackMove works out the rectangle in the context, TrackShowSize
        // reports it, and TrackComplete gives it to the bitmap. The modifier keys are read from
        // the context, so they must be set before the move.
        b->TrackMove(c.pointer.x, c.pointer.y, *track);
        b->TrackShowSize(*track);
        const LongRect& r = static_cast<CBitmapTrackContext&>(*track).m_rect;
        // The expected fields come from the rectangle in the context, width first and then height,
        // as it stands before the drag is completed.
        const std::vector<ScriptedShapeView::SizeField> sizes{{0, 1, r.right - r.left}, {1, 2, r.bottom - r.top}};
        EXPECT_EQ(view.m_sizeFields, sizes) << c.what;
        b->TrackComplete(*track);
        EXPECT_EQ(b->m_destination, c.result) << c.what;
        EXPECT_EQ(b->GetExtents(), c.result) << c.what;
        // A plain drag stretches the image and leaves the source rectangle alone; only cropping
        // changes it.
        EXPECT_EQ(b->m_source.right, 4) << c.what;
    }
    auto b = Placed(Pattern(24, 4, 2), R(0, 0, 100, 50));
    // Handles run from 0 to 7, and -1 drags the whole bitmap. These two indices give no context,
    // so a caller has to check for null.
    EXPECT_EQ(b->CreateTrackContext(8, nullptr, CMapper()), nullptr);
    EXPECT_EQ(b->CreateTrackContext(-3, nullptr, CMapper()), nullptr);
}

TEST_F(Bitmaps, CroppingStopsAtTheImageAndKeepsThePixelsInPlace)
{
    // An image of 100 x 50 pixels shown at the given rectangle and zoom; the
    // corner is dragged with Shift and Alt.
    struct Case {
        const char* what;
        LongRect destination;
        double zoom;
        int handle;
        LongPoint pointer;
        LongRect result;
        RECT source;
    };
    // The smaller ratio decides here too: (50, 40) asks for 0.5 and 0.8, so 50 x 25 remains. From
    // the far corner 0.75 leaves 75 x 37.5, with the top at 12.5; the source counts whole pixels
    // and starts at 12. Shown at twice the size, a destination of 100 x 50 covers 50 x 25 pixels.
    // The zoom changes nothing, as the pointer is given in the shape's coordinates.
    const Case cases[] = {
        {"inward", R(0, 0, 100, 50), 1.0, 2, P(50, 40), R(0, 0, 50, 25), {0, 0, 50, 25}},
        {"from the far corner", R(0, 0, 100, 50), 1.0, 0, P(25, 10), R(25, 12.5, 100, 50), {25, 12, 100, 50}},
        {"not beyond the image", R(0, 0, 100, 50), 1.0, 0, P(-30, -30), R(0, 0, 100, 50), {0, 0, 100, 50}},
        {"at twice the size", R(0, 0, 200, 100), 1.0, 2, P(100, 50), R(0, 0, 100, 50), {0, 0, 50, 25}},
        {"under a zoom", R(0, 0, 100, 50), 2.0, 2, P(50, 40), R(0, 0, 50, 25), {0, 0, 50, 25}},
    };
    for (const Case& c : cases) {
        auto b = Placed(Pattern(24, 100, 50), c.destination);
        CFactorMapper mapper(c.zoom, LongPoint{});
        std::unique_ptr<CTrackContext> track = b->CreateTrackContext(c.handle, nullptr, mapper);
        // Shift and Alt together make the corner drag a crop.
        track->m_shift = 1;
        track->m_alt = 1;
        b->TrackMove(c.pointer.x, c.pointer.y, *track);
        // The context is in crop mode once the pointer has moved, before the drag is completed.
        EXPECT_EQ(static_cast<CBitmapTrackContext&>(*track).m_crop, 1) << c.what;
        b->TrackComplete(*track);
        EXPECT_EQ(b->m_destination, c.result) << c.what;
        EXPECT_EQ(b->m_source.left, c.source.left) << c.what;
        EXPECT_EQ(b->m_source.top, c.source.top) << c.what;
        EXPECT_EQ(b->m_source.right, c.source.right) << c.what;
        EXPECT_EQ(b->m_source.bottom, c.source.bottom) << c.what;
    }

    // A cropped bitmap grows back to the edge of its image and no further.
    auto b = Placed(Pattern(24, 100, 50), R(0, 0, 60, 30));
    // 60 x 30 pixels shown one to one. At that scale the whole image would cover 100 x 50, which
    // is the limit for growing.
    b->m_source = {0, 0, 60, 30};
    CMapper identity;
    std::unique_ptr<CTrackContext> track = b->CreateTrackContext(2, nullptr, identity);
    track->m_shift = 1;
    track->m_alt = 1;
    b->TrackMove(F(400), F(400), *track);
    b->TrackComplete(*track);
    // The ratio 100 / 60 has no exact binary form, hence the small tolerance in raw units. The
    // source rectangle below must still come out exact.
    EXPECT_NEAR(double(b->m_destination.right), double(F(100)), 64.0);
    EXPECT_NEAR(double(b->m_destination.bottom), double(F(50)), 64.0);
    EXPECT_EQ(b->m_source.right, 100);
    EXPECT_EQ(b->m_source.bottom, 50);
}

TEST_F(Bitmaps, HitAnywhereInsideEvenWithoutAFill)
{
    auto b = Placed(Pattern(8, 4, 4), R(10, 10, 50, 40));
    // An empty fill in place of the one a placed bitmap starts with. The inside has to count as
    // hit all the same.
    b->m_fill = FillModel();
    const CMapper mapper;
    EXPECT_TRUE(b->HitTest({30, 25}, mapper));
    EXPECT_TRUE(b->HitTestOutline({10, 25}, mapper));
    // The outline test accepts points at the edge but not the middle. The next two points, 10
    // pixels to the right and 5 below, are outside for HitTest.
    EXPECT_FALSE(b->HitTestOutline({30, 25}, mapper));
    EXPECT_FALSE(b->HitTest({60, 25}, mapper));
    EXPECT_FALSE(b->HitTest({30, 45}, mapper));
}

TEST_F(Bitmaps, DrawsImagesOfAnyDepthStretchedAndClipped)
{
    // A 2 x 2 picture: red, green / blue, black.
    const RGBQUAD colours[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}};
    // The same four colours as Qt returns them: opaque, with red in the high byte, where RGBQUAD
    // begins with blue.
    const QRgb pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u};
    for (int depth : {4, 8, 24, 32}) {
        SCOPED_TRACE(depth);
        Dib dib = Dib::Create(2, 2, depth);
        for (int i = 0; i < 4; ++i) {
            BYTE* row = dib.ScanLine(i / 2);
            const int x = i % 2;
            if (depth == 4) {
                dib.colors[size_t(i)] = colours[i];
                // Pixel i holds palette index i; the left one of each row goes into the high half
                // of the byte.
                row[0] = BYTE(row[0] | (i << (x ? 0 : 4)));
            } else if (depth == 8) {
                dib.colors[size_t(i)] = colours[i];
                row[x] = BYTE(i);
            } else {
                const int size = depth / 8;
                row[size * x] = colours[i].rgbBlue;
                row[size * x + 1] = colours[i].rgbGreen;
                row[size * x + 2] = colours[i].rgbRed;
                // At 32 bits the fourth byte is set to full opacity.
                if (size == 4)
                    row[size * x + 3] = 255;
            }
        }
        Canvas canvas(100, 100);
        // Each image pixel covers 20 x 20 on the canvas, with the borders at x = 40 and y = 40;
        // the points checked lie in the middle of the four fields. The Dib is copied here, as it
        // is placed again below.
        auto b = Placed(dib, R(20, 20, 60, 60));
        b->Draw(*canvas.ctx);
        EXPECT_EQ(canvas.At(30, 30), pixels[0]);
        EXPECT_EQ(canvas.At(50, 30), pixels[1]);
        EXPECT_EQ(canvas.At(30, 50), pixels[2]);
        EXPECT_EQ(canvas.At(50, 50), pixels[3]);
        EXPECT_EQ(canvas.At(65, 40), kWhitePixel);

        // Half outside the picture: what shows is the right part.
        Canvas clipped(100, 100);
        // Each image pixel covers 40 x 40 now. The left column lies between x = -40 and 0, off the
        // canvas, so the right column must appear at 0 to 40 and not be squeezed or shifted.
        auto c = Placed(dib, R(-40, 10, 40, 90));
        c->Draw(*clipped.ctx);
        EXPECT_EQ(clipped.At(20, 30), pixels[1]);
        EXPECT_EQ(clipped.At(20, 70), pixels[3]);
        EXPECT_EQ(clipped.At(60, 50), kWhitePixel);
    }
}

TEST_F(Bitmaps, LargePicturesShowWhatFallsOnTheDevice)
{
    // 2000 x 1000 pixels: the left half red, the right half blue, a green
    // square of 10 pixels at the top-left corner.
    Dib dib = Dib::Create(2000, 1000, 24);
    for (int y = 0; y < 1000; ++y) {
        BYTE* row = dib.ScanLine(y);
        for (int x = 0; x < 2000; ++x) {
            const bool green = x < 10 && y < 10;
            row[3 * x] = green ? 0 : x < 1000 ? 0 : 255;
            row[3 * x + 1] = green ? 255 : 0;
            row[3 * x + 2] = green ? 0 : x < 1000 ? 255 : 0;
        }
    }
    // Shown small, every part in its place.
    Canvas small(100, 100);
    // 25 image pixels fall on each canvas pixel, and the border between red and blue is at x = 50.
    auto b = Placed(dib, R(10, 10, 90, 50));
    b->Draw(*small.ctx);
    EXPECT_EQ(small.At(30, 30), kRedPixel);
    EXPECT_EQ(small.At(70, 30), 0xFF0000FFu);
    EXPECT_EQ(small.At(95, 30), kWhitePixel);
    // Shown large from its corner, with a source reaching past the picture:
    // what lies beyond the pixels shows the fill.
    Canvas large(100, 100);
    // Drawing follows the changed destination. Two canvas pixels per image pixel put the green
    // square at 0 to 20, while (50, 50) shows image pixel (25, 25), which is red.
    b->m_destination = R(0, 0, 4000, 2000);
    b->Draw(*large.ctx);
    EXPECT_EQ(large.At(5, 5), 0xFF00FF00u);
    EXPECT_EQ(large.At(50, 50), kRedPixel);
    Canvas beyond(100, 100);
    // Twenty columns over 100 pixels, five each. Columns from 2000 on do not exist and begin at x
    // = 50: x = 20 shows column 1994, x = 80 would be column 2006.
    b->m_source = RECT{1990, 0, 2010, 20};
    b->m_destination = R(0, 0, 100, 100);
    b->Draw(*beyond.ctx);
    EXPECT_EQ(beyond.At(20, 50), 0xFF0000FFu);
    EXPECT_EQ(beyond.At(80, 50), kWhitePixel);
}

// ---- the archive form

ShapeFields PlacedFields(const LongRect& destination)
{
    // The base fields of a bitmap as Placed leaves it: the datum on the left-top corner and the
    // extents equal to the destination. The records are compared byte by byte, so these have to
    // agree with Placed.
    ShapeFields s;
    s.datumCode = 0;
    s.datumX = destination.left;
    s.datumY = destination.top;
    s.left = destination.left;
    s.top = destination.top;
    s.right = destination.right;
    s.bottom = destination.bottom;
    return s;
}

// Stored through a CObject pointer, the object is preceded by its class, from which ReadObject
// knows what to create.
QByteArray StoreShape(const CVQShape& shape)
{
    return Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&shape); });
}

// Returns null when the archive holds another class. The shape keeps ownership until the cast has
// succeeded; released earlier, a shape of the wrong class would leak.
std::unique_ptr<CVQBitmap> LoadBitmap(const QByteArray& bytes)
{
    std::unique_ptr<CVQShape> shape;
    Load(bytes, [&](CArchive& ar) { shape.reset(ar.ReadObject<CVQShape>()); });
    auto* bitmap = dynamic_cast<CVQBitmap*>(shape.get());
    if (bitmap)
        shape.release();
    return std::unique_ptr<CVQBitmap>(bitmap);
}

TEST_F(Bitmaps, ArchiveFormOfAPaletteBitmap)
{
    // 3 x 2 pixels of 8 bits, four colours in use.
    Dib dib = Dib::Create(3, 2, 8);
    // The table and the count in the header are cut to four together, so that they agree.
    dib.colors.resize(4);
    dib.header.biClrUsed = 4;
    for (int i = 0; i < 4; ++i)
        dib.colors[size_t(i)] = RGBQUAD{BYTE(i * 60), BYTE(255 - i), BYTE(i), 0};
    // Rows are padded to 4 bytes, so three pixels take four: bytes 3 and 7 are padding, and two
    // rows make the 8 bytes of biSizeImage.
    const BYTE rows[8] = {0, 1, 2, 0, 3, 2, 1, 0};
    std::copy_n(rows, 8, dib.bits.begin());
    const LongRect at = R(10, 20, 13, 22);

    RecordBytes expected;
    BitmapRecord(expected, PlacedFields(at), kPaintColor, 0x01000000, {0, 0, 3, 2},
                 {at.left, at.top, at.right, at.bottom}, [&](RecordBytes& b) {
                     BITMAPINFOHEADER h{};
                     h.biWidth = 3;
                     h.biHeight = 2;
                     h.biBitCount = 8;
                     h.biSizeImage = 8;
                     h.biClrUsed = 4;
                     DibBlock(b, h, nullptr, QByteArray(reinterpret_cast<const char*>(rows), 8), dib.colors);
                 });

    auto placed = Placed(dib, at);
    EXPECT_EQ(StoreShape(*placed), expected.data);

    // Read from the hand-built record and not from the stored one, so an error made alike in
    // writing and reading cannot hide.
    auto read = LoadBitmap(expected);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_destination, at);
    EXPECT_EQ(read->m_source.right, 3);
    EXPECT_EQ(read->m_source.bottom, 2);
    EXPECT_EQ(read->GetDib()->colors, dib.colors);
    EXPECT_EQ(read->GetDib()->bits, dib.bits);
    EXPECT_EQ(StoreShape(*read), expected.data);
    // A short source rectangle ends the archive.
    EXPECT_EQ(LoadError(expected.data.left(expected.data.size() - int(8 + 40 + 8 + 16 + 16 + 4)),
                        [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }),
              CArchiveException::endOfFile);
}

TEST_F(Bitmaps, BitfieldsKeepTheirMasks)
{
    // Five bits of red at the top, six of green, five of blue.
    const std::array<DWORD, 3> masks{0xF800, 0x07E0, 0x001F};
    BITMAPINFOHEADER h{};
    h.biWidth = 2;
    h.biHeight = -1;   // top-down rows are kept as they are
    h.biBitCount = 16;
    h.biCompression = BI_BITFIELDS;
    h.biSizeImage = 4;
    // Each pixel is two bytes with the low one first: 00 F8 is 0xF800 and 1F 00 is 0x001F. The
    // length is given because the text contains zero bytes and would otherwise end at once.
    const QByteArray rows("\x00\xF8\x1F\x00", 4);   // red, blue
    RecordBytes bytes;
    const LongRect at = R(0, 0, 2, 1);
    BitmapRecord(bytes, PlacedFields(at), kPaintNone, 0, {0, 0, 2, 1}, {at.left, at.top, at.right, at.bottom},
                 [&](RecordBytes& b) { DibBlock(b, h, &masks, rows, {}); });

    auto read = LoadBitmap(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetDib()->masks, masks);
    // In memory the header has its plain size and the masks are kept beside it; in the archive 40
    // + 3 x 4 = 52 covers both.
    EXPECT_EQ(read->GetDib()->header.biSize, 40u);
    const QImage image = read->GetDib()->ToImage();
    EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF0000FFu);
    // Stored again with biSize 52 and the masks after the header.
    EXPECT_EQ(StoreShape(*read), bytes.data);
}

TEST_F(Bitmaps, APaletteBitmapWithoutAColourCountKeepsItsColours)
{
    // A 4-bit bitmap whose header counts no colours in use, as the image
    // readers make them: stored with its whole table, it reads back with
    // the same colours.
    Dib dib = Pattern(4, 5, 3);
    // Only the count is cleared; the table keeps its 16 entries. A reader that took 0 to mean no
    // colours would lose them.
    dib.header.biClrUsed = 0;
    auto placed = Placed(dib, R(0, 0, 5, 3));
    const QImage before = placed->GetDib()->ToImage();
    auto read = LoadBitmap(StoreShape(*placed));
    ASSERT_NE(read, nullptr);
    // The count is written out in full on the way through the archive, so it differs from the
    // header that was stored.
    EXPECT_EQ(read->GetDib()->header.biClrUsed, 16u);
    EXPECT_EQ(read->GetDib()->colors, dib.colors);
    EXPECT_EQ(read->GetDib()->ToImage(), before);
}

TEST_F(Bitmaps, ADibWithALyingHeaderIsRefused)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(BITMAPINFOHEADER&);
        int rowBytes;      // rows actually written
        int colours;       // colour entries actually written
    };
    // The common header describes 3 x 2 pixels of 8 bits: 8 bytes of padded rows and 4 colours. A
    // case either changes a field or writes less than the header promises, such as 2 colours of 4,
    // or 5 bytes of rows and no colours.
    const Case cases[] = {
        {"image size shorter than the rows", [](BITMAPINFOHEADER& h) { h.biSizeImage = 4; }, 4, 4},
        {"more colours than the depth has", [](BITMAPINFOHEADER& h) { h.biClrUsed = 300; }, 8, 300},
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, 8, 4},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -3; }, 8, 4},
        {"too tall", [](BITMAPINFOHEADER& h) { h.biHeight = 40000; }, 8, 4},
        {"no such depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }, 8, 4},
        {"run-length rows", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }, 8, 4},
        {"more rows than the data holds", [](BITMAPINFOHEADER& h) { h.biSizeImage = 0x7FFFFFF0; }, 8, 4},
        {"colours cut short", [](BITMAPINFOHEADER&) {}, 8, 2},
        {"rows cut short", [](BITMAPINFOHEADER&) {}, 5, 0},
    };
    const size_t tableBefore = BitmapTable::Count();
    for (const Case& c : cases) {
        BITMAPINFOHEADER h{};
        h.biWidth = 3;
        h.biHeight = 2;
        h.biBitCount = 8;
        h.biSizeImage = 8;
        h.biClrUsed = 4;
        c.change(h);
        RecordBytes bytes;
        BitmapRecord(bytes, PlacedFields(R(0, 0, 3, 2)), kPaintColor, 0, {0, 0, 3, 2}, {0, 0, F(3), F(2)},
                     [&](RecordBytes& b) {
                         // Written piece by piece, so that the header can disagree with the data
                         // after it.
                         b.raw(&h, sizeof h);
                         b.raw(QByteArray(c.rowBytes, '\x01').constData(), size_t(c.rowBytes));
                         for (int i = 0; i < c.colours; ++i)
                             b.d(0x00102030);
                     });
        // Which error is raised may differ from case to case; what counts is that reading fails.
        EXPECT_NE(LoadError(bytes, [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }), CArchiveException::none)
            << c.what;
        // A refused bitmap must not leave an entry behind, checked here for each case so that the
        // message names it.
        EXPECT_EQ(BitmapTable::Count(), tableBefore) << c.what;
    }
}

} // namespace
