// The spreadsheet copy of a report: every cell written into a worksheet
// named after the report, each under a workbook-wide name that finds the
// same cell again on the next update, even after the user moved it.

#include "document/VQReport.h"
#include "reports/Spreadsheet.h"

#include "platform/MessageBox.h"
#include "platform/OfficeSpreadsheet.h"

#include "platform/Resources.h"
#include "widgets/ProgressDlg.h"

#include <QApplication>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

SpreadsheetConnector* g_connector = nullptr;

} // namespace

SpreadsheetConnector& CurrentSpreadsheetConnector()
{
    return g_connector ? *g_connector : OfficeSpreadsheetConnector();
}

SpreadsheetConnector* SetSpreadsheetConnector(SpreadsheetConnector* connector)
{
    SpreadsheetConnector* previous = g_connector;
    g_connector = connector;
    return previous;
}

bool ReportCellWriter::NamesRows(const SpreadsheetWorksheet& worksheet, long long cells)
{
    const int most = worksheet.MostNames();
    return most > 0 && cells > most;
}

void ReportCellWriter::Write(const CVQReportRow& row, int rowIndex, int columnIndex)
{
    CString name;
    name.Format("Solvane_R%d_C%d", rowIndex + 1, columnIndex + 1);
    std::unique_ptr<SpreadsheetRange> range = m_worksheet.FindName(name);
    if (!range) {
        CString rowName;
        rowName.Format("Solvane_R%d", rowIndex + 1);
        if (rowIndex != m_row) {
            m_row = rowIndex;
            m_rowRange = m_worksheet.FindName(rowName);
        }
        if (!m_rowRange && m_rowNames) {
            // Not named yet: the row's cells at its place take the row's name.
            CString address;
            address.Format("A%d:%c%d", rowIndex + 1, 'A' + CVQReportRow::kColumns - 1, rowIndex + 1);
            m_rowRange = m_worksheet.Range(address);
            m_rowRange->SetName(rowName);
        }
        if (m_rowRange) {
            range = m_rowRange->Item(0, columnIndex);
        } else {
            // Not named yet: the cell at the row's place, which takes the name.
            CString address;
            address.Format("%c%d", 'A' + columnIndex, rowIndex + 1);
            range = m_worksheet.Range(address);
            range->SetName(name);
        }
    }
    // Text format first, so that the value is kept as the text it is.
    range->SetNumberFormat("@");
    range->SetValue(row.m_cells[size_t(columnIndex)]);
}


void CVQReport::BreakLink()
{
    m_linkMode = ReportLinkMode::NotLinked;
    m_linkTarget.Empty();
    m_linkValue = 0;
}

namespace {

// One cell of the copy, taken from the report before the copy starts, so
// that the copy's own thread never reads the report.
struct CopyCell {
    int row, column;
    bool result;   // a result cell of a function row
};

// What the copy's thread reports back.
struct CopyRun {
    std::atomic<int> progress{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    std::condition_variable done;
    // Set by the copy's thread before it finishes.
    bool unavailable = false;
    std::string why;   // unavailable: the connector's reason; failed: the error
    bool failed = false;
    bool linked = false;
};

constexpr int kProgressSteps = 100;
// How long a copy asked to stop has to end by itself before its connection
// is dropped.
constexpr auto kStopGrace = std::chrono::seconds(3);

// The copy itself, on a thread of its own: reaches the application, finds
// the workbook and sheet, writes the cells and shows the copy.
void RunCopy(SpreadsheetConnector& connector, const CString& sheetName, bool resultsOnlyWhenAttached,
             const std::vector<CVQReportRow>& rows, const std::vector<CopyCell>& cells, CopyRun& run)
{
    try {
        std::unique_ptr<SpreadsheetApplication> application = connector.Attach();
        bool attached = application != nullptr;
        if (!application && !run.cancelled)
            application = connector.Create();
        if (!application) {
            run.unavailable = !run.cancelled;
            run.why = connector.Unavailable();
            return;
        }
        run.progress = kProgressSteps / 10;

        std::unique_ptr<SpreadsheetWorkbooks> workbooks = application->Workbooks();
        std::unique_ptr<SpreadsheetWorkbook> workbook;
        if (workbooks->Count() == 0) {
            attached = false;
            workbook = workbooks->Add();
        } else if (attached) {
            workbook = application->ActiveWorkbook();
        } else {
            workbook = workbooks->Add();
        }

        std::unique_ptr<SpreadsheetWorksheets> worksheets = workbook->Worksheets();
        std::unique_ptr<SpreadsheetWorksheet> worksheet;
        if (attached) {
            try {
                worksheet = worksheets->Item(sheetName);
            } catch (const CSpreadsheetException&) {
                worksheet = worksheets->Add();
                worksheet->SetName(sheetName);
            }
        } else {
            worksheet = worksheets->Item(1);
            worksheet->SetName(sheetName);
        }

        const bool resultsOnly = resultsOnlyWhenAttached && attached;
        long long written = 0;
        for (const CopyCell& cell : cells)
            written += !resultsOnly || cell.result;
        ReportCellWriter writer(*worksheet, ReportCellWriter::NamesRows(*worksheet, written));
        for (size_t i = 0; i < cells.size(); ++i) {
            const CopyCell& cell = cells[i];
            if (run.cancelled)
                throw CSpreadsheetException(LoadQString(kOfficeCancelled).toStdString());
            if (resultsOnly && !cell.result)
                continue;
            writer.Write(rows[size_t(cell.row)], cell.row, cell.column);
            if (i % 256 == 0)
                run.progress = kProgressSteps / 10 + int((kProgressSteps / 5) * (i + 1) / cells.size());
        }
        // What the application writes when shown, in the rest of the bar.
        constexpr int kWritten = kProgressSteps * 3 / 10;
        application->SetProgress([&run](double done) { run.progress = kWritten + int((kProgressSteps - kWritten) * done); });
        application->SetVisible(true);
        application->SetUserControl(true);
        run.linked = true;
    } catch (const CException& error) {
        run.failed = true;
        run.why = error.what();
    } catch (const std::exception& error) {
        run.failed = true;
        run.why = LoadQString(kOfficeRequestRefused).toStdString();
    }
}

} // namespace

void CVQReport::ExportToSpreadsheet(int mode)
{
    const ReportLinkMode before = m_linkMode;
    if (mode >= 0)
        m_linkMode = ReportLinkMode::LinkedAll;

    // What to write: every cell of every row but the criteria rows, each
    // marked when it is a result cell of a function row (the only cells an
    // update of linked results writes).
    std::vector<CVQReportRow> rows;
    rows.reserve(m_rows.size());
    std::vector<CopyCell> cells;
    const CVQReportRow* criteria = nullptr;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const CVQReportRow& row = *m_rows[r];
        rows.push_back(row);
        if (row.m_kind == ReportRowKind::Criteria) {
            criteria = &row;
            continue;
        }
        for (int c = 0; c < kColumns; ++c) {
            const bool result = row.m_kind == ReportRowKind::Function && criteria
                                && criteria->m_columnCodes[size_t(c)] == ReportColumnCode::Results;
            cells.push_back(CopyCell{int(r), c, result});
        }
    }

