#include "exchange/TiffReader.h"

#include "exchange/TiffDecoders.h"
#include "exchange/TiffField.h"
#include "exchange/TiffImageInfo.h"
#include "platform/WholeFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace {

// Values and strips are read in pieces of at most this size.
constexpr size_t kReadPiece = 32768;
// At most this many bytes of an entry's values are looked at while the
// palette and the photometric value are gathered.
constexpr std::uint64_t kPalettePassLimit = 2000;

constexpr WORD kTagPhotometric = 262;
constexpr WORD kTagColorMap = 320;
constexpr WORD kTagStripOffsets = 273;
constexpr WORD kTagStripByteCounts = 279;

// Random access to the bytes of the file. A read either delivers all the
// bytes asked for or fails; it never reaches outside the file.
class TiffSource {
public:
    virtual ~TiffSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool Read(std::uint64_t offset, void* dst, size_t count) = 0;

    bool Contains(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= Size() && count <= Size() - offset;
    }
};

class FileSource final : public TiffSource {
public:
    // Opened as every reader opens a file: what is not a regular file (a
    // pipe, a device) is refused at once, never waited on.
    explicit FileSource(const std::string& path) : m_file(QFile::decodeName(path.c_str()))
    {
        m_open = OpenRegularFile(m_file, m_problem);
        if (m_open)
            m_size = std::uint64_t(std::max<qint64>(m_file.size(), 0));
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const { return m_open; }
    const FileProblem& Problem() const { return m_problem; }
    std::uint64_t Size() const override { return m_size; }
    bool Read(std::uint64_t offset, void* dst, size_t count) override
    {
        if (!m_open || !Contains(offset, count))
            return false;
        if (!m_file.seek(qint64(offset)))
            return false;
        auto* p = static_cast<char*>(dst);
        while (count > 0) {
            const size_t piece = std::min(count, kReadPiece);
            if (m_file.read(p, qint64(piece)) != qint64(piece))
                return false;
            p += piece;
            count -= piece;
        }
        return true;
    }

private:
    QFile m_file;
    FileProblem m_problem;
    bool m_open = false;
    std::uint64_t m_size = 0;
};

class MemorySource final : public TiffSource {
public:
    explicit MemorySource(std::span<const BYTE> data) : m_data(data) {}
    std::uint64_t Size() const override { return m_data.size(); }
    bool Read(std::uint64_t offset, void* dst, size_t count) override
    {
        if (!Contains(offset, count))
            return false;
        if (count)
            std::memcpy(dst, m_data.data() + offset, count);
        return true;
    }

private:
    std::span<const BYTE> m_data;
};

struct TiffEntry {
    WORD tag = 0;
    WORD type = 0;
    DWORD count = 0;
    std::array<BYTE, 4> value{}; // the value field as stored
};

class TiffReader {
public:
    TiffReader(TiffSource& source, TiffReadCounts& counts, const TiffSizeLimit& limit)
        : m_source(source), m_counts(counts), m_limit(limit)
    {
    }

    bool Read(Dib& result);

private:
    WORD Get16(const BYTE* p) const
    {
        return m_bigEndian ? WORD((p[0] << 8) | p[1]) : WORD(p[0] | (p[1] << 8));
    }
    DWORD Get32(const BYTE* p) const
    {
        return m_bigEndian ? (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]
                           : DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
    }

    // The colour state an image is made with, as the palette passes up to
    // its directory and the grey ramps of the images before it left it.
    struct Palette {
        std::array<RGBQUAD, 256> colors{};
        bool colorMapSeen = false;
        int photometric = 0;
    };
    // A directory whose image passed the checks, to be decoded when it is
    // the one kept.
    struct Candidate {
        DWORD offset = 0;
        std::uint64_t pixels = 0;
        Palette palette;
        int width = 0;
        int height = 0;
    };

    bool Charge(std::uint64_t bytes);
    bool ReadEntries(DWORD offset, std::vector<TiffEntry>& entries, DWORD& next);
    bool ReadValues(const TiffEntry& entry, std::uint64_t firstValue, std::uint64_t values,
                    std::vector<BYTE>& native);
    bool PalettePass(const std::vector<TiffEntry>& entries);
    void DescriptionPass(const std::vector<TiffEntry>& entries, TiffImageInfo& info);
    bool Describe(const std::vector<TiffEntry>& entries, TiffImageInfo& info);
    void PutGreyRamp(const TiffImageInfo& info);
    bool DecodeCandidate(const Candidate& candidate, Dib& bitmap);
    bool DecodeImage(TiffImageInfo& info, Dib& bitmap);
    bool DecodeStrip(const TiffImageInfo& info, int strip, std::vector<BYTE>& raw, std::vector<BYTE>& decoded);

