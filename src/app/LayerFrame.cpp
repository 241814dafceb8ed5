/*
 * Builds the Layers window, a row of buttons over the layer list, and keeps it tied to the drawing
 * in use. Buttons and menu items go through RunCommand to the layer document, which changes the
 * drawing and calls back to refresh the list and the buttons. Refresh chooses the drawing to bind;
 * it runs when the window is shown or activated, and on request from outside. Closing only hides
 * the window, so its binding, selection and position last until it is shown again.
 */
#include "app/LayerFrame.h"

#include "app/LayerListView.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSizeGrip>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The header's height at 96 dots per inch, and the grip strip's.
constexpr int kHeaderHeight = 40;
constexpr int kGripStrip = 16;

// The menu of the menu button, in its order (0: a separator).
struct MenuItem {
    UINT command;
    UINT text;
};
constexpr MenuItem kMenuItems[] = {
    {kCmdNewLayer, kTextNewLayer}, {kCmdDeleteLayer, kTextDeleteLayer}, {kCmdRenameLayer, kTextRenameLayer}, {0, 0},
    {kCmdShowLayer, kTextShowLayer}, {kCmdHideLayer, kTextHideLayer}, {kCmdGrayLayer, kTextGrayLayer}, {0, 0},
    {kCmdMergeLayers, kTextMergeSelection},
};

QToolButton* MakeButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setFixedSize(38, 23);
    return button;
}

}  // namespace

CLayerFrame::CLayerFrame(std::function<CSolvaneDoc*()> activeDrawing, std::function<bool(CSolvaneDoc*)> isOpen,
                         QWidget* owner)
    : CCustomMiniFrameWnd(owner), m_activeDrawing(std::move(activeDrawing)), m_isOpen(std::move(isOpen))
{
    setWindowTitle(LoadQString(kLayerWord));
    SetResizable(true);
    SetSizeGrip(true);
    setMinimumSize(kMinWidth, kMinHeight);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(content);
    // Scaled to the screen: at 144 dots per inch the header is 40 * 144 / 96 = 60 pixels high.
    header->setFixedHeight(kHeaderHeight * logicalDpiY() / 96);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 6, 10, 6);
    m_pMerge = MakeButton(QStringLiteral("\u25B7\u25C1"), LoadQString(kTextMergeSelection), header);
    m_pNew = MakeButton(QStringLiteral("+"), LoadQString(kTextNewLayer), header);
    m_pDelete = MakeButton(QStringLiteral("\u2212"), LoadQString(kTextDeleteLayer), header);
    m_pMenuButton = MakeButton(QStringLiteral("\u2699\u25BE"), QString(), header);
    row->addWidget(m_pMerge);
    row->addWidget(m_pNew);
    row->addWidget(m_pDelete);
    row->addStretch(1);
    row->addWidget(m_pMenuButton);
    column->addWidget(header);
    m_pList = new CLayerListView(m_doc, content);
    column->addWidget(m_pList, 1);
    auto* footer = new QWidget(content);
    footer->setFixedHeight(kGripStrip);
    auto* grip = new QHBoxLayout(footer);
    grip->setContentsMargins(0, 0, 0, 0);
    grip->addStretch(1);
    grip->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    column->addWidget(footer);
    SetContent(content);

    connect(m_pNew, &QToolButton::clicked, this, [this] { RunCommand(kCmdNewLayer); });
    connect(m_pDelete, &QToolButton::clicked, this, [this] { RunCommand(kCmdDeleteLayer); });
    connect(m_pMerge, &QToolButton::clicked, this, [this] { RunCommand(kCmdMergeLayers); });
    m_pMenu = new QMenu(this);
    for (const MenuItem& item : kMenuItems) {
        if (!item.command) {
            m_pMenu->addSeparator();
            continue;
        }
        QAction* action = m_pMenu->addAction(LoadQString(item.text));
        action->setData(item.command);
        const UINT command = item.command;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    m_pMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_pMenuButton->setMenu(m_pMenu);
    // Called for its side effect: the items are enabled or disabled just before the menu appears,
    // so nothing has to keep them current while it is closed.
    connect(m_pMenu, &QMenu::aboutToShow, this, [this] { GetMenu(); });

    // Set once the list and buttons exist, since both callbacks use them.
    m_doc.m_onChanged = [this] {
        m_pList->RefreshRows();
        UpdateButtons();
    };
    m_pList->m_onSelectionChanged = [this] { UpdateButtons(); };
    UpdateButtons();
}

