// Hit tests of the shape base against handles and edges, at two zooms.

#include "document/SolvaneDoc.h"
#include "kernel/KernelPrinters.h"
#include "model/Edge.h"
#include "model/TestShapes.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "render/DocMapper.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The view's mapper at zoom level 0 (a unit a pixel) and 2 (four pixels).
struct Zoomed {
    // The level is set on the document first and the mapper then takes its scale from that
    // document, so a test states a level and clicks in pixels.
    explicit Zoomed(int level)
    {
        doc.SetZoomLevel(level);
        mapper.SetScaleSource(&doc);
    }
    // Declared before the mapper, so it is destroyed after it. The mapper is handed this member's
    // address, which is also why a Zoomed should stay where it was built and not be copied.
    CSolvaneDoc doc;
    CDocMapper mapper;
};

// The click is in pixels while the shape's points are in drawing units. The expected handle is a
// point index, or -1 when no box holds the click.
struct HandleCase {
    const char* name;
    int level;
    POINT click;
    int handle;
};

class FindHandleAt : public ::testing::TestWithParam<HandleCase> {};

// Handles at (10, 10), (40, 10) and, doubled, (40, 10) again.
TEST_P(FindHandleAt, TheBoxRunsFiveLeftAndUpToJustUnderFiveRightAndDown)
{
    const HandleCase& c = GetParam();
    Zoomed zoom(c.level);
    // At level 2 the point (10, 10) lands on pixel (40, 40) and both points at (40, 10) land on
    // pixel (160, 40).
    TestPolyShape shape({P(10, 10), P(40, 10), P(40, 10)});
    // Both lookups have to give the same answer for a row, including which of two coinciding
    // handles wins.
    EXPECT_EQ(shape.FindHandleAt(c.click, zoom.mapper), c.handle);
    EXPECT_EQ(shape.FindHandleAtPoint(c.click, zoom.mapper), c.handle);
}

// The box is half open and measured in pixels, so it keeps its size at any zoom tested here.
// Around pixel 10 it takes 5 to 14 and refuses 15; around pixel 40 at level 2 it takes 35 and
// refuses 45. Where two handles coincide, the higher index is the answer.
const HandleCase kHandleCases[] = {
    {"OnTheHandle", 0, {10, 10}, 0},
    {"FiveLeftIsInside", 0, {5, 10}, 0},
    {"FiveUpIsInside", 0, {10, 5}, 0},
    {"FourRightIsInside", 0, {14, 14}, 0},
    {"FiveRightIsOutside", 0, {15, 10}, -1},
    {"FiveDownIsOutside", 0, {10, 15}, -1},
    {"TheLastOfTwoAtOnePlaceWins", 0, {40, 10}, 2},
    {"FarAway", 0, {100, 100}, -1},
    {"ZoomedOnTheHandle", 2, {40, 40}, 0},
    {"ZoomedFiveLeft", 2, {35, 40}, 0},
    {"ZoomedFiveRight", 2, {45, 40}, -1},
    {"ZoomedUnzoomedPlaceMisses", 2, {10, 10}, -1},
    {"ZoomedOverlapWins", 2, {160, 38}, 2},
};

// The row's name becomes part of the test's name, so names must be unique within the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shape, FindHandleAt, ::testing::ValuesIn(kHandleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Asks the rule directly, without a mapper: an offset from the handle is inside from -5 up to but
// excluding 5, on both axes.
TEST(VQShapeHit, HandleBoxIsThePointInRectangleRule)
{
    const POINT h{0, 0};
    EXPECT_TRUE(CVQShape::IsPointInHandleBox(h, {-5, -5}));
    EXPECT_TRUE(CVQShape::IsPointInHandleBox(h, {4, 4}));
    EXPECT_FALSE(CVQShape::IsPointInHandleBox(h, {5, 0}));
    EXPECT_FALSE(CVQShape::IsPointInHandleBox(h, {0, 5}));
    EXPECT_FALSE(CVQShape::IsPointInHandleBox(h, {-6, 0}));
}

struct EdgeCase {
    const char* name;
    int level;
    POINT click;
    int edge;   // index of the edge found, -1 for none
};

class FindEdgeAt : public ::testing::TestWithParam<EdgeCase> {};

// A closed triangle (0, 0), (40, 0), (40, 30): edges 0 along the top, 1 down
// the right, 2 back along the diagonal.
TEST_P(FindEdgeAt, AnswersTheFirstEdgeUnderThePoint)
{
    const EdgeCase& c = GetParam();
    Zoomed zoom(c.level);
    TestPolyShape shape({P(0, 0), P(40, 0), P(40, 30)}, true);
    // The edge comes back as a new object owned by the caller, so it is compared by value with a
    // freshly created edge and not by address.
    std::unique_ptr<CEdge> edge = shape.FindEdgeAt(c.click, zoom.mapper);
    if (c.edge < 0) {
        EXPECT_EQ(edge, nullptr);
        return;
    }
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsEqual(*shape.CreateEdge(c.edge)));
}

// The corner (40, 0) lies on edges 0 and 1, and the lower index wins. The diagonal passes through
// (20, 15), as 30 / 40 * 20 = 15. The point (30, 10) is ten pixels from each of the three edges,
// too far for a hit, while two pixels from the top still counts. Level 1 doubles, so pixel (80,
// 30) is the point (40, 15).
const EdgeCase kEdgeCases[] = {
    {"OnTheTop", 0, {20, 0}, 0},
    {"NearTheTop", 0, {20, 2}, 0},
    {"OnTheRight", 0, {40, 15}, 1},
    {"TheCornerIsTheFirstEdge", 0, {40, 0}, 0},
    {"OnTheDiagonal", 0, {20, 15}, 2},
    {"Inside", 0, {30, 10}, -1},
    {"ZoomedOnTheRight", 1, {80, 30}, 1},
    {"ZoomedTheUnzoomedPlaceIsInside", 1, {40, 15}, -1},
    {"ZoomedOnTheDiagonal", 1, {40, 30}, 2},
};

