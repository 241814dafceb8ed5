// Pattern references of shapes that travel between documents, and the
// stationery conversion of pen patterns into own bitmaps.

#include "document/SolvaneDoc.h"
#include "model/TestShapes.h"
#include "model/VQFillShape.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An 8 x 8 one-bit pattern whose first row holds the byte.
Dib Pattern(BYTE firstRow)
{
    Dib dib = Dib::Create(8, 8, 1);
    dib.colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // The patterns in these tests differ in this byte alone, so two of them are equal exactly when
    // their bytes are.
    dib.bits[0] = firstRow;
    return dib;
}

CGradientPack Gradient(COLORREF from, COLORREF to)
{
    CGradientPack g;
    g.m_positions = {0.0, 1.0};
    g.m_colors = {from, to};
    return g;
}

// Appends a pattern to the document's table and an item for it; answers
// the item's position.
int AddPattern(CVersionDoc& doc, const Dib& dib)
{
    // This is the entry in the pattern table, a different number from the item position returned
    // below. The two drift apart once a gradient has been added between patterns.
    const int entry = doc.Tables().m_patternCount++;
    doc.Tables().m_patterns[size_t(entry)].SetFromDib(dib);
    // The hash sits at the same index as the pattern and has to be filled in with it, so that the
    // pattern can be found by its pixels.
    doc.Tables().m_patternHashes[size_t(entry)] = HashBitmapPixels(dib);
    CPackedItem item;
    item.SetKind(CPackedItem::kPattern);
    item.SetTableEntry(&doc.Tables(), entry);
    doc.Tables().m_packedItems.push_back(std::move(item));
    return int(doc.Tables().m_packedItems.size() - 1);
}

int AddGradient(CVersionDoc& doc, const CGradientPack& gradient)
{
    // Gradients are counted in a table of their own but share the list of items with the patterns,
    // so positions run through both kinds.
    const int entry = doc.Tables().m_gradientCount++;
    doc.Tables().m_gradients[size_t(entry)] = gradient;
    CPackedItem item;
    item.SetKind(CPackedItem::kGradient);
    item.SetTableEntry(&doc.Tables(), entry);
    doc.Tables().m_packedItems.push_back(std::move(item));
    return int(doc.Tables().m_packedItems.size() - 1);
}

// The pixels of the pattern an item position names.
Dib ItemBitmap(const CVersionDoc& doc, int position)
{
    Dib out;
    doc.Tables().m_packedItems.at(size_t(position)).GetPattern()->Unpack(out);
    return out;
}

// A fill shape whose pen and fill are patterns of those positions.
struct PatternedShape : CVQFillShape {
    // The numbers are stored without a check, which lets tests build shapes whose positions name
    // no item.
    PatternedShape(int penPosition, int fillPosition)
    {
        m_pen.m_kind = kPaintPattern;
        m_pen.m_value = penPosition;
        m_fill.m_kind = kPaintPattern;
        m_fill.m_value = fillPosition;
    }
};

