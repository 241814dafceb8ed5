// Saving a drawing of N objects (1,000, 10,000 and 100,000 lines,
// polygons, rectangles and circles scattered over four layers) as DWG
// through the DWG writer's helper under Node.js, beside writing the same
// drawing's DXF file alone, the first part of the export, as the baseline
// of this machine and run. The ratio of the two is what the DWG costs over
// the DXF; their items per second at the sizes show whether the export
// grows linearly. The fixed part, what an export of a drawing of one line
// costs (Node.js starting and loading the writer and the reader once), is
// shown apart, and so is the first export of each size (files not yet in
// the system's cache) from the warm ones that the time per run gives.
//
// Needs node and the writer that scripts/setup installs in tools/dwg; the
// export's benchmark says so and stops without them.

#include "FormatBenchmarks.h"
#include "ImportSupport.h"
#include "LargeDrawing.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/DwgWriter.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dxf/OpenDWGio.h"
#include "platform/FileProblem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// One drawing of each size, made once.
const CSolvaneDoc& Drawing(int objects)
{
    static std::map<int, std::unique_ptr<CSolvaneDoc>> made;
    std::unique_ptr<CSolvaneDoc>& doc = made[objects];
    if (!doc) {
        LargeDrawingSpec spec;
        spec.objects = objects;
        spec.layers = 4;
        spec.layout = LargeDrawingLayout::kScattered;
        doc = MakeLargeDrawing(spec);
    }
    return *doc;
}

void BM_DxfFileWrite(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const CSolvaneDoc& doc = Drawing(objects);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.dxf"));
    for (auto _ : state) {
        FileProblem problem;
        if (!WriteDXFFile(doc, path, problem)) {
            state.SkipWithError("the DXF file could not be written");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * objects);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

// Seconds one export of the drawing to path takes; negative when it fails
// or what it wrote is no DWG of the version the writer writes.
double ExportSeconds(CSolvaneDoc& doc, const QString& path, const DwgWriterSetup& setup, std::string& why)
{
    QuietHost host;
    FileProblem problem;
    QElapsedTimer clock;
    clock.start();
    const bool written = ExportDWG(doc, path, host, problem, &setup);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QFile file(path);
    if (!written || !file.open(QIODevice::ReadOnly) || file.read(6) != QByteArray(kDwgExportVersion)) {
        why = written ? "what was written is no DWG" : FileProblemText(FileAction::Save, path, problem).toStdString();
        return -1;
    }
    return seconds;
}

void BM_DwgExport(benchmark::State& state)
{
    const DwgWriterSetup setup = FindDwgWriter();
    if (setup.node.isEmpty()
        || !QFileInfo::exists(setup.folder + QStringLiteral("/node_modules/@node-projects/acad-ts/package.json"))) {
        state.SkipWithError("Node.js or the DWG writer (tools/dwg/node_modules) is not installed; scripts/setup "
                            "installs them");
        return;
    }
    const int objects = int(state.range(0));
    CSolvaneDoc& doc = const_cast<CSolvaneDoc&>(Drawing(objects));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.dwg"));
    std::string why;

    // The first export, apart; the baseline: the DXF alone; the fixed part:
    // an export of a drawing of one object.
    const double first = ExportSeconds(doc, path, setup, why);
    // The baseline is the middle of several DXF writes: one write of a
    // small drawing takes milliseconds, which one pause of a loaded machine
    // would double.
    std::vector<double> dxfWrites;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        FileProblem problem;
        if (!WriteDXFFile(doc, dir.filePath(QStringLiteral("plan.dxf")), problem)) {
            state.SkipWithError("the DXF file could not be written");
            return;
        }
        dxfWrites.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(dxfWrites.begin(), dxfWrites.end());
    const double baseline = dxfWrites[dxfWrites.size() / 2];
    const double fixed = ExportSeconds(const_cast<CSolvaneDoc&>(Drawing(1)), dir.filePath(QStringLiteral("one.dwg")),
                                       setup, why);
    if (first < 0 || fixed < 0) {
        state.SkipWithError(why.c_str());
        return;
    }

    double warm = 0;
    for (auto _ : state) {
        const double seconds = ExportSeconds(doc, path, setup, why);
        if (seconds < 0) {
            state.SkipWithError(why.c_str());
            return;
        }
        warm += seconds;
    }
    warm /= double(state.iterations());
    state.SetItemsProcessed(state.iterations() * objects);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["first_s"] = first;
    state.counters["fixed_s"] = fixed;
    state.counters["dxf_s"] = baseline;
    // What the DWG costs over the DXF, whole and without the fixed part.
    state.counters["x_dxf"] = warm / baseline;
    state.counters["x_dxf_less_fixed"] = std::max(warm - fixed, 0.0) / baseline;
}

BENCHMARK(BM_DxfFileWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DwgExport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv);
}
