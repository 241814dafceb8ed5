/*
 * Puts a symbol library's form into an MDI sub-window and passes Save, Save As and the question
 * whether it may close to the template it was made by. The constructor joins the drawing area at
 * once, but the form's first update, the title, the size and the place come only with
 * InitialUpdateFrame, so whoever makes a frame has to call that next. CloseEvent is the one gate
 * for closing, whether the user or the code asks.
 */
#include "app/SymbolFrame.h"

#include "app/SymbolTemplate.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "library/SymbolLibraryDoc.h"
#include "library/SymbolLibraryView.h"
#include "platform/CmdUI.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>

CSymbolFrame::CSymbolFrame(CSymbolTemplate& owner, CSymbolLibraryDoc& library, QWidget* area)
    : m_owner(owner), m_library(library), m_pView(new CSymbolLibraryView(library))
{
    // An accepted close also deletes the frame, so no pointer to it may be kept past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pView->setMinimumSize(kMinClientWidth, kMinClientHeight);
    setWidget(m_pView);
    // With no QMdiArea the frame stays outside any area; the later methods check mdiArea() for
    // that case.
    if (auto* mdi = qobject_cast<QMdiArea*>(area))
        mdi->addSubWindow(this);
    m_pView->m_onOpenToolWindow = [this] { m_owner.OpenToolWindow(*this); };
}

CSymbolFrame::~CSymbolFrame() = default;

CCmdTarget* CSymbolFrame::GetActiveView() const
{
    return m_pView;
}

CDocument* CSymbolFrame::GetActiveDocument() const
{
    return &m_library;
}

void CSymbolFrame::OnUpdateFrameTitle(bool)
{
    setWindowTitle(m_library.GetTitle());
}

void CSymbolFrame::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    m_pView->OnInitialUpdate();
    OnUpdateFrameTitle(true);
    if (makeVisible) {
        // As small as the form allows, never larger than it asks.
        resize(minimumSizeHint().expandedTo(sizeHint()));
        // A maximised drawing stays as it is behind the library's window,
        // which opens at its own size: the area would otherwise maximise
        // the form, or restore the drawing.
        QMdiArea* area = mdiArea();
        // Both values are read before show(), which can change the active window. The option is
        // later put back to the value found here, not simply cleared.
        const bool keepDrawing = area && area->activeSubWindow() && area->activeSubWindow()->isMaximized();
        const bool noMaximize = area && area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        if (keepDrawing)
            area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
        show();
        ActivateFrame();
        if (keepDrawing)
            area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, noMaximize);
        PlaceInsideArea();
    }
}

void CSymbolFrame::PlaceInsideArea()
{
    QMdiArea* area = mdiArea();
    if (!area || isMaximized() || isMinimized())
        return;
    // Its title bar on the screen: wholly inside the area where it fits,
    // else its top-left corner in the area's.
    const QRect inside = area->viewport()->rect();
    QRect placed = geometry();
    // Right and bottom are corrected first, left and top last, so the top-left corner wins when
    // the window is too large. In an area 800 wide, a window 900 wide at 0 goes to -100 and then
    // back to 0; one 280 wide at 600 ends at 520.
    if (placed.right() > inside.right())
        placed.moveRight(inside.right());
    if (placed.bottom() > inside.bottom())
        placed.moveBottom(inside.bottom());
    if (placed.left() < inside.left())
        placed.moveLeft(inside.left());
    if (placed.top() < inside.top())
        placed.moveTop(inside.top());
    if (placed.topLeft() != geometry().topLeft())
        move(placed.topLeft());
}

void CSymbolFrame::ActivateFrame()
{
    // A visible maximised window skips this and stays maximised.
    if (isMinimized() || !isVisible())
        showNormal();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    m_pView->GetField(0)->setFocus();
}

void CSymbolFrame::OnFileSave()
{
    m_owner.SaveLibrary(m_library, false);
    // Runs after a cancelled or failed save too, where it only sets the title from the unchanged
    // library.
    OnUpdateFrameTitle(true);
}

void CSymbolFrame::OnFileSaveAs()
{
    m_owner.SaveLibrary(m_library, true);
    OnUpdateFrameTitle(true);
}

void CSymbolFrame::OnUpdateEnabled(CCmdUI* ui)
{
    // Save stays available for an unmodified library as well.
    ui->Enable(true);
}

void CSymbolFrame::OnWindowClose()
{
    close();
}

const CCommandMap& CSymbolFrame::CommandMap()
{
    static const CCommandMap map = CCommandMap()
                                       .Command(kCmdFileSave, &CSymbolFrame::OnFileSave)
                                       .Update(kCmdFileSave, &CSymbolFrame::OnUpdateEnabled)
                                       .Command(kCmdFileSaveAs, &CSymbolFrame::OnFileSaveAs)
                                       .Update(kCmdFileSaveAs, &CSymbolFrame::OnUpdateEnabled)
                                       .Command(kCmdWindowClose, &CSymbolFrame::OnWindowClose);
    return map;
}

void CSymbolFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open, and with it the delete-on-close does not happen.
    if (!m_owner.CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
