#pragma once
// The undo history of a drawing window: its levels, the pending snapshot of
// an operation under way, the compressed pieces the levels share, the
// levels compressed or written on other threads, and the putting back of a
// command that failed halfway. The window owns one and reaches its drawing
// and selection through IUndoHost.
//
// Every edit is undone by whole-state snapshots: before an operation
// changes the drawing, the document and the selection are stored in a
// memory file filed under the action's name (a string id).

#include "kernel/FixedMath.h"
#include "model/VQShapeArray.h"
#include "platform/ArchiveParts.h"
#include "platform/File.h"
#include "platform/Win32.h"
#include "undo/PlaceList.h"
#include "undo/SnapshotChunks.h"
#include "undo/UndoHost.h"
#include "undo/UndoPatch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CSolvaneDoc;
class CVQShape;

class CUndoHistory {
public:
    // document: the owner's pointer to its drawing, followed as it changes.
    CUndoHistory(IUndoHost& host, CSolvaneDoc* const& document);
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Snapshot files grow in steps of this many bytes, so that a large
    // drawing is written with few reallocations.
    static constexpr UINT kSnapshotGrowBytes = 0x40000;
    // A snapshot notes where every this many elements of a long array
    // start (a power of two), so that bringing it back reads the parts on
    // several threads.
    static DWORD s_snapshotElementsPerPart;
    // One history entry: the state immediately before the action named by
    // the id (the entry the first Undo appends holds the state after it).
    // The snapshot is kept losslessly as compressed pieces shared with the
    // other entries holding the same bytes: an entry costs what its step
    // changed.
    struct CUndoItem {
        int m_actionStringId = 0;
        // The recording that made the level, counted from 1 in this view;
        // 0 for the redo levels of Undo. A failed command finds the levels
        // it recorded by this.
        std::uint64_t m_recording = 0;
        // Takes the snapshot's bytes, sharing the pieces the cache holds.
        void Pack(const CMemFile& snapshot, CSnapshotChunkCache& cache);
        // The snapshot's bytes again, in a memory file at its start; through
        // the cache, pieces it holds are copied rather than expanded.
        std::unique_ptr<CMemFile> Unpack(CSnapshotChunkCache& cache) const;
        std::unique_ptr<CMemFile> Unpack() const;
        // The memory this entry added when it was stored: the pieces it
        // brought and its list of pieces.
        std::size_t PackedBytes() const;
        std::size_t SnapshotBytes() const { return m_snapshotBytes; }
        const CSnapshotChunkList& Chunks() const { return m_chunks; }
        // Where the long arrays of the snapshot's bytes lie, when this view
        // wrote them (none for bytes from elsewhere): bringing the level
        // back reads those apart.
        void SetParts(CArchivePartsList parts) { m_parts = std::move(parts); }
        const CArchivePartsList& Parts() const { return m_parts; }

        // A move of objects of one layer by an offset: what the action filed
        // under this level did (the level holds the state before it).
        struct CMove {
            int layer = 0;
            // The objects moved, as places in the layer's list.
            CPlaceList moved;
            LongPoint offset;
        };
        // The step from this level to the next one moves objects and does
        // nothing else: Undo into this level and Redo out of it move them
        // back or again in place, without the bytes.
        std::shared_ptr<const CMove> m_moveToNext;
        // Objects of one layer taken out of the drawing by the action filed
        // under this level, and nothing else done: Undo into this level puts
        // the same objects back in their places, Redo out of it takes them
        // out again, without the bytes. With added, the other way round: the
        // action put the objects in (a copy dropped), Undo takes them out
        // and Redo puts the same ones back.
        struct CDelete {
            CDelete() = default;
            CDelete(const CDelete&) = delete;
            CDelete& operator=(const CDelete&) = delete;
            // Frees the objects held.
            ~CDelete();
            int layer = 0;
            // The objects were put in by the action rather than taken out.
            bool added = false;
            // Their places in the layer of the state that holds them (this
            // level's, or the next one's when added), increasing.
            std::vector<int> places;
            // While the drawing is in the state without them (past this
            // level, or at or before it when added) the objects are out of
            // it and held here, in the order of the places; otherwise none
            // (the drawing holds them, at the places).
            std::vector<CVQShape*> kept;
            // With every object of the layer out: the layer's spatial index,
            // which files them again once they are back.
            CVQShapeArray::HeldIndex index;
        };
        std::unique_ptr<CDelete> m_deleteToNext;
        // The action filed under this level changed the selection and nothing
        // else: Undo into this level gives back its selection (m_selection),
        // Redo out of it the next level's, without the bytes.
        bool m_reselectToNext = false;
        // The step to the next level goes without the bytes: a move, a delete
        // or a change of the selection.
        bool StepsInPlace() const { return m_moveToNext || m_deleteToNext || m_reselectToNext; }
        // The level holds its state's bytes. A level whose state is reached
        // only by moves holds none until a step leaves that state otherwise;
        // it has its selection as places (m_selection) instead.
        bool HasBytes() const { return m_hasBytes; }
        // The selection of the level's state as places in one layer, when
        // known (a level next to a move).
        int m_selectionLayer = -1;
        CPlaceList m_selection;
        bool m_selectionKnown = false;

