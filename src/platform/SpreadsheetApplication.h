#pragma once
// A spreadsheet application seen through the few members that copying a
// table into it needs: the application with its workbooks, a workbook's
// worksheets, a worksheet's ranges, and the name, number format and value
// of a range (one cell, or a block of them). Every member may fail; a failure is thrown as
// CSpreadsheetException, whose text (UTF-8) is what the user is shown.
//
// Objects are released when their owner lets go of them; an object stays
// usable while the application object it came from lives. Values and
// number formats given to ranges may reach the application as late as the
// application's next SetVisible, which then throws any failure to deliver
// them.

#include "platform/CString.h"
#include "platform/Exceptions.h"

#include <functional>
#include <memory>
#include <string>

// An error the spreadsheet application reports; also a name it does not
// know (a worksheet or range looked up by name).
class CSpreadsheetException : public CException {
public:
    using CException::CException;
    ~CSpreadsheetException() override;
};

class SpreadsheetRange {
public:
    virtual ~SpreadsheetRange() = default;
    // A name for the range, kept with the worksheet the range was taken
    // from, so that the same name on another sheet of the workbook is
    // another cell.
    virtual void SetName(const CString& name) = 0;
    virtual void SetNumberFormat(const CString& format) = 0;
    virtual void SetValue(const CString& value) = 0;
    // The cell at a place in the range, counted from 0 from its first
    // cell (beyond the range's end as well).
    virtual std::unique_ptr<SpreadsheetRange> Item(int row, int column) = 0;
};

class SpreadsheetWorksheet {
public:
    virtual ~SpreadsheetWorksheet() = default;
    virtual void SetName(const CString& name) = 0;
    // The range of a name given on this worksheet or of an A1 address;
    // throws for a name that is not defined here.
    virtual std::unique_ptr<SpreadsheetRange> Range(const CString& nameOrAddress) = 0;
    // The range of a name given on this worksheet, or null when it has no
    // such name: Range's lookup without the exception, for a caller that
    // asks for many names that may not be there.
    virtual std::unique_ptr<SpreadsheetRange> FindName(const CString& name);
    // The most names the worksheet holds, or 0 when there is no limit.
    virtual int MostNames() const { return 0; }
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
    // Shows the workbook written to the user (and delivers what is pending).
    virtual void SetVisible(bool visible) = 0;
    virtual void SetUserControl(bool userControl) = 0;
    // Told how far SetVisible has come in delivering what waits (0 to 1),
    // from the thread that calls SetVisible.
    virtual void SetProgress(std::function<void(double done)> progress) { (void)progress; }
};

// Reaches the application: Attach to one already running, else Create a new
// one. Each answers null when it cannot (no exception).
class SpreadsheetConnector {
public:
    virtual ~SpreadsheetConnector() = default;
    virtual std::unique_ptr<SpreadsheetApplication> Attach() = 0;
    virtual std::unique_ptr<SpreadsheetApplication> Create() = 0;
    // Why the last Create answered null, for the user (UTF-8); empty when
    // the application is simply not installed.
    virtual std::string Unavailable() const { return {}; }
    // From another thread than the copy's: asks the copy running over this
    // connector to stop (its next request fails, and what it added is
    // removed), or drops its connection (a request waiting fails at once).
    // The next Attach or Create starts afresh.
    virtual void Cancel() {}
    virtual void Abandon() {}
};
