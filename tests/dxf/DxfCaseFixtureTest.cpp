// One small drawing of ezdxf's for each case the import once got wrong
// (tests/fixtures/dxf/make.py, cases.json), checked against what ezdxf says
// the drawing holds: its entities' world points and its virtual entities
// (the lines and arcs it makes of polylines and references itself), the
// extents of what a dimension draws, the published colour table, the
// characters Python's codecs give escapes, the objects references make.

#include "DxfImportSupport.h"
#include "exchange/DxfFixtures.h"

#include "document/LayerBatch.h"
#include "exchange/DxfReader.h"
#include "model/VQArcShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using fixturepoints::Expected;
using fixturepoints::Near;

// The JSON is read and parsed once, at the first call, and kept for the rest of the run, so the
// reference stays valid. If the file cannot be opened the object is empty, and Case then reports
// each name it is asked for.
const QJsonObject& Cases()
{
    static const QJsonObject cases = [] {
        QFile f(FixturePath(QStringLiteral("dxf/cases.json")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return cases;
}

// A name that is not in the file gives an empty object. That is an EXPECT and not an ASSERT
// because a fatal assertion can stand only in a function returning void, so the caller goes on
// with the empty object and fails its own checks.
QJsonObject Case(const char* name)
{
    const QJsonObject c = Cases().value(QLatin1String(name)).toObject();
    EXPECT_FALSE(c.isEmpty()) << name;
    return c;
}

::testing::AssertionResult Near(const cad::Point3& actual, const cad::Point3& expected)
{
    // Overloads the fixture's Near, which compares drawing points, for world points, height
    // included. Each axis must differ by less than 1e-6, and a coordinate that is not a number
    // compares false and so counts as a failure.
    if (std::fabs(actual.x - expected.x) < 1e-6 && std::fabs(actual.y - expected.y) < 1e-6
        && std::fabs(actual.z - expected.z) < 1e-6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// An import of a case's fixture into a new drawing in millimetres at 1 : 1,
// 1000 units to the metre, under the English interface.
class DxfCase : public FixtureImportDrawing {};

// Reads the stored members backwards, because the one made last stands at the head. A null shape
// or one that is not a group gives an empty list, which the size check in ExpectPieces then
// reports.
std::vector<CVQShape*> Members(const CVQShape* shape)
{
    const auto* group = dynamic_cast<const CVQGroupShape*>(shape);
    if (!group)
        return {};
    return {group->GetMembers().rbegin(), group->GetMembers().rend()};
}

// A group's members, in the order made, against ezdxf's virtual entities:
// lines end to end, arcs by their centre and ends (ezdxf runs every arc
// counterclockwise, so a clockwise one has its ends swapped).
void ExpectPieces(const std::vector<CVQShape*>& made, const QJsonArray& pieces, const AffineMatrix& m)
{
    // Guards the indexing below. A fatal assertion here leaves this helper but not the test that
    // called it, so callers must be able to go on when the counts differ.
    ASSERT_EQ(made.size(), std::size_t(pieces.size()));
    for (std::size_t i = 0; i < made.size(); ++i) {
        const QJsonObject p = pieces.at(qsizetype(i)).toObject();
        const QString type = p.value("type").toString();
        SCOPED_TRACE(type.toStdString() + " " + std::to_string(i));
        if (type == "LINE") {
            ASSERT_TRUE(dynamic_cast<CVQLineShape*>(made[i]));
            EXPECT_TRUE(Near(made[i]->GetShapePoint(0), Expected(m, JsonPoint(p.value("start")))));
            EXPECT_TRUE(Near(made[i]->GetShapePoint(1), Expected(m, JsonPoint(p.value("end")))));
        } else if (type == "ARC") {
            // An arc's point 0 is its centre, and points 1 and 2 are its ends.
            auto* arc = dynamic_cast<CVQArcShape*>(made[i]);
            ASSERT_TRUE(arc);
            EXPECT_TRUE(Near(arc->GetShapePoint(0), Expected(m, JsonPoint(p.value("centre")))));
            const LongPoint start = Expected(m, JsonPoint(p.value("startPoint")));
            const LongPoint end = Expected(m, JsonPoint(p.value("endPoint")));
            // Near serves as a plain condition here and records no failure. It decides which way
            // round the ends are, and the checks in the chosen branch then hold both ends to their
            // places.
            if (Near(arc->GetShapePoint(1), start)) {
                EXPECT_TRUE(Near(arc->GetShapePoint(2), end));
            } else {
                EXPECT_TRUE(Near(arc->GetShapePoint(1), end));
                EXPECT_TRUE(Near(arc->GetShapePoint(2), start));
            }
        } else {
            // A kind of piece with no branch here fails, so a fixture that gains a new kind cannot
            // pass unchecked.
            ADD_FAILURE() << "no check for " << type.toStdString();
        }
    }
}

// ---- What a dimension draws

cad::Extents JsonBox(const QJsonValue& v)
{
    // A box is stored as two points, the least corner and then the greatest.
    const QJsonArray a = v.toArray();
    return {JsonPoint(a.at(0)), JsonPoint(a.at(1))};
}

// Reads the fixture twice: once straight into a database, to measure the dimension, and once
// through the import, to see where that box lands. The dimension is the one entity in the model,
// so its box is the extents of the whole drawing.
TEST_F(DxfCase, ADimensionFarFromTheOriginMeasuresWhatItDraws)
{
    const QJsonObject c = Case("dimensionFar");
    const std::unique_ptr<cad::Database> db = ReadDxfFixture(c.value("file").toString());
    ASSERT_EQ(db->modelSpace.size(), 1u);
    // The box holds every line ezdxf draws of it, and reaches no further
    // than its text (measured roughly) beyond what ezdxf measures.
    cad::Extents box;
    ASSERT_TRUE(db->modelSpace[0]->GetGeomExtents(*db, box));
    const cad::Extents lines = JsonBox(c.value("lines"));
    const cad::Extents drawn = JsonBox(c.value("drawn"));
    // The box is held between two bounds. It must contain the lines, with 1e-6 for rounding, and
    // may pass the measured drawing by one text height at most on each side, since the width of
    // text is an estimate.
    const double slack = c.value("textHeight").toDouble();
    EXPECT_LE(box.min.x, lines.min.x + 1e-6);
    EXPECT_LE(box.min.y, lines.min.y + 1e-6);
    EXPECT_GE(box.max.x, lines.max.x - 1e-6);
    EXPECT_GE(box.max.y, lines.max.y - 1e-6);
    EXPECT_GE(box.min.x, drawn.min.x - slack);
    EXPECT_GE(box.min.y, drawn.min.y - slack);
    EXPECT_LE(box.max.x, drawn.max.x + slack);
    EXPECT_LE(box.max.y, drawn.max.y + slack);

    // The import puts that box's top left at the origin.
    ASSERT_TRUE(Import(c));
    double x = 0.0;
    double y = 0.0;
    // World y runs upwards, so the top left corner is the least x together with the greatest y.
    io.m_xform.TransformPoint(box.min.x, box.max.y, x, y);
    EXPECT_NEAR(x, 0.0, 1e-6);
    EXPECT_NEAR(y, 0.0, 1e-6);
}

// Without a block a dimension is the points its kind draws from: not the
// ones it leaves at the origin, nor an ordinate dimension's origin.
TEST(DxfDimensionExtents, WithoutABlockThePointsItsKindUses)
{
    using K = cad::Dimension::Kind;
    // The points are named by the DXF group codes that carry them. A point a row leaves as {} lies
    // at the origin, thousands of units from the others, so counting it by mistake would stretch
    // the box unmistakably.
    struct Row {
        K kind;
        cad::Point3 p10, p11, p13, p14, p15;
        cad::Extents expected;
    };
    // Rotated: x runs from 5000 to 5100 by p13 and p14, and y from 3000 up to the text point's
    // 3025, while p15 at the origin is ignored. Ordinate: p11, p13 and p14 give (8000, 4000) to
    // (8030, 4020), and p10 is left out. Angular3Point uses all five points.
    const Row rows[] = {
        {K::Rotated, {5000, 3020, 0}, {5050, 3025, 0}, {5000, 3000, 0}, {5100, 3000, 0}, {}, {{5000, 3000, 0}, {5100, 3025, 0}}},
        {K::Aligned, {5000, 3020, 0}, {5050, 3025, 0}, {5000, 3000, 0}, {5100, 3010, 0}, {}, {{5000, 3000, 0}, {5100, 3025, 0}}},
        {K::Radial, {7000, 2000, 0}, {7012, 2009, 0}, {}, {}, {7010, 2000, 0}, {{7000, 2000, 0}, {7012, 2009, 0}}},
        {K::Diametric, {6990, 2000, 0}, {7000, 2004, 0}, {}, {}, {7010, 2000, 0}, {{6990, 2000, 0}, {7010, 2004, 0}}},
        {K::Ordinate, {}, {8030, 4020, 0}, {8000, 4000, 0}, {8025, 4020, 0}, {}, {{8000, 4000, 0}, {8030, 4020, 0}}},
        {K::Angular3Point, {9010, 1010, 0}, {9012, 1012, 0}, {9020, 1000, 0}, {9000, 1020, 0}, {9000, 1000, 0},
         {{9000, 1000, 0}, {9020, 1020, 0}}},
    };
    // Empty on purpose: these dimensions name no block, so there is nothing to look up in it.
    cad::Database db;
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.kind));
        cad::Dimension d;
        d.kind = r.kind;
        d.p10 = r.p10;
        d.p11 = r.p11;
        d.p13 = r.p13;
        d.p14 = r.p14;
        d.p15 = r.p15;
        cad::Extents box;
        ASSERT_TRUE(d.GetGeomExtents(db, box));
        EXPECT_TRUE(Near(box.min, r.expected.min));
        EXPECT_TRUE(Near(box.max, r.expected.max));
    }
    // A point the file leaves out counts for nothing: a radial dimension
    // given no text position.
    cad::Dimension radial;
    radial.kind = K::Radial;
    radial.p10 = {7000, 2000, 0};
    radial.p15 = {7010, 2000, 0};
    // The mask says which points were given. p11 is a point a radial dimension uses, but its bit
    // is clear and it still lies at the origin; if it counted, the least corner would drop from
    // (7000, 2000) to (0, 0).
    radial.pointsGiven = 0x11;   // 10 and 15
    cad::Extents box;
    ASSERT_TRUE(radial.GetGeomExtents(db, box));
    EXPECT_TRUE(Near(box.min, {7000, 2000, 0}));
    EXPECT_TRUE(Near(box.max, {7010, 2000, 0}));
}

// A block that contains itself, met while the box of what a dimension draws
// is worked out, is measured once: the references to itself inside it add
// nothing (forty of them, each seen again, would be forty to the 32nd).
TEST(DxfDimensionExtents, ABlockThatContainsItselfAddsNothing)
{
    DbBuilder b;
    const std::int32_t loop = b.Block("LOOP");
    for (int k = 0; k < 40; ++k)
        b.Insert(loop, {double(k), 0, 0}, loop);
    b.BlockLine(loop, {0, 0, 0}, {1, 1, 0});
    const std::int32_t drawing = b.Block("*D1");
    b.BlockLine(drawing, {100, 100, 0}, {110, 104, 0});
    // LOOP's own line lands at (105, 102) to (106, 103), inside the line already in *D1, so
    // measuring LOOP once leaves the box alone. Had its references to itself counted, the one at
    // 39 would have pushed the right side to at least 144.
    b.Insert(loop, {105, 102, 0}, drawing);
    auto dim = std::make_unique<cad::Dimension>();
    dim->kind = cad::Dimension::Kind::Rotated;
    dim->block = drawing;
    cad::Dimension& d = b.Add(std::move(dim));
    cad::Extents box;
    // The builder keeps its database in this test, so the dimension it returned is still valid
    // here.
    ASSERT_TRUE(d.GetGeomExtents(*b.db, box));
    EXPECT_TRUE(Near(box.min, {100, 100, 0}));
    EXPECT_TRUE(Near(box.max, {110, 104, 0}));
}

// ---- Kinds not converted, and blocks not expanded

TEST_F(DxfCase, EveryKindNotConvertedIsNamedOnce)
{
    const QJsonObject c = Case("unconvertedKinds");
    ASSERT_TRUE(Import(c));
    // One report for each kind, in the order the kinds are first met, and each check looks for the
    // kind's name within its message.
    ASSERT_EQ(host.reports.size(), 3u);
    EXPECT_NE(host.reports[0].indexOf(QLatin1String("A multileader ")), -1) << host.reports[0].toStdString();
    EXPECT_NE(host.reports[1].indexOf(QLatin1String("A shape ")), -1) << host.reports[1].toStdString();
    EXPECT_NE(host.reports[2].indexOf(QLatin1String("A B-spline polyline without its curve ")), -1)
        << host.reports[2].toStdString();
    // The line alone is made.
    EXPECT_EQ(Made().size(), 1u);
}

TEST_F(DxfCase, AKindTheDatabaseHasNoClassForIsNamedByItsName)
{
    DbBuilder b;
    // WIPEOUT comes twice to show that a repeated name is reported once.
    for (const char* name : {"WIPEOUT", "ACAD_PROXY_ENTITY", "WIPEOUT"}) {
        auto e = std::make_unique<cad::OtherEntity>(cad::EntityType::Other);
        e->name = name;
        b.Add(std::move(e));
    }
    // A viewport is not converted either, but it adds no report: the two expected below are the
    // two names above.
    b.Add(std::make_unique<cad::OtherEntity>(cad::EntityType::Viewport));
    b.Line({0, 0, 0}, {1, 1, 0});
    ASSERT_TRUE(ImportDatabase(io, std::move(b.db), problem));
    ASSERT_EQ(host.reports.size(), 2u);
    EXPECT_NE(host.reports[0].indexOf(QLatin1String("A WIPEOUT ")), -1);
    EXPECT_NE(host.reports[1].indexOf(QLatin1String("A ACAD_PROXY_ENTITY ")), -1);
}

TEST_F(DxfCase, BlocksThatContainThemselvesButAreNotExpandedRefuseNothing)
{
    const QJsonObject c = Case("unexpandedLoops");
    // The loops in this file are reached by nothing that copies a block's contents into the
    // drawing, so the check for self-containing blocks must not refuse it.
    ASSERT_TRUE(Import(c)) << int(problem.m_cause);
    // The dimension and the line.
    EXPECT_EQ(Made().size(), 2u);

    // Inserted, the same block is refused.
    DbBuilder b;
    const std::int32_t loop = b.Block("LOOP");
    b.Insert(loop, {1, 0, 0}, loop);
    b.Insert(loop, {0, 0, 0});
    // Caught by hand rather than with EXPECT_THROW, because the cause and the name of the
    // offending block are checked as well. CheckBudgets works on the database alone, so no import
    // is needed.
    try {
        b.db->CheckBudgets(cad::Limits{});
        ADD_FAILURE() << "not refused";
    } catch (const cad::ImportError& e) {
        EXPECT_EQ(e.m_cause, cad::ImportError::Cause::SelfContaining);
        EXPECT_EQ(e.m_detail, "LOOP");
    }
}

// Every copy of an attribute, through nested blocks, is an object of the
// drawing: the budget counts what ezdxf counts.
TEST(DxfCaseBudget, AttributesMultipliedThroughNestedBlocksAreCounted)
{
    const QJsonObject c = Case("nestedAttributes");
    const std::vector<unsigned char> bytes = DxfFixtureBytes(c.value("file").toString());
    const auto objects = std::uint64_t(c.value("objects").toInt());
    const std::unique_ptr<cad::Database> db = ReadDxf(bytes);
    // CheckBudgets returns the number of objects the drawing would make, copies included, and
    // throws when that passes the limit.
    EXPECT_EQ(db->CheckBudgets(cad::Limits{}), objects);
    cad::Limits tight;
    // The limit is inclusive: one below the count is refused and exactly the count is accepted.
    // ReadDxf applies the limits itself, so a drawing too large is refused while it is read.
    tight.maxEntities = objects - 1;
    try {
        ReadDxf(bytes, tight);
        ADD_FAILURE() << "not refused";
    } catch (const cad::ImportError& e) {
        EXPECT_EQ(e.m_cause, cad::ImportError::Cause::TooManyEntities);
    }
    tight.maxEntities = objects;
    EXPECT_NO_THROW(ReadDxf(bytes, tight));
}

// ---- Geometry

TEST_F(DxfCase, ClosedPolylinesWithBulgesOrWidthsCloseWithTheirLastSegment)
{
    const QJsonObject c = Case("closedLwpolylines");
    ASSERT_TRUE(Import(c));
    const std::vector<CVQShape*> made = Made();
    const QJsonArray entities = c.value("entities").toArray();
    ASSERT_EQ(made.size(), std::size_t(entities.size()));
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject e = entities.at(qsizetype(i)).toObject();
        const std::vector<CVQShape*> members = Members(made[i]);
        // If the counts differ, only this helper stops. The loop below still runs without harm,
        // because a JSON array read past its end gives an undefined value, which turns into zero
        // widths and is skipped.
        ExpectPieces(members, e.value("pieces").toArray(), io.m_xform);
        // Segment k has the widths of vertex k, the closing one those of the last.
        const QJsonArray widths = e.value("widths").toArray();
        for (std::size_t k = 0; k < members.size(); ++k) {
            const QJsonArray w = widths.at(qsizetype(k)).toArray();
            // A segment without width has no pen derived from one, so there is nothing to compare.
            if (w.at(0).toDouble() == 0.0 && w.at(1).toDouble() == 0.0)
                continue;
            // This is the mean width in drawing units plus a half, so that the conversion to int
            // rounds to the nearest. Widths 1 and 2 at a scale of 1 give (3 + 1) * 0.5 = 2, the
            // mean 1.5 rounded up.
            const double pen = ((w.at(0).toDouble() + w.at(1).toDouble()) * io.m_scale + 1.0) * 0.5;
            EXPECT_EQ(members[k]->GetPenModel().m_widthCode, DwgLineWeightToPenWidth(int(pen))) << k;
        }
    }
}

TEST_F(DxfCase, ATurnedReferenceToABlockWithItsBasePointOffTheAxes)
{
    const QJsonObject c = Case("rotatedInsert");
    ASSERT_TRUE(Import(c));
    // References go behind: the first made is the frontmost of them.
    const auto& objects = doc.GetLayer(0)->m_shapes.Objects();
    const QJsonArray entities = c.value("entities").toArray();
    ASSERT_EQ(objects.size(), std::size_t(entities.size()));
    // The layer's list is used as it stands. Every reference goes behind the one before it, so
    // front to back is already the order of the file and index i is the same entity in both lists.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectPieces(Members(objects[i]), entities.at(qsizetype(i)).toObject().value("pieces").toArray(),
                     io.m_xform);
    }
}

