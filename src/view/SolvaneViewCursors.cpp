// What follows the mouse over a drawing: the cursor of the tool, the
// position read-out, the cross-hair guides or the ruler marks through the
// snapped point and the hint beside the cursor, each shown and hidden by
// counts that go down and up in pairs around every change of the view.
//
// The guides and ruler marks are inverting drawings in the back buffer. The
// view keeps what is on the screen, so that a repaint or a scroll under
// them keeps them whole and erasing never leaves a ghost.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/ViewSettings.h"

#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/CursorIds.h"
#include "model/PointSnap.h"
#include "platform/CodePage.h"
#include "platform/Cursors.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/Pen.h"
#include "platform/Resources.h"
#include "tools/ToolTable.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The same offset serves as x and y of the hot spot, so pixel (13, 13) of the hint picture is the
// one that sits at the mouse position.
constexpr int kHintHotSpot = 13;
constexpr int kRulerMarkLength = 16;

// Without the program the preference's default, the cross-hair, holds.
bool CrossCursorPreference(const IViewSettings* settings)
{
    return settings ? settings->CrossCursor() : true;
}

}  // namespace

// ---- the cursor ---------------------------------------------------------------------------

UINT CSolvaneView::GetToolCursor(bool withKeys)
{
    const CKeyState& keys = KeyState();
    // A mode wins over the current tool: its case returns before m_currentTool is looked at, and
    // only modes not listed here reach the tool table below.
    switch (m_modeTool) {
    case kModeToolExtend:
        // A drawn reference line takes the drawing cursor, a clicked line
        // the line pick.
        return m_bExtendToReference ? kCursorMove : kCursorPickLine;
    case kModeToolFillet:
    case kModeToolLink:
    case kModeToolUnlink:
    case kModeToolLayerPick:
    case kModeToolObjectPick:
        return kCursorPickLine;
    case kModeToolChamfer:
        return m_selection.Empty() ? kCursorChamferPick : kCursorChamfer;
    case kModeToolMirror:
    case kModeToolDistribute:
        return kCursorMove;
    case kModeToolAlignObject:
        return kCursorArrow;
    case kModeToolAlignPoint:
        return kCursorPick;
    case kModeToolDimensionChain:
    case kModeToolVertexPick:
        return kCursorTarget;
    default:
        break;
    }
    // The arrow tool is settled before the table lookup; its cursor depends only on whether a
    // handle is being dragged.
    if (m_currentTool == kToolArrow)
        return m_handleDragActive ? kCursorCross : kCursorArrow;
    const ToolInfo& info = FindToolInfo(m_currentTool);
    if (info.cursor == 0)
        return IDC_NO;
    // The order of the tests is the precedence of the keys: Alt beats a held snap key, which beats
    // Shift. With Alt and Shift both down, a tool that has both cursors shows altCursor. Alt
    // counts even when withKeys is false.
    if (info.altCursor != 0 && keys.IsDown(VK_MENU))
        return info.altCursor;
    if (info.snapKeyCursors && withKeys) {
        if (const UINT snapCursor = HeldSnapKeyCursor())
            return snapCursor;
    }
    // With withKeys false, Shift still changes the cursor unless the tool's entry sets
    // shiftNeedsKeys.
    if (info.shiftCursor != 0 && keys.IsDown(VK_SHIFT) && (withKeys || !info.shiftNeedsKeys))
        return info.shiftCursor;
    return info.cursor;
}

bool CSolvaneView::OnSetCursor(POINT client)
{
    // The id is remembered as well as shown, because ApplyCursor and ShowCursorHintNoLock read
    // m_shownCursor when the plain cursor has to come back from under the hint.
    m_shownCursor = PtInRect(GetDrawingAreaRect(), client) ? GetToolCursor(true) : IDC_ARROW;
    m_impl->ApplyCursor();
    return true;
}

void CSolvaneView::Impl::ApplyCursor()
{
    // While the hint shows, the cursor is the hint's picture: the tool's
    // cursor with the text beside it.
    if (!m_view.m_hintImage.isNull() && m_view.m_hintShowCount > 0) {
        m_view.setCursor(QCursor(QPixmap::fromImage(m_view.m_hintImage), kHintHotSpot, kHintHotSpot));
        return;
    }
    m_view.setCursor(LoadCursor(m_view.m_shownCursor != 0 ? m_view.m_shownCursor : IDC_ARROW));
}

