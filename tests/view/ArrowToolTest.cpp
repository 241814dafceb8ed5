// The arrow tool through a real drawing view: presses with a scripted mouse
// (and one with Qt's own mouse events), selecting and cycling, the marquee,
// moving with snapping and the axis lock, the outline drag that copies,
// handle drags, locked objects, the arrow keys and the area labels' undo.

#include "ids/CommandIds.h"
#include "tools/ToolTestSupport.h"

#include "model/VQArea.h"
#include "model/LinkVertex.h"
#include "model/VQPolygonShape.h"
#include "platform/CmdUI.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "tools/ToolTable.h"
#include "support/ViewCommandRoute.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// Ids under which the undo steps are recorded, compared with what UndoNames returns.
constexpr int kReselect = 504;
constexpr int kMove = 517;
constexpr int kResize = 518;

// Returns a closed four-point polygon that belongs to no drawing until the caller adds it.
CVQPolygonShape* NewSquare(double left, double top, double size)
{
    auto* poly = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    // Clockwise from the top left, as y grows downwards, so index 0 and index 2 are opposite
    // corners.
    const LongPoint corners[4] = {P(left, top), P(left + size, top), P(left + size, top + size),
                                  P(left, top + size)};
    for (int i = 0; i < 4; ++i)
        poly->SetShapePoint(i, corners[i]);
    poly->UpdateExtents();
    return poly;
}

// A press runs the whole drag inside OnLButtonDown, which reads the later moves, keys and the
// release from the script. A test therefore queues these events first and calls Press last; when
// Press returns, the drag is over and its result can be checked.
class ArrowTool : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        // Message boxes are answered with OK and their text is kept, so a test does not stop at a
        // dialog and can check what was said.
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, so the old one must be back before the
        // fixture goes away.
        SetMessageBoxHandler(m_oldBox);
        ToolFixture::TearDown();
    }
    CVQLineShape* AddLine(double x1, double y1, double x2, double y2)
    {
        CVQLineShape* line = NewLine(x1, y1, x2, y2);
        m_doc.AddShape(line);
        return line;
    }
    // A press of the arrow tool at a drawing point; the script holds the rest.
    void Press(double x, double y, UINT flags = 0)
    {
        // The scripted cursor is put on the press point as well, so the cursor position and the
        // button message agree.
        const POINT c = ClientOf(x, y);
        m_script.SetCursorPos(c);
        m_view->OnLButtonDown(flags | MK_LBUTTON, c);
    }
    // A click: press and release on the same spot.
    void Click(double x, double y, UINT flags = 0)
    {
        // The release has to be in the queue before the press, which does not return until the
        // drag has ended.
        ReleaseAt(x, y);
        Press(x, y, flags);
    }
    std::vector<CVQShape*> Selection() const { return m_view->GetSelection(); }
    std::vector<int> UndoNames() const
    {
        // Runs to the undo position and not to the count, so steps that have been undone are left
        // out.
        std::vector<int> names;
        for (int i = 0; i < m_view->UndoHistory().GetUndoPosition(); ++i)
            names.push_back(m_view->UndoHistory().GetUndoItem(i).m_actionStringId);
        return names;
    }
    bool Enabled(UINT command)
    {
        // A command the view does not route fails the test here, so it is not mistaken for one
        // that is merely disabled.
        CCmdUI ui(command);
        EXPECT_TRUE(m_view->OnCmdMsg(command, CCmdTarget::Code::Update, &ui));
        return ui.m_bEnabled;
    }

    std::vector<QString> m_boxes;
    MessageBoxHandler m_oldBox;
};