TEST_F(DxfCase, EntitiesInAPlaneTiltedAboutOneAxis)
{
    const QJsonObject c = Case("tilted");
    ASSERT_TRUE(Import(c));
    // A second reading of the same drawing, without the import, for the text check below, which
    // looks at the world position the reader worked out.
    const std::unique_ptr<cad::Database> db = ReadDxf(bytes);
    const std::vector<CVQShape*> made = Made();
    const QJsonArray entities = c.value("entities").toArray();
    // Every entity makes exactly one object, which is why one index serves the shapes, the JSON
    // and the model space below.
    ASSERT_EQ(made.size(), std::size_t(entities.size()));
    const AffineMatrix& m = io.m_xform;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const QJsonObject e = entities.at(qsizetype(i)).toObject();
        const QString type = e.value("type").toString();
        SCOPED_TRACE(type.toStdString());
        const auto point = [&](const char* key) { return Expected(m, JsonPoint(e.value(key))); };
        if (type == "LINE") {
            EXPECT_TRUE(Near(made[i]->GetShapePoint(0), point("start")));
            EXPECT_TRUE(Near(made[i]->GetShapePoint(1), point("end")));
        } else if (type == "ARC") {
            ASSERT_TRUE(dynamic_cast<CVQArcShape*>(made[i]));
            // The ends are compared in order here, with no swap allowed as there is in
            // ExpectPieces.
            EXPECT_TRUE(Near(made[i]->GetShapePoint(0), point("centre")));
            EXPECT_TRUE(Near(made[i]->GetShapePoint(1), point("startPoint")));
            EXPECT_TRUE(Near(made[i]->GetShapePoint(2), point("endPoint")));
        } else if (type == "LWPOLYLINE") {
            ASSERT_TRUE(dynamic_cast<CVQPolygonShape*>(made[i]));
            const QJsonArray vertices = e.value("vertices").toArray();
            ASSERT_EQ(made[i]->GetNumShapePoints(), int(vertices.size()));
            for (int k = 0; k < int(vertices.size()); ++k)
                EXPECT_TRUE(Near(made[i]->GetShapePoint(k), Expected(m, JsonPoint(vertices.at(k))))) << k;
        } else if (type == "SOLID") {
            const QJsonArray corners = e.value("corners").toArray();
            // A SOLID lists its corners in a zigzag, the third opposite the second, while a
            // polygon's points run round its outline. So corner 2 is found at point 3 and corner 3
            // at point 2; taken in file order the outline would cross itself.
            static constexpr int kOrder[4] = {0, 1, 3, 2};
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(Near(made[i]->GetShapePoint(kOrder[k]), Expected(m, JsonPoint(corners.at(k))))) << k;
        } else if (type == "TEXT") {
            // Where the reader puts it, in the world.
            ASSERT_EQ(db->modelSpace[i]->Type(), cad::EntityType::Text);
            EXPECT_TRUE(Near(static_cast<const cad::Text&>(*db->modelSpace[i]).position,
                             JsonPoint(e.value("position"))));
        } else {
            ADD_FAILURE() << "no check for " << type.toStdString();
        }
    }
}

