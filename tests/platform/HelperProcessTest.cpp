// The helper program's run, with /bin/sh standing in for the helper: the
// environment it sees is only what the run passes, and every way the run
// ends (time limit, too much output, a Cancel from the poll, its own end)
// ends the processes it started as well as the helper.

#include "platform/HelperProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

HelperRun Shell(const QByteArray& script)
{
    HelperRun run;
    run.program = QStringLiteral("/bin/sh");
    run.arguments = {QStringLiteral("-c"), QString::fromUtf8(script)};
    run.timeLimitMs = 20'000;
    return run;
}

// Waits (at most ten seconds) for the process of the id in the file to end;
// true when it has ended. Its end is an event the kernel reports (a process
// descriptor becomes readable), so nothing here sleeps.
bool Ends(const QString& pidFile)
{
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
    if (pid <= 0)
        return false;
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool ended = poll(&p, 1, 10'000) == 1;
    close(fd);
    return ended;
}

class HelperEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("NODE_V8_COVERAGE", "/tmp/coverage");
        qputenv("NODE_DEBUG", "module");
        qputenv("SOLVANE_TEST_SECRET", "hidden");
        qputenv("LD_LIBRARY_PATH", "/nowhere");
        qputenv("LANG", "ja_JP.UTF-8");
    }
    void TearDown() override
    {
        for (const char* name : {"NODE_V8_COVERAGE", "NODE_DEBUG", "SOLVANE_TEST_SECRET", "LD_LIBRARY_PATH"})
            qunsetenv(name);
        if (m_lang.isNull())
            qunsetenv("LANG");
        else
            qputenv("LANG", m_lang);
    }
    QByteArray m_lang = qgetenv("LANG");
};

TEST_F(HelperEnvironment, OnlyThePassedVariablesReachTheHelper)
{
    const HelperResult r = RunHelper(Shell("env"));
    ASSERT_EQ(r.status, HelperResult::Status::Finished);
    EXPECT_EQ(r.exitCode, 0);
    QStringList names;
    for (const QByteArray& line : r.output.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // The shell sets a few of its own (PWD, SHLVL, _).
        if (eq > 0 && line.indexOf("PWD") != 0 && line.indexOf("SHLVL") != 0 && line.indexOf("_=") != 0
            && !line.mid(eq + 1).isEmpty())
            names << QString::fromUtf8(line.left(eq));
    }
    for (const QString& name : names)
        EXPECT_TRUE(HelperRun::BaseVariables().contains(name)) << name.toStdString();
    EXPECT_TRUE(r.output.contains("LANG=ja_JP.UTF-8\n"));
    EXPECT_FALSE(r.output.contains("NODE_V8_COVERAGE"));
    EXPECT_FALSE(r.output.contains("NODE_DEBUG"));
    EXPECT_FALSE(r.output.contains("hidden"));
    EXPECT_FALSE(r.output.contains("/nowhere"));
}

TEST_F(HelperEnvironment, RemovedVariablesStayBehindEvenWhenPassed)
{
    HelperRun run = Shell("echo \"[$LANG]\"");
    run.removedVariables = {QStringLiteral("LANG")};
    const HelperResult r = RunHelper(run);
    ASSERT_EQ(r.status, HelperResult::Status::Finished);
    EXPECT_EQ(r.output, "[]\n");
}

// The helper starts a process of its own that would outlive it, then ends
// in the way the case says; that process is ended with it.
struct GroupCase {
    const char* name;
    const char* end;   // the shell's last command
    HelperResult::Status status;
    int timeLimitMs = 20'000;
    std::uint64_t outputLimit = 1 << 20;
    bool cancel = false;
};

void PrintTo(const GroupCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelperGroup : public ::testing::TestWithParam<GroupCase> {};

TEST_P(HelperGroup, WhatTheHelperStartedEndsWithIt)
{
    const GroupCase& c = GetParam();
    QTemporaryDir dir;
    const QString child = QDir(dir.path()).filePath(QStringLiteral("child"));
    const QString helper = QDir(dir.path()).filePath(QStringLiteral("helper"));
    // The started process keeps no pipe of the helper's open, so that only
    // ending the group can end it.
    HelperRun run = Shell("sleep 60 >/dev/null 2>&1 & echo $! > '" + child.toUtf8() + "'\necho $$ > '"
                          + helper.toUtf8() + "'\n" + c.end);
    run.timeLimitMs = c.timeLimitMs;
    run.outputLimit = c.outputLimit;
    HelperResult r;
    if (c.cancel) {
        // Cancel once the helper has said who it is.
        EXPECT_THROW(RunHelper(run,
                               [&] {
                                   if (QFileInfo(helper).size() > 0)
                                       throw std::runtime_error("cancel");
                               }),
                     std::runtime_error);
    } else {
        r = RunHelper(run);
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_TRUE(Ends(helper));
    EXPECT_TRUE(Ends(child));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HelperGroup,
    ::testing::Values(GroupCase{"out of time", "exec sleep 30", HelperResult::Status::TimedOut, 1000},
                      GroupCase{"too much output", "exec yes 0", HelperResult::Status::OutputTooLarge, 20'000,
                                64 * 1024},
                      GroupCase{"cancelled", "exec sleep 30", HelperResult::Status::Finished, 20'000, 1 << 20, true},
                      GroupCase{"its own end", "exit 0", HelperResult::Status::Finished}));

// The program is killed while the helper runs: what the helper started
// ends with the helper, though only the helper has the parent-death signal.
// The program here is a child of the test that runs the helper and is
// killed once the helper has said who it and its own child are.
TEST(HelperOrphans, WhatTheHelperStartedEndsWhenTheProgramIsKilled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString child = QDir(dir.path()).filePath(QStringLiteral("child"));
    const QString helper = QDir(dir.path()).filePath(QStringLiteral("helper"));
    const QString ready = QDir(dir.path()).filePath(QStringLiteral("ready"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ready).constData(), 0600), 0);
    const HelperRun run = Shell("sleep 60 >/dev/null 2>&1 & echo $! > '" + child.toUtf8() + "'\necho $$ > '"
                                + helper.toUtf8() + "'\necho ready > '" + ready.toUtf8() + "'\nexec sleep 60");
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        RunHelper(run);
        ::_exit(0);
    }
    // Ready once the helper writes to the pipe; a program that ends first
    // fails the test rather than holding it.
    const int readyFd = ::open(QFile::encodeName(ready).constData(), O_RDONLY | O_NONBLOCK);
    const int programFd = int(syscall(SYS_pidfd_open, program, 0));
    ASSERT_GE(readyFd, 0);
    ASSERT_GE(programFd, 0);
    QByteArray said;
    for (;;) {
        pollfd waits[2] = {{readyFd, POLLIN, 0}, {programFd, POLLIN, 0}};
        ASSERT_GT(::poll(waits, 2, -1), 0);
        char buffer[16];
        const ssize_t got = ::read(readyFd, buffer, sizeof buffer);
        if (got > 0)
            said.append(buffer, got);
        if (said.contains('\n'))
            break;
        ASSERT_EQ(waits[1].revents, 0) << "the program ended before the helper was ready";
    }
    ::close(readyFd);
    ::close(programFd);
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    // What is still there is not left behind by the test.
    for (const QString& pidFile : {helper, child}) {
        const bool ended = Ends(pidFile);
        EXPECT_TRUE(ended) << pidFile.toStdString();
        QFile f(pidFile);
        if (!ended && f.open(QIODevice::ReadOnly)) {
            const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
            if (pid > 0)
                ::kill(pid, SIGKILL);
        }
    }
}

} // namespace
