// Pieces of undo snapshots, cut by content and shared between levels.

#include "undo/SnapshotChunks.h"
#include "undo/SnapshotBlocks.h"
#include "undo/DeferredPieces.h"
#include "undo/MaskedDifference.h"

#include "platform/Exceptions.h"
#include "platform/LargeBlock.h"
#include "platform/Parallel.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

namespace {

// A fast level: an edit of a large drawing should not wait on the
// compressor, and a piece compressed against the bytes it replaced is small
// at any level.
constexpr int kPackLevel = 1;

// A rolling value over the last 64 bytes: a cut falls where its top bits are
// all zero, about every 8 KiB past the shortest piece.
constexpr std::uint64_t kCutMask = std::uint64_t(0x1FFF) << 51;

constexpr std::array<std::uint64_t, 256> MakeGear()
{
    std::array<std::uint64_t, 256> gear{};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t& g : gear) {
        // splitmix64: fixed, well-spread values.
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        g = z ^ (z >> 31);
    }
    return gear;
}

constexpr std::array<std::uint64_t, 256> kGear = MakeGear();

std::uint64_t PieceHash(const char* data, std::size_t size)
{
    return std::uint64_t(qHash(QByteArrayView(data, qsizetype(size)), size_t(0x5A17)));
}

// The rolling value h taken on over the bytes from at to to: the first place
// where a cut may fall (h then taken on to it), or to. The top bits are all
// zero where the value is below kBelow; eight bytes a turn.
std::size_t RollTo(const char* data, std::size_t at, std::size_t to, std::uint64_t& h)
{
    constexpr std::uint64_t kBelow = std::uint64_t(1) << 51;
    static_assert(kCutMask == ~(kBelow - 1));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::uint64_t x = h;
    for (; at + 8 <= to; at += 8) {
#pragma GCC unroll 8
        for (std::size_t k = 0; k < 8; ++k) {
            x = (x << 1) + kGear[bytes[at + k]];
            if (x < kBelow) {
                h = x;
                return at + k;
            }
        }
    }
    for (; at < to; ++at) {
        x = (x << 1) + kGear[bytes[at]];
        if (x < kBelow) {
            h = x;
            return at;
        }
    }
    h = x;
    return to;
}

// The end of the piece that starts at start: the cut depends on the bytes
// from start on alone.
std::size_t NextCut(const char* data, std::size_t start, std::size_t size)
{
    constexpr std::size_t kMin = CSnapshotChunkCache::kMinChunk;
    const std::size_t left = size - start;
    if (left <= kMin)
        return size;
    const std::size_t limit = start + std::min(left, CSnapshotChunkCache::kMaxChunk);
    std::size_t at = start + kMin;
    std::uint64_t h = 0;
    // The rolling value starts 64 bytes before the first place a cut may
    // fall, so that it depends on the bytes there alone.
    for (std::size_t k = at - 64; k < at; ++k)
        h = (h << 1) + kGear[static_cast<unsigned char>(data[k])];
    const std::size_t place = RollTo(data, at, limit, h);
    return place < limit ? place + 1 : limit;
}

// The places in [from, to) where the rolling value ends a piece (the index
// of the byte after which a cut may fall), in order, found on several
// threads: the value at a place depends on the 64 bytes up to it alone, so
// each slice starts 64 bytes early and finds what a scan from anywhere
// before finds there. from must be at least 64.
void FindCutPlaces(const char* data, std::size_t from, std::size_t to, unsigned workers, std::size_t sliceBytes,
                   std::vector<std::size_t>& places)
{
    const std::size_t slices = (to - from + sliceBytes - 1) / sliceBytes;
    std::vector<std::vector<std::size_t>> found(slices);
    RunInParts(workers, slices, [&](std::size_t slice, unsigned) {
        const std::size_t begin = from + slice * sliceBytes;
        const std::size_t end = std::min(to, begin + sliceBytes);
        std::vector<std::size_t>& mine = found[slice];
        mine.reserve((end - begin) / 4096 + 8);
        std::uint64_t h = 0;
        for (std::size_t k = begin - 64; k < begin; ++k)
            h = (h << 1) + kGear[static_cast<unsigned char>(data[k])];
        for (std::size_t at = begin; (at = RollTo(data, at, end, h)) < end; ++at)
            mine.push_back(at);
    });
    places.clear();
    for (const std::vector<std::size_t>& mine : found)
        places.insert(places.end(), mine.begin(), mine.end());
}

// Where the pieces of some bytes end, asked for start after start in
// order: NextCut's answers, the same cuts. While the pieces asked for follow
// one another (a snapshot of which few pieces are cached: the first of a
// drawing, or one after an edit of every object) the places a cut may fall
// are found ahead, for growing stretches of the bytes, on several threads;
// a piece now and then (the few an edit changed) is cut alone.
class CutPlaces {
public:
    // Looking ahead over firstAhead bytes at first, then twice as many each
    // time up to 16 times as many, in slices of slice bytes.
    CutPlaces(const char* data, std::size_t size, std::size_t firstAhead = std::size_t(1) << 20,
              std::size_t slice = std::size_t(1) << 20)
        : m_data(data), m_size(size), m_slice(slice), m_fewestAhead(firstAhead), m_ahead(firstAhead),
          m_mostAhead(16 * firstAhead)
    {
    }

