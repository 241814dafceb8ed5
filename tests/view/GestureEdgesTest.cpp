// The modified mark and Undo at the edges of the arrow tool's gestures: a
// nudge or drop of a selection that cannot be recorded as a move (a label
// whose corners its anchor would not give) with a locked object among it
// leaves the locked object where it was; a Shift-drag of one of two selected
// objects (an object and its own area label among them) moves that one
// alone; a nudge goes by the grid's step however its ratio is written; a
// copy held for a step that names no action takes the redo levels. Undo
// gives back the drawing before each, Redo the one after.

#include "SnapshotBytes.h"
#include "tools/ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQArea.h"
#include "model/VQPolygonShape.h"
#include "platform/MessageBox.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/ClipboardOperations.h"
#include "view/SelectionOperations.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CVQPolygonShape* NewSquare(double left, double top, double size)
{
    auto* poly = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    const LongPoint corners[4] = {P(left, top), P(left + size, top), P(left + size, top + size), P(left, top + size)};
    for (int i = 0; i < 4; ++i)
        poly->SetShapePoint(i, corners[i]);
    poly->UpdateExtents();
    return poly;
}

std::vector<LongPoint> PointsOf(const CVQShape& shape)
{
    std::vector<LongPoint> points;
    for (int i = 0; i < shape.GetNumShapePoints(); ++i)
        points.push_back(shape.GetShapePoint(i));
    return points;
}

std::vector<LongPoint> Moved(std::vector<LongPoint> points, const LongPoint& by)
{
    for (LongPoint& p : points)
        p = LongPoint{p.x + by.x, p.y + by.y};
    return points;
}

class GestureEdges : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_oldBox);
        ToolFixture::TearDown();
    }
    template <class Shape> Shape* Add(Shape* shape)
    {
        m_doc.AddShape(shape);
        return shape;
    }
    // A drag of the arrow tool from one drawing point to another, with the
    // key flags of the press.
    void Drag(double fromX, double fromY, double toX, double toY, UINT flags = 0)
    {
        MoveTo(toX, toY, flags);
        ReleaseAt(toX, toY);
        const POINT c = ClientOf(fromX, fromY);
        m_script.SetCursorPos(c);
        m_view->OnLButtonDown(flags | MK_LBUTTON, c);
    }
    void Select(const std::vector<CVQShape*>& shapes)
    {
        m_view->Selecting().DeselectAll();
        for (CVQShape* shape : shapes)
            m_view->Services().SelectShape(shape, true, false);
    }
    QByteArray Drawing() { return DrawingSnapshotBytes(m_doc); }
    CUndoHistory& History() { return m_view->UndoHistory(); }
    // Undo, Redo, Undo, Redo: the drawing before and after in turn.
    void ExpectUndoAndRedoGiveBack(const QByteArray& before, const QByteArray& after)
    {
        for (int step = 0; step < 4; ++step) {
            if (step % 2 == 0)
                History().UndoAction();
            else
                History().RedoAction();
            EXPECT_EQ(Drawing(), step % 2 == 0 ? before : after) << "step " << step;
        }
    }

    std::vector<QString> m_boxes;
    MessageBoxHandler m_oldBox;
};

