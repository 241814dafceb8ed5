// The memory a user's machine gives the program for a large drawing: a DXF
// of lines (100,000 and, with SOLVANE_BENCH_MILLION=1, 1,000,000 of them)
// opened and shown in a window, its peak resident memory (peak_MB) and what
// it holds once shown (held_MB); then the drawing saved as .vq60, the memory
// the save adds above what the shown drawing held (save_extra_MB, the peak
// during the save less the resident memory before it). Each figure comes
// from a process of its own (this program started again for one step), so
// that no earlier step's peak counts; the processes ask for large heap
// pages as the program does. The baseline, in the same run: a process that
// reads the same file's bytes and splits them into lines (x_bytes: the peak
// against that one's).

#include "ImportSupport.h"
#include "LargeDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/OpenDWGio.h"
#include "formats/vq60/VQ60File.h"
#include "platform/FileProblem.h"
#include "platform/HeapPages.h"
#include "platform/WholeFile.h"
#include "view/SolvaneView.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

// n lines in rows of 1,000 on layer 0, each 8 x 6 units.
std::string LinesDxf(int n)
{
    DxfText pair(std::size_t(n) * 90 + 1024, 4);
    pair.Header();
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    for (int i = 0; i < n; ++i) {
        const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        pair(0, "LINE");
        pair(8, "0");
        pair(10, x);
        pair(20, y);
        pair(11, x + 8);
        pair(21, y + 6);
    }
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return pair.Take();
}

// Forgets the peak so far: from here the peak is the resident memory now.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// ---- the steps, each in a process of its own ----------------------------------------------------

int ReadBytesStep(const QString& path)
{
    QByteArray bytes;
    FileProblem problem;
    const auto whole = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        return ends.size;
    };
    if (!ReadWholeFile(path, bytes, problem, whole))
        return 1;
    std::size_t lines = 0;
    for (const char* p = bytes.constData(); (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(bytes.constData() + bytes.size() - p))));) {
        ++p;
        ++lines;
    }
    std::printf("peak=%f held=%f lines=%zu\n", PeakMegabytes(), ResidentMegabytes(), lines);
    return 0;
}

int OpenStep(const QString& path, const QString& savePath)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    doc->SetPageSizeFromPrinter(0);
    doc->OnNewDocument(nullptr);
    QuietHost host;
    FileProblem problem;
    if (ImportDxfFile(*doc, path, 100.0, true, host, problem) != 1)
        return 1;
    // Shown as a window shows it after opening, painted once.
    std::unique_ptr<CSolvaneView> view = MakeLargeDrawingView(*doc);
    view->Invalidate();
    view->UpdateWindow();
    const double peak = PeakMegabytes(), held = ResidentMegabytes();
    double saveExtra = -1;
    if (!savePath.isEmpty()) {
        if (!ResetPeak())
            return 2;
        const double before = ResidentMegabytes();
        FileProblem saveProblem;
        if (!WriteVQ60File(*doc, savePath, saveProblem))
            return 3;
        saveExtra = PeakMegabytes() - before;
    }
    std::printf("peak=%f held=%f save_extra=%f objects=%d\n", peak, held, saveExtra,
                doc->GetActiveLayer() ? doc->GetActiveLayer()->m_shapes.GetSize() : -1);
    view.reset();
    return 0;
}

// ---- the benchmarks, which start the steps ---------------------------------------------------------

std::string g_self;

struct LinesFile {
    QTemporaryDir dir;
    QString path;
    explicit LinesFile(int n) : path(dir.filePath(QStringLiteral("lines.dxf")))
    {
        const std::string text = LinesDxf(n);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.data(), qint64(text.size()));
    }
};

const LinesFile& FileOf(int n)
{
    static std::map<int, std::unique_ptr<LinesFile>> files;
    auto& f = files[n];
    if (!f)
        f = std::make_unique<LinesFile>(n);
    return *f;
}

// The figures a step printed, by name; empty when it failed.
std::map<std::string, double> RunStep(const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromStdString(g_self), arguments);
    std::map<std::string, double> figures;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return figures;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    for (const QString& item : out.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq > 0)
            figures[item.left(eq).toStdString()] = item.mid(eq + 1).toDouble();
    }
    return figures;
}

std::map<int, double>& BytesPeaks()
{
    static std::map<int, double> peaks;
    return peaks;
}

void BM_ReadBytesBaseline(benchmark::State& state)
{
    const int n = int(state.range(0));
    const LinesFile& file = FileOf(n);
    std::map<std::string, double> figures;
    for (auto _ : state)
        figures = RunStep({QStringLiteral("--step=bytes"), file.path});
    if (figures.empty()) {
        state.SkipWithError("the step failed");
        return;
    }
    BytesPeaks()[n] = figures["peak"];
    state.counters["peak_MB"] = figures["peak"];
    state.counters["lines"] = double(n);
}

void BM_OpenAndShowDxfLines(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool save = state.range(1) != 0;
    const LinesFile& file = FileOf(n);
    std::map<std::string, double> figures;
    for (auto _ : state) {
        QStringList arguments{QStringLiteral("--step=open"), file.path};
        if (save)
            arguments << file.dir.filePath(QStringLiteral("saved.vq60"));
        figures = RunStep(arguments);
    }
    if (figures.empty() || figures["objects"] != double(n)) {
        state.SkipWithError("the drawing did not open, show or save");
        return;
    }
    state.counters["peak_MB"] = figures["peak"];
    state.counters["held_MB"] = figures["held"];
    if (save)
        state.counters["save_extra_MB"] = figures["save_extra"];
    state.counters["lines"] = double(n);
    if (const auto it = BytesPeaks().find(n); it != BytesPeaks().end() && it->second > 0)
        state.counters["x_bytes"] = figures["peak"] / it->second;
}

void Register(int n)
{
    benchmark::RegisterBenchmark("BM_ReadBytesBaseline", BM_ReadBytesBaseline)->Arg(n)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const int save : {0, 1})
        benchmark::RegisterBenchmark("BM_OpenAndShowDxfLines", BM_OpenAndShowDxfLines)
            ->Args({n, save})
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv)
{
    RestartWithLargeHeapPages(argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 3 && std::strcmp(argv[1], "--step=bytes") == 0)
        return ReadBytesStep(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--step=open") == 0) {
        QApplication app(argc, argv);
        return OpenStep(QString::fromLocal8Bit(argv[2]), argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath().toStdString();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Register(100000);
    if (MillionObjectRunsWanted())
        Register(1000000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
