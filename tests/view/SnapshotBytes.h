#pragma once
// The bytes of undo snapshots, for comparing what steps leave behind.

#include "document/SolvaneDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "view/SolvaneView.h"
#include "undo/UndoHistory.h"
#include "undo/UndoPatch.h"

#include <QByteArray>

// The drawing and its selection as an undo step stores them.
inline QByteArray SnapshotOf(CSolvaneView& view)
{
    CMemFile file(CUndoHistory::kSnapshotGrowBytes);
    view.UndoHistory().TakeSnapshot(&file);
    return file.GetBytes().left(qsizetype(file.GetLength()));
}

// The drawing's part of a snapshot: written as a snapshot writes it (one
// element after another), every class declared first.
inline QByteArray DrawingSnapshotBytes(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.DeclareClasses(SnapshotClasses());
    doc.Serialize(ar);
    ar.Close();
    return file.GetBytes().left(qsizetype(file.GetLength()));
}
