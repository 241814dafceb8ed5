/*
 * Turns errors the library code throws into text for the user. A caught exception enters at
 * LibraryFailureText, which sorts it by its real type: a CLibraryError goes on to
 * LibraryErrorText, a CFileException gets a message built from its own path and cause, and the
 * rest get a general text. LibraryErrorText then chooses by the error's kind and, for some kinds,
 * by whether ForItem gave it an item name.
 */
#include "library/LibraryError.h"

#include "ids/LibraryIds.h"
#include "platform/Resources.h"

namespace {

// Returns string literals, so the constructor can use it for the base class before a member is
// set.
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

// what() holds the short text alone; the path and cause stay in the members, and m_item is empty
// until ForItem sets it.
CLibraryError::CLibraryError(Kind kind, std::string path, FileProblem problem)
    : std::runtime_error(ShortText(kind)), m_kind(kind), m_path(std::move(path)), m_problem(std::move(problem))
{
}

namespace {

// The first line about an item: with its name when it has one.
QString ItemLine(UINT plain, UINT named, const std::string& item)
{
    if (item.empty())
        return LoadQString(plain);
    return LoadQString(named).replace(QStringLiteral("%1"), QString::fromStdString(item));
}

}  // namespace

QString LibraryErrorText(const CLibraryError& error)
{
    const QString path = QString::fromStdString(error.m_path);
    // Builds the line below the item's name: the action that failed, the path and the cause.
    const auto secondLine = [&](FileAction action) {
        return QLatin1Char('\n') + FileProblemText(action, path, error.m_problem);
    };
    switch (error.m_kind) {
    case CLibraryError::Kind::InvalidPath:
        return ItemLine(kStrItemFolderMissing, kStrNamedItemFolderMissing, error.m_item) + QLatin1Char('\n') + path;
    case CLibraryError::Kind::InvalidFile:
        // A named item gets its own first line with the cause below; without a name,
        // FileFailureText makes the whole message from the plain string.
        if (!error.m_item.empty())
            return ItemLine(kStrItemDrawingUnreadable, kStrNamedItemDrawingUnreadable, error.m_item)
                   + secondLine(FileAction::Open);
        return FileFailureText(kStrItemDrawingUnreadable, FileAction::Open, path, error.m_problem);
    case CLibraryError::Kind::InvalidBitmap:
        return LoadQString(kStrItemWithoutPicture);
    case CLibraryError::Kind::CannotCreateFolder:
        return LoadQString(kStrLibraryFolderNotMade) + QLatin1Char('\n') + path;
    case CLibraryError::Kind::NotWritten:
        if (!error.m_item.empty())
            return ItemLine(kStrItemNotSaved, kStrNamedItemNotSaved, error.m_item) + secondLine(FileAction::Save);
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
    // The casts go through pointers, so a type that does not match gives null and the next case is
    // tried instead of throwing std::bad_cast.
    if (const auto* library = dynamic_cast<const CLibraryError*>(&error))
        return LibraryErrorText(*library);
    if (const auto* file = dynamic_cast<const CFileException*>(&error))
        return FileFailureText(kStrLibraryNotChanged, FileAction::Save, QString::fromStdString(file->m_path),
                               FileProblem::FromFileException(*file));
    return LoadQString(kStrLibraryNotChanged);
}
