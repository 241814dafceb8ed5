/*
 * Does the integer geometry behind drawing: rounding, angles, rotations, line and curve
 * construction, and hit tests. Angles are degrees in 16.16 fixed point and grow anticlockwise on a
 * screen whose y runs downward, which is why y or the sine so often changes sign. Many routines
 * compute in doubles or 64-bit integers and convert back at the end. State outlives a call in
 * three places: two per-thread caches of the last result, and the running record of
 * PointInPolygonStep, whose start, edge and last steps must come in that order.
 */
#include "kernel/FixedMath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// A double brought into int32 without undefined behaviour: the value must
// already be whole or is truncated toward zero; the ends saturate.
std::int32_t SaturateToInt(double v)
{
    // NaN would pass both limit tests below and reach the cast, where it has no defined result.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return std::int32_t(v);
}

// Results computed in doubles and brought back to integers must lie in the
// symmetric int range; clamps and reports whether it had to.
std::int32_t ClampToIntRange(double v, bool& clamped)
{
    // The flag is set but not cleared here, so one flag can gather the outcome of several calls.
    if (!(v >= -kIntRangeLimit)) {  // also catches NaN
        clamped = true;
        return -2147483647;
    }
    if (v > kIntRangeLimit) {
        clamped = true;
        return 2147483647;
    }
    return std::int32_t(v);
}

bool InIntRange(double v)
{
    return v >= -kIntRangeLimit && v <= kIntRangeLimit;
}

std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

// Goes through unsigned arithmetic because negating the smallest int32 would overflow; that value
// comes back unchanged.
Fixed NegateFixed(Fixed v) { return Fixed(0u - std::uint32_t(v)); }

// The exact value of the four quarter turns for a cosine-like and a sine-like
// term; false for any other angle.
bool QuarterTurnCos(Fixed angle, double& value)
{
    // The library cosine of 90 degrees in radians is a tiny number rather than 0. Angle 0 needs no
    // case, as its cosine comes out as exactly 1.
    switch (angle) {
    case kAngle90:
    case kAngle270:
        value = 0.0;
        return true;
    case kAngle180:
        value = -1.0;
        return true;
    case kAngle360:
        value = 1.0;
        return true;
    default:
        return false;
    }
}

bool QuarterTurnSin(Fixed angle, double& value)
{
    // The signs are those of FixedSin, a sine negated for y running downward: 90 degrees gives -1.
    switch (angle) {
    case kAngle180:
    case kAngle360:
        value = 0.0;
        return true;
    case kAngle90:
        value = -1.0;
        return true;
    case kAngle270:
        value = 1.0;
        return true;
    default:
        return false;
    }
}

// An angle with 0 read as 360, as the smoothing code keeps its directions.
Fixed ZeroAs360(Fixed angle) { return angle == 0 ? kAngle360 : angle; }

}  // namespace

// ---------------------------------------------------------------------------
// Rounding

std::int32_t TruncateToInt(double v)
{
    return SaturateToInt(v);
}

std::int32_t RoundHalfAway(double v)
{
    // The half takes the sign of the value, so both sides round alike: 2.5 gives 3 and -2.5 gives
    // -3.
    return SaturateToInt(v >= 0.0 ? v + 0.5 : v - 0.5);
}

std::int32_t RoundPlusHalf(double v)
{
    // Adds the half whatever the sign and then truncates toward zero: 2.5 gives 3, but -2.5 gives
    // -2 and so does -3.0. Below zero it cannot stand in for RoundHalfAway.
    return SaturateToInt(v + 0.5);
}

std::int32_t FixedToWholeUnits(Fixed v)
{
    // Adding one less than a half sends exact halves toward zero: 1.5 is 0x18000, the sum 0x1FFFF,
    // the result 1, while 0x18001 gives 2. Working on the magnitude makes -1.5 give -1.
    const std::int64_t whole = (Abs64(v) + 0x7FFF) >> 16;
    return std::int32_t(v < 0 ? -whole : whole);
}

Fixed DoubleToFixed(double v)
{
    // Saturates for values outside the 16.16 range, about -32768 to 32768.
    return RoundHalfAway(v * 65536.0);
}

// ---------------------------------------------------------------------------
// SinCosTerms

SinCosTerms::SinCosTerms(Fixed angle)
{
    // x is the sine and y the cosine of 360 degrees less the angle. The quarter turns are set
    // exactly because the rotations truncate: a cosine a hair off would turn a coordinate of 100
    // into 99.
    switch (angle) {
    case kAngle90:
        x = -1.0;
        y = 0.0;
        return;
    case kAngle180:
        x = 0.0;
        y = -1.0;
        return;
    case kAngle270:
        x = 1.0;
        y = 0.0;
        return;
    case kAngle360:
        x = 0.0;
        y = 1.0;
        return;
    default:
        break;
    }
    // Callers turn many points by one angle in a row (a curve's samples,
    // an outline's vertices): the last angle's terms are kept per thread.
    struct Last {
        bool known;
        Fixed angle;
        double x, y;
    };
    thread_local Last last{false, 0, 0.0, 0.0};
    // The known flag is needed because a fresh cache holds angle 0, which would otherwise match a
    // request for 0 and return zeros.
    if (!last.known || angle != last.angle) {
        const double radians = (double(kAngle360) - double(angle)) * kRadiansPerFixedDegree;
        last = Last{true, angle, std::sin(radians), std::cos(radians)};
    }
    x = last.x;
    y = last.y;
}

