// Writing and reading back an archive of 100,000 small objects in memory, as
// undo snapshots and the clipboard do; and storing and loading a whole
// drawing of 100,000 objects (1,000,000 with SOLVANE_BENCH_MILLION=1) as an
// undo step does, read against a copy of the same bytes into fresh memory
// taken the same way, in the same run (the counters x_memcpy).

#include "LargeDrawing.h"

#include "document/SolvaneDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

// A small object with two integers, a byte and a string, so that the per-object cost of the
// archive outweighs that of the data.
class BenchPoint : public CObject {
    DECLARE_SERIAL(BenchPoint)
public:
    void Serialize(CArchive& ar) override
    {
        // The archive stores bare values without field names, so both branches must name the same
        // fields in the same order.
        if (ar.IsStoring())
            ar << m_x << m_y << m_flags << m_name;
        else
            ar >> m_x >> m_y >> m_flags >> m_name;
    }
    int m_x = 0;
    int m_y = 0;
    BYTE m_flags = 0;
    CString m_name;
};

IMPLEMENT_SERIAL(BenchPoint, CObject, 1)

constexpr int kObjects = 100000;

std::vector<std::unique_ptr<BenchPoint>> MakeObjects()
{
    std::vector<std::unique_ptr<BenchPoint>> objects;
    for (int i = 0; i < kObjects; ++i) {
        auto p = std::make_unique<BenchPoint>();
        p->m_x = i;
        p->m_y = -i;
        // Keeps the low eight bits: object 300 gets 44.
        p->m_flags = BYTE(i);
        p->m_name = "pt";
        objects.push_back(std::move(p));
    }
    return objects;
}

// The count comes first and the objects follow through their pointers, the layout SerializeObjects
// reads back in the benchmarks below. Closing the archive flushes its buffer, so callers can use
// the file's length and bytes at once.
void Write(CMemFile& file, const std::vector<std::unique_ptr<BenchPoint>>& objects)
{
    CArchive ar(&file, CArchive::store);
    ar.WriteCount(DWORD(objects.size()));
    for (const auto& p : objects)
        ar << p.get();
    ar.Close();
}