TEST_F(DxfCase, A2dPolylineAtAnElevationInATiltedPlane)
{
    const QJsonObject c = Case("polyline2dTilted");
    ASSERT_TRUE(Import(c));
    const std::vector<CVQShape*> made = Made();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(dynamic_cast<CVQPolygonShape*>(made[0]));
    // The vertices are world points with a height. The drawing is flat, so the shape can confirm x
    // and y alone, and the database is read again below to check z, where the elevation and the
    // tilt meet.
    const QJsonArray vertices = c.value("vertices").toArray();
    ASSERT_EQ(made[0]->GetNumShapePoints(), int(vertices.size()));
    for (int k = 0; k < int(vertices.size()); ++k)
        EXPECT_TRUE(Near(made[0]->GetShapePoint(k), Expected(io.m_xform, JsonPoint(vertices.at(k))))) << k;
    // In the world, height and all.
    const std::unique_ptr<cad::Database> db = ReadDxf(bytes);
    const auto& polyline = static_cast<const cad::Polyline2d&>(*db->modelSpace.at(0));
    ASSERT_EQ(polyline.vertices.size(), std::size_t(vertices.size()));
    for (int k = 0; k < int(vertices.size()); ++k)
        EXPECT_TRUE(Near(polyline.vertices[std::size_t(k)].position, JsonPoint(vertices.at(k)))) << k;
}

