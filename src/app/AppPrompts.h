#pragma once
// The questions and messages of document operations, put to the user as
// message boxes while the application runs; a taken name is asked for
// again through the Rename dialog.

#include "document/DocumentPrompts.h"

class CAppPrompts : public DocumentPrompts {
public:
    bool AskName(UINT labelId, CString& name) override;
    bool AskYesNo(const CString& text) override;
    void ShowMessage(const CString& text) override;
    void ShowFileMessage(const QString& text) override;
};