// ---------------------------------------------------------------------------
// Scalars and lengths

int GreatestCommonDivisor(int a, int b)
{
    // A zero first argument gives 1 whatever b is, and a zero b gives the magnitude of a, so the
    // result can be divided by.
    if (a == 0)
        return 1;
    std::uint32_t u = a < 0 ? 0u - std::uint32_t(a) : std::uint32_t(a);
    if (b == 0)
        return int(u);
    std::uint32_t v = b < 0 ? 0u - std::uint32_t(b) : std::uint32_t(b);

    int shift = 0;
    // Takes out the factors of two both numbers share and puts them back at the end. For 12 and
    // 18: one shared halving leaves 6 and 9, u becomes 3, v runs 9, 6, 3, 0, and 3 shifted by 1 is
    // 6.
    while (((u | v) & 1u) == 0) {
        u >>= 1;
        v >>= 1;
        ++shift;
    }
    while ((u & 1u) == 0)
        u >>= 1;
    do {
        while ((v & 1u) == 0)
            v >>= 1;
        // Keeps u the smaller, so the unsigned subtraction cannot wrap. Both are odd here, so the
        // difference is even and the next round halves it.
        if (u > v)
            std::swap(u, v);
        v -= u;
    } while (v != 0);
    return int(u << shift);
}

double VectorLengthSquared(const LongPoint& v)
{
    // Widened before squaring, as the square of an int32 coordinate would overflow an int32.
    const double x = v.x;
    const double y = v.y;
    return x * x + y * y;
}

double VectorLength(const LongPoint& v)
{
    return std::sqrt(VectorLengthSquared(v));
}

Fixed FixedVectorLength(const LongPoint& v)
{
    return RoundPlusHalf(VectorLength(v));
}

double DoubleVectorLength(double x, double y)
{
    return std::hypot(x, y);
}

// ---------------------------------------------------------------------------
// Angles

Fixed NormalizeFixedAngle(Fixed angle)
{
    std::uint32_t a = std::uint32_t(angle);
    if (angle < 0) {
        // Counts the turns that lift a negative angle to 0 or above. For -450 degrees the division
        // gives 1, so 2 turns are added and the result is 270.
        const std::uint32_t turns = (std::uint32_t(-std::int64_t(angle) - 1)) / std::uint32_t(kAngle360) + 1;
        a += turns * std::uint32_t(kAngle360);
    }
    if (a >= std::uint32_t(kAngle360))
        a %= std::uint32_t(kAngle360);
    return Fixed(a);
}

Fixed WrapFixedAngle(Fixed angle)
{
    // Gives the same range as NormalizeFixedAngle by single turns. The sum is 64 bits wide so that
    // a step cannot overflow, and an int32 angle takes fewer than a hundred steps.
    std::int64_t a = angle;
    while (a < 0)
        a += kAngle360;
    while (a >= kAngle360)
        a -= kAngle360;
    return Fixed(a);
}

Fixed VectorToFixedAngle(const LongPoint& v)
{
    // A vector of no length has no direction; callers that must tell this from a true 0 have to
    // compare the points themselves.
    if (v.x == 0 && v.y == 0)
        return 0;
    const Fixed f = RoundHalfAway(std::atan2(double(v.y), double(v.x)) * kDegreesPerRadian * 65536.0);
    // atan2 grows clockwise with y downward, so the angle is taken from 360. For (0, -10),
    // straight up, f is -90 degrees, the difference 450, and one turn less gives 90.
    Fixed angle = kAngle360 - f;
    if (angle >= kAngle360)
        angle -= kAngle360;
    return angle;
}

Fixed DirectionToFixedAngle(const LongPoint& v)
{
    return VectorToFixedAngle(v);
}

Fixed FixedAngleBetweenPoints(const LongPoint& from, const LongPoint& to)
{
    return VectorToFixedAngle(to - from);
}

Fixed VectorToSignedFixedAngle(const LongPoint& v)
{
    if (v.x == 0 && v.y == 0)
        return 0;
    // Negated for the same reason as in VectorToFixedAngle, but left signed: straight up gives 90
    // and straight down about -90.
    return RoundPlusHalf(-std::atan2(double(v.y), double(v.x)) * kDegreesPerRadian * 65536.0);
}

Fixed EllipseVectorAngle(const LongPoint& v, int rx, int ry)
{
    if (rx == 0 && ry == 0)
        return 0;
    LongPoint squeezed = v;
    // Shrinks the longer axis to the shorter, turning the ellipse into a circle. With radii 20 and
    // 10 the vector (20, 10) becomes (10, 10). For radii that are not negative the divisor is the
    // larger one, so it is not zero.
    if (rx <= ry)
        squeezed.y = TruncateToInt(double(v.y) * rx / ry);
    else
        squeezed.x = TruncateToInt(double(v.x) * ry / rx);
    return VectorToFixedAngle(squeezed);
}

Fixed EllipsePointAngle(int rx, int ry, const LongPoint& point, const LongPoint& centre)
{
    // Multiplies each offset by the other radius instead of dividing by its own, which gives the
    // same angle and allows a zero radius. Radii 20 and 10 with a point 20 right of and 10 above
    // the centre give 200 and 200, hence 45 degrees.
    const double sy = (double(centre.y) - double(point.y)) * rx;
    const double sx = (double(point.x) - double(centre.x)) * ry;
    if (sx == 0.0 && sy == 0.0)
        return 0;
    Fixed angle = RoundHalfAway(std::atan2(sy, sx) * kDegreesPerRadian * 65536.0);
    // atan2 gives the lower half of the ellipse as negative angles; these move up by one turn.
    if (angle < 0)
        angle += kAngle360;
    return angle;
}

