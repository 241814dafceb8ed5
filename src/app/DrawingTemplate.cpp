/*
 * Connects the framework's handling of documents to drawings: it supplies the factories for a
 * drawing and its window, and passes new, open and save on to the application object. The
 * application is kept by reference, here and in the window factory, so it must outlive the
 * template.
 */
#include "app/DrawingTemplate.h"

#include "app/Application.h"
#include "app/ChildFrame.h"
#include "app/DrawingReaders.h"
#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "platform/FileProblem.h"
#include "platform/WaitCursor.h"

CDrawingTemplate::CDrawingTemplate(IApplication& app)
    : CDocTemplate(
          kResourceId, [] { return new CSolvaneDoc(); },
          [&app](CDocTemplate& owner, CDocument& document) -> CFrameWnd* {
              // A window needs the main frame and its MDI client area; without either the factory
              // gives no window.
              CMainFrame* mainFrame = app.GetMainFrame();
              if (!mainFrame || !mainFrame->MDIClient())
                  return nullptr;
              return new CChildFrame(owner, static_cast<CSolvaneDoc&>(document), *mainFrame, *mainFrame->MDIClient());
          }),
      m_app(app)
{
}

bool CDrawingTemplate::OnNewDocument(CDocument& document)
{
    return m_app.InitNewDrawing(static_cast<CSolvaneDoc&>(document));
}

bool CDrawingTemplate::OnOpenDocument(CDocument& document, const QString& path)
{
    const DrawingReaders& readers = m_app.Readers();
    // An empty reader would throw when called, so the user gets a message and the open fails.
    if (!readers.openArchive) {
        ShowFileFailure(FileAction::Open, path, FileProblem(FileProblem::Cause::TypeNotSupported));
        return false;
    }
    const CWaitCursor busy;
    return readers.openArchive(static_cast<CSolvaneDoc&>(document), path);
}

bool CDrawingTemplate::SaveModified(CDocument& document)
{
    document.UpdateAllViews(nullptr, kHintEndTextEdit);
    return CDocTemplate::SaveModified(document);
}

bool CDrawingTemplate::CanCloseFrame(CFrameWnd* frame)
{
    if (CDocument* document = GetFrameDocument(frame))
        document->UpdateAllViews(nullptr, kHintEndTextEdit);
    return CDocTemplate::CanCloseFrame(frame);
}

bool CDrawingTemplate::SaveDocument(CDocument& document)
{
    return m_app.SaveDrawing(static_cast<CSolvaneDoc&>(document), false);
}
