// Where the import places what it reads, against ezdxf
// (tests/fixtures/dxf/make_placement.py, placement.json): the text of
// dimensions whose file leaves the text point out, the arcs of 2D polylines,
// texts on upturned and tilted planes, references to blocks the file does
// not hold, and the boxes of nested references, moved dimension blocks and
// entities on other planes, which size and place the drawing.

#include "DxfImportSupport.h"
#include "exchange/DxfFixtures.h"

#include "dims/VQLineDim.h"
#include "document/ScaleTables.h"
#include "exchange/DxfReader.h"
#include "model/VQArcShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"
#include "platform/Resources.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fixturepoints::Expected;
using fixturepoints::Near;

const QJsonObject& Placement()
{
    static const QJsonObject cases = [] {
        QFile f(FixturePath(QStringLiteral("dxf/placement.json")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return cases;
}

QJsonObject Case(const char* name)
{
    const QJsonObject c = Placement().value(QLatin1String(name)).toObject();
    EXPECT_FALSE(c.isEmpty()) << name;
    return c;
}

// The import of a fixture into a new drawing in millimetres at 1 : 1, 1000
// units to the metre, under the English interface.
class DxfPlacement : public FixtureImportDrawing {};

// ---- Dimensions whose file leaves the text point out

// The text goes where ezdxf's own rendering puts it: on the dimension line,
// midway between the extension lines, never at the origin.
TEST_F(DxfPlacement, ADimensionWithoutItsTextPointPlacesItsTextOnItsLine)
{
    const QJsonObject c = Case("dimensions");
    const QJsonArray dims = c.value("dimensions").toArray();
    {
        const std::unique_ptr<cad::Database> db = ReadDxfFixture(c.value("file").toString());
        std::size_t at = 0;
        for (const auto& e : db->modelSpace) {
            ASSERT_EQ(e->Type(), cad::EntityType::Dimension);
            ASSERT_LT(at, std::size_t(dims.size()));
            EXPECT_EQ(static_cast<const cad::Dimension&>(*e).Given(11),
                      dims.at(qsizetype(at++)).toObject().value("hasTextPoint").toBool());
        }
        EXPECT_EQ(at, std::size_t(dims.size()));
    }
    ASSERT_TRUE(Import(c));
    EXPECT_TRUE(host.errors.empty());
    const std::vector<CVQShape*> made = Made();
    ASSERT_EQ(made.size(), std::size_t(dims.size()));
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject d = dims.at(qsizetype(i)).toObject();
        ASSERT_TRUE(dynamic_cast<CVQLineDim*>(made[i]));
        const cad::Point3 p1 = JsonPoint(d.value("p1"));
        const cad::Point3 p2 = JsonPoint(d.value("p2"));
        const cad::Point3 line = JsonPoint(d.value("defpoint"));
        EXPECT_TRUE(Near(made[i]->GetShapePoint(0), Expected(io.m_xform, p1)));
        EXPECT_TRUE(Near(made[i]->GetShapePoint(1), Expected(io.m_xform, p2)));
        // ezdxf's text, seen on the dimension line: the line's direction
        // from the rotation, or from the measured points of an aligned one.
        double ux = std::cos(d.value("angle").toDouble() * M_PI / 180.0);
        double uy = std::sin(d.value("angle").toDouble() * M_PI / 180.0);
        if (d.value("kind").toInt() == 1) {
            const double l = std::hypot(p2.x - p1.x, p2.y - p1.y);
            ux = (p2.x - p1.x) / l;
            uy = (p2.y - p1.y) / l;
        }
        const cad::Point3 text = JsonPoint(d.value("renderedText"));
        const double along = (text.x - line.x) * ux + (text.y - line.y) * uy;
        const cad::Point3 onLine{line.x + along * ux, line.y + along * uy, 0.0};
        EXPECT_TRUE(Near(made[i]->GetShapePoint(2), Expected(io.m_xform, onLine), 64));
    }
}

// Far from the origin at the automatic scale: the drawing is what the
// dimension draws, so it fits, and nothing blames the scale.
TEST(DxfPlacementScale, AFarDimensionWithoutItsTextPointFitsTheAutomaticScale)
{
    const UiLanguage language = InterfaceLanguage();
    SetInterfaceLanguage(UiLanguage::English);
    const QJsonObject far = Case("dimensions").value("far").toObject();
    ASSERT_FALSE(far.value("hasTextPoint").toBool());
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    doc.GetLayer(0)->m_scaleIndex = kMetricScaleLast;
    ScriptedImportHost host;
    FileProblem problem;
    const std::vector<unsigned char> bytes = DxfFixtureBytes(far.value("file").toString());
    EXPECT_EQ(ImportDWG(doc, [&](cad::ProgressMeter& meter) { return ReadDxf(bytes, {}, &meter); }, 1000.0, true,
                        host, problem),
              1);
    EXPECT_TRUE(host.errors.empty()) << (host.errors.empty() ? "" : host.errors[0].toStdString());
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.Objects().size(), 1u);
    // The dimension's measured points keep ezdxf's distance apart: 100
    // units across at the scale chosen.
    const CVQShape* dim = doc.GetLayer(0)->m_shapes.Objects()[0];
    const cad::Extents drawn = {JsonPoint(far.value("drawn").toArray().at(0)),
                                JsonPoint(far.value("drawn").toArray().at(1))};
    const double across = (dim->GetShapePoint(1).x - dim->GetShapePoint(0).x) / 65536.0;
    EXPECT_GT(across, 0.0);
    const double down = (dim->GetShapePoint(2).y - dim->GetShapePoint(0).y) / 65536.0;
    // The text's point is as far from the measured points as ezdxf's
    // dimension line (its box's top) is, in the same proportion.
    EXPECT_NEAR(-down / across, (drawn.max.y - drawn.min.y) / (drawn.max.x - drawn.min.x), 0.02);
    SetInterfaceLanguage(language);
}

// ---- 2D polylines with arcs

TEST_F(DxfPlacement, A2dPolylineDrawsItsArcs)
{
    const QJsonObject c = Case("polyline2dArcs");
    const QJsonArray entities = c.value("entities").toArray();
    {
        // The box of each, arcs and all.
        const std::unique_ptr<cad::Database> db = ReadDxfFixture(c.value("file").toString());
        ASSERT_EQ(db->modelSpace.size(), std::size_t(entities.size()));
        for (std::size_t i = 0; i < db->modelSpace.size(); ++i) {
            cad::Extents box;
            ASSERT_TRUE(db->modelSpace[i]->GetGeomExtents(*db, box));
            const QJsonArray expected = entities.at(qsizetype(i)).toObject().value("box").toArray();
            const cad::Point3 lo = JsonPoint(expected.at(0));
            const cad::Point3 hi = JsonPoint(expected.at(1));
            EXPECT_NEAR(box.min.x, lo.x, 1e-6) << i;
            EXPECT_NEAR(box.min.y, lo.y, 1e-6) << i;
            EXPECT_NEAR(box.max.x, hi.x, 1e-6) << i;
            EXPECT_NEAR(box.max.y, hi.y, 1e-6) << i;
        }
    }
    ASSERT_TRUE(Import(c));
    const std::vector<CVQShape*> made = Made();
    ASSERT_EQ(made.size(), std::size_t(entities.size()));
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* group = dynamic_cast<const CVQGroupShape*>(made[i]);
        ASSERT_TRUE(group);
        const std::vector<CVQShape*> members(group->GetMembers().rbegin(), group->GetMembers().rend());
        const QJsonArray pieces = entities.at(qsizetype(i)).toObject().value("pieces").toArray();
        ASSERT_EQ(members.size(), std::size_t(pieces.size()));
        for (std::size_t k = 0; k < members.size(); ++k) {
            const QJsonObject p = pieces.at(qsizetype(k)).toObject();
            if (p.value("type").toString() == "LINE") {
                ASSERT_TRUE(dynamic_cast<CVQLineShape*>(members[k])) << k;
                EXPECT_TRUE(Near(members[k]->GetShapePoint(0), Expected(io.m_xform, JsonPoint(p.value("start")))));
                EXPECT_TRUE(Near(members[k]->GetShapePoint(1), Expected(io.m_xform, JsonPoint(p.value("end")))));
                continue;
            }
            ASSERT_EQ(p.value("type").toString(), "ARC");
            ASSERT_TRUE(dynamic_cast<CVQArcShape*>(members[k])) << k;
            EXPECT_TRUE(Near(members[k]->GetShapePoint(0), Expected(io.m_xform, JsonPoint(p.value("centre")))));
            // ezdxf runs its arcs counterclockwise: the ends either way round.
            const LongPoint s = Expected(io.m_xform, JsonPoint(p.value("startPoint")));
            const LongPoint e = Expected(io.m_xform, JsonPoint(p.value("endPoint")));
            const LongPoint a = members[k]->GetShapePoint(1);
            const LongPoint b = members[k]->GetShapePoint(2);
            EXPECT_TRUE((Near(a, s) && Near(b, e)) || (Near(a, e) && Near(b, s)));
        }
    }
    // The drawing is as tall as its arcs make it: its proportion is ezdxf's.
    LongRect r;
    doc.GetExtents(r, true);
    const QJsonArray drawing = c.value("drawing").toArray();
    const cad::Point3 lo = JsonPoint(drawing.at(0));
    const cad::Point3 hi = JsonPoint(drawing.at(1));
    EXPECT_NEAR(double(std::int64_t(r.bottom) - r.top) / double(std::int64_t(r.right) - r.left),
                (hi.y - lo.y) / (hi.x - lo.x), 0.005);
}

