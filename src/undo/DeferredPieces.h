#pragma once
// The compression of a snapshot's new pieces, left for later by the Store
// that cut them, so that it runs on another thread while the storing thread
// goes on: an undo step keeps the present state for Redo and then brings
// the level back, and the two need not wait on each other. The Store has
// made its list and the cache already holds the bytes and the pieces; only
// the new pieces' packed bytes come later, each the same whichever thread
// compresses it. Nothing may expand a new piece until they are done: the
// level brought back in the meantime holds none of them. While it lives, a
// load on its thread of the very pieces cached before the store shares the
// bytes it keeps of them instead of expanding them.

#include <atomic>
#include <cstddef>
#include <memory>

class CDeferredPieces {
public:
    // From here until StopCollecting, the next CSnapshotChunkCache::Store on
    // this thread leaves its new pieces here.
    CDeferredPieces();
    // Lets go of the bytes held for the compression (on the thread that made
    // this), done or not; a level whose pieces were left uncompressed must
    // not be kept.
    ~CDeferredPieces();
    CDeferredPieces(const CDeferredPieces&) = delete;
    CDeferredPieces& operator=(const CDeferredPieces&) = delete;

    void StopCollecting();
    // Whether a Store left pieces here to compress.
    bool Holds() const;
    // Where AddSize adds the memory the pieces take.
    void AddSizeTo(std::size_t* total);
    // Compresses the pieces left, on at most workers threads (the calling
    // one among them); callable once, from any one thread. Throws what
    // compressing throws.
    void Finish(unsigned workers);
    // Tests: while above zero, each Finish that has pieces to compress
    // throws std::bad_alloc instead and counts one down, as memory running
    // short there would.
    static std::atomic<int> s_failures;
    // Once Finish is done: adds the memory the pieces take to the total
    // named, on the thread that made this (the total's owner may have gone
    // meanwhile: then this is not called).
    void AddSize();

    // What a Store leaves (SnapshotChunks.cpp).
    struct State;
    State& Pending() { return *m_state; }
    const State& Pending() const { return *m_state; }

private:
    std::unique_ptr<State> m_state;
};

// The CDeferredPieces collecting on this thread, or null.
CDeferredPieces* CollectingDeferredPieces();
