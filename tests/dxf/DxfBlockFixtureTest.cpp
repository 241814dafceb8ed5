// The fixtures of blocks, texts, dimensions and leaders that ezdxf made,
// imported whole and compared with what ezdxf says they hold: every
// reference's lines where ezdxf's own virtual entities put them, in the
// colour the nesting rules give them; texts with their characters; each
// dimension of the kind its class becomes, measuring the value ezdxf
// measures; leaders as lines or curves.

#include "DxfImportSupport.h"
#include "exchange/DxfFixtures.h"

#include "dims/VQAngularDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "exchange/DxfReader.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using fixturepoints::Expected;
using fixturepoints::Near;

// One parameter of the suite. The same name fetches both the drawing's bytes and the values ezdxf
// reported for it, so the two can't drift apart.
struct BlockFixture {
    const char* file;
    bool japanese;   // read under the Japanese code page
};

// GoogleTest finds this by argument-dependent lookup and names the file in its messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const BlockFixture& c, std::ostream* os)
{
    *os << c.file;
}

class DxfBlockFixture : public ::testing::TestWithParam<BlockFixture> {
protected:
    // The language and code page are process-wide, so both are saved before either is changed.
    // English is forced because the test searches a report for English words. A fixture not marked
    // Japanese runs under the code page already in force.
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        m_codePage = CodePage::System();
        SetInterfaceLanguage(UiLanguage::English);
        if (GetParam().japanese)
            CodePage::SetSystem(CodePage::Japanese);
    }
    // GoogleTest runs this after a failed ASSERT in the test body too, so later tests get the
    // earlier settings back either way.
    void TearDown() override
    {
        CodePage::SetSystem(m_codePage);
        SetInterfaceLanguage(m_language);
    }
    UiLanguage m_language = UiLanguage::English;
    int m_codePage = 0;
};

// The pen colour expected for a colour index. 0 and 7 both give black and 255 a fixed grey; only
// the other indices go through AciToRGB.
COLORREF PenOfIndex(int index)
{
    if (index == 7 || index == 0)
        return 0;
    return index == 255 ? 0xB3B3B3 : AciToRGB(index);
}

// A group's members in reverse of their stored order, which is the order of ezdxf's list: members
// stored as C, B, A come back as A, B, C. A shape that is no group gives an empty list. The
// pointers are borrowed from the group, so they last no longer than it does.
std::vector<CVQShape*> Converted(const CVQShape* shape)
{
    const auto* group = dynamic_cast<const CVQGroupShape*>(shape);
    if (!group)
        return {};
    return {group->GetMembers().rbegin(), group->GetMembers().rend()};
}

std::string Chars(const CVQText& t)
{
    return {t.GetBody().Chars().begin(), t.GetBody().Chars().end()};
}

// The members of a reference's group against ezdxf's flattened list; texts
// are collected apart.
void ExpectMembers(const std::vector<CVQShape*>& made, const QJsonArray& expected, const AffineMatrix& m,
                   std::vector<std::string>& texts)
{
    // Counts only the shapes that are not texts, so a text between two lines does not shift the
    // pairing: line, text, circle are checked against expected entries 0 and 1.
    std::size_t next = 0;
    for (CVQShape* shape : made) {
        if (auto* text = dynamic_cast<CVQText*>(shape)) {
            texts.push_back(Chars(*text));
            continue;
        }
        // Stops at a surplus shape before the list is read past its end. A failed ASSERT returns
        // from this function only, which must therefore be void; that is why the texts come back
        // through a reference.
        ASSERT_LT(next, std::size_t(expected.size()));
        const QJsonObject e = expected.at(qsizetype(next++)).toObject();
        const QString type = e.value("type").toString();
        SCOPED_TRACE(type.toStdString() + " " + std::to_string(next - 1));
        // A nested reference must be a group of its own. Its texts join the same list at the point
        // where the group is met, so the caller compares one depth-first sequence. The group's own
        // pen is not compared, only those of its members.
        if (type == "INSERT") {
            ASSERT_TRUE(dynamic_cast<CVQGroupShape*>(shape));
            ExpectMembers(Converted(shape), e.value("members").toArray(), m, texts);
            continue;
        }
        if (type == "LINE") {
            ASSERT_TRUE(dynamic_cast<CVQLineShape*>(shape));
            EXPECT_TRUE(Near(shape->GetShapePoint(0), Expected(m, JsonPoint(e.value("start")))));
            EXPECT_TRUE(Near(shape->GetShapePoint(1), Expected(m, JsonPoint(e.value("end")))));
        } else if (type == "CIRCLE") {
            ASSERT_TRUE(dynamic_cast<CVQCircle*>(shape));
            EXPECT_TRUE(Near(shape->GetShapePoint(0), Expected(m, JsonPoint(e.value("centre")))));
        } else if (type == "ELLIPSE") {
            ASSERT_TRUE(dynamic_cast<CVQEllipse*>(shape));
            EXPECT_TRUE(Near(shape->GetCenterPoint(), Expected(m, JsonPoint(e.value("centre"))), 16));
        } else {
            // A type without a branch fails here instead of passing unchecked, so a new kind of
            // entity in a fixture needs a check above.
            ADD_FAILURE() << "no check for " << type.toStdString();
        }
        EXPECT_EQ(COLORREF(shape->GetPenModel().m_value), PenOfIndex(e.value("colour").toInt()));
    }
    // The other half of the count: the check in the loop catches too many shapes, this one too
    // few.
    EXPECT_EQ(next, std::size_t(expected.size()));
}

