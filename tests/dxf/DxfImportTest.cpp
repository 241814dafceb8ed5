// The import engine on databases built in code: units and transform, the
// range check, layers, the entity dispatch, colours, line weights and line
// types, the unsupported-object report, arcs, circles and ellipses,
// polylines and splines, cancel and the budgets.

#include "DxfImportSupport.h"

#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/CodePage.h"
#include "platform/Language.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Answer = DwgImportHost::UnsupportedAnswer;

// Fixture for tests that import a database built in code. A test fills a DbBuilder, hands it to
// Run, and then reads the results from three places: the engine kept in io, the reports and errors
// recorded by host, and the shapes returned by Made. SetUp has already made doc a millimetre
// drawing at 1 : 1, so the scale of an import is 2800 divided by the unit size.
class DxfImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interface language is set through free functions and so outlives the fixture. It is
        // kept here for TearDown to put back, because the tests compare message texts with their
        // English wording.
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
        NewImportDrawing(doc);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }

    // Imports with the unit size per metre.
    bool Run(DbBuilder& b, double unitSize = 1000.0)
    {
        // A new engine for each run, so that no flags or scale carry over. It stays in io after
        // the import, which lets a test read m_scale, m_penScale, IsAborted and IsOutOfRange.
        io = std::make_unique<COpenDWGio>(doc, host);
        io->m_unitSize = unitSize;
        io->m_bMetric = 1;
        // The database is moved out of the builder, so b.db is null afterwards. Anything a test
        // wants to add or change must be done before Run.
        return ImportDatabase(*io, std::move(b.db), problem);
    }
    // The objects of a layer, in the order the entities came (the last
    // entity is frontmost, at index 0).
    std::vector<CVQShape*> Made(int layer = 0) const
    {
        // The list runs from front to back, so walking it backwards gives the order of the
        // entities, and made[i] can be matched with the i-th entity put on that layer.
        const auto& objects = doc.GetLayer(layer)->m_shapes.Objects();
        return {objects.rbegin(), objects.rend()};
    }

    CSolvaneDoc doc;
    ScriptedImportHost host;
    // Declared after doc and host, which it is constructed with. Members are destroyed in reverse
    // order, so the engine goes first.
    std::unique_ptr<COpenDWGio> io;
    FileProblem problem;
    UiLanguage m_language = UiLanguage::English;
};

// Drawing units as a 16.16 point, rounded to the nearest step: Units(0, -5) has y = -327680. The
// engine rounds differently (it adds a half and cuts toward zero), so an exact comparison suits
// values that fall on a whole step; otherwise use Near.
LongPoint Units(double x, double y)
{
    return LongPoint{Fixed(std::lround(x * 65536.0)), Fixed(std::lround(y * 65536.0))};
}

