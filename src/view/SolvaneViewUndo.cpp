// Undo and redo of the drawing view by whole-state snapshots.
//
// A snapshot is the document as its archive form stores it, followed by the
// view's selection list. Every selected shape has already been written inside
// its layer, so the list holds back-references only, and loading it yields a
// selection that points at the shapes just rebuilt. Snapshots live in memory
// only and are never written to disk, as compressed pieces that the levels
// holding the same bytes share (SnapshotChunks.h).

#include "view/SolvaneView.h"
#include "view/PendingUndoScope.h"

#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQShape.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/Exceptions.h"
#include "platform/Resources.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kArchiveBufferSize = 4096;
// Strings of the Edit menu's Undo and Redo items.
constexpr UINT kUndoPrefixString = 501;
constexpr UINT kRedoPrefixString = 502;
constexpr UINT kCantUndoString = 503;

const QString kUndoShortcut = QStringLiteral("\tCtrl+Z");
const QString kRedoShortcut = QStringLiteral("\tCtrl+Shift+Z");

// The values that belong to the user's way of looking rather than to the
// drawing: a restore leaves them as they are.
struct ViewPreferences {
    explicit ViewPreferences(const CSolvaneDoc& doc)
        : zoomLevel(doc.m_zoomLevel), zoomFactor(doc.m_zoomFactor), rulersShown(doc.m_rulersShown),
          hideFills(doc.m_hideFills)
    {
    }
    void PutBack(CSolvaneDoc& doc) const
    {
        doc.m_zoomLevel = zoomLevel;
        doc.m_zoomFactor = zoomFactor;
        doc.m_rulersShown = rulersShown;
        doc.m_hideFills = hideFills;
    }
    int zoomLevel;
    double zoomFactor;
    BYTE rulersShown;
    BYTE hideFills;
};

}  // namespace

// ---- recording --------------------------------------------------------------------------------

void CSolvaneView::PushUndo(int actionStringId, CMemFile* snapshot)
{
    // A snapshot handed in is the view's from here on, whatever happens; the
    // pending one may be handed in directly and then is no longer pending.
    std::unique_ptr<CMemFile> given(snapshot);
    if (snapshot && snapshot == m_pPendingSnapshot.get())
        (void)m_pPendingSnapshot.release();

    // The redo states go, newest first.
    while (int(m_undoItems.size()) > m_undoPosition)
        m_undoItems.pop_back();
    if (actionStringId == 0)
        return;

    if (!given) {
        given = std::make_unique<CMemFile>(kSnapshotGrowBytes);
        TakeSnapshot(given.get());
    }
    auto item = std::make_unique<CUndoItem>();
    item->m_actionStringId = actionStringId;
    item->Pack(*given, m_snapshotCache);
    given.reset();
    m_undoItems.push_back(std::move(item));
    m_undoPosition = int(m_undoItems.size());
}

// ---- the stored snapshots ---------------------------------------------------------------------

void CSolvaneView::CUndoItem::Pack(const CMemFile& snapshot, CSnapshotChunkCache& cache)
{
    m_chunks = cache.Store(snapshot.GetBytes(), &m_addedBytes);
    m_addedBytes += m_chunks.capacity() * sizeof(CSnapshotChunkList::value_type);
    m_snapshotBytes = size_t(snapshot.GetLength());
}

std::unique_ptr<CMemFile> CSolvaneView::CUndoItem::Unpack(CSnapshotChunkCache& cache) const
{
    return std::make_unique<CMemFile>(cache.Load(m_chunks, m_snapshotBytes), kSnapshotGrowBytes);
}

std::unique_ptr<CMemFile> CSolvaneView::CUndoItem::Unpack() const
{
    return std::make_unique<CMemFile>(CSnapshotChunkCache::Expand(m_chunks, m_snapshotBytes), kSnapshotGrowBytes);
}

std::size_t CSolvaneView::CUndoItem::PackedBytes() const
{
    return m_addedBytes;
}

void CSolvaneView::TakeSnapshot(CMemFile* file)
{
    CArchive ar(file, CArchive::store, kArchiveBufferSize);
    m_pDocument->Serialize(ar);
    std::vector<CVQShape*> selected = m_selection.Items();
    SerializeObjectRefs(ar, selected);
    ar.Close();
}

void CSolvaneView::RestoreSnapshot(CMemFile* file)
{
    const ViewPreferences preferences(*m_pDocument);
    // The old shapes go with the contents: nothing may keep pointing at them.
    m_selection.Clear();
    m_pResizeShape = nullptr;
    m_pDocument->DeleteContents();

    file->SeekToBegin();
    std::vector<CObject*> strays;
    {
        CArchive ar(file, CArchive::load, kArchiveBufferSize);
        try {
            m_pDocument->Serialize(ar);
            std::vector<CVQShape*> selected;
            SerializeObjectRefs(ar, selected);
            m_selection.Assign(std::move(selected));
            ar.Close();
        } catch (...) {
            m_selection.Clear();
            preferences.PutBack(*m_pDocument);
            throw;
        }
        // A selected shape that was not in the drawing when the snapshot was
        // taken comes back belonging to nothing: it leaves the selection.
        strays = ar.TakeUnownedObjects();
    }
    if (!strays.empty()) {
        m_selection.RemoveIf([&strays](const CVQShape* shape) {
            return std::find(strays.begin(), strays.end(), static_cast<const CObject*>(shape)) != strays.end();
        });
        for (CObject* stray : strays)
            delete stray;
    }

    m_pDocument->UpdateAllViews(this, kHintAfterRestore, nullptr);
    preferences.PutBack(*m_pDocument);
}

