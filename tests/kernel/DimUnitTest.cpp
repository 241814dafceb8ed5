#include "kernel/DimUnit.h"

#include "platform/CodePage.h"
#include "platform/Language.h"
#include "platform/Resources.h"
#include "support/EnglishUnitSymbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Texts as the formatter writes them under the English table.
const std::string kInch = "\"";
const std::string kFoot = "'";
const std::string kDegree = "\xB0";            // the degree sign, in 1252
const std::string kOldDegree = "\x81\xB0";    // U+0081 before it, as earlier tables wrote it
const std::string kSquared = "\xB2";

constexpr short kMm = CDimUnit::kCodeMillimeters;
constexpr short kCm = CDimUnit::kCodeCentimeters;
constexpr short kM = CDimUnit::kCodeMeters;
constexpr short kFracIn = CDimUnit::kCodeFractionalInches;
constexpr short kFtFracIn = CDimUnit::kCodeFeetFractionalInches;
constexpr short kDecIn = CDimUnit::kCodeDecimalInches;
constexpr short kFtDecIn = CDimUnit::kCodeFeetDecimalInches;
constexpr short kDecFt = CDimUnit::kCodeDecimalFeet;

// Every test runs under the English interface, whose symbols the shared
// table then holds.
class DimUnitTest : public ::testing::Test {
protected:
    EnglishUnitSymbols m_units;

    static int Resolution(short code)
    {
        if (code == kDecFt)
            return 86;
        return (code & 0x4400) ? 72 : 28;
    }
    static CDimUnit Units(short code, short precision = 2, bool hide = false, short angleFormat = 0,
                          short anglePrecision = 0, int scaleIndex = 4)
    {
        CDimUnit units;
        units.SetUnits(code, hide, precision, Resolution(code), angleFormat, anglePrecision);
        units.m_scaleIndex = scaleIndex;
        return units;
    }
};

Fixed Degrees(double d) { return Fixed(std::lround(d * 65536.0)); }

TEST_F(DimUnitTest, UnitCodesChooseKindFactorAndDivisor)
{
    struct Case {
        short code;
        int resolution;
        int kind;
        double unitsPerUnit;
        short divisor;
    };
    const Case cases[] = {
        {kMm, 28, CDimUnit::kMillimeters, 2.8, 1},
        {kCm, 28, CDimUnit::kCentimeters, 28.0, 1},
        {CDimUnit::kCodeDecimeters, 28, CDimUnit::kDecimeters, 280.0, 1},
        {kM, 28, CDimUnit::kMeters, 2800.0, 1},
        {kMm, 72, CDimUnit::kMillimeters, 2.8, 1},      // metric ignores the resolution
        {kFracIn, 72, CDimUnit::kFractionalInches, 1.125, 64},
        {kFtFracIn, 72, CDimUnit::kFeetFractionalInches, 1.125, 64},
        {kDecIn, 72, CDimUnit::kDecimalInches, 72.0, 1},
        {kFtDecIn, 72, CDimUnit::kFeetDecimalInches, 72.0, 1},
        {kDecFt, 86, CDimUnit::kDecimalFeet, 860.0, 1},
        {kDecFt, 72, CDimUnit::kDecimalFeet, 864.0, 1},
    };
    for (const Case& c : cases) {
        CDimUnit units;
        units.SetUnits(c.code, true, 3, c.resolution, 1, 2);
        EXPECT_EQ(units.m_unitKind, c.kind) << std::hex << c.code;
        EXPECT_DOUBLE_EQ(units.m_unitsPerUnit, c.unitsPerUnit) << std::hex << c.code;
        EXPECT_EQ(units.m_fractionDivisor, c.divisor) << std::hex << c.code;
        EXPECT_TRUE(units.m_hideMetricSymbols);
        EXPECT_EQ(units.m_lengthPrecision, 3);
        EXPECT_EQ(units.m_angleFormat, 1);
        EXPECT_EQ(units.m_anglePrecision, 2);
    }
}

