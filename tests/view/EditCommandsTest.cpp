// The Edit menu's object commands and the accessory operations through the
// view: Duplicate and its offset, Smooth, Contract and Expand, Rotate 90,
// Separate and Extend, each with its undo step.

#include "CommandTestSupport.h"

#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQPolygonShape.h"
#include "platform/BitmapTable.h"
#include "platform/Dib.h"
#include "undo/UndoHistory.h"
#include "view/commands/ViewEditor.h"

namespace {

// Exercises object commands on a small drawing built shape by shape through the shared fixture. A
// typical case adds shapes, selects some, takes the drawing's bytes, runs the command by its id or
// through the view's selection operations, then checks the geometry, the selection and the id of
// the last undo step. Undoing as many steps as were run must bring back the same bytes, so the
// snapshot has to be taken after the setup and before the command. Refused commands are checked by
// an unchanged drawing and by the beep or message they give.
class EditCommands : public CommandFixture {};

TEST_F(EditCommands, DuplicateRepeatsItsOffsetAndShiftPutsTheCopyOnItsSource)
{
    // The grid is set before the offset is reset, and the copies are then expected one grid step
    // apart: 99 + 9 = 108 for the first and 108 + 9 = 117 for the second.
    m_view->SetGrid(ScalePair{9, 1}, LongPoint{0, 0});
    m_view->Editor().ResetDuplicateOffset();
    CVQShape* source = AddRect(99, 99, 135, 117);
    Select({source});
    ASSERT_TRUE(Enabled(kCmdDuplicate));
    const QByteArray before = DocBytes();
    Run(kCmdDuplicate);
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 2);
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    CVQShape* first = m_view->GetSelection().front();
    EXPECT_NE(first, source);
    EXPECT_EQ(first->GetExtents().left, Pt(108));
    EXPECT_EQ(first->GetExtents().top, Pt(108));
    EXPECT_EQ(LastUndoId(), kUndoDuplicate);

    // The first copy is now the selection, so this run duplicates that copy and not the original
    // rectangle.
    Run(kCmdDuplicate);
    CVQShape* second = m_view->GetSelection().front();
    EXPECT_EQ(second->GetExtents().left, Pt(117));
    EXPECT_EQ(second->GetExtents().top, Pt(117));

    // Shift is released straight after the run so that it affects this one command. The source
    // here is the second copy, still selected, and the third must have exactly its extents.
    KeyState().SetDown(VK_SHIFT, true);
    Run(kCmdDuplicate);
    KeyState().SetDown(VK_SHIFT, false);
    EXPECT_EQ(m_view->GetSelection().front()->GetExtents(), second->GetExtents());
    EXPECT_EQ(Layer()->m_shapes.GetSize(), 4);

    // Three duplicates were run, the Shift one included, so three undos must lead back to the
    // single rectangle.
    for (int i = 0; i < 3; ++i)
        m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(EditCommands, DuplicateCopiesLockedObjectsUnlockedButAltLeavesThem)
{
    CVQShape* locked = AddRect(100, 100, 140, 120);
    locked->m_locked = 1;
    Select({locked});
    Run(kCmdDuplicate);
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 2);
    EXPECT_FALSE(m_view->GetSelection().front()->m_locked);

    // The first run left the unlocked copy selected. The new copy stands in front at index 0, so
    // the locked original is at index 1 and is selected again for the Alt run.
    Select({Layer()->m_shapes[1]});
    KeyState().SetDown(VK_MENU, true);
    Run(kCmdDuplicate);
    KeyState().SetDown(VK_MENU, false);
    // With nothing but a locked object selected, Alt leaves nothing to copy: one beep, and the
    // layer still holds two shapes.
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(Layer()->m_shapes.GetSize(), 2);
    EXPECT_EQ(LastUndoId(), kUndoDuplicate);
}

