// The zoom commands of a drawing view (Zoom In and Out, the previous zoom,
// Home View, Actual Size), the zoom field's and the title field's menus, and
// the cursor position read-out's switch.

#include "view/commands/ZoomCommands.h"

#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/CommandRouter.h"
#include "platform/DispatchGuard.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "view/ViewSettings.h"
#include "view/RulerMetrics.h"
#include "view/ViewControls.h"
#include "view/commands/ViewEditor.h"
#include "tools/ToolViewServices.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

// The 2 passed on is a number of zoom levels, not a factor. One level doubles the scale, so two
// levels make four times, matching the pairing of 0.25 with -2 in OnZoomOut4X.
void CZoomCommands::OnZoomIn4X()
{
    // The part to zoom onto follows the pointer until a click: chosen from a
    // menu, the pointer is over the menu, not the part meant.
    const QPoint cursor = m_editor.Window()->mapFromGlobal(QCursor::pos());
    m_editor.TrackZoomInBox(POINT{cursor.x(), cursor.y()}, 2);
}

void CZoomCommands::OnZoomIn2X()
{
    // The global pointer position is turned into the view window's own coordinates, as for the 4X
    // command; only the level count differs.
    const QPoint cursor = m_editor.Window()->mapFromGlobal(QCursor::pos());
    m_editor.TrackZoomInBox(POINT{cursor.x(), cursor.y()}, 1);
}

void CZoomCommands::OnZoomOut2X()
{
    // The factor and the level change describe the same step and must agree: half the scale is one
    // level down.
    m_editor.ZoomKeepingCentre(0.5, -1);
}

void CZoomCommands::OnZoomOut4X()
{
    // Two levels down, since 0.5 times 0.5 is 0.25.
    m_editor.ZoomKeepingCentre(0.25, -2);
}

void CZoomCommands::OnUpdateZoomIn4X(CCmdUI* ui)
{
    // Both levels must fit below the maximum. With a maximum of 4, level 2 still allows this
    // command (4 >= 4), while level 3 does not (4 >= 5) and leaves only the 2X command enabled.
    ui->Enable(m_editor.Document()->MaxZoomLevel() >= m_editor.Document()->ZoomLevel() + 2);
}

void CZoomCommands::OnUpdateZoomIn2X(CCmdUI* ui)
{
    ui->Enable(m_editor.Document()->MaxZoomLevel() >= m_editor.Document()->ZoomLevel() + 1);
}

void CZoomCommands::OnUpdateZoomOut2X(CCmdUI* ui)
{
    ui->Enable(m_editor.Document()->ZoomLevel() - 1 >= CSolvaneDoc::kMinZoomLevel);
}

void CZoomCommands::OnUpdateZoomOut4X(CCmdUI* ui)
{
    // The lowest level may be reached but not passed, so this needs two levels of room where
    // OnUpdateZoomOut2X needs one.
    ui->Enable(m_editor.Document()->ZoomLevel() - 2 >= CSolvaneDoc::kMinZoomLevel);
}

void CZoomCommands::OnRestorePreviousZoom()
{
    CSolvaneDoc& doc = *m_editor.Document();
    // A stored factor of 0 means that the level alone gives the zoom, so the factor is worked out
    // from the level. This also keeps the division below from dividing by zero in that case.
    const double current = doc.ZoomFactor() != 0.0 ? doc.ZoomFactor() : ZoomCodeToFactor(std::int16_t(doc.ZoomLevel()));
    // Fetched before ZoomBy, so the scroll position used at the end is the one remembered before
    // this command changes the zoom.
    const POINT previous = doc.PreviousScroll();
    const POINT O = m_editor.Services().GetScrollOrigin(true);
    // ZoomBy takes changes, not targets: going from a factor of 0.5 back to 2 passes 4, together
    // with the difference between the two levels.
    doc.ZoomBy(doc.PreviousZoomFactor() / current, doc.PreviousZoomLevel() - doc.ZoomLevel(), O.x, O.y);
    m_editor.ScrollTo(previous.x, previous.y);
}

void CZoomCommands::OnHomeView()
{
    // Taking away the current level leads to level 0 from either side: level 3 passes -3 and level
    // -2 passes 2. The scroll to the origin comes second, because the zoom itself holds the centre
    // and so sets its own scroll position.
    m_editor.ZoomKeepingCentre(0.0, -m_editor.Document()->ZoomLevel());
    m_editor.ScrollTo(0, 0);
}

void CZoomCommands::OnZoomToActualSize()
{
    // The same step to level 0 as in OnHomeView, but the centre of the view stays where it was.
    m_editor.ZoomKeepingCentre(0.0, -m_editor.Document()->ZoomLevel());
}

