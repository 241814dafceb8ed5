// The concentric copies of a clicked circle or circular arc through the
// tracking loop of a real view: every kind keeps its points' directions on
// the new radius, the radius is rounded to the grid, the copy takes the
// picked object's pen and no fill, and the refusals.

#include "ShapeToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "undo/UndoHistory.h"

#include <QImage>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

class ConcentricCopyTool : public ShapeToolFixture {
public:
    // A pen unlike the document's.
    static PenModel PickedPen()
    {
        PenModel pen;
        pen.m_widthCode = 4;
        pen.m_value = RGB(0, 0, 230);
        return pen;
    }
    // The point at a screen angle (degrees, counterclockwise) and distance
    // from (300, 300).
    static LongPoint AtAngle(double degrees, double r)
    {
        const double a = degrees * std::numbers::pi / 180.0;
        return P(300 + r * std::cos(a), 300 - r * std::sin(a));
    }
    // A circle about (300, 300) of radius 50, with a fill and the picked pen.
    CVQCircle* AddCircle(std::int32_t kind)
    {
        auto* circle = new CVQCircle(kind);
        if (kind == CVQCircle::kDiameter) {
            circle->SetShapePoint(0, AtAngle(200, 50));
            circle->SetShapePoint(1, AtAngle(20, 50));
        } else if (kind == CVQCircle::kCentreRadius) {
            circle->SetShapePoint(0, P(300, 300));
            circle->SetShapePoint(1, AtAngle(20, 50));
        } else {
            circle->SetShapePoint(0, AtAngle(30, 50));
            circle->SetShapePoint(1, AtAngle(100, 50));
            circle->SetShapePoint(2, AtAngle(250, 50));
        }
        circle->SetPenModel(PickedPen());
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = RGB(250, 250, 0);
        circle->SetFillModel(fill);
        circle->UpdateExtents();
        m_doc.AddShape(circle);
        return circle;
    }
    CVQArcShape* AddArc(std::int32_t kind, std::int32_t direction)
    {
        auto* arc = new CVQArcShape(kind);
        arc->m_direction = direction;
        if (kind == CVQArcShape::kRadial) {
            arc->SetShapePoint(0, P(300, 300));
            arc->SetShapePoint(1, AtAngle(20, 50));
            arc->SetShapePoint(2, AtAngle(120, 80));
        } else if (kind == CVQArcShape::kThreePoint) {
            arc->SetShapePoint(0, AtAngle(20, 50));
            arc->SetShapePoint(1, AtAngle(70, 50));
            arc->SetShapePoint(2, AtAngle(120, 50));
        } else {
            arc->SetShapePoint(0, P(300, 300));
            arc->SetShapePoint(1, P(350, 300));
            arc->SetShapePoint(2, P(300, 270));
            arc->SetShapePoint(3, P(350, 330));
        }
        arc->SetPenModel(PickedPen());
        arc->UpdateExtents();
        m_doc.AddShape(arc);
        return arc;
    }
    // Runs the tool on the object from a press at (x, y): the pick's
    // release, then a move to and a press at (tx, ty).
    bool Copy(UINT tool, CVQShape* picked, double x, double y, double tx, double ty, UINT keys = 0)
    {
        ReleaseAt(x, y);
        MoveTo(tx, ty, keys);
        PressAt(tx, ty);
        ToolTarget target;
        target.shape = picked;
        target.point = P(x, y);
        const bool result = Run(tool, x, y, target);
        EXPECT_TRUE(m_script.AtEnd());
        return result;
    }
    // The object made frontmost, selected alone, as one undo step, with
    // the picked pen and no fill.
    void ExpectCopy(CVQShape* copy, const CVQShape* picked)
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, picked);
        EXPECT_EQ(Layer().m_shapes.GetSize(), 2);
        EXPECT_EQ(copy->GetPenModel(), PickedPen());
        EXPECT_EQ(copy->GetFillModel(), FillModel());
        ExpectCreated(copy);
        ExpectAidsBalanced();
        EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
    }
};