// ---- Text

TEST(DxfCaseText, Big5EscapesBecomeTheirCharacters)
{
    const QJsonObject c = Case("big5Escapes");
    const std::unique_ptr<cad::Database> db = ReadDxfFixture(c.value("file").toString());
    const QJsonArray texts = c.value("texts").toArray();
    ASSERT_EQ(db->modelSpace.size(), 2u);
    ASSERT_EQ(db->modelSpace[0]->Type(), cad::EntityType::Text);
    ASSERT_EQ(db->modelSpace[1]->Type(), cad::EntityType::MText);
    // Strings in the database are UTF-8, as toStdString gives them, so they compare byte for byte.
    // Both kinds of text are tried because a multiline text has inline codes of its own beside the
    // escapes.
    EXPECT_EQ(static_cast<const cad::Text&>(*db->modelSpace[0]).text, texts.at(0).toString().toStdString());
    EXPECT_EQ(static_cast<const cad::MText&>(*db->modelSpace[1]).contents, texts.at(1).toString().toStdString());
}

// A text keeps its characters under either interface: one the interface's
// code page cannot hold whole is kept in the other language's. Characters
// neither holds become '?' (each), and the import says once how many texts
// lost any.
TEST_F(DxfCase, TextsKeepTheirCharactersAndThoseThatLoseAnyAreCountedOnce)
{
    // One interface setting with four texts, what each must show after the import, and how many of
    // them lose characters.
    struct Row {
        int codePage;
        UiLanguage language;
        std::vector<std::string> texts;   // every other one a multiline text
        std::vector<std::string> shown;   // what each text object shows
        int losing;
    };
    // The last row loses four characters in two texts, and the count is of texts: 2. In its third
    // text the Japanese part survives and only the Korean character becomes '?'. The question
    // marks in "plain?" and "ok? m²" belong to the texts and are not counted as losses.
    const Row rows[] = {
        {CodePage::Western,
         UiLanguage::English,
         {"日本語テキスト", "plain?", "日本語", "été"},
         {"日本語テキスト", "plain?", "日本語", "été"},
         0},
        {CodePage::Japanese, UiLanguage::Japanese, {"été", "日本語テキスト", "ok? m²", "日本"}, {"été", "日本語テキスト", "ok? m²", "日本"}, 0},
        {CodePage::Western,
         UiLanguage::English,
         {"한국어", "été", "日本 한"},
         {"???", "été", "日本 ?"},
         2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.codePage);
        // Code page and language are set for the whole process, and must be in place before the
        // drawing and the engine are made and the texts converted.
        CodePage::SetSystem(r.codePage);
        SetInterfaceLanguage(r.language);
        CSolvaneDoc drawing;
        NewImportDrawing(drawing);
        // A host for each row, so that the errors counted at the end are this row's alone.
        ScriptedImportHost quiet;
        COpenDWGio engine(drawing, quiet);
        engine.m_unitSize = 1000.0;
        DbBuilder b;
        for (std::size_t i = 0; i < r.texts.size(); ++i) {
            if (i % 2 == 0) {
                auto t = std::make_unique<cad::Text>();
                t->text = r.texts[i];
                t->height = 2.5;
                t->position = {0, double(i) * 10, 0};
                b.Add(std::move(t));
            } else {
                auto t = std::make_unique<cad::MText>();
                t->contents = r.texts[i];
                t->height = 2.5;
                t->location = {0, double(i) * 10, 0};
                b.Add(std::move(t));
            }
        }
        FileProblem p;
        ASSERT_TRUE(ImportDatabase(engine, std::move(b.db), p));
        // Each text object as its runs show it: in the code page of each
        // run's own character set. The objects stand last made in front.
        std::vector<std::string> shown;
        const auto& objects = drawing.GetLayer(0)->m_shapes.Objects();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            const auto* text = dynamic_cast<const CVQText*>(*it);
            if (!text)
                continue;
            QString characters;
            CString run;
            CStyledTextStyle style;
            // GetStyleRun fills in the run and its style and moves pos to the next run, or to -1
            // after the last, which ends the loop.
            for (int pos = text->GetBody().FirstCharIndex(); pos != -1;) {
                bool lineBreak = false;
                text->GetBody().GetStyleRun(pos, run, style, lineBreak);
                // A run's bytes mean nothing without their code page, and the character set of its
                // font tells which one they were written in. One text may hold runs of both kinds.
                const bool japanese = style.m_font.lfCharSet == SHIFTJIS_CHARSET;
                characters += CodePage::ToQString(run, japanese ? CodePage::Japanese : CodePage::Western);
            }
            shown.push_back(characters.toStdString());
        }
        EXPECT_EQ(shown, r.shown);
        if (r.losing == 0) {
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(quiet.errors.empty()) << quiet.errors.front().toStdString();
            continue;
        }
        ASSERT_EQ(quiet.errors.size(), 1u);
        // One message for the whole import, with the number of texts in it, however many
        // characters were lost.
        EXPECT_EQ(quiet.errors[0], LoadQString(13041).arg(r.losing));
    }
}