double FixedCos(Fixed angle)
{
    double exact;
    if (QuarterTurnCos(angle, exact))
        return exact;
    return std::cos(double(angle) * kRadiansPerFixedDegree);
}

double FixedSin(Fixed angle)
{
    double exact;
    if (QuarterTurnSin(angle, exact))
        return exact;
    // The minus makes cosine and sine the x and y of a direction with y downward, in line with the
    // exact values above.
    return -std::sin(double(angle) * kRadiansPerFixedDegree);
}

std::int32_t FixedCosFract(Fixed angle)
{
    // Scales by 2 to the 30th, so 1.0 becomes 0x40000000 and both ends of the range fit an int32.
    return RoundHalfAway(FixedCos(angle) * 1073741824.0);
}

std::int32_t FixedSinFract(Fixed angle)
{
    return RoundHalfAway(FixedSin(angle) * 1073741824.0);
}

DegreesMinutesSeconds FixedAngleToDMS(Fixed angle)
{
    int degrees = angle >> 16;
    // The 16 fraction bits times 60 leave whole minutes above bit 16 and a new fraction below,
    // which gives the seconds in the same way. A fraction of 0x8000 gives 30 minutes and 0
    // seconds.
    const std::uint32_t m = (std::uint32_t(angle) & 0xFFFFu) * 60u;
    int minutes = int(m >> 16);
    const std::uint32_t s = (m & 0xFFFFu) * 60u;
    int seconds = int((s + 0x8000u) >> 16);
    // Rounding can reach 60 seconds, which must carry: 359 degrees with fraction 0xFFFF gives 59
    // minutes and 60 seconds, and ends as 0, 0, 0.
    if (seconds == 60) {
        seconds = 0;
        if (++minutes == 60) {
            minutes = 0;
            if (++degrees == 360)
                degrees = 0;
        }
    }
    return {std::int16_t(degrees), std::int16_t(minutes), std::int16_t(seconds)};
}

Fixed DMSToFixedAngle(std::int16_t degrees, std::int16_t minutes, std::int16_t seconds)
{
    // Each part is reduced by itself without a carry, so 60 minutes count as 0. 10 degrees 30
    // minutes make 10.5, stored as 688128.
    const double value = (degrees % 360) + (minutes % 60) / 60.0 + (seconds % 60) / 3600.0;
    return RoundPlusHalf(value * 65536.0);
}

// ---------------------------------------------------------------------------
// Rotations

LongPoint RotatePointAboutBySinCos(const LongPoint& point, const SinCosTerms& t, int centreX,
                                   int centreY)
{
    const double dx = double(point.x) - centreX;
    const double dy = double(point.y) - centreY;
    // The centre is added before truncating. An offset of -2.7 about a centre at 10 gives 7.3 and
    // so 7; truncating the offset first would give 8.
    return {TruncateToInt(dx * t.y - dy * t.x + centreX),
            TruncateToInt(dy * t.y + dx * t.x + centreY)};
}

LongPoint RotatePointAboutBySinCos(const LongPoint& point, const SinCosTerms& t,
                                   const LongPoint& centre)
{
    return RotatePointAboutBySinCos(point, t, centre.x, centre.y);
}

LongPoint RotatePointAbout(const LongPoint& point, Fixed angle, const LongPoint& centre)
{
    // SinCosTerms has no exact entry for 0 and its computed sine is slightly off zero, so the
    // point is returned untouched.
    if (angle == 0)
        return point;
    return RotatePointAboutBySinCos(point, SinCosTerms(angle), centre);
}

LongPoint RotateVectorBySinCos(const LongPoint& v, const SinCosTerms& t)
{
    const double x = v.x;
    const double y = v.y;
    // A turn by 90 degrees has x -1 and y 0, which takes (10, 0) to (0, -10), anticlockwise on the
    // screen.
    return {TruncateToInt(x * t.y - y * t.x), TruncateToInt(y * t.y + x * t.x)};
}

LongPoint RotateVector(const LongPoint& v, Fixed angle)
{
    if (angle == 0)
        return v;
    return RotateVectorBySinCos(v, SinCosTerms(angle));
}

// ---------------------------------------------------------------------------
// Lines and segments

bool IntersectLinesDouble(const LongPoint& p1, const LongPoint& p2, const LongPoint& p3,
                          const LongPoint& p4, double& x, double& y)
{
    // Treats both pairs as endless lines of the form y = m * x + b. A vertical line has no such
    // slope and is kept apart.
    const bool vertical1 = p1.x == p2.x;
    const bool vertical2 = p3.x == p4.x;
    double m1 = 0.0, b1 = 0.0, m2 = 0.0, b2 = 0.0;
    if (!vertical1) {
        m1 = (double(p2.y) - p1.y) / (double(p2.x) - p1.x);
        b1 = p1.y - m1 * p1.x;
    }
    if (!vertical2) {
        m2 = (double(p4.y) - p3.y) / (double(p4.x) - p3.x);
        b2 = p3.y - m2 * p3.x;
    }
    if (vertical1 && vertical2)
        return false;
    // Covers lines that lie on each other as well as parallel ones. The outputs are not written in
    // either case.
    if (!vertical1 && !vertical2 && m1 == m2)
        return false;

    if (vertical1) {
        x = p1.x;
        y = x * m2 + b2;
    } else if (vertical2) {
        x = p3.x;
        y = x * m1 + b1;
    } else {
        // Both lines have the same y here. For y = x and y = 10 - x this is (0 - 10) / (-1 - 1) =
        // 5.
        x = (b1 - b2) / (m2 - m1);
        y = x * m2 + b2;
    }
    return true;
}

