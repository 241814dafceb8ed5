#pragma once
// The records of text objects with their style runs, placed bitmaps, groups
// and meta-polygons (compound outlines). Groups and meta-polygons carry only
// their members' ids: the members are records of their own that follow and
// name them as parent.

#include "formats/vq60/ShapeRecords.h"

#include "platform/CString.h"

#include <cstdint>
#include <vector>

namespace formatVQ60 {

// 472 + L + 20r bytes.
class PhVQText : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_reserved202 = 0;
    PhDRect m_rect206;
    std::uint8_t m_mode = 0;         // 238: 1 fixed frame
    std::uint8_t m_reserved239 = 0;
    double m_reserved240 = 0;
    std::int32_t m_lineSpacing = 0;  // 248: -3, -2, -1
    std::int16_t m_justification = 0;  // 252: 0, 1, -1
    PhDRect m_frame;                 // 254: device pixels; not read
    PhDRect m_frame2;                // 286: the same again
    std::uint64_t m_textLength = 0;  // 318: L, text bytes
    DDBPoint m_corners[4];           // 326
    CString m_text;                  // 454: line breaks are CR
    std::uint64_t m_runCount = 0;    // r
    std::vector<PhVQTextScript> m_runs;
    std::uint64_t m_reserved0 = 0;   // after the runs
    std::uint16_t m_reserved8 = 0;

    friend bool operator==(const PhVQText&, const PhVQText&) = default;
};

// 354 bytes.
class PhVQBitmap : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    DDBPoint m_corners[4];           // 202: top-left, top-right, bottom-right, bottom-left
    PhShortRect m_source;            // 330
    std::uint32_t m_bitmapIndex = 0;  // 338: position in the bitmap table
    float m_reserved342 = 0;
    std::uint64_t m_reserved346 = 0;

    friend bool operator==(const PhVQBitmap&, const PhVQBitmap&) = default;
};

// 182 + 8n bytes.
class PhVQGroup : public PhVQShape {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint64_t m_count = 0;       // 166
    std::vector<std::uint64_t> m_memberIds;  // 174
    std::uint64_t m_reserved = 0;

    friend bool operator==(const PhVQGroup&, const PhVQGroup&) = default;
};

// 254 + 8n bytes.
class PhVQMetaPoly : public PhVQFillShape {
public:
    void serialize(VQ60Archive& ar) override;

    PhPoint3 m_start;                // 202
    std::uint8_t m_closed = 0;       // 226
    std::uint32_t m_edgeRecords = 0;  // 227
    std::uint32_t m_reserved231 = 0;
    std::uint64_t m_count = 0;       // 235
    std::vector<std::uint64_t> m_edgeIds;  // 243
    std::uint64_t m_reserved0 = 0;   // after the ids
    std::uint8_t m_reserved8 = 0;
    std::uint16_t m_reserved9 = 0;

    friend bool operator==(const PhVQMetaPoly&, const PhVQMetaPoly&) = default;
};

} // namespace formatVQ60
