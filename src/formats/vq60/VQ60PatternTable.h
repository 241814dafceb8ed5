#pragma once
// The pattern table of a .vq60 drawing (directory slot 960): a u64 element
// count, then elements that each open with a u64 length (the whole element,
// these 16 bytes included) and a u64 kind. Bitmap patterns carry 32-bit RGBA
// pixels, top row first, never byte-reversed; gradients carry f32 values and
// RGBA stops. Reading gathers the whole table first and hands it over only
// when every element is whole, so a damaged table is refused as one and
// leaves the document's patterns alone (the drawing reader then refuses the
// file: its own patterns would be lost).

#include "formats/vq60/VQ60SubRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

class Dib;
class VQ60Stream;

namespace formatVQ60 {

constexpr std::uint64_t kPatternListMarker = 0x1000030;
constexpr std::uint64_t kPatternBitmap = 0x1000011;
constexpr std::uint64_t kPatternGradient = 0x1000012;
constexpr std::uint64_t kPatternMarkerValue = 0x0006000000000000;

// A bitmap pattern element's payload: u32 bits per component, u32 width,
// u32 height, f32 resolution, width * height RGBA pixels. The pixels are
// not copied: they lie in the bytes the table was read from, which must
// outlive it (a drawing's table is read, loaded and let go while its file's
// bytes are held).
struct PhBitmapPattern {
    std::uint32_t bitsPerComponent = 8;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float resolution = 0;
    std::span<const std::uint8_t> pixels;
    friend bool operator==(const PhBitmapPattern& a, const PhBitmapPattern& b)
    {
        return a.bitsPerComponent == b.bitsPerComponent && a.width == b.width && a.height == b.height
               && a.resolution == b.resolution && std::ranges::equal(a.pixels, b.pixels);
    }
};

// A gradient element's payload. The centre is stored 0.5 greater than the
// document's value.
struct PhGradientPattern {
    float angle = 0;            // degrees
    std::int32_t linear = 0;    // non-zero linear, 0 radial
    float centreX = 0;
    float centreY = 0;
    std::vector<RGBAPos> stops;
    friend bool operator==(const PhGradientPattern&, const PhGradientPattern&) = default;
};

} // namespace formatVQ60

struct VQ60PatternTable {
    // The bitmap elements of 8 bits per component and the gradients, in
    // file order; other elements are passed over.
    std::vector<std::variant<formatVQ60::PhBitmapPattern, formatVQ60::PhGradientPattern>> elements;

    // Walks the section at the stream's cursor. False when the table is not
    // to be used: its first element is neither the list marker nor a bitmap
    // pattern, or any count, length or size disagrees with the bytes that
    // are left (checked before anything is allocated).
    bool Read(VQ60Stream& stream);

private:
    bool Walk(VQ60Stream& stream);
};

// The RGBA pixels of a pattern bitmap, top row first: 1 bit per pixel gives
// opaque white for a set bit and opaque black for a clear one (the leftmost
// pixel in the high bit, as the bitmap holds it); 32 bits per pixel give
// the pixels with red and blue exchanged. Other depths throw VQ60Error
// "unsupported bit depth".
std::vector<std::uint8_t> PatternPixelsFromDib(const Dib& bitmap);

// A 32-bit bitmap of width * height RGBA pixels, top row first, with red and
// blue exchanged back.
Dib DibFromPatternPixels(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels);