::testing::AssertionResult Near(const LongPoint& actual, const LongPoint& expected, Fixed tolerance = 2)
{
    // Widened to 64 bits before subtracting, because the difference of two far-apart 32-bit Fixed
    // values can overflow. The default tolerance of 2 is 2/65536 of a drawing unit.
    if (std::abs(std::int64_t(actual.x) - expected.x) <= tolerance
        && std::abs(std::int64_t(actual.y) - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x / 65536.0 << ", " << actual.y / 65536.0 << ") is not ("
                                         << expected.x / 65536.0 << ", " << expected.y / 65536.0 << ")";
}

// The extents are 0 .. 50 by 0 .. 30, so the world point (0, 30) becomes the origin and y is
// turned over. At scale 2 a point at y = 0 lands at (30 - 0) x 2 = 60, and (50, 30) lands at (100,
// 0).
TEST_F(DxfImport, ScaleAndTransformPutTheTopLeftAtTheOrigin)
{
    // Unit size 1400 per metre in a millimetre drawing at 1 : 1: scale 2.
    DbBuilder b;
    b.Line({0, 0, 0}, {10, 0, 0});
    b.Line({0, 0, 0}, {50, 30, 0});
    ASSERT_TRUE(Run(b, 1400.0));
    EXPECT_DOUBLE_EQ(io->m_scale, 2.0);
    const auto made = Made();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetShapePoint(0), Units(0, 60));
    EXPECT_EQ(made[0]->GetShapePoint(1), Units(20, 60));
    EXPECT_EQ(made[1]->GetShapePoint(1), Units(100, 0));
}

TEST_F(DxfImport, UnitsGiveTheScaleAndThePenScale)
{
    DbBuilder b;
    // No entity is added, so the import succeeds on an empty model space and has to fall back on
    // default extents.
    ASSERT_TRUE(Run(b, 1000.0));
    EXPECT_DOUBLE_EQ(io->m_scale, 2.8);
    EXPECT_DOUBLE_EQ(io->m_penScale, 2.8 * 72.0 / 2540.0);
    // An empty model space: the default extents -100 .. 700 by -100 .. 500.
    double x = 0.0;
    double y = 0.0;
    // The top left corner of the default extents goes to the origin. The opposite corner, checked
    // below, is 800 by 600 units away, which at scale 2.8 is (2240, 1680).
    io->m_xform.TransformPoint(-100.0, 500.0, x, y);
    EXPECT_NEAR(x, 0.0, 1e-9);
    EXPECT_NEAR(y, 0.0, 1e-9);
    io->m_xform.TransformPoint(700.0, -100.0, x, y);
    EXPECT_NEAR(x, 800.0 * 2.8, 1e-9);
    EXPECT_NEAR(y, 600.0 * 2.8, 1e-9);
}

TEST_F(DxfImport, PointsBeyondReachSetTheFlagsAndRoundTowardZero)
{
    COpenDWGio engine(doc, host);
    // The identity transform makes world units equal drawing units, so the expected values below
    // can be worked out directly from the input.
    engine.m_xform = AffineMatrix{};
    const struct {
        double x;
        bool out;
    } cases[] = {{32767.0, true}, {32766.99, false}, {-32767.0, true}, {-32766.99, false}};
    // The limit itself is already out of reach: 32767 fails and 32766.99 passes, and the same
    // holds on the negative side. Going out of range also marks the import as aborted.
    for (const auto& c : cases) {
        // One engine per case, so that flags set by one value cannot be taken for the result of
        // the next.
        COpenDWGio e(doc, host);
        e.ToLongPoint({c.x, 0.0, 0.0}, true);
        EXPECT_EQ(e.IsOutOfRange(), c.out) << c.x;
        EXPECT_EQ(e.IsAborted(), c.out) << c.x;
        COpenDWGio unchecked(doc, host);
        // With false as the second argument the same points are converted without the range check,
        // and the out-of-range flag stays clear even at 32767.
        unchecked.ToLongPoint({c.x, 0.0, 0.0}, false);
        EXPECT_FALSE(unchecked.IsOutOfRange());
    }
    // Half a step is added and the sum is then cut toward zero. For -1.25 that is -81920 + 0.5 =
    // -81919.5, which gives -81919, one step off the exact value; 2.5 gives 163840.5 and so
    // 163840. Rounding to nearest would break the first of these.
    EXPECT_EQ(engine.ToLongPoint({-1.25, 2.5, 0.0}, true), (LongPoint{-81919, 163840}));
    // Far beyond what a Fixed holds: no overflow, the nearest value.
    EXPECT_EQ(engine.ToLongPoint({1e300, -1e300, 0.0}, false), (LongPoint{0x7FFFFFFF, Fixed(0x80000000)}));
}

TEST_F(DxfImport, OutOfRangeAbandonsAfterMessage1037)
{
    DbBuilder b;
    b.Line({0, 0, 0}, {100000, 0, 0});
    b.Line({0, 0, 0}, {1, 1, 0});
    // A unit size of 1 per metre gives a scale of 2800, so x = 100000 would land at 280 million,
    // far beyond 32767. The second line alone would fit, but the whole import is abandoned and it
    // is not placed either.
    EXPECT_FALSE(Run(b, 1.0));
    EXPECT_TRUE(io->IsAborted());
    EXPECT_TRUE(io->IsOutOfRange());
    // Counted before the ImportDWG call below, which uses the same host again.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], LoadQString(1037));
    EXPECT_TRUE(doc.GetLayer(0)->m_shapes.IsEmpty());
    // The same failure through the outer function, which answers -1 for an abandoned import. The
    // reader builds its database when called; std::move is needed in its return because db is a
    // member of the local builder, and a unique_ptr cannot be copied.
    EXPECT_EQ(ImportDWG(doc, [](cad::ProgressMeter&) {
        DbBuilder far;
        far.Line({0, 0, 0}, {100000, 0, 0});
        return std::move(far.db);
    }, 1.0, true, host, problem), -1);
}

TEST_F(DxfImport, LayerRecordsBecomeLayers)
{
    DbBuilder b;
    b.db->layers[0].name = "0";
    // The values returned by Layer are indexes into the database's records, in order of creation:
    // WALLS is 1 and A-DOORS is 2. In the drawing the two change places, so these indexes must not
    // be used with GetLayer.
    const auto walls = b.Layer("WALLS", 1);
    const auto a = b.Layer("A-DOORS", 2);
    b.db->layers[a].off = true;
    const auto frozen = b.Layer("ZFROZEN", 3);
    b.db->layers[frozen].frozen = true;
    b.Line({0, 0, 0}, {1, 1, 0}, walls);
    b.Line({0, 0, 0}, {2, 2, 0}, frozen);
    ASSERT_TRUE(Run(b));
    // The first layer takes the name of the first record; the others are
    // inserted at their sorted places.
    std::vector<std::string> names;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        names.push_back(doc.GetLayer(i)->m_name);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "A-DOORS", "WALLS", "ZFROZEN"}));
    // A layer that is off becomes hidden; a frozen one becomes hidden and grayed as well.
    EXPECT_TRUE(doc.GetLayer(1)->m_hidden);
    EXPECT_FALSE(doc.GetLayer(1)->m_grayed);
    EXPECT_TRUE(doc.GetLayer(3)->m_hidden);
    EXPECT_TRUE(doc.GetLayer(3)->m_grayed);
    // The entities follow their records through the sorting: the line put on WALLS (record 1) is
    // found on drawing layer 2. Hidden layers receive their objects too.
    EXPECT_EQ(doc.GetLayer(2)->m_shapes.GetSize(), 1);
    EXPECT_EQ(doc.GetLayer(3)->m_shapes.GetSize(), 1);
    // Inserting layers leaves the active layer where NewImportDrawing put it.
    EXPECT_EQ(doc.ActiveLayerIndex(), 0);
}

