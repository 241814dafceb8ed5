#pragma once
// The drawing an undo step replaced, set aside whole and written as the redo
// level on a thread of its own once the step is over; or the new pieces of a
// level just recorded, compressed on a thread of their own once the command
// that recorded it goes on.
//
// Undo right after an edit of most of a large drawing would first write the
// whole present state for Redo and then rebuild the level: two passes over
// every object before the window shows anything. Setting the replaced
// drawing aside instead (its objects, the document values its archive
// holds, and the selection) leaves only the rebuild in the step; the redo
// level's bytes are then written from the drawing set aside, compressed
// against the level brought back, and the objects freed, while the window
// repaints. Nothing else points into the drawing set aside, and the thread
// touches nothing the window's thread uses: the redo level it fills is
// read, and the snapshot cache used, only after it is joined.

#include "document/SolvaneDoc.h"
#include "platform/File.h"
#include "undo/DeferredPieces.h"
#include "undo/SnapshotChunks.h"
#include "undo/UndoHistory.h"

#include <QByteArray>

#include <exception>
#include <memory>
#include <thread>
#include <vector>

struct CUndoHistory::CDrawingAside {
    // The drawing replaced, with the values its archive holds.
    std::unique_ptr<CSolvaneDoc> doc;
    // The objects selected in it, in the selection's order.
    std::vector<CVQShape*> selected;
    // The redo level the thread fills (its name is set already).
    CUndoItem* item = nullptr;
    // The file the level is written into, in memory the window's thread
    // took; its memory goes back to that thread once the level is packed.
    std::unique_ptr<CMemFile> file;
    QByteArray spent;
    // A copy of the cache as the step left it (the level brought back): the
    // new pieces are compressed against it, as they would be against the
    // view's own cache, which stays as it is.
    CSnapshotChunkCache cache;
    // Without a drawing: the new pieces of the level (item) recorded last,
    // which its list and the view's cache hold already, to be compressed on
    // so many workers. Nothing reads their packed bytes before the join.
    std::unique_ptr<CDeferredPieces> pieces;
    unsigned workers = 1;
    std::thread thread;
    std::exception_ptr failed;

    // Writes and packs the level, then frees the objects set aside (the
    // document's shell, reports and saved views go on the window's thread);
    // or compresses the pieces.
    void Run() noexcept;
    void Join()
    {
        if (thread.joinable())
            thread.join();
    }
    ~CDrawingAside() { Join(); }
};
