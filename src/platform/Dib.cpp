/*
 * Creates, mirrors and converts bitmaps held as raw Windows rows. Pixel access goes through
 * ScanLine, which turns a row counted from the top into its stored place, so the other methods
 * need not care whether the rows run bottom-up or top-down. ScanLine checks no bounds; Mirrored
 * and ToImage therefore compare the size of the bits with stride times height before touching a
 * row. ToImage decodes into ARGB pixels, and FromImage goes the other way into a new 32-bit
 * bitmap.
 */
#include "platform/Dib.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

Dib Dib::Create(int width, int height, int bitCount)
{
    Dib dib;
    dib.header.biWidth = width;
    dib.header.biHeight = height;
    dib.header.biBitCount = WORD(bitCount);
    dib.header.biCompression = BI_RGB;
    // A negative height marks a top-down bitmap and counts by its absolute value, negated in 64
    // bits because the lowest int has no positive int counterpart.
    const std::int64_t size = StrideFor(width, bitCount) * (height < 0 ? -std::int64_t(height) : height);
    dib.header.biSizeImage = DWORD(size);
    dib.bits.assign(size_t(size), 0);
    if (bitCount <= 8) {
        dib.colors.assign(size_t(1) << bitCount, RGBQUAD{});
        dib.header.biClrUsed = DWORD(dib.colors.size());
    }
    return dib;
}

std::int64_t Dib::StrideFor(std::int64_t width, int bitCount)
{
    // Ten pixels of 24 bits are 240 bits: (240 + 31) / 32 = 8 DWORDs, or 32 bytes, the last two
    // being padding.
    return ((width * bitCount + 31) / 32) * 4;
}

BYTE* Dib::ScanLine(int y)
{
    // as_const picks the const overload, without which this would call itself for ever. Casting
    // the const away is allowed because this object is not const here.
    return const_cast<BYTE*>(std::as_const(*this).ScanLine(y));
}

const BYTE* Dib::ScanLine(int y) const
{
    const std::int64_t stride = Stride();
    // In a bottom-up bitmap of height 10, y = 0 is stored row 9. y must lie between 0 and Height()
    // - 1.
    const int row = IsTopDown() ? y : Height() - 1 - y;
    return bits.data() + stride * row;
}

Dib Dib::Mirrored(bool vertical) const
{
    Dib result = *this;
    const int w = Width();
    const int h = Height();
    const int bpp = BitCount();
    const std::int64_t stride = Stride();
    if (w <= 0 || h <= 0 || std::int64_t(bits.size()) < stride * h)
        return result;
    if (vertical) {
        // Rows are read from this object and written to the copy, so none is overwritten before it
        // is read.
        for (int y = 0; y < h; ++y)
            std::copy_n(ScanLine(h - 1 - y), stride, result.ScanLine(y));
        return result;
    }
    for (int y = 0; y < h; ++y) {
        const BYTE* src = ScanLine(y);
        BYTE* dst = result.ScanLine(y);
        switch (bpp) {
        case 1:
        case 4:
            // Packed pixels: each one moved by its index; the padding after
            // the last pixel keeps what it held.
            for (int x = 0; x < w; ++x) {
                // With 4 bits and w = 3, x = 0 takes pixel 2: byte 1, shift 4, the high half. It
                // goes to byte 0, also shift 4.
                const int from = w - 1 - x;
                const int perByte = 8 / bpp;
                const int fromShift = 8 - bpp * (from % perByte + 1);
                const int toShift = 8 - bpp * (x % perByte + 1);
                const BYTE mask = BYTE((1 << bpp) - 1);
                const BYTE value = BYTE((src[from / perByte] >> fromShift) & mask);
                BYTE& out = dst[x / perByte];
                // Only the target pixel's bits are cleared and set, since its neighbours share the
                // byte.
                out = BYTE((out & ~(mask << toShift)) | (value << toShift));
            }
            break;
        case 8:
        case 16:
        case 24:
        case 32: {
            const int size = bpp / 8;
            // Each pixel moves as a unit, which keeps the order of its own bytes.
            for (int x = 0; x < w; ++x)
                std::copy_n(src + std::int64_t(w - 1 - x) * size, size, dst + std::int64_t(x) * size);
            break;
        }
        default:
            return *this;
        }
    }
    return result;
}

