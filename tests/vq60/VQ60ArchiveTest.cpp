/*
 * Checks the archive byte by byte: StoreWith runs a lambda to produce bytes, which are compared
 * with a hand-written layout, and LoadWith runs one to bring the values back. This works because
 * the same Serialize call moves data either way, depending on the archive it is given. Further
 * tests cover refusals: counts and lengths beyond the input raise VQ60Error, while storing a
 * container shorter than its count raises CInvalidArgException. The last tests cover what the
 * archive keeps: the start of a shape record, the font list shared through an owner, and the
 * section picked from the directory.
 */
#include "formats/vq60/DocumentRecords.h"
#include "formats/vq60/ShapeRecords.h"
#include "formats/vq60/VQ60Archive.h"
#include "formats/vq60/VQ60Buffer.h"
#include "formats/vq60/VQ60Header.h"
#include "formats/vq60/VQ60Stream.h"

#include "VQ60Bytes.h"
#include "VQ60TestSupport.h"

#include "platform/File.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace formatVQ60;

namespace {

// Each single-value operation writes its value big-endian in its file size
// and loads the same value back.
TEST(VQ60Archive, SingleValuesTravelBigEndianBothWays)
{
    // One lambda per operation serves storing and loading, so a case cannot use different calls
    // for the two directions.
    struct Case {
        const char* name;
        std::function<void(VQ60Archive&, bool)> move;   // bool: set the value before storing
        std::string hex;
    };
    // The lambdas capture these variables by reference, so they must outlive the table and have to
    // be cleared between storing and loading.
    std::uint8_t b = 0;
    std::uint16_t w = 0;
    std::int16_t s = 0;
    std::uint32_t l = 0;
    std::int32_t i = 0;
    std::uint64_t q = 0;
    std::int64_t sq = 0;
    float f = 0;
    double d = 0;
    std::array<std::uint16_t, 2> shortPair{};
    std::array<std::uint32_t, 2> longPair{};
    PhShortRect rect;
    PhRGB rgb;
    std::array<float, 3> rgbFloat{};
    RGBAPos stop;
    DDBPoint point;
    // Negative integers appear in two's complement (-2 in 16 bits is fffe) and floats in IEEE 754
    // form (1.0f is 3f800000). The last case shows a whole point: three doubles, then fields of 4,
    // 1, 1 and 2 bytes, 32 bytes in all.
    const Case cases[] = {
        {"byte", [&](VQ60Archive& ar, bool set) { if (set) b = 0xA5; ar.SerializeByte(b); }, "a5"},
        {"u16", [&](VQ60Archive& ar, bool set) { if (set) w = 0x1234; ar.SerializeShort(w); }, "1234"},
        {"i16", [&](VQ60Archive& ar, bool set) { if (set) s = -2; ar.SerializeShort(s); }, "fffe"},
        {"u32", [&](VQ60Archive& ar, bool set) { if (set) l = 0x01020304; ar.SerializeLong(l); }, "01020304"},
        {"i32", [&](VQ60Archive& ar, bool set) { if (set) i = -3; ar.SerializeLong(i); }, "fffffffd"},
        {"u64", [&](VQ60Archive& ar, bool set) { if (set) q = 0x0102030405060708; ar.SerializeInt64(q); }, "0102030405060708"},
        {"i64", [&](VQ60Archive& ar, bool set) { if (set) sq = -1; ar.SerializeInt64(sq); }, "ffffffffffffffff"},
        {"f32", [&](VQ60Archive& ar, bool set) { if (set) f = 1.0f; ar.SerializeFloat(f); }, "3f800000"},
        {"f64", [&](VQ60Archive& ar, bool set) { if (set) d = -2.0; ar.SerializeDouble(d); }, "c000000000000000"},
        {"short pair", [&](VQ60Archive& ar, bool set) { if (set) shortPair = {1, 2}; ar.SerializeShortPair(shortPair); }, "00010002"},
        {"long pair", [&](VQ60Archive& ar, bool set) { if (set) longPair = {3, 4}; ar.SerializeLongPair(longPair); }, "0000000300000004"},
        {"short rect", [&](VQ60Archive& ar, bool set) { if (set) rect = {1, -1, 2, -2}; ar.SerializeShortRect(rect); }, "0001ffff0002fffe"},
        {"rgb16", [&](VQ60Archive& ar, bool set) { if (set) rgb = {0x1200, 0x3400, 0x5600}; ar.SerializeRGB16(rgb); }, "120034005600"},
        {"rgb float", [&](VQ60Archive& ar, bool set) { if (set) rgbFloat = {1, 0, 2}; ar.SerializeRGBFloat(rgbFloat); }, "3f8000000000000040000000"},
        {"rgba pos", [&](VQ60Archive& ar, bool set) { if (set) stop = {1, 0, 0, 1, 0.5f}; ar.SerializeRGBAPos(stop); }, "3f80000000000000000000003f8000003f000000"},
        {"ddb point", [&](VQ60Archive& ar, bool set) { if (set) point = {{2, 1, 0}, 5, 0x81, 6, 7}; ar.SerializeDDBPoint(point); },
         "4000000000000000" "3ff0000000000000" "0000000000000000" "00000005" "81" "06" "0007"},
    };
    for (const Case& c : cases) {
        const auto bytes = StoreWith([&](VQ60Archive& ar) { c.move(ar, true); });
        EXPECT_EQ(Hex(bytes), c.hex) << c.name;
        // Load into the same variables after clearing them.
        b = 0; w = 0; s = 0; l = 0; i = 0; q = 0; sq = 0; f = 0; d = 0;
        // Without this reset a load that did nothing would go unnoticed, because the variables
        // would still hold what was just stored.
        shortPair = {}; longPair = {}; rect = {}; rgb = {}; rgbFloat = {}; stop = {}; point = {};
        EXPECT_EQ(LoadWith(bytes, [&](VQ60Archive& ar) { c.move(ar, false); }), 0u) << c.name;
        // Storing once more with the flag false writes whatever the load left in the variables, so
        // one hex comparison proves the loaded value for every type without a typed check per
        // case.
        EXPECT_EQ(Hex(StoreWith([&](VQ60Archive& ar) { c.move(ar, false); })), c.hex) << c.name;
    }
}

// With the swap flag clear every value of 2, 4 and 8 bytes keeps the
// processor's (little-endian) order both ways, whatever its top bytes hold.
TEST(VQ60Archive, WithTheSwapFlagClearValuesTravelLittleEndianBothWays)
{
    struct Case {
        std::size_t size;
        std::uint64_t value;
        std::string hex;
    };
    // The values with high bits set would show a sign extension or a lost top byte:
    // 0x80000000000000FF must keep both its first and its last byte.
    const Case cases[] = {
        {2, 0x1234, "3412"},
        {2, 0xFF01, "01ff"},
        {4, 0x01020304, "04030201"},
        {4, 0xFFFFFFFD, "fdffffff"},
        {8, 0x0102030405060708, "0807060504030201"},
        {8, 0x80000000000000FF, "ff00000000000080"},
    };
    for (const Case& c : cases) {
        std::uint16_t w = std::uint16_t(c.value);
        std::uint32_t l = std::uint32_t(c.value);
        std::uint64_t q = c.value;
        auto move = [&](VQ60Archive& ar) {
            // The flag belongs to the stream, so it is cleared inside the lambda, before the first
            // value moves, on storing and on loading alike.
            ar.GetStream().m_bSwap = false;
            if (c.size == 2)
                ar.SerializeShort(w);
            else if (c.size == 4)
                ar.SerializeLong(l);
            else
                ar.SerializeInt64(q);
        };
        const auto bytes = StoreWith(move);
        EXPECT_EQ(Hex(bytes), c.hex) << c.size << " " << c.value;
        w = 0;
        l = 0;
        q = 0;
        EXPECT_EQ(LoadWith(bytes, move), 0u);
        // The unsigned variables widen with zeros, so the 2- and 4-byte results compare directly
        // with the 64-bit table value.
        const std::uint64_t loaded = c.size == 2 ? w : c.size == 4 ? l : q;
        EXPECT_EQ(loaded, c.value) << c.size;
        // Big-endian again with the flag set: the same bytes read reversed.
        VQ60Stream stream;
        // This stream's flag is left as constructed, which reads big-endian, so the little-endian
        // bytes come out in reverse.
        stream.SetRange(bytes.data(), bytes.size());
        const std::uint64_t reversed = c.size == 2 ? stream.ReadShort() : c.size == 4 ? stream.ReadLong() : stream.ReadQuad();
        // Builds the byte-reversed value by moving byte k to place size - 1 - k. For 0x1234, k = 0
        // puts 0x34 in the high byte and k = 1 puts 0x12 in the low one, giving 0x3412.
        std::uint64_t expected = 0;
        for (std::size_t k = 0; k < c.size; ++k)
            expected |= ((c.value >> (8 * k)) & 0xFF) << (8 * (c.size - 1 - k));
        EXPECT_EQ(reversed, expected) << c.size;
    }
}

// A run of u16 is the same bytes as its values moved one by one, in both
// byte orders and at lengths about the writer's buffer, and loads back.
TEST(VQ60Archive, RunsOfShortsTravelAsTheirValuesOneByOne)
{
    for (const bool swap : {true, false}) {
        // Length 0 matters because data() of an empty vector may be null; 64 and 65 lie on either
        // side of a power of two, and 200 needs several times that.
        for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(64),
                                    std::size_t(65), std::size_t(200)}) {
            std::vector<std::uint16_t> values(n);
            // The step 0x0103 changes both bytes, so a swapped pair or a misplaced element shows.
            // Values start at 0x8001, 0x8104 and wrap past 0xFFFF at i = 127, still without
            // repeating within a run.
            for (std::size_t i = 0; i < n; ++i)
                values[i] = std::uint16_t(0x8001 + i * 0x0103);
            const auto run = StoreWith([&](VQ60Archive& ar) {
                ar.GetStream().m_bSwap = swap;
                ar.SerializeShorts(values.data(), n);
            });
            const auto oneByOne = StoreWith([&](VQ60Archive& ar) {
                ar.GetStream().m_bSwap = swap;
                for (std::uint16_t v : values)
                    ar.SerializeShort(v);
            });
            EXPECT_EQ(Hex(run), Hex(oneByOne)) << swap << " " << n;
            // Two bytes per value and nothing more: the run carries no count, so the reader must
            // know n from elsewhere.
            ASSERT_EQ(run.size(), 2 * n);
            std::vector<std::uint16_t> loaded(n, 0);
            EXPECT_EQ(LoadWith(run, [&](VQ60Archive& ar) {
                          ar.GetStream().m_bSwap = swap;
                          ar.SerializeShorts(loaded.data(), n);
                      }),
                      0u);
            EXPECT_EQ(loaded, values) << swap << " " << n;
        }
    }
}

