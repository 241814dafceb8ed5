// The undo history: undo and redo of a drawing window by whole-state snapshots.
//
// A snapshot is the document as its archive form stores it, followed by the
// view's selection list. Every selected shape has already been written inside
// its layer, so the list holds back-references only, and loading it yields a
// selection that points at the shapes just rebuilt. Both ends declare every
// class first (SnapshotClasses), so that no record depends on where the
// first object of its class lies. Snapshots live in memory
// only and are never written to disk, as compressed pieces that the levels
// holding the same bytes share (SnapshotChunks.h).

#include "undo/UndoHistory.h"
#include "undo/DeferredPieces.h"
#include "undo/DrawingAside.h"
#include "undo/PendingUndoScope.h"
#include "undo/SnapshotBlocks.h"
#include "undo/SnapshotOverFile.h"
#include "undo/UndoPatch.h"
#include "undo/MoveLevel.h"

#include "document/Layer.h"
#include "document/UnrecordedChange.h"
#include "document/LayerDisposal.h"
#include "document/SolvaneDoc.h"
#include "model/ShapeIndex.h"
#include "model/VQShape.h"
#include "platform/Archive.h"
#include "platform/ArchiveTags.h"
#include "platform/Parallel.h"
#include "platform/SpareVector.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <malloc.h>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// What a snapshot of the live drawing tells beyond its bytes: where the
// drawing's part ends (the selection's back-references follow it) and the
// object written under each archive index. A level that holds the same
// drawing is then brought back by reading its selection alone against the
// live objects, without rebuilding every object; one that differs from it
// in a few objects, by replacing those (the layout tells where each object's
// record lies), when replacing is worth a try (worthPatching).
struct CUndoHistory::CLiveSnapshot {
    std::size_t documentBytes = 0;
    std::optional<CSnapshotLayout> layout;
    bool worthPatching = false;
    // The object written under each archive index of the drawing's part.
    const std::vector<CObject*>& Stored() const { return layout ? layout->Stored() : stored; }
    std::vector<CObject*> stored;   // without a layout
    // Where the long arrays of the snapshot's bytes may be read apart.
    CArchivePartsList parts;
};


namespace {

constexpr int kArchiveBufferSize = 4096;

// The values that belong to the user's way of looking rather than to the
// drawing: a restore leaves them as they are.
struct ViewPreferences {
    explicit ViewPreferences(const CSolvaneDoc& doc)
        : zoomLevel(doc.ZoomLevel()), zoomFactor(doc.ZoomFactor()), rulersShown(doc.RulersShown()),
          hideFills(doc.Tables().m_hideFills)
    {
    }
    void PutBack(CSolvaneDoc& doc) const
    {
        doc.SetZoom(zoomLevel, zoomFactor);
        doc.SetRulersShown(rulersShown);
        doc.Tables().m_hideFills = hideFills;
    }
    int zoomLevel;
    double zoomFactor;
    BYTE rulersShown;
    BYTE hideFills;
};

using LiveSnapshot = CUndoHistory::CLiveSnapshot;

// The growth step of a snapshot's file: at least the size of the last
// snapshot with some room, so that a large drawing is written into memory
// taken once instead of being copied as the file grows, and the cache then
// shares the file's bytes rather than copying them.
UINT SnapshotFileGrowth(std::size_t lastSnapshotBytes)
{
    const std::size_t wanted = lastSnapshotBytes + lastSnapshotBytes / 16 + CUndoHistory::kSnapshotGrowBytes;
    return UINT(std::min<std::size_t>(wanted, std::size_t(1) << 30));
}

// The bytes the snapshot of a drawing may take when none was taken before:
// about a hundred per object at the top of its layers (a line takes some
// ninety), so that the first snapshot of a large drawing is written into
// memory taken once rather than copied at each step as its file grows.
std::size_t FirstSnapshotEstimate(const CSolvaneDoc& doc)
{
    constexpr std::size_t kBytesPerObject = 96;
    std::size_t objects = 0;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        objects += std::size_t(doc.GetLayer(i)->m_shapes.GetSize());
    return objects * kBytesPerObject;
}

// What the next snapshot's memory is sized by: the last snapshot, or the
// estimate when there is none.
std::size_t SnapshotSizeGuide(const CSnapshotChunkCache& cache, const CSolvaneDoc& doc)
{
    return cache.CachedBytes() > 0 ? cache.CachedBytes() : FirstSnapshotEstimate(doc);
}

// A file for a snapshot, written into the memory the last one gave back.
// That memory is taken when it holds the last snapshot with a little room,
// short of the growth step (a snapshot after a small change has about the
// last one's size, and the first large snapshot leaves a block grown in
// steps that would fall just short), and when it would hold the last one
// with every selected object listed once more (six bytes at most each): a
// selection grown since (Select All, then an action) would otherwise
// outgrow the block and have the whole snapshot copied into a larger one.
// lastSnapshotBytes: the last snapshot's size, or the estimate before the first.
std::unique_ptr<CMemFile> NewSnapshotFile(std::size_t lastSnapshotBytes, std::size_t selected)
{
    const UINT growth = SnapshotFileGrowth(lastSnapshotBytes);
    auto file = std::make_unique<CMemFile>(growth);
    const std::size_t room = lastSnapshotBytes + lastSnapshotBytes / 64 + CUndoHistory::kSnapshotGrowBytes;
    const std::size_t withSelection = lastSnapshotBytes + 6 * selected + CUndoHistory::kSnapshotGrowBytes;
    QByteArray block = TakeSnapshotBlock(std::min<std::size_t>(room, growth));
    if (std::size_t(block.capacity()) < withSelection) {
        GiveBackSnapshotBlock(std::move(block));
        block = TakeSnapshotBlock(std::max<std::size_t>(withSelection, growth));
    }
    file->Attach(block);
    return file;
}

// parts, when given, takes where the long arrays of the snapshot lie, so
// that bringing it back can read them apart (ReadSnapshot). A large
// drawing's long arrays are written in parts on as many threads as workers.
void WriteSnapshot(CFile* file, CSolvaneDoc& doc, const std::vector<CVQShape*>& selected, LiveSnapshot* live,
                   CArchivePartsList* parts, unsigned workers = UsableCores())
{
    const ULONGLONG start = file->GetPosition();
    CArchive ar(file, CArchive::store, kArchiveBufferSize);
    ar.DeclareClasses(SnapshotClasses());
    ar.StoreArraysInParts(workers, SnapshotPartClasses());
    // The layout and the parts follow positions in the file, which are the
    // snapshot's own only in a file of its own.
    if (parts) {
        parts->clear();
        if (start == 0)
            ar.SetPartsRecorder(parts, CUndoHistory::s_snapshotElementsPerPart);
    }
    if (live && start == 0) {
        live->layout.emplace(doc, SnapshotClasses());
        ar.SetStoreWatcher(&*live->layout);
    }
    doc.Serialize(ar);
    ar.SetStoreWatcher(nullptr);
    ar.SetPartsRecorder(nullptr);
    if (live) {
        ar.Flush();
        live->documentBytes = std::size_t(file->GetPosition() - start);
        if (live->layout && !live->layout->Finish(doc))
            live->layout.reset();
        if (!live->layout)
            live->stored = ar.StoredObjects();
    }
    // Storing leaves the list as it is.
    SerializeObjectRefs(ar, const_cast<std::vector<CVQShape*>&>(selected));
    ar.Close();
}

// A snapshot of the present state written over the cached one: when nothing
// changed since that was taken the two share their bytes, and no memory is
// taken for the present. That is so for a step right after one that changed
// only the selection, and for each further Undo or Redo in a row (the cache
// holds the level last brought back); a recording, which follows a change,
// writes into a block of its own.
std::unique_ptr<CMemFile> SnapshotOverCache(const CSnapshotChunkCache& cache, CSolvaneDoc& doc,
                                            const std::vector<CVQShape*>& selected, LiveSnapshot* live)
{
    CSnapshotOverFile file(cache.CachedData(),
                           [&] { return NewSnapshotFile(SnapshotSizeGuide(cache, doc), selected.size()); });
    WriteSnapshot(&file, doc, selected, live, live ? &live->parts : nullptr);
    return file.Take();
}

std::size_t g_setAside = 0;

// The objects at the top of the drawing's layers.
std::size_t DrawingObjectCount(const CSolvaneDoc& doc)
{
    std::size_t objects = 0;
    for (const CLayer* layer : doc.Layers())
        if (layer)
            objects += std::size_t(layer->m_shapes.GetSize());
    return objects;
}

// Whether bytes are a selection written wholly as back-references to objects
// of the drawing's part (stored, by index): reading them against those
// objects gives back the objects that were written and makes none.
bool OnlyReferencesToDrawing(const char* bytes, std::size_t size, const std::vector<CObject*>& stored)
{
    DWORD count = 0;
    std::size_t length = 0;
    if (!ReadCountTag(bytes, size, count, length))
        return false;
    std::size_t at = length;
    for (DWORD i = 0; i < count; ++i) {
        DWORD index = 0;
        if (!ReadBackReferenceTag(bytes + at, size - at, index, length) || index == 0 || index > stored.size()
            || !stored[index - 1])
            return false;
        at += length;
    }
    return at == size;
}

// The selection a level holds when its drawing is byte for byte the live one
// (present, with its table): its back-references read against the live
// objects. A selected object that was not in the drawing comes back as a
// stray, as from a full load. False, with nothing changed, when the level's
// drawing differs or its selection cannot be read so; the level must then be
// rebuilt. cacheIsLive: the cache holds the present bytes themselves.
// When the level is the present snapshot byte for byte and its selection
// names only objects of the drawing, that selection is the live one:
// liveSelection is set and selected left empty.
bool ReadSelectionOfSameDrawing(const CUndoHistory::CUndoItem& level, const CSnapshotChunkCache& cache,
                                bool cacheIsLive, const QByteArray& present, const LiveSnapshot& live,
                                std::vector<CVQShape*>& selected, std::vector<CObject*>& strays,
                                bool& liveSelection)
{
    liveSelection = false;
    const std::size_t total = level.SnapshotBytes();
    const std::size_t documentBytes = live.documentBytes;
    if (total < documentBytes || std::size_t(present.size()) < documentBytes)
        return false;
    // The level's leading pieces that the cache holds in the same places are
    // the cached bytes there; those are the present ones when the cache holds
    // the present snapshot, and otherwise when they compare equal.
    std::size_t shared = cache.SharedPrefixBytes(level.Chunks());
    if (shared > std::size_t(present.size()))
        shared = 0;
    if (shared > 0 && !cacheIsLive
        && std::memcmp(cache.CachedData().constData(), present.constData(), shared) != 0)
        shared = 0;
    // The first piece past those tells most differing drawings apart at the
    // cost of one piece.
    std::size_t at = 0;
    for (const auto& chunk : level.Chunks()) {
        if (at >= shared) {
            if (at < documentBytes) {
                const QByteArray bytes = cache.PieceBytes(*chunk);
                const std::size_t n = std::min(std::size_t(bytes.size()), documentBytes - at);
                if (std::memcmp(bytes.constData(), present.constData() + at, n) != 0)
                    return false;
            }
            break;
        }
        at += chunk->rawBytes;
    }
    // An undo right after a step that changed nothing but may have selected
    // much (Select All): nothing to read.
    if (shared == total && total == std::size_t(present.size())
        && OnlyReferencesToDrawing(present.constData() + documentBytes, total - documentBytes, live.Stored())) {
        liveSelection = true;
        return true;
    }
    const QByteArray rest = cache.LoadFrom(level.Chunks(), shared, total);
    QByteArray selection;
    if (shared < documentBytes) {
        if (std::memcmp(rest.constData(), present.constData() + shared, documentBytes - shared) != 0)
            return false;
        selection = rest.mid(qsizetype(documentBytes - shared));
    } else {
        selection = present.mid(qsizetype(documentBytes), qsizetype(shared - documentBytes)) + rest;
    }

    CMemFile file(selection, kArchiveBufferSize);
    std::vector<CVQShape*> read;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        ar.ContinueWith(live.Stored(), DWORD(live.Stored().size() + 1), SnapshotClassIndices());
        SerializeObjectRefs(ar, read);
        ar.Close();
        strays = ar.TakeUnownedObjects();
    } catch (const CException&) {
        // A reference the live objects cannot answer: the full load reads
        // it.
        return false;
    }
    selected = std::move(read);
    return true;
}

