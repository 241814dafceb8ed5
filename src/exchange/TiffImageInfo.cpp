#include "exchange/TiffImageInfo.h"

#include "exchange/CcittTables.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>

namespace {

struct StoredTag {
    WORD tag;
    WORD type;
};

// The tags kept from a directory and the type each is converted to. The
// last seven are read but change nothing in the image.
constexpr StoredTag kStoredTags[] = {
    {256, TIFF_SHORT},       // ImageWidth
    {257, TIFF_SHORT},       // ImageLength
    {258, TIFF_SHORT},       // BitsPerSample
    {259, TIFF_SHORT},       // Compression
    {262, TIFF_SHORT},       // PhotometricInterpretation
    {273, TIFF_LONG},        // StripOffsets
    {277, TIFF_SHORT},       // SamplesPerPixel
    {278, TIFF_SHORT},       // RowsPerStrip
    {279, TIFF_LONG},        // StripByteCounts
    {284, TIFF_SHORT},       // PlanarConfiguration
    {317, TIFF_SHORT},       // Predictor
    {254, TIFF_LONG},        // NewSubfileType
    {282, TIFF_FLOAT_VALUE}, // XResolution
    {283, TIFF_FLOAT_VALUE}, // YResolution
    {290, TIFF_SHORT},       // GrayResponseUnit
    {291, TIFF_SHORT},       // GrayResponseCurve
    {296, TIFF_SHORT},       // ResolutionUnit
    {330, TIFF_LONG},        // SubIFDs
};
static_assert(std::size(kStoredTags) == std::tuple_size_v<std::array<TiffField, 18>>);

int SlotOf(WORD tag)
{
    for (size_t i = 0; i < std::size(kStoredTags); ++i)
        if (kStoredTags[i].tag == tag)
            return int(i);
    return -1;
}

// The most bytes an LZW strip of `bytes` bytes can decode to. After a Clear
// the k-th code gives at most k bytes (each table entry is one byte longer
// than the string before it), and the 4096-entry table lets at most 3839
// codes follow a Clear: 254 of 9 bits, 512 of 10, 1024 of 11 and 2049 of 12.
// That full run gives 3839 x 3840 / 2 bytes from 43258 bits; a shorter run
// gives fewer bytes per bit, so no data expands more than that (about 1363
// bytes per byte).
std::uint64_t MostLzwBytes(std::uint64_t bytes)
{
    constexpr std::uint64_t kFullTableBits = 254 * 9 + 512 * 10 + 1024 * 11 + 2049 * 12;
    constexpr std::uint64_t kFullTableOutput = 3839 * 3840 / 2;
    return bytes * 8 * kFullTableOutput / kFullTableBits;
}

// The fewest bytes of modified Huffman data a row of `width` pixels takes.
// A row's code words cover exactly its width, none covers more pixels per
// bit than the densest word of the tables, and each row starts on a new
// byte.
std::uint64_t FewestModifiedHuffmanRowBytes(std::uint64_t width)
{
    struct Density {
        std::uint64_t run = 0;
        std::uint64_t bits = 1;
    };
    static const Density densest = [] {
        Density best;
        for (auto table : {CcittWhiteTerminatingCodes(), CcittBlackTerminatingCodes(), CcittWhiteMakeupCodes(),
                           CcittBlackMakeupCodes(), CcittSharedMakeupCodes()})
            for (const CcittCode& code : table) {
                const std::uint64_t bits = std::strlen(code.bits);
                if (std::uint64_t(code.run) * best.bits > best.run * bits)
                    best = {std::uint64_t(code.run), bits};
            }
        return best;
    }();
    const std::uint64_t bits = (width * densest.bits + densest.run - 1) / densest.run;
    return std::max<std::uint64_t>(1, (bits + 7) / 8);
}

// The fewest bytes of PackBits data a row of `bytesPerRow` bytes takes: a
// run gives at most 128 bytes for its two, and no run reaches into the next
// row.
std::uint64_t FewestPackBitsRowBytes(std::uint64_t bytesPerRow)
{
    return 2 * ((bytesPerRow + 127) / 128);
}

} // namespace

WORD TiffImageInfo::StoredType(WORD tag)
{
    const int slot = SlotOf(tag);
    return slot < 0 ? 0 : kStoredTags[slot].type;
}

void TiffImageInfo::Store(WORD tag, const TiffField& field)
{
    const int slot = SlotOf(tag);
    if (slot >= 0)
        m_fields[size_t(slot)] = field;
}

const TiffField& TiffImageInfo::Field(WORD tag) const
{
    static const TiffField absent;
    const int slot = SlotOf(tag);
    return slot < 0 ? absent : m_fields[size_t(slot)];
}