TEST_F(ArrowTool, ClickSelectsTheFrontmostObjectAndClicksThereCycleThroughTheStack)
{
    // The two lines cross at (200, 200), where each click below hits both. The second one added
    // lies in front, at index 0.
    AddLine(100, 200, 300, 200);
    AddLine(200, 100, 200, 300);
    CVQShape* front = Layer().m_shapes[0];
    CVQShape* back = Layer().m_shapes[1];
    // Adding the lines marked the document as changed; cleared so that the check below sees the
    // clicks alone.
    m_doc.SetModifiedFlag(false);

    Click(200, 200);
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{front});
    // A click where the selected object lies goes on to the one behind it, and after the last one
    // starts again at the front.
    Click(200, 200);
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{back});
    Click(200, 200);
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{front});
    // Selecting by clicking records nothing and changes nothing.
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
}

TEST_F(ArrowTool, ShiftClickAddsAnObjectAndTakesASelectedOneOut)
{
    CVQLineShape* a = AddLine(100, 100, 200, 100);
    CVQLineShape* b = AddLine(100, 300, 200, 300);
    Click(150, 100);
    Click(150, 300, MK_SHIFT);
    EXPECT_EQ(Selection(), (std::vector<CVQShape*>{a, b}));
    // The same click again takes the object out, since Shift toggles it.
    Click(150, 300, MK_SHIFT);
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{a});
    // Without Shift a click on another object replaces the selection.
    Click(150, 300);
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{b});
}

