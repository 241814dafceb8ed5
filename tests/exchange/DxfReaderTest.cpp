// Our DXF reader against what ezdxf says it wrote into each fixture: the
// layer table, and every model-space entity with its type, handle, layer,
// colour, line type, line weight and geometry in world coordinates.

#include "DxfFixtures.h"

#include "exchange/CadEntity.h"
#include "exchange/DxfReader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <map>

namespace {

::testing::AssertionResult Near(const cad::Point3& actual, const cad::Point3& expected)
{
    // The allowed gap is 1e-7 times the size of the expected coordinate, but never below 1e-7: an
    // expected 5000 accepts a difference of 0.0005, an expected 0.001 accepts 1e-7. The scale
    // comes from the second argument alone, so the reference value belongs there. A NaN fails the
    // comparison and so reports a mismatch.
    const auto close = [](double a, double b) { return std::fabs(a - b) <= 1e-7 * std::max(1.0, std::fabs(b)); };
    if (close(actual.x, expected.x) && close(actual.y, expected.y) && close(actual.z, expected.z))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Compares two point lists in order, so the same points in another order fail. A fatal failure in
// here returns from this helper only, and the caller carries on with its next check.
void ExpectPoints(const std::vector<cad::Point3>& actual, const QJsonValue& expected, const std::string& what)
{
    const QJsonArray a = expected.toArray();
    // Must stop on a length mismatch, because the loop indexes the actual points by the length of
    // the expected list.
    ASSERT_EQ(actual.size(), std::size_t(a.size())) << what;
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_TRUE(Near(actual[std::size_t(i)], JsonPoint(a.at(i)))) << what << " " << i;
}

// A missing or non-array value gives an empty vector, so a key left out of the JSON expects an
// empty list.
std::vector<double> Doubles(const QJsonValue& v)
{
    std::vector<double> out;
    for (const QJsonValue& x : v.toArray())
        out.push_back(x.toDouble());
    return out;
}

// The database type each DXF type becomes.
cad::EntityType TypeOf(const QJsonObject& e)
{
    // POLYLINE is left out of the table because its name alone does not settle the type; the
    // polyline3d flag below does.
    static const std::map<QString, cad::EntityType> types = {
        {"LINE", cad::EntityType::Line},        {"POINT", cad::EntityType::Point},
        {"CIRCLE", cad::EntityType::Circle},    {"ARC", cad::EntityType::Arc},
        {"ELLIPSE", cad::EntityType::Ellipse},  {"SPLINE", cad::EntityType::Spline},
        {"LWPOLYLINE", cad::EntityType::LwPolyline}, {"SOLID", cad::EntityType::Solid},
        {"TRACE", cad::EntityType::Trace},      {"3DFACE", cad::EntityType::Face},
        {"INSERT", cad::EntityType::BlockReference}, {"TEXT", cad::EntityType::Text},
        {"MTEXT", cad::EntityType::MText},      {"XLINE", cad::EntityType::Xline},
        {"HATCH", cad::EntityType::Hatch},
    };
    const QString type = e.value("type").toString();
    if (type == "POLYLINE")
        return e.value("polyline3d").toBool() ? cad::EntityType::Polyline3d : cad::EntityType::Polyline2d;
    const auto it = types.find(type);
    // A name outside the table expects Other, which CheckEntity then checks only for the
    // properties common to all entities.
    return it == types.end() ? cad::EntityType::Other : it->second;
}

// Checks the shared properties first, then the geometry of the particular type. The database is
// needed because an entity holds its layer, line type and block as references into it, which have
// to be turned into names before they can be compared.
void CheckEntity(const cad::Database& db, const cad::Entity& entity, const QJsonObject& x)
{
    const std::string type = x.value("type").toString().toStdString();
    SCOPED_TRACE(type + " " + x.value("handle").toString().toStdString());
    // Has to be fatal: once the types agree, the switch below compares the geometry against the
    // JSON fields of the same type. After a mismatch those fields would belong to another kind of
    // entity.
    ASSERT_EQ(entity.Type(), TypeOf(x));
    std::uint64_t handle = 0;
    const std::string h = x.value("handle").toString().toStdString();
    // The handle is written as hexadecimal text, so "1F" becomes 31. Text that does not parse
    // leaves the expected handle at 0.
    std::from_chars(h.data(), h.data() + h.size(), handle, 16);
    EXPECT_EQ(entity.handle, handle);
    // The layer is an index into the layer table, and at() throws on one out of range instead of
    // reading past the end.
    EXPECT_EQ(db.layers.at(entity.layer).name, x.value("layer").toString().toStdString());
    EXPECT_EQ(entity.colour, x.value("colour").toInt());
    EXPECT_EQ(entity.lineweight, x.value("lineweight").toInt());
    // Only the expected name is put in upper case, so LinetypeName has to return upper case itself
    // for this to match.
    EXPECT_EQ(std::string(db.LinetypeName(entity.linetype)), x.value("linetype").toString().toUpper().toStdString());

    switch (entity.Type()) {
    case cad::EntityType::Line: {
        const auto& e = static_cast<const cad::Line&>(entity);
        EXPECT_TRUE(Near(e.start, JsonPoint(x.value("start"))));
        EXPECT_TRUE(Near(e.end, JsonPoint(x.value("end"))));
        break;
    }
    case cad::EntityType::Point:
        EXPECT_TRUE(Near(static_cast<const cad::PointEntity&>(entity).position, JsonPoint(x.value("position"))));
        break;
    case cad::EntityType::Circle: {
        const auto& e = static_cast<const cad::Circle&>(entity);
        EXPECT_TRUE(Near(e.centre, JsonPoint(x.value("centre"))));
        // Scalars such as the radius are held to a few units in the last place, much tighter than
        // the tolerance Near gives to points.
        EXPECT_DOUBLE_EQ(e.radius, x.value("radius").toDouble());
        EXPECT_TRUE(Near(e.normal, JsonPoint(x.value("normal"))));
        break;
    }
    case cad::EntityType::Arc: {
        const auto& e = static_cast<const cad::Arc&>(entity);
        EXPECT_TRUE(Near(e.centre, JsonPoint(x.value("centre"))));
        EXPECT_DOUBLE_EQ(e.radius, x.value("radius").toDouble());
        EXPECT_TRUE(Near(e.normal, JsonPoint(x.value("normal"))));
        // The sweep is checked through its end points in world coordinates, so a wrong angle, or
        // an angle measured from the wrong axis for this normal, shows up here.
        EXPECT_TRUE(Near(e.StartPoint(), JsonPoint(x.value("startPoint"))));
        EXPECT_TRUE(Near(e.EndPoint(), JsonPoint(x.value("endPoint"))));
        break;
    }
    case cad::EntityType::Ellipse: {
        const auto& e = static_cast<const cad::Ellipse&>(entity);
        EXPECT_TRUE(Near(e.centre, JsonPoint(x.value("centre"))));
        EXPECT_TRUE(Near(e.majorAxis, JsonPoint(x.value("majorAxis"))));
        // The minor axis comes from a method, so this also catches one of the right length that
        // points the opposite way.
        EXPECT_TRUE(Near(e.MinorAxis(), JsonPoint(x.value("minorAxis"))));
        EXPECT_DOUBLE_EQ(e.ratio, x.value("ratio").toDouble());
        EXPECT_TRUE(Near(e.StartPoint(), JsonPoint(x.value("startPoint"))));
        EXPECT_TRUE(Near(e.EndPoint(), JsonPoint(x.value("endPoint"))));
        // An ellipse counts as closed when its parameters span a full turn to within 1e-9: 0 to
        // 6.283185307179586 is closed, 0 to 3.14 is open.
        EXPECT_EQ(e.IsClosed(), std::fabs(x.value("endParam").toDouble() - x.value("startParam").toDouble()
                                          - 2 * 3.141592653589793) < 1e-9);
        break;
    }
    case cad::EntityType::Spline: {
        const auto& e = static_cast<const cad::Spline&>(entity);
        EXPECT_EQ(e.IsClosed(), x.value("closed").toBool());
        EXPECT_EQ(e.degree, x.value("degree").toInt());
        // Either list may be empty, and then the other side has to be empty too.
        ExpectPoints(e.controlPoints, x.value("controlPoints"), "control point");
        ExpectPoints(e.fitPoints, x.value("fitPoints"), "fit point");
        break;
    }
    case cad::EntityType::LwPolyline: {
        const auto& e = static_cast<const cad::LwPolyline&>(entity);
        EXPECT_EQ(e.closed, x.value("closed").toBool());
        std::vector<cad::Point3> points;
        std::vector<double> bulges;
        std::vector<double> starts;
        std::vector<double> ends;
        // The four lists are filled in step, so index i means the same vertex in each of them. The
        // points come from PointAt, while the bulges and widths are taken from the stored
        // vertices.
        for (int i = 0; i < e.NumVerts(); ++i) {
            points.push_back(e.PointAt(i));
            bulges.push_back(e.vertices[std::size_t(i)].bulge);
            starts.push_back(e.vertices[std::size_t(i)].startWidth);
            ends.push_back(e.vertices[std::size_t(i)].endWidth);
        }
        ExpectPoints(points, x.value("vertices"), "vertex");
        // Bulges and widths are compared exactly, with no tolerance, unlike the points.
        EXPECT_EQ(bulges, Doubles(x.value("bulges")));
        EXPECT_EQ(starts, Doubles(x.value("startWidths")));
        EXPECT_EQ(ends, Doubles(x.value("endWidths")));
        EXPECT_DOUBLE_EQ(e.constantWidth, x.value("constantWidth").toDouble());
        // Each bulge's arc where ezdxf puts it.
        for (const QJsonValue& v : x.value("arcs").toArray()) {
            const QJsonObject arc = v.toObject();
            const int i = arc.value("segment").toInt();
            // Stops before an arc is asked for on a segment that is not one.
            ASSERT_EQ(e.GetSegmentType(i), cad::SegmentType::Arc) << i;
            const cad::ArcSegment s = e.GetArcSegment(i);
            EXPECT_TRUE(Near(s.centre, JsonPoint(arc.value("centre")))) << i;
            EXPECT_NEAR(s.radius, arc.value("radius").toDouble(), 1e-9) << i;
            // The sign of the bulge gives the direction: -1 is a clockwise half circle, 1 a
            // counterclockwise one.
            EXPECT_EQ(s.clockwise, bulges[std::size_t(i)] < 0) << i;
            EXPECT_TRUE(Near(s.start, points[std::size_t(i)])) << i;
            // The remainder wraps the closing segment round to the first vertex: with 4 points,
            // segment 3 ends at point (3 + 1) % 4 = 0.
            EXPECT_TRUE(Near(s.end, points[std::size_t(i + 1) % points.size()])) << i;
        }
        break;
    }
    case cad::EntityType::Polyline2d: {
        const auto& e = static_cast<const cad::Polyline2d&>(entity);
        EXPECT_EQ(e.closed, x.value("closed").toBool());
        std::vector<cad::Point3> points;
        std::vector<double> bulges;
        for (const auto& v : e.vertices) {
            points.push_back(v.position);
            bulges.push_back(v.bulge);
        }
        ExpectPoints(points, x.value("vertices"), "vertex");
        EXPECT_EQ(bulges, Doubles(x.value("bulges")));
        break;
    }
    case cad::EntityType::Polyline3d: {
        const auto& e = static_cast<const cad::Polyline3d&>(entity);
        std::vector<cad::Point3> points;
        for (const auto& v : e.vertices)
            points.push_back(v.position);
        ExpectPoints(points, x.value("vertices"), "vertex");
        break;
    }
    case cad::EntityType::Solid:
    case cad::EntityType::Trace:
    case cad::EntityType::Face: {
        const auto& e = static_cast<const cad::QuadEntity&>(entity);
        // The braces build a vector from the iterator range, so the corners are compared in their
        // stored order.
        ExpectPoints({e.corners.begin(), e.corners.end()}, x.value("corners"), "corner");
        break;
    }
    case cad::EntityType::BlockReference: {
        const auto& e = static_cast<const cad::BlockReference&>(entity);
        // A negative index would turn into a huge one in the cast below, so the check stops here
        // first.
        ASSERT_GE(e.block, 0);
        EXPECT_EQ(db.blocks.at(std::size_t(e.block)).name, x.value("block").toString().toStdString());
        EXPECT_TRUE(Near(e.position, JsonPoint(x.value("position"))));
        break;
    }
    case cad::EntityType::Text: {
        const auto& e = static_cast<const cad::Text&>(entity);
        EXPECT_EQ(e.text, x.value("text").toString().toStdString());
        EXPECT_TRUE(Near(e.position, JsonPoint(x.value("position"))));
        EXPECT_DOUBLE_EQ(e.height, x.value("height").toDouble());
        break;
    }
    case cad::EntityType::MText: {
        const auto& e = static_cast<const cad::MText&>(entity);
        EXPECT_EQ(e.contents, x.value("text").toString().toStdString());
        EXPECT_TRUE(Near(e.location, JsonPoint(x.value("position"))));
        break;
    }
    // Types without a case of their own, such as Xline, Hatch and Other, are compared by type and
    // common properties only.
    default:
        break;
    }
}

class DxfFixtureRead : public ::testing::TestWithParam<const char*> {};

TEST_P(DxfFixtureRead, GivesWhatTheGeneratorWrote)
{
    const QString file = QString::fromLatin1(GetParam());
    const QJsonObject expected = DxfExpectedFor(file);
    std::unique_ptr<cad::Database> db;
    // The pointer is declared outside the macro so that it outlives the guarded statement. If the
    // read throws, the test ends here, before anything uses the pointer.
    ASSERT_NO_THROW(db = ReadDxfFixture(file));
    EXPECT_EQ(db->version, expected.value("version").toString().toStdString());

    // Layer "0" first, then every layer of the file with its settings.
    ASSERT_FALSE(db->layers.empty());
    EXPECT_EQ(db->layers[0].name, "0");
    for (const QJsonValue& v : expected.value("layers").toArray()) {
        const QJsonObject l = v.toObject();
        SCOPED_TRACE(l.value("name").toString().toStdString());
        const auto found = db->FindLayer(l.value("name").toString().toStdString());
        // Stops before the result is dereferenced; a layer that is not found has no index to use.
        ASSERT_TRUE(found);
        const cad::Layer& layer = db->layers[std::size_t(*found)];
        EXPECT_EQ(layer.name, l.value("name").toString().toStdString());
        EXPECT_EQ(layer.colour, l.value("colour").toInt());
        EXPECT_EQ(layer.off, l.value("off").toBool());
        EXPECT_EQ(layer.frozen, l.value("frozen").toBool());
        EXPECT_EQ(layer.lineweight, l.value("lineweight").toInt());
        // A negative index means the layer has no entry in the line type table and stands for
        // CONTINUOUS. It is tested before the cast to an unsigned index, and both names are put in
        // upper case so that only the spelling counts.
        const QString linetype = layer.linetype < 0
                                     ? QStringLiteral("CONTINUOUS")
                                     : QString::fromStdString(db->linetypes[std::size_t(layer.linetype)].name);
        EXPECT_EQ(linetype.toUpper(), l.value("linetype").toString().toUpper());
    }

    // The line types the generator defined, element by element.
    const QJsonObject linetypes = expected.value("linetypes").toObject();
    // Only the line types listed in the JSON are looked up, so others in the database do not fail
    // the test.
    for (auto it = linetypes.begin(); it != linetypes.end(); ++it) {
        const auto found = db->FindLinetype(it.key().toStdString());
        ASSERT_TRUE(found) << it.key().toStdString();
        const cad::Linetype& lt = db->linetypes[std::size_t(*found)];
        EXPECT_DOUBLE_EQ(lt.patternLength, it.value().toObject().value("length").toDouble());
        EXPECT_EQ(lt.dashes, Doubles(it.value().toObject().value("dashes")));
    }

    const QJsonArray entities = expected.value("entities").toArray();
    // Entities are paired by position, so the counts must agree before the loop, and the reader
    // has to keep the order of the file.
    ASSERT_EQ(db->modelSpace.size(), std::size_t(entities.size()));
    for (qsizetype i = 0; i < entities.size(); ++i)
        CheckEntity(*db, *db->modelSpace[std::size_t(i)], entities.at(i).toObject());

    const QJsonObject blocks = expected.value("blocks").toObject();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        const auto found = db->FindBlock(it.key().toStdString());
        ASSERT_TRUE(found) << it.key().toStdString();
        const cad::Block& block = db->blocks[std::size_t(*found)];
        const QJsonArray inside = it.value().toArray();
        ASSERT_EQ(block.entities.size(), std::size_t(inside.size()));
        // Block contents go through the same check as model space. A reference nested in a block
        // is checked by name and position there, without descending into the block it names.
        for (qsizetype i = 0; i < inside.size(); ++i)
            CheckEntity(*db, *block.entities[std::size_t(i)], inside.at(i).toObject());
    }
}

// Each file name becomes a test of its own, so one fixture that fails does not keep the others
// from running.
INSTANTIATE_TEST_SUITE_P(EveryFixture, DxfFixtureRead,
                         ::testing::Values("entities_r12_asc.dxf", "entities_r12_bin.dxf", "entities_r2000_asc.dxf",
                                           "entities_r2000_bin.dxf", "entities_r2018_asc.dxf",
                                           "entities_r2018_bin.dxf", "japanese_cp932.dxf", "japanese_utf8.dxf",
                                           "japanese_escapes.dxf"));

// The same drawing read from ASCII and from binary is the same database.
TEST(DxfReader, AsciiAndBinaryGiveTheSameEntities)
{
    for (const char* tag : {"r12", "r2000", "r2018"}) {
        const auto ascii = ReadDxfFixture(QStringLiteral("entities_%1_asc.dxf").arg(tag));
        const auto binary = ReadDxfFixture(QStringLiteral("entities_%1_bin.dxf").arg(tag));
        // Equal counts keep the index valid in both databases.
        ASSERT_EQ(ascii->modelSpace.size(), binary->modelSpace.size()) << tag;
        ASSERT_EQ(ascii->layers.size(), binary->layers.size()) << tag;
        for (std::size_t i = 0; i < ascii->modelSpace.size(); ++i) {
            const cad::Entity& a = *ascii->modelSpace[i];
            const cad::Entity& b = *binary->modelSpace[i];
            EXPECT_EQ(a.Type(), b.Type()) << tag << " " << i;
            // These are indices into two separate databases, so they agree only if both reads
            // built the layer table in the same order.
            EXPECT_EQ(a.layer, b.layer) << tag << " " << i;
            EXPECT_EQ(a.colour, b.colour) << tag << " " << i;
            cad::Extents ea;
            cad::Extents eb;
            const bool ha = a.GetGeomExtents(*ascii, ea);
            // Whether an entity has extents at all must agree as well; the boxes are compared only
            // where the ASCII one has them.
            EXPECT_EQ(ha, b.GetGeomExtents(*binary, eb)) << tag << " " << i;
            if (ha) {
                EXPECT_TRUE(Near(ea.min, eb.min)) << tag << " " << i;
                EXPECT_TRUE(Near(ea.max, eb.max)) << tag << " " << i;
            }
        }
    }
}

// The Japanese text of the fixtures, whether the file carries it in code
// page 932, in UTF-8 or as \U+ escapes, and the layer name beside it.
TEST(DxfReader, JapaneseTextReadsTheSameInEveryEncoding)
{
    for (const char* file : {"japanese_cp932.dxf", "japanese_utf8.dxf", "japanese_escapes.dxf"}) {
        const auto db = ReadDxfFixture(QString::fromLatin1(file));
        const auto layer = db->FindLayer("日本語");
        ASSERT_TRUE(layer) << file;
        bool found = false;
        for (const auto& e : db->modelSpace) {
            // The type is tested first, so the cast to Text is reached only for text entities.
            if (e->Type() == cad::EntityType::Text && static_cast<const cad::Text&>(*e).text == "日本語のテキスト") {
                found = true;
                EXPECT_EQ(e->layer, std::uint32_t(*layer)) << file;
            }
        }
        // Without this flag a file whose text was decoded wrongly would match nothing in the loop
        // and still pass.
        EXPECT_TRUE(found) << file;
    }
}

} // namespace
