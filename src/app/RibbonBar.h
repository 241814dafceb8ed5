#pragma once
// The ribbon: the bar under the caption band that offers the program's
// commands as ten tabs of groups of items, each item a picture and usually a
// label. It is painted entirely by the program. Items send their command
// through the command route (or, for the dropdown items, ask the main frame
// for their popup); their enabled and checked states come from the route's
// update handlers on idle, for the active tab only. The last tab,
// "Properties", has no items: the properties window covers its area.
//
// Geometry: the tab strip along the top (with the collapse toggle and the
// help button at its right end), the group area below it. Narrow windows
// shrink the rightmost groups to small unlabelled pictures first, then
// scroll; a window too narrow even for the tab strip leaves a bar one pixel
// high.

#include "platform/BackBufferWnd.h"
#include "platform/CmdUI.h"
#include "platform/GdiPlus.h"
#include "platform/Win32.h"

#include <QBasicTimer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CArrowButton;
class CCommandRouter;
class CRibbonProperties;

class CRibbonBar : public CBackBufferWnd {
    Q_OBJECT
public:
    static constexpr UINT kBarId = 101;
    // The scroll buttons' commands: tab strip left and right, group area
    // left and right.
    static constexpr UINT kCmdTabScrollLeft = 64200;
    static constexpr UINT kCmdTabScrollRight = 64201;
    static constexpr UINT kCmdGroupScrollLeft = 64202;
    static constexpr UINT kCmdGroupScrollRight = 64203;
    // The help button's popup.
    static constexpr UINT kCmdHelpPopup = 41211;
    static constexpr int kHoverTimerId = 1000;
    static constexpr int kHoverMs = 100;
    static constexpr int kPropertiesTab = 9;

    // One command item. Copies clone the pictures and are not laid out.
    struct CItem {
        CItem() = default;
        CItem(const CItem& other);
        CItem& operator=(const CItem& other);
        CItem(CItem&&) noexcept = default;
        CItem& operator=(CItem&&) noexcept = default;
        ~CItem() = default;

        // The label keeps its number of lines when the layout widens it:
        // the flag, or a dropdown item whose picture is missing or narrow.
        bool KeepsWrapped() const;
        // The label as shown: a dropdown item's ends with " ▾".
        QString DisplayLabel() const;
        bool IsLaidOut() const { return m_nNextX != -1; }
        // The large picture, decoded the first time it is asked for (when
        // its tab is first laid out), not every tab's at start; null when
        // the item has none.
        Gdiplus::Bitmap* LargeImage() const;

        int m_nID = 0;
        bool m_bEnabled = false;
        bool m_bChecked = false;
        // The picture drawn now: the large or the small one (or none).
        Gdiplus::Bitmap* m_pImage = nullptr;
        // The large picture's number among the program's pictures.
        UINT m_nImage = 0;
        mutable bool m_bLargeImageLoaded = false;
        mutable std::unique_ptr<Gdiplus::Bitmap> m_pLargeImage;
        // Made on first layout.
        std::unique_ptr<Gdiplus::Bitmap> m_pSmallImage;
        QString m_strLabel;
        // The label as laid out when it breaks only at its spaces (a
        // Japanese one): its lines, parted by line breaks; empty otherwise.
        QString m_strShownLabel;
        RECT m_rcItem{};
        RECT m_rcImage{};
        RECT m_rcLabel{};
        // The layout's cache: x of the column after the item (-1: not laid
        // out), y inside the column, column width so far, row in the column.
        int m_nNextX = -1;
        int m_nNextY = 0;
        int m_nColumnWidth = 0;
        int m_nRow = 0;
        bool m_bKeepWrapped = false;
        bool m_bDropDown = false;
    };

    struct CGroup {
        int m_nRight = 0;
        // Small items stacked in one column.
        int m_nRows = 3;
        QString m_strCaption;
        std::vector<CItem> m_arrItems;
    };

    struct CTab {
        QString m_strLabel;
        std::vector<CGroup> m_arrGroups;
    };

    // Builds the table: pictures and labels from the resources.
    explicit CRibbonBar(CCommandRouter& router, QWidget* parent = nullptr);
    ~CRibbonBar() override;

    // Makes the child windows (properties window, scroll buttons) and starts
    // the hover timer. False when one cannot be made.
    bool Create();

    // The main frame's popup routine for the dropdown items and the help
    // button; the status-bar prompt of a hovered command (0 clears it).
    void SetMenuPopupHandler(std::function<void(UINT)> handler) { m_showMenuPopup = std::move(handler); }
    void SetMessageHandler(std::function<void(UINT)> handler) { m_setMessage = std::move(handler); }

