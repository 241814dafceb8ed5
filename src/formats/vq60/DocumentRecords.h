#pragma once
// The records that describe the document rather than its objects: a layer of
// the layer table, the flat page-format and print-settings records, and a
// palette entry.

#include "formats/vq60/Serializable.h"
#include "formats/vq60/VQ60SubRecords.h"

#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <vector>

namespace formatVQ60 {

// 78 + L bytes.
class LayerStruct : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    // Layer flags: shown and not greyed; the writer adds 0x2C.
    static constexpr std::uint16_t kShown = 0x02;
    static constexpr std::uint16_t kNotGreyed = 0x10;
    static constexpr std::uint16_t kBaseFlags = 0x2C;

    std::uint64_t m_recordCount = 0;  // 0
    std::uint64_t m_blockOffset = 0;  // 8
    std::uint64_t m_blockLength = 0;  // 16
    std::array<std::uint32_t, 7> m_reserved24{};
    std::uint32_t m_active = 0;       // 52
    std::uint32_t m_value56 = 0;      // 56, written 6
    std::array<std::uint32_t, 2> m_scale{};  // 60: the layer's scale ratio
    std::uint32_t m_grid = 0;         // 68: grid index - 1
    std::uint16_t m_flags = 0;        // 72
    CString m_name;                   // 74

    friend bool operator==(const LayerStruct&, const LayerStruct&) = default;
};

// 4 bytes, or 8 + n when the presence word is not 0.
class FlatPageFormat : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_present = 0;
    std::uint32_t m_count = 0;
    std::vector<std::uint8_t> m_data;

    friend bool operator==(const FlatPageFormat&, const FlatPageFormat&) = default;
};

class FlatPrintSettings : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_present = 0;
    std::uint32_t m_count = 0;
    std::vector<std::uint8_t> m_data;

    friend bool operator==(const FlatPrintSettings&, const FlatPrintSettings&) = default;
};

// 16 bytes: the colour, each 8-bit component c stored as c * 257.
class PhPaletteEntry : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    PhRGB m_color;
    std::uint16_t m_value6 = 0;      // written 2
    std::uint16_t m_value8 = 0;
    std::array<std::uint16_t, 3> m_reserved10{};

    friend bool operator==(const PhPaletteEntry&, const PhPaletteEntry&) = default;
};

} // namespace formatVQ60
