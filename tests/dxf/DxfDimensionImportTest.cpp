// Dimensions and leaders imported from databases built in code: each
// dimension class becomes the associative dimension of its kind with the
// value it measures, other classes are reported once, and leaders become a
// chain of lines or a curve with the arrowhead at their start.

#include "DxfImportSupport.h"

#include "dims/VQAngularDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/VQCubicShape.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Lengths expected of a dimension are its length in the file times this factor, so 30 in the file
// must measure 84 here.
constexpr double kScale = 2.8;   // drawing units per drawing unit of the file at 1000 per metre

// A test fills a DbBuilder, calls Run once, then compares what Made returns with points that At
// maps from the file's coordinates. Entities have to be filled in before Run, because Run moves
// the builder's database away.
class DxfDimensionImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is kept and put back in TearDown, which gtest also runs after a failed
        // ASSERT, so later tests don't inherit English. One test here looks for English words in a
        // report.
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
        NewImportDrawing(doc);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }

    bool Run(DbBuilder& b)
    {
        // This line is added after the test's own entities, so it comes last, and it spans more
        // than any of their points. The extents therefore stay the same whatever a test adds. Made
        // relies on it being there.
        b.Line({-10, -10, 0}, {300, 200, 0});
        io = std::make_unique<COpenDWGio>(doc, host);
        // 1000 file units to the metre, with metric set: the scale that kScale stands for. Both
        // are set before the import starts.
        io->m_unitSize = 1000.0;
        io->m_bMetric = 1;
        return ImportDatabase(*io, std::move(b.db), problem);
    }
    // Everything made but the extents' line (the last, frontmost), in the
    // order the entities came.
    std::vector<CVQShape*> Made() const
    {
        const auto& objects = doc.GetLayer(0)->m_shapes.Objects();
        // The layer lists its shapes front first, so walking backwards gives the order of import,
        // and stopping one short of rend drops the extents' line. On an empty layer this range
        // would be invalid, so Run has to have succeeded first.
        return {objects.rbegin(), objects.rend() - 1};
    }
    // Takes a point of the file through the import's own transform, so it can only be used after
    // Run has made io. Expected points thus follow whatever placement the import chose.
    LongPoint At(double x, double y) const
    {
        double px = 0.0;
        double py = 0.0;
        io->m_xform.TransformPoint(x, y, px, py);
        // Coordinates are 16.16 fixed point: 65536 is one drawing unit, and the 0.5 rounds
        // positive values to the nearest step.
        return LongPoint{Fixed(px * 65536.0 + 0.5), Fixed(py * 65536.0 + 0.5)};
    }

    CSolvaneDoc doc;
    ScriptedImportHost host;
    // Kept after the import because At reads its transform. Being declared after doc and host,
    // from which it is built, it is destroyed before them.
    std::unique_ptr<COpenDWGio> io;
    FileProblem problem;
    UiLanguage m_language = UiLanguage::English;
};

