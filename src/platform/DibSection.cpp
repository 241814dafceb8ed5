#include "platform/DibSection.h"

#include "platform/Archive.h"
#include "platform/NoCoverage.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr UINT kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr UINT kMaskBytes = 3 * sizeof(DWORD);

[[noreturn]] void Refuse()
{
    throw CArchiveException(CArchiveException::genericException, "malformed bitmap in archive");
}

bool IsDepth(int bitCount)
{
    switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsSoundDibHeader(const BITMAPINFOHEADER& h, bool masksGiven)
{
    const std::int64_t width = h.biWidth;
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : std::int64_t(h.biHeight);
    if (width < 1 || width > kMaxDibSide || height < 1 || height > kMaxDibSide)
        return false;
    if (width * height > kMaxDibPixels)
        return false;
    const int bpp = h.biBitCount;
    if (!IsDepth(bpp))
        return false;
    if (h.biCompression == BI_BITFIELDS) {
        if (!masksGiven || (bpp != 16 && bpp != 32))
            return false;
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    if (std::int64_t(h.biSizeImage) < Dib::StrideFor(width, bpp) * height)
        return false;
    if (bpp <= 8 && h.biClrUsed > (DWORD(1) << bpp))
        return false;
    return true;
}

DWORD DibColorCount(const BITMAPINFOHEADER& h)
{
    if (h.biBitCount > 8)
        return 0;
    return h.biClrUsed ? h.biClrUsed : DWORD(1) << h.biBitCount;
}

void WriteDibSection(CArchive& ar, const Dib& dib)
{
    const BITMAPINFOHEADER& h = dib.header;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (!IsSoundDibHeader(h, bitfields) || dib.bits.size() < h.biSizeImage)
        Refuse();

    BITMAPINFOHEADER stored = h;
    stored.biSize = bitfields ? kHeaderBytes + kMaskBytes : kHeaderBytes;
    const DWORD colorCount = DibColorCount(h);
    if (h.biBitCount <= 8)
        stored.biClrUsed = colorCount;
    ar.Write(&stored, kHeaderBytes);
    if (bitfields)
        ar.Write(dib.masks.data(), kMaskBytes);
    ar.Write(dib.bits.data(), h.biSizeImage);
    if (colorCount) {
        // Entries the bitmap does not hold are black.
        std::vector<RGBQUAD> table(colorCount);
        std::copy_n(dib.colors.begin(), std::min<size_t>(dib.colors.size(), colorCount), table.begin());
        ar.Write(table.data(), colorCount * UINT(sizeof(RGBQUAD)));
    }
}

void WriteDibSection(CArchive& ar, DibHandle handle)
{
    const Dib* dib = BitmapTable::Find(handle);
    if (!dib)
        Refuse();
    WriteDibSection(ar, *dib);
}

void ReadDibSection(CArchive& ar, Dib& dib)
{
    Dib result;
    ar.ReadExact(&result.header, kHeaderBytes);
    bool masksGiven = false;
    if (result.header.biSize > kHeaderBytes) {
        result.header.biSize = kHeaderBytes;
        ar.ReadExact(result.masks.data(), kMaskBytes);
        masksGiven = true;
    }
    const BITMAPINFOHEADER& h = result.header;
    if (!IsSoundDibHeader(h, masksGiven))
        Refuse();

    ar.CheckCount(h.biSizeImage, 1);
    result.bits.resize(h.biSizeImage);
    ar.ReadExact(result.bits.data(), h.biSizeImage);
    if (h.biBitCount <= 8) {
        ar.CheckCount(h.biClrUsed, sizeof(RGBQUAD));
        result.colors.resize(h.biClrUsed);
        ar.ReadExact(result.colors.data(), h.biClrUsed * UINT(sizeof(RGBQUAD)));
        if (h.biClrUsed == 0)
            result.colors.assign(size_t(1) << h.biBitCount, RGBQUAD{});
    }
    dib = std::move(result);
}

void ReadDibSection(CArchive& ar, DibHandle& handle)
{
    Dib dib;
    ReadDibSection(ar, dib);
    handle = BitmapTable::Add(std::move(dib));
}

DibHandle CopyDibSection(DibHandle handle)
{
    const Dib* dib = BitmapTable::Find(handle);
    if (!dib)
        return kNoDib;
    return BitmapTable::Add(*dib);
}

BitmapPixels GetBitmapPixels(const Dib& dib)
{
    // A plain 32-bit bitmap (every pattern tile a drawing holds) is read as
    // it lies: its colour is the low three bytes of each pixel, whatever the
    // fourth, as its picture shows it.
    const int w = dib.Width();
    const int h = dib.Height();
    if (dib.BitCount() == 32 && dib.header.biCompression == BI_RGB && w > 0 && h > 0 &&
        std::int64_t(w) * h <= (std::int64_t(1) << 28) && std::int64_t(dib.bits.size()) >= dib.Stride() * h) {
        BitmapPixels result;
        result.width = w;
        result.height = h;
        result.pixels.resize(size_t(w) * size_t(h));
        DWORD* out = result.pixels.data();
        for (int row = h - 1; row >= 0; --row) {
            const BYTE* in = dib.ScanLine(row);
            for (int x = 0; x < w; ++x, in += 4)
                *out++ = DWORD(in[0]) | (DWORD(in[1]) << 8) | (DWORD(in[2]) << 16) | 0xFF000000u;
        }
        return result;
    }
    const QImage image = dib.ToImage();
    if (image.isNull())
        return {};
    BitmapPixels result;
    result.width = image.width();
    result.height = image.height();
    result.pixels.resize(size_t(result.width) * size_t(result.height));
    DWORD* out = result.pixels.data();
    for (int row = result.height - 1; row >= 0; --row) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int x = 0; x < result.width; ++x)
            *out++ = DWORD(in[x]) | 0xFF000000u;
    }
    return result;
}

