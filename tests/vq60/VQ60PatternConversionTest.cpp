// The document's pattern bitmaps and gradients as elements of the pattern
// table, and the elements of a file's table as the document's.

#include "formats/vq60/VQ60Archive.h"
#include "formats/vq60/VQ60PatternTable.h"
#include "formats/vq60/VQ60Stream.h"

#include "document/FactoryTables.h"
#include "document/VersionDoc.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "model/PatternRefs.h"
#include "platform/Dib.h"
#include "platform/DibSection.h"
#include "platform/GlobalMemory.h"

#include "VQ60Bytes.h"
#include "VQ60TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace formatVQ60;

namespace {

float Component(int byte)
{
    return float(byte) * 0.003921569f;
}

CGradientPack MakeGradient(bool radial, double cx, double cy, double angle = 30)
{
    CGradientPack g;
    g.m_bRadial = radial;
    g.m_angle = angle;
    g.m_centerX = cx;
    g.m_centerY = cy;
    g.m_positions = {0.0, 0.25, 1.0};
    g.m_colors = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(10, 20, 30)};
    return g;
}

std::vector<std::uint8_t> WriteItem(const CPackedItem& item)
{
    return StoreWith([&](VQ60Archive& ar) { ar.WritePattern(item); });
}

// A table of the given elements after the list marker, as the writer lays
// it out, read back through the table reader.
// A table read, with the bytes its pixels lie in.
struct TableRead {
    std::vector<std::uint8_t> bytes;
    VQ60PatternTable table;
};

TableRead ReadTable(const std::vector<std::vector<std::uint8_t>>& elements)
{
    VQ60Bytes b;
    b.u64(elements.size() + 1).u64(24).u64(kPatternListMarker).u64(kPatternMarkerValue);
    for (const auto& e : elements)
        b.data.insert(b.data.end(), e.begin(), e.end());
    TableRead read;
    read.bytes = std::move(b.data);
    VQ60Stream stream;
    stream.SetRange(read.bytes.data(), read.bytes.size());
    EXPECT_TRUE(read.table.Read(stream));
    return read;
}

TEST(VQ60PatternConversion, AGradientElementAsTheLayoutSays)
{
    CGradientPack g = MakeGradient(false, -0.25, 0.1);
    CPackedItem item;
    item.SetOwned(new CGradientPack(g));
    VQ60Bytes expected;
    expected.u64(32 + 3 * 20).u64(0x1000012).f32(30).i32(1).f32(0.25f).f32(float(0.1 + 0.5));
    expected.f32(Component(255)).f32(0).f32(0).f32(1).f32(0);
    expected.f32(0).f32(Component(128)).f32(0).f32(1).f32(0.25f);
    expected.f32(Component(10)).f32(Component(20)).f32(Component(30)).f32(1).f32(1);
    EXPECT_EQ(Hex(WriteItem(item)), Hex(expected.data));

    // Radial gradients store a linear flag of 0; only as many stops as
    // there are both colours and positions for.
    item.GetGradient()->m_bRadial = true;
    item.GetGradient()->m_positions.pop_back();
    const auto bytes = WriteItem(item);
    ASSERT_EQ(bytes.size(), 32u + 2 * 20);
    EXPECT_EQ(Hex(bytes, 0, 8), "0000000000000048");
    EXPECT_EQ(Hex(bytes, 20, 4), "00000000");
}

TEST(VQ60PatternConversion, GradientCentresMoveByHalf)
{
    struct Case {
        double centre;
        float stored;
    };
    const Case cases[] = {{0.0, 0.5f}, {-0.5, 0.0f}, {-0.25, 0.25f}, {0.5, 1.0f}, {-1.0, -0.5f}, {0.125, 0.625f}};
    VQ60Archive ar;
    for (const Case& c : cases) {
        const auto bytes = StoreWith([&](VQ60Archive& out) { out.WriteGradientPattern(MakeGradient(true, c.centre, -c.centre)); });
        EXPECT_EQ(Hex(bytes, 8, 8), Hex(VQ60Bytes().f32(c.stored).f32(float(-c.centre + 0.5)).data)) << c.centre;

        PhGradientPattern element;
        element.centreX = c.stored;
        element.centreY = 0.5f;
        auto doc = std::make_unique<CVersionDoc>();
        ar.LoadGradientPattern(element, *doc);
        EXPECT_EQ(doc->Tables().m_gradients[0].m_centerX, c.centre) << c.centre;
        EXPECT_EQ(doc->Tables().m_gradients[0].m_centerY, 0.0);
    }
}