::testing::AssertionResult Near(const LongPoint& actual, const LongPoint& expected, Fixed tolerance = 2)
{
    // The subtraction is done in 64 bits so that points far apart can't overflow it. The default
    // tolerance of 2 is 2/65536 of a drawing unit, enough for rounding differences.
    if (std::abs(std::int64_t(actual.x) - expected.x) <= tolerance
        && std::abs(std::int64_t(actual.y) - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x / 65536.0 << ", " << actual.y / 65536.0 << ") is not ("
                                         << expected.x / 65536.0 << ", " << expected.y / 65536.0 << ")";
}

cad::Dimension& AddDimension(DbBuilder& b, cad::Dimension::Kind kind)
{
    // The builder takes ownership; the reference returned is for setting the points afterwards,
    // before Run.
    auto e = std::make_unique<cad::Dimension>();
    e->kind = kind;
    return b.Add(std::move(e));
}

TEST_F(DxfDimensionImport, LinearDimensionsTakeTheirKindFromRotationOrText)
{
    using K = cad::Dimension::Kind;
    struct Case {
        const char* what;
        K kind;
        // p13 and p14 are the points measured between, p10 gives the position of the dimension
        // line, and p11 that of the text.
        cad::Point3 p13, p14, p10, p11;
        double rotation;
        std::int32_t expectedKind;
        double length;   // what it measures, in the file's units; 0 for none
    };
    // The half turns (180, 270) must give the same kinds as 0 and 90. In the slanted case the
    // points lie 20 across and 15 up from each other, so it measures 25. The case rotated by 30
    // has length 0, which skips the length check.
    const Case cases[] = {
        {"rotated 0", K::Rotated, {10, 10, 0}, {40, 10, 0}, {40, 30, 0}, {25, 31, 0}, 0, CVQLineDim::kHorizontal, 30},
        {"rotated 180", K::Rotated, {10, 10, 0}, {40, 10, 0}, {40, 30, 0}, {25, 31, 0}, 180, CVQLineDim::kHorizontal, 30},
        {"rotated 90", K::Rotated, {10, 10, 0}, {10, 40, 0}, {30, 40, 0}, {31, 25, 0}, 90, CVQLineDim::kVertical, 30},
        {"rotated 270", K::Rotated, {10, 10, 0}, {10, 40, 0}, {30, 40, 0}, {31, 25, 0}, 270, CVQLineDim::kVertical, 30},
        {"rotated 30", K::Rotated, {40, 100, 0}, {60, 110, 0}, {34, 111, 0}, {43, 116, 0}, 30, CVQLineDim::kPerpendicular, 0},
        {"aligned, vertical", K::Aligned, {80, 100, 0}, {80, 130, 0}, {75, 100, 0}, {75, 115, 0}, 0, CVQLineDim::kVertical, 30},
        {"aligned, level", K::Aligned, {80, 100, 0}, {110, 100, 0}, {80, 105, 0}, {95, 105, 0}, 0, CVQLineDim::kHorizontal, 30},
        {"aligned, slanted", K::Aligned, {100, 100, 0}, {120, 115, 0}, {97, 104, 0}, {107, 111.5, 0}, 0, CVQLineDim::kParallel, 25},
    };
    DbBuilder b;
    for (const Case& c : cases) {
        cad::Dimension& d = AddDimension(b, c.kind);
        d.p13 = c.p13;
        d.p14 = c.p14;
        d.p10 = c.p10;
        d.p11 = c.p11;
        // The table holds degrees, the entity radians.
        d.rotation = c.rotation * kDegree;
    }
    ASSERT_TRUE(Run(b));
    const std::vector<CVQShape*> made = Made();
    // Stops the test unless each case made one shape, since the loop below pairs made[i] with
    // cases[i].
    ASSERT_EQ(made.size(), std::size(cases));
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        auto* dim = dynamic_cast<CVQLineDim*>(made[i]);
        ASSERT_TRUE(dim);
        EXPECT_EQ(dim->m_kind, c.expectedKind);
        const LongPoint a = At(c.p13.x, c.p13.y);
        const LongPoint z = At(c.p14.x, c.p14.y);
        EXPECT_TRUE(Near(dim->GetShapePoint(0), a));
        EXPECT_TRUE(Near(dim->GetShapePoint(1), z));
        LongPoint t = At(c.p11.x, c.p11.y);
        // A rotated dimension takes its line's position from p10 and only the place along that
        // line from p11. For "rotated 0", p11 (25, 31) and p10 (40, 30) give (25, 30); for
        // "rotated 90", (31, 25) and (30, 40) give (30, 25). Aligned ones keep p11 as it is.
        if (c.kind == K::Rotated && c.expectedKind == CVQLineDim::kHorizontal)
            t.y = At(c.p10.x, c.p10.y).y;
        if (c.kind == K::Rotated && c.expectedKind == CVQLineDim::kVertical)
            t.x = At(c.p10.x, c.p10.y).x;
        EXPECT_TRUE(Near(dim->GetShapePoint(2), t));
        if (c.expectedKind >= CVQLineDim::kParallel) {
            // The angle expected is that of the line through the two measured points, even for the
            // case rotated by 30, whose points lie at about 26.6 degrees.
            EXPECT_EQ(dim->m_angle, FixedAngleBetweenPoints(a, z));
        }
        if (c.length > 0) {
            EXPECT_NEAR(dim->GetMeasuredLength() / 65536.0, c.length * kScale, 1e-3);
        }
        // Drawn with arrows at both ends, in the entity's colour.
        EXPECT_EQ(dim->GetPenModel().m_kind, kPaintColor);
    }
}

TEST_F(DxfDimensionImport, RadialAndDiametricDimensionsMeasureTheirCircle)
{
    using K = cad::Dimension::Kind;
    DbBuilder b;
    cad::Dimension& radial = AddDimension(b, K::Radial);
    radial.p10 = {150, 110, 0};
    // p10 is the centre and p15 a point on the circle, 8 away at 45 degrees, so the radius must
    // come out as 8 × 2.8 = 22.4.
    radial.p15 = {150 + 8 * std::cos(45 * kDegree), 110 + 8 * std::sin(45 * kDegree), 0};
    radial.p11 = {157, 117, 0};
    cad::Dimension& diametric = AddDimension(b, K::Diametric);
    // p15 and p10 are opposite ends of a diameter. The entity never states the centre (180, 110),
    // which has to come from their midpoint, and the radius 6 from half their distance.
    diametric.p15 = {180 + 6 * std::cos(30 * kDegree), 110 + 6 * std::sin(30 * kDegree), 0};
    diametric.p10 = {180 - 6 * std::cos(30 * kDegree), 110 - 6 * std::sin(30 * kDegree), 0};
    diametric.p11 = {173, 106, 0};
    ASSERT_TRUE(Run(b));
    const std::vector<CVQShape*> made = Made();
    ASSERT_EQ(made.size(), 2u);
    auto* r = dynamic_cast<CVQRadialDim*>(made[0]);
    auto* d = dynamic_cast<CVQRadialDim*>(made[1]);
    ASSERT_TRUE(r && d);
    EXPECT_FALSE(r->IsDiameter());
    EXPECT_TRUE(d->IsDiameter());
    EXPECT_NEAR(r->m_geometry.m_radius / 65536.0, 8 * kScale, 1e-3);
    EXPECT_NEAR(d->m_geometry.m_radius / 65536.0, 6 * kScale, 1e-3);
    EXPECT_TRUE(Near(r->GetCenterPoint(), At(150, 110)));
    EXPECT_TRUE(Near(d->GetCenterPoint(), At(180, 110)));
}

TEST_F(DxfDimensionImport, AngularDimensionsFindTheirVertexAndArms)
{
    using K = cad::Dimension::Kind;
    DbBuilder b;
    cad::Dimension& three = AddDimension(b, K::Angular3Point);
    three.p15 = {20, 10, 0};   // vertex
    three.p13 = {40, 10, 0};
    three.p14 = {20, 30, 0};
    three.p10 = {35, 25, 0};   // on the arc
    three.p11 = {36, 26, 0};
    cad::Dimension& two = AddDimension(b, K::Angular2Line);
    // The lines p13–p14 and p15–p10 meet at (40, 0), one level and the other rising 15 over 15,
    // which makes 45 degrees.
    two.p13 = {40, 0, 0};
    two.p14 = {60, 0, 0};
    two.p15 = {40, 0, 0};
    two.p10 = {55, 15, 0};
    two.p16 = {55, 5, 0};
    two.p11 = {56, 5, 0};
    // Two level lines, at y 50 and 55, have no intersection to serve as vertex. The shape is still
    // made, with its vertex halfway between p14 (10, 50) and p15 (0, 55), at (5, 52.5).
    cad::Dimension& parallel = AddDimension(b, K::Angular2Line);
    parallel.p13 = {0, 50, 0};
    parallel.p14 = {10, 50, 0};
    parallel.p15 = {0, 55, 0};
    parallel.p10 = {10, 55, 0};
    parallel.p16 = {12, 52, 0};
    parallel.p11 = {13, 52, 0};
    ASSERT_TRUE(Run(b));
    const std::vector<CVQShape*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    auto* a3 = dynamic_cast<CVQAngularDim*>(made[0]);
    ASSERT_TRUE(a3);
    // Shape point 12 is the vertex, 0 and 1 are the ends of the arms, and 2 is the text's place.
    // Here p14 comes first and p13 second.
    EXPECT_TRUE(Near(a3->GetShapePoint(12), At(20, 10)));
    EXPECT_TRUE(Near(a3->GetShapePoint(0), At(20, 30)));
    EXPECT_TRUE(Near(a3->GetShapePoint(1), At(40, 10)));
    EXPECT_TRUE(Near(a3->GetShapePoint(2), At(36, 26)));
    EXPECT_NEAR(a3->GetMeasuredAngle() / 65536.0, 90.0, 0.01);
    auto* a2 = dynamic_cast<CVQAngularDim*>(made[1]);
    ASSERT_TRUE(a2);
    EXPECT_TRUE(Near(a2->GetShapePoint(12), At(40, 0)));
    EXPECT_NEAR(a2->GetMeasuredAngle() / 65536.0, 45.0, 0.01);
    auto* ap = dynamic_cast<CVQAngularDim*>(made[2]);
    ASSERT_TRUE(ap);
    EXPECT_TRUE(Near(ap->GetShapePoint(0), At(10, 50)));
    EXPECT_TRUE(Near(ap->GetShapePoint(1), At(0, 55)));
    EXPECT_TRUE(Near(ap->GetShapePoint(12), At(5, 52.5)));
}

TEST_F(DxfDimensionImport, OtherDimensionClassesAreReportedOnce)
{
    DbBuilder b;
    AddDimension(b, cad::Dimension::Kind::Ordinate);
    AddDimension(b, cad::Dimension::Kind::Other);
    // A repeated class and a second unsupported one, so the single report expected below covers
    // both repetition and difference in kind.
    AddDimension(b, cad::Dimension::Kind::Ordinate);
    ASSERT_TRUE(Run(b));
    EXPECT_TRUE(Made().empty());
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports[0].indexOf(QLatin1String("A dimension has been read")), -1);
}

