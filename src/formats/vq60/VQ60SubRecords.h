#pragma once
// The small records that the .vq60 format's object and document records
// embed: points, colours, pens, parallel-band attributes, dimension settings,
// text formats and gradient stops. Each holds its fields in file order; the
// archive moves them (VQ60Archive::SerializeColor and its kin). Sizes in the
// comments are file bytes. A default-made record is all zeros except the
// text-centred flag of a dimension format, which starts at 1.

#include <array>
#include <cstdint>

namespace formatVQ60 {

// Three scaled f64, vertical coordinate first (24 bytes).
struct PhPoint3 {
    double y = 0;
    double x = 0;
    double z = 0;   // a third value every writer leaves 0
    friend bool operator==(const PhPoint3&, const PhPoint3&) = default;
};

// One vertex of a point list (32 bytes).
struct DDBPoint {
    PhPoint3 pt;
    std::uint32_t value = 0;
    std::uint8_t kind = 0;    // 0x81 defining point, 0x90 band side, 0x91 angle vertex, 1 or 0 on smoothed curves
    std::uint8_t flag = 0;
    std::uint16_t value2 = 0;
    friend bool operator==(const DDBPoint&, const DDBPoint&) = default;
};

// Four scaled f64: top, left, bottom, right (32 bytes).
struct PhDRect {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const PhDRect&, const PhDRect&) = default;
};

// Three 16-bit components (6 bytes).
struct PhRGB {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    friend bool operator==(const PhRGB&, const PhRGB&) = default;
};

// Four i16: top, left, bottom, right (8 bytes).
struct PhShortRect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
    friend bool operator==(const PhShortRect&, const PhShortRect&) = default;
};

// A colour or a pattern reference (28 bytes).
struct PhColor {
    float red = 0;       // components 0 to 1
    float green = 0;
    float blue = 0;
    float alpha = 0;
    std::uint32_t kind = 0;    // 0 none, 1 colour, 2 pattern
    std::uint32_t index = 0;   // 1-based pattern number for kind 2
    std::uint32_t reserved = 0;
    friend bool operator==(const PhColor&, const PhColor&) = default;
};

// A pen (62 bytes).
struct PhPen {
    PhColor color;
    double width = 0;               // points, never scaled
    std::uint8_t startMark = 0;
    std::uint8_t endMark = 0;
    std::uint32_t position = 0;     // pen position + 1
    std::array<std::uint8_t, 16> dash{};
    std::uint32_t reserved = 0;
    friend bool operator==(const PhPen&, const PhPen&) = default;
};

// The band of a parallel line or polygon (44 bytes).
struct PhParallelAttr {
    PhColor color;
    double width = 0;               // scaled
    std::array<std::uint8_t, 4> settings{};
    std::uint32_t reserved = 0;
    friend bool operator==(const PhParallelAttr&, const PhParallelAttr&) = default;
};

// A dimension standard (80 bytes); the lengths are scaled.
struct PhDimStandard {
    std::uint16_t metric = 0;
    std::uint16_t reserved = 0;
    std::uint32_t reserved2 = 0;
    double witnessExtension = 0;
    double witnessGap = 0;
    double textGap = 0;
    double leaderLength = 0;
    double outsideLength = 0;
    std::uint32_t toleranceTextScale = 0;
    std::uint32_t toleranceSpaceScale = 0;
    double centreLength = 0;
    double centreGap = 0;
    double centreExtension = 0;
    friend bool operator==(const PhDimStandard&, const PhDimStandard&) = default;
};

// A dimension format (48 bytes); the tolerances are scaled.
struct PhDimFormat {
    std::uint16_t type = 0;
    std::uint8_t textCentred = 1;
    std::uint8_t textFramed = 0;
    std::uint8_t witnessLines = 0;
    std::uint8_t labelShown = 0;
    std::uint8_t arrowsInside = 0;
    std::uint8_t reserved = 0;
    std::uint16_t textDisplay = 0;
    std::uint16_t leader = 0;
    std::uint16_t rdSymbol = 0;
    std::uint16_t toleranceKind = 0;
    double tolerance1 = 0;
    double tolerance2 = 0;
    std::uint64_t hasLabel = 0;
    std::uint64_t reserved2 = 0;
    friend bool operator==(const PhDimFormat&, const PhDimFormat&) = default;
};

// A text format (52 bytes).
struct PhTextFormat {
    std::uint16_t fontId = 0;
    std::uint16_t size = 0;           // points
    std::uint8_t style = 0;           // 1 bold, 2 italic, 4 underline
    std::uint8_t reserved5 = 0;
    std::int16_t justification = 0;   // 0 left, 1 centre, -1 right
    std::uint32_t verticalAlign = 0;
    std::uint32_t reserved12 = 0;
    std::int32_t lineSpacing = 0;     // -3 single, -2 one and a half, -1 double
    std::uint32_t setting20 = 0;
    std::uint8_t reserved24 = 0;
    std::uint8_t reserved25 = 0;
    std::uint16_t reserved26 = 0;
    PhRGB color;
    std::uint16_t reserved34 = 0;
    std::array<float, 4> margins{};   // scaled
    friend bool operator==(const PhTextFormat&, const PhTextFormat&) = default;
};

// One gradient stop: f32 red, green, blue, alpha and position (20 bytes).
struct RGBAPos {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    float position = 0;
    friend bool operator==(const RGBAPos&, const RGBAPos&) = default;
};

} // namespace formatVQ60