    // ---- the table and its state
    const std::vector<CTab>& Tabs() const { return m_arrTabs; }
    int GetActiveTab() const { return m_nActiveTab; }
    void SelectTab(int index);
    const CItem* GetItem(int group, int item) const;
    // Tab, group and item of the first item with the command; false when none.
    bool FindItem(UINT id, int& tab, int& group, int& item) const;
    // Every command of the table, once each.
    std::vector<UINT> TableCommands() const;

    // ---- geometry (client pixels)
    int GetBarHeight() const { return m_nHeight; }
    bool IsExpanded() const { return m_bExpanded; }
    int GetCollapseLevel() const { return m_nCollapseLevel; }
    int GetStripHeight() const { return m_nStripHeight; }
    int GetTabPadding() const { return m_nTabPadding; }
    int GetTabOverflow() const { return m_nTabOverflow; }
    int GetTabScroll() const { return m_nTabScroll; }
    int GetGroupOverflow() const { return m_nGroupOverflow; }
    int GetGroupScroll() const { return m_nGroupScroll; }
    const CGroup* GetGroup(int group) const;
    // Tabs 0 to n - 1, then the collapse toggle (n) and the help button (n + 1).
    void GetTabRect(RECT& rect, int index);
    // Lays out the active tab now (the next paint does it after a change).
    void Layout();
    void GetItemRects(int group, int item, RECT& outer, RECT& image, RECT& label) const;
    // The item under the client point: group and item, -1 for none.
    void HitTestItem(POINT point, int& group, int& item) const;
    // The tooltip of the item under the client point: the label of an item
    // shrunk to its small picture (or its command's prompt when it has no
    // label); empty elsewhere, where the labels show.
    QString ItemToolTip(POINT point) const;
    int GetHoverItem() const { return m_nHoverItem; }

    CRibbonProperties* GetProperties() const { return m_pProperties; }
    CArrowButton* GetScrollButton(UINT id) const;

    // The idle update of the active tab's items through the route.
    void OnUpdateCmdUI(const CCommandRouter& router);
    // A scroll button's command.
    void OnScrollCommand(UINT id);

    // Mouse input, in client pixels; also what the window's own events call.
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    // Whether the hover timer runs: only while the pointer is over the bar.
    bool IsHoverTimerRunning() const { return m_hoverTimer.isActive(); }

protected:
    bool event(QEvent* event) override;
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    friend class CRibbonCmdUI;

    void BuildTable();
    void LayoutItem(int group, int item, RECT* outer, RECT* image, RECT* label);
    void PositionScrollButtons();
    void ShowProperties(bool show);
    // The height the bar asks of the frame.
    void SetBarHeight(int height);
    void Repaint();
    void PostCommand(UINT id);
    CItem* MutableItem(int group, int item);

    CCommandRouter& m_router;
    std::function<void(UINT)> m_showMenuPopup;
    std::function<void(UINT)> m_setMessage;

    int m_nExpandedHeight = 140;
    int m_nTabOverflow = 0;
    int m_nTabScroll = 0;
    int m_nGroupOverflow = 0;
    int m_nGroupScroll = 0;
    CArrowButton* m_pTabLeft = nullptr;
    CArrowButton* m_pTabRight = nullptr;
    CArrowButton* m_pGroupLeft = nullptr;
    CArrowButton* m_pGroupRight = nullptr;
    int m_nCollapseLevel = 0;
    CRibbonProperties* m_pProperties = nullptr;
    int m_nTabPadding = 0;
    bool m_bExpanded = true;
    std::unique_ptr<Gdiplus::Bitmap> m_helpIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_expandIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_collapseIcon;
    Gdiplus::StringFormat m_fmtLabel;
    Gdiplus::StringFormat m_fmtTab;
    // The label format without wrapping, for labels laid out by their words.
    Gdiplus::StringFormat m_fmtLines;
    int m_nHoverGroup = -1;
    int m_nHoverItem = -1;
    int m_nPressedGroup = -1;
    int m_nPressedItem = -1;
    int m_nActiveTab = 0;
    std::vector<CTab> m_arrTabs;
    RECT m_rcTabMargin{20, 5, 20, 5};
    RECT m_rcItemMargin{8, 5, 8, 1};
    RECT m_rcGroupMargin{0, 15, 0, 5};
    int m_nStripHeight = 0;
    Gdiplus::Font m_font;
    int m_nGroupAreaLeft = 10;
    float m_fLabelAreaHeight = 0;
    bool m_bLayoutDirty = false;
    int m_nHeight = 140;
    QBasicTimer m_hoverTimer;
};

// The update record of one ribbon item: the handler's state goes onto the
// item, and the bar repaints when it changed.
class CRibbonCmdUI : public CCmdUI {
public:
    explicit CRibbonCmdUI(CRibbonBar& bar) : m_bar(bar) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    // No text on ribbon items.
    void SetText(const QString&) override {}

    int m_nGroup = 0;

private:
    CRibbonBar& m_bar;
};
