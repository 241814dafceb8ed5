#pragma once
// The attribute commands of a drawing view: the fill, band and pen menus'
// items, line styles and weights, pen position and end style, Hide Fills,
// and the attribute controls' buttons and samples.

#include "view/commands/ViewCommands.h"

class CAttributeCommands : public CViewCommands {
public:
    using CViewCommands::CViewCommands;
    static const CCommandMap& CommandMap();

    void OnAttributeItem(UINT id);
    void OnUpdateAttributeItem(CCmdUI* ui);
    void OnLineStyle(UINT id);
    void OnUpdateLineStyle(CCmdUI* ui);
    void OnLineWeight(UINT id);
    void OnUpdateLineWeight(CCmdUI* ui);
    void OnPenPosition(UINT id);
    void OnUpdatePenPosition(CCmdUI* ui);
    void OnPenStyle(UINT id);
    void OnUpdatePenStyle(CCmdUI* ui);
    void OnHideFills();
    void OnUpdateHideFills(CCmdUI* ui);
    void OnUpdateToolOptions(CCmdUI* ui);
    // The attribute controls' buttons (SolvaneViewAttributePopups.cpp): each
    // opens its menu at the cursor, with its items' states and the chosen
    // item's command taken along the command route, or the opacity slider.
    // With Alt the fill buttons open the band's menus.
    void OnAttributePopup(UINT id);
    // The view's own fill swatch and line style sample, clicked: the fill,
    // pen or pattern menus by the keys held, and the line weight or (Alt)
    // line style menu.
    void OnFillSwatchClicked();
    void OnLineStyleSampleClicked();
    // What the attribute controls show: the opacity percentages (-1 when
    // the selected objects differ), the line weight and the end marks.
    void OnUpdateOpacity(CCmdUI* ui);
    // The colour, pattern and line style buttons: always offered.
    void OnUpdateAttributeButton(CCmdUI* ui);
    void OnUpdateLineWeightSample(CCmdUI* ui);
    void OnUpdateEndmarksSample(CCmdUI* ui);

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
};