TEST_F(DxfImport, SolidCornersRunRoundTheOutlineAndFillWithTheColour)
{
    DbBuilder b;
    auto solid = std::make_unique<cad::QuadEntity>(cad::EntityType::Solid);
    // The third and fourth corners of a solid are stored crosswise: taken in stored order these
    // four would draw a bow tie. The import has to swap the last two to get the outline of the
    // square.
    solid->corners = {cad::Point3{0, 0, 0}, cad::Point3{10, 0, 0}, cad::Point3{0, 10, 0}, cad::Point3{10, 10, 0}};
    solid->colour = 255;
    b.Add(std::move(solid));
    ASSERT_TRUE(Run(b, 2800.0));   // scale 1
    const auto made = Made();
    ASSERT_EQ(made.size(), 1u);
    auto* polygon = dynamic_cast<CVQPolygonShape*>(made[0]);
    ASSERT_TRUE(polygon);
    EXPECT_TRUE(polygon->IsClosed());
    // A, B, D, C with y turned over.
    EXPECT_EQ(polygon->GetShapePoint(0), Units(0, 10));
    EXPECT_EQ(polygon->GetShapePoint(1), Units(10, 10));
    EXPECT_EQ(polygon->GetShapePoint(2), Units(10, 0));
    EXPECT_EQ(polygon->GetShapePoint(3), Units(0, 0));
    EXPECT_EQ(polygon->GetFillModel().m_kind, kPaintColor);
    // The fill and the pen both take the entity's colour, here 179 for red, green and blue. Lines,
    // by contrast, get no fill.
    EXPECT_EQ(polygon->GetFillModel().m_value, 0xB3B3B3);
    EXPECT_EQ(polygon->GetPenModel().m_value, 0xB3B3B3);
}

TEST_F(DxfImport, ColoursResolveThroughLayerAndBlock)
{
    // A COLORREF keeps red in its lowest byte and blue in its third, so pure red is 0x0000FF.
    // Index 23, with red 165, green 103 and blue 82, reads 0x5267A5.
    EXPECT_EQ(AciToRGB(1), 0x0000FFu);
    EXPECT_EQ(AciToRGB(3), 0x00FF00u);
    EXPECT_EQ(AciToRGB(5), 0xFF0000u);
    EXPECT_EQ(AciToRGB(20), 0x003FFFu);   // 255, 63, 0
    EXPECT_EQ(AciToRGB(23), 0x5267A5u);   // 165, 103, 82
    DbBuilder b;
    const auto green = b.Layer("GREEN", 3);
    struct Case {
        std::int16_t colour;
        std::uint32_t layer;
        COLORREF pen;
    };
    // The cases on layer 0 must stay ahead of those on GREEN. The results are gathered layer by
    // layer below, and index i has to mean the same case in both lists.
    const Case cases[] = {
        {1, 0, 0x0000FF},                     // index 1, red
        {7, 0, 0x000000},                     // index 7, white on the screen, black on paper
        {255, 0, 0xB3B3B3},                   // index 255
        {cad::kColourByLayer, green, 0x00FF00},
        {cad::kColourByBlock, green, 0x000000},   // no block: index 0
    };
    // Line returns a reference to the entity inside the database, so its colour can still be set
    // until Run takes the database away.
    for (const Case& c : cases)
        b.Line({0, 0, 0}, {1, 1, 0}, c.layer).colour = c.colour;
    ASSERT_TRUE(Run(b));
    std::vector<CVQShape*> made = Made(0);
    // GREEN sorts after "0" and is therefore drawing layer 1.
    const auto onGreen = Made(1);
    made.insert(made.end(), onGreen.begin(), onGreen.end());
    ASSERT_EQ(made.size(), std::size(cases));
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->GetPenModel().m_kind, kPaintColor) << i;
        EXPECT_EQ(COLORREF(made[i]->GetPenModel().m_value), cases[i].pen) << i;
        EXPECT_EQ(made[i]->GetFillModel().m_kind, kPaintNone) << i;
    }
}

