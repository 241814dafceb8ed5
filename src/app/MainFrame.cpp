#include "app/MainFrame.h"

#include "app/DrawingImport.h"
#include "app/AccPalette.h"
#include "app/AlignPalette.h"
#include "app/AppState.h"
#include "app/Application.h"
#include "app/CaptionBand.h"
#include "app/FrameEdgeGrips.h"
#include "app/ChildFrame.h"
#include "app/CustomMiniDockFrameWnd.h"
#include "app/LayerFrame.h"
#include "app/LayerSetupDlg.h"
#include "app/MoreWindowsDlg.h"
#include "app/ResizePalette.h"
#include "app/RibbonBar.h"
#include "app/ShellMenuBar.h"
#include "app/ShowSizePalette.h"
#include "app/TabBar.h"
#include "app/ToolPalette.h"
#include "app/ViewTemplate.h"
#include "app/DimPalette.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/ActionCmdUI.h"
#include "platform/CodePage.h"
#include "platform/CommandRouter.h"
#include "platform/Profile.h"
#include "platform/RecentFileList.h"
#include "platform/Resources.h"
#include "document/SavedView.h"
#include "reports/ReportEditView.h"
#include "reports/ReportPreView.h"
#include "view/ClipboardOperations.h"
#include "view/SolvaneView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QUrl>
#include <QApplication>
#include <QThread>
#include <QWindow>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>

namespace {

// The lock-key indicators of the status bar.
constexpr UINT kIndicatorIds[] = {59137, 59138, 59139};

const QString kPlacementSection = QStringLiteral("MainWindow");
const QString kPlacementKey = QStringLiteral("Placement");
// The palettes' profile, so spelled in every saved setting.
const QString kPaletteStateProfile = QStringLiteral("PalleteState");
// Which palettes were shown, when their places are not remembered.
const QString kPaletteSummarySection = QStringLiteral("PalleteState-Summary");
const QString kPaletteSummaryKey = QStringLiteral("Display");

// Some command target of the program has a handler for the command.
bool IsCommandHandledByProgram(const IApplication& app, UINT id)
{
    if (CSolvaneView::HandlesCommand(id) || app.HandlesCommand(id))
        return true;
    for (const CCommandMap* map : {&CChildFrame::CommandMap(), &CMainFrame::CommandMap(),
                                   &CReportEditView::CommandMap(), &CReportPreView::CommandMap()}) {
        if (map->Find(id, false))
            return true;
    }
    return false;
}

// The grid and angle-snap choices of the active drawing, after "None".
std::vector<std::pair<UINT, QString>> DrawingSubmenuItems(UINT submenu)
{
    std::vector<std::pair<UINT, QString>> items;
    // The saved views: their names for Delete View, their menu texts for
    // going to them.
    if (submenu == kCmdDeleteViewFirst || submenu == kCmdSavedViewFirst) {
        if (CSolvaneDoc* document = GetActiveDrawingDoc()) {
            UINT command = submenu;
            for (const CSavedView* view : document->SavedViews()) {
                if (view) {
                    const CString text = submenu == kCmdDeleteViewFirst ? view->m_name : view->GetMenuText();
                    items.emplace_back(command, CodePage::ToQString(text));
                }
                ++command;
            }
        }
        return items;
    }
    const bool grid = submenu == kCmdGridNone;
    items.emplace_back(submenu, LoadQString(grid ? kGridNone : kAngleSnapNone));
    CSolvaneDoc* document = GetActiveDrawingDoc();
    if (!document)
        return items;
    std::vector<CString> choices;
    if (grid)
        document->GetGridChoices(choices);
    else
        document->GetAngleSnapChoices(choices);
    for (size_t i = 0; i < choices.size(); ++i)
        items.emplace_back(submenu + 1 + UINT(i), CodePage::ToQString(choices[i]));
    return items;
}

}  // namespace

std::vector<std::pair<UINT, QString>> CMainFrame::DrawingPopupItems(UINT submenu)
{
    return DrawingSubmenuItems(submenu);
}

