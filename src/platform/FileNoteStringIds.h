#pragma once
// The string ids of what a save says of a file it could not read back, what
// an open says of a picture cut short or of colours it gave a palette entry,
// the words for a helper ended by a signal, and the count of files of one
// start that did not open.

#include "platform/Win32.h"

constexpr UINT kFileNotReadBack = 13500;      // ""%1" was not saved: Solvane could not read back the file..."
constexpr UINT kFileColoursReplaced = 13501;  // ""%1" was opened, but %2 colours in it named no colour of..."
constexpr UINT kFilePictureCutShort = 13502;  // ""%1" is cut short: %2 rows of its picture are missing."
constexpr UINT kHelperEndedBySignal = 13503;  // "it was ended by signal %1 (%2), as a program is when it r..."
constexpr UINT kMoreFilesNotOpened = 13504;   // "%1 more files could not be opened."
