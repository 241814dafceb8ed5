#include "platform/ResourcePicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QString>

namespace {

QImage ReadPng(QIODevice* device)
{
    // Told the format and not to guess it, the reader goes to the built-in
    // PNG reader without asking the plugins first.
    QImageReader reader(device, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

}  // namespace

QImage ReadResourcePng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadPng(&file);
}

QImage ReadPngBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return ReadPng(&buffer);
}
