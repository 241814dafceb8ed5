// Start-up to the first painted window, as the user waits for it: a new
// process from its start to the end of its first window's first paint.
//   - the program started through its launcher, as the desktop entry and
//     scripts/run start it (bench_startup_launcher: the launcher built to
//     start this executable; it gives the allocator's setting and executes
//     the program, which then goes through main's own steps: the
//     application, its main window and the first drawing window);
//   - the program started directly, which starts itself again for the
//     allocator's large pages where the system asks for them;
//   - the program with the setting already in the environment, so that it
//     does not start again (what the launcher adds to it is the difference
//     to the first);
//   - a minimal Qt Widgets program (bench_startup_minimal: a main window with
//     a menu and a label), the baseline.
// The program runs here as a child of this benchmark, in this executable
// (which links what the program links) with "--first-paint-child" as its
// first argument; each child prints the monotonic clock at the end of its
// first paint and leaves at once. Settings, the desktop's file types and the
// single-instance socket go to folders of their own, so that the user's
// neither steer nor see the runs.
//
// Counters: ms from the start to the painted window; x_minimal the ratio to
// the minimal program in the same run.

#include "app/SolvaneApp.h"
#include "platform/DispatchGuard.h"
#include "platform/GuardedApplication.h"
#include "platform/HeapPages.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildFlag = "--first-paint-child";

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Prints the clock once the first paint has been shown, and leaves without
// the program's own ending (not part of what is timed).
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && watched->isWidgetType()) {
            m_seen = true;
            // After the paint and the flush that shows it.
            QTimer::singleShot(0, [] {
                std::printf("%lld\n", static_cast<long long>(MonotonicNanoseconds()));
                std::fflush(stdout);
                _exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

// The program's main, with the first paint watched.
int RunChild(int argc, char** argv)
{
    RestartWithLargeHeapPages(argv);
    CGuardedApplication qtApp(argc, argv);
    QApplication::setOrganizationName("Quorvelin");
    QApplication::setApplicationName("Solvane");
    QApplication::setQuitOnLastWindowClosed(false);
    FirstPaint watch;
    qtApp.installEventFilter(&watch);

    // The single-instance check as the program makes it, in the runtime
    // folder the benchmark gives (so every run is on its own, whatever
    // instance the user has).
    CSolvaneApp app;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    arguments.removeAll(QString::fromLatin1(kChildFlag));
    bool started = false;
    RunGuarded(DispatchKind::Command, nullptr, [&] { started = app.InitInstance(arguments); });
    if (!started)
        return 1;
    return QApplication::exec();
}

std::string SelfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    path[length] = '\0';
    return path;
}

// A program built beside this one.
std::string Beside(const char* name)
{
    const std::string self = SelfPath();
    return self.substr(0, self.rfind('/') + 1) + name;
}

// Starts a program and answers the seconds to its first painted window (or
// a negative value when it did not paint).
double TimeToFirstPaint(const std::string& program, bool child, const std::map<std::string, std::string>& extra)
{
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
        const std::string entry(*v);
        const std::string name = entry.substr(0, entry.find('='));
        if (extra.find(name) == extra.end())
            variables.push_back(entry);
    }
    for (const auto& [name, value] : extra)
        variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = program;
    std::string flag = kChildFlag;
    std::vector<char*> argv{path.data()};
    if (child)
        argv.push_back(flag.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const std::int64_t start = MonotonicNanoseconds();
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(n));
    close(out[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const long long painted = std::atoll(text.c_str());
    if (painted <= start)
        return -1;
    return double(painted - start) / 1e9;
}

QTemporaryDir* g_home = nullptr;
std::map<std::string, double> g_seconds;

// The runtime folder of the runs: private, as the desktop's is.
std::string RuntimeFolder()
{
    const std::string folder = (g_home->path() + "/runtime").toStdString();
    mkdir(folder.c_str(), 0700);
    return folder;
}

// A run leaves at its first paint, without its own ending, so its
// single-instance socket stays behind: removed between runs (untimed), so
// that each start finds none, as a user's first start does.
void RemoveInstanceSocket()
{
    std::remove((RuntimeFolder() + "/solvane-instance").c_str());
}

enum Start { kMinimal, kDirectly, kSettingGiven, kLauncher };

// range(0): a Start.
void BM_FirstPaint(benchmark::State& state)
{
    const int what = int(state.range(0));
    std::map<std::string, std::string> extra = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"XDG_CONFIG_HOME", (g_home->path() + "/config").toStdString()},
        {"XDG_DATA_HOME", (g_home->path() + "/data").toStdString()},
        {"XDG_CACHE_HOME", (g_home->path() + "/cache").toStdString()},
        {"XDG_RUNTIME_DIR", RuntimeFolder()},
    };
    if (what == kSettingGiven) {
        // What the start again would set; whoever gives it is not overruled.
        const char* present = std::getenv("GLIBC_TUNABLES");
        const std::optional<std::string> settings = HeapPagesSettings(present, true, true);
        extra["GLIBC_TUNABLES"] = settings ? *settings : std::string(present ? present : "");
    }
    const std::string program = what == kMinimal    ? Beside("bench_startup_minimal")
                                : what == kLauncher ? Beside("bench_startup_launcher")
                                                    : SelfPath();
    // A first start writes the settings and the file types: not timed.
    RemoveInstanceSocket();
    if (TimeToFirstPaint(program, what != kMinimal, extra) < 0) {
        state.SkipWithError("the program did not paint");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        RemoveInstanceSocket();
        const double s = TimeToFirstPaint(program, what != kMinimal, extra);
        if (s < 0) {
            state.SkipWithError("the program did not paint");
            return;
        }
        state.SetIterationTime(s);
        seconds += s;
    }
    seconds /= double(state.iterations());
    const char* names[] = {"minimal Qt Widgets program", "started directly (starts again)",
                           "allocator's setting given, no second start", "through the launcher"};
    g_seconds[names[what]] = seconds;
    state.counters["ms"] = seconds * 1000.0;
    if (what != kMinimal && g_seconds[names[kMinimal]] > 0)
        state.counters["x_minimal"] = seconds / g_seconds[names[kMinimal]];
    state.SetLabel(names[what]);
}

BENCHMARK(BM_FirstPaint)->Arg(kMinimal)->Arg(kLauncher)->Arg(kDirectly)->Arg(kSettingGiven)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argc, argv);
    QTemporaryDir home;
    g_home = &home;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