// Sets the cursor directly instead of through ApplyCursor, so it replaces even a visible hint
// picture until the next ApplyCursor. Storing the id in m_shownCursor makes a later hiding of the
// hint return to this cursor.
void CSolvaneView::SetTrackingCursor(UINT cursorId)
{
    m_trackingCursor = cursorId;
    m_shownCursor = cursorId;
    setCursor(LoadCursor(cursorId));
}

// Repeats what a mouse move does, at the pointer's present position, so that the cursor and
// feedback catch up with a changed state while the mouse rests.
void CSolvaneView::Impl::RefreshCursor()
{
    if (!m_view.underMouse())
        return;
    const QPoint p = m_view.mapFromGlobal(QCursor::pos());
    const POINT client{p.x(), p.y()};
    m_view.OnSetCursor(client);
    m_view.UpdateCursorFeedback(client, false);
}

// ---- the hint -----------------------------------------------------------------------------

void CSolvaneView::SetCursorHint(UINT stringId)
{
    // The old hint is hidden while its picture is still set: with a null picture ShowCursorHint
    // would change the count but leave the old picture on the cursor. The two hides are matched by
    // the two shows at the end, so both counts come out as they went in.
    ShowCursorHint(false);
    ShowCursorGuides(false, true);
    m_hintImage = QImage();
    m_cursorHintId = stringId;
    // The cursor is taken without the snap keys, since the picture is kept until the next call
    // while such a key is held only for a moment. With id 0 the picture stays null and no hint is
    // shown.
    if (stringId != 0)
        m_hintImage = MakeCursorHintImage(LoadCursorImage(GetToolCursor(false)), LoadQString(stringId));
    ShowCursorGuides(true, true);
    ShowCursorHint(true);
}

// Counted show and hide of the cursor hint and the guides; the hint's
// text; the cursor feedback (the position in the title field).
void CSolvaneView::ShowCursorHint(bool show)
{
    // The count moves even when there is no picture, so that pairs stay balanced if a hint is set
    // or removed between a hide and its show.
    m_hintShowCount = std::int16_t(m_hintShowCount + (show ? 1 : -1));
    if (m_hintImage.isNull())
        return;
    // Only the steps between 0 and 1 touch the cursor. Two shows from 0 give 1 and 2, and only the
    // first applies the picture; of the two hides that follow, only the one reaching 0 removes it.
    if ((show && m_hintShowCount == 1) || (!show && m_hintShowCount == 0))
        m_impl->ApplyCursor();
}

// Swaps the hint picture and the plain cursor without touching the count, for a brief change
// inside an already shown state. A hint hidden by its count stays hidden.
void CSolvaneView::ShowCursorHintNoLock(bool show)
{
    if (m_hintImage.isNull() || m_hintShowCount <= 0)
        return;
    if (show)
        m_impl->ApplyCursor();
    else
        setCursor(LoadCursor(m_shownCursor != 0 ? m_shownCursor : IDC_ARROW));
}

// ---- guides and ruler marks -----------------------------------------------------------------

bool CSolvaneView::UsesCrossHairGuides()
{
    if (m_modeTool != 0 && m_modeTool != kModeToolDimensionChain)
        return false;
    if (m_currentTool == kToolArrow) {
        if (!m_handleDragActive)
            return false;
    } else if (!FindToolInfo(m_currentTool).crossHairGuides) {
        return false;
    }
    return CrossCursorPreference(m_pSettings);
}

