#pragma once
// The document behind the Library window: the user's list of known library
// folders (the file "Library.txt" in the settings folder), the folder
// every user's libraries are made in (the library root), and what the tree
// and the grid ask about them. It holds no drawing and is never saved as a
// document; the list file is rewritten at each change.
//
// The folders are the user's own: the settings folder is
// <XDG config>/Quorvelin and the root <XDG data>/Quorvelin/Library. When no
// such folder can be had the list lives in memory only: no file is sought
// or written anywhere else.
//
// "Library.txt" holds one UTF-8 path a line, each ending in CR LF, without
// a byte order mark, so that the file moves between systems.

#include "platform/Document.h"

#include <string>
#include <vector>

class CLibraryTreeView;

class CLibraryDoc : public CDocument {
public:
    CLibraryDoc();

    // The folders, made where missing; empty when there is none.
    std::string GetSettingsFolder() const;
    std::string GetLibraryRootFolder() const;
    // The user's Pictures folder, without a trailing "/"; empty when none.
    std::string GetPicturesFolder() const;
    // Tests put the settings folder and the root elsewhere.
    void SetFolders(std::string settingsFolder, std::string rootFolder);

    // Replaces the list by the existing folders that the list file names.
    void LoadLibraryList();
    // Writes the list file; throws CLibraryError (ListNotWritten) when it
    // cannot (the list file is then as it was).
    void SaveLibraryList();
    // Appends the folder unless it is listed already (after trailing "/"
    // are removed), and saves the list. A library folder (".quorlibrary")
    // is made where missing, with its items folder. Throws CLibraryError
    // (CannotCreateFolder) when it cannot be made, listing nothing, and
    // ListNotWritten when the list cannot be saved (the folder is then not
    // listed). False when it was listed already.
    bool AddLibrary(const std::string& folder);

    int GetLibraryCount() const { return int(m_libraryPaths.size()); }
    // The path at the index; -1 (any negative index) is the library root.
    // Throws CInvalidArgException at or past the count.
    std::string GetLibraryPath(int index) const;
    // The folder's name without ".quorlibrary".
    std::string GetLibraryName(int index) const;
    static std::string LibraryNameOf(const std::string& path);

    int GetSelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index) { m_selectedIndex = index; }
    // Removes the selected library from the list (its folder stays on
    // disk), saves the list and tells the views (kHintLibraryListChanged).
    // Throws CLibraryError (ListNotWritten) when the list cannot be saved;
    // the list then stays as it was.
    void RemoveSelectedLibrary();

    // The tree, once its window exists; not owned.
    CLibraryTreeView* m_pTreeView = nullptr;

private:
    std::string ListFilePath() const;

    std::vector<std::string> m_libraryPaths;
    int m_selectedIndex = -1;
    bool m_bFoldersSet = false;
    std::string m_settingsFolder;
    std::string m_rootFolder;
};
