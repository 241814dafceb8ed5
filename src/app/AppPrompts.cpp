#include "app/AppPrompts.h"

#include "platform/CodePage.h"
#include "platform/MessageBox.h"

bool CAppPrompts::AskYesNo(const CString& text)
{
    return AfxMessageBox(CodePage::ToQString(text), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CAppPrompts::ShowMessage(const CString& text)
{
    AfxMessageBox(CodePage::ToQString(text), MB_OK);
}

void CAppPrompts::ShowFileMessage(const QString& text)
{
    AfxMessageBox(text, MB_OK);
}
