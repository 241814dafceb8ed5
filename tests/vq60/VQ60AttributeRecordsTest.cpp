// Pens, fills, parallel bands, dimension settings, text formats and text
// styles between the system's records and the file's.

#include "formats/vq60/VQ60Archive.h"
#include "formats/vq60/VQ60Conversions.h"

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "platform/BitmapTable.h"
#include "platform/Font.h"
#include "platform/Palette.h"

#include "VQ60Bytes.h"
#include "VQ60TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace formatVQ60;

namespace {

// The constant is about 1/255, so 0 to 255 maps to about 0 to 1; 200 becomes roughly 0.7843.
float Component(int byte)
{
    return float(byte) * 0.003921569f;
}

// The 16 bytes of a dash row as the layout gives them: n, the lengths, 0xFF.
VQ60Bytes& Dash(VQ60Bytes& b, std::initializer_list<std::uint8_t> lengths)
{
    // Example: {6, 2, 1, 2} becomes 4, 6, 2, 1, 2 and eleven bytes of 0xFF. The row has room for
    // at most 15 lengths; the buffer is returned so that further fields can be chained on.
    b.u8(std::uint8_t(lengths.size()));
    for (std::uint8_t v : lengths)
        b.u8(v);
    for (std::size_t i = lengths.size() + 1; i < 16; ++i)
        b.u8(0xFF);
    return b;
}

// Goes through the byte form so that LoadPen is tested on what a file delivers. The expected 0
// applies to every record built by the tests, so a wrong record size shows up here first.
PhPen LoadPenRecord(const VQ60Bytes& b)
{
    PhPen record;
    EXPECT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializePen(record); }), 0u);
    return record;
}

// The colour counterpart of LoadPenRecord, used where a fill is loaded without a pen around it.
PhColor LoadColorRecord(const VQ60Bytes& b)
{
    PhColor record;
    EXPECT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeColor(record); }), 0u);
    return record;
}

// The bitmap is reachable by its handle through BitmapTable, which lets a test see later whether
// it has been freed.
DibHandle NewBitmap()
{
    return BitmapTable::Add(Dib::Create(8, 8, 1));
}

// Colours come from the components and ignore the index, patterns come from the index less one,
// and kinds that cannot be taken over turn into none.
TEST(VQ60AttributeRecords, FillsLoadByKind)
{
    struct Case {
        const char* name;
        VQ60Bytes record;
        BYTE kind;
        std::int32_t value;
        std::int32_t opacity;
    };
    // Non-zero, so that keeping the old value can be told from resetting it to 0.
    const std::int32_t before = 0x00123456;   // what the target held
    // Fractions are cut, not rounded: opacity 0.5 * 255 = 127.5 gives 127 and 0.25 gives 63.
    // Components are first limited to 0 to 1, so 7.5 gives 255 and -2 gives 0. Only the low byte
    // of the kind counts, so 0x101 is a colour. Kind 3 would carry a bitmap handle, which means
    // nothing outside the process that made it.
    const Case cases[] = {
        {"colour", VQ60Bytes().color(Component(200), Component(100), Component(50), 1.0f, 1, 77), 1, std::int32_t(RGB(200, 100, 50)), 255},
        {"pattern", VQ60Bytes().color(0, 0, 0, 0.5f, 2, 5), 2, 4, 127},
        {"none keeps the value", VQ60Bytes().color(1, 1, 1, 1, 0, 9), 0, before, 255},
        {"kind in the low byte", VQ60Bytes().color(1, 0, 0, 1, 0x101, 0), 1, std::int32_t(RGB(255, 0, 0)), 255},
        {"components clamped", VQ60Bytes().color(7.5f, -2.0f, 0.5f, 3.0f, 1, 0), 1, std::int32_t(RGB(255, 0, 127)), 255},
        {"own bitmaps are not taken from files", VQ60Bytes().color(0, 0, 0, 1, 3, 12345), 0, before, 255},
        {"unknown kind", VQ60Bytes().color(0, 0, 0, 0.25f, 9, 1), 0, before, 63},
    };
    VQ60Archive ar;
    for (const Case& c : cases) {
        FillModel fill;
        fill.m_kind = kPaintNone;
        fill.m_value = before;
        ar.LoadFill(LoadColorRecord(c.record), fill);
        EXPECT_EQ(fill.m_kind, c.kind) << c.name;
        EXPECT_EQ(fill.m_value, c.value) << c.name;
        EXPECT_EQ(fill.m_opacity, c.opacity) << c.name;
    }
}

