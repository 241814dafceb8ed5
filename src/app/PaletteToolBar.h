#pragma once
// A floating palette of push buttons without text, one picture each, in
// rows of a fixed number of buttons: the accessory and alignment palettes.
// Each button sends its command to the active view through the command
// route, which also answers the buttons' enabled and pressed states at
// idle time; the palette keeps no state beyond its buttons. A button's
// tooltip is the string named by its command.

#include "platform/Win32.h"

#include <QWidget>

#include <span>
#include <vector>

class CCommandRouter;
class QToolButton;

class CPaletteToolBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 27;
    static constexpr int kButtonHeight = 24;
    static constexpr int kImageWidth = 20;
    static constexpr int kImageHeight = 18;
    static constexpr int kBorder = 1;

    struct Button {
        UINT command;
        UINT image;   // a bitmap resource of one 20 x 18 picture
    };

    CPaletteToolBar(const CCommandRouter& router, UINT barId, QWidget* parent = nullptr);
    ~CPaletteToolBar() override;

    // Adds the buttons in table order, columns to a row; the palette is left
    // hidden. False when a picture is missing.
    bool CreateButtons(std::span<const Button> buttons, int columns);

    UINT GetBarId() const { return m_barId; }
    int GetButtonCount() const { return int(m_buttons.size()); }
    int GetColumns() const { return m_columns; }
    int GetRows() const;
    QToolButton* GetButton(int index) const { return m_buttons[size_t(index)]; }
    UINT GetButtonCommand(int index) const;

    // Enables and presses the buttons as the command route answers;
    // buttons whose command nobody handles are disabled.
    void UpdateButtons();

    QSize sizeHint() const override;

private:
    const CCommandRouter& m_router;
    UINT m_barId;
    int m_columns = 1;
    std::vector<QToolButton*> m_buttons;
};
