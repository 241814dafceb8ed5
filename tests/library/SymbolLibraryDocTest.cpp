// Symbol library files: the current and the older form read from bytes put
// together here field by field, the library written and read back, and
// damaged or hostile files refused with their cause and nothing kept.

#include "library/SymbolLibraryDoc.h"

#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQRectangle.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/PipeWithWriter.h"
#include "support/ShapePoints.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr std::int32_t kOne = 72;

// Little-endian field writers for putting a file together by hand.
struct Bytes {
    QByteArray data;
    Bytes& i32(std::int32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Bytes& u16(std::uint16_t v) { data.append(reinterpret_cast<const char*>(&v), 2); return *this; }
    Bytes& f64(double v) { data.append(reinterpret_cast<const char*>(&v), 8); return *this; }
    Bytes& raw(const QByteArray& b) { data.append(b); return *this; }
    // The record of an object of a class met for the first time.
    Bytes& newClass(const char* name, std::uint16_t schema)
    {
        u16(0xFFFF).u16(schema).u16(std::uint16_t(std::strlen(name)));
        data.append(name);
        return *this;
    }
    // A linear gradient item of two stops.
    Bytes& gradientItem(std::int32_t kind, COLORREF first, COLORREF last)
    {
        i32(kind).i32(0).i32(2).f64(0.0).i32(std::int32_t(first)).f64(1.0).i32(std::int32_t(last));
        return f64(90.0).f64(0.0).f64(0.0);
    }
};

// A drawing object's record as the archive writes it alone: its class's
// first record and its body, which names no other object, so that it can be
// put into a file after records of other classes.
// Pens and fills take the form of the file's version.
QByteArray ObjectRecord(const CVQShape& shape, int version)
{
    CSymbolLibraryDoc doc;
    doc.Tables().m_archiveVersion = version;
    CMemFile file(1024);
    CArchive ar(&file, CArchive::store, 4096);
    ar.m_pDocument = &doc;
    ar.WriteObject(&shape);
    ar.Close();
    return file.Detach();
}

QByteArray LineRecord(const char* name, int version = 2)
{
    CVQLineShape line(LongPoint{0, 0}, LongPoint{kOne, kOne}, 0);
    line.SetInfo(name, "two", "", "", "five");
    return ObjectRecord(line, version);
}

// A version-2 file of one line symbol and the given items.
Bytes CurrentFile(std::int32_t resolution, std::int32_t scale, const std::function<void(Bytes&)>& items)
{
    Bytes b;
    b.i32(2).u16(1).newClass("CSymLibEntry", 1).raw(LineRecord("Door")).i32(resolution).i32(scale);
    items(b);
    return b;
}

std::string Info(const CVQShape* shape, int field)
{
    CString f[5];
    shape->GetInfo(f[0], f[1], f[2], f[3], f[4]);
    return std::string(f[field].c_str());
}

TEST(SymbolLibraryDocTest, ReadsTheCurrentFormPutTogetherByHand)
{
    const Bytes file = CurrentFile(28, 6, [](Bytes& b) {
        b.i32(2).gradientItem(2, RGB(255, 0, 0), RGB(0, 0, 255)).gradientItem(2, RGB(0, 255, 0), RGB(0, 0, 0));
    });
    CSymbolLibraryDoc doc;
    FileProblem problem;
    ASSERT_TRUE(doc.OpenBytes(file.data, problem));
    ASSERT_EQ(doc.m_symbols.size(), 1u);
    EXPECT_EQ(doc.m_symbols[0]->m_resolution, 28);
    EXPECT_EQ(doc.m_symbols[0]->m_scaleIndex, 6);
    ASSERT_NE(doc.m_symbols[0]->m_pObject, nullptr);
    EXPECT_TRUE(doc.m_symbols[0]->m_pObject->IsKindOf(RUNTIME_CLASS(CVQLineShape)));
    EXPECT_EQ(Info(doc.m_symbols[0]->m_pObject, 0), "Door");
    EXPECT_EQ(Info(doc.m_symbols[0]->m_pObject, 4), "five");
    // Each gradient takes the next table slot and the items keep the file's order.
    EXPECT_EQ(doc.Tables().m_gradientCount, 2);
    ASSERT_EQ(doc.Tables().m_packedItems.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(doc.Tables().m_packedItems[size_t(i)].GetKind(), CPackedItem::kGradient);
        EXPECT_FALSE(doc.Tables().m_packedItems[size_t(i)].IsOwned());
        EXPECT_EQ(doc.Tables().m_packedItems[size_t(i)].GetTableIndex(&doc.Tables()), i);
    }
    EXPECT_EQ(doc.Tables().m_archiveVersion, 2);
    EXPECT_FALSE(doc.IsModified());
    // Written back, the file comes out as it went in.
    EXPECT_EQ(doc.SaveBytes(), file.data);
}

TEST(SymbolLibraryDocTest, AnItemOfAnotherKindIsKeptAsItCameWithoutASlot)
{
    const Bytes file = CurrentFile(72, 4, [](Bytes& b) { b.i32(1).gradientItem(7, RGB(1, 2, 3), RGB(4, 5, 6)); });
    CSymbolLibraryDoc doc;
    FileProblem problem;
    ASSERT_TRUE(doc.OpenBytes(file.data, problem));
    ASSERT_EQ(doc.Tables().m_packedItems.size(), 1u);
    EXPECT_EQ(doc.Tables().m_packedItems[0].GetKind(), 7);
    EXPECT_EQ(doc.Tables().m_gradientCount, 0);
    EXPECT_EQ(doc.SaveBytes(), file.data);
}

TEST(SymbolLibraryDocTest, OlderFilesOpenAndAreSavedInTheCurrentForm)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t symbols;
    };
    Bytes one;
    one.u16(1).newClass("CSymLibEntry", 1).raw(LineRecord("Window", 1)).i32(72).i32(4);
    Bytes two;
    two.u16(2).newClass("CSymLibEntry", 1).raw(LineRecord("A", 1)).i32(72).i32(4);
    // The second entry and its line name their classes by the indices the
    // first ones took: the entry's class 1, the line's class 3.
    const QByteArray lineClass = RUNTIME_CLASS(CVQLineShape)->m_lpszClassName;
    two.u16(0x8001).u16(0x8003).raw(LineRecord("B", 1).mid(6 + lineClass.size())).i32(86).i32(2);
    const Case cases[] = {
        {"one symbol", one.data, 1},
        {"two symbols", two.data, 2},
        {"no symbol: the count alone", Bytes().u16(0).data, 0},
        {"an empty file", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSymbolLibraryDoc doc;
        FileProblem problem;
        ASSERT_TRUE(doc.OpenBytes(c.bytes, problem));
        EXPECT_EQ(doc.m_symbols.size(), c.symbols);
        EXPECT_TRUE(doc.Tables().m_packedItems.empty());
        EXPECT_EQ(doc.Tables().m_archiveVersion, 2);
        const QByteArray saved = doc.SaveBytes();
        EXPECT_EQ(saved.left(4), Bytes().i32(2).data);
        CSymbolLibraryDoc again;
        ASSERT_TRUE(again.OpenBytes(saved, problem));
        ASSERT_EQ(again.m_symbols.size(), c.symbols);
        for (size_t i = 0; i < c.symbols; ++i)
            EXPECT_EQ(Info(again.m_symbols[i]->m_pObject, 0), Info(doc.m_symbols[i]->m_pObject, 0));
    }
}

