#include "formats/FileFormats.h"

#include <iterator>

namespace {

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
    {"vqd", FileFormat::VQD, kOpenedByReader | kSavedUnderNewName},
    {"s55", FileFormat::S55, kOpenedByReader | kSavedInPlace},
    {"vq60", FileFormat::VQ60, kOpenedByReader | kSavedInPlace},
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
