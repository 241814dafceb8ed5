#pragma once
// The Text commands of a drawing view: font, justification, vertical
// alignment, spacing, case, Select All Text and Hide Text.

#include "view/commands/ViewCommands.h"

class CTextCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    void OnTextFont();
    void OnTextJustify(UINT id);
    void OnUpdateTextJustify(CCmdUI* ui);
    void OnTextVerticalAlign(UINT id);
    void OnUpdateTextVerticalAlign(CCmdUI* ui);
    void OnTextSpacing(UINT id);
    void OnUpdateTextSpacing(CCmdUI* ui);
    void OnTextCase(UINT id);
    void OnUpdateTextCase(CCmdUI* ui);
    void OnSelectAllText();
    void OnUpdateSelectAllText(CCmdUI* ui);
    void OnHideText();
    void OnUpdateHideText(CCmdUI* ui);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
