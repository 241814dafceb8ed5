// The view's entries to its undo history, what the history needs of the
// view, and the Edit menu's Undo and Redo.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/EditCommands.h"

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/CmdUI.h"
#include "platform/Resources.h"
#include "undo/UndoHistory.h"

namespace {

// Strings of the Edit menu's Undo and Redo items.
constexpr UINT kUndoPrefixString = 501;
constexpr UINT kRedoPrefixString = 502;
constexpr UINT kCantUndoString = 503;

const QString kUndoShortcut = QStringLiteral("\tCtrl+Z");
const QString kRedoShortcut = QStringLiteral("\tCtrl+Shift+Z");

}  // namespace

// ---- the history's entries --------------------------------------------------------------------

void CSolvaneView::PushUndo(int actionStringId, CMemFile* snapshot)
{
    m_undo->PushUndo(actionStringId, snapshot);
}

void CSolvaneView::UndoAction()
{
    m_undo->UndoAction();
}

void CSolvaneView::RedoAction()
{
    m_undo->RedoAction();
}

void CSolvaneView::BeginPendingUndo()
{
    m_undo->BeginPendingUndo();
}

void CSolvaneView::CommitPendingUndo(int actionStringId)
{
    m_undo->CommitPendingUndo(actionStringId);
}

void CSolvaneView::DiscardPendingUndo(bool restore)
{
    m_undo->DiscardPendingUndo(restore);
}

bool CSolvaneView::HasPendingUndo() const
{
    return m_undo->HasPendingUndo();
}

int CSolvaneView::GetUndoCount() const
{
    return m_undo->GetUndoCount();
}

int CSolvaneView::GetUndoPosition() const
{
    return m_undo->GetUndoPosition();
}

void CSolvaneView::BeginDispatch() noexcept
{
    m_undo->BeginDispatch();
}

void CSolvaneView::EndDispatch(bool failed) noexcept
{
    m_undo->EndDispatch(failed);
}

void CSolvaneView::Impl::TakeSnapshot(CMemFile* file)
{
    m_view.m_undo->TakeSnapshot(file);
}

void CSolvaneView::Impl::RestoreSnapshot(CMemFile* file)
{
    m_view.m_undo->RestoreSnapshot(file);
}

void CSolvaneView::Impl::TakeDeferredPendingSnapshot()
{
    m_view.m_undo->TakeDeferredPendingSnapshot();
}

// ---- what the history needs of the view -------------------------------------------------------

CDocument* CSolvaneView::UndoOwnerDocument() const
{
    return CView::GetDocument();
}

const std::vector<CVQShape*>& CSolvaneView::SelectedShapes() const
{
    return m_selection.Items();
}

std::size_t CSolvaneView::SelectedCount() const
{
    return m_selection.Size();
}

void CSolvaneView::ClearSelection()
{
    m_selection.Clear();
}

void CSolvaneView::AssignSelection(std::vector<CVQShape*> shapes)
{
    m_selection.Assign(std::move(shapes));
}

void CSolvaneView::RemoveFromSelection(const std::function<bool(const CVQShape*)>& drop)
{
    m_selection.RemoveIf(drop);
}

void CSolvaneView::ForgetReplacedObjects()
{
    m_pResizeShape = nullptr;
}

void CSolvaneView::RepaintWindow()
{
    Invalidate();
}

// ---- the Edit menu ----------------------------------------------------------------------------

void CEditCommands::OnEditUndo()
{
    if (m_view.m_bEditing) {
        m_view.m_edit.Undo();
        return;
    }
    m_view.UndoAction();
}

void CEditCommands::OnEditRedo()
{
    m_view.EndTextEdit();
    m_view.RedoAction();
}

void CEditCommands::OnUpdateEditUndo(CCmdUI* ui)
{
    if (m_view.m_bEditing) {
        // The editor's own one step, undone and redone in turn.
        const int id = m_view.m_edit.GetUndoTextId();
        ui->SetText(LoadQString(id != 0 ? UINT(id) : UINT(kCantUndoString)) + kUndoShortcut);
        ui->Enable(id != 0);
        return;
    }
    const CUndoHistory& history = m_view.UndoHistory();
    const int position = history.GetUndoPosition();
    const int below = position >= 1 && position <= history.GetUndoCount() ? history.ActionOfLevel(position - 1) : 0;
    if (below < 1 || m_view.m_modeTool == kModeToolFillet) {
        ui->SetText(LoadQString(kCantUndoString) + kUndoShortcut);
        ui->Enable(false);
        return;
    }
    if (below == kUndoReselect)
        ui->SetText(LoadQString(UINT(below)) + kUndoShortcut);
    else
        ui->SetText(LoadQString(kUndoPrefixString) + LoadQString(UINT(below)) + kUndoShortcut);
    ui->Enable(true);
}

void CEditCommands::OnUpdateEditRedo(CCmdUI* ui)
{
    const CUndoHistory& history = m_view.UndoHistory();
    const int position = history.GetUndoPosition();
    const int at = position >= 0 && position < history.GetUndoCount() - 1 ? history.ActionOfLevel(position) : 0;
    if (at < 1 || m_view.m_modeTool == kModeToolFillet) {
        // Nothing to redo: the bare word, greyed.
        ui->SetText(LoadQString(kRedoPrefixString).trimmed() + kRedoShortcut);
        ui->Enable(false);
        return;
    }
    if (at == kUndoReselect)
        ui->SetText(LoadQString(UINT(at)) + kRedoShortcut);
    else
        ui->SetText(LoadQString(kRedoPrefixString) + LoadQString(UINT(at)) + kRedoShortcut);
    ui->Enable(true);
}