bool IntersectLines(const LongPoint& p1, const LongPoint& p2, const LongPoint& p3,
                    const LongPoint& p4, LongPoint& result)
{
    double x, y;
    // The order matters, as x and y have no value when the first test fails. The range tests come
    // before the cast, since nearly parallel lines can meet very far away.
    if (IntersectLinesDouble(p1, p2, p3, p4, x, y) && InIntRange(x) && InIntRange(y)) {
        result = {std::int32_t(x), std::int32_t(y)};
        return true;
    }
    // Without a usable meeting point the caller still gets a point, the end of the first line.
    result = p2;
    return false;
}

bool PerpendicularFoot(const LongPoint& point, const LongPoint& a, const LongPoint& b,
                       LongPoint& result)
{
    // Lines along an axis are answered exactly, which also keeps the slope below finite and not
    // zero. If a and b coincide, this case answers too.
    if (a.x == b.x) {
        result = {a.x, point.y};
        return true;
    }
    if (a.y == b.y) {
        result = {point.x, a.y};
        return true;
    }
    // Crosses the line with its perpendicular through the point. For a line from (0, 0) to (10,
    // 10) and the point (10, 0), m is 1, n is -1, c is 10 and k is 0, which gives the foot (5, 5).
    const double m = (double(b.y) - a.y) / (double(b.x) - a.x);
    const double n = -1.0 / m;
    const double c = point.y - n * point.x;
    const double k = a.y - m * a.x;
    const double x = (k - c) / (n - m);
    const double y = n * x + c;
    if (!InIntRange(x) || !InIntRange(y))
        return false;
    result = {std::int32_t(x), std::int32_t(y)};
    return true;
}

bool FixedOffsetSegment(const LongPoint& a, const LongPoint& b, Fixed width,
                        std::int16_t alignment, LongPoint& a1, LongPoint& b1,
                        LongPoint& a2, LongPoint& b2)
{
    LongPoint o;
    // The offset lies to the right of the direction from a to b as seen on the screen: below a
    // segment running right, left of one running down. The axis cases avoid the rounding of a
    // rotation.
    if (a.x == b.x) {
        o = {width, 0};
        if (a.y < b.y)
            o = -o;
    } else if (a.y == b.y) {
        o = {0, width};
        if (a.x > b.x)
            o = -o;
    } else {
        o = RotateVector({0, width}, VectorToFixedAngle(b - a));
    }

    // Offsets (in doubles) of the first and second pair from the segment.
    double firstX, firstY, secondX = 0.0, secondY = 0.0;
    // Alignment 1 puts one pair on each side, 2 moves the first pair to the left side, and other
    // values leave it on the right. Outside alignment 1 the second pair is the segment itself.
    if (alignment == 1) {
        // The shift rounds toward minus infinity, so an offset of 5 halves to 2 and one of -5 to
        // -3.
        const Fixed hx = o.x >> 1;
        const Fixed hy = o.y >> 1;
        firstX = hx;
        firstY = hy;
        secondX = -double(hx);
        secondY = -double(hy);
    } else if (alignment == 2) {
        firstX = -double(o.x);
        firstY = -double(o.y);
    } else {
        firstX = o.x;
        firstY = o.y;
    }

    bool clamped = false;
    a1 = {ClampToIntRange(a.x + firstX, clamped), ClampToIntRange(a.y + firstY, clamped)};
    b1 = {ClampToIntRange(b.x + firstX, clamped), ClampToIntRange(b.y + firstY, clamped)};
    a2 = {ClampToIntRange(a.x + secondX, clamped), ClampToIntRange(a.y + secondY, clamped)};
    b2 = {ClampToIntRange(b.x + secondX, clamped), ClampToIntRange(b.y + secondY, clamped)};
    // The four points are written even when this is false, with the coordinates that did not fit
    // held at the limits.
    return !clamped;
}

LongPoint ConstrainTo45Degrees(const LongPoint& point, const LongPoint& anchor)
{
    const std::int64_t dx = std::int64_t(point.x) - anchor.x;
    const std::int64_t dy = std::int64_t(point.y) - anchor.y;
    // The larger offset decides: a diagonal is taken when both offsets pass half of it, otherwise
    // the nearer axis. From the anchor, (10, -6) becomes (10, -10), while (10, -4) becomes (10,
    // 0).
    const std::int64_t g = Abs64(dx) > Abs64(dy) ? dx : dy;
    const std::int64_t h = g >> 1;  // toward minus infinity
    const std::int64_t bigH = Abs64(h);
    // Twice the halved offset, so an odd length gives an even diagonal: 11 becomes 10 and -11
    // becomes -12.
    const std::int64_t twoH = 2 * h;
    const std::int64_t absTwoH = Abs64(twoH);

    std::int64_t x = point.x;
    std::int64_t y = point.y;
    if (dx > bigH && dy < -bigH) {
        x = anchor.x + absTwoH;
        y = anchor.y - absTwoH;
    } else if (dx < h && dy < h) {
        x = anchor.x + twoH;
        y = anchor.y + twoH;
    } else if (dx < -bigH && dy > bigH) {
        x = anchor.x - absTwoH;
        y = anchor.y + absTwoH;
    } else if (dx > h && dy > h) {
        x = anchor.x + twoH;
        y = anchor.y + twoH;
    } else if (Abs64(dx) >= Abs64(dy)) {
        y = anchor.y;
    } else {
        x = anchor.x;
    }
    return {Fixed(std::uint32_t(x)), Fixed(std::uint32_t(y))};
}