INSTANTIATE_TEST_SUITE_P(Shape, FindEdgeAt, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A shape without points answers each query with its empty result, so callers can ask any shape
// without testing its kind first.
TEST(VQShapeHit, TheBaseHasNoOutlineFillOrEdges)
{
    Zoomed zoom(0);
    CVQShape shape;
    EXPECT_FALSE(shape.HitTest({0, 0}, zoom.mapper));
    EXPECT_EQ(shape.FindEdgeAt({0, 0}, zoom.mapper), nullptr);
    EXPECT_EQ(shape.FindHandleAt({0, 0}, zoom.mapper), -1);
}

TEST(VQShapeHit, CollectsTheHandleUnderThePointWithItsShape)
{
    Zoomed zoom(0);
    TestPolyShape a({P(0, 0), P(10, 0)});
    TestPolyShape b({P(10, 0), P(30, 0)});
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    for (CVQShape* shape : {static_cast<CVQShape*>(&a), static_cast<CVQShape*>(&b)})
        shape->CollectHandleHit(handles, shapes, {11, 1}, zoom.mapper);
    // The two vectors run in parallel: entry i of the handles belongs to entry i of the shapes.
    // Point 1 of a and point 0 of b share the place (10, 0), one pixel from the click on both
    // axes.
    EXPECT_EQ(handles, (std::vector<UINT>{1, 0}));
    EXPECT_EQ(shapes, (std::vector<CVQShape*>{&a, &b}));
    // A miss appends nothing and leaves the earlier hits in place.
    a.CollectHandleHit(handles, shapes, {50, 50}, zoom.mapper);
    EXPECT_EQ(handles.size(), 2u);
}

TEST(VQShapeHit, MatchingEdgeAnswersTheShapeAndItsPointIndices)
{
    TestPolyShape shape({P(0, 0), P(40, 0), P(40, 30)}, true);
    // No point has the index -9, so a call that leaves the outputs unwritten shows up in the
    // checks below.
    int a = -9, b = -9;
    EXPECT_EQ(shape.FindMatchingEdge(CEdge(P(40, 0), P(40, 30)), a, b), &shape);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(shape.FindMatchingEdge(CEdge(P(40, 30), P(40, 0)), a, b), nullptr);   // direction matters
    EXPECT_EQ(shape.FindMatchingEdge(CEdge(P(40, 0), P(40, 30), CEdge::kArc), a, b), nullptr);
}

// A shape whose one edge runs from its first point to the middle of its
// first two points, so that only the edge's start is a shape point.
class HalfEdgeShape : public TestPolyShape {
public:
    HalfEdgeShape() : TestPolyShape({P(0, 0), P(40, 0)}) {}
    // The inherited count would not fit, since the one edge made here does not join the two
    // points.
    int GetNumEdges() const override { return 1; }
    std::unique_ptr<CEdge> CreateEdge(int) const override { return std::make_unique<CEdge>(P(0, 0), P(20, 0)); }
};

TEST(VQShapeHit, AMatchingEdgeWhoseEndIsNoShapePointNamesNoShape)
{
    // The circle's and the ellipse's edge starts and ends on the right of
    // the centre: a shape point of the circle only when its radius point
    // lies there, never one of the ellipse (whose points are its corners).
    struct Case {
        const char* name;
        std::unique_ptr<CVQShape> shape;
        bool found;
        int a, b;
    };
    // Point 0 is the centre and point 1 lies on the circle. The extents are refreshed last because
    // they depend on both.
    auto circle = [](LongPoint onCircle) {
        auto c = std::make_unique<CVQCircle>(1);
        c->SetShapePoint(0, P(50, 50));
        c->SetShapePoint(1, onCircle);
        c->UpdateExtents();
        return c;
    };
    auto ellipse = [] {
        auto e = std::make_unique<CVQEllipse>(1);
        // The edge starts at (70, 35), halfway down the right side, and no corner lies there.
        const LongRect box{F(10), F(20), F(70), F(50)};
        for (int i = 0; i < 4; ++i)
            e->SetShapePoint(i, box.GetCorner(i));
        e->UpdateExtents();
        return e;
    };
    // With centre (50, 50) and radius 20 the circle's edge starts and ends at (70, 50). That is
    // point 1 in the first row, hence 1 for both indices; in the second row point 1 is (50, 30)
    // and nothing matches.
    Case cases[] = {
        {"circle, radius point on the right", circle(P(70, 50)), true, 1, 1},
        {"circle, radius point above", circle(P(50, 30)), false, -9, -9},
        {"ellipse", ellipse(), false, -9, -9},
        {"only the start a shape point", std::make_unique<HalfEdgeShape>(), false, -9, -9},
    };
    for (Case& c : cases) {
        // The shape supplies the edge itself, so the edge comparison succeeds and a refusal can
        // come only from looking up its end points.
        std::unique_ptr<CEdge> own = c.shape->CreateEdge(0);
        ASSERT_NE(own, nullptr) << c.name;
        int a = -9, b = -9;
        CVQShape* owner = c.shape->FindMatchingEdge(*own, a, b);
        EXPECT_EQ(owner, c.found ? c.shape.get() : nullptr) << c.name;
        // The indices are compared on a hit alone; the -9 in the other rows is just a filler.
        if (c.found) {
            EXPECT_EQ(a, c.a) << c.name;
            EXPECT_EQ(b, c.b) << c.name;
        }
    }
}

} // namespace