TEST_F(ArrowTool, MarqueeSelectsWhatItEnclosesOrTouches)
{
    // The marquee runs from (100, 100) to (200, 200). The first line lies inside it, the second
    // leaves it at x 200 on the way to 300, and the third is well outside.
    CVQLineShape* inside = AddLine(120, 120, 180, 160);
    CVQLineShape* crossing = AddLine(150, 190, 300, 190);
    AddLine(400, 400, 450, 450);
    struct Case {
        const char* name;
        UINT tool;
        bool alt;
        std::vector<CVQShape*> expected;
    };
    // Alt turns the arrow's marquee from enclosing to touching. The two marquee tools do the same
    // by their own kind, without Alt.
    const Case cases[] = {
        {"arrow, enclose", kToolArrow, false, {inside}},
        {"arrow with Alt, touch", kToolArrow, true, {crossing, inside}},
        {"enclosing tool", kToolMarquee, false, {inside}},
        {"touching tool", kToolTouchMarquee, false, {crossing, inside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendCommand(*m_view, c.tool);
        m_view->Selecting().DeselectAll();
        MoveTo(150, 170, MK_LBUTTON, c.alt);
        MoveTo(200, 200, MK_LBUTTON, c.alt);
        const POINT end = ClientOf(200, 200);
        // Built by hand so that the release carries the Alt state too and the key counts as held
        // to the end of the drag.
        TrackEvent release = TrackEvent::Release(MK_LBUTTON, end.x, end.y);
        release.alt = c.alt;
        m_script.Add(release, 10);
        Press(100, 100);
        std::vector<CVQShape*> got = Selection();
        std::vector<CVQShape*> expected = c.expected;
        // Both lists are sorted because the test is about which objects are selected, not in which
        // order.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        // Drawing must not stay held back once the marquee is gone.
        EXPECT_FALSE(m_view->IsRenderingHeld());
    }
}

TEST_F(ArrowTool, ShiftMarqueeKeepsTheSelectionAndAClickOnNothingClearsItAsReselect)
{
    CVQLineShape* a = AddLine(100, 100, 150, 100);
    CVQLineShape* b = AddLine(300, 300, 350, 300);
    Click(120, 100);
    ASSERT_EQ(Selection(), std::vector<CVQShape*>{a});

    // Shift is set in the key state as well as in the mouse flags, so both sources tell the same.
    KeyState().SetDown(VK_SHIFT, true);
    MoveTo(400, 400, MK_LBUTTON | MK_SHIFT);
    ReleaseAt(400, 400);
    // Starts on empty space and encloses the second line alone. The first one stays selected
    // because of Shift.
    Press(250, 250, MK_SHIFT);
    KeyState().SetDown(VK_SHIFT, false);
    EXPECT_EQ(Selection(), (std::vector<CVQShape*>{a, b}));

    Click(260, 420);
    EXPECT_TRUE(Selection().empty());
    // The one step comes from the click on nothing. The click that selected and the marquee that
    // added recorded none.
    EXPECT_EQ(UndoNames(), std::vector<int>{kReselect});
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(Selection().size(), 2u);
}

TEST_F(ArrowTool, DragMovesBySnappedOffsetAndRecordsMove)
{
    m_view->SetGrid(ScalePair{10, 1}, LongPoint{0, 0});
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    m_doc.SetModifiedFlag(false);
    // Pressed 3 points right of a grid point: the movement runs from that
    // grid point to the one nearest the pointer.
    MoveTo(115, 120, MK_LBUTTON);
    MoveTo(127, 141, MK_LBUTTON);
    ReleaseAt(127, 141);
    Press(103, 100);
    // The press snaps from (103, 100) to (100, 100) and the release from (127, 141) to (130, 140),
    // so the line moves by (30, 40). The raw pointer movement would have been (24, 41).
    EXPECT_EQ(line->m_ends[0], P(130, 140));
    EXPECT_EQ(line->m_ends[1], P(230, 140));
    EXPECT_EQ(UndoNames(), std::vector<int>{kMove});
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    // The size lines shown during the drag must be gone after it.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_view->GetSizeLine(i).isEmpty());
    m_view->UndoHistory().UndoAction();
    // Undo brings back a new object, so the line has to be fetched again.
    line = OnlyLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
}

TEST_F(ArrowTool, ShiftLocksTheDragToTheAxisOfItsFirstMovementUntilReleased)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    Click(150, 100);
    // Mostly right first: horizontal, even when the pointer then goes down.
    MoveTo(180, 110, MK_LBUTTON | MK_SHIFT);
    MoveTo(190, 200, MK_LBUTTON | MK_SHIFT);
    ReleaseAt(190, 200);
    Press(150, 100);
    // The first movement is (30, 10), so the drag is held to the horizontal: the pointer ends at
    // (40, 100) from the press, and the line moves by (40, 0).
    EXPECT_EQ(line->m_ends[0], P(140, 100));

    // Mostly down first: vertical; Shift let go frees both axes.
    MoveTo(195, 150, MK_LBUTTON | MK_SHIFT);
    MoveTo(230, 150, MK_LBUTTON | MK_SHIFT);
    MoveTo(230, 160, MK_LBUTTON);
    ReleaseAt(230, 160);
    Press(190, 100);
    // The line starts at x 140 here. The first movement is (5, 50), which locks the drag to the
    // vertical, but the release comes without Shift, so the full (40, 60) counts: 140 + 40 = 180
    // and 100 + 60 = 160.
    EXPECT_EQ(line->m_ends[0], P(180, 160));
}

TEST_F(ArrowTool, EscapeOrAZeroDragLeavesDocumentAndHistoryAlone)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    // A click is a drag of no distance; it selects the line, and the history check below covers it
    // too.
    Click(150, 100);
    m_doc.SetModifiedFlag(false);
    MoveTo(180, 150, MK_LBUTTON);
    // Queued after a move, so the drag is already under way when it is cancelled.
    Key(VK_ESCAPE, true);
    Press(150, 100);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    // Cancelling takes back the movement but not the selection.
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{line});
}

