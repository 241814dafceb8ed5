#include "exchange/CcittTables.h"
#include "exchange/TiffDecoders.h"

#include "TiffCoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Lzw(const std::vector<int>& codes, size_t capacity = 64)
{
    std::vector<BYTE> out(capacity);
    const std::ptrdiff_t n = DecodeLzwStrip(PackLzw(codes), out);
    return n < 0 ? "<fail>" : std::string(out.begin(), out.begin() + n);
}

TEST(LzwDecoder, DecodesStringsAndTheCodeBeingDefined)
{
    EXPECT_EQ(Lzw({256, 'A', 'B', 258, 257}), "ABAB");
    EXPECT_EQ(Lzw({256, 'A', 258, 257}), "AAA");        // the code being defined
    EXPECT_EQ(Lzw({256, 'A', 'B', 256, 'C', 258, 257}), "ABCCC"); // Clear forgets "AB"
    EXPECT_EQ(Lzw({256, 'A', 'B', 256, 'C', 'D', 258, 257}), "ABCDCD");
    EXPECT_EQ(Lzw({256, 'x', 'y'}), "xy");              // no End of Information
    EXPECT_EQ(Lzw({256, 257}), "");
}

TEST(LzwDecoder, Failures)
{
    EXPECT_EQ(Lzw({'A', 257}), "<fail>");                // no Clear first
    EXPECT_EQ(Lzw({256, 'A', 300, 257}), "<fail>");      // beyond the table
    EXPECT_EQ(Lzw({256, 258, 257}), "<fail>");           // an entry right after Clear
    EXPECT_EQ(Lzw({256, 'A', 'B', 'C', 257}, 2), "<fail>"); // output beyond the strip
    EXPECT_EQ(Lzw({256, 'A', 258, 257}, 2), "<fail>");
}

TEST(LzwDecoder, CodeWidthsGrowOneCodeEarly)
{
    // Literal codes each add an entry; past 511, 1023 and 2047 entries the
    // widths change, and decoding stays in step only if both sides agree.
    std::vector<int> codes = {256};
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        codes.push_back(i % 251);
        expected.push_back(char(i % 251));
    }
    codes.push_back(257);
    EXPECT_EQ(Lzw(codes, 4000), expected);
}

TEST(LzwDecoder, TheTableHoldsAtMost4096Entries)
{
    // After a Clear, the first literal adds nothing and each later code one
    // entry: 3839 literals fill entries 258 to 4095.
    for (int literals : {3839, 3840}) {
        std::vector<int> codes = {256};
        codes.insert(codes.end(), size_t(literals), 'A');
        codes.push_back(257);
        std::vector<BYTE> out(5000);
        const std::ptrdiff_t n = DecodeLzwStrip(PackLzw(codes), out);
        EXPECT_EQ(n, literals == 3839 ? 3839 : -1) << literals;
    }
    // A Clear in time starts the table again.
    std::vector<int> codes = {256};
    codes.insert(codes.end(), 3839, 'A');
    codes.push_back(256);
    codes.insert(codes.end(), 10, 'B');
    codes.push_back(257);
    std::vector<BYTE> out(5000);
    EXPECT_EQ(DecodeLzwStrip(PackLzw(codes), out), 3849);
}

TEST(PackBitsDecoder, RunsLiteralsAndNoOps)
{
    const std::vector<BYTE> data = {0x02, 'a', 'b', 'c', 0x80, 0xFE, 'd', 0x00, 'e'};
    std::vector<BYTE> row(7);
    size_t pos = 0;
    ASSERT_TRUE(DecodePackBitsRow(data, pos, row));
    EXPECT_EQ(std::string(row.begin(), row.end()), "abcddde");
    EXPECT_EQ(pos, data.size());

    // Running out of data fails; a row of one byte from a longer run.
    pos = 0;
    std::vector<BYTE> longer(8);
    EXPECT_FALSE(DecodePackBitsRow(data, pos, longer));
    pos = 0;
    const std::vector<BYTE> cut = {0x05, 'a', 'b'};
    std::vector<BYTE> two(2);
    ASSERT_TRUE(DecodePackBitsRow(cut, pos, two));
    EXPECT_EQ(std::string(two.begin(), two.end()), "ab");
    std::vector<BYTE> three(3);
    pos = 0;
    EXPECT_FALSE(DecodePackBitsRow(cut, pos, three));
}

TEST(ModifiedHuffmanDecoder, RowsStartWhiteOnAByteBoundary)
{
    // Row 0: white 2, black 3, white 5 (width 10). Row 1: white 0, black 10.
    const std::vector<BYTE> data = Bits({{"0111", "10", "1100"}, {"00110101", "0000100"}});
    std::vector<BYTE> out(4, 0x5A);
    ASSERT_TRUE(DecodeModifiedHuffmanRows(data, out, 2, 2, 10));
    EXPECT_EQ(out[0], 0xC7); // 11000111
    EXPECT_EQ(out[1], 0xFF); // the rest white, padding bits too
    EXPECT_EQ(out[2], 0x00);
    EXPECT_EQ(out[3], 0x3F); // 00 then padding
}

