#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "platform/DocTemplate.h"
#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

// The environment that makes a copy of this test program start the
// application (the disabled test at the end).
constexpr char kSocketVar[] = "SOLVANE_TEST_APP_SOCKET";
constexpr char kArgsVar[] = "SOLVANE_TEST_APP_ARGS";   // one per line

// Longest wait of any step; reached only when something is broken.
constexpr int kGuardMs = 30000;

bool RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(kGuardMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Every file opens as an archive drawing: the test is about who opens
// what, not about reading.
void AcceptEveryDrawing(CSolvaneApp& app)
{
    app.m_readers.openArchive = [](CSolvaneDoc&, const QString&) { return true; };
}

QStringList OpenPaths(const CSolvaneApp& app)
{
    QStringList out;
    for (CDocument* document : app.GetDrawingTemplate()->GetDocuments())
        out.append(document->GetPathName());
    return out;
}

// A start of the application in a process of its own.
struct Start {
    QProcess process;
    QString output;

    void Launch(const QString& socket, const QStringList& args, const QString& workingDir)
    {
        // The copy runs the one case its command line names, whatever share of
        // the tests this run has.
        QProcessEnvironment env = childtest::Environment();
        env.insert(kSocketVar, socket);
        env.insert(kArgsVar, args.join('\n'));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingDir);
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({"--gtest_also_run_disabled_tests", "--gtest_filter=AppProcess.DISABLED_Start"});
        process.start();
    }
    bool Finish()
    {
        const bool done = RunUntil([this] { return process.state() == QProcess::NotRunning; });
        output = QString::fromUtf8(process.readAllStandardOutput());
        return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    QStringList Lines(const QString& tag) const
    {
        QStringList out;
        for (const QString& line : output.split('\n')) {
            if (line.startsWith(tag + ":"))
                out.append(line.mid(tag.size() + 1));
        }
        return out;
    }
};

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ASSERT_TRUE(m_work.isValid());
        ASSERT_TRUE(QDir(m_work.path()).mkdir("sub dir"));
        m_socket = m_runtime.filePath("solvane-instance");
        m_a = WriteFile(m_work.filePath("a.slf"), "a");
        m_c = WriteFile(m_work.filePath("sub dir/c.slf"), "c");
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    QTemporaryDir m_runtime;   // stands for the private runtime folder
    QTemporaryDir m_work;      // the second start's working folder
    QString m_socket;
    QString m_a;
    QString m_c;
};

TEST_F(SecondStart, HandsItsFilesToTheRunningInstanceAndEnds)
{
    auto first = StartApp({}, 2, [this](CSolvaneApp& app) {
        app.m_instanceSocketPath = m_socket;
        AcceptEveryDrawing(app);
    });
    ASSERT_TRUE(first);
    first->GetMainFrame()->showMinimized();

    Start second;
    second.Launch(m_socket, {"a.slf", "-x", "missing.slf", "sub dir/c.slf"}, m_work.path());
    ASSERT_TRUE(second.Finish()) << second.output.toStdString();
    EXPECT_EQ(second.Lines("started"), QStringList{"0"});
    EXPECT_TRUE(second.Lines("opened").isEmpty());

    // The running instance opens the files in order, the flag left out,
    // and says which name it could not open.
    EXPECT_TRUE(RunUntil([&] { return OpenPaths(*first).size() == 2; }));
    EXPECT_EQ(OpenPaths(*first), (QStringList{m_a, m_c}));
    EXPECT_EQ(m_messages.texts,
              std::vector<QString>{LoadQString(61697) + "\n" + LoadQString(62100).arg("missing.slf")});
    EXPECT_FALSE(first->GetMainFrame()->isMinimized());

    // A second start without files only brings the window forward.
    first->GetMainFrame()->showMinimized();
    Start third;
    third.Launch(m_socket, {}, m_work.path());
    ASSERT_TRUE(third.Finish()) << third.output.toStdString();
    EXPECT_EQ(third.Lines("started"), QStringList{"0"});
    EXPECT_TRUE(RunUntil([&] { return !first->GetMainFrame()->isMinimized(); }));
    EXPECT_EQ(OpenPaths(*first).size(), 2);
}

TEST_F(SecondStart, OpensItsOwnFilesWhenNoInstanceAnswers)
{
    Start only;
    only.Launch(m_socket, {"a.slf", "-x", "sub dir/c.slf"}, m_work.path());
    ASSERT_TRUE(only.Finish()) << only.output.toStdString();
    EXPECT_EQ(only.Lines("started"), QStringList{"1"});
    EXPECT_EQ(only.Lines("opened"), (QStringList{m_a, m_c}));
}

TEST_F(SecondStart, AStartWhoseFilesAllFailEndsAndOneGoodFileIsEnough)
{
    auto none = StartApp({m_work.filePath("missing.slf"), m_work.filePath("gone.slf")}, 0, AcceptEveryDrawing);
    EXPECT_FALSE(none);
    // One message for the start, naming each file with its cause.
    EXPECT_EQ(m_messages.texts, std::vector<QString>{LoadQString(61697) + "\n" + LoadQString(62100).arg("missing.slf")
                                                     + "\n" + LoadQString(62100).arg("gone.slf")});

    m_messages.texts.clear();
    auto some = StartApp({m_work.filePath("missing.slf"), m_a}, 0, AcceptEveryDrawing);
    ASSERT_TRUE(some);
    EXPECT_EQ(OpenPaths(*some), QStringList{m_a});
    EXPECT_EQ(m_messages.texts,
              std::vector<QString>{LoadQString(61697) + "\n" + LoadQString(62100).arg("missing.slf")});
    // A start that named files runs no start-up action.
    EXPECT_EQ(some->GetDrawingTemplate()->GetDocuments().size(), 1u);
}

// A start naming many files that cannot be opened says so in one message:
// the first line once, the first twenty files with their causes, and how
// many more there were; a file that opens among them still opens.
TEST_F(SecondStart, ManyFilesThatFailAreNamedInOneMessage)
{
    QStringList files;
    for (int i = 0; i < 30; ++i)
        files.append(m_work.filePath(QString("missing-%1.slf").arg(i)));
    files.insert(5, m_a);
    auto app = StartApp(files, 0, AcceptEveryDrawing);
    ASSERT_TRUE(app);
    EXPECT_EQ(OpenPaths(*app), QStringList{m_a});
    QString expected = LoadQString(61697);
    for (int i = 0; i < 20; ++i)
        expected += "\n" + LoadQString(62100).arg(QString("missing-%1.slf").arg(i));
    expected += "\n" + LoadQString(13504).arg(10);
    EXPECT_EQ(m_messages.texts, std::vector<QString>{expected});
}

// One start of the application, as a second process of the tests above.
TEST(AppProcess, DISABLED_Start)
{
    const QString socket = qEnvironmentVariable(kSocketVar);
    const QString joined = qEnvironmentVariable(kArgsVar);
    const QStringList args = joined.isEmpty() ? QStringList() : joined.split('\n');
    ScopedProfile profile;
    MessageRecorder messages;
    auto app = StartApp(args, 2, [&](CSolvaneApp& a) {
        a.m_instanceSocketPath = socket;
        AcceptEveryDrawing(a);
    });
    std::printf("started:%d\n", app ? 1 : 0);
    if (app) {
        for (const QString& path : OpenPaths(*app))
            std::printf("opened:%s\n", path.toUtf8().constData());
        app->ExitInstance();
    }
    std::fflush(stdout);
}

}  // namespace
