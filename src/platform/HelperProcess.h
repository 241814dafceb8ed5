#pragma once
// A helper program run as a separate process for a piece of work the
// program does not do itself (reading a DWG drawing with another vendor's
// reader). It is run directly, never through a shell, with its arguments as
// a list; it gets no input and an environment of only the variables named
// (none that would steer its runtime), and it is held to a time limit, a
// memory limit and a limit on what it may write. Its standard output is the
// result; its standard error is kept (up to a limit) for the message when it
// fails.
//
// It runs in a process group of its own, and whatever ends it (its own end,
// the time limit, too much output, Cancel) ends the whole group, so that no
// process it started outlives it. The program's own end, however it comes
// (killed among the ways), ends the group too: a watcher in the group waits
// on a pipe only the program holds open.
//
// While it runs the caller's poll is called every few milliseconds: the
// progress dialog pumps the windows there, and a poll that throws (Cancel)
// ends the helper at once and passes the exception on. The helper never
// outlives the call.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct HelperRun {
    QString program;
    QStringList arguments;
    QString workingDirectory;          // empty: the caller's
    int timeLimitMs = 120'000;
    std::uint64_t outputLimit = 1ull << 30;   // bytes of standard output
    int errorLimit = 16 * 1024;                // bytes of standard error kept
    // The most memory the helper may take for its data (bytes; 0: no
    // limit of ours). Beyond it the helper's allocations fail.
    std::uint64_t memoryLimit = 0;
    // The environment variables the helper sees, where the caller's
    // environment has them: where programs and temporary files are, the
    // home folder and the language. Every other variable stays behind.
    QStringList passedVariables = BaseVariables();
    // Variables the helper must not see, even when passed.
    QStringList removedVariables;

    static QStringList BaseVariables();
};

struct HelperResult {
    enum class Status {
        Finished,         // it ended by itself: exitCode says how
        NotStarted,       // the program is missing or cannot be run
        TimedOut,         // stopped at the time limit
        OutputTooLarge,   // stopped when its output passed the limit
        Crashed,          // ended by a signal (a memory limit among the causes)
    };
    Status status = Status::NotStarted;
    int exitCode = -1;
    // The signal that ended it (Crashed), 0 where it is not known.
    int signal = 0;
    QByteArray output;
    QByteArray errors;
};

// Runs the helper to its end. poll is called while it runs and may throw;
// the helper is then killed before the exception leaves.
HelperResult RunHelper(const HelperRun& run, const std::function<void()>& poll = {});