TEST(VQ60PatternConversion, GradientElementsLoadIntoTheNextEntry)
{
    PhGradientPattern element;
    element.angle = 135;
    element.linear = 7;
    element.centreX = 0.75f;
    element.centreY = 0.5f;
    element.stops = {{1, 0.5f, 0, 0.2f, 0}, {-1, 2, Component(200), 1, 0.5f}};
    auto doc = std::make_unique<CVersionDoc>();
    doc->Tables().m_gradientCount = 3;
    VQ60Archive ar;
    ar.LoadGradientPattern(element, *doc);
    EXPECT_EQ(doc->Tables().m_gradientCount, 4);
    const CGradientPack& g = doc->Tables().m_gradients[3];
    EXPECT_FALSE(g.m_bRadial);   // any non-zero flag is linear
    EXPECT_EQ(g.m_angle, 135.0);
    EXPECT_EQ(g.m_centerX, 0.25);
    EXPECT_EQ(g.m_positions, (std::vector<double>{0.0, 0.5}));
    EXPECT_EQ(g.m_colors, (std::vector<COLORREF>{0xFF000000u | RGB(255, 127, 0), 0xFF000000u | RGB(0, 255, 200)}));
    ASSERT_EQ(doc->Tables().m_packedItems.size(), 1u);
    EXPECT_EQ(doc->Tables().m_packedItems[0].GetKind(), CPackedItem::kGradient);
    EXPECT_EQ(doc->Tables().m_packedItems[0].GetGradient(), &doc->Tables().m_gradients[3]);
    EXPECT_FALSE(doc->Tables().m_packedItems[0].IsOwned());

    element.linear = 0;
    ar.LoadGradientPattern(element, *doc);
    EXPECT_TRUE(doc->Tables().m_gradients[4].m_bRadial);
}

TEST(VQ60PatternConversion, APatternBitmapElementAsTheLayoutSays)
{
    // A 1-bit pattern 3 x 2: set bits are white, clear ones black.
    Dib mono = Dib::Create(3, 2, 1);
    mono.ScanLine(0)[0] = 0xA0;   // 1 0 1
    mono.ScanLine(1)[0] = 0x40;   // 0 1 0
    CPackedItem item;
    auto* pattern = new CPackedDIB;
    ASSERT_TRUE(pattern->SetFromDib(mono));
    item.SetOwned(pattern);
    VQ60Bytes expected;
    expected.u64(16 + 16 + 6 * 4).u64(0x1000011).u32(8).u32(3).u32(2).f32(0);
    const std::uint32_t white = 0xFFFFFFFF, black = 0x000000FF;
    for (std::uint32_t pixel : {white, black, white, black, white, black})
        expected.u32(pixel);
    EXPECT_EQ(Hex(WriteItem(item)), Hex(expected.data));
}

TEST(VQ60PatternConversion, ItemsThatCannotBeWrittenAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(CPackedItem&)> make;
        const char* error;
    };
    const Case cases[] = {
        {"no kind", [](CPackedItem&) {}, "unpexpected pattern type"},
        {"kind 5", [](CPackedItem& item) { item.SetOwned(5, new CGradientPack); }, "unpexpected pattern type"},
        {"8 bits per pixel",
         [](CPackedItem& item) {
             auto* p = new CPackedDIB;
             p->SetFromDib(Dib::Create(8, 8, 8));
             item.SetOwned(p);
         },
         "unsupported bit depth"},
        {"a pattern without a bitmap", [](CPackedItem& item) { item.SetOwned(new CPackedDIB); }, "unsupported bit depth"},
    };
    for (const Case& c : cases) {
        CPackedItem item;
        c.make(item);
        try {
            WriteItem(item);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const VQ60Error& e) {
            EXPECT_STREQ(e.what(), c.error) << c.name;
        }
    }
}

