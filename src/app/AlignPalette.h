#pragma once
// The alignment palette: two rows of five buttons for the active view's
// align and distribute operations.

#include "app/PaletteToolBar.h"

#include <array>

class CAlignPalette : public CPaletteToolBar {
    Q_OBJECT
public:
    static constexpr UINT kBarId = 20006;
    static constexpr int kColumns = 5;
    static const std::array<Button, 10>& Buttons();

    explicit CAlignPalette(const CCommandRouter& router, QWidget* parent = nullptr);
    bool Create();
};
