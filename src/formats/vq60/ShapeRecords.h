#pragma once
// The head of every shape record of the .vq60 format, the fill part of
// closed shapes, text runs and property-list elements.

#include "formats/vq60/Serializable.h"
#include "formats/vq60/VQ60SubRecords.h"

#include <cstdint>
#include <vector>

namespace formatVQ60 {

// Flags of a shape record (offset 142).
enum ShapeFlags : std::uint32_t {
    kFlagLocked = 0x8,
    kFlagDatumCentre = 0x20,
    kFlagDatumCustom = 0x40,
    kFlagMetaPolyMember = 0x100,
    kFlagEndStyleMask = 0xC00,   // pen end style; vertical alignment in text records
};

// 166 bytes. Storing writes the three head words as they stand and notes
// where the record began; loading starts after them (offset 12), because
// the reader has read them to choose the record's class.
class PhVQShape : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_type = 0;        // 0: the record's kind
    std::uint32_t m_length = 0;      // 4: bytes after the 12 head bytes
    std::uint32_t m_zero = 0;        // 8
    PhPoint3 m_datum;                // 12
    std::uint64_t m_id = 0;          // 36
    std::uint64_t m_parentId = 0;    // 44: group or meta-polygon, 0 at layer level
    std::uint64_t m_propertyFlag = 0;  // 52
    std::uint32_t m_propListForm = 0;  // 60: a property list follows for 0 and 1
    std::uint64_t m_infoFlag = 0;    // 64: five information strings follow
    double m_rotation = 0;           // 72: degrees, not scaled
    PhPen m_pen;                     // 80
    std::uint32_t m_flags = 0;       // 142
    std::uint32_t m_reserved146 = 0;
    std::uint64_t m_reserved150 = 0;
    std::int32_t m_reserved158 = 0;
    std::int32_t m_reserved162 = 0;

    friend bool operator==(const PhVQShape&, const PhVQShape&) = default;
};

// 202 bytes: a shape record with a fill.
class PhVQFillShape : public PhVQShape {
public:
    void serialize(VQ60Archive& ar) override;

    PhColor m_fill;                  // 166
    std::uint8_t m_reserved194 = 0;
    std::uint32_t m_reserved195 = 0;
    std::uint8_t m_reserved199 = 0;
    std::uint16_t m_reserved200 = 0;

    friend bool operator==(const PhVQFillShape&, const PhVQFillShape&) = default;
};

// One style run of a text record (20 bytes).
class PhVQTextScript : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_firstChar = 0;   // index of the run's first character
    std::int16_t m_height = 0;       // |LOGFONT height|; not read back
    std::int16_t m_size = 0;         // points; not read back
    std::int16_t m_fontId = 0;
    std::uint8_t m_style = 0;        // 1 bold, 2 italic, 4 underline
    std::uint8_t m_reserved11 = 0;
    std::uint16_t m_size2 = 0;       // points: the copy read back
    PhRGB m_color;                   // each component the byte * 256

    friend bool operator==(const PhVQTextScript&, const PhVQTextScript&) = default;
};

// One element of the property list in a shape record's trailer (24 + d bytes).
class PhPropListElem : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_code = 0;        // 102 attached label, 600 + i otherwise
    std::uint64_t m_zero = 0;
    std::uint64_t m_id = 0;
    std::uint32_t m_dataLength = 0;
    std::vector<std::uint8_t> m_data;

    friend bool operator==(const PhPropListElem&, const PhPropListElem&) = default;
};

} // namespace formatVQ60
