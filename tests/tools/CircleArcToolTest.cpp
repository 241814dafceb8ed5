// The circle and arc tools through the tracking loop of a real view: each
// way of giving a circle or an arc, Shift's 45-degree steps, points that
// make no circle, the arc's direction following the pointer across its
// start ray, its radius rounded to the grid unless Ctrl is held, the
// read-out and the rubber bands.

#include "ShapeToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "undo/UndoHistory.h"

#include <QImage>

#include <array>
#include <functional>
#include <vector>

namespace {

class CircleArcTool : public ShapeToolFixture {
public:
    // A press-drag-release from the pressed point to (x1, y1), then a move
    // to and a press at (x2, y2).
    void TwoStep(double x1, double y1, double x2, double y2)
    {
        MoveTo(x1, y1);
        ReleaseAt(x1, y1);
        MoveTo(x2, y2);
        PressAt(x2, y2);
    }
    // Keeps the read-out each time the loop waits.
    void KeepReadOut()
    {
        m_readOut.clear();
        m_view->m_onWait = [this] {
            std::array<QString, 4> lines;
            for (int i = 0; i < 4; ++i)
                lines[size_t(i)] = m_view->GetSizeLine(i);
            m_readOut.push_back(lines);
        };
    }
    static bool Starts(const QString& line, const char* text) { return line.startsWith(QString::fromUtf8(text)); }

