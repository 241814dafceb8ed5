// Texts of block references written by our DXF writer: the TEXT entities
// stand where the reference puts the texts (on their baseline, their
// alignment points where CAD programs take them), as high as the font the
// import made of them; and read back, each text comes back with its frame
// and its font as they were. References plain, turned, scaled, scaled apart
// in x and y, and mirrored.
//
// A text scaled apart in x and y cannot be held by a text object, which has
// no width factor: the import sizes its font by the x scale, so that the
// text keeps its length along its baseline (and grows in height by the
// ratio of the scales); the writer writes what is drawn.

#include "DxfImportSupport.h"
#include "DxfTestSupport.h"

#include "formats/dxf/DxfWriter.h"
#include "kernel/StyledText.h"
#include "kernel/StyledTextStyle.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQText.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// The texts' height in CAD units, and the import's scale at 1000 units to
// the metre in a millimetre drawing at 1 : 1: 2.8 points to the unit.
constexpr double kHeight = 2.5;
constexpr double kPointsPerUnit = 2.8;

struct InsertCase {
    const char* name;
    double sx, sy;
    double degrees;
    // The turn of the texts in the drawing (degrees) and the factor of
    // their font's size.
    double turn;
    double sizeFactor;
};

void PrintTo(const InsertCase& c, std::ostream* os)
{
    *os << c.name;
}

// The texts of the block: their characters, their horizontal mode (left,
// centre, right) and their point in the block: the position of a left text,
// the alignment point of the others. All on their baseline.
struct BlockText {
    const char* chars;
    int mode;
    double x, y;
};
constexpr BlockText kBlockTexts[] = {{"Left", 0, 1.0, 1.0}, {"Centred", 1, 5.0, 4.0}, {"Right", 2, 9.0, 7.0}};

// A reference at (50, 40) to a block of a line and the three texts, and a
// line from (0, 0) to (100, 80) in model space that holds the drawing's
// extents.
std::unique_ptr<cad::Database> Drawing(const InsertCase& c)
{
    DbBuilder b;
    const std::int32_t block = b.Block("B");
    b.BlockLine(block, {0, 0, 0}, {10, 0, 0});
    for (const BlockText& t : kBlockTexts) {
        auto e = std::make_unique<cad::Text>();
        e->text = t.chars;
        e->position = {t.x, t.y, 0};
        e->alignmentPoint = {t.x, t.y, 0};
        e->height = kHeight;
        e->horizontalMode = t.mode;
        b.InBlock(block, std::move(e));
    }
    cad::BlockReference& r = b.Insert(block, {50, 40, 0});
    r.scale = {c.sx, c.sy, 1.0};
    r.rotation = c.degrees * kDegree;
    b.Line({0, 0, 0}, {100, 80, 0});
    return std::move(b.db);
}

// Where the reference puts a point of its block, in CAD units.
void Placed(const InsertCase& c, double x, double y, double& px, double& py)
{
    const double co = std::cos(c.degrees * kDegree);
    const double si = std::sin(c.degrees * kDegree);
    px = 50.0 + co * c.sx * x - si * c.sy * y;
    py = 40.0 + si * c.sx * x + co * c.sy * y;
}

std::string Chars(const CVQText& t)
{
    return {t.GetBody().Chars().begin(), t.GetBody().Chars().end()};
}

// Every text and line of a drawing, groups opened.
void Collect(const CSolvaneDoc& doc, std::vector<const CVQText*>& texts, std::vector<const CVQLineShape*>& lines)
{
    std::function<void(const CVQShape*)> add = [&](const CVQShape* s) {
        if (const auto* g = dynamic_cast<const CVQGroupShape*>(s)) {
            for (const CVQShape* m : g->GetMembers())
                add(m);
        } else if (const auto* t = dynamic_cast<const CVQText*>(s)) {
            texts.push_back(t);
        } else if (const auto* l = dynamic_cast<const CVQLineShape*>(s)) {
            lines.push_back(l);
        }
    };
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        for (const CVQShape* s : doc.GetLayer(i)->m_shapes.Objects())
            add(s);
    }
}

const CVQLineShape* Longest(const std::vector<const CVQLineShape*>& lines)
{
    const CVQLineShape* longest = nullptr;
    double length = -1.0;
    for (const CVQLineShape* l : lines) {
        const LongPoint d = l->GetShapePoint(1) - l->GetShapePoint(0);
        const double n = std::hypot(double(d.x), double(d.y));
        if (n > length) {
            length = n;
            longest = l;
        }
    }
    return longest;
}

class DxfTextRoundTrip : public ::testing::TestWithParam<InsertCase> {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
        NewImportDrawing(m_doc);
        std::shared_ptr<cad::Database> db(Drawing(GetParam()).release());
        ScriptedImportHost host;
        FileProblem problem;
        ASSERT_EQ(ImportDWG(
                      m_doc, [db](cad::ProgressMeter&) { return std::make_unique<cad::Database>(std::move(*db)); },
                      1000.0, true, host, problem),
                  1);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }

    CSolvaneDoc m_doc;
    UiLanguage m_language = UiLanguage::English;
};