TEST_F(DxfImport, LineWeightsBecomePenWidths)
{
    struct Case {
        int value;
        BYTE code;
    };
    // Widths 1, 2 and 3 have codes of their own; the even widths from 4 to 12 take the next odd
    // code, so 4 gives 5 and 12 gives 13. A negative width falls back to 1, and 65536 + 4 gives
    // the same code as 4.
    const Case table[] = {{-5, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 5}, {6, 7}, {8, 9}, {10, 11}, {11, 11},
                          {12, 13}, {65536 + 4, 5}};
    for (const Case& c : table)
        EXPECT_EQ(DwgLineWeightToPenWidth(c.value), c.code) << c.value;

    DbBuilder b;
    // One line for each source of a weight: its own value, a layer of weight 0, a layer of weight
    // 200, and the default.
    const auto thin = b.Layer("THIN", 7, 0);
    const auto heavy = b.Layer("HEAVY", 7, 200);
    b.Line({0, 0, 0}, {1, 0, 0}).lineweight = 50;
    b.Line({0, 0, 0}, {1, 0, 0}, thin).lineweight = cad::kWeightByLayer;
    b.Line({0, 0, 0}, {1, 0, 0}, heavy).lineweight = cad::kWeightByLayer;
    b.Line({0, 0, 0}, {1, 0, 0}).lineweight = cad::kWeightDefault;
    // A pen scale of 10: 0.01 x 10 drawing units to the hundredth of a
    // millimetre (unit size 2800 x 2540 / 72 / 10 per metre).
    ASSERT_TRUE(Run(b, 2800.0 * 72.0 / 2540.0 / 10.0));
    EXPECT_NEAR(io->m_penScale, 10.0, 1e-9);
    const auto zero = Made(0);
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_EQ(zero[0]->GetPenModel().m_widthCode, 5);      // 50 x 10 x 0.01
    EXPECT_EQ(zero[1]->GetPenModel().m_widthCode, 129);    // default: the mark, width 1
    int thinLayer = -1;
    int heavyLayer = -1;
    // Looked up by name, because layers are inserted in sorted order: HEAVY comes before THIN in
    // the drawing although it was added later.
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        if (doc.GetLayer(i)->m_name == "THIN")
            thinLayer = i;
        if (doc.GetLayer(i)->m_name == "HEAVY")
            heavyLayer = i;
    }
    EXPECT_EQ(Made(thinLayer)[0]->GetPenModel().m_widthCode, 129);   // by layer of weight 0
    // Adding 128 marks a width that the entity does not carry itself. The computed width of 20
    // lies beyond the table above and ends at code 13, as 12 does.
    EXPECT_EQ(Made(heavyLayer)[0]->GetPenModel().m_widthCode, 128 + 13);   // 200 x 10 x 0.01 = 20
}

TEST_F(DxfImport, LineTypesBecomeDashStyles)
{
    DbBuilder b;
    struct Case {
        const char* name;
        double length;
        std::vector<double> dashes;
        int style;   // -1: unchanged (the default pen's solid)
    };
    // Positive lengths are dashes and negative ones gaps. The number of entries is not enough to
    // choose the style: R75, R50 and R95 have two each but give 2, 1 and 4 by the share of the
    // first dash. GAPFIRST gives the same style as R50, although its gap comes first. The two
    // patterns of eight entries show one that leaves the pen unchanged and one that gets style 13.
    const std::vector<Case> cases = {
        {"CONTINUOUS", 0.0, {}, 0},
        {"ONE", 1.0, {1.0}, -1},
        {"R75", 1.0, {0.75, -0.25}, 2},
        {"R50", 1.0, {0.5, -0.5}, 1},
        {"R85_3", 1.0, {0.85, -0.1, -0.05}, 3},
        {"R95", 1.0, {0.95, -0.05}, 4},
        {"FOUR", 1.0, {0.2, -0.3, 0.2, -0.3}, 5},
        {"SIX", 1.0, {0.8, -0.04, 0.04, -0.04, 0.04, -0.04}, 11},
        {"EIGHT", 1.0, {0.95, -0.01, 0.01, -0.01, 0.01, -0.01, 0.0, -0.01}, -1},
        {"EIGHT_LOW", 1.0, {0.5, -0.1, 0.1, -0.1, 0.1, -0.05, 0.0, -0.05}, 13},
        {"NINE", 1.0, {0.9, -0.01, 0.01, -0.01, 0.01, -0.01, 0.01, -0.01, -0.04}, 15},
        {"GAPFIRST", 1.0, {-0.5, 0.5}, 1},
    };
    for (const Case& c : cases)
        b.Line({0, 0, 0}, {1, 0, 0}).linetype = b.Linetype(c.name, c.length, c.dashes);
    // By layer, from a layer whose line type is R75.
    const auto dashed = b.Layer("DASHED", 7, cad::kWeightDefault, *b.db->FindLinetype("R75"));
    b.Line({0, 0, 0}, {1, 0, 0}, dashed).linetype = cad::kLinetypeByLayer;
    ASSERT_TRUE(Run(b));
    // The by-layer line is not counted here, as it sits on DASHED, which is drawing layer 1.
    const auto made = Made(0);
    ASSERT_EQ(made.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(made[i]->GetPenModel().DashStyle(), cases[i].style == -1 ? 0 : cases[i].style) << cases[i].name;
    EXPECT_EQ(Made(1)[0]->GetPenModel().DashStyle(), 2);
}

TEST_F(DxfImport, InvisibleEntitiesGetNoPen)
{
    DbBuilder b;
    b.Line({0, 0, 0}, {1, 0, 0}).invisible = true;
    ASSERT_TRUE(Run(b));
    // The entity still becomes an object in the drawing; what it loses is its pen, whose kind is
    // none and whose value is 0.
    const PenModel& pen = Made()[0]->GetPenModel();
    EXPECT_EQ(pen.m_kind, kPaintNone);
    EXPECT_EQ(pen.m_value, 0);
}

TEST_F(DxfImport, CirclesStayRoundOrBecomeTheirProjection)
{
    DbBuilder b;
    auto circle = std::make_unique<cad::Circle>();
    circle->centre = {50, 50, 0};
    circle->radius = 10;
    b.Add(std::move(circle));
    // Tilted 60 degrees from z: seen from above, half as wide one way.
    auto tilted = std::make_unique<cad::Circle>();
    tilted->centre = {100, 50, 0};
    tilted->radius = 10;
    const double sixty = std::numbers::pi / 3.0;
    // The normal is a unit vector tilted from z toward y. Its z component, cos 60 = 0.5, is the
    // factor by which the circle is squeezed in one direction when projected: radii of 20 and 10
    // at scale 2.
    tilted->normal = {0.0, std::sin(sixty), std::cos(sixty)};
    b.Add(std::move(tilted));
    ASSERT_TRUE(Run(b, 1400.0));   // scale 2
    const auto made = Made();
    ASSERT_EQ(made.size(), 2u);
    auto* round = dynamic_cast<CVQCircle*>(made[0]);
    ASSERT_TRUE(round);
    // Point 0 is the centre and point 1 lies on the rim at the same height, so the difference in x
    // is the radius: 10 x 2 = 20.
    EXPECT_EQ(round->GetShapePoint(1).x - round->GetShapePoint(0).x, IntToFixed(20));
    EXPECT_EQ(round->GetShapePoint(1).y, round->GetShapePoint(0).y);
    auto* ellipse = dynamic_cast<CVQEllipse*>(made[1]);
    ASSERT_TRUE(ellipse);
    const LongPoint radii = ellipse->GetRadii();
    // Sorted by size, so that the test does not depend on which of the two radii is stored as x.
    const Fixed big = std::max(radii.x, radii.y);
    const Fixed small = std::min(radii.x, radii.y);
    EXPECT_NEAR(big / 65536.0, 20.0, 0.01);
    EXPECT_NEAR(small / 65536.0, 10.0, 0.01);
}

TEST_F(DxfImport, EllipsesAndEllipticArcs)
{
    DbBuilder b;
    // The parameters keep their defaults, which yields a whole ellipse; the second entity sets
    // them to a quarter turn and becomes an arc instead.
    auto full = std::make_unique<cad::Ellipse>();
    full->centre = {0, 0, 0};
    full->majorAxis = {10, 0, 0};
    full->ratio = 0.5;
    b.Add(std::move(full));
    auto part = std::make_unique<cad::Ellipse>();
    part->centre = {40, 0, 0};
    part->majorAxis = {10, 0, 0};
    part->ratio = 0.5;
    part->startParam = 0.0;
    // The parameters are measured from the major axis, so 0 to pi / 2 runs from (10, 0) to (0, 5)
    // relative to the centre. The minor radius is 10 x 0.5 = 5.
    part->endParam = std::numbers::pi / 2.0;
    b.Add(std::move(part));
    ASSERT_TRUE(Run(b, 2800.0));   // scale 1
    const auto made = Made();
    ASSERT_EQ(made.size(), 2u);
    auto* ellipse = dynamic_cast<CVQEllipse*>(made[0]);
    ASSERT_TRUE(ellipse);
    const LongPoint radii = ellipse->GetRadii();
    EXPECT_NEAR(std::max(radii.x, radii.y) / 65536.0, 10.0, 0.01);
    EXPECT_NEAR(std::min(radii.x, radii.y) / 65536.0, 5.0, 0.01);
    auto* arc = dynamic_cast<CVQArcShape*>(made[1]);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->m_kind, CVQArcShape::kElliptic);
    // From the end of the major axis to the end of the minor one, which
    // lies above the centre: in the drawing, where y grows downward, it
    // lies 5 units up.
    const LongPoint centre = arc->GetShapePoint(0);
    EXPECT_TRUE(Near(arc->GetShapePoint(1), centre + Units(10, 0)));
    EXPECT_TRUE(Near(arc->GetShapePoint(2), centre + Units(0, -5)));
    EXPECT_EQ(arc->m_direction, CVQArcShape::kCounterClockwise);
}

