/*
 * Turns the pattern section's bytes into a list of bitmap and gradient elements, and converts
 * pixels between that table's RGBA order and the program's bitmaps. Read empties the list and lets
 * Walk fill it; Walk takes each tag with ReadTag, then hands the body to ReadElement, which picks
 * the reader for its kind. Each body reader leaves the cursor at the next tag, whether it kept the
 * element or passed over it, since nothing else realigns the stream. The two bitmap functions at
 * the end work apart from the stream.
 */
#include "formats/vq60/VQ60PatternTable.h"

#include "formats/vq60/VQ60Stream.h"

#include "platform/Dib.h"

#include <algorithm>

using namespace formatVQ60;

namespace {

constexpr std::uint64_t kTagSize = 16;
constexpr std::uint64_t kPayloadHeadSize = 16;   // the four 4-byte values after the tag
// The most elements a document holds: 2,048 patterns and 2,048 gradients.
constexpr std::uint64_t kMostElementsHeld = 4096;

struct ElementTag {
    std::uint64_t length;
    std::uint64_t kind;
};

// The tag at the cursor, its length checked against what is left.
bool ReadTag(VQ60Stream& stream, ElementTag& tag)
{
    if (stream.Remaining() < kTagSize)
        return false;
    tag.length = stream.ReadQuad();
    tag.kind = stream.ReadQuad();
    // The lower bound comes first because the subtraction is unsigned: a length of 10 would
    // otherwise wrap to a huge value. A length of 82 needs 66 more bytes.
    return tag.length >= kTagSize && tag.length - kTagSize <= stream.Remaining();
}

bool ReadBitmap(VQ60Stream& stream, std::uint64_t body, VQ60PatternTable& table)
{
    if (body < kPayloadHeadSize)
        return false;
    PhBitmapPattern bitmap;
    bitmap.bitsPerComponent = stream.ReadLong();
    bitmap.width = stream.ReadLong();
    bitmap.height = stream.ReadLong();
    bitmap.resolution = stream.ReadFloat();
    body -= kPayloadHeadSize;
    // Another component depth is passed over, not refused, so the elements after it are still
    // read.
    if (bitmap.bitsPerComponent != 8) {
        stream.Skip(std::size_t(body));
        return true;
    }
    const std::uint64_t pixelBytes = std::uint64_t(bitmap.width) * bitmap.height * 4;
    if (bitmap.width == 0 || bitmap.height == 0 || pixelBytes > body)
        return false;
    // Left where they lie (the tag's length keeps them within the bytes).
    bitmap.pixels = std::span<const std::uint8_t>(stream.m_cur, std::size_t(pixelBytes));
    stream.Skip(std::size_t(body));
    table.elements.emplace_back(std::move(bitmap));
    return true;
}

bool ReadGradient(VQ60Stream& stream, std::uint64_t body, VQ60PatternTable& table)
{
    if (body < kPayloadHeadSize)
        return false;
    PhGradientPattern gradient;
    gradient.angle = stream.ReadFloat();
    gradient.linear = std::int32_t(stream.ReadLong());
    gradient.centreX = stream.ReadFloat();
    gradient.centreY = stream.ReadFloat();
    body -= kPayloadHeadSize;
    // The stop count is not stored but follows from the length: an element of 82 bytes leaves 50
    // after tag and head, which makes 2 stops and 10 bytes to skip. A gradient without stops is
    // accepted.
    gradient.stops.resize(std::size_t(body / 20));
    for (RGBAPos& stop : gradient.stops) {
        stop.red = stream.ReadFloat();
        stop.green = stream.ReadFloat();
        stop.blue = stream.ReadFloat();
        stop.alpha = stream.ReadFloat();
        stop.position = stream.ReadFloat();
    }
    stream.Skip(std::size_t(body % 20));
    table.elements.emplace_back(std::move(gradient));
    return true;
}

bool ReadElement(VQ60Stream& stream, const ElementTag& tag, VQ60PatternTable& table)
{
    const std::uint64_t body = tag.length - kTagSize;
    switch (tag.kind) {
    case kPatternBitmap:
        return ReadBitmap(stream, body, table);
    case kPatternGradient:
        return ReadGradient(stream, body, table);
    default:
        stream.Skip(std::size_t(body));
        return true;
    }
}

} // namespace

