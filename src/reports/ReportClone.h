#pragma once
// Cloning a report into the spreadsheet application: the flow the report
// editor's "Clone..." button runs. Its dialogs are in ReportChoiceDlg.h.

#include "reports/ReportChoiceDlg.h"

class CSolvaneDoc;
class CVQReport;
class QWidget;

// A linked report first asks (dialog 606) whether to keep its link and only
// update the copy, or to clone again; a new clone asks how to link (dialog
// 602). The report is evaluated for the spreadsheet, copied, and evaluated
// again for display. Nothing happens on Cancel or when the unit question is
// cancelled.
void CloneReport(CVQReport& report, CSolvaneDoc* document, QWidget* parent = nullptr);
