// The small helpers of the library's disk form: folder and identifier
// tests, the search comparison, the name file's first line, the JPEG frame
// header, the text conversions and the 32-bit bitmaps.

#include "LibraryTestSupport.h"
#include "support/PipeWithWriter.h"

#include "library/ArgbDibSection.h"
#include "library/TextConversion.h"
#include "platform/CodePage.h"
#include "platform/GdiPlus.h"

#include <cstdio>

using namespace librarytest;

namespace {

TEST(LibraryNames, LibraryFoldersAndIdentifiers)
{
    // The ending is compared without case, and a bare ending counts as a library folder. A
    // trailing slash or a missing dot does not pass.
    const struct {
        const char* path;
        bool library;
    } folders[] = {
        {"/a/Chairs.quorlibrary", true}, {"/a/Chairs.QuorLibrary", true}, {".quorlibrary", true},
        {"/a/Chairs.quorlibrary/", false}, {"/a/quorlibrary", false}, {"", false},
    };
    for (const auto& c : folders)
        EXPECT_EQ(IsLibraryFolder(c.path), c.library) << c.path;

    // Accepted are 36 characters, hex digits in either case with hyphens in the 8-4-4-4-12 places.
    // Braces, missing hyphens, a "g" as last digit and a text one digit short are each refused.
    const struct {
        const char* text;
        bool uuid;
    } ids[] = {
        {"0a1b2c3d-4e5f-6789-abcd-ef0123456789", true}, {"0A1B2C3D-4E5F-6789-ABCD-EF0123456789", true},
        {"{0a1b2c3d-4e5f-6789-abcd-ef0123456789}", false}, {"0a1b2c3d4e5f6789abcdef0123456789", false},
        {"0a1b2c3d-4e5f-6789-abcd-ef012345678g", false}, {"0a1b2c3d-4e5f-6789-abcd-ef012345678", false},
        {"Chairs", false},
    };
    for (const auto& c : ids)
        EXPECT_EQ(IsUuidText(c.text), c.uuid) << c.text;

    const std::string made = NewUuidString();
    EXPECT_TRUE(IsUuidText(made));
    // New identifiers are in lower case, although the test above takes both cases.
    EXPECT_EQ(QString::fromStdString(made), QString::fromStdString(made).toLower());
    EXPECT_NE(made, NewUuidString());
}

TEST(LibraryNames, SearchComparesLettersWithoutCase)
{
    // An empty part is found in every text, even an empty one. In the last case the capital and
    // small accented letters differ in their second UTF-8 byte, so folding ASCII letters alone
    // would miss the match.
    const struct {
        const char* text;
        const char* part;
        bool found;
    } cases[] = {
        {"Cabinet", "ab", true}, {"LAB table", "ab", true}, {"Chair", "ab", false},
        {"Chair", "", true}, {"", "", true}, {"", "a", false},
        {"\xC3\x89tag\xC3\xA8re", "\xC3\xA9t", true},   // Étagère holds "ét"
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsNoCase(c.text, c.part), c.found) << c.text << " / " << c.part;
}

TEST(LibraryFiles, NameFileFirstLine)
{
    QTemporaryDir dir;
    const std::string path = Str(dir.path()) + "/name.txt";
    // The line ends at a line feed, and a carriage return just before it is dropped too. A
    // carriage return elsewhere stays in the name.
    const struct {
        QByteArray bytes;
        const char* name;
    } cases[] = {
        {"Chair\r\nTable", "Chair"}, {"Chair\nTable", "Chair"}, {"Chair", "Chair"},
        {"Ch\rair", "Ch\rair"}, {"", ""}, {"\xE6\xA4\x85\xE5\xAD\x90", "\xE6\xA4\x85\xE5\xAD\x90"},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        // Starts with other text so that the empty file proves the line is overwritten. An empty
        // file is a success with an empty name, unlike a missing one.
        std::string line = "old";
        ASSERT_TRUE(ReadFirstLine(path, 1024, line));
        EXPECT_EQ(line, c.name);
    }
    std::string line = "kept";
    EXPECT_FALSE(ReadFirstLine(Str(dir.path()) + "/missing.txt", 1024, line));
    // On failure the caller's string is left alone, so a default put there beforehand survives.
    EXPECT_EQ(line, "kept");
}

// A pipe in the library's folder under a name file's or an item's name is
// passed over, never waited on (a writer stands ready, so that a reader
// that took it for a file reads it rather than waiting).
TEST(LibraryFiles, APipeIsPassedOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        const QString pipe = dir.filePath("name.txt");
        PipeWithWriter writer(pipe, "Chair\n");
        ASSERT_TRUE(writer.Made());
        std::string line = "kept";
        EXPECT_FALSE(ReadFirstLine(pipe.toStdString(), 1024, line));
        EXPECT_EQ(line, "kept");
    }
    {
        const QString pipe = dir.filePath("item.bin");
        PipeWithWriter writer(pipe, "bytes");
        ASSERT_TRUE(writer.Made());
        // The writer offers five bytes, so an empty result shows that the pipe was not read.
        EXPECT_TRUE(ReadFileBytes(pipe.toStdString(), 1024).isEmpty());
    }
    {
        const QString pipe = dir.filePath("thumb.jpg");
        // The length is given because the data holds zero bytes; without it the array would end
        // before the first of them, after four bytes.
        PipeWithWriter writer(pipe, QByteArray("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x06\x00\x08", 11));
        ASSERT_TRUE(writer.Made());
        const ScopedFile file(pipe.toStdString(), "rb");
        EXPECT_FALSE(file);
    }
    // A file beside them reads as before.
    WriteBytes(Str(dir.path()) + "/plain.txt", "Table\n");
    // Shows that ScopedFile turns down the pipe for its kind and still opens an ordinary file in
    // the same folder.
    const ScopedFile plain(Str(dir.path()) + "/plain.txt", "rb");
    ASSERT_TRUE(plain);
    char first = 0;
    EXPECT_EQ(std::fread(&first, 1, 1, plain.Get()), 1u);
    EXPECT_EQ(first, 'T');
}

