/*
 * A fixed table ties each file format to its extensions, permitted uses, dialog names and, for
 * some formats, a test of the file's first bytes; every lookup here searches that table. A kind is
 * found from the content first and from the name when the content tells nothing. The pointers
 * handed out refer to the table's own rows, so they stay valid while the program runs and callers
 * must not free them.
 */
#include "formats/FileFormats.h"

#include "formats/classic/ClassicContainer.h"
#include "formats/classic/S55Header.h"
#include "formats/vq60/VQ60File.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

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
    // The checks below index bytes 0 to 7, so a shorter head has to be turned away before any of
    // them runs.
    if (head.size() < 8)
        return false;
    const auto be = [&](std::size_t at, std::size_t n) {
        std::uint32_t v = 0;
        // Each step shifts the earlier bytes up and adds the next one below: bytes 01 02 give
        // 0x01, then 0x0102, whatever the byte order of the machine.
        for (std::size_t i = 0; i < n; ++i)
            v = (v << 8) | head[at + i];
        return v;
    };
    const std::uint32_t signature = be(0, 4);
    return (signature == kClassicSignature || signature == kClassicSignatureOld) && be(4, 2) == kClassicVersion
           && be(6, 2) == kVqdFileType;
}

// In the order of the Open dialog's list.
constexpr FileType kFileTypes[] = {
    {FileFormat::S55, {{"s55", kOpenedByReader | kSavedInPlace}}, kDrawingOpenName, kS55SaveName, StartsS55},
    {FileFormat::VQD, {{"vqd", kOpenedByReader | kSavedUnderNewName}}, kDrawingOpenName, kVQDSaveName, StartsVQD},
    {FileFormat::VQ60, {{"vq60", kOpenedByReader | kSavedInPlace}}, kDrawingOpenName, kVQ60SaveName, StartsVQ60},
    {FileFormat::Stationery, {{"sls", kOpenedByReader | kReadAsArchive | kSavedInPlace}}, kStationeryOpenName,
     kStationerySaveName},
    {FileFormat::OSV, {{"osv", kOpenedByReader}}, kOSVOpenName},
    {FileFormat::DXF, {{"dxf", kOpenedByReader}}, kDXFOpenName, kDXFSaveName},
    {FileFormat::DWG, {{"dwg", kOpenedByReader}}, kDWGOpenName, kDWGSaveName},
    {FileFormat::Bitmap, {{"bmp", kOpenedByReader | kPlacedAsPicture}}, kBitmapOpenName, kBitmapSaveName},
    // A .tiff file is placed as a picture, but only a template opens it.
    {FileFormat::TIFF, {{"tif", kOpenedByReader | kPlacedAsPicture}, {"tiff", kPlacedAsPicture}}},
    {FileFormat::PNG, {{"png", kExportedAsPicture}}},
    {FileFormat::JPEG, {{"jpg", kExportedAsPicture}, {"jpeg", kExportedAsPicture}}},
    // The templates name these in the dialogs.
    {FileFormat::Archive, {{"slf", kReadAsArchive | kSavedUnderNewName}}},
    {FileFormat::SymbolLibrary, {{"ssy", 0}}},
};

// The order of the Save As dialog's list.
constexpr FileFormat kSaveAsOrder[] = {
    FileFormat::S55, FileFormat::VQ60, FileFormat::VQD, FileFormat::Stationery,
    FileFormat::DXF, FileFormat::DWG,  FileFormat::Bitmap,
};

FileKind KindOfFormat(const FileType* type)
{
    return type ? FileKind{type, type->Uses()} : FileKind{};
}

} // namespace

QString FileType::WrittenExtension() const
{
    // The first extension listed is the one written, so TIFF gives ".tif" and JPEG ".jpg";
    // reordering a row's extensions changes the names of saved files.
    return QLatin1Char('.') + QLatin1String(extensions[0].text);
}

QString FileType::Pattern() const
{
    return QLatin1Char('*') + WrittenExtension();
}

QString FileType::OpenName() const
{
    return openNameId ? LoadQString(openNameId) : QString();
}

QString FileType::SaveName() const
{
    return saveNameId ? LoadQString(saveNameId) : QString();
}

std::span<const FileType> FileTypes()
{
    return kFileTypes;
}

std::vector<const FileType*> SaveAsFileTypes()
{
    // Each format in the save order has a row in the table, which keeps null pointers out of the
    // list; a format added to the order needs a row too.
    std::vector<const FileType*> out;
    for (FileFormat format : kSaveAsOrder)
        out.push_back(FileTypeOf(format));
    return out;
}

const FileType* FileTypeOf(FileFormat format)
{
    for (const FileType& type : kFileTypes) {
        if (type.format == format)
            return &type;
    }
    return nullptr;
}

FileKind FileKindOfName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
    // 3, so the name has no extension.
    if (dot < 0 || dot < slash)
        return {};
    const QStringView extension = QStringView(path).mid(dot + 1);
    for (const FileType& type : kFileTypes) {
        for (const FileType::Extension& named : type.extensions) {
            // The uses come from the matching extension, not the whole format: "X.TIFF" matches
            // regardless of case but lacks the kOpenedByReader that "x.tif" has. Extension slots
            // without text are skipped.
            if (named.text && extension.compare(QLatin1String(named.text), Qt::CaseInsensitive) == 0)
                return FileKind{&type, named.uses};
        }
    }
    return {};
}

FileKind FileKindOfContent(std::span<const unsigned char> head)
{
    // The first row whose test accepts the bytes wins, so table order decides if two tests could
    // accept the same start.
    for (const FileType& type : kFileTypes) {
        if (type.StartsFile(head))
            return KindOfFormat(&type);
    }
    return {};
}

FileKind FileKindOfFileContent(const QString& path)
{
    // Only a plain file is looked into: opening a pipe or a device to read
    // would wait for it.
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // A file shorter than kFileStartBytes gives a shorter head, so each start test must check the
    // length itself.
    const QByteArray head = file.read(qint64(kFileStartBytes));
    return FileKindOfContent(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(head.constData()), std::size_t(head.size())));
}

FileKind FileKindOfFile(const QString& path)
{
    // Content outranks the name: a VQD drawing named "plan.dxf" is reported as VQD. A path that
    // cannot be opened still gets a kind from its extension.
    if (const FileKind held = FileKindOfFileContent(path))
        return held;
    return FileKindOfName(path);
}

QString FileFormatExtension(FileFormat format)
{
    const FileType* type = FileTypeOf(format);
    return type ? type->WrittenExtension() : QString();
}
