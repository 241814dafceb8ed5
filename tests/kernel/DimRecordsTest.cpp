/*
 * Pins the defaults, unit conversion, comparison and archive bytes of two records, DimStandard and
 * DimFormat. For storage, the expected bytes are put together by hand with Bytes, so an error
 * shared by writing and reading cannot cancel out; the stored form is then loaded back and
 * compared. DimStandard is compared with ==, but DimFormat through Differences, whose mask leaves
 * out the dimension type, so the tests check that field on its own.
 */
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"

#include "platform/CodePage.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

DimStandard Standard(short metric)
{
    DimStandard s;
    s.Init(metric);
    return s;
}

TEST(DimStandard, DefaultsOfBothUnitSystems)
{
    const DimStandard english = Standard(0);
    EXPECT_EQ(english, DimStandard());      // a new record holds the English defaults
    EXPECT_EQ(english.m_metric, 0);
    EXPECT_EQ(english.m_witnessExtension, 0.125);
    EXPECT_EQ(english.m_witnessLineGap, 0.0625);
    EXPECT_EQ(english.m_dimensionTextGap, 0.0625);
    EXPECT_EQ(english.m_leaderLength, 0.125);
    EXPECT_EQ(english.m_outsideLineLength, 0.25);
    EXPECT_EQ(english.m_circleCenterLength, 0.25);
    EXPECT_EQ(english.m_circleCenterGap, 0.0625);
    EXPECT_EQ(english.m_circleCenterExtension, 0.125);

    // Starts from the English values with one scale changed, so Init has to set the scales again
    // as well. The metric defaults are round numbers, not conversions: 0.125 times 25.4 would be
    // 3.175, and Init gives 3.
    DimStandard metric = english;
    metric.m_toleranceTextScale = 50;
    metric.Init(1);
    EXPECT_EQ(metric.m_metric, 1);
    EXPECT_EQ(metric.m_witnessExtension, 3);
    EXPECT_EQ(metric.m_witnessLineGap, 2);
    EXPECT_EQ(metric.m_dimensionTextGap, 1);
    EXPECT_EQ(metric.m_leaderLength, 3);
    EXPECT_EQ(metric.m_outsideLineLength, 6);
    EXPECT_EQ(metric.m_toleranceTextScale, 100);
    EXPECT_EQ(metric.m_toleranceSpaceScale, 100);
    EXPECT_EQ(metric.m_circleCenterLength, 6);
    EXPECT_EQ(metric.m_circleCenterGap, 2);
    EXPECT_EQ(metric.m_circleCenterExtension, 3);
    EXPECT_NE(metric, english);
}

// Going to English divides the lengths by 25.4: 3 becomes 0.11811, not the English default of
// 0.125. The two tolerance scales are not lengths and keep 80 and 100.
TEST(DimStandard, SetMetricConvertsTheLengthsOnly)
{
    DimStandard s = Standard(1);
    s.m_toleranceTextScale = 80;
    s.SetMetric(0);
    EXPECT_EQ(s.m_metric, 0);
    EXPECT_NEAR(s.m_witnessExtension, 0.1181102362, 1e-9);
    EXPECT_NEAR(s.m_dimensionTextGap, 0.0393700787, 1e-9);
    EXPECT_NEAR(s.m_circleCenterLength, 0.2362204724, 1e-9);
    EXPECT_EQ(s.m_toleranceTextScale, 80);
    EXPECT_EQ(s.m_toleranceSpaceScale, 100);

    // The same flag again changes nothing.
    const DimStandard once = s;
    // Conversion must depend on the flag really changing; a second division would turn 0.11811
    // into 0.00465.
    s.SetMetric(0);
    EXPECT_EQ(s, once);

    s.SetMetric(1);
    const DimStandard metric = Standard(1);
    // Dividing and multiplying by 25.4 may leave a rounding error, hence the tolerance.
    EXPECT_NEAR(s.m_witnessExtension, 3, 1e-12);
    EXPECT_NEAR(s.m_witnessLineGap, 2, 1e-12);
    EXPECT_NEAR(s.m_dimensionTextGap, 1, 1e-12);
    EXPECT_NEAR(s.m_leaderLength, 3, 1e-12);
    EXPECT_NEAR(s.m_outsideLineLength, 6, 1e-12);
    EXPECT_NEAR(s.m_circleCenterLength, 6, 1e-12);
    EXPECT_NEAR(s.m_circleCenterGap, 2, 1e-12);
    EXPECT_NEAR(s.m_circleCenterExtension, 3, 1e-12);
    EXPECT_EQ(s.m_metric, metric.m_metric);
}

