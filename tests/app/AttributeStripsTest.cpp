// The strips the line-weight and end-mark popups copy from, drawn by the
// program's own line and end-mark drawing.

#include "widgets/AttributeStrips.h"
#include "platform/Bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage StripImage(UINT id)
{
    CBitmap strip;
    EXPECT_TRUE(LoadStripBitmap(id, strip));
    return strip.ToImage();
}

bool Ink(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Inked pixels of a band's rows in a column range.
int InkIn(const QImage& image, int band, int bandHeight, int fromX, int toX, int fromRow, int toRow)
{
    int ink = 0;
    for (int y = band * bandHeight + fromRow; y < band * bandHeight + toRow; ++y)
        for (int x = fromX; x < toX; ++x)
            ink += Ink(image, x, y) ? 1 : 0;
    return ink;
}

TEST(AttributeStrips, SizesAndMonochrome)
{
    CBitmap weights, marks;
    ASSERT_TRUE(LoadStripBitmap(kLineWeightStrip, weights));
    ASSERT_TRUE(LoadStripBitmap(kEndmarkStrip, marks));
    EXPECT_EQ(weights.GetSize(), (SIZE{70, 176}));
    EXPECT_EQ(marks.GetSize(), (SIZE{54, 208}));
    BITMAP info;
    weights.GetBitmap(&info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    marks.GetBitmap(&info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    CBitmap none;
    EXPECT_FALSE(LoadStripBitmap(999999, none));
}

TEST(AttributeStrips, EachWeightBandHasItsThickness)
{
    const QImage image = StripImage(kLineWeightStrip);
    const int expected[kLineWeightBands] = {1, 1, 1, 1, 2, 3, 5, 7, 9, 11, 13};
    for (int band = 0; band < kLineWeightBands; ++band) {
        int rows = 0;
        for (int y = 0; y < kLineWeightBandHeight; ++y)
            rows += Ink(image, 45, band * kLineWeightBandHeight + y) ? 1 : 0;
        EXPECT_EQ(rows, expected[band]) << band;
        // The label on the left.
        EXPECT_GT(InkIn(image, band, kLineWeightBandHeight, 0, 20, 0, 16), 0) << band;
    }
}

TEST(AttributeStrips, EndMarkBandsShowTheirMarksAtBothEnds)
{
    const QImage image = StripImage(kEndmarkStrip);
    const int cell = kEndmarkCellWidth;
    // Band 0 is a plain line: ink on one row only.
    EXPECT_GT(InkIn(image, 0, kEndmarkBandHeight, 0, 54, 0, 13), 0);
    EXPECT_EQ(InkIn(image, 0, kEndmarkBandHeight, 0, 54, 0, 4), 0);
    EXPECT_EQ(InkIn(image, 0, kEndmarkBandHeight, 0, 54, 6, 13), 0);
    for (int style = 1; style < kEndmarkStyles; ++style) {
        SCOPED_TRACE(style);
        // Off the line's row, the marks show at both ends and not between.
        const int start = InkIn(image, style, kEndmarkBandHeight, 0, cell, 0, 5) +
                          InkIn(image, style, kEndmarkBandHeight, 0, cell, 6, 13);
        const int end = InkIn(image, style, kEndmarkBandHeight, 2 * cell, 3 * cell, 0, 5) +
                        InkIn(image, style, kEndmarkBandHeight, 2 * cell, 3 * cell, 6, 13);
        const int middle = InkIn(image, style, kEndmarkBandHeight, cell + 4, 2 * cell - 4, 0, 5) +
                           InkIn(image, style, kEndmarkBandHeight, cell + 4, 2 * cell - 4, 6, 13);
        EXPECT_GT(start, 0);
        EXPECT_GT(end, 0);
        EXPECT_EQ(middle, 0);
        // The line itself runs through the middle.
        EXPECT_TRUE(Ink(image, 27, style * kEndmarkBandHeight + 5));
    }
}

}  // namespace