// Whether a level may hold the drawing the cache holds, which is the live
// one unless something changed it without recording a level: its pieces then
// equal the cached ones up to the piece where the drawing ends, followed by
// the selection (at most six bytes for the count and each selected object).
// Only then is a snapshot of the present state worth taking for a step that
// does not keep it.
bool MayHoldTheCachedDrawing(const CUndoHistory::CUndoItem& level, const CSnapshotChunkCache& cache,
                             std::size_t selected)
{
    const std::size_t shared = cache.SharedPrefixBytes(level.Chunks());
    return shared + CSnapshotChunkCache::kMaxChunk + 6 + 6 * selected >= cache.CachedBytes();
}

// Whether replacing objects is worth trying for a level: most of its bytes
// are in the cached pieces (it differs from the cached state in a few
// objects), or its drawing is small enough for a try to cost little.
bool WorthPatching(const CUndoHistory::CUndoItem& level, const CSnapshotChunkCache& cache)
{
    constexpr std::size_t kSmallSnapshot = std::size_t(1) << 20;
    const std::size_t bytes = level.SnapshotBytes();
    return bytes < kSmallSnapshot || cache.SharedBytes(level.Chunks()) >= bytes - bytes / 8;
}

// Takes the objects a load created that belong to nothing out of the
// selection and frees them; looked up sorted, so that many of them in a large
// selection cost no more than a sort.
void DropStrays(IUndoHost& selection, std::vector<CObject*>& strays)
{
    if (strays.empty())
        return;
    std::sort(strays.begin(), strays.end(), std::less<const CObject*>());
    selection.RemoveFromSelection([&strays](const CVQShape* shape) {
        return std::binary_search(strays.begin(), strays.end(), static_cast<const CObject*>(shape),
                                  std::less<const CObject*>());
    });
    for (CObject* stray : strays)
        delete stray;
    strays.clear();
}

// Places written into a plain list.
struct PlainPlaces {
    std::vector<int>& places;
    void Add(int place) { places.push_back(place); }
    void Clear() { places.clear(); }
};

// The places of the objects in the list, in the objects' order, given to
// out (Add, and Clear to start again); false when one is not at the list's
// top. Objects in the list's order, or in its reverse order (a selection of
// everything lists the front first), are found in one walk; others by a
// sorted copy of the list.
template <class Out>
bool PlacesOf(const CVQShapeArray& shapes, const std::vector<CVQShape*>& objects, Out& out)
{
    out.Clear();
    const int size = shapes.GetSize();
    if (objects.empty())
        return true;
    std::size_t found = 0;
    if (size > 0 && shapes.GetAt(size - 1) == objects.front()) {
        int at = size - 1;
        for (const CVQShape* object : objects) {
            while (at >= 0 && shapes.GetAt(at) != object)
                --at;
            if (at < 0)
                break;
            out.Add(at--);
            ++found;
        }
    } else {
        int at = 0;
        for (const CVQShape* object : objects) {
            while (at < size && shapes.GetAt(at) != object)
                ++at;
            if (at == size)
                break;
            out.Add(at++);
            ++found;
        }
    }
    if (found == objects.size())
        return true;
    out.Clear();
    std::vector<std::pair<const CVQShape*, int>> sorted;
    sorted.reserve(std::size_t(size));
    for (int i = 0; i < size; ++i)
        sorted.emplace_back(shapes.GetAt(i), i);
    std::sort(sorted.begin(), sorted.end());
    for (const CVQShape* object : objects) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(object, 0));
        if (at == sorted.end() || at->first != object)
            return false;
        out.Add(at->second);
    }
    return true;
}

}  // namespace

DWORD CUndoHistory::s_snapshotElementsPerPart = CArchiveArrayParts::kElementsPerPart;

CUndoHistory::CUndoHistory(IUndoHost& host, CSolvaneDoc* const& document)
    : m_host(host), m_pDocument(document), m_listening(unrecordedchange::Listen([this](CSolvaneDoc& drawing) {
          if (&drawing == m_pDocument)
              SettleMoves();
      }))
{
}

// A level still being written or compressed on another thread is waited for.
CUndoHistory::~CUndoHistory()
{
    unrecordedchange::Stop(m_listening);
}

// ---- recording --------------------------------------------------------------------------------