TEST_F(DxfImport, ArcDirectionFollowsMirrorAndNormal)
{
    DbBuilder b;
    auto up = std::make_unique<cad::Arc>();
    up->centre = {0, 0, 0};
    up->radius = 5;
    up->endAngle = std::numbers::pi / 2.0;
    b.Add(std::move(up));
    auto down = std::make_unique<cad::Arc>();
    down->centre = {20, 0, 0};
    down->radius = 5;
    down->endAngle = std::numbers::pi / 2.0;
    // The angles run counterclockwise about the entity's own normal. With the normal pointing
    // down, the same quarter turn looks clockwise from above, so the direction must come out
    // opposite to that of the first arc.
    down->normal = {0, 0, -1};
    b.Add(std::move(down));
    ASSERT_TRUE(Run(b));
    const auto made = Made();
    ASSERT_EQ(made.size(), 2u);
    auto* first = static_cast<CVQArcShape*>(made[0]);
    auto* second = static_cast<CVQArcShape*>(made[1]);
    EXPECT_EQ(first->m_kind, CVQArcShape::kRadial);
    EXPECT_EQ(first->m_direction, 1);   // the import's transform is mirrored
    EXPECT_EQ(second->m_kind, CVQArcShape::kRadial);
    EXPECT_EQ(second->m_direction, 2);   // seen from below
}

// A closed square with sides of 10. The last value of a vertex is its bulge, which bends the
// segment that starts there: bulgeAtOne acts on the side from (10, 0) to (10, 10).
std::unique_ptr<cad::LwPolyline> Square(double width, double bulgeAtOne)
{
    auto p = std::make_unique<cad::LwPolyline>();
    p->vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, bulgeAtOne}, {10, 10, 0, 0, 0}, {0, 10, 0, 0, 0}};
    p->closed = true;
    p->constantWidth = width;
    p->lineweight = 200;
    return p;
}

