#pragma once
// A device-independent bitmap kept exactly as Windows stores it: the
// BITMAPINFOHEADER, the three colour masks of BI_BITFIELDS, the colour table
// and the rows, bottom-up unless the height is negative. Files and the
// clipboard carry these bytes verbatim, so nothing here normalises them.

#include "platform/Win32.h"

#include <array>
#include <cstdint>
#include <vector>

class QImage;

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
    friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(RGBQUAD) == 4);

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

class Dib {
public:
    BITMAPINFOHEADER header;
    std::array<DWORD, 3> masks{};     // meaningful for BI_BITFIELDS only
    std::vector<RGBQUAD> colors;      // the colour table (bit depths up to 8)
    std::vector<BYTE> bits;           // the rows as stored

    // An uncompressed bitmap of the given depth (1, 4, 8, 16, 24 or 32 bits),
    // bottom-up, zero-filled, with a colour table of 2^bpp entries for
    // depths up to 8 (all black until set).
    static Dib Create(int width, int height, int bitCount);

    int Width() const { return header.biWidth; }
    int Height() const { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }
    int BitCount() const { return header.biBitCount; }
    bool IsTopDown() const { return header.biHeight < 0; }
    bool IsEmpty() const { return header.biWidth <= 0 || header.biHeight == 0; }

    // Bytes in one row: the bits rounded up to a whole DWORD.
    static std::int64_t StrideFor(std::int64_t width, int bitCount);
    std::int64_t Stride() const { return StrideFor(header.biWidth, header.biBitCount); }

    // The bytes of row y counted from the top of the picture.
    BYTE* ScanLine(int y);
    const BYTE* ScanLine(int y) const;

    // The same bitmap with its picture mirrored top to bottom (vertical) or
    // left to right, at its own depth: header, masks, colours and the bytes
    // beyond the rows stay. A bitmap whose rows are not all there, or
    // whose depth is not one of the six, is returned unchanged.
    Dib Mirrored(bool vertical) const;

    // The picture as 32-bit ARGB; an unsupported or damaged bitmap gives a
    // null image.
    QImage ToImage() const;
    // The pixels of a part of the picture (in pixels from its top-left
    // corner, inside the picture), every stepX-th pixel of every stepY-th
    // row, so that a picture shown small costs what is shown. withAlpha
    // takes the fourth byte of a plain 32-bit bitmap as its alpha; all else
    // is opaque. A null image for a part outside the picture.
    QImage ToImage(const RECT& part, int stepX, int stepY, bool withAlpha) const;
    // A 32-bit BI_RGB bitmap of the image's pixels (alpha kept in the fourth byte).
    static Dib FromImage(const QImage& image);
};
