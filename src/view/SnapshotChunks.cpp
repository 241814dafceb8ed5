// Pieces of undo snapshots, cut by content and shared between levels.

#include "view/SnapshotChunks.h"

#include "platform/Exceptions.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <cstring>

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

}  // namespace

std::vector<std::size_t> CSnapshotChunkCache::Cuts(const char* data, std::size_t size)
{
    std::vector<std::size_t> cuts;
    cuts.reserve(size / 8192 + 1);
    std::size_t start = 0;
    while (start < size) {
        const std::size_t left = size - start;
        if (left <= kMinChunk) {
            cuts.push_back(size);
            break;
        }
        const std::size_t limit = start + std::min(left, kMaxChunk);
        std::size_t at = start + kMinChunk;
        std::uint64_t h = 0;
        // The rolling value starts 64 bytes before the first place a cut may
        // fall, so that it depends on the bytes there alone.
        for (std::size_t k = at - 64; k < at; ++k)
            h = (h << 1) + kGear[static_cast<unsigned char>(data[k])];
        for (; at < limit; ++at) {
            h = (h << 1) + kGear[static_cast<unsigned char>(data[at])];
            if ((h & kCutMask) == 0) {
                ++at;
                break;
            }
        }
        cuts.push_back(at);
        start = at;
    }
    return cuts;
}

CSnapshotChunkList CSnapshotChunkCache::Store(const QByteArray& bytes, std::size_t* addedBytes)
{
    const char* data = bytes.constData();
    const std::vector<std::size_t> cuts = Cuts(data, std::size_t(bytes.size()));
    CSnapshotChunkList chunks;
    chunks.reserve(cuts.size());
    std::size_t added = 0;
    std::size_t start = 0;
    for (const std::size_t end : cuts) {
        const std::size_t size = end - start;
        const std::uint64_t hash = PieceHash(data + start, size);
        std::shared_ptr<const CSnapshotChunk> found;
        const auto [first, last] = m_byHash.equal_range(hash);
        for (auto it = first; it != last && !found; ++it) {
            const std::shared_ptr<const CSnapshotChunk>& cached = m_chunks[it->second];
            if (cached->rawBytes == size
                && std::memcmp(m_bytes.constData() + m_offsets.at(cached.get()), data + start, size) == 0)
                found = cached;
        }
        if (!found) {
            auto chunk = std::make_shared<CSnapshotChunk>();
            chunk->packed = qCompress(reinterpret_cast<const uchar*>(data + start), qsizetype(size), kPackLevel);
            chunk->packed.squeeze();
            chunk->rawBytes = std::uint32_t(size);
            chunk->hash = hash;
            added += std::size_t(chunk->packed.capacity()) + sizeof(CSnapshotChunk);
            found = std::move(chunk);
        }
        chunks.push_back(std::move(found));
        start = end;
    }
    Remember(bytes, chunks);
    if (addedBytes)
        *addedBytes = added;
    return chunks;
}

QByteArray CSnapshotChunkCache::Load(const CSnapshotChunkList& chunks, std::size_t rawLength)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(rawLength));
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
    for (const auto& chunk : chunks)
        bytes.append(qUncompress(chunk->packed));
    if (std::size_t(bytes.size()) != rawLength)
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
    if (bytes.capacity() - bytes.size() > bytes.size() / 4)
        m_bytes = QByteArray(bytes.constData(), bytes.size());
    else
        m_bytes = bytes;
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