// A palette entry: its eight u16 in field order.
TEST(VQ60Archive, APaletteEntryIsItsFieldsInOrder)
{
    // The eight values differ, so any exchange of fields changes the hex. The reserved words are
    // given values too, because they must survive the trip and not be written as zeros.
    PhPaletteEntry entry;
    entry.m_color = PhRGB{0x0102, 0x0304, 0x0506};
    entry.m_value6 = 0x0708;
    entry.m_value8 = 0x090A;
    entry.m_reserved10 = {0x0B0C, 0x0D0E, 0xF0FF};
    const auto bytes = StoreWith([&](VQ60Archive& ar) { entry.serialize(ar); });
    EXPECT_EQ(Hex(bytes), "0102030405060708090a0b0c0d0ef0ff");
    PhPaletteEntry loaded;
    EXPECT_EQ(LoadWith(bytes, [&](VQ60Archive& ar) { loaded.serialize(ar); }), 0u);
    EXPECT_TRUE(loaded == entry);
}

// The length travels in a single byte, so 300 characters give 300 - 256 = 44. Only the first 44
// characters follow, which keeps byte count and length byte in agreement: 1 + 44 = 45 bytes.
TEST(VQ60Archive, AShortStringKeepsItsLengthModulo256)
{
    CString s(300, 'x');
    // Cycling letters show which part was kept: the first 44 characters start with 'a', whereas
    // the last 44, from position 256, would start with 'w'.
    for (int k = 0; k < 300; ++k)
        s[std::size_t(k)] = char('a' + k % 26);
    const auto bytes = StoreWith([&](VQ60Archive& ar) { ar.SerializePString(s); });
    ASSERT_EQ(bytes.size(), 45u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), s.substr(0, 44));

    // The old text has to be replaced, not added to.
    CString loaded = "old";
    EXPECT_EQ(LoadWith(bytes, [&](VQ60Archive& ar) { ar.SerializePString(loaded); }), 0u);
    EXPECT_EQ(loaded, s.substr(0, 44));

    // A length byte that promises more than is there.
    VQ60Bytes shortOne;
    shortOne.u8(5).raw("abc");
    EXPECT_THROW(LoadWith(shortOne.data, [&](VQ60Archive& ar) { ar.SerializePString(loaded); }), VQ60Error);
}

