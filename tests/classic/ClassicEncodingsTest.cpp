// The classic value encodings: the character tables, Pascal strings, 16.16
// values, grey levels and point sizes; the resource block and its trailer.

#include "S55TestFile.h"

#include "formats/classic/ByteSwapCursor.h"
#include "formats/classic/ClassicContainer.h"
#include "formats/classic/ClassicEncodings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the conversions between the program's values and their form in classic files, then the
// byte swapping of records and the resource block. Most conversions are tested in both directions,
// so that reading and writing agree. The swap tests fill a RecordImage in memory order and read
// the result as big-endian. The container tests take bytes from WriteResources and hand them to
// ClassicResourceBlock intact, with one 32-bit field changed, or cut short.
TEST(ClassicCharactersTest, TablesAreInverseForEveryByte)
{
    std::set<int> reached;
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(ClassicWriteChar(ClassicReadChar(BYTE(b))), b) << b;
        EXPECT_EQ(ClassicReadChar(ClassicWriteChar(BYTE(b))), b) << b;
        reached.insert(ClassicReadChar(BYTE(b)));
    }
    // 256 different results from 256 bytes mean that no two file bytes read as the same character.
    EXPECT_EQ(reached.size(), 256u);
}

TEST(ClassicCharactersTest, MacCodesReadAsWindowsLetters)
{
    // File byte -> system byte, from the 95 pairs; ASCII stays.
    const std::pair<int, int> pairs[] = {{0x80, 0xC4}, {0x8E, 0xE9}, {0xAF, 0xD8}, {0xA7, 0xDF}, {0xCA, 0xA0},
                                         {0xD8, 0xFF}, {0xFC, 0xB8}, {0xA1, 0xB0}, {'A', 'A'}, {0x7F, 0x7F}};
    for (const auto& [file, system] : pairs) {
        EXPECT_EQ(ClassicReadChar(BYTE(file)), system) << file;
        EXPECT_EQ(ClassicWriteChar(BYTE(system)), file) << system;
    }
}

TEST(ClassicCharactersTest, PascalStringsAreCutToTheSlotAndConverted)
{
    // The slot includes the length byte, so a slot of n bytes holds at most n - 1 characters:
    // "abc" in 3 bytes is stored as "ab", and 40 letters in 32 bytes as 31.
    struct Case {
        std::string text;
        std::size_t slot;
        std::string stored;   // the characters in the file
    } const cases[] = {
        {std::string(40, 'x'), 32, std::string(31, 'x')},
        {"\xD8 and \xE9", 32, "\xAF and \x8E"},
        {"abc", 3, "ab"},
        {"", 8, ""},
    };
    for (const Case& c : cases) {
        // Filled with a value other than zero, so the check of the unused tail proves that
        // PutPascalString clears it.
        std::vector<BYTE> slot(c.slot, 0xEE);
        const int n = PutPascalString(slot.data(), c.slot, CString(c.text));
        ASSERT_EQ(std::size_t(n), c.stored.size()) << c.text;
        EXPECT_EQ(slot[0], c.stored.size());
        EXPECT_EQ(std::string(slot.begin() + 1, slot.begin() + 1 + std::ptrdiff_t(n)), c.stored);
        for (std::size_t i = 1 + std::size_t(n); i < c.slot; ++i)
            EXPECT_EQ(slot[i], 0) << "slot byte " << i;
        RecordImage image;
        image.Assign(slot.data(), slot.size(), 0);
        EXPECT_EQ(GetPascalString(image, 0, c.slot), CString(c.text.substr(0, c.stored.size())));
    }
}

TEST(ClassicCharactersTest, LengthByteBeyondTheSlotTakesWhatTheSlotHolds)
{
    // The length byte claims 200 characters, but only three bytes follow it in the slot; the read
    // must stop there.
    const BYTE slot[] = {200, 'a', 'b', 'c'};
    RecordImage image;
    image.Assign(slot, sizeof slot, 0);
    EXPECT_EQ(GetPascalString(image, 0, sizeof slot), CString("abc"));
}

TEST(ClassicValuesTest, FixedValuesRoundHalfAwayFromZero)
{
    // The last case is half of the smallest step, 1/65536, and negative; away from zero it becomes
    // -1, which is all ones in 32 bits. Halves towards zero or upwards would give 0.
    const std::pair<double, std::uint32_t> cases[] = {
        {0.5, 0x00008000u}, {-0.5, 0xFFFF8000u}, {1.0, 0x00010000u}, {0.0, 0u}, {-1.0 / 131072.0, 0xFFFFFFFFu}};
    for (const auto& [value, fixed] : cases) {
        EXPECT_EQ(std::uint32_t(ClassicFixedFromDouble(value)), fixed) << value;
        EXPECT_DOUBLE_EQ(ClassicDoubleFromFixed(Fixed(fixed)), std::round(value * 65536.0) / 65536.0);
    }
}

