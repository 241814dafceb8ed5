// Symbols copied out of a library, placed into drawings and pasted into a
// library: the objects arrive the same, their gradients come along and are
// shared where an equal one is there, and lists the checked reader refuses
// leave the library as it was.

#include "library/SymbolClipboard.h"
#include "library/SymbolLibraryDoc.h"

#include "document/ShapeList.h"
#include "kernel/Paint.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQRectangle.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Language.h"
#include "support/ShapePoints.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t kOne = 72;

QByteArray Record(const CVQShape& shape)
{
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    ar.WriteObject(&shape);
    ar.Close();
    return file.Detach();
}

struct Bytes {
    QByteArray data;
    Bytes& i32(std::int32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Bytes& f64(double v) { data.append(reinterpret_cast<const char*>(&v), 8); return *this; }
    Bytes& raw(const QByteArray& b) { data.append(b); return *this; }
    Bytes& gradient(COLORREF first, COLORREF last)
    {
        i32(2).i32(0).i32(2).f64(0.0).i32(std::int32_t(first)).f64(1.0).i32(std::int32_t(last));
        return f64(0.0).f64(0.0).f64(0.0);
    }
};

CVQRectangle* FilledSquare(std::int32_t position)
{
    auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                            {LongPoint{0, 0}, LongPoint{2 * kOne, 0}, LongPoint{2 * kOne, 2 * kOne}, LongPoint{0, 2 * kOne}});
    FillModel fill = rect->GetFillModel();
    fill.m_kind = kPaintPattern;
    fill.m_value = position;
    rect->SetFillModel(fill);
    rect->UpdateExtents();
    return rect;
}

// A library of two gradients (items 0 and 1) and a square filled with the
// second, named "Tile".
void MakeLibrary(CSymbolLibraryDoc& doc)
{
    Bytes file;
    file.i32(2).data.append(2, '\0');   // no symbols
    file.i32(2).gradient(RGB(1, 1, 1), RGB(2, 2, 2)).gradient(RGB(255, 0, 0), RGB(0, 0, 255));
    FileProblem problem;
    ASSERT_TRUE(doc.OpenBytes(file.data, problem));
    CVQRectangle* square = FilledSquare(1);
    square->SetInfo("Tile", "f2", "", "", "");
    doc.m_symbols.push_back(new CSymLibEntry(square, 28, 6));
}

std::string Name(const CVQShape* shape)
{
    CString f[5];
    shape->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    return std::string(f[0].c_str());
}

// The picture beside a copied symbol holds the whole object, its pen on
// every side: the outermost row and column each way are drawn on.
TEST(SymbolClipboardTest, TheSymbolsPictureKeepsEveryEdgeOfTheObject)
{
    CSymbolLibraryDoc doc;
    constexpr Fixed kInch = 72 * 65536;
    auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                            {LongPoint{0, 0}, LongPoint{2 * kInch, 0}, LongPoint{2 * kInch, kInch}, LongPoint{0, kInch}});
    PenModel pen = rect->GetPenModel();
    pen.m_kind = kPaintColor;
    pen.m_value = std::int32_t(RGB(0, 0, 0));
    rect->CopyPenModelFrom(pen);
    rect->UpdateExtents();
    const std::unique_ptr<CVQRectangle> owned(rect);
    const QImage picture = RenderSymbolPicture(doc, *rect);
    ASSERT_FALSE(picture.isNull());
    const auto drawn = [&](int x0, int y0, int dx, int dy, int n) {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += picture.pixel(x0 + dx * i, y0 + dy * i) != qRgb(255, 255, 255) ? 1 : 0;
        return count;
    };
    const int w = picture.width();
    const int h = picture.height();
    EXPECT_GE(w, 144);
    EXPECT_GE(h, 72);
    EXPECT_GT(drawn(0, 0, 0, 1, h), h / 2) << "left column";
    EXPECT_GT(drawn(w - 1, 0, 0, 1, h), h / 2) << "right column";
    EXPECT_GT(drawn(0, 0, 1, 0, w), w / 2) << "top row";
    EXPECT_GT(drawn(0, h - 1, 1, 0, w), w / 2) << "bottom row";
}

TEST(SymbolClipboardTest, ASymbolPlacedOrCopiedCarriesTheGradientsItUses)
{
    CSymbolLibraryDoc library;
    MakeLibrary(library);
    ShapeListData list;
    ReadShapeList(WriteSymbolShapeList(library, *library.m_symbols[0]), nullptr, list);
    EXPECT_EQ(list.m_resolution, 28);
    EXPECT_EQ(list.m_scaleIndex, 6);
    EXPECT_EQ(list.m_reference, library.m_symbols[0]->m_pObject->GetDatum());
    // Only the gradient the fill names travels, under its position.
    ASSERT_EQ(list.m_patterns.size(), 1u);
    EXPECT_EQ(list.m_patterns[0].sourceIndex, 1);
    ASSERT_NE(list.m_patterns[0].item.GetGradient(), nullptr);
    EXPECT_TRUE(list.m_patterns[0].item.GetGradient()->IsEqual(*library.Tables().m_packedItems[1].GetGradient()));
    ASSERT_EQ(list.m_shapes.size(), 1u);
    EXPECT_EQ(list.m_shapes[0]->GetFillModel().m_value, 1);
}