// These strings have a 32-bit length in front, so an empty one still takes four bytes.
TEST(VQ60Archive, CountedStrings)
{
    CString empty;
    const auto bytes = StoreWith([&](VQ60Archive& ar) { ar.SerializeString(empty); });
    EXPECT_EQ(Hex(bytes), "00000000");
    // A zero length must clear the target; leaving it alone would let text from an earlier record
    // show through.
    CString loaded = "was here";
    EXPECT_EQ(LoadWith(bytes, [&](VQ60Archive& ar) { ar.SerializeString(loaded); }), 0u);
    EXPECT_TRUE(loaded.empty());

    // The length word is big-endian even with the swap flag clear.
    CString abc = "abc";
    const auto unswapped = StoreWith([&](VQ60Archive& ar) {
        ar.GetStream().m_bSwap = false;
        ar.SerializeString(abc);
    });
    EXPECT_EQ(Hex(unswapped), "00000003616263");

    // A length past the end fails before anything is read.
    VQ60Bytes tooLong;
    // The length claims 4,294,967,280 characters where three follow, so it has to be compared with
    // the bytes left before any memory is reserved for it.
    tooLong.u32(0xFFFFFFF0).raw("abc");
    EXPECT_THROW(LoadWith(tooLong.data, [&](VQ60Archive& ar) { ar.SerializeString(loaded); }), VQ60Error);
}

