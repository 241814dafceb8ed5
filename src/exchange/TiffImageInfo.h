#pragma once
// The description of one image file directory while it is decoded: the
// tags the reader keeps, converted to the types it works with, the rules an
// image must pass, and the sizes that follow from them.

#include "exchange/TiffField.h"

#include <array>
#include <cstdint>

enum TiffCompression : DWORD {
    TIFF_COMPRESSION_NONE = 1,
    TIFF_COMPRESSION_CCITT_MH = 2,
    TIFF_COMPRESSION_LZW = 5,
    TIFF_COMPRESSION_PACKBITS = 32773,
};

class TiffImageInfo {
public:
    // The largest image the reader makes a bitmap of: 16384 x 16384 pixels
    // (768 MB at 24 bits a pixel).
    static constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 28;

    // The type a tag is kept in, or 0 for a tag the reader ignores.
    static WORD StoredType(WORD tag);

    // Keeps the field of a tag that StoredType accepts.
    void Store(WORD tag, const TiffField& field);
    // The field of a kept tag; an absent field for any other.
    const TiffField& Field(WORD tag) const;

    // The image check: true when the reader can make a bitmap of this image.
    // On success the derived values below are set.
    bool Check();
    // Checks the strips against a file of `fileSize` bytes: every strip lies
    // inside the file, and each holds enough bytes to yield its rows at the
    // greatest expansion its compression allows. Needs a passed Check. The
    // two checks together bound every buffer the decoding of the image takes.
    bool CheckAgainstFile(std::uint64_t fileSize) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerSample() const { return m_bitsPerSample; }
    int SamplesPerPixel() const { return m_samplesPerPixel; }
    int BitCount() const { return m_bitsPerSample * m_samplesPerPixel; }
    DWORD Compression() const { return m_compression; }
    int Predictor() const { return m_predictor; }
    int RowsPerStrip() const { return m_rowsPerStrip; }
    int BytesPerRow() const { return m_bytesPerRow; }
    DWORD StripOffset(int strip) const { return Field(273).Value(size_t(strip)); }
    DWORD StripByteCount(int strip) const { return Field(279).Value(size_t(strip)); }
    // Rows held by a strip: rows per strip, fewer in the last.
    int StripRows(int strip) const;
    // Bytes of the largest strip: the size of the buffer for raw strip data.
    DWORD LargestStrip() const { return m_largestStrip; }

    // The strip whose rows were decoded last, -1 before the first.
    int m_currentStrip = -1;

private:
    std::array<TiffField, 18> m_fields;

    int m_width = 0;
    int m_height = 0;
    int m_bitsPerSample = 1;
    DWORD m_compression = TIFF_COMPRESSION_NONE;
    int m_photometric = 0;
    int m_samplesPerPixel = 1;
    int m_rowsPerStrip = 0;
    int m_predictor = 1;
    int m_strips = 0;
    int m_bytesPerRow = 0;
    DWORD m_largestStrip = 0;
};