TEST_F(ArrowTool, AnExceptionInADragLeavesNoSnapshotForTheNextDrag)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    // The input fails as the drag waits for its first event: the drag
    // leaves by an exception between opening and closing its snapshot.
    m_view->m_onWait = [] { throw std::runtime_error("input lost"); };
    // The failed drag does not get to read these two events. They stay in the script and serve the
    // second press below, which queues none of its own.
    MoveTo(180, 150, MK_LBUTTON);
    ReleaseAt(180, 150);
    EXPECT_THROW(Press(150, 100), std::runtime_error);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);

    // A change made after the failed drag, then a drag that works. Its undo
    // step holds the state just before it: undoing keeps the new line. A
    // snapshot left over from the failed drag would take the line away.
    m_view->m_onWait = nullptr;
    // Added straight to the document without an undo step, so it is in the drawing but in no
    // earlier snapshot.
    AddLine(100, 300, 200, 300);
    Press(150, 100);
    // The leftover events move the line by (30, 50).
    EXPECT_EQ(line->m_ends[0], P(130, 150));
    EXPECT_EQ(UndoNames(), std::vector<int>{kMove});
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    m_view->UndoHistory().UndoAction();
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
    std::vector<LongPoint> starts;
    for (int i = 0; i < 2; ++i) {
        auto* restored = dynamic_cast<CVQLineShape*>(Layer().m_shapes[i]);
        ASSERT_NE(restored, nullptr);
        starts.push_back(restored->m_ends[0]);
    }
    // The starts are searched for and not compared by index, so the stacking order after the undo
    // does not matter here.
    EXPECT_NE(std::find(starts.begin(), starts.end(), P(100, 100)), starts.end());
    EXPECT_NE(std::find(starts.begin(), starts.end(), P(100, 300)), starts.end());
}

// The drawing and its selection as an undo step stores them.
QByteArray SnapshotBytes(CSolvaneView& view)
{
    CMemFile file;
    view.UndoHistory().TakeSnapshot(&file);
    // QByteArray copies the bytes, so the result stays valid after the memory file is gone.
    return QByteArray(reinterpret_cast<const char*>(file.GetData()), qsizetype(file.GetLength()));
}

struct DeferredDragCase {
    bool shift;           // Shift on the older of two selected lines: it alone moves, made the newest first
    bool cancelled;       // Escape before the release
    bool takenMeanwhile;  // whether the snapshot exists while the drag runs
};

class DeferredDragSnapshot : public ArrowTool, public ::testing::WithParamInterface<DeferredDragCase> {};

// A plain drag changes nothing in the drawing until the release, so its snapshot can wait until
// then. With Shift the stacking order changes before the drag starts waiting, so the snapshot must
// already exist.
TEST_P(DeferredDragSnapshot, IsTakenOnlyBeforeTheFirstChangeAndUndoGivesTheSameBytes)
{
    const DeferredDragCase c = GetParam();
    CVQLineShape* older = AddLine(100, 100, 200, 100);
    CVQLineShape* newer = AddLine(100, 300, 200, 300);
    // The older line is selected first and the newer one added, so both move when Shift is not
    // held.
    m_view->Services().SelectShape(older, false, false);
    m_view->Services().SelectShape(newer, true, false);
    const QByteArray before = SnapshotBytes(*m_view);
    std::vector<bool> taken;
    // Runs each time the drag waits for input and notes whether the snapshot exists at that
    // moment.
    m_view->m_onWait = [&] { taken.push_back(m_view->UndoHistory().HasPendingSnapshot()); };
    MoveTo(180, 150, MK_LBUTTON);
    if (c.cancelled)
        Key(VK_ESCAPE, true);
    else
        ReleaseAt(180, 150);
    Press(150, 100, c.shift ? MK_SHIFT : 0);
    // The hook refers to a local variable, so it must be gone before any return from the test.
    m_view->m_onWait = nullptr;

    // With no wait recorded, the loop below would pass without checking anything.
    ASSERT_FALSE(taken.empty());
    for (const bool t : taken)
        EXPECT_EQ(t, c.takenMeanwhile);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    if (c.cancelled) {
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
        EXPECT_EQ(older->m_ends[0], P(100, 100));
        return;
    }
    EXPECT_EQ(older->m_ends[0], P(130, 150));
    // The drag covers (30, 50). Without Shift the newer line goes along, from (100, 300) to (130,
    // 350); with Shift it stays.
    EXPECT_EQ(newer->m_ends[0], c.shift ? P(100, 300) : P(130, 350));
    EXPECT_EQ(UndoNames(), std::vector<int>{kMove});
    EXPECT_NE(SnapshotBytes(*m_view), before);
    m_view->UndoHistory().UndoAction();
    // The snapshot holds the selection too, so equal bytes mean that the objects, their order and
    // the selection are all back.
    EXPECT_EQ(SnapshotBytes(*m_view), before);
}

