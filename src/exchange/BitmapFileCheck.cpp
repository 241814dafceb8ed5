/*
 * Judges from a bitmap's headers and the file size alone whether its pixel data can all be there;
 * no pixel is read. The header fields are picked out by byte offset, then plain rows are counted
 * against the space after the headers, while compressed data is compared by its stated byte count.
 */
#include "exchange/BitmapFileCheck.h"

#include <cstdint>
#include <string>

namespace {

// Does no bounds check: the caller must make sure that the bytes read lie within the span.
std::uint32_t LE16(std::span<const unsigned char> b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}

std::uint32_t LE32(std::span<const unsigned char> b, std::size_t at)
{
    return LE16(b, at) | LE16(b, at + 2) << 16;
}

// The compressions whose rows are stored plain, one after another.
bool PlainRows(std::uint32_t compression)
{
    constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    return compression == kRgb || compression == kBitFields || compression == kAlphaBitFields;
}

}  // namespace

bool IsBitmapFileStart(std::span<const unsigned char> head)
{
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

bool BitmapFileWhole(std::span<const unsigned char> head, unsigned long long size, FileProblem& problem)
{
    constexpr std::size_t kFileHeader = 14;
    constexpr std::uint32_t kCoreHeader = 12;
    // The 4 bytes past the file header hold the info header's size, which decides the layout of
    // the rest.
    if (!IsBitmapFileStart(head) || head.size() < kFileHeader + 4)
        return true;
    const std::uint64_t pixelsAt = LE32(head, 10);
    const std::uint32_t infoSize = LE32(head, kFileHeader);
    std::uint64_t width = 0, height = 0, bitCount = 0;
    std::uint32_t compression = 0, imageSize = 0;
    if (infoSize == kCoreHeader) {
        if (head.size() < kFileHeader + kCoreHeader)
            return true;
        width = LE16(head, 18);
        height = LE16(head, 20);
        bitCount = LE16(head, 24);
    } else if (infoSize >= 40) {
        if (head.size() < kFileHeader + 40)
            return true;
        const std::int32_t w = std::int32_t(LE32(head, 18));
        // A negative width becomes 0 and so leaves through the test for empty dimensions below.
        width = w < 0 ? 0 : std::uint64_t(w);
        const std::int32_t h = std::int32_t(LE32(head, 22));
        // A negative height is a picture stored from the top row down.
        height = h < 0 ? std::uint64_t(-std::int64_t(h)) : std::uint64_t(h);
        bitCount = LE16(head, 28);
        compression = LE32(head, 30);
        imageSize = LE32(head, 34);
    } else {
        return true;
    }
    // Past this test the stride is at least 4, so the division by it is sound.
    if (width == 0 || height == 0 || bitCount == 0)
        return true;
    if (PlainRows(compression)) {
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes. With
        // pixels at 54 and a size of 200, 146 / 16 gives 9 whole rows, so a height of 10 lacks 1.
        const std::uint64_t stride = (width * bitCount + 31) / 32 * 4;
        const std::uint64_t held = size > pixelsAt ? (size - pixelsAt) / stride : 0;
        if (held >= height)
            return true;
        problem = FileProblem(FileProblem::Cause::PictureCutShort);
        problem.m_kind = std::to_string(height - held);
        return false;
    }
    // Compressed rows: the file must hold the pixel bytes the header counts.
    if (imageSize == 0 || pixelsAt + imageSize <= size)
        return true;
    problem = FileProblem(FileProblem::Cause::Truncated);
    return false;
}
