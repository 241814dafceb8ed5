// The free line through the tracking loop of a real view: what a drag
// creates and what it leaves alone, the feedback in the view's picture,
// snapping and clamping of the points, the size read-out, and the loop's
// waiting and scrolling.

#include "ToolTestSupport.h"

#include "app/SolvaneApp.h"
#include "support/ScopedViewSettings.h"
#include "ids/CommandIds.h"
#include "platform/Pen.h"
#include "undo/UndoHistory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <array>

namespace {

class LineTool : public ToolFixture {};

TEST_F(LineTool, PressDragReleaseMakesOneSelectedLineWithTheDocumentsPen)
{
    PenModel pen = m_doc.DefaultPen();
    pen.m_widthCode = 3;
    pen.m_value = 0x01000005;
    m_doc.SetDefaultPen(pen);
    MoveTo(150, 120);
    MoveTo(300, 200);
    ReleaseAt(300, 200);
    EXPECT_TRUE(Run(kToolLine, 100, 100));

    CVQLineShape* line = OnlyLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
    EXPECT_EQ(line->m_ends[1], P(300, 200));
    EXPECT_EQ(line->m_angleLock, 0);
    EXPECT_EQ(line->GetPenModel(), m_doc.DefaultPen());
    // Extents and the default datum, as a line made by hand.
    CVQLineShape reference(P(100, 100), P(300, 200), 0);
    reference.SetPenModel(m_doc.DefaultPen());
    reference.UpdateExtents();
    reference.SetDatumCode(CVQShape::kDatumDefault);
    EXPECT_EQ(line->GetExtents(), reference.GetExtents());
    EXPECT_EQ(line->m_datumCode, reference.m_datumCode);
    // Selected alone, the drawing changed, the read-out emptied, the mouse
    // and the picture given back.
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], line);
    EXPECT_TRUE(m_doc.IsModified());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_view->GetSizeLine(i).isEmpty());
    EXPECT_FALSE(m_view->IsRenderingHeld());
    EXPECT_EQ(m_view->m_captures, 1);
    ExpectAidsBalanced();

    // One undo step "Creation", holding the drawing without the line.
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, 505);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(Layer().m_shapes.GetSize(), 0);
    EXPECT_TRUE(m_view->GetSelection().empty());
}

TEST_F(LineTool, TheNewLineGoesOnTheActiveLayerInFrontOfTheOthers)
{
    m_doc.AddShape(NewLine(10, 10, 20, 20));
    CLayer* first = m_doc.GetActiveLayer();
    m_doc.AddLayer("Second");
    m_doc.AddShape(NewLine(30, 30, 40, 40));
    CVQShape* old = m_doc.GetActiveLayer()->m_shapes[0];
    MoveTo(200, 100);
    ReleaseAt(200, 100);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    CLayer* active = m_doc.GetActiveLayer();
    ASSERT_NE(active, first);
    ASSERT_EQ(active->m_shapes.GetSize(), 2);
    EXPECT_NE(dynamic_cast<CVQLineShape*>(active->m_shapes[0]), nullptr);
    EXPECT_EQ(active->m_shapes[1], old);
    EXPECT_EQ(first->m_shapes.GetSize(), 1);
}

