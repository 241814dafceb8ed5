#pragma once
// Printing and the slide show of a drawing view: Print (the whole
// drawing), Print Special's active layer, slides, and Slide Show.

#include "view/commands/ViewCommands.h"

class COutputCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    void OnFilePrint();
    void OnPrintActiveLayer();
    void OnPrintSlides();
    void OnUpdatePrint(CCmdUI* ui);
    // Slide Show: its dialog, then the layers shown full screen.
    void OnSlideShow();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
