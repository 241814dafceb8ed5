// The main frame's side of the ribbon: the bar itself, the popups its
// dropdown items and help button open, and which commands it reaches.

#include "app/MainFrame.h"

#include "widgets/LineStyleMenu.h"
#include "app/Application.h"
#include "app/RibbonBar.h"
#include "app/RibbonProperties.h"
#include "app/ShellMenuBar.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/PopupMenu.h"
#include "platform/RecentFileList.h"
#include "platform/Resources.h"
#include "view/SolvaneView.h"

#include <QCursor>
#include <QDir>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace {

// The plain popups: the commands of the frame menu's submenus that the
// dropdown items and the help button stand for.
const std::vector<std::pair<UINT, std::vector<UINT>>>& PlainPopups()
{
    static const std::vector<std::pair<UINT, std::vector<UINT>>> popups = {
        {kCmdPrintSpecial, {kCmdPrintSpecial, kCmdPrintSlides}},
        {kCmdPasteOptions, {kCmdPasteOptions, kCmdRepeatedPaste}},
        {kCmdSmooth, {kCmdSmooth, kCmdUnsmooth}},
        {kCmdZoomIn4X, {kCmdZoomIn4X, kCmdZoomIn2X, kCmdZoomOut2X, kCmdZoomOut4X}},
        {CRibbonBar::kCmdHelpPopup, {kCmdAppAbout, kCmdOnlineManual, kCmdUpgradeInformation}},
    };
    return popups;
}

// The popups' items offset from the cursor, as the frame shows its menus.
QPoint PopupPoint()
{
    return QCursor::pos() + QPoint(18, 9);
}

QString PopupItemText(UINT command)
{
    const QString text = ShellMenuItemText(ShellMenuItem{command, 0});
    return text.isEmpty() ? CommandPrompt(command) : text;
}

}  // namespace

std::vector<UINT> CMainFrame::RibbonPopupCommands(UINT id)
{
    for (const auto& [popup, commands] : PlainPopups()) {
        if (popup == id)
            return commands;
    }
    return {};
}

bool CMainFrame::CreateRibbon(QWidget* parent)
{
    CCommandRouter& router = m_app.GetRouter();
    m_pRibbon = new CRibbonBar(router, parent);
    if (!m_pRibbon->Create())
        return false;
    m_pRibbon->SetMenuPopupHandler([this](UINT id) { ShowMenuPopup(id); });
    // A hovered item's prompt shows in the status bar; a dropdown item
    // clears it.
    m_pRibbon->SetMessageHandler([this](UINT id) {
        if (id == 0)
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(CommandPrompt(id));
    });
    CRibbonBar* ribbon = m_pRibbon;
    router.AddControl(ribbon, [ribbon](const CCommandRouter& r) { ribbon->OnUpdateCmdUI(r); });
    if (CRibbonProperties* properties = ribbon->GetProperties())
        router.AddControl(properties, [properties](const CCommandRouter&) { properties->UpdateControls(); });
    return true;
}

bool CMainFrame::IsOnRibbon(UINT command)
{
    static const std::vector<UINT> reached = [] {
        std::vector<UINT> out;
        for (const auto& [popup, commands] : PlainPopups())
            out.insert(out.end(), commands.begin(), commands.end());
        // The recent files, the grid and angle-snap choices and the
        // drawing's colours, patterns and line styles are the dropdowns'.
        out.push_back(kCmdOpenRecent);
        return out;
    }();
    if (std::find(reached.begin(), reached.end(), command) != reached.end())
        return true;
    return m_pRibbon && [this, command] {
        int tab;
        int group;
        int item;
        return m_pRibbon->FindItem(command, tab, group, item);
    }();
}

void CMainFrame::PostFrameCommand(UINT id)
{
    CCommandRouter* router = &m_app.GetRouter();
    QTimer::singleShot(0, this, [router, id] { router->Execute(id); });
}

void CMainFrame::ShowMenuPopup(UINT id)
{
    std::vector<PopupMenuItem> items;
    switch (id) {
    case kCmdEditLineStyles: {
        CSolvaneDoc* doc = GetActiveDrawingDoc();
        if (!doc || !GetActiveDrawingView())
            return;
        CLineStyleMenu menu;
        menu.Create(doc->Tables().m_dashTable.data(), kCmdEditLineStyles, false);
        const int chosen = menu.ChooseAtCursor(this);
        if (chosen >= 0)
            PostFrameCommand(kCmdEditLineStyles + UINT(chosen));
        return;
    }
    case kCmdEditColors:
    case kCmdEditPatterns:
    case kCmdDuplicatePattern:
        // The frame's own commands show the drawing's colours or patterns
        // and run the one chosen.
        if (!GetActiveDrawingDoc() || !GetActiveDrawingView())
            return;
        PostFrameCommand(id);
        return;
    case kCmdGridNone:
    case kCmdAngleSnapNone:
        if (!GetActiveDrawingDoc() || !GetActiveDrawingView())
            return;
        for (const auto& [command, text] : DrawingPopupItems(id))
            items.push_back(PopupMenuItem{command, text});
        break;
    case kCmdOpenRecent: {
        const QStringList files = m_app.GetRecentFileList().Paths();
        for (int i = 0; i < files.size(); ++i)
            items.push_back(PopupMenuItem{kCmdOpenRecent + UINT(i),
                                          QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i]))});
        break;
    }
    default:
        for (UINT command : RibbonPopupCommands(id))
            items.push_back(PopupMenuItem{command, PopupItemText(command)});
        break;
    }
    if (items.empty())
        return;
    const UINT chosen = TrackPopupMenu(items, PopupPoint(), PopupAlign::Left, this);
    if (chosen != 0)
        PostFrameCommand(chosen);
}