// ---- Texts on other planes

// Seen from above, a text lies on the side of its anchor that ezdxf's box
// puts it on: across and up or down.
TEST_F(DxfPlacement, ATextOnAnUpturnedOrTiltedPlaneLiesWhereItsPlaneShowsIt)
{
    const QJsonObject c = Case("textPlanes");
    const QJsonArray texts = c.value("texts").toArray();
    ASSERT_TRUE(Import(c));
    const std::vector<CVQShape*> made = Made();
    ASSERT_EQ(made.size(), std::size_t(texts.size()));
    const auto sign = [](double v) { return v > 0.0 ? 1 : v < 0.0 ? -1 : 0; };
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(dynamic_cast<CVQText*>(made[i]));
        const QJsonObject t = texts.at(qsizetype(i)).toObject();
        const LongPoint anchor = Expected(io.m_xform, JsonPoint(t.value("anchor")));
        const LongPoint centre = Expected(io.m_xform, JsonPoint(t.value("centre")));
        double x = 0.0;
        double y = 0.0;
        for (int k = 0; k < 4; ++k) {
            x += made[i]->GetShapePoint(k).x / 4.0;
            y += made[i]->GetShapePoint(k).y / 4.0;
        }
        EXPECT_EQ(sign(x - anchor.x), sign(double(centre.x) - anchor.x));
        EXPECT_EQ(sign(y - anchor.y), sign(double(centre.y) - anchor.y));
    }
}

