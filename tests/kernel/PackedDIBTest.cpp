/*
 * Builds packed bitmaps byte by byte in global memory blocks, gives them to CPackedDIB and
 * compares what comes out as a Dib, a DIB section, a device bitmap or archive bytes. A flag at
 * construction says whether the object owns its block; Share and CopyFrom borrow or duplicate one
 * instead. Much of the checking is about that ownership, done by counting live blocks and table
 * entries against the numbers taken before each test. Tests must therefore delete the sections
 * they create and free the blocks they keep.
 */
#include "kernel/PackedDIB.h"

#include "platform/Bitmap.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "support/ArchiveBytes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Fails a test that leaves global blocks or bitmaps of the table behind.
class PackedDIBTest : public ::testing::Test {
protected:
    // The counts are a baseline, not assumed to be zero; tests compare against m_blocks plus the
    // blocks they expect to be alive.
    void SetUp() override
    {
        m_blocks = GlobalBlockCount();
        m_bitmaps = BitmapTable::Count();
    }
    // Runs after the test body has returned, so its local CPackedDIB and CBitmap objects are
    // already destroyed and have had their chance to release what they own.
    void TearDown() override
    {
        EXPECT_EQ(GlobalBlockCount(), m_blocks) << "global blocks leaked";
        EXPECT_EQ(BitmapTable::Count(), m_bitmaps) << "bitmaps leaked";
    }
    std::size_t m_blocks = 0;
    std::size_t m_bitmaps = 0;
};

