// What follows the pointer over a drawing and what the keys do: grid
// snapping round its origin, the position read-out, the cursor of each tool
// and key, the guides and ruler marks drawn and erased without a trace, the
// hint beside the cursor, and the key table.

#include "ViewMouseTestSupport.h"

#include "app/SolvaneApp.h"
#include "support/ScopedViewSettings.h"
#include "ids/CommandIds.h"
#include "platform/CmdUI.h"
#include "platform/Cursors.h"
#include "model/VQText.h"
#include "support/ShapePoints.h"
#include "support/ViewCommandRoute.h"
#include "view/commands/ViewEditor.h"

#include <QTest>

namespace {

// Moves a pointer, keys and tools over one shown drawing and reads back what the view reports: the
// snapped point, the cursor number, the hint and the pixels of its back buffer. A test first
// prepares the document, then calls Show, which provides the view, and then acts through commands
// or direct handler calls. Held keys are simulated through KeyState, which the view consults, so a
// test that sets a key down has to release it before its next step. Show and hide counts in the
// cursor read-out tell whether the guides and the hint were removed as often as they were drawn.
class ViewCursor : public MouseFixture {
protected:
    void SetUp() override
    {
        MouseFixture::SetUp();
        MakeInchDrawing(m_doc);
    }
};

// Checks that the result is the origin plus a whole number of steps, with halves going up. With
// step 10 and origin 1, 6.0 is half a step away and gives 11, while 5.9 gives 1. With origin 8,
// 3.0 lies half a step below and goes up to 8, and 1.0 goes down to -2. A step of 0 leaves the
// point alone.
TEST_F(ViewCursor, TheGridSnapsToTheNearestLineCountedFromItsOrigin)
{
    Show();
    struct Case {
        ScalePair step;
        double origin;
        double in;
        double out;
    };
    const ScalePair quarter{1, 4};
    const ScalePair ten{10, 1};
    const Case cases[] = {
        {quarter, 0, 0.13, 0.25}, {quarter, 0, 0.12, 0.0},  {quarter, 0, 0.125, 0.25},
        {quarter, 0, -0.13, -0.25}, {ten, 1, 6.0, 11.0},    {ten, 1, 5.9, 1.0},
        {ten, 8, 1.0, -2.0},      {ten, 8, 3.0, 8.0},       {ten, 8, 13.0, 18.0},
        {ScalePair{0, 1}, 0, 3.3, 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.step.numerator << "/" << c.step.denominator << " origin " << c.origin
                                          << " at " << c.in);
        // Origin and point use the same number for x and y, so one expected value checks both
        // axes. The tolerance of 1 is in the units of LongPoint and allows for rounding in Pt.
        m_view->SetGrid(c.step, LongPoint{Pt(c.origin), Pt(c.origin)});
        LongPoint p{Pt(c.in), Pt(c.in)};
        m_view->Editor().SnapToGrid(p);
        EXPECT_NEAR(p.x, Pt(c.out), 1);
        EXPECT_NEAR(p.y, Pt(c.out), 1);
    }
}

// The grid is counted from the origin at (36, 0) in steps of 18. The x of 110 is 74 from the
// origin, nearest to 72, which gives 108; the y of 75 gives 72. Both are then 72 from the origin,
// one inch, so the read-out shows 1.00 twice.
TEST_F(ViewCursor, FeedbackSnapsUnlessCtrlIsHeldAndReadsOutThePositionFromTheOrigin)
{
    CSolvaneApp app;
    app.m_appDefaults.showCursorPosition = 1;
    m_doc.GetActiveLayer()->m_gridIndex = 5;   // a quarter inch
    m_doc.SetOrigin(LongPoint{Pt(36), Pt(0)});
    m_doc.SetTitle("Plan");
    Show();
    ScopedViewSettings handed(*m_view, app.GetViewSettings());
    m_view->Services().UpdateCursorFeedback(ClientOf(110, 75), false);
    EXPECT_EQ(m_view->Editor().CursorPoint(), (LongPoint{Pt(108), Pt(72)}));
    const QString position = m_view->GetTitleFieldText();
    EXPECT_TRUE(position.startsWith(QStringLiteral("1.00"))) << position.toStdString();
    EXPECT_TRUE(position.contains(QStringLiteral(" , 1.00"))) << position.toStdString();
    KeyState().SetDown(VK_CONTROL, true);
    m_view->Services().UpdateCursorFeedback(ClientOf(110, 75), false);
    KeyState().SetDown(VK_CONTROL, false);
    // Without snapping the point is the one under the pointer, so it is compared within one point
    // to allow for the way through whole pixels. A snapped x of 108 would fall outside that.
    EXPECT_NEAR(m_view->Editor().CursorPoint().x, Pt(110), Pt(1));
    // A picking tool's feedback is not snapped at all.
    SendCommand(*m_view, kToolConcentricCircle);
    m_view->Services().UpdateCursorFeedback(ClientOf(110, 75), false);
    EXPECT_NEAR(m_view->Editor().CursorPoint().x, Pt(110), Pt(1));
    // Without the position the title shows.
    app.m_appDefaults.showCursorPosition = 0;
    SendCommand(*m_view, kToolLine);
    m_view->Services().UpdateCursorFeedback(ClientOf(200, 200), false);
    EXPECT_EQ(m_view->GetTitleFieldText(), QStringLiteral("Plan"));
}

// Sets tool, mode and held key for each row and asks for the cursor directly, without moving a
// pointer. The last flag of GetToolCursor matters for some tools only: the line tool with C held
// gives 213 with it and 176 without, yet applying attributes with Shift held gives 203 although it
// is off.
TEST_F(ViewCursor, EachToolAndKeyHasItsCursor)
{
    Show();
    struct Case {
        UINT tool;
        UINT mode;
        UINT key;   // held; 0 none
        bool withKeys;
        UINT cursor;
    };
    const Case cases[] = {
        {kToolArrow, 0, 0, true, 199},     {kToolRotate, 0, 0, true, 179},      {kToolRotate, 0, VK_MENU, true, 189},
        {kToolLine, 0, 0, true, 176},     {kToolLine, 0, 'C', true, 213},    {kToolLine, 0, 'E', true, 211},
        {kToolDiameterCircle, 0, 'M', true, 212},   {kToolLine, 0, 'C', false, 176},   {kToolFreehand, 0, VK_SHIFT, true, 187},
        {kToolFreehand, 0, VK_SHIFT, false, 176}, {kToolFreehand, 0, 'C', true, 176}, {kToolMarquee, 0, 0, true, 176},
        {kToolPerpendicularLine, 0, 0, true, 152},     {kToolConcentricArc, 0, 0, true, 152},      {kToolExtrude, 0, 0, true, 194},
        {kToolClosedExtrude, 0, 0, true, 195},     {kToolRepeatedPaste, 0, 0, true, 188},      {kToolText, 0, 0, true, 1108},
        {kToolHand, 0, 0, true, 140},     {kToolApplyAttributes, 0, 0, true, 202},      {kToolApplyAttributes, 0, VK_MENU, true, 201},
        {kToolApplyAttributes, 0, VK_SHIFT, false, 203}, {kToolZoom, 0, 0, true, 183},  {kToolZoom, 0, VK_MENU, true, 184},
        {kToolLineDimensionFirst, 0, 0, true, 189},     {kToolAngleDimension, 0, 0, true, 189},      {kToolEditHandles, 0, 0, true, 180},
        {kToolEditHandles, 0, VK_MENU, true, 182}, {41070, 0, 0, true, IDC_NO}, {kToolLine, kModeToolChamfer, 0, true, 207},
        {kToolLine, kModeToolAlignPoint, 0, true, 152}, {kToolLine, kModeToolLayerPick, 0, true, 190},  {kToolLine, kModeToolDimensionChain, 0, true, 189},
        {kToolLine, 41158, 0, true, 186}, {kToolLine, kModeToolAlignObject, 0, true, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tool << " mode " << c.mode << " key " << c.key);
        m_view->Editor().SetCurrentTool(c.tool);
        // A mode decides the cursor before the tool does: the line tool shows 176, but 207 while
        // the chamfer mode is on. Rows without a mode therefore end the one the previous row may
        // have left.
        if (c.mode)
            m_view->Editor().BeginModeTool(c.mode, 0, PointSnapMode::ObjectsOrGrid);
        else
            m_view->Editor().EndModeTool();
        if (c.key)
            KeyState().SetDown(c.key, true);
        EXPECT_EQ(m_view->GetToolCursor(c.withKeys), c.cursor);
        // Released before the next row, which would otherwise be asked with this key still held.
        if (c.key)
            KeyState().SetDown(c.key, false);
        // Every cursor the tools name has a picture.
        if (c.cursor != IDC_NO) {
            EXPECT_TRUE(HasCursorImage(c.cursor));
        }
    }
    m_view->Editor().EndModeTool();
    // Off the drawing area the cursor is the arrow.
    m_view->Editor().SetCurrentTool(kToolLine);
    m_view->OnSetCursor(POINT{2, 2});
    EXPECT_EQ(m_view->GetCursorReadout().shownCursor, UINT(IDC_ARROW));
    m_view->OnSetCursor(ClientOf(100, 100));
    EXPECT_EQ(m_view->GetCursorReadout().shownCursor, 176u);
    // While a handle is dragged the arrow tool shows the cross.
    m_view->Editor().SetCurrentTool(kToolArrow);
    // Dragging a handle changes the arrow's cursor from 199 to the cross, 176, and turns the
    // guides on with it. The flag is cleared again because nothing in this test ends a real drag.
    m_view->Services().SetHandleTracking(true);
    EXPECT_EQ(m_view->GetToolCursor(true), 176u);
    EXPECT_TRUE(m_view->UsesCrossHairGuides());
    m_view->Services().SetHandleTracking(false);
}

TEST_F(ViewCursor, GuidesFollowTheSnappedPointAndLeaveNoTrace)
{
    m_doc.GetActiveLayer()->m_gridIndex = 5;
    Show();
    // A deep copy, so that later drawing in the view cannot change the picture the end of the test
    // compares with.
    const QImage before = Picture().copy();
    SendCommand(*m_view, kToolLine);
    ASSERT_TRUE(m_view->UsesCrossHairGuides());
    m_view->Services().UpdateCursorFeedback(ClientOf(110, 75), false);
    const POINT snapped = ClientOf(108, 72);
    EXPECT_EQ(m_view->GetCursorReadout().guidePosition.x, snapped.x);
    EXPECT_EQ(m_view->GetCursorReadout().guidePosition.y, snapped.y);
    const QImage& shown = m_view->BackBuffer();
    // The lines cross the drawing and the rulers; a pixel off them is as it was.
    const RECT area = m_view->Services().GetDrawingAreaRect();
    int changed = 0;
    // Walks the pixel row of the horizontal guide from the left edge, rulers included, and counts
    // the pixels that differ. A third of the drawing width is enough, so the line need not change
    // every pixel it crosses.
    for (int x = 0; x < area.right; ++x)
        changed += shown.pixel(x, snapped.y) != before.pixel(x, snapped.y);
    EXPECT_GT(changed, (area.right - area.left) / 3);
    EXPECT_EQ(shown.pixel(snapped.x + 7, snapped.y + 9), before.pixel(snapped.x + 7, snapped.y + 9));
    // Moving, a repaint under them, a tool change and leaving: nothing stays.
    m_view->Services().UpdateCursorFeedback(ClientOf(200, 150), false);
    m_view->Invalidate();
    m_view->UpdateWindow();
    SendCommand(*m_view, kToolRectangle);
    m_view->Services().UpdateCursorFeedback(ClientOf(300, 300), false);
    m_view->OnMouseLeave();
    // Each show has to be matched by one hide. A count other than 0 here would mean that the
    // repaint or the tool change in between had lost or doubled one, even if the picture happened
    // to look right.
    EXPECT_EQ(m_view->GetCursorReadout().guideShowCount, 0);
    EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, 0);
    EXPECT_EQ(Picture(), before);
}