void CSolvaneView::Impl::DrawCrossHairGuides(CDC* dc)
{
    RECT area = m_view.GetDrawingAreaRect();
    // With rulers shown the lines start at the view's edge, so they run across the rulers too and
    // no separate marks are needed to show the position there.
    if (m_view.m_pDocument && m_view.m_pDocument->RulersShown()) {
        area.left = 0;
        area.top = 0;
    }
    const POINT p = m_view.m_guidePosition;
    if (!PtInRect(area, p))
        return;
    std::unique_ptr<CDC> own;
    if (!dc) {
        own = m_view.GetFeedbackDC();
        dc = own.get();
    }
    // Black dots XORed leave the picture; the white gaps between them
    // invert it.
    CPen pen(PS_DOT, 0, RGB(0, 0, 0));
    const HGDIOBJ oldPen = dc->SelectObject(&pen);
    const int oldRop = dc->SetROP2(R2_XORPEN);
    // The opaque mode and white background are what make the line visible: black XORed changes
    // nothing, while white turns a pixel 0x102030 into 0xEFDFCF, and a second pass turns it back.
    // Drawing and erasing are therefore the same call.
    const int oldMode = dc->SetBkMode(OPAQUE);
    const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
    dc->MoveTo(area.left, p.y);
    dc->LineTo(area.right, p.y);
    dc->MoveTo(p.x, area.top);
    dc->LineTo(p.x, area.bottom);
    dc->SetBkColor(oldBk);
    dc->SetBkMode(oldMode);
    dc->SetROP2(oldRop);
    // The local pen has to leave the DC before it is destroyed at the end of the function.
    dc->SelectGdiObject(oldPen);
}

void CSolvaneView::Impl::DrawRulerMarks(CDC* dc)
{
    if (!m_view.m_pDocument || !m_view.m_pDocument->RulersShown())
        return;
    const POINT p = m_view.m_guidePosition;
    if (!PtInRect(m_view.GetDrawingAreaRect(), p))
        return;
    std::unique_ptr<CDC> own;
    if (!dc) {
        own = m_view.GetFeedbackDC();
        dc = own.get();
    }
    // Black dots XORed leave the picture; the white gaps between them
    // invert it.
    CPen pen(PS_DOT, 0, RGB(0, 0, 0));
    const HGDIOBJ oldPen = dc->SelectObject(&pen);
    const int oldRop = dc->SetROP2(R2_XORPEN);
    const int oldMode = dc->SetBkMode(OPAQUE);
    const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
    // For a position of (200, 120) the marks run from (0, 120) to (16, 120) and from (200, 0) to
    // (200, 16).
    dc->MoveTo(0, p.y);
    dc->LineTo(kRulerMarkLength, p.y);
    dc->MoveTo(p.x, 0);
    dc->LineTo(p.x, kRulerMarkLength);
    dc->SetBkColor(oldBk);
    dc->SetBkMode(oldMode);
    dc->SetROP2(oldRop);
    dc->SelectGdiObject(oldPen);
}

// The lines drawn again at the place they were drawn: on or off.
void CSolvaneView::Impl::ToggleGuideLines()
{
    // Erasing must hit the very pixels that were drawn, so a drawn line is toggled at
    // m_drawnGuidePosition, even if m_guidePosition has changed since. The caller's position is
    // put back at the end.
    const POINT keep = m_view.m_guidePosition;
    if (m_bGuideLinesDrawn)
        m_view.m_guidePosition = m_drawnGuidePosition;
    DrawCrossHairGuides(nullptr);
    m_view.FlushFeedback();
    m_bGuideLinesDrawn = !m_bGuideLinesDrawn;
    // The ruler marks share this field. Erasing writes back the position it erased at, so marks
    // still on the screen can be found there afterwards.
    m_drawnGuidePosition = m_view.m_guidePosition;
    m_view.m_guidePosition = keep;
}

void CSolvaneView::Impl::ToggleRulerMarks()
{
    const POINT keep = m_view.m_guidePosition;
    if (m_bRulerMarksDrawn)
        m_view.m_guidePosition = m_drawnGuidePosition;
    DrawRulerMarks(nullptr);
    m_view.FlushFeedback();
    m_bRulerMarksDrawn = !m_bRulerMarksDrawn;
    m_drawnGuidePosition = m_view.m_guidePosition;
    m_view.m_guidePosition = keep;
}