// Storing multiplies by denominator / numerator and loading does the opposite. At 1:4 the value
// 2.5 is stored as 2.5 * 4 = 10; at 4:1 the value 10 is stored as 2.5.
TEST(VQ60Archive, ScaledValuesUseTheRatioBothWays)
{
    struct Case {
        std::int32_t numerator, denominator;
        double value, stored;
    };
    const Case cases[] = {{1, 4, 2.5, 10.0}, {1, 100, 2.5, 250.0}, {4, 1, 10.0, 2.5}, {3, 7, -1.5, -3.5}};
    for (const Case& c : cases) {
        double d = c.value;
        float f = float(c.value);
        const auto bytes = StoreWith([&](VQ60Archive& ar) {
            ar.SerializeScaledDouble(d);
            ar.SerializeScaledFloat(f);
        }, c.numerator, c.denominator);
        VQ60Bytes expected;
        expected.f64(c.stored).f32(float(c.stored));
        // Exact bytes can be demanded here because each stored number, such as -1.5 * 7 / 3 =
        // -3.5, has an exact binary form.
        EXPECT_EQ(bytes, expected.data) << c.numerator << "/" << c.denominator;

        double d2 = 0;
        float f2 = 0;
        LoadWith(bytes, [&](VQ60Archive& ar) {
            ar.SerializeScaledDouble(d2);
            ar.SerializeScaledFloat(f2);
        }, 0, c.numerator, c.denominator);
        // Going back through 3/7 may round in the last bits, hence the comparison with a small
        // tolerance.
        EXPECT_DOUBLE_EQ(d2, c.value);
        EXPECT_FLOAT_EQ(f2, float(c.value));
    }
}

// The array calls take the count as an argument and do not write it themselves, which is why a
// count of zero leaves no trace in the output.
TEST(VQ60Archive, CountZeroWritesNothingAndLoadsAnEmptyArray)
{
    std::vector<DDBPoint> points;
    std::vector<std::uint64_t> ids;
    std::vector<CString> strings;
    std::vector<std::uint8_t> bytes;
    const auto stored = StoreWith([&](VQ60Archive& ar) {
        ar.SerializeDDBPoints(points, 0);
        ar.SerializeInt64s(ids, 0);
        ar.SerializeStringArray(strings, 0);
        ar.SerializeBytes(bytes, 0);
    });
    EXPECT_TRUE(stored.empty());

    // Filled beforehand so that an empty result proves the load cleared them.
    points.resize(2);
    ids = {1, 2};
    std::vector<std::uint8_t> none;
    LoadWith(none, [&](VQ60Archive& ar) {
        ar.SerializeDDBPoints(points, 0);
        ar.SerializeInt64s(ids, 0);
    });
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(ids.empty());
}

// A count larger than the bytes left could hold fails with "error" before
// the container is sized; the container is left as it was.
TEST(VQ60Archive, ACountIsCheckedAgainstTheBytesLeftBeforeSizing)
{
    VQ60Bytes b;
    b.ddb(1, 2).ddb(3, 4);   // room for two points
    std::vector<DDBPoint> points(1);
    EXPECT_THROW(LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeDDBPoints(points, 3); }), VQ60Error);
    EXPECT_EQ(points.size(), 1u);
    // Multiplied by the 32 bytes of a point, this count does not fit in 32 bits; a product cut to
    // that size must not pass as small.
    EXPECT_THROW(LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeDDBPoints(points, 0xFFFFFFFF); }), VQ60Error);
    std::vector<CString> strings;
    // A string needs at least its four length bytes, so the 64 bytes here could hold 16 strings at
    // most and 17 is already too many.
    EXPECT_THROW(LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeStringArray(strings, 17); }), VQ60Error);
    // An exact fit is accepted: two points of 32 bytes use up all 64.
    EXPECT_EQ(LoadWith(b.data, [&](VQ60Archive& ar) { ar.SerializeDDBPoints(points, 2); }), 0u);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].pt.x, 4);
}