void CUndoHistory::PushUndo(int actionStringId, CMemFile* snapshot)
{
    // A snapshot handed in is the view's from here on, whatever happens; the
    // pending one may be handed in directly and then is no longer pending.
    std::unique_ptr<CMemFile> given(snapshot);
    // Where the long arrays of the level's bytes lie, when those are a
    // snapshot this view wrote; bytes from elsewhere have none.
    CArchivePartsList parts;
    bool pendingExact = false;
    if (snapshot && snapshot == m_pPendingSnapshot.get()) {
        pendingExact = m_pendingExact;
        (void)m_pPendingSnapshot.release();
        parts = std::move(m_pendingParts);
        m_pendingParts.clear();
    }

    FinishDrawingAside();
    // The redo states go, newest first.
    while (int(m_undoItems.size()) > m_undoPosition)
        m_undoItems.pop_back();
    if (actionStringId == 0)
        return;

    // The level written from a drawing changed since it was the state of the
    // position (a change no level recorded): a move below no longer leads to
    // it, and a level that holds its own bytes is stepped to by them.
    bool exact = false;
    if (!given) {
        exact = LiveIsPositionState();
    } else if (pendingExact) {
        exact = true;
    }
    if (!exact)
        CutStepBelowPosition();
    if (!given) {
        given = NewSnapshotFile(SnapshotSizeGuide(m_snapshotCache, *m_pDocument), m_host.SelectedCount());
        WriteSnapshot(given.get(), *m_pDocument, m_host.SelectedShapes(), nullptr, &parts);
        NoteLiveSnapshot();
    }
    auto item = std::make_unique<CUndoItem>();
    item->m_actionStringId = actionStringId;
    item->m_recording = ++m_recordings;
    // The new pieces of a large drawing's level are compressed on other
    // threads while the command goes on: the level's list and the cache are
    // whole at once, and everything that reads the history or the cache
    // waits for the pieces first (FinishDrawingAside).
    std::unique_ptr<CDrawingAside> aside;
    if (DrawingObjectCount(*m_pDocument) >= s_setAsideMinimum) {
        aside = std::make_unique<CDrawingAside>();
        aside->pieces = std::make_unique<CDeferredPieces>();
        // Once the cache holds pieces still to be compressed, nothing may
        // fail before they are under way.
        m_undoItems.reserve(m_undoItems.size() + 1);
    }
    item->Pack(*given, m_snapshotCache);
    if (aside)
        aside->pieces->StopCollecting();
    item->SetParts(std::move(parts));
    given.reset();
    CUndoItem* const level = item.get();
    m_undoItems.push_back(std::move(item));
    m_undoPosition = int(m_undoItems.size());
    if (!aside || !aside->pieces->Holds())
        return;
    aside->item = level;
    // The processors but the window's.
    aside->workers = std::max(UsableCores(), 2u) - 1;
    CDrawingAside& job = *aside;
    try {
        job.thread = std::thread([&job] { job.Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: compressed here, at once.
        job.Run();
    }
    m_pAside = std::move(aside);
    // A failure of the compression done here drops the level now.
    if (!m_pAside->thread.joinable() && m_pAside->failed)
        FinishDrawingAside();
}

// ---- the stored snapshots ---------------------------------------------------------------------

void CUndoHistory::CUndoItem::Pack(const CMemFile& snapshot, CSnapshotChunkCache& cache)
{
    m_chunks = cache.Store(snapshot.GetBytes(), &m_addedBytes);
    m_addedBytes += m_chunks.capacity() * sizeof(CSnapshotChunkList::value_type);
    // New pieces left to be compressed later add their size then.
    if (CDeferredPieces* deferred = CollectingDeferredPieces(); deferred && deferred->Holds())
        deferred->AddSizeTo(&m_addedBytes);
    m_snapshotBytes = size_t(snapshot.GetLength());
}

std::unique_ptr<CMemFile> CUndoHistory::CUndoItem::Unpack(CSnapshotChunkCache& cache) const
{
    return std::make_unique<CMemFile>(cache.Load(m_chunks, m_snapshotBytes), kSnapshotGrowBytes);
}

std::unique_ptr<CMemFile> CUndoHistory::CUndoItem::Unpack() const
{
    return std::make_unique<CMemFile>(CSnapshotChunkCache::Expand(m_chunks, m_snapshotBytes), kSnapshotGrowBytes);
}

std::size_t CUndoHistory::CUndoItem::PackedBytes() const
{
    std::size_t bytes = m_addedBytes;
    // A delete holds its places, and while the drawing is past it the
    // objects themselves, which would be freed without it.
    if (m_deleteToNext) {
        const CDelete& d = *m_deleteToNext;
        bytes += sizeof(CDelete) + d.places.capacity() * sizeof(int) + d.kept.capacity() * sizeof(CVQShape*);
        for (const CVQShape* shape : d.kept)
            bytes += malloc_usable_size(const_cast<CVQShape*>(shape));
    }
    bytes += m_selection.HeldBytes();
    return bytes;
}

CUndoHistory::CUndoItem::CDelete::~CDelete()
{
    if (kept.size() < LayerDisposal::kAsideMinimum) {
        index.Drop();
        for (CVQShape* shape : kept)
            delete shape;
        return;
    }
    // Many of them are freed on another thread, as a drawing an undo step
    // replaced is; a layer of our own carries them there, with their index.
    std::unique_ptr<CLayer> carrier;
    try {
        carrier = std::make_unique<CLayer>();
    } catch (...) {
        // Freed here.
    }
    if (!carrier) {
        index.Drop();
        for (CVQShape* shape : kept)
            delete shape;
        return;
    }
    carrier->m_shapes.PutBackAll(kept, index);
    try {
        std::vector<CLayer*> layers{carrier.get()};
        (void)carrier.release();
        LayerDisposal::Free(std::move(layers));
    } catch (...) {
        // Freed here with the carrier, if it still holds them.
    }
}

void CUndoHistory::TakeSnapshot(CMemFile* file)
{
    WriteSnapshot(file, *m_pDocument, m_host.SelectedShapes(), nullptr, nullptr);
}

void CUndoHistory::RestoreSnapshot(CMemFile* file, const CArchivePartsList* parts,
                                   std::unique_ptr<CSolvaneDoc>* aside)
{
    const ViewPreferences preferences(*m_pDocument);
    // The drawing replaced is kept whole until the snapshot is read: a read
    // that fails (a level damaged or nested deeper than an archive reads
    // back, memory short) puts it back, selection and all, and the drawing
    // stays as it was.
    std::vector<CVQShape*> selectedBefore = m_host.SelectedShapes();
    CVQReport* const reportBefore = m_pDocument->CurrentReport();
    std::unique_ptr<CSolvaneDoc> replaced = m_pDocument->TakeDrawingAside();
    // The old shapes go with the contents: nothing may keep pointing at them.
    m_host.ClearSelection();
    m_host.ForgetReplacedObjects();
    // As freeing them here would: their indices' tables serve the index
    // built next on this thread.
    if (aside) {
        for (CLayer* layer : replaced->Layers())
            if (layer)
                layer->m_shapes.GiveBackIndexTables();
    }
    const auto putBack = [&]() {
        m_host.ClearSelection();
        m_pDocument->SetCurrentReport(reportBefore);
        m_pDocument->PutDrawingBack(*replaced);
        for (CLayer* layer : m_pDocument->Layers())
            if (layer)
                layer->m_shapes.DropIndex();
        try {
            m_host.AssignSelection(std::move(selectedBefore));
        } catch (...) {
            m_host.ClearSelection();
        }
        preferences.PutBack(*m_pDocument);
        m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAfterRestore, nullptr);
    };

    file->SeekToBegin();
    std::vector<CObject*> strays;
    try {
        CArchive ar(file, CArchive::load, kArchiveBufferSize);
        try {
            ar.DeclareClasses(SnapshotClasses());
            if (parts && !parts->empty() && UsableCores() > 1)
                ar.ReadInParts(*parts, SnapshotClassesReadApart(), UsableCores());
            m_pDocument->Serialize(ar);
            std::vector<CVQShape*> selected;
            SerializeObjectRefs(ar, selected);
            m_host.AssignSelection(std::move(selected));
            ar.Close();
        } catch (...) {
            m_host.ClearSelection();
            throw;
        }
        // A selected shape that was not in the drawing when the snapshot was
        // taken comes back belonging to nothing: it leaves the selection.
        strays = ar.TakeUnownedObjects();
    } catch (...) {
        // The drawing comes back; whatever the read built and took over
        // (it reads aside and takes over only at the end, which may have
        // been reached) goes with the document it was kept in.
        putBack();
        throw;
    }
    DropStrays(m_host, strays);

    if (aside) {
        *aside = std::move(replaced);
    } else {
        // A large drawing's layers are freed on another thread once the
        // step is over (LayerDisposal); the rest goes with the document
        // they were kept in.
        LayerDisposal::Free(replaced->TakeLayers());
        replaced.reset();
    }
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAfterRestore, nullptr);
    preferences.PutBack(*m_pDocument);
}