CMainFrame::CMainFrame(IApplication& app) : m_app(app)
{
    setAcceptDrops(true);
    // Pictures dropped on a drawing are placed in it; drawings dropped
    // anywhere are opened.
    CSolvaneView::CClipboardOperations::SetFileDropHandler(DropFilesOnView);
    setWindowTitle(LoadQString(kAppTitle));
    // The window paints its own caption and borders.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

CMainFrame::~CMainFrame()
{
    // The base class destroys the MDI area after this frame's own part is
    // gone, and the area signals the activations as its drawing windows go:
    // the handler would run on a half-destroyed frame.
    if (m_pMdiArea) {
        disconnect(m_pMdiArea, nullptr, this, nullptr);
        for (QMdiSubWindow* frame : m_pMdiArea->subWindowList())
            disconnect(frame, nullptr, this, nullptr);
    }
}

bool CMainFrame::Create()
{
    m_pMdiArea = new QMdiArea;
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // The document tabs run along the bottom of the drawing area.
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!CreateRibbon(centre))
        return false;
    column->addWidget(m_pRibbon);
    column->addWidget(m_pMdiArea, 1);
    m_pTabBar = new CTabBar([this] { return m_app.GetTemplates(); }, [this] { return MDIGetActive(); }, centre);
    column->addWidget(m_pTabBar);
    setCentralWidget(centre);
    m_app.GetRouter().AddControl(m_pTabBar, [bar = m_pTabBar](const CCommandRouter&) { bar->OnUpdateCmdUI(); });
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this] { OnUpdateFrameTitle(true); });
    // The program's own keys close a window (Ctrl+W, Ctrl+F4, through the
    // command route, which asks to save first): a window's system menu
    // claiming the same keys would leave both without effect.
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* window) {
        if (QMenu* menu = window ? window->systemMenu() : nullptr) {
            for (QAction* action : menu->actions())
                action->setShortcuts({});
        }
    });

    CreateMenuBar();
    CreateStatusBar();
    // The caption band takes the top 32 pixels and black borders of one
    // pixel run along the other sides; the bars and the drawing area lie
    // inside them, in the desktop's own colours.
    // Setting the window colour marks it as the part's own, so the frame's
    // black does not reach the parts.
    QPalette standard = QApplication::palette();
    standard.setColor(QPalette::Window, standard.color(QPalette::Window));
    for (QWidget* part : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(statusBar()), centralWidget()})
        part->setPalette(standard);
    // The status bar draws no background of its own: without this the
    // frame's black shows through and hides the prompts written on it.
    statusBar()->setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setContentsMargins(1, CCaptionBand::kHeight, 1, 1);
    m_pCaption = new CCaptionBand(m_app.GetRouter(), this);
    m_pCaption->setGeometry(0, 0, width(), CCaptionBand::kHeight);
    m_pEdgeGrips = std::make_unique<CFrameEdgeGrips>(this);
    resize(1024, 768);
    CreateLayerFrame();
    if (!CreateToolPalette())
        return false;
    CreateDimPalette();
    return CreateFloatingPalettes();
}

void CMainFrame::CreateDimPalette()
{
    // Floats hidden until the Dimension palette command shows it; it comes
    // back where it was left when places are remembered.
    m_pDimPalette = new CDimPalette(m_app.GetRouter());
    m_pDimPaletteFrame = new CCustomMiniDockFrameWnd(m_pDimPalette, CDimPalette::kBarId, this);
    m_pDimPaletteFrame->SetMaximizeBox(true);
    connect(m_pDimPaletteFrame, &CCustomMiniDockFrameWnd::maximizeClicked, m_pDimPalette,
            &CDimPalette::OnMaximizeClick);
    m_pDimPaletteFrame->RecalcLayout();
    m_pDimPaletteFrame->hide();
    CDimPalette* palette = m_pDimPalette;
    m_app.GetRouter().AddControl(palette, [palette](const CCommandRouter&) { palette->UpdateControls(); });
}

CCustomMiniDockFrameWnd* CMainFrame::FloatPalette(QWidget* palette, UINT barId)
{
    auto* frame = new CCustomMiniDockFrameWnd(palette, barId, this);
    frame->RecalcLayout();
    // Hidden until the main window is on screen (ShowPalettesAtStart).
    frame->hide();
    return frame;
}

