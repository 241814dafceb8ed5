/*
 * Fills the tree from the document's list and the folders on disk, and passes the selected node's
 * folder on to the grid. Each node carries its folder as item data, and a listed one also its list
 * position, so selection, deletion and drops work from the node alone. A change of the list comes
 * back through OnUpdate and rebuilds every node, which makes earlier node pointers invalid. Drops
 * go from dragEnterEvent through TakesDrop to DropData, which tells items of the running drag from
 * folders.
 */
#include "library/LibraryTreeView.h"

#include "ids/LibraryIds.h"
#include "library/FolderFunctions.h"
#include "library/Library.h"
#include "library/LibraryDoc.h"
#include "library/LibraryDragDrop.h"
#include "library/LibraryItem.h"
#include "library/LibraryError.h"
#include "library/LibraryListView.h"
#include "library/LibraryStorage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QStyle>

namespace {

// Marks a node whose folders below it are not listed yet.
constexpr int kUnlistedRole = Qt::UserRole + 2;

// An icon that changes picture with the selection, at 16 and 32 pixels.
QIcon TwoStateIcon(const QIcon& normal, const QIcon& selected)
{
    QIcon icon;
    for (const QSize size : {QSize(16, 16), QSize(32, 32)}) {
        icon.addPixmap(normal.pixmap(size), QIcon::Normal);
        icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    }
    return icon;
}

}  // namespace

CLibraryTreeView::CLibraryTreeView(CLibraryDoc& doc, QWidget* parent) : QTreeWidget(parent), m_doc(doc)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Items dropped on a library node and folders from the file manager.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);

    const QFileIconProvider icons;
    const QIcon folder = icons.icon(QFileIconProvider::Folder);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon file = icons.icon(QFileIconProvider::File);
    m_folderIcon = TwoStateIcon(folder, open.isNull() ? folder : open);
    m_libraryIcon = TwoStateIcon(file, file);

    m_doc.m_pTreeView = this;
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { OnExpanded(node); });
    // Clearing and refilling the tree moves the current item as well. The flag keeps those moves
    // from reaching the grid while the tree is half built.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!m_bRebuilding && node)
            OnItemSelected(node);
    });
}

CLibraryTreeView::~CLibraryTreeView()
{
    // Another tree may have registered with the document since; its pointer is then left alone.
    if (m_doc.m_pTreeView == this)
        m_doc.m_pTreeView = nullptr;
}

std::string CLibraryTreeView::FolderOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kFolderRole).toByteArray().toStdString() : std::string();
}

QTreeWidgetItem* CLibraryTreeView::MakeNode(const QString& text, const std::string& folder, bool library)
{
    auto* node = new QTreeWidgetItem(QStringList(text));
    node->setData(0, kFolderRole, QByteArray::fromStdString(folder));
    node->setIcon(0, library ? m_libraryIcon : m_folderIcon);
    return node;
}

void CLibraryTreeView::RebuildTree()
{
    m_bRebuilding = true;
    setUpdatesEnabled(false);
    // Deletes every node, so m_pRoot points at nothing valid until it is set again below.
    clear();
    const std::string rootFolder = m_doc.GetLibraryRootFolder();
    m_pRoot = MakeNode(LoadQString(kStrLibraryRootNode), rootFolder, false);
    // The root shows the closed folder in both states, unlike the other folder nodes.
    m_pRoot->setIcon(0, TwoStateIcon(m_folderIcon.pixmap(16, 16), m_folderIcon.pixmap(16, 16)));
    addTopLevelItem(m_pRoot);
    AddFolderItems(m_pRoot, rootFolder);
    for (int i = 0; i < m_doc.GetLibraryCount(); ++i) {
        const std::string path = m_doc.GetLibraryPath(i);
        const bool library = IsLibraryFolder(path);
        QTreeWidgetItem* node = MakeNode(QString::fromStdString(m_doc.GetLibraryName(i)), path, library);
        // The position holds until the list next changes, when the rebuild numbers the nodes
        // again.
        node->setData(0, kListIndexRole, i);
        addTopLevelItem(node);
        if (!library)
            AddFolderItems(node, path);
    }
    m_pRoot->setExpanded(true);
    setCurrentItem(m_pRoot);
    setUpdatesEnabled(true);
    m_bRebuilding = false;
    // Selecting the root shows the root folder: every rebuild brings the
    // grid back to it.
    OnItemSelected(m_pRoot);
}

