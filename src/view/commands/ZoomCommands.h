#pragma once
// The zoom commands of a drawing view (Zoom In and Out, the previous
// zoom, Home, actual size, the zoom field's menu), the title field's menu
// and Show Cursor Position.

#include "view/commands/ViewCommands.h"

class CZoomCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    void OnZoomIn4X();
    void OnZoomIn2X();
    void OnZoomOut2X();
    void OnZoomOut4X();
    void OnUpdateZoomIn4X(CCmdUI* ui);
    void OnUpdateZoomIn2X(CCmdUI* ui);
    void OnUpdateZoomOut2X(CCmdUI* ui);
    void OnUpdateZoomOut4X(CCmdUI* ui);
    void OnRestorePreviousZoom();
    void OnHomeView();
    void OnZoomToActualSize();
    void OnZoomFieldCommand();
    // A click on the title field: the popup of palettes, status bar and tools.
    void OnTitleFieldCommand();
    void OnShowCursorPosition();
    void OnUpdateShowCursorPosition(CCmdUI* ui);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