bool CMainFrame::CreateFloatingPalettes()
{
    CCommandRouter& router = m_app.GetRouter();

    auto* accessory = new CAccPalette(router);
    if (!accessory->Create()) {
        delete accessory;
        return false;
    }
    m_pAccPalette = accessory;
    m_pAccFrame = FloatPalette(accessory, CAccPalette::kBarId);
    router.AddControl(accessory, [accessory](const CCommandRouter&) { accessory->UpdateButtons(); });

    auto* resize = new CResizePalette(router);
    if (!resize->Create()) {
        delete resize;
        return false;
    }
    m_pResizePalette = resize;
    m_pResizeFrame = FloatPalette(resize, CResizePalette::kBarId);
    router.AddControl(resize, [resize](const CCommandRouter&) { resize->UpdateControls(); });

    auto* showSize = new CShowSizePalette(router);
    if (!showSize->Create()) {
        delete showSize;
        return false;
    }
    m_pShowSizePalette = showSize;
    m_pShowSizeFrame = FloatPalette(showSize, CShowSizePalette::kBarId);
    router.AddControl(showSize, [showSize](const CCommandRouter&) { showSize->UpdateLines(); });

    auto* alignment = new CAlignPalette(router);
    if (!alignment->Create()) {
        delete alignment;
        return false;
    }
    m_pAlignPalette = alignment;
    m_pAlignFrame = FloatPalette(alignment, CAlignPalette::kBarId);
    router.AddControl(alignment, [alignment](const CCommandRouter&) { alignment->UpdateButtons(); });

    // The drawing views draw the markers that go with the size lines while
    // the lines are on screen.
    CSolvaneView::SetSizeReadoutQuery(
        [frame = QPointer<CCustomMiniDockFrameWnd>(m_pShowSizeFrame)] { return frame && frame->isVisible(); });
    CSolvaneView::SetResizePaletteFocus([frame = QPointer<CMainFrame>(this)] {
        if (frame)
            frame->FocusResizePalette();
    });
    CSolvaneView::SetToolPaletteShow([frame = QPointer<CMainFrame>(this)](UINT toolId) {
        if (frame)
            frame->ShowToolInPalette(toolId);
    });
    return true;
}

CCustomMiniDockFrameWnd* CMainFrame::GetPaletteFrame(UINT command) const
{
    switch (command) {
    case kCmdAccessoryPalette:
        return m_pAccFrame;
    case kCmdShowSizePalette:
        return m_pShowSizeFrame;
    case kCmdResizePalette:
        return m_pResizeFrame;
    case kCmdAlignmentPalette:
        return m_pAlignFrame;
    default:
        return nullptr;
    }
}

void CMainFrame::FocusResizePalette()
{
    if (!m_pResizeFrame || !m_pResizeFrame->isVisible() || !m_pResizePalette)
        return;
    m_pResizeFrame->activateWindow();
    // The first field shown takes the keys; with none, the palette.
    for (int k = 0; k < 6; ++k) {
        if (QWidget* field = m_pResizePalette->GetField(k); field && !field->isHidden()) {
            field->setFocus();
            return;
        }
    }
    m_pResizePalette->setFocus();
}

bool CMainFrame::CreateToolPalette()
{
    auto* palette = new CToolPalette(m_app.GetRouter());
    if (!palette->Create()) {
        delete palette;
        return false;
    }
    m_pToolPalette = palette;
    // The palette only floats, in a frame of its own above the main window.
    m_pToolPaletteFrame = FloatPalette(palette, CToolPalette::kBarId);
    m_app.GetRouter().AddControl(palette, [palette](const CCommandRouter&) { palette->UpdateButtons(); });
    // A held text button offers the Text menu of the menu bar, its items
    // brought up to date first.
    m_pTextMenu = BuildShellMenu(kTextTitle, this, m_app.GetRouter(),
                                 [&app = m_app](UINT id) { return IsCommandHandledByProgram(app, id); });
    palette->SetTextMenu([this](QPoint at) {
        if (!m_pTextMenu)
            return;
        UpdateMenuItems(m_pTextMenu, m_app.GetRouter());
        m_pTextMenu->exec(at);
    });
    return true;
}