TEST_F(ViewCursor, TheArrowDrawsRulerMarksOnlyAndTheyGoWithTheFeedback)
{
    Show();
    const QImage before = Picture().copy();
    EXPECT_FALSE(m_view->UsesCrossHairGuides());
    const POINT p = ClientOf(100, 100);
    m_view->Services().UpdateCursorFeedback(p, false);
    EXPECT_TRUE(m_view->GetCursorReadout().feedbackOn);
    // A mark in each ruler, none in the drawing.
    int rulerChanged = 0;
    // The same pixel row is sampled twice: columns 0 to 15, in the ruler at the left, must differ,
    // and the 60 columns round the pointer, in the drawing, must not.
    const POINT g = m_view->GetCursorReadout().guidePosition;
    for (int x = 0; x < 16; ++x)
        rulerChanged += m_view->BackBuffer().pixel(x, g.y) != before.pixel(x, g.y);
    EXPECT_GT(rulerChanged, 0);
    for (int x = g.x - 30; x < g.x + 30; ++x)
        EXPECT_EQ(m_view->BackBuffer().pixel(x, g.y), before.pixel(x, g.y));
    m_view->Services().UpdateCursorFeedback(ClientOf(150, 120), false);
    m_view->Services().UpdateCursorFeedback(POINT{2, 2}, false);
    EXPECT_FALSE(m_view->GetCursorReadout().feedbackOn);
    EXPECT_EQ(Picture(), before);
}