TEST(ClassicValuesTest, GreyValuesStayInTheTable)
{
    // Levels are the high byte of 16-bit values, for example 58981 >> 8 = 230. Greys of 100 and
    // 65535 give the same level as 99, so a large value from a file cannot index past the table.
    const std::pair<std::uint16_t, int> cases[] = {{0, 0}, {9, 0}, {10, 58981 >> 8}, {55, 32767 >> 8},
                                                   {99, 6553 >> 8}, {100, 6553 >> 8}, {65535, 6553 >> 8}};
    for (const auto& [grey, level] : cases)
        EXPECT_EQ(ClassicGreyColor(grey), RGB(level, level, level)) << grey;
}

TEST(ClassicValuesTest, PointSizesCrossAtNinetySixPixelsPerInch)
{
    // 12 points are 12 * 96 / 72 = 16 pixels, and a size from the file becomes a negative height.
    // A positive height such as 20 is not scaled on the way back.
    EXPECT_EQ(ClassicFontHeight(12), -16);
    EXPECT_EQ(ClassicPointSize(-16), 12);
    EXPECT_EQ(ClassicPointSize(20), 20);
    EXPECT_EQ(ClassicFontHeight(9), -12);
    // A height beyond the field keeps the largest size, never a wrapped one.
    EXPECT_EQ(ClassicPointSize(43691), INT16_MAX);
    EXPECT_EQ(ClassicPointSize(INT32_MAX), INT16_MAX);
}

TEST(ClassicValuesTest, EverySizeReadAndWrittenTwiceStaysAsTheFirstWrite)
{
    // Whatever a file holds, the size written after reading it is written
    // again unchanged after reading that: two saves agree.
    for (int s = INT16_MIN; s <= INT16_MAX; ++s) {
        // The first write may change a negative size, so only the second is compared with it. The
        // loop counter is an int because a 16-bit one could never pass INT16_MAX.
        const std::int16_t first = ClassicPointSize(ClassicFontHeight(std::int16_t(s)));
        ASSERT_EQ(ClassicPointSize(ClassicFontHeight(first)), first) << s;
        // Sizes a file may rightly hold come back as they were.
        if (s >= 0) {
            ASSERT_EQ(first, s);
        }
    }
}

TEST(ClassicSwapTest, ShapeHeadStepsMatchTheLayout)
{
    // Memory order: identifier, kind, enclosing, rotation, area word, pen
    // (width, position, kind, flags, value, opacity), datum x y, flags, info.
    RecordImage image(42);
    image.Put32(0, 0x01020304);
    image.Put16(4, 0x8001);
    image.Put32(6, 0x0A0B0C0D);
    image.Put16(18, 0x0003);
    image.PutByte(20, 2);
    image.PutByte(21, 1);
    // The halves differ so that their order shows. In memory the horizontal one comes first;
    // reversing all eight bytes of a little-endian pair yields the file's order, big-endian with
    // the vertical half first.
    image.PutPoint(28, LongPoint{0x11223344, 0x55667788});
    image.Put16(36, 0x0420);
    image.Put32(38, 1);
    ByteSwapCursor(image).SwapNativeShapeHeader();
    const Bytes file(image.Data(), image.Data() + 42);
    EXPECT_EQ(BE32(file, 0), 0x01020304u);
    EXPECT_EQ(BE16(file, 4), 0x8001u);
    EXPECT_EQ(BE32(file, 6), 0x0A0B0C0Du);
    EXPECT_EQ(BE16(file, 18), 3u);
    // Single bytes must stay where they are; swapping the two as one 16-bit value would exchange
    // them.
    EXPECT_EQ(file[20], 2);
    EXPECT_EQ(file[21], 1);
    EXPECT_EQ(BE32(file, 28), 0x55667788u);   // vertical half first
    EXPECT_EQ(BE32(file, 32), 0x11223344u);
    EXPECT_EQ(BE16(file, 36), 0x0420u);
    EXPECT_EQ(BE32(file, 38), 1u);
}

TEST(ClassicSwapTest, StepsPastTheRecordRaiseTheDamageError)
{
    RecordImage image(10);
    // From offset 4 only 6 of the 10 bytes remain, too few for a long point of 8 bytes. From
    // offset 2 exactly 8 remain, so one point just fits.
    ByteSwapCursor cursor(image, 4);
    EXPECT_THROW(cursor.SwapFlaggedPoints(1), ClassicFileDamaged);
    ByteSwapCursor short8(image, 4);
    EXPECT_THROW(short8.SwapLongPoints(1), ClassicFileDamaged);
    ByteSwapCursor fits(image, 2);
    EXPECT_NO_THROW(fits.SwapLongPoints(1));
}

// ---- the resource block

