// Undo levels share the pieces of their snapshots: the cuts follow the bytes,
// so an edit in one place leaves the pieces elsewhere as they were; a level
// stores only the pieces its step changed; and whatever the history went
// through, Undo and Redo give back the very bytes a whole snapshot of each
// state held, with its selection, labels, layers and reports.

#include "ViewTestSupport.h"

#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "model/VQArea.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "support/ViewCommandRoute.h"
#include "undo/DeferredPieces.h"
#include "undo/SnapshotBlocks.h"
#include "undo/SnapshotChunks.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMoveString = 517;

QByteArray RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(qsizetype(size), '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// Bytes that look like an archive: short records with small numbers, some
// repeated, which compress and cut as snapshots do.
QByteArray RecordBytes(std::size_t records, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes;
    for (std::size_t i = 0; i < records; ++i) {
        const int kind = int(random() % 4);
        bytes.append(char(kind));
        for (int k = 0; k < 8 + kind * 4; ++k)
            bytes.append(char(random() % 7 == 0 ? random() & 0xFF : k));
    }
    return bytes;
}

struct ChunkCase {
    const char* what;
    QByteArray bytes;
};

class SnapshotChunks : public ::testing::TestWithParam<int> {};

std::vector<ChunkCase> ChunkCases()
{
    return {
        {"empty", QByteArray()},
        {"shorter than a piece", QByteArray("0123456789")},
        {"exactly the shortest piece", RandomBytes(CSnapshotChunkCache::kMinChunk, 1)},
        {"random", RandomBytes(300000, 2)},
        {"all zeros: every piece the same", QByteArray(300000, '\0')},
        {"records", RecordBytes(40000, 3)},
        // Enough new pieces to be compressed by several threads at once.
        {"many records", RecordBytes(400000, 5)},
    };
}

// Whether the cuts are in range and end at the end.
void ExpectSoundCuts(const std::vector<std::size_t>& cuts, std::size_t size)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        ASSERT_GT(cuts[i], start);
        ASSERT_LE(cuts[i] - start, CSnapshotChunkCache::kMaxChunk);
        if (i + 1 < cuts.size()) {
            ASSERT_GE(cuts[i] - start, CSnapshotChunkCache::kMinChunk);
        }
        start = cuts[i];
    }
    EXPECT_EQ(start, size);
}

// The memory of a snapshot let go serves the next one: a block nothing else
// holds is handed out again, empty, for a request it fits without being far
// too large; a block still shared, or a small one, is not kept; and bytes
// stored after the reuse come back whole.
TEST(SnapshotBlocks, ALetGoSnapshotsMemoryServesTheNext)
{
    constexpr std::size_t kMB = std::size_t(1) << 20;
    // Whatever an earlier test left is taken first.
    (void)TakeSnapshotBlock(96 * kMB);

    QByteArray first = TakeSnapshotBlock(8 * kMB);
    first.resize(qsizetype(8 * kMB));
    const char* memory = first.constData();
    GiveBackSnapshotBlock(std::move(first));
    const QByteArray again = TakeSnapshotBlock(7 * kMB);
    EXPECT_EQ(again.constData(), memory);
    EXPECT_EQ(again.size(), 0);
    EXPECT_GE(std::size_t(again.capacity()), 7 * kMB);
    EXPECT_NE(TakeSnapshotBlock(7 * kMB).constData(), memory) << "a block is handed out once";

    QByteArray shared = TakeSnapshotBlock(8 * kMB);
    const QByteArray holder = shared;
    GiveBackSnapshotBlock(shared);
    EXPECT_NE(TakeSnapshotBlock(8 * kMB).constData(), holder.constData());

    // (A small block let go may come back from the allocator at the same
    // address: its room tells it was not kept.)
    GiveBackSnapshotBlock(TakeSnapshotBlock(kMB));
    EXPECT_LT(std::size_t(TakeSnapshotBlock(kMB / 2).capacity()), kMB);

    QByteArray large = TakeSnapshotBlock(64 * kMB);
    const char* largeMemory = large.constData();
    GiveBackSnapshotBlock(std::move(large));
    EXPECT_NE(TakeSnapshotBlock(8 * kMB).constData(), largeMemory) << "far larger than asked";
    EXPECT_EQ(TakeSnapshotBlock(40 * kMB).constData(), largeMemory);

    // Stored, let go and loaded over the same memory: the bytes stay whole.
    std::mt19937 random(3);
    QByteArray bytes(qsizetype(6 * kMB), Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random() % 7);
    CSnapshotChunkCache cache;
    const CSnapshotChunkList chunks = cache.Store(bytes);
    for (int round = 0; round < 3; ++round) {
        CSnapshotChunkCache other;
        EXPECT_EQ(other.Load(chunks, std::size_t(bytes.size())), bytes) << round;
        other.Clear();
        EXPECT_EQ(cache.Load(chunks, std::size_t(bytes.size())), bytes) << round;
    }
}

