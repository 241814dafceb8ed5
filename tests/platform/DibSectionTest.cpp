/*
 * Checks how device-independent bitmaps are read from and written to archives, kept in a handle
 * table, copied, hashed and compared. A BlockLayout describes a block; HeaderBytes and BlockBytes
 * turn it into raw bytes without using the writer under test, and Load, LoadError and Store run
 * the reader or writer over an archive in memory. Sound blocks must come back byte for byte,
 * malformed ones must fail with a given cause and leave the target as it was. The later tests
 * build bitmaps directly and compare GetBitmapPixels, HashBitmapPixels and CompareBitmapPixels
 * across depths and row orders. The fixture counts the table's bitmaps around each test, so a test
 * has to delete the handles it gets.
 */
#include "platform/DibSection.h"

#include "platform/Archive.h"
#include "platform/BitmapTable.h"
#include "platform/File.h"

#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

// ---- building blocks by hand

struct BlockLayout {
    const char* name;
    // Width, height and bit count go into the header unchecked, so a layout can describe an
    // impossible bitmap; a negative height means top-down rows.
    LONG width;
    LONG height;
    WORD bitCount;
    DWORD compression = BI_RGB;
    DWORD sizeImage = 0;       // 0: exactly the rows
    // Goes into biClrUsed only. The entries really written are counted by colorsStored, so the two
    // can disagree on purpose.
    DWORD clrUsed = 0;
    DWORD storedSize = 0;      // biSize as stored; 0: 40, or 52 for BI_BITFIELDS
    bool masks = false;        // 12 mask bytes follow the header
    DWORD colorsStored = 0;    // colour entries following the rows
};

// Appends the low byte first whatever the host's byte order: 0xFEEDBEEF becomes EF BE ED FE.
void PutDword(QByteArray& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Bytes the rows need, padding included: 3 x 3 at 24 bits has 9 bytes a row, padded to 12, so 36.
// The height is widened to 64 bits before its sign is turned, because the smallest LONG has no
// positive counterpart in 32 bits.
DWORD RowsSize(LONG width, LONG height, WORD bitCount)
{
    return DWORD(Dib::StrideFor(width, bitCount) * (height < 0 ? -std::int64_t(height) : height));
}

QByteArray HeaderBytes(const BlockLayout& s)
{
    BITMAPINFOHEADER h;
    // A bit-field header counts its three masks in its size, 40 + 12 = 52. A layout that sets
    // storedSize overrides this, which is how a bit-field block claiming no masks is made.
    h.biSize = s.storedSize ? s.storedSize : (s.compression == BI_BITFIELDS ? 52 : 40);
    h.biWidth = s.width;
    h.biHeight = s.height;
    h.biBitCount = s.bitCount;
    h.biCompression = s.compression;
    // A sizeImage of 0 is replaced by the computed size here, so a block that really stores 0 has
    // to be patched afterwards, as UnsoundHeadersAreRefused does.
    h.biSizeImage = s.sizeImage ? s.sizeImage : RowsSize(s.width, s.height, s.bitCount);
    // These fields and biClrImportant are not zero, so the byte comparison after a round trip
    // would show one that got lost.
    h.biXPelsPerMeter = 2835;
    h.biYPelsPerMeter = 2835;
    h.biClrUsed = s.clrUsed;
    h.biClrImportant = 3;
    return QByteArray(reinterpret_cast<const char*>(&h), sizeof h);
}

// The whole block: header, masks, rows (every byte different) and colours.
QByteArray BlockBytes(const BlockLayout& s)
{
    QByteArray out = HeaderBytes(s);
    if (s.masks) {
        // 5-6-5 masks for 16 bits, one byte per channel otherwise, in the order red, green, blue.
        if (s.bitCount == 16) {
            PutDword(out, 0xF800);
            PutDword(out, 0x07E0);
            PutDword(out, 0x001F);
        } else {
            PutDword(out, 0x00FF0000);
            PutDword(out, 0x0000FF00);
            PutDword(out, 0x000000FF);
        }
    }
    // Follows the stored size, not the computed one, so a layout with slack gets its extra bytes
    // too: 40 for a 3 x 2 bitmap at 8 bits that needs only 8.
    const DWORD size = s.sizeImage ? s.sizeImage : RowsSize(s.width, s.height, s.bitCount);
    // 37 is odd, so the values 11, 48, 85 and so on repeat only after 256 bytes; a shifted or
    // swapped row shows in the comparison.
    for (DWORD i = 0; i < size; ++i)
        out.append(char((i * 37 + 11) & 0xFF));
    // Entry 0 is stored as 03 02 01 00. In a table of 256 the last two entries overflow into the
    // fourth byte (the last is 0x01020300), so that byte has to survive the round trip as well.
    for (DWORD i = 0; i < s.colorsStored; ++i)
        PutDword(out, 0x00010203 * (i + 1));
    return out;
}

// Returns the bytes that write puts into the archive. The archive is closed before Detach so that
// what it still buffers reaches the file. An exception from write passes through to the caller,
// and no bytes are returned.
template <class F>
QByteArray Store(F&& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return file.Detach();
}

// Runs read over an archive holding the bytes. The buffer size asked for, 32, is less than the
// 40-byte header, so even a small block does not fit into one buffer.
template <class F>
void Load(const QByteArray& bytes, F&& read)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load, 32);
    read(ar);
    ar.Close();
}

