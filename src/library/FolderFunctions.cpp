#include "library/FolderFunctions.h"

#include <QString>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class EntryKind { Folder, File, Other };

// What an entry of an open folder is, without following a link.
EntryKind KindOf(int folderFd, const dirent* entry)
{
    switch (entry->d_type) {
    case DT_DIR: return EntryKind::Folder;
    case DT_REG: return EntryKind::File;
    case DT_UNKNOWN: break;
    default: return EntryKind::Other;
    }
    struct stat st {};
    if (fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Other;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

bool IsDotName(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Letters without regard to case first, then the bytes, so that the order
// is total and the same on every run.
bool NameLess(const std::string& a, const std::string& b)
{
    const int folded = QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// The names of one kind of entry of the folder, in name order.
std::vector<std::string> ListNames(const std::string& folder, EntryKind wanted)
{
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!IsDotName(entry->d_name) && KindOf(fd, entry) == wanted)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

void AppendListing(const std::string& folder, EntryKind wanted, std::vector<std::string>& paths,
                   std::vector<std::string>& names)
{
    const std::string base = folder == "/" ? std::string() : folder;
    for (std::string& name : ListNames(folder, wanted)) {
        paths.push_back(base + '/' + name);
        names.push_back(std::move(name));
    }
}

// Deeper trees than this are left where they are: each level holds a
// file descriptor open.
constexpr int kMaxDeleteDepth = 200;

// Deletes the entry name of the open folder parentFd. The entry is opened
// as a folder without following a link, so that a link (even one put in
// place of a folder after it was listed) is removed as a link.
bool DeleteEntryAt(int parentFd, const char* name, int depth)
{
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOTDIR || errno == ELOOP)
            return unlinkat(parentFd, name, 0) == 0;
        return false;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool all = depth < kMaxDeleteDepth;
    if (all) {
        std::vector<std::string> folders;
        std::vector<std::string> others;
        while (const dirent* entry = readdir(dir)) {
            if (IsDotName(entry->d_name))
                continue;
            (KindOf(fd, entry) == EntryKind::Folder ? folders : others).emplace_back(entry->d_name);
        }
        for (const std::string& folder : folders)
            all = DeleteEntryAt(fd, folder.c_str(), depth + 1) && all;
        for (const std::string& other : others)
            all = unlinkat(fd, other.c_str(), 0) == 0 && all;
    }
    closedir(dir);
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && all;
}

}  // namespace

std::string TrimSeparators(const std::string& path)
{
    std::string out = path;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool FolderHasSubfolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!IsDotName(entry->d_name) && KindOf(fd, entry) == EntryKind::Folder) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

void ListFolderFiles(const std::string& folder, std::vector<std::string>& paths, std::vector<std::string>& names)
{
    AppendListing(folder, EntryKind::File, paths, names);
}

void ListSubfolders(const std::string& folder, std::vector<std::string>& paths, std::vector<std::string>& names)
{
    AppendListing(folder, EntryKind::Folder, paths, names);
}

bool DeleteFolderTree(const std::string& folder)
{
    const std::string path = TrimSeparators(folder);
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path == "/" || path.back() == '/')
        return false;
    const std::string parent = slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..")
        return false;
    const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    const bool all = DeleteEntryAt(parentFd, name.c_str(), 0);
    close(parentFd);
    return all;
}

FileProblem WhyFolderRefusesWrites(const std::string& folder)
{
    if (!IsDirectory(folder))
        return FileProblem(FileProblem::Cause::BadPath);
    // The effective user's right, as the write that failed had it.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0
        && (errno == EACCES || errno == EPERM || errno == EROFS))
        return FileProblem(FileProblem::Cause::AccessDenied);
    return FileProblem();
}

FolderLock::FolderLock(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