    SpreadsheetConnector& connector = CurrentSpreadsheetConnector();
    const CString sheetName = m_name;
    const bool resultsOnly = m_linkMode == ReportLinkMode::LinkedResults;
    CopyRun run;
    std::thread copy([&] {
        RunCopy(connector, sheetName, resultsOnly, rows, cells, run);
        {
            std::lock_guard lock(run.mutex);
            run.finished = true;
        }
        run.done.notify_all();
    });

    // The window stays live while the copy runs: the progress shows after
    // a moment, with Cancel; the whole copy is bounded.
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const int limit = std::max(1, OfficeSpreadsheetSettings().copySeconds);
    // When the copy was asked to stop, while it has not stopped yet.
    bool stopping = false;
    Clock::time_point stopAsked{};
    bool tooLong = false;
    std::unique_ptr<CProgressDlg> progress;
    const bool interactive = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    for (;;) {
        {
            std::unique_lock lock(run.mutex);
            run.done.wait_for(lock, std::chrono::milliseconds(50), [&] { return run.finished.load(); });
            if (run.finished)
                break;
        }
        const auto now = Clock::now();
        if (interactive && !progress && now - started > std::chrono::milliseconds(500)) {
            progress = std::make_unique<CProgressDlg>(kOfficeCopyCaption);
            progress->SetRange(0, kProgressSteps);
            progress->Create();
        }
        if (progress) {
            progress->SetPos(run.progress);
            if (progress->CheckCancelButton() && !run.cancelled) {
                run.cancelled = true;
                connector.Cancel();
                stopping = true;
                stopAsked = now;
            }
        } else if (interactive) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (!tooLong && now - started > std::chrono::seconds(limit)) {
            tooLong = true;
            run.cancelled = true;
            connector.Cancel();
            stopping = true;
            stopAsked = now;
        }
        // A copy that does not stop when asked loses its connection.
        if (stopping && now - stopAsked > kStopGrace) {
            connector.Abandon();
            stopping = false;
        }
    }
    copy.join();
    progress.reset();

    if (run.linked) {
        if (mode >= 0)
            m_linkMode = ReportLinkMode(mode);
        return;
    }
    if (run.cancelled && !tooLong) {
        // Stopped by the user: the report keeps the link it had.
        m_linkMode = before;
        return;
    }
    m_linkMode = ReportLinkMode::NotLinked;
    if (tooLong) {
        AfxMessageBox(LoadQString(kOfficeCopyTooLong).arg(limit), MB_OK | MB_ICONERROR);
    } else if (run.unavailable) {
        if (run.why.empty())
            AfxMessageBox(kOfficeNotInstalled, MB_OK);
        else
            AfxMessageBox(QString::fromStdString(run.why), MB_OK | MB_ICONERROR);
    } else if (run.failed) {
        AfxMessageBox(QString::fromUtf8(run.why.c_str()), MB_OK | MB_ICONERROR);
    }
}