void CSolvaneView::ShowCursorGuides(bool show, bool withRulerMarks)
{
    // The count changes before the test for cross-hairs, so a pair stays balanced when the tool in
    // use shows none.
    m_guideShowCount = std::int16_t(m_guideShowCount + (show ? 1 : -1));
    if (!UsesCrossHairGuides())
        return;
    // The toggles invert whatever is there, so each is guarded by its drawn flag; a second toggle
    // would erase what should be shown.
    if (show && m_guideShowCount == 1) {
        if (withRulerMarks && !m_impl->m_bRulerMarksDrawn)
            m_impl->ToggleRulerMarks();
        if (!m_impl->m_bGuideLinesDrawn)
            m_impl->ToggleGuideLines();
    } else if (!show && m_guideShowCount == 0) {
        if (m_impl->m_bGuideLinesDrawn)
            m_impl->ToggleGuideLines();
        if (withRulerMarks && m_impl->m_bRulerMarksDrawn)
            m_impl->ToggleRulerMarks();
    }
}

void CSolvaneView::Impl::MoveGuidesTo(POINT client)
{
    if (!m_view.UsesCrossHairGuides()) {
        MoveRulerMarksTo(client);
        return;
    }
    const bool lines = m_bGuideLinesDrawn;
    const bool marks = m_bRulerMarksDrawn;
    // Both drawings must be erased before either is drawn anew. They share m_drawnGuidePosition,
    // and redrawing the marks first would move it to the new point, where the old lines would then
    // be "erased", leaving them on the screen.
    if (lines)
        ToggleGuideLines();
    if (marks)
        ToggleRulerMarks();
    m_view.m_guidePosition = client;
    if (marks)
        ToggleRulerMarks();
    if (lines)
        ToggleGuideLines();
}

void CSolvaneView::Impl::MoveRulerMarksTo(POINT client)
{
    // Without visible marks only the position is stored, ready for the next time something is
    // drawn.
    const bool marks = m_bRulerMarksDrawn && m_view.m_pDocument && m_view.m_pDocument->RulersShown();
    if (marks)
        ToggleRulerMarks();
    m_view.m_guidePosition = client;
    if (marks)
        ToggleRulerMarks();
}

// A repaint renders the drawing afresh under the guides: they are drawn
// again where it did.
void CSolvaneView::Impl::RedrawFeedbackIn(CDC& dc)
{
    const POINT keep = m_view.m_guidePosition;
    // The position on the screen counts here, not the one asked for next. The drawn flags stay as
    // they are, since this only puts back what the repaint covered.
    m_view.m_guidePosition = m_drawnGuidePosition;
    if (m_bRulerMarksDrawn)
        DrawRulerMarks(&dc);
    if (m_bGuideLinesDrawn)
        DrawCrossHairGuides(&dc);
    m_view.m_guidePosition = keep;
}

// ---- cursor feedback ------------------------------------------------------------------------