void CUndoHistory::BringBack(const CUndoItem& level, const CMemFile& present, const CLiveSnapshot& live,
                             bool cacheIsLive, std::unique_ptr<CSolvaneDoc>* aside)
{
    // The position moves to the level once its bytes are at hand.
    const int position = LevelPlace(&level);
    // The live drawing made the level's (change, which may be nothing, runs
    // while the views know a restore is under way) and its selection taken,
    // told to the other views as a restore would be.
    const auto bringBackInPlace = [&](const std::function<void()>& change, std::vector<CVQShape*> selected,
                                      std::vector<CObject*> strays, bool liveSelection) {
        m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintBeforeRestore, nullptr);
        m_undoPosition = position;
        // The selection the level holds may be the present one (an undo
        // right after an edit that kept the drawing): a large one is then
        // not filed again.
        const bool sameSelection = liveSelection || (strays.empty() && selected == m_host.SelectedShapes());
        if (!sameSelection)
            m_host.ClearSelection();
        m_host.ForgetReplacedObjects();
        // As a rebuild leaves it: the next report window names its report.
        m_pDocument->SetCurrentReport(nullptr);
        change();
        if (!sameSelection) {
            m_host.AssignSelection(std::move(selected));
            DropStrays(m_host, strays);
        }
        m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAfterRestore, nullptr);
    };
    std::vector<CVQShape*> selected;
    std::vector<CObject*> strays;
    bool liveSelection = false;
    if (ReadSelectionOfSameDrawing(level, m_snapshotCache, cacheIsLive, present.GetBytes(), live, selected, strays,
                                   liveSelection)) {
        // The drawing is the level's already: only the selection changes.
        bringBackInPlace([] {}, std::move(selected), std::move(strays), liveSelection);
    } else {
        const std::unique_ptr<CMemFile> target = level.Unpack(m_snapshotCache);
        CSnapshotLayout::Patch patch;
        if (live.worthPatching && live.layout
            && live.layout->Compare(*m_pDocument, present.GetBytes(), live.documentBytes, live.Stored(),
                                    target->GetBytes(), patch)) {
            // The level is the drawing with a few objects replaced.
            bringBackInPlace([&patch] { CSnapshotLayout::Apply(patch); }, std::move(patch.selected),
                             std::move(patch.strays), false);
        } else {
            m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintBeforeRestore, nullptr);
            // A level that cannot be read leaves the drawing, and the
            // position, as they were.
            const int before = m_undoPosition;
            m_undoPosition = position;
            try {
                RestoreSnapshot(target.get(), &level.Parts(), aside);
            } catch (...) {
                m_undoPosition = before;
                throw;
            }
        }
    }
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintZoom, nullptr);
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAttributes, nullptr);
}

// ---- moving in the history --------------------------------------------------------------------

int CUndoHistory::LevelPlace(const CUndoItem* level) const
{
    const auto place = std::find_if(m_undoItems.begin(), m_undoItems.end(),
                                    [level](const std::unique_ptr<CUndoItem>& item) { return item.get() == level; });
    return place == m_undoItems.end() ? -1 : int(place - m_undoItems.begin());
}

void CUndoHistory::DropLevel(const CUndoItem* level)
{
    const int at = LevelPlace(level);
    if (at < 0)
        return;
    m_undoItems.erase(m_undoItems.begin() + at);
    if (m_undoPosition > at)
        --m_undoPosition;
    // A level that reached the state dropped by a move no longer can: one
    // with bytes of its own is stepped to by them from now on, one without
    // goes too (and so on down the levels that followed from it).
    for (int k = at - 1; k >= 0 && m_undoItems[size_t(k)]->StepsInPlace(); --k) {
        CUndoItem& below = *m_undoItems[size_t(k)];
        if (below.HasBytes()) {
            ForgetStep(below);
            break;
        }
        m_undoItems.erase(m_undoItems.begin() + k);
        if (m_undoPosition > k)
            --m_undoPosition;
    }
    // Levels above reached only through it go with it.
    const auto bytesless = std::find_if(m_undoItems.begin() + std::min<std::ptrdiff_t>(at, std::ptrdiff_t(m_undoItems.size())),
                                        m_undoItems.end(),
                                        [](const std::unique_ptr<CUndoItem>& item) { return !item->HasBytes(); });
    m_undoItems.erase(bytesless, m_undoItems.end());
    m_undoPosition = std::min(m_undoPosition, int(m_undoItems.size()));
}

void CUndoHistory::UndoAction()
{
    FinishDrawingAside();
    if (m_undoPosition <= 0)
        return;
    CUndoItem& target = *m_undoItems[size_t(m_undoPosition - 1)];
    // Moved back in place while the drawing is the state the move led to;
    // after a change no level recorded, the level's bytes (taken before
    // that change) bring it back as they would any other level.
    if (target.StepsInPlace() && (LiveIsPositionState() || !target.HasBytes())) {
        StepByMove(m_undoPosition - 1, false);
        return;
    }
    // Redo comes back to the state left here through its bytes.
    if (m_undoPosition < int(m_undoItems.size()) && !m_undoItems[size_t(m_undoPosition)]->HasBytes())
        GiveBytes(*m_undoItems[size_t(m_undoPosition)]);
    // The drawing changed since it was the state here (a change no level
    // recorded), and the state left is kept as it is now: the move no longer
    // leads there, and both ways go by bytes from now on.
    if (!LiveIsPositionState())
        ForgetStep(target);
    StepTo(target, m_undoPosition == int(m_undoItems.size()));
    m_liveStamp = m_pDocument->ChangeStamp();
}

void CUndoHistory::RedoAction()
{
    FinishDrawingAside();
    if (m_undoPosition >= int(m_undoItems.size()) - 1)
        return;
    CUndoItem& from = *m_undoItems[size_t(m_undoPosition)];
    const CUndoItem& target = *m_undoItems[size_t(m_undoPosition + 1)];
    if (from.StepsInPlace() && target.m_selectionKnown && (LiveIsPositionState() || !target.HasBytes())) {
        StepByMove(m_undoPosition, true);
        return;
    }
    // The drawing the level's delete takes objects out of is about to be
    // replaced: Undo comes back here by the level's bytes from now on.
    if (from.m_deleteToNext) {
        if (!from.HasBytes())
            GiveBytes(from);
        ForgetStep(from);
    }
    StepTo(target, false);
    m_liveStamp = m_pDocument->ChangeStamp();
}

// ---- levels that record a move ----------------------------------------------------------------

bool CUndoHistory::s_recordMoves = true;

bool CUndoHistory::SelectionPlaces(int layer, const std::vector<CVQShape*>& selection, CPlaceList& places) const
{
    // Joined into runs as they are found: a whole drawing's places never
    // stand as a list of their own.
    if (layer < 0 || layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(layer))
        return false;
    CPlaceList::Builder found(selection.size());
    if (!PlacesOf(m_pDocument->GetLayer(layer)->m_shapes, selection, found))
        return false;
    places = std::move(found).Finish();
    return true;
}

bool CUndoHistory::SelectionPlaces(int layer, const std::vector<CVQShape*>& selection, std::vector<int>& places) const
{
    if (layer < 0 || layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(layer))
        return false;
    places.reserve(selection.size());
    PlainPlaces out{places};
    return PlacesOf(m_pDocument->GetLayer(layer)->m_shapes, selection, out);
}

void CUndoHistory::MarkPlannedInPlace(CUndoItem& level, int layer) const
{
    level.m_selectionLayer = layer;
    level.m_selectionKnown = true;
    level.m_hasBytes = false;
    level.m_plannedOnPositionState = LiveIsPositionState();
}

std::unique_ptr<CUndoHistory::CUndoItem> CUndoHistory::PlanMove(int layer, const std::vector<CVQShape*>& moving,
                                                                const std::vector<CVQShape*>& selection,
                                                                bool movesBackChecked) const
{
    if (!MayPlanMove() || moving.empty())
        return nullptr;
    if (!movesBackChecked && !movelevel::AllMoveBackExactly(moving))
        return nullptr;
    auto move = std::make_shared<CUndoItem::CMove>();
    move->layer = layer;
    auto level = std::make_unique<CUndoItem>();
    if (!SelectionPlaces(layer, moving, move->moved))
        return nullptr;
    // Mostly the objects moved are the selection: their places serve both.
    if (&moving == &selection || moving == selection)
        level->m_selection = move->moved;
    else if (!SelectionPlaces(layer, selection, level->m_selection))
        return nullptr;
    MarkPlannedInPlace(*level, layer);
    level->m_moveToNext = std::move(move);
    return level;
}

void CUndoHistory::PushMove(int actionStringId, std::unique_ptr<CUndoItem> level, const LongPoint& offset)
{
    FinishDrawingAside();
    while (int(m_undoItems.size()) > m_undoPosition)
        m_undoItems.pop_back();
    if (actionStringId == 0 || !level || !level->m_moveToNext)
        return;
    auto move = std::make_shared<CUndoItem::CMove>(*level->m_moveToNext);
    move->offset = offset;
    level->m_moveToNext = std::move(move);
    RecordPlanned(actionStringId, std::move(level));
}

void CUndoHistory::RecordPlanned(int actionStringId, std::unique_ptr<CUndoItem> level)
{
    while (int(m_undoItems.size()) > m_undoPosition)
        m_undoItems.pop_back();
    // As for a level of bytes (PushUndo): a step below leads to the state
    // before this one only when nothing changed it since.
    if (!level->m_plannedOnPositionState)
        CutStepBelowPosition();
    level->m_actionStringId = actionStringId;
    level->m_recording = ++m_recordings;
    m_undoItems.push_back(std::move(level));
    m_undoPosition = int(m_undoItems.size());
    m_liveStamp = m_pDocument->ChangeStamp();
}

