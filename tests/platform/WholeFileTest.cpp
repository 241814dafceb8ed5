// A drawing file read for its reader: the reader sees the file's ends
// before anything else is read, and only what it asks for is read.

#include "platform/WholeFile.h"
#include "support/Unprivileged.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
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

#include "platform/File.h"
#include "support/SparseFiles.h"

#include <QDir>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// A pipe, a folder or anything else that is not a regular file is refused
// at once, before a reader sees anything: opening a pipe to read would wait
// for a writer that never comes. A link to a regular file reads as the file.
TEST(WholeFile, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath("plan.dwg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.vq60");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.vq60"));
    const QString plain = SparseFile(dir.filePath("plain.s55"), "head", 100);
    const QString link = dir.filePath("link.s55");
    ASSERT_TRUE(QFile::link(plain, link));

    const auto never = [](const FileEnds&, FileProblem&) -> std::optional<unsigned long long> {
        ADD_FAILURE() << "what is not a file has no ends";
        return std::nullopt;
    };
    for (const QString& path : {pipe, folder}) {
        SCOPED_TRACE(path.toStdString());
        QByteArray bytes;
        FileProblem problem;
        EXPECT_FALSE(ReadWholeFile(path, bytes, problem, never));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotAFile);
        EXPECT_FALSE(ReadWholeFile(path, bytes, problem, {}));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotAFile);
        // The archive drawings' files are opened as plainly.
        CFile file;
        CFileException error(CFileException::none, {});
        EXPECT_FALSE(file.Open(path, CFile::modeRead, &error));
        EXPECT_EQ(error.m_cause, CFileException::genericException);
    }
    QByteArray bytes;
    FileProblem problem;
    ASSERT_TRUE(ReadWholeFile(link, bytes, problem, {}));
    EXPECT_EQ(bytes.size(), 100);
    CFile file;
    EXPECT_TRUE(file.Open(link, CFile::modeRead));
    CFileException error(CFileException::none, {});
    EXPECT_FALSE(file.Open(dir.filePath("gone.slf"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

// The file is held once: read into the buffer the reader gets, never into
// a second one that is then copied.
TEST(WholeFile, TheFileIsHeldOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 kSize = qint64(64) << 20;
    const QString path = SparseFile(dir.filePath("large.dxf"), "head", kSize, "tail");
    const auto whole = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        return ends.size;
    };
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "with a check" : "without a check");
        QByteArray bytes;
        FileProblem problem;
        const std::uint64_t before = sparsetest::Resident();
        sparsetest::ResetPeakResident();
        ASSERT_TRUE(ReadWholeFile(path, bytes, problem, checked ? FileExtentCheck(whole) : FileExtentCheck()));
        const std::uint64_t peak = sparsetest::PeakResident();
        ASSERT_EQ(bytes.size(), kSize);
        EXPECT_TRUE(bytes.endsWith("tail"));
        EXPECT_LT(peak - std::min(peak, before), std::uint64_t(kSize) * 3 / 2);
    }
}

// A check may read the parts the file's tables place, wherever they lie,
// without the bytes between them being read; what it reads is not what the
// reader gets.
TEST(WholeFile, ACheckReadsThePartsItNeedsAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 kSize = qint64(1) << 30;
    const QString path = dir.filePath("far.vq60");
    sparsetest::WriteSparse(path, kSize, {{0, "table at 512 MB"}, {kSize / 2, "the part"}, {kSize - 4, "tail"}});
    std::vector<QByteArray> seen;
    const auto check = [&](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        EXPECT_TRUE(ends.read);
        const auto part = ends.read(ends.size / 2, 8);
        seen.emplace_back(reinterpret_cast<const char*>(part.data()), qsizetype(part.size()));
        // Nothing past the end, nor an offset past it.
        EXPECT_TRUE(ends.read(ends.size - 2, 4).empty());
        EXPECT_TRUE(ends.read(ends.size + 10, 1).empty());
        return 15;
    };
    QByteArray bytes;
    FileProblem problem;
    const std::uint64_t before = sparsetest::BytesReadSoFar();
    ASSERT_TRUE(ReadWholeFile(path, bytes, problem, check));
    EXPECT_LT(sparsetest::BytesReadSoFar() - before, 1u << 20);
    EXPECT_EQ(bytes, "table at 512 MB");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "the part");
}