void CLibraryTreeView::AddFolderItems(QTreeWidgetItem* parent, const std::string& folder)
{
    // The mark is cleared before listing, so a later expansion does not add the same children
    // twice.
    parent->setData(0, kUnlistedRole, false);
    if (folder.empty())
        return;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    ListSubfolders(folder, paths, names);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const bool library = IsLibraryFolder(names[i]);
        std::string text = names[i];
        // sizeof counts the closing zero, so 12 characters go: "Parts.quorlibrary" becomes
        // "Parts".
        if (library)
            text.resize(text.size() - (sizeof(kLibraryExtension) - 1));
        QTreeWidgetItem* node = MakeNode(QString::fromStdString(text), paths[i], library);
        parent->addChild(node);
        // Looks one level ahead only to decide whether an expander is needed. A library gets none,
        // whatever folders it holds.
        if (!library && FolderHasSubfolders(paths[i])) {
            // Listed when first expanded; the mark gives it its expander.
            node->setData(0, kUnlistedRole, true);
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
    }
}

void CLibraryTreeView::OnExpanded(QTreeWidgetItem* node)
{
    // A node that never got the mark has no value in this role, which reads as false.
    if (!node || !node->data(0, kUnlistedRole).toBool())
        return;
    // The forced expander is given up first: if the folders have vanished since the mark was set,
    // the node then shows none.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    AddFolderItems(node, FolderOf(node));
}

// Compares the paths byte for byte in tree order and returns the first match. A folder shown both
// below the root and in the list gives the node below the root, and a folder under a node not yet
// expanded is not found.
QTreeWidgetItem* CLibraryTreeView::FindNode(const std::string& folder) const
{
    const QByteArray wanted = QByteArray::fromStdString(folder);
    for (QTreeWidgetItemIterator it(const_cast<CLibraryTreeView*>(this)); *it; ++it)
        if ((*it)->data(0, kFolderRole).toByteArray() == wanted)
            return *it;
    return nullptr;
}

void CLibraryTreeView::OnItemSelected(QTreeWidgetItem* node)
{
    const QVariant listIndex = node ? node->data(0, kListIndexRole) : QVariant();
    // The root and nodes deeper in the tree have no list position and set -1, so no listed library
    // counts as selected.
    m_doc.SetSelectedIndex(listIndex.isValid() ? listIndex.toInt() : -1);
    if (!m_pList)
        return;
    const std::string folder = node ? FolderOf(node) : std::string();
    m_pList->SetLibrary(node ? folder : m_doc.GetLibraryRootFolder());
}

void CLibraryTreeView::OnUpdate(CView*, long hint, void*)
{
    if (hint == kHintLibraryListChanged)
        RebuildTree();
}