// A file's table replaces the document's patterns, gradients and items,
// in file order; the pattern map says where each bitmap went.
TEST(VQ60PatternConversion, ATableLoadsInFileOrder)
{
    VQ60Bytes bitmap;   // 2 x 1: red opaque, blue half transparent
    bitmap.u64(40).u64(kPatternBitmap).u32(8).u32(2).u32(1).f32(0);
    bitmap.u8(255).u8(0).u8(0).u8(255).u8(0).u8(0).u8(255).u8(128);
    VQ60Bytes other;   // 16 bits per component: passed over
    other.u64(36).u64(kPatternBitmap).u32(16).u32(1).u32(1).f32(0).u32(0);
    VQ60Bytes gradient;
    gradient.u64(52).u64(kPatternGradient).f32(90).i32(0).f32(0.5f).f32(0.5f).f32(1).f32(1).f32(1).f32(1).f32(1);
    const TableRead read = ReadTable({bitmap.data, other.data, gradient.data, bitmap.data});
    const VQ60PatternTable& table = read.table;
    ASSERT_EQ(table.elements.size(), 3u);

    auto doc = std::make_unique<CVersionDoc>();
    doc->Tables().m_packedItems.resize(5);
    doc->Tables().m_patternCount = 9;
    doc->Tables().m_gradientCount = 4;
    VQ60Archive ar;
    ar.m_patternMap = {7, 7, 7};
    ar.LoadPatterns(table, *doc);
    EXPECT_EQ(doc->Tables().m_patternCount, 2);
    EXPECT_EQ(doc->Tables().m_gradientCount, 1);
    ASSERT_EQ(doc->Tables().m_packedItems.size(), 3u);
    EXPECT_EQ(doc->Tables().m_packedItems[0].GetPattern(), &doc->Tables().m_patterns[0]);
    EXPECT_EQ(doc->Tables().m_packedItems[1].GetGradient(), &doc->Tables().m_gradients[0]);
    EXPECT_EQ(doc->Tables().m_packedItems[2].GetPattern(), &doc->Tables().m_patterns[1]);
    EXPECT_EQ(ar.m_patternMap, (std::vector<std::uint16_t>{0, 1}));
    EXPECT_TRUE(doc->Tables().m_gradients[0].m_bRadial);
    EXPECT_EQ(doc->Tables().m_gradients[0].m_colors, (std::vector<COLORREF>{0xFFFFFFFF}));

    // The pattern is a 32-bit bitmap of the same picture, its hash beside it.
    Dib dib;
    ASSERT_TRUE(doc->Tables().m_patterns[0].Unpack(dib));
    EXPECT_EQ(dib.BitCount(), 32);
    EXPECT_EQ(dib.header.biSize, 40u);
    EXPECT_EQ(dib.header.biPlanes, 1);
    EXPECT_EQ(dib.header.biHeight, 1);
    // Blue, green, red, alpha in memory.
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(dib.ScanLine(0), dib.ScanLine(0) + 8)), "0000ffff" "ff000080");
    EXPECT_EQ(doc->Tables().m_patternHashes[0], HashBitmapPixels(dib));
    EXPECT_NE(doc->Tables().m_patternHashes[0], 0u);
}

