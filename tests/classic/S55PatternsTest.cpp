// Patterns, gradients and fill items in .s55 drawings: the pattern number
// of an object's own bitmap is the number of its element in the file's
// pattern list, every element's pattern enters the document's table in
// order, and a file without a fill-item list gets items for what it holds.

#include "S55TestFile.h"

#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "formats/classic/ClassicPixMaps.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "model/VQRectangle.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "platform/Language.h"
#include "support/ShapePoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

// An 8 x 8 picture no pattern of a new drawing has: grey with one dark
// pixel where the seed puts it.
Dib Picture(int seed)
{
    Dib dib = Dib::Create(8, 8, 32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            std::memset(dib.ScanLine(y) + 4 * x, x + 8 * y == seed ? 0x10 : 0x90, 3);
    }
    return dib;
}

CVQRectangle* Square()
{
    auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
    rect->UpdateExtents();
    return rect;
}

bool SamePixels(DibHandle handle, const Dib& expected)
{
    const Dib* dib = BitmapTable::Find(handle);
    return dib && CompareBitmapPixels(*dib, expected) == 0;
}

Dib PatternOf(CSolvaneDoc& doc, int index)
{
    Dib dib;
    EXPECT_TRUE(doc.Tables().m_patterns[size_t(index)].Unpack(dib)) << index;
    return dib;
}

int FirstItemOfKind(const CSolvaneDoc& doc, int kind)
{
    for (std::size_t i = 0; i < doc.Tables().m_packedItems.size(); ++i) {
        if (doc.Tables().m_packedItems[i].GetKind() == kind)
            return int(i);
    }
    return -1;
}

std::unique_ptr<CSolvaneDoc> Read(const Bytes& file)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    NewDrawing(*doc);
    FileProblem problem;
    EXPECT_TRUE(ReadBytes(*doc, file, problem)) << int(problem.m_cause) << " at " << problem.m_offset.value_or(0);
    return doc;
}

class S55PatternsTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

// A pen and a fill with bitmaps of their own are numbered as their elements
// of the pattern list, past the document's patterns and the fill items
// (whose numbers come first), and come back as their own through save after
// save; their pictures enter the document's pattern table once. A fill of a
// gradient item keeps its item.
TEST_F(S55PatternsTest, OwnBitmapsTakeTheNumbersOfTheirElementsThroughRepeatedSaves)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    const Dib fillPicture = Picture(9);
    const Dib penPicture = Picture(20);
    CVQRectangle* own = Square();
    FillModel fill;
    fill.SetOwnBitmap(BitmapTable::Add(Dib(fillPicture)));
    own->SetFillModel(fill);
    PenModel pen;
    pen.SetOwnBitmap(BitmapTable::Add(Dib(penPicture)));
    own->CopyPenModelFrom(pen);
    CVQRectangle* graded = Square();
    const int gradientItem = FirstItemOfKind(doc, CPackedItem::kGradient);
    ASSERT_GE(gradientItem, 0);
    FillModel gradient;
    gradient.m_kind = kPaintPattern;
    gradient.m_value = gradientItem;
    graded->SetFillModel(gradient);
    // The own one in front: written last.
    doc.GetLayer(0)->m_shapes.Add(own);
    doc.GetLayer(0)->m_shapes.Add(graded);
    const int patterns = doc.Tables().m_patternCount;
    const int items = int(doc.Tables().m_packedItems.size());
    ASSERT_GT(items, patterns);
    ASSERT_GE(patterns, 71);

    Bytes file = WriteToBytes(doc);
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        const Bytes records = LayerRecords(file, 0);
        const std::size_t second = 2 + BE16(records, 0);
        // The pen is written first (in the head), then the fill.
        EXPECT_EQ(records.at(second + 2 + 21), 3u);
        EXPECT_EQ(BE16(records, second + 2 + 24), unsigned(items + 1));
        EXPECT_EQ(BE16(records, second + 2 + 42), 2u);
        EXPECT_EQ(BE16(records, second + 2 + 44), unsigned(items + 2));
        EXPECT_EQ(BE16(records, 2 + 44), unsigned(gradientItem + 1));
        // The numbers name elements of the list.
        const auto resources = Resources(file);
        const ResourceEntry* list = FindResource(resources, Code("PATL"), 128);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(BE16(file, list->dataOffset + 6), unsigned(items + 3));

        const std::unique_ptr<CSolvaneDoc> read = Read(file);
        const CLayer& layer = *read->GetLayer(0);
        ASSERT_EQ(layer.m_shapes.GetSize(), 2);
        const CVQShape& back = *layer.m_shapes[0];
        ASSERT_EQ(back.GetFillModel().m_kind, kPaintBitmap);
        ASSERT_EQ(back.GetPenModel().m_kind, kPaintBitmap);
        EXPECT_TRUE(SamePixels(back.GetFillModel().OwnBitmap(), fillPicture));
        EXPECT_TRUE(SamePixels(back.GetPenModel().OwnBitmap(), penPicture));
        const FillModel& backGradient = layer.m_shapes[1]->GetFillModel();
        EXPECT_EQ(backGradient.m_kind, kPaintPattern);
        EXPECT_EQ(backGradient.m_value, gradientItem);
        // The two pictures, once each, after the document's patterns.
        ASSERT_EQ(read->Tables().m_patternCount, patterns + 2);
        EXPECT_EQ(CompareBitmapPixels(PatternOf(*read, patterns), penPicture), 0);
        EXPECT_EQ(CompareBitmapPixels(PatternOf(*read, patterns + 1), fillPicture), 0);
        EXPECT_EQ(int(read->Tables().m_packedItems.size()), items);
        file = WriteToBytes(*read);
    }
}