// A multiline text's chunks are joined only up to the bound, and the import
// says that it was cut, as a text cut to what a text object holds.
TEST_F(DxfCase, ALongMultilineTextIsJoinedUpToItsBound)
{
    // The default limits, the same ones ReadDxf uses below when it is given none.
    const cad::Limits limits;
    std::string file = "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n";
    const std::string chunk(250, 'x');
    // As many chunks as fill the bound and 200 more, so the text runs well past it whatever the
    // limit is set to.
    const std::size_t chunks = limits.maxTextLength / chunk.size() + 200;
    for (std::size_t i = 0; i < chunks; ++i)
        file += "3\n" + chunk + "\n";
    // Group 3 carries the chunks of a multiline text and group 1 its last part. The short text
    // after the long one shows that a cut does not spill over into the next entity: "short" and "
    // text" are joined whole.
    file += "1\nend\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n3\nshort\n1\n text\n0\nENDSEC\n0\nEOF\n";
    const std::vector<unsigned char> data(file.begin(), file.end());
    const std::unique_ptr<cad::Database> db = ReadDxf(data);
    ASSERT_EQ(db->modelSpace.size(), 2u);
    const auto& cut = static_cast<const cad::MText&>(*db->modelSpace[0]);
    EXPECT_TRUE(cut.cut);
    EXPECT_LE(cut.contents.size(), limits.maxTextLength);
    // Chunks are added whole, so the text stops less than one chunk short of the bound or at it.
    EXPECT_GE(cut.contents.size(), limits.maxTextLength - chunk.size());
    // Once a text has been cut nothing more is joined to it, not even a last part short enough to
    // fit.
    EXPECT_EQ(cut.contents.find("end"), std::string::npos);
    const auto& whole = static_cast<const cad::MText&>(*db->modelSpace[1]);
    EXPECT_FALSE(whole.cut);
    EXPECT_EQ(whole.contents, "short text");

    // Reads the data again, this time as the import's loader. Just one of the two texts was cut,
    // and the host hears of it once.
    ASSERT_TRUE(io.Import([&](cad::ProgressMeter&) { return ReadDxf(data); }, problem));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], LoadQString(62500).arg(kMaxImportedTextChars));
}

