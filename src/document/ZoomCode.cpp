/*
 * Packs a magnification into 16 bits by way of its base-2 logarithm and unpacks it again,
 * splitting the result into a whole level and, where that is not exact, a factor.
 */
#include "document/ZoomCode.h"

#include "kernel/FixedMath.h"

#include <bit>
#include <cmath>

std::int16_t EncodeZoomCode(std::int16_t level, double factor)
{
    // A factor that has no logarithm is no factor.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return level;
    // Factor 0.5 gives v = -1024 (0xFC00), then code 0x1F, and the inversion makes it 0xFFFF, the
    // same as level -1.
    const std::uint16_t v = std::uint16_t(RoundHalfAway(std::log(factor) * 1024.0 / std::log(2.0)));
    std::uint16_t code = std::uint16_t(((v & 0x3FF) << 5) | ((v >> 10) & 0x1F));
    if (v & 0x8000)
        code ^= 0xFFE0;
    return std::int16_t(code);
}

double ZoomCodeToFactor(std::int16_t code)
{
    std::uint16_t c = std::uint16_t(code);
    const bool negative = (c & 0x8000) != 0;
    if (negative)
        c ^= 0xFFE0;
    std::uint16_t v = std::uint16_t(((c & 0x1F) << 10) | ((c >> 5) & 0x3FF));
    if (negative)
        v |= 0x8000;
    return std::exp2(std::int16_t(v) / 1024.0);
}

int ZoomFactorToLevel(double factor)
{
    // The bit width rounds the logarithm down: 0.75 becomes 768, ten bits wide, so level -1.
    const std::uint16_t r = std::uint16_t(RoundHalfAway(factor * 1024.0));
    return int(std::bit_width(r)) - 11;
}

void SplitZoomFactor(double factor, int& level, double& factorOut)
{
    level = ZoomFactorToLevel(factor);
    factorOut = factor == ZoomCodeToFactor(std::int16_t(level)) ? 0.0 : factor;
}

void DecodeZoomCode(std::int16_t code, int& level, double& factor)
{
    SplitZoomFactor(ZoomCodeToFactor(code), level, factor);
}

double ResolveZoomFactor(std::int16_t code, double factor)
{
    return factor != 0.0 ? factor : ZoomCodeToFactor(code);
}
