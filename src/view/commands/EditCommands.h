#pragma once
// The Edit commands of a drawing view: Undo and Redo, the clipboard's Cut,
// Copy, Paste and Clear, Select All and None, Duplicate, Smooth and
// Unsmooth, Copy and Apply Attributes, the datum and the area labels.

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
    void OnSelectAll();
    void OnSelectNone();
    void OnEditDatum();
    void OnUpdateEditDatum(CCmdUI* ui);
    void OnShowArea();
    void OnUpdateShowArea(CCmdUI* ui);
    void OnHideArea();
    void OnUpdateHideArea(CCmdUI* ui);
    void OnToggleArea();
    void OnUpdateToggleArea(CCmdUI* ui);
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditPasteUnscaled();
    void OnEditClear();
    void OnEditRepeatedPaste();
    // Cut and Clear.
    void OnUpdateEditCut(CCmdUI* ui);
    // Paste and Repeated Paste.
    void OnUpdateEditPaste(CCmdUI* ui);
    void OnUpdateEditPasteUnscaled(CCmdUI* ui);
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnUpdateEditRedo(CCmdUI* ui);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
