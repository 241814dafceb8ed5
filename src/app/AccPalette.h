#pragma once
// The accessory palette: one row of thirteen buttons for the editing
// operations of the active view (handles, attach, separate, unite,
// subtract, extend, trim, fillet, chamfer, mirror, link, unlink, unlink
// all).

#include "app/PaletteToolBar.h"

#include <array>

class CAccPalette : public CPaletteToolBar {
    Q_OBJECT
public:
    static constexpr UINT kBarId = 20002;
    static const std::array<Button, 13>& Buttons();

    explicit CAccPalette(const CCommandRouter& router, QWidget* parent = nullptr);
    bool Create();
};