// Turns a failed read into its cause, and a read that succeeds into none, so a test expecting a
// cause also fails when a bad block is accepted. Exceptions of other types are not caught.
template <class F>
CArchiveException::Cause LoadError(const QByteArray& bytes, F&& read)
{
    try {
        Load(bytes, read);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

// Compares stored content rather than looks: two bitmaps showing the same picture differ here if
// their row order, depth, row padding or biClrUsed differs.
bool SameDib(const Dib& a, const Dib& b)
{
    return std::memcmp(&a.header, &b.header, sizeof(BITMAPINFOHEADER)) == 0 && a.masks == b.masks &&
           a.colors == b.colors && a.bits == b.bits;
}

// Compares the number of bitmaps in the table before and after each test. This catches handles a
// test did not delete as well as entries left behind by a read that failed.
class DibSectionTest : public ::testing::Test {
protected:
    void SetUp() override { m_baseline = BitmapTable::Count(); }
    void TearDown() override { EXPECT_EQ(BitmapTable::Count(), m_baseline) << "bitmaps leaked"; }
    std::size_t m_baseline = 0;
};

// ---- round trips

TEST_F(DibSectionTest, BlocksRoundTripByteForByte)
{
    // Fields left out take their defaults. The layout with biClrUsed 7 at 24 bits stores no
    // colours: the reader must not take the bytes after its rows for a table.
    const BlockLayout layouts[] = {
        {"1 bit, two colours", 8, 2, 1, BI_RGB, 0, 2, 0, false, 2},
        {"1 bit, odd width", 13, 3, 1, BI_RGB, 0, 2, 0, false, 2},
        {"4 bits, 16 colours", 5, 3, 4, BI_RGB, 0, 16, 0, false, 16},
        {"4 bits, 5 colours", 7, 2, 4, BI_RGB, 0, 5, 0, false, 5},
        {"8 bits, 256 colours", 3, 2, 8, BI_RGB, 0, 256, 0, false, 256},
        {"8 bits, 16 colours, top-down", 3, -4, 8, BI_RGB, 0, 16, 0, false, 16},
        {"8 bits, rows with slack", 3, 2, 8, BI_RGB, 40, 4, 0, false, 4},
        {"16 bits", 3, 3, 16},
        {"24 bits", 3, 3, 24},
        {"24 bits, biClrUsed carries no table", 2, 2, 24, BI_RGB, 0, 7},
        {"24 bits, top-down", 5, -2, 24},
        {"32 bits", 2, 2, 32},
        {"16-bit bit fields", 3, 2, 16, BI_BITFIELDS, 0, 0, 0, true},
        {"32-bit bit fields", 2, 3, 32, BI_BITFIELDS, 0, 0, 0, true},
    };
    for (const BlockLayout& s : layouts) {
        SCOPED_TRACE(s.name);
        const QByteArray block = BlockBytes(s);
        // The marker after the block shows that the reader stops exactly at its end: a byte too
        // many or too few would change the value read next.
        QByteArray withMarker = block;
        PutDword(withMarker, 0xFEEDBEEF);

        Dib dib;
        DWORD marker = 0;
        Load(withMarker, [&](CArchive& ar) {
            ReadDibSection(ar, dib);
            ar >> marker;
        });
        EXPECT_EQ(marker, 0xFEEDBEEFu);
        // In memory the header is 40 bytes for bit fields too, with the masks held apart. The
        // writer has to put 52 back for the bytes to match the block below.
        EXPECT_EQ(dib.header.biSize, 40u);
        // Slack after the rows is kept with them, otherwise the layout with 40 bytes could not be
        // written back unchanged.
        EXPECT_EQ(dib.bits.size(), dib.header.biSizeImage);
        EXPECT_EQ(Store([&](CArchive& ar) { WriteDibSection(ar, dib); }), block);

        // The same through a handle of the table.
        DibHandle handle = kNoDib;
        Load(block, [&](CArchive& ar) { ReadDibSection(ar, handle); });
        // An assertion, not an expectation, because the next lines use the bitmap found.
        ASSERT_NE(BitmapTable::Find(handle), nullptr);
        EXPECT_TRUE(SameDib(*BitmapTable::Find(handle), dib));
        EXPECT_EQ(Store([&](CArchive& ar) { WriteDibSection(ar, handle); }), block);
        EXPECT_TRUE(BitmapTable::Delete(handle));
    }
}

TEST_F(DibSectionTest, ReadBlocksDecodeTheirPixels)
{
    // 1 bit: rows bottom-up, leftmost pixel in the high bit, table {black, white}.
    QByteArray block = HeaderBytes({"", 2, 2, 1, BI_RGB, 0, 2});
    PutDword(block, 0x00000080);   // bottom row: white, black
    PutDword(block, 0x00000040);   // top row: black, white
    PutDword(block, 0x00000000);
    PutDword(block, 0x00FFFFFF);
    Dib dib;
    Load(block, [&](CArchive& ar) { ReadDibSection(ar, dib); });
    const QImage image = dib.ToImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));

    // 16-bit 5-6-5 bit fields: pure green.
    QByteArray fields = HeaderBytes({"", 1, 1, 16, BI_BITFIELDS, 0, 0});
    PutDword(fields, 0xF800);
    PutDword(fields, 0x07E0);
    PutDword(fields, 0x001F);
    // The pixel lies in the low two bytes, the rest is row padding. All six green bits are set,
    // and 63 must widen to 255; a plain shift would give 252.
    PutDword(fields, 0x000007E0);
    Load(fields, [&](CArchive& ar) { ReadDibSection(ar, dib); });
    EXPECT_EQ(dib.masks, (std::array<DWORD, 3>{0xF800, 0x07E0, 0x001F}));
    EXPECT_EQ(dib.ToImage().pixel(0, 0), qRgb(0, 255, 0));
}