// A 2-byte flag, eight lengths as 8-byte doubles and two 4-byte scales: 2 + 64 + 8 = 74. The
// scales stand between the fifth and the sixth length, and -7 is stored as its 32-bit two's
// complement.
TEST(DimStandard, ArchiveFormIsSeventyFourBytes)
{
    DimStandard s = Standard(1);
    s.m_toleranceTextScale = 90;
    s.m_toleranceSpaceScale = -7;
    s.m_leaderLength = 2.5;
    const QByteArray expected = Bytes()
                                    .w(1)
                                    .f(3).f(2).f(1).f(2.5).f(6)
                                    .d(90).d(DWORD(-7))
                                    .f(6).f(2).f(3);
    const QByteArray stored = Store([&](CArchive& ar) { ar << s; });
    ASSERT_EQ(stored.size(), 74);
    EXPECT_EQ(stored, expected);

    DimStandard back;
    Load(stored, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back, s);

    // A negative metric value reads sign-extended; a short record fails.
    DimStandard odd;
    // mid(2) drops the stored flag word and 0xFFFF takes its place, which must read as -1 and not
    // as 65535.
    Load(Bytes().w(0xFFFF).raw(stored.mid(2).toStdString()), [&](CArchive& ar) { ar >> odd; });
    EXPECT_EQ(odd.m_metric, -1);
    // 73 bytes break off inside the last double, and the read must throw instead of taking a
    // partial value.
    EXPECT_EQ(LoadError(stored.left(73), [&](CArchive& ar) { ar >> back; }), CArchiveException::endOfFile);
}

// ---------------------------------------------------------------------------

TEST(DimFormat, ConstructorDefaults)
{
    // This mix of horizontal text, leading symbol and no leader matches none of the Init cases
    // tested below, so a new format is not the same as one initialised for a type.
    const DimFormat f;
    EXPECT_FALSE(f.m_textCentered);
    EXPECT_FALSE(f.m_textFramed);
    EXPECT_TRUE(f.m_arrowsInside);
    EXPECT_FALSE(f.m_showLabel);
    EXPECT_TRUE(f.m_witnessLines);
    EXPECT_EQ(f.m_textDisplay, DimFormat::kHorizontal);
    EXPECT_EQ(f.m_leader, DimFormat::kNoLeader);
    EXPECT_EQ(f.m_radiusSymbol, DimFormat::kSymbolLeading);
    EXPECT_EQ(f.m_toleranceKind, DimFormat::kNoTolerance);
    EXPECT_EQ(f.m_tolerance1, 0.5);
    EXPECT_EQ(f.m_tolerance2, 0.5);
    EXPECT_TRUE(f.m_label.empty());
    EXPECT_EQ(f.m_roundOff, 0);
}