// In order: a plain drag that is cancelled, a plain drag that is finished, and one with Shift.
// Only the last expects a snapshot during the drag.
const DeferredDragCase kDeferredDragCases[] = {
    {false, true, false},
    {false, false, false},
    {true, false, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, DeferredDragSnapshot, ::testing::ValuesIn(kDeferredDragCases));

TEST_F(ArrowTool, LockedObjectsAreSelectedButNeverMovedOrReshaped)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    line->m_locked = 1;
    Click(150, 100);
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{line});
    // The body and the handle of the locked line.
    for (double x : {150.0, 200.0})
        Press(x, 100);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
    EXPECT_EQ(line->m_ends[1], P(200, 100));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    // The arrow keys leave it too, recording nothing.
    m_view->OnKeyDown(VK_RIGHT, false);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
}

TEST_F(ArrowTool, HandleDragsReshapeALineAndAPolygonAsResize)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    Click(150, 100);
    MoveTo(220, 150, MK_LBUTTON);
    ReleaseAt(220, 150);
    // The point is the line's second end, where the selected line has a handle, so the press drags
    // that end instead of moving the line.
    Press(200, 100);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
    EXPECT_EQ(line->m_ends[1], P(220, 150));

    CVQPolygonShape* square = NewSquare(300, 300, 100);
    m_doc.AddShape(square);
    // Selected beforehand, so that the press below finds a handle at the corner.
    m_view->Services().SelectShape(square, false, false);
    MoveTo(450, 420, MK_LBUTTON);
    ReleaseAt(450, 420);
    // Takes hold of corner 2 at (400, 400). It follows the pointer to (450, 420), and the opposite
    // corner stays.
    Press(400, 400);
    EXPECT_EQ(square->GetShapePoint(2), P(450, 420));
    EXPECT_EQ(square->GetShapePoint(0), P(300, 300));
    EXPECT_EQ(UndoNames(), (std::vector<int>{kResize, kResize}));
    EXPECT_FALSE(m_view->GetCursorReadout().handleDragActive);
}

TEST_F(ArrowTool, LinkedVerticesFollowAMoveAndALockedPartnerUndoesIt)
{
    CVQLineShape* moved = AddLine(100, 100, 200, 100);
    CVQLineShape* follower = AddLine(200, 100, 200, 300);
    // Both entries carry the number 1, which ties vertex 1 of the first line to vertex 0 of the
    // second. The two vertices already share the point (200, 100).
    Layer().m_links.AddTail(new CLinkVertex(1, moved, 1));
    Layer().m_links.AddTail(new CLinkVertex(1, follower, 0));
    m_view->Services().SelectShape(moved, false, false);
    m_view->OnKeyDown(VK_DOWN, true);   // one pixel without grid
    Fixed pixel = 0;
    m_view->Services().GetMapper().DPtoLPLength(pixel, 1);
    // The expected distance is one device pixel turned into drawing units by the view's own
    // mapper, so it holds at the zoom in use.
    EXPECT_EQ(moved->m_ends[1], (LongPoint{Pt(200), Pt(100) + pixel}));
    EXPECT_EQ(follower->m_ends[0], moved->m_ends[1]);
    // The tied end alone follows; the second line is stretched and not moved as a whole.
    EXPECT_EQ(follower->m_ends[1], P(200, 300));

    // Locked but still tied: the next nudge would have to drag a vertex that must not move.
    follower->m_locked = 1;
    m_view->OnKeyDown(VK_DOWN, false);
    // The drawing comes back from the snapshot taken before the nudge.
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
    for (CVQShape* shape : Layer().m_shapes) {
        auto* line = dynamic_cast<CVQLineShape*>(shape);
        ASSERT_NE(line, nullptr);
        // The restored objects are new, so the old pointers are of no use and the lock tells the
        // two lines apart. Both still show the first nudge, one pixel down and not two.
        if (line->m_locked)
            EXPECT_EQ(line->m_ends[0], (LongPoint{Pt(200), Pt(100) + pixel}));
        else
            EXPECT_EQ(line->m_ends[1], (LongPoint{Pt(200), Pt(100) + pixel}));
    }
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "Unable to complete action as object is tied to an object which is locked.");
    // The first nudge is the one step; the refused one left none.
    EXPECT_EQ(UndoNames(), std::vector<int>{kMove});
}

