#pragma once
// The questions and messages that document operations put to the user: the
// Rename dialog when a layer or report name is taken, the question whether
// text should follow a change of scale, and plain message boxes. The
// application installs the dialogs; until it does (and in tests, which
// install scripted answers) nothing is shown, names are not asked for
// (Cancel) and questions are answered with their default button, No.

#include "platform/CString.h"
#include "platform/Win32.h"

#include <QString>

class DocumentPrompts {
public:
    virtual ~DocumentPrompts() = default;

    // The Rename dialog with the label of that string id over the name (in
    // the system code page), which it edits; false on Cancel.
    virtual bool AskName(UINT labelId, CString& name);
    // A question with Yes and No buttons, No the default; true for Yes.
    virtual bool AskYesNo(const CString& text);
    // A message box with an OK button.
    virtual void ShowMessage(const CString& text);
    // The same for a message that names a file: file names are not in the
    // code page, so the text comes as it is to be shown.
    virtual void ShowFileMessage(const QString& text);

    // The installed prompts (never null).
    static DocumentPrompts& Current();
    // Installs prompts that outlive their use, or null for the silent ones;
    // returns the previous ones.
    static DocumentPrompts* Install(DocumentPrompts* prompts);
};