// A palette bitmap stored without colours (biClrUsed 0) is read with its
// whole table and written with it, biClrUsed set, so its colours survive a
// save.
TEST_F(DibSectionTest, PaletteBitmapWithoutClrUsedKeepsItsWholeTable)
{
    for (WORD bpp : {WORD(1), WORD(4), WORD(8)}) {
        SCOPED_TRACE(bpp);
        // 2, 16 or 256 entries.
        const DWORD full = DWORD(1) << bpp;
        const BlockLayout stored{"", 9, 3, bpp, BI_RGB, 0, 0};
        Dib dib;
        // The block ends after its rows, so the table of full size cannot come from the archive: a
        // reader that tried to fetch it would run out of data.
        Load(BlockBytes(stored), [&](CArchive& ar) { ReadDibSection(ar, dib); });
        EXPECT_EQ(dib.colors.size(), full);

        BlockLayout mended = stored;
        mended.clrUsed = full;
        // The expected bytes differ from the stored ones in biClrUsed and in the table at the end.
        // BlockBytes adds no colours here since colorsStored is still 0.
        QByteArray expected = BlockBytes(mended);
        expected.append(QByteArray(int(full * 4), '\0'));   // the black table it was read with
        const QByteArray written = Store([&](CArchive& ar) { WriteDibSection(ar, dib); });
        EXPECT_EQ(written, expected);

        // A bitmap made here with biClrUsed 0 and real colours.
        Dib made = Dib::Create(4, 2, bpp);
        // With 0 in the header, the writer has to take the number of colours from the depth, or
        // the table set below would be lost.
        made.header.biClrUsed = 0;
        for (DWORD i = 0; i < full; ++i)
            made.colors[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
        // Gives the pixels indices other than 0 (10 and 5 at 4 bits, 165 at 8), so the images
        // compared below depend on the later table entries.
        made.bits[0] = 0xA5;
        Dib back;
        Load(Store([&](CArchive& ar) { WriteDibSection(ar, made); }), [&](CArchive& ar) { ReadDibSection(ar, back); });
        EXPECT_EQ(back.header.biClrUsed, full);
        EXPECT_EQ(back.colors, made.colors);
        EXPECT_EQ(back.ToImage(), made.ToImage());
    }
}

// ---- malformed blocks

TEST_F(DibSectionTest, UnsoundHeadersAreRefused)
{
    // Most layouts break one rule and keep the rest plausible, with sizes near the limit where
    // there is one: 4 x 4 at 8 bits needs 16 bytes and gets 15, 3 x 3 at 24 bits needs 36 and gets
    // 35. The smallest height states its own size, which keeps RowsSize from being called with it.
    const BlockLayout layouts[] = {
        {"zero width", 0, 4, 8, BI_RGB, 16, 0},
        {"negative width", -3, 4, 24, BI_RGB, 48, 0},
        {"zero height", 4, 0, 24, BI_RGB, 16, 0},
        {"smallest height", 4, INT_MIN, 24, BI_RGB, 16, 0},
        {"width beyond the limit", 40000, 1, 1, BI_RGB, 5000, 0},
        {"too many pixels", 30000, 30000, 1, BI_RGB, 0, 0},
        {"no bits per pixel", 2, 2, 0, BI_RGB, 8, 0},
        {"7 bits per pixel", 2, 2, 7, BI_RGB, 8, 0},
        {"64 bits per pixel", 2, 2, 64, BI_RGB, 64, 0},
        {"run-length 8", 2, 2, 8, BI_RLE8, 8, 0},
        {"run-length 4", 2, 2, 4, BI_RLE4, 8, 0},
        {"JPEG", 2, 2, 24, 4, 16, 0},
        {"bit fields at 24 bits", 2, 2, 24, BI_BITFIELDS, 0, 0, 0, true},
        {"bit fields without masks", 2, 2, 32, BI_BITFIELDS, 0, 0, 40, false},
        {"rows not covered", 4, 4, 8, BI_RGB, 15, 0},
        {"rows of a 24-bit bitmap not covered", 3, 3, 24, BI_RGB, 35, 0},
        {"top-down rows not covered", 4, -4, 8, BI_RGB, 12, 0},
        {"257 colours at 8 bits", 2, 2, 8, BI_RGB, 0, 257, 0, false, 257},
        {"3 colours at 1 bit", 2, 2, 1, BI_RGB, 0, 3, 0, false, 3},
        {"huge colour count", 2, 2, 4, BI_RGB, 0, 0xFFFFFFFF},
    };
    for (const BlockLayout& s : layouts) {
        SCOPED_TRACE(s.name);
        QByteArray block = HeaderBytes(s);
        // Adds mask bytes where the layout has them or the header size counts them. The bit-field
        // layout with a stored size of 40 gets none.
        if (s.masks || s.storedSize > 40 || (!s.storedSize && s.compression == BI_BITFIELDS))
            block.append(QByteArray(12, '\x1F'));
        // Gives small blocks data enough, so that their refusal comes from the header and not from
        // the end of the file. The over-wide layout claims 5000 bytes, more than follow, so there
        // the generic cause also shows that the header is judged before the rows are read.
        block.append(QByteArray(4096, '\0'));
        Dib dib;
        EXPECT_EQ(LoadError(block, [&](CArchive& ar) { ReadDibSection(ar, dib); }),
                  CArchiveException::genericException);
        EXPECT_TRUE(dib.bits.empty());
        DibHandle handle = kNoDib;
        EXPECT_EQ(LoadError(block, [&](CArchive& ar) { ReadDibSection(ar, handle); }),
                  CArchiveException::genericException);
        // The caller's handle stays as it was, and the fixture checks that no entry was added for
        // it.
        EXPECT_EQ(handle, kNoDib);
    }

    // biSizeImage 0 covers no rows either.
    QByteArray zeroSize = HeaderBytes({"", 4, 4, 8, BI_RGB, 0, 0});
    // HeaderBytes has put 16 here, the size of the rows, so the zero is written over it.
    std::memset(zeroSize.data() + offsetof(BITMAPINFOHEADER, biSizeImage), 0, 4);
    zeroSize.append(QByteArray(4096, '\0'));
    Dib dib;
    EXPECT_EQ(LoadError(zeroSize, [&](CArchive& ar) { ReadDibSection(ar, dib); }),
              CArchiveException::genericException);
}

TEST_F(DibSectionTest, ShortDataIsRefused)
{
    // 40 bytes of header, 3 rows of 4 bytes and 16 colours of 4 bytes: 116 in all. The cuts below
    // fall inside each part in turn.
    const BlockLayout palette{"", 6, 3, 4, BI_RGB, 0, 16, 0, false, 16};
    const QByteArray block = BlockBytes(palette);
    const QByteArray fields = BlockBytes({"", 2, 2, 32, BI_BITFIELDS, 0, 0, 0, true});
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"header cut", block.left(20)},
        {"masks cut", fields.left(46)},
        {"rows cut", block.left(40 + 5)},
        {"colours cut", block.left(block.size() - 1)},
        {"far more rows than data", HeaderBytes({"", 4, 4, 8, BI_RGB, 0xFFFFFFF0, 0}) + QByteArray(64, '\0')},
        {"far more colours than data", HeaderBytes({"", 1, 1, 8, BI_RGB, 0, 256}) + QByteArray(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bitmap already in place, to show that a failed read does not leave a half-read one
        // behind. Its width of 1 is not changed even by the cuts after a complete header.
        Dib dib = Dib::Create(1, 1, 24);
        EXPECT_EQ(LoadError(c.bytes, [&](CArchive& ar) { ReadDibSection(ar, dib); }), CArchiveException::endOfFile);
        EXPECT_EQ(dib.Width(), 1);   // unchanged
        DibHandle handle = kNoDib;
        EXPECT_EQ(LoadError(c.bytes, [&](CArchive& ar) { ReadDibSection(ar, handle); }),
                  CArchiveException::endOfFile);
        EXPECT_EQ(handle, kNoDib);
    }
}

// The writer applies the reader's rules, so a bitmap changed by hand into something unreadable
// fails when saved rather than when loaded: 10 row bytes where 4 x 4 at 8 bits needs 16, no width,
// or 3 colours at 1 bit.
TEST_F(DibSectionTest, WritingRefusesWhatCouldNotBeRead)
{
    Dib shortRows = Dib::Create(4, 4, 8);
    shortRows.bits.resize(10);
    Dib noWidth = Dib::Create(4, 4, 8);
    noWidth.header.biWidth = 0;
    Dib tooManyColours = Dib::Create(2, 2, 1);
    tooManyColours.header.biClrUsed = 3;
    for (const Dib* dib : {&shortRows, &noWidth, &tooManyColours}) {
        try {
            Store([&](CArchive& ar) { WriteDibSection(ar, *dib); });
            // Reached only if Store returns, that is, if the writer accepted the bitmap.
            ADD_FAILURE() << "written";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericException);
        }
    }
    // A handle that was valid once: writing through it must throw too, instead of storing an empty
    // block.
    const DibHandle gone = BitmapTable::Add(Dib::Create(1, 1, 24));
    BitmapTable::Delete(gone);
    EXPECT_THROW(Store([&](CArchive& ar) { WriteDibSection(ar, gone); }), CArchiveException);
}

