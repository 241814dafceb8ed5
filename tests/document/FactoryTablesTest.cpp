/*
 * Checks the built-in palette, patterns, gradients and dash styles against written-out values, and
 * then what SetFactoryTables makes of them in a document. The earlier tests call the factory
 * functions alone; the later ones use those functions as the reference for a document's tables, so
 * a wrong value shows in the first group and a wrong copy in the second. Document patterns are
 * unpacked and compared by pixels. The sharing test also watches the number of global memory
 * blocks, which makes its order of steps matter.
 */
#include "document/FactoryTables.h"
#include "document/SolvaneDoc.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/GlobalMemory.h"

#include "DocumentTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pixel x of row y (from the top) of a one-bit pattern: true when white.
bool White(const Dib& dib, int x, int y)
{
    // The leftmost pixel is the highest bit, and only the row's first byte is read, so x must be 0
    // to 7. For a row of 0x7F, x = 0 gives index 0 and x = 1 gives index 1.
    const BYTE index = (dib.ScanLine(y)[0] >> (7 - x)) & 1;
    return dib.colors[index] == RGBQUAD{0xFF, 0xFF, 0xFF, 0};
}

TEST(FactoryTables, PaletteEntries)
{
    const auto& palette = FactoryPalette();
    const struct {
        int index;
        BYTE r, g, b;
    } cases[] = {
        {0, 0xFF, 0xFF, 0xFF}, {1, 0, 0, 0},          {3, 0xDD, 0x08, 0x06},
        {45, 0x09, 0x00, 0xFF}, {70, 0xC3, 0x95, 0x00}, {82, 0x00, 0xFF, 0xFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(palette[size_t(c.index)], (PALETTEENTRY{c.r, c.g, c.b, 0})) << c.index;
}

TEST(FactoryTables, PatternsAreEightByEightMonochrome)
{
    for (int i = 0; i < kFactoryPatternCount; ++i) {
        // The size checks are ASSERTs because the lines after them index the colours and read rows
        // 0 to 7.
        const Dib dib = FactoryPatternDib(i);
        ASSERT_EQ(dib.Width(), 8);
        ASSERT_EQ(dib.Height(), 8);
        ASSERT_EQ(dib.BitCount(), 1);
        ASSERT_EQ(dib.colors.size(), 2u);
        EXPECT_EQ(dib.colors[0], (RGBQUAD{0, 0, 0, 0}));
        // Row 0 is the highest byte of the 64-bit value and row 7 the lowest. For
        // 0x77AEDDAB77EBDDBE, a shift by 56 gives 0x77 for row 0, and a shift by 0 gives 0xBE for
        // row 7.
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(dib.ScanLine(y)[0], BYTE(FactoryPatternRows(i) >> (56 - 8 * y))) << i << " row " << y;
    }
    // Valid indexes run from 0 to 70; one on either side gives an empty bitmap.
    EXPECT_TRUE(FactoryPatternDib(71).IsEmpty());
    EXPECT_TRUE(FactoryPatternDib(-1).IsEmpty());
}

TEST(FactoryTables, PatternPixelsFollowTheRows)
{
    // Pattern 0 is white, 1 black, 24 a checkerboard starting black, and 12
    // (7FFFF7FF...) has one black pixel at the top left.
    EXPECT_TRUE(White(FactoryPatternDib(0), 3, 5));
    EXPECT_FALSE(White(FactoryPatternDib(1), 3, 5));
    const Dib checker = FactoryPatternDib(24);
    EXPECT_FALSE(White(checker, 0, 0));
    EXPECT_TRUE(White(checker, 1, 0));
    EXPECT_TRUE(White(checker, 0, 1));
    const Dib dots = FactoryPatternDib(12);
    EXPECT_FALSE(White(dots, 0, 0));
    EXPECT_TRUE(White(dots, 1, 0));
    // Row 2 is the third byte, F7, whose one clear bit is bit 3. Since 7 - 4 = 3, the black pixel
    // is at x = 4.
    EXPECT_FALSE(White(dots, 4, 2));
    EXPECT_EQ(FactoryPatternRows(70), 0x77AEDDAB77EBDDBEull);
}

TEST(FactoryTables, Gradients)
{
    const CGradientPack first = FactoryGradient(0);
    EXPECT_FALSE(first.m_bRadial);
    EXPECT_EQ(first.m_angle, -90.0);
    // Stops the test before the stop at index 8 is read from a shorter list.
    ASSERT_EQ(first.StopCount(), 9);
    EXPECT_EQ(first.m_positions[1], 0.125);
    EXPECT_EQ(first.m_colors[8], 0xFF182846u);

    const CGradientPack offCentre = FactoryGradient(6);
    EXPECT_TRUE(offCentre.m_bRadial);
    EXPECT_EQ(offCentre.m_centerX, -0.25);
    EXPECT_EQ(offCentre.m_centerY, -0.25);
    ASSERT_EQ(offCentre.StopCount(), 4);
    // 0.4 has no exact binary form, so this equality holds only if the table keeps the same
    // double, without passing through a narrower type.
    EXPECT_EQ(offCentre.m_positions[0], 0.4);

    const CGradientPack last = FactoryGradient(7);
    EXPECT_EQ(last.m_angle, 45.0);
    ASSERT_EQ(last.StopCount(), 6);
    EXPECT_EQ(last.m_colors[5], 0xFF0D539Cu);
    // One past the last gradient gives a pack with no stops.
    EXPECT_EQ(FactoryGradient(8).StopCount(), 0);
}

TEST(FactoryTables, DashStyles)
{
    const DashTable& table = FactoryDashTable();
    EXPECT_EQ(table[0].count, 0);
    EXPECT_EQ(table[15].count, 8);
    const BYTE longest[] = {48, 4, 2, 3, 2, 3, 2, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(table[15].lengths[size_t(i)], longest[i]);
    // The slot after the eight lengths in use holds 0xFF, so readers must go by the count.
    EXPECT_EQ(table[15].lengths[8], 0xFF);
}

TEST(FactoryTables, FactoryDocumentTables)
{
    CSolvaneDoc doc;
    doc.SetFactoryTables();
    EXPECT_EQ(doc.Tables().m_palette.GetEntryCount(), kFactoryPaletteSize);
    // The high byte 01 marks a palette index, so this resolves to entry 3, the colour checked in
    // PaletteEntries.
    EXPECT_EQ(doc.Tables().m_palette.ResolveColor(0x01000003), RGB(0xDD, 0x08, 0x06));
    EXPECT_EQ(doc.Tables().m_patternCount, 71);
    EXPECT_EQ(doc.Tables().m_gradientCount, 8);
    // 71 patterns followed by 8 gradients. The table index starts again at the gradients, so item
    // 78 is gradient 7.
    ASSERT_EQ(doc.Tables().m_packedItems.size(), 79u);
    for (int i = 0; i < 79; ++i) {
        const CPackedItem& item = doc.Tables().m_packedItems[size_t(i)];
        EXPECT_FALSE(item.IsOwned());
        EXPECT_EQ(item.GetKind(), i < 71 ? CPackedItem::kPattern : CPackedItem::kGradient) << i;
        EXPECT_EQ(item.GetTableIndex(&doc.Tables()), i < 71 ? i : i - 71) << i;
    }
    for (int i = 0; i < 71; ++i) {
        Dib dib;
        ASSERT_TRUE(doc.Tables().m_patterns[size_t(i)].Unpack(dib));
        EXPECT_EQ(CompareBitmapPixels(dib, FactoryPatternDib(i)), 0);
        EXPECT_EQ(doc.Tables().m_patternHashes[size_t(i)], HashBitmapPixels(dib));
    }
    EXPECT_TRUE(doc.Tables().m_gradients[3].IsEqual(FactoryGradient(3)));
    EXPECT_TRUE(doc.Tables().m_patterns[71].IsEmpty());
    EXPECT_EQ(doc.Tables().m_dashTable, FactoryDashTable());
}

// New drawings take the factory patterns without a block of their own each;
// a pattern set in one drawing, or read into it, is that drawing's alone, and
// a drawing gone leaves the others' patterns whole. Entries left beyond the
// counts by earlier use are cleared.
TEST(FactoryTables, NewDrawingsShareTheFactoryPatterns)
{
    // A lambda that returns a value can't use ASSERT, so a failed unpack is recorded and the
    // bitmap is returned as it stands.
    auto pixelsOf = [](CSolvaneDoc& doc, int i) {
        Dib dib;
        EXPECT_TRUE(doc.Tables().m_patterns[size_t(i)].Unpack(dib)) << i;
        return dib;
    };
    // Held by pointer so that it can be destroyed midway, while the other document lives on.
    auto changed = std::make_unique<CSolvaneDoc>();
    changed->SetFactoryTables();
    // Taken after the first document has its tables, so whatever that first call allocates is
    // already in the number.
    const std::size_t blocks = GlobalBlockCount();
    CSolvaneDoc untouched;
    untouched.SetFactoryTables();
    EXPECT_EQ(GlobalBlockCount(), blocks) << "a new drawing allocates no pattern block";

    Dib own = Dib::Create(8, 8, 1);
    own.bits.assign(own.bits.size(), 0x5A);
    // Patterns 3, 4 and 5 receive the same pixels by three routes: from a bitmap, through an
    // archive and from a packed block.
    ASSERT_TRUE(changed->Tables().m_patterns[3].SetFromDib(own));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << changed->Tables().m_patterns[3];
        ar.Close();
    }
    // Storing leaves the position at the end of the file; without the rewind the load would find
    // nothing to read.
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        ar >> changed->Tables().m_patterns[4];
        ar.Close();
    }
    changed->Tables().m_patterns[5].CopyFrom(changed->Tables().m_patterns[3].GetBlock());
    for (int i : {3, 4, 5})
        EXPECT_EQ(CompareBitmapPixels(pixelsOf(*changed, i), own), 0) << i;
    for (int i : {3, 4, 5})
        EXPECT_EQ(CompareBitmapPixels(pixelsOf(untouched, i), FactoryPatternDib(i)), 0) << i;

    // Again from new over what it held, stale entries beyond the counts too.
    ASSERT_TRUE(changed->Tables().m_patterns[100].SetFromDib(own));
    changed->Tables().m_patternHashes[100] = 7;
    changed->Tables().m_gradients[50] = FactoryGradient(2);
    changed->SetFactoryTables();
    EXPECT_TRUE(changed->Tables().m_patterns[100].IsEmpty());
    EXPECT_EQ(changed->Tables().m_patternHashes[100], 0u);
    EXPECT_TRUE(changed->Tables().m_gradients[50].IsEmpty());
    for (int i : {3, 4, 5}) {
        EXPECT_EQ(CompareBitmapPixels(pixelsOf(*changed, i), FactoryPatternDib(i)), 0) << i;
        EXPECT_EQ(changed->Tables().m_patternHashes[size_t(i)], untouched.Tables().m_patternHashes[size_t(i)]) << i;
    }
    // Back at the earlier number, so the blocks that the changed patterns held have been released.
    EXPECT_EQ(GlobalBlockCount(), blocks);

    changed.reset();
    CSolvaneDoc later;
    later.SetFactoryTables();
    for (int i = 0; i < kFactoryPatternCount; ++i) {
        EXPECT_EQ(CompareBitmapPixels(pixelsOf(untouched, i), FactoryPatternDib(i)), 0) << i;
        EXPECT_EQ(CompareBitmapPixels(pixelsOf(later, i), FactoryPatternDib(i)), 0) << i;
    }
}

TEST(FactoryTables, ItemSwatches)
{
    CSolvaneDoc doc;
    doc.SetFactoryTables();
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc(image);
        doc.Tables().DrawPackedItem(24, &dc, RECT{0, 0, 16, 8}, 255);   // the checkerboard
        doc.Tables().DrawPackedItem(78, &dc, RECT{0, 8, 16, 16}, 255);  // the last gradient
        // Covers the whole image and comes last, so anything it painted would upset the pixels
        // checked below.
        doc.Tables().DrawPackedItem(79, &dc, RECT{0, 0, 16, 16}, 255);  // past the list: nothing
        EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 255, 255));
        // The pattern repeats every 8 pixels: x = 9 is column 1 of the second tile, and column 1
        // of row 1 is black.
        EXPECT_EQ(dc.GetPixel(9, 1), RGB(0, 0, 0));
        // The image began white, so this shows only that the gradient painted here, not which
        // colour it gave.
        EXPECT_NE(dc.GetPixel(8, 12), RGB(255, 255, 255));
    }
}

} // namespace
