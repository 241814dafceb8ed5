#include "app/ChildFrame.h"

#include "app/Application.h"
#include "document/Layer.h"
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "ids/ReportCommandIds.h"
#include "platform/CodePage.h"
#include "platform/DocTemplate.h"
#include "platform/Resources.h"
#include "view/SolvaneView.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>

#include <algorithm>

CChildFrame::CChildFrame(CDocTemplate& owner, CSolvaneDoc& document, CFrameWnd& mainFrame, QMdiArea& area)
    : m_owner(owner),
      m_pDocument(&document),
      m_mainFrame(mainFrame),
      m_pMainWindow(mainFrame.GetWindow()),
      m_area(area),
      m_pView(new CSolvaneView(&document, nullptr, GetApplication() ? GetApplication()->GetViewSettings() : nullptr))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A drawing's window shows the drawings' picture in its corner.
    setWindowIcon(QIcon(QStringLiteral(":/images/shell-icon-1.png")));
    m_pView->setMinimumSize(kMinClientWidth, kMinClientHeight + kMenuBarHeight);
    setWidget(m_pView);
    area.addSubWindow(this);
    // The main window's title takes the active frame's once it is
    // maximised or restored: the area activates a window before it
    // maximises it, and a title made in between would name the drawing
    // twice once the area adds the frame's title to it. (The main window
    // lets go of these connections before it goes.)
    connect(this, &QMdiSubWindow::windowStateChanged, m_pMainWindow, [this] {
        if (m_area.currentSubWindow() == this)
            m_mainFrame.OnUpdateFrameTitle(true);
    });
}

CChildFrame::~CChildFrame()
{
    // The base class still changes the window's state as it goes.
    disconnect(this, nullptr, m_pMainWindow, nullptr);
}

CCmdTarget* CChildFrame::GetActiveView() const
{
    return m_pView;
}

CDocument* CChildFrame::GetActiveDocument() const
{
    return m_pDocument;
}

void CChildFrame::OnUpdateFrameTitle(bool addToTitle)
{
    setWindowTitle(DrawingFrameTitle(*m_pDocument));
    m_mainFrame.OnUpdateFrameTitle(addToTitle);
}

void CChildFrame::RefreshTitle()
{
    if (windowTitle() != DrawingFrameTitle(*m_pDocument))
        OnUpdateFrameTitle(true);
}

void CChildFrame::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    if (makeVisible) {
        // The size it takes when restored: most of the drawing area.
        const QSize area = m_area.viewport()->size();
        resize(std::max(minimumSizeHint().width(), area.width() * 3 / 4),
               std::max(minimumSizeHint().height(), area.height() * 3 / 4));
        showMaximized();
        m_area.setActiveSubWindow(this);
        m_pView->setFocus();
    }
    // The view starts once it has its place, so that it lays the drawing
    // out in the size it is shown at.
    m_pView->OnInitialUpdate();
    OnUpdateFrameTitle(true);
}

void CChildFrame::ActivateFrame()
{
    if (isMinimized())
        showMaximized();
    else if (!isVisible())
        showMaximized();
    m_area.setActiveSubWindow(this);
}

const CCommandMap& CChildFrame::CommandMap()
{
    static const CCommandMap map = CCommandMap().Command(kCmdWindowClose, &CChildFrame::OnWindowClose);
    return map;
}

void CChildFrame::OnWindowClose()
{
    // As the window's own close button: the last window of a modified
    // drawing asks first.
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!m_owner.CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

QString DrawingFrameTitle(const CSolvaneDoc& document)
{
    // "title - layer - scale"; without an active layer there is no layer or
    // scale to name. The layer's name comes from its UTF-8, so that every
    // character shows whatever the interface's code page holds.
    const CLayer* layer = document.GetActiveLayer();
    if (!layer)
        return document.GetTitle();
    CString scale;
    if (layer->m_scaleIndex == kCustomScale)
        scale.Format("%d : %d", document.CustomScaleNumerator(), document.CustomScaleDenominator());
    else
        scale = LoadString(ScaleNameId(document.EnglishUnits() != 0, layer->m_scaleIndex));
    return document.GetTitle() + QStringLiteral(" - ")
           + QString::fromUtf8(layer->m_name.data(), qsizetype(layer->m_name.size())) + QStringLiteral(" - ")
           + CodePage::ToQString(scale);
}
