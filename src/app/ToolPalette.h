#pragma once
// The floating palette of drawing tools: twenty buttons in ten rows of two,
// one for each tool group. A click chooses the tool the button shows; a
// press held for 300 ms on a button of a group with several variants pops
// up the group's variants in one row, and the one chosen becomes the
// button's tool. The buttons' states (enabled, pressed) are the active
// view's answers to the tool commands, so a tool joins the palette's
// working set as soon as the view offers it.

#include "platform/Bitmap.h"
#include "platform/BackBufferWnd.h"
#include "platform/Win32.h"

#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class CCommandRouter;

class CToolPalette : public CBackBufferWnd {
    Q_OBJECT
public:
    // Control id of the palette.
    static constexpr UINT kBarId = 20000;
    static constexpr int kGroupCount = 20;
    static constexpr int kButtonWidth = 27;
    static constexpr int kButtonHeight = 24;
    static constexpr int kImageWidth = 20;
    static constexpr int kImageHeight = 18;
    static constexpr int kBorder = 1;
    // The press-and-hold timer and its period.
    static constexpr UINT kHoldTimer = 254;
    static constexpr int kHoldMs = 300;
    // Only these tools take part in press-and-hold and ShowTool.
    static constexpr UINT kVariantFirst = 41002;
    static constexpr UINT kVariantLast = 41052;

    // A tool group: its first command and the picture strip of its
    // variants (one 20 x 18 picture each).
    struct Group {
        UINT firstId;
        UINT bitmapId;
    };
    static const std::array<Group, kGroupCount>& Groups();
    // The group of a command: the last row in table order whose first id
    // is not above it; -1 below every row.
    static int FindGroup(UINT command);

    explicit CToolPalette(const CCommandRouter& router, QWidget* parent = nullptr);
    ~CToolPalette() override;

    // Loads and marks the pictures and builds the buttons; false when a
    // picture is missing.
    bool Create();

    // Makes the group's button show the tool (ids outside the variant range
    // are ignored, as is a tool a button already shows).
    void ShowTool(UINT command);

    int GetVariantCount(int button) const;
    UINT GetButtonCommand(int button) const { return m_buttons[size_t(button)].command; }
    // The index of the button's picture in the palette's picture list.
    int GetButtonImage(int button) const { return m_buttons[size_t(button)].image; }
    bool IsButtonEnabled(int button) const { return m_buttons[size_t(button)].enabled; }
    bool IsButtonChecked(int button) const { return m_buttons[size_t(button)].checked; }
    RECT GetItemRect(int button) const;
    // The button at a client point, or -1.
    int ButtonAt(QPoint client) const;
    // The tooltip of the button at a client point: the string named by the
    // tool the button shows, its lines as the string breaks them; empty for
    // no button or a tool without one.
    QString TooltipAt(QPoint client) const;

    // The command remembered by a press that may become a hold; 0 for none.
    UINT GetHeldCommand() const { return m_heldCommand; }
    bool IsHoldTimerRunning() const { return m_holdTimer.isActive(); }
    // The hold timer fired.
    void OnTimer(UINT id);

    // Shows the drawing window's Text menu at a screen point and returns
    // when it has closed; the main window gives it. Without one a held
    // text button only completes its click.
    void SetTextMenu(std::function<void(QPoint screen)> show) { m_showTextMenu = std::move(show); }

    // Enables and presses the buttons as the command route answers, and
    // shows on each group button the variant that is the current tool.
    void UpdateButtons();

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Button {
        UINT command = 0;
        int image = 0;
        bool enabled = true;
        bool checked = false;
    };
    struct GroupPictures {
        CBitmap strip;      // marked, for the buttons
        CBitmap greyed;     // the same, as disabled buttons show it
        int firstImage = 0;
        int variants = 0;
    };

    void SetButton(int button, UINT command, int image);
    void CompleteClick(QPoint client);
    void DrawButton(CDC& dc, int button);

    const CCommandRouter& m_router;
    std::function<void(QPoint)> m_showTextMenu;
    std::array<Button, kGroupCount> m_buttons{};
    std::array<GroupPictures, kGroupCount> m_pictures;
    // The button the mouse went down on, until it comes up; -1 for none.
    int m_pressedButton = -1;
    bool m_pressedInside = false;
    QPoint m_lastMouse;
    // Press and hold.
    UINT m_heldCommand = 0;
    QPoint m_heldPoint;
    QTimer m_holdTimer;
};
