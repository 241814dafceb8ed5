// A test that runs its own program again for one case in a process of its
// own must see that case run in the child, whatever the parent's test run
// was told: a share of a sharded run, a report file, a filter, a repeat count.

#include "support/ChildTestRun.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Disabled so that an ordinary run passes over it. The test below starts this same program with a
// filter naming this case and the flag that lets disabled cases run, then looks for the printed
// line in the child's output, so the case name and the text must match there.
TEST(ChildTestRun, DISABLED_TheCaseOfItsOwn)
{
    std::printf("the child's case ran\n");
    std::fflush(stdout);
}

TEST(ChildTestRun, TheChildRunsItsOneCaseWhateverTheParentRunWasTold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString report = dir.filePath(QStringLiteral("parent.xml"));
    struct Told {
        const char* what;
        std::vector<std::pair<QString, QString>> variables;
    };
    // One case alone has index 0 in the sharding. As share 1 of 2, the child would leave it out,
    // since 0 % 2 is not 1, and could still exit with 0. A repeat count of 3 would print the line
    // three times.
    const std::vector<Told> runs{
        {"the second of two shares", {{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "1"}}},
        {"the last of five shares, through the runner's names", {{"TEST_TOTAL_SHARDS", "5"}, {"TEST_SHARD_INDEX", "4"}}},
        {"a report file", {{"GTEST_OUTPUT", "xml:" + report}, {"XML_OUTPUT_FILE", report}}},
        {"a repeat count and a shuffle", {{"GTEST_REPEAT", "3"}, {"GTEST_SHUFFLE", "1"}}},
        {"a status file of the shares", {{"GTEST_SHARD_STATUS_FILE", dir.filePath(QStringLiteral("status"))}}},
    };
    for (const Told& told : runs) {
        SCOPED_TRACE(told.what);
        // Starts from the real environment, so whatever this run was itself told is passed through
        // the same call.
        QProcessEnvironment parent = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : told.variables)
            parent.insert(name, value);
        QProcess child;
        child.setProcessEnvironment(childtest::Environment(parent));
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=ChildTestRun.DISABLED_TheCaseOfItsOwn"});
        // False after two minutes, and also when the child could not be started.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // Exactly one: none means the case was left out, more that it was repeated.
        EXPECT_EQ(out.count(QStringLiteral("the child's case ran")), 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test."))) << out.toStdString();
        // The folder is new and nothing here writes the report, so a file by that name can only
        // come from the child.
        EXPECT_FALSE(QFileInfo::exists(report)) << "the child wrote over the parent's report";
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("status"))));
    }
}

TEST(ChildTestRun, TheProgramsOwnVariablesReachTheChild)
{
    // Starts empty, so the whole list of keys can be compared: two stay, the shard index goes.
    QProcessEnvironment parent;
    parent.insert(QStringLiteral("HOME"), QStringLiteral("/home/someone"));
    parent.insert(QStringLiteral("SOLVANE_TEST_READ_ONLY_TARGET"), QStringLiteral("/tmp/plan.dwg"));
    parent.insert(QStringLiteral("GTEST_SHARD_INDEX"), QStringLiteral("1"));
    const QProcessEnvironment child = childtest::Environment(parent);
    EXPECT_EQ(child.keys(), (QStringList{QStringLiteral("HOME"), QStringLiteral("SOLVANE_TEST_READ_ONLY_TARGET")}));
    EXPECT_EQ(child.value(QStringLiteral("HOME")), QStringLiteral("/home/someone"));
}

} // namespace
