#pragma once
// The spreadsheet application a report is copied into, seen through the few
// members the copy uses: the application with its workbooks, a workbook's
// worksheets, a worksheet's ranges, and the name, number format and value
// of a range. Every member may fail; a failure is thrown as
// CSpreadsheetException, whose text is what the user is shown.
//
// Objects are released when their owner lets go of them; an object stays
// usable while the application object it came from lives.

#include "platform/CString.h"
#include "platform/Exceptions.h"

#include <functional>
#include <memory>

// An error the spreadsheet application reports; also a name it does not
// know (a worksheet or range looked up by name).
class CSpreadsheetException : public CException {
public:
    using CException::CException;
};

class SpreadsheetRange {
public:
    virtual ~SpreadsheetRange() = default;
    // A workbook-wide name for the range.
    virtual void SetName(const CString& name) = 0;
    virtual void SetNumberFormat(const CString& format) = 0;
    virtual void SetValue(const CString& value) = 0;
};

class SpreadsheetWorksheet {
public:
    virtual ~SpreadsheetWorksheet() = default;
    virtual void SetName(const CString& name) = 0;
    // The range of a defined name or of an A1 address; throws for a name
    // that is not defined.
    virtual std::unique_ptr<SpreadsheetRange> Range(const CString& nameOrAddress) = 0;
};

class SpreadsheetWorksheets {
public:
    virtual ~SpreadsheetWorksheets() = default;
    // The sheet of that name; throws when there is none.
    virtual std::unique_ptr<SpreadsheetWorksheet> Item(const CString& name) = 0;
    // The sheet at a position counted from 1.
    virtual std::unique_ptr<SpreadsheetWorksheet> Item(int position) = 0;
    // A new sheet where the application puts it.
    virtual std::unique_ptr<SpreadsheetWorksheet> Add() = 0;
};

class SpreadsheetWorkbook {
public:
    virtual ~SpreadsheetWorkbook() = default;
    virtual std::unique_ptr<SpreadsheetWorksheets> Worksheets() = 0;
};

class SpreadsheetWorkbooks {
public:
    virtual ~SpreadsheetWorkbooks() = default;
    virtual int Count() = 0;
    // A new workbook from the default template.
    virtual std::unique_ptr<SpreadsheetWorkbook> Add() = 0;
};

class SpreadsheetApplication {
public:
    virtual ~SpreadsheetApplication() = default;
    virtual std::unique_ptr<SpreadsheetWorkbooks> Workbooks() = 0;
    virtual std::unique_ptr<SpreadsheetWorkbook> ActiveWorkbook() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetUserControl(bool userControl) = 0;
};

// Reaches the application: Attach to one already running, else Create a new
// one. Each answers null when it cannot (no exception).
class SpreadsheetConnector {
public:
    virtual ~SpreadsheetConnector() = default;
    virtual std::unique_ptr<SpreadsheetApplication> Attach() = 0;
    virtual std::unique_ptr<SpreadsheetApplication> Create() = 0;
};

// The connector the export uses. The default one reaches no application, so
// an export says that the spreadsheet application is not installed.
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
