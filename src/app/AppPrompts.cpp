/*
 * Shows questions and messages as modal boxes, converting text between CString and QString on the
 * way.
 */
#include "app/AppPrompts.h"

#include "widgets/DialogText.h"
#include "app/RenameDlg.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <QApplication>

bool CAppPrompts::AskName(UINT labelId, CString& name)
{
    CRenameDlg dialog(CodePage::ToQString(name), labelId, QApplication::activeWindow());
    // Unless the dialog is accepted, the caller's name stays as it was.
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    name = CodePage::FromQString(dialog.GetName());
    return true;
}

bool CAppPrompts::AskYesNo(const CString& text)
{
    // The second button, No, is the default, so a hasty Enter declines.
    return AfxMessageBox(CodePage::ToQString(text), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CAppPrompts::ShowMessage(const CString& text)
{
    AfxMessageBox(CodePage::ToQString(text), MB_OK);
}

// The text is a QString already, so it skips the code page.
void CAppPrompts::ShowFileMessage(const QString& text)
{
    AfxMessageBox(text, MB_OK);
}
