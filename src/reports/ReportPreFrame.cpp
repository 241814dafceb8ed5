/*
 * Builds a preview window around a report view and ties the two together: the view scrolls by the
 * client's bars and reaches back to the frame through callbacks for the title and for closing. The
 * buttons and the command map lead to the same handlers. Printing goes out through m_postCommand
 * when that is set, while Update calls the view directly.
 */
#include "reports/ReportPreFrame.h"

#include "widgets/MacButton.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"
#include "reports/ReportFrameClient.h"
#include "reports/ReportPreView.h"

#include <QTimer>

CReportPreFrame::CReportPreFrame(CSolvaneDoc* document, QWidget* parent)
    : QMdiSubWindow(parent),
      m_pClient(new CReportFrameClient(kButtonArea)),
      m_pView(new CReportPreView(document))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_pClient->SetView(m_pView);
    m_pView->SetScrollBars(m_pClient->HorizontalBar(), m_pClient->VerticalBar());
    connect(m_pClient->AddButton(LoadQString(kPrintDots)), &CMacButton::clicked, this,
            &CReportPreFrame::OnPrintButton);
    connect(m_pClient->AddButton(LoadQString(kPrintSetupDots)), &CMacButton::clicked, this,
            &CReportPreFrame::OnPrintSetupButton);
    connect(m_pClient->AddButton(LoadQString(kUpdateText)), &CMacButton::clicked, this,
            &CReportPreFrame::OnUpdateButton);
    setWidget(m_pClient);
    // These must be in place before InitialUpdateFrame, because the view's OnInitialUpdate sets
    // the title through the first of them.
    m_pView->m_setTitle = [this](const QString& title) { setWindowTitle(title); };
    m_pView->m_closeFrame = [this] { close(); };
    resize(480, 320);
}

CReportPreFrame::~CReportPreFrame() = default;

CCmdTarget* CReportPreFrame::GetActiveView() const
{
    return m_pView;
}

CDocument* CReportPreFrame::GetActiveDocument() const
{
    return m_pView->CView::GetDocument();
}

void CReportPreFrame::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    // The view's OnInitialUpdate works out the scroll ranges from its width and height at that
    // moment, so a size that showing the frame brings about has to come first.
    ShowReportFrame(this, m_pView, makeVisible);
    m_pView->OnInitialUpdate();
}

void CReportPreFrame::ActivateFrame()
{
    ActivateReportFrame(this);
}

// The frame is the timer's context object, so the posted call is dropped if the frame is destroyed
// before it runs.
void CReportPreFrame::OnPrintButton()
{
    // Posted, so that the button's click has finished before the dialog shows.
    QTimer::singleShot(0, this, [this] {
        if (m_postCommand)
            m_postCommand(kCmdPrint);
        else
            m_pView->OnFilePrint();
    });
}

void CReportPreFrame::OnPrintSetupButton()
{
    QTimer::singleShot(0, this, [this] {
        if (m_postCommand)
            m_postCommand(kCmdPrintSetup);
    });
}

void CReportPreFrame::OnUpdateButton()
{
    m_pView->OnRefresh();
}

const CCommandMap& CReportPreFrame::CommandMap()
{
    using F = CReportPreFrame;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdReportPrint, &F::OnPrintButton)
        .Command(kCmdReportPrintSetup, &F::OnPrintSetupButton)
        .Command(kCmdReportUpdate, &F::OnUpdateButton);
    return map;
}
