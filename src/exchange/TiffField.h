#pragma once
// One tag of an image file directory as the reader keeps it: whether the
// tag was there, the type its values were converted to, their count and the
// values themselves.

#include "platform/Win32.h"

#include <cstdint>
#include <span>
#include <vector>

// Value types of a directory entry, with the sizes the reader gives them.
enum TiffType : WORD {
    TIFF_BYTE = 1,
    TIFF_ASCII = 2,
    TIFF_SHORT = 3,
    TIFF_LONG = 4,
    TIFF_RATIONAL = 5,
    TIFF_TYPE6 = 6,        // taken as 2 bytes a value; converts to nothing
    TIFF_FLOAT_VALUE = 100 // a RATIONAL converted to a float; never in a file
};

// Bytes per value of a type; 0 for a type the reader does not know.
int TiffTypeSize(WORD type);

class TiffField {
public:
    // Converts `count` raw values of `sourceType`, already in native byte
    // order as 1-, 2-, 4- or 8-byte items (a RATIONAL as numerator then
    // denominator), to `targetType` (TIFF_SHORT, TIFF_LONG or
    // TIFF_FLOAT_VALUE). Returns false, leaving the field absent, for a pair
    // of types that does not convert.
    bool Set(WORD sourceType, std::span<const BYTE> nativeValues, DWORD count, WORD targetType);

    bool IsPresent() const { return m_present; }
    WORD Type() const { return m_type; }
    DWORD Count() const { return m_count; }
    // True when a value was too large for the type and was cut to its maximum.
    bool WasClamped() const { return m_clamped; }

    // Value i as an integer (0 when there is none); for the float type, the
    // value rounded.
    DWORD Value(size_t i = 0) const;
    std::span<const DWORD> Values() const { return m_values; }

private:
    bool m_present = false;
    WORD m_type = 0;
    DWORD m_count = 0;
    bool m_clamped = false;
    std::vector<DWORD> m_values;  // SHORT and LONG targets
    std::vector<float> m_floats;  // the float target
};
