#pragma once
// Saving a file whole or not at all: the writer fills a temporary file beside
// the target, which replaces the target only when everything was written.
// A failed save leaves the old file as it was and says why.

#include "platform/FileProblem.h"

#include <QString>

#include <functional>

class CFile;

// Runs write on the temporary file and puts it in place. False with the
// cause in problem when the file could not be made, write threw
// (UnwritableContent, a file or archive exception, memory) or the rename
// failed.
bool SaveFileAtomically(const QString& path, FileProblem& problem, const std::function<void(CFile&)>& write);
