/*
 * Runs the Library window: it owns the document, builds the view over it and handles the commands
 * of the footer's menu. New Library and Open Library follow one path: the folder dialog gives a
 * path, AddLibraryAndRebuild adds it to the document, and the views are then told that the list
 * changed. Rename Item is handed to the list view. Closing only hides the window, so its document
 * and views live on until the frame is destroyed.
 */
#include "library/LibraryFrame.h"

#include "ids/LibraryIds.h"
#include "library/LibraryDoc.h"
#include "library/LibraryError.h"
#include "library/LibraryFolderDlg.h"
#include "library/LibraryFooter.h"
#include "library/LibraryListView.h"
#include "library/LibraryMainView.h"
#include "library/LibrarySplitView.h"
#include "library/LibraryStorage.h"
#include "library/LibraryTreeView.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"

#include <QCloseEvent>

// m_doc refers to the document that m_pDoc owns. The library list is loaded before the tree is
// built from it.
CLibraryFrame::CLibraryFrame(std::unique_ptr<CLibraryDoc> doc, QWidget* owner)
    : CCustomMiniFrameWnd(owner), m_pDoc(std::move(doc)), m_doc(*m_pDoc)
{
    setWindowTitle(LoadQString(kStrLibraryCaption));
    SetResizable(true);
    setMinimumSize(kMinWidth, kMinHeight);
    m_pMainView = new CLibraryMainView(m_doc);
    m_pMainView->m_postResize = [this](int width, int height) {
        // Queued, so the resize runs from the event loop and not inside the view's call. With the
        // frame as context, a call still waiting is dropped when the frame goes.
        QMetaObject::invokeMethod(this, [this, width, height] { OnResizeFrame(width, height); }, Qt::QueuedConnection);
    };
    SetContent(m_pMainView);
    GetFooter()->SetCommandTarget(this);
    m_doc.LoadLibraryList();
    GetTreeView()->RebuildTree();
}

// Left to QWidget's destructor, the view would be deleted only after the members, the document
// among them, were gone.
CLibraryFrame::~CLibraryFrame()
{
    // The views go before the document they show.
    delete m_pMainView;
}

CLibraryTreeView* CLibraryFrame::GetTreeView() const
{
    return m_pMainView->GetSplitView()->GetTreeView();
}

CLibraryListView* CLibraryFrame::GetListView() const
{
    return m_pMainView->GetSplitView()->GetListView();
}

CLibraryFooter* CLibraryFrame::GetFooter() const
{
    return m_pMainView->GetSplitView()->GetFooter();
}

const CCommandMap* CLibraryFrame::GetCommandMap() const
{
    using F = CLibraryFrame;
    // Starts from a copy of the base class's map and is built once; being static, it stays valid
    // for the pointer returned.
    static const CCommandMap map = CCommandMap(CCmdTarget::GetCommandMap())
                                       .Command(kCmdNewLibrary, &F::OnNewLibrary)
                                       .Command(kCmdOpenLibrary, &F::OnOpenLibrary)
                                       .Command(kCmdRenameItem, &F::OnRenameItem)
                                       .Update(kCmdRenameItem, &F::OnUpdateRenameItem);
    return &map;
}

void CLibraryFrame::ShowWindow()
{
    // Only the first call sets the place and size; later ones keep what the user left.
    if (!m_bPlaced) {
        m_bPlaced = true;
        setGeometry(420, 120, 360, 560);
    }
    show();
    raise();
    activateWindow();
}

void CLibraryFrame::closeEvent(QCloseEvent* event)
{
    // An ignored close event leaves the window in existence, so hide() takes it off the screen and
    // ShowWindow can bring it back.
    event->ignore();
    hide();
}

void CLibraryFrame::OnResizeFrame(int width, int height)
{
    // A size below the minimum is raised to it, each side on its own.
    resize(std::max(width, minimumWidth()), std::max(height, minimumHeight()));
}

void CLibraryFrame::AddLibraryAndRebuild(const std::string& folder)
{
    // A failure is shown and ends the command here; the views get the hint only after the library
    // was added.
    try {
        m_doc.AddLibrary(folder);
    } catch (const std::exception& e) {
        AfxMessageBox(LibraryFailureText(e), MB_OK | MB_ICONWARNING);
        return;
    }
    m_doc.UpdateAllViews(nullptr, kHintLibraryListChanged, nullptr);
}

void CLibraryFrame::OnNewLibrary()
{
    CLibraryFolderDlg dialog(CLibraryFolderDlg::Mode::NewLibrary, m_doc.GetLibraryRootFolder(), this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    std::string path = dialog.GetResultPath();
    const std::string extension = kLibraryExtension;
    // Without a typed name the dialog returns the picked folder itself, so /a/Shapes becomes
    // /a/Shapes.quorlibrary here. A path made from a typed name already ends with the extension
    // and is unchanged.
    if (path.size() < extension.size() || path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
        path += extension;
    AddLibraryAndRebuild(path);
}

void CLibraryFrame::OnOpenLibrary()
{
    const std::string root = m_doc.GetLibraryRootFolder();
    CLibraryFolderDlg dialog(CLibraryFolderDlg::Mode::OpenLibrary, root, this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const std::string path = dialog.GetResultPath();
    // The dialog starts at the root folder, so OK without another choice adds nothing.
    if (path == root)
        return;
    AddLibraryAndRebuild(path);
}

void CLibraryFrame::OnRenameItem()
{
    if (CLibraryListView* list = GetListView())
        list->BeginRename();
}

void CLibraryFrame::OnUpdateRenameItem(CCmdUI* ui)
{
    // Needs a visible list and a selection index of 0 or more; the footer asks this each time its
    // menu is fetched.
    const CLibraryListView* list = GetListView();
    ui->Enable(list && list->isVisible() && list->GetSingleSelection() >= 0);
}