// ---- the table and copies

TEST_F(DibSectionTest, TableHandlesAreCheckedOnEveryUse)
{
    const DibHandle a = BitmapTable::Add(Dib::Create(2, 2, 24));
    const DibHandle b = BitmapTable::Add(Dib::Create(3, 3, 24));
    EXPECT_NE(a, b);
    EXPECT_NE(a, kNoDib);
    EXPECT_EQ(BitmapTable::Find(a)->Width(), 2);
    EXPECT_EQ(BitmapTable::Find(b)->Width(), 3);
    // Numbers the table did not give out find nothing, even while two bitmaps are in it.
    for (std::int32_t number : {0, 1, 71, 72, 0x01000001, -1})
        EXPECT_EQ(BitmapTable::Find(DibHandle(number)), nullptr) << number;
    EXPECT_TRUE(BitmapTable::Delete(a));
    // Deleting twice is harmless and reported by the result.
    EXPECT_FALSE(BitmapTable::Delete(a));
    EXPECT_EQ(BitmapTable::Find(a), nullptr);
    EXPECT_TRUE(BitmapTable::Delete(b));
}

TEST_F(DibSectionTest, CopyDibSectionMakesAnIndependentBitmap)
{
    Dib source = Dib::Create(3, 2, 4);
    // A table shorter than the 16 entries the depth allows: the copy must keep 5, in the header
    // and in the table.
    source.header.biClrUsed = 5;
    source.colors.resize(5);
    source.colors[4] = RGBQUAD{1, 2, 3, 0};
    source.bits[1] = 0x42;
    const DibHandle original = BitmapTable::Add(source);
    const DibHandle copy = CopyDibSection(original);
    ASSERT_NE(copy, kNoDib);
    EXPECT_NE(copy, original);
    EXPECT_TRUE(SameDib(*BitmapTable::Find(copy), source));
    // Writes through the copy's handle; the original would change as well if the two shared their
    // rows.
    BitmapTable::Find(copy)->bits[1] = 0;
    EXPECT_EQ(BitmapTable::Find(original)->bits[1], 0x42);
    BitmapTable::Delete(original);
    EXPECT_EQ(CopyDibSection(original), kNoDib);
    BitmapTable::Delete(copy);
}

