// The rotate tool's dial, the reference point and line, Distribute On Line
// and Mirror, through the tracking loop of a real view with a scripted
// mouse: the angles and positions they give against the plain geometry,
// what cancelling leaves, the undo step each records, and the drawing put
// back with message 6118 when an object tied to a moved one is locked.

#include "ToolTestSupport.h"

#include "app/SolvaneApp.h"
#include "support/ScopedViewSettings.h"
#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/VQRectangle.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "tools/DistributeSketcher.h"
#include "tools/MirrorSetupDlg.h"
#include "tools/RefLineSketcher.h"
#include "tools/RefPointSketcher.h"
#include "tools/RotateSketcher.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"
#include "view/commands/ViewEditor.h"

#include <QRadioButton>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Stands in for the view's side of the rotate tool and records what the
// tool asks.
class RecordedRotation : public IRotateSelectionServices {
public:
    void DrawSelectionTrack(CDC*, const TrackRotation* transform) override
    {
        ++draws;
        if (transform)
            lastDrawn = *transform;
    }
    void BeginPendingUndo() override { calls += "begin "; }
    void CommitPendingUndo(int id) override { calls += "commit" + std::to_string(id) + " "; }
    void DiscardPendingUndo(bool restore) override { calls += restore ? "restore " : "discard "; }
    bool RotateSelection(Fixed a, int pivotCode, const LongPoint* p) override
    {
        calls += "rotate ";
        angle = a;
        pivot = pivotCode;
        point = p ? *p : LongPoint{0, 0};
        return result;
    }
    void ClearResizeShape() override { calls += "forget "; }

    std::string calls;
    int draws = 0;
    TrackRotation lastDrawn;
    Fixed angle = -1;
    int pivot = -1;
    LongPoint point{0, 0};
    bool result = true;
};

class RotateFixture : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text.toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_oldBox);
        ToolFixture::TearDown();
    }
    // The page pixel of a drawing point: where a press hands a tool its start.
    POINT PageOf(double x, double y) const
    {
        const POINT c = ClientOf(x, y);
        const POINT o = m_view->Services().GetScrollOrigin(true);
        return POINT{c.x + o.x, c.y + o.y};
    }
    // Tracks a sketcher from a press at the drawing point, as the view does.
    bool Track(CSketcher& tool, double x, double y, int flags)
    {
        const POINT c = ClientOf(x, y);
        m_script.SetCursorPos(c);
        const POINT page = PageOf(x, y);
        const RECT clip = m_view->Services().GetDrawingAreaRect();
        return tool.Track(m_view.get(), &page, &clip, flags);
    }
    // A point at a distance and angle (degrees, counterclockwise on the
    // screen) from a centre.
    static std::pair<double, double> Polar(double cx, double cy, double r, double degrees)
    {
        const double a = degrees * std::numbers::pi / 180.0;
        return {cx + r * std::cos(a), cy - r * std::sin(a)};
    }
    QByteArray DocBytes()
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        m_doc.Serialize(ar);
        ar.Close();
        return file.Detach();
    }
    // Ties a vertex of one object to a vertex of another on the active layer.
    void Tie(CVQShape* a, int va, CVQShape* b, int vb)
    {
        const std::int32_t key = ++Layer().m_lastLinkKey;
        Layer().m_links.AddTail(new CLinkVertex(key, a, va));
        Layer().m_links.AddTail(new CLinkVertex(key, b, vb));
    }
    CVQLineShape* AddLine(double x1, double y1, double x2, double y2)
    {
        CVQLineShape* line = NewLine(x1, y1, x2, y2);
        line->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(line);
        return line;
    }
    static std::string TiedToLockedText() { return LoadQString(kMsgTiedToLocked).toStdString(); }

    std::vector<std::string> m_boxes;
    MessageBoxHandler m_oldBox;
};

constexpr Fixed Degrees(int d)
{
    return Fixed(d * 65536);
}

// ---- the rotate tool's dial -------------------------------------------------------------------

class RotateDial : public RotateFixture {};