// What is written comes back: gradients equal, pictures the same (a 1-bit
// pattern as black and white).
TEST(VQ60PatternConversion, ItemsSurviveARoundTrip)
{
    auto doc = std::make_unique<CVersionDoc>();
    Dib mono = Dib::Create(9, 3, 1);
    mono.colors[1] = RGBQUAD{255, 255, 255, 0};
    for (int y = 0; y < 3; ++y) {
        mono.ScanLine(y)[0] = BYTE(0x5A << y);
        mono.ScanLine(y)[1] = 0x80;
    }
    QImage colour(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            colour.setPixel(x, y, qRgba(x * 60, y * 60, 7, 255 - x));
    ASSERT_TRUE(doc->Tables().m_patterns[0].SetFromDib(mono));
    ASSERT_TRUE(doc->Tables().m_patterns[1].SetFromDib(Dib::FromImage(colour)));
    // Colours as a file gives them, 0xFF in the top byte.
    doc->Tables().m_gradients[0] = MakeGradient(false, -0.3, 0.2, 45);
    doc->Tables().m_gradients[1] = MakeGradient(true, 0.0, -0.5, -10);
    for (CGradientPack* g : {&doc->Tables().m_gradients[0], &doc->Tables().m_gradients[1]})
        for (COLORREF& c : g->m_colors)
            c |= 0xFF000000u;
    doc->Tables().m_patternCount = 2;
    doc->Tables().m_gradientCount = 2;
    const std::pair<CPackedItem::Kind, int> order[] = {
        {CPackedItem::kGradient, 0}, {CPackedItem::kPattern, 0}, {CPackedItem::kGradient, 1}, {CPackedItem::kPattern, 1}};
    std::vector<std::vector<std::uint8_t>> elements;
    for (const auto& [kind, index] : order) {
        CPackedItem item;
        item.SetKind(kind);
        ASSERT_TRUE(item.SetTableEntry(&doc->Tables(), index));
        elements.push_back(WriteItem(item));
        doc->Tables().m_packedItems.push_back(std::move(item));
    }

    auto back = std::make_unique<CVersionDoc>();
    VQ60Archive ar;
    ar.LoadPatterns(ReadTable(elements).table, *back);
    ASSERT_EQ(back->Tables().m_packedItems.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(back->Tables().m_packedItems[i].GetKind(), order[i].first);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(back->Tables().m_gradients[i].IsEqual(doc->Tables().m_gradients[i])) << i;
        Dib before, after;
        ASSERT_TRUE(doc->Tables().m_patterns[i].Unpack(before));
        ASSERT_TRUE(back->Tables().m_patterns[i].Unpack(after));
        EXPECT_EQ(after.BitCount(), 32);
        const QImage a = before.ToImage();
        const QImage b = after.ToImage();
        ASSERT_EQ(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                EXPECT_EQ(b.pixel(x, y), a.pixel(x, y)) << i << ": " << x << "," << y;
    }
    // The colour pattern keeps its alpha too.
    Dib before, after;
    ASSERT_TRUE(doc->Tables().m_patterns[1].Unpack(before));
    ASSERT_TRUE(back->Tables().m_patterns[1].Unpack(after));
    EXPECT_EQ(after.bits, before.bits);
}

// The bytes of a packed block.
std::vector<std::uint8_t> BlockBytes(const CPackedDIB& packed)
{
    const auto* base = static_cast<const std::uint8_t*>(GlobalLock(packed.GetBlock()));
    return base ? std::vector<std::uint8_t>(base, base + GlobalSize(packed.GetBlock())) : std::vector<std::uint8_t>{};
}

// A bitmap element of that size holding those pixels.
std::vector<std::uint8_t> BitmapElement(std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint8_t>& pixels)
{
    VQ60Bytes b;
    b.u64(32 + pixels.size()).u64(kPatternBitmap).u32(8).u32(width).u32(height).f32(0);
    b.data.insert(b.data.end(), pixels.begin(), pixels.end());
    return b.data;
}

// Entries read from a table come out as packing their pixels makes them,
// whether or not the pixels are a factory pattern's (at its own number or
// another's, or the same bytes in another shape); and each entry writes back
// the element it was read from.
TEST(VQ60PatternConversion, EntriesReadAreTheirPixelsPackedAndWriteBackTheSame)
{
    const auto factory = [](int index) { return PatternPixelsFromDib(FactoryPatternDib(index)); };
    std::vector<std::uint8_t> changed = factory(2);
    changed[100] ^= 0x01;
    std::vector<std::uint8_t> translucent = factory(3);
    translucent[3] = 0x7F;
    struct Entry {
        const char* name;
        std::uint32_t width, height;
        std::vector<std::uint8_t> pixels;
    };
    const std::vector<Entry> entries = {
        {"factory 0 at 0", 8, 8, factory(0)},
        {"factory 1 at 1", 8, 8, factory(1)},
        {"one pixel off factory 2", 8, 8, changed},
        {"factory 3 with a translucent pixel", 8, 8, translucent},
        {"factory 9 at 4", 8, 8, factory(9)},
        {"factory 5 as 16 x 4", 16, 4, factory(5)},
        {"factory 6 at 6", 8, 8, factory(6)},
        {"factory 7 as 4 x 16", 4, 16, factory(7)},
        {"factory 8 at 8", 8, 8, factory(8)},
    };
    std::vector<std::vector<std::uint8_t>> elements;
    for (const Entry& e : entries)
        elements.push_back(BitmapElement(e.width, e.height, e.pixels));

    auto doc = std::make_unique<CVersionDoc>();
    VQ60Archive ar;
    ar.LoadPatterns(ReadTable(elements).table, *doc);
    ASSERT_EQ(doc->Tables().m_patternCount, int(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Dib packedFrom = DibFromPatternPixels(e.width, e.height, e.pixels);
        CPackedDIB expected;
        ASSERT_TRUE(expected.SetFromDib(packedFrom));
        EXPECT_EQ(Hex(BlockBytes(doc->Tables().m_patterns[i])), Hex(BlockBytes(expected))) << e.name;
        EXPECT_EQ(doc->Tables().m_patternHashes[i], HashBitmapPixels(packedFrom)) << e.name;
        EXPECT_EQ(Hex(WriteItem(doc->Tables().m_packedItems[i])), Hex(elements[i])) << e.name;
    }
}

// A whole table as a new drawing writes it (every factory pattern at its own
// number), with a few entries that only begin like their factory pattern:
// the same pixels but the last, the pattern's bytes as the first half of a
// bitmap twice as wide or twice as tall; and entries past the factory
// patterns that repeat them. Each entry reads as its own pixels packed, with
// their hash (so that a paste finds the entry instead of adding another),
// and writes back the element it was read from.
TEST(VQ60PatternConversion, AWholeFactoryTableReadsAsItsPixelsWithTheirHashes)
{
    const auto factory = [](int index) { return PatternPixelsFromDib(FactoryPatternDib(index)); };
    const auto joined = [&](int a, int b) {
        std::vector<std::uint8_t> pixels = factory(a);
        const std::vector<std::uint8_t> more = factory(b);
        pixels.insert(pixels.end(), more.begin(), more.end());
        return pixels;
    };
    struct Entry {
        std::uint32_t width, height;
        std::vector<std::uint8_t> pixels;
        int first;   // the earlier entry with the same pixels, or -1
    };
    std::vector<Entry> entries;
    for (int i = 0; i < kFactoryPatternCount; ++i)
        entries.push_back({8, 8, factory(i), -1});
    // Patterns 5 and 13 have a hash other than 0 (an odd count of each colour).
    entries[5].pixels[entries[5].pixels.size() - 2] ^= 0x01;
    entries[13] = {16, 8, joined(13, 14), -1};
    entries[17] = {8, 16, joined(17, 18), -1};
    entries.push_back({8, 8, factory(0), 0});
    entries.push_back({8, 8, factory(25), 25});
    std::vector<std::vector<std::uint8_t>> elements;
    for (const Entry& e : entries)
        elements.push_back(BitmapElement(e.width, e.height, e.pixels));

    auto doc = std::make_unique<CVersionDoc>();
    VQ60Archive ar;
    ar.LoadPatterns(ReadTable(elements).table, *doc);
    ASSERT_EQ(doc->Tables().m_patternCount, int(entries.size()));
    int nonzero = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Dib packedFrom = DibFromPatternPixels(e.width, e.height, e.pixels);
        CPackedDIB expected;
        ASSERT_TRUE(expected.SetFromDib(packedFrom));
        EXPECT_EQ(Hex(BlockBytes(doc->Tables().m_patterns[i])), Hex(BlockBytes(expected))) << i;
        EXPECT_EQ(doc->Tables().m_patternHashes[i], HashBitmapPixels(packedFrom)) << i;
        nonzero += doc->Tables().m_patternHashes[i] != 0;
        EXPECT_EQ(Hex(WriteItem(doc->Tables().m_packedItems[i])), Hex(elements[i])) << i;
    }
    EXPECT_GT(nonzero, 5);
    // A pattern pasted in finds the first entry with its pixels.
    const std::size_t items = doc->Tables().m_packedItems.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const std::int32_t found = FindOrAppendPattern(doc->Tables(), DibFromPatternPixels(e.width, e.height, e.pixels));
        EXPECT_EQ(found, std::int32_t(e.first < 0 ? int(i) : e.first)) << i;
    }
    EXPECT_EQ(doc->Tables().m_packedItems.size(), items);
    EXPECT_EQ(doc->Tables().m_patternCount, int(entries.size()));
}

// A new drawing's patterns (the factory blocks every drawing shares) and
// the same patterns read from a file write the same elements as owned
// copies of those bitmaps do.
TEST(VQ60PatternConversion, FactoryPatternsWriteAsTheirBitmaps)
{
    std::vector<std::vector<std::uint8_t>> elements;
    for (int i = 0; i < kFactoryPatternCount; ++i)
        elements.push_back(BitmapElement(8, 8, PatternPixelsFromDib(FactoryPatternDib(i))));
    auto read = std::make_unique<CVersionDoc>();
    VQ60Archive ar;
    ar.LoadPatterns(ReadTable(elements).table, *read);
    ASSERT_EQ(read->Tables().m_patternCount, kFactoryPatternCount);

    for (int i = 0; i < kFactoryPatternCount; ++i) {
        const HGLOBAL blocks[] = {FactoryPatterns()[std::size_t(i)].packed.GetBlock(),
                                  read->Tables().m_patterns[std::size_t(i)].GetBlock()};
        for (HGLOBAL block : blocks) {
            CPackedItem shared;
            auto* sharing = new CPackedDIB;
            sharing->Share(block);
            shared.SetOwned(sharing);
            CPackedItem copy;
            auto* owned = new CPackedDIB;
            owned->CopyFrom(block);
            copy.SetOwned(owned);
            EXPECT_EQ(Hex(WriteItem(shared)), Hex(WriteItem(copy))) << i;
            EXPECT_EQ(Hex(WriteItem(shared)), Hex(elements[std::size_t(i)])) << i;
        }
    }
}

TEST(VQ60PatternConversion, TablesBeyondTheDocumentsRoomAreRefusedWhole)
{
    PhBitmapPattern small;
    small.width = 1;
    small.height = 1;
    const std::uint8_t smallPixels[] = {1, 2, 3, 4};
    small.pixels = smallPixels;
    PhBitmapPattern wide = small;
    wide.width = std::uint32_t(kMaxDibSide) + 1;
    const std::vector<std::uint8_t> widePixels(std::size_t(wide.width) * 4);
    wide.pixels = widePixels;

    struct Case {
        const char* name;
        VQ60PatternTable table;
    };
    std::vector<Case> cases;
    cases.push_back({"too wide", {}});
    cases.back().table.elements = {small, wide};
    cases.push_back({"2049 gradients", {}});
    cases.back().table.elements.assign(CVersionDoc::kTableSize + 1, PhGradientPattern{});
    cases.push_back({"2049 patterns", {}});
    cases.back().table.elements.assign(CVersionDoc::kTableSize + 1, small);

    for (const Case& c : cases) {
        auto doc = std::make_unique<CVersionDoc>();
        doc->Tables().m_packedItems.resize(2);
        doc->Tables().m_patternCount = 1;
        doc->Tables().m_gradientCount = 1;
        VQ60Archive ar;
        EXPECT_THROW(ar.LoadPatterns(c.table, *doc), VQ60Error) << c.name;
        EXPECT_EQ(doc->Tables().m_packedItems.size(), 2u) << c.name;
        EXPECT_EQ(doc->Tables().m_patternCount, 1) << c.name;
        EXPECT_EQ(doc->Tables().m_gradientCount, 1) << c.name;
        EXPECT_TRUE(doc->Tables().m_patterns[1].IsEmpty()) << c.name;
    }

    // 2048 of each kind fit.
    VQ60PatternTable full;
    full.elements.assign(CVersionDoc::kTableSize, small);
    full.elements.resize(2 * CVersionDoc::kTableSize, PhGradientPattern{});
    auto doc = std::make_unique<CVersionDoc>();
    VQ60Archive ar;
    ar.LoadPatterns(full, *doc);
    EXPECT_EQ(doc->Tables().m_patternCount, CVersionDoc::kTableSize);
    EXPECT_EQ(doc->Tables().m_gradientCount, CVersionDoc::kTableSize);
    EXPECT_EQ(ar.m_patternMap.back(), CVersionDoc::kTableSize - 1);

    // A full table takes no more, element by element either.
    EXPECT_THROW(ar.LoadBitmapPattern(small, *doc), VQ60Error);
    EXPECT_THROW(ar.LoadGradientPattern(PhGradientPattern{}, *doc), VQ60Error);
    EXPECT_EQ(doc->Tables().m_packedItems.size(), 2u * CVersionDoc::kTableSize);
}

} // namespace