// The shape depends on the number of vertices and on the bulges: a square of straight sides gives
// one polygon, the same square with a bulge gives a group of segments, two vertices give a line,
// and a single vertex gives a line of no length.
TEST_F(DxfImport, LightweightPolylinesBecomePolygonsLinesOrGroups)
{
    DbBuilder b;
    b.Add(Square(0.0, 0.0));
    b.Add(Square(0.0, 1.0));
    auto two = std::make_unique<cad::LwPolyline>();
    two->vertices = {{20, 0, 0, 0, 0}, {30, 0, 0, 0, 0}};
    two->constantWidth = 2.0;
    b.Add(std::move(two));
    auto one = std::make_unique<cad::LwPolyline>();
    one->vertices = {{40, 0, 0, 0, 0}};
    one->lineweight = 50;
    b.Add(std::move(one));
    ASSERT_TRUE(Run(b, 2800.0));   // scale 1, pen scale 72 / 2540
    const auto made = Made();
    ASSERT_EQ(made.size(), 4u);

    auto* polygon = dynamic_cast<CVQPolygonShape*>(made[0]);
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->GetNumShapePoints(), 4);
    EXPECT_TRUE(polygon->IsClosed());
    EXPECT_EQ(polygon->GetPenModel().m_widthCode, 1);   // the width, whatever the line weight

    auto* group = dynamic_cast<CVQGroupShape*>(made[1]);
    ASSERT_TRUE(group);
    const auto& members = group->GetMembers();
    ASSERT_EQ(members.size(), 4u);
    // The last segment made is at the head.
    EXPECT_TRUE(dynamic_cast<CVQLineShape*>(members[0]));
    EXPECT_TRUE(dynamic_cast<CVQLineShape*>(members[1]));
    // Read from the tail, the members follow the outline: members[3] is the side from (0, 0),
    // members[2] the bulged second side, and members[0] the side that closes the square.
    auto* arc = dynamic_cast<CVQArcShape*>(members[2]);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(dynamic_cast<CVQLineShape*>(members[3]));
    // A bulge of 1: a half circle over the segment from (10, 0) to (10, 10).
    EXPECT_EQ(arc->GetShapePoint(0), made[0]->GetShapePoint(1) + Units(0, -5));
    EXPECT_EQ(arc->m_kind, CVQArcShape::kRadial);
    EXPECT_EQ(arc->m_direction, CVQArcShape::kCounterClockwise);

    auto* line = dynamic_cast<CVQLineShape*>(made[2]);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetPenModel().m_widthCode, 2);   // constant width 2 at scale 1

    auto* dot = dynamic_cast<CVQLineShape*>(made[3]);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->GetShapePoint(0), dot->GetShapePoint(1));
    EXPECT_EQ(dot->GetPenModel().m_widthCode, 1);   // 50 x 72 / 2540 x 0.01: width 1, not from a layer
}

TEST_F(DxfImport, BulgesBecomeArcsOnTheirSide)
{
    DbBuilder b;
    for (double bulge : {0.5, -0.5}) {
        auto p = std::make_unique<cad::LwPolyline>();
        p->vertices = {{0, 0, 0, 0, bulge}, {10, 0, 0, 0, 0}};
        b.Add(std::move(p));
    }
    ASSERT_TRUE(Run(b, 2800.0));   // scale 1
    const auto made = Made();
    ASSERT_EQ(made.size(), 2u);
    const struct {
        double centreDown;   // from the chord, in the drawing (y downward)
        int direction;
    } expected[] = {{-3.75, CVQArcShape::kCounterClockwise}, {3.75, CVQArcShape::kClockwise}};
    for (int i = 0; i < 2; ++i) {
        auto* group = dynamic_cast<CVQGroupShape*>(made[std::size_t(i)]);
        ASSERT_TRUE(group) << i;
        // Even a single bulged segment is wrapped in a group, unlike the straight two-vertex
        // polyline, which becomes a plain line.
        ASSERT_EQ(group->GetMembers().size(), 1u);
        auto* arc = dynamic_cast<CVQArcShape*>(group->GetMembers()[0]);
        ASSERT_TRUE(arc) << i;
        // Everything is measured from the arc's start, since the arcs extend the extents and so
        // move the origin.
        const LongPoint start = arc->GetShapePoint(1);
        EXPECT_EQ(arc->GetShapePoint(2), start + Units(10, 0)) << i;
        EXPECT_TRUE(Near(arc->GetShapePoint(0), start + Units(5, expected[i].centreDown))) << i;
        EXPECT_EQ(arc->m_direction, expected[i].direction) << i;
    }
}

