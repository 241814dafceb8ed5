/*
 * Joins a report grid view and a client with scroll bars into one MDI window. The constructor
 * wires the parts before the view has a report; InitialUpdateFrame then shows the window and has
 * the view load the document's current report. The view reaches back to the window through two
 * callbacks, for the title and for closing. The button handler hands the view to a drawing window,
 * where the user picks an object.
 */
#include "reports/ReportEditFrame.h"

#include "widgets/MacButton.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"
#include "reports/ReportEditView.h"
#include "reports/ReportFrameClient.h"
#include "view/SolvaneView.h"

#include <QMdiArea>

CReportEditFrame::CReportEditFrame(CSolvaneDoc* document, QWidget* parent)
    : QMdiSubWindow(parent),
      m_pClient(new CReportFrameClient(kButtonArea)),
      m_pView(new CReportEditView(document))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pClient->SetView(m_pView);
    m_pView->SetScrollBars(m_pClient->HorizontalBar(), m_pClient->VerticalBar());
    CMacButton* objInfo = m_pClient->AddButton(LoadQString(kObjInfoText));
    connect(objInfo, &CMacButton::clicked, this, &CReportEditFrame::OnObjInfo);
    setWidget(m_pClient);
    // Both callbacks are set before InitialUpdateFrame runs, because OnInitialUpdate already uses
    // the title one.
    m_pView->m_setTitle = [this](const QString& title) { setWindowTitle(title); };
    m_pView->m_closeFrame = [this] { close(); };
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { m_pView->OnActivateView(true); });
    resize(480, 320);
}

CReportEditFrame::~CReportEditFrame() = default;

CCmdTarget* CReportEditFrame::GetActiveView() const
{
    return m_pView;
}

CDocument* CReportEditFrame::GetActiveDocument() const
{
    return m_pView->CView::GetDocument();
}

void CReportEditFrame::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    ShowReportFrame(this, m_pView, makeVisible);
    m_pView->OnInitialUpdate();
}

void CReportEditFrame::ActivateFrame()
{
    ActivateReportFrame(this);
}

void CReportEditFrame::OnObjInfo()
{
    CSolvaneDoc* doc = m_pView->GetDocument();
    if (!doc)
        return;
    for (CView* view : doc->GetViews()) {
        auto* drawing = dynamic_cast<CSolvaneView*>(view);
        if (!drawing)
            continue;
        // The drawing view may sit several widgets deep, so its MDI window is found by climbing
        // the parents; the first one met ends the climb.
        for (QWidget* w = drawing->parentWidget(); w; w = w->parentWidget()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                if (QMdiArea* area = sub->mdiArea())
                    area->setActiveSubWindow(sub);
                break;
            }
        }
        // The object the user clicks there fills the editor's cells.
        drawing->BeginPickShape(m_pView, m_pView);
        // One drawing view is enough, so the search stops at the first.
        return;
    }
}

const CCommandMap& CReportEditFrame::CommandMap()
{
    static const CCommandMap map = CCommandMap().Command(kCmdReportObjInfo, &CReportEditFrame::OnObjInfo);
    return map;
}
