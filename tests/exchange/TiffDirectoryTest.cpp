// The reader's rules for directories, tags and limits, on files built byte
// by byte.

#include "exchange/TiffReader.h"

#include "TiffBuilder.h"

#include <gtest/gtest.h>

namespace {

using Entry = TiffBuilder::Entry;

// A test describes a small image as a Layout, turns it into directory entries with ImageEntries,
// and lets OneImage or a TiffBuilder of its own join data and directory into a file.
// ReadTIFFBitmap then gets the bytes through Read, which keeps the bitmap for checks on pixels and
// colours, or through Reads, which only tells whether the file was accepted. The defaults give a
// plain 2 x 2 grey image, so a test changes just what it is about and a refusal can be put down to
// that change. Data normally goes in before the directory, whose entries need its offset.
struct Layout {
    int width = 2;
    int height = 2;
    int bitsPerSample = 8;
    int samplesPerPixel = 1;
    int photometric = 1;
    int compression = 1;
    int predictor = 0; // 0: no Predictor tag
};

// Rounds a row up to whole bytes: three 4-bit samples are 12 bits, and (12 + 7) / 8 gives 2.
int BytesPerRow(const Layout& l) { return (l.width * l.bitsPerSample * l.samplesPerPixel + 7) / 8; }

// The entries of a one-strip image whose data lies at `offset`.
std::vector<Entry> ImageEntries(const Layout& l, DWORD offset, DWORD bytes)
{
    // The entries stand in ascending tag order, as TIFF asks. RowsPerStrip (278) equals the
    // height, which makes the image a single strip.
    std::vector<Entry> e = {
        TiffBuilder::Short(256, {DWORD(l.width)}),
        TiffBuilder::Short(257, {DWORD(l.height)}),
        TiffBuilder::Short(258, {DWORD(l.bitsPerSample)}),
        TiffBuilder::Short(259, {DWORD(l.compression)}),
        TiffBuilder::Short(262, {DWORD(l.photometric)}),
        TiffBuilder::Long(273, {offset}),
        TiffBuilder::Short(277, {DWORD(l.samplesPerPixel)}),
        TiffBuilder::Short(278, {DWORD(l.height)}),
        TiffBuilder::Long(279, {bytes}),
    };
    // A predictor of 0 writes no tag at all, so a test that needs a stored 0 must Put entry 317
    // itself. Being the highest tag here, 317 goes last.
    if (l.predictor)
        e.push_back(TiffBuilder::Short(317, {DWORD(l.predictor)}));
    return e;
}

// A file of one image whose (uncompressed or already coded) data is `data`,
// with `extra` entries added to its directory.
TiffBuilder OneImage(const Layout& l, const std::vector<BYTE>& data, std::vector<Entry> extra = {},
                     bool bigEndian = false)
{
    TiffBuilder b(bigEndian);
    // The data goes in first because its offset is needed for the entries. It lands at 8, right
    // after the header.
    const DWORD at = b.AddData(data);
    std::vector<Entry> entries = ImageEntries(l, at, DWORD(data.size()));
    // Extra entries are appended without sorting or replacing, so they should carry tags above
    // those already in the set.
    entries.insert(entries.end(), extra.begin(), extra.end());
    b.AddDirectory(entries);
    return b;
}

std::vector<BYTE> Filled(const Layout& l, BYTE value)
{
    // Sized for uncompressed rows: the default layout gives 2 bytes x 2 rows = 4 bytes.
    return std::vector<BYTE>(size_t(BytesPerRow(l) * l.height), value);
}

bool Read(const TiffBuilder& b, Dib& dib)
{
    int w = 0, h = 0;
    return ReadTIFFBitmap(b.Bytes(), dib, w, h);
}

bool Reads(const TiffBuilder& b)
{
    Dib dib;
    return Read(b, dib);
}

// Replaces entry `tag` of a set.
void Put(std::vector<Entry>& entries, Entry e)
{
    // The new entry takes the old one's place, which keeps the tag order. The tag to look for
    // comes from the new entry itself.
    for (Entry& x : entries)
        if (x.tag == e.tag) {
            x = std::move(e);
            return;
        }
    // A tag not yet in the set goes to the end, which keeps the order only if it is higher than
    // the rest, as 317 is after 279.
    entries.push_back(std::move(e));
}

void Drop(std::vector<Entry>& entries, WORD tag)
{
    std::erase_if(entries, [tag](const Entry& e) { return e.tag == tag; });
}

TEST(TiffDirectory, AnEntryOfAnUnknownTypeFailsTheFile)
{
    const Layout l;
    // Two values are given so that type 5, a RATIONAL, has both its numerator and its denominator.
    // Tag 700 is one the reader ignores, so only the type can matter.
    for (WORD type : {1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(Reads(OneImage(l, Filled(l, 7), {Entry{700, type, 1, {1, 1}}}))) << type;
    // TIFF 6.0 defines types 7 to 12, but this reader is expected to refuse the whole file for
    // them, even on a tag it has no use for.
    for (WORD type : {0, 7, 8, 9, 10, 11, 12, 13, 16})
        EXPECT_FALSE(Reads(OneImage(l, Filled(l, 7), {Entry{700, type, 1, {1}}}))) << type;
}

TEST(TiffDirectory, ValuesOutsideTheFileEndTheReading)
{
    const Layout l;
    // An ignored tag whose values lie past the end.
    EXPECT_FALSE(Reads(OneImage(l, Filled(l, 7), {Entry{700, 4, 3, {0x10000}, true}})));
}

TEST(TiffDirectory, BothByteOrdersReadTheSameTags)
{
    Layout l;
    l.width = 3;
    l.height = 2;
    const std::vector<BYTE> data = {1, 2, 3, 4, 5, 6};
    Dib little, big;
    ASSERT_TRUE(Read(OneImage(l, data, {}, false), little));
    ASSERT_TRUE(Read(OneImage(l, data, {}, true), big));
    EXPECT_TRUE(little.bits == big.bits);
    EXPECT_EQ(big.ScanLine(0)[2], 3);
    EXPECT_EQ(big.ScanLine(1)[0], 4);
    // LONG sizes and strip offsets in big-endian order.
    TiffBuilder b(true);
    const DWORD at = b.AddData(data);
    std::vector<Entry> entries = ImageEntries(l, at, 6);
    // Big-endian order shows up a mix-up of the two sizes that little-endian order hides. The LONG
    // 3 is stored as 00 00 00 03, whose first two bytes read as a SHORT give 0; in little-endian
    // order both readings give 3.
    Put(entries, TiffBuilder::Long(256, {3}));
    Put(entries, TiffBuilder::Long(257, {2}));
    b.AddDirectory(entries);
    Dib dib;
    ASSERT_TRUE(Read(b, dib));
    EXPECT_TRUE(dib.bits == little.bits);
}

struct RampCase {
    int bitsPerSample;
    int photometric;
    int compression;
    std::vector<BYTE> greys; // the first entries of the table
};

TEST(TiffDirectory, ImagesWithoutAColorMapGetAGreyRamp)
{
    // The ramp spreads 0 to 255 evenly over the table: with 4 bits the step is 255 / 15 = 17.
    // Photometric 0 turns it round, so entry 1 is 255 - 17 = 238. Photometric 3 without a map gets
    // the same ramp as 1.
    const RampCase cases[] = {
        {8, 1, 1, {0, 1, 2, 128, 255}},
        {8, 0, 1, {255, 254, 253, 127, 0}},
        {8, 3, 1, {0, 1, 2, 128, 255}},
        {4, 1, 1, {0, 17, 34, 255}},
        {4, 0, 1, {255, 238, 221, 0}},
        {1, 1, 1, {0, 255}},
        {1, 0, 1, {255, 0}},
    };
    for (const RampCase& c : cases) {
        Layout l;
        l.bitsPerSample = c.bitsPerSample;
        l.photometric = c.photometric;
        Dib dib;
        ASSERT_TRUE(Read(OneImage(l, Filled(l, 0)), dib)) << c.bitsPerSample << "/" << c.photometric;
        ASSERT_EQ(dib.colors.size(), size_t(1) << c.bitsPerSample);
        // Read the listed greys at evenly chosen indices: first, second,
        // third (or last), middle and last.
        const size_t n = dib.colors.size();
        // The indices pair up one to one with `greys` of the case, so both lists must have the
        // same length for a depth: 2, 4 or 5.
        std::vector<size_t> at = n == 2 ? std::vector<size_t>{0, 1}
                               : n == 16 ? std::vector<size_t>{0, 1, 2, 15}
                                         : std::vector<size_t>{0, 1, 2, 128, 255};
        for (size_t i = 0; i < at.size(); ++i) {
            const RGBQUAD q = dib.colors[at[i]];
            EXPECT_EQ(q.rgbRed, c.greys[i]) << c.bitsPerSample << "/" << c.photometric << " entry " << at[i];
            EXPECT_EQ(q.rgbGreen, q.rgbRed);
            EXPECT_EQ(q.rgbBlue, q.rgbRed);
        }
    }
}

TEST(TiffDirectory, PhotometricRgbWithoutAMapLeavesTheTableBlack)
{
    Layout l;
    l.photometric = 2;
    Dib dib;
    // A missing map is no reason to refuse the file here, but unlike photometric 0, 1 and 3 no
    // grey ramp is put in its place.
    ASSERT_TRUE(Read(OneImage(l, Filled(l, 9)), dib));
    for (const RGBQUAD& q : dib.colors)
        EXPECT_EQ(q, RGBQUAD{});
}

std::vector<DWORD> ColorMapValues(int n)
{
    // A ColorMap holds all reds, then all greens, then all blues, as 16-bit values. The colour
    // sits in the high byte; the low bytes 0x12 and 0x34 are there to show that they are dropped.
    // With n = 256, entry 5 is red 0x0512, green 0xFA34 and blue 0x0F00, read as 5, 250 and 15.
    std::vector<DWORD> v(size_t(3 * n));
    for (int i = 0; i < n; ++i) {
        v[size_t(i)] = DWORD((i % 256) << 8 | 0x12);
        v[size_t(n + i)] = DWORD((255 - i % 256) << 8 | 0x34);
        v[size_t(2 * n + i)] = DWORD(((i * 3) % 256) << 8);
    }
    return v;
}

TEST(TiffDirectory, ColorMapsLongerThanTheTableAreCut)
{
    // 333 entries a colour fill the first 256 table entries only; 400 a
    // colour put the greens and blues further along.
    for (int n : {256, 333, 400}) {
        Layout l;
        l.photometric = 3;
        Dib dib;
        ASSERT_TRUE(Read(OneImage(l, Filled(l, 3), {TiffBuilder::Of(320, 3, ColorMapValues(n))}), dib)) << n;
        ASSERT_EQ(dib.colors.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD q = dib.colors[size_t(i)];
            EXPECT_EQ(q.rgbRed, i) << n << " entry " << i;
            EXPECT_EQ(q.rgbGreen, 255 - i) << n << " entry " << i;
            EXPECT_EQ(q.rgbBlue, (i * 3) % 256) << n << " entry " << i;
        }
    }
}

TEST(TiffDirectory, ShortColorMapsFillTheirEntriesOnly)
{
    Layout l;
    l.bitsPerSample = 4;
    l.photometric = 3;
    Dib dib;
    ASSERT_TRUE(Read(OneImage(l, Filled(l, 0x12), {TiffBuilder::Of(320, 3, ColorMapValues(16))}), dib));
    ASSERT_EQ(dib.colors.size(), 16u);
    // The map has 3 x 16 = 48 values, and the last green is 255 - 15 = 240. Reading it right shows
    // that the greens were found at value 16.
    EXPECT_EQ(dib.colors[15].rgbGreen, 240);
}

TEST(TiffDirectory, DepthsWithoutABitmapAreRefused)
{
    const std::pair<int, int> refused[] = {{6, 1}, {1, 3}, {4, 3}, {6, 3}, {2, 1}, {16, 1}, {8, 2}, {8, 4}};
    for (auto [bits, samples] : refused) {
        Layout l;
        l.bitsPerSample = bits;
        l.samplesPerPixel = samples;
        l.photometric = samples == 3 ? 2 : 1;
        // Filled supplies every row in full and the photometric value suits the sample count,
        // which leaves the combination of depth and samples as the reason to refuse.
        EXPECT_FALSE(Reads(OneImage(l, Filled(l, 0x55)))) << bits << " x " << samples;
    }
    // The counterpart: three samples of 8 bits, built the same way, must be accepted.
    Layout rgb;
    rgb.samplesPerPixel = 3;
    rgb.photometric = 2;
    EXPECT_TRUE(Reads(OneImage(rgb, Filled(rgb, 0x55))));
}

TEST(TiffDirectory, PlanarConfigurationTwoIsRefusedForRgb)
{
    Layout l;
    l.samplesPerPixel = 3;
    l.photometric = 2;
    EXPECT_FALSE(Reads(OneImage(l, Filled(l, 1), {TiffBuilder::Short(284, {2})})));
    EXPECT_TRUE(Reads(OneImage(l, Filled(l, 1), {TiffBuilder::Short(284, {1})})));
    // With one sample per pixel, separate planes and interleaved samples are the same bytes, so
    // the value 2 does no harm.
    Layout grey;
    EXPECT_TRUE(Reads(OneImage(grey, Filled(grey, 1), {TiffBuilder::Short(284, {2})})));
}

TEST(TiffDirectory, PhotometricAboveThreeIsRefused)
{
    Layout l;
    l.photometric = 4;
    EXPECT_FALSE(Reads(OneImage(l, Filled(l, 1))));
}

TEST(TiffDirectory, RgbIsStoredBlueFirstUnlessAColorMapWasSeen)
{
    Layout l;
    l.width = 1;
    l.height = 1;
    l.samplesPerPixel = 3;
    l.photometric = 2;
    Dib dib;
    // A 24-bit Windows bitmap stores blue, green, red, so the file's 10, 20, 30 ends up as 30, 20,
    // 10.
    ASSERT_TRUE(Read(OneImage(l, {10, 20, 30}), dib));
    EXPECT_EQ(dib.bits[0], 30);
    EXPECT_EQ(dib.bits[2], 10);
    // The mere presence of tag 320 turns the swap off, although RGB pixels do not index the map.
    // The bytes keep the file's order and red, 10, comes first.
    ASSERT_TRUE(Read(OneImage(l, {10, 20, 30}, {TiffBuilder::Of(320, 3, ColorMapValues(256))}), dib));
    EXPECT_EQ(dib.bits[0], 10);
}

TEST(TiffDirectory, PredictorRules)
{
    Layout l;
    l.width = 3;
    l.height = 1;
    const std::vector<BYTE> data = {10, 5, 5};

    // Uncompressed data is used as stored, whatever the predictor.
    l.predictor = 2;
    Dib dib;
    // Had the predictor been undone, the row would read 10, 15, 20.
    ASSERT_TRUE(Read(OneImage(l, data), dib));
    EXPECT_EQ(dib.bits[1], 5);
    EXPECT_EQ(dib.bits[2], 5);

    l.predictor = 3;
    // An unknown predictor is refused even for uncompressed data, where a predictor of 2 is merely
    // ignored.
    EXPECT_FALSE(Reads(OneImage(l, data)));

    // Predictor 2 needs 8-bit samples.
    Layout four = l;
    four.bitsPerSample = 4;
    four.predictor = 2;
    EXPECT_FALSE(Reads(OneImage(four, {0x12, 0x30})));

    // Predictor 0 passes for uncompressed data, and the strip counts are
    // then not compared.
    l.predictor = 0;
    TiffBuilder b;
    const DWORD at = b.AddData(data);
    std::vector<Entry> entries = ImageEntries(l, at, 3);
    // The Layout would leave the tag out for 0, so the stored 0 is added by hand.
    Put(entries, TiffBuilder::Short(317, {0}));
    // Two offsets for an image of one strip: a mismatch that passes only because of the predictor
    // of 0.
    Put(entries, TiffBuilder::Long(273, {at, at}));
    b.AddDirectory(entries);
    EXPECT_TRUE(Reads(b));
    // With predictor 1 they are.
    TiffBuilder b1;
    const DWORD at1 = b1.AddData(data);
    // No Predictor tag is written this time, and a missing tag counts as 1, the default in TIFF.
    // The same two offsets now fail.
    entries = ImageEntries(l, at1, 3);
    Put(entries, TiffBuilder::Long(273, {at1, at1}));
    b1.AddDirectory(entries);
    EXPECT_FALSE(Reads(b1));
}

TEST(TiffDirectory, PredictorZeroFailsForCompressedData)
{
    Layout l;
    l.compression = 32773;
    l.predictor = 0;
    TiffBuilder b;
    // Each row is a PackBits literal: header 0x01 announces two bytes.
    const DWORD at = b.AddData({0x01, 1, 2, 0x01, 3, 4});
    std::vector<Entry> entries = ImageEntries(l, at, 6);
    Put(entries, TiffBuilder::Short(317, {0}));
    b.AddDirectory(entries);
    EXPECT_FALSE(Reads(b));
    Drop(entries, 317);
    TiffBuilder ok;
    // The entries still hold the offset from the first builder. They stay valid because the same
    // bytes are added first here too and land at the same place.
    ok.AddData({0x01, 1, 2, 0x01, 3, 4});
    ok.AddDirectory(entries);
    EXPECT_TRUE(Reads(ok));
}

TEST(TiffDirectory, PredictorTwoIsUndonePerPixel)
{
    // PackBits literal rows of differences.
    Layout grey;
    grey.width = 4;
    grey.height = 1;
    grey.compression = 32773;
    grey.predictor = 2;
    Dib dib;
    // Header 0x03 announces four literal bytes. The sums run 10, 11, 13, and 13 + 0xFD = 266,
    // which wraps to 10.
    ASSERT_TRUE(Read(OneImage(grey, {0x03, 10, 1, 2, 0xFD}), dib));
    EXPECT_EQ(std::vector<BYTE>(dib.bits.begin(), dib.bits.begin() + 4), (std::vector<BYTE>{10, 11, 13, 10}));

    Layout rgb = grey;
    rgb.width = 2;
    rgb.samplesPerPixel = 3;
    rgb.photometric = 2;
    // Each sample adds to the one three bytes earlier, its own colour in the pixel before: 10 + 1,
    // 20 + 2, 30 + 3.
    ASSERT_TRUE(Read(OneImage(rgb, {0x05, 10, 20, 30, 1, 2, 3}), dib));
    // Stored blue first: pixel 1 is (11, 22, 33).
    EXPECT_EQ(std::vector<BYTE>(dib.bits.begin(), dib.bits.begin() + 6), (std::vector<BYTE>{30, 20, 10, 33, 22, 11}));
}

TEST(TiffDirectory, RowsPerStrip)
{
    Layout l;
    l.height = 3;
    const std::vector<BYTE> data = Filled(l, 4);
    // Absent: one strip holds every row.
    TiffBuilder absent;
    DWORD at = absent.AddData(data);
    std::vector<Entry> entries = ImageEntries(l, at, DWORD(data.size()));
    Drop(entries, 278);
    absent.AddDirectory(entries);
    EXPECT_TRUE(Reads(absent));
    // Zero fails.
    TiffBuilder zero;
    at = zero.AddData(data);
    entries = ImageEntries(l, at, DWORD(data.size()));
    Put(entries, TiffBuilder::Short(278, {0}));
    zero.AddDirectory(entries);
    EXPECT_FALSE(Reads(zero));
    // "Every row" written as the largest LONG.
    TiffBuilder all;
    at = all.AddData(data);
    entries = ImageEntries(l, at, DWORD(data.size()));
    // Rounding up the strip count in 32 bits would wrap here: 3 + 0xFFFFFFFF - 1 is 1, and
    // dividing gives no strips instead of one.
    Put(entries, TiffBuilder::Long(278, {0xFFFFFFFF}));
    all.AddDirectory(entries);
    EXPECT_TRUE(Reads(all));
}

TEST(TiffDirectory, StripTablesMustMatchTheStrips)
{
    Layout l;
    l.height = 4;
    l.compression = 32773;
    TiffBuilder b;
    // Header 0xFF repeats the next byte 257 - 255 = 2 times, one full row. Each strip thus holds
    // two rows in 4 bytes, and the four rows carry 1, 2, 3 and 4.
    const DWORD s0 = b.AddData({0xFF, 1, 0xFF, 2});
    const DWORD s1 = b.AddData({0xFF, 3, 0xFF, 4});
    std::vector<Entry> entries = ImageEntries(l, s0, 4);
    Put(entries, TiffBuilder::Short(278, {2}));
    Put(entries, TiffBuilder::Long(273, {s0, s1}));
    Put(entries, TiffBuilder::Long(279, {4, 4}));
    // Copied before any directory is added, so s0 and s1 hold in every copy and each variant gets
    // a directory of its own.
    TiffBuilder good = b;
    good.AddDirectory(entries);
    Dib dib;
    ASSERT_TRUE(Read(good, dib));
    EXPECT_EQ(dib.ScanLine(0)[0], 1);
    EXPECT_EQ(dib.ScanLine(3)[1], 4);

    // Tells whether the file still reads once the given entry has replaced the good one. It works
    // on copies, so the calls do not affect each other.
    auto without = [&](Entry e) {
        TiffBuilder t = b;
        std::vector<Entry> changed = entries;
        Put(changed, std::move(e));
        t.AddDirectory(changed);
        return Reads(t);
    };
    EXPECT_FALSE(without(TiffBuilder::Long(273, {s0})));
    EXPECT_FALSE(without(TiffBuilder::Long(279, {4, 4, 4})));
    EXPECT_FALSE(without(TiffBuilder::Long(279, {4, 400})));        // past the end of the file
    EXPECT_FALSE(without(TiffBuilder::Long(273, {s0, 0xFFFFFFF0}))); // likewise
    TiffBuilder noCounts = b;
    std::vector<Entry> changed = entries;
    // Without tag 279 nothing states how long a compressed strip is.
    Drop(changed, 279);
    noCounts.AddDirectory(changed);
    EXPECT_FALSE(Reads(noCounts));
}

TEST(TiffDirectory, RequiredTagsAndLimits)
{
    Layout l;
    const std::vector<BYTE> data = Filled(l, 1);
    // Width, height and strip offsets have no usable default, so leaving out any one of them must
    // fail.
    for (WORD tag : {256, 257, 273}) {
        TiffBuilder b;
        const DWORD at = b.AddData(data);
        std::vector<Entry> entries = ImageEntries(l, at, DWORD(data.size()));
        Drop(entries, tag);
        b.AddDirectory(entries);
        EXPECT_FALSE(Reads(b)) << tag;
    }
    // A width of 70000 does not fit a SHORT and is therefore written as a LONG. Compressions 3, 7
    // and 8 are valid TIFF schemes that this reader does not take.
    for (const Entry& e : {TiffBuilder::Short(256, {0}), TiffBuilder::Short(257, {0}),
                           TiffBuilder::Long(256, {70000}), TiffBuilder::Short(259, {7}),
                           TiffBuilder::Short(259, {3}), TiffBuilder::Short(259, {8})}) {
        TiffBuilder b;
        const DWORD at = b.AddData(data);
        std::vector<Entry> entries = ImageEntries(l, at, DWORD(data.size()));
        Put(entries, e);
        b.AddDirectory(entries);
        EXPECT_FALSE(Reads(b)) << e.tag << " = " << e.values[0];
    }
}

TEST(TiffDirectory, SizesAreCheckedBeforeAnythingIsAllocated)
{
    // Uncompressed rows past the end of the file: the data follows the
    // directory and is one byte short.
    Layout l;
    l.width = 100;
    l.height = 100;
    for (size_t size : {9999, 10000}) {
        TiffBuilder b;
        // The offset is worked out ahead because the directory comes first: 8 header bytes, 2 for
        // the entry count, 9 entries of 12 and 4 for the next offset make 122. It depends on
        // ImageEntries giving exactly nine entries; the assertion below catches a change.
        const std::vector<Entry> entries = ImageEntries(l, 8 + 2 + 12 * 9 + 4, 10000);
        b.AddDirectory(entries);
        ASSERT_EQ(b.AddData(std::vector<BYTE>(size, 1)), 8 + 2 + 12 * 9 + 4u);
        EXPECT_EQ(Reads(b), size == 10000) << size;
    }

    // A row of more than 65535 bytes.
    Layout wide;
    // 30000 pixels of 3 bytes make a row of 90000 bytes, while the width alone would still fit 16
    // bits. The data is complete, so only the row size is at fault.
    wide.width = 30000;
    wide.height = 1;
    wide.samplesPerPixel = 3;
    wide.photometric = 2;
    EXPECT_FALSE(Reads(OneImage(wide, Filled(wide, 1))));

    // A few bytes of compressed data cannot hold 65535 x 65535 pixels.
    for (int compression : {2, 5, 32773}) {
        // At 8 bits this image needs about 4.29 billion bytes. PackBits yields at most 128 bytes
        // from two, so 64 bytes could never give more than 4096.
        Layout huge;
        huge.width = 65535;
        huge.height = 65535;
        huge.bitsPerSample = compression == 2 ? 1 : 8;
        huge.compression = compression;
        EXPECT_FALSE(Reads(OneImage(huge, std::vector<BYTE>(64, 0x80)))) << compression;
    }
}

TEST(TiffDirectory, PackBitsRunsAreCutAtTheRowEnd)
{
    Layout l;
    l.width = 4;
    l.height = 3;
    l.compression = 32773;
    // Row 0: a no-op header, then 7 x 9 cut to 4. Row 1: 1 2 3 4.
    // Row 2: a literal of 6 cut to 4 (its last two bytes skipped).
    const std::vector<BYTE> data = {0x80, 0xFA, 9, 0x03, 1, 2, 3, 4, 0x05, 5, 6, 7, 8, 0xEE, 0xEE};
    Dib dib;
    ASSERT_TRUE(Read(OneImage(l, data), dib));
    EXPECT_EQ(std::vector<BYTE>(dib.ScanLine(0), dib.ScanLine(0) + 4), (std::vector<BYTE>{9, 9, 9, 9}));
    EXPECT_EQ(std::vector<BYTE>(dib.ScanLine(1), dib.ScanLine(1) + 4), (std::vector<BYTE>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<BYTE>(dib.ScanLine(2), dib.ScanLine(2) + 4), (std::vector<BYTE>{5, 6, 7, 8}));
    // Data that ends before the last row is full.
    EXPECT_FALSE(Reads(OneImage(l, {0xFA, 9, 0x03, 1, 2, 3, 4, 0x05, 5, 6})));
}

// A 2 x 2 grey image of one value, as a directory of `b`.
DWORD AddGreyDirectory(TiffBuilder& b, BYTE value)
{
    const Layout l;
    const DWORD at = b.AddData(Filled(l, value));
    // The offset returned is what Link takes. The first directory added to a builder is also where
    // the chain starts, so the order of calls matters.
    return b.AddDirectory(ImageEntries(l, at, 4));
}

DWORD AddBrokenDirectory(TiffBuilder& b)
{
    // Height and strip offsets are missing, both of which are required, so the directory can be
    // read but gives no image.
    return b.AddDirectory({TiffBuilder::Short(256, {2})});
}

TEST(TiffDirectory, TheLastCompleteDirectoryWins)
{
    TiffBuilder b;
    const DWORD a = AddGreyDirectory(b, 10);
    const DWORD c = AddGreyDirectory(b, 20);
    const DWORD d = AddBrokenDirectory(b);
    // Link patches directories already in the file, so all of them must be added before the chain
    // is joined.
    b.Link(a, c);
    b.Link(c, d);
    Dib dib;
    ASSERT_TRUE(Read(b, dib));
    EXPECT_EQ(dib.bits[0], 20);

    // A directory whose data fails part-way leaves the earlier result.
    TiffBuilder p;
    const DWORD first = AddGreyDirectory(p, 30);
    Layout l;
    l.compression = 32773;
    // Header 0xFD repeats the 1 four times, but a run is cut at the row end, so the second row
    // finds no data. The failure comes during decoding, after the directory itself was accepted.
    const DWORD data = p.AddData({0xFD, 1}); // one row only
    const DWORD second = p.AddDirectory(ImageEntries(l, data, 2));
    p.Link(first, second);
    ASSERT_TRUE(Read(p, dib));
    EXPECT_EQ(dib.bits[0], 30);
}

TEST(TiffDirectory, LoopingChainsEnd)
{
    {   // A directory that names itself.
        TiffBuilder b;
        const DWORD a = AddGreyDirectory(b, 10);
        // A reader that does not notice repeated directories would never return here, so a
        // regression shows up as a hang rather than a failed check.
        b.Link(a, a);
        Dib dib;
        ASSERT_TRUE(Read(b, dib));
        EXPECT_EQ(dib.bits[0], 10);
    }
    {   // A -> B -> A: B is the last one read.
        TiffBuilder b;
        const DWORD a = AddGreyDirectory(b, 10);
        const DWORD c = AddGreyDirectory(b, 20);
        b.Link(a, c);
        b.Link(c, a);
        Dib dib;
        ASSERT_TRUE(Read(b, dib));
        EXPECT_EQ(dib.bits[0], 20);
    }
    {   // A -> B -> B with B unusable.
        TiffBuilder b;
        const DWORD a = AddGreyDirectory(b, 10);
        const DWORD c = AddBrokenDirectory(b);
        b.Link(a, c);
        // The loop lies in an unusable directory this time: the chain must still end, and the
        // image found before it must survive.
        b.Link(c, c);
        Dib dib;
        ASSERT_TRUE(Read(b, dib));
        EXPECT_EQ(dib.bits[0], 10);
    }
    {   // Nothing usable in the loop.
        TiffBuilder b;
        const DWORD a = AddBrokenDirectory(b);
        const DWORD c = AddBrokenDirectory(b);
        b.Link(a, c);
        b.Link(c, a);
        // Ending the loop is not success in itself: with no image found, the read has to report
        // failure.
        EXPECT_FALSE(Reads(b));
    }
}

TEST(TiffDirectory, BitmapHeaderFieldsBeyondTheSizeAreZero)
{
    Layout l;
    Dib dib;
    ASSERT_TRUE(Read(OneImage(l, Filled(l, 1)), dib));
    // Zero is valid in these fields: an uncompressed bitmap may leave its image size at 0, and
    // biClrUsed 0 means the full table for the depth, 256 entries at 8 bits.
    EXPECT_EQ(dib.header.biSizeImage, 0u);
    EXPECT_EQ(dib.header.biClrUsed, 0u);
    EXPECT_EQ(dib.header.biClrImportant, 0u);
    EXPECT_EQ(dib.header.biXPelsPerMeter, 0);
}

} // namespace
