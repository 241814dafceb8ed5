#pragma once
// What the parallel line and the parallel polygon share: the two side lines
// of one segment of a band, the width in pixels at which a band is hit, and
// the band fill's palette colours and pattern references, which travel with
// the shape like those of its pen and fill.

#include "kernel/FillModel.h"
#include "kernel/FixedMath.h"
#include "model/PatternRefs.h"

#include <cstdint>

class CMapper;
class CSolvaneDoc;
class ParallelAttr;

// The side lines of the band along the segment from p to q: line A from a0
// (beside p) to a1 (beside q), and line B from b0 to b1. Alignment 0 keeps
// line B on the segment with line A the width away on the right-hand side
// of the direction p to q as seen on the screen, 2 on the left-hand side;
// 1 centres the band on the segment.
struct BandSides {
    LongPoint a0, a1;
    LongPoint b0, b1;
};
BandSides BandSidesOf(const LongPoint& p, const LongPoint& q, const ParallelAttr& attr);

// The pen width in pixels with which a segment's band is hit: the band's
// width at the mapper's zoom, so that what hits is what is drawn.
std::int16_t BandHitWidth(const CMapper& mapper, Fixed width);

// The pen position with which a segment's band is hit: the side the band
// lies on, as BandSidesOf puts it (right of the direction for any alignment
// other than 1 and 2).
std::int16_t BandHitPosition(std::int16_t alignment);

// A palette colour of the band fill becomes plain RGB; with convertPatterns
// (stationery), a pattern item beyond the factory ones becomes the band
// fill's own bitmap, as for the pen.
void ResolveBandFillColors(const CSolvaneDoc& doc, FillModel& fill, bool convertPatterns);

inline PaintRef BandPaint(FillModel& fill)
{
    return {fill.m_kind, fill.m_value};
}
