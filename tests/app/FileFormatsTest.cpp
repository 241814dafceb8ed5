// The file formats the application asks of every path it opens, saves,
// imports or exports: the extension after the last '.' of the file's name,
// in any case, names the format; what the format says a file of that name
// is for is what the open, save and import paths do with it.

#include "formats/FileFormats.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct NameCase {
    const char* path;
    FileFormat format;
    std::uint8_t uses;
};

TEST(FileFormatsTest, TheNameOfTheFileSaysItsFormatAndWhatItIsFor)
{
    const NameCase cases[] = {
        {"/d/a.s55", FileFormat::S55, kOpenedByReader | kSavedInPlace},
        {"/d/a.S55", FileFormat::S55, kOpenedByReader | kSavedInPlace},
        {"/d/a.vq60", FileFormat::VQ60, kOpenedByReader | kSavedInPlace},
        {"/d/a.VqD", FileFormat::VQD, kOpenedByReader | kSavedUnderNewName},
        {"/d/a.sls", FileFormat::Stationery, kOpenedByReader | kReadAsArchive | kSavedInPlace},
        {"/d/a.slf", FileFormat::Archive, kReadAsArchive | kSavedUnderNewName},
        {"/d/a.ssy", FileFormat::SymbolLibrary, 0},
        {"/d/a.osv", FileFormat::OSV, kOpenedByReader},
        {"/d/a.dxf", FileFormat::DXF, kOpenedByReader},
        {"/d/a.DWG", FileFormat::DWG, kOpenedByReader},
        {"/d/a.bmp", FileFormat::Bitmap, kOpenedByReader | kPlacedAsPicture},
        {"/d/a.tif", FileFormat::TIFF, kOpenedByReader | kPlacedAsPicture},
        // Placed as a picture, but opened only by a template.
        {"/d/a.TIFF", FileFormat::TIFF, kPlacedAsPicture},
        // Only the last extension of the file's own name counts.
        {"/d/a.vqd.bak", FileFormat::Unknown, 0},
        {"/d.s55/plain", FileFormat::Unknown, 0},
        {"/d/plain", FileFormat::Unknown, 0},
        {"/d/a.", FileFormat::Unknown, 0},
        {"/d/.bmp", FileFormat::Bitmap, kOpenedByReader | kPlacedAsPicture},
        {"a.s5", FileFormat::Unknown, 0},
        {"a.s555", FileFormat::Unknown, 0},
        // Export File's pictures.
        {"/d/a.png", FileFormat::PNG, kExportedAsPicture},
        {"/d/a.JPG", FileFormat::JPEG, kExportedAsPicture},
        {"/d/a.jpeg", FileFormat::JPEG, kExportedAsPicture},
        {"/d/a.png.gif", FileFormat::Unknown, 0},
    };
    for (const NameCase& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        const FileKind named = FileKindOfName(path);
        EXPECT_EQ(named.Format(), c.format) << c.path;
        EXPECT_EQ(named.uses, c.uses) << c.path;
        EXPECT_EQ(bool(named), c.format != FileFormat::Unknown) << c.path;
    }
}

TEST(FileFormatsTest, EveryFormatIsWrittenWithAnExtensionThatNamesIt)
{
    for (FileFormat format :
         {FileFormat::Archive, FileFormat::Stationery, FileFormat::SymbolLibrary, FileFormat::S55, FileFormat::VQD,
          FileFormat::VQ60, FileFormat::OSV, FileFormat::DXF, FileFormat::DWG, FileFormat::Bitmap, FileFormat::TIFF,
         FileFormat::PNG, FileFormat::JPEG}) {
        const QString extension = FileFormatExtension(format);
        ASSERT_TRUE(extension.startsWith(QLatin1Char('.'))) << int(format);
        EXPECT_EQ(FileKindOfName(QStringLiteral("/d/a") + extension).Format(), format) << extension.toStdString();
    }
    EXPECT_TRUE(FileFormatExtension(FileFormat::Unknown).isEmpty());
    EXPECT_EQ(FileFormatExtension(FileFormat::S55), QStringLiteral(".s55"));
    EXPECT_EQ(FileFormatExtension(FileFormat::VQ60), QStringLiteral(".vq60"));
}

