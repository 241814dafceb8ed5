// What a file may make the reader do: how large an image it may ask for
// against the data it holds, and how many of its directories are walked and
// decoded.

#include "exchange/TiffImageInfo.h"
#include "exchange/TiffReader.h"

#include "TiffBuilder.h"
#include "TiffCoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Entry = TiffBuilder::Entry;

struct Image {
    DWORD compression = 1;
    DWORD width = 1;
    DWORD height = 1;
    DWORD bitsPerSample = 8;
};

// The directory of a one-strip grey image whose data lies at `offset`.
std::vector<Entry> Entries(const Image& image, DWORD offset, DWORD bytes)
{
    return {
        TiffBuilder::Long(256, {image.width}),         TiffBuilder::Long(257, {image.height}),
        TiffBuilder::Short(258, {image.bitsPerSample}), TiffBuilder::Short(259, {image.compression}),
        TiffBuilder::Short(262, {1}),                   TiffBuilder::Long(273, {offset}),
        TiffBuilder::Long(279, {bytes}),
    };
}

TiffBuilder OneImage(const Image& image, const std::vector<BYTE>& data)
{
    TiffBuilder b;
    const DWORD at = b.AddData(data);
    b.AddDirectory(Entries(image, at, DWORD(data.size())));
    return b;
}

TiffField LongField(DWORD value, WORD storedAs)
{
    BYTE native[4];
    std::memcpy(native, &value, 4);
    TiffField f;
    EXPECT_TRUE(f.Set(TIFF_LONG, native, 1, storedAs));
    return f;
}

// The size checks of an image of one strip of `stripBytes` bytes at the
// start of a file of `fileBytes` bytes, made without building the file.
bool PassesSizeChecks(const Image& image, std::uint64_t stripBytes, std::uint64_t fileBytes)
{
    TiffImageInfo info;
    const std::pair<WORD, DWORD> tags[] = {{256, image.width},      {257, image.height},
                                           {258, image.bitsPerSample}, {259, image.compression},
                                           {262, 1},                  {273, 0},
                                           {279, DWORD(stripBytes)}};
    for (auto [tag, value] : tags)
        info.Store(tag, LongField(value, TiffImageInfo::StoredType(tag)));
    return info.Check() && info.CheckAgainstFile(fileBytes);
}

struct SizeCase {
    const char* what;
    Image image;
    std::uint64_t stripBytes;
    bool passes;
};

