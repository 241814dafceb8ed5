// A report of 300, 1,000, 10,000 and 40,000 rows of six cells copied into
// LibreOffice Calc as the Clone command copies it (a new workbook, every
// cell written as text under a name of its own, or under its row's name
// where a name for each cell would not fit a sheet), against the plain copy of
// the same cells: one setDataArray into a new workbook of the same office,
// timed just before it in the same iteration (x_plain).
//
// The office is a private headless one started for the run (a fresh
// profile, a pipe of its own), as the link's tests start theirs; without
// an office on PATH nothing is measured.

#include "document/VQReport.h"
#include "platform/OfficeSpreadsheet.h"
#include "platform/office/OfficeSession.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <sys/prctl.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace css;
using css::uno::Reference;
using office::OfficeSession;

// The private office of the run.
class BenchOffice {
public:
    bool Start()
    {
        std::optional<OfficeInstallation> office = FindOffice();
        if (!office)
            return false;
        m_office = *office;
        m_pipe = "solvane_bench_" + std::to_string(QCoreApplication::applicationPid());
        m_arguments = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile.path()).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore")};
        m_process.setProgram(QDir(m_office.programDir).filePath(QStringLiteral("soffice.bin")));
        m_process.setArguments(m_arguments
                               + QStringList{QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
                                             QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext")
                                                 .arg(QString::fromStdString(m_pipe))});
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (std::chrono::steady_clock::now() < deadline) {
            m_session = OfficeSession::Connect(m_office, m_pipe, 120);
            if (m_session) {
                OfficeSettings& settings = OfficeSpreadsheetSettings();
                settings.pipeName = m_pipe;
                settings.startArguments = m_arguments;
                settings.showsWindows = false;
                settings.callSeconds = 120;
                settings.startSeconds = 120;
                return true;
            }
            // A first start sets up the profile and asks to be started again.
            if (m_process.state() == QProcess::NotRunning) {
                if (m_process.exitCode() != 81)
                    return false;
                m_process.start();
            }
            m_process.waitForFinished(100);
        }
        return false;
    }
    ~BenchOffice()
    {
        if (m_session) {
            try {
                m_session->Call([&] { m_session->Desktop()->terminate(); });
            } catch (const CSpreadsheetException&) {
            }
            m_session.reset();
        }
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    OfficeSession& Session()
    {
        if (!m_session || m_session->Ended())
            m_session = OfficeSession::Connect(m_office, m_pipe, 120);
        return *m_session;
    }
    void CloseAll()
    {
        Session().Call([&] {
            Reference<container::XEnumeration> all = Session().Desktop()->getComponents()->createEnumeration();
            while (all->hasMoreElements())
                Reference<util::XCloseable>(all->nextElement(), uno::UNO_QUERY_THROW)->close(true);
        });
    }

private:
    OfficeInstallation m_office;
    QTemporaryDir m_profile;
    std::string m_pipe;
    QStringList m_arguments;
    QProcess m_process;
    std::shared_ptr<OfficeSession> m_session;
};

BenchOffice* g_office = nullptr;

std::string CellText(int row, int column)
{
    return "cell " + std::to_string(row + 1) + "/" + std::to_string(column + 1);
}

// The baseline: the same cells into a new hidden workbook in one request.
double PlainSeconds(int rows)
{
    QElapsedTimer timer;
    timer.start();
    OfficeSession& session = g_office->Session();
    session.Call([&] {
        beans::PropertyValue hidden;
        hidden.Name = "Hidden";
        hidden.Value <<= true;
        Reference<sheet::XSpreadsheetDocument> book(
            session.Desktop()->loadComponentFromURL(rtl::OUString("private:factory/scalc"), rtl::OUString("_blank"), 0,
                                                    uno::Sequence<beans::PropertyValue>(&hidden, 1)),
            uno::UNO_QUERY_THROW);
        Reference<sheet::XSpreadsheet> sheet(
            Reference<container::XIndexAccess>(book->getSheets(), uno::UNO_QUERY_THROW)->getByIndex(0),
            uno::UNO_QUERY_THROW);
        uno::Sequence<uno::Sequence<uno::Any>> data(rows);
        for (int r = 0; r < rows; ++r) {
            uno::Sequence<uno::Any> row(CVQReportRow::kColumns);
            for (int c = 0; c < CVQReportRow::kColumns; ++c)
                row.getArray()[c] <<= rtl::OUString::createFromAscii(CellText(r, c).c_str());
            data.getArray()[r] = row;
        }
        Reference<sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, CVQReportRow::kColumns - 1, rows - 1),
                                         uno::UNO_QUERY_THROW)
            ->setDataArray(data);
    });
    return double(timer.nsecsElapsed()) / 1e9;
}

void FillReport(CVQReport& report, int rows)
{
    report.m_name = "Rows";
    report.DeleteRows();
    for (int r = 0; r < rows; ++r) {
        auto* row = new CVQReportRow;
        for (int c = 0; c < CVQReportRow::kColumns; ++c)
            row->m_cells[size_t(c)] = CellText(r, c).c_str();
        report.m_rows.push_back(row);
    }
}

// Times one spreadsheet command on a report of the benchmark's rows (after
// the untimed first command, when there is one), each run against the plain
// copy of the same cells; failed names what the command's failure means.
// The first run (the office's first sheet of that size) is shown apart from
// the later ones.
void TimeReportCommand(benchmark::State& state, std::optional<int> untimedFirst, int timed, const char* failed)
{
    if (!g_office) {
        state.SkipWithError("no LibreOffice on PATH");
        return;
    }
    const int rows = int(state.range(0));
    CVQReport report;
    FillReport(report, rows);
    double plain = 0;
    double total = 0;
    double first = -1;
    double warm = 0;
    int warmRuns = 0;
    for (auto _ : state) {
        g_office->CloseAll();
        plain += PlainSeconds(rows);
        g_office->CloseAll();
        if (untimedFirst)
            report.ExportToSpreadsheet(*untimedFirst);
        QElapsedTimer timer;
        timer.start();
        report.ExportToSpreadsheet(timed);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        if (first < 0) {
            first = seconds;
        } else {
            warm += seconds;
            ++warmRuns;
        }
        if (report.m_linkMode != ReportLinkMode::LinkedAll) {
            state.SkipWithError(failed);
            break;
        }
    }
    state.counters["x_plain"] = plain > 0 ? total / plain : 0;
    state.counters["first_s"] = first < 0 ? 0 : first;
    state.counters["warm_s"] = warmRuns > 0 ? warm / warmRuns : 0;
    g_office->CloseAll();
}

// Clone of a report into a new workbook, every cell linked.
void BM_CloneReport(benchmark::State& state)
{
    TimeReportCommand(state, std::nullopt, 2, "the copy failed");
}
// Update Link of a linked copy: every cell found again by its name and
// written, against the same plain copy.
void BM_UpdateLink(benchmark::State& state)
{
    TimeReportCommand(state, 2, -1, "the update failed");
}
BENCHMARK(BM_UpdateLink)->Arg(300)->Arg(1000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_CloneReport)->Arg(300)->Arg(1000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BenchOffice office;
    if (office.Start())
        g_office = &office;
    else
        std::fprintf(stderr, "No office could be started: nothing is measured.\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_office = nullptr;
    return 0;
}
