#pragma once
// The folder picker of the Library window's New Library and Open Library.
//
// New Library: the user picks the folder to make the library in and types
// its name under "Library:". A name is checked before the dialog closes:
// when the folder already holds a folder or file of that name (with
// ".quorlibrary"), the dialog says so and stays open. Without a name the
// picked folder itself is the result.
//
// Open Library: the user picks a folder to list. Folders inside a library
// and folders without sub-folders are not offered (a library folder itself
// is); only folders are shown.

#include <QDialog>

#include <string>

class QFileSystemModel;
class QLineEdit;
class QSortFilterProxyModel;
class QTreeView;

class CLibraryFolderDlg : public QDialog {
    Q_OBJECT
public:
    enum class Mode { NewLibrary, OpenLibrary };

    CLibraryFolderDlg(Mode mode, const std::string& startFolder, QWidget* parent = nullptr);

    Mode GetMode() const { return m_mode; }
    // The folder picked (UTF-8); the tree's selection sets it.
    const std::string& GetSelectedFolder() const { return m_selectedFolder; }
    void SetSelectedFolder(const std::string& folder);
    QLineEdit* GetNameEdit() const { return m_pName; }
    QTreeView* GetTree() const { return m_pTree; }
    // After OK: the new library's full path (New Library with a name), else
    // the folder picked.
    const std::string& GetResultPath() const { return m_resultPath; }

    // Whether the typed name is the name of one folder: not empty, not "."
    // or "..", without "/".
    static bool IsSingleFolderName(const std::string& typed);
    // The new library's path for a typed name in the folder: the folder
    // without trailing "/", "/", the name and ".quorlibrary" unless the
    // name ends with it. False when that path exists as a folder or file,
    // or when the name is no single folder name.
    static bool ValidateNewLibraryName(const std::string& folder, const std::string& typed, std::string& candidate);
    // Whether Open Library offers the folder: not one inside a library, and
    // one with sub-folders.
    static bool ShouldShow(const std::string& folder);

    void accept() override;

private:
    // Selects the picked folder in the tree, opening the folders above it,
    // once the model has read them.
    void ShowSelectedFolder();

    Mode m_mode;
    bool m_bShowPending = false;
    std::string m_selectedFolder;
    std::string m_resultPath;
    QTreeView* m_pTree = nullptr;
    QFileSystemModel* m_pModel = nullptr;
    QSortFilterProxyModel* m_pFilter = nullptr;
    QLineEdit* m_pName = nullptr;
};
