/*
 * Builds top-down 32-bit bitmaps by copying rows into a buffer the returned Dib holds, so the
 * source may go afterwards. A bitmap is first converted to ARGB, then its rows go through the same
 * copy in reverse.
 */
#include "library/ArgbDibSection.h"

#include "platform/DibSection.h"
#include "platform/GdiPlus.h"

#include <cstring>

Dib CreateArgbDibSection(int width, int height, const void* rows, int stride)
{
    Dib dib;
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide ||
        std::int64_t(width) * height > kMaxDibPixels)
        return dib;
    dib.header.biWidth = width;
    dib.header.biHeight = -height;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 32;
    dib.header.biCompression = BI_RGB;
    dib.header.biSizeImage = DWORD(width) * DWORD(height) * 4;
    dib.bits.assign(dib.header.biSizeImage, 0);
    if (rows) {
        const auto* source = static_cast<const BYTE*>(rows);
        // Only width x 4 bytes of each row are taken, so padding between source rows is left
        // behind.
        for (int y = 0; y < height; ++y)
            std::memcpy(dib.bits.data() + std::size_t(y) * std::size_t(width) * 4,
                        source + std::ptrdiff_t(y) * stride, std::size_t(width) * 4);
    }
    return dib;
}

Dib BitmapToArgbDibSection(const Gdiplus::Bitmap& bitmap)
{
    const QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    // This must come before the row lookup below, which would ask an empty image for row -1.
    if (image.isNull())
        return Dib();
    // The last row first: a negative stride walks the rows upwards.
    const int stride = int(image.bytesPerLine());
    // A three-row image lands as source rows 2, 1, 0.
    return CreateArgbDibSection(image.width(), image.height(), image.constScanLine(image.height() - 1), -stride);
}
