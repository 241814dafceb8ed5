#include "exchange/PictureLibrary.h"

#include <QFile>

#include <FreeImage.h>

#include <memory>

namespace {

struct Unload {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unload>;

}  // namespace

PictureLoad LoadPictureWithLibrary(const QString& path, int maxSide, long long maxPixels, QImage& out)
{
    const QByteArray name = QFile::encodeName(path);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(name.constData());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return PictureLoad::Unknown;
    const Bitmap loaded(FreeImage_Load(format, name.constData(), 0));
    if (!loaded)
        return PictureLoad::Unreadable;
    const unsigned width = FreeImage_GetWidth(loaded.get());
    const unsigned height = FreeImage_GetHeight(loaded.get());
    if (width == 0 || height == 0)
        return PictureLoad::Unreadable;
    if (width > unsigned(maxSide) || height > unsigned(maxSide) || (long long)width * height > maxPixels)
        return PictureLoad::TooLarge;
    const Bitmap pixels(FreeImage_ConvertTo32Bits(loaded.get()));
    if (!pixels)
        return PictureLoad::Unreadable;
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        return PictureLoad::TooLarge;
    // The library keeps its rows bottom first.
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(pixels.get(), int(height - 1 - y));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (unsigned x = 0; x < width; ++x) {
            const BYTE* p = from + 4 * x;
            to[x] = qRgba(p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], p[FI_RGBA_ALPHA]);
        }
    }
    out = std::move(image);
    return PictureLoad::Loaded;
}
