// The format table the application asks of every path it opens, saves or
// imports: the extension after the last '.' of the file's name, in any
// case, names the format; what the table says a file of that name is for
// is what the open, save and import paths do with it.

#include "app/DrawingWriters.h"
#include "formats/FileFormats.h"

#include <gtest/gtest.h>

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
    };
    for (const NameCase& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        const FileFormatRow* row = FileFormatRowOfPath(path);
        EXPECT_EQ(FileFormatOfPath(path), c.format) << c.path;
        EXPECT_EQ(row ? row->uses : 0, c.uses) << c.path;
        EXPECT_EQ(row != nullptr, c.format != FileFormat::Unknown) << c.path;
    }
}

TEST(FileFormatsTest, EveryFormatIsWrittenWithAnExtensionThatNamesIt)
{
    for (FileFormat format :
         {FileFormat::Archive, FileFormat::Stationery, FileFormat::SymbolLibrary, FileFormat::S55, FileFormat::VQD,
          FileFormat::VQ60, FileFormat::OSV, FileFormat::DXF, FileFormat::DWG, FileFormat::Bitmap, FileFormat::TIFF}) {
        const QString extension = FileFormatExtension(format);
        ASSERT_TRUE(extension.startsWith(QLatin1Char('.'))) << int(format);
        EXPECT_EQ(FileFormatOfPath(QStringLiteral("/d/a") + extension), format) << extension.toStdString();
    }
    EXPECT_TRUE(FileFormatExtension(FileFormat::Unknown).isEmpty());
    EXPECT_EQ(FileFormatExtension(FileFormat::S55), QStringLiteral(".s55"));
    EXPECT_EQ(FileFormatExtension(FileFormat::VQ60), QStringLiteral(".vq60"));
}

TEST(FileFormatsTest, EverySaveTypeWritesItsOwnFormat)
{
    for (int kind = 0; kind < kSaveKindCount; ++kind) {
        const FileFormat format = SaveKindFormat(SaveKind(kind));
        EXPECT_NE(format, FileFormat::Unknown) << kind;
        EXPECT_EQ(SaveKindOf(format), SaveKind(kind)) << kind;
    }
    // A format no type writes is saved as a .s55 drawing.
    EXPECT_EQ(SaveKindOf(FileFormat::OSV), SaveKind::S55);
    EXPECT_EQ(SaveKindOf(FileFormat::Unknown), SaveKind::S55);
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
        EXPECT_EQ(FileFormatOfContent(head), c.format) << c.head.toHex().toStdString();
    }
}

}  // namespace
