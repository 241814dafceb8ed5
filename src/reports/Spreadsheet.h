#pragma once
// The spreadsheet application a report is copied into (see
// platform/SpreadsheetApplication.h), the connector that reaches it, and
// the writing of one report cell.

#include "platform/SpreadsheetApplication.h"

// The connector the export uses: by default the one over LibreOffice Calc
// (platform/OfficeSpreadsheet.h).
SpreadsheetConnector& CurrentSpreadsheetConnector();
// Puts a connector in place (tests, another backend), or null for the
// default; answers the previous one. The caller keeps ownership.
SpreadsheetConnector* SetSpreadsheetConnector(SpreadsheetConnector* connector);

class CVQReportRow;
// Writes report cells into a worksheet, each under a name that finds the
// same cell again on the next update, even after the user moved it. A cell
// is found by its own name "Solvane_R<row+1>_C<column+1>", else through
// its row's name "Solvane_R<row+1>" (the row's six cells, columns A to F,
// the cell at its column among them), else at its place (column A + its
// column, its row). A cell found at its place takes its own name, or with
// row names its row takes the row's name. Then the number format "@"
// (text), then the cell's text.
//
// A name for each cell is the rule. A sheet holds only so many names
// (SpreadsheetWorksheet::MostNames), and a long report would need more than
// that: a copy that would name more cells than the sheet holds names its
// rows instead, six times fewer names that keep the same purpose (the user
// moves whole rows; a cell moved out of its row alone is not followed).
class ReportCellWriter {
public:
    ReportCellWriter(SpreadsheetWorksheet& worksheet, bool rowNames) : m_worksheet(worksheet), m_rowNames(rowNames) {}
    // Whether a copy that names `cells` cells names rows instead.
    static bool NamesRows(const SpreadsheetWorksheet& worksheet, long long cells);
    void Write(const CVQReportRow& row, int rowIndex, int columnIndex);

private:
    SpreadsheetWorksheet& m_worksheet;
    bool m_rowNames;
    // The row met last, with the range of its name (null when it has none).
    int m_row = -1;
    std::unique_ptr<SpreadsheetRange> m_rowRange;
};
