// A new piece of a snapshot is kept as what it adds to the bytes it
// replaced, without the zeros, and such pieces come back byte for byte
// whatever the edit; masked bytes that do not fit their piece are refused.
// The cuts of a snapshot, found ahead on several threads while its pieces
// follow one another, are those found byte by byte.

#include "platform/Exceptions.h"
#include "undo/MaskedDifference.h"
#include "undo/SnapshotChunks.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bytes without pattern, quickly (splitmix64), for snapshots of many
// megabytes.
QByteArray Noise(std::size_t size, std::uint64_t seed)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < size; i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::memcpy(bytes.data() + i, &z, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

// Records as a drawing's are: a kind, a few small numbers of four bytes and
// a few constant bytes, repeated with small changes.
QByteArray Records(std::size_t records, std::uint64_t seed)
{
    const QByteArray noise = Noise(records, seed);
    QByteArray bytes;
    bytes.reserve(qsizetype(records * 40));
    for (std::size_t i = 0; i < records; ++i) {
        const unsigned char r = static_cast<unsigned char>(noise[qsizetype(i)]);
        bytes.append(char(0x18 + (r & 3)));
        bytes.append("\x80\x01\x10", 3);
        for (int k = 0; k < 4 + (r & 3) * 2; ++k) {
            const std::uint32_t value = std::uint32_t(i * 7 + std::size_t(k) * 300 + (r >> 4));
            bytes.append(reinterpret_cast<const char*>(&value), 4);
        }
    }
    return bytes;
}

// Every record's numbers moved by step, as a move of every object moves
// its coordinates (with a carry into the higher bytes now and then).
QByteArray Moved(const QByteArray& records, std::uint32_t step)
{
    QByteArray bytes = records;
    for (qsizetype i = 0; i + 4 <= bytes.size();) {
        const unsigned char kind = static_cast<unsigned char>(bytes[i]);
        const int numbers = 4 + (kind - 0x18) * 2;
        i += 4;
        for (int k = 0; k < numbers && i + 4 <= bytes.size(); ++k, i += 4) {
            std::uint32_t value;
            std::memcpy(&value, bytes.constData() + i, 4);
            value += step;
            std::memcpy(bytes.data() + i, &value, 4);
        }
    }
    return bytes;
}

std::vector<std::size_t> CutsByteByByte(const QByteArray& bytes)
{
    std::vector<std::size_t> cuts;
    const std::size_t size = std::size_t(bytes.size());
    for (std::size_t start = 0; start < size;) {
        start = CSnapshotChunkCache::CutAfter(bytes.constData(), start, size);
        cuts.push_back(start);
    }
    return cuts;
}

std::vector<std::size_t> PieceLengths(const std::vector<std::size_t>& cuts)
{
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    for (const std::size_t cut : cuts) {
        lengths.push_back(cut - start);
        start = cut;
    }
    return lengths;
}

// 64 bytes after which a cut may fall: the rolling value there depends on
// them alone, so bytes repeating them hold such a place after each.
QByteArray BytesBeforeAPlace()
{
    const QByteArray noise = Noise(1 << 20, 77);
    const std::size_t cut = CSnapshotChunkCache::CutAfter(noise.constData(), 0, std::size_t(noise.size()));
    // A place was found, not the longest piece taken.
    EXPECT_LT(cut, CSnapshotChunkCache::kMaxChunk);
    return noise.mid(qsizetype(cut) - 64, 64);
}

// ---- cuts -------------------------------------------------------------------------------------

TEST(SnapshotCutPlaces, CutsFoundAheadAreThoseFoundByteByByte)
{
    // A place every 101 bytes, at every distance from a slice's start.
    const QByteArray place = BytesBeforeAPlace() + Noise(37, 31);
    QByteArray everyPlace;
    for (int i = 0; i < 40000; ++i)
        everyPlace += place;
    // Zeros (no place) with a place near where the longest piece ends: just
    // before, at its last byte, just past it.
    QByteArray nearTheLongest(4 << 20, '\0');
    {
        const QByteArray before = BytesBeforeAPlace();
        const std::size_t offsets[] = {65000, 65535, 65536, 64100, 62500, 63900};
        std::size_t start = 0;
        for (int k = 0; start + 70000 < std::size_t(nearTheLongest.size()); ++k) {
            const std::size_t offset = offsets[k % 6];
            std::memcpy(nearTheLongest.data() + start + offset - 63, before.constData(), 64);
            start = offset == 65536 ? start + 65536 : start + offset + 1;
        }
    }
    QByteArray runs;
    for (int i = 0; runs.size() < (6 << 20); ++i) {
        runs += Noise(std::size_t(30000 + 7919 * (i % 11)), std::uint64_t(i));
        runs += QByteArray(qsizetype(100000 + 50000 * (i % 3)), char(i * 37));
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        // Every piece but the last kMinChunk + 1 to + 101 long (many places),
        // or kMaxChunk long (none), or either.
        enum { kAny, kShortest, kLongest } pieces = kAny;
    };
    const Case cases[] = {
        {"random, over several stretches looked ahead", Noise(40 << 20, 1)},
        {"random, a little over a stretch", Noise((1 << 20) + 3 * CSnapshotChunkCache::kMaxChunk + 17, 2)},
        {"random, under a stretch", Noise(900000, 3)},
        {"zeros: no place at all", QByteArray(6 << 20, '\0'), Case::kLongest},
        {"a place every 101 bytes", everyPlace, Case::kShortest},
        {"runs of equal bytes between random ones", runs},
        {"places near the end of the longest pieces", nearTheLongest},
        {"records", Records(300000, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::size_t> expected = CutsByteByByte(c.bytes);
        const std::vector<std::size_t> cuts = CSnapshotChunkCache::Cuts(c.bytes.constData(), std::size_t(c.bytes.size()));
        ASSERT_EQ(cuts.size(), expected.size());
        EXPECT_TRUE(cuts == expected);
        // Short stretches looked ahead in short slices: seams everywhere,
        // pieces across them.
        const std::size_t shorter = std::min<qsizetype>(c.bytes.size(), 3 << 20);
        const std::vector<std::size_t> expectedShorter =
            shorter == std::size_t(c.bytes.size()) ? expected : CutsByteByByte(c.bytes.left(qsizetype(shorter)));
        for (const auto& [ahead, slice] : std::vector<std::pair<std::size_t, std::size_t>>{
                 {4096, 777}, {62000, 5000}, {70001, 4096}, {300000, 65536}, {1 << 20, 1000}}) {
            SCOPED_TRACE("ahead " + std::to_string(ahead) + ", slices of " + std::to_string(slice));
            EXPECT_TRUE(CSnapshotChunkCache::CutsLookingAhead(c.bytes.constData(), shorter, ahead, slice) == expectedShorter);
        }
        const std::vector<std::size_t> lengths = PieceLengths(cuts);
        for (std::size_t i = 0; i + 1 < lengths.size() && c.pieces != Case::kAny; ++i) {
            if (c.pieces == Case::kShortest) {
                ASSERT_GT(lengths[i], CSnapshotChunkCache::kMinChunk) << "piece " << i;
                ASSERT_LE(lengths[i], CSnapshotChunkCache::kMinChunk + 101) << "piece " << i;
            } else {
                ASSERT_EQ(lengths[i], CSnapshotChunkCache::kMaxChunk) << "piece " << i;
            }
        }
    }
}

// A store follows the cached pieces where the bytes hold them and cuts the
// rest: the pieces are those cut byte by byte however new and cached ones
// alternate.
TEST(SnapshotCutPlaces, StoredPiecesAreCutByteByByte)
{
    const QByteArray base = Noise(12 << 20, 5);
    struct Case {
        const char* what;
        QByteArray cached;
        std::function<QByteArray(QByteArray)> edit;
    };
    const Case cases[] = {
        {"nothing cached", QByteArray(), [](QByteArray b) { return b; }},
        {"every piece changed", base,
         [](QByteArray b) {
             for (qsizetype i = 5; i < b.size(); i += 13)
                 b[i] = char(b[i] + 1);
             return b;
         }},
        {"a change every few pieces", base,
         [](QByteArray b) {
             for (qsizetype i = 1000; i < b.size(); i += 150000)
                 b[i] = char(b[i] ^ 0x40);
             return b;
         }},
        {"long changed stretches between cached ones", base,
         [](QByteArray b) {
             for (qsizetype i = 0; i < b.size(); i += 2 << 20)
                 for (qsizetype k = i; k < std::min(b.size(), i + (1 << 20)); k += 97)
                     b[k] = char(b[k] + 3);
             return b;
         }},
        {"bytes put in near the start", base, [](QByteArray b) { return b.insert(5000, Noise(1000, 6)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray edited = c.edit(base);
        CSnapshotChunkCache cache;
        cache.Store(c.cached);
        const CSnapshotChunkList chunks = cache.Store(edited);
        std::vector<std::size_t> lengths;
        for (const auto& chunk : chunks)
            lengths.push_back(chunk->rawBytes);
        EXPECT_TRUE(lengths == PieceLengths(CutsByteByByte(edited)));
        EXPECT_EQ(CSnapshotChunkCache::Expand(chunks, std::size_t(edited.size())), edited);
    }
}

// ---- masked bytes -----------------------------------------------------------------------------

struct MaskCase {
    const char* what;
    QByteArray base;
    QByteArray data;
    // How many of the base's bytes are under the data's (zero past them).
    std::size_t over;
};

std::vector<MaskCase> MaskCases()
{
    const QByteArray records = Records(400, 8);
    const QByteArray noise = Noise(5000, 9);
    auto changed = [](QByteArray b, qsizetype from, qsizetype step, int by) {
        for (qsizetype i = from; i < b.size(); i += step)
            b[i] = char(b[i] + by);
        return b;
    };
    const QByteArray shortRecords = records.left(1003);
    QByteArray inserted = records;
    inserted.insert(100, "a new record");
    inserted.chop(12);
    const QByteArray grown = Moved(records, 3) + Noise(777, 10) + QByteArray(20, '\0');
    return {
        {"nothing changed", records, records, std::size_t(records.size())},
        {"one byte changed", records, changed(records, 4321, records.size(), 5), std::size_t(records.size())},
        {"a few bytes changed", noise, changed(noise, 17, 701, -9), std::size_t(noise.size())},
        {"every record moved", records, Moved(records, 1), std::size_t(records.size())},
        {"every record moved with carries", records, Moved(records, 0xFFFF), std::size_t(records.size())},
        {"every byte changed", noise, changed(noise, 0, 1, 1), std::size_t(noise.size())},
        {"bytes put in: nothing in its place", records, inserted, std::size_t(records.size())},
        {"not a whole eight bytes", shortRecords, Moved(shortRecords, 2), 1003},
        {"one byte", QByteArray(1, 'a'), QByteArray(1, 'c'), 1},
        {"seven bytes", QByteArray("abcdefg"), QByteArray("abcxefz"), 7},
        {"past the base's end", records, grown, std::size_t(records.size())},
        {"the base ends inside eight bytes", records, grown, std::size_t(records.size()) - 3},
        {"no base", QByteArray(), noise, 0},
    };
}

std::size_t BytesThatDiffer(const MaskCase& c)
{
    std::size_t differ = 0;
    for (qsizetype i = 0; i < c.data.size(); ++i) {
        const char under = std::size_t(i) < c.over ? c.base[i] : '\0';
        differ += c.data[i] != under;
    }
    return differ;
}

QByteArray BaseUnder(const MaskCase& c)
{
    QByteArray out(c.data.size(), '\0');
    std::memcpy(out.data(), c.base.constData(), c.over);
    return out;
}

// The masked bytes hold a mask byte for every eight bytes and the bytes
// that differ, nothing else, and added to the base give the data back;
// asked for fewer differing bytes than there are, there are none.
TEST(MaskedDifference, AddedToTheBaseTheyGiveTheBytes)
{
    for (const MaskCase& c : MaskCases()) {
        SCOPED_TRACE(c.what);
        const std::size_t size = std::size_t(c.data.size());
        const std::size_t differ = BytesThatDiffer(c);
        std::vector<char> masked(MostMaskedBytes(size));
        const std::size_t length = MaskDifference(c.data.constData(), c.base.constData(), c.over, size, size, masked.data());
        ASSERT_EQ(length, (size + 7) / 8 + differ);
        // Exactly as long as it holds, so that reading past it shows.
        masked.resize(length);
        QByteArray out = BaseUnder(c);
        ASSERT_TRUE(AddMasked(masked.data(), length, out.data(), size));
        EXPECT_EQ(out, c.data);

        std::vector<char> room(MostMaskedBytes(size));
        EXPECT_EQ(MaskDifference(c.data.constData(), c.base.constData(), c.over, size, differ, room.data()), length);
        if (differ > 0) {
            EXPECT_EQ(MaskDifference(c.data.constData(), c.base.constData(), c.over, size, differ - 1, room.data()), 0u);
        }
    }
}

// Masked bytes that do not fit the piece they are added to are refused,
// without reading past them.
TEST(MaskedDifference, MaskedBytesThatDoNotFitAreRefused)
{
    const QByteArray base = Records(200, 11).left(1003);
    const QByteArray data = Moved(base, 0x10101);
    const std::size_t size = std::size_t(data.size());
    auto mask = [&](std::size_t bytes) {
        std::vector<char> masked(MostMaskedBytes(bytes));
        masked.resize(MaskDifference(data.constData(), base.constData(), bytes, bytes, bytes, masked.data()));
        return masked;
    };
    const std::vector<char> good = mask(size);
    ASSERT_GT(good.size(), (size + 7) / 8 + 100);
    struct Case {
        const char* what;
        std::function<std::vector<char>()> masked;
    };
    const Case cases[] = {
        {"nothing", [] { return std::vector<char>(); }},
        {"the last byte missing", [&] { return std::vector<char>(good.begin(), good.end() - 1); }},
        {"cut to half", [&] { return std::vector<char>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)); }},
        {"a byte too many", [&] { auto m = good; m.push_back('\x01'); return m; }},
        {"a bit past the last byte",
         [&] {
             // 1003 bytes: the last mask byte covers three.
             auto m = good;
             std::size_t at = 0;
             for (std::size_t group = 0; group + 1 < (size + 7) / 8; ++group)
                 at += 1 + std::size_t(__builtin_popcount(static_cast<unsigned char>(m[at])));
             m[at] = char(m[at] | 0x80);
             m.push_back('\x01');
             return m;
         }},
        {"those of a shorter piece", [&] { return mask(size - 8); }},
        {"every byte said to differ",
         [&] {
             std::vector<char> m;
             for (std::size_t i = 0; i < size; i += 8)
                 m.push_back('\xFF');
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<char> masked = c.masked();
        QByteArray out = base;
        EXPECT_FALSE(AddMasked(masked.data(), masked.size(), out.data(), size));
    }
    QByteArray out = base;
    ASSERT_TRUE(AddMasked(good.data(), good.size(), out.data(), size));
    EXPECT_EQ(out, data);
}

// ---- pieces kept masked -----------------------------------------------------------------------

bool Masked(const CSnapshotChunk& chunk)
{
    return !chunk.packed.isEmpty() && chunk.packed[0] == kMaskedPieceForm;
}

// Whatever the edit, the pieces stored against the bytes before it come
// back as the bytes: alone, through a cache holding the bytes before, and
// piece by piece. An edit of every record keeps most new pieces masked, in
// a fraction of the memory of the pieces on their own.
TEST(SnapshotPieceForms, PiecesStoredAgainstTheBytesBeforeComeBack)
{
    const QByteArray base = Records(60000, 12);
    struct Case {
        const char* what;
        QByteArray edited;
        bool mostlyMasked;
    };
    QByteArray fewChanged = base;
    for (qsizetype i = 300; i < fewChanged.size(); i += 20011)
        fewChanged[i] = char(fewChanged[i] + 1);
    QByteArray inserted = Moved(base, 1);
    inserted.insert(7000, Noise(33, 13));
    const Case cases[] = {
        {"every record moved", Moved(base, 1), true},
        {"every record moved with carries", Moved(base, 0xFFFF), true},
        {"a few bytes changed", fewChanged, false},
        {"moved, and bytes put in near the start", inserted, false},
        {"moved and grown at the end", Moved(base, 2) + Records(3000, 14), true},
        {"moved and cut short", Moved(base, 3).left(base.size() - 12345), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSnapshotChunkCache cache;
        std::size_t firstAdded = 0;
        const CSnapshotChunkList first = cache.Store(base, &firstAdded);
        std::size_t added = 0;
        const CSnapshotChunkList chunks = cache.Store(c.edited, &added);
        const std::size_t length = std::size_t(c.edited.size());
        EXPECT_EQ(CSnapshotChunkCache::Expand(chunks, length), c.edited);
        std::set<const CSnapshotChunk*> old;
        for (const auto& chunk : first)
            old.insert(chunk.get());
        std::size_t fresh = 0;
        std::size_t masked = 0;
        std::size_t at = 0;
        CSnapshotChunkCache before;
        ASSERT_EQ(before.Load(first, std::size_t(base.size())), base);
        for (const auto& chunk : chunks) {
            if (!old.count(chunk.get())) {
                ++fresh;
                masked += Masked(*chunk);
            }
            ASSERT_EQ(before.PieceBytes(*chunk), c.edited.mid(qsizetype(at), qsizetype(chunk->rawBytes)));
            ASSERT_EQ(CSnapshotChunkCache().PieceBytes(*chunk), c.edited.mid(qsizetype(at), qsizetype(chunk->rawBytes)));
            at += chunk->rawBytes;
        }
        EXPECT_EQ(before.Load(chunks, length), c.edited);
        EXPECT_GT(fresh, 0u);
        if (c.mostlyMasked) {
            EXPECT_GT(masked, fresh * 9 / 10);
            EXPECT_LT(added, firstAdded / 4);
        }
    }
}

// A masked piece whose offset or length is not its own is refused.
TEST(SnapshotPieceForms, AMaskedPieceWithAWrongOffsetOrLengthIsRefused)
{
    const QByteArray base = Records(60000, 15);
    const QByteArray moved = Moved(base, 1);
    CSnapshotChunkCache cache;
    const CSnapshotChunkList first = cache.Store(base);
    const CSnapshotChunkList level = cache.Store(moved);
    std::size_t target = level.size();
    for (std::size_t i = level.size() / 2; i < level.size() && target == level.size(); ++i)
        if (Masked(*level[i]))
            target = i;
    ASSERT_LT(target, level.size());
    // Offset bytes 1-4, length bytes 5-8; each bit of each.
    for (int byte = 1; byte <= 8; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " bit " + std::to_string(bit));
            auto damaged = std::make_shared<CSnapshotChunk>(*level[target]);
            damaged->packed[byte] = char(damaged->packed[byte] ^ (1 << bit));
            CSnapshotChunkList broken = level;
            broken[target] = damaged;
            EXPECT_THROW(CSnapshotChunkCache::Expand(broken, std::size_t(moved.size())), CMemoryException);
            CSnapshotChunkCache holding;
            holding.Load(first, std::size_t(base.size()));
            EXPECT_THROW(holding.PieceBytes(*damaged), CMemoryException);
        }
    }
    EXPECT_EQ(CSnapshotChunkCache::Expand(level, std::size_t(moved.size())), moved);
}

}  // namespace
