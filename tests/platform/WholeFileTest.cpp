// A drawing file read for its reader: the reader sees the file's ends
// before anything else is read, and only what it asks for is read.

#include "platform/WholeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A sparse file of size bytes: head at the start, tail at the end, zeros
// between.
QString SparseFile(const QString& path, const QByteArray& head, qint64 size, const QByteArray& tail = {})
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head);
    EXPECT_TRUE(file.resize(size));
    if (!tail.isEmpty()) {
        file.seek(size - tail.size());
        file.write(tail);
    }
    return path;
}

TEST(WholeFile, AHugeFileIsRefusedFromItsEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 size = qint64(3) << 30;
    const QString path = SparseFile(dir.filePath("huge.s55"), "head", size, "tail");
    std::vector<FileEnds> seen;
    QByteArray bytes;
    FileProblem problem;
    const auto refuse = [&](const FileEnds& ends, FileProblem& refusal) -> std::optional<unsigned long long> {
        seen.push_back(ends);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ends.head.data()), 4), "head");
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ends.tail.data() + ends.tail.size() - 4), 4), "tail");
        refusal = FileProblem(FileProblem::Cause::NotADrawing);
        return std::nullopt;
    };
    EXPECT_FALSE(ReadWholeFile(path, bytes, problem, refuse, 1024, 64));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotADrawing);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].head.size(), 1024u);
    EXPECT_EQ(seen[0].tail.size(), 64u);
    EXPECT_EQ(seen[0].size, static_cast<unsigned long long>(size));
    EXPECT_LE(bytes.size(), 1024);
}

// Only the bytes the reader asks for are read, in steps as it learns more;
// an answer past the end reads the file whole.
TEST(WholeFile, OnlyWhatTheReaderAsksForIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content.append(char(i * 7));
    const QString path = dir.filePath("plan.vq60");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    struct Case {
        const char* what;
        std::vector<unsigned long long> asks;   // answered in turn, the last for good
        qsizetype read;
        std::vector<std::size_t> seen;          // the head sizes the reader saw
    };
    const Case cases[] = {
        {"the header alone", {100}, 100, {1024}},
        {"more in two steps", {2000, 3000, 3000}, 3000, {1024, 2000, 3000}},
        {"past the end", {9000}, 5000, {1024, 5000}},
        {"what was seen", {1024}, 1024, {1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> seen;
        const auto ask = [&](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
            seen.push_back(ends.head.size());
            const std::size_t turn = std::min(seen.size(), c.asks.size()) - 1;
            return c.asks[turn];
        };
        QByteArray bytes;
        FileProblem problem;
        ASSERT_TRUE(ReadWholeFile(path, bytes, problem, ask, 1024, 64));
        EXPECT_EQ(bytes, content.left(c.read));
        EXPECT_EQ(seen, c.seen);
    }
}

TEST(WholeFile, MissingAndEmptyFilesSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto never = [](const FileEnds&, FileProblem&) -> std::optional<unsigned long long> {
        ADD_FAILURE() << "a file that is not there has no ends";
        return std::nullopt;
    };
    QByteArray bytes;
    FileProblem problem;
    EXPECT_FALSE(ReadWholeFile(dir.filePath("gone.s55"), bytes, problem, never));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotFound);
    const QString empty = SparseFile(dir.filePath("empty.s55"), {}, 0);
    EXPECT_FALSE(ReadWholeFile(empty, bytes, problem, never));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::Empty);
}

} // namespace

namespace {

// A caller that gives no check gets the whole file, never just its head.
TEST(WholeFile, WithoutACheckTheWholeFileIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = SparseFile(dir.filePath("plain.s55"), "head", 5000, "tail");
    QByteArray bytes;
    FileProblem problem;
    ASSERT_TRUE(ReadWholeFile(path, bytes, problem, {}, 1024, 64));
    ASSERT_EQ(bytes.size(), 5000);
    EXPECT_TRUE(bytes.startsWith("head"));
    EXPECT_TRUE(bytes.endsWith("tail"));
}

} // namespace