TEST(SymbolClipboardTest, CopyAndPasteBetweenLibrariesGivesTheSameObject)
{
    SetInterfaceLanguage(UiLanguage::English);
    CSymbolLibraryDoc source;
    MakeLibrary(source);
    const QByteArray copied = WriteSymbolShapeList(source, *source.m_symbols[0]);

    CSymbolLibraryDoc target;
    CSymLibEntry* pasted = PasteSymbolShapeList(target, copied);
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(target.m_symbols.size(), 1u);
    EXPECT_EQ(target.m_pCurrent, pasted);
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(pasted->m_resolution, 28);
    EXPECT_EQ(pasted->m_scaleIndex, 6);
    EXPECT_EQ(Name(pasted->m_pObject), "Tile");
    // The gradient joined the target's list as its first item, and the fill
    // names it there.
    ASSERT_EQ(target.Tables().m_packedItems.size(), 1u);
    EXPECT_EQ(target.Tables().m_gradientCount, 1);
    EXPECT_EQ(pasted->m_pObject->GetFillModel().m_kind, kPaintPattern);
    EXPECT_EQ(pasted->m_pObject->GetFillModel().m_value, 0);
    // The same object otherwise: its record with the fill put back reads the same.
    std::unique_ptr<CVQShape> back = pasted->m_pObject->CreateCopy();
    FillModel fill = back->GetFillModel();
    fill.m_value = 1;
    back->SetFillModel(fill);
    EXPECT_EQ(Record(*back), Record(*source.m_symbols[0]->m_pObject));

    // A second paste shares the equal gradient; the name is kept.
    ASSERT_NE(PasteSymbolShapeList(target, copied), nullptr);
    EXPECT_EQ(target.Tables().m_packedItems.size(), 1u);
    EXPECT_EQ(target.Tables().m_gradientCount, 1);
    EXPECT_EQ(target.m_symbols[1]->m_pObject->GetFillModel().m_value, 0);
    // And the library is saved and read back with both.
    CSymbolLibraryDoc reread;
    FileProblem problem;
    ASSERT_TRUE(reread.OpenBytes(target.SaveBytes(), problem));
    EXPECT_EQ(reread.m_symbols.size(), 2u);
}

TEST(SymbolClipboardTest, SeveralObjectsBecomeOneNamedGroupWithoutDimensionLines)
{
    SetInterfaceLanguage(UiLanguage::English);
    CVQLineShape line(LongPoint{0, 0}, LongPoint{kOne, 0}, 0);
    std::unique_ptr<CVQRectangle> square(FilledSquare(0));
    FillModel plain = square->GetFillModel();
    plain.m_kind = kPaintNone;
    square->SetFillModel(plain);
    Bytes list;
    list.i32(72).i32(4).i32(0).i32(0).i32(0).i32(2).raw(Record(line)).raw(Record(*square));

    CSymbolLibraryDoc library;
    CSymLibEntry* pasted = PasteSymbolShapeList(library, list.data);
    ASSERT_NE(pasted, nullptr);
    auto* group = dynamic_cast<CVQGroupShape*>(pasted->m_pObject);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(Name(group), "NewSymbol-0001");
    EXPECT_EQ(library.CountSymbols(true), 3);
}

TEST(SymbolClipboardTest, ListsTheReaderOrTheTableRefusesLeaveTheLibraryAsItWas)
{
    CSymbolLibraryDoc library;
    MakeLibrary(library);
    const QByteArray before = library.SaveBytes();
    CVQLineShape line(LongPoint{0, 0}, LongPoint{kOne, 0}, 0);

    Bytes outOfRange;   // a pattern position past the table
    outOfRange.i32(72).i32(4).i32(0).i32(0).i32(1).i32(5000).gradient(0, 0).i32(1).raw(Record(line));
    Bytes tooMany;      // more new gradients than the table has room for
    tooMany.i32(72).i32(4).i32(0).i32(0).i32(2047);
    for (int i = 0; i < 2047; ++i)
        tooMany.i32(i).gradient(COLORREF(i + 100), 0);
    tooMany.i32(1).raw(Record(line));
    Bytes notAShape;    // a symbol entry where drawing objects are expected
    {
        CSymLibEntry entry(new CVQLineShape(LongPoint{0, 0}, LongPoint{1, 1}, 0), 72, 4);
        CMemFile file(1024);
        CArchive ar(&file, CArchive::store, 4096);
        ar.WriteObject(&entry);
        ar.Close();
        notAShape.i32(72).i32(4).i32(0).i32(0).i32(0).i32(1).raw(file.Detach());
    }
    const QByteArray cases[] = {outOfRange.data, tooMany.data, notAShape.data};
    for (const QByteArray& bytes : cases) {
        EXPECT_THROW(PasteSymbolShapeList(library, bytes), CArchiveException);
        EXPECT_EQ(library.SaveBytes(), before);
    }
}

} // namespace