Bytes WriteResources(const std::vector<ExtraResource>& resources, std::size_t leading)
{
    // Writes leading filler bytes, then the resources in the given order, then the trailer, which
    // must come last because it closes the block. The filler stands for the drawing data in front
    // of the block.
    CMemFile file;
    const Bytes lead(leading, 0x55);
    file.Write(lead.data(), UINT(lead.size()));
    ClassicResourceWriter writer(file);
    for (const ExtraResource& r : resources)
        writer.Append(r.type, r.id, std::span<const BYTE>(r.data.data(), r.data.size()));
    writer.WriteTrailer();
    const QByteArray bytes = file.Detach();
    return Bytes(bytes.begin(), bytes.end());
}

TEST(ClassicContainerTest, ResourcesAreWrittenByteExactAndFoundAgain)
{
    // Covers the awkward cases: repeated type and id pairs, ids that differ only in sign, and a
    // resource without data.
    const std::vector<ExtraResource> resources = {
        {Code("LAYI"), 0, Bytes{1, 2, 3}},
        {Code("ppat"), 129, Bytes(70, 9)},
        {Code("vrt#"), -2, Bytes{}},
        {Code("ppat"), 129, Bytes{7}},
        {Code("ppat"), -129, Bytes{6, 6}},
        {Code("LAYI"), 0, Bytes{4}},
    };
    const Bytes file = WriteResources(resources, 40);
    ByteWriter expected;
    expected.zeros(40);
    for (auto& r : resources)
        expected.bytes(ResourceEntryBytes(r.type, r.id, r.data));
    // The trailer's length counts the entries alone, so it is taken before the trailer is added
    // and without the 40 leading bytes.
    const std::uint32_t length = std::uint32_t(expected.b.size() - 40);
    expected.bytes(Trailer(length));
    for (std::size_t i = 0; i < 40; ++i)
        expected.b[i] = 0x55;
    ASSERT_EQ(file, expected.b);

    ClassicResourceBlock block;
    block.Open(std::span<const BYTE>(file.data(), file.size()), 40);
    EXPECT_EQ(block.Start(), 40u);
    EXPECT_EQ(block.Count(), 6u);
    const ClassicResource* ppat = block.Find(Code("ppat"), 129);
    ASSERT_NE(ppat, nullptr);
    EXPECT_EQ(ppat->data.size(), 70u);   // the first of the two
    const ClassicResource* negative = block.Find(Code("ppat"), -129);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->data.size(), 2u);
    const ClassicResource* layers = block.Find(Code("LAYI"), 0);
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->data.size(), 3u);   // the first of the two
    EXPECT_EQ(block.Find(Code("ppat"), 128), nullptr);
    EXPECT_EQ(block.Find(Code("ppau"), 129), nullptr);
    const ClassicResource* rows = block.Find(Code("vrt#"), -2);
    // An empty resource is still found; only a missing one gives a null pointer.
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->data.empty());
    EXPECT_EQ(block.Find(Code("LAYI"), 1), nullptr);
}

TEST(ClassicContainerTest, BlocksThatDoNotHoldTogetherAreRefused)
{
    const Bytes good = WriteResources({{Code("DASH"), 128, Bytes(8, 1)}, {Code("pltt"), 128, Bytes(16, 2)}}, 16);
    const std::size_t first = 16;
    // An entry is a 16-byte head followed by its data, so the first, with 8 bytes of data, ends at
    // 40, where the second begins.
    const std::size_t second = first + 16 + 8;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    } const cases[] = {
        {"zero entry size", first, 0},
        {"zero entry size later", second, 0},
        {"entry smaller than its head", first, 15},
        {"entry past the block", second, 16 + 16 + 1},
        {"data past its entry", first + 4, 9},
        {"block length too long", good.size() - 24, std::uint32_t(good.size())},
        {"block distance too long", good.size() - 28, std::uint32_t(good.size() + 1)},
        {"distance and length disagree", good.size() - 28, 16 + 8 + 16 + 16 + 28 - 1},
        {"no RSRC", good.size() - 20, 0},
        {"no RPH", good.size() - 4, 0},
    };
    // Each case overwrites one big-endian 32-bit field of a good block, so nothing else can cause
    // the refusal. The second entry, for example, is really 16 + 16 = 32 bytes long, and 33
    // reaches past the entries.
    for (const Case& c : cases) {
        Bytes damaged = good;
        for (int k = 0; k < 4; ++k)
            damaged[c.at + std::size_t(k)] = std::uint8_t(c.value >> (24 - 8 * k));
        ClassicResourceBlock block;
        EXPECT_THROW(block.Open(std::span<const BYTE>(damaged.data(), damaged.size()), 16), ClassicFileDamaged)
            << c.name;
    }
    // Tries every shorter length, including none at all and lengths that end before the block's
    // start at 16. The full length is left out because it is valid.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        ClassicResourceBlock block;
        EXPECT_THROW(block.Open(std::span<const BYTE>(good.data(), cut), 16), ClassicFileDamaged) << cut;
    }
}

} // namespace