// A fill owns its bitmap, so overwriting the fill has to release it. The value also goes to 0
// here, unlike the plain none case, because keeping it would leave the handle of a freed bitmap
// behind.
TEST(VQ60AttributeRecords, LoadingOverAnOwnBitmapFreesIt)
{
    FillModel fill;
    fill.SetOwnBitmap(NewBitmap());
    // Copied before the load, since the fill no longer knows the handle afterwards.
    const DibHandle handle = fill.OwnBitmap();
    ASSERT_NE(BitmapTable::Find(handle), nullptr);
    VQ60Archive ar;
    ar.LoadFill(LoadColorRecord(VQ60Bytes().color(0, 0, 0, 1, 0, 0)), fill);
    EXPECT_EQ(fill.m_kind, kPaintNone);
    EXPECT_EQ(fill.m_value, 0);
    EXPECT_EQ(BitmapTable::Find(handle), nullptr);
}

TEST(VQ60AttributeRecords, FillsStoreTheirColourPatternAndOpacity)
{
    CMemFile file;
    VQ60Archive ar(&file);
    CPalette palette;
    const PALETTEENTRY entries[] = {{0, 0, 0, 0}, {10, 20, 30, 0}};
    ASSERT_TRUE(palette.CreatePalette(entries, 2));
    // The archive keeps only a pointer, so the palette has to exist for as long as colours are
    // stored through it.
    ar.m_pPalette = &palette;

    struct Case {
        BYTE kind;
        std::int32_t value;
        std::int32_t opacity;
        VQ60Bytes expected;
    };
    // The index is the raw value plus one for every kind, even for none, where 0 gives 1. A
    // pattern also puts its number in the red component: pattern 6 has red 6/255 and index 7.
    // Opacity 51 is 51/255 = 0.2.
    const Case cases[] = {
        {1, std::int32_t(RGB(200, 100, 50)), 255,
         VQ60Bytes().color(Component(200), Component(100), Component(50), 1.0f, 1, RGB(200, 100, 50) + 1)},
        // A palette colour goes out as its entry's components.
        {1, std::int32_t(PALETTEINDEX(1)), 0, VQ60Bytes().color(Component(10), Component(20), Component(30), 0.0f, 1, PALETTEINDEX(1) + 1)},
        {2, 6, 51, VQ60Bytes().color(Component(6), 0, 0, 0.2f, 2, 7)},
        {0, 0, 255, VQ60Bytes().color(0, 0, 0, 1.0f, 0, 1)},
    };
    for (const Case& c : cases) {
        FillModel fill;
        fill.m_kind = c.kind;
        fill.m_value = c.value;
        fill.m_opacity = c.opacity;
        PhColor record = ar.StoreFill(fill);
        const auto bytes = StoreWith([&](VQ60Archive& out) { out.SerializeColor(record); });
        EXPECT_EQ(Hex(bytes), Hex(c.expected.data)) << int(c.kind) << " " << c.value;
    }
    // Ordinary colours and numbered patterns must not enter the list of bitmaps to be written as
    // patterns.
    EXPECT_TRUE(ar.m_ownPatterns.empty());
}