TEST(SymbolLibraryDocTest, ALibraryWrittenAndReadBackHoldsTheSameSymbolsAndFills)
{
    // A group of three lines, and a rectangle filled with the second item.
    const Bytes items = CurrentFile(72, 4, [](Bytes& b) {
        b.i32(2).gradientItem(2, RGB(9, 9, 9), RGB(8, 8, 8)).gradientItem(2, RGB(255, 0, 0), RGB(0, 0, 255));
    });
    CSymbolLibraryDoc doc;
    FileProblem problem;
    ASSERT_TRUE(doc.OpenBytes(items.data, problem));
    auto* group = new CVQGroupShape();
    for (int i = 0; i < 3; ++i)
        group->AddMember(new CVQLineShape(LongPoint{0, i * kOne}, LongPoint{kOne, i * kOne}, 0));
    group->SetInfo("Stairs", "", "", "", "");
    doc.m_symbols.push_back(new CSymLibEntry(group, 28, 6));
    auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                            {LongPoint{0, 0}, LongPoint{4 * kOne, 0}, LongPoint{4 * kOne, 4 * kOne}, LongPoint{0, 4 * kOne}});
    FillModel fill = rect->GetFillModel();
    fill.m_kind = kPaintPattern;
    fill.m_value = 1;
    rect->SetFillModel(fill);
    doc.m_symbols.push_back(new CSymLibEntry(rect, 72, 4));
    EXPECT_EQ(doc.CountSymbols(false), 3);
    EXPECT_EQ(doc.CountSymbols(true), 6);   // the line, the group and its three lines, the rectangle

    const QByteArray saved = doc.SaveBytes();
    EXPECT_EQ(saved.left(4), Bytes().i32(2).data);
    CSymbolLibraryDoc back;
    ASSERT_TRUE(back.OpenBytes(saved, problem));
    ASSERT_EQ(back.m_symbols.size(), 3u);
    EXPECT_EQ(back.CountSymbols(true), 6);
    EXPECT_EQ(Info(back.m_symbols[1]->m_pObject, 0), "Stairs");
    EXPECT_EQ(back.m_symbols[1]->m_resolution, 28);
    const auto* readRect = dynamic_cast<const CVQRectangle*>(back.m_symbols[2]->m_pObject);
    ASSERT_NE(readRect, nullptr);
    EXPECT_EQ(readRect->GetFillModel().m_kind, kPaintPattern);
    ASSERT_EQ(readRect->GetFillModel().m_value, 1);
    // The fill still names the same gradient.
    const CGradientPack* gradient = back.Tables().m_packedItems[1].GetGradient();
    ASSERT_NE(gradient, nullptr);
    EXPECT_TRUE(gradient->IsEqual(*doc.Tables().m_packedItems[1].GetGradient()));
    EXPECT_FALSE(gradient->IsEqual(*doc.Tables().m_packedItems[0].GetGradient()));
    EXPECT_EQ(back.SaveBytes(), saved);
}

