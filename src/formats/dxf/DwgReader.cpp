#include "formats/dxf/DwgReader.h"

#include "exchange/DxfReader.h"
#include "formats/dxf/OpenDWGio.h"
#include "platform/HelperProcess.h"
#include "platform/FileNoteStringIds.h"
#include "platform/PlatformStringIds.h"
#include "platform/Resources.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <string_view>

#include <string.h>

// The source tree's reader, as the build recorded it.
#ifndef SOLVANE_DWG_READER_DIR
#define SOLVANE_DWG_READER_DIR ""
#endif

namespace {

// The versions LibreDWG reads: R11/R12, R13, R14, 2000, 2004, 2007, 2010,
// 2013 and 2018.
constexpr std::array<std::string_view, 9> kKnownVersions = {"AC1009", "AC1012", "AC1014", "AC1015", "AC1018",
                                                            "AC1021", "AC1024", "AC1027", "AC1032"};

// From 2004 on, a word at 0x18 carries the security flags; its lowest bit
// says that the drawing's data are encrypted with a password.
constexpr std::size_t kSecurityFlagsAt = 0x18;
constexpr std::uint32_t kEncryptedData = 0x1;

// The releases of the versions before R11 that say more than their codes.
struct OldRelease {
    std::string_view version;
    std::string_view release;
};
constexpr OldRelease kOldReleases[] = {{"AC1002", "R2.5"}, {"AC1003", "R2.6"}, {"AC1004", "R9"}, {"AC1006", "R10"}};

// The helper's limits for a small file: a base and a share of the file's
// size (the largest of the sample drawings become 2.4 times their size as
// DXF; compressed drawings of repeated objects more).
constexpr int kBaseTimeMs = 20'000;
constexpr std::uint64_t kTimeMsPerMegabyte = 20'000;
constexpr std::uint64_t kBaseMemory = 2ull << 30;
constexpr std::uint64_t kMemoryPerByte = 256;
constexpr std::uint64_t kBaseOutput = 32ull << 20;
constexpr std::uint64_t kOutputPerByte = 128;

constexpr const char* kScript = "dwg2dxf.mjs";
constexpr const char* kPackage = "node_modules/@mlightcad/libredwg-web/package.json";

// The script's exit statuses.
constexpr int kExitRefused = 2;
constexpr int kExitNoReader = 3;

// The meter's share of the helper's run: a step every quarter second up to
// 90, the rest when it is done.
constexpr int kHelperSteps = 100;
constexpr int kTimedSteps = 90;
// A timed step of a helper's meter every quarter second.
constexpr int kStepMs = 250;

[[noreturn]] void Refuse(cad::ImportError::Cause cause, std::string detail = {})
{
    throw cad::ImportError(cause, std::move(detail));
}


// The damage the script says the reader read past: its line that starts
// "damaged: ", without the start; empty when it says none.
std::string DamageWords(const QByteArray& errors)
{
    static const QByteArray kStart = "damaged: ";
    for (const QByteArray& line : errors.split('\n')) {
        if (line.startsWith(kStart))
            return HelperWords(line.mid(kStart.size()));
    }
    return {};
}

bool IsReaderFolder(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo(dir.filePath(QLatin1String(kScript))).isFile()
           && QFileInfo(dir.filePath(QLatin1String(kPackage))).isFile();
}

}  // namespace

