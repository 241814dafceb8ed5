/*
 * Keeps a bitmap's pixels in a QImage held by the shared GDI object, and translates between its
 * rows and the word-aligned rows callers pass. The creating calls build a complete new object and
 * only then replace m_hObject, so a refused size or an unreadable picture leaves the former bitmap
 * in place. The calls that read or write pixels look the object up first and answer zero or an
 * empty value without one.
 */
#include "platform/Bitmap.h"

#include "platform/GdiData.h"
#include "platform/ResourcePicture.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstring>

namespace {

// Bitmaps larger than this are refused rather than allocated.
constexpr qint64 kMaxPixels = qint64(1) << 28;

bool sizeAcceptable(int width, int height)
{
    // The product is taken in 64 bits, so it cannot overflow before the comparison. At the limit
    // of 2^28 pixels a colour bitmap takes 2^30 bytes, which still fits the int and DWORD byte
    // counts used below.
    return width > 0 && height > 0 && qint64(width) * height <= kMaxPixels;
}

int wordAlignedStride(int width, bool mono)
{
    // Rounds the row's bits up to whole 16-bit words. A monochrome row 17 pixels wide gives (17 +
    // 15) / 16 = 2 words, so 4 bytes; a colour row is always width * 4.
    const qint64 bits = mono ? width : qint64(width) * 32;
    return int(((bits + 15) / 16) * 2);
}

} // namespace

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (!sizeAcceptable(width, height) || planes != 1)
        return false;
    auto data = std::make_shared<BitmapData>();
    if (bitsPerPixel == 1) {
        data->image = QImage(width, height, QImage::Format_Mono);
        data->image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // QImage leaves new pixels uninitialised; index 0 is black in the table just set.
        data->image.fill(0);
    } else {
        data->image = QImage(width, height, QImage::Format_RGB32);
        data->image.fill(0xFF000000u);
    }
    if (data->image.isNull())
        return false;
    // Must come before SetBitmapBits, which writes to the bitmap m_hObject holds.
    m_hObject = std::move(data);
    if (bits)
        SetBitmapBits(DWORD(wordAlignedStride(width, bitsPerPixel == 1)) * DWORD(height), bits);
    return true;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height)
{
    return CreateBitmap(width, height, 1, 32, nullptr);
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    // The id goes in as plain decimal: 42 reads ":/bitmaps/42.png".
    const QImage image = ReadResourcePng(QStringLiteral(":/bitmaps/%1.png").arg(id));
    if (image.isNull())
        return false;
    return CreateFromImage(image);
}

BOOL CBitmap::CreateFromImage(const QImage& image)
{
    if (image.isNull() || !sizeAcceptable(image.width(), image.height()))
        return false;
    auto data = std::make_shared<BitmapData>();
    // One-bit images in this format stay monochrome; every other format, MonoLSB included, becomes
    // 32-bit colour.
    if (image.format() == QImage::Format_Mono) {
        data->image = image.copy();
    } else {
        data->image = image.convertToFormat(QImage::Format_RGB32);
    }
    m_hObject = std::move(data);
    return true;
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    auto* data = DataOf<BitmapData>(m_hObject, GdiObjectData::Kind::Bitmap);
    if (!data || !bits)
        return 0;
    QImage& image = data->image;
    const bool mono = data->IsMono();
    const int stride = wordAlignedStride(image.width(), mono);
    // The bytes that hold pixels, without padding: 3 for a monochrome width of 17, where the
    // stride is 4.
    const int rowBytes = mono ? (image.width() + 7) / 8 : image.width() * 4;
    const auto* src = static_cast<const uchar*>(bits);
    DWORD copied = 0;
    // Copies row by row because QImage pads its rows to 32 bits, not 16. A row is taken only if
    // its whole stride fits in count: with a stride of 4 and a count of 10, two rows are copied
    // and 8 is returned.
    for (int y = 0; y < image.height() && copied + DWORD(stride) <= count; ++y) {
        uchar* dst = image.scanLine(y);
        std::memcpy(dst, src + copied, size_t(rowBytes));
        if (!mono) {
            auto* px = reinterpret_cast<QRgb*>(dst);
            // The caller's fourth byte may hold anything; RGB32 expects 0xFF there.
            for (int x = 0; x < image.width(); ++x)
                px[x] |= 0xFF000000u;
        }
        copied += DWORD(stride);
    }
    return copied;
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const
{
    auto* data = DataOf<BitmapData>(m_hObject, GdiObjectData::Kind::Bitmap);
    if (!data || !bits)
        return 0;
    const QImage& image = data->image;
    const bool mono = data->IsMono();
    const int stride = wordAlignedStride(image.width(), mono);
    const int rowBytes = mono ? (image.width() + 7) / 8 : image.width() * 4;
    auto* dst = static_cast<uchar*>(bits);
    DWORD copied = 0;
    for (int y = 0; y < image.height() && copied + DWORD(stride) <= count; ++y) {
        // Clears the row first, so the padding after the pixel bytes is zero rather than what the
        // caller's buffer held.
        std::memset(dst + copied, 0, size_t(stride));
        std::memcpy(dst + copied, image.constScanLine(y), size_t(rowBytes));
        copied += DWORD(stride);
    }
    return copied;
}

int CBitmap::GetBitmap(BITMAP* out) const
{
    auto* data = DataOf<BitmapData>(m_hObject, GdiObjectData::Kind::Bitmap);
    if (!data || !out)
        return 0;
    const bool mono = data->IsMono();
    out->bmType = 0;
    out->bmWidth = data->image.width();
    out->bmHeight = data->image.height();
    out->bmWidthBytes = wordAlignedStride(data->image.width(), mono);
    out->bmPlanes = 1;
    out->bmBitsPixel = mono ? 1 : 32;
    return int(sizeof(BITMAP));
}

SIZE CBitmap::GetSize() const
{
    auto* data = DataOf<BitmapData>(m_hObject, GdiObjectData::Kind::Bitmap);
    if (!data)
        return {};
    return SIZE{data->image.width(), data->image.height()};
}

QImage CBitmap::ToImage() const
{
    auto* data = DataOf<BitmapData>(m_hObject, GdiObjectData::Kind::Bitmap);
    // A deep copy, so later drawing into the bitmap does not show in the image handed out.
    return data ? data->image.copy() : QImage();
}
