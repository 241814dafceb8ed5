/*
 * Integer rectangle arithmetic on half-open edges, plus a scaling routine that works in 64 bits.
 * No state is kept: results go to the return value or the RECT passed by reference. Intersection
 * and union share one emptiness test, so a reversed rectangle counts as empty until NormalizeRect
 * orders its edges.
 */
#include "platform/Win32.h"

#include <algorithm>
#include <limits>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t(a) * std::int64_t(b);
    const bool negative = (product < 0) != (c < 0);
    // Work on magnitudes so that the half is added away from zero.
    const std::uint64_t num = product < 0 ? std::uint64_t(-(product + 1)) + 1 : std::uint64_t(product);
    const std::uint64_t den = c < 0 ? std::uint64_t(-(std::int64_t(c))) : std::uint64_t(c);
    // Half the divisor goes in before the truncating division: -7 * 1 / 2 gives num 7, den 2 and q
    // = (7 + 1) / 2 = 4, returned as -4.
    const std::uint64_t q = (num + den / 2) / den;
    if (negative) {
        // The negative side reaches one further: a q of 2147483648 still fits, as the lowest int.
        if (q > std::uint64_t(std::numeric_limits<int>::max()) + 1)
            return -1;
        return int(-std::int64_t(q));
    }
    if (q > std::uint64_t(std::numeric_limits<int>::max()))
        return -1;
    return int(q);
}

bool PtInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsRectEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void SetRect(RECT& r, int left, int top, int right, int bottom)
{
    r = {left, top, right, bottom};
}

void SetRectEmpty(RECT& r)
{
    r = {};
}

void OffsetRect(RECT& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

void InflateRect(RECT& r, int dx, int dy)
{
    r.left -= dx;
    r.right += dx;
    r.top -= dy;
    r.bottom += dy;
}

bool IntersectRect(RECT& out, const RECT& a, const RECT& b)
{
    // Built apart from out, which may therefore be the same object as a or b.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(r)) {
        out = {};
        return false;
    }
    out = r;
    return true;
}

bool UnionRect(RECT& out, const RECT& a, const RECT& b)
{
    if (IsRectEmpty(a)) {
        out = b;
    } else if (IsRectEmpty(b)) {
        out = a;
    } else {
        out = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
    }
    if (IsRectEmpty(out)) {
        out = {};
        return false;
    }
    return true;
}

void NormalizeRect(RECT& r)
{
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
}
