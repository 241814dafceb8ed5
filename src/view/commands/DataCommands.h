#pragma once
// Select Special and Edit Object Info of a drawing view.

#include "view/commands/ViewCommands.h"

class CDataCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    void OnSelectSpecial();
    void OnUpdateSelectSpecial(CCmdUI* ui);
    // Edit Object Info on the unlocked selected objects: one undo step when
    // a field changed.
    void OnEditObjectInfo();
    void OnUpdateEditObjectInfo(CCmdUI* ui);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
