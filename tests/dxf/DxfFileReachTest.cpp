// How far a DXF file is read: as far as its end marker and no further, and
// a line longer than any value stops the reading where it is met. The files
// are sparse: a gigabyte after the marker, or in one line, costs no disk.

#include "DxfImportSupport.h"

#include "exchange/DxfTokenizer.h"
#include "model/VQLineShape.h"
#include "support/SparseFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One line from (0, 0) to (10, 5), as a CAD program of the R12 days wrote it.
const QByteArray kLine = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n10.0\n21\n5.0\n"
                         "31\n0.0\n0\nENDSEC\n";
const QByteArray kEnd = "0\nEOF\n";

constexpr qint64 kGigabyte = qint64(1) << 30;

struct Case {
    const char* what;
    std::vector<sparsetest::Piece> pieces;
    qint64 size;
    // Opened with its line, or refused with the cause (at the line).
    std::optional<FileProblem::Cause> refused;
    std::optional<ULONGLONG> line;
};

TEST(DxfFileReach, TheFileIsReadAsFarAsItsEndAndNoFurther)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray drawing = kLine + kEnd;
    const QByteArray comment = "0\nSECTION\n2\nENTITIES\n999\n";
    const QByteArray blankEnd = kLine + "  0\r\n EOF \r\n";
    const Case cases[] = {
        {"a drawing alone", {{0, drawing}}, drawing.size(), std::nullopt, std::nullopt},
        {"a gigabyte of zeros after the end", {{0, drawing}}, drawing.size() + kGigabyte, std::nullopt, std::nullopt},
        {"its end written with blanks and CR LF",
         {{0, blankEnd}},
         blankEnd.size() + kGigabyte,
         std::nullopt,
         std::nullopt},
        {"a comment of a gigabyte on one line",
         {{0, comment}, {comment.size() + kGigabyte, "\n0\nENDSEC\n" + kEnd}},
         comment.size() + kGigabyte + 10 + kEnd.size(),
         FileProblem::Cause::Damaged,
         6},
        {"a gigabyte of zeros with no end", {{0, kLine}}, kLine.size() + kGigabyte, FileProblem::Cause::Damaged, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("plan.dxf");
        QFile::remove(path);
        sparsetest::WriteSparse(path, c.size, c.pieces);
        CSolvaneDoc doc;
        NewImportDrawing(doc);
        ScriptedImportHost host;
        FileProblem problem;
        const std::uint64_t before = sparsetest::BytesReadSoFar();
        const int result = ImportDxfFile(doc, path, 1000.0, true, host, problem);
        const std::uint64_t read = sparsetest::BytesReadSoFar() - before;
        if (c.size > kGigabyte) {
            EXPECT_LT(read, std::uint64_t(16) << 20);
        }
        if (c.refused) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(problem.m_cause, *c.refused);
            EXPECT_EQ(problem.m_offset, c.line);
            EXPECT_TRUE(doc.GetLayer(0)->m_shapes.IsEmpty());
            continue;
        }
        ASSERT_EQ(result, 1) << int(problem.m_cause);
        ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        EXPECT_NE(dynamic_cast<const CVQLineShape*>(doc.GetLayer(0)->m_shapes[0]), nullptr);
    }
}

