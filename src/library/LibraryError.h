#pragma once
// What the library code throws when an item or a library folder cannot be
// used: the kind, the folder or file concerned and, for a file that could
// not be read or written, the cause. what() is the library's short text.
// Every handler that meets one shows it (LibraryErrorText) and goes on;
// none ends the program.

#include "platform/FileProblem.h"

#include <QString>

#include <stdexcept>
#include <string>

class CLibraryError : public std::runtime_error {
public:
    enum class Kind {
        InvalidPath,          // the item's folder does not exist
        InvalidFile,          // the item's drawing cannot be read
        InvalidBitmap,        // a new item without a picture
        CannotCreateFolder,   // the library's folder cannot be made
        NotWritten,           // a file of the item could not be written
        ListNotWritten,       // the list of libraries could not be written
        LibraryGone,          // the library's folder is no longer there
    };

    CLibraryError(Kind kind, std::string path, FileProblem problem = FileProblem());

    // The same error, about the item of that name.
    CLibraryError&& ForItem(std::string name) &&
    {
        m_item = std::move(name);
        return std::move(*this);
    }

    Kind m_kind;
    std::string m_path;   // UTF-8
    FileProblem m_problem;
    // The name of the item concerned (UTF-8), which the message gives in
    // place of its folder's id; empty when it has none or none concerns it.
    std::string m_item;
};

// The message for the user, from the string tables: what failed, then the
// folder or file with the cause.
QString LibraryErrorText(const CLibraryError& error);
// The message for anything else a library command met.
QString LibraryFailureText(const std::exception& error);