BitmapPixels GetBitmapPixels(DibHandle handle)
{
    const Dib* dib = BitmapTable::Find(handle);
    return dib ? GetBitmapPixels(*dib) : BitmapPixels{};
}

namespace {

DWORD Hash(const BitmapPixels& p)
{
    DWORD hash = 0;
    for (DWORD word : p.pixels)
        hash ^= word;
    return hash;
}

int Compare(const BitmapPixels& a, const BitmapPixels& b)
{
    if (a.IsEmpty())
        return 1;
    if (b.IsEmpty())
        return 2;
    if (a.width != b.width || a.height != b.height)
        return 1;
    const int order = std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(DWORD));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace

namespace {

// Flips, for every pixel of a row of a depth of 8 bits or less, whether
// its colour index was met an odd number of times. Its only branches are
// the row's bounds, so fuzzing's coverage leaves it alone.
SOLVANE_NO_COVERAGE void ToggleIndices(const BYTE* row, int width, int bitCount, std::array<BYTE, 256>& odd)
{
    if (bitCount == 8) {
        for (int x = 0; x < width; ++x)
            odd[row[x]] ^= 1;
    } else if (bitCount == 4) {
        for (int x = 0; x < width; ++x)
            odd[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F] ^= 1;
    } else {
        for (int x = 0; x < width; ++x)
            odd[(row[x >> 3] >> (7 - (x & 7))) & 1] ^= 1;
    }
}

// The exclusive-or of a row's pixels of 3 or 4 bytes as 0x00RRGGBB (blue,
// green, red in memory; a fourth byte left out).
SOLVANE_NO_COVERAGE DWORD XorRow(const BYTE* row, int width, int bytesPerPixel)
{
    DWORD sum = 0;
    for (int x = 0; x < width; ++x, row += bytesPerPixel)
        sum ^= DWORD(row[0]) | (DWORD(row[1]) << 8) | (DWORD(row[2]) << 16);
    return sum;
}

// The exclusive-or of the opaque colours whose index was met an odd number
// of times (an index past the colour table stands for black). Kept out of
// line: inlined into its caller, the fixed 256-entry walk would be traced
// again, compare by compare, under fuzzing's coverage.
SOLVANE_NO_COVERAGE __attribute__((noinline)) DWORD XorOddColours(const std::array<BYTE, 256>& odd,
                                                                  const RGBQUAD* colors, std::size_t count)
{
    DWORD hash = 0;
    for (std::size_t i = 0; i < odd.size(); ++i) {
        if (!odd[i])
            continue;
        const RGBQUAD c = i < count ? colors[i] : RGBQUAD{};
        hash ^= 0xFF000000u | (DWORD(c.rgbRed) << 16) | (DWORD(c.rgbGreen) << 8) | DWORD(c.rgbBlue);
    }
    return hash;
}

} // namespace

DWORD HashBitmapPixels(const Dib& dib)
{
    // The words GetBitmapPixels would give, combined straight from the rows
    // as they lie: the order of the rows does not matter to an exclusive-or,
    // and a colour index met an even number of times cancels out. Every
    // pattern a drawing reads is hashed, and building its pixels first cost
    // more than the rest of the read. Depths whose colours come through
    // masks (16 bits, bit fields) and compressed bitmaps go the long way.
    const int w = dib.Width();
    const int h = dib.Height();
    const int bpp = dib.BitCount();
    const DWORD compression = dib.header.biCompression;
    const bool paletted = bpp == 1 || bpp == 4 || bpp == 8;
    const bool direct = (paletted || bpp == 24 || (bpp == 32 && compression != BI_BITFIELDS)) &&
                        compression != BI_RLE4 && compression != BI_RLE8;
    if (!direct)
        return Hash(GetBitmapPixels(dib));
    const std::int64_t stride = dib.Stride();
    if (w <= 0 || h <= 0 || std::int64_t(dib.bits.size()) < stride * h)
        return 0;
    const BYTE* rows = dib.bits.data();
    if (paletted) {
        std::array<BYTE, 256> odd{};
        for (int y = 0; y < h; ++y)
            ToggleIndices(rows + stride * y, w, bpp, odd);
        return XorOddColours(odd, dib.colors.data(), dib.colors.size());
    }
    DWORD hash = 0;
    for (int y = 0; y < h; ++y)
        hash ^= XorRow(rows + stride * y, w, bpp / 8);
    // Every word carries an opaque alpha: it stays when the pixels are odd
    // in number.
    return (std::int64_t(w) * h) % 2 ? hash ^ 0xFF000000u : hash;
}

DWORD HashBitmapPixels(DibHandle handle)
{
    return Hash(GetBitmapPixels(handle));
}

int CompareBitmapPixels(const Dib& a, const Dib& b)
{
    return Compare(GetBitmapPixels(a), GetBitmapPixels(b));
}

int CompareBitmapPixels(DibHandle a, DibHandle b)
{
    return Compare(GetBitmapPixels(a), GetBitmapPixels(b));
}