TEST(SymbolLibraryDocTest, ReadingTheFileAgainDoesNotGrowTheTables)
{
    const Bytes file = CurrentFile(72, 4, [](Bytes& b) { b.i32(1).gradientItem(2, RGB(1, 1, 1), RGB(2, 2, 2)); });
    CSymbolLibraryDoc doc;
    FileProblem problem;
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(doc.OpenBytes(file.data, problem)) << i;
    EXPECT_EQ(doc.Tables().m_gradientCount, 1);
    ASSERT_EQ(doc.Tables().m_packedItems.size(), 1u);
    EXPECT_EQ(doc.Tables().m_packedItems[0].GetTableIndex(&doc.Tables()), 0);
    EXPECT_EQ(doc.m_symbols.size(), 1u);
}

TEST(SymbolLibraryDocTest, DamagedAndHostileFilesAreRefusedWithTheirCause)
{
    using Cause = FileProblem::Cause;
    const QByteArray good = CurrentFile(72, 4, [](Bytes& b) { b.i32(1).gradientItem(2, 0, 0); }).data;
    Bytes tooMany = CurrentFile(72, 4, [](Bytes& b) {
        b.i32(2049);
        for (int i = 0; i < 2049; ++i)
            b.gradientItem(2, COLORREF(i), 0);
    });
    Bytes wrongClass;   // a drawing object where a symbol is expected
    wrongClass.i32(2).u16(1).raw(LineRecord("x")).i32(72).i32(4).i32(0);
    Bytes entryInEntry;   // a symbol whose object is another symbol
    entryInEntry.i32(2).u16(1).newClass("CSymLibEntry", 1).u16(0x8001).raw(LineRecord("x")).i32(72).i32(4);
    entryInEntry.i32(72).i32(4).i32(0);
    Bytes nullEntry;
    nullEntry.i32(2).u16(1).u16(0).i32(0);
    Bytes unknownClass;
    unknownClass.i32(2).u16(1).newClass("CPlantedThing", 1).i32(0);
    Bytes badSchema;
    badSchema.i32(2).u16(1).newClass("CSymLibEntry", 7).raw(LineRecord("x")).i32(72).i32(4).i32(0);
    Bytes hugeCount;
    hugeCount.i32(2).u16(0xFFFF).i32(0x7FFFFFFF);

    struct Case {
        const char* name;
        QByteArray bytes;
        Cause cause;
    };
    const Case cases[] = {
        {"cut inside the items", good.left(good.size() - 5), Cause::Damaged},
        {"cut inside the symbol", good.left(40), Cause::Damaged},
        {"a single byte", QByteArray(1, '\0'), Cause::Damaged},
        {"a count cut short", QByteArray("\xFF\xFF\x01", 3), Cause::Damaged},
        {"negative item count", CurrentFile(72, 4, [](Bytes& b) { b.i32(-1); }).data, Cause::Damaged},
        {"more items than the file holds", CurrentFile(72, 4, [](Bytes& b) { b.i32(0x7FFFFFFF); }).data, Cause::Damaged},
        {"more gradients than the table holds", tooMany.data, Cause::Damaged},
        {"unknown resolution", CurrentFile(99, 4, [](Bytes& b) { b.i32(0); }).data, Cause::Damaged},
        {"scale index past the table", CurrentFile(28, 500, [](Bytes& b) { b.i32(0); }).data, Cause::Damaged},
        {"scale index 0", CurrentFile(72, 0, [](Bytes& b) { b.i32(0); }).data, Cause::Damaged},
        {"scale index below the custom scale", CurrentFile(72, -2, [](Bytes& b) { b.i32(0); }).data, Cause::Damaged},
        {"a drawing object in place of a symbol", wrongClass.data, Cause::Damaged},
        {"a symbol inside a symbol", entryInEntry.data, Cause::Damaged},
        {"an empty symbol", nullEntry.data, Cause::Damaged},
        {"a class the program does not know", unknownClass.data, Cause::KindNotSupported},
        {"another schema", badSchema.data, Cause::Damaged},
        {"more symbols than the file holds", hugeCount.data, Cause::Damaged},
        {"a later version", Bytes().i32(3).u16(0).i32(0).data, Cause::NewerVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSymbolLibraryDoc doc;
        FileProblem problem;
        // What the library held before goes either way; nothing of the file stays.
        ASSERT_TRUE(doc.OpenBytes(good, problem));
        EXPECT_FALSE(doc.OpenBytes(c.bytes, problem));
        EXPECT_EQ(problem.m_cause, c.cause);
        EXPECT_TRUE(doc.m_symbols.empty());
        EXPECT_TRUE(doc.Tables().m_packedItems.empty());
        EXPECT_EQ(doc.Tables().m_gradientCount, 0);
        EXPECT_EQ(doc.Tables().m_patternCount, 0);
        if (c.cause == Cause::Damaged) {
            ASSERT_TRUE(problem.m_offset.has_value());
            EXPECT_LE(*problem.m_offset, ULONGLONG(c.bytes.size()));
        }
    }
}

TEST(SymbolLibraryDocTest, FilesAreSavedWholeAndOpenedWithTheirCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("parts.ssy");
    CSymbolLibraryDoc doc;
    FileProblem problem;
    ASSERT_TRUE(doc.OpenBytes(CurrentFile(72, 4, [](Bytes& b) { b.i32(0); }).data, problem));
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.SaveFile(path, problem));
    EXPECT_FALSE(doc.IsModified());
    CSymbolLibraryDoc back;
    ASSERT_TRUE(back.OpenFile(path, problem));
    EXPECT_EQ(back.m_symbols.size(), 1u);

    EXPECT_FALSE(back.OpenFile(dir.filePath("missing.ssy"), problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotFound);
    EXPECT_TRUE(back.m_symbols.empty());

    // A pipe under a library's name is refused at once, never waited on.
    {
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        PipeWithWriter writer(dir.filePath("pipe.ssy"), saved.readAll());
        ASSERT_TRUE(writer.Made());
        EXPECT_FALSE(back.OpenFile(dir.filePath("pipe.ssy"), problem));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotAFile);
        EXPECT_TRUE(back.m_symbols.empty());
    }

    // A save into a folder that does not exist fails and says so.
    EXPECT_FALSE(doc.SaveFile(dir.filePath("no/such/folder/parts.ssy"), problem));
}

} // namespace