    TiffSource& m_source;
    TiffReadCounts& m_counts;
    TiffSizeLimit m_limit;
    bool m_bigEndian = false;
    // While the directories are walked, the bytes of entries and values
    // they may still read, and whether a read asked for more.
    bool m_walking = false;
    std::uint64_t m_walkBytesLeft = 0;
    bool m_walkTooLong = false;
    // Working state of one file: the colour table and whether a colour map
    // was seen (both set up once per file), and the photometric value of the
    // directory at hand.
    std::array<RGBQUAD, 256> m_colors{};
    bool m_colorMapSeen = false;
    int m_photometric = 0;
};

bool TiffReader::Read(Dib& result)
{
    BYTE header[8];
    if (!m_source.Read(0, header, sizeof header))
        return false;
    if (header[0] == 'I' && header[1] == 'I')
        m_bigEndian = false;
    else if (header[0] == 'M' && header[1] == 'M')
        m_bigEndian = true;
    else
        return false;

    m_colors.fill(RGBQUAD{});
    m_colorMapSeen = false;

    // The walk: every directory's palette pass and checks, in chain order,
    // without decoding. The image kept is the last one that decodes, so the
    // images are decoded afterwards from the last back, and the first that
    // decodes completely ends the reading.
    //
    // The walk ends at a directory already read (a chain that loops), after
    // kTiffMaxDirectories directories, and at the directory whose entries
    // would read more than twice the file and kTiffWalkReadSlack bytes in
    // all (entries that name the same values again and again); the images
    // before it stay.
    std::vector<Candidate> candidates;
    std::set<DWORD> visited;
    m_walking = true;
    m_walkBytesLeft = 2 * m_source.Size() + kTiffWalkReadSlack;
    m_walkTooLong = false;
    DWORD offset = Get32(header + 4);
    while (offset != 0 && m_counts.directoriesWalked < kTiffMaxDirectories && visited.insert(offset).second) {
        ++m_counts.directoriesWalked;
        std::vector<TiffEntry> entries;
        DWORD next = 0;
        if (!ReadEntries(offset, entries, next) || !PalettePass(entries))
            break;
        TiffImageInfo info;
        const bool usable = Describe(entries, info);
        if (m_walkTooLong)
            break;
        if (usable) {
            // The image's grey ramp stays in the table for the directories
            // that follow, as when each image is made in turn.
            PutGreyRamp(info);
            candidates.push_back({offset, std::uint64_t(info.Width()) * std::uint64_t(info.Height()),
                                  Palette{m_colors, m_colorMapSeen, m_photometric}, info.Width(), info.Height()});
        }
        offset = next;
    }
    m_walking = false;

    // Images that fail part-way are charged too: all the images tried
    // together make no more pixels than the largest image allowed.
    std::uint64_t pixelsLeft = TiffImageInfo::kMaxPixels;
    for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
        if (c->width > m_limit.side || c->height > m_limit.side || c->pixels > m_limit.pixels) {
            ++m_counts.imagesOverLimit;
            continue;
        }
        if (c->pixels > pixelsLeft)
            continue;
        pixelsLeft -= c->pixels;
        // Memory that cannot be had fails this directory only.
        Dib bitmap;
        bool complete = false;
        try {
            complete = DecodeCandidate(*c, bitmap);
        } catch (const std::bad_alloc&) {
            complete = false;
        }
        if (complete) {
            result = std::move(bitmap);
            return true;
        }
    }
    return false;
}

// The description pass and the checks of one directory: true when its image
// can be decoded, with `info` describing it.
bool TiffReader::Describe(const std::vector<TiffEntry>& entries, TiffImageInfo& info)
{
    DescriptionPass(entries, info);
    return info.Check() && info.CheckAgainstFile(m_source.Size());
}

// A grey ramp for images without a colour map; it descends for photometric
// 0 (white is zero). The modified Huffman decoder gives its white runs as
// one bits, where stored data would have zeros, so the ramp runs the other
// way for it: a white run shows white when the photometric value says zero
// is white.
void TiffReader::PutGreyRamp(const TiffImageInfo& info)
{
    if (m_photometric == 2 || m_colorMapSeen)
        return;
    const int levels = 1 << info.BitsPerSample();
    const bool descending = (m_photometric == 0) != (info.Compression() == TIFF_COMPRESSION_CCITT_MH);
    for (int k = 0; k < levels; ++k) {
        int grey = k * 255 / (levels - 1);
        if (descending)
            grey = 255 - grey;
        m_colors[size_t(k)] = RGBQUAD{BYTE(grey), BYTE(grey), BYTE(grey), 0};
    }
}

