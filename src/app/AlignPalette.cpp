/*
 * Holds the align and distribute commands in a fixed table and makes the buttons from it.
 * Construction alone adds none: Create does that.
 */
#include "app/AlignPalette.h"

#include "ids/CommandIds.h"

const std::array<CPaletteToolBar::Button, 10>& CAlignPalette::Buttons()
{
    // Order is layout: with five columns, the first five entries fill the upper row and the rest
    // the lower.
    static const std::array<Button, 10> buttons = {{
        {kCmdAlignBottom, 5085},
        {kCmdAlignTop, 5084},
        {kCmdAlignMiddleTopBottom, 5086},
        {kCmdDistributeHorizontally, 5088},
        {kCmdDistributeDatumsHorizontally, 5090},
        {kCmdAlignLeft, 314},
        {kCmdAlignRight, 5083},
        {kCmdAlignMiddleLeftRight, 5087},
        {kCmdDistributeVertically, 5089},
        {kCmdDistributeDatumsVertically, 5091},
    }};
    return buttons;
}

CAlignPalette::CAlignPalette(const CCommandRouter& router, QWidget* parent) : CPaletteToolBar(router, kBarId, parent)
{
}

bool CAlignPalette::Create()
{
    return CreateButtons(Buttons(), kColumns);
}
