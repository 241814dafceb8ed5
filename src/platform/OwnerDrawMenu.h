#pragma once
// A popup menu whose items are painted by the menu object itself: the
// framework's owner-drawn menu tracked with TrackPopupMenu. Items stand in
// columns (a break flag starts a new one); each is measured and drawn by the
// derived class through a device context on the popup's picture. The popup
// is tracked at a screen point until an item is chosen with the mouse or the
// keyboard, or the menu is dismissed.
//
// Drawing follows Windows: the whole popup is drawn item by item when it
// appears (ODA_DRAWENTIRE); afterwards only the two items whose selection
// changed are drawn again (ODA_SELECT), over what is already there, so an
// item may paint beyond its own rectangle and keep its neighbours' pixels
// until they are drawn again.
//
// Keys: Down and Up step through the enabled items in order, Right and
// Left to the nearest enabled item of the next or previous column (both
// wrap); Enter or Space chooses the selected item, Esc dismisses. The mouse
// selects the enabled item under it; a release over one chooses it, a press
// outside the popup dismisses it.

#include "platform/Win32.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <vector>

class CCommandRouter;
class CDC;
class QWidget;

// Item flags.
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_MENUBARBREAK = 0x0020;   // a new column after a bar
constexpr UINT MF_MENUBREAK = 0x0040;      // a new column

// What a draw request asks for, and the item's state.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_CHECKED = 0x0008;

using LONG_PTR = std::intptr_t;

// The draw request of one item. The DC's coordinates are the popup's client
// area (inside its border).
struct DRAWITEMSTRUCT {
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    CDC* pDC = nullptr;
    RECT rcItem;
    LONG_PTR itemData = 0;
};

// The measure request: the width the item reports has the menu's check-mark
// width (SM_CXMENUCHECK) added to it, as Windows adds it.
struct MEASUREITEMSTRUCT {
    UINT itemID = 0;
    int itemWidth = 0;
    int itemHeight = 0;
    LONG_PTR itemData = 0;
};

class COwnerDrawMenu {
public:
    // The border round the items, and the space between two columns.
    static constexpr int kBorder = 3;
    static constexpr int kColumnGap = 4;

    COwnerDrawMenu();
    virtual ~COwnerDrawMenu();
    COwnerDrawMenu(const COwnerDrawMenu&) = delete;
    COwnerDrawMenu& operator=(const COwnerDrawMenu&) = delete;

    void AppendItem(UINT flags, UINT id, LONG_PTR data);
    void RemoveAllItems();
    int GetMenuItemCount() const { return int(m_items.size()); }
    // 0, 0 and 0 for a position outside the menu.
    UINT GetMenuItemID(int position) const;
    LONG_PTR GetItemData(int position) const;
    UINT GetMenuState(int position) const;
    // Every item of the id.
    void CheckMenuItem(UINT id, bool checked);

    // Shows the popup with its top-left corner at the screen point (moved
    // onto the screen where it would leave it) and runs until the user
    // chooses an item or dismisses the menu: the chosen item's id, 0 for
    // none. With a router the items are first updated through it, as a menu
    // tracked with notifications is: the update handlers check and enable
    // them, and an item nobody handles is greyed.
    UINT Track(QPoint screen, QWidget* owner, const CCommandRouter* router = nullptr);

    // Measures the items and places them in columns; Track does it first.
    void Layout();
    // An item's rectangle in the client area, and the client area's size,
    // as the last layout placed them.
    RECT GetItemRect(int position) const;
    SIZE GetClientSize() const { return m_clientSize; }
    // The position of the item at a client point, or -1.
    int ItemAt(POINT client) const;
    // Draws one item as the popup does (the menu's DC is on its picture).
    void DrawItemAt(CDC& dc, int position, UINT action, bool selected);

protected:
    virtual void DrawItem(DRAWITEMSTRUCT& item) = 0;
    virtual void MeasureItem(MEASUREITEMSTRUCT& item) = 0;

private:
    struct Item {
        UINT flags = 0;
        UINT id = 0;
        LONG_PTR data = 0;
        RECT rect;
        int column = 0;
    };
    std::vector<Item> m_items;
    SIZE m_clientSize;

    friend class OwnerDrawPopup;
};

// For tests: called with the popup once it is shown and tracking, so that a
// script of keys and clicks can choose from it. Returns the previous hook.
using OwnerDrawMenuHook = std::function<void(QWidget* popup, COwnerDrawMenu& menu)>;
OwnerDrawMenuHook SetOwnerDrawMenuHook(OwnerDrawMenuHook hook);