TEST(DimFormat, InitByTypeAndUnitSystem)
{
    struct Case {
        short type, metric;
        short display, leader, symbol;
    };
    // Metric moves the text to kAbove for types 0 and 1 but leaves type 2 horizontal. Type 1 alone
    // gets a radius symbol, and it has a leader only when metric is 0.
    const Case cases[] = {
        {0, 0, DimFormat::kHorizontal, DimFormat::kNoLeader, DimFormat::kNoSymbol},
        {1, 0, DimFormat::kHorizontal, DimFormat::kLeaderLeft, DimFormat::kSymbolLeading},
        {2, 0, DimFormat::kHorizontal, DimFormat::kNoLeader, DimFormat::kNoSymbol},
        {0, 1, DimFormat::kAbove, DimFormat::kNoLeader, DimFormat::kNoSymbol},
        {1, 1, DimFormat::kAbove, DimFormat::kNoLeader, DimFormat::kSymbolLeading},
        {2, 1, DimFormat::kHorizontal, DimFormat::kNoLeader, DimFormat::kNoSymbol},
    };
    for (const Case& c : cases) {
        // Start from a format with every field changed.
        DimFormat f;
        f.m_textCentered = f.m_textFramed = f.m_showLabel = true;
        f.m_arrowsInside = f.m_witnessLines = false;
        f.m_toleranceKind = 3;
        f.m_tolerance1 = f.m_tolerance2 = 9;
        f.m_label = "x";
        f.m_roundOff = 4;
        f.Init(c.type, c.metric);
        EXPECT_EQ(f.m_dimensionType, c.type);
        EXPECT_EQ(f.m_textDisplay, c.display) << c.type << "/" << c.metric;
        EXPECT_EQ(f.m_leader, c.leader) << c.type << "/" << c.metric;
        EXPECT_EQ(f.m_radiusSymbol, c.symbol) << c.type << "/" << c.metric;
        EXPECT_FALSE(f.m_textCentered || f.m_textFramed || f.m_showLabel);
        EXPECT_TRUE(f.m_arrowsInside && f.m_witnessLines);
        EXPECT_EQ(f.m_toleranceKind, 0);
        EXPECT_EQ(f.m_tolerance1, 0.5);
        EXPECT_EQ(f.m_tolerance2, 0.5);
        EXPECT_TRUE(f.m_label.empty());
        EXPECT_EQ(f.m_roundOff, 0);
    }
}

// Masks overlap, so a bit does not name one field: framed text gives 0x000C, which holds the bits
// of centred text (0x0008) and arrows inside (0x0004), and tolerance 1 shares 0x0080 with the
// tolerance kind. A changed type gives 0.
TEST(DimFormat, DifferencesMaskOneFieldAtATime)
{
    struct Case {
        const char* field;
        void (*change)(DimFormat&);
        std::uint16_t mask;
    };
    const Case cases[] = {
        {"type", [](DimFormat& f) { f.m_dimensionType = 2; }, 0},
        {"text centred", [](DimFormat& f) { f.m_textCentered = true; }, 0x0008},
        {"text framed", [](DimFormat& f) { f.m_textFramed = true; }, 0x000C},
        {"arrows inside", [](DimFormat& f) { f.m_arrowsInside = false; }, 0x0004},
        {"show label", [](DimFormat& f) { f.m_showLabel = true; }, 0x0400},
        {"witness lines", [](DimFormat& f) { f.m_witnessLines = false; }, 0x0002},
        {"text display", [](DimFormat& f) { f.m_textDisplay = 3; }, 0x0010},
        {"leader", [](DimFormat& f) { f.m_leader = 2; }, 0x0020},
        {"radius symbol", [](DimFormat& f) { f.m_radiusSymbol = 2; }, 0x0040},
        {"tolerance kind", [](DimFormat& f) { f.m_toleranceKind = 1; }, 0x0080},
        {"tolerance 1", [](DimFormat& f) { f.m_tolerance1 = 0.25; }, 0x0C80},
        {"tolerance 2", [](DimFormat& f) { f.m_tolerance2 = 0.25; }, 0x0100},
        {"label", [](DimFormat& f) { f.m_label = "A"; }, 0x0200},
        {"round-off", [](DimFormat& f) { f.m_roundOff = 1; }, 0x0001},
    };
    const DimFormat base;
    EXPECT_EQ(base.Differences(base), 0);
    std::uint16_t all = 0;
    DimFormat everything;
    for (const Case& c : cases) {
        DimFormat changed;
        c.change(changed);
        EXPECT_EQ(base.Differences(changed), c.mask) << c.field;
        EXPECT_EQ(changed.Differences(base), c.mask) << c.field;
        // The changes pile up in one format, whose mask must be the bitwise OR of the single
        // masks, here 0x0FFF. A sum would go wrong where they overlap: 0x0008 + 0x000C is 0x0014.
        c.change(everything);
        all |= c.mask;
    }
    EXPECT_EQ(base.Differences(everything), all);
    // Labels compare byte by byte.
    DimFormat a, b;
    a.m_label = "abc";
    b.m_label = "ABC";
    EXPECT_EQ(a.Differences(b), 0x0200);
}

