// The keyboard in a drawing view: deleting the selection, the modifier keys
// that change the cursor and the snapping at once, Esc ending a mode and the
// space bar taking the hand.

#include "ids/CommandIds.h"
#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/ToolCommands.h"

#include "platform/CodePage.h"
#include "platform/DispatchGuard.h"
#include "platform/KeyState.h"
#include "platform/TrackSource.h"
#include "tools/ToolTable.h"
#include "view/TypedText.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

// Translates Qt key events into the program's key codes and routes them. A press is offered first
// to the running text editor, then treated as typed text, which can also start the editor, and
// only then reaches OnKeyDown or OnSysKeyDown as a command. Each event is recorded in KeyState
// before anything else, because the later Alt and Ctrl tests read that state. While m_bEditing is
// set, the command handlers leave the key alone.
void CSolvaneView::keyPressEvent(QKeyEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        KeyState().Observe(event);
        const UINT key = ProgramKeyFromQtKey(event->key());
        const bool ctrlOrAlt = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
        if (m_bEditing && m_impl->OnEditingKey(key, *event))
            return;
        // The characters the key types (WM_CHAR): they start or feed the editor.
        // Delete types nothing, though Qt gives it the text DEL: it clears the
        // selection below, as Backspace does.
        if (!ctrlOrAlt && !event->text().isEmpty() && (m_bEditing || (key != VK_BACK && key != VK_DELETE))) {
            const TypedText typed = SplitTypedText(event->text());
            const std::string& first = typed.pieces.empty() ? std::string() : typed.pieces.front().bytes;
            // A running editor takes any text, but only a character above 32 other than DEL can
            // start one, so a space (32) goes on to OnKeyDown. The cast matters where char is
            // signed: byte 0xE4 would read as -28 and fail the test.
            if (m_bEditing || (!first.empty() && static_cast<unsigned char>(first[0]) > 32 &&
                               static_cast<unsigned char>(first[0]) != 0x7F)) {
                const bool wasEditing = m_bEditing;
                m_impl->TypeText(typed, event->isAutoRepeat());
                // If no editor was running and the text started none, the key is still free to act
                // as a command below.
                if (wasEditing || m_bEditing)
                    return;
            }
        }
        if (key == 0) {
            CBackBufferWnd::keyPressEvent(event);
            return;
        }
        const bool alt = KeyState().IsDown(VK_MENU);
        const bool ctrl = KeyState().IsDown(VK_CONTROL);
        if (IsSystemKey(key, alt, ctrl))
            OnSysKeyDown(key, event->isAutoRepeat());
        else
            OnKeyDown(key, event->isAutoRepeat());
    });
}

void CSolvaneView::keyReleaseEvent(QKeyEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        KeyState().Observe(event);
        const UINT key = ProgramKeyFromQtKey(event->key());
        if (key == 0) {
            CBackBufferWnd::keyReleaseEvent(event);
            return;
        }
        // The release of Alt is already recorded, so IsDown may report it as up. Testing the key
        // itself still sends it to OnSysKeyUp; Impl::OnKeyUp does nothing for Alt.
        const bool alt = KeyState().IsDown(VK_MENU) || key == VK_MENU;
        const bool ctrl = KeyState().IsDown(VK_CONTROL);
        if (IsSystemKey(key, alt, ctrl))
            OnSysKeyUp(key);
        else
            m_impl->OnKeyUp(key);
    });
}

void CSolvaneView::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event stops Qt from passing it on to the parent widgets.
    event->accept();
}

void CSolvaneView::OnKeyDown(UINT key, bool repeat)
{
    // Keys while the in-place text editor runs are the editor's.
    if (m_bEditing)
        return;
    switch (key) {
    case VK_BACK:
    case VK_DELETE:
        // Nothing is deleted while datums are edited or a mode tool is active.
        if (m_currentTool != kToolDatumEdit && m_modeTool == 0)
            m_impl->RunCommand(kCmdEditClear);
        break;
    case VK_SHIFT:
    case VK_CONTROL:
        // A held key repeats, but the cursor needs refreshing only at the first press.
        if (!repeat)
            m_impl->RefreshCursor();
        break;
    case VK_TAB:
        m_impl->FocusResizePalette();
        break;
    case VK_ESCAPE:
        EndModeTool();
        break;
    case VK_SPACE:
        // Space works only from the arrow tool. Releasing it does not switch back, since OnKeyUp
        // looks only at Shift and Ctrl.
        if (m_currentTool == kToolArrow)
            m_toolCommands->OnToolCommand(kToolHand);
        break;
    case VK_LEFT:
        // Steps are in units of one with y growing downwards, so Up is (0, -1). Repeats are not
        // filtered, so a held arrow key keeps moving the selection.
        m_impl->NudgeSelection(-1, 0);
        break;
    case VK_UP:
        m_impl->NudgeSelection(0, -1);
        break;
    case VK_RIGHT:
        m_impl->NudgeSelection(1, 0);
        break;
    case VK_DOWN:
        m_impl->NudgeSelection(0, 1);
        break;
    default:
        break;
    }
}

void CSolvaneView::Impl::OnKeyUp(UINT key)
{
    if (!m_view.m_bEditing && (key == VK_SHIFT || key == VK_CONTROL))
        RefreshCursor();
}

void CSolvaneView::OnSysKeyDown(UINT key, bool repeat)
{
    if (!m_bEditing && key == VK_MENU && !repeat)
        m_impl->RefreshCursor();
}

void CSolvaneView::OnSysKeyUp(UINT key)
{
    if (!m_bEditing && key == VK_MENU)
        m_impl->RefreshCursor();
}

// Returning true ends the handling of the key, so the text Qt attaches to Enter or Tab is not
// typed a second time. Returning false lets letters go on to TypeText.
bool CSolvaneView::Impl::OnEditingKey(UINT key, const QKeyEvent& event)
{
    const bool shift = (event.modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
    switch (key) {
    case VK_HOME: m_view.m_edit.MoveToStart(shift); return true;
    case VK_END: m_view.m_edit.MoveToEnd(shift); return true;
    case VK_LEFT: m_view.m_edit.MoveLeft(shift, ctrl); return true;
    case VK_RIGHT: m_view.m_edit.MoveRight(shift, ctrl); return true;
    case VK_UP: m_view.m_edit.LineUp(shift); return true;
    case VK_DOWN: m_view.m_edit.LineDown(shift); return true;
    case VK_DELETE: m_view.m_edit.DeleteForward(); return true;
    case VK_BACK: m_view.m_edit.Backspace(); return true;
    case VK_RETURN: m_view.m_edit.NewLine(); return true;
    // Escape, tab and space are characters of the text.
    case VK_ESCAPE: m_view.m_edit.TypeChar(27); return true;
    case VK_TAB: m_view.m_edit.TypeChar(9); return true;
    default: return false;
    }
}
