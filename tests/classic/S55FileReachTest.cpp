// What reading a .s55 file reads of it: the parts its own tables place, and
// nothing of a file that is no drawing a program wrote (a pipe, a drawing
// whose parts lie far apart with a hole between them).

#include "S55TestFile.h"
#include "support/SparseFiles.h"
#include "support/LargeDrawing.h"

#include "app/DrawingReaders.h"
#include "document/Layer.h"
#include "model/VQLineShape.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

// The pieces of a written drawing with a hole of gap bytes before its
// resources: the trailer still places them from the end, and the layers'
// entries the shape blocks before the hole.
std::vector<sparsetest::Piece> HoleBeforeResources(const Bytes& file, qint64 gap)
{
    const std::size_t block = file.size() - BE32(file, file.size() - 28);
    const auto bytes = [&](std::size_t from, std::size_t to) {
        return QByteArray(reinterpret_cast<const char*>(file.data() + from), qsizetype(to - from));
    };
    return {{0, bytes(0, block)}, {qint64(block) + gap, bytes(block, file.size())}};
}

// A drawing of one line with a hole before its resources: a hole of a few
// kilobytes reads as the drawing; one of a gigabyte is refused, damaged where
// the hole starts, with little more than the tables read.
TEST(S55FileReach, AHoleBeforeTheResourcesIsRefusedUnread)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(P(0, 0), P(10, 5), 0));
    const Bytes file = WriteToBytes(doc);
    const std::size_t block = file.size() - BE32(file, file.size() - 28);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("padded.s55");
    for (const qint64 gap : {qint64(4096), qint64(1) << 30}) {
        SCOPED_TRACE(gap);
        sparsetest::WriteSparse(path, qint64(file.size()) + gap, HoleBeforeResources(file, gap));
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        const std::uint64_t before = sparsetest::BytesReadSoFar();
        const bool opened = ReadS55File(read, path, false, problem);
        const std::uint64_t readBytes = sparsetest::BytesReadSoFar() - before;
        if (gap < (qint64(1) << 20)) {
            ASSERT_TRUE(opened);
            EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 1);
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
        EXPECT_EQ(problem.m_offset, std::optional<ULONGLONG>(block));
        EXPECT_LT(readBytes, std::uint64_t(1) << 20);
        EXPECT_EQ(read.GetLayer(0)->m_shapes.GetSize(), 0);
    }
}

// A pipe named as a drawing of any kind is refused at once by every
// reader, never waited on.
TEST(S55FileReach, EveryReaderRefusesAPipeAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DrawingReaders readers = DefaultDrawingReaders();
    const struct {
        const char* name;
        const DrawingReaders::Reader& read;
    } cases[] = {
        {"plan.s55", readers.readS55},
        {"plan.vqd", readers.readVQD},
        {"plan.vq60", readers.readVQ60},
        {"plan.osv", readers.readOSV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(c.read);
        EXPECT_FALSE(c.read(doc, path, problem));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotAFile);
    }
    const QString dwg = dir.filePath("plan.dwg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dwg).constData(), 0600), 0);
    FileProblem problem;
    ASSERT_TRUE(readers.checkImport);
    EXPECT_FALSE(readers.checkImport(dwg, FileFormat::DWG, problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotAFile);
}

// A drawing of several megabytes, its records and its picture each past
// the part a reader takes in one piece, written to a file and opened from
// it: every object and every pixel comes back.
TEST(S55FileReach, ALargeDrawingWithAPictureOpensWhole)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    largedrawing::Fill(doc);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("large.s55");
    FileProblem problem;
    ASSERT_TRUE(WriteS55File(doc, path, problem)) << int(problem.m_cause);
    ASSERT_GT(QFileInfo(path).size(), qint64(10) << 20);
    CSolvaneDoc read;
    NewDrawing(read);
    ASSERT_TRUE(ReadS55File(read, path, false, problem)) << int(problem.m_cause) << " at "
                                                         << problem.m_offset.value_or(0);
    largedrawing::ExpectSame(read);
}


} // namespace