// ---- References to blocks the file does not hold

TEST_F(DxfPlacement, ReferencesToBlocksThatAreNotThereAreNamed)
{
    const QJsonObject c = Case("missingBlock");
    ASSERT_TRUE(Import(c));
    QStringList names;
    for (const QJsonValue& v : c.value("undefined").toArray())
        names << QStringLiteral("\"%1\"").arg(v.toString());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], LoadQString(13020).arg(c.value("references").toInt()).arg(names.join(", ")));
    // What is there is made all the same: the line and the sound reference.
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.Objects().size(), 2u);
}

// A reference whose block has no name (a damaged DWG's) is named as one, in
// either language.
TEST(DxfPlacementBlocks, AReferenceToABlockWithoutANameSaysSo)
{
    const UiLanguage language = InterfaceLanguage();
    for (const UiLanguage ui : {UiLanguage::English, UiLanguage::Japanese}) {
        SetInterfaceLanguage(ui);
        CSolvaneDoc doc;
        NewImportDrawing(doc);
        ScriptedImportHost host;
        COpenDWGio io(doc, host);
        DbBuilder b;
        b.Line({0, 0, 0}, {10, 10, 0});
        b.Insert(-1, {5, 5, 0});
        FileProblem problem;
        ASSERT_TRUE(ImportDatabase(io, std::move(b.db), problem));
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0], LoadQString(13020).arg(1).arg(LoadQString(13021)));
        EXPECT_FALSE(LoadQString(13021).isEmpty());
    }
    SetInterfaceLanguage(language);
}