TEST(TiffLimits, AnImageMayNotAskForMoreThanItsDataCanGive)
{
    constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
    const SizeCase cases[] = {
        // LZW: at most 3839 x 3840 / 2 bytes from one full table of codes,
        // 5410 bytes with the Clear and End codes; no byte gives 2048.
        {"LZW, a full table's codes", {5, 1920, 3839, 8}, 5410, true},
        {"LZW, 16384 x 16384 from 200 000 bytes", {5, 16384, 16384, 8}, 200000, true},
        {"LZW, 16384 x 16384 from 150 000 bytes", {5, 16384, 16384, 8}, 150000, false},
        // Modified Huffman: the densest code word covers 1664 pixels in 6
        // bits, and rows start on a byte: a row of 16384 white pixels
        // takes 71 bits at best, and 56 cannot hold it.
        {"modified Huffman, 16384 rows of 16384 from 9 bytes a row", {2, 16384, 16384, 1}, 16384 * 9, true},
        {"modified Huffman, 16384 rows of 16384 from 7 bytes a row", {2, 16384, 16384, 1}, 16384 * 7, false},
        {"modified Huffman, 16384 rows of 16384 from a byte a row", {2, 16384, 16384, 1}, 16384, false},
        {"modified Huffman, 4096 rows of 8 from a byte a row", {2, 8, 4096, 1}, 4096, true},
        {"modified Huffman, 4096 rows of 8 from less", {2, 8, 4096, 1}, 4095, false},
        // PackBits: two bytes give at most 128, and runs end with the row.
        {"PackBits, rows of 256 bytes from 4 bytes each", {32773, 256, 16384, 8}, 65536, true},
        {"PackBits, rows of 256 bytes from less", {32773, 256, 16384, 8}, 65535, false},
        {"PackBits, rows of 129 bytes from 4 bytes each", {32773, 129, 100, 8}, 400, true},
        {"PackBits, rows of 129 bytes from 3 bytes each", {32773, 129, 100, 8}, 300, false},
        // At most 16384 x 16384 pixels, whatever the data.
        {"uncompressed, the largest image", {1, 16384, 16384, 8}, 16384 * 16384, true},
        {"uncompressed, a row more", {1, 16384, 16385, 8}, 16384 * 16385, false},
        {"LZW, 65535 x 65535 from 4 GB", {5, 65535, 65535, 1}, 0xFFFFFFFF, false},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(PassesSizeChecks(c.image, c.stripBytes, 8 * kGiB), c.passes) << c.what;
    static_assert(TiffImageInfo::kMaxPixels == 16384 * 16384);
}

struct HugeFile {
    const char* what;
    Image image;
    size_t dataBytes;
};

TEST(TiffLimits, SmallFilesDeclaringHugeImagesAreRefusedBeforeAnythingIsAllocated)
{
    // Data that could start decoding: an LZW Clear code, a white
    // modified Huffman run.
    const HugeFile files[] = {
        {"65 KB of modified Huffman for 65535 x 65535", {2, 65535, 65535, 1}, 65535},
        {"2 MB of LZW for 65535 x 65535", {5, 65535, 65535, 8}, 2 << 20},
        {"16 KB of modified Huffman for 16384 x 16384", {2, 16384, 16384, 1}, 16384},
        {"150 KB of LZW for 16384 x 16384", {5, 16384, 16384, 8}, 150000},
    };
    for (const HugeFile& f : files) {
        std::vector<BYTE> data(f.dataBytes, 0xB2);
        data[0] = 0x80;
        data[1] = 0x00;
        Dib dib;
        int w = 0, h = 0;
        TiffReadCounts counts;
        EXPECT_FALSE(ReadTIFFBitmap(OneImage(f.image, data).Bytes(), dib, w, h, &counts)) << f.what;
        EXPECT_EQ(counts.directoriesWalked, 1) << f.what;
        EXPECT_EQ(counts.imagesDecoded, 0) << f.what << ": its bitmap was made";
    }
}

struct DenseFile {
    const char* what;
    Image image;
    std::vector<BYTE> data;
    BYTE grey; // the value of every byte of the image
};

TEST(TiffLimits, TheDensestDataOfEachCompressionIsAccepted)
{
    // LZW: after the Clear, each code is the one being defined, so each
    // gives one byte more than the one before, until the table is full.
    std::vector<int> codes = {256, 'A'};
    for (int code = 258; code < 4096; ++code)
        codes.push_back(code);
    codes.push_back(257);
    const std::vector<BYTE> lzw = PackLzw(codes);
    ASSERT_EQ(lzw.size(), 5410u);

    // Modified Huffman: white rows of 65535 pixels in 1664-pixel code
    // words, 250 bits each (248 at best).
    std::vector<std::vector<std::string>> rows(16, WhiteRun(65535));
    const std::vector<BYTE> mh = Bits(rows);
    ASSERT_EQ(mh.size(), 16 * 32u);

    // PackBits: rows of 256 bytes as two runs of 128.
    std::vector<BYTE> packBits;
    for (int r = 0; r < 16; ++r)
        packBits.insert(packBits.end(), {0x81, 0x42, 0x81, 0x42});

    const DenseFile files[] = {
        {"LZW", {5, 1920, 3839, 8}, lzw, 'A'},
        {"modified Huffman", {2, 65535, 16, 1}, mh, 0xFF},
        {"PackBits", {32773, 256, 16, 8}, packBits, 0x42},
    };
    for (const DenseFile& f : files) {
        Dib dib;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadTIFFBitmap(OneImage(f.image, f.data).Bytes(), dib, w, h)) << f.what;
        ASSERT_EQ(w, int(f.image.width));
        ASSERT_EQ(h, int(f.image.height));
        const size_t rowBytes = (size_t(w) * f.image.bitsPerSample + 7) / 8;
        for (int y : {0, h / 2, h - 1}) {
            const BYTE* row = dib.ScanLine(y);
            for (size_t x : {size_t(0), rowBytes / 2, rowBytes - 2})
                EXPECT_EQ(row[x], f.grey) << f.what << " row " << y << " byte " << x;
        }
    }
}

