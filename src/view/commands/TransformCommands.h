#pragma once
// The commands of a drawing view that reshape or copy the selected objects:
// the accessory operations (Rotate 90, Separate, Extend, Attach, Add,
// Subtract, end marks), Trim, Fillet and Chamfer, Move, Contract and
// Expand, the rotate, mirror and alignment options, and the duplications.

#include "kernel/FixedMath.h"
#include "tools/ChamferContext.h"
#include "tools/TrimContext.h"
#include "view/commands/ViewCommands.h"

class CTransformCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    // Accessory operations
    void OnRotate90();
    void OnSeparate();
    void OnUpdateSeparate(CCmdUI* ui);
    void OnExtend();
    void OnUpdateExtend(CCmdUI* ui);
    void OnAttach();
    void OnUpdateAttach(CCmdUI* ui);
    void OnAdd();
    void OnUpdateAdd(CCmdUI* ui);
    void OnSubtract();
    void OnUpdateSubtract(CCmdUI* ui);
    // Trim, Fillet and Chamfer on two selected lines, and the clicks of
    // their modes (SolvaneViewLineOps.cpp).
    void OnTrim();
    void OnFillet();
    void OnChamfer();
    void OnUpdateLineOperation(CCmdUI* ui);
    // The Alignment Options, Move Object and Contract/Expand dialogs.
    void OnArrangeAlignmentOptions();
    void OnEditMove();
    void OnEditContract();
    void OnEditExpand();
    void OnMirror();
    // The end-mark menu at the cursor, and its choice applied.
    void OnEndmarksMenu();
    // Rotate Options: the dialog, then the rotation it asks for.
    void OnArrangeRotateOptions();
    // The two duplication commands: their dialogs, then the copies.
    void OnEditLinearDuplication();
    void OnEditCircularDuplication();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    // The rotation Rotate Options asks for, once its pivot is known: Undo
    // step "Rotate", or with a tied object locked the drawing as before and
    // message 6118. angle is the typed one, before the direction and the
    // single object's own rotation are applied.
    bool ApplyRotateOptions(Fixed angle, bool clockwise, int pivotCode, const LongPoint* pivot);
    // Makes the chamfer the chamfer context holds, as one undo step; a
    // refused chamfer changes nothing, one that leaves the pages is undone
    // with its message.
    void MakeChamferFromContext();
    // The datum point of the upper-left-most unlocked selected object that
    // is not a dimension text, less the drawing's origin: where Move Object
    // starts from. False when there is none.
    bool GetSelectionDatum(LongPoint& out);

    // The two lines of Trim and of Chamfer and their settings; they last the
    // view's life, so each dialog opens with the choices made last.
    CTrimContext m_trimContext;
    CChamferContext m_chamferContext;
};