// ---- moving in the history --------------------------------------------------------------------

void CSolvaneView::UndoAction()
{
    if (m_undoPosition <= 0)
        return;
    if (m_undoPosition == int(m_undoItems.size())) {
        // Nothing undone since the last record: the present state becomes the
        // redo target of the newest action.
        auto item = std::make_unique<CUndoItem>();
        item->m_actionStringId = m_undoItems[size_t(m_undoPosition - 1)]->m_actionStringId;
        CMemFile present(kSnapshotGrowBytes);
        TakeSnapshot(&present);
        item->Pack(present, m_snapshotCache);
        m_undoItems.push_back(std::move(item));
    }
    const std::unique_ptr<CMemFile> target = m_undoItems[size_t(m_undoPosition - 1)]->Unpack(m_snapshotCache);
    m_pDocument->UpdateAllViews(this, kHintBeforeRestore, nullptr);
    --m_undoPosition;
    RestoreSnapshot(target.get());
    m_pDocument->UpdateAllViews(this, kHintZoom, nullptr);
    m_pDocument->UpdateAllViews(this, kHintAttributes, nullptr);
}

void CSolvaneView::RedoAction()
{
    if (m_undoPosition >= int(m_undoItems.size()) - 1)
        return;
    const std::unique_ptr<CMemFile> target = m_undoItems[size_t(m_undoPosition + 1)]->Unpack(m_snapshotCache);
    m_pDocument->UpdateAllViews(this, kHintBeforeRestore, nullptr);
    ++m_undoPosition;
    RestoreSnapshot(target.get());
    m_pDocument->UpdateAllViews(this, kHintZoom, nullptr);
    m_pDocument->UpdateAllViews(this, kHintAttributes, nullptr);
}

// ---- the pending snapshot ---------------------------------------------------------------------

void CSolvaneView::BeginPendingUndo()
{
    if (m_pPendingSnapshot)
        return;
    m_pDocument->UpdateAllViews(this, kHintBeforeRestore, nullptr);
    auto file = std::make_unique<CMemFile>(kSnapshotGrowBytes);
    TakeSnapshot(file.get());
    m_pPendingSnapshot = std::move(file);
    m_pendingDeferred = false;
}

void CSolvaneView::BeginDeferredPendingUndo()
{
    if (m_pPendingSnapshot || m_pendingDeferred)
        return;
    m_pendingDeferred = true;
}

void CSolvaneView::TakeDeferredPendingSnapshot()
{
    if (m_pendingDeferred)
        BeginPendingUndo();
}

void CSolvaneView::CommitPendingUndo(int actionStringId)
{
    // Nothing has changed since a deferred snapshot was opened, or it would
    // have been taken: the present state is the one to go back to.
    TakeDeferredPendingSnapshot();
    PushUndo(actionStringId, m_pPendingSnapshot.release());
}

void CSolvaneView::DiscardPendingUndo(bool restore)
{
    // A deferred snapshot never taken: nothing changed, nothing to restore.
    m_pendingDeferred = false;
    if (!m_pPendingSnapshot)
        return;
    // Gone from the view even when the restore fails.
    const std::unique_ptr<CMemFile> pending = std::move(m_pPendingSnapshot);
    if (restore)
        RestoreSnapshot(pending.get());
}

// ---- the pending snapshot held by a block ---------------------------------------------------

CPendingUndoScope::CPendingUndoScope(CSolvaneView& view, bool deferred) : m_view(view)
{
    if (deferred)
        m_view.BeginDeferredPendingUndo();
    else
        m_view.BeginPendingUndo();
}

CPendingUndoScope::~CPendingUndoScope()
{
    // Dropping the snapshot only frees it: nothing here can throw while an
    // exception unwinds the block.
    if (!m_closed)
        m_view.DiscardPendingUndo(false);
}

void CPendingUndoScope::Commit(int actionStringId)
{
    m_closed = true;
    m_view.CommitPendingUndo(actionStringId);
}

void CPendingUndoScope::Discard(bool restore)
{
    m_closed = true;
    m_view.DiscardPendingUndo(restore);
}

// ---- the Edit menu ----------------------------------------------------------------------------

void CSolvaneView::OnEditUndo()
{
    if (m_bEditing) {
        m_edit.Undo();
        return;
    }
    UndoAction();
}

void CSolvaneView::OnEditRedo()
{
    EndTextEdit();
    RedoAction();
}

void CSolvaneView::OnUpdateEditUndo(CCmdUI* ui)
{
    if (m_bEditing) {
        // The editor's own one step, undone and redone in turn.
        const int id = m_edit.GetUndoTextId();
        ui->SetText(LoadQString(id != 0 ? UINT(id) : UINT(kCantUndoString)) + kUndoShortcut);
        ui->Enable(id != 0);
        return;
    }
    const int below = m_undoPosition >= 1 && m_undoPosition <= int(m_undoItems.size())
        ? m_undoItems[size_t(m_undoPosition - 1)]->m_actionStringId
        : 0;
    if (below < 1 || m_modeTool == kModeToolFillet) {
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

void CSolvaneView::OnUpdateEditRedo(CCmdUI* ui)
{
    const int at = m_undoPosition >= 0 && m_undoPosition < int(m_undoItems.size()) - 1
        ? m_undoItems[size_t(m_undoPosition)]->m_actionStringId
        : 0;
    if (at < 1 || m_modeTool == kModeToolFillet) {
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
