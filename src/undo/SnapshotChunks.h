#pragma once

// Undo levels of a large drawing differ from one another in the few objects
// an edit touched. A snapshot is therefore stored as a list of pieces cut
// where the bytes themselves say (so that an insertion moves no later cut),
// each piece compressed once and shared by every level holding the same
// bytes: a level costs the pieces its step changed plus its list. A new
// piece is compressed against the bytes it replaced (the cached pieces
// around the same place), which an edit of every object leaves mostly as
// they were.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// One run of snapshot bytes, compressed; shared by the levels that hold it.
// Expand it with CSnapshotChunkCache (PieceBytes, Load, Expand): its packed
// bytes may need the bytes of the pieces it references.
struct CSnapshotChunk {
    QByteArray packed;
    // The pieces whose bytes, one after another, this one was compressed
    // against (none: it expands on its own). Held, so that it still expands
    // after the levels that held them are gone.
    std::vector<std::shared_ptr<const CSnapshotChunk>> references;
    std::uint32_t rawBytes = 0;
    std::uint64_t hash = 0;
    // How many references deep expanding this piece goes: 0 on its own, else
    // one more than its deepest reference; never past kMostReferenceDepth.
    std::uint8_t depth = 0;
};

using CSnapshotChunkList = std::vector<std::shared_ptr<const CSnapshotChunk>>;

// The bytes of the snapshot stored or brought back last, with its pieces:
// the next snapshot reuses each piece whose bytes equal one of these
// (compared byte for byte), and bringing back a level copies the pieces it
// shares with them instead of expanding them.
class CSnapshotChunkCache {
public:
    // Cuts the bytes into pieces, reusing the cached ones that hold equal
    // bytes and compressing the others; the bytes become the cache. The
    // added bytes are those of the newly compressed pieces.
    CSnapshotChunkList Store(const QByteArray& bytes, std::size_t* addedBytes = nullptr);
    // The bytes of the pieces, which must come to rawLength; they become the
    // cache. Throws CMemoryException when they do not.
    QByteArray Load(const CSnapshotChunkList& chunks, std::size_t rawLength);
    // Forgets the cached bytes (nothing is lost: the pieces hold it all).
    void Clear();
    // How many leading bytes of these pieces are the cached pieces, place for
    // place: those bytes equal the cached ones without being looked at.
    std::size_t SharedPrefixBytes(const CSnapshotChunkList& chunks) const;
    // How many bytes of these pieces the cached pieces hold, wherever.
    std::size_t SharedBytes(const CSnapshotChunkList& chunks) const;
    // The bytes of the pieces from the offset from (a piece's start) up to
    // rawLength, their whole length; the cache copies the pieces it holds and
    // stays as it is. Throws CMemoryException when the lengths disagree.
    QByteArray LoadFrom(const CSnapshotChunkList& chunks, std::size_t from, std::size_t rawLength) const;
    // The bytes of one piece: copied when the cache holds it, else expanded
    // (its references taken from the cache where it holds them).
    QByteArray PieceBytes(const CSnapshotChunk& chunk) const;
    // The cached bytes themselves.
    const QByteArray& CachedData() const { return m_bytes; }
    // The memory the cached bytes take.
    std::size_t CachedBytes() const { return std::size_t(m_bytes.size()); }

    // Where the cuts fall in these bytes: the end of each piece, the last one
    // at the bytes' end. Pieces are between kMinChunk and kMaxChunk bytes
    // (the last may be shorter).
    static std::vector<std::size_t> Cuts(const char* data, std::size_t size);
    // The cuts as Cuts finds them, the places a cut may fall looked for
    // ahead over firstAhead bytes at first (more later) in slices of slice
    // bytes: small ones put many seams between them.
    static std::vector<std::size_t> CutsLookingAhead(const char* data, std::size_t size, std::size_t firstAhead,
                                                     std::size_t slice);
    // The end of the piece that starts at start, found byte by byte: the
    // cut depends on the bytes from start on alone.
    static std::size_t CutAfter(const char* data, std::size_t start, std::size_t size);
    static constexpr std::size_t kMinChunk = 2048;
    static constexpr std::size_t kMaxChunk = 65536;
    // How deep references may go: a piece whose references would go deeper
    // is compressed on its own, so that expanding a piece never costs more
    // than this many others in turn.
    static constexpr unsigned kMostReferenceDepth = 6;
    // The most pieces one piece references.
    static constexpr std::size_t kMostReferences = 8;

    // The bytes of pieces without a cache (every piece expanded).
    static QByteArray Expand(const CSnapshotChunkList& chunks, std::size_t rawLength);

private:
    void Remember(const QByteArray& bytes, const CSnapshotChunkList& chunks);

    QByteArray m_bytes;
    CSnapshotChunkList m_chunks;
    // Piece hash to its index in m_chunks (equal hashes are rare and kept in
    // a multimap so none is missed).
    std::unordered_multimap<std::uint64_t, std::size_t> m_byHash;
    // Piece to its offset in m_bytes.
    std::unordered_map<const CSnapshotChunk*, std::size_t> m_offsets;
};
