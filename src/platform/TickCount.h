#pragma once
// GetTickCount: milliseconds since an arbitrary start, in 32 bits that wrap
// after about 49.7 days, as Windows gives it. Only for stamps and
// identifiers; it never goes backwards.

#include "platform/Win32.h"

DWORD GetTickCount();
