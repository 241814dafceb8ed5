// The launcher, as installed: copied into a folder of its own beside a
// stand-in for the program (which prints what it was started with), run as
// a process. It runs the program of its own folder and no other, with the
// arguments and the environment unchanged but for the C library's settings.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <gnu/libc-version.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

const QString kLauncher = QStringLiteral("solvane-launcher");
const QString kProgram = QStringLiteral("solvane");

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> arguments;
    std::optional<std::string> tunables;  // none: not in the environment
    std::optional<std::string> echo;
    std::string program;  // the file that ran
    std::string errors;
};

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(fd);
    return text;
}

// Runs the file with these arguments (argv[0] included; none at all when
// empty) and this environment: the test's own, with the names given set (a
// null value: taken out).
Outcome Start(const std::string& file, std::vector<std::string> argv,
            const std::vector<std::pair<std::string, const char*>>& changes)
{
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string entry(*v);
        const std::string name = entry.substr(0, entry.find('='));
        bool changed = false;
        for (const auto& [n, value] : changes)
            changed = changed || n == name;
        if (!changed)
            variables.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            variables.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    int out[2];
    int err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, file.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    Outcome outcome;
    const std::string text = ReadAll(out[0]);
    outcome.errors = ReadAll(err[0]);
    EXPECT_EQ(spawned, 0) << file;
    if (spawned != 0)
        return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.size() < 2)
            continue;
        const std::string value = line.substr(2);
        const std::optional<std::string> bytes = value == "-" ? std::nullopt : std::optional(FromHex(value));
        switch (line[0]) {
        case 'a':
            outcome.arguments.push_back(*bytes);
            break;
        case 't':
            outcome.tunables = bytes;
            break;
        case 'v':
            outcome.echo = bytes;
            break;
        case 'e':
            outcome.program = *bytes;
            break;
        }
    }
    return outcome;
}

// Whether this machine gives large pages to the memory that asks for them
// and its C library asks: only then does the launcher add its setting.
bool LargePagesOffered()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    int major = 0;
    int minor = 0;
    return std::getline(mode, line) && line.find("[madvise]") != std::string::npos
           && std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) == 2
           && (major > 2 || (major == 2 && minor >= 35));
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path() + QStringLiteral("/app");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_launcher = Install(m_folder, true);
        m_program = (m_folder + QLatin1Char('/') + kProgram).toStdString();
    }

    // A folder with the launcher and, when asked, the stand-in program;
    // answers the launcher's path.
    std::string Install(const QString& folder, bool withProgram)
    {
        const QString built = QCoreApplication::applicationDirPath();
        const QString launcher = folder + QLatin1Char('/') + kLauncher;
        EXPECT_TRUE(QFile::copy(built + QLatin1Char('/') + kLauncher, launcher));
        if (withProgram) {
            EXPECT_TRUE(QFile::copy(built + QStringLiteral("/solvane_launched_stub"), folder + QLatin1Char('/') + kProgram));
        }
        return launcher.toStdString();
    }

    QTemporaryDir m_dir;
    QString m_folder;
    std::string m_launcher;
    std::string m_program;
};

TEST_F(Launcher, RunsTheProgramBesideItWithTheArgumentsUnchanged)
{
    std::vector<std::string> many;
    for (int i = 0; i < 500; ++i)
        many.push_back("drawing-" + std::to_string(i) + ".s55");
    const std::vector<std::vector<std::string>> cases{
        {},
        {"plan.s55"},
        {"My Drawings/plan one.s55", "/abs/two.vqd"},
        {""},
        {"--register-types"},
        {"-", "--", "-x"},
        {"\xff\xfe not text", "\xe6\x97\xa5\xe6\x9c\xac.s55"},
        {"$HOME", "`id`", "a;b", "*", "%F", "line\nbreak"},
        many,
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.empty() ? std::string("no arguments") : arguments.front());
        std::vector<std::string> argv{m_launcher};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const Outcome run = Start(m_launcher, argv, {{"STUB_ECHO", "kept as it is"}});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.program, m_program);
        std::vector<std::string> expected{m_program};
        expected.insert(expected.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(run.arguments, expected);
        EXPECT_EQ(run.echo, std::optional<std::string>("kept as it is"));
        EXPECT_EQ(run.errors, "");
    }
}

// A start with no arguments at all, not even its own name.
TEST_F(Launcher, StartedWithoutItsOwnNameGivesTheProgramItsPath)
{
    const Outcome run = Start(m_launcher, {}, {});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.program, m_program);
    EXPECT_EQ(run.arguments, std::vector<std::string>{m_program});
}

TEST_F(Launcher, GivesTheHeapSettingsUnlessTheyAreGivenAlready)
{
    struct Case {
        const char* present;             // null: not in the environment
        const char* whereLargePagesAre;  // what the program gets where they are offered
    };
    const Case cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608"},
        {"", "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=8388608"},
        {"glibc.malloc.top_pad=65536", "glibc.malloc.top_pad=65536:glibc.malloc.hugetlb=1"},
        // Whoever starts the program may choose otherwise, and is not overruled.
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.hugetlb=1", "glibc.malloc.hugetlb=1"},
    };
    const bool offered = LargePagesOffered();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present ? c.present : "(none)");
        const Outcome run = Start(m_launcher, {m_launcher, "plan.s55"}, {{"GLIBC_TUNABLES", c.present}});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        if (offered)
            EXPECT_EQ(run.tunables, std::optional<std::string>(c.whereLargePagesAre));
        else
            EXPECT_EQ(run.tunables, c.present ? std::optional<std::string>(c.present) : std::nullopt);
        EXPECT_EQ(run.arguments, (std::vector<std::string>{m_program, "plan.s55"}));
    }
}

// Nothing the caller controls chooses the program: not the name it is
// started by, a link to it in another folder, nor PATH; each of those
// folders holds a program of the same name that must not run.
TEST_F(Launcher, RunsOnlyTheProgramInItsOwnFolder)
{
    const QString other = m_dir.path() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    const std::string otherLauncher = Install(other, true);
    ASSERT_EQ(std::remove(otherLauncher.c_str()), 0);
    const std::string link = otherLauncher;
    ASSERT_EQ(symlink(m_launcher.c_str(), link.c_str()), 0);
    const std::string otherFolder = other.toStdString();

    struct Case {
        const char* name;
        std::string file;
        std::string argv0;
    };
    const Case cases[] = {
        {"through a link in another folder", link, link},
        {"named after another folder's file", m_launcher, otherFolder + "/solvane-launcher"},
        {"named by a bare name", m_launcher, "solvane-launcher"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Start(c.file, {c.argv0, "plan.s55"}, {{"PATH", otherFolder.c_str()}});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.program, m_program);
        EXPECT_EQ(run.arguments, (std::vector<std::string>{m_program, "plan.s55"}));
    }
}

// Without the program beside it, the launcher says which file it could not
// start and why, and fails as a shell does for a missing command.
TEST_F(Launcher, SaysWhatIsMissing)
{
    const QString alone = m_dir.path() + QStringLiteral("/alone");
    ASSERT_TRUE(QDir().mkpath(alone));
    const std::string launcher = Install(alone, false);
    // A program of that name elsewhere on PATH is not a way out.
    const Outcome run = Start(launcher, {launcher, "plan.s55"}, {{"PATH", m_folder.toStdString().c_str()}});
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_TRUE(run.arguments.empty());
    const std::string missing = alone.toStdString() + "/solvane: ";
    EXPECT_EQ(run.errors.rfind(missing, 0), 0u) << run.errors;
}

}  // namespace