    std::size_t Next(std::size_t start)
    {
        constexpr std::size_t kMin = CSnapshotChunkCache::kMinChunk;
        const std::size_t left = m_size - start;
        if (left <= kMin)
            return m_size;
        const std::size_t at = start + kMin;
        const std::size_t limit = start + std::min(left, CSnapshotChunkCache::kMaxChunk);
        m_following = start == m_lastCut ? m_following + 1 : 0;
        std::size_t cut = 0;
        if (!Known(at, limit, cut) && m_following >= kFollowing && m_size - at >= m_fewestAhead
            && (m_workers = m_workers ? m_workers : std::min(UsableCores(), kMostWorkers)) > 1) {
            const std::size_t to = std::min(m_size, at + m_ahead);
            FindCutPlaces(m_data, at, to, m_workers, m_slice, m_places);
            m_from = at;
            m_to = to;
            m_next = 0;
            m_ahead = std::min(2 * m_ahead, m_mostAhead);
            Known(at, limit, cut);
        }
        if (cut == 0)
            cut = NextCut(m_data, start, m_size);
        m_lastCut = cut;
        return cut;
    }

private:
    // Pieces in a row before the places are looked for ahead.
    static constexpr unsigned kFollowing = 4;
    static constexpr unsigned kMostWorkers = 4;

    // The cut of the piece whose first possible place is at, when the
    // places found tell it.
    bool Known(std::size_t at, std::size_t limit, std::size_t& cut)
    {
        if (at < m_from || at >= m_to)
            return false;
        // The places asked about only move on.
        if (m_next > 0 && m_places[m_next - 1] >= at)
            m_next = 0;
        while (m_next < m_places.size() && m_places[m_next] < at)
            ++m_next;
        if (m_next < m_places.size() && m_places[m_next] < limit) {
            cut = m_places[m_next] + 1;
            return true;
        }
        if (limit <= m_to) {
            cut = limit;
            return true;
        }
        return false;
    }

    const char* m_data;
    std::size_t m_size;
    std::size_t m_slice;
    // No looking ahead over fewer bytes than this (a small snapshot's).
    std::size_t m_fewestAhead;
    std::size_t m_ahead;
    std::size_t m_mostAhead;
    std::vector<std::size_t> m_places;
    std::size_t m_from = 0;
    std::size_t m_to = 0;
    std::size_t m_next = 0;
    std::size_t m_lastCut = 0;
    unsigned m_following = 0;
    // The threads that look ahead (one: none look ahead); 0 until asked.
    unsigned m_workers = 0;
};

// Runs work(i) for every i below count, on several threads when there are
// many: the first level of a large drawing (or one after an edit of every
// object) is all new pieces, tens of megabytes of them, and bringing such a
// level back expands them all. Each thread makes its own worker (its own
// compression state); the i are handed out in runs of batch, so that a
// worker sees neighbouring pieces together. Each i's result depends on i
// alone, so it is the same whichever thread takes it. The first failure is
// thrown here once every thread has stopped. At most mostWorkers threads
// take part (fewer when other work runs beside).
template <class MakeWorker>
void SideBySide(std::size_t count, std::size_t batch, MakeWorker makeWorker, unsigned mostWorkers = 8)
{
    constexpr std::size_t kItemsPerWorker = 32;
    constexpr unsigned kMostWorkers = 8;
    const unsigned workers = std::min<unsigned>(
        {UsableCores(), kMostWorkers, std::max(mostWorkers, 1u),
         unsigned(std::max<std::size_t>(count / kItemsPerWorker, 1))});
    // Each thread's worker, made when the thread takes its first run.
    std::vector<std::optional<decltype(makeWorker())>> made(workers);
    RunInParts(workers, (count + batch - 1) / batch, [&](std::size_t part, unsigned worker) {
        auto& work = made[worker] ? *made[worker] : made[worker].emplace(makeWorker());
        const std::size_t end = std::min(count, (part + 1) * batch);
        for (std::size_t i = part * batch; i < end; ++i)
            work(i);
    });
}

