#pragma once
// The settings of a parallel line or polygon: where the band lies on the
// drawn path, which ends are closed, how corners join, the fill between the
// two lines and their distance.

#include "kernel/FillModel.h"
#include "kernel/FixedMath.h"

#include <cstdint>

class CArchive;

class ParallelAttr {
public:
    enum Alignment : std::int16_t { kAlignRight = 0, kAlignCentred = 1, kAlignLeft = 2 };
    // End caps: bit 0 closes the band across its start, bit 1 across its end.
    enum : std::int16_t { kCapStart = 1, kCapEnd = 2 };

    // Centred, both ends closed, the first joint style, a band fill of the
    // given kind in palette entry 0, 9 points wide.
    explicit ParallelAttr(int fillKind);

    friend bool operator==(const ParallelAttr&, const ParallelAttr&) = default;

    std::int16_t m_alignment;
    std::int16_t m_endCaps;
    std::int16_t m_lineJoints;
    FillModel m_fill;     // owns its bitmap like any fill; copies duplicate it
    Fixed m_width;
};

// Alignment, end caps, line joints (int16 each), the band fill in its own
// form (whose opacity follows the document version) and the width (int32).
// Reading changes the record only on success.
CArchive& operator<<(CArchive& ar, const ParallelAttr& attr);
CArchive& operator>>(CArchive& ar, ParallelAttr& attr);