// A number past the fill items names that element of the pattern list,
// whichever pattern it is: the object takes it as its own, and every
// element's pattern enters the document's table in its order, the one the
// object names among them.
TEST_F(S55PatternsTest, NumberPastTheItemsNamesItsElement)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    const int items = int(doc.Tables().m_packedItems.size());
    std::vector<Dib> extra;
    while (doc.Tables().m_patternCount < items + 3) {
        extra.push_back(Picture(int(extra.size())));
        ASSERT_GE(doc.Tables().AddPattern(extra.back()), 0);
    }
    CVQRectangle* rect = Square();
    FillModel fill;
    fill.SetOwnBitmap(BitmapTable::Add(Picture(40)));
    rect->SetFillModel(fill);
    doc.GetLayer(0)->m_shapes.Add(rect);
    Bytes file = WriteToBytes(doc);
    // As a writer that numbers the document's patterns from 1 would: the
    // element two past the items, a pattern of the document's table.
    const std::size_t at = Layers(file).at(0).offset + 4 + 2 + 44;
    ASSERT_EQ(BE16(file, at - 2), 2u);
    const unsigned number = unsigned(items + 2);
    file[at] = std::uint8_t(number >> 8);
    file[at + 1] = std::uint8_t(number);

    const std::unique_ptr<CSolvaneDoc> read = Read(file);
    const FillModel& back = read->GetLayer(0)->m_shapes[0]->GetFillModel();
    ASSERT_EQ(back.m_kind, kPaintBitmap);
    EXPECT_TRUE(SamePixels(back.OwnBitmap(), PatternOf(doc, int(number) - 1)));
    ASSERT_GE(read->Tables().m_patternCount, doc.Tables().m_patternCount);
    for (int i = 71; i < doc.Tables().m_patternCount; ++i)
        EXPECT_EQ(CompareBitmapPixels(PatternOf(*read, i), PatternOf(doc, i)), 0) << i;
}

// A file with gradients and patterns but no fill-item list: its items are
// made from what it holds, every pattern of the table and then every
// gradient, none naming a gradient the file does not have; a pattern number
// names the pattern of that number. They survive a save and reopen.
TEST_F(S55PatternsTest, FileWithoutFillItemsGetsItemsForWhatItHolds)
{
    CSolvaneDoc source;
    NewDrawing(source);
    source.Tables().m_gradientCount = 3;
    const Bytes written = WriteToBytes(source);
    const auto resources = Resources(written);
    const ResourceEntry* grad = FindResource(resources, Code("GRAD"), 128);
    ASSERT_NE(grad, nullptr);
    const Bytes gradients(written.begin() + std::ptrdiff_t(grad->dataOffset),
                          written.begin() + std::ptrdiff_t(grad->dataOffset + grad->dataSize));

    // A rectangle filled with pattern number 5.
    ByteWriter r;
    r.bytes(Head(2, 9, ColorPen(1, 2), 0, 0, 0x0040)).be16(2).be16(5).be16(255);
    for (const LongPoint& p : {P(0, 0), P(4, 0), P(4, 4), P(0, 4)})
        r.fpt(0x81, p.x, p.y);
    const Bytes file = BuildDrawing({LayerBlock{Framed(r.b), 1}}, {ExtraResource{Code("GRAD"), 128, gradients}});

    std::unique_ptr<CSolvaneDoc> read = Read(file);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(read->Tables().m_gradientCount, 3);
        const int patterns = read->Tables().m_patternCount;
        ASSERT_EQ(read->Tables().m_packedItems.size(), std::size_t(patterns + 3));
        for (int i = 0; i < patterns + 3; ++i) {
            const CPackedItem& item = read->Tables().m_packedItems[size_t(i)];
            EXPECT_EQ(item.GetKind(), i < patterns ? CPackedItem::kPattern : CPackedItem::kGradient) << i;
            EXPECT_EQ(item.GetTableIndex(&read->Tables()), i < patterns ? i : i - patterns) << i;
        }
        const FillModel& back = read->GetLayer(0)->m_shapes[0]->GetFillModel();
        ASSERT_EQ(back.m_kind, kPaintPattern);
        EXPECT_EQ(read->Tables().m_packedItems.at(size_t(back.m_value)).GetTableIndex(&read->Tables()), 4);
        read = Read(WriteToBytes(*read));
    }
}

