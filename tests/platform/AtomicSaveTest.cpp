// A save that fails leaves the old file whole and says why: a disk that is
// full, a disk that takes no writing, a folder the user may not write in.
// The disks are small memory file systems mounted for the test (we run as
// root); the permission case runs without privileges.

#include "platform/AtomicSave.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"
#include "platform/Resources.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <span>
#include <string>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

// A memory file system of the given size at a folder of its own, taken away
// at the end; Mounted() is false with the reason where mounting is refused.
class SmallDisk {
public:
    explicit SmallDisk(const char* options)
    {
        if (!m_dir.isValid()) {
            m_why = "no temporary folder";
            return;
        }
        m_path = m_dir.filePath(QStringLiteral("disk"));
        QDir().mkpath(m_path);
        if (::mount("solvane-test", QFile::encodeName(m_path).constData(), "tmpfs", 0, options) != 0)
            m_why = std::string("a file system cannot be mounted here: ") + std::strerror(errno);
        else
            m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    QString File(const char* name) const { return QDir(m_path).filePath(QLatin1String(name)); }
    // Made read-only once the files the test needs are there.
    bool MakeReadOnly() const
    {
        return ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr)
               == 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    std::string m_why;
};

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Writes size bytes of 'x' in pieces, as a drawing's writer does.
std::function<void(CFile&)> Writes(qint64 size)
{
    return [size](CFile& file) {
        const QByteArray piece(4096, 'x');
        for (qint64 done = 0; done < size; done += piece.size())
            file.Write(piece.constData(), UINT(std::min<qint64>(piece.size(), size - done)));
    };
}

// The disk fills while the drawing is written, or only when the last bytes
// are put out: either way the old file is whole and the message says the
// disk is full, in both languages.
TEST(AtomicSave, AFullDiskIsNamedAndTheOldFileKept)
{
    SmallDisk disk("size=256k");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const QString path = disk.File("plan.s55");
    const QByteArray old(100 * 1024, 'o');
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    struct Case {
        const char* what;
        qint64 size;
    };
    const Case cases[] = {
        {"far more than the disk holds", 4 << 20},
        {"a little more than is left", 160 * 1024},
        {"a few bytes past what is left", 156 * 1024 + 100},
    };
    const UiLanguage language = InterfaceLanguage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileProblem problem;
        EXPECT_FALSE(SaveFileAtomically(path, problem, Writes(c.size)));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::DiskFull);
        EXPECT_EQ(Contents(path), old);
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.s55"});
        for (const UiLanguage shown : {UiLanguage::English, UiLanguage::Japanese}) {
            SetInterfaceLanguage(shown);
            const QString text = FileProblemText(FileAction::Save, path, problem);
            EXPECT_EQ(text, LoadQString(13061).arg(QStringLiteral("plan.s55")));
            EXPECT_NE(text, LoadQString(62115).arg(QStringLiteral("plan.s55")));
        }
        SetInterfaceLanguage(language);
    }
    // What fits is saved.
    FileProblem problem;
    EXPECT_TRUE(SaveFileAtomically(path, problem, Writes(64 * 1024)));
    EXPECT_EQ(Contents(path), QByteArray(64 * 1024, 'x'));
}

// A disk that takes no writing, and a folder the user may not write in:
// each named, the old file kept.
TEST(AtomicSave, AReadOnlyDiskAndADeniedFolderAreNamed)
{
    {
        SmallDisk disk("size=256k");
        if (!disk.Mounted())
            GTEST_SKIP() << disk.Why();
        const QString path = disk.File("plan.s55");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("old"), 3);
        }
        if (!disk.MakeReadOnly())
            GTEST_SKIP() << "the disk cannot be made read-only here";
        for (const QString& target : {path, disk.File("new.s55")}) {
            SCOPED_TRACE(target.toStdString());
            FileProblem problem;
            EXPECT_FALSE(SaveFileAtomically(target, problem, Writes(10)));
            EXPECT_EQ(problem.m_cause, FileProblem::Cause::ReadOnlyDisk);
        }
        EXPECT_EQ(Contents(path), "old");
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder anyone may look in but only its owner (root) may write in.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                                      | QFile::ExeGroup));
    const QString path = dir.filePath("plan.s55");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("old"), 3);
    }
    std::string why;
    const int cause = unprivileged::Run(
        [&] {
            FileProblem problem;
            return SaveFileAtomically(path, problem, Writes(10)) ? 99 : int(problem.m_cause);
        },
        why);
    if (cause < 0)
        GTEST_SKIP() << why;
    EXPECT_EQ(cause, int(FileProblem::Cause::AccessDenied));
    EXPECT_EQ(Contents(path), "old");
}

// A file system that keeps no blocks at all (the kernel's /proc says it has
// none, and none free) takes no new file; that is not a full disk, and the
// message must not send the user off to free room on it.
TEST(AtomicSave, AFileSystemWithoutBlocksIsNotCalledFull)
{
    struct statvfs proc {};
    if (::statvfs("/proc", &proc) != 0 || proc.f_blocks != 0)
        GTEST_SKIP() << "/proc is not a file system without blocks here";
    const QString path = QStringLiteral("/proc/solvane-atomic-save-test.s55");
    FileProblem problem;
    EXPECT_FALSE(SaveFileAtomically(path, problem, Writes(10)));
    EXPECT_NE(problem.m_cause, FileProblem::Cause::DiskFull);
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::AccessDenied);
    EXPECT_FALSE(QFile::exists(path));
}

// The reader sees the file as it lies on the disk, patched header and all,
// before it takes the target's name; a file it refuses never does: the old
// file stays, no temporary file is left, and the message gives the reader's
// own cause after saying that the file was not saved.
TEST(AtomicSave, TheReaderTakesTheFileBeforeItTakesItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plan.s55");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("old"), 3);
    }
    // Written as the drawing writers write: the body, then the header over
    // its place at the start.
    const auto write = [](CFile& file) {
        file.Write("....body of the drawing", 23);
        file.Seek(0, CFile::begin);
        file.Write("HEAD", 4);
        file.Seek(0, CFile::end);
        file.Write("!", 1);
    };
    const QByteArray expected("HEADbody of the drawing!");
    QByteArray seen;
    bool onDisk = false;
    const auto reader = [&](bool takes) {
        return [&, takes](std::span<const unsigned char> bytes, FileProblem& problem) {
            seen = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            // Not yet in place: the target still holds the old file.
            onDisk = Contents(path) == "old";
            if (takes)
                return true;
            problem = FileProblem(FileProblem::Cause::Damaged);
            problem.m_offset = 810;
            return false;
        };
    };

    FileProblem problem;
    const UiLanguage language = InterfaceLanguage();
    for (const UiLanguage shown : {UiLanguage::English, UiLanguage::Japanese}) {
        SetInterfaceLanguage(shown);
        seen.clear();
        onDisk = false;
        EXPECT_FALSE(SaveFileAtomically(path, problem, write, reader(false)));
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(onDisk);
        EXPECT_EQ(Contents(path), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.s55"});
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::NotReadBack);
        const QString text = FileProblemText(FileAction::Save, path, problem);
        const QString said = LoadQString(62106).arg(QStringLiteral("plan.s55"), QStringLiteral("810"));
        EXPECT_EQ(text, LoadQString(13500).arg(QStringLiteral("plan.s55"), said)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("810")));
    }
    SetInterfaceLanguage(language);

    seen.clear();
    EXPECT_TRUE(SaveFileAtomically(path, problem, write, reader(true)));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Contents(path), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.s55"});
}

} // namespace
