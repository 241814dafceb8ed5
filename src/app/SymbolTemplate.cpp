/*
 * Makes, opens and saves symbol library documents, and swaps the two kinds of window that show
 * them. Both kinds are registered with AddFrame, and a swap opens the new window before it closes
 * the old one, so the library is not left without a frame in between. Saving runs through
 * SaveLibrary, which updates path, title, recent files and window titles only once the file has
 * been written.
 */
#include "app/SymbolTemplate.h"

#include "app/Application.h"
#include "app/ChildFrame.h"
#include "ids/StringIds.h"
#include "widgets/FileDialogEx.h"
#include "app/MainFrame.h"
#include "app/SymbolFrame.h"
#include "app/SymbolToolFrame.h"
#include "app/SystemResources.h"
#include "app/UntitledTitle.h"
#include "library/SymbolLibraryDoc.h"
#include "library/SymbolToolView.h"
#include "platform/FileProblem.h"
#include "platform/ModalDialog.h"
#include "platform/RecentFileList.h"
#include "platform/Resources.h"

#include <QFileInfo>
#include <QMdiArea>

CSymbolTemplate::CSymbolTemplate(IApplication& app)
    : CDocTemplate(
          kResourceId, [] { return new CSymbolLibraryDoc(); },
          [&app](CDocTemplate& owner, CDocument& document) -> CFrameWnd* {
              // The main window is looked up when a frame is wanted, not when the template is
              // constructed, so the template may be made first. The captured app has to outlive
              // the template.
              CMainFrame* mainFrame = app.GetMainFrame();
              if (!mainFrame || !mainFrame->MDIClient())
                  return nullptr;
              return new CSymbolFrame(static_cast<CSymbolTemplate&>(owner), static_cast<CSymbolLibraryDoc&>(document),
                                      mainFrame->MDIClient());
          }),
      m_app(app)
{
}

bool CSymbolTemplate::OnNewDocument(CDocument& document)
{
    // The check shows its own message, so a refusal needs none here.
    if (!CheckSystemResources())
        return false;
    document.SetTitle(MakeUntitledTitle());
    return true;
}

bool CSymbolTemplate::OnOpenDocument(CDocument& document, const QString& path)
{
    FileProblem problem;
    if (!static_cast<CSymbolLibraryDoc&>(document).OpenFile(path, problem)) {
        ShowFileFailure(FileAction::Open, path, problem);
        return false;
    }
    return true;
}

bool CSymbolTemplate::SaveDocument(CDocument& document)
{
    return SaveLibrary(static_cast<CSymbolLibraryDoc&>(document), false);
}

bool CSymbolTemplate::SaveLibrary(CSymbolLibraryDoc& library, bool saveAs)
{
    QString path = library.GetPathName();
    if (saveAs || path.isEmpty()) {
        QString name;
        QString extension;
        GetDocString(name, filterName);
        GetDocString(extension, filterExt);
        // A library without a file is proposed under its title plus the extension, any other under
        // its present path.
        QString proposed = path.isEmpty() ? library.GetTitle() + extension : path;
        CFileDialogEx dialog(m_app.GetMainFrame(), LoadQString(kSaveAsTitle), proposed,
                             {{name, QStringLiteral("*") + extension}});
        if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().front();
        // The extension is added only to a name without a dot: with .ssy, "parts" becomes
        // "parts.ssy", while "parts.v2" stays as typed.
        if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += extension;
        path = FullDocumentPath(path);
    }
    FileProblem problem;
    if (!library.SaveFile(path, problem)) {
        ShowFileFailure(FileAction::Save, path, problem);
        return false;
    }
    library.SetPathName(path);
    library.SetTitle(QFileInfo(path).fileName());
    m_app.GetRecentFileList().Add(path);
    // A library can have several windows open, and all of them show the new name.
    for (CFrameWnd* frame : GetFrames(&library))
        frame->OnUpdateFrameTitle(true);
    return true;
}

CSymbolFrame* CSymbolTemplate::CreateLibraryFrame(CSymbolLibraryDoc& library)
{
    CMainFrame* mainFrame = m_app.GetMainFrame();
    if (!mainFrame || !mainFrame->MDIClient() || !Owns(&library))
        return nullptr;
    auto* frame = new CSymbolFrame(*this, library, mainFrame->MDIClient());
    // The frame is registered but still hidden; the caller has to follow with InitialUpdateFrame,
    // as OpenLibraryWindow does.
    AddFrame(&library, frame);
    return frame;
}

CSymbolToolFrame* CSymbolTemplate::OpenToolWindow(CSymbolFrame& frame)
{
    CMainFrame* mainFrame = m_app.GetMainFrame();
    CSymbolLibraryDoc& library = frame.GetLibrary();
    if (!mainFrame || !Owns(&library))
        return nullptr;
    auto* tool = new CSymbolToolFrame(*this, library, mainFrame);
    // The active drawing is asked for at each call, so the tool form follows the user from one
    // drawing to another; null when no drawing is active.
    tool->GetView()->m_activeDrawingView = [mainFrame]() -> CSolvaneView* {
        CChildFrame* child = mainFrame->MDIGetActive();
        return child ? child->GetView() : nullptr;
    };
    AddFrame(&library, tool);
    // The position is taken while the library window still exists, and in screen coordinates,
    // because the tool window is a top-level window.
    tool->move(frame.mapToGlobal(QPoint(0, 0)));
    tool->InitialUpdateFrame(&library, true);
    // The library stays open through the tool window.
    frame.close();
    return tool;
}

CSymbolFrame* CSymbolTemplate::OpenLibraryWindow(CSymbolToolFrame& tool)
{
    CSymbolFrame* frame = CreateLibraryFrame(tool.GetLibrary());
    if (!frame)
        return nullptr;
    frame->InitialUpdateFrame(&tool.GetLibrary(), true);
    // Moved after InitialUpdateFrame, whose own placing would otherwise override this position.
    // The tool's screen position is converted to the parent's coordinates, which a sub-window
    // uses.
    if (QWidget* area = frame->parentWidget())
        frame->move(area->mapFromGlobal(tool.mapToGlobal(QPoint(0, 0))));
    tool.close();
    return frame;
}
