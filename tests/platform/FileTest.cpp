// Disk and memory files under archives.

#include "platform/ArchiveTestSupport.h"
#include "platform/File.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Sends one int and one string through a store archive to disk, reads them back through a load
// archive, then uses the CFile directly on the same bytes.
TEST(File, WriteThenReadADiskFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << int(42) << CString("hello");
        // The archive is closed while its file is still open, so anything it still holds can reach
        // the disk.
        ar.Close();
        file.Close();
    }
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    // Four bytes for the int, one for the string's length and five for its letters make 10.
    EXPECT_EQ(file.GetLength(), 10u);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ar.BytesLeft(), 10u);
    int n = 0;
    CString s;
    ar >> n >> s;
    EXPECT_EQ(n, 42);
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ar.Close();
    EXPECT_EQ(file.GetPosition(), 10u);
    // 10 - 4 = 6. The int fills offsets 0 to 3, the length is at 4 and 'h' at 5, so reading
    // resumes at 'e'.
    EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
    char tail[5] = {};
    EXPECT_EQ(file.Read(tail, 8), 4u);
    EXPECT_STREQ(tail, "ello");
}

TEST(File, OpenModes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.Write("abcdef", 6);
    }
    {
        // Without modeCreate an existing file is written over, not emptied.
        CFile file(path, CFile::modeWrite);
        file.Write("XY", 2);
    }
    {
        // modeNoTruncate cancels the emptying that modeCreate does by itself, so the six bytes
        // survive, the first two already replaced by XY.
        CFile file(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(file.GetLength(), 6u);
        char all[7] = {};
        file.Read(all, 6);
        EXPECT_STREQ(all, "XYcdef");
        file.SetLength(3);
        EXPECT_EQ(file.GetLength(), 3u);
    }
    // modeCreate without modeNoTruncate empties the three bytes left by SetLength.
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(File, OpenFailuresSayWhy)
{
    QTemporaryDir dir;
    CFile file;
    CFileException error(CFileException::none, {});
    EXPECT_FALSE(file.Open(dir.filePath("missing.bin"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // modeCreate can make a file but not the folders above it, so the cause is badPath and not
    // fileNotFound.
    EXPECT_FALSE(file.Open(dir.filePath("no/such/dir/x.bin"), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    // Writing does not imply creating: without modeCreate a missing file stays an error.
    EXPECT_FALSE(file.Open(dir.filePath("missing.bin"), CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    try {
        // The constructor is given no exception object to fill, so it reports the failure by
        // throwing.
        CFile thrown(dir.filePath("missing.bin"), CFile::modeRead);
        FAIL() << "opened a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_NE(e.m_path.find("missing.bin"), std::string::npos);
    }
    // Using a file that is not open is an error, not a crash.
    char c = 0;
    EXPECT_THROW(file.Read(&c, 1), CFileException);
}

// A safe write: the archive writes into a QSaveFile, which replaces the
// target only when committed.
TEST(File, ArchiveOverASaveFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("safe.bin");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        QSaveFile save(path);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly));
        CFile file(&save);
        CArchive ar(&file, CArchive::store);
        ar << DWORD(0x01020304);
        // Closing the archive must come before the commit, so that all four bytes are in the
        // QSaveFile when it replaces the target.
        ar.Close();
        // Not committed yet: the old contents stand.
        QFile check(path);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), QByteArray("old"));
        // The reader is closed before the commit because on Windows an open handle can block the
        // replacement.
        check.close();
        ASSERT_TRUE(save.commit());
    }
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The DWORD is stored low byte first, so 0x01020304 begins with 04.
    EXPECT_EQ(Hex(check.readAll()), "04 03 02 01");
}

TEST(MemFile, GrowsAndReadsBack)
{
    CMemFile file(16);
    for (int i = 0; i < 10000; ++i) {
        const int v = i * 3;
        file.Write(&v, sizeof v);
    }
    EXPECT_EQ(file.GetLength(), 40000u);
    EXPECT_EQ(file.GetPosition(), 40000u);
    // Writing left the position at 40000, the end, so without this the first read would get
    // nothing.
    file.SeekToBegin();
    for (int i = 0; i < 10000; ++i) {
        int v = 0;
        ASSERT_EQ(file.Read(&v, sizeof v), sizeof v);
        ASSERT_EQ(v, i * 3);
    }
    int v = 0;
    // Reading at the end returns a count of 0 and does not throw.
    EXPECT_EQ(file.Read(&v, sizeof v), 0u);
}

TEST(MemFile, SeekPastTheEndThenWriteFillsTheGapWithZeros)
{
    CMemFile file;
    file.Write("ab", 2);
    // Seeking past the end moves only the position; the length stays 2 until something is written
    // there.
    EXPECT_EQ(file.Seek(5, CFile::begin), 5u);
    EXPECT_EQ(file.GetLength(), 2u);
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 0u);
    // The byte lands at offset 5, and offsets 2 to 4 become zeros.
    file.Write("z", 1);
    EXPECT_EQ(Hex(file.GetBytes()), "61 62 00 00 00 7a");
    // From position 6 this would lead to -1. The refused seek leaves the position at 6.
    EXPECT_THROW(file.Seek(-7, CFile::current), CFileException);
    EXPECT_EQ(file.GetPosition(), 6u);
    file.SetLength(1);
    EXPECT_EQ(Hex(file.GetBytes()), "61");
    // Growing again gives zeros: the bytes cut off by SetLength(1) do not come back.
    file.SetLength(3);
    EXPECT_EQ(Hex(file.GetBytes()), "61 00 00");
}

TEST(MemFile, AttachedBytesAreNeverWritten)
{
    const BYTE source[] = {1, 2, 3, 4};
    CMemFile file(source, sizeof source);
    EXPECT_EQ(file.GetLength(), 4u);
    EXPECT_EQ(file.GetData(), source);   // read in place, no copy
    file.Seek(1, CFile::begin);
    // The write changes the file's own copy at offset 1, while the caller's array keeps its 2.
    file.Write("\xFF", 1);
    EXPECT_EQ(source[1], 2);
    EXPECT_EQ(Hex(file.GetBytes()), "01 ff 03 04");

    const QByteArray shared("xyz");
    // Attach replaces the earlier contents and resets the position, so the next write hits the
    // first byte.
    file.Attach(shared);
    EXPECT_EQ(file.GetPosition(), 0u);
    file.Write("A", 1);
    EXPECT_EQ(shared, QByteArray("xyz"));
    // Detach hands over the bytes, including the change, and leaves the file empty at position 0.
    const QByteArray out = file.Detach();
    EXPECT_EQ(out, QByteArray("Ayz"));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
}

TEST(MemFile, SnapshotRoundTrip)
{
    CMemFile file(0x40000);
    {
        CArchive ar(&file, CArchive::store);
        // Each row takes 8 bytes, 1 for the length, 3 for the letters and 4 for the int, so the
        // snapshot is 40000 bytes long.
        for (int i = 0; i < 5000; ++i)
            ar << CString("row") << i;
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    for (int i = 0; i < 5000; ++i) {
        CString s;
        int n = 0;
        ar >> s >> n;
        ASSERT_EQ(s, "row");
        ASSERT_EQ(n, i);
    }
    // Nothing left over shows that loading consumed exactly what storing wrote.
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ar.Close();
}

} // namespace