cad::Leader& AddLeader(DbBuilder& b, std::vector<cad::Point3> vertices)
{
    auto e = std::make_unique<cad::Leader>();
    e->vertices = std::move(vertices);
    return b.Add(std::move(e));
}

TEST_F(DxfDimensionImport, LeadersBecomeLinesOrACurveWithTheArrowAtTheirStart)
{
    DbBuilder b;
    AddLeader(b, {{0, 150, 0}, {10, 160, 0}, {20, 160, 0}});
    // The hook line runs on from the last vertex, to the right here and to the left for the next
    // leader, which leaves hookLineOnXDirection unset. Both are 4 longer than the annotation's
    // width: 10 gives 14, ending at x 24, and 2 gives 6, ending at x 54.
    cad::Leader& hooked = AddLeader(b, {{0, 100, 0}, {10, 110, 0}});
    hooked.hasHookLine = true;
    hooked.hookLineOnXDirection = true;
    hooked.annotationWidth = 10;
    cad::Leader& back = AddLeader(b, {{50, 100, 0}, {60, 110, 0}});
    back.hasHookLine = true;
    back.annotationWidth = 2;
    AddLeader(b, {{80, 100, 0}});
    cad::Leader& curve = AddLeader(b, {{40, 150, 0}, {45, 158, 0}, {55, 160, 0}});
    curve.splined = true;
    cad::Leader& bare = AddLeader(b, {{40, 120, 0}, {45, 128, 0}});
    bare.splined = true;
    bare.hasArrowhead = false;
    // A leader without vertices makes nothing, so seven leaders give six shapes.
    AddLeader(b, {});
    ASSERT_TRUE(Run(b));
    const std::vector<CVQShape*> made = Made();
    ASSERT_EQ(made.size(), 6u);

    struct Line {
        double ax, ay, bx, by;
        int startMark;
    };
    // An ASSERT inside the lambda leaves only the lambda, so the leaders after a failed one are
    // still checked.
    const auto expectLines = [&](CVQShape* shape, std::vector<Line> lines) {
        auto* group = dynamic_cast<CVQGroupShape*>(shape);
        ASSERT_TRUE(group);
        // Group members are stored front first, like a layer's shapes, and are reversed to run
        // from the arrow onwards.
        const std::vector<CVQShape*> members(group->GetMembers().rbegin(), group->GetMembers().rend());
        ASSERT_EQ(members.size(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(dynamic_cast<CVQLineShape*>(members[i]));
            EXPECT_TRUE(Near(members[i]->GetShapePoint(0), At(lines[i].ax, lines[i].ay)));
            EXPECT_TRUE(Near(members[i]->GetShapePoint(1), At(lines[i].bx, lines[i].by)));
            EXPECT_EQ(members[i]->GetPenModel().StartMark(), lines[i].startMark);
            EXPECT_EQ(members[i]->GetPenModel().EndMark(), 0);
        }
    };
    // Without a hook line the chain still ends in a line of no length at the last vertex, so three
    // vertices give three lines. Only the first line carries the arrowhead, mark 6.
    expectLines(made[0], {{0, 150, 10, 160, 6}, {10, 160, 20, 160, 0}, {20, 160, 20, 160, 0}});
    expectLines(made[1], {{0, 100, 10, 110, 6}, {10, 110, 24, 110, 0}});
    expectLines(made[2], {{50, 100, 60, 110, 6}, {60, 110, 54, 110, 0}});
    // A single vertex gives one line of no length, which still bears the arrowhead.
    expectLines(made[3], {{80, 100, 80, 100, 6}});
    auto* c = dynamic_cast<CVQCubicShape*>(made[4]);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->GetNumShapePoints(), 3);
    EXPECT_TRUE(Near(c->GetShapePoint(1), At(45, 158)));
    EXPECT_EQ(c->GetPenModel().StartMark(), 6);
    // Two vertices are enough for a curve when the leader is splined, and without an arrowhead its
    // start mark is 0.
    ASSERT_TRUE(dynamic_cast<CVQCubicShape*>(made[5]));
    EXPECT_EQ(made[5]->GetPenModel().StartMark(), 0);
}

} // namespace
