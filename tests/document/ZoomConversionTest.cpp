/*
 * Tests the conversions between document lengths, held as fixed-point numbers with 16 fraction
 * bits, and device pixels. Each test sets the document's zoom and ruler state first, since the
 * conversions read both from it, then compares results in one or both directions.
 */
#include "document/SolvaneDoc.h"

#include <gtest/gtest.h>

namespace {

constexpr Fixed U(double v)
{
    return Fixed(v * 65536.0);
}

TEST(ZoomConversion, NewDocumentState)
{
    CSolvaneDoc doc;
    EXPECT_EQ(doc.ZoomLevel(), 0);
    EXPECT_EQ(doc.ZoomFactor(), 0.0);
    EXPECT_FALSE(doc.RulersShown());
    EXPECT_TRUE(doc.EnglishUnits());
    EXPECT_EQ(doc.Resolution(), 72);
    EXPECT_FALSE(doc.Tables().m_palette.HasHandle());
    EXPECT_EQ(doc.Tables().m_dashTable, BuiltInDashTable());
}

TEST(ZoomConversion, LengthsAtEachLevel)
{
    // At level 0 an exact half rounds down, so 2.5 gives 2 and anything just above gives 3.
    // Reduced levels do not round to the nearest pixel: 3.0 at level -2 is 0.75 and gives 0.
    const struct {
        int level;
        Fixed v;
        int pixels;
    } cases[] = {
        {0, U(2.5), 2},      {0, U(2.50002), 3},  {1, U(1.25), 2},  {3, U(1.0), 8},
        {-2, U(3.0), 0},     {-2, U(4.0), 1},     {-1, U(-1.0), -1}, {5, U(-0.5), -16},
        // Levels only a damaged value gives: no rounding term is left at
        // such depths (the shift must not wrap around).
        {32, Fixed(3), 3},   {40, Fixed(3), 3},
    };
    CSolvaneDoc doc;
    for (const auto& c : cases) {
        doc.SetZoomLevel(c.level);
        EXPECT_EQ(doc.DocToDeviceLength(c.v), c.pixels) << c.level << " " << c.v;
    }
}

TEST(ZoomConversion, ZoomAndUnzoomAreInverse)
{
    CSolvaneDoc doc;
    for (int level : {-3, -1, 0, 2, 5}) {
        doc.SetZoomLevel(level);
        Fixed zoomed, back;
        // 12 and 8 stay exact even at level -3, as 1.5 and 1, so the comparisons need no
        // tolerance.
        doc.ZoomFixed(zoomed, U(12.0));
        doc.UnzoomFixed(back, zoomed);
        EXPECT_EQ(back, U(12.0)) << level;
        EXPECT_EQ(zoomed, Fixed(U(12.0) * std::ldexp(1.0, level))) << level;
        EXPECT_EQ(doc.ZoomValue(8), int(8 * std::ldexp(1.0, level))) << level;
        EXPECT_DOUBLE_EQ(doc.ScaleFloatByZoomLevel(3.0f), 3.0 * std::ldexp(1.0, level));
    }
    doc.SetZoomFactor(0.75);
    Fixed zoomed;
    doc.ZoomFixed(zoomed, U(4.0));
    EXPECT_EQ(zoomed, U(3.0));
    doc.UnzoomFixed(zoomed, U(3.0));
    EXPECT_EQ(zoomed, U(4.0));
    // 5 x 0.75 = 3.75 is cut to 3, not rounded.
    EXPECT_EQ(doc.ZoomValue(5), 3);
    // The float scale ignores the factor.
    doc.SetZoomLevel(1);
    EXPECT_DOUBLE_EQ(doc.ScaleFloatByZoomLevel(3.0f), 6.0);
}

// The rulers take 18 pixels at every zoom, so the offset is added after scaling: at level 1 a left
// edge of 1 becomes 1 x 2 + 18 = 20.
TEST(ZoomConversion, RulerOffsetOnPointsAndRectangles)
{
    CSolvaneDoc doc;
    doc.SetRulersShown(1);
    for (int level : {-3, 0, 4}) {
        doc.SetZoomLevel(level);
        LongPoint p;
        doc.DeviceToDocPoint(p, POINT{18, 18});
        EXPECT_EQ(p, (LongPoint{0, 0})) << level;
    }
    doc.SetZoomLevel(1);
    RECT r;
    doc.DocToDeviceRect(r, LongRect{U(1), U(2), U(3), U(4)});
    EXPECT_EQ(r, (RECT{20, 22, 24, 26}));
    LongRect back;
    doc.DeviceToDocRect(back, r);
    EXPECT_EQ(back, (LongRect{U(1), U(2), U(3), U(4)}));
}

} // namespace
