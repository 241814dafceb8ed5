#pragma once
// Saving a file whole or not at all: the writer fills a temporary file beside
// the target, which replaces the target only when everything was written
// and, where the program reads files of the kind, only when its own reader
// takes what was written. A failed save leaves the old file as it was and
// says why.

#include "platform/FileProblem.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

class CFile;

// What the disk that holds the folder of path says of itself when writing
// there failed: it takes no writing at all (ReadOnlyDisk), or it has no room
// left for this user (DiskFull). Nothing when it says neither, or cannot be
// asked. Every writer names these causes alike.
std::optional<FileProblem> DiskProblem(const QString& path);

// Runs write on the temporary file and puts it in place. False with the
// cause in problem when the file could not be made, write threw
// (UnwritableContent, a file or archive exception, memory) or the rename
// failed.
bool SaveFileAtomically(const QString& path, FileProblem& problem, const std::function<void(CFile&)>& write);

// What the program's own reader makes of the bytes of a file just written:
// false with the reader's cause (as opening the file would give it) when it
// refuses them.
using WrittenFileCheck = std::function<bool(std::span<const unsigned char> bytes, FileProblem& problem)>;

// The same, with the file as written read back from the disk and handed to
// readBack before it takes the target's place: a file the reader refuses is
// never put in place, and the cause is NotReadBack with what the reader said
// (a reader may give its words itself, as a NotReadBack of its own; an empty
// readBack checks nothing).
bool SaveFileAtomically(const QString& path, FileProblem& problem, const std::function<void(CFile&)>& write,
                        const WrittenFileCheck& readBack);
