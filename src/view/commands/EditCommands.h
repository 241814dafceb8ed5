#pragma once
// The Edit commands of a drawing view that work on the selected objects:
// Duplicate, Smooth and Unsmooth, Copy and Apply Attributes.

#include "view/commands/ViewCommands.h"

class CEditCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    // Edit
    void OnEditDuplicate();
    void OnEditSmooth();
    void OnEditUnsmooth();
    void OnUpdateEditSmooth(CCmdUI* ui);
    void OnUpdateEditUnsmooth(CCmdUI* ui);
    bool CanSmoothSelection() const;
    bool CanUnsmoothSelection() const;
    void OnEditCopyAttributes();
    void OnEditApplyAttributes();
    void OnEditAttributeOptions();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