TEST_F(DxfImport, OldPolylinesAndSplines)
{
    DbBuilder b;
    // Fit-curve polylines are not supported: the two of them make no objects and share one report.
    auto fit = std::make_unique<cad::Polyline2d>();
    fit->kind = cad::Polyline2d::Kind::FitCurve;
    fit->vertices.resize(3);
    b.Add(std::move(fit));
    auto fitAgain = std::make_unique<cad::Polyline2d>();
    fitAgain->kind = cad::Polyline2d::Kind::FitCurve;
    b.Add(std::move(fitAgain));
    // A simple polyline that also holds spline vertices: only the counted
    // points are written.
    auto mixed = std::make_unique<cad::Polyline2d>();
    mixed->vertices.resize(4);
    mixed->vertices[1].kind = cad::Polyline2d::VertexKind::SplineControl;
    mixed->vertices[2].kind = cad::Polyline2d::VertexKind::CurveFit;
    for (int i = 0; i < 4; ++i)
        mixed->vertices[std::size_t(i)].position = {double(i), double(i), 0};
    b.Add(std::move(mixed));
    auto closed = std::make_unique<cad::Spline>();
    closed->flags = 1;
    // The last fit point repeats the first. The closed curve drops the repeat, so five fit points
    // become four shape points.
    closed->fitPoints = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    b.Add(std::move(closed));
    auto control = std::make_unique<cad::Spline>();
    control->controlPoints = {{0, 0, 0}, {5, 5, 0}, {10, 5, 0}, {15, 0, 0}};
    b.Add(std::move(control));
    ASSERT_TRUE(Run(b));
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports[0].indexOf(QLatin1String("bezier curve")), -1);
    const auto made = Made();
    ASSERT_EQ(made.size(), 3u);
    // Two of the four vertices carry other kinds, which leaves two points.
    EXPECT_EQ(made[0]->GetNumShapePoints(), 2);
    auto* cubic = dynamic_cast<CVQCubicShape*>(made[1]);
    ASSERT_TRUE(cubic);
    EXPECT_EQ(cubic->GetNumShapePoints(), 4);
    EXPECT_TRUE(cubic->IsClosed());
    auto* bezier = dynamic_cast<CVQBezierShape*>(made[2]);
    ASSERT_TRUE(bezier);
    EXPECT_EQ(bezier->GetNumShapePoints(), 4);
}

TEST_F(DxfImport, UnsupportedKindsAreReportedOnceEach)
{
    DbBuilder b;
    for (int i = 0; i < 3; ++i)
        b.Add(std::make_unique<cad::OtherEntity>(cad::EntityType::Hatch));
    for (int i = 0; i < 2; ++i)
        b.Add(std::make_unique<cad::OtherEntity>(cad::EntityType::Ray));
    // A viewport is left out silently: it adds neither a report nor an object, so two reports
    // remain for the hatches and the rays. With no answers scripted, the host says Continue each
    // time.
    b.Add(std::make_unique<cad::OtherEntity>(cad::EntityType::Viewport));
    b.Line({0, 0, 0}, {1, 1, 0});
    ASSERT_TRUE(Run(b));
    ASSERT_EQ(host.reports.size(), 2u);
    EXPECT_EQ(host.reports[0], QStringLiteral("A hatch has been read which is not supported in this version of "
                                              "Solvane. It will be omitted from the document."));
    EXPECT_NE(host.reports[1].indexOf(QLatin1String("A ray has")), -1);
    EXPECT_EQ(Made().size(), 1u);
}

TEST_F(DxfImport, DontShowAgainSilencesTheRestAndStopReadingAbandons)
{
    {
        DbBuilder b;
        b.Add(std::make_unique<cad::OtherEntity>(cad::EntityType::Hatch));
        b.Add(std::make_unique<cad::OtherEntity>(cad::EntityType::Ray));
        b.Line({0, 0, 0}, {1, 1, 0});
        // The answer is given at the hatch; the ray after it is dropped without a report, and the
        // line is still imported.
        host.answers = {Answer::ContinueWithoutReports};
        ASSERT_TRUE(Run(b));
        EXPECT_EQ(host.reports.size(), 1u);
        EXPECT_EQ(Made().size(), 1u);
    }
    // A second drawing is needed because doc already holds the line from the first half, and the
    // check at the end is for an empty layer.
    CSolvaneDoc other;
    NewImportDrawing(other);
    ScriptedImportHost stopping;
    stopping.answers = {Answer::StopReading};
    DbBuilder b;
    // This line comes before the hatch and has been read by the time the import stops, yet it must
    // not appear in the drawing.
    b.Line({0, 0, 0}, {1, 1, 0});
    b.Add(std::make_unique<cad::OtherEntity>(cad::EntityType::Hatch));
    b.Line({0, 0, 0}, {2, 2, 0});
    COpenDWGio engine(other, stopping);
    EXPECT_FALSE(ImportDatabase(engine, std::move(b.db), problem));
    EXPECT_TRUE(engine.IsAborted());
    // Stopping is the user's own choice, so no error message is shown.
    EXPECT_TRUE(stopping.errors.empty());
    // Nothing was put into the drawing.
    EXPECT_TRUE(other.GetLayer(0)->m_shapes.IsEmpty());
}

TEST_F(DxfImport, CancelOnTheMeterAbandonsWithNothingPlaced)
{
    DbBuilder b;
    for (int i = 0; i < 1000; ++i)
        b.Line({0, 0, 0}, {double(i), 1, 0});
    // The meter throws cad::UserBreak at its 50th step. The reader below does not touch the meter,
    // so the break comes while the entities are being imported.
    host.meter.cancelAtStep = 50;
    const int result = ImportDWG(doc, [&b](cad::ProgressMeter&) { return std::move(b.db); }, 1000.0, true, host,
                                 problem);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(doc.GetLayer(0)->m_shapes.IsEmpty());
    EXPECT_TRUE(host.errors.empty());
    // The meter must be stopped even though the exception cuts the import short.
    EXPECT_EQ(host.meter.starts, 1);
    EXPECT_EQ(host.meter.stops, 1);
}

