#include "app/DrawingReaders.h"

#include "exchange/TiffReader.h"
#include "platform/DibSection.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

bool LoadBitmapFile(const QString& path, Dib& bitmap)
{
    QImageReader reader(path, "bmp");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxDibSide || size.height() > kMaxDibSide
        || std::int64_t(size.width()) * size.height() > kMaxDibPixels)
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    bitmap = Dib::FromImage(image);
    return !bitmap.IsEmpty();
}

DrawingReaders DefaultDrawingReaders()
{
    DrawingReaders readers;
    readers.loadBitmap = LoadBitmapFile;
    readers.readTIFF = [](const QString& path, Dib& bitmap, int& width, int& height) {
        return ReadTIFFBitmap(std::string(QFile::encodeName(path).constData()), bitmap, width, height);
    };
    return readers;
}
