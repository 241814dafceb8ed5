// A pattern read from a file into the document's pattern table: an entry
// that already holds that very bitmap keeps its block (the factory patterns
// stay shared by every drawing), any other bitmap is packed into the entry
// with its hash, and a bitmap that cannot be packed empties the entry.

#include "VqdTestFile.h"

#include "formats/classic/PatternEntry.h"
#include "platform/DibSection.h"
#include "platform/Language.h"

#include <functional>

using namespace vqdtest;

namespace {

class PatternEntryTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

Dib Unpacked(CPackedDIB& packed)
{
    Dib dib;
    EXPECT_TRUE(packed.Unpack(dib));
    return dib;
}

DWORD HashOf(CPackedDIB& packed)
{
    Dib dib;
    return packed.Unpack(dib) ? HashBitmapPixels(dib) : 0;
}

// A 32-bit bitmap with its colour masks given.
Dib MaskedBitmap()
{
    Dib dib = Dib::Create(4, 4, 32);
    dib.header.biCompression = BI_BITFIELDS;
    dib.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    for (std::size_t i = 0; i < dib.bits.size(); ++i)
        dib.bits[i] = BYTE(i * 7);
    return dib;
}

} // namespace

// Each factory pattern given back to a new drawing is left as it was: the
// same shared block and the same hash.
TEST_F(PatternEntryTest, TheSameBitmapLeavesTheEntryAsItWas)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    ASSERT_GT(doc.Tables().m_patternCount, 3);
    for (int index = 0; index < doc.Tables().m_patternCount; ++index) {
        SCOPED_TRACE(index);
        CPackedDIB& entry = doc.Tables().m_patterns[std::size_t(index)];
        const HGLOBAL block = entry.GetBlock();
        const bool owned = entry.IsOwned();
        const DWORD hash = doc.Tables().m_patternHashes[std::size_t(index)];
        const Dib same = Unpacked(entry);
        EXPECT_TRUE(PackedHolds(entry, same));
        EXPECT_TRUE(TakePatternEntry(doc, index, same));
        EXPECT_EQ(entry.GetBlock(), block);
        EXPECT_EQ(entry.IsOwned(), owned);
        EXPECT_EQ(doc.Tables().m_patternHashes[std::size_t(index)], hash);
    }
}