// A file whose parts leave wide gaps unreached is refused, damaged where
// the widest gap starts; slack a writer may leave, or gaps smaller than what
// the parts hold, are kept.
TEST(WholeFile, PartsThatLieFarApartDoNotHoldTogether)
{
    constexpr unsigned long long kMB = 1ull << 20;
    struct Case {
        const char* what;
        FileParts parts;
        unsigned long long extent;
        std::optional<unsigned long long> gapAt;   // where a refusal says the damage is
    };
    const Case cases[] = {
        {"parts end to end", {{0, 1000}, {1000, 500}, {1500, 100}}, 1600, std::nullopt},
        {"overlapping parts in any order", {{1500, 100}, {0, 1200}, {1000, 500}}, 1600, std::nullopt},
        {"a few megabytes of slack", {{0, 1000}, {3 * kMB, 1000}}, 3 * kMB + 1000, std::nullopt},
        {"a gap smaller than the parts", {{0, 40 * kMB}, {60 * kMB, 40 * kMB}}, 100 * kMB, std::nullopt},
        {"a hole before the last part", {{0, 1000}, {1000, 1000}, {1024 * kMB, 4000}}, 1024 * kMB + 4000, 2000},
        {"a hole at the end", {{0, 1000}, {500, 2000}}, 1024 * kMB, 2500},
        {"the widest of two holes", {{0, 100}, {5 * kMB, 100}, {600 * kMB, 100}}, 600 * kMB + 100, 5 * kMB + 100},
        {"a part past the extent", {{0, 100}, {2000 * kMB, 100}}, 1000 * kMB, 100},
        {"no parts", {}, 10 * kMB, 0},
        {"a part inside another, a hole after both", {{0, 1000}, {100, 100}}, 100 * kMB, 1000},
        {"parts inside a part that spans the file", {{0, 3000}, {10, 20}, {1000, 5}, {2990, 10}}, 3000,
         std::nullopt},
        {"a part inside one that reaches the hole", {{0, 100}, {5 * kMB, 2000}, {5 * kMB + 10, 10}},
         600 * kMB, 5 * kMB + 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileProblem problem;
        EXPECT_EQ(PartsHoldTogether(c.parts, c.extent, problem), !c.gapAt);
        if (c.gapAt) {
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
            EXPECT_EQ(problem.m_offset, c.gapAt);
        }
    }
}

// A file that shrinks while it is read: the read ends, refused, with what
// was read so far kept from the reader.
TEST(WholeFile, AFileThatShrinksWhileItIsReadIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = SparseFile(dir.filePath("shrinking.vq60"), "head", 1 << 20, "tail");
    int asked = 0;
    const auto shrink = [&](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        ++asked;
        // Cut to 4 KB once the first bytes are seen, then ask for all it had.
        EXPECT_TRUE(QFile::resize(path, 4096));
        return ends.size;
    };
    QByteArray bytes;
    FileProblem problem;
    EXPECT_FALSE(ReadWholeFile(path, bytes, problem, shrink));
    EXPECT_EQ(asked, 1);
    EXPECT_NE(problem.m_cause, FileProblem::Cause::Empty);
}

// A file the user may not read says so, whichever reader opens it: run
// without privileges, as root reads everything.
TEST(WholeFile, AFileTheUserMayNotReadSaysAccessIsDenied)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                                      | QFile::ExeGroup));
    const QString path = SparseFile(dir.filePath("private.s55"), "head", 100);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const auto whole = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        return ends.size;
    };
    struct Reader {
        const char* what;
        std::function<int()> read;   // the cause, as a number
    };
    const Reader readers[] = {
        {"with a check",
         [&] {
             QByteArray bytes;
             FileProblem problem;
             return ReadWholeFile(path, bytes, problem, whole) ? 99 : int(problem.m_cause);
         }},
        {"whole",
         [&] {
             QByteArray bytes;
             FileProblem problem;
             return ReadWholeFile(path, bytes, problem, {}) ? 99 : int(problem.m_cause);
         }},
        {"opened as a file",
         [&] {
             QFile file(path);
             FileProblem problem;
             return OpenRegularFile(file, problem) ? 99 : int(problem.m_cause);
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        std::string why;
        const int cause = unprivileged::Run(r.read, why);
        if (cause < 0)
            GTEST_SKIP() << why;
        EXPECT_EQ(cause, int(FileProblem::Cause::AccessDenied));
    }
}

} // namespace