// A short container is the caller's mistake and not a damaged file, so the exception differs from
// the one thrown on loading.
TEST(VQ60Archive, StoringAnArrayShorterThanItsCountIsRefused)
{
    std::vector<std::uint64_t> ids = {1};
    EXPECT_THROW(StoreWith([&](VQ60Archive& ar) { ar.SerializeInt64s(ids, 2); }), CInvalidArgException);
    // The first count elements of a longer array are written.
    ids = {1, 2, 3};
    EXPECT_EQ(StoreWith([&](VQ60Archive& ar) { ar.SerializeInt64s(ids, 2); }).size(), 16u);
}

TEST(VQ60Archive, RecordsWhereAShapeRecordBegins)
{
    CMemFile file;
    VQ60Archive ar(&file);
    // These bytes go straight to the file after the archive was made, so the 5 expected below is
    // the file's position when the record starts, not a count of what passed through the archive.
    file.Write("12345", 5);
    PhVQShape shape;
    shape.serialize(ar);
    EXPECT_EQ(ar.m_recordStart, 5);
}

// An id is the position of the face and character set pair in the list, given out in the order
// first met. A known pair gets its old id again.
TEST(VQ60Archive, FontIdsFollowFaceAndCharacterSet)
{
    VQ60Archive full(nullptr);
    VQ60Archive bare;
    // The owner has to be set before ids are asked for, so that both archives number from one
    // list.
    bare.SetOwner(&full);
    EXPECT_EQ(full.FontId("Arial", 0), 0);
    EXPECT_EQ(bare.FontId("Arial", 128), 1);    // the bare archive uses the full one's list
    EXPECT_EQ(full.FontId("Arial", 0), 0);
    EXPECT_EQ(full.FontId("MS PGothic", 128), 2);
    EXPECT_EQ(full.FontFaces().size(), 3u);
    EXPECT_EQ(full.FontCharSets()[1], 128);
}

// A descriptor is two 32-bit words, the section's position and its length, and the slot constant
// is the descriptor's own byte offset. A zero length means absent even though a position is given.
TEST(VQ60Archive, LoadSectionFollowsTheDirectory)
{
    VQ60Bytes file;
    file.zeros(960);
    // Slot 960: 4 bytes at 1160; slot 968: absent; slot 976: past the end;
    // the rest zero.
    file.u32(1160).u32(4).u32(1160).u32(0).u32(1160).u32(100);
    // The directory part ends at 984, so 176 zeros bring the next word to 1160, where the
    // descriptors point. The file ends at 1164, which puts a 100-byte section out of range.
    file.zeros(1160 - file.size());
    file.u32(0xCAFEF00D);
    // The span, and later the archive's stream, point into this vector, so nothing may be added to
    // it from here on.
    const std::span<const std::uint8_t> bytes(file.data);

    VQ60Archive ar;
    ASSERT_TRUE(ar.LoadSection(bytes, VQ60Directory::PatternTable));
    // The section is read where it lies.
    EXPECT_EQ(ar.GetStream().m_cur, bytes.data() + 1160);
    EXPECT_EQ(ar.GetStream().ReadLong(), 0xCAFEF00Du);
    EXPECT_FALSE(ar.LoadSection(bytes, VQ60Directory::LayerTable));
    // A section past the end is damage, found at its descriptor; so is a
    // directory the file is too short to hold, where the file ends.
    const auto damagedAt = [&](std::span<const std::uint8_t> in, int slot) -> std::ptrdiff_t {
        try {
            ar.LoadSection(in, slot);
        } catch (const VQ60Error& e) {
            // m_at points into the input, so subtracting its start gives the file offset of the
            // damage. The -1 below stands for a load that did not throw.
            return e.m_at - in.data();
        }
        return -1;
    };
    EXPECT_EQ(damagedAt(bytes, VQ60Directory::FieldNames), 976);
    // At 972 bytes the file ends in the middle of the descriptor at 968, which is reported at its
    // start. The one at 976 begins after the end, so the report stops at 972.
    const std::vector<std::uint8_t> small(972, 0);
    EXPECT_EQ(damagedAt(small, VQ60Directory::LayerTable), 968);
    EXPECT_EQ(damagedAt(small, VQ60Directory::FieldNames), 972);
}

} // namespace