// The extent of the bytes seen: through the end marker, more wanted while
// the bytes end before it, and the bytes seen where a line is longer than
// any value.
TEST(DxfFileReach, TheExtentFollowsWhatWasSeen)
{
    cad::Limits limits;
    limits.maxValueLength = 16;
    const auto extent = [&](const std::string& text, bool whole) {
        return DxfReadExtent({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, whole, limits);
    };
    const std::string drawing = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    struct Row {
        const char* what;
        std::string seen;
        bool whole;
        std::optional<std::size_t> extent;
    };
    const Row rows[] = {
        {"through the marker", drawing + std::string(100, '\0'), false, drawing.size()},
        {"the marker without its line end, whole", drawing.substr(0, drawing.size() - 1), true, drawing.size() - 1},
        {"the marker without its line end, more to come", drawing.substr(0, drawing.size() - 1), false,
         std::nullopt},
        {"a pair cut in two", drawing.substr(0, 25), false, std::nullopt},
        {"EOF as a value of another code", "0\nSECTION\n1\nEOF\n0\nENDSEC\n", false, std::nullopt},
        {"no marker in the whole file", "0\nSECTION\n2\nENTITIES\n", true, 21},
        {"a line longer than any value, not ended", "0\nSECTION\n999\n" + std::string(40, 'x'), false, 54},
        {"a line longer than any value, ended", "0\nSECTION\n999\n" + std::string(40, 'x') + "\n0\nEOF\n", false,
         61},
        {"a value of the longest length", "999\n" + std::string(16, 'x') + "\n0\nEOF\n", false, 27},
        {"too few bytes to tell", "0\nEOF", false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(extent(row.seen, row.whole), row.extent);
    }
    // Binary files: pairs of a two-byte code and a value ending in a zero.
    std::string binary("AutoCAD Binary DXF\r\n\x1a\0", 22);
    const auto pair = [&](std::string& to, char code, const std::string& value) {
        to += std::string(1, code) + std::string(1, '\0') + value + std::string(1, '\0');
    };
    pair(binary, 0, "SECTION");
    pair(binary, 2, "ENTITIES");
    pair(binary, 0, "ENDSEC");
    std::string ended = binary;
    pair(ended, 0, "EOF");
    std::string tooLong = binary;
    tooLong += std::string("\xe7\x03", 2) + std::string(40, 'x');   // a comment (999) longer than any value
    const Row binaryRows[] = {
        {"binary, through the marker", ended + std::string(100, '\0'), false, ended.size()},
        {"binary, a pair cut in two", ended.substr(0, ended.size() - 2), false, std::nullopt},
        {"binary, no marker in the whole file", binary, true, binary.size()},
        {"binary, a value longer than any", tooLong, false, tooLong.size()},
    };
    for (const Row& row : binaryRows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(extent(row.seen, row.whole), row.extent);
    }
}

// The edges of the extent: a value exactly as long as any may be, and one
// a byte shorter ended by CR LF, lie within a line (bytes after the end
// marker show that the extent is the marker's end, not the bytes seen); a
// value a byte longer than any is the bytes seen. The end marker's code is
// the number 0 however it is written ("00", "000", with blanks), never
// another code whose value is EOF.
TEST(DxfFileReach, TheExtentAtTheLongestValueAndTheMarkersForms)
{
    cad::Limits limits;
    limits.maxValueLength = 16;
    const auto extent = [&](const std::string& text, bool whole) {
        return DxfReadExtent({reinterpret_cast<const unsigned char*>(text.data()), text.size()}, whole, limits);
    };
    const std::string after = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n";   // what follows the marker, never read
    struct Row {
        const char* what;
        std::string drawing;   // through its end, or all of it when it has none
        std::optional<std::size_t> extent;
    };
    const std::string longest(16, 'x');
    const std::string shorter(15, 'x');
    const std::string longer(17, 'x');
    const Row rows[] = {
        {"the longest value, LF", "999\n" + longest + "\n0\nEOF\n", 27},
        {"the longest value, CR LF", "999\r\n" + longest + "\r\n0\r\nEOF\r\n", 31},
        {"a value a byte shorter, CR LF", "999\r\n" + shorter + "\r\n0\r\nEOF\r\n", 30},
        {"the longest code line, CR LF", std::string(15, ' ') + "0\r\n" + "EOF\r\n", 23},
        {"a value a byte longer, CR LF", "999\r\n" + longer + "\r\n0\r\nEOF\r\n", std::nullopt},
        {"the marker's code written 00", "0\nSECTION\n00\nEOF\n", 17},
        {"the marker's code written 000 with blanks, CR LF", "0\r\nSECTION\r\n 000 \r\nEOF\r\n", 24},
        {"EOF as the value of code 10, then the marker", "10\nEOF\n0\nEOF\n", 13},
        {"EOF as the value of code 100, then the marker", "100\nEOF\n0\nEOF\n", 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string seen = row.drawing + after;
        // Without its own end the line too long reaches as far as was seen.
        EXPECT_EQ(extent(seen, false), row.extent ? row.extent : std::optional<std::size_t>(seen.size()));
        if (row.extent) {
            EXPECT_EQ(*row.extent, row.drawing.size());
        }
    }
}

} // namespace