// ---- pixels, hash and comparison

// A 3 x 2 picture as an 8-bit palette bitmap and as 32 bits with an alpha
// byte that the conversion ignores.
Dib Palette8()
{
    Dib dib = Dib::Create(3, 2, 8);
    // RGBQUAD begins with blue, so this entry becomes the pixel word 0xFF302010.
    dib.colors[0] = RGBQUAD{0x10, 0x20, 0x30, 0};
    dib.colors[1] = RGBQUAD{0xFF, 0x00, 0x80, 0};
    dib.colors[2] = RGBQUAD{0x01, 0x02, 0x03, 0};
    const BYTE top[] = {0, 1, 2};
    const BYTE bottom[] = {2, 2, 1};
    // ScanLine counts from the top of the picture whichever way the rows are stored. Three bytes
    // are pixels, the fourth of each row is padding.
    std::memcpy(dib.ScanLine(0), top, 3);
    std::memcpy(dib.ScanLine(1), bottom, 3);
    return dib;
}

Dib Same32()
{
    const Dib palette = Palette8();
    Dib dib = Dib::Create(3, 2, 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const RGBQUAD c = palette.colors[palette.ScanLine(y)[x]];
            BYTE* p = dib.ScanLine(y) + 4 * x;
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
            // 0, 50 and 100 across the row: if alpha were taken over, the words would differ from
            // those of the palette bitmap.
            p[3] = BYTE(x * 50);
        }
    return dib;
}