// With a units question, the units are asked once the drawing is read,
// the unit its header declares proposed (0 when none converts), and the
// answer is the one the drawing is made in.
TEST_F(DxfImport, TheUnitsAreAskedOnceTheDrawingIsRead)
{
    struct Case {
        int declared;
        double proposed;
        bool metric;
    };
    // Code 6 proposes 1 in metric and code 1 proposes 12, not metric. Codes 0 and 42 propose 0,
    // not the 1000.0 handed to ImportDWG below.
    for (const Case c : {Case{6, 1.0, true}, Case{1, 12.0, false}, Case{0, 0.0, false}, Case{42, 0.0, false}}) {
        SCOPED_TRACE(c.declared);
        CSolvaneDoc fresh;
        NewImportDrawing(fresh);
        DbBuilder b;
        b.db->insUnits = c.declared;
        b.Line({0, 0, 0}, {2, 0, 0});
        bool read = false;
        // Both start with values that differ from what the case expects, so the comparisons fail
        // if the question is never asked.
        double proposed = -1.0;
        bool metric = !c.metric;
        const auto ask = [&](double& units, bool& isMetric) {
            EXPECT_TRUE(read);
            proposed = units;
            metric = isMetric;
            // One unit to the metre gives a scale of 2800, so the line of length 2 spans 5600
            // drawing units and stays within reach.
            units = 1.0;
            isMetric = true;
            return true;
        };
        ScriptedImportHost scripted;
        FileProblem p;
        const auto reader = [&](cad::ProgressMeter&) {
            read = true;
            return std::move(b.db);
        };
        ASSERT_EQ(ImportDWG(fresh, reader, 1000.0, true, scripted, p, ask), 1);
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(metric, c.metric);
        EXPECT_EQ(scripted.meter.starts, scripted.meter.stops);
    }
}

TEST_F(DxfImport, RefusedFilesFailWithTheirCause)
{
    const auto refuse = [this](cad::ImportError::Cause cause, std::string detail) {
        CSolvaneDoc fresh;
        NewImportDrawing(fresh);
        FileProblem p;
        // The return type has to be written out: a lambda that does nothing but throw would be
        // deduced to return void and would not fit as a reader.
        const int result = ImportDWG(fresh, [&](cad::ProgressMeter&) -> std::unique_ptr<cad::Database> {
            throw cad::ImportError(cause, detail, 12, true);
        }, 1000.0, true, host, p);
        // A refused file gives 0, as distinct from -1 for an import that was abandoned and 1 for
        // one that succeeded.
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(fresh.GetLayer(0)->m_shapes.IsEmpty());
        return FileProblemText(FileAction::Open, QStringLiteral("/tmp/plan.dxf"), p);
    };
    using C = cad::ImportError::Cause;
    EXPECT_EQ(refuse(C::Damaged, {}), QStringLiteral("\"plan.dxf\" is damaged at line 12."));
    EXPECT_EQ(refuse(C::Truncated, {}), QStringLiteral("\"plan.dxf\" ends before its end: the file was cut short."));
    EXPECT_EQ(refuse(C::SelfContaining, "LOOP"),
              QStringLiteral("\"plan.dxf\" holds a block that contains itself (LOOP)."));
    EXPECT_EQ(refuse(C::TooDeep, "32"), QStringLiteral("\"plan.dxf\" nests its blocks more than 32 levels deep."));
    EXPECT_EQ(refuse(C::InsertTooLarge, "900000000"),
              QStringLiteral("\"plan.dxf\" holds a multiple insert of 900000000 copies, more than a drawing can take."));
    EXPECT_EQ(refuse(C::TooManyEntities, "2000000"),
              QStringLiteral("\"plan.dxf\" would make more than 2000000 objects, more than a drawing can take."));
    EXPECT_EQ(refuse(C::CountTooLarge, {}),
              QStringLiteral("\"plan.dxf\" holds a count at line 12 larger than the rest of the file can hold."));
    EXPECT_EQ(refuse(C::NotDxf, {}), QStringLiteral("\"plan.dxf\" is not a drawing that Solvane can open."));
    // The cause travels back in the FileProblem, so the host is not asked to show anything.
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(DxfImport, ImportMovesTheDrawingToTheOriginAndSizesThePages)
{
    DbBuilder b;
    b.Line({-500, -500, 0}, {500, 300, 0});
    ASSERT_EQ(ImportDWG(doc, [&b](cad::ProgressMeter&) { return std::move(b.db); }, 1000.0, true, host, problem), 1);
    LongRect r;
    doc.GetExtents(r, false);
    // The line starts at (-500, -500), so without the shift to the origin the extents would not
    // begin near 0. One whole drawing unit of slack is allowed.
    EXPECT_LE(std::abs(r.left), kFixedOne);
    EXPECT_LE(std::abs(r.top), kFixedOne);
    // 1000 x 2.8 units across, 800 x 2.8 down.
    const int across = int((r.right >> 16) / std::max(doc.PageWidth(), 1)) + 1;
    EXPECT_EQ(doc.PagesAcross(), across);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.LayersDrawable(), 1);
}

} // namespace
