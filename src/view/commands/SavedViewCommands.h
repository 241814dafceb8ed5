#pragma once
// The saved views of a drawing, from its view: Save View, going to one
// (by the menu or its Ctrl+5 .. Ctrl+9 key), More Views and deleting them.

#include "view/commands/ViewCommands.h"

class CSavedViewCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    void OnSaveView();
    void OnGoToSavedView(UINT id);
    // Ctrl+5 .. Ctrl+9: the first view with that shortcut; nothing when none
    // has it.
    void OnSavedViewKey(UINT id);
    void OnMoreViews();
    void OnDeleteView(UINT id);
    void OnDeleteAllViews();
    void OnUpdateSavedView(CCmdUI* ui);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    // Zooms and scrolls to the drawing's view of that index, if it exists;
    // the redo steps go.
    void GoToSavedView(int index);
};
