/*
 * Keeps the list of library folders in memory and mirrors it to a text file, one path a line.
 * Adding and removing change the list first and then rewrite the whole file; if that throws, the
 * change is undone and the exception passed on, so memory and file stay in step. The settings and
 * root folders come either from SetFolders or from the platform's standard locations, and the file
 * path is worked out anew at each load and save. SetFolders therefore has to come before
 * LoadLibraryList to affect what is read.
 */
#include "library/LibraryDoc.h"

#include "ids/LibraryIds.h"
#include "library/FolderFunctions.h"
#include "library/LibraryError.h"
#include "library/LibraryStorage.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A list file larger than this is not a list of folders.
constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;

// The location with the levels below it, each made where missing; empty
// when the location cannot be had or a level cannot be made.
std::string FolderUnder(QStandardPaths::StandardLocation location, std::initializer_list<const char*> levels)
{
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return {};
    // Stops at one character, so that a location of "/" is not cut down to an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const char* level : levels) {
        path += QLatin1Char('/') + QLatin1String(level);
        if (!QDir(path).exists() && !QDir().mkpath(path))
            return {};
    }
    return path.toStdString();
}

}  // namespace

CLibraryDoc::CLibraryDoc() = default;

void CLibraryDoc::SetFolders(std::string settingsFolder, std::string rootFolder)
{
    // The flag, not the strings, marks the folders as set: an empty string given here stays empty
    // and does not fall back to the standard location.
    m_bFoldersSet = true;
    m_settingsFolder = std::move(settingsFolder);
    m_rootFolder = std::move(rootFolder);
}

std::string CLibraryDoc::GetSettingsFolder() const
{
    if (m_bFoldersSet)
        return m_settingsFolder;
    return FolderUnder(QStandardPaths::GenericConfigLocation, {"Quorvelin"});
}

std::string CLibraryDoc::GetLibraryRootFolder() const
{
    if (m_bFoldersSet) {
        if (!m_rootFolder.empty() && !IsDirectory(m_rootFolder))
            QDir().mkpath(QString::fromStdString(m_rootFolder));
        return m_rootFolder;
    }
    return FolderUnder(QStandardPaths::GenericDataLocation, {"Quorvelin", "Library"});
}

std::string CLibraryDoc::GetPicturesFolder() const
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (path.isEmpty())
        return {};
    QDir().mkpath(path);
    return TrimSeparators(path.toStdString());
}

std::string CLibraryDoc::ListFilePath() const
{
    const std::string folder = GetSettingsFolder();
    return folder.empty() ? std::string() : TrimSeparators(folder) + "/Library.txt";
}

void CLibraryDoc::LoadLibraryList()
{
    m_libraryPaths.clear();
    const std::string path = ListFilePath();
    if (path.empty())
        return;
    const QByteArray bytes = ReadFileBytes(path, kMaxListBytes);
    // The line end after the last path yields one empty piece: "/a\r\n/b\r\n" splits into "/a\r",
    // "/b\r" and "", which gives two folders.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        std::string folder = line.toStdString();
        // A folder that does not exist at this moment is left out of the list, so the next save
        // writes the file without it.
        if (!folder.empty() && IsDirectory(folder))
            m_libraryPaths.push_back(std::move(folder));
    }
}

void CLibraryDoc::SaveLibraryList()
{
    const std::string path = ListFilePath();
    if (path.empty())
        throw CLibraryError(CLibraryError::Kind::ListNotWritten, "Library.txt", FileProblem(FileProblem::Cause::BadPath));
    QByteArray bytes;
    for (const std::string& folder : m_libraryPaths) {
        bytes += QByteArray::fromStdString(folder);
        bytes += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the real one only in commit, so a failure
    // before that leaves the old list intact.
    QSaveFile file(QString::fromStdString(path));
    const auto fail = [&file, &path] {
        throw CLibraryError(CLibraryError::Kind::ListNotWritten, path,
                            FileProblem(file.error() == QFileDevice::PermissionsError ? FileProblem::Cause::AccessDenied
                                                                                     : FileProblem::Cause::Unknown));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    if (file.write(bytes) != bytes.size() || !file.commit())
        fail();
}

bool CLibraryDoc::AddLibrary(const std::string& folder)
{
    const std::string path = TrimSeparators(folder);
    if (path.empty())
        return false;
    // The match is exact text after trimming: "/a/b/" equals a listed "/a/b", but a path differing
    // in case counts as another folder.
    for (const std::string& listed : m_libraryPaths)
        if (listed == path)
            return false;
    if (IsLibraryFolder(path)) {
        const std::string items = path + '/' + kItemsFolderName;
        // The order matters, as mkdir makes one level only: the library folder must exist before
        // its items folder, and its own parent before that.
        if ((!IsDirectory(path) && !QDir().mkdir(QString::fromStdString(path))) ||
            (!IsDirectory(items) && !QDir().mkdir(QString::fromStdString(items))))
            throw CLibraryError(CLibraryError::Kind::CannotCreateFolder, path);
    }
    m_libraryPaths.push_back(path);
    try {
        SaveLibraryList();
    } catch (...) {
        m_libraryPaths.pop_back();
        throw;
    }
    return true;
}

std::string CLibraryDoc::GetLibraryPath(int index) const
{
    if (index < 0)
        return GetLibraryRootFolder();
    if (index >= GetLibraryCount())
        throw CInvalidArgException();
    return m_libraryPaths[std::size_t(index)];
}

std::string CLibraryDoc::LibraryNameOf(const std::string& path)
{
    std::string name = path;
    // The sizeof counts the terminating null, hence the minus one. "/x/Parts.quorlibrary" becomes
    // "/x/Parts", and then "Parts" after the last slash.
    if (IsLibraryFolder(name))
        name.resize(name.size() - (sizeof(kLibraryExtension) - 1));
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string CLibraryDoc::GetLibraryName(int index) const
{
    return LibraryNameOf(GetLibraryPath(index));
}

void CLibraryDoc::RemoveSelectedLibrary()
{
    if (m_selectedIndex < 0 || m_selectedIndex >= GetLibraryCount())
        return;
    const auto at = m_libraryPaths.begin() + m_selectedIndex;
    const std::string removed = *at;
    m_libraryPaths.erase(at);
    try {
        SaveLibraryList();
    } catch (...) {
        // The selected index is still unchanged here, so the path returns to its old position and
        // stays selected.
        m_libraryPaths.insert(m_libraryPaths.begin() + m_selectedIndex, removed);
        throw;
    }
    // Cleared before the views are told, so that a view asking back finds the shortened list and
    // no selection.
    m_selectedIndex = -1;
    UpdateAllViews(nullptr, kHintLibraryListChanged, nullptr);
}
