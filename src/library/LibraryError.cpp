#include "library/LibraryError.h"

#include "ids/LibraryIds.h"
#include "platform/Resources.h"

namespace {

const char* ShortText(CLibraryError::Kind kind)
{
    switch (kind) {
    case CLibraryError::Kind::InvalidPath: return "invalid path: path should be a existing directory";
    case CLibraryError::Kind::InvalidFile: return "invalid file";
    case CLibraryError::Kind::InvalidBitmap: return "invalid bitmap";
    case CLibraryError::Kind::CannotCreateFolder: return "unable to create library folder";
    case CLibraryError::Kind::NotWritten: return "unable to write library item";
    case CLibraryError::Kind::ListNotWritten: return "unable to write library list";
    case CLibraryError::Kind::LibraryGone: return "library folder no longer exists";
    }
    return "library error";
}

}  // namespace

CLibraryError::CLibraryError(Kind kind, std::string path, FileProblem problem)
    : std::runtime_error(ShortText(kind)), m_kind(kind), m_path(std::move(path)), m_problem(std::move(problem))
{
}

QString LibraryErrorText(const CLibraryError& error)
{
    const QString path = QString::fromStdString(error.m_path);
    switch (error.m_kind) {
    case CLibraryError::Kind::InvalidPath:
        return LoadQString(kStrItemFolderMissing) + QLatin1Char('\n') + path;
    case CLibraryError::Kind::InvalidFile:
        return FileFailureText(kStrItemDrawingUnreadable, FileAction::Open, path, error.m_problem);
    case CLibraryError::Kind::InvalidBitmap:
        return LoadQString(kStrItemWithoutPicture);
    case CLibraryError::Kind::CannotCreateFolder:
        return LoadQString(kStrLibraryFolderNotMade) + QLatin1Char('\n') + path;
    case CLibraryError::Kind::NotWritten:
        return FileFailureText(kStrItemNotSaved, FileAction::Save, path, error.m_problem);
    case CLibraryError::Kind::ListNotWritten:
        return FileFailureText(kStrLibraryListNotSaved, FileAction::Save, path, error.m_problem);
    case CLibraryError::Kind::LibraryGone:
        return LoadQString(kStrLibraryFolderGone) + QLatin1Char('\n') + path;
    }
    return LoadQString(kStrLibraryNotChanged);
}

QString LibraryFailureText(const std::exception& error)
{
    if (const auto* library = dynamic_cast<const CLibraryError*>(&error))
        return LibraryErrorText(*library);
    if (const auto* file = dynamic_cast<const CFileException*>(&error))
        return FileFailureText(kStrLibraryNotChanged, FileAction::Save, QString::fromStdString(file->m_path),
                               FileProblem::FromFileException(*file));
    return LoadQString(kStrLibraryNotChanged);
}
