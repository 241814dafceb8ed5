#pragma once
// The environment for a test that runs its own test program again to run
// one case in a process of its own (as another user, beside a second start
// of the application...). The parent's test framework variables must not
// reach the child: with the parent's share of a sharded run (GTEST_SHARD_INDEX
// of GTEST_TOTAL_SHARDS) the child runs no test at all in any share but the
// first, and with its output file, filter or repeat count it would write
// over the parent's report or run other cases than the one it was started
// for. The child's own command line says what it runs.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace childtest {

// Whether a variable steers the test framework rather than the program.
inline bool IsTestFrameworkVariable(const QString& name)
{
    static const QStringList kRunnerVariables{
        QStringLiteral("TEST_TOTAL_SHARDS"),     QStringLiteral("TEST_SHARD_INDEX"),
        QStringLiteral("TEST_SHARD_STATUS_FILE"), QStringLiteral("TEST_PREMATURE_EXIT_FILE"),
        QStringLiteral("TEST_WARNINGS_OUTPUT_FILE"), QStringLiteral("XML_OUTPUT_FILE"),
    };
    return name.startsWith(QStringLiteral("GTEST_")) || kRunnerVariables.contains(name);
}

// This process's environment without the test framework's variables.
inline QProcessEnvironment Environment(const QProcessEnvironment& from = QProcessEnvironment::systemEnvironment())
{
    QProcessEnvironment env = from;
    for (const QString& name : from.keys()) {
        if (IsTestFrameworkVariable(name))
            env.remove(name);
    }
    return env;
}

} // namespace childtest