// Ways of ending a drag that create nothing and leave the drawing and the
// selection as they were.
TEST_F(LineTool, CancelledOrEmptyDragsCreateNothing)
{
    struct Case {
        const char* name;
        void (*script)(LineTool&);
    };
    const Case cases[] = {
        {"Escape", [](LineTool& t) { t.MoveTo(200, 150); t.Key(VK_ESCAPE, true); }},
        {"right press", [](LineTool& t) { t.MoveTo(200, 150); t.PressAt(200, 150, MK_RBUTTON); }},
        {"release on the pressed pixel", [](LineTool& t) { t.ReleaseAt(100, 100); }},
        {"moved back before the release",
         [](LineTool& t) {
             t.MoveTo(200, 150);
             t.MoveTo(100, 100);
             t.ReleaseAt(100, 100);
         }},
        {"press over another window",
         [](LineTool& t) {
             t.MoveTo(200, 150);
             const POINT c = t.ClientOf(200, 150);
             TrackEvent e = TrackEvent::Press(MK_LBUTTON, c.x, c.y);
             e.overOtherWindow = true;
             t.m_script.Add(e, 10);
         }},
        // Last: the script reports the capture lost from then on.
        {"capture lost", [](LineTool& t) { t.MoveTo(200, 150); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        m_view.reset();
        m_doc.DeleteAllLayers();
        SetUp();
        CVQLineShape* kept = NewLine(400, 400, 500, 450);
        m_doc.AddShape(kept);
        m_view->Services().SelectShape(kept, false, false);
        m_doc.SetModifiedFlag(false);
        m_view->UpdateWindow();
        const QImage before = m_view->BackBuffer().copy();
        c.script(*this);
        EXPECT_FALSE(Run(kToolLine, 100, 100));
        EXPECT_EQ(Layer().m_shapes.GetSize(), 1);
        EXPECT_FALSE(m_doc.IsModified());
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
        ASSERT_EQ(m_view->GetSelection().size(), 1u);
        EXPECT_EQ(m_view->GetSelection()[0], kept);
        EXPECT_FALSE(m_view->IsRenderingHeld());
        ExpectAidsBalanced();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(m_view->GetSizeLine(i).isEmpty());
        // The feedback taken away leaves the picture as it was painted, a
        // lost capture too. The pointer's ruler marks go when the pointer
        // leaves.
        m_view->Services().EndCursorFeedback(false);
        m_view->UpdateWindow();
        EXPECT_EQ(m_view->BackBuffer(), before);
    }
}

TEST_F(LineTool, FeedbackIsDrawnInvertedAndTakenAwayExactly)
{
    m_view->KeepPictures();
    const QImage drawing = m_view->BackBuffer().copy();
    // The picture with the pointer's ruler marks at the press.
    m_view->Services().UpdateCursorFeedback(ClientOf(100, 100), false);
    const QImage painted = m_view->BackBuffer().copy();
    MoveTo(300, 100);
    MoveTo(300, 250);
    Key(VK_ESCAPE, true);
    EXPECT_FALSE(Run(kToolLine, 100, 100));

    // The pictures the loop left before each wait: the first feedback (a
    // single point: nothing), the line to (300, 100), the line to (300, 250).
    const std::vector<QImage>& pictures = m_view->m_pictures;
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0], painted);
    const POINT mid1 = ClientOf(200, 100);
    EXPECT_EQ(PixelAt(painted, mid1.x, mid1.y), kWhite);
    EXPECT_EQ(PixelAt(pictures[1], mid1.x, mid1.y), kBlack);
    // The second line is drawn only after the first has been taken away.
    EXPECT_EQ(PixelAt(pictures[2], mid1.x, mid1.y), kWhite);
    const POINT mid2 = ClientOf(300, 175);
    const POINT mid2Line = ClientOf(200, 175);
    EXPECT_EQ(PixelAt(pictures[2], mid2.x, mid2.y), kWhite);
    EXPECT_EQ(PixelAt(pictures[2], mid2Line.x, mid2Line.y), kBlack);
    // Escape took it away: once the pointer's marks go too, the picture is
    // the painted drawing again.
    m_view->Services().EndCursorFeedback(false);
    EXPECT_EQ(m_view->BackBuffer(), drawing);
    m_view->UpdateWindow();
    EXPECT_EQ(m_view->BackBuffer(), drawing);
}

TEST_F(LineTool, AfterCompletionThePictureIsTheDrawingWithTheNewLine)
{
    MoveTo(250, 300);
    ReleaseAt(250, 300);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    m_view->UpdateWindow();
    const QImage shown = m_view->BackBuffer().copy();
    // Painted again from nothing: no trace of the feedback remains.
    m_view->Invalidate();
    m_view->UpdateWindow();
    EXPECT_EQ(m_view->BackBuffer(), shown);
    const POINT mid = ClientOf(175, 200);
    EXPECT_EQ(PixelAt(shown, mid.x, mid.y), kBlack);
}

TEST_F(LineTool, TheReadOutShowsLengthAndDirectionWhileDragging)
{
    std::vector<std::array<QString, 2>> lines;
    m_view->m_onWait = [&] { lines.push_back({m_view->GetSizeLine(0), m_view->GetSizeLine(1)}); };
    MoveTo(100 + 72, 100 - 72);
    MoveTo(100, 100 + 36);
    ReleaseAt(100, 100 + 36);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0][0].isEmpty());
    // One inch up and right: the diagonal's length and 45 degrees.
    EXPECT_TRUE(lines[1][0].startsWith(QStringLiteral("X = 1.41"))) << lines[1][0].toStdString();
    EXPECT_TRUE(lines[1][1].startsWith(QString::fromUtf8("A° = 45.0"))) << lines[1][1].toStdString();
    EXPECT_TRUE(lines[2][0].startsWith(QStringLiteral("X = 0.50"))) << lines[2][0].toStdString();
    EXPECT_TRUE(lines[2][1].startsWith(QString::fromUtf8("A° = 270.0"))) << lines[2][1].toStdString();
}