DwgSignature SniffDwg(std::span<const unsigned char> head)
{
    DwgSignature s;
    if (head.size() < 6)
        return s;
    const std::string_view version(reinterpret_cast<const char*>(head.data()), 6);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The first releases: "MC0.0", "AC1.2" .. "AC2.22".
    if (version.substr(0, 5) == "MC0.0"
        || (version.substr(0, 2) == "AC" && digit(version[2]) && version[3] == '.' && digit(version[4]))) {
        s.isDwg = true;
        s.older = true;
        s.version = std::string(version.substr(0, version.find_first_of(std::string_view("\0 ", 2))));
        return s;
    }
    // "AC" and four digits: every DWG from R2.5 on.
    if (version.substr(0, 2) != "AC"
        || !std::all_of(version.begin() + 2, version.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return s;
    s.isDwg = true;
    s.version = std::string(version);
    s.known = std::find(kKnownVersions.begin(), kKnownVersions.end(), version) != kKnownVersions.end();
    s.older = version < kKnownVersions.front();
    if (version >= "AC1018" && head.size() >= kSecurityFlagsAt + 4) {
        const std::uint32_t flags = std::uint32_t(head[kSecurityFlagsAt]) | std::uint32_t(head[kSecurityFlagsAt + 1]) << 8
                                    | std::uint32_t(head[kSecurityFlagsAt + 2]) << 16
                                    | std::uint32_t(head[kSecurityFlagsAt + 3]) << 24;
        s.passwordProtected = (flags & kEncryptedData) != 0;
    }
    return s;
}

std::string HelperCrashWords(const HelperResult& result)
{
    std::string words = HelperWords(result.errors);
    if (!words.empty())
        return words;
    const char* name = result.signal > 0 ? ::sigabbrev_np(result.signal) : nullptr;
    return LoadQString(kHelperEndedBySignal)
        .arg(QString::number(result.signal), name ? QStringLiteral("SIG") + QString::fromLatin1(name) : QStringLiteral("?"))
        .toStdString();
}

std::string HelperWords(const QByteArray& errors)
{
    const QList<QByteArray> lines = errors.split('\n');
    QByteArray chosen;
    for (const QByteArray& line : lines) {
        if (line.trimmed().startsWith("FATAL ERROR:"))
            chosen = line.trimmed();
    }
    for (const QByteArray& line : lines) {
        if (!chosen.isEmpty())
            break;
        chosen = line.trimmed();
    }
    QString text = QString::fromUtf8(chosen);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    if (text.size() > 300)
        text = text.left(300) + QStringLiteral("...");
    return text.toStdString();
}

QStringList NodeSteeringVariables()
{
    return {QStringLiteral("NODE_OPTIONS"), QStringLiteral("NODE_PATH"), QStringLiteral("NODE_REPL_EXTERNAL_MODULE"),
            QStringLiteral("NODE_EXTRA_CA_CERTS")};
}

TimedMeterSteps::TimedMeterSteps(cad::ProgressMeter* meter, int timed) : m_meter(meter), m_timed(timed)
{
    m_clock.start();
}

void TimedMeterSteps::Poll()
{
    if (!m_meter)
        return;
    m_meter->Idle();
    if (m_taken < m_timed && m_clock.elapsed() >= qint64(m_taken + 1) * kStepMs) {
        ++m_taken;
        m_meter->MeterProgress();
    }
}

void TimedMeterSteps::Finish(int total)
{
    while (m_meter && m_taken < total) {
        ++m_taken;
        m_meter->MeterProgress();
    }
}

DwgHelperLimits HelperLimitsFor(const DwgReaderSetup& setup, std::uint64_t fileSize)
{
    // Beyond a terabyte the setup's limits hold anyway; below, nothing overflows.
    const std::uint64_t size = std::min<std::uint64_t>(fileSize, 1ull << 40);
    const std::uint64_t time =
        std::min<std::uint64_t>(std::uint64_t(std::max(setup.timeLimitMs, 0)),
                                kBaseTimeMs + size * kTimeMsPerMegabyte / (1u << 20));
    const std::uint64_t memory =
        setup.memoryLimit == 0 ? 0 : std::min(setup.memoryLimit, kBaseMemory + size * kMemoryPerByte);
    return {int(time), memory, std::min(setup.outputLimit, kBaseOutput + size * kOutputPerByte)};
}

DwgReaderSetup FindDwgReader()
{
    return FindDwgReader(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath());
}

DwgReaderSetup FindDwgReader(const QString& here)
{
    DwgReaderSetup setup;
    const QString node = qEnvironmentVariable("SOLVANE_NODE");
    if (!node.isEmpty()) {
        setup.node = QFileInfo(node).isExecutable() ? node : QStandardPaths::findExecutable(node);
    } else {
        setup.node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (setup.node.isEmpty())
            setup.node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    }

    const QString folder = qEnvironmentVariable("SOLVANE_DWG_READER");
    if (!folder.isEmpty()) {
        setup.folder = QFileInfo(folder).absoluteFilePath();
        return setup;
    }
    // Beside the program, or in the source tree above its build folder, or
    // in the source tree the build was made from (a build folder outside
    // it).
    const QString candidates[] = {here + QStringLiteral("/tools/dwg"), here + QStringLiteral("/../tools/dwg"),
                                  here + QStringLiteral("/../../tools/dwg"), QStringLiteral(SOLVANE_DWG_READER_DIR)};
    for (const QString& candidate : candidates) {
        if (IsReaderFolder(candidate)) {
            setup.folder = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
            return setup;
        }
    }
    // None installed: the message names where scripts/setup puts it.
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate + QLatin1Char('/') + QLatin1String(kScript)).isFile()) {
            setup.folder = QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
            return setup;
        }
    }
    const QString built = QStringLiteral(SOLVANE_DWG_READER_DIR);
    setup.folder = QDir::cleanPath(QFileInfo(built).isDir() ? built : here + QStringLiteral("/../tools/dwg"));
    return setup;
}

