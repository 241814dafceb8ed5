/*
 * Lets the user pick a folder in a tree and turns the choice into a result path. The constructor
 * joins a file system model to the tree, through a filter in Open Library mode, and the tree's
 * current row writes m_selectedFolder. The model reads folders in the background, so a folder set
 * from code is selected at once if known, or later when directoryLoaded arrives. accept() checks
 * the input and sets m_resultPath, which callers read after the dialog was accepted.
 */
#include "library/LibraryFolderDlg.h"

#include "ids/LibraryIds.h"
#include "library/FolderFunctions.h"
#include "library/LibraryStorage.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Open Library's folders: ShouldShow over the file system's.
class COpenLibraryFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // The cast relies on the constructor giving this filter the QFileSystemModel as its source.
    // The row and parent are the source model's, so its path can be asked directly.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* model = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex index = model->index(row, 0, parent);
        const QString path = model->filePath(index);
        if (path.isEmpty())
            return true;   // a place that is no folder: shown
        return CLibraryFolderDlg::ShouldShow(path.toStdString());
    }
};

}  // namespace

CLibraryFolderDlg::CLibraryFolderDlg(Mode mode, const std::string& startFolder, QWidget* parent)
    : QDialog(parent), m_mode(mode)
{
    setWindowTitle(LoadQString(mode == Mode::NewLibrary ? kStrNewLibraryTitle : kStrOpenLibraryTitle));
    auto* column = new QVBoxLayout(this);
    auto* folderLabel = new QLabel(LoadQString(kStrLibraryFolderLabel), this);
    column->addWidget(folderLabel);

    m_pModel = new QFileSystemModel(this);
    m_pModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model reads folders as the tree opens them, the start folder's
    // first; the tree shows the start folder selected once its parent is
    // read.
    m_pModel->setRootPath(QString::fromStdString(startFolder));
    // Each folder read gives another try, but only while a selection is still pending; otherwise
    // folders the user opens later would pull the tree back to the old one.
    connect(m_pModel, &QFileSystemModel::directoryLoaded, this, [this](const QString&) {
        if (m_bShowPending)
            ShowSelectedFolder();
    });
    m_pTree = new QTreeView(this);
    folderLabel->setBuddy(m_pTree);
    if (mode == Mode::OpenLibrary) {
        m_pFilter = new COpenLibraryFilter(this);
        m_pFilter->setSourceModel(m_pModel);
        m_pTree->setModel(m_pFilter);
    } else {
        m_pTree->setModel(m_pModel);
    }
    // Only the name column stays visible.
    for (int c = 1; c < m_pTree->model()->columnCount(); ++c)
        m_pTree->hideColumn(c);
    m_pTree->header()->hide();
    m_pTree->setMinimumSize(320, 280);
    column->addWidget(m_pTree, 1);
    // Connected after setModel, because setModel gives the tree a new selection model and a
    // connection to the earlier one would be lost. With the filter in place the index is the
    // filter's and must be mapped back before the file system model can read it. A row without a
    // path leaves the last picked folder as it was.
    connect(m_pTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const QModelIndex source = m_pFilter ? m_pFilter->mapToSource(index) : index;
        const QString path = m_pModel->filePath(source);
        if (!path.isEmpty())
            m_selectedFolder = path.toStdString();
    });

    if (mode == Mode::NewLibrary) {
        auto* label = new QLabel(LoadQString(kStrLibraryNameLabel), this);
        // Exists in New Library mode only; m_pName stays null in Open Library, so test the mode
        // before using it.
        m_pName = new QLineEdit(this);
        label->setBuddy(m_pName);
        column->addWidget(label);
        column->addWidget(m_pName);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so OK reaches the override below with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Needs the model, the tree and the filter, so it comes after them.
    SetSelectedFolder(startFolder);
}

void CLibraryFolderDlg::SetSelectedFolder(const std::string& folder)
{
    m_selectedFolder = folder;
    m_bShowPending = true;
    ShowSelectedFolder();
    m_selectedFolder = folder;
}

void CLibraryFolderDlg::ShowSelectedFolder()
{
    // A copy, because setCurrentIndex below runs the currentChanged handler, which overwrites
    // m_selectedFolder with the model's form of the path. The copy is put back at the end.
    const std::string folder = m_selectedFolder;
    const QModelIndex source = m_pModel->index(QString::fromStdString(folder));
    const QModelIndex index = m_pFilter ? m_pFilter->mapFromSource(source) : source;
    if (!index.isValid())
        return;   // its folder is not read yet: tried again when it is
    m_bShowPending = false;
    // The folders above it open, it is selected and scrolled into view.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        m_pTree->expand(above);
    m_pTree->setCurrentIndex(index);
    m_pTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_selectedFolder = folder;
}

// A NUL is refused too: std::string can hold one, but a file system call would end the path there.
bool CLibraryFolderDlg::IsSingleFolderName(const std::string& typed)
{
    return !typed.empty() && typed != "." && typed != ".." && typed.find('/') == std::string::npos &&
           typed.find('\0') == std::string::npos;
}

// Shapes typed for /home/a/ gives /home/a/Shapes.quorlibrary. The candidate is written only on
// success.
bool CLibraryFolderDlg::ValidateNewLibraryName(const std::string& folder, const std::string& typed,
                                               std::string& candidate)
{
    // The library goes into the folder picked, never elsewhere.
    if (!IsSingleFolderName(typed))
        return false;
    std::string path = TrimSeparators(folder);
    // The root already ends in a separator, so none is added there.
    if (path != "/")
        path += '/';
    path += typed;
    const std::string extension = kLibraryExtension;
    // The comparison is case-sensitive: a name ending in .QUORLIBRARY still gets the extension
    // added.
    if (path.size() < extension.size() || path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
        path += extension;
    if (PathExists(path))
        return false;
    candidate = path;
    return true;
}

bool CLibraryFolderDlg::ShouldShow(const std::string& folder)
{
    const QString path = QString::fromStdString(folder);
    // Measures what follows the first extension in the path, in any case. For /a/S.quorlibrary the
    // extension starts at 4 and is 12 long, leaving 0 characters: the library itself, which goes
    // on to the sub-folder test. /a/S.quorlibrary/B leaves 2 and is hidden; a lone trailing
    // separator leaves 1 and is not.
    const qsizetype at = path.indexOf(QLatin1String(kLibraryExtension), 0, Qt::CaseInsensitive);
    if (at >= 0 && path.size() - (at + qsizetype(sizeof(kLibraryExtension) - 1)) >= 2)
        return false;
    return FolderHasSubfolders(folder);
}

void CLibraryFolderDlg::accept()
{
    if (m_selectedFolder.empty())
        return;
    // The picked folder is the result unless a typed name replaces it below.
    m_resultPath = m_selectedFolder;
    if (m_mode == Mode::NewLibrary && !m_pName->text().isEmpty()) {
        const std::string typed = m_pName->text().toStdString();
        // Checked on its own first, so that a false from ValidateNewLibraryName can only mean that
        // the path exists and the second message fits.
        if (!IsSingleFolderName(typed)) {
            AfxMessageBox(LoadQString(kStrLibraryNameNotSingle), MB_OK | MB_ICONINFORMATION);
            return;   // the dialog stays open
        }
        std::string candidate;
        if (!ValidateNewLibraryName(m_selectedFolder, typed, candidate)) {
            AfxMessageBox(LoadQString(kStrLibraryExists).arg(m_pName->text()), MB_OK | MB_ICONINFORMATION);
            return;   // the dialog stays open
        }
        m_resultPath = candidate;
    }
    QDialog::accept();
}