// Own pattern bitmaps of pens and fills are written as patterns numbered
// after the document's, in the order met.
TEST(VQ60AttributeRecords, OwnBitmapsBecomeNumberedPatterns)
{
    CMemFile file;
    VQ60Archive ar(&file);
    // The document's own patterns take numbers 0 to 39, so the first bitmap becomes pattern 40.
    // Its record says 41 because indices are stored one higher.
    ar.m_patternBase = 40;
    FillModel fill;
    fill.SetOwnBitmap(NewBitmap());
    fill.m_opacity = 255;
    PenModel pen;
    pen.SetOwnBitmap(NewBitmap());

    const PhColor first = ar.StoreFill(fill);
    const PhPen second = ar.StorePen(pen);
    EXPECT_EQ(first.kind, 2u);
    EXPECT_EQ(first.index, 41u);
    // Unlike a numbered pattern, a bitmap leaves the red component at 0.
    EXPECT_EQ(first.red, 0.0f);
    EXPECT_EQ(second.color.kind, 2u);
    EXPECT_EQ(second.color.index, 42u);
    ASSERT_EQ(ar.m_ownPatterns.size(), 2u);
    // The list holds the handles in the order of their numbers, so entry k belongs to pattern
    // m_patternBase + k.
    EXPECT_EQ(ar.m_ownPatterns[0], std::uint32_t(fill.OwnBitmap()));
    EXPECT_EQ(ar.m_ownPatterns[1], std::uint32_t(pen.OwnBitmap()));

    // Read back, they name patterns 40 and 41 of the document.
    FillModel back;
    // The index 41 less one gives 40, so the stored fill comes back as a numbered pattern and no
    // longer as a bitmap of its own.
    ar.LoadFill(first, back);
    EXPECT_EQ(back.m_kind, kPaintPattern);
    EXPECT_EQ(back.m_value, 40);
    // A bare archive working for the writer adds to the writer's list.
    VQ60Archive bare;
    bare.SetOwner(&ar);
    // The list is not searched for duplicates: this fill's bitmap is already its first entry, yet
    // it is added a third time and gets 40 + 3 = 43.
    EXPECT_EQ(bare.StoreFill(fill).index, 43u);
    EXPECT_EQ(ar.m_ownPatterns.size(), 3u);
}

TEST(VQ60AttributeRecords, PensLoadFromTheirRecord)
{
    VQ60Bytes b;
    // After the colour come the width, the start and end marks, and the position, which is stored
    // one higher than the pen's: 3 means position 2.
    b.color(0, Component(255), 0, 1.0f, 1, 0).f64(0.5).u8(0x36).u8(0x06).u32(3);
    // This row of six lengths is the one for dash style 11; the style number itself is not in the
    // record.
    Dash(b, {24, 3, 2, 2, 2, 3}).u32(0);
    // The sum is 28 bytes of colour, 8 of width, 2 of marks, 4 of position, 16 of dashes and 4 for
    // the last word.
    ASSERT_EQ(b.size(), 62u);
    PenModel pen;
    // Set before the load to show that loading leaves the pen style bits alone, although they
    // share m_flags with position and dash style.
    pen.SetRoundPen();
    VQ60Archive ar;
    ar.LoadPen(LoadPenRecord(b), pen);
    EXPECT_EQ(pen.m_kind, kPaintColor);
    EXPECT_EQ(pen.m_value, std::int32_t(RGB(0, 255, 0)));
    EXPECT_EQ(pen.m_opacity, 255);
    EXPECT_EQ(pen.m_widthCode, 161);
    EXPECT_EQ(pen.StartMark(), 6);     // the low nibble of each byte
    EXPECT_EQ(pen.EndMark(), 6);
    EXPECT_EQ(pen.Position(), PenPosition(2));
    EXPECT_EQ(pen.DashStyle(), 11);
    EXPECT_TRUE(pen.IsRoundPen());     // the pen style is not the pen record's
}

TEST(VQ60AttributeRecords, PenWidthsAndDashesFromRecords)
{
    struct Case {
        double width;
        BYTE code;
    };
    // Only 0.24, 0.5 and 0.75 have fractional codes (129, 161, 193). Any other width loses its
    // fraction, so 3.7 becomes 3 and both 0.3 and 0.6 become 0.
    const Case widths[] = {{0.5, 161}, {0.6, 0}, {3.7, 3}, {0.24, 129}, {0.75, 193}, {0.3, 0}};
    VQ60Archive ar;
    for (const Case& c : widths) {
        VQ60Bytes b;
        b.color(0, 0, 0, 1, 1, 0).f64(c.width).u8(0).u8(0).u32(1);
        Dash(b, {}).u32(0);
        PenModel pen;
        ar.LoadPen(LoadPenRecord(b), pen);
        EXPECT_EQ(pen.m_widthCode, c.code) << c.width;
    }
    // Dash bytes that match no row give a solid pen, whatever it was.
    VQ60Bytes b;
    b.color(0, 0, 0, 1, 1, 0).f64(1).u8(0).u8(0).u32(1);
    // Style 5 has the row {6, 2, 1, 2}; these are just its first three lengths, so a partial match
    // must not count.
    Dash(b, {6, 2, 1}).u32(0);
    PenModel pen;
    // Dash bits are set in advance so that the 0 expected below has to come from the load.
    pen.m_flags = BYTE(pen.m_flags | 0x07);
    ar.LoadPen(LoadPenRecord(b), pen);
    EXPECT_EQ(pen.DashStyle(), 0);
    EXPECT_EQ(pen.Position(), PenPosition(0));
}

