/*
 * Shows a menu whose items draw themselves in a popup window and answers the id of the chosen one.
 * Track refreshes the item states from a router, lays the items out in columns, places the popup
 * and blocks in a nested event loop until it hides. Painting, hit testing and keyboard movement
 * share the rectangles that Layout computes, so Layout runs before the popup exists. The popup
 * keeps the selection; the menu keeps the items and turns each request to draw one into a DrawItem
 * call.
 */
#include "platform/OwnerDrawMenu.h"

#include "platform/BackBufferWnd.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/SystemMetrics.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

OwnerDrawMenuHook g_hook;

}  // namespace

// The popup window of one tracking: the menu's items drawn into its back
// buffer, the selection, and the loop that waits for the choice.
class OwnerDrawPopup : public CBackBufferWnd {
public:
    OwnerDrawPopup(COwnerDrawMenu& menu, QWidget* owner) : CBackBufferWnd(owner), m_menu(menu)
    {
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        const SIZE client = menu.GetClientSize();
        resize(client.cx + 2 * COwnerDrawMenu::kBorder, client.cy + 2 * COwnerDrawMenu::kBorder);
    }

    // Blocks until the popup is hidden and answers the chosen id. The answer stays 0 when the
    // popup goes away without a call to Finish.
    UINT Run(QPoint screen)
    {
        move(screen);
        show();
        activateWindow();
        setFocus();
        QEventLoop loop;
        m_loop = &loop;
        // The zero timer fires only once an event loop runs, so the hook finds the popup shown and
        // the loop waiting. Popup and hook are tested again then, as either may be gone by that
        // time.
        if (g_hook) {
            QPointer<OwnerDrawPopup> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && self->isVisible() && g_hook)
                    g_hook(self, self->m_menu);
            });
        }
        // If the popup was hidden before this point, its quit came too early to count, and exec
        // would wait for a hide that never comes.
        if (isVisible())
            loop.exec();
        // The loop lives on this stack frame, so the pointer is cleared before hide makes
        // hideEvent look at it.
        m_loop = nullptr;
        hide();
        return m_chosen;
    }

protected:
    void OnPaint(CDC& dc) override
    {
        const RECT all = GetClientRect();
        dc.FillSolidRect(all, GetSysColor(COLOR_MENU));
        const COLORREF edge = GetSysColor(COLOR_BTNSHADOW);
        dc.FillSolidRect(RECT{all.left, all.top, all.right, all.top + 1}, edge);
        dc.FillSolidRect(RECT{all.left, all.bottom - 1, all.right, all.bottom}, edge);
        dc.FillSolidRect(RECT{all.left, all.top, all.left + 1, all.bottom}, edge);
        dc.FillSolidRect(RECT{all.right - 1, all.top, all.right, all.bottom}, edge);
        // Item rectangles start at 0,0 inside the border. Moving the origin lets them be used
        // unchanged; the background and edges above are in window coordinates and come first.
        const POINT old = dc.SetViewportOrg(COwnerDrawMenu::kBorder, COwnerDrawMenu::kBorder);
        dc.SelectStockObject(DEFAULT_GUI_FONT);
        for (int i = 0; i < m_menu.GetMenuItemCount(); ++i)
            m_menu.DrawItemAt(dc, i, ODA_DRAWENTIRE, i == m_selected);
        dc.SetViewportOrg(old);
    }

    // Over a grayed item, a gap or the border the selection is cleared rather than left on the
    // last item.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int at = m_menu.ItemAt(ClientPoint(event->position().toPoint()));
        Select(Selectable(at) ? at : -1);
    }

    // A popup window also receives presses made outside it, with positions beyond its own
    // rectangle; those dismiss the menu with 0.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!rect().contains(event->position().toPoint()))
            Finish(0);
    }

    // The choice falls on release, not on press. Releasing over anything that cannot be selected
    // leaves the menu open.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int at = m_menu.ItemAt(ClientPoint(event->position().toPoint()));
        if (Selectable(at))
            Finish(m_menu.GetMenuItemID(at));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            Finish(0);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (Selectable(m_selected))
                Finish(m_menu.GetMenuItemID(m_selected));
            break;
        case Qt::Key_Down:
            Select(Step(+1));
            break;
        case Qt::Key_Up:
            Select(Step(-1));
            break;
        // NextColumn indexes the items with the selection, so without one the sideways keys step
        // to the first or last selectable item instead.
        case Qt::Key_Right:
            Select(m_selected < 0 ? Step(+1) : NextColumn(+1));
            break;
        case Qt::Key_Left:
            Select(m_selected < 0 ? Step(-1) : NextColumn(-1));
            break;
        default:
            break;
        }
    }

    // Ends the wait however the popup came to be hidden, including when the window system closes
    // it without going through Finish.
    void hideEvent(QHideEvent* event) override
    {
        CBackBufferWnd::hideEvent(event);
        if (m_loop)
            m_loop->quit();
    }

