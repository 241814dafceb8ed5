#pragma once
// Readable test failure messages for device points and rectangles.

#include "kernel/KernelPrinters.h"
#include "platform/Win32.h"

#include <ostream>

inline void PrintTo(const POINT& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