TEST(VQ60AttributeRecords, PensStoreAsTheLayoutSays)
{
    CMemFile file;
    VQ60Archive ar(&file);
    PenModel pen;
    pen.m_kind = kPaintColor;
    pen.m_value = std::int32_t(RGB(255, 0, 0));
    pen.m_opacity = 255;
    pen.m_widthCode = 193;
    // The start mark is the low nibble and the end mark the high one; the record gives each a byte
    // of its own, 1 and then 6.
    pen.m_endMarks = 0x61;
    // Bits 4 and 5 hold the position and the low nibble the dash style. The two top bits leave no
    // trace in the expected record.
    pen.m_flags = 0xC0 | 0x20 | 5;   // blade ends, position 2, dash style 5
    PhPen record = ar.StorePen(pen);
    const auto bytes = StoreWith([&](VQ60Archive& out) { out.SerializePen(record); });
    VQ60Bytes expected;
    // Width code 193 goes out as 0.75 and position 2 as 3.
    expected.color(1.0f * 255 * 0.003921569f, 0, 0, 1.0f, 1, RGB(255, 0, 0) + 1).f64(0.75).u8(1).u8(6).u32(3);
    Dash(expected, {6, 2, 1, 2}).u32(0);
    EXPECT_EQ(Hex(bytes), Hex(expected.data));

    // Whole points and the other fractional codes.
    const std::pair<BYTE, double> codes[] = {{129, 0.24}, {161, 0.5}, {1, 1.0}, {12, 12.0}};
    // Codes for whole points are the width itself, so 1 and 12 pass unchanged next to the two
    // fractional ones.
    for (const auto& [code, width] : codes) {
        pen.m_widthCode = code;
        EXPECT_EQ(ar.StorePen(pen).width, width) << int(code);
    }
}

// Runs 16 dash styles, 3 positions and 5 widths, 240 pens in all, with paint, opacity and marks
// derived from the loop counters so that they vary as well.
TEST(VQ60AttributeRecords, PensSurviveARoundTrip)
{
    CMemFile file;
    VQ60Archive ar(&file);
    for (int dash = 0; dash < 16; ++dash) {
        for (int position = 0; position < 3; ++position) {
            for (BYTE code : {BYTE(129), BYTE(161), BYTE(193), BYTE(1), BYTE(4)}) {
                PenModel pen;
                // The remainder 0, 1 or 2 is the kind none, colour or pattern. The bitmap kind is
                // left out because it comes back as a numbered pattern and could not compare
                // equal.
                pen.m_kind = BYTE(dash % 3);
                pen.m_value = pen.m_kind == kPaintPattern ? dash : std::int32_t(RGB(dash * 16, 255 - dash, 7));
                // 15 * 17 = 255, so the 16 steps cover the whole opacity range, ends included.
                pen.m_opacity = dash * 17;
                pen.m_widthCode = code;
                pen.m_endMarks = BYTE((dash & 7) | (position << 4));
                pen.m_flags = BYTE((position << 4) | dash);
                PenModel back;
                // Loading does not touch the pen style bits, so any set by the constructor would
                // remain and spoil the comparison; the pens built above have none.
                back.m_flags = 0;
                if (pen.m_kind == kPaintNone)
                    back.m_value = pen.m_value;   // none keeps the target's value
                ar.LoadPen(ar.StorePen(pen), back);
                EXPECT_EQ(back, pen) << dash << " " << position << " " << int(code);
            }
        }
    }
}