namespace {

// What can be known of a DWG without running the helper.
void CheckBeforeRun(std::span<const unsigned char> head, const DwgReaderSetup& setup)
{
    using Cause = cad::ImportError::Cause;
    const DwgSignature signature = SniffDwg(head);
    if (!signature.isDwg)
        Refuse(Cause::NotDxf);
    if (signature.older) {
        std::string version = signature.version;
        for (const OldRelease& r : kOldReleases) {
            if (r.version == version)
                version += " (" + std::string(r.release) + ")";
        }
        Refuse(Cause::DwgTooOld, version);
    }
    if (!signature.known)
        Refuse(Cause::DwgUnknownVersion, signature.version);
    if (signature.passwordProtected)
        Refuse(Cause::DwgProtected);
    if (setup.node.isEmpty() || !QFileInfo(setup.node).isExecutable())
        Refuse(Cause::DwgNodeMissing);
    if (!IsReaderFolder(setup.folder))
        Refuse(Cause::DwgReaderMissing, QDir::toNativeSeparators(setup.folder).toStdString());
}

}  // namespace

bool CheckDwgReadable(const QString& path, const DwgReaderSetup& setup, FileProblem& problem)
{
    QByteArray head;
    const auto first = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        return std::min<unsigned long long>(ends.size, kDwgHeadSize);
    };
    if (!ReadWholeFile(path, head, problem, first, kDwgHeadSize, 0))
        return false;
    try {
        CheckBeforeRun(FileBytes(head), setup);
    } catch (const cad::ImportError& e) {
        problem = FileProblemOfImport(e);
        return false;
    }
    return true;
}

std::unique_ptr<cad::Database> ReadDwg(const QString& path, std::span<const unsigned char> head,
                                       const DwgReaderSetup& setup, const cad::Limits& limits,
                                       cad::ProgressMeter* meter)
{
    using Cause = cad::ImportError::Cause;
    CheckBeforeRun(head, setup);

    const DwgHelperLimits bounds = HelperLimitsFor(setup, std::uint64_t(std::max<qint64>(QFileInfo(path).size(), 0)));
    HelperRun run;
    run.program = setup.node;
    // An absolute path never reads as an option.
    run.arguments = {QStringLiteral("--max-old-space-size=%1").arg(setup.heapLimitMb),
                     QDir(setup.folder).filePath(QLatin1String(kScript)), QFileInfo(path).absoluteFilePath()};
    run.workingDirectory = setup.folder;
    run.timeLimitMs = bounds.timeLimitMs;
    run.memoryLimit = bounds.memoryLimit;
    run.outputLimit = bounds.outputLimit;
    // Nothing from outside steers what node loads or runs.
    run.removedVariables = NodeSteeringVariables();

    if (meter)
        meter->SetLimit(kHelperSteps + 200);
    TimedMeterSteps steps(meter, kTimedSteps);
    HelperResult result = RunHelper(run, [&] { steps.Poll(); });
    switch (result.status) {
    case HelperResult::Status::NotStarted:
        Refuse(Cause::DwgNodeMissing);
    case HelperResult::Status::TimedOut:
        Refuse(Cause::DwgTimedOut, std::to_string((bounds.timeLimitMs + 999) / 1000));
    case HelperResult::Status::OutputTooLarge:
        Refuse(Cause::DwgOutputTooLarge, std::to_string((bounds.outputLimit + (1u << 20) - 1) >> 20));
    case HelperResult::Status::Crashed:
        Refuse(Cause::DwgReaderFailed, HelperCrashWords(result));
    case HelperResult::Status::Finished:
        break;
    }
    if (result.exitCode == kExitNoReader)
        Refuse(Cause::DwgReaderMissing, QDir::toNativeSeparators(setup.folder).toStdString());
    if (result.exitCode == kExitRefused)
        Refuse(Cause::DwgRefused, HelperWords(result.errors));
    if (result.exitCode != 0)
        Refuse(Cause::DwgReaderFailed, HelperWords(result.errors));
    steps.Finish(kHelperSteps);

    const QByteArray dxf = std::move(result.output);
    result.output = QByteArray();
    try {
        std::unique_ptr<cad::Database> db = ReadDxf(FileBytes(dxf), limits, meter);
        db->damage = DamageWords(result.errors);
        return db;
    } catch (const cad::ImportError& e) {
        // What the drawing holds beyond a budget is the drawing's; anything
        // else is the helper's output gone wrong.
        switch (e.m_cause) {
        case Cause::TooDeep:
        case Cause::SelfContaining:
        case Cause::InsertTooLarge:
        case Cause::TooManyEntities:
            throw;
        default:
            break;
        }
        Refuse(Cause::DwgBadOutput, std::to_string(e.m_where));
    }
}
