/*
 * Exercises the byte reader and the memory buffer of the .vq60 format. The stream tests point a
 * VQ60Stream at bytes the test owns with SetRange, read values off its cursor and check what is
 * left; a read that does not fit throws VQ60Error. The buffer tests fill a VQ60Buffer from a
 * memory file or a resource, where a refusal is a false return instead, and the block held before
 * must survive it.
 */
#include "formats/vq60/VQ60Buffer.h"
#include "formats/vq60/VQ60Stream.h"

#include "VQ60Bytes.h"

#include "platform/File.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Reads of each size up to the end of the range succeed; the next read of
// any size fails with "error" and leaves the cursor, the bytes and the
// destination as they were.
TEST(VQ60Stream, ReadsToTheEndThenFailsWithoutTouchingAnything)
{
    struct Case {
        std::size_t size;   // bytes of one value
        std::size_t length; // bytes in the range
    };
    // The last three ranges do not divide evenly: 5 bytes of shorts leave 1, 7 bytes of longs
    // leave 3, 9 bytes of quads leave 1.
    const Case cases[] = {{1, 3}, {2, 4}, {4, 8}, {8, 16}, {2, 5}, {4, 7}, {8, 9}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(c.length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t(0x10 + i);
        const std::vector<std::uint8_t> original = bytes;

        VQ60Stream s;
        s.SetRange(bytes.data(), bytes.size());
        for (std::size_t i = 0; i < c.length / c.size; ++i) {
            switch (c.size) {
            case 1: s.ReadByte(); break;
            case 2: s.ReadShort(); break;
            case 4: s.ReadLong(); break;
            default: s.ReadQuad(); break;
            }
        }
        const auto* at = s.m_cur;
        ASSERT_EQ(s.Remaining(), c.length % c.size);

        std::uint16_t shortDest = 0xBEEF;
        std::uint32_t longDest = 0xDEADBEEF;
        std::uint64_t quadDest = 0x0123456789ABCDEF;
        // True only for a VQ60Error whose text is "error"; a read that returns normally gives
        // false, and an exception of another type fails the test.
        auto fails = [&](auto read) {
            try {
                read();
            } catch (const VQ60Error& e) {
                return std::string(e.what()) == "error";
            }
            return false;
        };
        // With a byte left this read would succeed and move the cursor, spoiling the comparison
        // with at below. The same holds for shorts: {4, 7} leaves 3 bytes and skips both checks.
        if (s.Remaining() < 1) {
            EXPECT_TRUE(fails([&] { s.ReadByte(); })) << c.size;
        }
        if (s.Remaining() < 2) {
            EXPECT_TRUE(fails([&] { s.ReadShorts(&shortDest, 1); })) << c.size;
        }
        // No guard is needed from here on, since no case leaves more than 3 bytes.
        EXPECT_TRUE(fails([&] { s.ReadLongs(&longDest, 1); })) << c.size;
        EXPECT_TRUE(fails([&] { s.ReadQuads(&quadDest, 1); })) << c.size;
        EXPECT_TRUE(fails([&] { s.ReadString(s.Remaining() + 1); })) << c.size;
        EXPECT_EQ(s.m_cur, at);
        EXPECT_EQ(shortDest, 0xBEEF);
        EXPECT_EQ(longDest, 0xDEADBEEFu);
        EXPECT_EQ(quadDest, 0x0123456789ABCDEFu);
        EXPECT_EQ(bytes, original);
    }
}

TEST(VQ60Stream, DecodesBigEndianValues)
{
    VQ60Bytes b;
    // The fields are packed without padding, so the long starts at offset 2 and the quad at 6.
    // Both fractions are exact in binary, which lets the reads be compared with plain equality.
    b.u16(0x1234).u32(0x89ABCDEF).u64(0x0102030405060708).f32(-1.5f).f64(1234.5625).u8(0xFE);
    VQ60Stream s;
    s.SetRange(b.data.data(), b.size());
    EXPECT_EQ(s.ReadShort(), 0x1234);
    EXPECT_EQ(s.ReadLong(), 0x89ABCDEFu);
    EXPECT_EQ(s.ReadQuad(), 0x0102030405060708u);
    EXPECT_EQ(s.ReadFloat(), -1.5f);
    EXPECT_EQ(s.ReadDouble(), 1234.5625);
    EXPECT_EQ(s.ReadByte(), 0xFE);
    EXPECT_TRUE(s.AtEnd());
}

TEST(VQ60Stream, WithTheSwapFlagClearValuesKeepTheirStoredOrder)
{
    std::array<std::uint8_t, 4> bytes = {0x11, 0x22, 0x33, 0x44};
    const auto original = bytes;
    VQ60Stream s;
    s.m_bSwap = false;
    s.SetRange(bytes.data(), bytes.size());
    std::uint32_t v = 0;
    s.ReadLongs(&v, 1);
    // Comparing memory instead of a number keeps the check independent of the host's byte order.
    EXPECT_EQ(std::memcmp(&v, original.data(), 4), 0);
    EXPECT_EQ(bytes, original);
}

TEST(VQ60Stream, AValueReadTwiceDecodesTheSameBothTimes)
{
    VQ60Bytes b;
    b.u32(0x01020304);
    VQ60Stream s;
    s.SetRange(b.data.data(), b.size());
    EXPECT_EQ(s.ReadLong(), 0x01020304u);
    // Setting the range again rewinds the cursor. Had the first read swapped the bytes in place,
    // this one would give 0x04030201.
    s.SetRange(b.data.data(), b.size());
    EXPECT_EQ(s.ReadLong(), 0x01020304u);
}

TEST(VQ60Stream, ARunFailingPartWayKeepsTheElementsAlreadyRead)
{
    VQ60Bytes b;
    b.u16(1).u16(2).u8(3);
    VQ60Stream s;
    s.SetRange(b.data.data(), b.size());
    std::uint16_t dest[3] = {9, 9, 9};
    // Two shorts use 4 of the 5 bytes; the third finds a single byte and throws.
    EXPECT_THROW(s.ReadShorts(dest, 3), VQ60Error);
    EXPECT_EQ(dest[0], 1);
    EXPECT_EQ(dest[1], 2);
    EXPECT_EQ(dest[2], 9);
    EXPECT_EQ(s.Remaining(), 1u);
}

TEST(VQ60Buffer, LoadFromReadsExactlyTheRangeAndRefusesWhatIsNotThere)
{
    auto file = std::make_unique<CMemFile>(QByteArray("0123456789"));

    VQ60Buffer buffer;
    ASSERT_TRUE(buffer.LoadFrom(*file, 3, 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Length()), "3456");

    struct Refused {
        ULONGLONG offset;
        ULONGLONG length;
    };
    // Length 0; past the end (a short read); an offset beyond the file; a
    // length no file of this size holds.
    for (const Refused& r : {Refused{0, 0}, Refused{8, 3}, Refused{11, 1}, Refused{0, 0xFFFFFFFF}, Refused{0xFFFFFFFFFFFFFFF0, 0x20}}) {
        // In the last case offset plus length wraps around 64 bits to 0x10, so the sum alone does
        // not show how far out the offset lies.
        EXPECT_FALSE(buffer.LoadFrom(*file, r.offset, r.length)) << r.offset << " " << r.length;
        // Refused before anything was allocated: the old block stands.
        EXPECT_EQ(buffer.Length(), 4u) << r.offset << " " << r.length;
    }

    VQ60Buffer fresh;
    EXPECT_FALSE(fresh.LoadFrom(*file, 0, 0));
    EXPECT_EQ(fresh.Length(), 0u);
}

TEST(VQ60Buffer, LoadResourceCopiesTheTemplateAndKeepsOldBytesWhenMissing)
{
    VQ60Buffer buffer;
    // A block of known size, to tell a refused load from one that replaced it.
    ASSERT_TRUE(buffer.Allocate(3));
    EXPECT_FALSE(buffer.LoadResource(999, "XML"));
    EXPECT_EQ(buffer.Length(), 3u);
    ASSERT_TRUE(buffer.LoadResource(341, "XML"));
    EXPECT_EQ(buffer.Length(), 6780u);
}

} // namespace
