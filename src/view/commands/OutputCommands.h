#pragma once
// Printing and the slide show of a drawing view: Print (the whole
// drawing), Print Special's active layer, slides, and Slide Show.

#include "view/commands/ViewCommands.h"

struct PrintJob;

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

private:
    // Qt's print dialog over the drawing's own printer settings, then the
    // pages the job chooses. False when cancelled or when printing failed
    // (after its message).
    bool RunPrintJob(const PrintJob& job);
};