TEST_F(DimUnitTest, UnknownUnitCodeKeepsKindButTakesTheSettings)
{
    CDimUnit units = Units(kFtFracIn);
    // The document's first unit code, 0x4404, is not one of the known codes.
    units.SetUnits(0x4404, true, 5, 28, -400, 1);
    EXPECT_EQ(units.m_unitKind, CDimUnit::kFeetFractionalInches);
    EXPECT_DOUBLE_EQ(units.m_unitsPerUnit, 1.125);
    EXPECT_EQ(units.m_fractionDivisor, 64);
    EXPECT_TRUE(units.m_hideMetricSymbols);
    EXPECT_EQ(units.m_lengthPrecision, 5);
    EXPECT_EQ(units.m_angleFormat, -400);
}

TEST_F(DimUnitTest, ChangeUnitsKeepsFlagsAndPrecisions)
{
    CDimUnit units = Units(kFracIn, 3, true, 2, 1);
    units.ChangeUnits(kDecFt, 72);
    EXPECT_EQ(units.m_unitKind, CDimUnit::kDecimalFeet);
    EXPECT_DOUBLE_EQ(units.m_unitsPerUnit, 864.0);
    EXPECT_EQ(units.m_fractionDivisor, 1);
    EXPECT_TRUE(units.m_hideMetricSymbols);
    EXPECT_EQ(units.m_lengthPrecision, 3);
    EXPECT_EQ(units.m_angleFormat, 2);
    EXPECT_EQ(units.m_anglePrecision, 1);
}

TEST_F(DimUnitTest, ValuesFollowTheLayerScale)
{
    // At 1/4" = 1' (1:48) one inch of drawing is four feet.
    const int quarterInchToFoot[2] = {1, 48};
    const CDimUnit inches = Units(kDecIn);
    EXPECT_DOUBLE_EQ(inches.LengthToValue(quarterInchToFoot, IntToFixed(72)), 48.0);
    Fixed length = 0;
    inches.ValueToLength(length, quarterInchToFoot, 48.0);
    EXPECT_EQ(length, IntToFixed(72));

    // The fractional kinds count in 64ths: the divisor cancels out.
    const CDimUnit fractions = Units(kFtFracIn);
    const int twoToOne[2] = {2, 1};
    EXPECT_DOUBLE_EQ(fractions.LengthToValue(twoToOne, IntToFixed(72)), 0.5);
    fractions.ValueToLength(length, twoToOne, 0.5);
    EXPECT_EQ(length, IntToFixed(72));

    // Plus-half truncation: a half rounds up, also below zero.
    const int oneToOne[2] = {1, 1};
    CDimUnit metric = Units(kMm);
    metric.ValueToLength(length, oneToOne, 0.5 / 2.8 / 65536.0);
    EXPECT_EQ(length, 1);
    metric.ValueToLength(length, oneToOne, -1.7 / 2.8 / 65536.0);
    EXPECT_EQ(length, -1);

    // A typed value beyond the drawing's range saturates.
    metric.ValueToLength(length, oneToOne, 1e30);
    EXPECT_EQ(length, 0x7FFFFFFF);
}

// ---------------------------------------------------------------------------
// Formatting and parsing, one table each.

enum class Op { Length, LengthNoSymbol, Area, Angle, WholeAngle, AngleDMS };

struct FormatCase {
    short code;
    short precision;
    bool hide;
    short angleFormat;
    short anglePrecision;
    Op op;
    double input;          // inches, feet, mm or m by the unit; square units for areas; degrees
    std::string expected;
};

// Drawing units of one displayed unit at resolution 72 or 28 (areas: square).
double PerUnit(short code)
{
    switch (code) {
    case kMm: return 2.8;
    case kCm: return 28.0;
    case kM: return 2800.0;
    case kDecFt: return 860.0;
    default: return 72.0;
    }
}

