/*
 * Turns angles and offsets on an unrotated ellipse into device pixels around its centre, applying
 * the rotation when there is one. Without rotation, PointAt truncates through OffsetPoint while
 * EllipsePointAt rounds, so the two can differ by a pixel: an offset of 2.7 gives 2 in one and 3
 * in the other.
 */
#include "render/ArcOutlineParams.h"

#include <algorithm>
#include <cstdint>

namespace {

// Offsets stay in 32 bits (saturating): at high zoom radii pass 32,767 pixels.
LONG centrePlus(LONG centre, std::int32_t offset)
{
    const std::int64_t v = std::int64_t(centre) + offset;
    return LONG(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

POINT ArcOutlineParams::OffsetPoint(double u, double v) const
{
    if (rotation == 0)
        return POINT{centrePlus(centre.x, TruncateToInt(u)), centrePlus(centre.y, TruncateToInt(v))};
    // As s holds minus the sine, a quarter turn (s = -1, c = 0) takes the offset (10, 0) to (0,
    // -10).
    const double s = rotationTerms.x;
    const double c = rotationTerms.y;
    return POINT{centrePlus(centre.x, RoundHalfAway(c * u - s * v)),
                 centrePlus(centre.y, RoundHalfAway(c * v + s * u))};
}

POINT ArcOutlineParams::PointAt(Fixed angle, double rx, double ry) const
{
    return OffsetPoint(rx * FixedCos(angle), ry * FixedSin(angle));
}

POINT EllipsePointAt(const ArcOutlineParams& params, Fixed angle)
{
    const double u = params.radiusX * FixedCos(angle);
    const double v = params.radiusY * FixedSin(angle);
    if (params.rotation == 0)
        return POINT{centrePlus(params.centre.x, RoundHalfAway(u)), centrePlus(params.centre.y, RoundHalfAway(v))};
    const double s = params.rotationTerms.x;
    const double c = params.rotationTerms.y;
    return POINT{centrePlus(params.centre.x, RoundHalfAway(c * u - s * v)),
                 centrePlus(params.centre.y, RoundHalfAway(c * v + s * u))};
}
