/*
 * Turns the import's progress, questions and errors into windows. The progress calls drive one
 * dialog, which Start creates and Stop destroys; a pressed Cancel leaves the step or idle call as
 * a cad::UserBreak exception.
 */
#include "app/HostAppServicesEx.h"

#include "app/BadDWGObjectDlg.h"
#include "platform/MessageBox.h"

#include <QApplication>

CProgressMeter::CProgressMeter(UINT captionId) : CProgressDlg(captionId) {}

void CProgressMeter::Start()
{
    Create(nullptr);
    SetRange(0, m_limit);
    SetStep(1);
    SetPos(0);
}

void CProgressMeter::Stop()
{
    if (IsWindowShown())
        DestroyWindow();
}

void CProgressMeter::MeterProgress()
{
    // Steps outside Start and Stop do nothing and can't cancel.
    if (!IsWindowShown())
        return;
    StepIt();
    if (CheckCancelButton())
        throw cad::UserBreak();
}

void CProgressMeter::Idle()
{
    if (IsWindowShown() && CheckCancelButton())
        throw cad::UserBreak();
}

void CProgressMeter::SetLimit(int maximum)
{
    // A limit of 0 or less becomes 1. Start reads the stored value, so the limit may also be set
    // before the dialog exists.
    m_limit = maximum < 1 ? 1 : maximum;
    if (IsWindowShown())
        SetRange(0, m_limit);
}

CHostAppServicesEx::CHostAppServicesEx(UINT captionId) : m_meter(captionId) {}

DwgImportHost::UnsupportedAnswer CHostAppServicesEx::ReportUnsupported(const QString& message)
{
    if (m_answerReport)
        return m_answerReport(message);
    // Over the progress dialog, which keeps its owner disabled meanwhile.
    CBadDWGObjectDlg dialog(message, m_meter.IsWindowShown() ? &m_meter : QApplication::activeWindow());
    // Any close other than OK ends the reading, whatever the check box says.
    if (dialog.exec() != QDialog::Accepted)
        return UnsupportedAnswer::StopReading;
    return dialog.DontShowAgain() ? UnsupportedAnswer::ContinueWithoutReports : UnsupportedAnswer::Continue;
}

void CHostAppServicesEx::ShowError(const QString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}