TEST_F(DibSectionTest, PixelsAreBottomUpWithOpaqueAlpha)
{
    const BitmapPixels pixels = GetBitmapPixels(Same32());
    ASSERT_EQ(pixels.width, 3);
    ASSERT_EQ(pixels.height, 2);
    // The bottom row's indices are 2, 2, 1. Entry 2 has blue 1, green 2 and red 3, which gives
    // 0xFF030201 with alpha set to FF.
    const std::vector<DWORD> expected = {0xFF030201, 0xFF030201, 0xFF8000FF,    // bottom row
                                         0xFF302010, 0xFF8000FF, 0xFF030201};   // top row
    EXPECT_EQ(pixels.pixels, expected);

    // A top-down bitmap of the same picture gives the same buffer.
    Dib topDown = Same32();
    // Changing the sign alone would turn the picture upside down, as ScanLine now finds the rows
    // in the other order. So both rows are copied again, 3 pixels of 4 bytes each.
    topDown.header.biHeight = -2;
    std::memcpy(topDown.ScanLine(0), Same32().ScanLine(0), 12);
    std::memcpy(topDown.ScanLine(1), Same32().ScanLine(1), 12);
    EXPECT_EQ(GetBitmapPixels(topDown).pixels, expected);

    // Rows cut short give no pixels rather than bytes past the end.
    Dib cut = Same32();
    // One missing byte spoils only the last stored row, yet the whole result is empty, not the
    // rows that are still complete.
    cut.bits.resize(cut.bits.size() - 1);
    EXPECT_TRUE(GetBitmapPixels(cut).IsEmpty());

    // Equal words cancel in pairs: entry 2 occurs three times, entry 1 twice, entry 0 once, and
    // the six alpha bytes vanish, which leaves 0x00332211.
    DWORD hash = 0;
    for (DWORD p : expected)
        hash ^= p;
    EXPECT_EQ(HashBitmapPixels(Same32()), hash);
}

