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
// Writes one report cell into the worksheet: the range named
// "Solvane_R<row+1>_C<column+1>", or the cell at that position (columns A
// to F), which then takes the name; the number format "@" (text), then the
// cell's text.
void WriteReportCell(const CVQReportRow& row, SpreadsheetWorksheet& worksheet, int rowIndex, int columnIndex);