void CSolvaneView::UpdateCursorFeedback(const POINT& client, bool checkWindow)
{
    if (!m_pDocument)
        return;
    bool overOther = false;
    if (checkWindow) {
        const QWidget* under = QApplication::widgetAt(mapToGlobal(QPoint(client.x, client.y)));
        // No widget of this application at the point gives null, which does not count as another
        // window.
        overOther = under != nullptr && under != this;
    }
    const RECT area = GetDrawingAreaRect();
    if (overOther || !PtInRect(area, client)) {
        EndCursorFeedback(overOther);
        return;
    }
    const POINT origin = GetScrollOrigin(true);
    LongPoint p;
    // The mapper works with scrolled coordinates: the origin is added here and taken off again
    // after the way back. With an origin of 40, client x 100 is mapped as 140, and a snapped 143
    // returns as 103.
    m_viewport.Mapper().DPtoLPPoint(p, POINT{client.x + origin.x, client.y + origin.y});
    // Ctrl suspends snapping. Objects are tried first, and the grid takes over only in
    // ObjectsOrGrid mode when no object was snapped to or the document has object snapping off.
    if (m_pointSnapMode != PointSnapMode::Off && !KeyState().IsDown(VK_CONTROL)) {
        if (!(m_pDocument->SnapToObject() && SnapToObjectPoint(p)) && m_pointSnapMode == PointSnapMode::ObjectsOrGrid)
            SnapToGrid(p);
    }
    // The title field is rewritten only when the snapped point changes or feedback is not running
    // yet.
    if (!(p == m_cursorPoint) || !m_bCursorFeedback) {
        m_cursorPoint = p;
        if (m_pSettings && m_pSettings->ShowCursorPosition()) {
            const CDimUnit& units = m_pDocument->DimUnit();
            const ScalePair scale = GetActiveLayerScale();
            const int ratio[2] = {scale.numerator, scale.denominator};
            // The distance from the origin is formed in 64 bits and clamped: 2,000,000,000 minus
            // -1,000,000,000 is 3,000,000,000, shown as the length for 2,147,483,647 instead of
            // wrapping to a negative one.
            auto length = [&](std::int64_t v) {
                return CodePage::ToQString(units.FormatValue(
                    units.LengthToValue(ratio, Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX))), false));
            };
            m_pTitleField->setText(QStringLiteral("%1 , %2")
                                       .arg(length(std::int64_t(p.x) - m_pDocument->Origin().x),
                                            length(std::int64_t(p.y) - m_pDocument->Origin().y)));
        } else {
            m_pTitleField->setText(m_pDocument->GetTitle());
        }
    }
    POINT snapped;
    m_viewport.Mapper().LPtoDPPoint(snapped, p);
    snapped.x -= origin.x;
    snapped.y -= origin.y;
    // Snapping can carry the point out of the area although the mouse is inside. The read-out has
    // then been updated, but the guides stay where they are.
    if (!PtInRect(area, snapped))
        return;
    m_impl->m_mousePosition = snapped;
    if (m_hintImage.isNull() && !UsesCrossHairGuides() && !m_pDocument->RulersShown())
        return;
    // Feedback that is already running only moves, with the counts untouched. The choice goes by
    // what is drawn: while the guides are hidden by an open pair, the new position is stored and
    // the closing show draws there.
    if (m_bCursorFeedback) {
        ShowCursorHintNoLock(false);
        if (m_impl->m_bGuideLinesDrawn)
            m_impl->MoveGuidesTo(snapped);
        else
            m_impl->MoveRulerMarksTo(snapped);
        ShowCursorHintNoLock(true);
        return;
    }
    m_bCursorFeedback = true;
    // The position has to be set before the toggles, which draw at it.
    m_guidePosition = snapped;
    // The count is raised here and not through ShowCursorGuides, which returns without drawing
    // marks when the tool has no cross-hairs. Inside an open hide it goes from -1 to 0 and nothing
    // is drawn until the matching show.
    m_guideShowCount = std::int16_t(m_guideShowCount + 1);
    if (m_guideShowCount == 1) {
        if (UsesCrossHairGuides()) {
            if (!m_impl->m_bGuideLinesDrawn)
                m_impl->ToggleGuideLines();
        } else if (!m_impl->m_bRulerMarksDrawn) {
            m_impl->ToggleRulerMarks();
        }
    }
    ShowCursorHint(true);
}

void CSolvaneView::EndCursorFeedback(bool restoreArrow)
{
    // The flag allows one end for each start, so leaving the view after feedback has already ended
    // does not lower the counts twice.
    if (!m_bCursorFeedback)
        return;
    m_bCursorFeedback = false;
    ShowCursorHint(false);
    m_guideShowCount = std::int16_t(m_guideShowCount - 1);
    if (m_guideShowCount == 0) {
        // Erasing follows the drawn flags and not UsesCrossHairGuides, whose answer may have
        // changed since the lines were drawn.
        if (m_impl->m_bGuideLinesDrawn)
            m_impl->ToggleGuideLines();
        if (m_impl->m_bRulerMarksDrawn)
            m_impl->ToggleRulerMarks();
    }
    if (restoreArrow) {
        m_shownCursor = IDC_ARROW;
        setCursor(LoadCursor(IDC_ARROW));
    }
}

void CSolvaneView::OnMouseMove(UINT, POINT client)
{
    // The cursor comes first, because moving the feedback briefly shows m_shownCursor in place of
    // the hint.
    OnSetCursor(client);
    UpdateCursorFeedback(client, false);
}

void CSolvaneView::OnMouseLeave()
{
    EndCursorFeedback(false);
}