    std::vector<std::array<QString, 4>> m_readOut;
};

TEST_F(CircleArcTool, EachCircleToolMakesOneSelectedCircleAsOneUndoStep)
{
    struct Case {
        UINT tool;
        std::int32_t kind;
        std::array<LongPoint, 3> points;
        LongPoint centre;
        double radius;
    };
    const Case cases[] = {
        {kToolDiameterCircle, CVQCircle::kDiameter, {P(100, 200), P(300, 200), {}}, P(200, 200), 100},
        {kToolCentreCircle, CVQCircle::kCentreRadius, {P(100, 200), P(300, 200), {}}, P(100, 200), 200},
        {kToolThreePointCircle, CVQCircle::kThreePoint, {P(100, 200), P(200, 100), P(300, 200)}, P(200, 200), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Restart();
        EXPECT_TRUE(IsSketcherTool(c.tool));
        if (c.tool == kToolThreePointCircle) {
            TwoStep(200, 100, 300, 200);
        } else {
            MoveTo(250, 250);
            MoveTo(300, 200);
            ReleaseAt(300, 200);
        }
        EXPECT_TRUE(Run(c.tool, 100, 200));
        auto* circle = Only<CVQCircle>();
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->m_kind, c.kind);
        EXPECT_EQ(circle->m_points[0], c.points[0]);
        EXPECT_EQ(circle->m_points[1], c.points[1]);
        if (c.kind == CVQCircle::kThreePoint) {
            EXPECT_EQ(circle->m_points[2], c.points[2]);
        }
        EXPECT_TRUE(Near(circle->GetRadialCenter(), c.centre));
        EXPECT_NEAR(circle->GetRadius() / 65536.0, c.radius, 0.001);
        EXPECT_EQ(circle->GetPenModel(), m_doc.DefaultPen());
        EXPECT_EQ(circle->GetFillModel(), m_doc.DefaultFill());
        ExpectCreated(circle);
        ExpectAidsBalanced();
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(Layer().m_shapes.GetSize(), 0);
    }
}

TEST_F(CircleArcTool, EachArcToolMakesOneSelectedArcWithoutFillAsOneUndoStep)
{
    struct Case {
        UINT tool;
        double x1, y1, x2, y2;   // pressed at (200, 200)
        std::int32_t kind;
        std::int32_t direction;
        std::array<LongPoint, 4> points;
    };
    const Case cases[] = {
        // Centre, start one inch right, end straight up: the end is put on
        // the circle.
        {kToolCentreArc, 272, 200, 200, 150, CVQArcShape::kRadial, 1, {P(200, 200), P(272, 200), P(200, 128), {}}},
        // Start, a point above, end: over the top, clockwise.
        {kToolThreePointArc, 300, 100, 400, 200, CVQArcShape::kThreePoint, 2, {P(200, 200), P(300, 100), P(400, 200), {}}},
        // Centre, the corner of a 72 x 36 ellipse, the end up: the ends are
        // put on the ellipse, the corner kept.
        {kToolEllipticArc, 272, 236, 200, 100, CVQArcShape::kElliptic, 1,
         {P(200, 200), EllipsePointToward(P(200, 200), Pt(72), Pt(36), P(272, 236)), P(200, 164), P(272, 236)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Restart();
        EXPECT_TRUE(IsSketcherTool(c.tool));
        TwoStep(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(Run(c.tool, 200, 200));
        auto* arc = Only<CVQArcShape>();
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->m_kind, c.kind);
        EXPECT_EQ(arc->m_direction, c.direction);
        for (int i = 0; i < arc->GetNumShapePoints(); ++i)
            EXPECT_TRUE(Near(arc->m_points[size_t(i)], c.points[size_t(i)])) << i;
        EXPECT_EQ(arc->GetPenModel(), m_doc.DefaultPen());
        // The document's fill is never taken.
        EXPECT_EQ(arc->GetFillModel(), FillModel());
        ExpectCreated(arc);
        ExpectAidsBalanced();
    }
}

TEST_F(CircleArcTool, ShiftKeepsTheCirclesPointAtStepsOf45Degrees)
{
    struct Case {
        UINT tool;
        double x, y;        // pressed at (100, 100)
        LongPoint second;   // what is made
    };
    const Case cases[] = {
        {kToolCentreCircle, 200, 110, P(200, 100)},
        {kToolCentreCircle, 110, 20, P(100, 20)},
        {kToolDiameterCircle, 190, 205, P(205, 205)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Restart();
        MoveTo(c.x, c.y, MK_SHIFT);
        ReleaseAt(c.x, c.y);
        EXPECT_TRUE(Run(c.tool, 100, 100));
        ASSERT_NE(Only<CVQCircle>(), nullptr);
        EXPECT_EQ(Only<CVQCircle>()->m_points[1], c.second);
    }
    // Three points: the third is stepped from the second.
    Restart();
    MoveTo(200, 100);
    ReleaseAt(200, 100);
    MoveTo(290, 12, MK_SHIFT);
    PressAt(290, 12);
    EXPECT_TRUE(Run(kToolThreePointCircle, 100, 100));
    ASSERT_NE(Only<CVQCircle>(), nullptr);
    EXPECT_EQ(Only<CVQCircle>()->m_points[2], P(290, 10));
}

TEST_F(CircleArcTool, PointsOnOneLineMakeNothingAndKeepTheTool)
{
    for (UINT tool : {41028u, 41033u}) {
        SCOPED_TRACE(tool);
        Restart();
        // The second point behind the first as seen from the third.
        TwoStep(100, 100, 300, 200);
        // True: the tool stays current, though nothing was made.
        EXPECT_TRUE(Run(tool, 200, 150));
        ExpectNothingMade();
        EXPECT_FALSE(m_doc.IsModified());
        ExpectAidsBalanced();
    }
    // An arc whose end lies in the direction of its second point from its
    // start ends in nothing, and the tool is given up.
    Restart();
    TwoStep(300, 200, 200, 150);
    EXPECT_FALSE(Run(kToolThreePointArc, 100, 100));
    ExpectNothingMade();
    // The circle through the same points is refused as any other line.
    Restart();
    TwoStep(300, 200, 200, 150);
    EXPECT_TRUE(Run(kToolThreePointCircle, 100, 100));
    ExpectNothingMade();
}

TEST_F(CircleArcTool, AFirstDragBackOntoItsStartMakesNothing)
{
    // The circles find their points coincident when they complete; the
    // arcs give up at once on the release.
    for (UINT tool : {41026u, 41027u, 41028u, 41032u, 41033u, 41034u}) {
        SCOPED_TRACE(tool);
        Restart();
        MoveTo(200, 200);
        MoveTo(100, 100);
        ReleaseAt(100, 100);
        if (tool == kToolThreePointCircle) {
            MoveTo(300, 300);
            PressAt(300, 300);
        }
        EXPECT_FALSE(Run(tool, 100, 100));
        EXPECT_TRUE(m_script.AtEnd());
        ExpectNothingMade();
        ExpectAidsBalanced();
    }
}

TEST_F(CircleArcTool, TheCirclesReadOutShowsDiameterOrRadius)
{
    struct Case {
        UINT tool;
        const char* line0;
    };
    const Case cases[] = {{kToolDiameterCircle, "D = 1.00"}, {kToolCentreCircle, "R = 1.00"}, {kToolThreePointCircle, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Restart();
        KeepReadOut();
        MoveTo(172, 100);
        Key(VK_ESCAPE, true);
        EXPECT_FALSE(Run(c.tool, 100, 100));
        ASSERT_EQ(m_readOut.size(), 2u);
        if (*c.line0)
            EXPECT_TRUE(Starts(m_readOut[1][0], c.line0)) << m_readOut[1][0].toStdString();
        else
            EXPECT_TRUE(m_readOut[1][0].isEmpty());
        EXPECT_TRUE(m_readOut[1][1].isEmpty());
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(m_view->GetSizeLine(i).isEmpty());
    }
}

TEST_F(CircleArcTool, TheArcsDirectionFollowsThePointerAcrossTheStartRay)
{
    struct Case {
        const char* name;
        std::vector<std::array<double, 2>> moves;   // after the first release
        std::int32_t direction;
        const char* angle;   // the read-out at the last move
        const char* sweep;
    };
    // Centre (200, 200), start (272, 200): the start ray points right.
    const Case cases[] = {
        {"up", {{200, 150}}, 1, "A° = 90.0", "dA° = 90.0"},
        // Just below the ray: clockwise, the short way.
        {"below", {{260, 230}}, 2, "A° = 333.4", "dA° = 26.6"},
        // On round to the left below: still clockwise.
        {"below then left", {{260, 230}, {100, 200}}, 2, "A° = 180.0", "dA° = 180.0"},
        // Back across the ray: counterclockwise again.
        {"below then above", {{260, 230}, {260, 170}}, 1, "A° = 26.6", "dA° = 26.6"},
        // From beyond the quarter above straight to just below the ray: a
        // jump, not a crossing.
        {"up and left, then below", {{190, 150}, {260, 230}}, 1, "A° = 333.4", "dA° = 333.4"},
        // Round the long way from above to below: no crossing of the ray.
        {"above, left, below", {{260, 170}, {100, 200}, {260, 230}}, 1, "A° = 333.4", "dA° = 333.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        KeepReadOut();
        MoveTo(272, 200);
        ReleaseAt(272, 200);
        for (const auto& m : c.moves)
            MoveTo(m[0], m[1]);
        const auto& last = c.moves.back();
        PressAt(last[0], last[1]);
        EXPECT_TRUE(Run(kToolCentreArc, 200, 200));
        auto* arc = Only<CVQArcShape>();
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->m_direction, c.direction);
        const auto& lines = m_readOut.back();
        EXPECT_TRUE(Starts(lines[0], c.angle)) << lines[0].toStdString();
        EXPECT_TRUE(Starts(lines[1], c.sweep)) << lines[1].toStdString();
    }
}

TEST_F(CircleArcTool, TheThreePointArcRunsThroughItsMiddlePoint)
{
    struct Case {
        double mx, my;
        std::int32_t direction;
    };
    const Case cases[] = {{200, 100, CVQArcShape::kClockwise}, {200, 300, CVQArcShape::kCounterClockwise}};
    for (const Case& c : cases) {
        Restart();
        TwoStep(c.mx, c.my, 300, 200);
        EXPECT_TRUE(Run(kToolThreePointArc, 100, 200));
        auto* arc = Only<CVQArcShape>();
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->m_direction, c.direction);
        EXPECT_EQ(arc->m_direction,
                  CVQArcShape::ThreePointDirection(arc->m_points[0], arc->m_points[1], arc->m_points[2]));
    }
}

TEST_F(CircleArcTool, TheArcsRadiusIsRoundedToTheGridUnlessCtrlWasHeldAtTheLastMove)
{
    // From (108, 108) to (144, 126): 40.25 points, 36 on the quarter-inch
    // grid.
    const double free = std::hypot(36.0, 18.0);
    struct Case {
        const char* name;
        bool ctrlAtLastMove;
        bool ctrlLetGo;
        double radius;
        const char* readOut;
    };
    const Case cases[] = {
        {"grid", false, false, 36, "R = 0.50"},
        {"Ctrl held", true, false, free, "R = 0.56"},
        {"Ctrl let go before the release", true, true, 36, "R = 0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        UseQuarterInchGrid();
        KeepReadOut();
        MoveTo(144, 126, c.ctrlAtLastMove ? MK_CONTROL : 0);
        if (c.ctrlLetGo)
            Key(VK_CONTROL, false);
        ReleaseAt(144, 126);
        MoveTo(108, 54);
        PressAt(108, 54);
        EXPECT_TRUE(Run(kToolCentreArc, 108, 108));
        auto* arc = Only<CVQArcShape>();
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->m_points[0], P(108, 108));
        EXPECT_NEAR(Distance(arc->m_points[1], arc->m_points[0]), c.radius, 0.001);
        // The start keeps its direction, the end goes on the circle.
        EXPECT_NEAR(Distance(arc->m_points[1], P(108 + 36.0 * c.radius / free, 108 + 18.0 * c.radius / free)), 0,
                    0.001);
        EXPECT_TRUE(Near(arc->m_points[2], P(108, 108 - c.radius), 64));
        const auto& lines = m_readOut[c.ctrlLetGo ? 2 : 1];
        EXPECT_TRUE(Starts(lines[0], c.readOut)) << lines[0].toStdString();
    }
}

TEST_F(CircleArcTool, ShiftFreezesTheEllipseWhileTheStartFollowsThePointer)
{
    MoveTo(272, 236);
    MoveTo(300, 300, MK_SHIFT);
    ReleaseAt(300, 300);
    MoveTo(200, 100);
    PressAt(200, 100);
    EXPECT_TRUE(Run(kToolEllipticArc, 200, 200));
    auto* arc = Only<CVQArcShape>();
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_points[3], P(272, 236));
    EXPECT_EQ(arc->m_points[1], EllipsePointToward(P(200, 200), Pt(72), Pt(36), P(300, 300)));
    EXPECT_EQ(arc->m_points[2], P(200, 164));
}

TEST_F(CircleArcTool, BandsAreTakenAwayExactly)
{
    for (UINT tool : {41026u, 41027u, 41028u, 41032u, 41033u, 41034u}) {
        SCOPED_TRACE(tool);
        Restart();
        m_view->KeepPictures();
        const QImage painted = m_view->BackBuffer().copy();
        const bool multiClick = tool == kToolThreePointCircle || tool >= kToolCentreArc;
        MoveTo(260, 180);
        if (multiClick)
            ReleaseAt(260, 180);
        MoveTo(150, 320);
        MoveTo(120, 300);
        Key(VK_ESCAPE, true);
        EXPECT_FALSE(Run(tool, 200, 200));
        EXPECT_TRUE(m_script.AtEnd());
        const std::vector<QImage>& pictures = m_view->m_pictures;
        ASSERT_EQ(pictures.size(), multiClick ? 5u : 4u);
        // Something is drawn after every move, and each band replaces the
        // one before.
        EXPECT_NE(DrawingPart(pictures[1]), DrawingPart(painted));
        EXPECT_NE(DrawingPart(pictures.back()), DrawingPart(painted));
        EXPECT_NE(pictures[pictures.size() - 2], pictures.back());
        // Arcs about a centre: right after the release the end lies on the
        // start, and nothing is drawn.
        if (tool == kToolCentreArc || tool == kToolEllipticArc) {
            EXPECT_EQ(DrawingPart(pictures[2]), DrawingPart(painted));
        }
        EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));
        m_view->UpdateWindow();
        EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));
        ExpectNothingMade();
        ExpectAidsBalanced();
    }
    // Completed: the picture is the drawing with the new object, as painted
    // again from nothing.
    for (UINT tool : {41027u, 41033u}) {
        SCOPED_TRACE(tool);
        Restart();
        m_doc.SetDefaultFill(FillModel());
        MoveTo(260, 180);
        if (tool == kToolThreePointArc)
            TwoStep(260, 180, 150, 320);
        else
            ReleaseAt(260, 180);
        EXPECT_TRUE(Run(tool, 200, 200));
        ASSERT_EQ(Layer().m_shapes.GetSize(), 1);
        m_view->UpdateWindow();
        const QImage shown = m_view->BackBuffer().copy();
        m_view->Invalidate();
        m_view->UpdateWindow();
        EXPECT_EQ(m_view->BackBuffer(), shown);
    }
}

}  // namespace
