/*
 * Reads TIFF fixtures through ReadTIFFBitmap and compares the bitmap with pixel formulas, so the
 * expected picture is computed here instead of loaded from a second file. The parameterized suite
 * pairs a fixture with its size, bit depth and formula; fixtures that differ in byte order or
 * compression share one formula. The single tests look at what that comparison can hide: the
 * stored order of rows and channels, the colour table, and failure on missing, foreign or cut
 * input.
 */
#include "exchange/TiffReader.h"
#include "platform/Resources.h"

#include "TiffBuilder.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The pixel patterns the fixtures were made from (tests/fixtures/tiff/make.py).
QRgb Grey(int v) { return qRgb(v, v, v); }
QRgb Grey8(int x, int y) { return Grey((x * 11 + y * 29 + 7) % 256); }
// Multiplying by 17 spreads the 16 levels of a 4-bit sample over 0 to 255: level 1 becomes 17,
// level 15 becomes 255.
QRgb Grey4(int x, int y) { return Grey(17 * ((x + 2 * y) % 16)); }
QRgb Bilevel(int x, int y) { return (x * 3 + y * 5) % 7 < 4 ? Grey(255) : Grey(0); }
QRgb PaletteEntry(int i) { return qRgb(i, 255 - i, (i * 7) % 256); }
QRgb Palette(int x, int y) { return PaletteEntry((x + 3 * y) % 200); }
QRgb Rgb(int x, int y) { return qRgb((x * 13) % 256, (y * 19) % 256, (x * y * 3 + 50) % 256); }
// One black run a row, with white around it. Over rows 0 to 63 the white length modulo 64 takes
// each value from 0 to 63 and its multiple of 64 runs from 0 to 2560, which exercises the
// terminating and make-up codes of modified Huffman; black does the same in another order. Row 0
// has 0 white then 1343 black pixels, row 40 has 2600 then 1239.
QRgb MhRuns(int x, int y)
{
    const int white = 64 * (y % 41) + y;
    const int black = 64 * ((y + 20) % 41) + 63 - y;
    return x >= white && x < white + black ? Grey(0) : Grey(255);
}

std::string Fixture(const char* name)
{
    return FixturePath(QStringLiteral("tiff/") + QString::fromUtf8(name)).toStdString();
}

