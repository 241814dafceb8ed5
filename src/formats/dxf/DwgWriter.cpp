#include "formats/dxf/DwgWriter.h"

#include "formats/dxf/OpenDWGio.h"
#include "platform/HelperProcess.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <string>

namespace {

constexpr const char* kScript = "dxf2dwg.mjs";
constexpr const char* kPackage = "node_modules/@node-projects/acad-ts/package.json";

// The script's exit statuses.
constexpr int kExitRefused = 2;
constexpr int kExitNoWriter = 3;

// The script writes nothing on standard output.
constexpr std::uint64_t kOutputLimit = 64 * 1024;

// The reader's steps while it reads the DWG back: its helper's and our DXF
// reader's.
constexpr int kReadBackSteps = 200;

bool IsWriterFolder(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo(dir.filePath(QLatin1String(kScript))).isFile()
           && QFileInfo(dir.filePath(QLatin1String(kPackage))).isFile();
}


bool Refuse(FileProblem& problem, FileProblem::Cause cause, std::string detail = {})
{
    problem = FileProblem(cause);
    problem.m_kind = std::move(detail);
    return false;
}

}  // namespace

DwgWriterSetup FindDwgWriter()
{
    DwgWriterSetup setup;
    setup.reader = FindDwgReader();
    setup.node = setup.reader.node;
    setup.folder = setup.reader.folder;
    // Reading back what was written takes as long as writing may.
    setup.reader.timeLimitMs = setup.timeLimitMs;
    return setup;
}

namespace {

// The meter of the export as the reader sees it: its steps and polls go on,
// its own limit and its start and stop are the export's.
class ReadBackMeter : public cad::ProgressMeter {
public:
    explicit ReadBackMeter(cad::ProgressMeter& meter) : m_meter(meter) {}
    void Start() override {}
    void Stop() override {}
    void SetLimit(int) override {}
    void MeterProgress() override
    {
        if (m_steps < kReadBackSteps) {
            ++m_steps;
            m_meter.MeterProgress();
        } else {
            m_meter.Idle();
        }
    }
    void Idle() override { m_meter.Idle(); }
    // The steps the reader left untaken (it may step fewer times than its
    // share), so that the export's meter ends full.
    void Finish()
    {
        while (m_steps < kReadBackSteps) {
            ++m_steps;
            m_meter.MeterProgress();
        }
    }

private:
    cad::ProgressMeter& m_meter;
    int m_steps = 0;
};

}  // namespace

bool ReadBackDwg(const QString& path, const QString& shownAs, const DwgReaderSetup& reader, cad::ProgressMeter* meter,
                 FileProblem& problem)
{
    QByteArray head;
    const auto first = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        return std::min<unsigned long long>(ends.size, kDwgHeadSize);
    };
    if (!ReadWholeFile(path, head, problem, first, kDwgHeadSize, 0))
        return false;
    std::optional<ReadBackMeter> steps;
    if (meter)
        steps.emplace(*meter);
    try {
        if (ReadDwg(path, FileBytes(head), reader, cad::Limits{}, steps ? &*steps : nullptr)) {
            if (steps)
                steps->Finish();
            return true;
        }
        problem = FileProblem(FileProblem::Cause::DwgNotReadBack);
    } catch (const cad::ImportError& e) {
        // What the reader said of it, as the open command would say it.
        problem = FileProblem(FileProblem::Cause::DwgNotReadBack);
        problem.m_kind = FileProblemText(FileAction::Open, shownAs, FileProblemOfImport(e)).toStdString();
    }
    return false;
}

bool WriteDwgFromDxf(const QString& dxfPath, const QString& dwgPath, const DwgWriterSetup& setup,
                     cad::ProgressMeter* meter, int steps, FileProblem& problem)
{
    using Cause = FileProblem::Cause;
    if (setup.node.isEmpty() || !QFileInfo(setup.node).isExecutable())
        return Refuse(problem, Cause::DwgNodeMissing);
    if (!IsWriterFolder(setup.folder))
        return Refuse(problem, Cause::DwgWriterMissing, QDir::toNativeSeparators(setup.folder).toStdString());

    HelperRun run;
    run.program = setup.node;
    // Absolute paths never read as options.
    run.arguments = {QStringLiteral("--max-old-space-size=%1").arg(setup.heapLimitMb),
                     QDir(setup.folder).filePath(QLatin1String(kScript)), QFileInfo(dxfPath).absoluteFilePath(),
                     QFileInfo(dwgPath).absoluteFilePath()};
    run.workingDirectory = setup.folder;
    run.timeLimitMs = setup.timeLimitMs;
    run.memoryLimit = setup.memoryLimit;
    run.outputLimit = kOutputLimit;
    // Nothing from outside steers what node loads or runs.
    run.removedVariables = NodeSteeringVariables();

    // The writer tells nothing of its progress: the meter moves with the
    // time, to nine tenths of its steps, the rest when it is done.
    TimedMeterSteps taken(meter, steps * 9 / 10);
    const HelperResult result = RunHelper(run, [&] { taken.Poll(); });
    switch (result.status) {
    case HelperResult::Status::NotStarted:
        return Refuse(problem, Cause::DwgNodeMissing);
    case HelperResult::Status::TimedOut:
        return Refuse(problem, Cause::DwgTimedOut, std::to_string((setup.timeLimitMs + 999) / 1000));
    case HelperResult::Status::OutputTooLarge:
    case HelperResult::Status::Crashed:
        return Refuse(problem, Cause::DwgWriterFailed, HelperWords(result.errors));
    case HelperResult::Status::Finished:
        break;
    }
    if (result.exitCode == kExitNoWriter)
        return Refuse(problem, Cause::DwgWriterMissing, QDir::toNativeSeparators(setup.folder).toStdString());
    if (result.exitCode == kExitRefused || result.exitCode != 0)
        return Refuse(problem, Cause::DwgWriterFailed, HelperWords(result.errors));
    taken.Finish(steps);
    return true;
}
