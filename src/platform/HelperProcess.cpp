#include "platform/HelperProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>

#include <fcntl.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// How long one wait for the helper lasts before the poll runs again.
constexpr int kPollMs = 40;

// Ends the helper's process group: the helper and whatever it started.
// The group bears the helper's process id, which stays the group's while
// any of its processes lives.
void EndGroup(qint64 group)
{
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL);
}

// Ends the helper and its process group on every way out, whether the
// helper is still running or has ended and left processes behind.
class Reaper {
public:
    explicit Reaper(QProcess& process) : m_process(process) {}
    ~Reaper() { End(); }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

    void SetGroup(qint64 group) { m_group = group; }
    void End()
    {
        EndGroup(m_group);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    QProcess& m_process;
    qint64 m_group = 0;
};

// A pipe whose reading end the helper's watcher holds, and whose writing
// end only the program does (neither is passed on by exec). Both are closed
// when the run ends; the writing end also when the program ends.
class ProgramWatch {
public:
    ProgramWatch()
    {
        if (::pipe2(m_ends, O_CLOEXEC) != 0)
            m_ends[0] = m_ends[1] = -1;
    }
    ~ProgramWatch()
    {
        for (const int end : m_ends) {
            if (end >= 0)
                ::close(end);
        }
    }
    ProgramWatch(const ProgramWatch&) = delete;
    ProgramWatch& operator=(const ProgramWatch&) = delete;

    int ReadingEnd() const { return m_ends[0]; }

private:
    int m_ends[2] = {-1, -1};
};

// The watcher, forked in the helper's group before the helper starts: it
// keeps nothing of the helper's open but the reading end, waits until that
// gives its end (the program's run is over, or the program is gone) and
// then ends the group, itself with it. Async-signal-safe calls only.
[[noreturn]] void WatchTheProgram(int readingEnd)
{
    if (readingEnd != 0 && ::dup2(readingEnd, 0) != 0)
        ::_exit(1);
    ::close_range(1, ~0u, 0);
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(0, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            break;
    }
    ::kill(0, SIGKILL);
    ::_exit(0);
}

void KeepErrors(QByteArray& kept, const QByteArray& more, int limit)
{
    if (kept.size() < limit)
        kept.append(more.left(limit - kept.size()));
}

}  // namespace

HelperResult RunHelper(const HelperRun& run, const std::function<void()>& poll)
{
    HelperResult result;
    QProcess process;
    process.setProgram(run.program);
    process.setArguments(run.arguments);
    if (!run.workingDirectory.isEmpty())
        process.setWorkingDirectory(run.workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const QString& name : run.passedVariables) {
        if (system.contains(name) && !run.removedVariables.contains(name))
            environment.insert(name, system.value(name));
    }
    process.setProcessEnvironment(environment);
    const std::uint64_t memoryLimit = run.memoryLimit;
    // The program's end, seen from the helper's group: only this call holds
    // the writing end of the pipe, so the reading end gives its end when the
    // call returns or the program ends in any way (killed among them).
    ProgramWatch watch;
    const int watchEnd = watch.ReadingEnd();
    // In the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([memoryLimit, watchEnd] {
        // A group of its own, which the caller ends as a whole.
        setpgid(0, 0);
        // Ended with the thread that runs it, should the program end first.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (memoryLimit > 0) {
            const rlimit data{rlim_t(memoryLimit), rlim_t(memoryLimit)};
            setrlimit(RLIMIT_DATA, &data);
        }
        // What the helper starts would outlive a program that is killed (the
        // parent-death signal reaches the helper alone): a watcher in the
        // group ends the whole group when the program ends.
        if (watchEnd >= 0 && fork() == 0)
            WatchTheProgram(watchEnd);
    });

    Reaper reaper(process);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(10'000)) {
        result.status = HelperResult::Status::NotStarted;
        return result;
    }
    reaper.SetGroup(process.processId());

    QElapsedTimer clock;
    clock.start();
    bool tooLarge = false;
    bool timedOut = false;
    for (;;) {
        const bool finished = process.waitForFinished(kPollMs);
        const QByteArray more = process.readAllStandardOutput();
        if (std::uint64_t(result.output.size()) + std::uint64_t(more.size()) > run.outputLimit) {
            tooLarge = true;
            break;
        }
        result.output.append(more);
        KeepErrors(result.errors, process.readAllStandardError(), run.errorLimit);
        if (finished || process.state() == QProcess::NotRunning)
            break;
        if (clock.elapsed() >= run.timeLimitMs) {
            timedOut = true;
            break;
        }
        if (poll)
            poll();
    }
    if (tooLarge || timedOut) {
        reaper.End();
        result.status = tooLarge ? HelperResult::Status::OutputTooLarge : HelperResult::Status::TimedOut;
        result.output.clear();
        return result;
    }
    // What was written between the last read and the end.
    const QByteArray rest = process.readAllStandardOutput();
    if (std::uint64_t(result.output.size()) + std::uint64_t(rest.size()) > run.outputLimit) {
        result.status = HelperResult::Status::OutputTooLarge;
        result.output.clear();
        return result;
    }
    result.output.append(rest);
    KeepErrors(result.errors, process.readAllStandardError(), run.errorLimit);
    if (process.exitStatus() == QProcess::CrashExit) {
        result.status = HelperResult::Status::Crashed;
        // What ended it, which the process's own words (often none: a
        // killed process says nothing) may not tell.
        result.signal = process.exitCode();
        return result;
    }
    result.status = HelperResult::Status::Finished;
    result.exitCode = process.exitCode();
    return result;
}

QStringList HelperRun::BaseVariables()
{
    return {QStringLiteral("PATH"),   QStringLiteral("HOME"),     QStringLiteral("TMPDIR"),
            QStringLiteral("LANG"),   QStringLiteral("LANGUAGE"), QStringLiteral("LC_ALL"),
            QStringLiteral("LC_CTYPE"), QStringLiteral("TZ")};
}
