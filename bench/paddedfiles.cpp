// Opening a drawing of one line whose file is padded to a gigabyte with a
// hole no table reaches (.s55 and .vqd: before the resources; .vq60: the
// layer table moved past the hole): refused from the parts its tables
// place, in about the time the same drawing unpadded takes to open from its
// file (the baseline of each format, in the same run), not in the time a
// gigabyte takes to read. The files are sparse: they take no room on disk.

#include "FormatBenchmarks.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "formats/vq60/VQ60File.h"
#include "formats/vqd/VqdFile.h"
#include "model/VQLineShape.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

namespace {

constexpr qint64 kGap = qint64(1) << 30;

using Write = std::function<void(CSolvaneDoc&, CFile&)>;
using Read = std::function<bool(CSolvaneDoc&, const QString&, FileProblem&)>;

QByteArray OneLine(const Write& write)
{
    CSolvaneDoc doc;
    doc.OnNewDocument(nullptr);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(LongPoint{0, 0}, LongPoint{10 << 16, 5 << 16}, 0));
    CMemFile file;
    write(doc, file);
    return file.Detach();
}

std::uint32_t BE32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The file with a hole of kGap bytes at split: what lies after it moves on.
// A .vq60 file instead keeps its bytes and gets its layer table again past
// the hole, its directory pointing there.
bool WritePadded(const QString& path, const QByteArray& bytes, bool vq60)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (vq60) {
        const qint64 table = BE32(bytes, 968);
        const qint64 length = BE32(bytes, 972);
        const qint64 moved = bytes.size() + kGap;
        QByteArray head = bytes;
        for (int i = 0; i < 4; ++i)
            head[968 + i] = char(std::uint32_t(moved) >> (24 - 8 * i));
        return file.write(head) == head.size() && file.resize(moved) && file.seek(moved)
               && file.write(bytes.mid(table, length)) == length;
    }
    const qint64 split = bytes.size() - BE32(bytes, bytes.size() - 28);
    return file.write(bytes.left(split)) == split && file.resize(split + kGap) && file.seek(split + kGap)
           && file.write(bytes.mid(split)) == bytes.size() - split;
}

void OpenFile(benchmark::State& state, const Write& write, const Read& read, const char* name, bool padded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name));
    const QByteArray bytes = OneLine(write);
    const bool vq60 = path.endsWith(QLatin1String(".vq60"));
    QFile plain(path);
    if (!(padded ? WritePadded(path, bytes, vq60)
                 : plain.open(QIODevice::WriteOnly) && plain.write(bytes) == bytes.size())) {
        state.SkipWithError("the file could not be written");
        return;
    }
    plain.close();
    for (auto _ : state) {
        CSolvaneDoc doc;
        doc.OnNewDocument(nullptr);
        FileProblem problem;
        if (read(doc, path, problem) == padded)
            state.SkipWithError(padded ? "the padded file was opened" : "the file was refused");
    }
}

void Register(const char* format, const char* name, const Write& write, const Read& read)
{
    for (const bool padded : {false, true}) {
        const std::string title = std::string("BM_") + format + (padded ? "RefusePaddedFile" : "OpenFile");
        benchmark::RegisterBenchmark(title.c_str(), [=](benchmark::State& state) {
            OpenFile(state, write, read, name, padded);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register("S55", "plan.s55", &WriteS55, [](CSolvaneDoc& doc, const QString& path, FileProblem& problem) {
        return ReadS55File(doc, path, false, problem);
    });
    Register("VQD", "plan.vqd", &WriteVQD, [](CSolvaneDoc& doc, const QString& path, FileProblem& problem) {
        return ReadVQDFile(doc, path, false, problem);
    });
    Register("VQ60", "plan.vq60", &WriteVQ60, &ReadVQ60File);
    return RunBenchmarkProgram(argc, argv);
}