std::unique_ptr<CUndoHistory::CUndoItem> CUndoHistory::PlanReselect(int layer,
                                                                    const std::vector<CVQShape*>& selection,
                                                                    bool wholeLayer) const
{
    if (!s_recordMoves || HasPendingUndo() || m_pendingMove)
        return nullptr;
    auto level = std::make_unique<CUndoItem>();
    const bool layerValid = layer >= 0 && layer < m_pDocument->GetLayerCount() && m_pDocument->GetLayer(layer);
    if (wholeLayer && layerValid && std::size_t(m_pDocument->GetLayer(layer)->m_shapes.GetSize()) == selection.size())
        level->m_selection = CPlaceList::WholeFrontFirst(int(selection.size()));
    else if (!SelectionPlaces(layer, selection, level->m_selection))
        return nullptr;
    MarkPlannedInPlace(*level, layer);
    level->m_reselectToNext = true;
    return level;
}

void CUndoHistory::PushReselect(int actionStringId, std::unique_ptr<CUndoItem> level)
{
    FinishDrawingAside();
    while (int(m_undoItems.size()) > m_undoPosition)
        m_undoItems.pop_back();
    if (actionStringId == 0 || !level || !level->m_reselectToNext)
        return;
    RecordPlanned(actionStringId, std::move(level));
}

std::unique_ptr<CUndoHistory::CUndoItem> CUndoHistory::PlanDelete(int layer, const std::vector<CVQShape*>& deleting,
                                                                  const std::vector<CVQShape*>& selection) const
{
    if (!s_recordMoves || HasPendingUndo() || m_pendingMove || deleting.empty())
        return nullptr;
    if (layer < 0 || layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(layer))
        return nullptr;
    // Links would be dropped with the objects, and dimensions follow them.
    if (!m_pDocument->GetLayer(layer)->m_links.IsEmpty())
        return nullptr;
    for (std::size_t i = 0; i < deleting.size(); ++i) {
        // The objects lie anywhere in memory: fetched some places ahead.
        if (i + 16 < deleting.size() && deleting[i + 16])
            __builtin_prefetch(reinterpret_cast<const char*>(deleting[i + 16]));
        if (!deleting[i] || !movelevel::TakenOutExactly(*deleting[i]))
            return nullptr;
    }
    auto level = std::make_unique<CUndoItem>();
    auto d = std::make_unique<CUndoItem::CDelete>();
    d->layer = layer;
    if (!SelectionPlaces(layer, selection, level->m_selection))
        return nullptr;
    if (&deleting == &selection || deleting == selection)
        d->places.assign(level->m_selection.begin(), level->m_selection.end());
    else if (!SelectionPlaces(layer, deleting, d->places))
        return nullptr;
    // Increasing: a selection of everything lists the front first, its
    // places decreasing.
    std::vector<int>& places = d->places;
    if (places.size() > 1 && places.front() > places.back())
        std::reverse(places.begin(), places.end());
    if (!std::is_sorted(places.begin(), places.end()))
        std::sort(places.begin(), places.end());
    // An object listed twice is deleted once.
    if (std::adjacent_find(places.begin(), places.end()) != places.end())
        return nullptr;
    MarkPlannedInPlace(*level, layer);
    level->m_deleteToNext = std::move(d);
    return level;
}

std::unique_ptr<CUndoHistory::CUndoItem> CUndoHistory::PlanAdd(int layer, const std::vector<CVQShape*>& selection) const
{
    if (!MayPlanMove())
        return nullptr;
    if (layer < 0 || layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(layer))
        return nullptr;
    // Links would come with the copies.
    if (!m_pDocument->GetLayer(layer)->m_links.IsEmpty())
        return nullptr;
    auto level = std::make_unique<CUndoItem>();
    if (!SelectionPlaces(layer, selection, level->m_selection))
        return nullptr;
    auto d = std::make_unique<CUndoItem::CDelete>();
    d->layer = layer;
    d->added = true;
    MarkPlannedInPlace(*level, layer);
    level->m_deleteToNext = std::move(d);
    return level;
}

bool CUndoHistory::NoteAdded(CUndoItem& level, const std::vector<CVQShape*>& added) const
{
    if (!level.m_deleteToNext || !level.m_deleteToNext->added || added.empty())
        return false;
    CUndoItem::CDelete& d = *level.m_deleteToNext;
    if (d.layer < 0 || d.layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(d.layer))
        return false;
    if (!m_pDocument->GetLayer(d.layer)->m_links.IsEmpty())
        return false;
    for (const CVQShape* shape : added)
        if (!shape || !movelevel::TakenOutExactly(*shape))
            return false;
    std::vector<int> places;
    if (!SelectionPlaces(d.layer, added, places))
        return false;
    if (!std::is_sorted(places.begin(), places.end()))
        std::sort(places.begin(), places.end());
    if (std::adjacent_find(places.begin(), places.end()) != places.end())
        return false;
    d.places = std::move(places);
    return true;
}

void CUndoHistory::PushDelete(int actionStringId, std::unique_ptr<CUndoItem> level)
{
    FinishDrawingAside();
    if (actionStringId == 0 || !level || !level->m_deleteToNext)
        return;
    // Taken out first: a delete that cannot be made records nothing and
    // leaves the redo levels. Once they are out, the level that holds them
    // must find its room.
    m_undoItems.reserve(m_undoItems.size() + 1);
    StepInPlace(*level, true);
    while (int(m_undoItems.size()) > m_undoPosition)
        m_undoItems.pop_back();
    RecordPlanned(actionStringId, std::move(level));
}

bool CUndoHistory::LiveIsPositionState() const
{
    return m_pDocument->ChangeStamp() == m_liveStamp;
}

void CUndoHistory::ShiftInPlace(const CUndoItem::CMove& move, const LongPoint& offset)
{
    if (move.layer < 0 || move.layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(move.layer))
        throw CInvalidArgException();
    CVQShapeArray& shapes = m_pDocument->GetLayer(move.layer)->m_shapes;
    for (const int place : move.moved)
        if (place < 0 || place >= shapes.GetSize())
            throw CInvalidArgException();
    const std::vector<CVQShape*>& objects = shapes.Objects();
    CShapeMoveBatch batch(offset, move.moved.size());
    for (const int place : move.moved) {
        CVQShape* const shape = objects[std::size_t(place)];
        shape->MoveBy(offset);
        batch.Moved(*shape);
    }
}

void CUndoHistory::SettleMoves() noexcept
{
    try {
        FinishDrawingAside();
    } catch (...) {
        // The level that failed is gone; the others are as they were.
    }
    // A drawing changed since it was last the position's state holds no
    // state a level could be written from (a change that did not say so
    // first): the levels go on following it.
    if (!LiveIsPositionState())
        return;
    const int size = int(m_undoItems.size());
    // The steps made in place to reach each level (the level, and whether
    // made forward), undone in reverse whatever happens.
    std::vector<std::pair<CUndoItem*, bool>> made;
    const auto moveBack = [&]() {
        while (!made.empty()) {
            const auto [level, forward] = made.back();
            made.pop_back();
            StepInPlace(*level, !forward);
        }
    };
    try {
        // Down: levels left by a move or delete undone from the live
        // drawing, up to the first that holds its bytes (those below follow
        // from it).
        for (int k = m_undoPosition - 1; k >= 0 && m_undoItems[size_t(k)]->StepsInPlace(); --k) {
            CUndoItem& level = *m_undoItems[size_t(k)];
            if (level.HasBytes())
                break;
            made.reserve(made.size() + 1);
            StepInPlace(level, false);
            made.emplace_back(&level, false);
            GiveBytes(level);
        }
        moveBack();
        // Up: the live drawing's own level, then those a step again reaches.
        if (m_undoPosition < size && !m_undoItems[size_t(m_undoPosition)]->HasBytes())
            GiveBytes(*m_undoItems[size_t(m_undoPosition)]);
        for (int k = m_undoPosition; k + 1 < size && m_undoItems[size_t(k)]->StepsInPlace()
                                     && !m_undoItems[size_t(k + 1)]->HasBytes();
             ++k) {
            CUndoItem& level = *m_undoItems[size_t(k)];
            made.reserve(made.size() + 1);
            StepInPlace(level, true);
            made.emplace_back(&level, true);
            GiveBytes(*m_undoItems[size_t(k + 1)]);
        }
        moveBack();
    } catch (...) {
        // Memory short: the drawing comes back to the live state, and the
        // history, which could no longer be followed exactly, goes.
        try {
            moveBack();
        } catch (...) {
        }
        m_undoItems.clear();
        m_undoPosition = 0;
    }
}