std::vector<CMainFrame::PalettePlace> CMainFrame::PalettePlaces() const
{
    // The default places: offsets from the edges of the drawing area, each
    // palette's top-left corner; bit is the palette's bit in the saved
    // display summary.
    return {
        {m_pToolPaletteFrame, 10, 50, false, false, 0},
        {m_pAccFrame, 250, 90, false, true, 1},
        {m_pDimPaletteFrame, 100, 50, true, false, 2},
        {m_pResizeFrame, 230, 50, true, false, 4},
        {m_pShowSizeFrame, 45, 95, false, true, 8},
        {m_pAlignFrame, 100, 170, false, true, 16},
    };
}

QRect CMainFrame::DrawingAreaOnScreen()
{
    if (!m_pMdiArea)
        return {};
    if (layout())
        layout()->activate();
    // The drawing area keeps its margins inside the window whatever the
    // window's size; a maximised window takes the screen's work area, which
    // the desktop may give it only after it is shown.
    const QRect area(m_pMdiArea->mapTo(this, QPoint(0, 0)), m_pMdiArea->size());
    QRect window = geometry();
    if (isMaximized()) {
        if (const QScreen* on = screen())
            window = on->availableGeometry();
    }
    return window.adjusted(area.left(), area.top(), -(width() - 1 - area.right()), -(height() - 1 - area.bottom()));
}

void CMainFrame::ShowPalettesAtStart()
{
    if (m_bPalettesShown)
        return;
    m_bPalettesShown = true;
    const ApplicationDefaults& defaults = m_app.State().m_appDefaults;
    const QRect area = DrawingAreaOnScreen();
    const int summary = GetProfileInt(kPaletteSummarySection, kPaletteSummaryKey, 0);
    for (const PalettePlace& place : PalettePlaces()) {
        CCustomMiniDockFrameWnd* frame = place.frame;
        if (!frame)
            continue;
        // Beside the drawing area, never over the ribbon or the caption;
        // where it was left when places are remembered.
        bool visible = false;
        const bool restored = defaults.toolSaveLocation == 1 && frame->LoadPlace(kPaletteStateProfile, visible);
        if (!restored && !area.isEmpty()) {
            const int x = place.fromRight ? area.right() + 1 - place.dx : area.left() + place.dx;
            const int y = place.fromBottom ? area.bottom() + 1 - place.dy : area.top() + place.dy;
            frame->move(std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - frame->width())),
                        std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - frame->height())));
        }
        // The tool palette always shows; the others as they were left, as
        // the summary of the last run says, or not at all.
        if (place.bit == 0)
            visible = true;
        else if (defaults.toolDisplay == 0)
            visible = false;
        else if (defaults.toolSaveLocation != 1)
            visible = (summary & place.bit) != 0;
        // Shown only now, over a main window already on screen: the palette
        // is its transient and the desktop keeps it above it.
        frame->winId();
        if (QWindow* window = frame->windowHandle())
            window->setTransientParent(windowHandle());
        frame->setVisible(visible);
    }
}

void CMainFrame::SavePaletteState() const
{
    if (m_app.State().m_appDefaults.toolSaveLocation == 1) {
        for (const PalettePlace& place : PalettePlaces()) {
            if (place.frame)
                place.frame->SaveState(kPaletteStateProfile);
        }
        return;
    }
    int summary = 0;
    if (m_app.State().m_appDefaults.toolDisplay != 0) {
        for (const PalettePlace& place : PalettePlaces()) {
            if (place.frame && place.bit != 0 && place.frame->isVisible())
                summary |= place.bit;
        }
    }
    WriteProfileInt(kPaletteSummarySection, kPaletteSummaryKey, summary);
}

void CMainFrame::ShowToolInPalette(UINT toolId)
{
    if (m_pToolPalette)
        m_pToolPalette->ShowTool(toolId);
}