TEST_F(DibSectionTest, EqualPicturesHashAndCompareEquallyWhateverTheDepth)
{
    const DibHandle eight = BitmapTable::Add(Palette8());
    const DibHandle thirtyTwo = BitmapTable::Add(Same32());
    // A bitmap without pixels hashes to 0, so without this check two failed conversions would pass
    // as equal.
    EXPECT_NE(HashBitmapPixels(eight), 0u);
    EXPECT_EQ(HashBitmapPixels(eight), HashBitmapPixels(thirtyTwo));
    EXPECT_EQ(CompareBitmapPixels(eight, thirtyTwo), 0);
    EXPECT_EQ(CompareBitmapPixels(thirtyTwo, eight), 0);

    // One pixel changed.
    Dib other = Palette8();
    // The top left pixel goes from entry 0 to entry 1, which moves the hash from 0x00332211 to
    // 0x008302FE.
    other.ScanLine(0)[0] = 1;
    EXPECT_NE(HashBitmapPixels(other), HashBitmapPixels(eight));
    EXPECT_NE(CompareBitmapPixels(other, Palette8()), 0);

    // 1 bit and 24 bits.
    Dib mono = Dib::Create(9, 1, 1);
    mono.colors[1] = RGBQUAD{255, 255, 255, 0};
    mono.bits[0] = 0xA0;   // pixels 0 and 2 white
    Dib rgb = Dib::Create(9, 1, 24);
    for (int x : {0, 2})
        std::memset(rgb.bits.data() + 3 * x, 0xFF, 3);
    // The two white pixels cancel and both hashes are 0xFF000000, as they would be for nine black
    // pixels. It is the comparison below that checks where the white ones are.
    EXPECT_EQ(HashBitmapPixels(mono), HashBitmapPixels(rgb));
    EXPECT_EQ(CompareBitmapPixels(mono, rgb), 0);

    BitmapTable::Delete(eight);
    BitmapTable::Delete(thirtyTwo);
}

