#pragma once
// The records of associative dimensions, their value texts, area labels and
// plain dimension lines. A dimension's text object or an area label is a
// record of its own that names its owner by id.

#include "formats/vq60/LineRecords.h"
#include "formats/vq60/ShapeRecords.h"

#include "platform/CString.h"

#include <cstdint>

namespace formatVQ60 {

// 272 bytes: a dimension line.
class PhVQDim : public PhVQLine {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint16_t m_dimFlags = 0;    // 246
    double m_reserved248 = 0;
    std::uint64_t m_labelId = 0;     // 256
    std::uint64_t m_reserved264 = 0;

    friend bool operator==(const PhVQDim&, const PhVQDim&) = default;
};

// 212 bytes; the base of the dimension records, never made for itself.
class PhVQDimension : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint16_t m_dimFlags = 0;    // 202
    std::uint32_t m_fontId = 0;      // 204
    std::uint32_t m_textSize = 0;    // 208, points

    friend bool operator==(const PhVQDimension&, const PhVQDimension&) = default;
};

// 440 + a + b + c + d bytes, the texts' lengths; the base of the associative
// dimensions, never made for itself.
class PhVQAssocDim : public PhVQDimension {
public:
    void serialize(VQ60Archive& ar) override;

    double m_measured = 0;           // 212
    PhDimFormat m_format;            // 220
    PhDimStandard m_standard;        // 268
    float m_reserved348[16] = {};    // scaled
    CString m_value;                 // 412
    CString m_tolerance1;
    CString m_tolerance2;
    std::uint64_t m_reservedE0 = 0;
    std::uint32_t m_reservedE8 = 0;
    CString m_label;

    friend bool operator==(const PhVQAssocDim&, const PhVQAssocDim&) = default;
};

// Linear and radial dimensions: 884 + a + b + c + d bytes.
class PhVQLineDim : public PhVQAssocDim {
public:
    void serialize(VQ60Archive& ar) override;

    DDBPoint m_points[13];
    std::uint32_t m_reserved416 = 0;
    double m_reserved420 = 0;
    double m_reserved428 = 0;
    std::uint64_t m_reserved436 = 0;

    friend bool operator==(const PhVQLineDim&, const PhVQLineDim&) = default;
};

// Centre marks: 504 + a + b + c + d bytes.
class PhVQCenterDim : public PhVQAssocDim {
public:
    void serialize(VQ60Archive& ar) override;

    DDBPoint m_centre;
    PhPoint3 m_radii;                // vertical, horizontal
    std::uint64_t m_reserved56 = 0;

    friend bool operator==(const PhVQCenterDim&, const PhVQCenterDim&) = default;
};

// Angular dimensions: 852 + a + b + c + d bytes.
class PhVQAngularDim : public PhVQAssocDim {
public:
    void serialize(VQ60Archive& ar) override;

    DDBPoint m_points[11];
    double m_radius = 0;             // scaled
    double m_startAngle = 0;
    double m_sweep = 0;
    std::uint16_t m_value376 = 0;    // written 4
    double m_reserved378 = 0;
    double m_reserved386 = 0;
    std::uint16_t m_reserved394 = 0;
    double m_reserved396 = 0;
    std::uint64_t m_reserved404 = 0;

    friend bool operator==(const PhVQAngularDim&, const PhVQAngularDim&) = default;
};

// The text object of a dimension line: 296 + L bytes.
class PhVQDimStr : public PhVQDimension {
public:
    void serialize(VQ60Archive& ar) override;

    DDBPoint m_position;             // 212
    DDBPoint m_offset;               // 244
    std::uint64_t m_ownerId = 0;     // 276
    CString m_text;                  // 284
    std::uint64_t m_reserved = 0;

    friend bool operator==(const PhVQDimStr&, const PhVQDimStr&) = default;
};

// An area label: 286 + L bytes.
class PhVQArea : public PhVQDimension {
public:
    void serialize(VQ60Archive& ar) override;

    double m_area = 0;               // 212, not scaled
    std::uint64_t m_ownerId = 0;     // 220
    DDBPoint m_point;                // 228
    CString m_text;                  // 260
    std::uint16_t m_reserved0 = 0;   // after the text
    std::uint32_t m_reserved2 = 0;
    std::uint64_t m_reserved6 = 0;
    std::uint64_t m_reserved14 = 0;

    friend bool operator==(const PhVQArea&, const PhVQArea&) = default;
};

} // namespace formatVQ60