TEST_F(ArrowTool, ArrowKeysNudgeByTheGridStepOrOnePixelWithCtrl)
{
    m_view->SetGrid(ScalePair{10, 1}, LongPoint{0, 0});
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    m_view->Services().SelectShape(line, false, false);
    Fixed pixel = 0;
    m_view->Services().GetMapper().DPtoLPLength(pixel, 1);
    struct Step {
        UINT key;
        bool ctrl;
        LongPoint by;
    };
    // The first four steps go round a square of 10 points and end at (100, 100) again. The last
    // two use Ctrl and move by one pixel in spite of the grid.
    const Step steps[] = {
        {VK_RIGHT, false, {Pt(10), 0}}, {VK_DOWN, false, {0, Pt(10)}},  {VK_LEFT, false, {Pt(-10), 0}},
        {VK_UP, false, {0, Pt(-10)}},   {VK_RIGHT, true, {pixel, 0}},   {VK_UP, true, {0, -pixel}},
    };
    LongPoint expected = P(100, 100);
    for (const Step& s : steps) {
        // Set in each step, also to false, so Ctrl does not carry over from one step to the next.
        KeyState().SetDown(VK_CONTROL, s.ctrl);
        m_view->OnKeyDown(s.key, false);
        expected = LongPoint{expected.x + s.by.x, expected.y + s.by.y};
        EXPECT_EQ(line->m_ends[0], expected);
    }
    KeyState().SetDown(VK_CONTROL, false);
    EXPECT_EQ(UndoNames(), std::vector<int>(6, kMove));
    // Nothing selected: nothing happens.
    m_view->Selecting().DeselectAll();
    m_view->OnKeyDown(VK_RIGHT, false);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 6);
}

TEST_F(ArrowTool, CtrlAltDragOfAnObjectDuplicatesItAtTheOffset)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    // Ctrl and Alt are held in the key state for the whole drag and are also in the event flags.
    KeyState().SetDown(VK_CONTROL, true);
    KeyState().SetDown(VK_MENU, true);
    MoveTo(160, 140, MK_LBUTTON | MK_CONTROL, true);
    MoveTo(170, 160, MK_LBUTTON | MK_CONTROL, true);
    ReleaseAt(170, 160);
    Press(150, 100, MK_CONTROL);
    KeyState().SetDown(VK_CONTROL, false);
    KeyState().SetDown(VK_MENU, false);
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
    ASSERT_EQ(Selection().size(), 1u);
    auto* copy = dynamic_cast<CVQLineShape*>(Selection()[0]);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, line);
    const POINT from = ClientOf(150, 100);
    const POINT to = ClientOf(170, 160);
    Fixed dx = 0;
    Fixed dy = 0;
    // The copy is offset by whole device pixels, so the expected distance is worked out from
    // client points. Rounding to pixels can make it differ from a plain (20, 60).
    m_view->Services().GetMapper().DPtoLPLength(dx, to.x - from.x);
    m_view->Services().GetMapper().DPtoLPLength(dy, to.y - from.y);
    EXPECT_EQ(copy->m_ends[0], (LongPoint{Pt(100) + dx, Pt(100) + dy}));
    // The copy is recorded as a Move, and undoing this one step removes it.
    EXPECT_EQ(UndoNames(), std::vector<int>{kMove});
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(Layer().m_shapes.GetSize(), 1);
}