// The caller owns the block returned: it either passes it to a CPackedDIB with the flag true or
// calls GlobalFree itself.
HGLOBAL BlockOf(const QByteArray& bytes)
{
    // An empty block has no storage: nothing is copied into it.
    HGLOBAL block = GlobalAlloc(GHND, size_t(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(GlobalLock(block), bytes.constData(), size_t(bytes.size()));
    return block;
}

// Takes the length from GlobalSize, so a comparison also catches a block of the wrong size. The
// bytes are copied and stay valid after the block is freed.
QByteArray BytesOf(HGLOBAL block)
{
    return QByteArray(static_cast<const char*>(GlobalLock(block)), qsizetype(GlobalSize(block)));
}

// Rows are padded to 4 bytes: 3 pixels at 24 bits need 9 bytes and take 12, so two rows make an
// image size of 24. A negative height counts by its magnitude. Tests that want a wrong or absent
// image size overwrite it afterwards.
BITMAPINFOHEADER Header(int width, int height, int bitCount, DWORD clrUsed = 0, DWORD compression = BI_RGB)
{
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = WORD(bitCount);
    h.biClrUsed = clrUsed;
    h.biCompression = compression;
    h.biSizeImage = DWORD(Dib::StrideFor(width, bitCount) * (height < 0 ? -height : height));
    return h;
}

// A packed block: the header, then the colour-table bytes, then the bits.
QByteArray Packed(const BITMAPINFOHEADER& h, const QByteArray& table, const QByteArray& bits)
{
    QByteArray out(reinterpret_cast<const char*>(&h), sizeof h);
    return out + table + bits;
}

// An 8 x 2 monochrome bitmap: row 0 (the top) alternates, row 1 is set.
// Stored bottom-up, so the block's first row is the set one.
QByteArray MonoBlock()
{
    // Two colours in use, black then white, so a set bit is white.
    const BITMAPINFOHEADER h = Header(8, 2, 1, 2);
    const QByteArray table = Bytes().d(0x00000000).d(0x00FFFFFF);
    // Each row is one padded DWORD, written low byte first, so the pixels sit in its first byte.
    // The highest bit is the leftmost pixel: 0xAA sets x = 0, 2, 4 and 6.
    const QByteArray bits = Bytes().d(0x000000FF).d(0x000000AA);
    return Packed(h, table, bits);
}

// With no colours in use given, the depth decides: 8 bits means 256 entries of 4 bytes, 1024 in
// all. A count overrides that, 16 entries making 64 bytes. Bit fields take three 4-byte masks, 12
// bytes, in the table's place.
TEST(PackedDIBTableSize, FollowsTheHeader)
{
    struct Case {
        const char* what;
        BITMAPINFOHEADER header;
        std::int64_t bytes;
    } cases[] = {
        {"8 bits, no colours in use", Header(4, 4, 8), 1024},
        {"8 bits, 16 colours in use", Header(4, 4, 8, 16), 64},
        {"1 bit", Header(4, 4, 1), 8},
        {"24 bits", Header(4, 4, 24), 0},
        {"32 bits with bit fields", Header(4, 4, 32, 0, BI_BITFIELDS), 12},
        {"32 bits", Header(4, 4, 32), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPackedDIB::ColorTableSize(c.header), c.bytes) << c.what;

    // The old 12-byte header: 3-byte entries, its bit count where the info
    // header has the high half of its height.
    BITMAPINFOHEADER core{};
    core.biSize = 12;
    // The short header keeps its bit count at byte 10, the upper half of the 4-byte height that
    // starts at byte 8, hence the shift. At 8 bits, 256 entries of 3 bytes make 768.
    core.biHeight = LONG(DWORD(8) << 16);
    EXPECT_EQ(CPackedDIB::ColorTableSize(core), 768);
    core.biHeight = LONG(DWORD(24) << 16);
    EXPECT_EQ(CPackedDIB::ColorTableSize(core), 0);
}

TEST_F(PackedDIBTest, ConvertsToASectionAndADeviceBitmap)
{
    // Passing true hands the block over, so packed frees it and the test must not.
    CPackedDIB packed(BlockOf(MonoBlock()), true);
    Dib dib;
    ASSERT_TRUE(packed.Unpack(dib));
    EXPECT_EQ(dib.Width(), 8);
    EXPECT_EQ(dib.Height(), 2);
    EXPECT_EQ(dib.BitCount(), 1);
    ASSERT_EQ(dib.colors.size(), 2u);
    EXPECT_EQ(dib.colors[1], (RGBQUAD{255, 255, 255, 0}));
    EXPECT_EQ(dib.ScanLine(0)[0], 0xAA);
    EXPECT_EQ(dib.ScanLine(1)[0], 0xFF);

    const DibHandle section = packed.CreateDIBSection();
    ASSERT_NE(section, kNoDib);
    EXPECT_EQ(BitmapTable::Find(section)->bits, dib.bits);
    // The section belongs to the caller; packed does not delete it, and the fixture would report
    // it as leaked.
    BitmapTable::Delete(section);

    CBitmap ddb;
    // Attach hands the device bitmap to ddb, which is why no explicit delete follows.
    ASSERT_TRUE(ddb.Attach(packed.CreateDDB()));
    const QImage image = ddb.ToImage();
    ASSERT_EQ(image.size(), QSize(8, 2));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(QColor(image.pixel(x, 0)), (x % 2 == 0 ? QColor(Qt::white) : QColor(Qt::black))) << x;
        EXPECT_EQ(QColor(image.pixel(x, 1)), QColor(Qt::white)) << x;
    }
}

TEST_F(PackedDIBTest, ZeroImageSizeIsWrittenIntoTheBlock)
{
    BITMAPINFOHEADER h = Header(3, 2, 24);
    const QByteArray bits(12 * 2, '\x7F');
    // Header had worked out 24; zero stands for a bitmap whose writer left the size out.
    h.biSizeImage = 0;
    CPackedDIB packed(BlockOf(Packed(h, {}, bits)), true);
    // The image size is the DWORD at byte 20 of the header. It is read from the block on each
    // call, so the lambda sees what CreateDIBSection wrote there.
    auto storedSize = [&] {
        DWORD size;
        std::memcpy(&size, static_cast<BYTE*>(GlobalLock(packed.GetBlock())) + 20, 4);
        return size;
    };

    const DibHandle first = packed.CreateDIBSection();
    ASSERT_NE(first, kNoDib);
    EXPECT_EQ(storedSize(), 24u);
    // The second call finds the size already filled in and must reach the same bits by that route.
    const DibHandle second = packed.CreateDIBSection();
    ASSERT_NE(second, kNoDib);
    EXPECT_EQ(storedSize(), 24u);
    EXPECT_EQ(BitmapTable::Find(first)->bits, std::vector<BYTE>(24, 0x7F));
    EXPECT_EQ(BitmapTable::Find(second)->bits, BitmapTable::Find(first)->bits);
    BitmapTable::Delete(first);
    BitmapTable::Delete(second);
}

// A shared block is read as an own one is, but never written into or freed:
// the image size it lacks is worked out each time, and every way of setting
// a new block leaves it as it was.
TEST_F(PackedDIBTest, ASharedBlockIsNeitherWrittenNorFreed)
{
    // The size is left at zero because an owned block would have it filled in; here a write would
    // change the bytes compared below.
    BITMAPINFOHEADER h = Header(3, 2, 24);
    const QByteArray bits(12 * 2, '\x7F');
    h.biSizeImage = 0;
    const QByteArray bytes = Packed(h, {}, bits);
    HGLOBAL shared = BlockOf(bytes);
    const QByteArray mono = Store([&](CArchive& ar) { ar << CPackedDIB(BlockOf(MonoBlock()), true); });
    // Four ways to let go of the shared block: free it, copy it onto itself, pack a new bitmap,
    // read one from an archive. The first leaves the object empty, the others leave it owning a
    // new block.
    const std::vector<std::function<void(CPackedDIB&)>> replacements = {
        [](CPackedDIB& p) { p.Free(); },
        [](CPackedDIB& p) { p.CopyFrom(p.GetBlock()); },
        [](CPackedDIB& p) { EXPECT_TRUE(p.SetFromDib(Dib::Create(8, 8, 1))); },
        [&](CPackedDIB& p) { Load(mono, [&](CArchive& ar) { ar >> p; }); },
    };
    for (size_t i = 0; i < replacements.size(); ++i) {
        {
            CPackedDIB packed;
            // Gives the object a block of its own first, so that Share has something to free;
            // afterwards only the shared block is left in the count.
            packed.SetFromDib(Dib::Create(2, 2, 1));
            packed.Share(shared);
            EXPECT_FALSE(packed.IsOwned());
            EXPECT_EQ(GlobalBlockCount(), m_blocks + 1) << "the block it held before is freed";
            Dib dib;
            ASSERT_TRUE(packed.Unpack(dib)) << i;
            EXPECT_EQ(dib.bits, std::vector<BYTE>(24, 0x7F));
            replacements[i](packed);
            EXPECT_TRUE(packed.IsEmpty() || packed.IsOwned()) << i;
            EXPECT_NE(packed.GetBlock(), shared) << i;
        }
        // Checked outside the inner scope so that the destructor has run as well.
        EXPECT_EQ(BytesOf(shared), bytes) << i;
        EXPECT_EQ(GlobalBlockCount(), m_blocks + 1) << i;
    }
    {
        // Shared twice over, then gone with the object.
        CPackedDIB kept;
        // Sharing the block it already holds must not free that block on the way.
        kept.Share(shared);
        kept.Share(shared);
    }
    EXPECT_EQ(BytesOf(shared), bytes);
    EXPECT_EQ(GlobalBlockCount(), m_blocks + 1);
    GlobalFree(shared);
}

TEST_F(PackedDIBTest, RefusesABlockThatDoesNotHoldItsBitmap)
{
    const QByteArray mono = MonoBlock();
    // 200 colours need 800 bytes, but only 64 follow the header.
    BITMAPINFOHEADER manyColors = Header(8, 2, 8, 200);
    BITMAPINFOHEADER bigImage = Header(8, 2, 24);
    // Adding even the 40 header bytes to this would pass the signed 32-bit limit, so a check that
    // sums in 32 bits could wrap and accept it.
    bigImage.biSizeImage = 0x7FFFFFF0;
    BITMAPINFOHEADER shortImage = Header(8, 2, 24);
    // A row of 8 pixels takes 24 bytes, so two rows need 48, not 8.
    shortImage.biSizeImage = 8;
    BITMAPINFOHEADER v5 = Header(8, 2, 24);
    // Neither 12 nor 40. The block is given plenty of bytes, so the header size is the reason for
    // refusal.
    v5.biSize = 124;
    // 70000 pixels at 1 bit take 8750 bytes, padded to 8752, and the block below really holds
    // them; only the width is at fault.
    BITMAPINFOHEADER huge = Header(70000, 1, 1);
    BITMAPINFOHEADER hugeUnsized = Header(1, 1, 32);
    // With no image size given it would have to come from the sides and the depth. That product is
    // about 2 to the power 75 bytes, beyond 64 bits, so it cannot be relied on for the refusal.
    hugeUnsized.biWidth = 0x7FFFFFFF;
    hugeUnsized.biHeight = -0x7FFFFFFF;
    hugeUnsized.biBitCount = 0xFFFF;
    hugeUnsized.biSizeImage = 0;

    struct Case {
        const char* what;
        QByteArray block;
    } cases[] = {
        {"no bytes", QByteArray()},
        {"half a header", mono.left(20)},
        {"header without its colours", mono.left(40 + 4)},
        {"one byte of bits missing", mono.left(mono.size() - 1)},
        {"more colours in use than the block holds", Packed(manyColors, QByteArray(16, 0), QByteArray(48, 0))},
        {"image size beyond the block", Packed(bigImage, {}, QByteArray(48, 0))},
        {"image size short of the rows", Packed(shortImage, {}, QByteArray(48, 0))},
        {"unknown header size", Packed(v5, {}, QByteArray(200, 0))},
        {"wider than any bitmap", Packed(huge, QByteArray(8, 0), QByteArray(8752, 0))},
        {"no image size and absurd sides", Packed(hugeUnsized, {}, QByteArray(64, 0))},
    };
    for (const Case& c : cases) {
        // Each block is owned, so the fixture's count also shows that refusing a bitmap leaks
        // nothing.
        CPackedDIB packed(BlockOf(c.block), true);
        EXPECT_EQ(packed.CreateDIBSection(), kNoDib) << c.what;
        EXPECT_FALSE(packed.CreateDDB()) << c.what;
        Dib dib;
        EXPECT_FALSE(packed.Unpack(dib)) << c.what;
    }
    CPackedDIB none;
    EXPECT_EQ(none.CreateDIBSection(), kNoDib);
}

TEST_F(PackedDIBTest, AnImageSizeBeyondTheRowsCopiesOnlyTheRows)
{
    BITMAPINFOHEADER h = Header(2, 2, 24);
    // Two pixels at 24 bits take 6 bytes, padded to 8, so two rows need 16 of these 64. The
    // unpacked header must carry 16, not the larger number.
    h.biSizeImage = 64;
    QByteArray bits(64, '\x11');
    bits[0] = 1;
    CPackedDIB packed(BlockOf(Packed(h, {}, bits)), true);
    Dib dib;
    ASSERT_TRUE(packed.Unpack(dib));
    EXPECT_EQ(dib.header.biSizeImage, 16u);
    ASSERT_EQ(dib.bits.size(), 16u);
    EXPECT_EQ(dib.bits[0], 1);
}

TEST_F(PackedDIBTest, ReadsTheOldCoreHeader)
{
    // 2 x 1 at 8 bits: 12-byte header, 256 three-byte entries, one row.
    QByteArray block = Bytes().d(12).w(2).w(1).w(1).w(8);
    // Entries have three bytes here, not four, so entry 1 starts at byte 3. Unpacking must widen
    // each one to an RGBQUAD.
    QByteArray table(768, 0);
    table[3] = char(0x30);   // entry 1: blue 0x30, green 0x20, red 0x10
    table[4] = char(0x20);
    table[5] = char(0x10);
    block += table;
    // Pixel indices 0 and 1, then two bytes of padding; the pixel checked below is the one that
    // uses entry 1.
    block += Bytes().b(0).b(1).b(0).b(0);
    CPackedDIB packed(BlockOf(block), true);
    Dib dib;
    ASSERT_TRUE(packed.Unpack(dib));
    EXPECT_EQ(dib.Width(), 2);
    EXPECT_EQ(dib.colors.size(), 256u);
    EXPECT_EQ(QColor(dib.ToImage().pixel(1, 0)), QColor(0x10, 0x20, 0x30));
}

TEST_F(PackedDIBTest, PacksABitmapOfTheTable)
{
    Dib dib = Dib::Create(3, 2, 4);
    dib.colors[5] = RGBQUAD{1, 2, 3, 0};
    // At 4 bits the high half of the byte is the left pixel, so this sets the top left one to
    // colour 5.
    dib.ScanLine(0)[0] = 0x50;
    const DibHandle section = BitmapTable::Add(dib);
    CPackedDIB packed;
    ASSERT_TRUE(packed.SetFromBitmap(section));
    // Deleted before unpacking: the packed block has to hold its own copy of the bitmap.
    BitmapTable::Delete(section);
    // Header, 16 colours, 2 rows of 4 bytes.
    EXPECT_EQ(GlobalSize(packed.GetBlock()), 40u + 64u + 8u);
    Dib back;
    ASSERT_TRUE(packed.Unpack(back));
    EXPECT_EQ(back.colors, dib.colors);
    EXPECT_EQ(back.bits, dib.bits);

    // Bit fields keep their masks where the colour table would be.
    Dib fields = Dib::Create(2, 1, 32);
    fields.header.biCompression = BI_BITFIELDS;
    // Three 4-byte masks make the 12 bytes in the size below. Red is the third byte of a pixel, so
    // 0x10, 0x20, 0x30 in memory reads back as red 0x30, green 0x20, blue 0x10.
    fields.masks = {0xFF0000, 0xFF00, 0xFF};
    fields.bits = {0x10, 0x20, 0x30, 0, 0, 0, 0, 0};
    ASSERT_TRUE(packed.SetFromDib(fields));
    EXPECT_EQ(GlobalSize(packed.GetBlock()), 40u + 12u + 8u);
    ASSERT_TRUE(packed.Unpack(back));
    EXPECT_EQ(back.masks, fields.masks);
    EXPECT_EQ(QColor(back.ToImage().pixel(0, 0)), QColor(0x30, 0x20, 0x10));

    // A bitmap that carries no colours gets a black table.
    Dib bare = Dib::Create(2, 2, 8);
    // The table is still written in full, 256 entries of 4 bytes, because a reader of the block
    // finds the bits by skipping that many.
    bare.colors = std::vector<RGBQUAD>();
    bare.bits = {1, 2, 0, 0, 3, 4, 0, 0};
    ASSERT_TRUE(packed.SetFromDib(bare));
    EXPECT_EQ(GlobalSize(packed.GetBlock()), 40u + 1024u + 8u);
    ASSERT_TRUE(packed.Unpack(back));
    EXPECT_EQ(back.colors, std::vector<RGBQUAD>(256, RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(back.bits, bare.bits);

    // A failed set does not keep the earlier bitmap: the object ends up empty.
    EXPECT_FALSE(packed.SetFromBitmap(kNoDib));
    EXPECT_TRUE(packed.IsEmpty());
}

TEST_F(PackedDIBTest, CopyFreesTheBlockItOwnedAndOnlyThat)
{
    const QByteArray bytes = MonoBlock();
    HGLOBAL source = BlockOf(bytes);
    {
        CPackedDIB packed;
        packed.CopyFrom(source);
        packed.CopyFrom(source);
        packed.CopyFrom(source);
        // Three copies were made, and each later one freed the one before it.
        EXPECT_EQ(GlobalBlockCount(), m_blocks + 2) << "the source and one copy";
        EXPECT_NE(packed.GetBlock(), source);
        EXPECT_TRUE(packed.IsOwned());

        // A copy of its own block.
        packed.CopyFrom(packed.GetBlock());
        // The bytes survive only if the copy is made before the old block is freed.
        EXPECT_EQ(BytesOf(packed.GetBlock()), bytes);
        EXPECT_EQ(GlobalBlockCount(), m_blocks + 2);

        // Copying from null is the same as emptying the object; the copy is freed and just the
        // source remains.
        packed.CopyFrom(nullptr);
        EXPECT_TRUE(packed.IsEmpty());
        EXPECT_EQ(GlobalBlockCount(), m_blocks + 1);
    }
    {
        // A block it does not own stays with its owner.
        CPackedDIB borrowed(source, false);
        HGLOBAL other = BlockOf(QByteArray(5, 'x'));
        borrowed.CopyFrom(other);
        GlobalFree(other);
        // The source and the copy of other; other itself is gone, which shows that borrowed made
        // its own block.
        EXPECT_EQ(GlobalBlockCount(), m_blocks + 2);
        EXPECT_EQ(BytesOf(source), bytes);
    }
    GlobalFree(source);
}

TEST_F(PackedDIBTest, ArchiveRoundTripIsByteExact)
{
    const QByteArray block = MonoBlock();
    CPackedDIB packed(BlockOf(block), true);
    const QByteArray stored = Store([&](CArchive& ar) { ar << packed; });
    // The archive form is a 4-byte length and then the block unchanged: 40 header, 8 table and 8
    // bit bytes give a length of 56.
    EXPECT_EQ(stored, QByteArray(Bytes().d(DWORD(block.size()))) + block);

    CPackedDIB read;
    Load(stored, [&](CArchive& ar) { ar >> read; });
    EXPECT_EQ(BytesOf(read.GetBlock()), block);
    EXPECT_EQ(Store([&](CArchive& ar) { ar << read; }), stored);

    // An empty entry is stored as no bytes.
    CPackedDIB empty;
    EXPECT_EQ(Store([&](CArchive& ar) { ar << empty; }), QByteArray(Bytes().d(0)));
}

TEST_F(PackedDIBTest, ReadingReplacesTheBlockAndOwnsTheNewOne)
{
    // These bytes are no bitmap at all. The archive carries the block as it is, and its contents
    // matter only once it is unpacked.
    const QByteArray first = Store([&](CArchive& ar) { ar << CPackedDIB(BlockOf("abc"), true); });
    const QByteArray second = Store([&](CArchive& ar) { ar << CPackedDIB(BlockOf("defgh"), true); });
    CPackedDIB owned;
    Load(first, [&](CArchive& ar) { ar >> owned; });
    Load(second, [&](CArchive& ar) { ar >> owned; });
    EXPECT_EQ(BytesOf(owned.GetBlock()), "defgh");
    // One block, not two: the second read freed what the first had allocated.
    EXPECT_EQ(GlobalBlockCount(), m_blocks + 1);

    HGLOBAL mine = BlockOf("xyz");
    {
        CPackedDIB borrowed(mine, false);
        // Reading into a borrowed object turns it into an owner of the new block and leaves the
        // old one to the test.
        Load(first, [&](CArchive& ar) { ar >> borrowed; });
        EXPECT_TRUE(borrowed.IsOwned());
        EXPECT_EQ(BytesOf(borrowed.GetBlock()), "abc");
    }
    EXPECT_EQ(BytesOf(mine), "xyz");
    GlobalFree(mine);
}

// The old block may be dropped only after the new one has been read whole; a failure at any
// earlier point has to leave "keep" in place.
TEST_F(PackedDIBTest, ReadingRefusesDamagedSizesAndKeepsTheBlock)
{
    CPackedDIB packed(BlockOf("keep"), true);
    // The size is read as signed, so 0xFFFFFFFF is -1 and refused as such. A size of 5 with four
    // bytes left, or two bytes where the 4-byte size belongs, runs into the end of the data.
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"negative size", Bytes().d(0xFFFFFFFF).raw("abcd"), CArchiveException::genericException},
        {"size beyond the data", Bytes().d(5).raw("abcd"), CArchiveException::endOfFile},
        {"no size", Bytes().w(1), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.bytes, [&](CArchive& ar) { ar >> packed; }), c.cause) << c.what;
        EXPECT_EQ(BytesOf(packed.GetBlock()), "keep") << c.what;
    }
}

TEST_F(PackedDIBTest, LoadsABitmapResource)
{
    CPackedDIB packed;
    ASSERT_TRUE(packed.LoadFromResource(294));
    Dib dib;
    ASSERT_TRUE(packed.Unpack(dib));
    EXPECT_EQ(dib.Width(), 7);
    EXPECT_EQ(dib.Height(), 9);
    // Both images go to one format without alpha, so only the colours of the pixels are compared.
    EXPECT_EQ(dib.ToImage().convertToFormat(QImage::Format_RGB32),
              QImage(":/bitmaps/294.png").convertToFormat(QImage::Format_RGB32));

    // An id that cannot be loaded also drops the bitmap loaded before, as a failed SetFromBitmap
    // does.
    EXPECT_FALSE(packed.LoadFromResource(1));
    EXPECT_TRUE(packed.IsEmpty());
}

} // namespace
