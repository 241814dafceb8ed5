// Opening and saving drawings whose groups nest as deeply as the program
// holds them (20 lines, each inside 1,000 groups, one in the next), in
// every format that holds groups, beside a flat drawing of as many objects
// (10,010 lines each in a group of its own) as the baseline of this
// machine and run. Work that grows with each group's depth shows as a
// ratio far above 1.

#include "FormatBenchmarks.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/NestingLimits.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kChains = 20;

// A line inside levels groups; each group holds the next.
CVQShape* Nested(int levels, int x)
{
    CVQShape* shape = new CVQLineShape(LongPoint{x << 16, 0}, LongPoint{(x + 10) << 16, 5 << 16}, 0);
    shape->UpdateExtents();
    for (int i = 0; i < levels; ++i) {
        auto* group = new CVQGroupShape(shape);
        group->UpdateExtentsFromMembers();
        group->SetDatumCode(CVQShape::kDatumDefault);
        shape = group;
    }
    return shape;
}

// Deep: kChains lines each kMaxGroupNesting groups down. Flat: as many
// objects, each line in a group of its own.
void Fill(CSolvaneDoc& doc, bool deep)
{
    doc.SetPageSizeFromPrinter(0);
    doc.OnNewDocument(nullptr);
    CLayer& layer = *doc.GetLayer(0);
    const int objects = kChains * (kMaxGroupNesting + 1);
    if (deep) {
        for (int i = 0; i < kChains; ++i)
            layer.m_shapes.Add(Nested(kMaxGroupNesting, 12 * i));
    } else {
        for (int i = 0; i < objects / 2; ++i)
            layer.m_shapes.Add(Nested(1, 12 * (i % 1000)));
    }
}

struct Format {
    const char* name;
    std::function<void(CSolvaneDoc&, CFile&)> write;
    std::function<bool(CSolvaneDoc&, const QByteArray&)> read;
};

QByteArray Written(const Format& format, CSolvaneDoc& doc)
{
    CMemFile file(0x100000);
    format.write(doc, file);
    return file.Detach();
}

std::span<const BYTE> Span(const QByteArray& bytes)
{
    return {reinterpret_cast<const BYTE*>(bytes.constData()), std::size_t(bytes.size())};
}

void Register(const Format& format)
{
    for (const bool deep : {false, true}) {
        const std::string shape = deep ? "deep" : "flat";
        benchmark::RegisterBenchmark(("BM_Save/" + std::string(format.name) + "/" + shape).c_str(),
                                     [format, deep](benchmark::State& state) {
                                         CSolvaneDoc doc;
                                         Fill(doc, deep);
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(Written(format, doc));
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Open/" + std::string(format.name) + "/" + shape).c_str(),
                                     [format, deep](benchmark::State& state) {
                                         QByteArray bytes;
                                         {
                                             CSolvaneDoc doc;
                                             Fill(doc, deep);
                                             bytes = Written(format, doc);
                                         }
                                         for (auto _ : state) {
                                             CSolvaneDoc doc;
                                             doc.SetPageSizeFromPrinter(0);
                                             doc.OnNewDocument(nullptr);
                                             if (!format.read(doc, bytes))
                                                 state.SkipWithError("the drawing did not open");
                                         }
                                     })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register({"s55", [](CSolvaneDoc& doc, CFile& file) { WriteS55(doc, file); },
              [](CSolvaneDoc& doc, const QByteArray& bytes) {
                  FileProblem problem;
                  return ReadS55(doc, Span(bytes), false, problem);
              }});
    Register({"vq60", [](CSolvaneDoc& doc, CFile& file) { WriteVQ60(doc, file); },
              [](CSolvaneDoc& doc, const QByteArray& bytes) {
                  FileProblem problem;
                  return ReadVQ60(doc, Span(bytes), problem);
              }});
    Register({"vqd", [](CSolvaneDoc& doc, CFile& file) { WriteVQD(doc, file); },
              [](CSolvaneDoc& doc, const QByteArray& bytes) {
                  FileProblem problem;
                  return ReadVQD(doc, Span(bytes), false, problem);
              }});
    Register({"sls", [](CSolvaneDoc& doc, CFile& file) { doc.WriteArchiveFile(file); },
              [](CSolvaneDoc& doc, const QByteArray& bytes) {
                  CMemFile file(bytes);
                  return doc.ReadArchiveFile(file);
              }});
    return RunBenchmarkProgram(argc, argv);
}