TEST(VQShapePatterns, CopyingReusesAnEqualPatternAndAppendsANewOneOnce)
{
    CVersionDoc source, target;
    AddPattern(source, Pattern(0x11));
    const int shared = AddPattern(source, Pattern(0x22));
    const int fresh = AddPattern(source, Pattern(0x33));
    const int sourceGradient = AddGradient(source, Gradient(0xFF, 0xFF00));
    AddPattern(target, Pattern(0x99));
    // The target already holds equals of the second source pattern and of the source gradient, but
    // at positions 1 and 2 of its own list.
    const int targetShared = AddPattern(target, Pattern(0x22));
    const int targetGradient = AddGradient(target, Gradient(0xFF, 0xFF00));

    PatternedShape first(shared, fresh);
    first.CopyPatternsTo(target.Tables(), source.Tables());
    EXPECT_EQ(first.m_pen.m_value, targetShared);
    ASSERT_EQ(first.m_fill.m_kind, kPaintPattern);
    EXPECT_EQ(first.m_fill.m_value, 3);   // appended after the gradient
    // Three patterns but four items, since the gradient takes a position as well. The new pattern
    // is therefore table entry 2 and item 3.
    EXPECT_EQ(target.Tables().m_patternCount, 3);
    EXPECT_EQ(CompareBitmapPixels(ItemBitmap(target, 3), Pattern(0x33)), 0);
    EXPECT_EQ(target.Tables().m_patternHashes[2], HashBitmapPixels(Pattern(0x33)));

    PatternedShape second(fresh, sourceGradient);
    second.CopyPatternsTo(target.Tables(), source.Tables());
    // The pattern copied for the first shape is found again by its pixels, so the second shape
    // adds no item.
    EXPECT_EQ(second.m_pen.m_value, 3);                // the pattern appended before
    EXPECT_EQ(second.m_fill.m_value, targetGradient);   // an equal gradient
    EXPECT_EQ(target.Tables().m_packedItems.size(), 4u);

    // A gradient the target lacks is copied into its table.
    source.Tables().m_gradients[0] = Gradient(0x1, 0x2);
    PatternedShape third(shared, sourceGradient);
    third.CopyPatternsTo(target.Tables(), source.Tables());
    EXPECT_EQ(third.m_fill.m_value, 4);
    EXPECT_EQ(target.Tables().m_gradientCount, 2);
    EXPECT_TRUE(target.Tables().m_gradients[1].IsEqual(Gradient(0x1, 0x2)));

    PatternedShape outside(0, 99);
    // The pen's position is valid and the fill's is past the end of the source items; one such
    // position is enough to throw.
    EXPECT_THROW(outside.CopyPatternsTo(target.Tables(), source.Tables()), CInvalidArgException);
}

TEST(VQShapePatterns, AttachingTwoShapesOfOneSourceItemAppendsItOnce)
{
    CVersionDoc source;
    AddPattern(source, Pattern(0x11));
    const int item = AddPattern(source, Pattern(0x22));
    std::vector<CPackedItem> target;
    // The target starts with one item so that appended positions differ from a plain count from
    // zero.
    target.emplace_back();
    // Indexed by source position and holding the target position, with -1 for an item not copied
    // yet. Sharing it between calls is what stops a second copy.
    std::vector<int> map(source.Tables().m_packedItems.size(), -1);

    PatternedShape first(item, item);
    PatternedShape second(item, 0);
    first.AttachPatterns(target, source.Tables(), map);
    second.AttachPatterns(target, source.Tables(), map);
    EXPECT_EQ(first.m_pen.m_value, 1);
    EXPECT_EQ(first.m_fill.m_value, 1);
    EXPECT_EQ(second.m_pen.m_value, 1);
    EXPECT_EQ(second.m_fill.m_value, 2);
    ASSERT_EQ(target.size(), 3u);
    // The copy holds its own pixels and does not refer to the source document's table.
    EXPECT_TRUE(target[1].IsOwned());
    Dib copied;
    ASSERT_TRUE(target[1].GetPattern()->Unpack(copied));
    EXPECT_EQ(CompareBitmapPixels(copied, Pattern(0x22)), 0);
    // Source item 1 was needed first and became target item 1; source item 0 came with the second
    // shape and became item 2.
    EXPECT_EQ(map, (std::vector<int>{2, 1}));
}