// ---- Colours

TEST(DxfCaseColours, TheColourTableIsThePublishedOne)
{
    const QJsonArray aci = Cases().value("aci").toArray();
    ASSERT_EQ(aci.size(), 256);
    // Index 0 means ByBlock and is no colour, so the comparison begins at 1. It ends at 249, and
    // the last six entries are not compared.
    for (int i = 1; i < 250; ++i) {
        const auto rgb = std::uint32_t(aci.at(i).toInteger());
        // The table holds 0xRRGGBB and a COLORREF 0xBBGGRR, so red and blue change places while
        // green stays: 0xFF8000 becomes 0x0080FF.
        const COLORREF expected = COLORREF(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        EXPECT_EQ(AciToRGB(i), expected) << i;
    }
}

// ---- Layers

TEST(DxfCaseLayers, LayersMadeInOneGoGoWhereOneByOneTheyWould)
{
    // The starting layers are sorted, unsorted, or differ only in case, because where a new name
    // goes depends on the names already there, in whatever order they stand.
    const std::vector<std::vector<std::string>> existing = {
        {"0"}, {"M", "C", "X"}, {"Z", "A"}, {"B", "b", "a", "Q"}};
    const std::vector<std::string> names = {"N", "B2", "A", "Z9", "D", "Y", "a1", "0a", "C5", "X1", "M"};
    for (const auto& first : existing) {
        CSolvaneDoc one;
        CSolvaneDoc bulk;
        NewImportDrawing(one);
        NewImportDrawing(bulk);
        // A new drawing comes with one layer. It takes the first name, and AddLayer makes the
        // rest, so both drawings begin with the same list.
        for (CSolvaneDoc* d : {&one, &bulk}) {
            d->GetLayer(0)->m_name = first[0];
            for (std::size_t i = 1; i < first.size(); ++i)
                d->AddLayer(first[i].c_str());
        }
        std::vector<std::string> fresh;
        for (const std::string& n : names) {
            // Names already present are left out, compared exactly: "A" is dropped when the list
            // holds "A", but kept beside "a".
            if (std::find(first.begin(), first.end(), n) == first.end())
                fresh.push_back(n);
        }
        std::vector<CLayer*> oneByOne;
        for (const std::string& n : fresh)
            oneByOne.push_back(one.InsertLayerSorted(n.c_str()));
        int calls = 0;
        // The callback runs once for each new layer, which lets a caller step a meter or throw to
        // cancel.
        const std::vector<CLayer*> made = InsertLayersSorted(bulk, fresh, [&calls] { ++calls; });
        EXPECT_EQ(calls, int(fresh.size()));
        ASSERT_EQ(one.GetLayerCount(), bulk.GetLayerCount());
        for (int i = 0; i < one.GetLayerCount(); ++i)
            EXPECT_EQ(bulk.GetLayer(i)->m_name, one.GetLayer(i)->m_name) << i;
        ASSERT_EQ(made.size(), fresh.size());
        // The layers come back in the order the names were given, not in the order they stand in
        // the drawing, so a caller can pair them with its names by index.
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            ASSERT_TRUE(made[i]);
            EXPECT_EQ(made[i]->m_name, fresh[i]);
        }
    }
}

