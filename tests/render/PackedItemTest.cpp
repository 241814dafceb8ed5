/*
 * Checks an item that has a kind and either points at an entry of a document's pattern or gradient
 * table or owns such an object itself. The tests follow an item through choosing an entry, handing
 * over ownership, being written to and read from an archive, and being turned into a bitmap.
 * Patterns live in global memory blocks, so the fixture compares the number of blocks before and
 * after each test to catch a lost one. The last test builds a whole item list, in which an item's
 * position and its table index are different numbers.
 */
#include "kernel/PackedItem.h"

#include "document/VersionDoc.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "platform/Bitmap.h"
#include "platform/BitmapTable.h"
#include "support/ArchiveBytes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

class PackedItemTest : public ::testing::Test {
protected:
    void SetUp() override { m_blocks = GlobalBlockCount(); }
    // Runs after the test body has ended, so its local items, patterns and documents are already
    // gone and must have given back their blocks.
    void TearDown() override { EXPECT_EQ(GlobalBlockCount(), m_blocks) << "global blocks leaked"; }
    std::size_t m_blocks = 0;
};

// A 2 x 2 pattern of one colour, packed.
std::unique_ptr<CPackedDIB> SolidPattern(QRgb color)
{
    // Each pattern made here holds one global block, which the block counts in the ownership test
    // depend on. The block goes with the returned pointer unless a caller releases it to an item.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(color);
    auto pattern = std::make_unique<CPackedDIB>();
    pattern->SetFromDib(Dib::FromImage(image));
    return pattern;
}

QByteArray BlockBytes(const CPackedDIB& pattern)
{
    // The array copies the bytes, so a result kept from earlier can be compared after the block
    // has changed.
    return QByteArray(static_cast<const char*>(GlobalLock(pattern.GetBlock())),
                      qsizetype(GlobalSize(pattern.GetBlock())));
}

// Takes the handle by value and moves it into a local bitmap, so a caller can pass the result of
// CreateBitmap directly and keep just the image.
QImage PictureOf(HGDIOBJ handle)
{
    CBitmap bitmap;
    bitmap.Attach(std::move(handle));
    return bitmap.ToImage();
}

TEST_F(PackedItemTest, NewItemNamesNothing)
{
    const CPackedItem item;
    CVersionDoc doc;
    EXPECT_FALSE(item.IsOwned());
    EXPECT_EQ(item.GetKind(), CPackedItem::kNone);
    EXPECT_EQ(item.GetPattern(), nullptr);
    EXPECT_EQ(item.GetGradient(), nullptr);
    EXPECT_EQ(item.GetTableIndex(&doc.Tables()), -1);
    EXPECT_FALSE(item.CreateBitmap(255));
}

TEST_F(PackedItemTest, TableEntriesByIndex)
{
    CVersionDoc doc;
    struct Case {
        const char* what;
        std::int32_t kind;
        int index;
        // Whether SetTableEntry is expected to accept the index; it depends on the kind as well as
        // on the range.
        bool pointed;
    } cases[] = {
        {"gradient 7", CPackedItem::kGradient, 7, true},
        {"pattern 0", CPackedItem::kPattern, 0, true},
        {"the last gradient", CPackedItem::kGradient, CVersionDoc::kTableSize - 1, true},
        {"past the pattern table", CPackedItem::kPattern, CVersionDoc::kTableSize, false},
        {"negative", CPackedItem::kGradient, -1, false},
        {"a kind that names neither", 5, 3, false},
    };
    for (const Case& c : cases) {
        CPackedItem item;
        item.SetKind(c.kind);
        // The kind has to be set first because it decides which table the index refers to. A
        // refused index leaves the item without an entry, answering -1, but with its kind
        // unchanged.
        EXPECT_EQ(item.SetTableEntry(&doc.Tables(), c.index), c.pointed) << c.what;
        EXPECT_EQ(item.GetTableIndex(&doc.Tables()), c.pointed ? c.index : -1) << c.what;
        EXPECT_FALSE(item.IsOwned()) << c.what;
        EXPECT_EQ(item.GetKind(), c.kind) << c.what;
    }
    CPackedItem item;
    item.SetKind(CPackedItem::kGradient);
    item.SetTableEntry(&doc.Tables(), 7);
    // The getter returns the address of the entry inside the table, not of a copy, and the getter
    // for the other kind returns null.
    EXPECT_EQ(item.GetGradient(), &doc.Tables().m_gradients[7]);
    EXPECT_EQ(item.GetPattern(), nullptr);
}

