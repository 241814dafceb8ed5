/*
 * Shows a symbol library's tool form in a small top-level window owned by the main window.
 * InitialUpdateFrame fills, titles and sizes it before showing it. Through the template it can
 * give way to a library window, and the template also decides whether it may close.
 */
#include "app/SymbolToolFrame.h"

#include "app/SymbolTemplate.h"
#include "library/SymbolLibraryDoc.h"
#include "library/SymbolToolView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

CSymbolToolFrame::CSymbolToolFrame(CSymbolTemplate& owner, CSymbolLibraryDoc& library, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_owner(owner), m_library(library), m_pView(new CSymbolToolView(library, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);
    // The template closes this frame while the callback is still running; Qt defers the deletion
    // to the event loop, so the frame outlives the call.
    m_pView->m_onOpenLibraryWindow = [this] { m_owner.OpenLibraryWindow(*this); };
}

CSymbolToolFrame::~CSymbolToolFrame() = default;

CDocument* CSymbolToolFrame::GetActiveDocument() const
{
    return &m_library;
}

void CSymbolToolFrame::OnUpdateFrameTitle(bool)
{
    setWindowTitle(m_library.GetTitle());
}

void CSymbolToolFrame::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    m_pView->OnInitialUpdate();
    OnUpdateFrameTitle(true);
    // As small as the form allows.
    resize(sizeHint());
    if (makeVisible)
        show();
}

void CSymbolToolFrame::ActivateFrame()
{
    // Showing alone would neither lift a covered window nor give it the keyboard.
    show();
    raise();
    activateWindow();
}

void CSymbolToolFrame::closeEvent(QCloseEvent* event)
{
    if (!m_owner.CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
