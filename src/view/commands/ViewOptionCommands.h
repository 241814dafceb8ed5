#pragma once
// What a drawing view shows and how it snaps: the rulers and their kind,
// Snap To Object, grid lines and page breaks hidden, the grid and the
// angle snap chosen.

#include "view/commands/ViewCommands.h"

class CSolvaneDoc;

class CViewOptionCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    void OnShowRulers();
    void OnUpdateShowRulers(CCmdUI* ui);
    void OnScaleRulers();
    void OnUpdateScaleRulers(CCmdUI* ui);
    void OnStandardRulers();
    void OnUpdateStandardRulers(CCmdUI* ui);
    void OnSnapToObject();
    void OnUpdateSnapToObject(CCmdUI* ui);
    void OnHideGridLines();
    void OnUpdateHideGridLines(CCmdUI* ui);
    void OnHidePageBreaks();
    void OnUpdateHidePageBreaks(CCmdUI* ui);
    void OnSetGrid(UINT id);
    void OnUpdateSetGrid(CCmdUI* ui);
    void OnSetAngleSnap(UINT id);
    void OnUpdateSetAngleSnap(CCmdUI* ui);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    // Turns one of the drawing's layout settings over (rulers, snapping,
    // grid lines, page breaks) and tells every view with the hint.
    // The setting is read with the first member and set with the second.
    void ToggleLayoutSetting(BYTE (CSolvaneDoc::*get)() const, void (CSolvaneDoc::*set)(BYTE), long hint);
};