TEST_F(LineTool, PointsSnapToTheGridUnlessCtrlIsHeldAndStayOnTheDrawing)
{
    m_doc.GetActiveLayer()->m_gridIndex = 5;   // a quarter inch
    m_view->SetGridForLayer(5);
    // Start and end snapped to the grid.
    MoveTo(203, 151);
    ReleaseAt(203, 151);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[0], P(108, 108));
    EXPECT_EQ(OnlyLine()->m_ends[1], P(198, 144));

    // Ctrl held from the press on: nothing is snapped, the start included.
    Remove(OnlyLine());
    KeyState().SetDown(VK_CONTROL, true);
    MoveTo(203, 151, MK_CONTROL);
    ReleaseAt(203, 151);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[0], P(100, 100));
    EXPECT_EQ(OnlyLine()->m_ends[1], P(203, 151));

    // Tracked without snapping (flag 2): the same without Ctrl.
    Remove(OnlyLine());
    MoveTo(203, 151);
    ReleaseAt(203, 151);
    EXPECT_TRUE(Run(kToolLine, 100, 100, {}, TrackFlags::NoSnap));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[1], P(203, 151));
}

TEST_F(LineTool, AnEndBeyondTheDrawingIsClampedToIt)
{
    TearDown();
    m_view.reset();
    m_doc.DeleteAllLayers();
    m_pagesAcross = 1;
    m_pagesDown = 1;
    SetUp();
    // 612 x 792 points; the pointer beyond the right edge.
    MoveTo(700, 300);
    ReleaseAt(700, 300);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[1], P(612, 300));
}

TEST_F(LineTool, ModifierKeysWorkWithTheMouseStill)
{
    // No angle snap: Shift forces 45-degree steps at once.
    MoveTo(200, 110);
    Key(VK_SHIFT, true);
    const POINT c = ClientOf(200, 110);
    m_script.Add(TrackEvent::Release(MK_LBUTTON, c.x, c.y, MK_SHIFT), 10);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[1], P(200, 100));

    // Shift pressed and let go again before the release: the free end.
    Remove(OnlyLine());
    KeyState().Reset();
    MoveTo(200, 110);
    Key(VK_SHIFT, true);
    Key(VK_SHIFT, false);
    ReleaseAt(200, 110);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[1], P(200, 110));
}

TEST_F(LineTool, AltRoundsTheLengthToTheGrid)
{
    m_doc.GetActiveLayer()->m_gridIndex = 5;   // a quarter inch: 18 points
    m_view->SetGridForLayer(5);
    // Ctrl keeps the grid off the points; Alt rounds the length: 100 to 108.
    KeyState().SetDown(VK_CONTROL, true);
    MoveTo(200, 100, MK_CONTROL, true);
    ReleaseAt(200, 100);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[1], P(208, 100));
}

TEST_F(LineTool, SnapKeysShowTheirCursorsAndSnapToTheObjectUnderThePointer)
{
    // A rectangle whose centre is (450, 430); a line whose end is (300, 100).
    m_doc.AddShape(new SolidRect(400, 400, 500, 460, RGB(0, 0, 255)));
    m_doc.AddShape(NewLine(100, 300, 300, 300));
    m_view->UpdateWindow();
    std::vector<UINT> cursors;
    std::vector<int> hints;
    m_view->m_onWait = [&] {
        cursors.push_back(m_view->GetCursorReadout().trackingCursor);
        hints.push_back(m_view->GetCursorReadout().hintShowCount);
    };
    Key('C', true);
    MoveTo(430, 420);
    Key('C', false);
    Key('E', true);
    MoveTo(280, 300);
    Key('E', false);
    Key('M', true);
    MoveTo(120, 300);
    Key('M', false);
    Key('C', true);
    MoveTo(430, 420);
    ReleaseAt(430, 420);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ExpectAidsBalanced();
    // The end went to the rectangle's centre.
    ASSERT_EQ(Layer().m_shapes.GetSize(), 3);
    auto* line = dynamic_cast<CVQLineShape*>(Layer().m_shapes[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[1], P(450, 430));

    // Seen at each wait, after: C down, the move, C up, E down, the move,
    // E up, M down, the move, M up, C down, the move.
    const std::vector<UINT> expected{0, 213, 213, 0, 211, 211, 0, 212, 212, 0, 213, 213};
    EXPECT_EQ(cursors, expected);
    // The hint hides while a snap cursor shows.
    ASSERT_EQ(hints.size(), expected.size());
    for (size_t i = 0; i < hints.size(); ++i)
        EXPECT_EQ(hints[i], expected[i] ? hints[0] - 1 : hints[0]) << i;
}

TEST_F(LineTool, WithClickToStartPolyAClickStartsTheLineAndASecondClickEndsIt)
{
    CSolvaneApp app;
    ScopedViewSettings handed(*m_view, app.GetViewSettings());
    app.m_appDefaults.clickToStartPoly = 1;
    ReleaseAt(100, 100);
    MoveTo(250, 180);
    PressAt(250, 180);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[1], P(250, 180));

    // A drag still ends at the release.
    Remove(OnlyLine());
    MoveTo(250, 180);
    ReleaseAt(250, 180);
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    EXPECT_NE(OnlyLine(), nullptr);
}