TEST_P(DxfBlockFixture, BlocksTextsDimensionsAndLeadersBecomeTheirObjects)
{
    const QString file = QString::fromLatin1(GetParam().file);
    const QJsonObject fixture = DxfExpectedFor(file);
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    ScriptedImportHost host;
    COpenDWGio io(doc, host);
    // The unit size and the metric flag are set before the import, and the factor 2.8 in the
    // dimension checks below belongs to these settings.
    io.m_unitSize = 1000.0;
    io.m_bMetric = 1;
    const std::vector<unsigned char> bytes = DxfFixtureBytes(file);
    FileProblem problem;
    ASSERT_TRUE(io.Import([&](cad::ProgressMeter& meter) { return ReadDxf(bytes, {}, &meter); }, problem));
    // Only the ordinate dimensions are not converted.
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports[0].indexOf(QLatin1String("A dimension")), -1);
    // The formatted text's "café" is kept under Japanese too: the text goes
    // in the Western code page, which holds all its characters.
    EXPECT_TRUE(host.errors.empty()) << host.errors.front().toStdString();
    // Maps ezdxf's coordinates to the drawing's for every point compared below. It is a reference
    // into io, not a copy.
    const AffineMatrix& m = io.m_xform;

    // Each layer, front to back: what went in front (in the order the
    // entities came, the last in front), then the references behind (the
    // first nearest the front).
    std::map<std::string, std::vector<CVQShape*>> front;
    std::map<std::string, std::vector<CVQShape*>> back;
    std::map<std::string, std::size_t> references;
    for (const QJsonValue& v : fixture.value("entities").toArray()) {
        const QJsonObject e = v.toObject();
        // Counts the references expected at the back of each layer: single ones with some content.
        // Grids go in front and empty blocks leave no object, so counting either would put the
        // split below in the wrong place.
        if (e.value("type").toString() == "INSERT" && e.value("rows").toInt() * e.value("columns").toInt() == 1
            && !(e.value("members").toArray().isEmpty() && e.value("texts").toArray().isEmpty()))
            ++references[e.value("layer").toString().toStdString()];
    }
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const std::string name = doc.GetLayer(i)->m_name;
        const auto& objects = doc.GetLayer(i)->m_shapes.Objects();
        // A layer without such references gets 0 here, which leaves its back list empty and puts
        // all its objects in front.
        const std::size_t n = references[name];
        ASSERT_LE(n, objects.size()) << name;
        // With five objects a, b, c, d, e and n = 2, the back list is d, e and the front list is
        // c, b, a. Both then run in the order of the file's entities.
        back[name] = {objects.end() - std::ptrdiff_t(n), objects.end()};
        front[name] = {objects.rbegin() + std::ptrdiff_t(n), objects.rend()};
    }
    // One position per layer and list, since entities of different layers may alternate in the
    // file. Each starts at 0 on first use, and an entity that left no object must be skipped
    // before it moves one on.
    std::map<std::string, std::size_t> nextFront;
    std::map<std::string, std::size_t> nextBack;
    for (const QJsonValue& v : fixture.value("entities").toArray()) {
        const QJsonObject e = v.toObject();
        const QString type = e.value("type").toString();
        const std::string layer = e.value("layer").toString().toStdString();
        SCOPED_TRACE(type.toStdString() + " " + e.value("handle").toString().toStdString());
        if (type == "DIMENSION" && e.value("dimtype").toInt() == 6)
            continue;   // reported
        CVQShape* shape = nullptr;
        if (type == "INSERT") {
            // These conditions must agree with the count made before the split; otherwise a
            // reference would be looked for in the wrong list and every later one on that layer
            // would be paired wrongly.
            const bool grid = e.value("rows").toInt() * e.value("columns").toInt() > 1;
            const bool empty = e.value("members").toArray().isEmpty() && e.value("texts").toArray().isEmpty();
            if (empty)
                continue;   // an empty block leaves nothing
            if (grid) {
                ASSERT_LT(nextFront[layer], front[layer].size());
                shape = front[layer][nextFront[layer]++];
            } else {
                ASSERT_LT(nextBack[layer], back[layer].size());
                shape = back[layer][nextBack[layer]++];
            }
            ASSERT_TRUE(dynamic_cast<CVQGroupShape*>(shape));
            std::vector<std::string> texts;
            ExpectMembers(Converted(shape), e.value("members").toArray(), m, texts);
            // ezdxf's texts are UTF-8 and are converted before the comparison, which covers their
            // order as well as their characters.
            std::vector<std::string> expectedTexts;
            for (const QJsonValue& t : e.value("texts").toArray())
                expectedTexts.push_back(CodePage::FromUtf8(t.toString().toStdString()));
            EXPECT_EQ(texts, expectedTexts);
            continue;
        }
        ASSERT_LT(nextFront[layer], front[layer].size());
        shape = front[layer][nextFront[layer]++];
        if (type == "TEXT" || type == "MTEXT") {
            auto* text = dynamic_cast<CVQText*>(shape);
            ASSERT_TRUE(text);
            if (type == "TEXT") {
                EXPECT_EQ(Chars(*text), CodePage::FromUtf8(e.value("text").toString().toStdString()));
                // Degrees become 16.16 fixed point, with the half added to round: 45 gives
                // 2949120.5, cut to 2949120.
                EXPECT_EQ(text->m_rotation, WrapFixedAngle(Fixed(e.value("rotation").toDouble() * 65536.0 + 0.5)));
                // Unturned on the left of its baseline: the characters start
                // at the text's position, the frame its margin (3 points)
                // before.
                if (e.value("halign").toInt() == 0 && e.value("valign").toInt() == 0
                    && e.value("rotation").toDouble() == 0.0) {
                    // Only x is compared. The margin is 3 * 65536 = 196608 in the drawing's units
                    // of 1/65536 point.
                    EXPECT_EQ(text->GetShapePoint(0).x, Expected(m, JsonPoint(e.value("position"))).x - 3 * 65536);
                }
            } else if (e.value("attachment").toInt() == 1) {
                // Only texts attached at the top left have their position compared, as that is the
                // corner shape point 0 is held against. Their wording is left to the separate test
                // below.
                EXPECT_EQ(text->GetShapePoint(0), Expected(m, JsonPoint(e.value("position"))));
                EXPECT_FALSE(Chars(*text).empty());
            }
        } else if (type == "DIMENSION") {
            const int kind = e.value("dimtype").toInt();
            const double value = e.value("measurement").toDouble();
            if (kind == 0 || kind == 1) {
                auto* dim = dynamic_cast<CVQLineDim*>(shape);
                ASSERT_TRUE(dim);
                // A measurement of 10 must give 28 points, within 0.001. For a perpendicular
                // dimension the length is not compared; it is only checked that the file's
                // dimension has an angle other than 0.
                if (dim->m_kind != CVQLineDim::kPerpendicular)
                    EXPECT_NEAR(dim->GetMeasuredLength() / 65536.0, value * 2.8, 1e-3);
                else
                    EXPECT_NE(e.value("angle").toDouble(), 0.0);
            } else if (kind == 3 || kind == 4) {
                auto* dim = dynamic_cast<CVQRadialDim*>(shape);
                ASSERT_TRUE(dim);
                // Type 3 is a diameter and type 4 a radius. The object stores the radius in both
                // cases, so a diameter of 10 is expected as a radius of 14 points, doubled to 28.
                EXPECT_EQ(dim->IsDiameter(), kind == 3);
                EXPECT_NEAR(dim->m_geometry.m_radius / 65536.0 * (kind == 3 ? 2 : 1), value * 2.8, 1e-3);
            } else {
                auto* dim = dynamic_cast<CVQAngularDim*>(shape);
                ASSERT_TRUE(dim);
                // The types left over are the angular ones. Angles are in degrees and do not scale
                // with the drawing, so there is no factor of 2.8.
                EXPECT_NEAR(dim->GetMeasuredAngle() / 65536.0, value, 0.01);
            }
        } else if (type == "LEADER") {
            const int n = int(e.value("vertices").toArray().size());
            if (e.value("splined").toBool()) {
                // A splined leader is a single curve with one shape point for each vertex; a
                // straight one is a group with as many members as the leader has vertices.
                ASSERT_TRUE(dynamic_cast<CVQCubicShape*>(shape));
                EXPECT_EQ(shape->GetNumShapePoints(), n);
            } else {
                EXPECT_EQ(Converted(shape).size(), std::size_t(n));
            }
            // The arrow at the start: the curve's, or the first line's.
            const CVQShape* first = e.value("splined").toBool() ? shape : Converted(shape).front();
            EXPECT_EQ(first->GetPenModel().StartMark(), e.value("arrowhead").toBool() ? 6 : 0);
        } else {
            ADD_FAILURE() << "no check for " << type.toStdString();
        }
    }
    // Each object must have been claimed by an entity, so an extra object left in a layer by the
    // import fails here.
    for (const auto& [layer, objects] : front)
        EXPECT_EQ(nextFront[layer], objects.size()) << layer;
    // The back lists were cut to the counted number of references, so a difference here means the
    // two passes over the entities disagreed about which references belong there.
    for (const auto& [layer, objects] : back)
        EXPECT_EQ(nextBack[layer], objects.size()) << layer;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfBlockFixture,
                         ::testing::Values(BlockFixture{"blocks_r2018_asc.dxf", false},
                                           BlockFixture{"blocks_r2000_bin.dxf", false},
                                           BlockFixture{"blocks_cp932.dxf", true},
                                           BlockFixture{"blocks_utf8.dxf", true}));