    private:
        friend class CUndoHistory;
        bool m_hasBytes = true;
        // A planned move: planned while the drawing was the state of the
        // position.
        bool m_plannedOnPositionState = false;
        CSnapshotChunkList m_chunks;
        CArchivePartsList m_parts;
        std::size_t m_snapshotBytes = 0;
        std::size_t m_addedBytes = 0;
    };
    // Records an action: the redo states go, then, unless the id is 0, an
    // entry with the snapshot given (the view takes it over) or, without
    // one, a snapshot of the present state.
    void PushUndo(int actionStringId, CMemFile* snapshot = nullptr);
    // The document and the selection into the file, which is left at its end.
    void TakeSnapshot(CMemFile* file);
    // The document and the selection from the file; the zoom, the rulers
    // and hide-fills stay as the user has them now. With the parts the file
    // was written with, its long arrays are read on several threads.
    // aside, when given, takes the drawing replaced (TakeDrawingAside)
    // instead of letting it be freed.
    void RestoreSnapshot(CMemFile* file, const CArchivePartsList* parts = nullptr,
                         std::unique_ptr<CSolvaneDoc>* aside = nullptr);
    void UndoAction();
    void RedoAction();
    // Off: every level holds its state's bytes, moves too (the plain path
    // the move levels are checked against).
    static bool s_recordMoves;
    // A move about to be made: the objects of the layer (at its top) that
    // will move, each of a kind a move back gives back exactly, the
    // selection before it; empty when the move must be recorded by bytes
    // (a pending snapshot taken, an object or a selected one elsewhere,
    // links to follow are the caller's to rule out; a deferred pending
    // snapshot is the caller's to hold the move for, HoldPendingMove).
    // The level comes back unrecorded, holding the move (offset still 0) and
    // the selection. movesBackChecked: the caller has found every object
    // moving of a kind a move back gives back exactly (in the walk that
    // moved them, before the drawing was marked modified).
    std::unique_ptr<CUndoItem> PlanMove(int layer, const std::vector<CVQShape*>& moving,
                                        const std::vector<CVQShape*>& selection,
                                        bool movesBackChecked = false) const;
    // Whether a move may be planned now, whatever it moves (no pending
    // snapshot taken nor move held, moves recorded as moves).
    bool MayPlanMove() const { return s_recordMoves && !HasPendingSnapshot() && !m_pendingMove; }
    // Records the move planned, made since by offset: the level holds no
    // bytes, only the move and the selection before it.
    void PushMove(int actionStringId, std::unique_ptr<CUndoItem> level, const LongPoint& offset);
    // A delete about to be made: the objects of the layer (at its top) that
    // will go, each of a kind that refers to no other object and that no
    // other object refers to (no label, dimension, group with those, nor a
    // link on the layer), and the selection before it; empty when the delete
    // must be recorded by bytes (a pending snapshot open, an object
    // elsewhere or listed twice). The level comes back unrecorded, holding
    // the places and the selection.
    std::unique_ptr<CUndoItem> PlanDelete(int layer, const std::vector<CVQShape*>& deleting,
                                          const std::vector<CVQShape*>& selection) const;
    // Objects about to be put into the layer (at its top) by a copy
    // dropped there: the level holding the selection before it, or empty
    // when the step must be recorded by bytes (a pending snapshot taken, a
    // selected object elsewhere, links on the layer). The objects are named
    // once they are in (NoteAdded).
    std::unique_ptr<CUndoItem> PlanAdd(int layer, const std::vector<CVQShape*>& selection) const;
    // The objects the planned step put into the layer, each of a kind that
    // refers to no other object and that no other object refers to, each
    // once: the level now holds their places (true); otherwise it is left
    // as it was (false).
    bool NoteAdded(CUndoItem& level, const std::vector<CVQShape*>& added) const;
    // Takes the planned objects out of the drawing and records the level,
    // which holds them (and no bytes) while the drawing is past it. The
    // caller has cleared the selection and marked the drawing modified.
    // Throws, changing nothing, when they cannot be taken out.
    void PushDelete(int actionStringId, std::unique_ptr<CUndoItem> level);
    // A change of the selection alone about to be made (Select None, a
    // click on empty space): the selection before it, as places in the
    // layer; empty when it must be recorded by bytes (a pending snapshot
    // open, a selected object elsewhere). The level comes back unrecorded.
    // wholeLayer: the caller knows the selection to be every object of the
    // layer, front first (as Select All lists them); its places are then one
    // run, found without a look at the objects.
    std::unique_ptr<CUndoItem> PlanReselect(int layer, const std::vector<CVQShape*>& selection,
                                            bool wholeLayer = false) const;
    // Records the change of selection planned: the level holds no bytes,
    // only the selection before it.
    void PushReselect(int actionStringId, std::unique_ptr<CUndoItem> level);
    // Before a change of the drawing that no level records (the document
    // says so: CSolvaneDoc::BeforeUnrecordedChange): the levels whose state follows from the live
    // drawing by moves take their bytes, so that stepping to them gives what
    // their bytes would have, the change undone with the rest. Nothing is
    // thrown: a history that cannot be kept exact goes.
    void SettleMoves() noexcept;
    // What a snapshot of the live state tells beyond its bytes.
    struct CLiveSnapshot;
    // The objects a drawing needs before a step sets it aside (tests set
    // fewer).
    static std::size_t s_setAsideMinimum;
    // How many steps set the drawing aside in this program (for tests and
    // benchmarks).
    static std::size_t SetAsideCount();
    // The redo level being written from a drawing set aside, if any.
    struct CDrawingAside;
    // Waits until the redo level of the last step that set its drawing aside
    // is written; a level that could not be written is dropped, and what
    // failed is thrown. Everything that reads or changes the history or the
    // snapshot cache calls this first.
    void FinishDrawingAside();
    // The snapshot of an operation that may be cancelled or change nothing:
    // taken before it, filed under a name when it changed something, else
    // thrown away (restoring the drawing from it on request).
    // A pending snapshot already opened lazily is taken at once.
    void BeginPendingUndo();
    // Opens the pending snapshot of an operation that changes nothing until
    // it is done (a drag, which only draws feedback while it runs): the
    // snapshot is taken by TakeDeferredPendingSnapshot just before the first
    // change, so that a drag of a large selection starts at once and a drag
    // that is cancelled never copies the drawing. Committing one that was
    // never taken records the present state, which is still the state the
    // operation began from; discarding it has nothing to restore.
    void BeginDeferredPendingUndo();
    void TakeDeferredPendingSnapshot();
    // The drop of a drag under a deferred pending snapshot never taken: the
    // move planned (PlanMove) and made by offset stands for the snapshot;
    // committing records it as the move, discarding with restore moves the
    // objects back, and taking the snapshot after all takes it of the
    // drawing before the move.
    void HoldPendingMove(std::unique_ptr<CUndoItem> level, const LongPoint& offset);
    // The same for a copy dropped: the objects put in (PlanAdd, NoteAdded)
    // stand for the snapshot; committing records the step of added objects,
    // discarding with restore takes them out (and frees them), and taking
    // the snapshot after all takes it without them.
    void HoldPendingAdd(std::unique_ptr<CUndoItem> level);
    void CommitPendingUndo(int actionStringId);
    void DiscardPendingUndo(bool restore);
    bool HasPendingUndo() const { return m_pPendingSnapshot != nullptr || m_pendingDeferred; }
    // Whether the pending snapshot has been taken (a deferred one may not be yet).
    bool HasPendingSnapshot() const { return m_pPendingSnapshot != nullptr; }
    int GetUndoCount() const { return int(m_undoItems.size()); }
    int GetUndoPosition() const { return m_undoPosition; }
    const CUndoItem& GetUndoItem(int index) const
    {
        WaitForDrawingAside();
        return *m_undoItems[size_t(index)];
    }
    // The action a level is filed under, without waiting for its pieces
    // (the name is there from the start): what the Edit menu shows.
    int ActionOfLevel(int index) const { return m_undoItems[size_t(index)]->m_actionStringId; }
    // The memory of the last snapshot's bytes, kept to share its pieces.
    std::size_t GetSnapshotCacheBytes() const
    {
        WaitForDrawingAside();
        return m_snapshotCache.CachedBytes();
    }
    // A command or an event that failed: the drawing goes back to what the
    // pending snapshot or the first level the handler recorded holds, and
    // the levels it recorded go.
    void BeginDispatch() noexcept;
    void EndDispatch(bool failed) noexcept;

private:
    // The selection as places in the layer, or false.
    bool SelectionPlaces(int layer, const std::vector<CVQShape*>& selection, CPlaceList& places) const;
    bool SelectionPlaces(int layer, const std::vector<CVQShape*>& selection, std::vector<int>& places) const;
    // The live state written into the level, which holds it (a level left
    // by a step that cannot come back to it by a move).
    void GiveBytes(CUndoItem& level);
    // Undo or Redo through the move or delete of the level at from
    // (forward: Redo).
    void StepByMove(int level, bool forward);
    // Files a level planned in place as the newest, the redo levels gone.
    void RecordPlanned(int actionStringId, std::unique_ptr<CUndoItem> level);
    // The level's move or delete made (forward) or undone in the live
    // drawing, nothing else told.
    void StepInPlace(CUndoItem& level, bool forward);
    // The level no longer steps to the next in place (a delete lets go of
    // the objects it holds).
    static void ForgetStep(CUndoItem& level);
    // Forgets the step held by the level below the position when that level
    // has bytes of its own (the drawing changed since without a level).
    void CutStepBelowPosition();
    // Whether the drawing has not changed since it was last known to be the
    // state of the position (the document's change stamp has not moved).
    bool LiveIsPositionState() const;
    // Marks a level planned in place on the layer (a move or a delete kept
    // as objects): its selection known, no bytes yet, and whether it was
    // planned on the position's state.
    void MarkPlannedInPlace(CUndoItem& level, int layer) const;
    // The move's objects moved by the offset, nothing else told.
    void ShiftInPlace(const CUndoItem::CMove& move, const LongPoint& offset);
    // Brings back the level the position has just moved to, from the
    // present state just taken (present, with live).
    void BringBack(const CUndoItem& level, const CMemFile& present, const CLiveSnapshot& live, bool cacheIsLive,
                   std::unique_ptr<CSolvaneDoc>* aside = nullptr);
    // Undo and Redo: brings back the level, first keeping the present state
    // for Redo when the level is the newest action's.
    void StepTo(const CUndoItem& target, bool newest);
    // Where the level stands in the history, or -1 when it is not there.
    int LevelPlace(const CUndoItem* level) const;
    // Takes the level out of the history (if it is there), the position
    // following the levels below it.
    void DropLevel(const CUndoItem* level);
    // Undo of the newest action when it changed most of a large drawing:
    // the level is rebuilt at once, and the drawing it replaces is set
    // aside whole, to be written as the redo level on another thread after
    // the step (while the window repaints) instead of before it.
    void StepBackSettingAside(const CUndoItem& target);
    // Whether the live drawing changed so much since its last snapshot that
    // an undo step would rebuild it whatever it found: at least
    // s_setAsideMinimum objects, and at least one in
    // CSnapshotLayout::kMaxReplacedShare of them moved or reshaped, or of
    // the objects sampled with the snapshot changed.
    bool WidelyChanged() const;
    // The live drawing is what the snapshot just taken holds: the changes
    // from here on are counted, and sampled, anew. Throws nothing.
    void NoteLiveSnapshot() noexcept;
    // The same for readers that only look (the history's counts and sizes):
    // waits, and leaves a failure for FinishDrawingAside.
    void WaitForDrawingAside() const;

