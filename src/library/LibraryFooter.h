#pragma once
// The strip below the Library window's grid: the thumbnail-size slider
// between its small and large pictures, the menu button with New
// Library..., Open Library... and Rename Item, the search box and the item
// count. The slider and the search box tell the grid (its target view);
// the menu's commands go to the window's frame.
//
// Only drags of the slider's thumb change the cell size, as they move the
// thumb; the slider takes no focus and no page steps, so that its place
// always shows the size in force.

#include "platform/Win32.h"

#include <QWidget>

class CCmdTarget;
class CLibraryListView;
class CSearchBox;
class QLabel;
class QMenu;
class QSlider;

class CLibraryFooter : public QWidget {
    Q_OBJECT
public:
    // The height at 96 dots per inch.
    static constexpr int kHeight = 60;
    // A click this soon after the menu closed does not open it again.
    static constexpr DWORD kMenuReopenMs = 300;

    explicit CLibraryFooter(QWidget* parent = nullptr);

    void SetTargetView(CLibraryListView* view) { m_pTarget = view; }
    // The frame whose commands the menu runs (and whose update handlers
    // enable them).
    void SetCommandTarget(CCmdTarget* target) { m_pCommands = target; }

    QString GetSearchText() const;
    // "%d Items".
    void SetItemCount(int count);

    CSearchBox* GetSearchBox() const { return m_pSearch; }
    QSlider* GetSlider() const { return m_pSlider; }
    QLabel* GetCountLabel() const { return m_pCount; }
    // The menu, its items updated; built on first use.
    QMenu* GetMenu();
    bool IsMenuButtonPressed() const { return m_bPressed; }

    // A click on the menu button: shows the menu (run modally) unless it
    // closed less than 300 ms ago.
    void OnMenuButton();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void ShowPressed(bool pressed);
    void RunCommand(UINT command);

    CLibraryListView* m_pTarget = nullptr;
    CCmdTarget* m_pCommands = nullptr;
    QLabel* m_pSmall = nullptr;
    QLabel* m_pLarge = nullptr;
    QSlider* m_pSlider = nullptr;
    QLabel* m_pMenuButton = nullptr;
    CSearchBox* m_pSearch = nullptr;
    QLabel* m_pCount = nullptr;
    QMenu* m_pMenu = nullptr;
    bool m_bPressed = false;
    DWORD m_menuClosed = 0;
    bool m_bMenuClosedOnce = false;
};