TEST_F(ConcentricCopyTool, EveryKindOfCircleIsCopiedWithItsPointsDirections)
{
    struct Case {
        std::int32_t kind;
        double tx, ty;                   // the pointer: the new radius
        std::vector<LongPoint> points;   // the copy's
    };
    const Case cases[] = {
        // Centre and the pointer.
        {CVQCircle::kCentreRadius, 400, 300, {P(300, 300), P(400, 300)}},
        // The diameter through the pointer.
        {CVQCircle::kDiameter, 300, 380, {P(300, 220), P(300, 380)}},
        // The three points at their old angles on the new radius.
        {CVQCircle::kThreePoint, 300, 200, {AtAngle(30, 100), AtAngle(100, 100), AtAngle(250, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Restart();
        CVQCircle* picked = AddCircle(c.kind);
        const LongPoint onCircle = AtAngle(20, 50);
        EXPECT_TRUE(Copy(kToolConcentricCircle, picked, onCircle.x / 65536.0, onCircle.y / 65536.0, c.tx, c.ty));
        auto* copy = Front<CVQCircle>();
        ExpectCopy(copy, picked);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_kind, c.kind);
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_TRUE(Near(copy->m_points[i], c.points[i], 64)) << i;
        EXPECT_TRUE(Near(copy->GetRadialCenter(), P(300, 300), 64));
        // The picked circle is untouched.
        EXPECT_EQ(picked->GetFillModel().m_kind, kPaintColor);
        EXPECT_NEAR(picked->GetRadius() / 65536.0, 50, 0.01);
    }
}

TEST_F(ConcentricCopyTool, CircularArcsAreCopiedWithTheirKindAndDirection)
{
    struct Case {
        std::int32_t kind;
        std::int32_t direction;
        std::vector<LongPoint> points;
    };
    // The pointer 100 from the centre.
    const Case cases[] = {
        {CVQArcShape::kRadial, 1, {P(300, 300), AtAngle(20, 100), AtAngle(120, 100)}},
        {CVQArcShape::kRadial, 2, {P(300, 300), AtAngle(20, 100), AtAngle(120, 100)}},
        {CVQArcShape::kThreePoint, 1, {AtAngle(20, 100), AtAngle(70, 100), AtAngle(120, 100)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        Restart();
        CVQArcShape* picked = AddArc(c.kind, c.direction);
        const LongPoint onArc = AtAngle(40, 50);
        EXPECT_TRUE(Copy(kToolConcentricArc, picked, onArc.x / 65536.0, onArc.y / 65536.0, 400, 300));
        auto* copy = Front<CVQArcShape>();
        ExpectCopy(copy, picked);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_kind, c.kind);
        EXPECT_EQ(copy->m_direction, c.direction);
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_TRUE(Near(copy->m_points[i], c.points[i], 64)) << i;
    }
}

TEST_F(ConcentricCopyTool, TheRadiusIsRoundedToTheGridEvenWithCtrlHeld)
{
    // The pointer 94 points from the centre with Ctrl held, so that the
    // pointer itself is not on the grid: 90 on the quarter-inch grid.
    for (UINT tool : {41031u, 41035u}) {
        SCOPED_TRACE(tool);
        Restart();
        UseQuarterInchGrid();
        CVQShape* picked = tool == kToolConcentricCircle ? static_cast<CVQShape*>(AddCircle(CVQCircle::kCentreRadius))
                                         : AddArc(CVQArcShape::kRadial, 1);
        std::vector<QString> readOut;
        m_view->m_onWait = [&] { readOut.push_back(m_view->GetSizeLine(0)); };
        KeyState().SetDown(VK_CONTROL, true);
        const LongPoint onIt = AtAngle(20, 50);
        EXPECT_TRUE(Copy(tool, picked, onIt.x / 65536.0, onIt.y / 65536.0, 394, 300, MK_CONTROL));
        CVQShape* copy = Layer().m_shapes[0];
        ASSERT_NE(copy, picked);
        const LongPoint point1 = copy->GetShapePoint(1);
        if (tool == kToolConcentricCircle)
            EXPECT_TRUE(Near(point1, P(390, 300), 64));
        else
            EXPECT_TRUE(Near(point1, AtAngle(20, 90), 64));
        ASSERT_FALSE(readOut.empty());
        EXPECT_TRUE(readOut.back().startsWith(QStringLiteral("R = 1.25"))) << readOut.back().toStdString();
    }
}

TEST_F(ConcentricCopyTool, HintAndSnappingWhileItRunsAndWhatEndsItWithoutACopy)
{
    struct Case {
        const char* name;
        UINT tool;
        void (*script)(ConcentricCopyTool&);
    };
    const Case cases[] = {
        {"Escape", kToolConcentricCircle, [](ConcentricCopyTool& t) { t.MoveTo(400, 300); t.Key(VK_ESCAPE, true); }},
        {"right press", kToolConcentricArc, [](ConcentricCopyTool& t) { t.MoveTo(400, 300); t.PressAt(400, 300, MK_RBUTTON); }},
        {"circle of no radius", kToolConcentricCircle, [](ConcentricCopyTool& t) { t.MoveTo(300, 300); t.PressAt(300, 300); }},
        {"arc of no radius", kToolConcentricArc, [](ConcentricCopyTool& t) { t.MoveTo(300, 300); t.PressAt(300, 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        m_doc.SetModifiedFlag(false);
        CVQShape* picked = c.tool == kToolConcentricCircle ? static_cast<CVQShape*>(AddCircle(CVQCircle::kCentreRadius))
                                           : AddArc(CVQArcShape::kRadial, 1);
        m_doc.SetModifiedFlag(false);
        m_view->UpdateWindow();
        m_view->KeepPictures();
        std::vector<UINT> hints;
        std::vector<int> snapModes;
        m_view->m_onWait = [&, base = m_view->m_onWait] {
            base();
            hints.push_back(m_view->GetCursorReadout().hintId);
            snapModes.push_back(m_view->Services().GetPointSnapMode());
        };
        const QImage painted = m_view->BackBuffer().copy();
        // The pick's release and keys other than Escape change nothing.
        ReleaseAt(350, 300);
        Key(VK_SHIFT, true);
        Key(VK_SHIFT, false);
        c.script(*this);
        ToolTarget target;
        target.shape = picked;
        EXPECT_FALSE(Run(c.tool, 350, 300, target));
        EXPECT_TRUE(m_script.AtEnd());
        ExpectNothingMade(1);
        EXPECT_FALSE(m_doc.IsModified());
        ExpectAidsBalanced();
        ASSERT_GE(hints.size(), 5u);
        EXPECT_EQ(hints[0], 688u);
        EXPECT_EQ(snapModes[0], 2);
        EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
        // A band from the start, the same until the pointer moves, then
        // another; all of it taken away.
        EXPECT_NE(DrawingPart(m_view->m_pictures[0]), DrawingPart(painted));
        EXPECT_EQ(m_view->m_pictures[3], m_view->m_pictures[0]);
        EXPECT_NE(m_view->m_pictures[4], m_view->m_pictures[0]);
        EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));
    }
}

TEST_F(ConcentricCopyTool, OnlyCirclesAndCircularArcsAreCopied)
{
    auto* ellipse = new CVQEllipse(1);
    ellipse->SetShapePoint(0, P(250, 250));
    ellipse->SetShapePoint(1, P(350, 250));
    ellipse->SetShapePoint(2, P(350, 330));
    ellipse->SetShapePoint(3, P(250, 330));
    ellipse->UpdateExtents();
    m_doc.AddShape(ellipse);
    CVQArcShape* elliptic = AddArc(CVQArcShape::kElliptic, 1);
    struct Case {
        UINT tool;
        CVQShape* shape;
    };
    const Case cases[] = {{kToolConcentricCircle, ellipse}, {kToolConcentricCircle, nullptr}, {kToolConcentricArc, elliptic}, {kToolConcentricArc, ellipse}, {kToolConcentricArc, nullptr}};
    for (const Case& c : cases) {
        ToolTarget target;
        target.shape = c.shape;
        EXPECT_FALSE(Run(c.tool, 350, 300, target));
        EXPECT_EQ(m_view->m_captures, 0);
        EXPECT_EQ(Layer().m_shapes.GetSize(), 2);
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    }
}

}  // namespace