TEST(VQ60AttributeRecords, ParallelBandsBothWays)
{
    // Alignment byte 0 is the system's 2; a 1:100 layer scales the width.
    VQ60Bytes b;
    b.color(0, 0, Component(255), Component(128), 1, 0).f64(2500.0).u8(0).u8(3).u8(1).u8(0).u32(0);
    ASSERT_EQ(b.size(), 44u);
    PhParallelAttr record;
    // The 1:100 ratio acts while the record is read, turning 2500 into 25 file units.
    // LoadParallelAttr below then runs on an archive without that ratio and only converts units.
    LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeParallelAttr(record); }, 0, 1, 100);
    ParallelAttr attr(0);
    VQ60Archive ar;
    ar.LoadParallelAttr(record, attr);
    EXPECT_EQ(attr.m_alignment, 2);
    EXPECT_EQ(attr.m_endCaps, 3);
    EXPECT_EQ(attr.m_lineJoints, 1);
    EXPECT_EQ(attr.m_fill.m_kind, kPaintColor);
    EXPECT_EQ(attr.m_fill.m_value, std::int32_t(RGB(0, 0, 255)));
    EXPECT_EQ(attr.m_fill.m_opacity, 128);
    // One file unit is 0.28 point, so 25 * 0.28 = 7, held as a fixed-point number with 16 fraction
    // bits: 7 * 65536 = 458752.
    EXPECT_EQ(attr.m_width, 7 * 65536);   // 25 units are 7 points

    CMemFile file;
    VQ60Archive writer(&file);
    for (std::int16_t alignment : {0, 1, 2}) {
        ParallelAttr band(1);
        band.m_alignment = alignment;
        band.m_endCaps = ParallelAttr::kCapEnd;
        band.m_lineJoints = 1;
        band.m_fill.m_value = std::int32_t(RGB(1, 2, 3));
        // Negative and three steps of 1/65536 away from a whole number, so a lost sign or a
        // rounding error in the division by 0.28 and back would show.
        band.m_width = -(5 * 65536 + 3);
        const PhParallelAttr stored = writer.StoreParallelAttr(band);
        // The file counts alignments in a rotated order: 0, 1, 2 are stored as 1, 2, 0, which
        // matches the loaded byte 0 becoming 2 above.
        EXPECT_EQ(stored.settings[0], (alignment + 1) % 3);
        EXPECT_EQ(stored.settings[3], 0);
        ParallelAttr back(0);
        writer.LoadParallelAttr(stored, back);
        EXPECT_EQ(back, band) << alignment;
    }
}

TEST(VQ60AttributeRecords, DimensionStandardsBothWays)
{
    // Record lengths are in the file's unit: 25 is 7 points.
    VQ60Bytes b;
    // The first word is the metric flag. The next two are reserved and hold odd patterns here, so
    // that a reader taking them for data would give wrong results.
    b.u16(1).u16(0xAAAA).u32(0xBBBBBBBB);
    for (double v : {25.0, 50.0, 75.0, 100.0, 125.0})
        b.f64(v);
    // The two tolerance scales are plain numbers, so they come through as 80 and 90 while the
    // lengths around them are multiplied by 0.28.
    b.u32(80).u32(90);
    for (double v : {-25.0, 12.5, 1.0})
        b.f64(v);
    ASSERT_EQ(b.size(), 80u);
    PhDimStandard record;
    LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeDimStandard(record); });
    VQ60Archive ar;
    DimStandard standard;
    ar.LoadDimStandard(record, standard);
    EXPECT_EQ(standard.m_metric, 1);
    EXPECT_EQ(standard.m_witnessExtension, 7.0);
    EXPECT_EQ(standard.m_witnessLineGap, 14.0);
    EXPECT_EQ(standard.m_dimensionTextGap, 21.0);
    EXPECT_EQ(standard.m_leaderLength, 28.0);
    EXPECT_EQ(standard.m_outsideLineLength, 35.0);
    EXPECT_EQ(standard.m_toleranceTextScale, 80);
    EXPECT_EQ(standard.m_toleranceSpaceScale, 90);
    EXPECT_EQ(standard.m_circleCenterLength, -7.0);
    EXPECT_EQ(standard.m_circleCenterGap, 3.5);
    // 1 * 0.28 * 65536 = 18350.08, which rounds to 18350. The other lengths are compared with
    // plain decimals because they fall on exact steps.
    EXPECT_EQ(standard.m_circleCenterExtension, 18350 / 65536.0);   // to the nearest 1/65536

    // Stored: divided by 0.28, the reserved words 0; both factory standards
    // come back as they were.
    for (short metric : {0, 1}) {
        DimStandard s;
        s.Init(metric);
        PhDimStandard stored = ar.StoreDimStandard(s);
        EXPECT_EQ(stored.witnessExtension, s.m_witnessExtension / 0.28);
        const auto bytes = StoreWith([&](VQ60Archive& out) { out.SerializeDimStandard(stored); });
        EXPECT_EQ(Hex(bytes, 0, 8), metric ? "0001000000000000" : "0000000000000000");
        DimStandard back;
        // Starts from the opposite standard, so fields that differ between the two must really be
        // loaded to match.
        back.Init(1 - metric);
        ar.LoadDimStandard(stored, back);
        EXPECT_EQ(back, s) << metric;
    }
}