TEST(DxfCaseLayers, ACancelWhileLayersAreMadeLeavesTheLayersAsTheyWere)
{
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    const std::vector<std::string> names = {"A", "B", "C", "D"};
    int calls = 0;
    EXPECT_THROW(InsertLayersSorted(doc, names,
                                        [&calls] {
                                            // The third of four calls throws, in the middle of the
                                            // work. The drawing must then still have the one layer
                                            // it began with, with nothing left of the names
                                            // already handled.
                                            if (++calls == 3)
                                                throw cad::UserBreak();
                                        }),
                 cad::UserBreak);
    EXPECT_EQ(doc.GetLayerCount(), 1);
}

// Making the layers steps the meter (the entities share its hundred steps),
// and Cancel there abandons the import.
TEST_F(DxfCase, MakingLayersStepsTheMeterAndHearsCancel)
{
    const auto layers = [] {
        DbBuilder b;
        for (int i = 0; i < 999; ++i)
            b.Layer("L" + std::to_string(i));
        // The builder dies with this lambda, so its database is moved out. A member is not moved
        // by a plain return as a local variable would be.
        return std::move(b.db);
    };
    ASSERT_TRUE(ImportDatabase(io, layers(), problem));
    // 999 layers and no entities still take the meter through its hundred steps and no further.
    // With the layer the drawing began with, that makes 1000.
    EXPECT_EQ(host.meter.steps, 100);
    EXPECT_EQ(doc.GetLayerCount(), 1000);

    CSolvaneDoc other;
    NewImportDrawing(other);
    ScriptedImportHost cancelling;
    cancelling.meter.cancelAtStep = 50;
    auto db = layers();
    // The loader moves the database away, so it can be called once. A cancelled import returns -1,
    // and the meter stays at the step where Cancel was heard, 50.
    const int result = ImportDWG(other, [&db](cad::ProgressMeter&) { return std::move(db); }, 1000.0, true,
                                 cancelling, problem);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(cancelling.meter.steps, 50);
}

} // namespace