// The selection, oldest first: an area label whose corners its anchor would
// not give (a move of it cannot be undone by the move back, so the move is
// recorded by the drawing's bytes), a locked line, a line. The move is tried
// newest first as a recorded move and given up at the label; what it had
// moved goes back, and the move is made again the other way. The locked line
// stays where it is through both, by a nudge and by a drop alike.
TEST_F(GestureEdges, AMoveThatCannotBeRecordedAsAMoveLeavesTheLockedObjectsWhereTheyWere)
{
    enum class By { Nudge, Drop };
    for (const By by : {By::Nudge, By::Drop}) {
        SCOPED_TRACE(by == By::Nudge ? "nudge" : "drop");
        RemoveAll();
        m_view->SetGrid(ScalePair{10, 1}, LongPoint{0, 0});
        CVQPolygonShape* square = Add(NewSquare(100, 100, 100));
        Select({square});
        SendCommand(*m_view, kCmdShowArea);
        auto* label = dynamic_cast<CVQArea*>(square->GetAttachedLabel());
        ASSERT_NE(label, nullptr);
        // As a file may hold it: a corner a unit off.
        label->m_corners[2].x += 65536;
        CVQLineShape* locked = Add(NewLine(100, 300, 200, 300));
        locked->m_locked = 1;
        CVQLineShape* line = Add(NewLine(100, 400, 200, 400));
        Select({label, locked, line});
        m_doc.SetModifiedFlag(false);
        const int levels = History().GetUndoPosition();
        const QByteArray before = Drawing();
        const std::vector<LongPoint> lockedAt = PointsOf(*locked);
        const std::vector<LongPoint> lineAt = PointsOf(*line);
        const std::vector<LongPoint> labelAt = PointsOf(*label);

        if (by == By::Nudge)
            m_view->OnKeyDown(VK_RIGHT, false);
        else
            Drag(150, 400, 190, 430);
        const LongPoint offset{line->GetShapePoint(0).x - lineAt[0].x, line->GetShapePoint(0).y - lineAt[0].y};
        EXPECT_NE(offset, (LongPoint{0, 0}));
        if (by == By::Nudge) {
            EXPECT_EQ(offset, (LongPoint{Pt(10), 0}));
        }
        EXPECT_EQ(PointsOf(*locked), lockedAt) << "the locked line moved";
        EXPECT_EQ(PointsOf(*line), Moved(lineAt, offset));
        EXPECT_EQ(PointsOf(*label), Moved(labelAt, offset));
        EXPECT_TRUE(m_doc.IsModified());
        ASSERT_EQ(History().GetUndoPosition(), levels + 1);
        const QByteArray after = Drawing();
        ExpectUndoAndRedoGiveBack(before, after);
    }
}

// A Shift-drag of one of two selected objects moves that one alone, whether
// it is the newest of the selection or not, and whether the other is its own
// area label or an object of its own. Undo puts it back, Redo moves it again.
TEST_F(GestureEdges, AShiftDragOfOneOfTwoSelectedObjectsMovesItAlone)
{
    struct Case {
        const char* what;
        bool areaLabel;  // the second object is the square's area label
        bool pressNewest;
    };
    for (const Case c : {Case{"the square and its label, the label pressed", true, true},
                         Case{"the label and its square, the square pressed", true, false},
                         Case{"two squares, the newest pressed", false, true},
                         Case{"two squares, the older pressed", false, false}}) {
        SCOPED_TRACE(c.what);
        RemoveAll();
        CVQPolygonShape* square = Add(NewSquare(100, 100, 100));
        CVQShape* other = nullptr;
        if (c.areaLabel) {
            Select({square});
            SendCommand(*m_view, kCmdShowArea);
            other = square->GetAttachedLabel();
        } else {
            other = Add(NewSquare(300, 100, 100));
        }
        ASSERT_NE(other, nullptr);
        Select({square, other});
        m_doc.SetModifiedFlag(false);
        const int levels = History().GetUndoPosition();
        const QByteArray before = Drawing();
        // A square is pressed on its top edge away from its handles, the
        // label on its anchor.
        CVQShape* pressed = c.pressNewest ? other : square;
        CVQShape* stays = pressed == square ? other : square;
        const LongPoint at = dynamic_cast<CVQArea*>(pressed) ? pressed->GetShapePoint(0)
                                                  : LongPoint{pressed->GetShapePoint(0).x + Pt(20), pressed->GetShapePoint(0).y};
        const double atX = double(at.x) / 65536.0, atY = double(at.y) / 65536.0;
        const std::vector<LongPoint> pressedAt = PointsOf(*pressed);
        const std::vector<LongPoint> staysAt = PointsOf(*stays);
        // Across only: Shift keeps a drag to one direction.
        Drag(atX, atY, atX + 40, atY, MK_SHIFT);
        EXPECT_EQ(PointsOf(*pressed), Moved(pressedAt, P(40, 0)));
        EXPECT_EQ(PointsOf(*stays), staysAt) << "the object not pressed moved too";
        EXPECT_TRUE(m_doc.IsModified());
        ASSERT_EQ(History().GetUndoPosition(), levels + 1);
        ExpectUndoAndRedoGiveBack(before, Drawing());
    }
}