TEST_F(LineTool, TheLoopWaitsAndScrollsOnlyOnTheTicksOfItsTimer)
{
    m_view->OnScrollBy(SIZE{200, 200}, true);
    const int startX = m_view->Viewport().HorizontalPosition();
    const POINT size = m_view->Services().GetViewportSize();
    const POINT r = m_view->Services().GetRulerOffset();
    const POINT outside{r.x + size.x + 10, r.y + 100};
    std::vector<int> positions;
    m_view->m_onWait = [&] { positions.push_back(m_view->Viewport().HorizontalPosition()); };

    // The pointer leaves the viewport to the right and stays there 180 ms.
    m_script.Add(TrackEvent::Move(outside.x, outside.y, MK_LBUTTON), 10);
    m_script.Wait(180);
    m_script.Add(TrackEvent::Key(VK_ESCAPE, true), 0);
    EXPECT_FALSE(Run(kToolLine, 300, 300));

    // One step for the move itself, then one for each tick at 50, 100 and
    // 150 ms; the move posted after each step is taken without scrolling.
    const int step = 36;
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), startX + 4 * step);
    // Handed out: the move, three ticks, three posted moves, Escape.
    EXPECT_EQ(m_script.Handed(), 8);
    EXPECT_FALSE(m_script.TimerRunning());
    ASSERT_EQ(positions.size(), 8u);
    EXPECT_EQ(positions[0], startX);
    EXPECT_EQ(positions[1], startX + step);
    EXPECT_EQ(positions[2], startX + 2 * step);
    EXPECT_EQ(positions[3], startX + 2 * step);
    EXPECT_EQ(positions[4], startX + 3 * step);
    // The feedback followed the scrolling and went away with Escape.
    const QImage shown = m_view->BackBuffer().copy();
    m_view->Invalidate();
    m_view->UpdateWindow();
    EXPECT_EQ(m_view->BackBuffer(), shown);
}

TEST_F(LineTool, ThePointerBackInsideStopsTheTimer)
{
    const POINT size = m_view->Services().GetViewportSize();
    const POINT r = m_view->Services().GetRulerOffset();
    m_script.Add(TrackEvent::Move(r.x + size.x + 10, r.y + 100, MK_LBUTTON), 10);
    bool runningOutside = false;
    m_view->m_onWait = [&] { runningOutside = runningOutside || m_script.TimerRunning(); };
    m_script.Add(TrackEvent::Move(r.x + 100, r.y + 100, MK_LBUTTON), 10);
    m_script.Wait(500);
    m_script.Add(TrackEvent::Release(MK_LBUTTON, r.x + 100, r.y + 100), 0);
    EXPECT_TRUE(Run(kToolLine, 300, 300, {}, 0));
    EXPECT_TRUE(runningOutside);
    // No ticks while the pointer was inside: move, move, release.
    EXPECT_EQ(m_script.Handed(), 3);

    // With NoAutoScroll the view never scrolls and no timer runs.
    Remove(OnlyLine());
    const int x = m_view->Viewport().HorizontalPosition();
    runningOutside = false;
    m_script.Add(TrackEvent::Move(r.x + size.x + 10, r.y + 100, MK_LBUTTON), 10);
    m_script.Wait(200);
    m_script.Add(TrackEvent::Key(VK_ESCAPE, true), 0);
    EXPECT_FALSE(Run(kToolLine, 300, 300, {}, TrackFlags::NoAutoScroll));
    EXPECT_FALSE(runningOutside);
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), x);
}

TEST_F(LineTool, RealMouseEventsDrawTheLineThroughTheViewsOwnSource)
{
    // The view's own tracking source: the window's input while the loop
    // runs, waiting in an event loop of its own.
    m_view->m_pScript = nullptr;
    m_view->activateWindow();
    QApplication::setActiveWindow(m_view.get());
    m_view->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    const POINT to = ClientOf(260, 180);
    QTimer::singleShot(0, m_view.get(), [this, to] {
        QTest::mouseMove(m_view.get(), QPoint(to.x, to.y));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(to.x, to.y));
    });
    EXPECT_TRUE(Run(kToolLine, 100, 100));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[0], P(100, 100));
    EXPECT_EQ(OnlyLine()->m_ends[1], P(260, 180));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(m_view->IsRenderingHeld());
}

}  // namespace