// The written TEXT entities stand where the reference puts the texts' points:
// a left text's insertion point, a centred text's baseline middle, a right
// text's baseline end; turned with the reference; their height the height
// of the capitals of the font the import made.
TEST_P(DxfTextRoundTrip, TheWrittenTextsStandWhereTheReferencePutsThem)
{
    const InsertCase& c = GetParam();
    const DxfDrawing d = ReadDxfForTest(WriteToString(m_doc));
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
    // The model-space line gives the file's units: its start is the CAD
    // origin, its length that of (100, 80).
    const DxfEntity* line = nullptr;
    for (const DxfEntity* l : d.Find("LINE")) {
        if (!line || std::hypot(l->Real(11) - l->Real(10), l->Real(21) - l->Real(20))
                         > std::hypot(line->Real(11) - line->Real(10), line->Real(21) - line->Real(20)))
            line = l;
    }
    ASSERT_TRUE(line);
    const double unit = std::hypot(line->Real(11) - line->Real(10), line->Real(21) - line->Real(20)) / std::hypot(100.0, 80.0);
    // Half a point.
    const double near = 0.5 / kPointsPerUnit * unit;
    const auto texts = d.Find("TEXT");
    ASSERT_EQ(texts.size(), std::size(kBlockTexts));
    for (const BlockText& t : kBlockTexts) {
        SCOPED_TRACE(t.chars);
        const DxfEntity* text = nullptr;
        for (const DxfEntity* e : texts) {
            if (e->Str(1) == t.chars)
                text = e;
        }
        ASSERT_TRUE(text);
        double px = 0.0;
        double py = 0.0;
        Placed(c, t.x, t.y, px, py);
        const double x = line->Real(10) + px * unit;
        const double y = line->Real(20) + py * unit;
        // The piece is fitted between its two points on the baseline.
        const double ax = text->Real(10);
        const double ay = text->Real(20);
        const double bx = text->Real(11);
        const double by = text->Real(21);
        const double fx = t.mode == 0 ? ax : t.mode == 1 ? (ax + bx) / 2 : bx;
        const double fy = t.mode == 0 ? ay : t.mode == 1 ? (ay + by) / 2 : by;
        EXPECT_NEAR(fx, x, near);
        EXPECT_NEAR(fy, y, near);
        EXPECT_NEAR(text->Has(50) ? text->Real(50) : 0.0, c.turn, 1e-4);
        EXPECT_NEAR(std::fmod(std::atan2(by - ay, bx - ax) / kDegree + 360.0, 360.0), c.turn, 0.5);
        // The import's font is a whole number of points: 1.39 times the
        // CAD height (capitals to the font's size), cut to whole points.
        const double size = kHeight * c.sizeFactor * kPointsPerUnit / 0.72;
        const double written = text->Real(40) / unit * kPointsPerUnit / 0.72;
        EXPECT_LE(written, size + 0.01);
        EXPECT_GT(written, size - 1.01);
    }
}

// Written and read back (in inches, at 1 : 1), each text comes back with the
// same font and the same frame, relative to the drawing's lines.
TEST_P(DxfTextRoundTrip, TextsComeBackWhereAndAsLargeAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.dxf"));
    FileProblem problem;
    ASSERT_TRUE(WriteDXFFile(m_doc, path, problem));
    CSolvaneDoc back;
    NewImportDrawing(back);
    ScriptedImportHost host;
    ASSERT_EQ(ImportDxfFile(back, path, 1000.0 / 25.4, true, host, problem), 1);

    std::vector<const CVQText*> before, after;
    std::vector<const CVQLineShape*> beforeLines, afterLines;
    Collect(m_doc, before, beforeLines);
    Collect(back, after, afterLines);
    ASSERT_EQ(before.size(), std::size(kBlockTexts));
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(afterLines.size(), beforeLines.size());
    // A millimetre drawing writes 71.1048 points to the inch and reads an
    // inch as 71.12: places are taken from the long line's start, in its
    // length.
    const CVQLineShape* l0 = Longest(beforeLines);
    const CVQLineShape* l1 = Longest(afterLines);
    const auto length = [](const CVQLineShape* l) {
        const LongPoint d = l->GetShapePoint(1) - l->GetShapePoint(0);
        return std::hypot(double(d.x), double(d.y));
    };
    const double k = length(l0) / length(l1);
    const auto relative = [](const LongPoint& p, const CVQLineShape* l, double scale) {
        return std::pair<double, double>{(double(p.x) - l->GetShapePoint(0).x) * scale / 65536.0,
                                         (double(p.y) - l->GetShapePoint(0).y) * scale / 65536.0};
    };
    for (const CVQText* t : before) {
        SCOPED_TRACE(Chars(*t));
        const CVQText* u = nullptr;
        for (const CVQText* a : after) {
            if (Chars(*a) == Chars(*t))
                u = a;
        }
        ASSERT_TRUE(u);
        CStyledTextStyle s0, s1;
        char ch = 0;
        t->GetBody().GetCharAt(0, ch, s0);
        u->GetBody().GetCharAt(0, ch, s1);
        EXPECT_EQ(s1.m_font.lfHeight, s0.m_font.lfHeight);
        EXPECT_EQ(u->m_rotation, t->m_rotation);
        for (int i = 0; i < 4; ++i) {
            const auto [x0, y0] = relative(t->GetShapePoint(i), l0, 1.0);
            const auto [x1, y1] = relative(u->GetShapePoint(i), l1, k);
            EXPECT_NEAR(x1, x0, 0.25) << "corner " << i;
            EXPECT_NEAR(y1, y0, 0.25) << "corner " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(References, DxfTextRoundTrip,
                         ::testing::Values(InsertCase{"plain", 1, 1, 0, 0, 1}, InsertCase{"turned", 1, 1, 30, 30, 1},
                                           InsertCase{"scaled_and_turned", 2, 2, 30, 30, 2},
                                           InsertCase{"scaled_apart", 2, 1, 0, 0, 2},
                                           InsertCase{"scaled_apart_and_turned", 2, 1, 30, 30, 2},
                                           InsertCase{"turned_back", 1, 1, 200, 200, 1},
                                           InsertCase{"mirrored", -1, 1, 0, 0, 1}),
                         [](const ::testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

} // namespace
