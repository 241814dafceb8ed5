// Saving a drawing of N objects (10,000 and 100,000 lines, polygons,
// rectangles and circles scattered over four layers) as DWG through the
// DWG writer's helper under Node.js, beside writing the same drawing's DXF
// file alone, the first part of the export, as the baseline of this machine
// and run. The ratio of the two is what the DWG costs over the DXF; their
// items per second at both sizes show whether the export grows linearly.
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

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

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
    for (auto _ : state) {
        QuietHost host;
        FileProblem problem;
        if (!ExportDWG(doc, path, host, problem, &setup)) {
            state.SkipWithError(FileProblemText(FileAction::Save, path, problem).toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * objects);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}

BENCHMARK(BM_DxfFileWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DwgExport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv);
}