TEST(VQShapePatterns, MarkingDetachingAndRemappingThroughTheItems)
{
    CVersionDoc doc;
    AddPattern(doc, Pattern(0x11));
    const int pattern = AddPattern(doc, Pattern(0x22));
    const int gradient = AddGradient(doc, Gradient(0xFF, 0));

    PatternedShape shape(pattern, gradient);
    std::vector<int> used(2048, 0);
    shape.MarkUsedPatterns(doc.Tables(), used);
    EXPECT_EQ(used[size_t(pattern)], 1);
    EXPECT_EQ(used[size_t(gradient)], 1);
    EXPECT_EQ(used[0], 0);

    // The bitmap table is shared by the whole program, so the checks compare with the count taken
    // here and not with a fixed number.
    const size_t bitmaps = BitmapTable::Count();
    // Indexed by item position: the gradient stands at 2 and is sent to 7. The pattern's own entry
    // stays -1, as a pattern leaves as a bitmap and needs no mapping.
    const std::vector<int> gradientMap{-1, -1, 7};
    shape.DetachPatterns(doc.Tables().m_packedItems, gradientMap);
    ASSERT_EQ(shape.m_pen.m_kind, kPaintBitmap);
    EXPECT_EQ(CompareBitmapPixels(*BitmapTable::Find(shape.m_pen.OwnBitmap()), Pattern(0x22)), 0);
    EXPECT_EQ(BitmapTable::Count(), bitmaps + 1);
    EXPECT_EQ(shape.m_fill.m_kind, kPaintPattern);
    EXPECT_EQ(shape.m_fill.m_value, 7);

    // Pasting into another document: the own bitmap finds the equal pattern.
    CVersionDoc target;
    AddPattern(target, Pattern(0x44));
    // Placed second, so that finding it takes a comparison of pixels and not just the first item.
    const int equal = AddPattern(target, Pattern(0x22));
    shape.m_fill.m_value = 1;
    const std::vector<int> pasteMap{0, 0};
    // The fill goes through the map, from 1 to 0. The pen has no position to map; its bitmap is
    // looked up among the target's patterns and released once the equal one is found.
    shape.RemapPatterns(target.Tables(), pasteMap);
    EXPECT_EQ(shape.m_pen.m_kind, kPaintPattern);
    EXPECT_EQ(shape.m_pen.m_value, equal);
    EXPECT_EQ(shape.m_fill.m_value, 0);
    EXPECT_EQ(BitmapTable::Count(), bitmaps);   // the own bitmap went
}

TEST(VQShapePatterns, PositionsFromOutsideThatNameNothingLeaveNoPaint)
{
    CVersionDoc doc;
    AddPattern(doc, Pattern(0x11));
    std::vector<int> used(2048, 0);
    // 5000 is past both the items and the marks, and -3 is below zero; neither may touch the
    // vector.
    PatternedShape shape(5000, -3);
    shape.MarkUsedPatterns(doc.Tables(), used);
    EXPECT_EQ(std::count(used.begin(), used.end(), 1), 0);

    PatternedShape detached(5, -3);
    // The map has an entry for 5 but the document has one item, so being within the map does not
    // make a position valid.
    detached.DetachPatterns(doc.Tables().m_packedItems, std::vector<int>(8, 0));
    EXPECT_EQ(detached.m_pen.m_kind, kPaintNone);
    EXPECT_EQ(detached.m_fill.m_kind, kPaintNone);

    // A map entry naming no item of the target is refused as well.
    PatternedShape remapped(0, 1);
    // Position 0 maps to the one existing item and is kept. Position 1 maps to 9, which the
    // document does not have, so that paint is dropped.
    remapped.RemapPatterns(doc.Tables(), std::vector<int>{0, 9});
    EXPECT_EQ(remapped.m_pen.m_kind, kPaintPattern);
    EXPECT_EQ(remapped.m_fill.m_kind, kPaintNone);

    std::vector<CPackedItem> target;
    // One entry for the one source item; the fill's position 1 lies outside both.
    std::vector<int> map(1, -1);
    PatternedShape attached(0, 1);
    attached.AttachPatterns(target, doc.Tables(), map);
    EXPECT_EQ(attached.m_pen.m_value, 0);
    EXPECT_EQ(attached.m_fill.m_kind, kPaintNone);
}

TEST(VQShapePatterns, AFullPatternTableRefusesTheAppend)
{
    CVersionDoc target;
    // Setting the count is enough to make the table look full; no patterns have to be stored.
    target.Tables().m_patternCount = CVersionDoc::kTableSize;
    CVQShape shape;
    shape.m_pen.SetOwnBitmap(BitmapTable::Add(Pattern(0x5A)));
    // Noted before the call, to show that a refused append leaves the pen with the same bitmap and
    // adds no item.
    const DibHandle own = shape.m_pen.OwnBitmap();
    EXPECT_THROW(shape.RemapPatterns(target.Tables(), {}), CArchiveException);
    EXPECT_EQ(shape.m_pen.OwnBitmap(), own);   // the pen keeps its bitmap
    EXPECT_TRUE(target.Tables().m_packedItems.empty());
}