    IUndoHost& m_host;
    CSolvaneDoc* const& m_pDocument;
    // Hears of the changes no level records (unrecordedchange::Listen).
    std::size_t m_listening = 0;
    // The undo history, oldest first; the entries below the position are
    // the undoable states, those at and above it the redo states.
    std::vector<std::unique_ptr<CUndoItem>> m_undoItems;
    int m_undoPosition = 0;
    // The snapshot stored or brought back last, whose pieces the next one shares.
    CSnapshotChunkCache m_snapshotCache;
    std::unique_ptr<CMemFile> m_pPendingSnapshot;
    // Where the long arrays of the pending snapshot lie.
    CArchivePartsList m_pendingParts;
    // A pending snapshot opened but not taken yet (BeginDeferredPendingUndo).
    bool m_pendingDeferred = false;
    // The pending snapshot was taken of the state of the position.
    bool m_pendingExact = false;
    // The move or the objects added standing for it after a drop
    // (HoldPendingMove, HoldPendingAdd); the move holds its offset.
    std::unique_ptr<CUndoItem> m_pendingMove;
    // The drawing the last step set aside, being written as its redo level.
    mutable std::unique_ptr<CDrawingAside> m_pAside;
    // Objects sampled with the last snapshot of the live drawing.
    CDrawingSample m_drawingSample;
    // The recordings made so far (CUndoItem::m_recording).
    std::uint64_t m_recordings = 0;
    // The document's change stamp when the live drawing was last the state
    // of the position (a step, a record, a snapshot of it).
    std::uint64_t m_liveStamp = 0;
    // The state each dispatch under way began from, outermost first.
    // The operations put back by their pending snapshot as an exception
    // left them (CPendingUndoScope).
    std::uint64_t m_failedOperations = 0;
    struct DispatchMark {
        std::uint64_t recordings;
        std::uint64_t failedOperations;
        bool pending;
        bool modified;
    };
    std::vector<DispatchMark> m_dispatchMarks;
    // Dispatches begun without room for their mark: they put nothing back.
    std::size_t m_unnotedDispatches = 0;
    void PutBackAfterFailure(const DispatchMark& mark);

    friend class CPendingUndoScope;
};
