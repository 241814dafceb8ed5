#pragma once
// The dimension palette's commands of a drawing view.

#include "view/commands/ViewCommands.h"

class CDimensionCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    // The dimension palette's commands: its end-mark menu (the choice as
    // the menu gives it, -1 none), the chain list's state, and Dimension
    // Format on the selected dimensions or on the defaults of new ones.
    void OnDimEndmarks();
    void OnUpdateDimEndmarks(CCmdUI* ui);
    void OnUpdateDimChainType(CCmdUI* ui);
    void OnDimFormat();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
