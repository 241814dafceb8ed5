/*
 * Turns 16.16 fixed-point lengths into doubles at real size, a point through the same conversion
 * per coordinate.
 */
#include "kernel/Measures.h"

double FixedToUnits(const ScalePair& scale, Fixed value)
{
    return double(value) / 65536.0 * double(scale.denominator) / double(scale.numerator);
}

UnitsPoint PointToUnits(const ScalePair& scale, const LongPoint& p)
{
    return {FixedToUnits(scale, p.x), FixedToUnits(scale, p.y)};
}