void CMainFrame::CreateMenuBar()
{
    // The bar keeps the commands the ribbon does not offer.
    const auto isHandled = [&app = m_app](UINT id) { return IsCommandHandledByProgram(app, id); };
    BuildShellMenuBar(menuBar(), m_app.GetRouter(), isHandled, [this] { return m_app.GetRecentFileList().Paths(); },
                      DrawingSubmenuItems, [this](UINT command) { return !IsOnRibbon(command); });
    InstallShellShortcuts(this, m_app.GetRouter(), isHandled);
    // The items' states follow the program's while the bar is shown, so a
    // shortcut reaches a command that became available since its menu was
    // last opened.
    m_app.GetRouter().AddControl(menuBar(), [this](const CCommandRouter& router) {
        UpdateShellMenuBar(menuBar(), router);
    });
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    m_pMessagePane = new QLabel(LoadQString(kIdleMessage), bar);
    bar->addWidget(m_pMessagePane, 1);
    // The message pane shows a command's prompt while its menu item is
    // under the pointer, and the idle text otherwise.
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        m_pMessagePane->setVisible(message.isEmpty());
    });
    for (UINT id : kIndicatorIds) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("indicator%1").arg(id));
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(LoadQString(id)) + 12);
        bar->addPermanentWidget(pane);
    }
}

CChildFrame* CMainFrame::MDIGetActive() const
{
    return m_pMdiArea ? qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow()) : nullptr;
}

CFrameWnd* CMainFrame::MDIGetActiveFrame() const
{
    return m_pMdiArea ? dynamic_cast<CFrameWnd*>(m_pMdiArea->currentSubWindow()) : nullptr;
}

std::vector<CChildFrame*> CMainFrame::ChildFramesInZOrder() const
{
    std::vector<CChildFrame*> out;
    if (!m_pMdiArea)
        return out;
    // Qt lists the stacking order bottom first.
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto* frame = qobject_cast<CChildFrame*>(*it))
            out.push_back(frame);
    }
    return out;
}

CMainFrame::ChildStates CMainFrame::SaveChildStates() const
{
    ChildStates states;
    states.active = MDIGetActive();
    for (CChildFrame* frame : ChildFramesInZOrder())
        states.frames.emplace_back(frame, frame->windowState());
    return states;
}

void CMainFrame::RestoreChildStates(const ChildStates& states)
{
    constexpr Qt::WindowStates kShown = Qt::WindowMaximized | Qt::WindowMinimized;
    for (const auto& [frame, state] : states.frames) {
        if (!frame || (frame->windowState() & kShown) == (state & kShown))
            continue;
        if (state & Qt::WindowMinimized)
            frame->showMinimized();
        else if (state & Qt::WindowMaximized)
            frame->showMaximized();
        else
            frame->showNormal();
    }
    if (states.active && m_pMdiArea)
        m_pMdiArea->setActiveSubWindow(states.active);
}

CCmdTarget* CMainFrame::GetActiveView() const
{
    CChildFrame* frame = MDIGetActive();
    return frame ? frame->GetActiveView() : nullptr;
}

CDocument* CMainFrame::GetActiveDocument() const
{
    CChildFrame* frame = MDIGetActive();
    return frame ? frame->GetActiveDocument() : nullptr;
}

void CMainFrame::OnUpdateFrameTitle(bool addToTitle)
{
    const QString app = LoadQString(kAppTitle);
    CChildFrame* child = MDIGetActive();
    QString title = app;
    if (addToTitle && child) {
        if (child->isMaximized())
            title = QStringLiteral("%1 - [%2]").arg(app, child->windowTitle());
        else if (child->GetDocument())
            title = QStringLiteral("%1 - %2").arg(child->GetDocument()->GetTitle(), app);
    }
    setWindowTitle(title);
}

void CMainFrame::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    if (makeVisible)
        ShowWithSavedPlacement();
}

void CMainFrame::ActivateFrame()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void CMainFrame::IdleUpdate()
{
    // The Layer Setup dialog and the Layers window follow the active
    // drawing; the dialog goes when no drawing window is left. (The idle
    // work of the Find/Replace dialog joins here with it.)
    if (m_pLayerSetup) {
        if (MDIGetActive() == nullptr && ChildFramesInZOrder().empty())
            m_pLayerSetup->deleteLater();
        else if (m_pLayerSetup->isVisible())
            m_pLayerSetup->RefreshUnlessActive();
    }
    if (m_pLayerFrame && m_pLayerFrame->isVisible())
        m_pLayerFrame->RefreshUnlessActive();
    // A window's title names its drawing's active layer and scale, which
    // many commands change (a layer chosen in the view, Layer Setup, an
    // undo): the titles, and the tabs that show them, follow here.
    for (CChildFrame* frame : ChildFramesInZOrder())
        frame->RefreshTitle();
}

