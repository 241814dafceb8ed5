#pragma once
// The records of rectangles, rounded rectangles, circles, ellipses and arcs.

#include "formats/vq60/ShapeRecords.h"

#include <cstdint>
#include <vector>

namespace formatVQ60 {

// 338 bytes: the four corners in the rectangle's own order.
class PhVQRectangle : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    DDBPoint m_corners[4];           // 202
    std::uint64_t m_reserved330 = 0;

    friend bool operator==(const PhVQRectangle&, const PhVQRectangle&) = default;
};

// 381 bytes.
class PhVQRndRectangle : public PhVQRectangle {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_cornerMode = 0;  // 338: the system's modes 0, 1, 2 as 3, 2, 1
    DDBPoint m_cornerSize;           // 342
    std::uint32_t m_reserved374 = 0;
    std::uint8_t m_reserved378 = 0;
    std::uint16_t m_reserved379 = 0;

    friend bool operator==(const PhVQRndRectangle&, const PhVQRndRectangle&) = default;
};

// 229 + 32k bytes: k = 2, 3, 4 points for circle kinds 0, 1, 2 and none for
// any other kind.
class PhVQCircle : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;
    // The number of points a record of this circle kind carries.
    static std::uint32_t PointCount(std::uint32_t kind);

    std::uint32_t m_kind = 0;        // 202: 0 centre and radius, 1 diameter, 2 three points
    double m_radius = 0;             // 206, scaled
    std::vector<DDBPoint> m_points;  // 214: the centre first
    std::uint64_t m_reserved0 = 0;   // after the points
    std::uint8_t m_reserved8 = 0;
    std::uint16_t m_reserved9 = 0;
    std::uint32_t m_reserved11 = 0;

    friend bool operator==(const PhVQCircle&, const PhVQCircle&) = default;
};

// 261 bytes.
class PhVQEllipse : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_kind = 0;        // 202
    DDBPoint m_centre;               // 206
    float m_radiusV = 0;             // 238, scaled
    float m_radiusH = 0;             // 242, scaled
    std::uint64_t m_reserved246 = 0;
    std::uint8_t m_reserved254 = 0;
    std::uint16_t m_reserved255 = 0;
    std::uint32_t m_reserved257 = 0;

    friend bool operator==(const PhVQEllipse&, const PhVQEllipse&) = default;
};

// 389 bytes; the base of the arc record, never made for itself. Angles are
// bearings from the centre in degrees, 0 up and 90 to the right.
class PhVQProtoArc : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    PhPoint3 m_radii;                // 202: vertical, horizontal
    double m_startAngle = 0;         // 226
    double m_endAngle = 0;           // 234
    std::uint8_t m_reverse = 0;      // 242
    DDBPoint m_start;                // 243
    DDBPoint m_end;                  // 275
    DDBPoint m_third;                // 307
    std::uint32_t m_arcKind = 0;     // 339: 0 circular, 2 three points, 3 elliptic
    DDBPoint m_centre;               // 343
    std::uint64_t m_reserved375 = 0;
    std::uint16_t m_reserved383 = 0;
    std::uint32_t m_reserved385 = 0;

    friend bool operator==(const PhVQProtoArc&, const PhVQProtoArc&) = default;
};

// 397 bytes.
class PhVQArc : public PhVQProtoArc {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint64_t m_reserved389 = 0;

    friend bool operator==(const PhVQArc&, const PhVQArc&) = default;
};

} // namespace formatVQ60