// Reads a candidate's directory again and decodes its image with the colour
// state it had in the walk.
bool TiffReader::DecodeCandidate(const Candidate& candidate, Dib& bitmap)
{
    std::vector<TiffEntry> entries;
    DWORD next = 0;
    TiffImageInfo info;
    if (!ReadEntries(candidate.offset, entries, next) || !Describe(entries, info))
        return false; // cannot happen: the same bytes passed in the walk
    m_colors = candidate.palette.colors;
    m_colorMapSeen = candidate.palette.colorMapSeen;
    m_photometric = candidate.palette.photometric;
    ++m_counts.imagesDecoded;
    return DecodeImage(info, bitmap);
}

// Takes `bytes` from what the walk may still read; false, marking the walk
// too long, when they are more. Reads outside the walk are not counted.
bool TiffReader::Charge(std::uint64_t bytes)
{
    if (!m_walking)
        return true;
    if (bytes > m_walkBytesLeft) {
        m_walkTooLong = true;
        return false;
    }
    m_walkBytesLeft -= bytes;
    m_counts.bytesRead += bytes;
    return true;
}

// Reads a directory's entries and the offset of the next directory. False
// ends the reading of the file.
bool TiffReader::ReadEntries(DWORD offset, std::vector<TiffEntry>& entries, DWORD& next)
{
    BYTE countBytes[2];
    if (!m_source.Read(offset, countBytes, 2))
        return false;
    const size_t count = Get16(countBytes);
    if (!Charge(2 + 12 * std::uint64_t(count) + 4))
        return false;
    // The entries and the next offset must lie in the file before room is
    // made for them: a damaged count asks for up to 786 KB.
    if (!m_source.Contains(std::uint64_t(offset) + 2, 12 * std::uint64_t(count) + 4))
        return false;
    std::vector<BYTE> raw(count * 12);
    if (!m_source.Read(std::uint64_t(offset) + 2, raw.data(), raw.size()))
        return false;
    entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* p = raw.data() + i * 12;
        TiffEntry& e = entries[i];
        e.tag = Get16(p);
        e.type = Get16(p + 2);
        e.count = Get32(p + 4);
        std::memcpy(e.value.data(), p + 8, 4);
    }
    BYTE nextBytes[4];
    if (!m_source.Read(std::uint64_t(offset) + 2 + raw.size(), nextBytes, 4))
        return false;
    next = Get32(nextBytes);
    return true;
}

// Reads values [firstValue, firstValue + values) of an entry into native
// byte order, element by element; a RATIONAL is two LONGs. The entry's type
// must be known. False when they lie outside the file.
bool TiffReader::ReadValues(const TiffEntry& entry, std::uint64_t firstValue, std::uint64_t values,
                            std::vector<BYTE>& native)
{
    const int size = TiffTypeSize(entry.type);
    const std::uint64_t total = std::uint64_t(entry.count) * std::uint64_t(size);
    if (firstValue + values > entry.count)
        return false;
    const std::uint64_t bytes = values * std::uint64_t(size);
    const std::uint64_t start = firstValue * std::uint64_t(size);
    if (total <= 4) {
        native.assign(entry.value.begin() + std::ptrdiff_t(start), entry.value.begin() + std::ptrdiff_t(start + bytes));
    } else {
        const std::uint64_t offset = std::uint64_t(Get32(entry.value.data())) + start;
        if (!m_source.Contains(offset, bytes) || !Charge(bytes))
            return false;
        native.resize(size_t(bytes));
        if (!m_source.Read(offset, native.data(), native.size()))
            return false;
    }
    if (m_bigEndian) {
        const int unit = size == 8 ? 4 : size; // a RATIONAL is two LONGs
        if (unit > 1)
            for (size_t i = 0; i + size_t(unit) <= native.size(); i += size_t(unit))
                std::reverse(native.begin() + std::ptrdiff_t(i), native.begin() + std::ptrdiff_t(i + size_t(unit)));
    }
    return true;
}

