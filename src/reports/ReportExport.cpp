// The spreadsheet copy of a report: every cell written into a worksheet
// named after the report, each under a workbook-wide name that finds the
// same cell again on the next update, even after the user moved it.

#include "reports/Spreadsheet.h"
#include "reports/VQReport.h"

#include "platform/MessageBox.h"
#include "platform/OfficeSpreadsheet.h"

#include <QString>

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

void WriteReportCell(const CVQReportRow& row, SpreadsheetWorksheet& worksheet, int rowIndex, int columnIndex)
{
    CString name;
    name.Format("Solvane_R%d_C%d", rowIndex + 1, columnIndex + 1);
    std::unique_ptr<SpreadsheetRange> range;
    try {
        range = worksheet.Range(name);
    } catch (const CSpreadsheetException&) {
        // Not named yet: the cell at the row's place, which takes the name.
        CString address;
        address.Format("%c%d", 'A' + columnIndex, rowIndex + 1);
        range = worksheet.Range(address);
        range->SetName(name);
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

void CVQReport::ExportToSpreadsheet(int mode)
{
    if (mode >= 0)
        m_linkMode = ReportLinkMode::LinkedAll;

    SpreadsheetConnector& connector = CurrentSpreadsheetConnector();
    std::unique_ptr<SpreadsheetApplication> application = connector.Attach();
    bool attached = application != nullptr;
    if (!application)
        application = connector.Create();
    if (!application) {
        const std::string why = connector.Unavailable();
        if (why.empty())
            AfxMessageBox(kOfficeNotInstalled, MB_OK);
        else
            AfxMessageBox(QString::fromStdString(why), MB_OK | MB_ICONERROR);
        m_linkMode = ReportLinkMode::NotLinked;
        return;
    }

    try {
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
                worksheet = worksheets->Item(m_name);
            } catch (const CSpreadsheetException&) {
                worksheet = worksheets->Add();
                worksheet->SetName(m_name);
            }
        } else {
            worksheet = worksheets->Item(1);
            worksheet->SetName(m_name);
        }

        const bool resultsOnly = m_linkMode == ReportLinkMode::LinkedResults && attached;
        const CVQReportRow* criteria = nullptr;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const CVQReportRow& row = *m_rows[r];
            if (row.m_kind == ReportRowKind::Criteria) {
                criteria = &row;
                continue;
            }
            for (int c = 0; c < kColumns; ++c) {
                if (resultsOnly
                    && (row.m_kind != ReportRowKind::Function || !criteria
                        || criteria->m_columnCodes[size_t(c)] != ReportColumnCode::Results))
                    continue;
                WriteReportCell(row, *worksheet, int(r), c);
            }
        }

        if (mode >= 0)
            m_linkMode = ReportLinkMode(mode);
        application->SetVisible(true);
        application->SetUserControl(true);
    } catch (const CException& error) {
        m_linkMode = ReportLinkMode::NotLinked;
        AfxMessageBox(QString::fromUtf8(error.what()), MB_OK | MB_ICONERROR);
    }
}