void CLibraryTreeView::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* node = currentItem();
    // Only top-level nodes after the root stand for list entries. Delete on any other node goes on
    // to the base class.
    if (event->key() == Qt::Key_Delete && node && !node->parent() && node != m_pRoot) {
        const QVariant listIndex = node->data(0, kListIndexRole);
        if (listIndex.isValid()) {
            // The removal takes no argument, so the document is told first which entry is meant.
            m_doc.SetSelectedIndex(listIndex.toInt());
            try {
                m_doc.RemoveSelectedLibrary();
            } catch (const std::exception& e) {
                AfxMessageBox(LibraryFailureText(e), MB_OK | MB_ICONWARNING);
            }
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- drops

QTreeWidgetItem* CLibraryTreeView::LibraryNodeAt(QPoint at) const
{
    QTreeWidgetItem* node = itemAt(at);
    return node && IsLibraryFolder(FolderOf(node)) ? node : nullptr;
}

// Takes one of two ways. If the grid already shows this library and takes drops, the item goes in
// through the grid, so that the grid's own copy of the library stays the one in use. Otherwise the
// library is opened, extended and saved here, and the grid loads it afterwards.
bool CLibraryTreeView::AddItemToLibrary(QTreeWidgetItem* node, std::unique_ptr<CLibraryItem> item)
{
    if (!node || !item)
        return false;
    const std::string folder = FolderOf(node);
    if (m_pList && m_pList->GetLibrary() && m_pList->GetLibrary()->GetFolder() == folder && m_pList->TakesDroppedItems()) {
        const bool added = m_pList->AddDroppedItem(std::move(item));
        setCurrentItem(node);
        return added;
    }
    // A library of its own for the drop, never the grid's, which may be
    // loading another folder: the grid then shows the library, new item
    // and all, as it loads it.
    try {
        // Comes before the target is opened, so a drawing that fails to load leaves that library
        // as it was.
        if (!item->GetDrawing())
            item->LoadDocument();
        // A library folder deleted since the tree was built is not made
        // again.
        if (!IsDirectory(folder))
            throw CLibraryError(CLibraryError::Kind::LibraryGone, folder);
        CLibrary library;
        library.SetFolder(folder);
        library.AddItem(std::move(item));
        library.Save();
    } catch (const CLibraryError& error) {
        AfxMessageBox(LibraryErrorText(error), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Making the current node current again sends no change signal, so the grid has to be told
    // directly.
    if (currentItem() == node)
        OnItemSelected(node);
    else
        setCurrentItem(node);
    return true;
}

int CLibraryTreeView::AddDroppedFolders(const QStringList& paths)
{
    int added = 0;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir())
            continue;
        // Caught for each folder, so one that fails does not keep the rest from being added.
        try {
            if (m_doc.AddLibrary(path.toStdString()))
                ++added;
        } catch (const std::exception& e) {
            AfxMessageBox(LibraryFailureText(e), MB_OK | MB_ICONWARNING);
        }
    }
    // One notice for the whole drop: three folders added cause one rebuild, not three.
    if (added > 0)
        m_doc.UpdateAllViews(nullptr, kHintLibraryListChanged);
    return added;
}

namespace {

QStringList LocalPaths(const QMimeData* data)
{
    QStringList out;
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            out.push_back(url.toLocalFile());
    return out;
}

} // namespace

void CLibraryTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // The focus moves to the tree as soon as a drag enters, even if the drag is then refused.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Taken on entry wherever the pointer comes in (a drag from the grid
    // below mostly enters over empty space): a drag refused here would get
    // no further move or drop. Each move then decides for its position.
    const QObject* source = CLibraryDragDrop::SourceOf(*event);
    if (CLibraryDragDrop::IsOwnItem(event->mimeData(), source) || !LocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

bool CLibraryTreeView::TakesDrop(const QMimeData* data, const QObject* source, QPoint at) const
{
    // The program's own items are tested first, so they are never judged by paths their data may
    // also carry.
    if (CLibraryDragDrop::IsOwnItem(data, source))
        return LibraryNodeAt(at) != nullptr;
    return !LocalPaths(data).isEmpty();
}

bool CLibraryTreeView::DropData(const QMimeData* data, const QObject* source, QPoint at)
{
    if (CLibraryDragDrop::IsOwnItem(data, source)) {
        // The node under the drop point, whatever is selected.
        QTreeWidgetItem* node = LibraryNodeAt(at);
        // Checked before the item is taken, so a drop beside the library nodes leaves the item
        // with the drag.
        if (!node)
            return false;
        return AddItemToLibrary(node, CLibraryDragDrop::TakeItem(data, source));
    }
    return AddDroppedFolders(LocalPaths(data)) > 0;
}

void CLibraryTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (TakesDrop(event->mimeData(), CLibraryDragDrop::SourceOf(*event), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CLibraryTreeView::dropEvent(QDropEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QObject* source = CLibraryDragDrop::SourceOf(*event);
    // The position is tested again here, because the acceptance on entry said nothing about where
    // the drop would land.
    if (!TakesDrop(event->mimeData(), source, at)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropData(event->mimeData(), source, at);
}
