#pragma once
// The dimension palette: a small floating palette with the eight dimension
// tools in two columns, and below them three controls for dimensions: a
// preview of the drawing's dimension end marks that opens the end-mark
// menu, a list that chooses whether linear dimensions are placed singly, in
// chains or from a baseline, and a button that opens Dimension Format.
// The buttons and controls are the active view's: their states come from
// its update handlers, and they send their commands along the route.

#include "platform/Win32.h"

#include <QWidget>

#include <array>

class CCommandRouter;
class CEndmarksWnd;
class QComboBox;
class QPushButton;
class QToolButton;

class CDimPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr UINT kBarId = 20003;
    static constexpr int kButtonWidth = 27;
    static constexpr int kButtonHeight = 24;
    static constexpr int kToolCount = 8;
    // The tools in button order and the pictures of their buttons.
    struct Button {
        UINT command;
        UINT bitmapId;
    };
    static const std::array<Button, kToolCount>& Buttons();

    explicit CDimPalette(const CCommandRouter& router, QWidget* parent = nullptr);
    ~CDimPalette() override;

    // The three controls below the tools, made the first time they show.
    void ShowPopupControls();
    void HidePopupControls();
    bool ArePopupControlsShown() const { return m_bControlsShown; }
    // The idle update: the buttons' states, the preview's marks and the
    // list's mode, as the active view answers them.
    void UpdateControls();

    QToolButton* GetToolButton(int index) const { return m_pButtons[size_t(index)]; }
    CEndmarksWnd* GetPreview() const { return m_pPreview; }
    QComboBox* GetChainList() const { return m_pChainList; }
    QPushButton* GetFormatButton() const { return m_pFormat; }

    // The frame's fold box, clicked: the frame changes its expanded state,
    // the three controls are hidden when shown and shown when hidden, and
    // the frame fits itself to the palette again.
    void OnMaximizeClick();

    // A choice in the list: the active view takes the new chain mode.
    void OnChainListChosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const CCommandRouter& m_router;
    std::array<QToolButton*, kToolCount> m_pButtons{};
    CEndmarksWnd* m_pPreview = nullptr;
    QComboBox* m_pChainList = nullptr;
    QPushButton* m_pFormat = nullptr;
    QWidget* m_pControls = nullptr;
    bool m_bControlsShown = false;
};
