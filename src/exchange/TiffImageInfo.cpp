#include "exchange/TiffImageInfo.h"

#include <algorithm>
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

// At most this many bytes of image a byte of compressed data can give. An
// LZW code of at least 9 bits yields no more bytes than codes read since the
// last Clear, and at most 3839 codes follow a Clear before the table is full;
// so no byte of LZW data yields more than about 1707 bytes. Two bytes of
// PackBits give at most 128.
std::uint64_t MaxExpansion(DWORD compression)
{
    return compression == TIFF_COMPRESSION_LZW ? 2048 : compression == TIFF_COMPRESSION_PACKBITS ? 64 : 1;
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

    // A row may hold at most 65535 bytes.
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
        // A strip too short to hold its rows cannot decode; refusing it here
        // keeps a small file from asking for a huge bitmap.
        const std::uint64_t rows = std::uint64_t(StripRows(s));
        if (m_compression == TIFF_COMPRESSION_CCITT_MH) {
            if (rows > count) // every row starts on a new byte
                return false;
        } else if (rows * std::uint64_t(m_bytesPerRow) > count * MaxExpansion(m_compression)) {
            return false;
        }
    }
    return true;
}