TEST_F(DimUnitTest, FormatsEdgeCases)
{
    const FormatCase cases[] = {
        // Fractional inches: precision 0 writes whole inches, rounding the
        // length itself from half an inch (not the 64ths it rounds to: 0.4936
        // is 32/64, yet below the half).
        {kFracIn, 0, false, 0, 0, Op::Length, 1.5, "2" + kInch},
        {kFracIn, 0, false, 0, 0, Op::Length, 1.0 + 31.0 / 64, "1" + kInch},
        {kFracIn, 0, false, 0, 0, Op::Length, 83.4936, "83" + kInch},
        {kFracIn, 0, false, 0, 0, Op::Length, 83.4999, "83" + kInch},
        {kFracIn, 0, false, 0, 0, Op::Length, 83.5, "84" + kInch},
        {kFracIn, 2, false, 0, 0, Op::Length, 1.5, "1-1/2" + kInch},
        {kFracIn, 2, false, 0, 0, Op::Length, 0.999, "1" + kInch},
        {kFracIn, 2, false, 0, 0, Op::Length, 0.375, "3/8" + kInch},
        {kFracIn, 2, false, 0, 0, Op::Length, 2 + 1.0 / 64, "2-1/64" + kInch},
        {kFracIn, 2, false, 0, 0, Op::Length, 0, "0" + kInch},
        {kFracIn, 2, false, 0, 0, Op::Length, -0.375, "-3/8" + kInch},
        // Feet and fractional inches.
        {kFtFracIn, 2, false, 0, 0, Op::Length, 63.5, "5" + kFoot + " 3-1/2" + kInch},
        {kFtFracIn, 2, false, 0, 0, Op::Length, 60, "5" + kFoot},
        {kFtFracIn, 2, false, 0, 0, Op::Length, 60.25, "5" + kFoot + " 1/4" + kInch},
        {kFtFracIn, 2, false, 0, 0, Op::Length, 61, "5" + kFoot + " 1" + kInch},
        {kFtFracIn, 2, false, 0, 0, Op::Length, 0.5, "1/2" + kInch},
        {kFtFracIn, 2, false, 0, 0, Op::Length, 3, "3" + kInch},
        {kFtFracIn, 2, false, 0, 0, Op::Length, 3.75, "3-3/4" + kInch},
        {kFtFracIn, 2, false, 0, 0, Op::Length, 0, "0" + kInch},
        {kFtFracIn, 0, false, 0, 0, Op::Length, 11.6, "1" + kFoot},
        {kFtFracIn, 2, false, 0, 0, Op::LengthNoSymbol, 60, "5"},
        {kFtFracIn, 2, false, 0, 0, Op::LengthNoSymbol, 63.5, "5" + kFoot + " 3-1/2"},
        {kFtFracIn, 2, false, 0, 0, Op::LengthNoSymbol, -60, "-5"},
        // Feet and decimal inches: a remainder that would read 12.00 is a foot.
        {kFtDecIn, 2, false, 0, 0, Op::Length, 11.999, "1" + kFoot + " 0.00" + kInch},
        {kFtDecIn, 2, false, 0, 0, Op::Length, 5, "5.00" + kInch},
        {kFtDecIn, 1, false, 0, 0, Op::Length, 30.04, "2" + kFoot + " 6.0" + kInch},
        {kFtDecIn, 3, false, 0, 0, Op::Length, 11.999, "11.999" + kInch},
        // Decimal kinds.
        {kDecIn, 3, false, 0, 0, Op::Length, 2.5, "2.500" + kInch},
        {kDecFt, 2, false, 0, 0, Op::Length, 1.5, "1.50" + kFoot},
        {kM, 2, false, 0, 0, Op::Length, 1.5, "1.50 m"},
        {kCm, 1, false, 0, 0, Op::Length, 12.25, "12.2 cm"},
        {kMm, 2, false, 0, 0, Op::Length, 12.5, "12.50 mm"},
        {kMm, 2, true, 0, 0, Op::Length, 12.5, "12.50"},
        {kMm, 2, false, 0, 0, Op::LengthNoSymbol, 12.5, "12.50"},
        {kDecIn, 2, false, 0, 0, Op::LengthNoSymbol, 2.5, "2.50"},
        // A negative length that rounds to zero keeps its minus sign.
        {kMm, 2, false, 0, 0, Op::Length, -0.001, "-0.00 mm"},
        {kFtDecIn, 2, false, 0, 0, Op::Length, -5, "-5.00" + kInch},
        // Areas: the length precision, always the byte 0xB2, hidden symbols
        // notwithstanding.
        {kMm, 2, true, 0, 0, Op::Area, 100, "100.00 mm" + kSquared},
        {kM, 3, false, 0, 0, Op::Area, 2, "2.000 m" + kSquared},
        {kFtFracIn, 2, false, 0, 0, Op::Area, 200, "1.39 ft" + kSquared},
        {kFtFracIn, 2, false, 0, 0, Op::Area, 100, "100.00 in" + kSquared},
        {kFtDecIn, 1, false, 0, 0, Op::Area, 144, "1.0 ft" + kSquared},
        {kFracIn, 2, false, 0, 0, Op::Area, 10, "10.00 in" + kSquared},
        {kDecIn, 0, false, 0, 0, Op::Area, 10, "10 in" + kSquared},
        {kDecFt, 2, false, 0, 0, Op::Area, 3, "3.00 ft" + kSquared},
        // Angles.
        {kDecIn, 2, false, 0, 2, Op::Angle, 45.5, "45.50" + kDegree},
        {kDecIn, 2, false, 0, 2, Op::WholeAngle, 5.4, "  5" + kDegree},
        {kDecIn, 2, false, 1, 0, Op::Angle, 29.9999, " 30" + kDegree + "  0" + kFoot},
        {kDecIn, 2, false, 1, 0, Op::Angle, 359 + 59 / 60.0 + 45 / 3600.0, "  0" + kDegree + "  0" + kFoot},
        {kDecIn, 2, false, 1, 0, Op::Angle, 12 + 30 / 60.0 + 29 / 3600.0, " 12" + kDegree + " 30" + kFoot},
        // From 30 seconds on, the minute rounds up, into the next degree too.
        {kDecIn, 2, false, 1, 0, Op::Angle, 12 + 30 / 60.0 + 30 / 3600.0, " 12" + kDegree + " 31" + kFoot},
        {kDecIn, 2, false, 1, 0, Op::Angle, 12 + 59 / 60.0 + 30 / 3600.0, " 13" + kDegree + "  0" + kFoot},
        {kDecIn, 2, false, 2, 0, Op::Angle, 12 + 30 / 60.0 + 15 / 3600.0,
         " 12" + kDegree + " 30" + kFoot + " 15" + kInch},
        {kDecIn, 2, false, -400, 0, Op::Angle, 90, "100"},
        {kDecIn, 2, false, -400, 2, Op::Angle, 45, "50.00"},
        {kDecIn, 2, false, -400, 2, Op::WholeAngle, 45, "50"},
        {kDecIn, 2, false, 3, 0, Op::Angle, 45, ""},
        {kDecIn, 2, false, 0, 0, Op::AngleDMS, -12.5, "-12" + kDegree + " 30" + kFoot},
        {kDecIn, 2, false, 0, 0, Op::AngleDMS, 0, "0" + kDegree},
        {kDecIn, 2, false, 0, 0, Op::AngleDMS, 0.5, " 30" + kFoot},
        {kDecIn, 2, false, 0, 0, Op::AngleDMS, 10 + 15 / 3600.0, "10" + kDegree + " 0" + kFoot + " 15" + kInch},
        {kDecIn, 2, false, 0, 0, Op::AngleDMS, 15 / 3600.0, " 15" + kInch},
        {kDecIn, 2, false, 0, 0, Op::AngleDMS, 10.25, "10" + kDegree + " 15" + kFoot},
    };
    for (const FormatCase& c : cases) {
        const CDimUnit units = Units(c.code, c.precision, c.hide, c.angleFormat, c.anglePrecision);
        const double unit = PerUnit(c.code);
        std::string got;
        switch (c.op) {
        case Op::Length: got = units.FormatLength(c.input * unit, false); break;
        case Op::LengthNoSymbol: got = units.FormatLength(c.input * unit, true); break;
        case Op::Area: got = units.FormatArea(c.input * unit * unit); break;
        case Op::Angle: got = units.FormatAngle(Degrees(c.input), false); break;
        case Op::WholeAngle: got = units.FormatAngle(Degrees(c.input), true); break;
        case Op::AngleDMS: got = units.FormatAngleDMS(Degrees(c.input)); break;
        }
        EXPECT_EQ(got, c.expected) << "unit code 0x" << std::hex << c.code << std::dec << ", input " << c.input
                                   << ", op " << int(c.op);
    }
}