QByteArray CMainFrame::GetPlacement() const
{
    int show = kShowNormal;
    if (isMinimized())
        show = kShowMinimized;
    else if (isMaximized())
        show = kShowMaximized;
    QByteArray record(4, '\0');
    qToLittleEndian<qint32>(show, record.data());
    record.append(saveGeometry());
    return record;
}

void CMainFrame::SavePlacement() const
{
    WriteProfileBinary(kPlacementSection, kPlacementKey, GetPlacement());
}

bool CMainFrame::ShowWithSavedPlacement()
{
    const QByteArray record = GetProfileBinary(kPlacementSection, kPlacementKey);
    if (record.size() > 4) {
        const qint32 show = qFromLittleEndian<qint32>(record.constData());
        if (show != kShowMinimized && restoreGeometry(record.mid(4))) {
            if (show == kShowMaximized)
                showMaximized();
            else
                showNormal();
            ShowPalettesAtStart();
            return true;
        }
    }
    showMaximized();
    ShowPalettesAtStart();
    return false;
}

const CCommandMap& CMainFrame::CommandMap()
{
    static const CCommandMap map = [] {
        CCommandMap m;
        AddDocumentDialogCommands(m);
        AddPictureCommands(m);
        AddReportCommands(m);
        AddFindReplaceCommands(m);
        return m;
    }()
        .Command(kCmdMoreWindows, &CMainFrame::OnMoreWindows)
        .Command(kCmdWindowCascade, &CMainFrame::OnWindowCascade)
        .Command(kCmdWindowTile, &CMainFrame::OnWindowTile)
        .Command(kCmdArrangeIcons, &CMainFrame::OnWindowArrange)
        .Command(kCmdToolPalette, &CMainFrame::OnViewToolPalette)
        .Update(kCmdToolPalette, &CMainFrame::OnUpdateViewToolPalette)
        .Command(kCmdDimensionPalette, &CMainFrame::OnViewDimPalette)
        .Update(kCmdDimensionPalette, &CMainFrame::OnUpdateViewDimPalette)
        .Command(kCmdHideAllPalettes, &CMainFrame::OnShowHideAllPalettes)
        .Command(kCmdStatusBar, &CMainFrame::OnViewStatusBar)
        .Update(kCmdStatusBar, &CMainFrame::OnUpdateViewStatusBar)
        .CommandRange(kCmdAccessoryPalette, kCmdAccessoryPalette, &CMainFrame::OnViewPalette)
        .UpdateRange(kCmdAccessoryPalette, kCmdAccessoryPalette, &CMainFrame::OnUpdateViewPalette)
        .CommandRange(kCmdShowSizePalette, kCmdAlignmentPalette, &CMainFrame::OnViewPalette)
        .UpdateRange(kCmdShowSizePalette, kCmdAlignmentPalette, &CMainFrame::OnUpdateViewPalette);
    return map;
}

void CMainFrame::OnShowHideAllPalettes()
{
    const std::vector<CCustomMiniDockFrameWnd*> frames{m_pToolPaletteFrame, m_pDimPaletteFrame, m_pAccFrame,
                                                       m_pShowSizeFrame, m_pAlignFrame};
    const bool allShown =
        std::all_of(frames.begin(), frames.end(), [](const CCustomMiniDockFrameWnd* f) { return f && f->isVisible(); });
    for (CCustomMiniDockFrameWnd* frame : frames) {
        if (frame)
            frame->setVisible(!allShown);
    }
}

void CMainFrame::OnViewStatusBar()
{
    statusBar()->setHidden(!statusBar()->isHidden());
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI* ui)
{
    ui->SetCheck(statusBar()->isHidden() ? 0 : 1);
}