// The hash is the exclusive-or of the words GetBitmapPixels gives, however
// the bitmap lies: every depth, both row orders, odd and even sizes,
// padding bytes and alpha bytes that are not pixels, colour indices past
// the table, and bitmaps that give no pixels.
TEST_F(DibSectionTest, HashIsTheExclusiveOrOfThePixelWords)
{
    struct Case {
        int width;
        int height;         // negative: top-down
        int bitCount;
        DWORD compression;
        int colors;         // colour table entries kept (depths up to 8)
        int cutBytes;       // bytes taken off the end of the rows
    };
    // Fewer colours than the depth allows (1 at 1 bit, 3 at 4 bits, 7 at 8 bits) let the random
    // rows point past the table. The cut rows and the zero width are bitmaps whose rows or size do
    // not add up.
    const Case cases[] = {
        {1, 1, 1, BI_RGB, 2, 0},      {9, 3, 1, BI_RGB, 2, 0},     {8, 2, 1, BI_RGB, 1, 0},
        {17, -2, 1, BI_RGB, 2, 0},    {5, 5, 4, BI_RGB, 16, 0},    {6, 1, 4, BI_RGB, 3, 0},
        {7, -3, 4, BI_RGB, 16, 0},    {3, 2, 8, BI_RGB, 256, 0},   {5, 3, 8, BI_RGB, 7, 0},
        {4, -4, 8, BI_RGB, 256, 0},   {8, 8, 8, 7, 256, 0},        {1, 1, 24, BI_RGB, 0, 0},
        {5, 3, 24, BI_RGB, 0, 0},     {6, -2, 24, BI_RGB, 0, 0},   {3, 3, 32, BI_RGB, 0, 0},
        {4, 2, 32, BI_RGB, 0, 0},     {3, -1, 32, BI_RGB, 0, 0},   {2, 2, 32, 7, 0, 0},
        {3, 3, 32, BI_BITFIELDS, 0, 0}, {5, 2, 16, BI_RGB, 0, 0},  {4, 3, 16, BI_BITFIELDS, 0, 0},
        {4, 4, 8, BI_RLE8, 256, 0},   {4, 4, 4, BI_RLE4, 16, 0},   {5, 3, 8, BI_RGB, 256, 1},
        {5, 3, 24, BI_RGB, 0, 1},     {3, 3, 32, BI_RGB, 0, 4},    {0, 3, 8, BI_RGB, 256, 0},
    };
    // A fixed seed and unsigned arithmetic, which wraps, give the same bytes on each run, so a
    // failing case can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return BYTE(seed >> 16);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.bitCount) +
                     " bits, compression " + std::to_string(c.compression) + ", cut " + std::to_string(c.cutBytes));
        Dib dib = Dib::Create(c.width, c.height, c.bitCount);
        // Set after Create, so the rows are laid out as for a plain bitmap and only the header
        // names another compression.
        dib.header.biCompression = c.compression;
        if (c.compression == BI_BITFIELDS)
            dib.masks = c.bitCount == 16 ? std::array<DWORD, 3>{0xF800, 0x07E0, 0x001F}
                                         : std::array<DWORD, 3>{0x00FF0000, 0x0000FF00, 0x000000FF};
        // Every byte random, padding and alpha included.
        for (BYTE& b : dib.bits)
            b = next();
        if (c.bitCount <= 8) {
            dib.colors.resize(size_t(c.colors));
            for (RGBQUAD& q : dib.colors)
                q = RGBQUAD{next(), next(), next(), next()};
        }
        dib.bits.resize(dib.bits.size() - size_t(c.cutBytes));
        // Stays 0 when GetBitmapPixels gives nothing, and the hash must then be 0 too.
        DWORD expected = 0;
        for (DWORD word : GetBitmapPixels(dib).pixels)
            expected ^= word;
        EXPECT_EQ(HashBitmapPixels(dib), expected);
        // The table is given a copy, and the hash through the handle must agree with the one taken
        // directly.
        const DibHandle handle = BitmapTable::Add(Dib(dib));
        EXPECT_EQ(HashBitmapPixels(handle), expected);
        BitmapTable::Delete(handle);
    }
}

TEST_F(DibSectionTest, ComparisonRules)
{
    const Dib none;   // no pixels
    const Dib picture = Palette8();
    // The left two columns of the picture with the same colours, so the size is what sets the two
    // apart.
    Dib cropped = Dib::Create(2, 2, 8);
    cropped.colors = picture.colors;
    for (int y = 0; y < 2; ++y)
        std::memcpy(cropped.ScanLine(y), picture.ScanLine(y), 2);
    // A missing first bitmap gives 1, even when both are missing, and a missing second one gives
    // 2. Different sizes give 1 in either order, so the result is no ordering to sort by.
    EXPECT_EQ(CompareBitmapPixels(none, picture), 1);
    EXPECT_EQ(CompareBitmapPixels(none, none), 1);
    EXPECT_EQ(CompareBitmapPixels(picture, none), 2);
    EXPECT_EQ(CompareBitmapPixels(picture, cropped), 1);
    EXPECT_EQ(CompareBitmapPixels(cropped, picture), 1);
    EXPECT_EQ(HashBitmapPixels(none), 0u);
    // A dead handle has no pixels.
    const DibHandle live = BitmapTable::Add(Palette8());
    EXPECT_EQ(CompareBitmapPixels(kNoDib, live), 1);
    EXPECT_EQ(CompareBitmapPixels(live, kNoDib), 2);
    BitmapTable::Delete(live);

    // The bottom row is compared first: a is smaller there though larger on top.
    Dib a = Dib::Create(1, 2, 32);
    Dib b = Dib::Create(1, 2, 32);
    // Sets the blue bytes: the bottom words are 0xFF000001 and 0xFF000002, which decide the result
    // before the 9 and 0 on top are looked at.
    a.ScanLine(1)[0] = 1;
    a.ScanLine(0)[0] = 9;
    b.ScanLine(1)[0] = 2;
    b.ScanLine(0)[0] = 0;
    EXPECT_EQ(CompareBitmapPixels(a, b), -1);
    EXPECT_EQ(CompareBitmapPixels(b, a), 1);
}

} // namespace
