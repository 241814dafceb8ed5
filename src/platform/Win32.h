#pragma once
// The handful of Win32 value types and helpers whose exact behaviour the
// drawing code relies on: integer pixel points and rectangles with GDI's
// rules, COLORREF packing and MulDiv's rounding.

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using BOOL = int;
using COLORREF = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    friend bool operator==(const RECT&, const RECT&) = default;
};

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// (a * b) / c with a 64-bit product, rounded half away from zero; -1 when c
// is 0 or the result does not fit in 32 bits.
int MulDiv(int a, int b, int c);

// The point is inside when left <= x < right and top <= y < bottom: the right
// and bottom edges are outside, as GDI has it.
bool PtInRect(const RECT& r, POINT p);

// Empty when it has no area: right <= left or bottom <= top.
bool IsRectEmpty(const RECT& r);

void SetRect(RECT& r, int left, int top, int right, int bottom);
void SetRectEmpty(RECT& r);
void OffsetRect(RECT& r, int dx, int dy);
void InflateRect(RECT& r, int dx, int dy);

// Both give the empty rectangle {0,0,0,0} and false when the result has no
// area; UnionRect ignores an empty operand.
bool IntersectRect(RECT& out, const RECT& a, const RECT& b);
bool UnionRect(RECT& out, const RECT& a, const RECT& b);

// Swaps left/right and top/bottom where they are reversed.
void NormalizeRect(RECT& r);
