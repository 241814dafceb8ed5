// What reading a .vqd file reads of it: the parts its own tables place, and
// nothing of the hole in a drawing whose parts lie far apart.

#include "VqdTestFile.h"
#include "support/LargeDrawing.h"
#include "support/SparseFiles.h"

#include "document/Layer.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQLineShape.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vqdtest;

namespace {

// A drawing of one line with a hole before its resources (the trailer
// still places them from the end, the layer's entry its shape block before
// the hole): a hole of a few kilobytes reads as the drawing; one of a
// gigabyte is refused, damaged where the hole starts, with little more than
// the tables read.
TEST(VqdFileReach, AHoleBeforeTheResourcesIsRefusedUnread)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(
        new CVQLineShape(LongPoint{0, 0}, LongPoint{10 * classictest::kOne, 5 * classictest::kOne}, 0));
    const Bytes file = WriteToBytes(doc);
    const std::size_t block = file.size() - BE32(file, file.size() - 28);
    const auto bytes = [&](std::size_t from, std::size_t to) {
        return QByteArray(reinterpret_cast<const char*>(file.data() + from), qsizetype(to - from));
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("padded.vqd");
    for (const qint64 gap : {qint64(4096), qint64(1) << 30}) {
        SCOPED_TRACE(gap);
        sparsetest::WriteSparse(path, qint64(file.size()) + gap,
                                {{0, bytes(0, block)}, {qint64(block) + gap, bytes(block, file.size())}});
        CSolvaneDoc read;
        NewDrawing(read);
        FileProblem problem;
        const std::uint64_t before = sparsetest::BytesReadSoFar();
        const bool opened = ReadVQDFile(read, path, false, problem);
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
    }
}

// A drawing of several megabytes, its records and its picture each past
// the part a reader takes in one piece, written to a file and opened from
// it: every object and every pixel comes back.
TEST(VqdFileReach, ALargeDrawingWithAPictureOpensWhole)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    largedrawing::Fill(doc);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("large.vqd");
    FileProblem problem;
    ASSERT_TRUE(WriteVQDFile(doc, path, problem)) << int(problem.m_cause);
    ASSERT_GT(QFileInfo(path).size(), qint64(10) << 20);
    CSolvaneDoc read;
    NewDrawing(read);
    ASSERT_TRUE(ReadVQDFile(read, path, false, problem)) << int(problem.m_cause) << " at "
                                                         << problem.m_offset.value_or(0);
    largedrawing::ExpectSame(read);
}

} // namespace
