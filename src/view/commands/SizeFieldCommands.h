#pragma once
// The Resize palette's fields of a drawing view.

#include "view/commands/ViewCommands.h"

class CSizeFieldCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    // Controls 41174 to 41192: the object they edit is chosen afresh on
    // each update; a control given as the record's m_pOther widget is
    // shown or hidden, and one that has the focus keeps its text.
    void OnUpdateEditFields(CCmdUI* ui);
    // Abs, Rel, Select Pt. and Apply.
    void OnEditFieldCommand(UINT id);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