TEST_F(DimUnitTest, FormatValueWritesTheDisplayedUnit)
{
    EXPECT_EQ(Units(kFtFracIn).FormatValue(63.5, false), "5" + kFoot + " 3-1/2" + kInch);
    EXPECT_EQ(Units(kCm).FormatValue(2.5, false), "2.50 cm");
    EXPECT_EQ(Units(kDecFt).FormatValue(1.25, false), "1.25" + kFoot);
}

struct ParseCase {
    short code;
    int scaleIndex;
    std::string text;
    bool ok;
    double expected;       // inches, feet or the metric unit
};

TEST_F(DimUnitTest, ParsesEdgeCases)
{
    const ParseCase cases[] = {
        // Feet and fractional inches at a scale index below 10: a bare number is inches.
        {kFtFracIn, 4, "5" + kFoot + " 3-1/2" + kInch, true, 63.5},
        {kFtFracIn, 4, "5" + kFoot + "3-1/2", true, 63.5},
        {kFtFracIn, 4, "5", true, 5},
        {kFtFracIn, 4, "-3/8", true, -0.375},
        {kFtFracIn, 4, "- 3 / 8", true, -0.375},
        {kFtFracIn, 4, "5 3/8 in", true, 5.375},
        {kFtFracIn, 4, "5 FT 6 IN", true, 66},
        {kFtFracIn, 4, "5\x92 3\x94", true, 63},        // typographic marks of 1252
        {kFtFracIn, 4, "5.5" + kFoot, true, 66},          // decimal feet by the second reader
        {kFtFracIn, 4, "2.5 m", true, 98.425},
        {kFtFracIn, 4, "25 CM", true, 9.8425},
        {kFtFracIn, 4, "10 mm", true, 0.3937},
        {kFtFracIn, 4, "\xD0" "5", true, -5},             // byte 0xD0 is a minus sign too
        {kFtFracIn, 4, "5\xCA" "3/8", true, 5.375},       // byte 0xCA is a blank
        {kFtFracIn, 4, "2147483647/2", true, 1073741823.5},
        {kFtFracIn, 4, "2147483648/2", false, 0},
        // At a scale index of 10 or more a bare number is feet.
        {kFtFracIn, 10, "5", true, 60},
        {kFtFracIn, 10, "5 6", true, 66},
        {kFtFracIn, 10, "3/8", true, 0.375},
        {kFtFracIn, 10, "5 3/8", true, 60.375},
        // Fractional inches.
        {kFracIn, 4, "3/8", true, 0.375},
        {kFracIn, 4, "5-3/8" + kInch, true, 5.375},
        {kFracIn, 4, "5 in", true, 5},
        {kFracIn, 12, "5", true, 5},                      // the inch fraction comes first
        {kFracIn, 4, "1" + kFoot + " 1/2", true, 12.5},
        // Decimal kinds.
        {kDecIn, 4, "2.5" + kInch, true, 2.5},
        {kDecIn, 4, ".5", true, 0.5},
        {kDecIn, 4, "1" + kFoot + " 6", true, 18},
        {kFtDecIn, 4, "2" + kFoot + " 6.5" + kInch, true, 30.5},
        {kFtDecIn, 12, "2.5", true, 30},
        {kFtDecIn, 12, "2.5" + kInch, true, 2.5},
        {kFtDecIn, 12, "2.5.5", false, 0},                // inches only after a mark or a blank
        {kDecFt, 4, "2.5", true, 2.5},
        {kDecFt, 4, "2.5" + kFoot, true, 2.5},
        {kDecFt, 4, "6" + kInch, true, 0.5},
        {kDecFt, 4, "1" + kFoot + " 6" + kInch, true, 1.5},
        // Metric.
        {kMm, 4, "12", true, 12},
        {kMm, 4, "3 cm", true, 30},
        {kMm, 4, "3 mm", true, 3},
        {kMm, 4, "1" + kInch, true, 25.4},
        {kMm, 4, "1.5 m", true, 1500},
        {kMm, 4, "1.5 dm", true, 150},
        {kM, 4, "250 mm", true, 0.25},
        {kCm, 12, "1" + kFoot, true, 30.48},
        // Failures, and blanks alone reading as 0.
        {kFtFracIn, 4, "abc", false, 0},
        {kFtFracIn, 4, "5 x", false, 0},
        {kFtFracIn, 4, "1/0", false, 0},
        {kFtFracIn, 4, "", false, 0},
        {kMm, 4, "", false, 0},
        {kMm, 4, "5 x", false, 0},
        {kFtFracIn, 4, "   ", true, 0},
        {kFtFracIn, 12, "   ", true, 0},
        {kMm, 4, "  ", true, 0},
        {kDecFt, 4, "  ", true, 0},
        {kFracIn, 4, "  ", true, 0},
    };
    for (const ParseCase& c : cases) {
        const CDimUnit units = Units(c.code, 2, false, 0, 0, c.scaleIndex);
        double value = -999;
        const bool ok = units.ParseLength(c.text, value);
        EXPECT_EQ(ok, c.ok) << "unit code 0x" << std::hex << c.code << std::dec << " index " << c.scaleIndex
                            << " text \"" << c.text << "\"";
        if (ok && c.ok) {
            EXPECT_NEAR(value, c.expected, 1e-9) << "text \"" << c.text << "\"";
        }
    }
}

