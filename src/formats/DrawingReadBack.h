#pragma once
// A drawing file just written, read back by the program's own reader of its
// format into a drawing of its own before the file takes its name: a save
// reports success only for a file that File Open would take whole.

#include "platform/FileProblem.h"
#include "platform/Win32.h"

#include <span>

class CSolvaneDoc;

// A reader of a format from the bytes of a file: false with the cause.
using DrawingBytesReader = bool (*)(CSolvaneDoc& doc, std::span<const BYTE> bytes, FileProblem& problem);

// Whether the bytes read back whole: false with the reader's cause when it
// refuses them, or when it opened them only after passing over some of what
// they hold (which it then names).
bool DrawingReadsBack(std::span<const BYTE> bytes, DrawingBytesReader read, FileProblem& problem);
