#pragma once
// The records of lines, polylines and polygons, smoothed polygons, Bezier
// curves, cubic splines, and parallel (double) lines and polygons.

#include "formats/vq60/ShapeRecords.h"

#include <cstdint>
#include <vector>

namespace formatVQ60 {

// 246 bytes.
class PhVQLine : public PhVQShape {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint16_t m_angleLock = 0;   // 166
    double m_reserved168 = 0;
    DDBPoint m_start;                // 176
    DDBPoint m_end;                  // 208
    std::uint16_t m_reserved240 = 0;
    std::uint32_t m_reserved242 = 0;

    friend bool operator==(const PhVQLine&, const PhVQLine&) = default;
};

// The middle part that the point-list records share after the fill part:
// closed byte, u64 count c, then m points, m following from c's low 32 bits
// (c, 3c or 3c + 1 by class). 9 + 32m bytes.
struct PhPointList {
    std::uint8_t closed = 0;          // 202
    std::uint64_t count = 0;          // 203
    std::vector<DDBPoint> points;     // 211

    void serialize(VQ60Archive& ar, std::uint64_t perCount, std::uint64_t extra);
    friend bool operator==(const PhPointList&, const PhPointList&) = default;
};

// Polygon and polyline: c vertices; 226 + 32c bytes.
class PhVQPolygon : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    PhPointList m_list;
    std::uint64_t m_reserved0 = 0;   // after the points
    std::uint8_t m_reserved8 = 0;
    std::uint16_t m_reserved9 = 0;
    std::uint32_t m_reserved11 = 0;

    friend bool operator==(const PhVQPolygon&, const PhVQPolygon&) = default;
};

// A hatch: read and dropped; the same form as the polygon.
class PhVQHatch : public PhVQPolygon {
};

// Smoothed polygons: c points; 211 + 32c bytes.
class PhVQFreeSpline : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;
    PhPointList m_list;
    friend bool operator==(const PhVQFreeSpline&, const PhVQFreeSpline&) = default;
};

class PhVQPolySpline : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;
    PhPointList m_list;
    friend bool operator==(const PhVQPolySpline&, const PhVQPolySpline&) = default;
};

// Bezier curves and cubic splines: c segments, 3c + 1 points;
// 243 + 96c bytes.
class PhVQSpecificBezier : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;
    PhPointList m_list;
    friend bool operator==(const PhVQSpecificBezier&, const PhVQSpecificBezier&) = default;
};

class PhVQCubic : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;
    PhPointList m_list;
    friend bool operator==(const PhVQCubic&, const PhVQCubic&) = default;
};

// A parallel polygon: 3c points (the base side's corners, the offset side's
// corners, the polygon's vertices), then the band; 263 + 96c bytes.
class PhVQParallelPolygon : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    PhPointList m_list;
    PhParallelAttr m_parallel;
    std::uint64_t m_reserved = 0;

    friend bool operator==(const PhVQParallelPolygon&, const PhVQParallelPolygon&) = default;
};

// A parallel line, 418 bytes: the band, then six points: the line's start,
// the offset side's and the base side's starts, the line's end, the offset
// side's and the base side's ends.
class PhVQParallelLine : public PhVQShape {
public:
    void serialize(VQ60Archive& ar) override;

    PhParallelAttr m_parallel;       // 166
    std::uint64_t m_reserved210 = 0;
    std::uint16_t m_reserved218 = 0;
    DDBPoint m_points[6];            // 220
    std::uint32_t m_reserved412 = 0;
    std::uint16_t m_reserved416 = 0;

    friend bool operator==(const PhVQParallelLine&, const PhVQParallelLine&) = default;
};

} // namespace formatVQ60