void CZoomCommands::OnZoomFieldCommand()
{
    if (!m_editor.Document())
        return;
    QMenu menu(m_editor.Window());
    for (const CRulerMetrics::ZoomMenuItem& item : CRulerMetrics::ZoomMenuItems(m_editor.Document()->ZoomLevel(), m_editor.Document()->ZoomFactor(),
                                                                                                            m_editor.Document()->MaxZoomLevel())) {
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        // Only the current zoom's item is made checkable, so the others remain plain items.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    const QAction* chosen = menu.exec(m_editor.ZoomMenuPoint());
    // Menu ids count down from 100 as the level change goes up: id 99 zooms in one level, 100
    // changes nothing and 102 zooms out two. Closing the menu without a choice gives a null
    // action, and the zoom stays.
    if (chosen)
        m_editor.ZoomKeepingCentre(0.0, 100 - chosen->data().toInt());
}

namespace {

// The popup of a click on the title field: the palettes, the status bar and
// the two tools the hand reaches for most. A text id of 0 takes the short
// name after the line break of the command's own string.
struct PositionItem {
    UINT command;
    UINT text;
};
// The popup shows the entries in this order. The last two, the tools, bring their own texts.
constexpr PositionItem kPositionMenu[] = {
    {kCmdHideAllPalettes, 0}, {kCmdToolPalette, 0},     {kCmdAccessoryPalette, 0},
    {kCmdDimensionPalette, 0}, {kCmdShowSizePalette, 0}, {kCmdResizePalette, 0},
    {kCmdAlignmentPalette, 0}, {kCmdStatusBar, 0},       {kToolArrow, kSelectArrowToolText},
    {kToolZoom, kSelectZoomToolText},
};

}  // namespace

void CZoomCommands::OnTitleFieldCommand()
{
    IViewSettings* settings = m_editor.Settings();
    std::vector<PopupMenuItem> items;
    for (const PositionItem& entry : kPositionMenu) {
        PopupMenuItem item;
        item.id = entry.command;
        if (entry.text != 0) {
            item.text = LoadQString(entry.text);
        } else {
            const QString own = LoadQString(entry.command);
            // Keeps what follows the first line break, so "Long help\nName" gives "Name". Without
            // a line break indexOf returns -1, the start becomes 0 and the whole string is used.
            item.text = own.mid(own.indexOf(QLatin1Char('\n')) + 1);
        }
        // Checked as its menu item would be: a palette that is shown, the
        // current tool.
        if (settings) {
            // The state is asked for through the same routing that updates menu items, so the
            // check marks need no second copy of each command's rule. Without settings the items
            // still appear, all unchecked.
            CCmdUI state(entry.command);
            settings->Router().RouteUpdate(state);
            item.checked = state.m_nCheck == 1;
        }
        items.push_back(item);
    }
    const UINT chosen = TrackPopupMenu(items, m_editor.Window()->mapToGlobal(m_editor.Window()->rect().topRight()), PopupAlign::Right, m_editor.Window());
    // A result of 0 means that nothing was chosen; any other result is the command id stored in
    // the item.
    if (chosen != 0)
        m_editor.RunCommand(chosen);
}

void CZoomCommands::OnShowCursorPosition()
{
    IViewSettings* settings = m_editor.Settings();
    if (!settings)
        return;
    const bool on = !settings->ShowCursorPosition();
    settings->SetShowCursorPosition(on);
    // Switching the read-out off puts the title back at once, so the last position does not stay
    // on display.
    if (!on)
        m_editor.ShowTitle();
}

void CZoomCommands::OnUpdateShowCursorPosition(CCmdUI* ui)
{
    const IViewSettings* settings = m_editor.Settings();
    ui->SetCheck(settings && settings->ShowCursorPosition() ? 1 : 0);
}

const CCommandMap& CZoomCommands::CommandMap()
{
    using C = CZoomCommands;
    // Clicks on the zoom and title fields arrive as commands under the fields' ids and share this
    // map with the menu commands. Only the zoom steps and the cursor position switch have update
    // handlers.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdZoomIn4X, &C::OnZoomIn4X)
        .Update(kCmdZoomIn4X, &C::OnUpdateZoomIn4X)
        .Command(kCmdZoomIn2X, &C::OnZoomIn2X)
        .Update(kCmdZoomIn2X, &C::OnUpdateZoomIn2X)
        .Command(kCmdZoomOut2X, &C::OnZoomOut2X)
        .Update(kCmdZoomOut2X, &C::OnUpdateZoomOut2X)
        .Command(kCmdZoomOut4X, &C::OnZoomOut4X)
        .Update(kCmdZoomOut4X, &C::OnUpdateZoomOut4X)
        .Command(kCmdRestorePreviousZoom, &C::OnRestorePreviousZoom)
        .Command(kCmdHomeView, &C::OnHomeView)
        .Command(kCmdZoomToActualSize, &C::OnZoomToActualSize)
        .Command(ViewControls::kZoomFieldId, &C::OnZoomFieldCommand)
        .Command(ViewControls::kTitleFieldId, &C::OnTitleFieldCommand)
        .Command(kCmdShowCursorPosition, &C::OnShowCursorPosition)
        .Update(kCmdShowCursorPosition, &C::OnUpdateShowCursorPosition);
    return map;
}