TEST_F(PackedItemTest, AReferenceLeavesItsEntryAlone)
{
    CVersionDoc doc;
    // The temporary pattern is destroyed at the end of this statement, so the entry has to hold
    // its own copy of the block.
    doc.Tables().m_patterns[2].CopyFrom(SolidPattern(qRgb(1, 2, 3))->GetBlock());
    const QByteArray before = BlockBytes(doc.Tables().m_patterns[2]);
    {
        CPackedItem item;
        item.SetKind(CPackedItem::kPattern);
        ASSERT_TRUE(item.SetTableEntry(&doc.Tables(), 2));
        // A reference is let go in two ways here, by Empty and then by the destructor at the end
        // of the block; neither may free or alter the table's pattern.
        item.Empty();
        item.SetKind(CPackedItem::kPattern);
        item.SetTableEntry(&doc.Tables(), 2);
    }
    EXPECT_EQ(BlockBytes(doc.Tables().m_patterns[2]), before);
    // An owned object is not an entry of the tables.
    CPackedItem owned;
    // SetOwned takes over the object and sets the kind from its type, so no SetKind call is
    // needed; the archive test finds 1 written for a pattern and 2 for a gradient.
    owned.SetOwned(new CGradientPack);
    EXPECT_EQ(owned.GetTableIndex(&doc.Tables()), -1);
}

TEST_F(PackedItemTest, OwnedObjectsAreFreedOnceWhereverTheyGo)
{
    CVersionDoc doc;
    {
        CPackedItem item;
        item.SetOwned(SolidPattern(qRgb(0, 0, 0)).release());
        EXPECT_EQ(GlobalBlockCount(), m_blocks + 1);

        // The move hands over the pattern and leaves the source naming nothing, so that only one
        // of the two items frees it.
        CPackedItem moved(std::move(item));
        EXPECT_EQ(item.GetPattern(), nullptr);
        EXPECT_TRUE(moved.IsOwned());
        CPackedItem assigned;
        assigned.SetOwned(SolidPattern(qRgb(9, 9, 9)).release());
        // Two patterns exist just before this line; the one held by assigned is freed and the
        // moved one takes its place, which brings the count back to one extra block.
        assigned = std::move(moved);
        EXPECT_EQ(GlobalBlockCount(), m_blocks + 1) << "the pattern assigned over is freed";

        // Pointing an owning item at a table entry gives up what it owned.
        assigned.SetTableEntry(&doc.Tables(), 4);
        EXPECT_EQ(GlobalBlockCount(), m_blocks);
        EXPECT_FALSE(assigned.IsOwned());
        EXPECT_EQ(assigned.GetTableIndex(&doc.Tables()), 4);
    }
    // Every item has been destroyed by now, including those moved from, and the count shows no
    // block lost or freed twice.
    EXPECT_EQ(GlobalBlockCount(), m_blocks);
}