TEST(VQ60AttributeRecords, DimensionFormatsBothWays)
{
    VQ60Bytes b;
    // In order: type, five flag bytes and a spare one, four 16-bit codes, two tolerances in file
    // units, and two 64-bit words. The first of those is the label word, which is 1 here although
    // the label flag is 0.
    b.u16(1).u8(0).u8(2).u8(1).u8(0).u8(0).u8(9).u16(2).u16(1).u16(1).u16(3).f64(25.0).f64(-12.5).u64(1).u64(5);
    ASSERT_EQ(b.size(), 48u);
    PhDimFormat record;
    LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeDimFormat(record); });
    VQ60Archive ar;
    DimFormat format;
    // Old contents that the record cannot supply: neither the label text nor the rounding is in
    // it, so the load has to reset both.
    format.m_label = "old";
    format.m_roundOff = 3;
    ar.LoadDimFormat(record, format);
    EXPECT_EQ(format.m_dimensionType, 1);
    EXPECT_FALSE(format.m_textCentered);
    EXPECT_TRUE(format.m_textFramed);     // any non-zero byte
    EXPECT_TRUE(format.m_witnessLines);
    EXPECT_FALSE(format.m_showLabel);
    EXPECT_FALSE(format.m_arrowsInside);
    EXPECT_EQ(format.m_textDisplay, 2);
    EXPECT_EQ(format.m_leader, 1);
    EXPECT_EQ(format.m_radiusSymbol, 1);
    EXPECT_EQ(format.m_toleranceKind, 3);
    EXPECT_EQ(format.m_tolerance1, 7.0);
    EXPECT_EQ(format.m_tolerance2, -3.5);
    EXPECT_TRUE(format.m_label.empty());
    EXPECT_EQ(format.m_roundOff, 0);

    // Stored: the flags as 1 and 0 in their places; the label word says
    // whether a label is shown.
    DimFormat f;
    f.Init(DimFormat::kAngular, 1);
    f.m_witnessLines = false;
    f.m_arrowsInside = true;
    f.m_tolerance1 = 7.0;
    f.m_roundOff = 2;
    struct LabelCase {
        bool shown;
        const char* label;
        const char* word;
    };
    // The word is 1 only for a label that is both shown and not empty. The flag byte follows
    // m_showLabel alone, so the second case has flag 1 and word 0.
    const LabelCase labels[] = {{true, "R", "0000000000000001"}, {true, "", "0000000000000000"}, {false, "R", "0000000000000000"}};
    for (const LabelCase& c : labels) {
        f.m_showLabel = c.shown;
        f.m_label = c.label;
        PhDimFormat stored = ar.StoreDimFormat(f);
        const auto bytes = StoreWith([&](VQ60Archive& out) { out.SerializeDimFormat(stored); });
        ASSERT_EQ(bytes.size(), 48u);
        // type, centred, framed, witness lines, label shown, arrows inside, 0
        EXPECT_EQ(Hex(bytes, 0, 8), std::string("0002") + "0000" + "00" + (c.shown ? "01" : "00") + "0100");
        // 7 / 0.28 need not be exactly 25 in binary, hence the tolerance.
        EXPECT_NEAR(stored.tolerance1, 25.0, 1e-12);
        // Offset 32 is 8 bytes of type and flags, 8 of codes and 16 of tolerances; the second word
        // is written as 0.
        EXPECT_EQ(Hex(bytes, 32, 16), std::string(c.word) + "0000000000000000") << c.label;
    }
    // Read back, everything but the label and the rounding comes home.
    DimFormat back;
    ar.LoadDimFormat(ar.StoreDimFormat(f), back);
    // f still has the label "R" and the rounding 2 from above, so both are cleared in the copy to
    // describe what a load can return.
    DimFormat expected = f;
    expected.m_label.clear();
    expected.m_roundOff = 0;
    EXPECT_EQ(back.Differences(expected), 0);
    EXPECT_EQ(back.m_dimensionType, expected.m_dimensionType);
}