bool VQ60PatternTable::Read(VQ60Stream& stream)
{
    // Emptied before the walk so that a reused table keeps nothing old, and again on refusal
    // because Walk may already have added elements.
    elements.clear();
    if (!Walk(stream)) {
        elements.clear();
        return false;
    }
    return true;
}

bool VQ60PatternTable::Walk(VQ60Stream& stream)
{
    try {
        if (stream.Remaining() < 8)
            return false;
        std::uint64_t count = stream.ReadQuad();
        // Every element takes at least its 16-byte tag, so 40 bytes left allow a count of 2 at
        // most.
        if (count == 0 || count > stream.Remaining() / kTagSize)
            return false;
        // The cap bounds only the memory set aside up front; a longer table still grows past it.
        elements.reserve(std::size_t(std::min(count, kMostElementsHeld)));
        ElementTag tag;
        if (!ReadTag(stream, tag))
            return false;
        // The marker counts as an element but adds none, so a count of 1 with a marker alone reads
        // as an empty table. Its 24 bytes are the tag and one 8-byte value.
        if (tag.kind == kPatternListMarker) {
            if (tag.length != 24 || stream.ReadQuad() != kPatternMarkerValue)
                return false;
            --count;
        } else if (tag.kind == kPatternBitmap) {
            if (!ReadElement(stream, tag, *this))
                return false;
            --count;
        } else {
            return false;
        }
        for (; count > 0; --count) {
            if (!ReadTag(stream, tag) || !ReadElement(stream, tag, *this))
                return false;
        }
    } catch (const VQ60Error&) {
        // Every length is checked before its bytes are read; should a read
        // still fail, the table is refused as a whole.
        return false;
    }
    return true;
}

std::vector<std::uint8_t> PatternPixelsFromDib(const Dib& bitmap)
{
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const int depth = bitmap.BitCount();
    if (depth != 1 && depth != 32)
        throw VQ60Error("unsupported bit depth");
    // The depth was tested first, so an unsupported one throws even for an empty bitmap, while bad
    // sizes or too few bytes give an empty result.
    if (width <= 0 || height <= 0 || std::int64_t(bitmap.bits.size()) < bitmap.Stride() * height)
        return {};
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    std::uint8_t* out = pixels.data();
    for (int y = 0; y < height; ++y) {
        const BYTE* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, out += 4) {
            if (depth == 1) {
                // Pixel 10 is in byte 1, shifted down by 5. The bit alone decides the level; the
                // bitmap's colour table is not consulted.
                const bool set = (row[x >> 3] >> (7 - (x & 7))) & 1;
                const std::uint8_t level = set ? 255 : 0;
                out[0] = level;
                out[1] = level;
                out[2] = level;
                out[3] = 255;
            } else {
                const BYTE* p = row + 4 * x;
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = p[3];
            }
        }
    }
    return pixels;
}

Dib DibFromPatternPixels(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels)
{
    // Dividing avoids a product that could overflow: 3 by 2 pixels need 24 bytes, and 24 / 4 / 3
    // gives the 2 rows. Spare bytes are ignored, and the side limit keeps the casts to int in
    // range.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        pixels.size() / 4 / width < height)
        return {};
    Dib dib = Dib::Create(int(width), int(height), 32);
    const std::uint8_t* in = pixels.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* row = dib.ScanLine(int(y));
        for (std::uint32_t x = 0; x < width; ++x, in += 4) {
            row[4 * x + 0] = in[2];
            row[4 * x + 1] = in[1];
            row[4 * x + 2] = in[0];
            row[4 * x + 3] = in[3];
        }
    }
    return dib;
}
