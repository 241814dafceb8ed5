/*
 * Converts the raw values of one tag to 16- or 32-bit integers or to floats, and gives them back
 * as integers by index. Set checks the pair of types and the amount of data before it converts
 * anything, and the target type decides which of the two vectors it fills and Value later reads.
 * After a refused Set, Value gives 0 for every index.
 */
#include "exchange/TiffField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int TiffTypeSize(WORD type)
{
    switch (type) {
    case TIFF_BYTE:
    case TIFF_ASCII:
        return 1;
    case TIFF_SHORT:
    case TIFF_TYPE6:
        return 2;
    case TIFF_LONG:
        return 4;
    case TIFF_RATIONAL:
        return 8;
    default:
        return 0;
    }
}

namespace {

DWORD Load32(const BYTE* p)
{
    // Copied rather than read through a cast pointer, since the bytes may not be aligned for a
    // DWORD.
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}

WORD Load16(const BYTE* p)
{
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

bool TiffField::Set(WORD sourceType, std::span<const BYTE> nativeValues, DWORD count, WORD targetType)
{
    *this = TiffField();
    const int size = TiffTypeSize(sourceType);
    const bool integerSource = sourceType == TIFF_BYTE || sourceType == TIFF_SHORT || sourceType == TIFF_LONG;
    const bool rationalSource = sourceType == TIFF_RATIONAL;
    const bool integerTarget = targetType == TIFF_SHORT || targetType == TIFF_LONG;
    // A count of 0 passes and gives a present field without values.
    if (size == 0 || nativeValues.size() < size_t(count) * size_t(size))
        return false;
    if (targetType == TIFF_FLOAT_VALUE) {
        // Integers convert to SHORT or LONG, a RATIONAL to a float or SHORT but not to LONG.
        if (!rationalSource)
            return false;
    } else if (!integerTarget || !(integerSource || (rationalSource && targetType == TIFF_SHORT))) {
        return false;
    }

    const std::uint64_t maximum = targetType == TIFF_SHORT ? 0xFFFF : 0xFFFFFFFF;
    if (targetType == TIFF_FLOAT_VALUE)
        m_floats.reserve(count);
    else
        m_values.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* p = nativeValues.data() + size_t(i) * size_t(size);
        if (rationalSource) {
            const std::uint64_t num = Load32(p);
            const std::uint64_t den = Load32(p + 4);
            if (targetType == TIFF_FLOAT_VALUE) {
                m_floats.push_back(den == 0 ? 0.0f : float(double(num) / double(den)));
                continue;
            }
            // Rounds to nearest, halves upwards: 7/2 gives (7 + 1) / 2 = 4. A zero denominator
            // gives 0.
            std::uint64_t v = den == 0 ? 0 : (num + den / 2) / den;
            if (v > maximum) {
                v = maximum;
                m_clamped = true;
            }
            m_values.push_back(DWORD(v));
            continue;
        }
        std::uint64_t v = sourceType == TIFF_BYTE ? *p : sourceType == TIFF_SHORT ? Load16(p) : Load32(p);
        // A LONG of 70000 kept as SHORT becomes 65535 and marks the field as clamped.
        if (v > maximum) {
            v = maximum;
            m_clamped = true;
        }
        m_values.push_back(DWORD(v));
    }
    m_present = true;
    m_type = targetType;
    m_count = count;
    return true;
}

DWORD TiffField::Value(size_t i) const
{
    if (m_type == TIFF_FLOAT_VALUE) {
        if (i >= m_floats.size())
            return 0;
        const double v = std::round(double(m_floats[i]));
        // The range is checked before the cast, because converting a double that DWORD cannot hold
        // is undefined.
        return v <= 0 ? 0 : v >= 4294967295.0 ? 0xFFFFFFFF : DWORD(v);
    }
    return i < m_values.size() ? m_values[i] : 0;
}