TEST_F(DimUnitTest, ParsesAngles)
{
    struct Case {
        std::string text;
        bool ok;
        double degrees;
    };
    const Case cases[] = {
        {"12d 30' 15\"", true, 12.5041667},
        {"12D30'15S", true, 12.5041667},
        {"12 30 15", true, 12.5041667},
        {"30'", true, 0.5},
        {"1\"", true, 1 / 3600.0},
        {"12.5", true, 12.5},
        {"-45", true, -45},
        {"370", true, 10},
        {"   ", true, 0},
        {"10d 20d", false, 0},
        {"1' 2' 3'", false, 0},
        {"1 2 3 4", false, 0},
        {"5\" 6", false, 0},          // nothing after the seconds
        {"12" + kDegree, true, 12},   // the English degree mark as written
        {"12" + kOldDegree + " 30'", true, 12.5},   // as earlier tables wrote it
        {"12 " + kOldDegree, true, 12},
        {"12\x81", false, 0},         // the control character alone is no mark
        {"12\x81" "d", false, 0},
        {"", false, 0},
        {"x", false, 0},
    };
    const CDimUnit units = Units(kDecIn);
    for (const Case& c : cases) {
        Fixed angle = 12345;
        const bool ok = units.ParseAngle(c.text, angle);
        EXPECT_EQ(ok, c.ok) << "text \"" << c.text << "\"";
        if (ok && c.ok) {
            EXPECT_NEAR(angle / 65536.0, c.degrees, 1.0 / 65536) << "text \"" << c.text << "\"";
        }
    }
}