// Each format's names in the dialogs come from the string tables and show
// the pattern of its files; Save As offers its types in a fixed order, each
// a format of its own, and the Open list gathers the program's own drawings
// under one name.
TEST(FileFormatsTest, EachFormatNamesItselfInTheDialogs)
{
    std::vector<FileFormat> offered;
    for (const FileType* type : SaveAsFileTypes()) {
        ASSERT_NE(type, nullptr);
        offered.push_back(type->format);
        EXPECT_NE(type->saveNameId, 0u) << int(type->format);
        EXPECT_EQ(type->SaveName(), LoadQString(type->saveNameId));
        EXPECT_TRUE(type->SaveName().endsWith(QStringLiteral("(") + type->Pattern() + QStringLiteral(")")))
            << type->SaveName().toStdString();
        EXPECT_EQ(FileKindOfName(QStringLiteral("/d/a") + type->WrittenExtension()).Format(), type->format);
    }
    EXPECT_EQ(offered, (std::vector<FileFormat>{FileFormat::S55, FileFormat::VQ60, FileFormat::VQD,
                                                FileFormat::Stationery, FileFormat::DXF, FileFormat::DWG,
                                                FileFormat::Bitmap}));
    std::vector<FileFormat> drawings;
    for (const FileType& type : FileTypes()) {
        if (!type.openNameId)
            continue;
        EXPECT_TRUE(type.OpenName().contains(type.Pattern())) << type.OpenName().toStdString();
        if (type.openNameId == FileTypeOf(FileFormat::S55)->openNameId)
            drawings.push_back(type.format);
        // Only a format File Open reads with a reader of its own is listed.
        EXPECT_TRUE(type.Uses() & kOpenedByReader) << int(type.format);
    }
    EXPECT_EQ(drawings, (std::vector<FileFormat>{FileFormat::S55, FileFormat::VQD, FileFormat::VQ60}));
    EXPECT_EQ(FileTypeOf(FileFormat::Unknown), nullptr);
    EXPECT_TRUE(FileTypeOf(FileFormat::PNG)->SaveName().isEmpty());
}

} // namespace

namespace {

// The program's own drawings are known by their first bytes, as their
// formats begin them (big-endian): the classic container's signature
// ("VQDC", or the older "VPAD"), version "20" and file type (55 .s55, 6
// .vqd); the .vq60 magic "VQ60", version "20" and type 7. Anything else,
// a near miss or a file too short to tell, is no drawing of the program's.
TEST(FileFormatsTest, TheProgramsOwnDrawingsAreKnownByTheirFirstBytes)
{
    struct Case {
        QByteArray head;
        FileFormat format;
    };
    const Case cases[] = {
        {QByteArray("VQDC20\x00\x37", 8), FileFormat::S55},
        {QByteArray("VPAD20\x00\x37", 8) + QByteArray(20, 'x'), FileFormat::S55},
        {QByteArray("VQDC20\x00\x06", 8), FileFormat::VQD},
        {QByteArray("VPAD20\x00\x06", 8), FileFormat::VQD},
        {QByteArray("VQ6020\x00\x07", 8), FileFormat::VQ60},
        {QByteArray("VQDC21\x00\x37", 8), FileFormat::Unknown},
        {QByteArray("VQDC20\x00\x07", 8), FileFormat::Unknown},
        {QByteArray("VQDC20\x37\x00", 8), FileFormat::Unknown},
        {QByteArray("VQ6020\x00\x06", 8), FileFormat::Unknown},
        {QByteArray("vq6020\x00\x07", 8), FileFormat::Unknown},
        {QByteArray("VQ6020\x00", 7), FileFormat::Unknown},
        {QByteArray("AC1027"), FileFormat::Unknown},
        {QByteArray("BM"), FileFormat::Unknown},
        {QByteArray(), FileFormat::Unknown},
    };
    for (const Case& c : cases) {
        const std::span<const unsigned char> head(reinterpret_cast<const unsigned char*>(c.head.constData()),
                                                  std::size_t(c.head.size()));
        EXPECT_EQ(FileKindOfContent(head).Format(), c.format) << c.head.toHex().toStdString();
    }
}

}  // namespace