TEST(ModifiedHuffmanDecoder, MakeupCodesAddUp)
{
    // White 2560 + 2560 + 64 + 6, then black 1792 + 8 (width 6990).
    const std::vector<BYTE> data =
        Bits({{"000000011111", "000000011111", "11011", "1110", "00000001000", "000101"}});
    std::vector<BYTE> out(874);
    ASSERT_TRUE(DecodeModifiedHuffmanRows(data, out, 1, 874, 6990));
    EXPECT_EQ(out[647], 0xFF);
    EXPECT_EQ(out[648], 0xFC); // black from pixel 5190
    EXPECT_EQ(out[649], 0x00);
    EXPECT_EQ(out[873], 0x03); // the two padding bits stay set
}

TEST(ModifiedHuffmanDecoder, Failures)
{
    std::vector<BYTE> out(2);
    // An end-of-line code is in neither table.
    EXPECT_FALSE(DecodeModifiedHuffmanRows(Bits({{"000000000001", "1000"}}), out, 1, 2, 3));
    // A run past the width.
    EXPECT_FALSE(DecodeModifiedHuffmanRows(Bits({{"10011"}}), out, 1, 2, 4));
    // Data that ends within a row.
    EXPECT_FALSE(DecodeModifiedHuffmanRows(Bits({{"0111"}}), out, 1, 2, 4));
    EXPECT_FALSE(DecodeModifiedHuffmanRows({}, out, 1, 2, 4));
    // A row wider than its bytes, or rows beyond the output.
    EXPECT_FALSE(DecodeModifiedHuffmanRows(Bits({{"1011"}}), out, 1, 1, 9));
    EXPECT_FALSE(DecodeModifiedHuffmanRows(Bits({{"1011"}, {"1011"}}), out, 3, 1, 4));
}

TEST(HorizontalPredictor, AddsThePixelBefore)
{
    std::vector<BYTE> grey = {200, 100, 1};
    UndoHorizontalPredictor(grey, 1);
    EXPECT_EQ(grey, (std::vector<BYTE>{200, 44, 45})); // modulo 256
    std::vector<BYTE> rgb = {1, 2, 3, 1, 1, 1, 2, 2, 2};
    UndoHorizontalPredictor(rgb, 3);
    EXPECT_EQ(rgb, (std::vector<BYTE>{1, 2, 3, 2, 3, 4, 4, 5, 6}));
}

TEST(CcittTables, HoldEveryRunOnce)
{
    struct Table {
        std::span<const CcittCode> codes;
        size_t size;
        int firstRun;
        int step;
    };
    const Table tables[] = {
        {CcittWhiteTerminatingCodes(), 64, 0, 1},  {CcittBlackTerminatingCodes(), 64, 0, 1},
        {CcittWhiteMakeupCodes(), 27, 64, 64},     {CcittBlackMakeupCodes(), 27, 64, 64},
        {CcittSharedMakeupCodes(), 13, 1792, 64},
    };
    for (const Table& t : tables) {
        ASSERT_EQ(t.codes.size(), t.size);
        for (size_t i = 0; i < t.size; ++i) {
            EXPECT_EQ(t.codes[i].run, t.firstRun + int(i) * t.step);
            const std::string bits = t.codes[i].bits;
            EXPECT_GE(bits.size(), 2u);
            EXPECT_LE(bits.size(), 13u);
            EXPECT_EQ(bits.find_first_not_of("01"), std::string::npos) << bits;
        }
    }
}

TEST(CcittTables, EachColourIsAPrefixCodeAndTheLookupFindsEveryWord)
{
    for (bool black : {false, true}) {
        std::vector<CcittCode> all;
        for (auto part : {black ? CcittBlackTerminatingCodes() : CcittWhiteTerminatingCodes(),
                          black ? CcittBlackMakeupCodes() : CcittWhiteMakeupCodes(), CcittSharedMakeupCodes()})
            all.insert(all.end(), part.begin(), part.end());
        ASSERT_EQ(all.size(), 104u);
        for (const CcittCode& a : all)
            for (const CcittCode& b : all)
                if (&a != &b) {
                    EXPECT_NE(std::string(b.bits).rfind(a.bits, 0), 0u) << a.bits << " begins " << b.bits;
                }
        const CcittDecodeEntry* table = CcittDecodeTable(black);
        for (const CcittCode& c : all) {
            const std::string bits = c.bits;
            unsigned index = 0;
            for (char ch : bits)
                index = index << 1 | unsigned(ch == '1');
            index <<= kCcittLookupBits - int(bits.size());
            EXPECT_EQ(table[index].run, c.run) << bits;
            EXPECT_EQ(table[index].length, bits.size()) << bits;
        }
        // The end-of-line word (eleven zeros, then a one) is in neither.
        EXPECT_EQ(table[0x0002].length, 0);
        EXPECT_EQ(table[0].length, 0);
    }
}

} // namespace
