// The fixtures ezdxf made, imported whole: every entity the import converts
// becomes the object of its kind on its layer, at the points ezdxf wrote
// (through the import's transform, to the unit of 16.16), with the pen
// colour its colour resolves to; the kinds it does not convert are reported
// once each.

#include "DxfImportSupport.h"
#include "exchange/DxfFixtures.h"

#include "exchange/DxfReader.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

struct FixtureCase {
    const char* file;
    std::vector<const char*> reported;   // in the order first met
};

void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.file;
}

class DxfFixtureImport : public ::testing::TestWithParam<FixtureCase> {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }
    UiLanguage m_language = UiLanguage::English;
};

// The drawing point of a world point: the import's transform, rounded as
// 16.16 (the expected values are computed here, not by the import).
LongPoint Expected(const AffineMatrix& m, const cad::Point3& p)
{
    const double x = m.a * p.x + m.c * p.y + m.tx;
    const double y = m.b * p.x + m.d * p.y + m.ty;
    return LongPoint{Fixed(x * 65536.0 + 0.5), Fixed(y * 65536.0 + 0.5)};
}

// Within a unit of 16.16 (the world points of ezdxf and of our reader
// agree to far less than that), or the tolerance given.
::testing::AssertionResult Near(const LongPoint& actual, const LongPoint& expected, std::int64_t tolerance = 1)
{
    if (std::abs(std::int64_t(actual.x) - expected.x) <= tolerance
        && std::abs(std::int64_t(actual.y) - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

COLORREF ExpectedPen(const QJsonObject& fixture, const QJsonObject& e)
{
    int index = e.value("colour").toInt();
    if (index == 256) {
        for (const QJsonValue& v : fixture.value("layers").toArray()) {
            if (v.toObject().value("name").toString() == e.value("layer").toString())
                index = v.toObject().value("colour").toInt();
        }
    }
    if (index == 7 || index == 0)
        return 0;
    return index == 255 ? 0xB3B3B3 : AciToRGB(index);
}

TEST_P(DxfFixtureImport, EveryEntityBecomesItsObject)
{
    const FixtureCase& c = GetParam();
    const QString file = QString::fromLatin1(c.file);
    const QJsonObject fixture = DxfExpectedFor(file);
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    ScriptedImportHost host;
    COpenDWGio io(doc, host);
    io.m_unitSize = 1000.0;
    io.m_bMetric = 1;
    const std::vector<unsigned char> bytes = DxfFixtureBytes(file);
    FileProblem problem;
    ASSERT_TRUE(io.Import([&](cad::ProgressMeter& meter) { return ReadDxf(bytes, {}, &meter); }, problem));
    EXPECT_EQ(host.meter.starts, 1);
    EXPECT_EQ(host.meter.stops, 1);
    EXPECT_LE(host.meter.steps, 200);

    // The reports, once per kind, in the order the kinds came.
    ASSERT_EQ(host.reports.size(), c.reported.size());
    for (std::size_t i = 0; i < c.reported.size(); ++i)
        EXPECT_NE(host.reports[i].indexOf(QString::fromLatin1(c.reported[i])), -1) << host.reports[i].toStdString();

    // Each layer's objects in the order the entities came.
    std::map<std::string, std::vector<CVQShape*>> made;
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const auto& objects = doc.GetLayer(i)->m_shapes.Objects();
        made[doc.GetLayer(i)->m_name] = {objects.rbegin(), objects.rend()};
    }
    // Block references go behind everything on their layer: the first
    // reference nearest the front, after the objects in front.
    std::map<std::string, std::size_t> references;
    for (const QJsonValue& v : fixture.value("entities").toArray()) {
        if (v.toObject().value("type").toString() == "INSERT")
            ++references[v.toObject().value("layer").toString().toStdString()];
    }
    std::map<std::string, std::size_t> next;
    std::map<std::string, std::size_t> nextReference;
    for (auto& [layer, objects] : made) {
        ASSERT_LE(references[layer], objects.size()) << layer;
        next[layer] = references[layer];
        nextReference[layer] = references[layer];
    }
    const AffineMatrix& m = io.m_xform;
    for (const QJsonValue& v : fixture.value("entities").toArray()) {
        const QJsonObject e = v.toObject();
        const QString type = e.value("type").toString();
        const std::string layer = e.value("layer").toString().toStdString();
        SCOPED_TRACE(type.toStdString() + " " + e.value("handle").toString().toStdString());
        if (type == "XLINE" || type == "HATCH")
            continue;   // reported
        if (type == "INSERT") {
            ASSERT_GT(nextReference[layer], 0u);
            auto* group = dynamic_cast<CVQGroupShape*>(made[layer][--nextReference[layer]]);
            ASSERT_TRUE(group);
            // The block's one line, from the reference's position.
            const QJsonArray inside = fixture.value("blocks").toObject().value(e.value("block").toString()).toArray();
            ASSERT_EQ(group->GetMembers().size(), std::size_t(inside.size()));
            cad::Point3 start = JsonPoint(inside.at(0).toObject().value("start"));
            const cad::Point3 at = JsonPoint(e.value("position"));
            start = {start.x + at.x, start.y + at.y, 0.0};
            EXPECT_TRUE(Near(group->GetMembers().back()->GetShapePoint(0), Expected(m, start)));
            continue;
        }
        ASSERT_LT(next[layer], made[layer].size()) << layer;
        CVQShape* shape = made[layer][next[layer]++];
        if (type == "TEXT" || type == "MTEXT") {
            auto* text = dynamic_cast<CVQText*>(shape);
            ASSERT_TRUE(text);
            // The characters as each run shows them, in the code page of its
            // own character set: a text the interface's code page cannot
            // hold is kept in the other language's.
            QString expected = e.value("text").toString();
            expected.replace(QStringLiteral("\\P"), QStringLiteral("\n"));
            QString shown;
            CString run;
            CStyledTextStyle runStyle;
            for (int pos = text->GetBody().FirstCharIndex(); pos != -1;) {
                bool lineBreak = false;
                text->GetBody().GetStyleRun(pos, run, runStyle, lineBreak);
                const bool japanese = runStyle.m_font.lfCharSet == SHIFTJIS_CHARSET;
                shown += CodePage::ToQString(run, japanese ? CodePage::Japanese : CodePage::Western);
                // The step over a line break; the text's end says one too.
                if (lineBreak && pos != -1)
                    shown += QLatin1Char('\n');
            }
            EXPECT_EQ(shown.toStdString(), expected.toStdString());
            CStyledTextStyle style;
            text->GetBody().GetStyleAt(0, style);
            EXPECT_EQ(style.m_color, ExpectedPen(fixture, e));
            continue;
        }
        const auto point = [&](const char* key) { return Expected(m, JsonPoint(e.value(key))); };
        const auto points = [&](const char* key) {
            std::vector<LongPoint> out;
            for (const QJsonValue& p : e.value(key).toArray())
                out.push_back(Expected(m, JsonPoint(p)));
            return out;
        };
        const auto expectPoints = [&](const std::vector<LongPoint>& expected) {
            ASSERT_EQ(shape->GetNumShapePoints(), int(expected.size()));
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(Near(shape->GetShapePoint(int(i)), expected[i])) << i;
        };
        if (type == "LINE") {
            ASSERT_TRUE(dynamic_cast<CVQLineShape*>(shape));
            expectPoints({point("start"), point("end")});
        } else if (type == "POINT") {
            ASSERT_TRUE(dynamic_cast<CVQLineShape*>(shape));
            expectPoints({point("position"), point("position")});
        } else if (type == "CIRCLE") {
            ASSERT_TRUE(dynamic_cast<CVQCircle*>(shape));
            cad::Point3 rim = JsonPoint(e.value("centre"));
            rim.x += e.value("radius").toDouble();
            EXPECT_TRUE(Near(shape->GetShapePoint(0), point("centre")));
            EXPECT_TRUE(Near(shape->GetShapePoint(1), Expected(m, rim)));
        } else if (type == "ARC") {
            auto* arc = dynamic_cast<CVQArcShape*>(shape);
            ASSERT_TRUE(arc);
            EXPECT_EQ(arc->m_kind, CVQArcShape::kRadial);
            EXPECT_TRUE(Near(arc->GetShapePoint(0), point("centre")));
            EXPECT_TRUE(Near(arc->GetShapePoint(1), point("startPoint")));
            EXPECT_TRUE(Near(arc->GetShapePoint(2), point("endPoint")));
            // Seen from below, an arc runs the other way round.
            EXPECT_EQ(arc->m_direction, JsonPoint(e.value("normal")).z < 0 ? 2 : 1);
        } else if (type == "ELLIPSE") {
            const bool closed = std::fabs(e.value("endParam").toDouble() - e.value("startParam").toDouble()
                                          - 2 * 3.141592653589793) < 1e-9;
            if (closed) {
                ASSERT_TRUE(dynamic_cast<CVQEllipse*>(shape));
            } else {
                auto* arc = dynamic_cast<CVQArcShape*>(shape);
                ASSERT_TRUE(arc);
                EXPECT_EQ(arc->m_kind, CVQArcShape::kElliptic);
                EXPECT_TRUE(Near(arc->GetShapePoint(1), point("startPoint")));
                EXPECT_TRUE(Near(arc->GetShapePoint(2), point("endPoint")));
            }
            // The mean of corners each rounded on its own.
            EXPECT_TRUE(Near(shape->GetCenterPoint(), point("centre"), 4));
        } else if (type == "SPLINE") {
            if (!e.value("fitPoints").toArray().isEmpty()) {
                ASSERT_TRUE(dynamic_cast<CVQCubicShape*>(shape));
                expectPoints(points("fitPoints"));
            } else {
                ASSERT_TRUE(dynamic_cast<CVQBezierShape*>(shape));
                expectPoints(points("controlPoints"));
            }
        } else if (type == "LWPOLYLINE") {
            bool anyBulge = false;
            for (const QJsonValue& b : e.value("bulges").toArray())
                anyBulge = anyBulge || b.toDouble() != 0.0;
            const std::vector<LongPoint> vertices = points("vertices");
            if (anyBulge) {
                auto* group = dynamic_cast<CVQGroupShape*>(shape);
                ASSERT_TRUE(group);
                EXPECT_EQ(group->GetMembers().size(), vertices.size());
            } else if (vertices.size() == 2 && !e.value("closed").toBool()) {
                ASSERT_TRUE(dynamic_cast<CVQLineShape*>(shape));
                expectPoints(vertices);
            } else {
                ASSERT_TRUE(dynamic_cast<CVQPolygonShape*>(shape));
                EXPECT_EQ(shape->IsClosed(), e.value("closed").toBool());
                expectPoints(vertices);
            }
        } else if (type == "POLYLINE") {
            bool anyBulge = false;
            for (const QJsonValue& b : e.value("bulges").toArray())
                anyBulge = anyBulge || b.toDouble() != 0.0;
            const std::vector<LongPoint> vertices = points("vertices");
            if (anyBulge && !e.value("polyline3d").toBool()) {
                // A 2D polyline with arcs: its segments, each a line or
                // an arc, from vertex to vertex, each with its pen.
                auto* group = dynamic_cast<CVQGroupShape*>(shape);
                ASSERT_TRUE(group);
                const std::vector<CVQShape*> members(group->GetMembers().rbegin(), group->GetMembers().rend());
                const std::size_t segments = e.value("closed").toBool() ? vertices.size() : vertices.size() - 1;
                ASSERT_EQ(members.size(), segments);
                const QJsonArray bulges = e.value("bulges").toArray();
                for (std::size_t i = 0; i < segments; ++i) {
                    SCOPED_TRACE(i);
                    EXPECT_EQ(dynamic_cast<CVQArcShape*>(members[i]) != nullptr,
                              bulges.at(qsizetype(i)).toDouble() != 0.0);
                    const LongPoint from = members[i]->GetShapePoint(bulges.at(qsizetype(i)).toDouble() != 0.0 ? 1 : 0);
                    EXPECT_LE(std::abs(std::int64_t(from.x) - vertices[i].x), 8);
                    EXPECT_LE(std::abs(std::int64_t(from.y) - vertices[i].y), 8);
                    EXPECT_EQ(members[i]->GetPenModel().m_kind, kPaintColor);
                    EXPECT_EQ(COLORREF(members[i]->GetPenModel().m_value), ExpectedPen(fixture, e));
                }
                continue;
            }
            ASSERT_TRUE(dynamic_cast<CVQPolygonShape*>(shape));
            expectPoints(vertices);
        } else if (type == "SOLID" || type == "TRACE" || type == "3DFACE") {
            ASSERT_TRUE(dynamic_cast<CVQPolygonShape*>(shape));
            // A solid's and a trace's corners lie crosswise (its outline runs
            // 0, 1, 3, 2); a face's run round its outline as they stand.
            const std::vector<LongPoint> corners = points("corners");
            if (type == "3DFACE")
                expectPoints(corners);
            else
                expectPoints({corners[0], corners[1], corners[3], corners[2]});
            EXPECT_EQ(shape->GetFillModel().m_kind, kPaintColor);
            EXPECT_EQ(COLORREF(shape->GetFillModel().m_value), ExpectedPen(fixture, e));
        } else {
            ADD_FAILURE() << "no check for " << type.toStdString();
        }
        if (type != "LWPOLYLINE" || !dynamic_cast<CVQGroupShape*>(shape)) {
            EXPECT_EQ(shape->GetPenModel().m_kind, kPaintColor);
            EXPECT_EQ(COLORREF(shape->GetPenModel().m_value), ExpectedPen(fixture, e));
        }
    }
    // Nothing more than the entities made.
    for (const auto& [layer, objects] : made) {
        EXPECT_EQ(next[layer], objects.size()) << layer;
        EXPECT_EQ(nextReference[layer], 0u) << layer;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DxfFixtureImport,
    ::testing::Values(FixtureCase{"entities_r12_asc.dxf", {}}, FixtureCase{"entities_r12_bin.dxf", {}},
                      FixtureCase{"entities_r2000_asc.dxf", {"construction line", "hatch"}},
                      FixtureCase{"entities_r2018_bin.dxf", {"construction line", "hatch"}},
                      FixtureCase{"japanese_cp932.dxf", {"construction line", "hatch"}}));

// Pens of the fixture's lines: by layer to the layer's colour, weight and
// dashes; their own colour and dashes; by block at model level black.
TEST(DxfFixturePens, LinesTakeTheirLayersPens)
{
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    ScriptedImportHost host;
    COpenDWGio io(doc, host);
    io.m_unitSize = 1000.0;
    const std::vector<unsigned char> bytes = DxfFixtureBytes(QStringLiteral("entities_r2000_asc.dxf"));
    FileProblem problem;
    ASSERT_TRUE(io.Import([&](cad::ProgressMeter&) { return ReadDxf(bytes); }, problem));
    const auto layerObjects = [&doc](const std::string& name) {
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            if (doc.GetLayer(i)->m_name == name) {
                const auto& objects = doc.GetLayer(i)->m_shapes.Objects();
                return std::vector<CVQShape*>(objects.rbegin(), objects.rend());
            }
        }
        return std::vector<CVQShape*>{};
    };
    // WALLS: red, weight 50 (width 1 at this pen scale, from the layer),
    // DASHED2: two elements, the first 75 % of the pattern.
    const PenModel walls = layerObjects("WALLS").at(0)->GetPenModel();
    EXPECT_EQ(walls.m_value, 0x0000FF);
    EXPECT_EQ(walls.m_widthCode, 129);
    EXPECT_EQ(walls.DashStyle(), 2);
    // GREEN, its own colour 4 and DOTTY (a dot first).
    const PenModel green = layerObjects("GREEN").at(0)->GetPenModel();
    EXPECT_EQ(green.m_value, 0xFFFF00);
    EXPECT_EQ(green.DashStyle(), 1);
    // On "0" by block: black.
    EXPECT_EQ(layerObjects("0").at(0)->GetPenModel().m_value, 0);
    // The hidden layer keeps its line.
    EXPECT_EQ(layerObjects("OFFLAYER").size(), 1u);
}

} // namespace