TEST(DimFormat, CopyFromTakesEverythingButTheTypeUnderAnyMask)
{
    DimFormat source;
    source.Init(1, 0);
    source.m_dimensionType = 1;
    source.m_textFramed = true;
    source.m_tolerance2 = 0.125;
    source.m_label = "R";
    source.m_roundOff = 3;

    DimFormat target;
    target.Init(2, 1);
    const DimFormat before = target;
    // A mask of 0 copies nothing, so the target still equals its state before the call.
    target.CopyFrom(source, 0);
    EXPECT_EQ(target.Differences(before), 0);

    // 0x8000 is not among the bits Differences gives in the cases above, yet all but the type is
    // copied: the mask acts as a yes or no and does not pick fields.
    target.CopyFrom(source, 0x8000);
    EXPECT_EQ(target.m_dimensionType, 2);
    EXPECT_EQ(target.Differences(source), 0);
}

// The archive holds the type, five flag bytes, four words (display, leader, symbol, tolerance
// kind), two 8-byte tolerances, the label and the round-off. The round-off is a signed 16-bit
// value, so -2 is stored as 0xFFFE.
TEST(DimFormat, ArchiveForm)
{
    DimFormat f;
    f.Init(1, 0);
    f.m_textFramed = true;
    f.m_showLabel = true;
    f.m_toleranceKind = 3;
    f.m_tolerance1 = 0.25;
    f.m_tolerance2 = -0.125;
    f.m_label = "R12";
    f.m_roundOff = -2;
    const QByteArray expected = Bytes()
                                    .w(1)
                                    .b(0).b(1).b(1).b(1).b(1)
                                    .w(0).w(1).w(1).w(3)
                                    .f(0.25).f(-0.125)
                                    .str("R12")
                                    .w(0xFFFE);
    const QByteArray stored = Store([&](CArchive& ar) { ar << f; });
    EXPECT_EQ(stored, expected);

    DimFormat back;
    Load(stored, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back.m_dimensionType, 1);
    EXPECT_EQ(back.Differences(f), 0);
}

// In the label, 0xFF followed by 0xFFFE is the MFC mark of a Unicode string. The 2 after it counts
// characters, not bytes, so two 16-bit units follow.
TEST(DimFormat, ReadsOnlyOneAsASetFlagAndTheUnicodeLabel)
{
    // Flag bytes of 2 and 255 read as clear; the label comes in UTF-16.
    const QByteArray bytes = Bytes()
                                 .w(0)
                                 .b(2).b(1).b(255).b(0).b(1)
                                 .w(2).w(0).w(0).w(1)
                                 .f(1).f(2)
                                 .b(0xFF).w(0xFFFE).b(2).w('A').w(0x00E9)
                                 .w(5);
    DimFormat f;
    Load(bytes, [&](CArchive& ar) { ar >> f; });
    EXPECT_FALSE(f.m_textCentered);
    EXPECT_TRUE(f.m_textFramed);
    // A new format has arrows inside set, so false here shows that the byte 255 was read and
    // replaced the default.
    EXPECT_FALSE(f.m_arrowsInside);
    EXPECT_FALSE(f.m_showLabel);
    EXPECT_TRUE(f.m_witnessLines);
    EXPECT_EQ(f.m_textDisplay, 2);
    EXPECT_EQ(f.m_toleranceKind, 1);
    EXPECT_EQ(f.m_label, CodePage::FromUtf8("A\u00e9"));
    EXPECT_EQ(f.m_roundOff, 5);

    // Without the last byte only half of the round-off word is left, so a cut in the final field
    // must raise endOfFile too.
    EXPECT_EQ(LoadError(bytes.left(bytes.size() - 1), [&](CArchive& ar) { ar >> f; }),
              CArchiveException::endOfFile);
}

} // namespace