TEST_F(RotateDial, DegreesFollowThePointerInStepsOfFiveOrOneWithCtrl)
{
    struct Case {
        double pointer;   // the pointer's direction from the pivot, degrees
        bool ctrl;
        int degrees;      // the turn applied
    };
    const Case cases[] = {
        {37.0, false, 35}, {37.0, true, 37},   {92.0, false, 90},  {92.0, true, 92},  {181.0, false, 180},
        {181.0, true, 181}, {358.0, false, 355}, {358.0, true, 358}, {3.0, false, 0},  {359.9, false, 0},
        {359.9, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        SCOPED_TRACE(c.ctrl);
        RecordedRotation rec;
        // Alt held at the press: the pivot is the pressed point itself.
        CRotateSketcher tool(0, false, nullptr, rec);
        const auto [x, y] = Polar(400, 300, 200, c.pointer);
        MoveTo(x, y, c.ctrl ? MK_CONTROL : 0);
        ReleaseAt(x, y);
        EXPECT_TRUE(Track(tool, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
        EXPECT_EQ(tool.m_ptPivot, P(400, 300));
        EXPECT_EQ(rec.calls, "begin rotate commit521 forget ");
        EXPECT_EQ(rec.angle, Degrees(c.degrees));
        // Alt: everything turns about the pivot.
        EXPECT_EQ(rec.pivot, 2);
        EXPECT_EQ(rec.point, P(400, 300));
        EXPECT_GT(rec.draws, 0);
        KeyState().Reset();
    }
}

TEST_F(RotateDial, ShiftTwiceSweepsTheSecondsAndCtrlStepsBack)
{
    RecordedRotation rec;
    CRotateSketcher tool(0, false, nullptr, rec);
    // Shift: minutes, then seconds. The pointer straight up (90 degrees)
    // gives 15 seconds, straight down 45.
    Key(VK_SHIFT, true);
    Key(VK_SHIFT, false);
    Key(VK_SHIFT, true);
    Key(VK_SHIFT, false);
    MoveTo(400, 100);
    MoveTo(400, 500);
    ReleaseAt(400, 500);
    EXPECT_TRUE(Track(tool, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
    EXPECT_EQ(tool.m_unit, CRotateSketcher::kSeconds);
    EXPECT_EQ(tool.m_seconds, 45);
    EXPECT_EQ(tool.m_degrees, 0);
    EXPECT_EQ(tool.m_minutes, 0);
    EXPECT_EQ(rec.angle, DMSToFixedAngle(0, 0, 45));

    // Minutes, then Ctrl goes back to degrees; a third Shift past seconds
    // changes nothing.
    RecordedRotation again;
    CRotateSketcher back(0, false, nullptr, again);
    Key(VK_SHIFT, true);
    Key(VK_SHIFT, false);
    MoveTo(200, 300);   // 180 degrees: 30 minutes
    Key(VK_CONTROL, true);
    Key(VK_CONTROL, false);
    ReleaseAt(200, 300);
    EXPECT_TRUE(Track(back, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
    EXPECT_EQ(back.m_unit, CRotateSketcher::kDegrees);
    EXPECT_EQ(back.m_minutes, 30);
    EXPECT_EQ(again.angle, DMSToFixedAngle(180, 30, 0));
}

TEST_F(RotateDial, TheSingleObjectsOwnRotationIsTakenOffAndThePivotLiesBehindThePress)
{
    // Alt held: rotated 10 degrees already, the pointer at 30 turns it by 20.
    {
        RecordedRotation rec;
        CRotateSketcher tool(Degrees(10), false, nullptr, rec);
        const auto [x, y] = Polar(400, 300, 200, 30.0);
        MoveTo(x, y);
        ReleaseAt(x, y);
        EXPECT_TRUE(Track(tool, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
        EXPECT_EQ(rec.angle, Degrees(20));
    }
    // Without Alt the pivot lies 20 pixels behind the press along the
    // current angle (here 90 degrees: below it), and every object turns
    // about its own centre.
    {
        RecordedRotation rec;
        CRotateSketcher tool(Degrees(90), true, nullptr, rec);
        Fixed behind = 0;
        m_view->Services().GetMapper().DPtoLPLength(behind, 20);
        ReleaseAt(400, 300);
        EXPECT_TRUE(Track(tool, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
        EXPECT_NEAR(tool.m_ptPivot.x, P(400, 300).x, 1);
        EXPECT_NEAR(tool.m_ptPivot.y, P(400, 300).y + behind, 1);
        EXPECT_EQ(rec.pivot, 0);
        // Released where it was pressed: the direction from the pivot is
        // the angle it started with, so nothing turns.
        EXPECT_EQ(rec.angle, 0);
    }
    // A reference point: everything turns about it.
    {
        RecordedRotation rec;
        const LongPoint ref = P(123, 456);
        CRotateSketcher tool(0, true, &ref, rec);
        ReleaseAt(400, 300);
        EXPECT_TRUE(Track(tool, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
        EXPECT_EQ(rec.pivot, 2);
        EXPECT_EQ(rec.point, ref);
        EXPECT_EQ(rec.lastDrawn.pivotKind, 2);
        EXPECT_EQ(rec.lastDrawn.pivot, ref);
    }
}

TEST_F(RotateDial, CancelTurnsNothingAndARefusedTurnIsPutBackWith6118)
{
    for (const TrackEvent& end : {TrackEvent::Key(VK_ESCAPE, true), TrackEvent::Press(MK_RBUTTON, 0, 0)}) {
        RecordedRotation rec;
        CRotateSketcher tool(0, false, nullptr, rec);
        MoveTo(450, 250);
        TrackEvent e = end;
        e.point = ClientOf(450, 250);
        m_script.Add(e, 10);
        EXPECT_FALSE(Track(tool, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
        EXPECT_EQ(rec.calls, "");
        KeyState().Reset();
    }
    EXPECT_TRUE(m_boxes.empty());

    RecordedRotation refused;
    refused.result = false;
    CRotateSketcher tool(0, false, nullptr, refused);
    MoveTo(450, 250);
    ReleaseAt(450, 250);
    EXPECT_TRUE(Track(tool, 400, 300, TrackFlags::NoAutoScroll | TrackFlags::NoSnap));
    EXPECT_EQ(refused.calls, "begin rotate restore ");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], TiedToLockedText());
}

// ---- the rotate tool in the view --------------------------------------------------------------

class RotateInView : public RotateFixture {
public:
    // The program's tools as the table alone builds them, answering what
    // the last run did.
    struct TableTools : CSolvaneView::ToolRunner {
        bool IsTool(UINT toolId) override { return IsSketcherTool(toolId); }
        bool Run(UINT toolId, CSolvaneView& view, const ToolTarget& target, POINT pressed, const RECT* clip,
                 int flags) override
        {
            ++runs;
            flagsSeen = flags;
            result = RunSketcherTool(toolId, view.Services(), target, pressed, clip, flags);
            return result;
        }
        int runs = 0;
        int flagsSeen = -1;
        bool result = false;
    };
    // A press of the rotate tool at the drawing point, as the user makes it:
    // true when the tool ran once and turned (or refused to turn) the selection.
    bool PressRotateAt(double x, double y)
    {
        m_view->Editor().SetCurrentTool(kToolRotate);
        m_view->SetToolRunner(&m_tools);
        m_script.SetCursorPos(ClientOf(x, y));
        m_view->OnLButtonDown(MK_LBUTTON, ClientOf(x, y));
        m_view->SetToolRunner(nullptr);
        EXPECT_EQ(m_tools.flagsSeen, TrackFlags::NoAutoScroll | TrackFlags::NoSnap);
        return m_tools.runs == 1 && m_tools.result;
    }
    TableTools m_tools;
};

TEST_F(RotateInView, AltTurnsTheSelectionAboutThePressedPointAndUndoPutsItBack)
{
    CVQLineShape* line = AddLine(300, 300, 400, 300);
    m_view->Services().SelectShape(line, false, false);
    const QByteArray before = DocBytes();
    KeyState().SetDown(VK_MENU, true);
    const auto [x, y] = Polar(300, 300, 200, 90.0);
    MoveTo(x, y, 0, true);
    ReleaseAt(x, y);
    EXPECT_TRUE(PressRotateAt(300, 300));
    // A quarter turn counterclockwise about (300, 300): the far end goes up.
    EXPECT_EQ(line->m_ends[0], P(300, 300));
    EXPECT_NEAR(line->m_ends[1].x, P(300, 300).x, 2);
    EXPECT_NEAR(line->m_ends[1].y, P(300, 200).y, 2);
    ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, kUndoRotate);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

// Nothing movable selected: the press still reaches the tool runner, whose
// tool then makes nothing, and the tool stays chosen.
TEST_F(RotateInView, APressWithNothingMovableSelectedTurnsNothing)
{
    CVQLineShape* locked = AddLine(300, 300, 400, 300);
    locked->m_locked = 1;
    for (const bool select : {false, true}) {
        SCOPED_TRACE(select);
        m_tools.runs = 0;
        if (select)
            m_view->Services().SelectShape(locked, false, false);
        const QByteArray before = DocBytes();
        EXPECT_FALSE(PressRotateAt(300, 300));
        EXPECT_EQ(m_tools.runs, 1);
        EXPECT_EQ(DocBytes(), before);
        EXPECT_EQ(m_view->CurrentTool(), UINT(kToolRotate));
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    }
}

TEST_F(RotateInView, ATiedLockedObjectPutsTheDrawingBackWith6118)
{
    CVQLineShape* line = AddLine(300, 300, 400, 300);
    CVQLineShape* locked = AddLine(400, 300, 400, 400);
    locked->m_locked = 1;
    Tie(line, 1, locked, 0);
    m_view->Services().SelectShape(line, false, false);
    const QByteArray before = DocBytes();
    KeyState().SetDown(VK_MENU, true);
    const auto [x, y] = Polar(300, 300, 200, 90.0);
    MoveTo(x, y, 0, true);
    ReleaseAt(x, y);
    EXPECT_TRUE(PressRotateAt(300, 300));
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], TiedToLockedText());
}

// ---- the reference point and line -------------------------------------------------------------

class ReferenceTools : public RotateFixture {};

TEST_F(ReferenceTools, ThePointIsPickedByTheNextPressAndEscGivesUp)
{
    CRefPointSketcher pick;
    MoveTo(250, 260);
    PressAt(250, 260);
    EXPECT_TRUE(Track(pick, 100, 100, 0));
    EXPECT_EQ(pick.m_point, P(250, 260));

    CRefPointSketcher cancelled;
    MoveTo(250, 260);
    Key(VK_ESCAPE, true);
    EXPECT_FALSE(Track(cancelled, 100, 100, 0));
    EXPECT_TRUE(Layer().m_shapes.GetSize() == 0);
}

TEST_F(ReferenceTools, TheLineGivesItsTwoPointsAndNothingWhenItHasNoLength)
{
    struct Case {
        double x2, y2;
        bool made;
    };
    const Case cases[] = {{300, 180, true}, {100, 400, true}, {100, 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x2);
        CRefLineSketcher line;
        if (c.made)
            MoveTo(c.x2, c.y2);
        ReleaseAt(c.x2, c.y2);
        EXPECT_EQ(Track(line, 100, 100, 0), c.made);
        if (c.made) {
            EXPECT_EQ(line.m_start, P(100, 100));
            EXPECT_EQ(line.m_end, P(c.x2, c.y2));
        }
        // The line is only a reference: no object is made.
        EXPECT_EQ(Layer().m_shapes.GetSize(), 0);
        EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    }
}

// ---- Distribute On Line -----------------------------------------------------------------------

class DistributeOnLine : public RotateFixture {
public:
    // Three rectangles of different sizes, each with its datum at its
    // top-left corner, selected in the order made.
    void MakeThree()
    {
        m_rects = {AddRect(50, 400, 70, 430), AddRect(500, 80, 540, 90), AddRect(200, 600, 230, 660)};
        for (CVQShape* r : m_rects) {
            r->SetDatumPoint(LongPoint{r->m_extents.left, r->m_extents.top});
            m_view->Services().SelectShape(r, true, false);
        }
    }
    CVQShape* AddRect(double l, double t, double r, double b)
    {
        auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
        const LongRect box{Pt(l), Pt(t), Pt(r), Pt(b)};
        for (int i = 0; i < 4; ++i)
            rect->SetShapePoint(i, box.GetCorner(i));
        rect->UpdateExtents();
        rect->SetDatumCode(CVQShape::kDatumDefault);
        m_doc.AddShape(rect);
        return rect;
    }
    void DrawLine(double x1, double y1, double x2, double y2, bool alt)
    {
        KeyState().SetDown(VK_MENU, alt);
        m_script.SetCursorPos(ClientOf(x1, y1));
        MoveTo(x2, y2, 0, alt);
        ReleaseAt(x2, y2);
        m_view->Editor().BeginModeTool(kModeToolDistribute, 0, PointSnapMode::Off);
        m_view->Selecting().OnDistributeModePress(PageOf(x1, y1));
    }
    std::vector<CVQShape*> m_rects;
};

TEST_F(DistributeOnLine, CentresOrDatumsGoToTheStartMiddleAndEnd)
{
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        RemoveAll();
        MakeThree();
        const QByteArray before = DocBytes();
        const int steps = m_view->UndoHistory().GetUndoPosition();
        DrawLine(100, 100, 300, 200, alt);
        const LongPoint expected[] = {P(100, 100), P(200, 150), P(300, 200)};
        for (int i = 0; i < 3; ++i) {
            const LongPoint r = alt ? m_rects[i]->GetDatum() : m_rects[i]->GetExtentsCenter();
            EXPECT_NEAR(r.x, expected[i].x, 1) << i;
            EXPECT_NEAR(r.y, expected[i].y, 1) << i;
        }
        EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
        ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + 1);
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(steps).m_actionStringId, kUndoDistribute);
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
        KeyState().Reset();
    }
}

TEST_F(DistributeOnLine, AnAreaLabelIsNoGapAndMovesWithItsObject)
{
    MakeThree();
    m_rects[1]->ShowAreaLabel(true, *m_view);
    CVQShape* label = m_rects[1]->GetShownAreaLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(m_view->GetSelection().size(), 4u);
    const LongPoint labelBefore = label->GetShapePoint(0);
    const LongPoint centreBefore = m_rects[1]->GetExtentsCenter();
    DrawLine(100, 100, 300, 200, false);
    // Two gaps: the middle object's centre on the middle of the line.
    const LongPoint middle = m_rects[1]->GetExtentsCenter();
    EXPECT_NEAR(middle.x, P(200, 150).x, 1);
    EXPECT_NEAR(middle.y, P(200, 150).y, 1);
    EXPECT_EQ(label->GetShapePoint(0) - labelBefore, middle - centreBefore);
}

TEST_F(DistributeOnLine, ATiedLockedObjectPutsTheDrawingBackWith6118AndCancelChangesNothing)
{
    MakeThree();
    CVQShape* locked = AddRect(700, 700, 720, 720);
    locked->m_locked = 1;
    Tie(m_rects[0], 0, locked, 0);
    const QByteArray before = DocBytes();
    DrawLine(100, 100, 300, 200, false);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], TiedToLockedText());
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);

    // Esc while the line is drawn: nothing moves, no undo step.
    m_script.SetCursorPos(ClientOf(100, 100));
    MoveTo(300, 200);
    Key(VK_ESCAPE, true);
    m_view->Editor().BeginModeTool(kModeToolDistribute, 0, PointSnapMode::Off);
    m_view->Selecting().OnDistributeModePress(PageOf(100, 100));
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

// ---- Mirror -----------------------------------------------------------------------------------

class MirrorTool : public DistributeOnLine {
public:
    void DrawAxis(double x1, double y1, double x2, double y2)
    {
        m_script.SetCursorPos(ClientOf(x1, y1));
        if (x1 != x2 || y1 != y2)
            MoveTo(x2, y2);
        ReleaseAt(x2, y2);
        m_view->Editor().BeginModeTool(kModeToolMirror, 0, PointSnapMode::ObjectsOrGrid);
        m_view->Selecting().OnMirrorModePress(PageOf(x1, y1));
    }
};

TEST_F(MirrorTool, ObjectsAreReflectedAboutTheDrawnAxis)
{
    struct Case {
        double x1, y1, x2, y2;   // the axis
        double left, top, right, bottom;   // the rectangle's extents after
    };
    // The rectangle 100..140 x 100..120.
    const Case cases[] = {
        {200, 50, 200, 400, 260, 100, 300, 120},   // vertical axis x = 200
        {50, 150, 400, 150, 100, 180, 140, 200},   // horizontal axis y = 150
        {0, 0, 300, 300, 100, 100, 120, 140},      // the diagonal y = x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x1);
        RemoveAll();
        CVQShape* rect = AddRect(100, 100, 140, 120);
        m_view->Services().SelectShape(rect, false, false);
        const QByteArray before = DocBytes();
        const int steps = m_view->UndoHistory().GetUndoPosition();
        DrawAxis(c.x1, c.y1, c.x2, c.y2);
        const LongRect e = rect->m_extents;
        EXPECT_NEAR(e.left, Pt(c.left), 2);
        EXPECT_NEAR(e.top, Pt(c.top), 2);
        EXPECT_NEAR(e.right, Pt(c.right), 2);
        EXPECT_NEAR(e.bottom, Pt(c.bottom), 2);
        EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
        ASSERT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + 1);
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(steps).m_actionStringId, kUndoMirror);
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(MirrorTool, WithTheCopySettingACopyIsMirroredAndTheObjectStays)
{
    CSolvaneApp app;
    ScopedViewSettings handed(*m_view, app.GetViewSettings());
    app.m_mirrorCopy = 1;
    CVQShape* rect = AddRect(100, 100, 140, 120);
    CVQShape* locked = AddRect(150, 100, 160, 110);
    locked->m_locked = 1;
    m_view->Services().SelectShape(rect, false, false);
    m_view->Services().SelectShape(locked, true, false);
    const LongRect before = rect->m_extents;
    DrawAxis(200, 50, 200, 400);
    EXPECT_EQ(rect->m_extents, before);
    // One copy, of the unlocked object only, at the front; not selected.
    ASSERT_EQ(Layer().m_shapes.GetSize(), 3);
    CVQShape* copy = Layer().m_shapes[0];
    EXPECT_NEAR(copy->m_extents.left, Pt(260), 2);
    EXPECT_NEAR(copy->m_extents.right, Pt(300), 2);
    EXPECT_FALSE(m_view->Selecting().IsShapeSelected(copy));
    EXPECT_EQ(locked->m_extents, (LongRect{Pt(150), Pt(100), Pt(160), Pt(110)}));
}

// Extend to a drawn line: the Extend mode's press draws the boundary as
// the mirror's axis is drawn, and the selected line reaches it; a boundary
// of no length extends nothing.
TEST_F(MirrorTool, ExtendReachesALineTheUserDraws)
{
    CVQLineShape* line = AddLine(100, 100, 140, 100);
    m_view->Services().SelectShape(line, false, false);
    const QByteArray before = DocBytes();
    auto extend = [&](double x1, double y1, double x2, double y2) {
        m_script.SetCursorPos(ClientOf(x1, y1));
        if (x1 != x2 || y1 != y2)
            MoveTo(x2, y2);
        ReleaseAt(x2, y2);
        m_view->Editor().SetExtendToReference(true);
        m_view->Editor().BeginModeTool(kModeToolExtend, 0, PointSnapMode::ObjectsOrGrid);
        m_view->Selecting().OnExtendModePress(PageOf(x1, y1));
    };
    extend(200, 200, 200, 200);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    extend(200, 50, 200, 400);
    EXPECT_NEAR(line->GetShapePoint(1).x, Pt(200), 2);
    EXPECT_NEAR(line->GetShapePoint(1).y, Pt(100), 2);
    EXPECT_EQ(line->GetShapePoint(0), (LongPoint{Pt(100), Pt(100)}));
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(MirrorTool, ATiedLockedObjectPutsTheDrawingBackWith6118)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    CVQShape* locked = AddRect(140, 120, 160, 140);
    locked->m_locked = 1;
    Tie(rect, 2, locked, 0);
    m_view->Services().SelectShape(rect, false, false);
    const QByteArray before = DocBytes();
    DrawAxis(200, 50, 200, 400);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
    EXPECT_FALSE(m_view->UndoHistory().HasPendingUndo());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], TiedToLockedText());
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

TEST_F(MirrorTool, AnAxisWithoutLengthChangesNothingAndEndsTheMode)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    m_view->Services().SelectShape(rect, false, false);
    const QByteArray before = DocBytes();
    DrawAxis(200, 200, 200, 200);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), 0);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

TEST_F(MirrorTool, TheCommandEntersTheModeOrRefusesAndAltSetsTheCopyChoice)
{
    CSolvaneApp app;
    ScopedViewSettings handed(*m_view, app.GetViewSettings());
    // Nothing movable: message 1024.
    SendCommand(*m_view, kModeToolMirror);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgSelectionIncompatible).toStdString());
    CVQShape* rect = AddRect(100, 100, 140, 120);
    m_view->Services().SelectShape(rect, false, false);
    SendCommand(*m_view, kModeToolMirror);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolMirror);
    m_view->Editor().EndModeTool();

    // Alt: the setup dialog shows the setting and OK stores the choice.
    int shownValue = -1;
    ModalDialogRunner old = SetModalDialogRunner([&](QDialog& d) {
        auto* setup = dynamic_cast<CMirrorSetupDlg*>(&d);
        if (!setup)
            return int(QDialog::Rejected);
        shownValue = setup->Button(CMirrorSetupDlg::kMirrorCopies)->isChecked() ? 1 : 0;
        setup->Button(CMirrorSetupDlg::kMirrorCopies)->setChecked(true);
        setup->accept();
        return setup->result();
    });
    KeyState().SetDown(VK_MENU, true);
    SendCommand(*m_view, kModeToolMirror);
    KeyState().SetDown(VK_MENU, false);
    SetModalDialogRunner(old);
    EXPECT_EQ(shownValue, 0);
    EXPECT_EQ(app.m_mirrorCopy, 1);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

}  // namespace
