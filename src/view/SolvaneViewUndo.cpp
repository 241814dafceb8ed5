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

// ---- the history's entries --------------------------------------------------------------------

void CSolvaneView::PushUndo(int actionStringId, CMemFile* snapshot)
{
    // The history object is used without a test in all these forwarders, so it must exist before
    // the first of them is called.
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
    // The flag goes through unchanged, so the caller decides here whether the state from before
    // the pending step comes back.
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

// Because this and EndDispatch are noexcept, an exception escaping from the history would end the
// program instead of reaching the caller.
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
    // Reaches the same history object as the view's own entries, by way of the back reference to
    // the view.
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
    // The qualified name picks the base class's version, which gives the plain CDocument this
    // function returns.
    return CView::GetDocument();
}

const std::vector<CVQShape*>& CSolvaneView::SelectedShapes() const
{
    // This is a reference and not a copy, so a caller that needs the old list must copy it before
    // clearing or assigning the selection.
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
    // A raw pointer to an object that has been replaced would dangle, so it is dropped here; the
    // selection is left alone.
    m_pResizeShape = nullptr;
}

void CSolvaneView::RepaintWindow()
{
    // Only marks the window for painting; unlike AutoScroll, it does not follow with UpdateWindow.
    Invalidate();
}
