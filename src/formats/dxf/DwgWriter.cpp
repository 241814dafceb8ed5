#include "formats/dxf/DwgWriter.h"

#include "exchange/DxfReader.h"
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
constexpr int kExitNotReadBack = 5;
constexpr int kExitDiskFull = 6;

// Our DXF reader's steps while it reads what was read back.
constexpr int kReadBackSteps = 100;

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

bool ReadBackDxf(const QByteArray& dxf, const QString& shownAs, cad::ProgressMeter* meter, FileProblem& problem)
{
    std::optional<ReadBackMeter> steps;
    if (meter)
        steps.emplace(*meter);
    try {
        if (ReadDxf(FileBytes(dxf), cad::Limits{}, steps ? &*steps : nullptr)) {
            if (steps)
                steps->Finish();
            return true;
        }
        problem = FileProblem(FileProblem::Cause::DwgNotReadBack);
    } catch (const cad::ImportError& e) {
        // What the import would say of the file: a budget of the drawing's
        // as it stands, anything else the reader's output gone wrong.
        using Cause = cad::ImportError::Cause;
        const bool drawings = e.m_cause == Cause::TooDeep || e.m_cause == Cause::SelfContaining
                              || e.m_cause == Cause::InsertTooLarge || e.m_cause == Cause::TooManyEntities;
        const cad::ImportError said = drawings ? e : cad::ImportError(Cause::DwgBadOutput, std::to_string(e.m_where));
        problem = FileProblem(FileProblem::Cause::DwgNotReadBack);
        problem.m_kind = FileProblemText(FileAction::Open, shownAs, FileProblemOfImport(said)).toStdString();
    }
    return false;
}

bool WriteDwgFromDxf(const QString& dxfPath, const QString& dwgPath, const QString& shownAs,
                     const DwgWriterSetup& setup, cad::ProgressMeter* meter, int steps, QByteArray& readBack,
                     FileProblem& problem)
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
    // What it reads back comes as DXF text, within the reader's limit.
    run.outputLimit = setup.reader.outputLimit;
    // Nothing from outside steers what node loads or runs.
    run.removedVariables = NodeSteeringVariables();

    // The writer tells nothing of its progress: the meter moves with the
    // time, to nine tenths of its steps, the rest when it is done.
    TimedMeterSteps taken(meter, steps * 9 / 10);
    HelperResult result = RunHelper(run, [&] { taken.Poll(); });
    switch (result.status) {
    case HelperResult::Status::NotStarted:
        return Refuse(problem, Cause::DwgNodeMissing);
    case HelperResult::Status::TimedOut:
        return Refuse(problem, Cause::DwgTimedOut, std::to_string((setup.timeLimitMs + 999) / 1000));
    case HelperResult::Status::OutputTooLarge: {
        const cad::ImportError said(cad::ImportError::Cause::DwgOutputTooLarge,
                                    std::to_string((setup.reader.outputLimit + (1u << 20) - 1) >> 20));
        return Refuse(problem, Cause::DwgNotReadBack,
                      FileProblemText(FileAction::Open, shownAs, FileProblemOfImport(said)).toStdString());
    }
    case HelperResult::Status::Crashed:
        return Refuse(problem, Cause::DwgWriterFailed, HelperCrashWords(result));
    case HelperResult::Status::Finished:
        break;
    }
    switch (result.exitCode) {
    case 0:
        break;
    case kExitNoWriter:
        return Refuse(problem, Cause::DwgWriterMissing, QDir::toNativeSeparators(setup.folder).toStdString());
    case kExitDiskFull:
        return Refuse(problem, Cause::DwgDiskFull);
    case kExitNotReadBack: {
        // The reader's words, as the open command would say them.
        const cad::ImportError said(cad::ImportError::Cause::DwgRefused, HelperWords(result.errors));
        return Refuse(problem, Cause::DwgNotReadBack,
                      FileProblemText(FileAction::Open, shownAs, FileProblemOfImport(said)).toStdString());
    }
    case kExitRefused:
    default:
        return Refuse(problem, Cause::DwgWriterFailed, HelperWords(result.errors));
    }
    readBack = std::move(result.output);
    taken.Finish(steps);
    return true;
}
