// What the program takes a path on disk to be, by what the file holds and
// then by its name: a folder's name says nothing of the files in it, and
// only a plain file is looked into, so that a pipe (or a device) given as a
// drawing is never opened to read, which would wait for a writer that may
// never come.

#include "formats/FileFormats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(FileKindOnDisk, AFoldersNameSaysNothingOfTheFilesInIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* folder;
        const char* file;
        QByteArray holds;
        FileFormat format;
    };
    const QByteArray text("a note, no drawing");
    const QByteArray vq60 = QByteArray("VQ60\x32\x30\x00\x07", 8) + QByteArray(64, '\0');
    const Case cases[] = {
        {"dir.dxf", "plan", text, FileFormat::Unknown},
        {"dir.s55", "plan", text, FileFormat::Unknown},
        {"old.VQ60", "copy", text, FileFormat::Unknown},
        {"dir.dxf", "plan.s55", text, FileFormat::S55},
        {"dir.dxf", "plan", vq60, FileFormat::VQ60},
        {"a.b.slf", ".hidden", text, FileFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.file);
        const QString folder = dir.filePath(QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.file));
        Write(path, c.holds);
        EXPECT_EQ(FileKindOfFile(path).Format(), c.format);
    }
}

TEST(FileKindOnDisk, APipeIsNotOpenedToBeLookedInto)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"pipe", "pipe.dxf"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        const QByteArray encoded = QFile::encodeName(path);
        ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0);
        auto asked = std::async(std::launch::async, [path] { return FileKindOfFileContent(path).Format(); });
        if (asked.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the waiting open go (a writer comes and leaves at once)
            // before failing.
            const int writer = ::open(encoded.constData(), O_WRONLY);
            if (writer >= 0)
                ::close(writer);
            asked.wait();
            FAIL() << "the content check waited for a writer to the pipe";
        }
        EXPECT_EQ(asked.get(), FileFormat::Unknown);
        // By its name alone.
        EXPECT_EQ(FileKindOfFile(path).Format(), QString::fromLatin1(name).endsWith(".dxf") ? FileFormat::DXF
                                                                                           : FileFormat::Unknown);
    }
}

} // namespace