// What the formatter writes in the fractional and feet kinds, the parser
// reads back exactly.
TEST_F(DimUnitTest, ParsesWhatItFormats)
{
    for (short code : {kFracIn, kFtFracIn, kFtDecIn}) {
        for (int scaleIndex : {4, 12}) {
            const CDimUnit units = Units(code, 2, false, 0, 0, scaleIndex);
            for (int k = 0; k < 64 * 40; k += 13) {
                const double inches = code == kFtDecIn ? k / 4.0 : k / 64.0;
                const CString text = units.FormatLength(inches * 72, false);
                double value = -1;
                ASSERT_TRUE(units.ParseLength(text, value)) << text;
                EXPECT_DOUBLE_EQ(value, inches) << text;
            }
        }
    }
}

// The parser's scale index is what the document last gave it; changing units
// does not touch it.
TEST_F(DimUnitTest, ScaleIndexStaysAcrossUnitChanges)
{
    CDimUnit units = Units(kFtFracIn, 2, false, 0, 0, 12);
    units.ChangeUnits(kFtDecIn, 72);
    EXPECT_EQ(units.m_scaleIndex, 12);
    double value = 0;
    ASSERT_TRUE(units.ParseLength("5", value));
    EXPECT_DOUBLE_EQ(value, 60);
}