// ---- Texts cut by their reader

// A multiline text its reader had to cut (the DXF reader's bound, or the DWG
// reader's) is said to be cut, though what is left fits a text object; a
// whole one is not.
TEST(DxfPlacementText, AMultilineTextItsReaderCutIsSaidToBeCut)
{
    const UiLanguage language = InterfaceLanguage();
    SetInterfaceLanguage(UiLanguage::English);
    for (const bool cut : {true, false}) {
        CSolvaneDoc doc;
        NewImportDrawing(doc);
        ScriptedImportHost host;
        COpenDWGio io(doc, host);
        DbBuilder b;
        auto t = std::make_unique<cad::MText>();
        t->contents = "What was left";
        t->height = 2.5;
        t->cut = cut;
        b.Add(std::move(t));
        FileProblem problem;
        ASSERT_TRUE(ImportDatabase(io, std::move(b.db), problem));
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.Objects().size(), 1u);
        if (!cut) {
            EXPECT_TRUE(host.errors.empty());
            continue;
        }
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(host.errors[0], LoadQString(62500).arg(kMaxImportedTextChars));
    }
    SetInterfaceLanguage(language);
}

// ---- The boxes that size and place the drawing

TEST(DxfPlacementExtents, BoxesAreEzdxfs)
{
    const QJsonObject c = Case("extents");
    const QJsonArray entities = c.value("entities").toArray();
    const std::unique_ptr<cad::Database> db = ReadDxfFixture(c.value("file").toString());
    ASSERT_EQ(db->modelSpace.size(), std::size_t(entities.size()));
    for (std::size_t i = 0; i < db->modelSpace.size(); ++i) {
        const QJsonObject e = entities.at(qsizetype(i)).toObject();
        SCOPED_TRACE(e.value("type").toString().toStdString() + " " + std::to_string(i));
        cad::Extents box;
        ASSERT_TRUE(db->modelSpace[i]->GetGeomExtents(*db, box));
        const cad::Point3 lo = JsonPoint(e.value("box").toArray().at(0));
        const cad::Point3 hi = JsonPoint(e.value("box").toArray().at(1));
        // A dimension's block holds its text, which ezdxf measures in its
        // font and the database only roughly (as high as the text is).
        const double tolerance = e.value("type").toString() == "DIMENSION" ? 0.5 : 1e-6;
        EXPECT_NEAR(box.min.x, lo.x, tolerance);
        EXPECT_NEAR(box.min.y, lo.y, tolerance);
        EXPECT_NEAR(box.min.z, lo.z, tolerance);
        EXPECT_NEAR(box.max.x, hi.x, tolerance);
        EXPECT_NEAR(box.max.y, hi.y, tolerance);
        EXPECT_NEAR(box.max.z, hi.z, tolerance);
    }
}

} // namespace
