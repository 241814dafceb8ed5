#pragma once
// CVQReport: a report kept in a drawing document: a name, six columns with
// pixel widths, one font and an ordered list of rows it owns. Evaluation
// fills the result cells of its function rows; the spreadsheet link records
// how a copy of it was made.
//
// Archived under schema 2 and versionable: a report stored under schema 1
// has no unique id in the stream and keeps the one its constructor made.

#include "model/VQReportRow.h"
#include "platform/CString.h"
#include "platform/Font.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>
#include <vector>

class CSolvaneDoc;

enum class ReportLinkMode : std::int32_t {
    NotLinked = 0,      // no copy, a copy without link, or the link was broken
    LinkedResults = 1,  // an update writes the result cells only
    LinkedAll = 2,      // an update writes every cell; also set while an export runs
};

class CVQReport : public CObject {
    DECLARE_SERIAL(CVQReport)
public:
    static constexpr int kColumns = CVQReportRow::kColumns;
    static constexpr int kNewRows = 6;
    static constexpr int kDefaultColumnWidth = 80;

    // Defaults and a fresh unique id; with rows, six new text rows. Archives
    // create reports with rows, which loading then replaces.
    explicit CVQReport(bool withRows = true);
    ~CVQReport() override;
    CVQReport(const CVQReport&) = delete;
    CVQReport& operator=(const CVQReport&) = delete;

    // Loading refuses a null row (badClass): no other code expects one.
    void Serialize(CArchive& ar) override;

    // Destroys every row.
    void DeleteRows();

    // Fills the result cells of every function row below a criteria row
    // from the drawing's objects. For an export, a drawing in fractional
    // units first asks whether the copy should take decimal units, and the
    // texts lose their unit marks so that a spreadsheet reads them as
    // numbers. False only when that question is cancelled: nothing changed.
    // Does not mark the document modified.
    bool Evaluate(CSolvaneDoc* document, bool forExport);

    // Copies the cell texts into the spreadsheet application (Spreadsheet.h).
    // A mode of 0, 1 or 2 is a fresh copy and becomes the link mode; -1
    // updates the existing copy and keeps the link mode. A failure is shown
    // and leaves the link mode 0. Does not mark the document modified.
    void ExportToSpreadsheet(int mode);

    // Forgets the spreadsheet copy: link mode 0, link target empty, link
    // value 0. Nothing is sent to the spreadsheet.
    void BreakLink();

    CString m_name;                                  // unique in its document, byte-wise
    // Pixels of the report windows, printed points; 0 hides a column.
    std::array<int, kColumns> m_columnWidths;
    LOGFONTA m_font;                                 // of the cell texts
    std::vector<CVQReportRow*> m_rows;               // owned, in display order
    CString m_linkTarget;                            // reserved: kept, emptied when the link breaks
    ReportLinkMode m_linkMode = ReportLinkMode::NotLinked;
    int m_linkValue = 0;                             // reserved: kept, zeroed when the link breaks
    // Finds the report again across undo snapshots.
    int m_uniqueId = 0;
};
