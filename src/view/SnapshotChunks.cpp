// Pieces of undo snapshots, cut by content and shared between levels.

#include "view/SnapshotChunks.h"

#include "platform/Exceptions.h"
#include "platform/LargeBlock.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// The fast end of zlib's range: drawings compress well at it, and an edit of
// a large drawing should not wait on the compressor.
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
    for (; at < limit; ++at) {
        h = (h << 1) + kGear[static_cast<unsigned char>(data[at])];
        if ((h & kCutMask) == 0)
            return at + 1;
    }
    return at;
}

// A new piece of a snapshot and where its bytes start.
struct UnpackedPiece {
    std::shared_ptr<CSnapshotChunk> chunk;
    std::size_t start = 0;
};

// Compresses the new pieces, on several threads when there are many: the
// first level of a large drawing (or one after an edit of every object) is
// all new pieces, tens of megabytes of them. Each piece is compressed on
// its own, so the result is the same whichever thread takes it.
void PackPieces(std::vector<UnpackedPiece>& pieces, const char* data)
{
    constexpr std::size_t kPiecesPerWorker = 32;
    constexpr unsigned kMostWorkers = 8;
    const auto pack = [&pieces, data](std::size_t i) {
        CSnapshotChunk& chunk = *pieces[i].chunk;
        chunk.packed = qCompress(reinterpret_cast<const uchar*>(data + pieces[i].start), qsizetype(chunk.rawBytes),
                                 kPackLevel);
        chunk.packed.squeeze();
    };
    const unsigned workers = std::min<unsigned>(
        {std::max(std::thread::hardware_concurrency(), 1u), kMostWorkers,
         unsigned(std::max<std::size_t>(pieces.size() / kPiecesPerWorker, 1))});
    if (workers < 2) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            pack(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < pieces.size();)
                pack(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            // The others stop at their next piece.
            next.store(pieces.size());
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    for (unsigned w = 1; w < workers; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;   // fewer helpers: this thread packs what is left
        }
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

std::vector<std::size_t> CSnapshotChunkCache::Cuts(const char* data, std::size_t size)
{
    std::vector<std::size_t> cuts;
    cuts.reserve(size / 8192 + 1);
    for (std::size_t start = 0; start < size;) {
        start = NextCut(data, start, size);
        cuts.push_back(start);
    }
    return cuts;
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

    CSnapshotChunkList chunks;
    chunks.reserve(size / 8192 + 1);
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
        const std::size_t end = NextCut(data, start, size);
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
            unpacked.push_back({chunk, start});
            found = std::move(chunk);
            // The cached piece at the same place, shifted as the last one
            // found, may follow.
            const std::ptrdiff_t there = std::ptrdiff_t(end) - shift;
            next = there >= 0 && std::size_t(there) < cachedSize ? cachedPieceAt(std::size_t(there)) : m_chunks.size();
        }
        chunks.push_back(std::move(found));
        start = end;
    }
    PackPieces(unpacked, data);
    std::size_t added = 0;
    for (const UnpackedPiece& piece : unpacked)
        added += std::size_t(piece.chunk->packed.capacity()) + sizeof(CSnapshotChunk);
    // The list is kept with the level: no more room than its pieces.
    chunks.shrink_to_fit();
    Remember(bytes, chunks);
    if (addedBytes)
        *addedBytes = added;
    return chunks;
}

QByteArray CSnapshotChunkCache::Load(const CSnapshotChunkList& chunks, std::size_t rawLength)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(rawLength));
    AdviseLargeBlock(bytes.data(), std::size_t(bytes.capacity()));
    for (const auto& chunk : chunks) {
        if (const auto it = m_offsets.find(chunk.get()); it != m_offsets.end())
            bytes.append(m_bytes.constData() + it->second, qsizetype(chunk->rawBytes));
        else
            bytes.append(qUncompress(chunk->packed));
    }
    // Our own bytes, compressed a moment ago: anything else is a fault of the
    // program, and restoring from it would build a wrong drawing.
    if (std::size_t(bytes.size()) != rawLength)
        throw CMemoryException();
    Remember(bytes, chunks);
    return bytes;
}

QByteArray CSnapshotChunkCache::Expand(const CSnapshotChunkList& chunks, std::size_t rawLength)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(rawLength));
    AdviseLargeBlock(bytes.data(), std::size_t(bytes.capacity()));
    for (const auto& chunk : chunks)
        bytes.append(qUncompress(chunk->packed));
    if (std::size_t(bytes.size()) != rawLength)
        throw CMemoryException();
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
    QByteArray bytes;
    if (from > rawLength)
        throw CMemoryException();
    bytes.reserve(qsizetype(rawLength - from));
    AdviseLargeBlock(bytes.data(), std::size_t(bytes.capacity()));
    std::size_t at = 0;
    for (const auto& chunk : chunks) {
        const std::size_t start = at;
        at += chunk->rawBytes;
        if (at <= from)
            continue;
        // The offset must fall where a piece starts.
        if (start < from)
            throw CMemoryException();
        if (const auto it = m_offsets.find(chunk.get()); it != m_offsets.end())
            bytes.append(m_bytes.constData() + it->second, qsizetype(chunk->rawBytes));
        else
            bytes.append(qUncompress(chunk->packed));
    }
    if (at != rawLength || std::size_t(bytes.size()) != rawLength - from)
        throw CMemoryException();
    return bytes;
}

void CSnapshotChunkCache::Clear()
{
    m_bytes.clear();
    m_chunks.clear();
    m_byHash.clear();
    m_offsets.clear();
}

void CSnapshotChunkCache::Remember(const QByteArray& bytes, const CSnapshotChunkList& chunks)
{
    // Shared, not copied, when the snapshot's file holds little spare room:
    // a file grown in large steps is copied to its length instead, so that
    // the cache keeps no more than the bytes.
    if (bytes.capacity() - bytes.size() > bytes.size() / 4) {
        m_bytes = QByteArray(bytes.size(), Qt::Uninitialized);
        AdviseLargeBlock(m_bytes.data(), std::size_t(m_bytes.size()));
        std::memcpy(m_bytes.data(), bytes.constData(), std::size_t(bytes.size()));
    } else {
        m_bytes = bytes;
    }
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