// A chain of `count` directories of 1 x 1 grey images whose pixels share a
// 256-byte strip: directory i shows grey i % 256.
TiffBuilder SharedStripChain(int count)
{
    TiffBuilder b;
    std::vector<BYTE> greys(256);
    for (int i = 0; i < 256; ++i)
        greys[size_t(i)] = BYTE(i);
    const DWORD at = b.AddData(greys);
    DWORD previous = 0;
    for (int i = 0; i < count; ++i) {
        const DWORD d = b.AddDirectory(Entries(Image{}, at + DWORD(i % 256), 1));
        if (previous)
            b.Link(previous, d);
        previous = d;
    }
    return b;
}

TEST(TiffLimits, ALongChainOfDirectoriesDecodesOnlyTheImageKept)
{
    Dib dib;
    int w = 0, h = 0;
    TiffReadCounts counts;
    ASSERT_TRUE(ReadTIFFBitmap(SharedStripChain(20000).Bytes(), dib, w, h, &counts));
    EXPECT_EQ(counts.imagesDecoded, 1);
    // The walk ends after kTiffMaxDirectories, and the last of those is kept.
    EXPECT_EQ(counts.directoriesWalked, kTiffMaxDirectories);
    EXPECT_EQ(dib.bits[0], BYTE((kTiffMaxDirectories - 1) % 256));

    // A chain within the limit is walked to its end.
    ASSERT_TRUE(ReadTIFFBitmap(SharedStripChain(300).Bytes(), dib, w, h, &counts));
    EXPECT_EQ(counts.directoriesWalked, 300);
    EXPECT_EQ(counts.imagesDecoded, 1);
    EXPECT_EQ(dib.bits[0], 299 % 256);
}

struct ChainCase {
    const char* directories; // g: a good image, f: fails while decoding, x: fails the checks
    int decoded;
    int kept; // the index of the image kept, -1 for none
};

TEST(TiffLimits, ImagesAreDecodedFromTheLastBackUntilOneIsComplete)
{
    const ChainCase cases[] = {
        {"ggg", 1, 2}, {"ggf", 2, 1}, {"gfx", 2, 0}, {"gffx", 3, 0}, {"xgx", 1, 1}, {"ff", 2, -1}, {"xx", 0, -1},
    };
    for (const ChainCase& c : cases) {
        TiffBuilder b;
        DWORD previous = 0;
        const std::string kinds = c.directories;
        for (size_t i = 0; i < kinds.size(); ++i) {
            DWORD d;
            if (kinds[i] == 'x') {
                d = b.AddDirectory({TiffBuilder::Short(256, {1})});
            } else {
                // PackBits rows of one byte; the failing ones end a row early.
                Image image{32773, 1, 2, 8};
                const std::vector<BYTE> data = kinds[i] == 'g' ? std::vector<BYTE>{0x00, BYTE(10 + i), 0x00, 0}
                                                               : std::vector<BYTE>{0x00, BYTE(10 + i), 0x80, 0x80};
                const DWORD at = b.AddData(data);
                d = b.AddDirectory(Entries(image, at, DWORD(data.size())));
            }
            if (previous)
                b.Link(previous, d);
            previous = d;
        }
        Dib dib;
        int w = 0, h = 0;
        TiffReadCounts counts;
        const bool ok = ReadTIFFBitmap(b.Bytes(), dib, w, h, &counts);
        EXPECT_EQ(ok, c.kept >= 0) << c.directories;
        EXPECT_EQ(counts.directoriesWalked, int(kinds.size())) << c.directories;
        EXPECT_EQ(counts.imagesDecoded, c.decoded) << c.directories;
        if (ok && c.kept >= 0) {
            EXPECT_EQ(dib.ScanLine(0)[0], 10 + c.kept) << c.directories;
        }
    }
}