struct FreeCompressor {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct FreeExpander {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// How a piece's packed bytes begin: its bytes compressed (on their own or
// against the bytes of its references as if those came just before), or
// what must be added to its references' bytes at an offset. An edit of
// every object changes a few bytes of each object's record (its
// coordinates) and keeps the rest in place: the bytes to add are then
// mostly zero and cost a fraction of the piece compressed either way, which
// finds no runs long enough between the changed bytes to copy. They are
// kept without their zeros (kPackedMask): for every eight bytes a byte
// saying which of them add something, then those that do; that, a fraction
// of the piece, is compressed. Records that changed alike give the same
// bytes again, one record after another.
enum PackedForm : char { kPackedBytes = 0, kPackedMask = kMaskedPieceForm };
// The form, the offset (32 bits, low byte first), then the length of the
// masked bytes (likewise).
constexpr std::size_t kMaskHeader = 9;
// The masked bytes repeat from record to record: the fastest levels find
// those repeats nearly as well in half the time.
constexpr int kMaskLevel = -1;

// Byte-wise work on eight bytes at a time (bytes wrap around alone, no
// carry passes between them): a move of every object sends every piece of
// the drawing through these.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t Word(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// x - y, byte by byte.
std::uint64_t SubtractWord(std::uint64_t x, std::uint64_t y)
{
    return ((x | kHighBits) - (y & kLowBits)) ^ ((x ^ ~y) & kHighBits);
}

// The high bit of each byte of x that is not zero, alone.
std::uint64_t NonZeroBytes(std::uint64_t x)
{
    return (((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// The high bits of the eight bytes as the low eight bits of one byte (the
// first byte's lowest).
unsigned char GatherHighBits(std::uint64_t high)
{
    return static_cast<unsigned char>(((high >> 7) * 0x0102040810204080ull) >> 56);
}

// Compresses pieces one after another, each on its own or against the
// bytes it references.
class PieceCompressor {
public:
    PieceCompressor() : m_context(ZSTD_createCCtx())
    {
        if (!m_context || ZSTD_isError(ZSTD_CCtx_setParameter(m_context.get(), ZSTD_c_compressionLevel, kPackLevel))
            // The checksum tells damaged bytes from the piece's own.
            || ZSTD_isError(ZSTD_CCtx_setParameter(m_context.get(), ZSTD_c_checksumFlag, 1)))
            throw CMemoryException();
    }

    // aligned: where the piece's bytes would be in the reference's, had
    // nothing moved; beyond the reference they are taken as zero. Negative:
    // nowhere.
    QByteArray Pack(const char* data, std::size_t size, const char* reference, std::size_t referenceSize,
                    std::ptrdiff_t aligned)
    {
        if (referenceSize > 0 && aligned >= 0 && std::size_t(aligned) < referenceSize) {
            const char* base = reference + aligned;
            const std::size_t over = std::min(size, referenceSize - std::size_t(aligned));
            if (m_masked.size() < MostMaskedBytes(size))
                m_masked.resize(MostMaskedBytes(size));
            // Mostly the same bytes in the same places: no more than half of
            // them add something.
            if (const std::size_t length = MaskDifference(data, base, over, size, size / 2, m_masked.data())) {
                QByteArray masked = Compress(m_masked.data(), length, nullptr, 0, kMaskHeader, kMaskLevel);
                masked[0] = kPackedMask;
                for (int k = 0; k < 4; ++k) {
                    masked[1 + k] = char((std::uint32_t(aligned) >> (8 * k)) & 0xFF);
                    masked[5 + k] = char((std::uint32_t(length) >> (8 * k)) & 0xFF);
                }
                // Small enough not to try the other form.
                if (std::size_t(masked.size()) <= size / 8)
                    return masked;
                QByteArray bytes = Compress(data, size, reference, referenceSize, 1, kPackLevel);
                bytes[0] = kPackedBytes;
                return bytes.size() <= masked.size() ? bytes : masked;
            }
        }
        QByteArray bytes = Compress(data, size, reference, referenceSize, 1, kPackLevel);
        bytes[0] = kPackedBytes;
        return bytes;
    }

private:
    // The compressed bytes after header bytes left for the caller.
    QByteArray Compress(const char* data, std::size_t size, const char* reference, std::size_t referenceSize,
                        std::size_t header, int level)
    {
        ZSTD_CCtx* c = m_context.get();
        // A reference of no bytes clears the one before.
        if (ZSTD_isError(ZSTD_CCtx_reset(c, ZSTD_reset_session_only))
            || ZSTD_isError(ZSTD_CCtx_refPrefix(c, referenceSize > 0 ? reference : nullptr, referenceSize)))
            throw CMemoryException();
        if (level != m_level) {
            if (ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, level)))
                throw CMemoryException();
            m_level = level;
        }
        const std::size_t bound = ZSTD_compressBound(size);
        if (m_scratch.size() < bound)
            m_scratch.resize(bound);
        const std::size_t packed = ZSTD_compress2(c, m_scratch.data(), bound, data, size);
        if (ZSTD_isError(packed))
            throw CMemoryException();
        // Kept with the level: no more room than the packed bytes.
        QByteArray result(qsizetype(header + packed), Qt::Uninitialized);
        std::memcpy(result.data() + header, m_scratch.data(), packed);
        return result;
    }

    std::unique_ptr<ZSTD_CCtx, FreeCompressor> m_context;
    std::vector<char> m_scratch;
    std::vector<char> m_masked;
    int m_level = kPackLevel;
};

// Where the cache holds the bytes of its pieces; holds none without a cache.
struct CachedPieces {
    const char* bytes = nullptr;
    const std::unordered_map<const CSnapshotChunk*, std::size_t>* offsets = nullptr;

    const char* Find(const CSnapshotChunk* chunk) const
    {
        if (!offsets)
            return nullptr;
        const auto it = offsets->find(chunk);
        return it == offsets->end() ? nullptr : bytes + it->second;
    }
};

// Expands pieces one after another. A piece's references are expanded too
// when the cache does not hold them; the last few expanded so are kept, as
// the neighbouring pieces of a level mostly reference the same ones.
class PieceExpander {
public:
    // A buffer of each kind for each depth, made at once: a buffer in use
    // deeper down must not move.
    explicit PieceExpander(CachedPieces cached)
        : m_cached(cached),
          m_references(CSnapshotChunkCache::kMostReferenceDepth + 2),
          m_pieces(CSnapshotChunkCache::kMostReferenceDepth + 2)
    {
        m_kept.reserve(kKept);
    }

    // The piece's bytes into out, rawBytes of them. Throws CMemoryException
    // when its packed bytes or references do not give them back.
    void Expand(const CSnapshotChunk& chunk, char* out) { ExpandAt(chunk, out, 0); }

private:
    struct Kept {
        const CSnapshotChunk* chunk = nullptr;
        std::vector<char> bytes;
    };
    static constexpr std::size_t kKept = 64;

    // level: how many references deep this piece is from the one asked for.
    void ExpandAt(const CSnapshotChunk& chunk, char* out, unsigned level)
    {
        // Each reference is shallower than the piece holding it: anything
        // deeper is damage, and is not followed.
        if (level > CSnapshotChunkCache::kMostReferenceDepth || chunk.references.size() > CSnapshotChunkCache::kMostReferences)
            throw CMemoryException();
        const char* reference = nullptr;
        std::size_t referenceSize = 0;
        if (!chunk.references.empty()) {
            for (const auto& r : chunk.references) {
                if (!r)
                    throw CMemoryException();
                referenceSize += r->rawBytes;
            }
            reference = HeldTogether(chunk.references);
            if (!reference) {
                std::vector<char>& joined = m_references[level];
                joined.resize(referenceSize);
                char* at = joined.data();
                for (const auto& r : chunk.references) {
                    CopyBytes(*r, at, level + 1);
                    at += r->rawBytes;
                }
                reference = joined.data();
            }
        }
        Unpack(chunk, out, reference, referenceSize);
    }

    // The references' bytes where the cache holds them one after another.
    const char* HeldTogether(const std::vector<std::shared_ptr<const CSnapshotChunk>>& references) const
    {
        const char* first = m_cached.Find(references.front().get());
        if (!first)
            return nullptr;
        const char* at = first + references.front()->rawBytes;
        for (std::size_t i = 1; i < references.size(); ++i) {
            if (m_cached.Find(references[i].get()) != at)
                return nullptr;
            at += references[i]->rawBytes;
        }
        return first;
    }

    void CopyBytes(const CSnapshotChunk& chunk, char* out, unsigned level)
    {
        if (const char* cached = m_cached.Find(&chunk)) {
            std::memcpy(out, cached, chunk.rawBytes);
            return;
        }
        for (const Kept& kept : m_kept) {
            if (kept.chunk == &chunk) {
                std::memcpy(out, kept.bytes.data(), chunk.rawBytes);
                return;
            }
        }
        // Expanded into a buffer of its own depth, as expanding it may
        // replace any of the kept ones.
        std::vector<char>& piece = m_pieces[level];
        piece.resize(chunk.rawBytes);
        ExpandAt(chunk, piece.data(), level);
        std::memcpy(out, piece.data(), chunk.rawBytes);
        if (m_kept.size() < kKept)
            m_kept.emplace_back();
        Kept& kept = m_kept[m_nextKept];
        m_nextKept = (m_nextKept + 1) % kKept;
        kept.chunk = &chunk;
        kept.bytes.swap(piece);
    }

    void Unpack(const CSnapshotChunk& chunk, char* out, const char* reference, std::size_t referenceSize)
    {
        // Our own bytes, compressed a moment ago: anything else is a fault of
        // the program, and restoring from it would build a wrong drawing.
        const char* packed = chunk.packed.constData();
        const std::size_t packedSize = std::size_t(chunk.packed.size());
        if (packedSize < 1)
            throw CMemoryException();
        if (packed[0] == kPackedBytes) {
            Decompress(packed + 1, packedSize - 1, out, chunk.rawBytes, reference, referenceSize);
            return;
        }
        if (packed[0] != kPackedMask || packedSize < kMaskHeader || referenceSize == 0)
            throw CMemoryException();
        std::uint32_t aligned = 0;
        std::uint32_t length = 0;
        for (int k = 0; k < 4; ++k) {
            aligned |= std::uint32_t(static_cast<unsigned char>(packed[1 + k])) << (8 * k);
            length |= std::uint32_t(static_cast<unsigned char>(packed[5 + k])) << (8 * k);
        }
        if (aligned >= referenceSize || length < (chunk.rawBytes + 7) / 8 || length > MostMaskedBytes(chunk.rawBytes))
            throw CMemoryException();
        if (m_masked.size() < length)
            m_masked.resize(length);
        Decompress(packed + kMaskHeader, packedSize - kMaskHeader, m_masked.data(), length, nullptr, 0);
        const std::size_t over = std::min<std::size_t>(chunk.rawBytes, referenceSize - aligned);
        std::memcpy(out, reference + aligned, over);
        std::memset(out + over, 0, chunk.rawBytes - over);
        if (!AddMasked(m_masked.data(), length, out, chunk.rawBytes))
            throw CMemoryException();
        // The checksum covers the masked bytes alone: the piece's own hash
        // tells whether the references were the right ones.
        if (PieceHash(out, chunk.rawBytes) != chunk.hash)
            throw CMemoryException();
    }

    void Decompress(const char* packed, std::size_t packedSize, char* out, std::size_t rawBytes, const char* reference,
                    std::size_t referenceSize)
    {
        if (!m_context) {
            m_context.reset(ZSTD_createDCtx());
            if (!m_context)
                throw CMemoryException();
        }
        ZSTD_DCtx* d = m_context.get();
        // A reference of no bytes clears the one before.
        if (ZSTD_isError(ZSTD_DCtx_reset(d, ZSTD_reset_session_only))
            || ZSTD_isError(ZSTD_DCtx_refPrefix(d, referenceSize > 0 ? reference : nullptr, referenceSize)))
            throw CMemoryException();
        const std::size_t n = ZSTD_decompressDCtx(d, out, rawBytes, packed, packedSize);
        if (ZSTD_isError(n) || n != rawBytes)
            throw CMemoryException();
    }

    CachedPieces m_cached;
    std::unique_ptr<ZSTD_DCtx, FreeExpander> m_context;
    // Per depth: the joined references, and a referenced piece expanded.
    std::vector<std::vector<char>> m_references;
    std::vector<std::vector<char>> m_pieces;
    std::vector<Kept> m_kept;
    std::size_t m_nextKept = 0;
    // A piece's masked bytes, expanded.
    std::vector<char> m_masked;
};

// The bytes of count pieces into out, one after another: the ones the cache
// holds copied, the others expanded, side by side.
void FillPieces(const std::shared_ptr<const CSnapshotChunk>* chunks, std::size_t count, char* out,
                CachedPieces cached)
{
    std::vector<std::size_t> starts(count);
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        starts[i] = at;
        at += chunks[i]->rawBytes;
    }
    // Runs of neighbouring pieces, which mostly reference the same ones.
    constexpr std::size_t kBatch = 16;
    SideBySide(count, kBatch, [&] {
        return [&, expander = PieceExpander(cached)](std::size_t i) mutable {
            const CSnapshotChunk& chunk = *chunks[i];
            if (const char* held = cached.Find(&chunk))
                std::memcpy(out + starts[i], held, chunk.rawBytes);
            else
                expander.Expand(chunk, out + starts[i]);
        };
    });
}

// The length of the pieces together.
std::size_t RawLength(const CSnapshotChunkList& chunks)
{
    std::size_t bytes = 0;
    for (const auto& chunk : chunks)
        bytes += chunk->rawBytes;
    return bytes;
}

// A block of bytes for a snapshot, of that size.
QByteArray SnapshotBlock(std::size_t size)
{
    QByteArray bytes = TakeSnapshotBlock(size);
    bytes.resize(qsizetype(size));
    return bytes;
}

// Blocks smaller than this are not worth keeping.
constexpr std::size_t kKeptBlockMinimum = std::size_t(4) << 20;

QByteArray& KeptBlock()
{
    thread_local QByteArray kept;
    return kept;
}

// A new piece of a snapshot, where its bytes start, and the cached bytes it
// is compressed against.
struct UnpackedPiece {
    std::shared_ptr<CSnapshotChunk> chunk;
    std::size_t start = 0;
    std::size_t referenceStart = 0;
    std::size_t referenceSize = 0;
    // Where the piece's bytes would start in the referenced ones, had
    // nothing moved (negative: before them).
    std::ptrdiff_t aligned = -1;
};

// Compresses the new pieces of a snapshot (data) against the cached bytes
// there were before it (cached); the memory they take.
std::size_t CompressPieces(std::vector<UnpackedPiece>& unpacked, const char* data, const char* cached,
                           unsigned mostWorkers)
{
    // Each piece is compressed on its own or against cached bytes that stay
    // as they are until the pieces are done, so the result is the same
    // whichever thread takes it.
    SideBySide(
        unpacked.size(), 4,
        [&unpacked, data, cached] {
            return [&unpacked, data, cached, compressor = PieceCompressor()](std::size_t i) mutable {
                UnpackedPiece& piece = unpacked[i];
                piece.chunk->packed = compressor.Pack(data + piece.start, piece.chunk->rawBytes,
                                                      cached + piece.referenceStart, piece.referenceSize,
                                                      piece.aligned);
            };
        },
        mostWorkers);
    std::size_t added = 0;
    for (const UnpackedPiece& piece : unpacked)
        added += std::size_t(piece.chunk->packed.capacity()) + sizeof(CSnapshotChunk)
                 + piece.chunk->references.capacity() * sizeof(CSnapshotChunkList::value_type);
    return added;
}

thread_local CDeferredPieces* t_collecting = nullptr;
// The CDeferredPieces alive on this thread, whose store may have left the
// cached bytes and pieces there were before it.
thread_local CDeferredPieces* t_alive = nullptr;

}  // namespace

struct CDeferredPieces::State {
    std::vector<UnpackedPiece> pieces;
    // The snapshot's bytes and the cached ones before it, held until the
    // pieces are compressed.
    QByteArray data;
    QByteArray cached;
    // The pieces of the cached bytes.
    CSnapshotChunkList cachedChunks;
    bool holds = false;
    bool finished = false;
    std::size_t* total = nullptr;
    std::size_t added = 0;
};

CDeferredPieces::CDeferredPieces() : m_state(std::make_unique<State>())
{
    t_collecting = this;
    t_alive = this;
}

CDeferredPieces::~CDeferredPieces()
{
    StopCollecting();
    if (t_alive == this)
        t_alive = nullptr;
    m_state->pieces.clear();
    m_state->cachedChunks.clear();
    m_state->data = QByteArray();
    // The cached bytes serve the next snapshot, as a Store gives them back.
    GiveBackSnapshotBlock(std::exchange(m_state->cached, QByteArray()));
}

void CDeferredPieces::StopCollecting()
{
    if (t_collecting == this)
        t_collecting = nullptr;
}

bool CDeferredPieces::Holds() const
{
    return m_state->holds;
}

void CDeferredPieces::AddSizeTo(std::size_t* total)
{
    m_state->total = total;
}

std::atomic<int> CDeferredPieces::s_failures{0};

void CDeferredPieces::Finish(unsigned workers)
{
    State& state = *m_state;
    if (!state.holds || state.finished)
        return;
    state.finished = true;
    for (int left = s_failures.load(); left > 0;)
        if (s_failures.compare_exchange_weak(left, left - 1))
            throw std::bad_alloc();
    state.added = CompressPieces(state.pieces, state.data.constData(), state.cached.constData(), workers);
}

void CDeferredPieces::AddSize()
{
    State& state = *m_state;
    if (state.total)
        *state.total += state.added;
    state.added = 0;
}

std::size_t MaskDifference(const char* data, const char* base, std::size_t over, std::size_t size,
                           std::size_t most, char* out)
{
    char* at = out;
    const char* const limit = out + (size + 7) / 8 + most;
    std::size_t i = 0;
    for (; i + 8 <= over; i += 8) {
        const std::uint64_t x = Word(data + i);
        const std::uint64_t y = Word(base + i);
        if (x == y) {
            *at++ = 0;
            continue;
        }
        const std::uint64_t d = SubtractWord(x, y);
        std::uint64_t high = NonZeroBytes(d);
        *at++ = char(GatherHighBits(high));
        // Low byte first, as the bytes are on this machine.
        while (high) {
            *at++ = char(d >> (std::size_t(__builtin_ctzll(high)) & ~std::size_t(7)));
            high &= high - 1;
        }
        if (at > limit)
            return 0;
    }
    // The last bytes over the base and those past it, eight at a time.
    for (; i < size; i += 8) {
        char* mask = at++;
        unsigned bits = 0;
        for (std::size_t k = 0; k < 8 && i + k < size; ++k) {
            const unsigned char b = static_cast<unsigned char>(data[i + k]);
            const unsigned char add = i + k < over ? static_cast<unsigned char>(b - static_cast<unsigned char>(base[i + k])) : b;
            if (add != 0) {
                bits |= 1u << k;
                *at++ = char(add);
            }
        }
        *mask = char(bits);
    }
    return at > limit ? 0 : std::size_t(at - out);
}

bool AddMasked(const char* masked, std::size_t length, char* out, std::size_t size)
{
    const auto* at = reinterpret_cast<const unsigned char*>(masked);
    const auto* const end = at + length;
    for (std::size_t i = 0; i < size; i += 8) {
        if (at == end)
            return false;
        unsigned bits = *at++;
        // No bits past the last byte.
        if (size - i < 8 && (bits >> (size - i)) != 0)
            return false;
        while (bits) {
            if (at == end)
                return false;
            const std::size_t k = std::size_t(__builtin_ctz(bits));
            out[i + k] = char(static_cast<unsigned char>(out[i + k]) + *at++);
            bits &= bits - 1;
        }
    }
    return at == end;
}

CDeferredPieces* CollectingDeferredPieces()
{
    return t_collecting;
}

std::vector<std::size_t> CSnapshotChunkCache::Cuts(const char* data, std::size_t size)
{
    return CutsLookingAhead(data, size, std::size_t(1) << 20, std::size_t(1) << 20);
}

std::vector<std::size_t> CSnapshotChunkCache::CutsLookingAhead(const char* data, std::size_t size,
                                                               std::size_t firstAhead, std::size_t slice)
{
    std::vector<std::size_t> cuts;
    cuts.reserve(size / 8192 + 1);
    CutPlaces places(data, size, firstAhead, slice);
    for (std::size_t start = 0; start < size;) {
        start = places.Next(start);
        cuts.push_back(start);
    }
    return cuts;
}

std::size_t CSnapshotChunkCache::CutAfter(const char* data, std::size_t start, std::size_t size)
{
    return NextCut(data, start, size);
}

CSnapshotChunkList CSnapshotChunkCache::Store(const QByteArray& bytes, std::size_t* addedBytes)
{
    const char* data = bytes.constData();
    const std::size_t size = std::size_t(bytes.size());
    // Where each cached piece starts, to follow the cached snapshot along
    // the new bytes: the cut after a piece depends on that piece's bytes
    // alone, so where the new bytes hold a cached piece at a cut, the next
    // cut falls at its end and the piece is taken without cutting or hashing
    // its bytes again. shift is where the new bytes are against the cached
    // ones, learnt from the last piece found in both.
    std::vector<std::size_t> cachedStarts;
    cachedStarts.reserve(m_chunks.size());
    {
        std::size_t offset = 0;
        for (const auto& chunk : m_chunks) {
            cachedStarts.push_back(offset);
            offset += chunk->rawBytes;
        }
    }
    const std::size_t cachedSize = std::size_t(m_bytes.size());
    auto cachedPieceAt = [&](std::size_t offset) -> std::size_t {
        const auto it = std::lower_bound(cachedStarts.begin(), cachedStarts.end(), offset);
        return it != cachedStarts.end() && *it == offset ? std::size_t(it - cachedStarts.begin()) : m_chunks.size();
    };

    // The cached pieces over the same place [from, to) of the cached bytes,
    // which the new piece there is compressed against: an edit of every
    // object leaves their bytes mostly as they were.
    auto reference = [&](UnpackedPiece& piece, std::ptrdiff_t from, std::ptrdiff_t to) {
        const std::ptrdiff_t at = from;
        from = std::max<std::ptrdiff_t>(from, 0);
        to = std::min<std::ptrdiff_t>(to, std::ptrdiff_t(cachedSize));
        if (from >= to || m_chunks.empty())
            return;
        const std::size_t first =
            std::size_t(std::upper_bound(cachedStarts.begin(), cachedStarts.end(), std::size_t(from))
                        - cachedStarts.begin())
            - 1;
        std::size_t end = first;
        while (end < m_chunks.size() && end - first < kMostReferences && cachedStarts[end] < std::size_t(to))
            ++end;
        unsigned depth = 0;
        for (std::size_t i = first; i < end; ++i)
            depth = std::max<unsigned>(depth, m_chunks[i]->depth);
        // Past the deepest chain allowed the piece stands on its own.
        if (depth + 1 > kMostReferenceDepth)
            return;
        CSnapshotChunk& chunk = *piece.chunk;
        chunk.references.assign(m_chunks.begin() + std::ptrdiff_t(first), m_chunks.begin() + std::ptrdiff_t(end));
        chunk.depth = std::uint8_t(depth + 1);
        piece.referenceStart = cachedStarts[first];
        piece.referenceSize = (end < cachedStarts.size() ? cachedStarts[end] : cachedSize) - cachedStarts[first];
        piece.aligned = at - std::ptrdiff_t(piece.referenceStart);
    };

    CSnapshotChunkList chunks;
    chunks.reserve(size / 8192 + 1);
    CutPlaces places(data, size);
    std::vector<UnpackedPiece> unpacked;
    std::size_t start = 0;
    std::ptrdiff_t shift = 0;
    std::size_t next = cachedPieceAt(0);   // the cached piece expected at start
    while (start < size) {
        if (next < m_chunks.size()) {
            const std::shared_ptr<const CSnapshotChunk>& cached = m_chunks[next];
            const std::size_t length = cached->rawBytes;
            const bool last = next + 1 == m_chunks.size();
            // The last cached piece ended with its bytes, not at a cut: it
            // serves only as the last piece here too.
            if (start + length <= size && (!last || start + length == size)
                && std::memcmp(m_bytes.constData() + cachedStarts[next], data + start, length) == 0) {
                chunks.push_back(cached);
                start += length;
                ++next;
                continue;
            }
        }
        const std::size_t end = places.Next(start);
        const std::size_t length = end - start;
        const std::uint64_t hash = PieceHash(data + start, length);
        std::shared_ptr<const CSnapshotChunk> found;
        std::size_t foundIndex = 0;
        const auto [first, lastFound] = m_byHash.equal_range(hash);
        for (auto it = first; it != lastFound && !found; ++it) {
            const std::shared_ptr<const CSnapshotChunk>& cached = m_chunks[it->second];
            if (cached->rawBytes == length
                && std::memcmp(m_bytes.constData() + m_offsets.at(cached.get()), data + start, length) == 0) {
                found = cached;
                foundIndex = it->second;
            }
        }
        if (found) {
            // The new bytes are in step with the cached ones again from here.
            shift = std::ptrdiff_t(start) - std::ptrdiff_t(cachedStarts[foundIndex]);
            next = foundIndex + 1;
        } else {
            // Compressed once every piece is known, side by side.
            auto chunk = std::make_shared<CSnapshotChunk>();
            chunk->rawBytes = std::uint32_t(length);
            chunk->hash = hash;
            UnpackedPiece piece{chunk, start};
            reference(piece, std::ptrdiff_t(start) - shift, std::ptrdiff_t(end) - shift);
            unpacked.push_back(std::move(piece));
            found = std::move(chunk);
            // The cached piece at the same place, shifted as the last one
            // found, may follow.
            const std::ptrdiff_t there = std::ptrdiff_t(end) - shift;
            next = there >= 0 && std::size_t(there) < cachedSize ? cachedPieceAt(std::size_t(there)) : m_chunks.size();
        }
        chunks.push_back(std::move(found));
        start = end;
    }
    // The compression left to a CDeferredPieces collecting on this thread
    // (one Store's): it holds the bytes it needs, which the cache lets go.
    std::size_t added = 0;
    CDeferredPieces* const deferred = CollectingDeferredPieces();
    if (deferred && !deferred->Holds() && !unpacked.empty()) {
        CDeferredPieces::State& pending = deferred->Pending();
        pending.pieces = std::move(unpacked);
        pending.data = bytes;
        pending.cached = m_bytes;
        pending.cachedChunks = m_chunks;
        pending.holds = true;
    } else {
        added = CompressPieces(unpacked, data, m_bytes.constData(), 8);
    }
    // The list is kept with the level: no more room than its pieces.
    chunks.shrink_to_fit();
    Remember(bytes, chunks);
    if (addedBytes)
        *addedBytes = added;
    return chunks;
}

QByteArray TakeSnapshotBlock(std::size_t size)
{
    QByteArray& kept = KeptBlock();
    // Not one far larger than asked for (another drawing's): that stays
    // for its own.
    const std::size_t room = std::size_t(kept.capacity());
    if (room >= size && room <= 2 * size + (std::size_t(1) << 20)) {
        QByteArray block = std::move(kept);
        kept = QByteArray();
        block.resize(0);
        return block;
    }
    QByteArray block;
    block.reserve(qsizetype(size));
    AdviseLargeBlock(block.data(), std::size_t(block.capacity()));
    return block;
}

void GiveBackSnapshotBlock(QByteArray block)
{
    if (!block.isDetached() || std::size_t(block.capacity()) < kKeptBlockMinimum)
        return;
    QByteArray& kept = KeptBlock();
    if (block.capacity() > kept.capacity())
        kept = std::move(block);
}

QByteArray CSnapshotChunkCache::Load(const CSnapshotChunkList& chunks, std::size_t rawLength)
{
    if (RawLength(chunks) != rawLength)
        throw CMemoryException();
    // The cached snapshot itself (an undo right after the level was
    // recorded): its bytes, shared.
    if (chunks == m_chunks && std::size_t(m_bytes.size()) == rawLength)
        return m_bytes;
    // The very pieces a store whose compression is still to come had cached
    // before it (an undo step brings back the level it had just recorded or
    // brought back): their bytes are those it holds, shared, not expanded.
    if (const CDeferredPieces* alive = t_alive) {
        const CDeferredPieces::State& before = alive->Pending();
        if (before.holds && std::size_t(before.cached.size()) == rawLength && before.cachedChunks == chunks) {
            Remember(before.cached, chunks);
            return before.cached;
        }
    }
    QByteArray bytes = SnapshotBlock(rawLength);
    FillPieces(chunks.data(), chunks.size(), bytes.data(), {m_bytes.constData(), &m_offsets});
    Remember(bytes, chunks);
    return bytes;
}

QByteArray CSnapshotChunkCache::Expand(const CSnapshotChunkList& chunks, std::size_t rawLength)
{
    if (RawLength(chunks) != rawLength)
        throw CMemoryException();
    QByteArray bytes = SnapshotBlock(rawLength);
    FillPieces(chunks.data(), chunks.size(), bytes.data(), {});
    return bytes;
}

QByteArray CSnapshotChunkCache::PieceBytes(const CSnapshotChunk& chunk) const
{
    QByteArray bytes(qsizetype(chunk.rawBytes), Qt::Uninitialized);
    const CachedPieces cached{m_bytes.constData(), &m_offsets};
    if (const char* held = cached.Find(&chunk))
        std::memcpy(bytes.data(), held, chunk.rawBytes);
    else
        PieceExpander(cached).Expand(chunk, bytes.data());
    return bytes;
}

std::size_t CSnapshotChunkCache::SharedPrefixBytes(const CSnapshotChunkList& chunks) const
{
    std::size_t bytes = 0;
    const std::size_t n = std::min(chunks.size(), m_chunks.size());
    for (std::size_t i = 0; i < n && chunks[i] == m_chunks[i]; ++i)
        bytes += chunks[i]->rawBytes;
    return bytes;
}

std::size_t CSnapshotChunkCache::SharedBytes(const CSnapshotChunkList& chunks) const
{
    std::size_t bytes = 0;
    for (const auto& chunk : chunks)
        if (m_offsets.count(chunk.get()))
            bytes += chunk->rawBytes;
    return bytes;
}

QByteArray CSnapshotChunkCache::LoadFrom(const CSnapshotChunkList& chunks, std::size_t from,
                                         std::size_t rawLength) const
{
    if (from > rawLength || RawLength(chunks) != rawLength)
        throw CMemoryException();
    std::size_t firstPiece = 0;
    std::size_t skipped = 0;
    while (skipped < from)
        skipped += chunks[firstPiece++]->rawBytes;
    // The offset must fall where a piece starts.
    if (skipped != from)
        throw CMemoryException();
    QByteArray bytes = SnapshotBlock(rawLength - from);
    FillPieces(chunks.data() + firstPiece, chunks.size() - firstPiece, bytes.data(), {m_bytes.constData(), &m_offsets});
    return bytes;
}

void CSnapshotChunkCache::Clear()
{
    GiveBackSnapshotBlock(std::exchange(m_bytes, QByteArray()));
    m_chunks.clear();
    m_byHash.clear();
    m_offsets.clear();
}

void CSnapshotChunkCache::Remember(const QByteArray& bytes, const CSnapshotChunkList& chunks)
{
    // Shared, not copied, when the snapshot's file holds little spare room:
    // a file grown in large steps is copied to its length instead, so that
    // the cache keeps no more than the bytes.
    // The bytes cached before go back for the next snapshot.
    QByteArray before = std::exchange(m_bytes, QByteArray());
    if (bytes.capacity() - bytes.size() > bytes.size() / 4) {
        m_bytes = SnapshotBlock(std::size_t(bytes.size()));
        std::memcpy(m_bytes.data(), bytes.constData(), std::size_t(bytes.size()));
    } else {
        m_bytes = bytes;
    }
    GiveBackSnapshotBlock(std::move(before));
    m_chunks = chunks;
    m_byHash.clear();
    m_offsets.clear();
    m_byHash.reserve(chunks.size());
    m_offsets.reserve(chunks.size());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        m_byHash.emplace(chunks[i]->hash, i);
        // A piece repeated in one snapshot keeps its first place.
        m_offsets.emplace(chunks[i].get(), offset);
        offset += chunks[i]->rawBytes;
    }
}
