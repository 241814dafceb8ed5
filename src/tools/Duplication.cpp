/*
 * Computes where copies go without touching a drawing object. LinearDirectionStep yields the steps
 * that LinearCopyOffsets combines into a grid; CircularPlacements takes its step from
 * CircularAngleStep and lists a turn and an outward offset for each copy, and CircularRadialMove
 * makes a move out of such an offset once the point has been turned. Products of counts and steps
 * are formed wider than Fixed and narrowed afterwards.
 */
#include "tools/Duplication.h"

#include "platform/Win32.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kFullTurn = std::int64_t(360) << 16;

// Held to the int range: copies placed beyond it land on its edge instead
// of wrapping round to the other side of the drawing.
Fixed ClampToFixed(std::int64_t v)
{
    if (v > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return Fixed(v);
}

Fixed RoundToFixed(double v)
{
    const double r = std::round(v);   // half away from zero
    // The negated comparison is also true for a NaN, which then gives 0 instead of reaching the
    // cast.
    if (!(r < 2147483647.0))
        return r != r ? 0 : std::numeric_limits<std::int32_t>::max();
    if (!(r > -2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return Fixed(r);
}

// trunc(k x step + 0.5), exact in 64 bits for every count and step.
std::int64_t Multiple(int k, Fixed step)
{
    return std::int64_t(std::trunc(double(k) * double(step) + 0.5));
}

Fixed NormaliseAngle(std::int64_t angle)
{
    // The remainder keeps the sign of the angle: -90 degrees stays -90 here and becomes 270 below.
    std::int64_t a = angle % kFullTurn;
    if (a < 0)
        a += kFullTurn;
    return Fixed(a);
}

}  // namespace

LongPoint LinearDirectionStep(bool offsetMode, Fixed a, Fixed b)
{
    if (offsetMode)
        return LongPoint{a, b};
    return LongPoint{RoundToFixed(double(a) * FixedCos(b)), RoundToFixed(double(a) * FixedSin(b))};
}

std::vector<LongPoint> LinearCopyOffsets(int n1, int n2, const LongPoint& step1, const LongPoint& step2)
{
    std::vector<LongPoint> offsets;
    if (n1 < 1 || n2 < 1 || (n1 == 1 && n2 == 1))
        return offsets;
    offsets.reserve(std::size_t(n1) * std::size_t(n2) - 1);
    for (int i = 0; i < n2; ++i) {
        for (int j = 0; j < n1; ++j) {
            if (i == 0 && j == 0)
                continue;
            // Both terms are added in 64 bits before clamping. With n1 = 3, n2 = 2 and steps (100,
            // 0) and (0, 50) the list is (100, 0), (200, 0), (0, 50), (100, 50), (200, 50).
            offsets.push_back(LongPoint{ClampToFixed(Multiple(j, step1.x) + Multiple(i, step2.x)),
                                        ClampToFixed(Multiple(j, step1.y) + Multiple(i, step2.y))});
        }
    }
    return offsets;
}

Fixed CircularAngleStep(const CircularDupParams& params)
{
    if (!params.proportional || params.copies <= 1)
        return params.angle;
    // Four copies over a full turn stand 90 degrees apart; four over a 90 degree arc stand 30
    // apart.
    const int divisor = params.angle == Fixed(kFullTurn) ? params.copies : params.copies - 1;
    return Fixed(params.angle / divisor);
}

std::vector<CircularPlacement> CircularPlacements(const CircularDupParams& params)
{
    std::vector<CircularPlacement> placements;
    const int r = params.rings;
    const int n = params.copies;
    if (r < 1 || n < 1 || (r == 1 && n == 1))
        return placements;
    const Fixed step = CircularAngleStep(params);
    placements.reserve(std::size_t(r) * std::size_t(n) - 1);
    for (int i = 0; i < r; ++i) {
        // The running angle is kept within a turn, so that many rings or a
        // large shift never overflow it.
        std::int64_t running = NormaliseAngle(std::int64_t(i) * params.shift);
        const Fixed offset = ClampToFixed(std::int64_t(i) * params.radius);
        for (int j = 0; j < n; ++j) {
            if (i != 0 || j != 0)
                placements.push_back(CircularPlacement{i, j, Fixed(running), offset});
            // Advances past the skipped original too, so that copy 1 of ring 0 stands one step on.
            running = NormaliseAngle(running + step);
        }
    }
    return placements;
}

LongPoint CircularRadialMove(const LongPoint& p, const LongPoint& centre, Fixed offset, Fixed angle)
{
    if (offset == 0)
        return LongPoint{0, 0};
    const LongPoint d = p - centre;
    const Fixed length = FixedVectorLength(d);
    if (length == 0)
        return LongPoint{RoundToFixed(double(offset) * FixedCos(angle)), RoundToFixed(double(offset) * FixedSin(angle))};
    // For d = (3.0, 4.0) and offset 10.0 the inner divisions give (30.0, 40.0), and dividing by
    // the length 5.0 gives (6.0, 8.0).
    return LongPoint{MulDiv(MulDiv(d.x, offset, 65536), 65536, length),
                     MulDiv(MulDiv(d.y, offset, 65536), 65536, length)};
}