TEST_F(DimUnitTest, DegreeMarkOfTheDmsFormIsTheStringTables)
{
    EXPECT_EQ(LoadString(653), kDegree);
    EXPECT_EQ(CDimUnit::Symbol(CDimUnit::kDegreeMark), kDegree);
    EXPECT_EQ(CDimUnit::Symbol(CDimUnit::kDecimalSymbols), " in");
    EXPECT_EQ(CDimUnit::Symbol(30), "");    // string 728 does not exist
}

// Under the Japanese interface the symbols come from the Japanese table in
// code page 932: a typed degree sign and the unit words in half-width kana.
TEST_F(DimUnitTest, JapaneseSymbols)
{
    SetInterfaceLanguage(UiLanguage::Japanese);
    CDimUnit::LoadSymbols();
    const std::string degree = CodePage::FromUtf8("\u00b0", CodePage::Japanese);
    EXPECT_EQ(CDimUnit::Symbol(CDimUnit::kDegreeMark), degree);
    EXPECT_EQ(CDimUnit::Symbol(20), "\xD0");
    EXPECT_EQ(CDimUnit::Symbol(21), "\xD1");

    const CDimUnit units = Units(kFtFracIn, 2, false, 0, 2);
    Fixed angle = 0;
    ASSERT_TRUE(units.ParseAngle("12" + degree + "30'", angle));
    EXPECT_NEAR(angle / 65536.0, 12.5, 1e-4);
    EXPECT_EQ(units.FormatAngle(Degrees(45), false), "45.00" + degree);
    EXPECT_EQ(units.FormatAngleDMS(Degrees(-12.5)), "-12" + degree + " 30'");

    double value = 0;
    ASSERT_TRUE(units.ParseLength(CodePage::FromUtf8("5\uff72\uff9d\uff81", CodePage::Japanese), value));
    EXPECT_DOUBLE_EQ(value, 5);
    ASSERT_TRUE(units.ParseLength(CodePage::FromUtf8("3\uff7e\uff9d\uff81", CodePage::Japanese), value));
    EXPECT_NEAR(value, 3 * 0.3937, 1e-9);
    ASSERT_TRUE(units.ParseLength(CodePage::FromUtf8("1 10\uff7e\uff9d\uff81", CodePage::Japanese), value));
    EXPECT_NEAR(value, 3.937, 1e-9);
    // "mm" is not a unit word of the Japanese table.
    EXPECT_FALSE(units.ParseLength("10 mm", value));
}

// The square mark after an area is the code page's superscript two where it
// has one; the Japanese code page has none, and there it is a plain 2 (its
// byte 0xB2 would read as a half-width katakana).
TEST_F(DimUnitTest, AreaSquareMarkFollowsTheCodePage)
{
    const struct {
        UiLanguage language;
        const char16_t* mark;
    } cases[] = {
        {UiLanguage::English, u"\u00B2"},
        {UiLanguage::Japanese, u"2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        SetInterfaceLanguage(c.language);
        CDimUnit::LoadSymbols();
        for (short code : {kMm, kM, kDecIn, kFtFracIn, kDecFt}) {
            SCOPED_TRACE(code);
            const CDimUnit units = Units(code, 2);
            const double unit = PerUnit(code);
            const std::u16string text = CodePage::ToUtf16(units.FormatArea(100 * unit * unit));
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), c.mark[0]);
            // One mark, after the unit's symbol.
            EXPECT_NE(text[text.size() - 2], c.mark[0]);
        }
    }
}

} // namespace
