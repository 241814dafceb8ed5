#pragma once
// Walking and deleting the folders of the libraries. Paths are UTF-8, as
// the library keeps every path. Listings come in name order (letters
// without regard to case first, then byte-wise), so that trees and loads
// read the same on every file system.
//
// Symbolic links are never followed: a link is neither a sub-folder nor a
// file to these functions, so a walk stays inside the folder it was given,
// cannot loop, and a deletion removes a link without touching what it
// points at. All functions may be called from any thread.

#include "platform/FileProblem.h"

#include <string>
#include <vector>

// Whether the folder holds at least one sub-folder.
bool FolderHasSubfolders(const std::string& folder);

// Appends folder + "/" + name and the name of each entry: the plain files
// (ListFolderFiles) or the sub-folders (ListSubfolders). A missing or
// unreadable folder appends nothing.
void ListFolderFiles(const std::string& folder, std::vector<std::string>& paths, std::vector<std::string>& names);
void ListSubfolders(const std::string& folder, std::vector<std::string>& paths, std::vector<std::string>& names);

// Deletes the folder with everything in it, depth first, going on past
// what cannot be deleted. A link inside is removed as a link; a link given
// as the folder is removed itself. True when nothing is left.
bool DeleteFolderTree(const std::string& folder);

// The path without its trailing "/"; a path of separators alone stays "/".
std::string TrimSeparators(const std::string& path);
// Whether the path names a folder, or anything at all; links are followed
// here, as opening the path would follow them.
bool IsDirectory(const std::string& path);
bool PathExists(const std::string& path);

// Why nothing can be made in the folder: it is missing (BadPath), or the
// user may not write in it or the file system is read-only (AccessDenied);
// Unknown when neither is so.
FileProblem WhyFolderRefusesWrites(const std::string& folder);

// Holds an exclusive lock on a folder while it lives, so that a sweep of
// another thread or process leaves the folder alone (a process that ends
// releases its locks, however it ends). Held() is false when the lock was
// taken already, or the folder cannot be opened.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