bool TiffImageInfo::Check()
{
    const TiffField& width = Field(256);
    const TiffField& height = Field(257);
    const TiffField& offsets = Field(273);
    const TiffField& counts = Field(279);

    // 1. The size and the strips are required. Sizes past 16 bits would be
    //    cut to 65535 and give a garbled picture; they are refused.
    if (!width.IsPresent() || !height.IsPresent() || width.Value() == 0 || !offsets.IsPresent() ||
        height.Value() == 0 || width.WasClamped() || height.WasClamped())
        return false;
    m_width = int(width.Value());
    m_height = int(height.Value());

    // 2. Depths, samples, planar configuration and photometric value.
    m_bitsPerSample = Field(258).IsPresent() ? int(Field(258).Value()) : 1;
    m_samplesPerPixel = Field(277).IsPresent() ? int(Field(277).Value()) : 1;
    m_photometric = Field(262).IsPresent() ? int(Field(262).Value()) : 0;
    m_compression = Field(259).IsPresent() ? Field(259).Value() : TIFF_COMPRESSION_NONE;
    if (m_bitsPerSample != 1 && m_bitsPerSample != 4 && m_bitsPerSample != 6 && m_bitsPerSample != 8)
        return false;
    if (m_samplesPerPixel != 1 && m_samplesPerPixel != 3)
        return false;
    if (Field(284).IsPresent() && m_samplesPerPixel > 1 && Field(284).Value() != 1)
        return false;
    if (m_photometric > 3)
        return false;
    // A bitmap holds 1, 4, 8 or 24 bits a pixel: 6-bit samples and three
    // samples of 1 or 4 bits have none.
    const int bitCount = BitCount();
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;

    // 3. Predictor.
    m_predictor = Field(317).IsPresent() ? int(Field(317).Value()) : 1;
    bool checkStripCounts = true;
    if (m_predictor == 0) {
        if (m_compression != TIFF_COMPRESSION_NONE)
            return false;
        m_predictor = 1;
        checkStripCounts = false;
    } else if (m_predictor == 2) {
        if (m_bitsPerSample != 8)
            return false;
    } else if (m_predictor != 1) {
        return false;
    }

    // 4. Rows per strip.
    if (Field(278).IsPresent()) {
        if (Field(278).Value() == 0)
            return false;
        m_rowsPerStrip = int(Field(278).Value());
    } else {
        m_rowsPerStrip = m_height;
    }

    // 5. The strips the rows fill.
    m_strips = (m_height + m_rowsPerStrip - 1) / m_rowsPerStrip;
    if (checkStripCounts) {
        if (offsets.Count() != DWORD(m_strips))
            return false;
        if (counts.IsPresent() && counts.Count() != DWORD(m_strips))
            return false;
    } else if (offsets.Count() == 0) {
        return false;
    }

    // 6. Compression.
    if (m_compression != TIFF_COMPRESSION_NONE && m_compression != TIFF_COMPRESSION_CCITT_MH &&
        m_compression != TIFF_COMPRESSION_LZW && m_compression != TIFF_COMPRESSION_PACKBITS)
        return false;

    // 7. Compressed strips need their sizes.
    m_largestStrip = 0;
    if (m_compression != TIFF_COMPRESSION_NONE) {
        if (!counts.IsPresent())
            return false;
        for (DWORD n : counts.Values())
            m_largestStrip = std::max(m_largestStrip, n);
    }

    // A row may hold at most 65535 bytes, and an image at most kMaxPixels
    // pixels.
    if (std::uint64_t(m_width) * std::uint64_t(m_height) > kMaxPixels)
        return false;
    const std::int64_t bytesPerRow = (std::int64_t(m_width) * bitCount + 7) / 8;
    if (bytesPerRow > 65535)
        return false;
    m_bytesPerRow = int(bytesPerRow);
    m_currentStrip = -1;
    return true;
}

int TiffImageInfo::StripRows(int strip) const
{
    if (strip < m_strips - 1)
        return m_rowsPerStrip;
    return m_height - (m_strips - 1) * m_rowsPerStrip;
}

bool TiffImageInfo::CheckAgainstFile(std::uint64_t fileSize) const
{
    if (m_compression == TIFF_COMPRESSION_NONE) {
        // The rows follow one another from the first strip.
        return std::uint64_t(StripOffset(0)) + std::uint64_t(m_height) * std::uint64_t(m_bytesPerRow) <= fileSize;
    }
    for (int s = 0; s < m_strips; ++s) {
        const std::uint64_t offset = StripOffset(s);
        const std::uint64_t count = StripByteCount(s);
        if (offset + count > fileSize)
            return false;
        // A strip too short to yield its rows cannot decode; refusing it here
        // keeps a small file from asking for a huge bitmap.
        const std::uint64_t rows = std::uint64_t(StripRows(s));
        switch (m_compression) {
        case TIFF_COMPRESSION_CCITT_MH:
            if (rows * FewestModifiedHuffmanRowBytes(std::uint64_t(m_width)) > count)
                return false;
            break;
        case TIFF_COMPRESSION_PACKBITS:
            if (rows * FewestPackBitsRowBytes(std::uint64_t(m_bytesPerRow)) > count)
                return false;
            break;
        default: // LZW
            if (rows * std::uint64_t(m_bytesPerRow) > MostLzwBytes(count))
                return false;
            break;
        }
    }
    return true;
}