bool ClipLineToRect(POINT& p1, POINT& p2, const RECT& rect)
{
    // Strictly inside the rectangle grown by 1 is, for whole pixels, on or
    // inside the rectangle.
    const std::int64_t outerLeft = std::int64_t(rect.left) - 1;
    const std::int64_t outerTop = std::int64_t(rect.top) - 1;
    const std::int64_t outerRight = std::int64_t(rect.right) + 1;
    const std::int64_t outerBottom = std::int64_t(rect.bottom) + 1;

    // The points stand for the endless line through them, so even a short segment is stretched to
    // the edges. A vertical one runs from top to bottom whatever its direction was.
    if (p1.x == p2.x) {
        if (outerLeft < p1.x && p1.x < outerRight) {
            p1.y = rect.top;
            p2.y = rect.bottom;
            return true;
        }
        return false;
    }
    if (p1.y == p2.y) {
        if (outerTop < p1.y && p1.y < outerBottom) {
            p1.x = rect.left;
            p2.x = rect.right;
            return true;
        }
        return false;
    }

    const double m = (double(p2.y) - p1.y) / (double(p2.x) - p1.x);
    const double b = p1.y - m * p1.x;
    POINT found[2];
    int count = 0;

    for (LONG x : {rect.left, rect.right}) {
        // The conversion saturates, so a steep line that meets this side far away gives a value
        // that fails the range test instead of overflowing.
        const std::int32_t y = TruncateToInt(m * x + b);
        if (outerTop < y && y < outerBottom)
            found[count++] = {x, y};
    }
    if (count < 2) {
        // m is not zero here, because level lines were answered above.
        const std::int32_t x = TruncateToInt((rect.top - b) / m);
        if (outerLeft < x && x < outerRight) {
            // A line through a corner meets the side and the top there; the
            // second meeting is the same point, not a second crossing.
            const bool sameCorner = count == 1 && std::abs(std::int64_t(x) - found[0].x) < 3;
            if (!sameCorner)
                found[count++] = {x, rect.top};
        }
    }
    if (count < 2) {
        const std::int32_t x = TruncateToInt((rect.bottom - b) / m);
        if (outerLeft < x && x < outerRight)
            found[count++] = {x, rect.bottom};
    }
    // Both points are still as the caller gave them when the line misses the rectangle.
    if (count < 2)
        return false;
    p1 = found[0];
    p2 = found[1];
    return true;
}

// ---------------------------------------------------------------------------
// Curves

namespace {

// The bisector of the last p1-p2 pair that CircleThrough3Points saw on
// this thread: objects are drawn on several threads at once.
struct CircleBisectorCache {
    double p1x = 0.0, p1y = 0.0, p2x = 0.0, p2y = 0.0;
    double midX = 0.0, midY = 0.0;
    double slope = 0.0, intercept = 0.0;
    bool vertical = false;
};
thread_local CircleBisectorCache g_circleCache;

}  // namespace

bool CircleThrough3Points(LongPoint& centre, Fixed& radius, const LongPoint& p1,
                          const LongPoint& p2, const LongPoint& p3)
{
    // Two equal points leave no single circle. The test also protects the cache, whose initial
    // state of two equal points can then never match.
    if (p1 == p2 || p2 == p3 || p1 == p3)
        return false;

    CircleBisectorCache& c = g_circleCache;
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    if (!(c.p1x == x1 && c.p1y == y1 && c.p2x == x2 && c.p2y == y2)) {
        c.p1x = x1;
        c.p1y = y1;
        c.p2x = x2;
        c.p2y = y2;
        c.midX = (x1 + x2) / 2.0;
        c.midY = (y1 + y2) / 2.0;
        // A level pair has an upright bisector, for which slope and intercept are left as they
        // were and must not be read.
        c.vertical = y1 == y2;
        if (!c.vertical) {
            c.slope = (x1 - x2) / (y2 - y1);
            c.intercept = c.midY - c.slope * c.midX;
        }
    }

    const bool vertical2 = y2 == y3;
    const double mid2X = (x2 + x3) / 2.0;
    double m2 = 0.0, b2 = 0.0;
    if (!vertical2) {
        m2 = (x2 - x3) / (y3 - y2);
        b2 = (y2 + y3) / 2.0 - m2 * mid2X;
    }

    double cx, cy;
    // Two upright bisectors mean that all three points lie on one level line.
    if (c.vertical && vertical2)
        return false;
    if (c.vertical) {
        cx = c.midX;
        cy = m2 * cx + b2;
    } else if (vertical2) {
        cx = mid2X;
        cy = c.slope * cx + c.intercept;
    } else {
        const double d = c.slope - m2;
        // Points in a row, or nearly so, have bisectors that hardly differ in slope, and dividing
        // by the difference would throw the centre far off.
        if (std::fabs(d) < 1e-10)
            return false;
        // The centre is where the bisectors meet. For (0, 0), (10, 0) and (10, 10) the first is
        // upright at x = 5 and the second level at y = 5, so the centre is (5, 5) and the radius
        // 7.07, rounded to 7.
        cx = (b2 - c.intercept) / d;
        cy = c.slope * cx + c.intercept;
    }

    // Written as negated comparisons so that NaN is refused as well.
    if (!(std::fabs(cx) <= kFarCircleLimit) || !(std::fabs(cy) <= kFarCircleLimit))
        return false;
    centre = {RoundHalfAway(cx), RoundHalfAway(cy)};
    const double r = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
    // The centre has been written by now, so a caller must go by the return value before using it.
    if (r > kFarCircleLimit)
        return false;
    radius = RoundPlusHalf(r);
    return true;
}