private:
    // The inverse of the origin shift used for drawing: with a border of 3, window point 10,10
    // becomes item point 7,7.
    static POINT ClientPoint(QPoint p) { return POINT{p.x() - COwnerDrawMenu::kBorder, p.y() - COwnerDrawMenu::kBorder}; }

    // The range is tested here because GetMenuState answers 0 for a bad position, which would look
    // like an enabled item.
    bool Selectable(int position) const
    {
        return position >= 0 && position < m_menu.GetMenuItemCount() && !(m_menu.GetMenuState(position) & MF_GRAYED);
    }

    // The next selectable item after the selection in the direction, wrapping.
    int Step(int direction) const
    {
        const int n = m_menu.GetMenuItemCount();
        int i = m_selected;
        for (int k = 0; k < n; ++k) {
            // Adding n keeps the remainder from going negative: with 3 items, up from 0 gives (0 -
            // 1 + 3) % 3 = 2. With no selection the walk begins at the first or last item itself.
            i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
            if (Selectable(i))
                return i;
        }
        return m_selected;
    }

    // The selectable item of the next column in the direction (wrapping past
    // columns without one) nearest to the selection's height.
    int NextColumn(int direction) const
    {
        const auto& items = m_menu.m_items;
        // Layout numbers columns in item order, so the last item carries the highest number.
        const int columns = items.empty() ? 0 : items.back().column + 1;
        const RECT& from = items[size_t(m_selected)].rect;
        const int centre = (from.top + from.bottom) / 2;
        int column = items[size_t(m_selected)].column;
        // The last round comes back to the starting column, so a menu with no other selectable
        // column keeps the selection in its own.
        for (int k = 0; k < columns; ++k) {
            column = (column + direction + columns) % columns;
            int best = -1;
            int bestDistance = 0;
            for (int i = 0; i < int(items.size()); ++i) {
                if (items[size_t(i)].column != column || !Selectable(i))
                    continue;
                const RECT& r = items[size_t(i)].rect;
                const int distance = std::abs((r.top + r.bottom) / 2 - centre);
                // For a selection centred at 30, items centred at 12 and 36 are 18 and 6 away, so
                // the second wins. On a tie the earlier item stays.
                if (best < 0 || distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            if (best >= 0)
                return best;
        }
        return m_selected;
    }

    // Redraws just the item losing the selection and the one gaining it, straight into the back
    // buffer, then shows the buffer. A position of -1 means no selection.
    void Select(int position)
    {
        // Mouse moves within one item arrive here repeatedly and need no drawing.
        if (position == m_selected)
            return;
        const int old = m_selected;
        m_selected = position;
        CDC dc(BackBuffer());
        dc.SetViewportOrg(COwnerDrawMenu::kBorder, COwnerDrawMenu::kBorder);
        dc.SelectStockObject(DEFAULT_GUI_FONT);
        if (old >= 0)
            m_menu.DrawItemAt(dc, old, ODA_SELECT, false);
        if (position >= 0)
            m_menu.DrawItemAt(dc, position, ODA_SELECT, true);
        ShowBackBuffer(nullptr);
    }

    // Records the answer before hiding, since Run reads it as soon as its loop returns. An id of 0
    // means nothing was chosen.
    void Finish(UINT id)
    {
        m_chosen = id;
        if (m_loop)
            m_loop->quit();
        hide();
    }

    COwnerDrawMenu& m_menu;
    int m_selected = -1;
    UINT m_chosen = 0;
    // Points to the loop in Run while it waits, null otherwise.
    QEventLoop* m_loop = nullptr;
};

COwnerDrawMenu::COwnerDrawMenu() = default;

COwnerDrawMenu::~COwnerDrawMenu() = default;

// The new item gets its rectangle and column from the next Layout, which Track runs.
void COwnerDrawMenu::AppendItem(UINT flags, UINT id, LONG_PTR data)
{
    Item item;
    item.flags = flags;
    item.id = id;
    item.data = data;
    m_items.push_back(item);
}

void COwnerDrawMenu::RemoveAllItems()
{
    m_items.clear();
    m_clientSize = SIZE{};
}

UINT COwnerDrawMenu::GetMenuItemID(int position) const
{
    return position >= 0 && position < GetMenuItemCount() ? m_items[size_t(position)].id : 0;
}

LONG_PTR COwnerDrawMenu::GetItemData(int position) const
{
    return position >= 0 && position < GetMenuItemCount() ? m_items[size_t(position)].data : 0;
}

UINT COwnerDrawMenu::GetMenuState(int position) const
{
    return position >= 0 && position < GetMenuItemCount() ? m_items[size_t(position)].flags : 0;
}

// Changes all items that share the id. A router passed to Track later overrides the mark for
// nonzero ids.
void COwnerDrawMenu::CheckMenuItem(UINT id, bool checked)
{
    for (Item& item : m_items) {
        if (item.id == id)
            item.flags = checked ? (item.flags | MF_CHECKED) : (item.flags & ~MF_CHECKED);
    }
}

// Stacks items downwards and starts a new column at a break flag. With a check width of 15, items
// measured 20 and 30 wide become 35 and 45, and closing the column widens both to 45; the next
// column starts at 45 + kColumnGap. The client height is that of the tallest column.
void COwnerDrawMenu::Layout()
{
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    int x = 0;
    int y = 0;
    int columnWidth = 0;
    int height = 0;
    int column = 0;
    size_t columnStart = 0;
    // An item's final width is known only when its column is complete. Without this step the space
    // beside a narrow item would not respond to the mouse.
    auto closeColumn = [&](size_t end) {
        for (size_t i = columnStart; i < end; ++i)
            m_items[i].rect.right = m_items[i].rect.left + columnWidth;
    };
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        // A break flag on the very first item is ignored, as there is no column to close yet.
        if (i > 0 && (item.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
            closeColumn(i);
            x += columnWidth + kColumnGap;
            y = 0;
            columnWidth = 0;
            columnStart = i;
            ++column;
        }
        MEASUREITEMSTRUCT measure;
        measure.itemID = item.id;
        measure.itemData = item.data;
        MeasureItem(measure);
        const int w = std::max(0, measure.itemWidth + check);
        const int h = std::max(0, measure.itemHeight);
        item.rect = RECT{x, y, x + w, y + h};
        item.column = column;
        columnWidth = std::max(columnWidth, w);
        y += h;
        height = std::max(height, y);
    }
    // The last column has no break after it, so it is closed here.
    closeColumn(m_items.size());
    m_clientSize = SIZE{m_items.empty() ? 0 : x + columnWidth, height};
}

RECT COwnerDrawMenu::GetItemRect(int position) const
{
    return position >= 0 && position < GetMenuItemCount() ? m_items[size_t(position)].rect : RECT{};
}

// Answers -1 between columns and below the end of a short column.
int COwnerDrawMenu::ItemAt(POINT client) const
{
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        if (PtInRect(m_items[size_t(i)].rect, client))
            return i;
    }
    return -1;
}