// Formatted multiline text and Japanese multiline text, end to end from
// the file: the characters the codes leave.
TEST(DxfBlockFixtureTexts, MultilineTextCodesAndJapanese)
{
    // A plain TEST has no SetUp or TearDown from the class above, so the code page is saved here
    // and put back at the end.
    const int before = CodePage::System();
    struct Case {
        const char* file;
        int codePage;
        std::string japanese;   // UTF-8; empty for none
    };
    const Case cases[] = {
        {"blocks_r2018_asc.dxf", CodePage::Western, ""},
        {"blocks_cp932.dxf", CodePage::Japanese, "日本語ソ表\n日本語ソ表"},
        {"blocks_utf8.dxf", CodePage::Japanese, "日本語ソ表\n日本語ソ表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Set before the import and before the expected Japanese is converted, so that both happen
        // under the same code page.
        CodePage::SetSystem(c.codePage);
        // What the codes leave: the signs and the escaped character in the
        // Western code page, the one that holds "é", under either interface.
        const std::string codes = "Red text\nBold\n1/2 \xC6" "50 \xB0 \xB1 Under \\ {x} caf\xE9 Aend";
        CSolvaneDoc doc;
        NewImportDrawing(doc);
        ScriptedImportHost host;
        COpenDWGio io(doc, host);
        io.m_unitSize = 1000.0;
        const std::vector<unsigned char> bytes = DxfFixtureBytes(QString::fromLatin1(c.file));
        FileProblem problem;
        ASSERT_TRUE(io.Import([&](cad::ProgressMeter&) { return ReadDxf(bytes); }, problem));
        std::vector<std::string> texts;
        const auto& objects = doc.GetLayer(0)->m_shapes.Objects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            // Only texts in this mode on the first layer are candidates; the same words in a text
            // of another mode would not count.
            if (auto* t = dynamic_cast<CVQText*>(*it); t && t->GetMode() == CVQText::kAutoResize)
                texts.push_back(Chars(*t));
        }
        // The text is searched for anywhere in the list, so its place among the others does not
        // matter. It must be there in all three files, with the same Western bytes under the
        // Japanese code page.
        EXPECT_NE(std::find(texts.begin(), texts.end(), codes), texts.end());
        if (!c.japanese.empty()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), CodePage::FromUtf8(c.japanese)), texts.end());
        }
    }
    CodePage::SetSystem(before);
}

} // namespace