TEST_F(EditCommands, SmoothSkipsLockedObjectsButRecordsItsStep)
{
    auto makePolygon = [this](double left) {
        auto* poly = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
        const LongPoint corners[4] = {{Pt(left), Pt(100)}, {Pt(left + 40), Pt(100)}, {Pt(left + 40), Pt(140)},
                                      {Pt(left), Pt(140)}};
        for (int i = 0; i < 4; ++i)
            poly->SetShapePoint(i, corners[i]);
        // The extents are brought up to date once all four corners are set, before the document
        // receives the polygon.
        poly->UpdateExtents();
        m_doc.AddShape(poly);
        return poly;
    };
    CVQShape* open = makePolygon(100);
    CVQShape* locked = makePolygon(200);
    locked->m_locked = 1;
    ASSERT_TRUE(open->CanSmooth());
    // A locked polygon alone does not enable Smooth. Adding the unlocked one does, and the command
    // then changes only that one.
    Select({locked});
    EXPECT_FALSE(Enabled(kCmdSmooth));
    Select({open, locked});
    ASSERT_TRUE(Enabled(kCmdSmooth));
    EXPECT_FALSE(Enabled(kCmdUnsmooth));
    const QByteArray before = DocBytes();
    Run(kCmdSmooth);
    EXPECT_TRUE(open->IsSmoothed());
    EXPECT_FALSE(locked->IsSmoothed());
    EXPECT_EQ(LastUndoId(), kUndoSmooth);
    EXPECT_TRUE(Enabled(kCmdUnsmooth));
    Run(kCmdUnsmooth);
    EXPECT_FALSE(open->IsSmoothed());
    EXPECT_EQ(LastUndoId(), kUndoUnsmooth);
    // The first undo takes back Unsmooth and the second takes back Smooth.
    m_view->UndoHistory().UndoAction();
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(EditCommands, ContractHalvesAboutTheCentre)
{
    CVQShape* square = AddRect(100, 100, 140, 140);
    Select({square});
    const QByteArray before = DocBytes();
    // Both factors are 2 and the last argument selects contracting. The side of 40 becomes 20
    // about the centre at 120, giving 110 to 130 on both axes.
    m_view->Selecting().ScaleSelection(2, 2, true);
    EXPECT_EQ(square->GetExtents(), (LongRect{Pt(110), Pt(110), Pt(130), Pt(130)}));
    EXPECT_EQ(LastUndoId(), kUndoContract);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(EditCommands, AStretchedCircleBecomesAnEllipseAndTakesNoLinkWithIt)
{
    auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
    circle->SetShapePoint(0, LongPoint{Pt(200), Pt(200)});
    circle->SetShapePoint(1, LongPoint{Pt(220), Pt(200)});
    circle->UpdateExtents();
    m_doc.AddShape(circle);
    CVQShape* line = AddLine(300, 300, 340, 300);
    // One link names the circle and the other the line, so the loop below catches a link still
    // naming the circle after it has been replaced.
    Layer()->m_links.AddTail(new CLinkVertex(1, circle, 0));
    Layer()->m_links.AddTail(new CLinkVertex(1, line, 0));
    Select({circle});
    const QByteArray before = DocBytes();
    // Unequal factors, 2 across and 1 down, are what a circle cannot hold. The circle pointer is
    // not used after this call, since another object takes its place.
    m_view->Selecting().ScaleSelection(2, 1, false);

    ASSERT_EQ(Layer()->m_shapes.GetSize(), 2);
    // The line was added later and lies in front at index 0, so the replacement must keep the
    // circle's place at index 1.
    CVQShape* replaced = Layer()->m_shapes[1];
    EXPECT_NE(dynamic_cast<CVQEllipse*>(replaced), nullptr);
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{replaced});
    // Every link left names an object the layer holds.
    for (const CLinkVertex* link : Layer()->m_links)
        EXPECT_GE(Layer()->m_shapes.Find(link->Shape()), 0);
    EXPECT_EQ(LastUndoId(), kUndoExpand);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(EditCommands, Rotate90TurnsTheSelectionAndRefusesPlacedPicturesAlone)
{
    CVQShape* line = AddLine(100, 100, 140, 100);
    Select({line});
    const QByteArray before = DocBytes();
    Run(kCmdRotate90);
    // A quarter turn about the middle (120, 100), within a few units of the
    // last place.
    const LongRect e = line->GetExtents();
    // The line reaches 20 to each side of its middle, so upright it spans 100 - 20 = 80 to 100 +
    // 20 = 120. The extents come out the same for either direction of turn.
    EXPECT_NEAR(e.left, Pt(120), 4);
    EXPECT_NEAR(e.right, Pt(120), 4);
    EXPECT_NEAR(e.top, Pt(80), 4);
    EXPECT_NEAR(e.bottom, Pt(120), 4);
    EXPECT_EQ(LastUndoId(), kUndoRotate);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);

    // The selection is emptied before the shapes are deleted, so that it does not keep pointers to
    // them.
    m_view->Selecting().ClearSelectionList();
    Layer()->DeleteAllShapes();
    auto* picture = new CVQBitmap(RECT{0, 0, 4, 4}, LongRect{Pt(100), Pt(100), Pt(140), Pt(120)},
                                  BitmapTable::Add(Dib::Create(4, 4, 24)));
    picture->UpdateExtents();
    m_doc.AddShape(picture);
    Select({picture});
    const QByteArray pictureOnly = DocBytes();
    const int steps = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdRotate90);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].toStdString(), "Selection incompatible with request.");
    EXPECT_EQ(DocBytes(), pictureOnly);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
}