// A bitmap that differs from the entry's anywhere (header, colour table,
// masks, the first or the last byte of the bits) is packed into the entry,
// and the entry's hash is that of its pixels.
TEST_F(PatternEntryTest, AnyDifferenceIsPackedWithItsHash)
{
    CSolvaneDoc factory;
    NewDrawing(factory);
    const Dib paletted = Unpacked(factory.Tables().m_patterns[3]);
    ASSERT_LE(paletted.header.biBitCount, 8);
    ASSERT_FALSE(paletted.colors.empty());
    ASSERT_GT(paletted.bits.size(), 1u);

    struct Case {
        const char* name;
        bool masked;
        std::function<void(Dib&)> change;
    };
    const Case cases[] = {
        {"resolution", false, [](Dib& d) { d.header.biXPelsPerMeter += 1; }},
        {"colour", false, [](Dib& d) { d.colors[0].rgbGreen ^= 0x10; }},
        {"last colour", false, [](Dib& d) { d.colors.back().rgbBlue ^= 0x01; }},
        {"fewer colours", false, [](Dib& d) { d.colors.pop_back(); }},
        {"first byte", false, [](Dib& d) { d.bits.front() ^= 0x80; }},
        {"last byte", false, [](Dib& d) { d.bits[d.header.biSizeImage - 1] ^= 0x01; }},
        {"mask", true, [](Dib& d) { d.masks[2] = 0x0000F0; }},
        {"masked bits", true, [](Dib& d) { d.bits.back() ^= 0x01; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc doc;
        NewDrawing(doc);
        const int index = 3;
        CPackedDIB& entry = doc.Tables().m_patterns[index];
        if (c.masked) {
            ASSERT_TRUE(TakePatternEntry(doc, index, MaskedBitmap()));
            ASSERT_TRUE(PackedHolds(entry, MaskedBitmap()));
        }
        const HGLOBAL before = entry.GetBlock();
        Dib changed = c.masked ? MaskedBitmap() : paletted;
        c.change(changed);
        EXPECT_FALSE(PackedHolds(entry, changed));
        EXPECT_TRUE(TakePatternEntry(doc, index, changed));
        EXPECT_NE(entry.GetBlock(), before);
        EXPECT_TRUE(entry.IsOwned());
        EXPECT_TRUE(PackedHolds(entry, changed));
        EXPECT_EQ(doc.Tables().m_patternHashes[index], HashOf(entry));
        const Dib back = Unpacked(entry);
        EXPECT_EQ(CompareBitmapPixels(back, changed), 0);
        EXPECT_EQ(back.header.biXPelsPerMeter, changed.header.biXPelsPerMeter);
    }
}

// A bitmap that cannot be packed empties the entry, as packing it always
// did; an empty entry holds nothing.
TEST_F(PatternEntryTest, ABitmapThatCannotBePackedEmptiesTheEntry)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    Dib odd = Unpacked(doc.Tables().m_patterns[2]);
    odd.header.biBitCount = 3;
    EXPECT_FALSE(PackedHolds(doc.Tables().m_patterns[2], odd));
    EXPECT_FALSE(TakePatternEntry(doc, 2, odd));
    EXPECT_TRUE(doc.Tables().m_patterns[2].IsEmpty());

    Dib shortBits = Unpacked(doc.Tables().m_patterns[4]);
    shortBits.bits.pop_back();
    EXPECT_FALSE(TakePatternEntry(doc, 4, shortBits));
    EXPECT_TRUE(doc.Tables().m_patterns[4].IsEmpty());
    EXPECT_FALSE(PackedHolds(doc.Tables().m_patterns[4], Unpacked(doc.Tables().m_patterns[5])));
}

// A .vqd of a new drawing read into a new drawing keeps the factory
// blocks; a file whose pattern differs gets that pattern with its hash.
TEST_F(PatternEntryTest, ReadingAFileKeepsTheFactoryBlocksItHolds)
{
    CSolvaneDoc source;
    NewDrawing(source);
    Dib changed = Unpacked(source.Tables().m_patterns[6]);
    changed.bits.front() ^= 0xFF;
    ASSERT_TRUE(TakePatternEntry(source, 6, changed));
    const Bytes file = WriteToBytes(source);

    CSolvaneDoc fresh;
    NewDrawing(fresh);
    CSolvaneDoc read;
    NewDrawing(read);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(read, file, problem));
    ASSERT_EQ(read.Tables().m_patternCount, fresh.Tables().m_patternCount);
    for (int index = 0; index < read.Tables().m_patternCount; ++index) {
        SCOPED_TRACE(index);
        const std::size_t i = std::size_t(index);
        if (index == 6) {
            EXPECT_TRUE(read.Tables().m_patterns[i].IsOwned());
            EXPECT_EQ(CompareBitmapPixels(Unpacked(read.Tables().m_patterns[i]), changed), 0);
            EXPECT_EQ(read.Tables().m_patternHashes[i], HashBitmapPixels(changed));
            EXPECT_NE(CompareBitmapPixels(Unpacked(read.Tables().m_patterns[i]), Unpacked(fresh.Tables().m_patterns[i])), 0);
        } else {
            EXPECT_EQ(read.Tables().m_patterns[i].GetBlock(), fresh.Tables().m_patterns[i].GetBlock());
            EXPECT_EQ(read.Tables().m_patternHashes[i], fresh.Tables().m_patternHashes[i]);
        }
    }
}

// A drawing whose own pattern differs from the factory's at a position
// takes the file's pattern there (the file holds the factory's), and keeps
// the shared factory blocks everywhere else.
TEST_F(PatternEntryTest, ADrawingsOwnPatternIsReplacedByTheFilesFactoryPattern)
{
    CSolvaneDoc source;
    NewDrawing(source);
    const Bytes file = WriteToBytes(source);

    CSolvaneDoc fresh;
    NewDrawing(fresh);
    for (const int changedIndex : {0, 9, 70}) {
        SCOPED_TRACE(changedIndex);
        CSolvaneDoc read;
        NewDrawing(read);
        ASSERT_GT(read.Tables().m_patternCount, changedIndex);
        Dib own = Unpacked(read.Tables().m_patterns[std::size_t(changedIndex)]);
        own.bits.front() ^= 0x3C;
        ASSERT_TRUE(TakePatternEntry(read, changedIndex, own));
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(read, file, problem));
        for (int index = 0; index < read.Tables().m_patternCount; ++index) {
            SCOPED_TRACE(index);
            const std::size_t i = std::size_t(index);
            EXPECT_EQ(CompareBitmapPixels(Unpacked(read.Tables().m_patterns[i]), Unpacked(fresh.Tables().m_patterns[i])), 0);
            EXPECT_EQ(read.Tables().m_patternHashes[i], fresh.Tables().m_patternHashes[i]);
            if (index != changedIndex) {
                EXPECT_EQ(read.Tables().m_patterns[i].GetBlock(), fresh.Tables().m_patterns[i].GetBlock());
            }
        }
    }
}