// Element n of the written pattern list made an inline element of these
// eight bytes.
void SetInlineElement(Bytes& file, std::size_t element, const std::array<BYTE, 8>& bytes)
{
    const auto resources = Resources(file);
    const ResourceEntry* elements = FindResource(resources, Code("PLDT"), 128);
    ASSERT_NE(elements, nullptr);
    const std::size_t at = elements->dataOffset + 12 * element;
    ASSERT_LE(at + 12, elements->dataOffset + elements->dataSize);
    file[at] = 0;
    file[at + 1] = 0;
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at + 4));
}

// The first 71 elements are read over the document's patterns of their
// positions, whatever the document held there before and whichever
// pattern's bytes the element has; the other entries keep theirs. A new
// drawing's factory pattern read from its own bytes is that pattern still.
TEST_F(S55PatternsTest, FirstElementsReplaceTheDocumentsPatternsOfTheirPositions)
{
    struct Case {
        const char* name;
        std::size_t element;
        int bytesOf;             // the factory pattern whose bytes the element has
        bool otherPictureThere;  // the document's entry replaced before the read
    };
    const Case cases[] = {
        {"its own factory pattern", 5, 4, false},
        {"its own factory pattern over another picture", 5, 4, true},
        {"another factory pattern", 5, 9, false},
        {"another factory pattern over another picture", 12, 30, true},
        {"the last of the first elements over another picture", 71, 70, true},
    };
    CSolvaneDoc source;
    NewDrawing(source);
    const Bytes written = WriteToBytes(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Dib expected = FactoryPatternDib(c.bytesOf);
        ASSERT_TRUE(IsInlineMonoPattern(expected));
        Bytes file = written;
        SetInlineElement(file, c.element, InlinePatternBytes(expected));
        const int entry = int(c.element) - 1;
        CSolvaneDoc doc;
        NewDrawing(doc);
        if (c.otherPictureThere) {
            ASSERT_TRUE(doc.Tables().m_patterns[size_t(entry)].SetFromDib(Picture(3)));
            doc.Tables().RehashPattern(entry);
        }
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, file, problem));
        EXPECT_EQ(CompareBitmapPixels(PatternOf(doc, entry), expected), 0);
        EXPECT_EQ(doc.Tables().m_patternHashes[size_t(entry)], HashBitmapPixels(expected));
        for (int i = 0; i < kFactoryPatternCount; ++i) {
            if (i != entry) {
                EXPECT_EQ(CompareBitmapPixels(PatternOf(doc, i), FactoryPatternDib(i)), 0) << i;
            }
        }
        EXPECT_EQ(doc.Tables().m_patternCount, source.Tables().m_patternCount);
    }
}

// A copy of the drawing's patterns in blocks of its own, as a drawing whose
// patterns were edited or read has them.
void OwnCopiesOfThePatterns(CSolvaneDoc& doc)
{
    for (int i = 0; i < doc.Tables().m_patternCount; ++i) {
        const Dib dib = PatternOf(doc, i);
        ASSERT_TRUE(doc.Tables().m_patterns[size_t(i)].SetFromDib(dib)) << i;
        doc.Tables().RehashPattern(i);
    }
}

Bytes ArchiveForm(CSolvaneDoc& doc)
{
    CMemFile file;
    doc.WriteArchiveFile(file);
    const QByteArray bytes = file.Detach();
    return Bytes(bytes.begin(), bytes.end());
}