SmoothControlPoints SmoothVertexControlPoints(const LongPoint& previous, const LongPoint& vertex,
                                              const LongPoint& next)
{
    const Fixed directionPrevious = DirectionToFixedAngle(previous - vertex);
    const Fixed directionNext = DirectionToFixedAngle(next - vertex);
    Fixed a1 = ZeroAs360(directionPrevious);
    Fixed a2 = ZeroAs360(directionNext);
    // A neighbour on top of the vertex gives no direction, so it is taken to lie opposite the
    // other one, which makes the tangent run straight through the vertex.
    if (vertex == previous)
        a1 = ZeroAs360(NormalizeFixedAngle(a2 + kAngle180));
    if (vertex == next)
        a2 = ZeroAs360(NormalizeFixedAngle(a1 + kAngle180));

    // The tangent is perpendicular to the bisector. With previous at 180 and next at 0, read as
    // 360, the bisector is 270 and the tangents are 180 and 360.
    const Fixed bisector = NormalizeFixedAngle((a1 + a2) >> 1);
    Fixed t1 = ZeroAs360(NormalizeFixedAngle(bisector - kAngle90));
    Fixed t2 = ZeroAs360(NormalizeFixedAngle(bisector + kAngle90));

    auto distanceFromA1 = [a1](Fixed t) {
        Fixed d = t > a1 ? t - a1 : a1 - t;
        // Measures the shorter way round, so 350 and 10 degrees are 20 apart.
        if (d > kAngle180)
            d = kAngle360 - d;
        return d;
    };
    // t1 is the tangent on the previous point's side.
    if (distanceFromA1(t1) > distanceFromA1(t2))
        std::swap(t1, t2);
    t1 = NormalizeFixedAngle(t1);
    t2 = NormalizeFixedAngle(t2);

    // Each control point lies 0.39 of the way's length from the vertex along its own tangent, so a
    // neighbour 100 away gives a handle of 39.
    const Fixed length1 = RoundPlusHalf(0.39 * VectorLength(previous - vertex));
    const Fixed length2 = RoundPlusHalf(0.39 * VectorLength(next - vertex));
    SmoothControlPoints result{vertex + RotateVector({length1, 0}, t1),
                               vertex + RotateVector({length2, 0}, t2)};
    // With both neighbours in one direction the two tangents are equally far from a1, and the test
    // above keeps their order. The finished points change places here, lengths included.
    if (directionPrevious == directionNext)
        std::swap(result.towardPrevious, result.towardNext);
    return result;
}

BezierHalves SplitBezierAtHalf(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                               const LongPoint& p3)
{
    // One coordinate at a time, in 64 bits so that the sums cannot overflow.
    struct Halves {
        std::int64_t l1, l2, mid, r1, r2;
    };
    auto split = [](std::int64_t c0, std::int64_t c1, std::int64_t c2, std::int64_t c3) {
        Halves h;
        h.l1 = (c0 + c1) >> 1;
        h.r2 = (c2 + c3) >> 1;
        // A quarter of the sum is already half of the inner midpoint, ready to be added to half of
        // l1 and of r2. For 0, 8, 16, 24 this gives l1 4, l2 8, mid 12, r1 16 and r2 20; other
        // inputs lose their fractions downward.
        const std::int64_t inner = (c1 + c2) >> 2;
        h.l2 = (h.l1 >> 1) + inner;
        h.r1 = (h.r2 >> 1) + inner;
        h.mid = (h.l2 + h.r1) >> 1;
        return h;
    };
    const Halves hx = split(p0.x, p1.x, p2.x, p3.x);
    const Halves hy = split(p0.y, p1.y, p2.y, p3.y);
    auto pt = [](std::int64_t x, std::int64_t y) {
        return LongPoint{Fixed(std::uint32_t(x)), Fixed(std::uint32_t(y))};
    };
    BezierHalves result;
    // Both halves use the same middle point and the outer ends are passed on unchanged, so the
    // pieces join without a gap.
    result.first = {p0, pt(hx.l1, hy.l1), pt(hx.l2, hy.l2), pt(hx.mid, hy.mid)};
    result.second = {pt(hx.mid, hy.mid), pt(hx.r1, hy.r1), pt(hx.r2, hy.r2), p3};
    return result;
}