TEST(SnapshotChunkPieces, StoredBytesComeBackWithAndWithoutTheCache)
{
    for (const ChunkCase& c : ChunkCases()) {
        SCOPED_TRACE(c.what);
        ExpectSoundCuts(CSnapshotChunkCache::Cuts(c.bytes.constData(), std::size_t(c.bytes.size())),
                        std::size_t(c.bytes.size()));
        CSnapshotChunkCache cache;
        const CSnapshotChunkList chunks = cache.Store(c.bytes);
        EXPECT_EQ(CSnapshotChunkCache::Expand(chunks, std::size_t(c.bytes.size())), c.bytes);
        // Through a cache holding other bytes, and through one holding these.
        cache.Store(RandomBytes(70000, 99));
        EXPECT_EQ(cache.Load(chunks, std::size_t(c.bytes.size())), c.bytes);
        EXPECT_EQ(cache.Load(chunks, std::size_t(c.bytes.size())), c.bytes);
    }
}

TEST(SnapshotChunkPieces, AWrongLengthIsRefused)
{
    CSnapshotChunkCache cache;
    const QByteArray bytes = RandomBytes(10000, 4);
    const CSnapshotChunkList chunks = cache.Store(bytes);
    EXPECT_THROW(cache.Load(chunks, std::size_t(bytes.size()) + 1), CMemoryException);
    EXPECT_THROW(CSnapshotChunkCache::Expand(chunks, std::size_t(bytes.size()) - 1), CMemoryException);
}

// Bytes put in or taken out near the start move the later cuts by as much,
// so the pieces after them are the same pieces.
TEST(SnapshotChunkPieces, CutsFollowTheBytesPastAnEdit)
{
    const QByteArray base = RecordBytes(60000, 5);
    struct Edit {
        const char* what;
        qsizetype at;
        qsizetype removed;
        QByteArray inserted;
    };
    const Edit edits[] = {
        {"inserted", 5000, 0, QByteArray(100, 'x')},
        {"removed", 7000, 333, QByteArray()},
        {"replaced", 9000, 10, QByteArray("a different record")},
    };
    const std::vector<std::size_t> before = CSnapshotChunkCache::Cuts(base.constData(), std::size_t(base.size()));
    ASSERT_GT(before.size(), 20u);
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        QByteArray edited = base;
        edited.replace(e.at, e.removed, e.inserted);
        const long long shift = (long long)e.inserted.size() - (long long)e.removed;
        const std::vector<std::size_t> after =
            CSnapshotChunkCache::Cuts(edited.constData(), std::size_t(edited.size()));
        const std::set<long long> shifted(after.begin(), after.end());
        int checked = 0;
        for (const std::size_t cut : before) {
            if (cut < std::size_t(e.at) + 2 * CSnapshotChunkCache::kMaxChunk)
                continue;
            EXPECT_TRUE(shifted.count((long long)cut + shift)) << "cut at " << cut;
            ++checked;
        }
        EXPECT_GT(checked, 10);

        // Stored after the base, the edited bytes bring a few new pieces only.
        CSnapshotChunkCache cache;
        const CSnapshotChunkList first = cache.Store(base);
        std::size_t added = 0;
        const CSnapshotChunkList second = cache.Store(edited, &added);
        const std::set<const CSnapshotChunk*> old(
            [&] {
                std::set<const CSnapshotChunk*> s;
                for (const auto& c : first)
                    s.insert(c.get());
                return s;
            }());
        const auto fresh = std::count_if(second.begin(), second.end(),
                                         [&](const auto& c) { return !old.count(c.get()); });
        EXPECT_LE(fresh, 3);
        EXPECT_GT(added, 0u);
        EXPECT_EQ(cache.Load(first, std::size_t(base.size())), base);
        EXPECT_EQ(cache.Load(second, std::size_t(edited.size())), edited);
    }
}