TEST(VQ60AttributeRecords, TextFormatsFromTextParameters)
{
    CMemFile file;
    VQ60Archive ar(&file);
    TextParams params;   // "MS PGothic", lfHeight -16, Japanese character set
    params.m_hJustify = TextParams::kJustifyRight;
    params.m_vJustify = TextParams::kJustifyBottom;
    params.m_lineSpacing = TextParams::kSpacingOneAndHalf;
    params.m_case = TextParams::kCaseAsTyped;
    params.m_font.lfWeight = FW_BOLD;
    params.m_font.lfUnderline = 1;
    PhTextFormat record = ar.StoreTextFormat(params);
    const auto bytes = StoreWith([&](VQ60Archive& out) { out.SerializeTextFormat(record); });
    VQ60Bytes expected;
    // Height -16 at 96 pixels per inch is 16 * 72 / 96 = 12 points. The style byte 5 is bold 1
    // plus underline 4. Right justification is written as -1, bottom as 2, one-and-a-half spacing
    // as -2 and text as typed as 1.
    expected.u16(0).u16(12).u8(5).u8(0).i16(-1).u32(2).u32(0).i32(-2).u32(1).u8(0).u8(0).u16(0);
    expected.u16(0).u16(0).u16(0).u16(0).f32(3).f32(3).f32(3).f32(3);
    ASSERT_EQ(expected.size(), 52u);
    EXPECT_EQ(Hex(bytes), Hex(expected.data));

    // The same face in another character set is another font; the first
    // comes back with its id.
    TextParams western;
    // The face stays the default one, so only the character set makes this a new entry with id 1.
    western.m_font.lfCharSet = ANSI_CHARSET;
    EXPECT_EQ(ar.StoreTextFormat(western).fontId, 1);
    EXPECT_EQ(ar.StoreTextFormat(params).fontId, 0);
    ASSERT_EQ(ar.FontFaces().size(), 2u);
    EXPECT_EQ(ar.FontFaces()[1], "MS PGothic");

    struct Codes {
        BYTE h;
        BYTE v;
        std::int16_t spacing;
        std::int16_t textCase;
        std::int16_t j;
        std::uint32_t a;
        std::int32_t b;
        std::uint32_t c;
    };
    // Justification 2 turns into -1 while 0 and 1 stay, the vertical code is copied, spacing is
    // stored less 3 (0, 1, 2 give -3, -2, -1), and the case code is stored plus 2.
    const Codes codes[] = {{0, 0, 0, 0, 0, 0, -3, 2}, {1, 1, 2, 1, 1, 1, -1, 3}, {2, 2, 1, 2, -1, 2, -2, 4}};
    for (const Codes& c : codes) {
        params.m_hJustify = c.h;
        params.m_vJustify = c.v;
        params.m_lineSpacing = c.spacing;
        params.m_case = c.textCase;
        const PhTextFormat f = ar.StoreTextFormat(params);
        EXPECT_EQ(f.justification, c.j);
        EXPECT_EQ(f.verticalAlign, c.a);
        EXPECT_EQ(f.lineSpacing, c.b);
        EXPECT_EQ(f.setting20, c.c);
    }
}

