#include "app/DrawingReaders.h"

#include "app/SolvaneApp.h"
#include "document/SolvaneDoc.h"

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
    // The document's own open processing, with the application's defaults
    // when there is an application.
    readers.openArchive = [](CSolvaneDoc& document, const QString& path) {
        if (CSolvaneApp* app = GetSolvaneApp())
            return app->OpenArchiveDrawing(document, path);
        return document.OnOpenDocument(path, nullptr, false);
    };
    readers.loadBitmap = LoadBitmapFile;
    readers.hasActiveLayer = [](CSolvaneDoc& document) { return document.GetActiveLayer() != nullptr; };
    // Pictures are placed as bitmap objects, which come with that kind of
    // object: placeBitmap stays empty until then.
    readers.readTIFF = [](const QString& path, Dib& bitmap, int& width, int& height) {
        return ReadTIFFBitmap(std::string(QFile::encodeName(path).constData()), bitmap, width, height);
    };
    return readers;
}
