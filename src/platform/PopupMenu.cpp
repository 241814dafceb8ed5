/*
 * Shows a list of items as a Qt menu and returns the chosen id, unless an installed handler
 * answers in its place.
 */
#include "platform/PopupMenu.h"

#include <QAction>
#include <QMenu>

namespace {

PopupMenuHandler g_popupHandler;

}  // namespace

UINT TrackPopupMenu(const std::vector<PopupMenuItem>& items, QPoint screen, PopupAlign align, QWidget* owner)
{
    // The handler gets the point as passed in, before any alignment.
    if (g_popupHandler)
        return g_popupHandler(items, screen);
    QMenu menu(owner);
    // Qt lays out columns by height; a break is kept as a separator.
    for (const PopupMenuItem& item : items) {
        // No separator goes before the first item.
        if (item.columnBreak && !menu.actions().isEmpty())
            menu.addSeparator();
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    // The width is known only once the items are in, so alignment comes after the loop.
    const QSize size = menu.sizeHint();
    if (align == PopupAlign::Center)
        screen.rx() -= size.width() / 2;
    else if (align == PopupAlign::Right)
        screen.rx() -= size.width();
    const QAction* chosen = menu.exec(screen);
    return chosen ? chosen->data().toUInt() : 0;
}

PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler)
{
    // The old handler is handed back so that the caller can restore it.
    PopupMenuHandler old = std::move(g_popupHandler);
    g_popupHandler = std::move(handler);
    return old;
}
