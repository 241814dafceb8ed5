#pragma once
// The upper pane of the Library window: the tree of library folders. Its
// first node is the library root with every folder below it; after it come
// the user's listed libraries and collection folders, each with the
// folders below it. A library folder ends the descent and shows without
// its ".quorlibrary" and with the file icon; other folders show the folder
// icon. Selecting a node shows its folder in the grid; Delete on a listed
// library's node takes it off the list (the folder stays on disk). The
// tree is built anew whenever the list changes.
//
// A library item dropped on a library node goes into that library (the
// node under the drop point, whatever is selected); folders dropped from
// the file manager join the list.
//
// Folders below a node are listed when the node is first expanded, so that
// a large collection folder costs nothing until it is opened.

#include "platform/View.h"

#include <QTreeWidget>

#include <memory>
#include <string>

class CLibraryDoc;
class CLibraryItem;
class QMimeData;
class CLibraryListView;

class CLibraryTreeView : public QTreeWidget, public CView {
    Q_OBJECT
public:
    // The item data: the node's folder (UTF-8 as a QByteArray) and, for a
    // listed library's node, its list position.
    static constexpr int kFolderRole = Qt::UserRole;
    static constexpr int kListIndexRole = Qt::UserRole + 1;

    explicit CLibraryTreeView(CLibraryDoc& doc, QWidget* parent = nullptr);
    ~CLibraryTreeView() override;

    // The grid that shows the selected node's folder; not owned.
    void SetListView(CLibraryListView* view) { m_pList = view; }

    // Builds every node anew and selects the root node.
    void RebuildTree();
    // The folders below the folder as children of the parent node (one
    // level; deeper levels as each is expanded).
    void AddFolderItems(QTreeWidgetItem* parent, const std::string& folder);
    // Notes the listed library the node stands for and shows its folder.
    void OnItemSelected(QTreeWidgetItem* node);

    QTreeWidgetItem* GetRootItem() const { return m_pRoot; }
    static std::string FolderOf(const QTreeWidgetItem* node);
    // The node of a folder among those built (null for none).
    QTreeWidgetItem* FindNode(const std::string& folder) const;

    // ---- drops
    // The library node under a point of the viewport; null over anything
    // else.
    QTreeWidgetItem* LibraryNodeAt(QPoint at) const;
    // A dropped item into the library of the node, which is then selected;
    // false (after saying why) when it could not be kept.
    bool AddItemToLibrary(QTreeWidgetItem* node, std::unique_ptr<CLibraryItem> item);
    // Folders dropped from the file manager join the list of libraries;
    // other paths are passed over. The number of folders added.
    int AddDroppedFolders(const QStringList& paths);
    // Whether the tree takes the drag data at a point of the viewport: an
    // item of this program's running drag (source is the drop's source
    // widget) over a library node, or folders from the file manager.
    bool TakesDrop(const QMimeData* data, const QObject* source, QPoint at) const;
    // Takes such data dropped there; false when it took nothing.
    bool DropData(const QMimeData* data, const QObject* source, QPoint at);

    // ---- CView
    void OnUpdate(CView* sender, long hint, void* object) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* MakeNode(const QString& text, const std::string& folder, bool library);
    void OnExpanded(QTreeWidgetItem* node);

    CLibraryDoc& m_doc;
    CLibraryListView* m_pList = nullptr;
    QTreeWidgetItem* m_pRoot = nullptr;
    QIcon m_folderIcon;
    QIcon m_libraryIcon;
    bool m_bRebuilding = false;
};
