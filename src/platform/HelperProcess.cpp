#include "platform/HelperProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/resource.h>

namespace {

// How long one wait for the helper lasts before the poll runs again.
constexpr int kPollMs = 40;

// Kills the helper on every way out that leaves it running.
class Reaper {
public:
    explicit Reaper(QProcess& process) : m_process(process) {}
    ~Reaper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    Reaper(const Reaper&) = delete;
    Reaper& operator=(const Reaper&) = delete;

private:
    QProcess& m_process;
};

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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : run.removedVariables)
        environment.remove(name);
    process.setProcessEnvironment(environment);
    const std::uint64_t memoryLimit = run.memoryLimit;
    // In the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([memoryLimit] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (memoryLimit > 0) {
            const rlimit data{rlim_t(memoryLimit), rlim_t(memoryLimit)};
            setrlimit(RLIMIT_DATA, &data);
        }
    });

    Reaper reaper(process);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(10'000)) {
        result.status = HelperResult::Status::NotStarted;
        return result;
    }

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
        process.kill();
        process.waitForFinished(2000);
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
        return result;
    }
    result.status = HelperResult::Status::Finished;
    result.exitCode = process.exitCode();
    return result;
}