// Storing through a cache that holds other bytes cuts exactly where the
// bytes alone say, takes every equal piece from the cache and gives the bytes
// back: whatever the edit, wherever it falls, however often it repeats, and
// when the bytes end inside or past a cached piece.
TEST(SnapshotChunkPieces, StoringAfterOtherBytesCutsAsTheBytesAlone)
{
    const QByteArray base = RecordBytes(60000, 8);
    const QByteArray zeros(200000, '\0');
    struct Edit {
        const char* what;
        QByteArray cached;
        std::function<QByteArray(QByteArray)> edit;
    };
    const Edit edits[] = {
        {"the same", base, [](QByteArray b) { return b; }},
        {"one byte changed in the middle", base, [](QByteArray b) { b[b.size() / 2] = char(b[b.size() / 2] ^ 1); return b; }},
        {"bytes put in near the start", base, [](QByteArray b) { return b.insert(3000, QByteArray(777, 'y')); }},
        {"bytes taken out in several places", base,
         [](QByteArray b) { return b.remove(200000, 50).remove(100000, 4000).remove(9000, 1); }},
        {"changes all along", base,
         [](QByteArray b) {
             for (qsizetype i = 1000; i < b.size(); i += 37000)
                 b[i] = 'q';
             return b;
         }},
        {"cut short inside a piece", base, [](QByteArray b) { return b.left(b.size() - 1234); }},
        {"cut short to a few bytes", base, [](QByteArray b) { return b.left(100); }},
        {"grown at the end", base, [](QByteArray b) { return b + RecordBytes(3000, 9); }},
        {"grown at the start", base, [](QByteArray b) { return RecordBytes(3000, 9) + b; }},
        {"the end of the cached bytes moved into the middle", base,
         [&base](QByteArray b) { return b.left(b.size() - 3000) + base.left(5000) + b.right(3000); }},
        {"pieces all the same, one fewer", zeros, [](QByteArray b) { return b.left(b.size() - 65536); }},
        {"pieces all the same, longer", zeros, [](QByteArray b) { return b + QByteArray(70000, '\0'); }},
        {"nothing cached", QByteArray(), [&base](QByteArray) { return base; }},
        {"nothing stored", base, [](QByteArray) { return QByteArray(); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        const QByteArray edited = e.edit(e.cached);
        CSnapshotChunkCache cache;
        const CSnapshotChunkList cached = cache.Store(e.cached);
        std::size_t added = 0;
        const CSnapshotChunkList chunks = cache.Store(edited, &added);
        const std::vector<std::size_t> cuts = CSnapshotChunkCache::Cuts(edited.constData(), std::size_t(edited.size()));
        ASSERT_EQ(chunks.size(), cuts.size());
        std::set<const CSnapshotChunk*> old;
        for (const auto& c : cached)
            old.insert(c.get());
        std::size_t start = 0;
        std::size_t fresh = 0;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            ASSERT_EQ(chunks[i]->rawBytes, cuts[i] - start) << "piece " << i;
            // A piece with the bytes of a cached one is that one.
            const QByteArray piece = edited.mid(qsizetype(start), qsizetype(cuts[i] - start));
            const bool inCache = std::any_of(cached.begin(), cached.end(), [&](const auto& c) {
                return CSnapshotChunkCache().PieceBytes(*c) == piece;
            });
            EXPECT_EQ(old.count(chunks[i].get()) == 1, inCache) << "piece " << i;
            fresh += old.count(chunks[i].get()) == 0;
            start = cuts[i];
        }
        EXPECT_EQ(added > 0, fresh > 0);
        EXPECT_EQ(CSnapshotChunkCache::Expand(chunks, std::size_t(edited.size())), edited);
        EXPECT_EQ(cache.Load(cached, std::size_t(e.cached.size())), e.cached);
    }
}

// ---- pieces compressed against the bytes they replaced ----------------------------------------

// The record bytes with every record's first bytes changed, as a move of
// every object changes each one's coordinates and nothing else.
QByteArray MovedRecords(QByteArray bytes, int step)
{
    for (qsizetype i = 5; i < bytes.size(); i += 13)
        bytes[i] = char(bytes[i] + step);
    return bytes;
}

// The bytes with a byte put in every thousand and one taken out just
// before the next: every piece changes, most of its bytes one place on from
// where they were, none in the same place.
QByteArray ShiftedRecords(QByteArray bytes, int step)
{
    for (qsizetype at = 100; at + 1000 < bytes.size(); at += 1000) {
        bytes.insert(at, char(step));
        bytes.remove(at + 900, 1);
    }
    return bytes;
}

// Successive states, each the one before with every record moved (or its
// bytes shifted), stored one after another through one cache as undo levels
// are.
struct MovedStates {
    explicit MovedStates(int count, QByteArray (*edit)(QByteArray, int) = MovedRecords)
    {
        QByteArray bytes = RecordBytes(60000, 21);
        for (int k = 0; k < count; ++k) {
            std::size_t added = 0;
            levels.push_back(cache.Store(bytes, &added));
            states.push_back(bytes);
            addedBytes.push_back(added);
            bytes = edit(bytes, k + 1);
        }
    }
    CSnapshotChunkCache cache;
    std::vector<QByteArray> states;
    std::vector<CSnapshotChunkList> levels;
    std::vector<std::size_t> addedBytes;
};

unsigned DeepestPiece(const CSnapshotChunkList& level)
{
    unsigned depth = 0;
    for (const auto& chunk : level)
        depth = std::max<unsigned>(depth, chunk->depth);
    return depth;
}

// A move of everything changes no piece's bytes outright, so every piece is
// new; compressed against the pieces it replaced, it costs a fraction of a
// piece compressed on its own. References go at most the bound deep: the
// level past it is compressed on its own, and the chain starts again.
TEST(SnapshotChunkReferences, ChainsStopAtTheirBound)
{
    constexpr unsigned kBound = CSnapshotChunkCache::kMostReferenceDepth;
    for (auto* edit : {MovedRecords, ShiftedRecords}) {
        SCOPED_TRACE(edit == MovedRecords ? "records moved" : "bytes shifted");
        MovedStates moved(int(kBound) + 4, edit);
        ASSERT_GT(moved.levels[0].size(), 64u);   // enough pieces to be packed side by side
        for (std::size_t k = 0; k < moved.levels.size(); ++k) {
            SCOPED_TRACE("level " + std::to_string(k));
            const CSnapshotChunkList& level = moved.levels[k];
            for (const auto& chunk : level) {
                ASSERT_LE(chunk->depth, kBound);
                ASSERT_LE(chunk->references.size(), CSnapshotChunkCache::kMostReferences);
                unsigned deepest = 0;
                for (const auto& r : chunk->references)
                    deepest = std::max<unsigned>(deepest, r->depth + 1u);
                EXPECT_EQ(chunk->depth, deepest);
                EXPECT_EQ(chunk->depth == 0, chunk->references.empty());
            }
            // Level k is k moves past a level of pieces on their own, counted
            // again from the level past the bound.
            const unsigned expected = unsigned(k) % (kBound + 1);
            EXPECT_EQ(DeepestPiece(level), expected);
            if (expected == 0) {
                EXPECT_GT(moved.addedBytes[k], moved.addedBytes[0] * 3 / 4);
            } else {
                EXPECT_LT(moved.addedBytes[k], moved.addedBytes[0] / 3);
            }
            EXPECT_EQ(CSnapshotChunkCache::Expand(level, std::size_t(moved.states[k].size())), moved.states[k]);
        }
    }
}

// Every way of bringing a level back gives the same bytes: without a cache,
// through a cache holding the level before or after it, another level, the
// level itself or nothing, from a piece's start on, and piece by piece.
TEST(SnapshotChunkReferences, ExpansionIsTheSameWithAndWithoutTheCache)
{
    for (auto* edit : {MovedRecords, ShiftedRecords}) {
        SCOPED_TRACE(edit == MovedRecords ? "records moved" : "bytes shifted");
        MovedStates moved(int(CSnapshotChunkCache::kMostReferenceDepth) + 2, edit);
        const std::size_t n = moved.levels.size();
        for (std::size_t k = 0; k < n; ++k) {
            SCOPED_TRACE("level " + std::to_string(k));
            const CSnapshotChunkList& level = moved.levels[k];
            const QByteArray& state = moved.states[k];
            const std::size_t length = std::size_t(state.size());
            EXPECT_EQ(CSnapshotChunkCache::Expand(level, length), state);
            for (const std::size_t other : {k > 0 ? k - 1 : n - 1, (k + 1) % n, (k + 3) % n, k}) {
                SCOPED_TRACE("cache holding level " + std::to_string(other));
                CSnapshotChunkCache cache;
                cache.Load(moved.levels[other], std::size_t(moved.states[other].size()));
                std::size_t at = 0;
                for (std::size_t i = 0; i < level.size(); ++i) {
                    // Every few pieces, the first and the last.
                    if (i % 5 == 0 || i + 1 == level.size()) {
                        ASSERT_EQ(cache.PieceBytes(*level[i]),
                                  state.mid(qsizetype(at), qsizetype(level[i]->rawBytes)))
                            << "piece " << i;
                    }
                    if (i == level.size() / 2) {
                        EXPECT_EQ(cache.LoadFrom(level, at, length), state.mid(qsizetype(at)));
                    }
                    at += level[i]->rawBytes;
                }
                EXPECT_EQ(cache.Load(level, length), state);
                // The cache now holds the level itself.
                EXPECT_EQ(cache.Load(level, length), state);
            }
            CSnapshotChunkCache empty;
            EXPECT_EQ(empty.Load(level, length), state);
        }
    }
}

// A store whose new pieces are compressed later, on another thread, gives
// what a store that compresses them at once gives: the same pieces, packed
// the same, the same memory counted, and the cache holding the new bytes at
// once; only that one store is left, and the cached bytes it compressed
// against stay with it while the cache moves on.
TEST(SnapshotChunkPieces, PiecesCompressedLaterAreThoseCompressedAtOnce)
{
    const QByteArray base = RecordBytes(60000, 21);
    struct Case {
        const char* what;
        QByteArray cached;
        QByteArray stored;
    };
    const Case cases[] = {
        {"nothing cached", QByteArray(), base},
        {"every record moved", base, MovedRecords(base, 1)},
        {"bytes shifted", base, ShiftedRecords(base, 1)},
        {"one piece changed", base, [&base] {
             QByteArray b = base;
             b[qsizetype(b.size() / 2)] = char(b[qsizetype(b.size() / 2)] + 1);
             return b;
         }()},
        {"the same bytes: nothing to compress", base, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSnapshotChunkCache atOnce;
        atOnce.Store(c.cached);
        std::size_t addedAtOnce = 0;
        const CSnapshotChunkList expected = atOnce.Store(c.stored, &addedAtOnce);

        CSnapshotChunkCache later;
        const CSnapshotChunkList cachedBefore = later.Store(c.cached);
        std::size_t added = 0;
        CSnapshotChunkList chunks;
        {
            CDeferredPieces deferred;
            chunks = later.Store(c.stored, &added);
            deferred.StopCollecting();
            // The pieces cached before the store come back as their bytes,
            // and the cache holds them then; another list of pieces
            // expands as ever.
            if (!c.cached.isEmpty()) {
                CSnapshotChunkCache elsewhere;
                EXPECT_EQ(elsewhere.Load(cachedBefore, std::size_t(c.cached.size())), c.cached);
                EXPECT_EQ(elsewhere.SharedPrefixBytes(cachedBefore), std::size_t(c.cached.size()));
                const QByteArray shorter = c.cached.left(c.cached.size() / 2);
                const CSnapshotChunkList part = CSnapshotChunkCache().Store(shorter);
                EXPECT_EQ(elsewhere.Load(part, std::size_t(shorter.size())), shorter);
                EXPECT_THROW(elsewhere.Load(cachedBefore, std::size_t(c.cached.size()) + 1), CMemoryException);
            }
            const bool fresh = addedAtOnce > 0;
            ASSERT_EQ(deferred.Holds(), fresh);
            // Stored after it stopped collecting: compressed at once.
            CSnapshotChunkCache other;
            std::size_t otherAdded = 0;
            (void)other.Store(RecordBytes(3000, 5), &otherAdded);
            EXPECT_GT(otherAdded, 0u);
            ASSERT_EQ(chunks.size(), expected.size());
            // The cache holds the new bytes and pieces already: the same
            // bytes again are those pieces, nothing new.
            std::size_t again = 0;
            EXPECT_EQ(later.SharedPrefixBytes(chunks), std::size_t(c.stored.size()));
            deferred.AddSizeTo(&added);
            // The cache moves on (its bytes before go) while the pieces wait.
            later.Clear();
            (void)later.Store(RandomBytes(50000, 9), &again);
            std::thread worker([&deferred] { deferred.Finish(2); });
            worker.join();
            deferred.AddSize();
        }
        EXPECT_EQ(added, addedAtOnce);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            ASSERT_EQ(chunks[i]->rawBytes, expected[i]->rawBytes) << "piece " << i;
            EXPECT_EQ(chunks[i]->packed, expected[i]->packed) << "piece " << i;
            EXPECT_EQ(chunks[i]->references.size(), expected[i]->references.size()) << "piece " << i;
        }
        EXPECT_EQ(CSnapshotChunkCache::Expand(chunks, std::size_t(c.stored.size())), c.stored);
    }
}

// A level holds the pieces it references: once the levels that held them
// and the cache are gone, it still expands alone.
TEST(SnapshotChunkReferences, ALevelExpandsAfterTheLevelsItReferencedAreGone)
{
    for (const int kept : {1, 3, int(CSnapshotChunkCache::kMostReferenceDepth)}) {
        SCOPED_TRACE("kept level " + std::to_string(kept));
        CSnapshotChunkList level;
        QByteArray state;
        std::weak_ptr<const CSnapshotChunk> firstPiece;
        {
            MovedStates moved(kept + 1);
            level = moved.levels[std::size_t(kept)];
            state = moved.states[std::size_t(kept)];
            firstPiece = moved.levels[0].front();
            ASSERT_EQ(DeepestPiece(level), unsigned(kept));
        }
        // Held through the references alone.
        EXPECT_FALSE(firstPiece.expired());
        EXPECT_EQ(CSnapshotChunkCache::Expand(level, std::size_t(state.size())), state);
        CSnapshotChunkCache cache;
        cache.Store(MovedRecords(state, 1));
        EXPECT_EQ(cache.Load(level, std::size_t(state.size())), state);
        level.clear();
        cache.Clear();
        EXPECT_TRUE(firstPiece.expired());
    }
}

// A piece whose packed bytes, or the bytes it references, are not what it
// was made of is refused with CMemoryException, however it was damaged.
TEST(SnapshotChunkReferences, DamagedPiecesAreRefused)
{
    for (auto* edit : {MovedRecords, ShiftedRecords}) {
        SCOPED_TRACE(edit == MovedRecords ? "records moved" : "bytes shifted");
        MovedStates moved(3, edit);
        const CSnapshotChunkList& level = moved.levels[2];
        const std::size_t length = std::size_t(moved.states[2].size());
        const std::size_t target = level.size() / 2;
        ASSERT_FALSE(level[target]->references.empty());
        using Damage = std::function<void(CSnapshotChunk&)>;
        const auto damageReference = [](const Damage& damage) {
            return [damage](CSnapshotChunk& chunk) {
                auto reference = std::make_shared<CSnapshotChunk>(*chunk.references.front());
                damage(*reference);
                chunk.references.front() = std::move(reference);
            };
        };
        const Damage flipMiddle = [](CSnapshotChunk& c) { c.packed[c.packed.size() / 2] = char(c.packed[c.packed.size() / 2] ^ 0x20); };
        struct Case {
            const char* what;
            Damage damage;
            bool loop = false;
        };
        const Case cases[] = {
            {"a byte changed in the middle", flipMiddle},
            {"the first byte changed", [](CSnapshotChunk& c) { c.packed[0] = char(c.packed[0] ^ 1); }},
            {"the last byte changed", [](CSnapshotChunk& c) { c.packed[c.packed.size() - 1] = char(c.packed[c.packed.size() - 1] ^ 1); }},
            {"cut short", [](CSnapshotChunk& c) { c.packed.chop(c.packed.size() / 3); }},
            {"nothing left", [](CSnapshotChunk& c) { c.packed.clear(); }},
            {"bytes added", [](CSnapshotChunk& c) { c.packed.append(QByteArray(40, '\x55')); }},
            {"another piece's bytes", [&level, target](CSnapshotChunk& c) { c.packed = level[target + 1]->packed; }},
            {"a reference missing", [](CSnapshotChunk& c) { c.references.pop_back(); }},
            {"a reference in the wrong place",
             [&level, target](CSnapshotChunk& c) { c.references.front() = level[target + 2]; }},
            {"no reference", [](CSnapshotChunk& c) { c.references.clear(); }},
            {"a null reference", [](CSnapshotChunk& c) { c.references.front() = nullptr; }},
            {"the referenced piece damaged", damageReference(flipMiddle)},
            {"the referenced piece cut short", damageReference([](CSnapshotChunk& c) { c.packed.chop(5); })},
            {"a reference to itself", [](CSnapshotChunk& c) {
                 // A loop of references, which must not be followed for ever.
                 auto self = std::make_shared<CSnapshotChunk>(c);
                 self->references = {self};
                 c.references = {self};
             },
             true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto damaged = std::make_shared<CSnapshotChunk>(*level[target]);
            c.damage(*damaged);
            CSnapshotChunkList broken = level;
            broken[target] = damaged;
            EXPECT_THROW(CSnapshotChunkCache::Expand(broken, length), CMemoryException);
            EXPECT_THROW(CSnapshotChunkCache().PieceBytes(*damaged), CMemoryException);
            // Through a cache holding the level it references (and that has its
            // references' bytes) and through one holding nothing.
            CSnapshotChunkCache cache;
            cache.Load(moved.levels[1], std::size_t(moved.states[1].size()));
            EXPECT_THROW(cache.Load(broken, length), CMemoryException);
            CSnapshotChunkCache empty;
            EXPECT_THROW(empty.Load(broken, length), CMemoryException);
            // The piece that references itself keeps itself alive: let it go.
            if (c.loop)
                const_cast<CSnapshotChunk&>(*damaged->references.front()).references.clear();
        }
        // The level itself is untouched and still comes back.
        EXPECT_EQ(CSnapshotChunkCache::Expand(level, length), moved.states[2]);
    }
}

// ---- the view's history ----------------------------------------------------------------------

QByteArray Snapshot(CSolvaneView& view)
{
    CMemFile file(CUndoHistory::kSnapshotGrowBytes);
    view.UndoHistory().TakeSnapshot(&file);
    const qsizetype length = qsizetype(file.GetLength());
    return file.Detach().left(length);
}

QByteArray Bytes(const CMemFile& file)
{
    return file.GetBytes().left(qsizetype(file.GetLength()));
}

// A drawing of lines and polygons at random places, some polygons with
// their area shown, and a view over it. The same seed makes the same drawing.
struct RandomDrawing {
    RandomDrawing(unsigned seed, int objects) : random(seed)
    {
        MakeMetricDrawing(doc, 2, 2);
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        for (int i = 0; i < objects; ++i)
            AddRandomShape();
        view->Selecting().ClearSelectionList();
    }
    double Coordinate(double limit) { return std::uniform_real_distribution<double>(10, limit)(random); }
    CVQShape* AddRandomShape()
    {
        const double x = Coordinate(1100);
        const double y = Coordinate(1400);
        const double w = Coordinate(80);
        const double h = Coordinate(60);
        const bool polygon = random() % 3 == 0;
        CVQShape* shape = MakeBoxPolygonOrLine(polygon, x, y, w, h);
        doc.AddShape(shape);
        if (polygon && random() % 2 == 0)
            shape->ShowAreaLabel(true, *view);
        return shape;
    }
    std::vector<CVQShape*> Shapes()
    {
        CLayer& layer = *doc.GetActiveLayer();
        return {layer.m_shapes.begin(), layer.m_shapes.end()};
    }
    void SelectSome()
    {
        std::vector<CVQShape*> shapes = Shapes();
        std::shuffle(shapes.begin(), shapes.end(), random);
        const size_t count = std::uniform_int_distribution<size_t>(0, shapes.size() / 3)(random);
        view->Selecting().ClearSelectionList();
        for (size_t i = 0; i < count; ++i)
            view->Services().SelectShape(shapes[i], true, random() % 2 == 0);
    }

    std::mt19937 random;
    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;
};

struct Step {
    const char* what;
    std::function<void(RandomDrawing&)> edit;
};

const std::vector<Step>& Steps()
{
    static const std::vector<Step> steps = {
        {"select some", [](RandomDrawing& d) { d.SelectSome(); }},
        {"delete the selection", [](RandomDrawing& d) { d.view->Selecting().DeleteSelection(); }},
        {"move everything", [](RandomDrawing& d) { d.doc.OffsetAllShapes(LongPoint{Pt(3), Pt(-2)}); }},
        {"add objects",
         [](RandomDrawing& d) {
             for (int i = 0; i < 5; ++i)
                 d.AddRandomShape();
         }},
        {"move one object",
         [](RandomDrawing& d) {
             std::vector<CVQShape*> shapes = d.Shapes();
             if (shapes.empty())
                 return;
             CVQShape* shape = shapes[d.random() % shapes.size()];
             shape->SetShapePoint(0, LongPoint{shape->GetShapePoint(0).x + Pt(1), shape->GetShapePoint(0).y});
             shape->UpdateExtents();
         }},
        {"a new layer with objects",
         [](RandomDrawing& d) {
             d.doc.AddLayer();
             d.doc.SetActiveLayer(d.doc.GetLayerCount() - 1);
             for (int i = 0; i < 4; ++i)
                 d.AddRandomShape();
         }},
        {"back to the first layer", [](RandomDrawing& d) { d.doc.SetActiveLayer(0); }},
        {"select all", [](RandomDrawing& d) { SendCommand(*d.view, kCmdSelectAll); }},
        {"a report", [](RandomDrawing& d) { d.doc.AddReport(); }},
        {"lock some",
         [](RandomDrawing& d) {
             for (CVQShape* shape : d.Shapes())
                 if (d.random() % 5 == 0)
                     shape->m_locked = 1;
         }},
    };
    return steps;
}

class UndoLevelSharing : public ViewFixture, public ::testing::WithParamInterface<unsigned> {};

// A random run of the steps, each recorded as one level; then all the way
// back and forth, each state compared with the whole snapshot taken of it
// when it was current, and the selection's size with its own.
TEST_P(UndoLevelSharing, UndoAndRedoGiveBackTheWholeSnapshotOfEachState)
{
    const unsigned seed = GetParam();
    RandomDrawing d(seed, 300);
    std::vector<QByteArray> states;
    std::vector<size_t> selected;
    std::vector<std::string> done;
    for (int i = 0; i < 16; ++i) {
        const Step& step = Steps()[d.random() % Steps().size()];
        states.push_back(Snapshot(*d.view));
        selected.push_back(d.view->GetSelection().size());
        d.view->UndoHistory().PushUndo(kMoveString);
        step.edit(d);
        done.push_back(step.what);
    }
    states.push_back(Snapshot(*d.view));
    selected.push_back(d.view->GetSelection().size());
    const int last = int(states.size()) - 1;

    for (int at = last - 1; at >= 0; --at) {
        d.view->UndoHistory().UndoAction();
        ASSERT_EQ(Snapshot(*d.view), states[size_t(at)]) << "undoing " << done[size_t(at)];
        EXPECT_EQ(d.view->GetSelection().size(), selected[size_t(at)]);
    }
    for (int at = 1; at <= last; ++at) {
        d.view->UndoHistory().RedoAction();
        ASSERT_EQ(Snapshot(*d.view), states[size_t(at)]) << "redoing " << done[size_t(at - 1)];
        EXPECT_EQ(d.view->GetSelection().size(), selected[size_t(at)]);
    }
    // Every level, expanded on its own, holds its state's bytes.
    for (int i = 0; i < d.view->UndoHistory().GetUndoCount(); ++i)
        EXPECT_EQ(Bytes(*d.view->UndoHistory().GetUndoItem(i).Unpack()), states[size_t(i)]) << "level " << i;
    // Back half way, and a new step drops the redo states but keeps the rest.
    for (int at = last - 1; at >= last / 2; --at)
        d.view->UndoHistory().UndoAction();
    ASSERT_EQ(Snapshot(*d.view), states[size_t(last / 2)]);
    d.view->UndoHistory().PushUndo(kMoveString);
    d.doc.OffsetAllShapes(LongPoint{Pt(1), Pt(1)});
    for (int at = last / 2; at >= 0; --at) {
        d.view->UndoHistory().UndoAction();
        ASSERT_EQ(Snapshot(*d.view), states[size_t(at)]);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, UndoLevelSharing, ::testing::Values(3u, 17u, 2024u));

// The first level holds the whole drawing; a level after a one-object edit
// holds that object's piece, and Undo gives the earlier bytes back.
TEST_F(ViewFixture, ALevelCostsWhatItsStepChanged)
{
    RandomDrawing d(7, 12000);
    d.view->UndoHistory().PushUndo(kMoveString);
    const QByteArray before = Snapshot(*d.view);
    std::vector<CVQShape*> shapes = d.Shapes();
    CVQShape* shape = shapes[shapes.size() / 2];
    shape->SetShapePoint(0, LongPoint{shape->GetShapePoint(0).x + Pt(2), shape->GetShapePoint(0).y});
    shape->UpdateExtents();
    d.view->UndoHistory().PushUndo(kMoveString);
    const QByteArray after = Snapshot(*d.view);
    ASSERT_NE(before, after);

    const std::size_t whole = d.view->UndoHistory().GetUndoItem(0).PackedBytes();
    const std::size_t small = d.view->UndoHistory().GetUndoItem(1).PackedBytes();
    EXPECT_GT(whole, std::size_t(before.size()) / 20);
    EXPECT_LT(small * 20, whole);

    d.doc.OffsetAllShapes(LongPoint{Pt(5), 0});
    d.view->UndoHistory().UndoAction();
    EXPECT_EQ(Snapshot(*d.view), after);
    d.view->UndoHistory().UndoAction();
    EXPECT_EQ(Snapshot(*d.view), before);
}

// Undoing the newest step keeps the present state as the redo level, its
// new pieces compressed while the level before is brought back: after a
// move of everything (on one layer or two, some objects with labels) the
// redo level expands whole, costs what storing its bytes at once against
// the level before costs, and Redo and Undo go on giving back each state.
TEST_F(ViewFixture, TheRedoLevelOfAnUndoneMoveOfEverythingIsWhole)
{
    for (const int layers : {1, 2}) {
        SCOPED_TRACE(layers);
        RandomDrawing d(5, 3000);
        if (layers == 2) {
            d.doc.AddLayer();
            d.doc.SetActiveLayer(d.doc.GetLayerCount() - 1);
            for (int i = 0; i < 2000; ++i)
                d.AddRandomShape();
        }
        SendCommand(*d.view, kCmdSelectAll);
        d.view->UndoHistory().PushUndo(kMoveString);
        const QByteArray before = Snapshot(*d.view);
        d.doc.OffsetAllShapes(LongPoint{Pt(4), Pt(-3)});
        const QByteArray after = Snapshot(*d.view);
        const std::size_t selected = d.view->GetSelection().size();
        ASSERT_GT(selected, 0u);
        ASSERT_NE(before, after);

        d.view->UndoHistory().UndoAction();
        ASSERT_EQ(Snapshot(*d.view), before);
        ASSERT_EQ(d.view->UndoHistory().GetUndoCount(), 2);
        const CUndoHistory::CUndoItem& redo = d.view->UndoHistory().GetUndoItem(1);
        EXPECT_EQ(Bytes(*redo.Unpack()), after);
        CSnapshotChunkCache cache;
        cache.Store(Bytes(*d.view->UndoHistory().GetUndoItem(0).Unpack()));
        std::size_t added = 0;
        const CSnapshotChunkList chunks = cache.Store(after, &added);
        EXPECT_GT(added, 0u);
        EXPECT_EQ(redo.PackedBytes(), added + chunks.capacity() * sizeof(CSnapshotChunkList::value_type));

        d.view->UndoHistory().RedoAction();
        EXPECT_EQ(Snapshot(*d.view), after);
        EXPECT_EQ(d.view->GetSelection().size(), selected);
        d.view->UndoHistory().UndoAction();
        EXPECT_EQ(Snapshot(*d.view), before);
        d.view->UndoHistory().RedoAction();
        EXPECT_EQ(Snapshot(*d.view), after);
    }
}

}  // namespace