// The palette pass: looks at the first bytes of every entry's values and
// takes the photometric value and the colour map. An entry of an unknown
// type, or values outside the file, end the reading of the file.
bool TiffReader::PalettePass(const std::vector<TiffEntry>& entries)
{
    m_photometric = 0;
    for (const TiffEntry& e : entries) {
        const int size = TiffTypeSize(e.type);
        if (size == 0)
            return false;
        const std::uint64_t total = std::uint64_t(e.count) * std::uint64_t(size);
        if (total > 4 && !m_source.Contains(Get32(e.value.data()), std::min(total, kPalettePassLimit)))
            return false;

        if (e.tag == kTagPhotometric && e.count > 0) {
            std::vector<BYTE> first;
            if (!ReadValues(e, 0, 1, first))
                return false;
            TiffField field;
            if (field.Set(e.type, first, 1, TIFF_SHORT))
                m_photometric = int(field.Value());
            else // ASCII and type 6: the value's bytes as a number
                m_photometric = size == 1 ? first[0] : int(first[0] | (first[1] << 8));
        } else if (e.tag == kTagColorMap) {
            m_colorMapSeen = true;
            // n reds, then n greens, then n blues, 16 bits each; the table
            // takes the high bytes of at most its 256 entries.
            const std::uint64_t n = e.count / 3;
            const std::uint64_t used = std::min<std::uint64_t>(n, 256);
            if (used == 0)
                continue;
            // Only the first `used` values of each colour are read. The blues
            // end the map's values, so the map lies inside the file exactly
            // when they do.
            std::vector<BYTE> raw;
            std::vector<BYTE> part;
            for (std::uint64_t first : {std::uint64_t(0), n, 2 * n}) {
                if (!ReadValues(e, first, used, part))
                    return false;
                raw.insert(raw.end(), part.begin(), part.end());
            }
            TiffField map;
            if (!map.Set(e.type, raw, DWORD(3 * used), TIFF_SHORT))
                continue;
            for (size_t i = 0; i < used; ++i) {
                m_colors[i].rgbRed = BYTE(map.Value(i) >> 8);
                m_colors[i].rgbGreen = BYTE(map.Value(size_t(used) + i) >> 8);
                m_colors[i].rgbBlue = BYTE(map.Value(size_t(2 * used) + i) >> 8);
                m_colors[i].rgbReserved = 0;
            }
        }
    }
    return true;
}

// The description pass: keeps the tags the image needs, converted to the
// types the reader works with. An entry that cannot be read or converted is
// left out.
void TiffReader::DescriptionPass(const std::vector<TiffEntry>& entries, TiffImageInfo& info)
{
    for (const TiffEntry& e : entries) {
        const WORD target = TiffImageInfo::StoredType(e.tag);
        if (target == 0)
            continue;
        // No image has more than 65535 strips; larger arrays cannot match.
        if ((e.tag == kTagStripOffsets || e.tag == kTagStripByteCounts) && e.count > 65535)
            continue;
        std::vector<BYTE> native;
        if (!ReadValues(e, 0, e.count, native))
            continue;
        TiffField field;
        if (field.Set(e.type, native, e.count, target))
            info.Store(e.tag, field);
    }
}

bool TiffReader::DecodeStrip(const TiffImageInfo& info, int strip, std::vector<BYTE>& raw,
                             std::vector<BYTE>& decoded)
{
    const size_t bytes = info.StripByteCount(strip);
    if (!m_source.Read(info.StripOffset(strip), raw.data(), bytes))
        return false;
    const std::span<const BYTE> data(raw.data(), bytes);
    const int rows = info.StripRows(strip);
    const size_t bytesPerRow = size_t(info.BytesPerRow());
    const size_t needed = size_t(rows) * bytesPerRow;
    switch (info.Compression()) {
    case TIFF_COMPRESSION_LZW: {
        const std::ptrdiff_t produced = DecodeLzwStrip(data, decoded);
        return produced >= 0 && size_t(produced) >= needed;
    }
    case TIFF_COMPRESSION_PACKBITS: {
        size_t pos = 0;
        for (int r = 0; r < rows; ++r)
            if (!DecodePackBitsRow(data, pos, std::span(decoded).subspan(size_t(r) * bytesPerRow, bytesPerRow)))
                return false;
        return true;
    }
    case TIFF_COMPRESSION_CCITT_MH:
        return DecodeModifiedHuffmanRows(data, decoded, rows, info.BytesPerRow(), info.Width());
    default:
        return false;
    }
}