TEST(VQ60AttributeRecords, TextStylesBothWays)
{
    CMemFile file;
    VQ60Archive ar(&file);
    LOGFONTA font;
    font.lfHeight = -16;
    font.lfWeight = FW_BOLD;
    font.lfItalic = 1;
    font.lfCharSet = ANSI_CHARSET;
    SetFaceName(font, "Arial");
    // A style is font id, size and style bits, with bold 1, italic 2 and underline 4, so bold
    // italic is 3.
    EXPECT_EQ(ar.WriteTextStyle(font), (TextStyle{0, 12, 3}));
    font.lfWeight = 800;   // bold only at exactly 700
    font.lfHeight = 20;    // a positive height is the size itself
    font.lfItalic = 0;
    font.lfUnderline = 1;
    EXPECT_EQ(ar.WriteTextStyle(font), (TextStyle{0, 20, 4}));
    font.lfHeight = std::numeric_limits<LONG>::min();
    // The most negative height has no positive counterpart in 32 bits, so it must be widened
    // before its sign is dropped. 2147483648 * 72 / 96 = 1610612736, of which the low 16 bits are
    // kept.
    EXPECT_EQ(ar.WriteTextStyle(font).size, std::uint16_t(1610612736));

    // Reading: size 12 on a 96-pixel screen is lfHeight -16; the face comes
    // from the font-name map; the rest of the font stays.
    VQ60Archive reader;
    reader.FontNames()[3] = "Century";
    reader.FontNames()[4] = std::string(40, 'x');
    // Character set and width are set to unusual values because a text style does not contain them
    // and the read must leave them as they are.
    LOGFONTA read;
    read.lfCharSet = 77;
    read.lfWidth = 5;
    read.lfWeight = FW_BOLD;
    SetFaceName(read, "Before");
    // Bits 6 are italic and underline without bold, so the bold weight set above has to fall back
    // to normal.
    reader.ReadTextStyle({3, 12, 6}, read);
    EXPECT_EQ(read.lfHeight, -16);
    EXPECT_EQ(read.lfWeight, FW_NORMAL);
    EXPECT_EQ(read.lfItalic, 1);
    EXPECT_EQ(read.lfUnderline, 1);
    EXPECT_STREQ(read.lfFaceName, "Century");
    EXPECT_EQ(read.lfCharSet, 77);
    EXPECT_EQ(read.lfWidth, 5);
    // The same font is read into again, so "Century" is what the previous call left. Size and
    // style are still applied: 9 * 96 / 72 = 12 gives height -12.
    reader.ReadTextStyle({9, 9, 1}, read);   // an id the map lacks
    EXPECT_STREQ(read.lfFaceName, "Century");
    EXPECT_EQ(read.lfHeight, -12);
    EXPECT_EQ(read.lfWeight, FW_BOLD);
    // The face name field holds 32 characters with its terminator, so 31 of the 40 remain.
    reader.ReadTextStyle({4, 9, 1}, read);   // a long name is cut to fit
    EXPECT_EQ(std::string(read.lfFaceName), std::string(31, 'x'));

    // Written and read through a file's font table, a font comes back.
    VQ60Archive writer(&file);
    TextParams params;
    params.m_font.lfWeight = FW_BOLD;
    params.m_font.lfItalic = 1;
    const TextStyle style = writer.WriteTextStyle(params.m_font);
    VQ60Archive back;
    // A font id is an index into the writer's list, so filling the reader's map by position makes
    // the stored ids resolve to the right faces.
    for (std::size_t i = 0; i < writer.FontFaces().size(); ++i)
        back.FontNames()[std::uint16_t(i)] = writer.FontFaces()[i];
    // Starts from the same default font as params, which supplies the character set the style
    // lacks. Face, weight and italic differ, so they have to come from the read.
    LOGFONTA font2 = TextParams().m_font;
    SetFaceName(font2, "Other");
    back.ReadTextStyle(style, font2);
    EXPECT_EQ(font2, params.m_font);
}

} // namespace