void CUndoHistory::GiveBytes(CUndoItem& level)
{
    std::vector<CVQShape*> selected;
    if (level.m_selectionKnown) {
        const CVQShapeArray& shapes = m_pDocument->GetLayer(level.m_selectionLayer)->m_shapes;
        selected.reserve(level.m_selection.size());
        for (const int place : level.m_selection)
            selected.push_back(shapes.GetAt(place));
    } else {
        selected = m_host.SelectedShapes();
    }
    auto file = NewSnapshotFile(SnapshotSizeGuide(m_snapshotCache, *m_pDocument), selected.size());
    CArchivePartsList parts;
    WriteSnapshot(file.get(), *m_pDocument, selected, nullptr, &parts);
    level.Pack(*file, m_snapshotCache);
    level.SetParts(std::move(parts));
    level.m_hasBytes = true;
    GiveBackSnapshotBlock(file->Detach());
}

void CUndoHistory::StepByMove(int at, bool forward)
{
    CUndoItem& level = *m_undoItems[size_t(at)];
    const bool newest = !forward && m_undoPosition == int(m_undoItems.size());
    const int layer = level.m_moveToNext     ? level.m_moveToNext->layer
                      : level.m_deleteToNext ? level.m_deleteToNext->layer
                                             : level.m_selectionLayer;
    if (layer < 0 || layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(layer))
        throw CInvalidArgException();
    const CUndoItem& target = forward ? *m_undoItems[size_t(at + 1)] : level;
    if (!target.m_selectionKnown || target.m_selectionLayer < 0
        || target.m_selectionLayer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(target.m_selectionLayer))
        throw CInvalidArgException();
    // The target's selection names places of the drawing the step leaves:
    // a delete or an addition changes how many objects its layer holds.
    int selectionSize = m_pDocument->GetLayer(target.m_selectionLayer)->m_shapes.GetSize();
    if (level.m_deleteToNext && target.m_selectionLayer == layer) {
        const int taken = int(level.m_deleteToNext->places.size());
        selectionSize += forward != level.m_deleteToNext->added ? -taken : taken;
    }
    for (const int place : target.m_selection)
        if (place < 0 || place >= selectionSize)
            throw CInvalidArgException();
    if (newest) {
        // The state after the step, for Redo: its selection as places, or
        // its bytes when the selection is not all in one layer's top.
        auto redo = std::make_unique<CUndoItem>();
        redo->m_actionStringId = level.m_actionStringId;
        if (SelectionPlaces(layer, m_host.SelectedShapes(), redo->m_selection)) {
            redo->m_selectionLayer = layer;
            redo->m_selectionKnown = true;
            redo->m_hasBytes = false;
        } else {
            GiveBytes(*redo);
        }
        m_undoItems.push_back(std::move(redo));
    }
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintBeforeRestore, nullptr);
    m_host.ClearSelection();
    m_host.ForgetReplacedObjects();
    m_pDocument->SetCurrentReport(nullptr);
    try {
        StepInPlace(level, forward);
    } catch (...) {
        // Nothing changed: the redo level made for it goes.
        if (newest)
            m_undoItems.pop_back();
        m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAfterRestore, nullptr);
        throw;
    }
    m_undoPosition = forward ? at + 1 : at;
    m_liveStamp = m_pDocument->ChangeStamp();
    // Each place was checked against the layer's size after the step.
    const std::vector<CVQShape*>& selectionShapes = m_pDocument->GetLayer(target.m_selectionLayer)->m_shapes.Objects();
    // Into memory a large list let go of, when there is some.
    std::vector<CVQShape*> selected;
    SpareVector::Grow(selected, target.m_selection.size());
    for (const int place : target.m_selection)
        selected.push_back(selectionShapes[size_t(place)]);
    m_host.AssignSelection(std::move(selected));
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAfterRestore, nullptr);
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintZoom, nullptr);
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAttributes, nullptr);
}

void CUndoHistory::StepInPlace(CUndoItem& level, bool forward)
{
    if (level.m_moveToNext) {
        const CUndoItem::CMove& move = *level.m_moveToNext;
        ShiftInPlace(move, forward ? move.offset : -move.offset);
        return;
    }
    if (!level.m_deleteToNext)
        return;
    CUndoItem::CDelete& d = *level.m_deleteToNext;
    if (d.layer < 0 || d.layer >= m_pDocument->GetLayerCount() || !m_pDocument->GetLayer(d.layer))
        throw CInvalidArgException();
    CVQShapeArray& shapes = m_pDocument->GetLayer(d.layer)->m_shapes;
    const int size = shapes.GetSize();
    const std::size_t count = d.places.size();
    // Objects added go the other way: out on the way back, in on the way on.
    if (forward != d.added) {
        // Out of the drawing, into the level.
        if (!d.kept.empty() || count > std::size_t(size) || (count > 0 && d.places.back() >= size))
            throw CInvalidArgException();
        if (count == std::size_t(size)) {
            // Every object goes (the places are all of them, increasing):
            // the list and the spatial index come out whole, the index
            // kept to file them again on the way back.
            shapes.TakeAll(d.kept, d.index);
            return;
        }
        std::vector<CVQShape*> kept;
        kept.reserve(count);
        const std::vector<CVQShape*>& objects = shapes.Objects();
        for (const int place : d.places)
            kept.push_back(objects[size_t(place)]);
        std::vector<std::pair<int, CVQShape*>> drops;
        drops.reserve(count);
        for (const int place : d.places)
            drops.emplace_back(place, nullptr);
        shapes.Splice(drops);
        d.kept = std::move(kept);
        return;
    }
    // Back in their places: each place less the objects put back before it
    // is where it goes in the layer as it stands.
    if (d.kept.size() != count || (count > 0 && d.places.back() >= size + int(count)))
        throw CInvalidArgException();
    if (size == 0 && count > 0 && d.places.back() == int(count) - 1) {
        // Into an empty layer, all of them (increasing places, each once):
        // the list as it came out, with its index.
        shapes.PutBackAll(d.kept, d.index);
        return;
    }
    d.index.Drop();
    std::vector<std::pair<int, CVQShape*>> changes;
    changes.reserve(count);
    for (std::size_t j = 0; j < count; ++j)
        changes.emplace_back(d.places[j] - int(j), d.kept[j]);
    shapes.Splice(changes);
    d.kept.clear();
    d.kept.shrink_to_fit();
}

void CUndoHistory::ForgetStep(CUndoItem& level)
{
    level.m_moveToNext.reset();
    level.m_deleteToNext.reset();
    level.m_reselectToNext = false;
}

void CUndoHistory::CutStepBelowPosition()
{
    // The level below the position leads to the state recorded next only by
    // the step it holds; when the live drawing changed unrecorded since, that
    // state is gone, and a level with bytes of its own is stepped to by them.
    if (m_undoPosition <= 0)
        return;
    CUndoItem& below = *m_undoItems[size_t(m_undoPosition - 1)];
    if (below.StepsInPlace() && below.HasBytes())
        ForgetStep(below);
}

