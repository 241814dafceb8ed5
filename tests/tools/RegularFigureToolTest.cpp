// The regular polygon and star tools through the tracking loop of a real
// view: where each placement mode puts the figure, the star's thickness,
// and the group that wraps the one closed polygon made.

#include "ShapeToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQGroupShape.h"
#include "model/VQPolygonShape.h"

#include <cmath>
#include <vector>

namespace {

class RegularFigureTool : public ShapeToolFixture {
public:
    // Drags from A to Q with the tool and returns the polygon made, checking
    // the creation protocol and the wrapping group.
    CVQPolygonShape* Make(UINT tool, double ax, double ay, double qx, double qy, int sides = 6, int points = 5,
                          int thickness = 50)
    {
        Restart();
        MoveTo(qx, qy);
        ReleaseAt(qx, qy);
        ToolTarget target;
        target.polygonSides = sides;
        target.starPoints = points;
        target.starThickness = thickness;
        EXPECT_TRUE(Run(tool, ax, ay, target));
        auto* group = Only<CVQGroupShape>();
        ExpectCreated(group);
        if (!group || group->GetMembers().size() != 1)
            return nullptr;
        auto* polygon = dynamic_cast<CVQPolygonShape*>(group->GetMembers()[0]);
        EXPECT_NE(polygon, nullptr);
        if (polygon) {
            EXPECT_TRUE(polygon->IsClosed());
            EXPECT_EQ(polygon->GetKind(), CVQPolygonShape::kPolygon);
            EXPECT_EQ(polygon->GetPenModel().m_value, m_doc.DefaultPen().m_value);
            EXPECT_EQ(polygon->GetFillModel().m_kind, kPaintColor);
            EXPECT_EQ(polygon->GetFillModel().m_value, m_doc.DefaultFill().m_value);
        }
        return polygon;
    }
    static double X(const LongPoint& p) { return p.x / 65536.0; }
    static double Y(const LongPoint& p) { return p.y / 65536.0; }
    static double DistanceTo(const LongPoint& p, double x, double y) { return std::hypot(X(p) - x, Y(p) - y); }
};

constexpr double kTolerance = 0.01;

TEST_F(RegularFigureTool, ATriangleFromTheMiddleOfItsBaseToItsApex)
{
    CVQPolygonShape* t = Make(kToolRegularPolygonFirst, 200, 200, 200, 100, 3);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetNumShapePoints(), 3);
    // The apex at the release; the base through the press, 100 / cos 30
    // long.
    EXPECT_NEAR(X(t->GetShapePoint(0)), 200, kTolerance);
    EXPECT_NEAR(Y(t->GetShapePoint(0)), 100, kTolerance);
    const double half = 100.0 / std::sqrt(3.0);
    for (int i : {1, 2}) {
        EXPECT_NEAR(Y(t->GetShapePoint(i)), 200, kTolerance) << i;
        EXPECT_NEAR(std::abs(X(t->GetShapePoint(i)) - 200), half, kTolerance) << i;
    }
}

TEST_F(RegularFigureTool, EachModePlacesTheSquareItNames)
{
    struct Case {
        UINT tool;
        double qx, qy;
        std::vector<std::pair<double, double>> corners;   // in any order
    };
    const Case cases[] = {
        // Mode 0: the press the middle of a side, the release the middle of
        // the opposite one.
        {kToolRegularPolygonFirst, 200, 100, {{150, 200}, {250, 200}, {150, 100}, {250, 100}}},
        // Mode 1: the press the centre, the release the middle of a side.
        {kToolRegularPolygonFirst + 1, 250, 200, {{250, 150}, {250, 250}, {150, 150}, {150, 250}}},
        // Mode 2: the press a corner, the release the opposite corner.
        {kToolRegularPolygonFirst + 2, 300, 300, {{200, 200}, {300, 300}, {200, 300}, {300, 200}}},
        // Mode 3: the press the centre, the release a corner.
        {kToolRegularPolygonLast, 250, 200, {{250, 200}, {200, 150}, {150, 200}, {200, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        CVQPolygonShape* square = Make(c.tool, 200, 200, c.qx, c.qy, 4);
        ASSERT_NE(square, nullptr);
        ASSERT_EQ(square->GetNumShapePoints(), 4);
        for (const auto& [x, y] : c.corners) {
            bool found = false;
            for (int i = 0; i < 4; ++i)
                found = found || DistanceTo(square->GetShapePoint(i), x, y) < kTolerance;
            EXPECT_TRUE(found) << x << ", " << y;
        }
    }
}

TEST_F(RegularFigureTool, AStarsThicknessSetsItsInnerPoints)
{
    // Mode 1 about the centre (200, 200); five points, so the outer point
    // lies opposite the release.
    const double R = 100;
    const double c = std::cos(M_PI / 5);
    struct Case {
        int thickness;
        double inner;   // the inner points' distance from the centre
    };
    for (const Case& k : {Case{100, R * c}, Case{50, R * c / 2}}) {
        SCOPED_TRACE(k.thickness);
        CVQPolygonShape* star = Make(kToolStarSecond, 200, 200, 200, 300, 6, 5, k.thickness);
        ASSERT_NE(star, nullptr);
        ASSERT_EQ(star->GetNumShapePoints(), 10);
        EXPECT_NEAR(X(star->GetShapePoint(0)), 200, kTolerance);
        EXPECT_NEAR(Y(star->GetShapePoint(0)), 100, kTolerance);
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(DistanceTo(star->GetShapePoint(i), 200, 200), i % 2 ? k.inner : R, 0.02) << i;
        if (k.thickness == 100) {
            // On the pentagon's sides: the middles of their outer neighbours.
            for (int i = 1; i < 10; i += 2) {
                const LongPoint a = star->GetShapePoint(i - 1);
                const LongPoint b = star->GetShapePoint((i + 1) % 10);
                EXPECT_NEAR(X(star->GetShapePoint(i)), (X(a) + X(b)) / 2, 0.02) << i;
                EXPECT_NEAR(Y(star->GetShapePoint(i)), (Y(a) + Y(b)) / 2, 0.02) << i;
            }
        }
    }
    // Mode 0 with an even count: across the star from the press to the
    // release, the release an outer point.
    CVQPolygonShape* star = Make(kToolStar, 100, 200, 300, 200, 6, 6, 50);
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->GetNumShapePoints(), 12);
    EXPECT_NEAR(X(star->GetShapePoint(0)), 300, kTolerance);
    for (int i = 0; i < 12; i += 2)
        EXPECT_NEAR(DistanceTo(star->GetShapePoint(i), 200, 200), 100, 0.02) << i;
}

TEST_F(RegularFigureTool, AClickWithoutADragMakesNothing)
{
    for (UINT tool : {kToolRegularPolygonFirst, kToolStar}) {
        SCOPED_TRACE(tool);
        Restart();
        ReleaseAt(200, 200);
        EXPECT_FALSE(Run(tool, 200, 200));
        ExpectNothingMade();
    }
}

}  // namespace