TEST_F(ArrowTool, SelectAllAndSelectNone)
{
    // Nothing to select in an empty drawing, so the command is off.
    EXPECT_FALSE(Enabled(kCmdSelectAll));
    AddLine(100, 100, 200, 100);
    AddLine(100, 300, 200, 300);
    EXPECT_TRUE(Enabled(kCmdSelectAll));
    m_view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    EXPECT_EQ(Selection().size(), 2u);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    m_view->OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
    EXPECT_TRUE(Selection().empty());
    // Clearing the selection is recorded, while selecting everything was not.
    EXPECT_EQ(UndoNames(), std::vector<int>{kReselect});
}

TEST_F(ArrowTool, EditDatumTwiceCentresTheDatum)
{
    CVQPolygonShape* square = NewSquare(100, 100, 100);
    m_doc.AddShape(square);
    m_view->Services().SelectShape(square, false, false);
    EXPECT_TRUE(Enabled(kCmdEditDatum));
    SendCommand(*m_view, kCmdEditDatum);
    EXPECT_EQ(m_view->CurrentTool(), kToolDatumEdit);
    SendCommand(*m_view, kCmdEditDatum);
    // The first command switches to the datum tool. The second, given while that tool is active,
    // puts the datum in the middle of the square: (100 + 200) / 2 = 150 on both axes.
    EXPECT_EQ(square->GetDatum(), P(150, 150));
}

TEST_F(ArrowTool, AreaLabelCommandsDropTheRedoStates)
{
    CVQPolygonShape* square = NewSquare(100, 100, 100);
    m_doc.AddShape(square);
    m_view->Services().SelectShape(square, false, false);
    ASSERT_TRUE(Enabled(kCmdShowArea));
    // A nudge that is undone at once leaves a state to redo, which the label command then has to
    // drop.
    m_view->OnKeyDown(VK_RIGHT, false);
    m_view->UndoHistory().UndoAction();
    // The undo replaced the square, so it is fetched and selected again.
    square = dynamic_cast<CVQPolygonShape*>(Layer().m_shapes[0]);
    ASSERT_NE(square, nullptr);
    m_view->Services().SelectShape(square, false, false);
    SendCommand(*m_view, kCmdShowArea);
    ASSERT_TRUE(square->HasAreaLabel());
    // Position and count are equal, so nothing is left to redo.
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), m_view->UndoHistory().GetUndoCount());
    // Must do nothing. A redo state left over would bring back the nudged drawing, which has no
    // label.
    m_view->UndoHistory().RedoAction();
    // The label made after the undo is still there.
    bool labelled = false;
    for (CVQShape* s : Layer().m_shapes)
        labelled = labelled || s->HasAreaLabel();
    EXPECT_TRUE(labelled);
    // The square and its label.
    EXPECT_EQ(Layer().m_shapes.GetSize(), 2);
}

TEST_F(ArrowTool, RealMouseEventsSelectAndMoveThroughTheViewsOwnSource)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    // Without a script the view takes its input from Qt's own events.
    m_view->m_pScript = nullptr;
    QApplication::setActiveWindow(m_view.get());
    QCoreApplication::processEvents();
    const POINT from = ClientOf(150, 100);
    const POINT to = ClientOf(190, 130);
    // The press below does not return until the drag ends, so the move and the release are put in
    // the event queue first and arrive while the drag waits.
    QTimer::singleShot(0, m_view.get(), [this, to] {
        QTest::mouseMove(m_view.get(), QPoint(to.x, to.y));
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(to.x, to.y));
    });
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(from.x, from.y));
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{line});
    // The pointer moves by (40, 30), from (150, 100) to (190, 130), and the line goes with it.
    EXPECT_EQ(line->m_ends[0], P(140, 130));
    EXPECT_EQ(UndoNames(), std::vector<int>{kMove});
    // The drag must let go of the mouse and of the held drawing when it ends.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(m_view->IsRenderingHeld());
}

}  // namespace