QToolButton* CLayerFrame::GetButton(UINT command) const
{
    switch (command) {
    case kCmdNewLayer: return m_pNew;
    case kCmdDeleteLayer: return m_pDelete;
    case kCmdMergeLayers: return m_pMerge;
    case kCmdLayersMenu: return m_pMenuButton;
    default: return nullptr;
    }
}

QMenu* CLayerFrame::GetMenu()
{
    for (QAction* action : m_pMenu->actions()) {
        if (action->isSeparator())
            continue;
        bool enabled = true;
        switch (action->data().toUInt()) {
        case kCmdDeleteLayer: enabled = m_doc.CanDelete(); break;
        case kCmdMergeLayers: enabled = m_doc.CanMerge(); break;
        case kCmdShowLayer: enabled = m_doc.CanShow(); break;
        case kCmdHideLayer: enabled = m_doc.CanHide(); break;
        case kCmdGrayLayer: enabled = m_doc.CanGray(); break;
        // New and Rename have no condition of their own and depend only on a bound drawing.
        default: break;
        }
        action->setEnabled(enabled && m_doc.GetDrawing() != nullptr);
    }
    return m_pMenu;
}

void CLayerFrame::UpdateButtons()
{
    // Without a drawing there is nowhere to add a layer.
    m_pNew->setEnabled(m_doc.GetDrawing() != nullptr);
    // Needs no test for a drawing: without one the layer count is 0 and CanDelete fails.
    m_pDelete->setEnabled(m_doc.CanDelete());
    m_pMerge->setEnabled(m_doc.CanMerge());
}

void CLayerFrame::RunCommand(UINT command)
{
    if (command == kCmdRenameLayer) {
        // Renaming is done in place: the one selected row opens its editor.
        if (m_doc.GetSelection().size() == 1)
            m_pList->BeginRename(m_doc.GetSelection().front());
        return;
    }
    // The document finds the handler in its command map; a command without an entry there has no
    // handler in CLayerDoc.
    m_doc.OnCmdMsg(command, CCmdTarget::Code::Command, nullptr);
    // Repeated here because a command can end without calling Changed, for instance a cancelled
    // merge that has already dropped stale rows from the selection.
    m_pList->RefreshRows();
    UpdateButtons();
}

void CLayerFrame::Refresh()
{
    CSolvaneDoc* active = m_activeDrawing ? m_activeDrawing() : nullptr;
    if (!active) {
        CSolvaneDoc* bound = m_doc.GetDrawing();
        // With no active drawing the bound one stays on show as long as it is still open. The
        // question comes before any further use of the pointer, since that drawing may have been
        // closed; otherwise null is bound and the list empties.
        active = bound && m_isOpen && m_isOpen(bound) ? bound : nullptr;
    }
    // Must precede the two updates, which read the document's drawing and selection.
    m_doc.Bind(active);
    UpdateButtons();
    m_pList->RefreshRows();
}

void CLayerFrame::RefreshUnlessActive()
{
    // An active window is left as it is; activation is what normally refreshes it.
    if (!isActiveWindow())
        Refresh();
}

void CLayerFrame::ShowWindow()
{
    // Only the first showing sets the place and size; later ones keep what the user chose.
    if (!m_bPlaced) {
        m_bPlaced = true;
        setGeometry(100, 400, 280, 400);
    }
    show();
    raise();
    Refresh();
}

void CLayerFrame::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps Qt from closing the window itself; hiding it is all that happens.
    event->ignore();
    hide();
}

bool CLayerFrame::event(QEvent* event)
{
    // A message box that closes hands activation back in the middle of Delete or Merge. Refreshing
    // then could bind another drawing and clear the selection the command is still working
    // through.
    if (event->type() == QEvent::WindowActivate && !m_doc.m_bMessageBoxUp)
        Refresh();
    return CCustomMiniFrameWnd::event(event);
}