Fixed ArcStepForRadius(float radiusPixels)
{
    struct Step {
        float maxRadius;
        Fixed angle;
    };
    // Must stay in rising order, as the first limit not below the radius wins: 10 pixels takes
    // 22.5 degrees. At each limit the chord strays from the arc by about a quarter of a pixel, for
    // instance 13 * (1 - cos 11.25) = 0.25.
    static constexpr Step kSteps[] = {
        {1.0f, 0x5A0000},   // 90
        {3.0f, 0x2D0000},   // 45
        {13.0f, 0x168000},  // 22.5
        {52.0f, 0xB4000},   // 11.25
        {207.0f, 0x5A000},  // 5.625
        {830.0f, 0x2D000},  // 2.8125
        {3320.0f, 0x16800}, // 1.40625
    };
    for (const Step& step : kSteps) {
        if (radiusPixels <= step.maxRadius)
            return step.angle;
    }
    return 0xB400;  // 0.703125
}

// ---------------------------------------------------------------------------
// Hit tests and comparisons

bool IsNearPoint(const LongPoint& a, const LongPoint& b)
{
    // The tolerance is a square around the point, not a circle, and its edge still counts as near.
    return Abs64(std::int64_t(a.x) - b.x) <= kPointTolerance
        && Abs64(std::int64_t(a.y) - b.y) <= kPointTolerance;
}

bool HitTestSegment(POINT pt, int x1, int y1, int x2, int y2, std::int16_t penWidth,
                    std::int16_t penPosition)
{
    // 64-bit throughout: the moved and grown box may pass the int range.
    std::int64_t ax = x1, ay = y1, bx = x2, by = y2;
    const std::int64_t hw = penWidth >> 1;

    // A wide pen drawn inside or outside the outline lies beside the segment:
    // test against where the stroke is.
    if (hw > 1 && penPosition != kPenCentred) {
        std::int64_t shiftY = 0;
        // The signs suit an outline walked clockwise on the screen: its top edge runs right with
        // the inside below, its right edge runs down with the inside to the left.
        if (x1 != x2) {
            if (penPosition == kPenInside)
                shiftY = x2 >= x1 ? hw : -hw;
            else
                shiftY = x2 <= x1 ? hw : -hw;
        }
        std::int64_t shiftX = 0;
        if (y1 != y2) {
            if (penPosition == kPenInside)
                shiftX = y2 > y1 ? -hw : hw;
            else
                shiftX = y2 < y1 ? -hw : hw;
        }
        ax += shiftX;
        bx += shiftX;
        ay += shiftY;
        by += shiftY;
    }

    // Thin pens are tested as if they reached 2 pixels to each side. The box grows by one more, so
    // its sides are at least 6 long and the divisions below cannot be by zero.
    const std::int64_t w = std::max<std::int64_t>(hw, 2);
    const std::int64_t left = std::min(ax, bx) - (w + 1);
    const std::int64_t right = std::max(ax, bx) + (w + 1);
    const std::int64_t top = std::min(ay, by) - (w + 1);
    const std::int64_t bottom = std::max(ay, by) + (w + 1);
    // The platform's point-in-rectangle rule: right and bottom edges outside.
    if (!(left <= pt.x && pt.x < right && top <= pt.y && pt.y < bottom))
        return false;

    // A level or upright segment fills its box, so being in the box is enough.
    if (x1 == x2 || y1 == y2)
        return true;

    // Slanted: squeeze the box to a 1000 x 1000 square, where the segment is
    // one of its diagonals, and measure the distance from that diagonal.
    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    const std::int64_t px = (pt.x - left) * 1000 / width;
    const std::int64_t py = (pt.y - top) * 1000 / height;
    // For (0, 0) to (100, 50) and a thin pen the box is 106 by 56, and the larger quotient gives
    // 71. The point (50, 25) scales to 500, 500 and hits; (50, 35) scales to 500, 678 and misses.
    const std::int16_t tolerance = std::int16_t(std::max(2 * w * 1000 / width, 2 * w * 1000 / height));
    const bool fallingDiagonal = (x1 <= x2 && y1 <= y2) || (x1 > x2 && y1 > y2);
    const std::int16_t d = std::int16_t(fallingDiagonal ? px - py : px + py - 1000);
    return std::abs(int(d)) <= tolerance;
}

