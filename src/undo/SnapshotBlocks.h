#pragma once
// The memory of undo snapshots, kept for the next one. A large drawing's
// snapshot is tens of megabytes; a fresh block costs a page fault for every
// page of it (and here each fault is slow), while a block given back by the
// last snapshot is written over at once. One block is kept per thread, the
// largest given back.

#include <QByteArray>

#include <cstddef>

// An empty block with room for at least size bytes: the one kept when it is
// large enough, else a new one asked for in large pages.
QByteArray TakeSnapshotBlock(std::size_t size);

// Keeps the block for a later TakeSnapshotBlock when nothing else holds it
// and it is large enough to be worth keeping; otherwise it is let go.
void GiveBackSnapshotBlock(QByteArray block);