// ---- palette colours and stationery

TEST(VQShapePalette, PaletteColoursBecomeRGBByTheirSixteenBitIndex)
{
    CSolvaneDoc doc;
    // More than 256 entries, so that index 258 needs more than one byte. Cut to its low byte it
    // would read entry 2, which is left at zero.
    std::vector<PALETTEENTRY> entries(300);
    entries[1] = {10, 20, 30, 0};
    entries[258] = {1, 2, 3, 0};
    doc.Tables().m_palette.CreatePalette(entries.data(), int(entries.size()));

    CVQFillShape shape;
    shape.m_pen.m_value = std::int32_t(PaletteColor(258));
    shape.m_fill.m_kind = kPaintColor;
    shape.m_fill.m_value = std::int32_t(PaletteColor(1));
    shape.ResolvePaletteColors(doc.Tables(), false);
    EXPECT_EQ(shape.m_pen.m_value, std::int32_t(RGB(1, 2, 3)));
    EXPECT_EQ(shape.m_fill.m_value, std::int32_t(RGB(10, 20, 30)));

    // Plain colours and other kinds stay.
    CVQFillShape plain;
    plain.m_pen.m_value = 0x123456;
    plain.m_fill.m_kind = kPaintPattern;
    // The value looks like a palette colour, but the kind says pattern, so it is a position and
    // must not be converted.
    plain.m_fill.m_value = std::int32_t(PaletteColor(1));
    plain.ResolvePaletteColors(doc.Tables(), true);
    EXPECT_EQ(plain.m_pen.m_value, 0x123456);
    EXPECT_EQ(plain.m_fill.m_value, std::int32_t(PaletteColor(1)));
}

TEST(VQShapePalette, StationeryTurnsPatternItemsBeyondTheFactoryOnesIntoOwnBitmaps)
{
    CSolvaneDoc doc;
    // Fills positions 0 to 70, the range in which a pattern stays a position.
    for (int i = 0; i < 71; ++i)
        AddPattern(doc, Pattern(BYTE(i)));
    // Added between the patterns so that position and table entry differ for the next one, 72
    // against 71.
    const int gradient = AddGradient(doc, Gradient(0, 0xFFFFFF));   // position 71
    const int pattern = AddPattern(doc, Pattern(0xC3));            // position 72, table entry 71

    struct Case {
        int position;
        bool convert;
        BYTE kind;
    } const cases[] = {
        {70, true, kPaintPattern},         // a factory pattern stays
        {gradient, true, kPaintPattern},   // a gradient stays a position
        {pattern, false, kPaintPattern},   // copying out keeps positions
        {pattern, true, kPaintBitmap},
        {500, true, kPaintPattern},        // names no item: left alone
    };
    for (const Case& c : cases) {
        CVQShape shape;
        shape.m_pen.m_kind = kPaintPattern;
        shape.m_pen.m_value = c.position;
        // The flag chooses the conversion for stationery; without it the pen keeps its position
        // even beyond the first 71.
        shape.ResolvePaletteColors(doc.Tables(), c.convert);
        EXPECT_EQ(shape.m_pen.m_kind, c.kind) << c.position;
        if (c.kind == kPaintBitmap)
            EXPECT_EQ(CompareBitmapPixels(*BitmapTable::Find(shape.m_pen.OwnBitmap()), Pattern(0xC3)), 0);
        else
            EXPECT_EQ(shape.m_pen.m_value, c.position);
    }

    // Fill patterns stay positions whatever the flag.
    CVQFillShape filled;
    filled.m_fill.m_kind = kPaintPattern;
    filled.m_fill.m_value = pattern;
    // The same position that becomes a bitmap in a pen, with the same flag, is left alone in a
    // fill.
    filled.ResolvePaletteColors(doc.Tables(), true);
    EXPECT_EQ(filled.m_fill.m_kind, kPaintPattern);
}

} // namespace
