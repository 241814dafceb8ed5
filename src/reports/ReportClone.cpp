#include "reports/ReportClone.h"

#include "document/VQReport.h"
#include "ids/StringIds.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"

namespace {

// Numbers for the spreadsheet, the copy, then the texts with units again.
void EvaluateAndExport(CVQReport& report, CSolvaneDoc* document, int mode)
{
    if (!report.Evaluate(document, true))
        return;
    report.ExportToSpreadsheet(mode);
    report.Evaluate(document, false);
}

} // namespace

void CloneReport(CVQReport& report, CSolvaneDoc* document, QWidget* parent)
{
    if (report.m_linkMode != ReportLinkMode::NotLinked) {
        CCloneAgainDlg again(parent);
        again.SetMessage(LoadQString(kAlreadyLinked));
        again.SetChoice(0);
        if (RunModalDialog(again) != QDialog::Accepted)
            return;
        if (again.GetChoice() == 1) {
            EvaluateAndExport(report, document, -1);
            return;
        }
        // Cloning again: the new copy sets the new link mode.
    }
    CCloneOptionsDlg options(parent);
    options.SetChoice(0);
    if (RunModalDialog(options) != QDialog::Accepted || options.GetChoice() < 0)
        return;
    EvaluateAndExport(report, document, options.GetChoice());
}
