// A drawing that cannot be read names its cause, the same one however the
// path fails to lead to a file: a name that is not there, and a path that
// goes through a plain file as if it were a folder (ENOTDIR), are both a
// file not found; a folder and a pipe are not files that can be read (the
// pipe never waited on).

#include "platform/FileProblem.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(FileCauses, APathThatLeadsToNoFileNamesWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plan.s55"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a drawing");
    }
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.s55"))));
    const QString pipe = dir.filePath(QStringLiteral("pipe.s55"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        const char* what;
        QString path;
        FileProblem::Cause cause;
    };
    const Case cases[] = {
        {"a name that is not there", dir.filePath(QStringLiteral("gone.s55")), FileProblem::Cause::NotFound},
        {"through a plain file as if a folder", plain + QStringLiteral("/inner.s55"), FileProblem::Cause::NotFound},
        {"through a plain file, deeper", plain + QStringLiteral("/a/b.s55"), FileProblem::Cause::NotFound},
        {"a folder", dir.filePath(QStringLiteral("folder.s55")), FileProblem::Cause::NotAFile},
        {"a pipe", pipe, FileProblem::Cause::NotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        FileProblem problem;
        EXPECT_FALSE(ReadWholeFile(c.path, bytes, problem, {}));
        EXPECT_EQ(problem.m_cause, c.cause);
        // The message names the file and says the cause as it does for
        // any file of that cause.
        const QString name = QFileInfo(c.path).fileName();
        const QString text = FileProblemText(FileAction::Open, c.path, problem);
        EXPECT_TRUE(text.contains(name)) << text.toStdString();
        EXPECT_EQ(text, FileProblemText(FileAction::Open, c.path, FileProblem(c.cause)));
    }
}

} // namespace
