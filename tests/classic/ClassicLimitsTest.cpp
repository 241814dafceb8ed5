// Drawings the classic formats cannot hold are refused, and the message
// names the limit in the user's language. The palette, whose entries the
// files number in 16 bits, takes the drawing's colours or the save is
// refused before anything is written.

#include "S55TestFile.h"

#include "document/Layer.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQBitmap.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/BitmapTable.h"
#include "platform/Dib.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::size_t kPaletteLimit = 65535;

// A drawing whose palette has room for exactly free colours more, and lines
// in new colours (each its own) and in colours the palette has.
void PaletteDrawing(CSolvaneDoc& doc, std::size_t free, int newColours)
{
    NewDrawing(doc);
    std::vector<PALETTEENTRY> entries(kPaletteLimit - free);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].peRed = BYTE(i);
        entries[i].peGreen = BYTE(i >> 8);
        entries[i].peBlue = 0;
    }
    doc.SetPaletteEntries(entries.data(), int(entries.size()));
    CLayer& layer = *doc.GetLayer(0);
    for (int i = 0; i < newColours + 3; ++i) {
        auto* line = new CVQLineShape(LongPoint{0, i * kOne}, LongPoint{kOne, i * kOne}, 0);
        PenModel pen = line->GetPenModel();
        pen.m_kind = kPaintColor;
        // Blue 7 is in no entry; the last three lines take palette colours.
        pen.m_value = i < newColours ? std::int32_t(RGB(i & 0xFF, i >> 8, 7)) : std::int32_t(RGB(5, 0, 0));
        line->CopyPenModelFrom(pen);
        line->UpdateExtents();
        layer.m_shapes.Add(line);
    }
}

struct Writer {
    const char* name;
    std::function<void(CSolvaneDoc&, CFile&)> write;
};

class ClassicLimitsTest : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
    void TearDown() override { SetInterfaceLanguage(UiLanguage::English); }
};

// A palette that takes the drawing's new colours exactly is written whole;
// one colour more and the write is refused before its first byte, the
// document's palette unchanged.
TEST_P(ClassicLimitsTest, PaletteTakesTheColoursOrTheWriteIsRefusedBeforeItStarts)
{
    {
        CSolvaneDoc doc;
        PaletteDrawing(doc, 20, 20);
        CMemFile file;
        ASSERT_NO_THROW(GetParam().write(doc, file));
        EXPECT_GT(file.GetLength(), 0u);
        EXPECT_EQ(std::size_t(doc.Tables().m_palette.GetEntryCount()), kPaletteLimit);
    }
    CSolvaneDoc doc;
    PaletteDrawing(doc, 20, 21);
    CMemFile file;
    try {
        GetParam().write(doc, file);
        FAIL() << "written";
    } catch (const UnwritableContent& e) {
        EXPECT_EQ(e.m_kindText, 62150u);
    }
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(std::size_t(doc.Tables().m_palette.GetEntryCount()), kPaletteLimit - 20);
}

INSTANTIATE_TEST_SUITE_P(Formats, ClassicLimitsTest,
                         ::testing::Values(Writer{"s55", [](CSolvaneDoc& d, CFile& f) { WriteS55(d, f); }},
                                           Writer{"vqd", [](CSolvaneDoc& d, CFile& f) { WriteVQD(d, f); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A drawing a limit refuses leaves the file as it was, and the message
// says, in each language, which limit the drawing passed.
TEST(ClassicLimitsMessageTest, RefusedSaveKeepsTheFileAndNamesTheLimit)
{
    struct Case {
        const char* name;
        std::function<void(CSolvaneDoc&)> make;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {"palette", [](CSolvaneDoc& doc) { PaletteDrawing(doc, 0, 1); }, "more than 65,535 different colours",
         "65,535 を超える数の色"},
        {"record",
         [](CSolvaneDoc& doc) {
             NewDrawing(doc);
             auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 0x10000, false);
             for (int i = 0; i < 0x10000; ++i)
                 polygon->SetShapePoint(i, LongPoint{i % 100 * kOne, i / 100 * kOne});
             polygon->UpdateExtents();
             doc.GetLayer(0)->m_shapes.Add(polygon);
         },
         "an object too large for its record", "レコードに収まらない大きさのオブジェクト"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("plan.s55");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        CSolvaneDoc doc;
        c.make(doc);
        FileProblem problem;
        ASSERT_FALSE(WriteS55File(doc, path, problem));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::ContentNotWritable);
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old"));
        for (const auto& [language, words] : {std::pair{UiLanguage::English, c.english},
                                              std::pair{UiLanguage::Japanese, c.japanese}}) {
            SetInterfaceLanguage(language);
            const QString text = FileFailureText(FileAction::Save, path, problem);
            EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << text.toStdString();
            EXPECT_TRUE(text.contains("plan.s55")) << text.toStdString();
        }
        SetInterfaceLanguage(UiLanguage::English);
    }
}

// Where the two formats keep different limits on the same record: a group's
// member count (.s55 names the members, .vqd an object too large for its
// record) and a bitmap's pixel rectangle past the 16-bit fields (.vqd
// refuses it, .s55 keeps the low 16 bits).
TEST(ClassicLimitsKindTest, EachFormatKeepsItsOwnLimitsOnGroupsAndBitmaps)
{
    const auto largeGroup = [](CSolvaneDoc& doc) {
        NewDrawing(doc);
        auto* group = new CVQGroupShape;
        for (int i = 0; i < 0x10000; ++i) {
            auto* line = new CVQLineShape(LongPoint{0, i * 16}, LongPoint{kOne, i * 16}, 0);
            line->UpdateExtents();
            group->AddMember(line);
        }
        group->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(group);
    };
    const auto wideBitmap = [](CSolvaneDoc& doc) {
        NewDrawing(doc);
        LongRect placed;
        placed.SetFromPoints(LongPoint{0, 0}, LongPoint{8 * kOne, 4 * kOne});
        auto* bitmap = new CVQBitmap(RECT{0, 0, 40000, 2}, placed, BitmapTable::Add(Dib::Create(3, 2, 32)));
        bitmap->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(bitmap);
    };
    struct Case {
        const char* name;
        std::function<void(CSolvaneDoc&)> make;
        unsigned s55Refused;   // the limit's text, or 0 where the drawing is written
        unsigned vqdRefused;
    };
    const Case cases[] = {
        {"group", largeGroup, 62158, 62151},
        {"bitmap", wideBitmap, 0, 62164},
    };
    for (const Case& c : cases) {
        CSolvaneDoc doc;
        c.make(doc);
        for (const auto& [format, write, refused] :
             {std::tuple{"s55", &WriteS55, c.s55Refused}, std::tuple{"vqd", &WriteVQD, c.vqdRefused}}) {
            SCOPED_TRACE(std::string(c.name) + " " + format);
            CMemFile file;
            try {
                write(doc, file);
                EXPECT_EQ(refused, 0u) << "written";
                EXPECT_GT(file.GetLength(), 0u);
            } catch (const UnwritableContent& e) {
                EXPECT_EQ(e.m_kindText, refused) << e.what();
            }
        }
    }
}

} // namespace
