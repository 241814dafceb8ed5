// Writing and reading back an archive of 100,000 small objects in memory, as
// undo snapshots and the clipboard do.

#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class BenchPoint : public CObject {
    DECLARE_SERIAL(BenchPoint)
public:
    void Serialize(CArchive& ar) override
    {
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
        p->m_flags = BYTE(i);
        p->m_name = "pt";
        objects.push_back(std::move(p));
    }
    return objects;
}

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
    const QByteArray bytes = source.Detach();
    for (auto _ : state) {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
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

} // namespace

BENCHMARK_MAIN();