// A frame header's size, or -1 x -1 when the file gives none.
std::pair<int, int> JpegSize(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const std::string path = Str(dir.path()) + "/t.jpg";
    WriteBytes(path, bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    int w = -1, h = -1;
    // On failure the pair is set to -1 here, so the cases do not depend on what ReadJpegSize
    // leaves in w and h.
    const bool found = ReadJpegSize(file, w, h);
    std::fclose(file);
    return found ? std::make_pair(w, h) : std::make_pair(-1, -1);
}

// Builds one JPEG segment: 0xFF, the marker, a two-byte length with the high byte first, then the
// body. The length counts its own two bytes, so a body of 300 gives 302, written as 0x01 0x2E.
QByteArray Segment(unsigned char marker, const QByteArray& body)
{
    QByteArray s("\xFF", 1);
    s += char(marker);
    const int length = int(body.size()) + 2;
    s += char(length >> 8);
    s += char(length & 0xFF);
    return s + body;
}

// Builds a frame header with one colour component. Height comes before width, both high byte
// first: 640 x 480 is written as 0x01 0xE0, 0x02 0x80. The body is 9 bytes, so the whole segment
// takes 13.
QByteArray Frame(unsigned char marker, int width, int height)
{
    QByteArray body;
    body += char(8);
    body += char(height >> 8);
    body += char(height & 0xFF);
    body += char(width >> 8);
    body += char(width & 0xFF);
    body += QByteArray("\x01\x01\x11\x00", 4);
    return Segment(marker, body);
}

TEST(LibraryFiles, JpegFrameHeader)
{
    const QByteArray start("\xFF\xD8", 2);
    // The 300-byte body needs both length bytes; a reader that took only the low one would skip 46
    // bytes and lose its place.
    const QByteArray app = Segment(0xE0, QByteArray(14, 'j')) + Segment(0xFE, QByteArray(300, 'c'));
    const QByteArray scan = Segment(0xDA, QByteArray(10, 0));
    // In the fill case mid(1) drops the frame's own 0xFF, leaving two of them before the marker.
    // Marker 0xC4 lies among the frame numbers but holds tables, so it has to be skipped. The cut
    // at 10 bytes keeps the start (2), marker (2), length (2), precision (1), height (2) and only
    // one byte of the width. A length of 1 is impossible, as the field counts itself.
    const struct {
        const char* what;
        QByteArray bytes;
        std::pair<int, int> size;
    } cases[] = {
        {"written baseline", JpegBytes(300, 145), {300, 145}},
        {"written progressive", JpegBytes(120, 77, Qt::blue, true), {120, 77}},
        {"segments before the frame", start + app + app + Frame(0xC0, 640, 480), {640, 480}},
        {"fill bytes before a marker", start + QByteArray("\xFF\xFF", 2) + Frame(0xC2, 7, 9).mid(1), {7, 9}},
        {"lossless frame", start + Frame(0xC3, 12, 34), {12, 34}},
        {"no start of image", QByteArray("\xFF\xD9", 2) + Frame(0xC0, 1, 1), {-1, -1}},
        {"frame after the scan", start + scan + Frame(0xC0, 5, 5), {-1, -1}},
        {"garbage between segments", start + app + QByteArray("xx") + Frame(0xC0, 5, 5), {-1, -1}},
        {"a table is no frame", start + Segment(0xC4, QByteArray(20, 0)) + Frame(0xC1, 3, 4), {3, 4}},
        {"cut in the frame", (start + Frame(0xC0, 5, 5)).left(10), {-1, -1}},
        {"a length below 2", start + QByteArray("\xFF\xE0\x00\x01", 4), {-1, -1}},
        {"end of image first", start + QByteArray("\xFF\xD9", 2) + Frame(0xC0, 5, 5), {-1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegSize(c.bytes), c.size) << c.what;
}

TEST(TextConversion, CodePagesAndTerminators)
{
    // CP_ACP follows this setting, so it has to be made before the conversions below; their
    // expected bytes hold for the Western page.
    CodePage::SetSystem(CodePage::Western);
    const std::u16string accented = u"Caf\u00E9";
    EXPECT_EQ(WideToMultiByteString(accented, CP_UTF8), "Caf\xC3\xA9");
    EXPECT_EQ(WideToMultiByteString(accented, CP_ACP), "Caf\xE9");
    EXPECT_EQ(MultiByteToWideString(WideToUtf8String(accented), CP_UTF8), accented);
    EXPECT_EQ(MultiByteToWideString("Caf\xE9", CP_ACP), accented);
    // What the code page lacks becomes its replacement character.
    EXPECT_EQ(WideToMultiByteString(u"\u6905", CP_ACP), "?");
    // Text ends at its first NUL; other code pages give nothing.
    EXPECT_EQ(WideToMultiByteString(std::u16string(u"ab\0cd", 5), CP_UTF8), "ab");
    // The explicit length of 5 puts the NUL inside the string; a plain literal would already have
    // ended at "ab" and tested nothing.
    EXPECT_EQ(MultiByteToWideString(std::string("ab\0cd", 5), CP_UTF8), u"ab");
    EXPECT_EQ(WideToMultiByteString(u"ab", 437), "");
    EXPECT_EQ(MultiByteToWideString("", CP_UTF8), u"");
    // Malformed UTF-8 reads as the replacement character.
    EXPECT_EQ(MultiByteToWideString("a\xFF", CP_UTF8), u"a\uFFFD");
}

TEST(ArgbDibSections, RowsAndOrder)
{
    // Two rows of two pixels: the rows copied at their stride, top-down.
    const std::uint32_t rows[] = {0x11111111, 0x22222222, 0xDEADBEEF, 0x33333333, 0x44444444, 0xDEADBEEF};
    // The stride of 12 bytes is two 4-byte pixels and one filler word, 0xDEADBEEF, which must not
    // reach the bitmap.
    Dib dib = CreateArgbDibSection(2, 2, rows, 12);
    EXPECT_EQ(dib.header.biBitCount, 32);
    // A negative height marks a top-down bitmap, with the first row first in memory.
    EXPECT_EQ(dib.header.biHeight, -2);
    EXPECT_EQ(dib.header.biSizeImage, 16u);
    std::uint32_t first = 0, last = 0;
    std::memcpy(&first, dib.bits.data(), 4);
    // The last pixel lies at (1 * 2 + 1) * 4 = 12. Had the filler been copied along, 0x33333333
    // would stand here instead.
    std::memcpy(&last, dib.bits.data() + 12, 4);
    EXPECT_EQ(first, 0x11111111u);
    EXPECT_EQ(last, 0x44444444u);
    // Without source rows the pixels start as zero: 3 * 1 * 4 = 12 bytes.
    EXPECT_EQ(CreateArgbDibSection(3, 1).bits, std::vector<BYTE>(12, 0));
    EXPECT_TRUE(CreateArgbDibSection(0, 5).bits.empty());

    // A bitmap's rows are taken from its last to its first.
    QImage image(1, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0xFFFF0000u);
    // The half-transparent pixel also checks that alpha comes through and that the colour is not
    // multiplied by it.
    image.setPixel(0, 1, 0x800000FFu);
    const Dib copy = BitmapToArgbDibSection(Gdiplus::Bitmap(image));
    ASSERT_EQ(copy.bits.size(), 8u);
    // The image's lower pixel comes first in the copy, the reverse of the order the rows had
    // above.
    std::memcpy(&first, copy.bits.data(), 4);
    std::memcpy(&last, copy.bits.data() + 4, 4);
    EXPECT_EQ(first, 0x800000FFu);
    EXPECT_EQ(last, 0xFFFF0000u);
}

TEST(ImageEncoders, FoundByMimeType)
{
    QByteArray format;
    // Success is an index of zero or more, with the format name filled in; -1 means that no
    // encoder has this type.
    EXPECT_GE(GetEncoderClsid(QStringLiteral("image/jpeg"), format), 0);
    EXPECT_FALSE(format.isEmpty());
    EXPECT_EQ(GetEncoderClsid(QStringLiteral("image/x-none"), format), -1);
}

}  // namespace