TEST_F(ViewCursor, TheHintIsTheToolsCursorWithTheText)
{
    Show();
    SendCommand(*m_view, kToolTangentFromCircle);
    const QImage& hint = m_view->GetCursorHintImage();
    ASSERT_FALSE(hint.isNull());
    EXPECT_GE(hint.height(), 32);
    EXPECT_GT(hint.width(), 32 + 20);
    // The ground is clear; the cursor and the text are drawn.
    EXPECT_EQ(qAlpha(hint.pixel(hint.width() - 1, hint.height() - 1)), 0);
    // Left of the text the picture is the cursor's.
    EXPECT_EQ(hint.copy(0, 0, 24, 32), LoadCursorImage(152).convertToFormat(hint.format()).copy(0, 0, 24, 32));
    int inked = 0;
    for (int y = 8; y < hint.height(); ++y) {
        for (int x = 32; x < hint.width(); ++x)
            inked += qAlpha(hint.pixel(x, y)) != 0;
    }
    EXPECT_GT(inked, 20);
    // The arrow has none; feedback shows and hides it in pairs.
    m_view->Services().UpdateCursorFeedback(ClientOf(100, 100), false);
    EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, 1);
    m_view->Editor().SelectArrowTool();
    EXPECT_TRUE(m_view->GetCursorHintImage().isNull());
    // The count stays at 1 although the image is gone, because it tells how often the hint was
    // shown and not whether there is something to draw. Only the end of the feedback brings it
    // back to 0.
    EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, 1);
    m_view->Services().EndCursorFeedback(true);
    EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, 0);
}

