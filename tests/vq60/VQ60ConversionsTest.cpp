/*
 * Pins the conversions between a drawing's values and the values .vq60 records hold, calling each
 * function directly without building a file. Literal results fix what is stored. Where a
 * conversion has an inverse, the result is usually fed back through it, so the two directions
 * can't drift apart unnoticed. Inputs out of range or matching no code are covered too, since
 * fields read from a file can hold them. The tests share no state and can run in any order.
 */
#include "formats/vq60/VQ60Conversions.h"

#include "platform/Palette.h"

#include "VQ60Bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace formatVQ60;

namespace {

TEST(VQ60Conversions, LengthsRoundHalfAwayFromZero)
{
    struct Case {
        double units;
        std::int32_t fixed;
    };
    // The factor is 0.28 * 65536 = 18350.08 steps of 16.16 a unit. Dividing 0.5 by it gives an
    // input that lands on the tie, where rounding must go to 1 or -1 and not to 0.
    const Case cases[] = {
        {25.0, 7 * 65536},           // 25 units are 7 points exactly
        {-25.0, -7 * 65536},
        {0.0, 0},
        {1.0, 18350},                // 18350.08
        {-1.0, -18350},
        {0.5 / (0.28 * 65536), 1},   // exactly half a unit of 16.16
        {-0.5 / (0.28 * 65536), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedFromUnits(c.units), c.fixed) << c.units;
}

// A coordinate written and read back is the same: negative values no longer
// creep one unit towards zero on each round trip.
TEST(VQ60Conversions, CoordinatesSurviveRoundTrips)
{
    for (std::int32_t v : {-100, -1, -65536 * 300 - 7, -0x7FFF0000, 1, 100, 65536 * 300 + 7, 0x7FFF0000}) {
        std::int32_t x = v;
        // Five trips let a small bias add up: losing one step a trip would turn -100 into -95.
        // Only the last value is compared.
        for (int trip = 0; trip < 5; ++trip)
            x = FixedFromUnits(UnitsFromFixed(x));
        EXPECT_EQ(x, v);
    }
    // Positive values round as value + 0.5 truncated.
    for (double u : {0.1, 3.3, 1234.56789, 1e-9})
        EXPECT_EQ(FixedFromUnits(u), std::int32_t(std::trunc(u * 0.28 * 65536 + 0.5))) << u;
}

TEST(VQ60Conversions, HostileLengthsAreHeldToTheFixedRange)
{
    // NaN compares false with both limits, so a range check alone can let it through to the
    // integer cast, which is undefined for NaN and for values out of range.
    EXPECT_EQ(FixedFromUnits(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(FixedFromUnits(1e300), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(FixedFromUnits(-1e300), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(FixedFromUnits(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(FixedAngleFromDegrees(-std::numeric_limits<double>::infinity()), std::numeric_limits<std::int32_t>::min());
}

TEST(VQ60Conversions, AnglesAndDimensionLengths)
{
    // 90 * 65536 is 0x5A0000: whole degrees sit in the upper 16 bits.
    EXPECT_EQ(FixedAngleFromDegrees(90), 0x5A0000);
    EXPECT_EQ(FixedAngleFromDegrees(-90), -0x5A0000);
    EXPECT_EQ(FixedAngleFromDegrees(-45.5), -(45 * 65536 + 32768));
    EXPECT_EQ(FixedAngleFromDegrees(-0.00001), -1);   // -0.655 rounds to -1, not to 0
    // A dimension length of 3 mm (8.5039 points) goes out divided by 0.28
    // and comes back to the nearest 1/65536 point.
    const double points = 3 * 72 / 25.4;
    // 8.5039 points are about 557314.02 steps of 1/65536, so the value back is 557314 / 65536.
    const double back = DimLengthFromUnits(UnitsFromDimLength(points));
    EXPECT_NEAR(back, points, 0.5 / 65536);
    // Scaling by a power of two is exact in a double, so this proves the result lies on the
    // 1/65536 grid. The tolerance above would also accept an unrounded value.
    EXPECT_EQ(back * 65536, std::round(back * 65536));
}

TEST(VQ60Conversions, DirectionsAreExactAtQuarterTurns)
{
    // Compared exactly, sine first: std::sin of pi in doubles is about 1.2e-16, not 0, so quarter
    // turns can't rely on the library result alone.
    EXPECT_EQ(DirectionFromDegrees(0), (AngleDirection{0, 1}));
    EXPECT_EQ(DirectionFromDegrees(90), (AngleDirection{1, 0}));
    EXPECT_EQ(DirectionFromDegrees(180), (AngleDirection{0, -1}));
    EXPECT_EQ(DirectionFromDegrees(270), (AngleDirection{-1, 0}));
    const AngleDirection d = DirectionFromDegrees(30);
    EXPECT_NEAR(d.sin, 0.5, 1e-15);
    EXPECT_NEAR(d.cos, std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(DirectionFromDegrees(-90).sin, -1, 1e-15);
}

TEST(VQ60Conversions, ColourComponents)
{
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(ByteFromComponent(ComponentFromByte(BYTE(b))), b);
        EXPECT_EQ(ByteFromComponent(AlphaFromOpacity(b)), b);
    }
    EXPECT_EQ(ByteFromComponent(-0.5f), 0);
    EXPECT_EQ(ByteFromComponent(7.0f), 255);
    EXPECT_EQ(ByteFromComponent(std::numeric_limits<float>::quiet_NaN()), 0);
    PhColor c;
    SetComponents(c, RGB(255, 128, 1), nullptr);
    // Float equality is exact here, so the expected value repeats the multiplication by the
    // rounded constant instead of assuming 1.0.
    EXPECT_EQ(c.red, 1.0f * 255 * 0.003921569f);
    EXPECT_EQ(ColorFromComponents(c), RGB(255, 128, 1));

    // A palette colour is written as its entry's components and comes back
    // as plain RGB.
    CPalette palette;
    const PALETTEENTRY entries[] = {{1, 2, 3, 0}, {200, 100, 50, 0}};
    ASSERT_TRUE(palette.CreatePalette(entries, 2));
    c.kind = 1;
    SetComponents(c, PALETTEINDEX(1), &palette);
    EXPECT_EQ(c.kind, 1u);
    EXPECT_EQ(ColorFromComponents(c), RGB(200, 100, 50));
}

TEST(VQ60Conversions, PenWidths)
{
    struct Case {
        double width;
        BYTE code;
    };
    // Below 1 only narrow bands around 0.24, 0.5 and 0.75 have codes: 0.83 gives 193 but 0.84
    // gives 0. From 1 up the fraction is dropped, 3.7 to 3, and the code stops at 255.
    const Case cases[] = {
        {0.24, 129}, {0.5, 161}, {0.75, 193}, {0.6, 0}, {3.7, 3}, {0.3, 0}, {1.0, 1}, {0.2, 0},
        {0.25, 0}, {0.41, 0}, {0.59, 0}, {0.66, 0}, {0.84, 0}, {0.22, 129}, {0.83, 193}, {12.0, 12},
        {-3, 0}, {1e9, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PenWidthCodeFromWidth(c.width), c.code) << c.width;
    // The round trip starts from the code because several widths share one: 0.22 and 0.24 both
    // give 129.
    for (BYTE code : {BYTE(129), BYTE(161), BYTE(193), BYTE(1), BYTE(6), BYTE(31)})
        EXPECT_EQ(PenWidthCodeFromWidth(PenWidthFromCode(code)), code) << int(code);
    EXPECT_EQ(PenWidthFromCode(129), 0.24);
    EXPECT_EQ(PenWidthFromCode(4), 4.0);
}

TEST(VQ60Conversions, TheDashTable)
{
    const std::string rows[16] = {
        "00ffffffffffffffffffffffffffffff", "020602ffffffffffffffffffffffffff", "020c02ffffffffffffffffffffffffff",
        "021803ffffffffffffffffffffffffff", "023004ffffffffffffffffffffffffff", "0406020102ffffffffffffffffffffff",
        "040c020102ffffffffffffffffffffff", "0418030203ffffffffffffffffffffff", "0430040204ffffffffffffffffffffff",
        "06060201020102ffffffffffffffffff", "060c0201020102ffffffffffffffffff", "06180302020203ffffffffffffffffff",
        "06300402020204ffffffffffffffffff", "080c02010201020102ffffffffffffff", "081803020202020203ffffffffffffff",
        "083004020302030204ffffffffffffff",
    };
    for (int i = 0; i < 16; ++i) {
        const DashRow row = DashRowForStyle(i);
        EXPECT_EQ(Hex(std::vector<std::uint8_t>(row.begin(), row.end())), rows[i]) << i;
        // This works only while all sixteen rows differ.
        EXPECT_EQ(DashStyleFromRow(DashRowForStyle(i)), i);
    }
    DashRow odd = DashRowForStyle(5);
    odd[2] = 3;
    EXPECT_EQ(DashStyleFromRow(odd), 0);   // no row matches: solid
    EXPECT_EQ(DashRowForStyle(16), DashRowForStyle(0));
    EXPECT_EQ(DashRowForStyle(-1), DashRowForStyle(0));
}

TEST(VQ60Conversions, ParallelSettings)
{
    // Alignments 0, 1, 2 are stored as 1, 2, 0. Out of range, a second setting of 7 is stored as 3
    // and a third of 2 as 0, so the loops below keep to values that survive.
    EXPECT_EQ(ParallelSettingsToRecord(0, 1, 1), (std::array<std::uint8_t, 4>{1, 1, 1, 0}));
    EXPECT_EQ(ParallelSettingsToRecord(1, 7, 2), (std::array<std::uint8_t, 4>{2, 3, 0, 0}));
    EXPECT_EQ(ParallelSettingsToRecord(2, 0, 0)[0], 0);
    for (int alignment : {0, 1, 2}) {
        for (int second : {0, 1, 2, 3}) {
            for (int third : {0, 1}) {
                const auto back = ParallelSettingsFromRecord(ParallelSettingsToRecord(alignment, second, third));
                EXPECT_EQ(back, (std::array<int, 3>{alignment, second, third}));
            }
        }
    }
}

TEST(VQ60Conversions, TextFormatCodes)
{
    for (int j : {0, 1, 2})
        EXPECT_EQ(JustificationFromRecord(JustificationToRecord(j)), j);
    EXPECT_EQ(JustificationToRecord(2), -1);
    EXPECT_EQ(JustificationFromRecord(5), 0);
    for (int s : {0, 1, 2})
        EXPECT_EQ(LineSpacingFromRecord(LineSpacingToRecord(s)), s);
    EXPECT_EQ(LineSpacingToRecord(0), -3);
    EXPECT_EQ(LineSpacingToRecord(9), 0);
    EXPECT_EQ(LineSpacingFromRecord(-3), 0);
    EXPECT_EQ(TextSettingToRecord(-1), 1u);
    EXPECT_EQ(TextSettingToRecord(2), 4u);
    EXPECT_EQ(StyleBitsFromFont(700, true, true), 7);
    EXPECT_EQ(StyleBitsFromFont(800, false, true), 4);   // bold only at exactly 700
    // 12 points at 96 dots an inch are 12 * 96 / 72 = 16, stored negative. A positive height is
    // passed through as it is: 20 stays 20, not 15.
    EXPECT_EQ(HeightFromFontSize(12, 96), -16);
    EXPECT_EQ(FontSizeFromHeight(-16, 96), 12);
    EXPECT_EQ(FontSizeFromHeight(20, 96), 20);
}

TEST(VQ60Conversions, PaletteAndRunColours)
{
    const PhPaletteEntry entry = MakePaletteEntry({255, 128, 0, 7});
    // Palette components repeat the byte in both halves, 128 to 0x8080, while run colours below
    // put it in the high half only, 0x12 to 0x1200. The entry's flags, 7 here, are not kept.
    EXPECT_EQ(entry.m_color, (PhRGB{0xFFFF, 0x8080, 0x0000}));
    EXPECT_EQ(entry.m_value6, 2);
    EXPECT_EQ(PaletteEntryFromRecord(entry), (PALETTEENTRY{255, 128, 0, 0}));
    EXPECT_EQ(RunColorFromRGB(RGB(0x12, 0x34, 0x56)), (PhRGB{0x1200, 0x3400, 0x5600}));
    EXPECT_EQ(RGBFromRunColor({0x12FF, 0x3401, 0x56AB}), RGB(0x12, 0x34, 0x56));
}

} // namespace
