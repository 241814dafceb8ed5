#pragma once
// The objects the large-drawing benchmarks fill their drawings with: for an
// even i a line, for an odd i a closed five-sided polygon with a palette
// fill, its corner at (x, y), extents up to date.

#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"

inline CVQShape* MakeLineOrPolygon(int i, Fixed x, Fixed y, BYTE widthCode)
{
    CVQShape* shape;
    if (i % 2) {
        auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 5, true);
        const LongPoint corners[5] = {{x, y}, {x + 0x50000, y}, {x + 0x60000, y + 0x20000},
                                      {x + 0x30000, y + 0x30000}, {x, y + 0x20000}};
        for (int k = 0; k < 5; ++k)
            polygon->SetShapePoint(k, corners[k]);
        polygon->m_fill.m_kind = 1;
        polygon->m_fill.m_value = 0x01000000 | (i % 83);
        shape = polygon;
    } else {
        shape = new CVQLineShape(LongPoint{x, y}, LongPoint{x + 0x50000, y + 0x30000}, 0);
    }
    shape->m_pen.m_widthCode = widthCode;
    shape->UpdateExtents();
    return shape;
}
