#include "formats/FileFormats.h"

#include "formats/classic/ClassicContainer.h"
#include "formats/classic/S55Header.h"
#include "formats/vq60/VQ60File.h"

#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace {

bool StartsS55(std::span<const unsigned char> head)
{
    return IsNativeFileHeader(head.data(), head.size());
}

bool StartsVQ60(std::span<const unsigned char> head)
{
    return IsVQ60FileStart(head);
}

// The classic container's signature (either of its two), version and the
// file type of a .vqd drawing, big-endian.
bool StartsVQD(std::span<const unsigned char> head)
{
    if (head.size() < 8)
        return false;
    const auto be = [&](std::size_t at, std::size_t n) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | head[at + i];
        return v;
    };
    const std::uint32_t signature = be(0, 4);
    return (signature == kClassicSignature || signature == kClassicSignatureOld) && be(4, 2) == kClassicVersion
           && be(6, 2) == kVqdFileType;
}

// In the order they are compared; the first extension of a format is the
// one its files are written with.
constexpr FileFormatRow kFileFormats[] = {
    {"dwg", FileFormat::DWG, kOpenedByReader},
    {"dxf", FileFormat::DXF, kOpenedByReader},
    {"osv", FileFormat::OSV, kOpenedByReader},
    {"sls", FileFormat::Stationery, kOpenedByReader | kReadAsArchive | kSavedInPlace},
    {"bmp", FileFormat::Bitmap, kOpenedByReader | kPlacedAsPicture},
    {"tif", FileFormat::TIFF, kOpenedByReader | kPlacedAsPicture},
    // A .tiff file is placed as a picture, but only a template opens it.
    {"tiff", FileFormat::TIFF, kPlacedAsPicture},
    {"vqd", FileFormat::VQD, kOpenedByReader | kSavedUnderNewName, StartsVQD},
    {"s55", FileFormat::S55, kOpenedByReader | kSavedInPlace, StartsS55},
    {"vq60", FileFormat::VQ60, kOpenedByReader | kSavedInPlace, StartsVQ60},
    {"slf", FileFormat::Archive, kReadAsArchive | kSavedUnderNewName},
    {"ssy", FileFormat::SymbolLibrary, 0},
};

} // namespace

const FileFormatRow* FileFormatRowOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return nullptr;
    const QStringView extension = QStringView(path).mid(dot + 1);
    for (const FileFormatRow& row : kFileFormats) {
        if (extension.compare(QLatin1String(row.extension), Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

FileFormat FileFormatOfPath(const QString& path)
{
    const FileFormatRow* row = FileFormatRowOfPath(path);
    return row ? row->format : FileFormat::Unknown;
}

QString FileFormatExtension(FileFormat format)
{
    for (const FileFormatRow& row : kFileFormats) {
        if (row.format == format)
            return QLatin1Char('.') + QLatin1String(row.extension);
    }
    return QString();
}

FileFormat FileFormatOfContent(std::span<const unsigned char> head)
{
    for (const FileFormatRow& row : kFileFormats) {
        if (row.startsFile && row.startsFile(head))
            return row.format;
    }
    return FileFormat::Unknown;
}

FileFormat FileFormatOfFile(const QString& path)
{
    // Only a plain file is looked into: opening a pipe or a device to read
    // would wait for it.
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return FileFormat::Unknown;
    const QByteArray head = file.read(qint64(kFileStartBytes));
    return FileFormatOfContent(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(head.constData()), std::size_t(head.size())));
}

const FileFormatRow* FileFormatRowOf(FileFormat format)
{
    for (const FileFormatRow& row : kFileFormats) {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}
