#pragma once
// String resources: the user-visible texts, one table per interface language,
// keyed by the program's string ids. The tables are built into the program
// from res/strings/<language>/*.txt (see StringTable.h for the file form);
// all files of a language make one table, parsed on first use.
// A text the Japanese table lacks is taken from the English one.

#include "platform/CString.h"
#include "platform/Language.h"
#include "platform/StringTable.h"
#include "platform/Win32.h"

#include <QString>

// The text in the system code page; empty when the id is unknown.
CString LoadString(UINT id);
// The same text for the screen.
QString LoadQString(UINT id);

// The built-in table of a language, with the faults found in its files.
const StringTable& BuiltInStringTable(UiLanguage language);