bool HitTestEllipse(POINT pt, POINT centre, std::int16_t rx, std::int16_t ry, Fixed rotation,
                    std::int16_t penWidth, std::int16_t penPosition, bool filled)
{
    // Turns the point back about the centre instead of turning the ellipse, so the rest can work
    // with upright axes.
    if (rotation != 0) {
        const SinCosTerms t(NormalizeFixedAngle(NegateFixed(rotation)));
        const LongPoint turned = RotatePointAboutBySinCos({pt.x, pt.y}, t, centre.x, centre.y);
        pt = {turned.x, turned.y};
    }

    const std::int64_t r = std::min(rx, ry);
    if (r <= 0) {
        // A flat ellipse is the segment it collapses to, tested as its box.
        // (Negative radii take this path too rather than divide by zero.)
        const std::int64_t left = std::int64_t(centre.x) - rx - 1;
        const std::int64_t right = std::int64_t(centre.x) + rx + 1;
        const std::int64_t top = std::int64_t(centre.y) - ry - 1;
        const std::int64_t bottom = std::int64_t(centre.y) + ry + 1;
        return left <= pt.x && pt.x < right && top <= pt.y && pt.y < bottom;
    }

    // The pen's width as it runs round the ellipse: between its widths
    // across the two axes once squeezed onto the circle of the shorter
    // radius.
    const std::int64_t a = std::int64_t(penWidth) * r / rx;
    const std::int64_t b = std::int64_t(penWidth) * r / ry;
    const std::int64_t effective = ((Abs64(a - b) >> 1) + a + b) >> 1;

    // Its reach inside and outside the outline, in pixels.
    std::int64_t inner, outer;
    if (penPosition == kPenCentred) {
        // An odd width rounds up on both sides, so 7 reaches 4 each way.
        inner = outer = (effective + 1) >> 1;
    } else if (penPosition == kPenInside) {
        inner = effective;
        outer = 0;
    } else {
        inner = 0;
        outer = effective;
    }
    inner = std::max<std::int64_t>(inner, 2);
    outer = std::max<std::int64_t>(outer, 2);

    // The distance from the outline, measured across it: the ellipse's
    // level g = |(x / rx, y / ry)| less 1, over how fast g grows there. A
    // squeeze onto a circle would stretch the tolerance at a long
    // ellipse's narrow ends.
    const double x = double(std::int64_t(pt.x) - centre.x);
    const double y = double(std::int64_t(pt.y) - centre.y);
    const double ax = double(rx), ay = double(ry);
    const double g = std::sqrt(x * x / (ax * ax) + y * y / (ay * ay));
    const double slope = std::sqrt(x * x / (ax * ax * ax * ax) + y * y / (ay * ay * ay * ay));
    // g grows at the rate slope / g, hence (g - 1) * g / slope. On a circle of radius 10, a point
    // 13 out has g 1.3 and slope 0.13, giving 3. At the centre the slope is 0 and the depth is the
    // shorter radius.
    double distance = slope > 0 ? (g * g - g) / slope : -double(r);
    // A pen reaching in past the centre of a small ellipse covers it whole:
    // the band is measured from as far out as the pen reaches in.
    distance -= double(std::max<std::int64_t>(0, inner - r));
    // The band's limits are whole pixels; the slack takes up rounding.
    constexpr double kSlack = 1e-6;
    // A filled ellipse has no inner limit, so everything inside the outline hits.
    if (filled && distance <= double(outer) + kSlack)
        return true;
    return -double(inner) - kSlack <= distance && distance <= double(outer) + kSlack;
}

namespace {

// The running state of PointInPolygonStep, alive for the whole program.
struct PolygonStepState {
    POINT point;
    POINT first;
    POINT second;
    POINT last;
    std::int16_t crossings = 0;
    bool crossedRight = false;
};
// There is a single record, so one polygon must be taken from start to last step before another
// begins.
PolygonStepState g_polygonStep;

void PolygonStepEdge(PolygonStepState& s, POINT a, POINT b)
{
    // Returns without touching s.last, so a repeated vertex does not hide the true previous one.
    if (a == b)
        return;
    const POINT p = s.point;
    // An edge that misses the point's row adds nothing, but its start is still recorded as the
    // vertex before the next edge.
    if (p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y)) {
        s.last = a;
        return;
    }

    std::int32_t x = a.x;
    if (a.x != b.x && a.y != b.y)
        x = TruncateToInt(a.x + (double(p.y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));

    // A crossing at the vertex a is met by both edges that share it; these
    // rules count it once where the outline crosses the point's row and not
    // at all where it only touches it.
    const bool atVertex = x == a.x && p.y == a.y && std::min(s.last.y, b.y) <= a.y
        && a.y <= std::max(s.last.y, b.y);
    bool counted = true;
    if (atVertex) {
        // Neither edge at this vertex is level, so the previous edge has already counted the
        // crossing at its end.
        if (a.y != b.y && a.y != s.last.y)
            counted = false;
        else if (a.y == s.last.y && a.y != b.y)
            counted = true;
        else
            counted = a.y >= s.last.y;
    }

    if (counted) {
        if (x <= p.x) {
            s.crossings = std::int16_t(s.crossings + 1);
            // After a level edge, an outline that goes on level or upward adds two in all, which
            // leaves odd or even as it was.
            if (atVertex && a.y == s.last.y && a.y >= b.y)
                s.crossings = std::int16_t(s.crossings + 1);
        } else if (!s.crossedRight) {
            // To the right of the point just the first crossing is counted; it serves as a marker
            // that the outline exists on that side.
            s.crossings = std::int16_t(s.crossings + 1);
            s.crossedRight = true;
        }
    }
    s.last = a;
}

}  // namespace

bool PointInPolygonStep(std::int16_t code, POINT point, POINT a, POINT b)
{
    PolygonStepState& s = g_polygonStep;
    switch (code) {
    case kPolygonStepStart:
        // Stores the first edge without testing it, since the vertex before it is not known yet.
        // The last step tests it, after the closing edge has supplied that vertex.
        s.point = point;
        s.first = a;
        s.second = b;
        s.last = a;
        s.crossings = 0;
        s.crossedRight = false;
        return false;
    case kPolygonStepEdge:
        s.point = point;
        PolygonStepEdge(s, a, b);
        return false;
    case kPolygonStepLast:
        s.point = point;
        PolygonStepEdge(s, a, b);
        PolygonStepEdge(s, b, s.first);
        PolygonStepEdge(s, s.first, s.second);
        // Inside means an odd number of crossings to the left plus the one counted to the right.
        // For a square from 0 to 10 in row 5, x = 5 counts 2 with a right crossing and is inside;
        // x = 15 counts 2 without one; x = -5 counts 1.
        return (s.crossings & 1) == 0 && s.crossedRight;
    default:
        return false;
    }
}