// A new drawing's patterns are shared with every new drawing; the same
// patterns in blocks of the drawing's own write the same file, and a file
// read over either leaves the same drawing (as its archive form holds it),
// whether the file's patterns are the factory ones or others.
TEST_F(S55PatternsTest, SharedFactoryPatternsWriteAndReadAsTheirOwnCopies)
{
    CSolvaneDoc shared;
    NewDrawing(shared);
    CSolvaneDoc owned;
    NewDrawing(owned);
    OwnCopiesOfThePatterns(owned);
    const Bytes written = WriteToBytes(shared);
    ExpectSameBytes(WriteToBytes(owned), written);

    Bytes changed = written;
    SetInlineElement(changed, 3, InlinePatternBytes(FactoryPatternDib(40)));
    SetInlineElement(changed, 40, InlinePatternBytes(FactoryPatternDib(2)));
    for (const Bytes* file : {&written, static_cast<const Bytes*>(&changed)}) {
        CSolvaneDoc overShared;
        NewDrawing(overShared);
        CSolvaneDoc overOwned;
        NewDrawing(overOwned);
        OwnCopiesOfThePatterns(overOwned);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(overShared, *file, problem));
        ASSERT_TRUE(ReadBytes(overOwned, *file, problem));
        ExpectSameBytes(ArchiveForm(overShared), ArchiveForm(overOwned));
        ExpectSameBytes(WriteToBytes(overShared), WriteToBytes(overOwned));
    }
}

// A fill of a plain colour is written as the number of the first palette
// entry of that colour; a colour the palette lacks is added once, after
// it, and the next such colour after that.
TEST_F(S55PatternsTest, PlainColoursNameTheirFirstPaletteEntry)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    std::vector<PALETTEENTRY> palette(size_t(doc.Tables().m_palette.GetEntryCount()));
    ASSERT_GT(palette.size(), 40u);
    doc.Tables().m_palette.GetPaletteEntries(0, UINT(palette.size()), palette.data());
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = PALETTEENTRY{BYTE(i), BYTE(3 * i), 77, 0};
    palette[30] = palette[12];
    palette[31] = palette[12];
    doc.SetPaletteEntries(palette.data(), int(palette.size()));
    const auto rgb = [](const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); };
    const COLORREF fills[] = {rgb(palette[12]), rgb(palette[40]), RGB(1, 2, 3), RGB(4, 5, 6), RGB(1, 2, 3), rgb(palette[0])};
    const unsigned expected[] = {13, 41, unsigned(palette.size() + 1), unsigned(palette.size() + 2),
                                 unsigned(palette.size() + 1), 1};
    // Written back to front: the first object added is the last record.
    for (const COLORREF colour : fills) {
        CVQRectangle* rect = Square();
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = std::int32_t(colour);
        rect->SetFillModel(fill);
        doc.GetLayer(0)->m_shapes.Add(rect);
    }
    const Bytes file = WriteToBytes(doc);
    const Bytes records = LayerRecords(file, 0);
    std::vector<unsigned> numbers;
    for (std::size_t at = 0; at + 2 <= records.size(); at += 2 + BE16(records, at)) {
        ASSERT_EQ(BE16(records, at + 2 + 42), 1u);
        numbers.push_back(BE16(records, at + 2 + 44));
    }
    ASSERT_EQ(numbers.size(), std::size(expected));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[numbers.size() - 1 - i], expected[i]) << i;
    EXPECT_EQ(std::size_t(doc.Tables().m_palette.GetEntryCount()), palette.size() + 2);
}

// With a short fill-item list, a number past the items names an element of
// the first 71 too: the object takes that element's picture as its own,
// also where the element is the document's own factory pattern.
TEST_F(S55PatternsTest, NumberPastAShortItemListNamesOneOfTheFirstElements)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.Tables().m_packedItems.resize(3);
    CVQRectangle* rect = Square();
    FillModel fill;
    fill.m_kind = kPaintPattern;
    fill.m_value = 0;
    rect->SetFillModel(fill);
    doc.GetLayer(0)->m_shapes.Add(rect);
    Bytes file = WriteToBytes(doc);
    const std::size_t at = Layers(file).at(0).offset + 4 + 2 + 44;
    ASSERT_EQ(BE16(file, at - 2), 2u);
    for (const unsigned number : {10u, 71u}) {
        SCOPED_TRACE(number);
        file[at] = std::uint8_t(number >> 8);
        file[at + 1] = std::uint8_t(number);
        const std::unique_ptr<CSolvaneDoc> read = Read(file);
        const FillModel& back = read->GetLayer(0)->m_shapes[0]->GetFillModel();
        ASSERT_EQ(back.m_kind, kPaintBitmap);
        EXPECT_TRUE(SamePixels(back.OwnBitmap(), FactoryPatternDib(int(number) - 1)));
    }
}

} // namespace