void CUndoHistory::StepTo(const CUndoItem& target, bool newest)
{
    FinishDrawingAside();
    // The drawing replaced is freed once the step is over.
    const LayerDisposal::Deferral freeLater;
    // From here the live drawing is the level's: its changes count anew.
    struct NoteAfter {
        CUndoHistory& history;
        ~NoteAfter() { history.NoteLiveSnapshot(); }
    } noteAfter{*this};
    if (newest && WidelyChanged()) {
        StepBackSettingAside(target);
        return;
    }
    const bool close = WorthPatching(target, m_snapshotCache);
    if (!newest && !close && !MayHoldTheCachedDrawing(target, m_snapshotCache, m_host.SelectedCount())) {
        // Rebuilt without a present snapshot: a drawing no bytes end
        // within is no drawing the level can share.
        LiveSnapshot none;
        none.documentBytes = std::numeric_limits<std::size_t>::max();
        BringBack(target, CMemFile(), none, false);
        return;
    }
    // The present state: kept for Redo after the newest action, and the
    // drawing a level may share.
    LiveSnapshot live;
    const std::unique_ptr<CMemFile> presentFile =
        SnapshotOverCache(m_snapshotCache, *m_pDocument, m_host.SelectedShapes(), &live);
    CMemFile& present = *presentFile;
    // Written over the cache and found the same: the cache holds the present
    // bytes themselves.
    bool cacheIsLive = present.GetBytes().constData() == m_snapshotCache.CachedData().constData()
                       && present.GetLength() == m_snapshotCache.CachedBytes();
    // The redo level's new pieces, compressed on another thread while the
    // level is brought back: bringing it back reads only the level's pieces
    // and the cache, which holds the present state's already.
    std::optional<CDeferredPieces> deferred;
    std::thread compressing;
    std::exception_ptr compressFailed;
    const CUndoItem* redo = nullptr;
    // Waits for the compression and counts what it added to the redo level
    // (still there unless something dropped it meanwhile), or forgets a
    // level it failed to finish, with the cache that holds its pieces.
    const auto finishRedo = [&]() {
        if (compressing.joinable())
            compressing.join();
        if (deferred && !compressFailed && LevelPlace(redo) >= 0)
            deferred->AddSize();
        deferred.reset();
        if (!compressFailed)
            return;
        m_snapshotCache.Clear();
        DropLevel(redo);
    };
    if (newest) {
        // Nothing undone since the last record: the present state becomes the
        // redo target of the newest action.
        auto item = std::make_unique<CUndoItem>();
        item->m_actionStringId = target.m_actionStringId;
        // Once the cache holds the pieces still to be compressed, nothing may
        // fail before they are under way.
        m_undoItems.reserve(m_undoItems.size() + 1);
        deferred.emplace();
        item->Pack(present, m_snapshotCache);
        item->SetParts(std::move(live.parts));
        deferred->StopCollecting();
        redo = item.get();
        m_undoItems.push_back(std::move(item));
        cacheIsLive = true;
        if (deferred->Holds()) {
            // The processors but the one bringing the level back.
            const unsigned workers = std::max(UsableCores(), 2u) - 1;
            CDeferredPieces& pieces = *deferred;
            try {
                compressing = std::thread([&pieces, &compressFailed, workers] {
                    try {
                        pieces.Finish(workers);
                    } catch (...) {
                        compressFailed = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                // No thread to be had: compressed here, first.
                try {
                    pieces.Finish(workers);
                } catch (...) {
                    compressFailed = std::current_exception();
                }
            }
        }
    }
    try {
        // The cache holds the present state now, or the one last brought back or
        // recorded, which is the present one unless something changed since.
        live.worthPatching = cacheIsLive ? WorthPatching(target, m_snapshotCache) : close;
        BringBack(target, present, live, cacheIsLive);
    } catch (...) {
        finishRedo();
        // The drawing is still the present one: it needs no redo level.
        if (newest)
            DropLevel(redo);
        throw;
    }
    finishRedo();
    if (compressFailed)
        std::rethrow_exception(compressFailed);
    // Its memory serves the next snapshot (unless the cache keeps it).
    GiveBackSnapshotBlock(present.Detach());
}

// ---- setting the replaced drawing aside ----------------------------------------------------

std::size_t CUndoHistory::s_setAsideMinimum = LayerDisposal::kAsideMinimum;

std::size_t CUndoHistory::SetAsideCount()
{
    return g_setAside;
}

bool CUndoHistory::WidelyChanged() const
{
    std::size_t objects = 0;
    std::size_t changed = 0;
    for (const CLayer* layer : m_pDocument->Layers()) {
        if (!layer)
            continue;
        objects += std::size_t(layer->m_shapes.GetSize());
        changed += layer->m_shapes.GeometryChangedSinceMark();
    }
    if (objects < s_setAsideMinimum)
        return false;
    constexpr std::size_t share = CSnapshotLayout::kMaxReplacedShare;
    if (changed * share >= objects)
        return true;
    // Changes the spatial index does not hear of: pens, fills, text. Most
    // of the objects sampled must still be found (an edit that put in or
    // took out many objects is told by what it wrote, as before).
    if (m_drawingSample.Size() == 0)
        return false;
    const CDrawingSample::Comparison sample = m_drawingSample.Compare(*m_pDocument);
    return sample.found * 2 >= m_drawingSample.Size() && sample.changed * share >= sample.found;
}

void CUndoHistory::NoteLiveSnapshot() noexcept
{
    std::size_t objects = 0;
    for (CLayer* layer : m_pDocument->Layers()) {
        if (!layer)
            continue;
        layer->m_shapes.MarkGeometryUnchanged();
        objects += std::size_t(layer->m_shapes.GetSize());
    }
    m_drawingSample.Clear();
    if (objects < s_setAsideMinimum)
        return;
    // Called as a step unwinds too: no sample only means no hint.
    try {
        m_drawingSample.Take(*m_pDocument);
    } catch (...) {
        m_drawingSample.Clear();
    }
}

void CUndoHistory::CDrawingAside::Run() noexcept
{
    if (pieces) {
        try {
            pieces->Finish(workers);
        } catch (...) {
            failed = std::current_exception();
        }
        return;
    }
    try {
        CArchivePartsList parts;
        // On one thread: the window's repaints on its own meanwhile.
        WriteSnapshot(file.get(), *doc, selected, nullptr, &parts, 1);
        item->Pack(*file, cache);
        item->SetParts(std::move(parts));
    } catch (...) {
        failed = std::current_exception();
    }
    // The copy lets go of the bytes it holds; the file's memory goes back
    // for the window's next snapshot.
    cache = CSnapshotChunkCache();
    if (file)
        spent = file->Detach();
    file.reset();
    // Nothing else points at the objects.
    std::vector<CLayer*> layers = doc->TakeLayers();
    for (CLayer* layer : layers)
        delete layer;
}

void CUndoHistory::StepBackSettingAside(const CUndoItem& target)
{
    auto aside = std::make_unique<CDrawingAside>();
    aside->selected = m_host.SelectedShapes();
    aside->file = NewSnapshotFile(SnapshotSizeGuide(m_snapshotCache, *m_pDocument), aside->selected.size());
    // The redo level, filled once the step is over.
    auto item = std::make_unique<CUndoItem>();
    item->m_actionStringId = target.m_actionStringId;
    aside->item = item.get();
    m_undoItems.push_back(std::move(item));
    ++g_setAside;
    // The level is rebuilt whatever it holds: no present state to compare
    // with.
    LiveSnapshot none;
    none.documentBytes = std::numeric_limits<std::size_t>::max();
    // Once the drawing is aside, its level is written whatever happens to
    // the step: a rebuild that fails leaves it for Redo.
    const auto startWriting = [this, &aside]() noexcept {
        try {
            CSnapshotChunkCache copy(m_snapshotCache);
            aside->cache = std::move(copy);
        } catch (...) {
            // Its pieces are compressed on their own.
        }
        CDrawingAside& job = *aside;
        try {
            job.thread = std::thread([&job] { job.Run(); });
        } catch (...) {
            job.Run();
        }
        m_pAside = std::move(aside);
    };
    try {
        BringBack(target, CMemFile(), none, false, &aside->doc);
    } catch (...) {
        if (aside->doc) {
            startWriting();
        } else {
            // Nothing changed: no level to redo.
            DropLevel(aside->item);
        }
        throw;
    }
    startWriting();
}

void CUndoHistory::WaitForDrawingAside() const
{
    if (!m_pAside)
        return;
    m_pAside->Join();
    // A level whose pieces were compressed aside counts their memory now
    // (once: the pieces hand their size over only the first time).
    if (m_pAside->pieces && !m_pAside->failed && LevelPlace(m_pAside->item) >= 0)
        m_pAside->pieces->AddSize();
}

void CUndoHistory::FinishDrawingAside()
{
    if (!m_pAside)
        return;
    WaitForDrawingAside();
    const std::unique_ptr<CDrawingAside> aside = std::move(m_pAside);
    GiveBackSnapshotBlock(std::move(aside->spent));
    if (!aside->failed)
        return;
    // The level could not be written: it goes, as a redo level whose
    // compression failed does; pieces left half done leave the cache too.
    if (aside->pieces)
        m_snapshotCache.Clear();
    DropLevel(aside->item);
    std::rethrow_exception(aside->failed);
}

// ---- the pending snapshot ---------------------------------------------------------------------

void CUndoHistory::BeginPendingUndo()
{
    if (m_pPendingSnapshot)
        return;
    FinishDrawingAside();
    m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintBeforeRestore, nullptr);
    auto file = NewSnapshotFile(SnapshotSizeGuide(m_snapshotCache, *m_pDocument), m_host.SelectedCount());
    CArchivePartsList parts;
    WriteSnapshot(file.get(), *m_pDocument, m_host.SelectedShapes(), nullptr, &parts);
    NoteLiveSnapshot();
    m_pendingExact = LiveIsPositionState();
    m_pPendingSnapshot = std::move(file);
    m_pendingParts = std::move(parts);
    m_pendingDeferred = false;
}

void CUndoHistory::BeginDeferredPendingUndo()
{
    if (m_pPendingSnapshot || m_pendingDeferred)
        return;
    m_pendingDeferred = true;
}

namespace {

// The objects a planned level's selection names in its layer as it stands,
// in its order; none where a place is not in the layer.
std::vector<CVQShape*> SelectionOfLevel(const CSolvaneDoc& doc, const CUndoHistory::CUndoItem& level)
{
    std::vector<CVQShape*> selected;
    const int layer = level.m_selectionLayer;
    if (!level.m_selectionKnown || layer < 0 || layer >= doc.GetLayerCount() || !doc.GetLayer(layer))
        return selected;
    const std::vector<CVQShape*>& objects = doc.GetLayer(layer)->m_shapes.Objects();
    selected.reserve(level.m_selection.size());
    for (const int place : level.m_selection) {
        if (place < 0 || std::size_t(place) >= objects.size())
            return {};
        selected.push_back(objects[std::size_t(place)]);
    }
    return selected;
}

}  // namespace

void CUndoHistory::TakeDeferredPendingSnapshot()
{
    if (m_pendingMove) {
        // Moved or added already: the snapshot holds the drawing before,
        // with its selection (copies added were selected instead, and are
        // out of the drawing meanwhile).
        const std::unique_ptr<CUndoItem> level = std::move(m_pendingMove);
        const bool added = level->m_deleteToNext != nullptr;
        std::vector<CVQShape*> after;
        if (added)
            after = m_host.SelectedShapes();
        StepInPlace(*level, false);
        try {
            if (added)
                m_host.AssignSelection(SelectionOfLevel(*m_pDocument, *level));
            BeginPendingUndo();
        } catch (...) {
            StepInPlace(*level, true);
            if (added)
                m_host.AssignSelection(std::move(after));
            throw;
        }
        StepInPlace(*level, true);
        if (added)
            m_host.AssignSelection(std::move(after));
        return;
    }
    if (m_pendingDeferred)
        BeginPendingUndo();
}

void CUndoHistory::HoldPendingMove(std::unique_ptr<CUndoItem> level, const LongPoint& offset)
{
    if (!level || !level->m_moveToNext || !m_pendingDeferred || m_pPendingSnapshot)
        return;
    auto move = std::make_shared<CUndoItem::CMove>(*level->m_moveToNext);
    move->offset = offset;
    level->m_moveToNext = std::move(move);
    m_pendingMove = std::move(level);
}

void CUndoHistory::HoldPendingAdd(std::unique_ptr<CUndoItem> level)
{
    if (!level || !level->m_deleteToNext || !level->m_deleteToNext->added || !m_pendingDeferred || m_pPendingSnapshot)
        return;
    m_pendingMove = std::move(level);
}

void CUndoHistory::CommitPendingUndo(int actionStringId)
{
    if (m_pendingMove) {
        m_pendingDeferred = false;
        FinishDrawingAside();
        std::unique_ptr<CUndoItem> level = std::move(m_pendingMove);
        if (level->m_moveToNext) {
            const LongPoint offset = level->m_moveToNext->offset;
            PushMove(actionStringId, std::move(level), offset);
            return;
        }
        if (actionStringId == 0) {
            // Nothing recorded: the objects stay in the drawing.
            while (int(m_undoItems.size()) > m_undoPosition)
                m_undoItems.pop_back();
            return;
        }
        RecordPlanned(actionStringId, std::move(level));
        return;
    }
    // Nothing has changed since a deferred snapshot was opened, or it would
    // have been taken: the present state is the one to go back to.
    TakeDeferredPendingSnapshot();
    // Handed in as the pending one, it takes its parts into the level.
    PushUndo(actionStringId, m_pPendingSnapshot.get());
}

void CUndoHistory::DiscardPendingUndo(bool restore)
{
    // A deferred snapshot never taken: nothing changed, nothing to restore.
    m_pendingDeferred = false;
    if (m_pendingMove) {
        // The move or the objects added held instead: undone in place (the
        // objects added then go with the level).
        const std::unique_ptr<CUndoItem> level = std::move(m_pendingMove);
        if (restore) {
            StepInPlace(*level, false);
            // The copies taken out leave the selection, which is again the
            // one before them.
            if (level->m_deleteToNext) {
                std::vector<CVQShape*> before;
                try {
                    before = SelectionOfLevel(*m_pDocument, *level);
                } catch (...) {
                }
                m_host.AssignSelection(std::move(before));
            }
            m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAttributes, nullptr);
        }
        return;
    }
    if (!m_pPendingSnapshot)
        return;
    // Gone from the view even when the restore fails.
    const std::unique_ptr<CMemFile> pending = std::move(m_pPendingSnapshot);
    const LayerDisposal::Deferral freeLater;
    CArchivePartsList parts = std::move(m_pendingParts);
    m_pendingParts.clear();
    if (restore)
        RestoreSnapshot(pending.get(), &parts);
    GiveBackSnapshotBlock(pending->Detach());
}

// ---- the pending snapshot held by a block ---------------------------------------------------

CPendingUndoScope::CPendingUndoScope(CUndoHistory& history, bool deferred)
    : m_history(history), m_exceptions(std::uncaught_exceptions())
{
    if (deferred)
        m_history.BeginDeferredPendingUndo();
    else
        m_history.BeginPendingUndo();
}

CPendingUndoScope::~CPendingUndoScope()
{
    if (m_closed)
        return;
    // Left by an exception, the operation failed halfway: the drawing goes
    // back to the snapshot. A restore that fails in turn leaves the drawing
    // as it was when the operation failed; nothing leaves here.
    const bool failed = std::uncaught_exceptions() > m_exceptions;
    try {
        m_history.DiscardPendingUndo(failed);
        if (failed)
            ++m_history.m_failedOperations;
    } catch (...) {
        try {
            m_history.DiscardPendingUndo(false);
        } catch (...) {
        }
    }
}

void CPendingUndoScope::Commit(int actionStringId)
{
    m_closed = true;
    m_history.CommitPendingUndo(actionStringId);
}

void CPendingUndoScope::Discard(bool restore)
{
    m_closed = true;
    m_history.DiscardPendingUndo(restore);
}

// ---- a command or an event that failed --------------------------------------------------------

void CUndoHistory::BeginDispatch() noexcept
{
    // Without room for a mark, this dispatch and those inside it put
    // nothing back (they end before it, so the marks still pair).
    if (m_unnotedDispatches == 0 && m_dispatchMarks.size() == m_dispatchMarks.capacity()) {
        try {
            m_dispatchMarks.reserve(m_dispatchMarks.size() * 2 + 8);
        } catch (...) {
        }
    }
    if (m_unnotedDispatches > 0 || m_dispatchMarks.size() == m_dispatchMarks.capacity()) {
        ++m_unnotedDispatches;
        return;
    }
    // Asked of the document base, which lets its views go when it ends: a
    // view may outlive its drawing for a while.
    const CDocument* document = m_host.UndoOwnerDocument();
    m_dispatchMarks.push_back(DispatchMark{m_recordings, m_failedOperations, HasPendingUndo(),
                                           document && document->IsModified()});
}

void CUndoHistory::EndDispatch(bool failed) noexcept
{
    if (m_unnotedDispatches > 0) {
        --m_unnotedDispatches;
        return;
    }
    if (m_dispatchMarks.empty())
        return;
    const DispatchMark mark = m_dispatchMarks.back();
    m_dispatchMarks.pop_back();
    if (failed)
        PutBackAfterFailure(mark);
}

void CUndoHistory::PutBackAfterFailure(const DispatchMark& mark)
{
    if (!m_pDocument || !m_host.UndoOwnerDocument())
        return;
    try {
        FinishDrawingAside();
    } catch (...) {
        // Its level is gone; the drawing is the live one.
    }
    // An operation inside the handler put itself back already.
    bool putBack = m_failedOperations != mark.failedOperations;
    try {
        if (!mark.pending && HasPendingUndo()) {
            // Opened by the handler that failed: the state before it.
            putBack = HasPendingSnapshot();
            DiscardPendingUndo(putBack);
        } else if (m_recordings != mark.recordings) {
            // The first level the handler recorded holds the drawing as it
            // was before it; that level and those after it go.
            const auto first = std::find_if(m_undoItems.begin(), m_undoItems.end(),
                                            [&mark](const std::unique_ptr<CUndoItem>& item) {
                                                return item->m_recording > mark.recordings;
                                            });
            if (first != m_undoItems.end() && !(*first)->HasBytes()) {
                // A recorded move: stepped back through the levels the
                // handler recorded.
                const int at = int(first - m_undoItems.begin());
                const LayerDisposal::Deferral freeLater;
                while (m_undoPosition > at)
                    UndoAction();
                m_undoItems.erase(m_undoItems.begin() + at, m_undoItems.end());
                m_undoPosition = std::min(m_undoPosition, at);
                NoteLiveSnapshot();
                putBack = true;
            } else if (first != m_undoItems.end()) {
                const int at = int(first - m_undoItems.begin());
                const LayerDisposal::Deferral freeLater;
                m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintBeforeRestore, nullptr);
                const std::unique_ptr<CMemFile> before = (*first)->Unpack(m_snapshotCache);
                RestoreSnapshot(before.get(), &(*first)->Parts());
                m_undoItems.erase(m_undoItems.begin() + at, m_undoItems.end());
                m_undoPosition = std::min(m_undoPosition, at);
                NoteLiveSnapshot();
                putBack = true;
            }
        }
    } catch (...) {
        // The drawing stays as the failure left it; the message says what
        // failed.
        try {
            DiscardPendingUndo(false);
        } catch (...) {
        }
    }
    if (putBack) {
        m_pDocument->SetModifiedFlag(mark.modified);
        m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintZoom, nullptr);
        m_pDocument->UpdateAllViews(m_host.UndoSender(), kHintAttributes, nullptr);
    }
    m_host.RepaintWindow();
}

