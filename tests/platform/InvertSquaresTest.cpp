// Squares gathered for one PATINVERT pass against one PatBlt per square, on
// the same picture: overlapping and repeated squares, squares across and
// beyond the clip, clips of several rectangles, a moved viewport origin,
// sizes from one pixel to eight, solid and pattern brushes, and squares in
// the text and background colours a mono pattern takes.

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/InvertSquares.h"
#include "platform/Rgn.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    int size;
    int squares;
    // The clip: none, one rectangle, or two apart.
    int clipRects;
    POINT origin;
    bool halftone;
    COLORREF text;
    // The squares' corners spread over this many pixels round the picture's.
    int spread;
};

const Case kCases[] = {
    {"handles, no clip", 5, 400, 0, {0, 0}, true, RGB(255, 255, 255), 30},
    {"locked handles", 5, 400, 0, {0, 0}, true, RGB(0, 0, 0), 30},
    {"crowded on few points", 5, 3000, 0, {0, 0}, true, RGB(255, 255, 255), 4},
    {"one clip rectangle", 5, 500, 1, {0, 0}, true, RGB(255, 255, 255), 30},
    {"two clip rectangles", 5, 500, 2, {0, 0}, true, RGB(0, 0, 0), 30},
    {"moved origin", 5, 500, 2, {-13, 7}, true, RGB(255, 255, 255), 30},
    {"one pixel", 1, 800, 1, {3, -2}, true, RGB(255, 255, 255), 30},
    {"wide squares", 8, 300, 2, {0, 0}, true, RGB(0, 0, 0), 30},
    {"solid brush", 5, 500, 1, {0, 0}, false, RGB(0, 0, 0), 30},
};

QImage Noise(unsigned seed)
{
    QImage image(150, 90, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFF));
    return image;
}

void Prepare(CDC& dc, const Case& c, CBrush& solid)
{
    dc.SetViewportOrg(c.origin);
    if (c.clipRects > 0) {
        CRgn clip;
        clip.CreateRectRgn(10, 5, 70, 60);
        if (c.clipRects > 1) {
            CRgn second;
            second.CreateRectRgn(90, 30, 140, 85);
            clip.CombineRgn(&clip, &second, RGN_OR);
        }
        dc.SelectClipRgn(&clip);
    }
    dc.SetTextColor(c.text);
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SelectObject(c.halftone ? CDC::GetHalftoneBrush() : &solid);
}

class InvertSquaresTest : public ::testing::TestWithParam<Case> {};

TEST_P(InvertSquaresTest, GatheredSquaresHaveThePixelsOfOneBlitEach)
{
    const Case& c = GetParam();
    const QImage start = Noise(unsigned(c.squares + c.size));
    std::mt19937 random(unsigned(c.squares * 31 + c.size));
    std::vector<POINT> corners;
    for (int i = 0; i < c.squares; ++i) {
        corners.push_back(POINT{int(random() % unsigned(150 + 2 * c.spread)) - c.spread - c.origin.x,
                                int(random() % unsigned(90 + 2 * c.spread)) - c.spread - c.origin.y});
        // Some squares twice: they leave their pixels as they were.
        if (i % 5 == 0)
            corners.push_back(corners.back());
    }
    CBrush solid(RGB(0x12, 0x80, 0xF0));

    QImage alone = start;
    {
        CDC dc(alone);
        Prepare(dc, c, solid);
        for (const POINT& p : corners)
            dc.PatBlt(p.x, p.y, c.size, c.size, PATINVERT);
    }
    QImage gathered = start;
    {
        CDC dc(gathered);
        Prepare(dc, c, solid);
        RECT box;
        dc.GetClipBox(&box);
        CInvertSquares squares;
        squares.Reset(box, c.size);
        // Gathered in two halves merged, as parts of a paint may be.
        CInvertSquares second;
        second.Reset(box, c.size);
        for (std::size_t i = 0; i < corners.size(); ++i)
            (i % 2 ? second : squares).Toggle(corners[i].x, corners[i].y);
        squares.Merge(second);
        ASSERT_TRUE(squares.Pending());
        PatInvertSquares(dc, squares);
    }
    EXPECT_FALSE(alone == start) << "some squares show";
    EXPECT_TRUE(gathered == alone);
    if (gathered != alone) {
        int differing = 0;
        for (int y = 0; y < start.height(); ++y)
            for (int x = 0; x < start.width(); ++x)
                differing += gathered.pixel(x, y) != alone.pixel(x, y);
        ADD_FAILURE() << differing << " pixels differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InvertSquaresTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// A square flipped twice is no square; one cleared leaves nothing to draw.
TEST(InvertSquares, EvenFlipsAndClearedSquaresDrawNothing)
{
    const QImage start = Noise(5);
    QImage image = start;
    CDC dc(image);
    dc.SelectObject(CDC::GetHalftoneBrush());
    CInvertSquares squares;
    squares.Reset(RECT{0, 0, 150, 90}, 5);
    squares.Toggle(10, 10);
    squares.Toggle(10, 10);
    squares.Toggle(40, 20);
    squares.Toggle(40, 20);
    squares.Toggle(40, 20);
    squares.Toggle(40, 20);
    PatInvertSquares(dc, squares);
    EXPECT_TRUE(image == start);
    squares.Toggle(60, 60);
    squares.Clear();
    EXPECT_FALSE(squares.Pending());
    PatInvertSquares(dc, squares);
    EXPECT_TRUE(image == start);
}

} // namespace
