/*
 * Pairs each accessory command with a number in a fixed table and makes the buttons from it. The
 * constructor only passes on the router and bar id, so Create must follow it.
 */
#include "app/AccPalette.h"

#include "ids/CommandIds.h"

const std::array<CPaletteToolBar::Button, 13>& CAccPalette::Buttons()
{
    static const std::array<Button, 13> buttons = {{
        {kToolEditHandles, 234},
        {kCmdAttach, 220},
        {kCmdSeparate, 158},
        {kCmdAdd, 221},
        {kCmdSubtract, 222},
        {kModeToolExtend, 223},
        {kCmdTrim, 224},
        {kModeToolFillet, 159},
        {kModeToolChamfer, 160},
        {kModeToolMirror, 225},
        {kModeToolLink, 5092},
        {kModeToolUnlink, 5093},
        {kCmdUnlinkAll, 5094},
    }};
    return buttons;
}

CAccPalette::CAccPalette(const CCommandRouter& router, QWidget* parent) : CPaletteToolBar(router, kBarId, parent)
{
}

bool CAccPalette::Create()
{
    // The column count equals the button count, 13, which keeps them in one row.
    return CreateButtons(Buttons(), int(Buttons().size()));
}