TEST(TiffLimits, FailingImagesTogetherDecodeNoMoreThanTheLargestImage)
{
    // 64 directories of 4096 x 4096 bilevel images share an LZW strip that
    // holds enough bytes but does not decode: a sixteenth of the largest
    // image each, so sixteen are tried.
    const Image image{5, 4096, 4096, 1};
    TiffBuilder b;
    const DWORD at = b.AddData(std::vector<BYTE>(2048, 0));
    DWORD previous = 0;
    for (int i = 0; i < 64; ++i) {
        const DWORD d = b.AddDirectory(Entries(image, at, 2048));
        if (previous)
            b.Link(previous, d);
        previous = d;
    }
    Dib dib;
    int w = 0, h = 0;
    TiffReadCounts counts;
    EXPECT_FALSE(ReadTIFFBitmap(b.Bytes(), dib, w, h, &counts));
    EXPECT_EQ(counts.directoriesWalked, 64);
    EXPECT_EQ(std::uint64_t(counts.imagesDecoded), TiffImageInfo::kMaxPixels / (4096 * 4096));
}

// A 1 x 1 image of grey `grey` followed by `repeats` entries of `tag` that
// each name the same `values` SHORTs, as the second directory of a file
// whose first is a 1 x 1 image of grey 7.
TiffBuilder RepeatedValues(BYTE grey, WORD tag, DWORD values, int repeats)
{
    TiffBuilder b;
    const DWORD pixels = b.AddData({7, grey});
    std::vector<BYTE> data(size_t(values) * 2);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = BYTE(i / 2); // SHORT k has both bytes k (modulo 256)
    const DWORD at = b.AddData(data);
    const DWORD first = b.AddDirectory(Entries(Image{}, pixels, 1));
    std::vector<Entry> entries = Entries(Image{}, pixels + 1, 1);
    entries[4] = TiffBuilder::Short(262, {3});
    for (int i = 0; i < repeats; ++i)
        entries.push_back(Entry{tag, 3, values, {at}, true});
    b.Link(first, b.AddDirectory(entries));
    return b;
}

TEST(TiffLimits, EntriesThatNameTheSameValuesOverAndOverEndTheWalk)
{
    // Twenty thousand gray response curves of a million bytes each: the
    // walk ends in that directory, and the image before it is kept.
    const TiffBuilder b = RepeatedValues(9, 291, 500000, 20000);
    Dib dib;
    int w = 0, h = 0;
    TiffReadCounts counts;
    ASSERT_TRUE(ReadTIFFBitmap(b.Bytes(), dib, w, h, &counts));
    EXPECT_EQ(dib.bits[0], 7);
    EXPECT_EQ(counts.directoriesWalked, 2);
    EXPECT_EQ(counts.imagesDecoded, 1);
    EXPECT_LE(counts.bytesRead, 2 * b.Bytes().size() + kTiffWalkReadSlack);
}

TEST(TiffLimits, ColorMapsReadOnlyTheEntriesTheyUse)
{
    // Two thousand colour maps of 100 000 entries a colour: each reads
    // 256 reds, greens and blues, and the image is read with them.
    const TiffBuilder b = RepeatedValues(9, 320, 300000, 2000);
    Dib dib;
    int w = 0, h = 0;
    TiffReadCounts counts;
    ASSERT_TRUE(ReadTIFFBitmap(b.Bytes(), dib, w, h, &counts));
    EXPECT_EQ(dib.bits[0], 9);
    ASSERT_EQ(dib.colors.size(), 256u);
    // Red k is value k of the map, green k value 100000 + k and blue k
    // value 200000 + k; value v has both bytes v modulo 256.
    for (int k : {0, 9, 255}) {
        EXPECT_EQ(dib.colors[size_t(k)].rgbRed, BYTE(k)) << k;
        EXPECT_EQ(dib.colors[size_t(k)].rgbGreen, BYTE(100000 + k)) << k;
        EXPECT_EQ(dib.colors[size_t(k)].rgbBlue, BYTE(200000 + k)) << k;
    }
    EXPECT_EQ(counts.imagesDecoded, 1);
    EXPECT_LE(counts.bytesRead, std::uint64_t(2000) * 3 * 256 * 2 + 100000);
}

} // namespace