// The arrow keys move the selection by one step of the layer's grid: the
// grid's length over its divisor, whatever the divisor. Undo gives back the
// drawing before each nudge.
TEST_F(GestureEdges, ANudgeGoesByTheGridStepOverItsDivisor)
{
    struct Case {
        ScalePair grid;
        Fixed step;
    };
    for (const Case c : {Case{{10, 1}, Pt(10)}, Case{{1, 4}, Pt(0.25)}, Case{{3, 2}, Pt(1.5)},
                         Case{{5, 3}, Fixed(5 * 65536 / 3)}, Case{{18, 5}, Fixed(18 * 65536 / 5)}}) {
        SCOPED_TRACE(testing::Message() << c.grid.numerator << "/" << c.grid.denominator);
        RemoveAll();
        m_view->SetGrid(c.grid, LongPoint{0, 0});
        CVQLineShape* line = Add(NewLine(100, 100, 200, 100));
        Select({line});
        const QByteArray before = Drawing();
        const std::vector<LongPoint> at = PointsOf(*line);
        m_view->OnKeyDown(VK_RIGHT, false);
        EXPECT_EQ(PointsOf(*line), Moved(at, LongPoint{c.step, 0}));
        const QByteArray right = Drawing();
        m_view->OnKeyDown(VK_DOWN, false);
        EXPECT_EQ(PointsOf(*line), Moved(at, LongPoint{c.step, c.step}));
        History().UndoAction();
        EXPECT_EQ(Drawing(), right);
        History().UndoAction();
        EXPECT_EQ(Drawing(), before);
        History().RedoAction();
        EXPECT_EQ(Drawing(), right);
    }
}

// A copy held for a step that then names no action (nothing to undo is
// recorded, the copies stay) takes the redo levels as any change does: Redo
// would otherwise step onto a drawing that is no longer the one it left.
TEST_F(GestureEdges, ACopyHeldForAStepThatRecordsNoActionTakesTheRedoLevels)
{
    CVQLineShape* line = Add(NewLine(100, 100, 200, 100));
    Select({line});
    m_view->OnKeyDown(VK_RIGHT, false);
    const int levels = History().GetUndoCount();
    History().UndoAction();
    ASSERT_EQ(History().GetUndoPosition(), levels - 1);

    History().BeginDeferredPendingUndo();
    std::unique_ptr<CUndoHistory::CUndoItem> level = History().PlanAdd(0, m_view->GetSelection());
    ASSERT_TRUE(level);
    const QByteArray list = m_view->Clipboard().BuildShapeList(false);
    m_view->Selecting().DeselectAll();
    const POINT offset{7, 5};
    ASSERT_TRUE(m_view->Clipboard().PasteShapes(list, false, &offset, true));
    ASSERT_TRUE(History().NoteAdded(*level, m_view->GetSelection()));
    History().HoldPendingAdd(std::move(level));
    History().CommitPendingUndo(0);
    EXPECT_EQ(Layer().m_shapes.GetSize(), 2) << "the copy stays";
    EXPECT_EQ(History().GetUndoPosition(), levels - 1);
    EXPECT_EQ(History().GetUndoCount(), levels - 1) << "a redo level outlived a change";
    const QByteArray now = Drawing();
    History().RedoAction();
    EXPECT_EQ(Drawing(), now);
}

} // namespace
