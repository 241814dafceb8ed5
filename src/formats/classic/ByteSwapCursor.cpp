#include "formats/classic/ByteSwapCursor.h"

#include "platform/NoCoverage.h"

#include <algorithm>
#include <array>

namespace {

// Turns each of n values of the given width end for end. The same steps
// whatever the bytes hold (a file's every value goes through here), so the
// fuzzers' compare tracing, which would hear every step, stays out.
SOLVANE_NO_COVERAGE __attribute__((noinline)) void ReverseValues(BYTE* p, std::size_t width, int n)
{
    for (int i = 0; i < n; ++i, p += width)
        std::reverse(p, p + width);
}

// One conversion unit of the file header: its offset and width (0 for bytes
// that stay as they are, which the walk passes over).
struct HeaderUnit {
    std::uint16_t offset;
    std::uint8_t width;
};

// The header's units in offset order, covering bytes 0 to 505 exactly once.
constexpr auto kHeaderUnits = [] {
    std::array<HeaderUnit, 512> units{};
    std::size_t n = 0;
    const auto add = [&](int offset, int width) { units[n++] = {std::uint16_t(offset), std::uint8_t(width)}; };
    const auto range = [&](int from, int to, int width) {
        for (int o = from; o <= to; o += width)
            add(o, width);
    };
    const auto bytes = [&](int from, int to) { range(from, to, 1); };
    // Four-character code, version, file type.
    add(0, 4);
    add(4, 2);
    add(6, 2);
    // The print record.
    range(8, 14, 2);
    range(16, 28, 4);
    range(32, 36, 2);
    bytes(38, 39);
    range(40, 44, 2);
    add(46, 4);
    add(50, 4);
    range(54, 62, 2);
    bytes(64, 69);
    range(70, 74, 2);
    bytes(76, 77);
    add(78, 4);
    add(82, 4);
    add(86, 2);
    bytes(88, 89);
    range(90, 126, 2);
    // The document's settings.
    add(128, 4);
    add(132, 4);
    add(136, 2);
    add(138, 4);
    add(142, 4);
    range(146, 152, 2);
    add(154, 4);
    range(158, 162, 2);
    range(164, 200, 4);
    add(204, 2);
    range(206, 242, 4);
    for (int format = 246; format < 414; format += 28) {
        add(format, 2);
        bytes(format + 2, format + 7);
        range(format + 8, format + 14, 2);
        range(format + 16, format + 24, 4);
    }
    add(414, 8);
    range(422, 428, 2);
    bytes(430, 431);
    range(432, 438, 2);
    bytes(440, 441);
    add(442, 2);
    bytes(444, 445);
    range(446, 454, 2);
    add(456, 4);
    add(460, 2);
    bytes(462, 465);
    add(466, 2);
    add(468, 2);
    add(470, 8);
    bytes(478, 481);
    add(482, 2);
    bytes(484, 485);
    add(486, 2);
    bytes(488, 489);
    add(490, 4);
    bytes(494, 495);
    add(496, 4);
    add(500, 4);
    bytes(504, 505);
    units[n] = {0xFFFF, 0};
    return units;
}();

constexpr bool HeaderUnitsCoverTheHeader()
{
    std::size_t next = 0;
    for (const HeaderUnit& u : kHeaderUnits) {
        if (u.offset == 0xFFFF)
            break;
        if (u.offset != next)
            return false;
        next += u.width;
    }
    return next == kClassicHeaderSwapSize;
}
static_assert(HeaderUnitsCoverTheHeader());

} // namespace

void ByteSwapCursor::Reverse(std::size_t width, int n)
{
    if (n <= 0)
        return;
    m_image.Require(m_offset, width * std::size_t(n));
    ReverseValues(m_image.Data() + m_offset, width, n);
    m_offset += width * std::size_t(n);
}

void ByteSwapCursor::SwapShorts(int n)
{
    Reverse(2, n);
}

void ByteSwapCursor::SwapLongs(int n)
{
    Reverse(4, n);
}

void ByteSwapCursor::SwapLongPoints(int n)
{
    Reverse(8, n);
}

void ByteSwapCursor::SwapFlaggedPoints(int n)
{
    if (n <= 0)
        return;
    m_image.Require(m_offset, 10 * std::size_t(n));
    for (int i = 0; i < n; ++i) {
        Skip(2);
        Reverse(8, 1);
    }
}

void ByteSwapCursor::Skip(std::size_t n)
{
    m_image.Require(m_offset, n);
    m_offset += n;
}

std::uint16_t ByteSwapCursor::SwapShort()
{
    const std::size_t at = m_offset;
    Reverse(2, 1);
    return m_image.Get16(at);
}

void ByteSwapCursor::SwapShapeHeader()
{
    SwapLongs(1);
    SwapShorts(1);
    SwapLongs(3);
    SwapShorts(1);
    Skip(2);
    SwapShorts(2);
    SwapLongPoints(1);
    SwapShorts(1);
    SwapLongs(1);
}

void ByteSwapCursor::SwapNativeShapeHeader()
{
    SwapLongs(1);
    SwapShorts(1);
    SwapLongs(3);
    SwapShorts(1);
    Skip(2);
    SwapShorts(3);
    SwapLongPoints(1);
    SwapShorts(1);
    SwapLongs(1);
}

void ByteSwapCursor::SwapFileHeader()
{
    const std::size_t base = m_offset;
    m_image.Require(base, kClassicHeaderSwapSize);
    for (const HeaderUnit& u : kHeaderUnits) {
        if (u.offset == 0xFFFF)
            break;
        m_offset = base + u.offset;
        if (u.width > 1)
            Reverse(u.width, 1);
    }
    m_offset = base + kClassicHeaderSwapSize;
}
