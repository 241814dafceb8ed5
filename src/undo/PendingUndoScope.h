#pragma once
// The pending snapshot of one operation, held for the length of a block:
// opened when the scope starts, filed under a name by Commit or thrown away
// by Discard. Left by an early return it is thrown away without restoring;
// left by an exception, the operation failed halfway and the drawing is
// restored from it. Either way no later operation finds a stale snapshot
// and files it as its own.

class CUndoHistory;

class CPendingUndoScope {
public:
    // With deferred, the snapshot is taken only when the operation calls
    // the history's TakeDeferredPendingSnapshot before its first change.
    explicit CPendingUndoScope(CUndoHistory& history, bool deferred = false);
    ~CPendingUndoScope();
    CPendingUndoScope(const CPendingUndoScope&) = delete;
    CPendingUndoScope& operator=(const CPendingUndoScope&) = delete;

    // Files the snapshot under the action's name (a string id).
    void Commit(int actionStringId);
    // Throws the snapshot away, first restoring the drawing from it on request.
    void Discard(bool restore);
    // Whether Commit or Discard has closed the scope.
    bool IsClosed() const { return m_closed; }

private:
    CUndoHistory& m_history;
    // The exceptions under way when the scope began.
    int m_exceptions;
    bool m_closed = false;
};