TEST_F(EditCommands, SeparateBreaksARectangleIntoItsSelectedParts)
{
    CVQShape* behind = AddRect(300, 300, 320, 320);
    CVQShape* rect = AddRect(100, 100, 140, 120);
    CVQShape* front = AddRect(10, 10, 20, 20);
    Select({rect});
    ASSERT_TRUE(Enabled(kCmdSeparate));
    const QByteArray before = DocBytes();
    Run(kCmdSeparate);
    const std::vector<CVQShape*> order = Order();
    // More than three objects means the rectangle gave at least two parts besides its two
    // neighbours.
    ASSERT_GT(order.size(), 3u);
    EXPECT_EQ(order.front(), front);
    EXPECT_EQ(order.back(), behind);
    // Newer shapes come first in the order, so the parts must fill the rectangle's old place
    // between the two neighbours, and the selection must list them in that same order.
    const std::vector<CVQShape*> parts(order.begin() + 1, order.end() - 1);
    EXPECT_EQ(m_view->GetSelection(), parts);
    EXPECT_EQ(Layer()->m_shapes.Find(rect), -1);
    EXPECT_EQ(LastUndoId(), kUndoBreak);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(EditCommands, ExtendMeetsTwoLinesAtTheirCrossing)
{
    // Each array holds x and y of point 0, then x and y of point 1.
    struct Row {
        const char* name;
        double a[4];
        double b[4];
        double aAfter[4];
        double bAfter[4];
    };
    const Row rows[] = {
        // Both fall short of the crossing at (200, 100): each nearer end moves.
        {"both short", {100, 100, 140, 100}, {200, 120, 200, 160}, {100, 100, 200, 100}, {200, 100, 200, 160}},
        // The crossing lies on the second line: only the first moves.
        {"on one", {100, 100, 140, 100}, {200, 80, 200, 160}, {100, 100, 200, 100}, {200, 80, 200, 160}},
        // The first end is the nearer one.
        {"first end", {240, 100, 300, 100}, {200, 120, 200, 160}, {200, 100, 300, 100}, {200, 100, 200, 160}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        CVQShape* a = AddLine(row.a[0], row.a[1], row.a[2], row.a[3]);
        CVQShape* b = AddLine(row.b[0], row.b[1], row.b[2], row.b[3]);
        Select({a, b});
        ASSERT_TRUE(Enabled(kModeToolExtend));
        const QByteArray before = DocBytes();
        Run(kModeToolExtend);
        // The point index matters as well as the position: in the last row the crossing at 200 is
        // 40 from point 0 and 100 from point 1, so point 0 moves and point 1 stays at 300.
        EXPECT_EQ(a->GetShapePoint(0), (LongPoint{Pt(row.aAfter[0]), Pt(row.aAfter[1])}));
        EXPECT_EQ(a->GetShapePoint(1), (LongPoint{Pt(row.aAfter[2]), Pt(row.aAfter[3])}));
        EXPECT_EQ(b->GetShapePoint(0), (LongPoint{Pt(row.bAfter[0]), Pt(row.bAfter[1])}));
        EXPECT_EQ(b->GetShapePoint(1), (LongPoint{Pt(row.bAfter[2]), Pt(row.bAfter[3])}));
        EXPECT_EQ(LastUndoId(), kUndoExtend);
        // One undo must restore both lines, even where both were moved.
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(EditCommands, ExtendIsOfferedWhenALineIsSelected)
{
    // Two unlocked lines meet at their crossing; any other selection with a
    // line in it goes to the Extend dialog.
    CVQShape* a = AddLine(100, 100, 140, 100);
    CVQShape* b = AddLine(200, 120, 200, 160);
    CVQShape* rect = AddRect(300, 300, 340, 320);
    Select({rect});
    EXPECT_FALSE(Enabled(kModeToolExtend));
    Select({a});
    EXPECT_TRUE(Enabled(kModeToolExtend));
    Select({a, rect});
    EXPECT_TRUE(Enabled(kModeToolExtend));
    Select({a, b});
    EXPECT_TRUE(Enabled(kModeToolExtend));
    // The pair no longer counts as two unlocked lines, but the selection still contains a line, so
    // the command stays enabled.
    b->m_locked = 1;
    EXPECT_TRUE(Enabled(kModeToolExtend));
    m_view->Selecting().DeselectAll();
    EXPECT_FALSE(Enabled(kModeToolExtend));
}

TEST_F(EditCommands, ExtendOfParallelLinesSaysSoAndChangesNothing)
{
    CVQShape* a = AddLine(100, 100, 140, 100);
    CVQShape* b = AddLine(100, 120, 140, 120);
    Select({a, b});
    const QByteArray before = DocBytes();
    // Comparing the undo position as well as the bytes shows that the refused command did not
    // record an empty step.
    const int steps = m_view->UndoHistory().GetUndoPosition();
    Run(kModeToolExtend);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].toStdString(), "Both lines do not intersect.");
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
}

}  // namespace