TEST_F(PackedItemTest, ArchiveFormsAreByteExact)
{
    // A pattern: its kind, then the block form.
    CPackedItem pattern;
    pattern.SetOwned(SolidPattern(qRgb(10, 20, 30)).release());
    const QByteArray block = BlockBytes(*pattern.GetPattern());
    const QByteArray patternBytes = Store([&](CArchive& ar) { ar << pattern; });
    // The stored form is the kind, the block's size as a DWORD, and then the block's bytes
    // unchanged.
    EXPECT_EQ(patternBytes, QByteArray(Bytes().d(1).d(DWORD(block.size()))) + block);

    // A gradient: its kind, then the gradient form.
    CGradientPack gradient;
    gradient.m_bRadial = true;
    gradient.m_positions = {0.0, 1.0};
    gradient.m_colors = {RGB(1, 2, 3), RGB(4, 5, 6)};
    gradient.m_angle = 30;
    CPackedItem gradientItem;
    // The item gets a copy, so the local gradient stays available for comparison with what is read
    // back.
    gradientItem.SetOwned(new CGradientPack(gradient));
    const QByteArray gradientBytes = Store([&](CArchive& ar) { ar << gradientItem; });
    EXPECT_EQ(gradientBytes, QByteArray(Bytes().d(2)) + Store([&](CArchive& ar) { ar << gradient; }));

    // Read back, each owns what it read, and writes the same bytes again.
    for (const QByteArray& bytes : {patternBytes, gradientBytes}) {
        CPackedItem read;
        Load(bytes, [&](CArchive& ar) { ar >> read; });
        EXPECT_TRUE(read.IsOwned());
        EXPECT_EQ(Store([&](CArchive& ar) { ar << read; }), bytes);
    }
    CPackedItem read;
    Load(gradientBytes, [&](CArchive& ar) { ar >> read; });
    ASSERT_NE(read.GetGradient(), nullptr);
    EXPECT_TRUE(read.GetGradient()->IsEqual(gradient));
}

TEST_F(PackedItemTest, AReferenceIsWrittenAsItsEntry)
{
    CVersionDoc doc;
    doc.Tables().m_gradients[3].m_positions = {0.5};
    doc.Tables().m_gradients[3].m_colors = {RGB(7, 7, 7)};
    CPackedItem item;
    item.SetKind(CPackedItem::kGradient);
    item.SetTableEntry(&doc.Tables(), 3);
    // The entry's contents are written and not its table index, so a reader gets an owned gradient
    // with no tie to this document's table.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << item; }),
              QByteArray(Bytes().d(2)) + Store([&](CArchive& ar) { ar << doc.Tables().m_gradients[3]; }));
}

TEST_F(PackedItemTest, OtherKindsReadAGradientAndKeepTheirNumber)
{
    const QByteArray bytes = QByteArray(Bytes().d(9)) + Store([&](CArchive& ar) { ar << CGradientPack(); });
    CPackedItem read;
    Load(bytes, [&](CArchive& ar) { ar >> read; });
    EXPECT_EQ(read.GetKind(), 9);
    EXPECT_EQ(read.GetGradient(), nullptr);
    EXPECT_FALSE(read.CreateBitmap(255));
    // The number 9 and the gradient data are both kept even though no getter gives access to them,
    // so an item of an unknown kind is written back unchanged.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << read; }), bytes);
}

TEST_F(PackedItemTest, ReadingEmptiesFirstAndLeavesNothingOnFailure)
{
    CPackedItem item;
    item.SetOwned(SolidPattern(qRgb(0, 0, 0)).release());
    // The size promises 100 bytes but only a few follow, so reading runs out of data partway
    // through the block.
    const QByteArray damaged = Bytes().d(1).d(100).raw("short");
    EXPECT_EQ(LoadError(damaged, [&](CArchive& ar) { ar >> item; }), CArchiveException::endOfFile);
    EXPECT_EQ(item.GetKind(), CPackedItem::kNone);
    EXPECT_FALSE(item.IsOwned());
    // Neither the pattern held before the read nor a block begun for the damaged one may remain.
    EXPECT_EQ(GlobalBlockCount(), m_blocks);
    // The last value is -1 as a signed 32-bit number; it is refused with a different error from
    // the one for data that ends early.
    const QByteArray negative = Bytes().d(2).d(0).d(0xFFFFFFFF);
    EXPECT_EQ(LoadError(negative, [&](CArchive& ar) { ar >> item; }), CArchiveException::genericException);
}