void CMainFrame::OnViewPalette(UINT id)
{
    if (CCustomMiniDockFrameWnd* frame = GetPaletteFrame(id))
        frame->setVisible(!frame->isVisible());
}

void CMainFrame::OnUpdateViewPalette(CCmdUI* ui)
{
    const CCustomMiniDockFrameWnd* frame = GetPaletteFrame(ui->m_nID);
    ui->SetCheck(frame && frame->isVisible() ? 1 : 0);
}

void CMainFrame::OnMoreWindows()
{
    CMoreWindowsDlg dialog(m_pMdiArea, this);
    dialog.exec();
}

void CMainFrame::OnWindowCascade()
{
    // Each window a title bar below and right of the one behind it, all of
    // one size: as large as the area leaves with all of them stacked, and
    // never less than two thirds of it (the toolkit's own cascade gives
    // every window its smallest size). A window that would reach past the
    // area starts the stack again at the top left. The window in front
    // stays in front.
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (window->isVisible() && !window->isMinimized())
            windows.push_back(window);
    }
    if (windows.empty())
        return;
    const QSize area = m_pMdiArea->viewport()->size();
    const int step = windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front()) + 2;
    const int stacked = int(windows.size()) - 1;
    const int width = std::min(area.width(), std::max(area.width() - stacked * step, area.width() * 2 / 3));
    const int height = std::min(area.height(), std::max(area.height() - stacked * step, area.height() * 2 / 3));
    int place = 0;
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized())
            window->showNormal();
        if (place * step + width > area.width() || place * step + height > area.height())
            place = 0;
        window->setGeometry(place * step, place * step, std::max(width, 1), std::max(height, 1));
        window->raise();
        ++place;
    }
    if (active)
        m_pMdiArea->setActiveSubWindow(active);
}

void CMainFrame::OnWindowTile()
{
    m_pMdiArea->tileSubWindows();
}

void CMainFrame::OnWindowArrange()
{
    // Minimised windows line up along the bottom of the drawing area.
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
    int x = 0;
    for (QMdiSubWindow* window : windows) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        window->move(x, m_pMdiArea->viewport()->height() - size.height());
        x += size.width();
    }
}

void CMainFrame::OnViewToolPalette()
{
    if (m_pToolPaletteFrame)
        m_pToolPaletteFrame->setVisible(!m_pToolPaletteFrame->isVisible());
}

void CMainFrame::OnUpdateViewToolPalette(CCmdUI* ui)
{
    ui->SetCheck(m_pToolPaletteFrame && m_pToolPaletteFrame->isVisible() ? 1 : 0);
}

void CMainFrame::OnViewDimPalette()
{
    if (m_pDimPaletteFrame)
        m_pDimPaletteFrame->setVisible(!m_pDimPaletteFrame->isVisible());
}

void CMainFrame::OnUpdateViewDimPalette(CCmdUI* ui)
{
    ui->SetCheck(m_pDimPaletteFrame && m_pDimPaletteFrame->isVisible() ? 1 : 0);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SavePlacement();
    SavePaletteState();
    if (!m_app.SaveAllModified()) {
        event->ignore();
        return;
    }
    m_app.CloseAllDocuments();
    event->accept();
    // The palettes, the Layers window and any modeless dialog go with the
    // main window. The program then ends at once: Qt's own quit would ask
    // every window to close first and give up at one that only hides (the
    // Layers window does), leaving the program running without its window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->hide();
    }
    // Only a running event loop is ended: without one, exit would leave
    // every event loop started later (a popup's, a dialog's) ending at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_pCaption) {
        m_pCaption->setGeometry(0, 0, width(), CCaptionBand::kHeight);
        m_pCaption->raise();
    }
    if (m_pEdgeGrips)
        m_pEdgeGrips->Layout();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The maximise button turns into restore and back.
    if (event->type() == QEvent::WindowStateChange && m_pCaption) {
        m_pCaption->Invalidate();
        m_pCaption->update();
    }
    // A maximised window has no sizing borders.
    if (event->type() == QEvent::WindowStateChange && m_pEdgeGrips)
        m_pEdgeGrips->Layout();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            m_app.OpenDocumentFile(url.toLocalFile());
    }
}