TEST_F(ViewCursor, KeysEndModesTakeTheHandAndLeaveTheDatumToolAlone)
{
    Show();
    m_view->SetToolRunner(&m_tools);
    // Space with the arrow takes the hand; again changes nothing.
    m_view->Editor().Mistakes().CountMistake(6101);
    m_view->OnKeyDown(VK_SPACE, false);
    EXPECT_EQ(m_view->CurrentTool(), 41101u);
    EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 0);
    m_view->OnKeyDown(VK_SPACE, false);
    EXPECT_EQ(m_view->CurrentTool(), 41101u);
    // Space with another tool does nothing.
    SendCommand(*m_view, kToolLine);
    m_view->OnKeyDown(VK_SPACE, false);
    EXPECT_EQ(m_view->CurrentTool(), 41004u);
    // Esc ends a mode, and only a mode.
    m_view->Editor().BeginModeTool(kModeToolVertexPick, 0, PointSnapMode::ObjectsOrGrid);
    m_view->OnKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_EQ(m_view->CurrentTool(), 41004u);
    // While editing text the keys are the editor's.
    auto* text = WithPoints(new CVQText(CVQText::kFixedFrame), {LongPoint{Pt(100), Pt(100)}, LongPoint{Pt(200), Pt(100)},
                                                               LongPoint{Pt(200), Pt(130)}, LongPoint{Pt(100), Pt(130)}});
    text->GetBody().AppendChar('A', CStyledTextStyle());
    text->UpdateExtents();
    m_doc.AddShape(text);
    // The mode is started before the text edit, so there is a mode for Esc to end. That it
    // survives shows that the text took precedence over the key table. Both are then closed by
    // hand, leaving a clean start for the key events below.
    m_view->Editor().BeginModeTool(kModeToolVertexPick, 0, PointSnapMode::ObjectsOrGrid);
    m_view->Services().BeginTextEdit(text);
    ASSERT_TRUE(m_view->Editor().IsEditingText());
    m_view->OnKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(m_view->Editor().ModeTool(), 41173u);
    m_view->Editor().EndTextEdit();
    m_view->Editor().EndModeTool();
    // Real key events reach the table.
    SendCommand(*m_view, kToolArrow);
    // Goes through Qt's event delivery, while the calls above enter OnKeyDown directly. This
    // covers the translation from Qt keys to the virtual keys the table is written in.
    QTest::keyClick(m_view.get(), Qt::Key_Space);
    EXPECT_EQ(m_view->CurrentTool(), 41101u);
    m_view->Editor().BeginModeTool(kModeToolVertexPick, 0, PointSnapMode::ObjectsOrGrid);
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

