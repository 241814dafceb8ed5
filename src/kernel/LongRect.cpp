/*
 * Grows, clips and tests rectangles held as four separate sides, changing the object in place or
 * filling a result that the caller supplies. An extents computation starts from the inverted start
 * rectangle and grows through the unions, which compare side by side without testing for
 * emptiness. The intersections and the emptiness tests then decide whether anything is left, and
 * they differ in whether a line or a point still counts.
 */
#include "kernel/LongRect.h"

#include <algorithm>
#include <utility>

LongRect& LongRect::IntersectRect(const LongRect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Meeting 0 to 10 with 10 to 20 gives left = right = 10, which stays. With 11 to 20, left 11
    // passes right 10 and all four sides become 0, even if the vertical overlap was good.
    if (left > right || top > bottom)
        *this = kZeroLongRect;
    return *this;
}

LongRect& LongRect::UnionRect(const LongRect& other)
{
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
    return *this;
}

LongRect& LongRect::UnionPoint(const LongPoint& p)
{
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
    return *this;
}

LongPoint LongRect::GetCorner(int index) const
{
    switch (index) {
    case 0:
        return {left, top};
    case 1:
        return {right, top};
    case 2:
        return {right, bottom};
    case 3:
        return {left, bottom};
    default:
        return kZeroLongPoint;
    }
}

void LongRect::SetFromPoints(const LongPoint& a, const LongPoint& b)
{
    left = std::min(a.x, b.x);
    right = std::max(a.x, b.x);
    top = std::min(a.y, b.y);
    bottom = std::max(a.y, b.y);
}

void LongRect::Normalize()
{
    if (bottom < top)
        std::swap(top, bottom);
    if (right < left)
        std::swap(left, right);
}

bool LongRect::IsInverted() const
{
    // A rectangle crossed in one direction only gives false, so this does not tell whether
    // Normalize would change anything.
    return right < left && bottom < top;
}

bool LongRect::Contains(const LongPoint& p) const
{
    return top <= p.y && p.y <= bottom && left <= p.x && p.x <= right;
}

LongRect MakeLongRect(const LongPoint& a, const LongPoint& b)
{
    LongRect r;
    r.SetFromPoints(a, b);
    return r;
}

bool IsLongRectEmpty(const LongRect& r)
{
    return !(r.top < r.bottom && r.left < r.right);
}

namespace {

// Some extent in both directions and a positive one in at least one: lines
// qualify, points and inverted rectangles do not.
bool IsUsable(const LongRect& r)
{
    return (r.bottom > r.top && r.right >= r.left) || (r.right > r.left && r.bottom >= r.top);
}

}  // namespace

bool IntersectLongRects(const LongRect& a, const LongRect& b, LongRect& result)
{
    // The first rectangle is tested first, so when neither can be used the result is b. Each side
    // below depends only on the same side of the inputs, so result may be the same object as a or
    // b.
    if (!IsUsable(a)) {
        result = b;
        return false;
    }
    if (!IsUsable(b)) {
        result = a;
        return false;
    }
    result.left = std::max(a.left, b.left);
    result.top = std::max(a.top, b.top);
    result.right = std::min(a.right, b.right);
    result.bottom = std::min(a.bottom, b.bottom);
    return result.top <= result.bottom && result.left <= result.right;
}