bool TiffReader::DecodeImage(TiffImageInfo& info, Dib& bitmap)
{
    const int width = info.Width();
    const int height = info.Height();
    const int bitCount = info.BitCount();
    const size_t bytesPerRow = size_t(info.BytesPerRow());

    // The colour table is as the walk left it for this image, grey ramp
    // included.
    bitmap = Dib::Create(width, height, bitCount);
    bitmap.header.biSizeImage = 0;
    bitmap.header.biClrUsed = 0;
    if (bitCount <= 8)
        bitmap.colors.assign(m_colors.begin(), m_colors.begin() + (std::ptrdiff_t(1) << bitCount));
    const bool swapToBgr = m_photometric == 2 && !m_colorMapSeen && info.SamplesPerPixel() == 3;

    auto store = [&](int y, const BYTE* row) {
        BYTE* dst = bitmap.ScanLine(y);
        if (swapToBgr) {
            for (int x = 0; x < width; ++x) {
                dst[3 * x] = row[3 * x + 2];
                dst[3 * x + 1] = row[3 * x + 1];
                dst[3 * x + 2] = row[3 * x];
            }
        } else {
            std::memcpy(dst, row, bytesPerRow);
        }
    };

    if (info.Compression() == TIFF_COMPRESSION_NONE) {
        // The rows follow one another from the first strip, as stored.
        const int rowsPerRead = int(std::max<size_t>(1, kReadPiece / bytesPerRow));
        std::vector<BYTE> buffer(size_t(rowsPerRead) * bytesPerRow);
        const std::uint64_t start = info.StripOffset(0);
        for (int y = 0; y < height; y += rowsPerRead) {
            const int rows = std::min(rowsPerRead, height - y);
            if (!m_source.Read(start + std::uint64_t(y) * bytesPerRow, buffer.data(), size_t(rows) * bytesPerRow))
                return false;
            for (int r = 0; r < rows; ++r)
                store(y + r, buffer.data() + size_t(r) * bytesPerRow);
        }
        return true;
    }

    const int rowsPerStrip = info.RowsPerStrip();
    std::vector<BYTE> raw((size_t(info.LargestStrip()) + 1) & ~size_t(1));
    std::vector<BYTE> decoded(size_t(std::min(rowsPerStrip, height)) * bytesPerRow);
    std::vector<BYTE> predicted(info.Predictor() == 2 ? bytesPerRow : 0);
    info.m_currentStrip = -1;
    for (int y = 0; y < height; ++y) {
        const int strip = y / rowsPerStrip;
        if (strip != info.m_currentStrip) {
            if (!DecodeStrip(info, strip, raw, decoded))
                return false;
            info.m_currentStrip = strip;
        }
        const BYTE* row = decoded.data() + size_t(y - strip * rowsPerStrip) * bytesPerRow;
        if (info.Predictor() == 2) {
            std::memcpy(predicted.data(), row, bytesPerRow);
            UndoHorizontalPredictor(predicted, info.SamplesPerPixel());
            row = predicted.data();
        }
        store(y, row);
    }
    return true;
}

bool ReadFrom(TiffSource& source, Dib& bitmap, int& width, int& height, TiffReadCounts* counts,
              const TiffSizeLimit& limit = {})
{
    Dib result;
    bool ok = false;
    TiffReadCounts unused;
    try {
        TiffReader reader(source, counts ? *counts : unused, limit);
        ok = reader.Read(result);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        bitmap = Dib();
        return false;
    }
    bitmap = std::move(result);
    width = bitmap.Width();
    height = bitmap.Height();
    return true;
}

} // namespace

bool ReadTIFFBitmap(const std::string& path, Dib& bitmap, int& width, int& height, FileProblem* problem)
{
    FileSource source(path);
    if (!source.IsOpen()) {
        if (problem)
            *problem = source.Problem();
        bitmap = Dib();
        return false;
    }
    return ReadFrom(source, bitmap, width, height, nullptr);
}

bool ReadTIFFBitmap(std::span<const BYTE> file, Dib& bitmap, int& width, int& height, TiffReadCounts* counts)
{
    if (counts)
        *counts = TiffReadCounts();
    MemorySource source(file);
    return ReadFrom(source, bitmap, width, height, counts);
}

bool ReadTIFFBitmap(const std::string& path, Dib& bitmap, int& width, int& height, const TiffSizeLimit& limit,
                    TiffReadCounts* counts, FileProblem* problem)
{
    if (counts)
        *counts = TiffReadCounts();
    FileSource source(path);
    if (!source.IsOpen()) {
        if (problem)
            *problem = source.Problem();
        bitmap = Dib();
        return false;
    }
    return ReadFrom(source, bitmap, width, height, counts, limit);
}

bool ReadTIFFBitmap(std::span<const BYTE> file, Dib& bitmap, int& width, int& height, const TiffSizeLimit& limit,
                    TiffReadCounts* counts)
{
    if (counts)
        *counts = TiffReadCounts();
    MemorySource source(file);
    return ReadFrom(source, bitmap, width, height, counts, limit);
}
