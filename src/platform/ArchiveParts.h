#pragma once
// Where the parts of a long object array lie in an archive's bytes, noted
// while the archive stores (CArchive::SetPartsRecorder), so that a reader of
// those same bytes can read the parts on several threads: each part starts
// at an element's record, and the archive index that record takes first is
// known without reading what comes before it.

#include "platform/Win32.h"

#include <vector>

struct CArchivePart {
    ULONGLONG begin = 0;   // where the element's record starts in the file
    DWORD element = 0;     // the element's place in its array
    DWORD firstIndex = 0;  // the archive index its record takes first
};

struct CArchiveArrayParts {
    // A part starts every this many elements; shorter arrays are not noted.
    static constexpr DWORD kElementsPerPart = 65536;

    ULONGLONG countAt = 0;            // where the array's count starts
    DWORD count = 0;                  // its elements
    std::vector<CArchivePart> parts;  // at elements kElementsPerPart, 2 * kElementsPerPart, ...
    ULONGLONG end = 0;                // just past the last element's record
    DWORD endIndex = 0;               // the index the archive hands out next there
};

// The arrays noted, in the order their counts were written.
using CArchivePartsList = std::vector<CArchiveArrayParts>;