// The selection is passed in because it belongs to the popup; grayed and checked come from the
// item's flags.
void COwnerDrawMenu::DrawItemAt(CDC& dc, int position, UINT action, bool selected)
{
    if (position < 0 || position >= GetMenuItemCount())
        return;
    const Item& item = m_items[size_t(position)];
    DRAWITEMSTRUCT draw;
    draw.itemID = item.id;
    draw.itemAction = action;
    draw.itemState = (selected ? ODS_SELECTED : 0) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                     ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0);
    draw.pDC = &dc;
    draw.rcItem = item.rect;
    draw.itemData = item.data;
    DrawItem(draw);
}

// Answers 0 for an empty menu just as for a dismissed one.
UINT COwnerDrawMenu::Track(QPoint screen, QWidget* owner, const CCommandRouter* router)
{
    if (router) {
        for (Item& item : m_items) {
            // Items with id 0 name no command, so their flags stay as the caller set them.
            if (item.id == 0)
                continue;
            CCmdUI ui(item.id);
            ui.DoUpdate(*router, true);
            item.flags = ui.m_bEnabled ? (item.flags & ~MF_GRAYED) : (item.flags | MF_GRAYED);
            item.flags = ui.m_nCheck ? (item.flags | MF_CHECKED) : (item.flags & ~MF_CHECKED);
        }
    }
    // Runs after the router update and before the popup is built, because the popup's constructor
    // takes its size from the layout.
    Layout();
    if (m_items.empty())
        return 0;
    OwnerDrawPopup popup(*this, owner);
    // Kept on the screen the point is on, as far as the popup fits.
    if (QScreen* s = QGuiApplication::screenAt(screen) ? QGuiApplication::screenAt(screen)
                                                        : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // QRect's right is the last pixel inside, hence the + 1: on an area from 0 to 1919, a
        // popup 200 wide asked for at 1800 moves to 1720. The outer max makes the left and top
        // edges win when the popup is larger than the area.
        screen.setX(std::max(area.left(), std::min(screen.x(), area.right() + 1 - popup.width())));
        screen.setY(std::max(area.top(), std::min(screen.y(), area.bottom() + 1 - popup.height())));
    }
    return popup.Run(screen);
}

OwnerDrawMenuHook SetOwnerDrawMenuHook(OwnerDrawMenuHook hook)
{
    OwnerDrawMenuHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}