std::vector<BYTE> FixtureBytes(const char* name)
{
    QFile f(QString::fromStdString(Fixture(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QByteArray a = f.readAll();
    return {a.begin(), a.end()};
}

struct FixtureCase {
    const char* file;
    int width;
    int height;
    int bitCount;
    QRgb (*pixel)(int, int);
};

// GoogleTest finds this overload by argument type, so it must stay in the namespace of
// FixtureCase; a case is then shown by file name.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class TiffFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(TiffFixtures, GivesThePixelsTheToolWasGiven)
{
    const FixtureCase& c = GetParam();
    Dib dib;
    int width = -1, height = -1;
    ASSERT_TRUE(ReadTIFFBitmap(Fixture(c.file), dib, width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(dib.header.biSize, 40u);
    EXPECT_EQ(dib.header.biWidth, c.width);
    EXPECT_EQ(dib.header.biHeight, c.height); // positive: bottom-up rows
    EXPECT_EQ(dib.header.biPlanes, 1);
    EXPECT_EQ(dib.header.biBitCount, c.bitCount);
    EXPECT_EQ(dib.header.biCompression, BI_RGB);
    // Up to 8 bits the table is full whatever the picture uses, 16 colours for a 4-bit image;
    // 24-bit images have none.
    EXPECT_EQ(dib.colors.size(), c.bitCount <= 8 ? size_t(1) << c.bitCount : 0u);
    ASSERT_EQ(std::int64_t(dib.bits.size()), dib.Stride() * c.height);

    const QImage image = dib.ToImage();
    ASSERT_FALSE(image.isNull());
    int wrong = 0;
    // The && lets the count rise only on a mismatch, and only the first five are reported singly,
    // so a wholly wrong image does not flood the log.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (image.pixel(x, y) != c.pixel(x, y) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << image.pixel(x, y) << " not "
                              << c.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, TiffFixtures, ::testing::Values(
    FixtureCase{"grey8_ii_none.tif", 23, 17, 8, Grey8},
    FixtureCase{"grey8_mm_none.tif", 23, 17, 8, Grey8},
    FixtureCase{"grey8_ii_packbits.tif", 23, 17, 8, Grey8},
    FixtureCase{"grey8_mm_lzw.tif", 23, 17, 8, Grey8},
    FixtureCase{"grey8_ii_lzw_pred.tif", 23, 17, 8, Grey8},
    FixtureCase{"grey4_ii_none.tif", 21, 9, 4, Grey4},
    FixtureCase{"grey4_mm_packbits.tif", 21, 9, 4, Grey4},
    FixtureCase{"grey4_ii_lzw.tif", 21, 9, 4, Grey4},
    FixtureCase{"bilevel_ii_none.tif", 37, 11, 1, Bilevel},
    FixtureCase{"bilevel_mm_lzw.tif", 37, 11, 1, Bilevel},
    FixtureCase{"bilevel_ii_packbits.tif", 37, 11, 1, Bilevel},
    FixtureCase{"bilevel_ii_mh.tif", 37, 11, 1, Bilevel},
    FixtureCase{"bilevel_mm_mh.tif", 37, 11, 1, Bilevel},
    FixtureCase{"bilevel_ii_none_miniswhite.tif", 37, 11, 1, Bilevel},
    FixtureCase{"bilevel_ii_mh_miniswhite.tif", 37, 11, 1, Bilevel},
    FixtureCase{"mh_runs.tif", 5400, 64, 1, MhRuns},
    FixtureCase{"palette_ii_lzw.tif", 19, 13, 8, Palette},
    FixtureCase{"palette_mm_none.tif", 19, 13, 8, Palette},
    FixtureCase{"rgb_ii_none.tif", 19, 13, 24, Rgb},
    FixtureCase{"rgb_ii_lzw.tif", 19, 13, 24, Rgb},
    FixtureCase{"rgb_mm_lzw_pred.tif", 19, 13, 24, Rgb},
    FixtureCase{"rgb_ii_packbits.tif", 19, 13, 24, Rgb},
    FixtureCase{"rgb_mm_packbits.tif", 19, 13, 24, Rgb},
    FixtureCase{"two_dirs.tif", 19, 13, 24, Rgb},               // the last directory
    FixtureCase{"second_dir_usable.tif", 23, 17, 8, Grey8}));  // 16-bit first one skipped

TEST(TiffReader, LittleAndBigEndianFilesGiveTheSameBitmap)
{
    const char* pairs[][2] = {
        {"grey8_ii_none.tif", "grey8_mm_lzw.tif"},
        {"rgb_ii_lzw.tif", "rgb_mm_lzw_pred.tif"},
        {"palette_ii_lzw.tif", "palette_mm_none.tif"},
        {"bilevel_ii_mh.tif", "bilevel_mm_mh.tif"},
    };
    for (const auto& pair : pairs) {
        Dib a, b;
        int w, h;
        ASSERT_TRUE(ReadTIFFBitmap(Fixture(pair[0]), a, w, h)) << pair[0];
        ASSERT_TRUE(ReadTIFFBitmap(Fixture(pair[1]), b, w, h)) << pair[1];
        // Whole buffers are compared, so bytes that belong to no pixel must agree too.
        EXPECT_TRUE(a.bits == b.bits) << pair[0] << " / " << pair[1];
        EXPECT_TRUE(a.colors == b.colors) << pair[0] << " / " << pair[1];
    }
}

TEST(TiffReader, RgbRowsAreStoredBlueFirstAndBottomUp)
{
    Dib dib;
    int w, h;
    ASSERT_TRUE(ReadTIFFBitmap(Fixture("rgb_ii_none.tif"), dib, w, h));
    // The first stored row is the bottom of the picture.
    const BYTE* stored = dib.bits.data();
    const QRgb bottomLeft = Rgb(0, h - 1);
    EXPECT_EQ(stored[0], qBlue(bottomLeft));
    EXPECT_EQ(stored[1], qGreen(bottomLeft));
    EXPECT_EQ(stored[2], qRed(bottomLeft));
    // Three bytes a pixel, so this is pixel 5 of the picture's top row; ScanLine counts from the
    // top although that row is stored last.
    const BYTE* top = dib.ScanLine(0) + 3 * 5;
    EXPECT_EQ(top[0], qBlue(Rgb(5, 0)));
    EXPECT_EQ(top[2], qRed(Rgb(5, 0)));
}

TEST(TiffReader, ColorMapTakesTheHighBytes)
{
    Dib dib;
    int w, h;
    ASSERT_TRUE(ReadTIFFBitmap(Fixture("palette_ii_lzw.tif"), dib, w, h));
    ASSERT_EQ(dib.colors.size(), 256u);
    // Palette pixels use indices below 200 only, so the upper entries are checked nowhere but
    // here. Entry 10 is red 10, green 245, blue 70.
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD c = dib.colors[size_t(i)];
        EXPECT_EQ(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue), PaletteEntry(i)) << i;
    }
}

TEST(TiffReader, MissingOrForeignFilesFail)
{
    // A filled bitmap goes in, so the first failure has an old picture to clear.
    Dib dib = Dib::Create(2, 2, 8);
    int w, h;
    EXPECT_FALSE(ReadTIFFBitmap(Fixture("no_such_file.tif"), dib, w, h));
    EXPECT_TRUE(dib.bits.empty());
    EXPECT_FALSE(ReadTIFFBitmap(Fixture("make.py"), dib, w, h));
    // Mixes the two valid order marks, II and MM; the 42 and the offset 8 after it are well formed
    // in little-endian.
    const std::vector<BYTE> wrongOrder = {'I', 'M', 42, 0, 8, 0, 0, 0};
    EXPECT_FALSE(ReadTIFFBitmap(wrongOrder, dib, w, h));
    EXPECT_FALSE(ReadTIFFBitmap(std::vector<BYTE>{}, dib, w, h));
}

TEST(TiffReader, TruncatedFilesFailWithoutCrashing)
{
    for (const char* name : {"grey8_mm_lzw.tif", "rgb_ii_packbits.tif", "bilevel_ii_mh.tif", "grey4_ii_none.tif",
                             "palette_ii_lzw.tif", "rgb_ii_none.tif"}) {
        const std::vector<BYTE> whole = FixtureBytes(name);
        Dib dib;
        int w, h;
        ASSERT_TRUE(ReadTIFFBitmap(whole, dib, w, h)) << name;
        // Each proper prefix must fail, from no bytes to all but the last. That needs fixtures
        // whose final byte the reader uses: one with spare bytes at its end would still read when
        // cut, and fail here.
        for (size_t size = 0; size < whole.size(); ++size) {
            const std::vector<BYTE> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            EXPECT_FALSE(ReadTIFFBitmap(cut, dib, w, h)) << name << " cut to " << size;
        }
    }
}

TEST(TiffReader, MessageTextIsInTheStringTables)
{
    EXPECT_EQ(IDS_TIFF_NOT_COMPATIBLE, 1029u);
    const QString* english = BuiltInStringTable(UiLanguage::English).Find(IDS_TIFF_NOT_COMPATIBLE);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(*english, QStringLiteral("This particular TIFF file is not compatible with Solvane."));
    // The translation need only mention TIFF and differ from the English, so its wording may
    // change; the English text and the number are fixed.
    const QString* japanese = BuiltInStringTable(UiLanguage::Japanese).Find(IDS_TIFF_NOT_COMPATIBLE);
    ASSERT_NE(japanese, nullptr);
    EXPECT_TRUE(japanese->contains(QStringLiteral("TIFF")));
    EXPECT_NE(*japanese, *english);
}

} // namespace