void BM_ArchiveWrite(benchmark::State& state)
{
    const auto objects = MakeObjects();
    for (auto _ : state) {
        // A new file in each pass makes every pass pay for growing its memory; the objects are
        // built once, outside the timing.
        CMemFile file(0x40000);
        Write(file, objects);
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArchiveWrite)->Unit(benchmark::kMillisecond);

void BM_ArchiveRead(benchmark::State& state)
{
    CMemFile source(0x40000);
    Write(source, MakeObjects());
    // The bytes are prepared before the loop, so the timing covers reading alone.
    const QByteArray bytes = source.Detach();
    for (auto _ : state) {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // Loading creates the objects and leaves them to this loop, which deletes them within the
        // timed part.
        std::vector<BenchPoint*> objects;
        SerializeObjects(ar, objects);
        ar.Close();
        benchmark::DoNotOptimize(objects.data());
        for (BenchPoint* p : objects)
            delete p;
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArchiveRead)->Unit(benchmark::kMillisecond);

void BM_ArchiveRoundTrip(benchmark::State& state)
{
    const auto objects = MakeObjects();
    for (auto _ : state) {
        CMemFile file(0x40000);
        Write(file, objects);
        // Writing leaves the position at the end of the file; the load has to start from the
        // beginning.
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        std::vector<BenchPoint*> back;
        SerializeObjects(ar, back);
        ar.Close();
        for (BenchPoint* p : back)
            delete p;
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArchiveRoundTrip)->Unit(benchmark::kMillisecond);

// ---- a whole drawing

// The growth step an undo snapshot's file takes: the whole drawing fits the
// first block, taken once.
constexpr UINT kSnapshotSlack = 0x40000;

struct DrawingScene {
    std::unique_ptr<CSolvaneDoc> doc;
    QByteArray bytes;   // the drawing as stored
};

// Builds and stores the drawing on the first call for a count and hands out the same scene after
// that. Benchmarks call it before their loops, so the building is not timed. References stay valid
// when other counts are added, as a map does not move its elements.
DrawingScene& SharedDrawing(int objects)
{
    static std::map<int, DrawingScene> scenes;
    auto it = scenes.find(objects);
    if (it == scenes.end()) {
        DrawingScene scene;
        scene.doc = MakeLargeDrawing(LargeDrawingSpec{objects, 1, 1});
        CMemFile file(kSnapshotSlack);
        CArchive ar(&file, CArchive::store);
        scene.doc->Serialize(ar);
        ar.Close();
        scene.bytes = file.Detach();
        it = scenes.emplace(objects, std::move(scene)).first;
    }
    return it->second;
}

// The stored size plus a sixteenth plus the slack: 16,000,000 bytes give 17,262,144. The sum is
// made in size_t and capped at 2^30 before it is narrowed to UINT.
UINT SnapshotGrowth(const DrawingScene& scene)
{
    const size_t wanted = size_t(scene.bytes.size()) + size_t(scene.bytes.size()) / 16 + kSnapshotSlack;
    return UINT(std::min<size_t>(wanted, size_t(1) << 30));
}

// Seconds per pass of the plain copy, by object count: the baseline benchmark writes them and
// later reports divide by them.
std::map<int, double>& MemcpySeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

// The steady clock is not moved by changes to the system time.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Turns the summed seconds into a time per pass, counting at least one pass to avoid dividing by
// zero. A baseline run records its time; another run shows its ratio to it, so 9 ms against 2 ms
// gives 4.5. When no baseline has run for that count, as when a filter leaves it out, x_memcpy is
// not shown.
void Report(benchmark::State& state, int objects, double seconds, bool baseline)
{
    const double perIteration = seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms"] = perIteration * 1000.0;
    state.counters["bytes"] = double(SharedDrawing(objects).bytes.size());
    if (baseline) {
        MemcpySeconds()[objects] = perIteration;
        return;
    }
    if (const auto it = MemcpySeconds().find(objects); it != MemcpySeconds().end() && it->second > 0)
        state.counters["x_memcpy"] = perIteration / it->second;
}

// The least a store can cost: the stored bytes copied at once into a file
// that takes its memory as a snapshot's does.
void BM_DrawingMemcpyBaseline(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const DrawingScene& scene = SharedDrawing(objects);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Made inside the timed part, since taking fresh memory belongs to the cost being
        // compared.
        CMemFile file(SnapshotGrowth(scene));
        file.Write(scene.bytes.constData(), UINT(scene.bytes.size()));
        benchmark::DoNotOptimize(file.GetData());
        // Added before the file goes out of scope, so freeing its memory is not in the ms counter.
        seconds += Seconds(start);
    }
    Report(state, objects, seconds, true);
}

void BM_DrawingStore(benchmark::State& state)
{
    const int objects = int(state.range(0));
    DrawingScene& scene = SharedDrawing(objects);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CMemFile file(SnapshotGrowth(scene));
        CArchive ar(&file, CArchive::store);
        scene.doc->Serialize(ar);
        ar.Close();
        benchmark::DoNotOptimize(file.GetData());
        seconds += Seconds(start);
        // Each store must give the bytes of the first one. The comparison comes after the seconds
        // are added, so it stays out of ms and x_memcpy, though the library's own time includes
        // it.
        if (file.GetBytes() != scene.bytes)
            state.SkipWithError("the stored bytes differ");
    }
    Report(state, objects, seconds, false);
}

// Reading the stored drawing into an empty document: the archive's reads
// and the objects' construction, without freeing what a document held.
void BM_DrawingLoad(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const DrawingScene& scene = SharedDrawing(objects);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that its construction here and its destruction below can both take
        // place while the library's timing is paused.
        auto doc = std::make_unique<CSolvaneDoc>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        CMemFile file(reinterpret_cast<const BYTE*>(scene.bytes.constData()), size_t(scene.bytes.size()));
        CArchive ar(&file, CArchive::load);
        doc->Serialize(ar);
        ar.Close();
        seconds += Seconds(start);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    Report(state, objects, seconds, false);
}

// Passes are fixed in number rather than chosen by the library, and fewer for a million objects.
// The count reaches each benchmark as range(0).
void RegisterDrawing(int objects)
{
    const bool million = objects >= 1000000;
    auto add = [&](const char* name, void (*fn)(benchmark::State&), int iterations) {
        benchmark::RegisterBenchmark(name, fn)
            ->Arg(objects)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(iterations);
    };
    // The baseline is registered first so that its time is on record when the store and load
    // reports look for it.
    add("BM_DrawingMemcpyBaseline", BM_DrawingMemcpyBaseline, million ? 5 : 20);
    add("BM_DrawingStore", BM_DrawingStore, million ? 5 : 20);
    add("BM_DrawingLoad", BM_DrawingLoad, million ? 3 : 10);
}

} // namespace

// The three BenchPoint benchmarks register themselves before main starts, so they run once
// whatever the counts; the drawing benchmarks are added for each count wanted.
int main(int argc, char** argv)
{
    return RunAtObjectCounts(argc, argv, RegisterDrawing);
}