namespace {

int maskShift(DWORD mask)
{
    // The mask test also ends the loop for a zero mask, which gives 0; 0x03E0 gives 5.
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int maskBits(DWORD mask)
{
    mask >>= maskShift(mask);
    // Counts the unbroken run of ones from the lowest set bit and stops at the first gap; a zero
    // mask has width 0.
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

BYTE scaleToByte(DWORD value, int bitCount)
{
    // A channel without mask bits reads as 0, which also keeps the division below from dividing by
    // zero.
    if (bitCount <= 0)
        return 0;
    if (bitCount >= 8)
        return BYTE(value >> (bitCount - 8));
    const DWORD max = (1u << bitCount) - 1;
    // Rounds to nearest, so the full range maps onto 0 to 255: for 5 bits, 31 gives 255 and 16
    // gives (4080 + 15) / 31 = 132.
    return BYTE((value * 255 + max / 2) / max);
}

} // namespace

QImage Dib::ToImage() const
{
    return ToImage(RECT{0, 0, Width(), Height()}, 1, 1, false);
}

QImage Dib::ToImage(const RECT& part, int stepX, int stepY, bool withAlpha) const
{
    const int w = Width();
    const int h = Height();
    const int bpp = BitCount();
    // Run-length data has no rows of fixed stride, so ScanLine could not find them.
    if (w <= 0 || h <= 0 || header.biCompression == BI_RLE4 || header.biCompression == BI_RLE8)
        return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    if (std::int64_t(bits.size()) < Stride() * h)
        return {};
    if (part.left < 0 || part.top < 0 || part.right > w || part.bottom > h || part.left >= part.right ||
        part.top >= part.bottom || stepX < 1 || stepY < 1)
        return {};
    const bool alpha = withAlpha && bpp == 32 && header.biCompression == BI_RGB;

    std::array<DWORD, 3> m = masks;
    // Without bit fields the layout is fixed: 5 bits per channel at 16 bits, one byte per channel
    // at 32.
    if (header.biCompression != BI_BITFIELDS) {
        if (bpp == 16)
            m = {0x7C00, 0x03E0, 0x001F};
        else
            m = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    int shifts[3];
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        shifts[i] = maskShift(m[i]);
        widths[i] = maskBits(m[i]);
    }

    // Rounds up, so a partial last step still yields a pixel: 10 columns at step 4 give 3, read at
    // offsets 0, 4 and 8. The sum is 64-bit, so a large step cannot overflow it.
    const int outW = int((std::int64_t(part.right) - part.left + stepX - 1) / stepX);
    const int outH = int((std::int64_t(part.bottom) - part.top + stepY - 1) / stepY);
    QImage image(outW, outH, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (int oy = 0; oy < outH; ++oy) {
        const BYTE* src = ScanLine(part.top + oy * stepY);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(oy));
        for (int ox = 0; ox < outW; ++ox) {
            const int x = part.left + ox * stepX;
            if (bpp <= 8) {
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 is the
                // low half of byte 1; at 1 bit, x = 10 is bit 5 of byte 1.
                unsigned index;
                if (bpp == 8)
                    index = src[x];
                else if (bpp == 4)
                    index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                else
                    index = (src[x >> 3] >> (7 - (x & 7))) & 1;
                // An index past the colour table shows as black instead of reading beyond it.
                const RGBQUAD c = index < colors.size() ? colors[index] : RGBQUAD{};
                dst[ox] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
            } else if (bpp == 24) {
                const BYTE* p = src + 3 * std::int64_t(x);
                dst[ox] = qRgb(p[2], p[1], p[0]);
            } else if (alpha) {
                // The fourth byte of a plain 32-bit bitmap is its alpha.
                const BYTE* p = src + 4 * std::int64_t(x);
                dst[ox] = qRgba(p[2], p[1], p[0], p[3]);
            } else {
                // The value is put together byte by byte, low byte first, so the result does not
                // depend on the machine's byte order.
                DWORD v;
                if (bpp == 16)
                    v = DWORD(src[2 * x]) | (DWORD(src[2 * x + 1]) << 8);
                else
                    v = DWORD(src[4 * x]) | (DWORD(src[4 * x + 1]) << 8) | (DWORD(src[4 * x + 2]) << 16) |
                        (DWORD(src[4 * x + 3]) << 24);
                BYTE rgb[3];
                for (int i = 0; i < 3; ++i)
                    rgb[i] = scaleToByte((v & m[i]) >> shifts[i], widths[i]);
                dst[ox] = qRgb(rgb[0], rgb[1], rgb[2]);
            }
        }
    }
    return image;
}

Dib Dib::FromImage(const QImage& source)
{
    // A 32-bit image (0xAARRGGBB, opaque ones 0xFFRRGGBB) is the bitmap's
    // blue, green, red, alpha in memory on a little-endian machine: rows are
    // copied whole, which keeps a picture of tens of millions of pixels from
    // costing seconds.
    const bool direct = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32;
    const QImage image = direct ? source : source.convertToFormat(QImage::Format_ARGB32);
    Dib dib = Create(image.width(), image.height(), 32);
    // At 32 bits a row is already whole DWORDs, so this equals the stride and no padding is left
    // over.
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        BYTE* dst = dib.ScanLine(y);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(dst, src, rowBytes);
            continue;
        }
        // Big-endian machines write each channel to its place one at a time.
        for (int x = 0; x < image.width(); ++x) {
            dst[4 * x] = BYTE(qBlue(src[x]));
            dst[4 * x + 1] = BYTE(qGreen(src[x]));
            dst[4 * x + 2] = BYTE(qRed(src[x]));
            dst[4 * x + 3] = BYTE(qAlpha(src[x]));
        }
    }
    return dib;
}