TEST_F(PackedItemTest, PicturesOfItems)
{
    CPackedItem pattern;
    pattern.SetOwned(SolidPattern(qRgb(200, 100, 50)).release());
    const QImage tile = PictureOf(pattern.CreateBitmap(255));
    // A pattern's picture has the pattern's own size. A gradient has no size of its own and is
    // drawn as a 32 by 32 swatch, as checked below.
    ASSERT_EQ(tile.size(), QSize(2, 2));
    EXPECT_EQ(QColor(tile.pixel(1, 1)), QColor(200, 100, 50));

    auto* gradient = new CGradientPack;
    // With a single stop there is nothing to blend, so the middle of the swatch must be exactly
    // that colour.
    gradient->m_positions = {0.5};
    gradient->m_colors = {RGB(0, 0, 255)};
    CPackedItem gradientItem;
    gradientItem.SetOwned(gradient);
    const QImage swatch = PictureOf(gradientItem.CreateBitmap(255));
    ASSERT_EQ(swatch.size(), QSize(32, 32));
    EXPECT_EQ(QColor(swatch.pixel(16, 16)), QColor(0, 0, 255));
}

// A document laid out as a new one is: patterns first, then gradients, then
// a pattern added later, whose item position and table index differ.
TEST_F(PackedItemTest, KindTwoValuesArePositionsInTheItemList)
{
    CVersionDoc doc;
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        doc.Tables().m_patterns[size_t(i)].CopyFrom(SolidPattern(colors[i])->GetBlock());
        doc.Tables().m_packedItems.emplace_back();
        doc.Tables().m_packedItems.back().SetKind(CPackedItem::kPattern);
        doc.Tables().m_packedItems.back().SetTableEntry(&doc.Tables(), i);
    }
    // The count is raised after the items already point at their entries, which works because
    // SetTableEntry checks an index against the table's size and not against the number in use.
    doc.Tables().m_patternCount = 3;
    for (int i = 0; i < 2; ++i) {
        doc.Tables().m_gradients[size_t(i)].m_positions = {0.0, 1.0};
        doc.Tables().m_gradients[size_t(i)].m_colors = {RGB(0, 0, 0), RGB(255, 255, 255)};
        doc.Tables().m_packedItems.emplace_back();
        doc.Tables().m_packedItems.back().SetKind(CPackedItem::kGradient);
        doc.Tables().m_packedItems.back().SetTableEntry(&doc.Tables(), i);
    }
    doc.Tables().m_gradientCount = 2;
    doc.Tables().m_patterns[3].CopyFrom(SolidPattern(qRgb(10, 20, 30))->GetBlock());
    doc.Tables().m_packedItems.emplace_back();
    doc.Tables().m_packedItems.back().SetKind(CPackedItem::kPattern);
    doc.Tables().m_packedItems.back().SetTableEntry(&doc.Tables(), 3);
    doc.Tables().m_patternCount = 4;

    const int added = int(doc.Tables().m_packedItems.size()) - 1;
    EXPECT_EQ(added, 5);
    // The list holds patterns 0 to 2, gradients 0 and 1, and then pattern 3, so position 5 leads
    // to table index 3.
    EXPECT_EQ(doc.Tables().m_packedItems[size_t(added)].GetTableIndex(&doc.Tables()), 3);

    CBitmap picture;
    doc.Tables().CreatePackedItemBitmap(added, &picture, 255);
    ASSERT_TRUE(picture.HasHandle());
    EXPECT_EQ(QColor(picture.ToImage().pixel(0, 0)), QColor(10, 20, 30));

    // Pattern-table entry 3 as an item position is a gradient.
    CBitmap third;
    doc.Tables().CreatePackedItemBitmap(3, &third, 255);
    // The size tells the two readings apart: position 3 is the first gradient, 32 by 32, while
    // pattern 3 would give 2 by 2.
    EXPECT_EQ(third.GetSize(), (SIZE{32, 32}));

    CBitmap outside;
    // The list has six items, so 6 is one past its end and -1 lies before its start; both must
    // leave the bitmap without a handle.
    doc.Tables().CreatePackedItemBitmap(6, &outside, 255);
    doc.Tables().CreatePackedItemBitmap(-1, &outside, 255);
    EXPECT_FALSE(outside.HasHandle());
}

} // namespace