TEST_F(ViewCursor, ModifierKeysRefreshTheCursorAtOnce)
{
    Show();
    SendCommand(*m_view, kToolZoom);
    const POINT p = ClientOf(100, 100);
    QCursor::setPos(m_view->mapToGlobal(QPoint(p.x, p.y)));
    // The cursor can be refreshed by a key only if the pointer is really over the view. Platforms
    // that ignore setPos skip the test instead of failing it.
    if (!m_view->underMouse())
        GTEST_SKIP() << "the platform does not place the pointer";
    m_view->OnSetCursor(p);
    EXPECT_EQ(m_view->GetCursorReadout().shownCursor, 183u);
    // The key state and the key message are separate: the state is what the choice of cursor looks
    // at, the message is what makes the view choose again. The test gives both, and no mouse
    // movement, before it expects 184.
    KeyState().SetDown(VK_MENU, true);
    m_view->OnSysKeyDown(VK_MENU, false);
    EXPECT_EQ(m_view->GetCursorReadout().shownCursor, 184u);
    KeyState().SetDown(VK_MENU, false);
    m_view->OnSysKeyUp(VK_MENU);
    EXPECT_EQ(m_view->GetCursorReadout().shownCursor, 183u);
}

TEST(MistakeCounter, BeepsTwiceThenTellsAndGoesOn)
{
    DialogRecorder dialogs;
    CMistakeCounter counter;
    // Every third mistake shows the message and the others beep. Of seven calls, 1, 2, 4, 5 and 7
    // beep and 3 and 6 show a box, which makes five beeps and two boxes.
    for (int i = 1; i <= 7; ++i)
        counter.CountMistake(6108);
    EXPECT_EQ(dialogs.m_beeps, 5);
    ASSERT_EQ(dialogs.m_boxes.size(), 2u);
    EXPECT_EQ(dialogs.m_boxes[1], QStringLiteral("You must click on a circle."));
    counter.Reset();
    counter.CountMistake(6108);
    EXPECT_EQ(dialogs.m_boxes.size(), 2u);
    EXPECT_EQ(counter.GetCount(), 1);
}

}  // namespace

namespace {

// Index 2 names the same line in SetSizeField and GetSizeLine, and command 41167 is the field that
// displays it. Comparing the field with GetSizeLine keeps the test free of the exact number
// format. The fixture is visible here because all unnamed namespaces of one source file are the
// same namespace.
TEST_F(ViewCursor, TheSizePalettesFieldsShowTheSizeLines)
{
    Show();
    m_view->Services().SetSizeField(2, 4, Pt(36));
    CCmdUI ui(41167);
    EXPECT_TRUE(m_view->OnCmdMsg(41167, CCmdTarget::Code::Update, &ui));
    EXPECT_EQ(ui.m_strText, m_view->GetSizeLine(2));
    EXPECT_TRUE(ui.m_strText.startsWith(QStringLiteral("R = ")));
}

}  // namespace
