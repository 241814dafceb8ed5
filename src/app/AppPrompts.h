#pragma once
// The questions and messages of document operations, put to the user as
// message boxes while the application runs. Asking for a new name waits for
// the Rename dialog: until then a taken name is not asked for again.

#include "document/DocumentPrompts.h"

class CAppPrompts : public DocumentPrompts {
public:
    bool AskYesNo(const CString& text) override;
    void ShowMessage(const CString& text) override;
    void ShowFileMessage(const QString& text) override;
};
