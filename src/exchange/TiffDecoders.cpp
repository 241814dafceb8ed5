#include "exchange/TiffDecoders.h"

#include "exchange/CcittTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

std::ptrdiff_t DecodeLzwStrip(std::span<const BYTE> data, std::span<BYTE> out)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    constexpr int kFirstFree = 258;
    constexpr int kTableSize = 4096;

    // The whole strip is decoded into `out`, so every string of the table
    // already stands in the output: an entry added after the string of code
    // `old` is that string plus the byte that follows it. An entry is kept
    // as where that copy starts and its length, and decoding a code copies
    // from there.
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::array<Entry, kTableSize> table;

    const BYTE* in = data.data();
    const size_t inSize = data.size();
    size_t inPos = 0;
    std::uint64_t bits = 0; // the low `bitCount` bits are unread, oldest first
    int bitCount = 0;
    auto readCode = [&](int width) -> int {
        if (bitCount < width) {
            while (bitCount <= 56 && inPos < inSize) {
                bits = (bits << 8) | in[inPos++];
                bitCount += 8;
            }
            if (bitCount < width)
                return -1; // the data has ended
        }
        bitCount -= width;
        return int((bits >> bitCount) & ((1u << width) - 1));
    };

    BYTE* const base = out.data();
    const size_t capacity = std::min<size_t>(out.size(), UINT32_MAX); // offsets are kept in 32 bits
    size_t o = 0;
    int width = 9;
    int next = kFirstFree;
    // Where the string of the previous code starts in the output, and its length.
    size_t oldOffset = 0;
    size_t oldLength = 0;

    int code = readCode(width);
    if (code != kClear)
        return -1;
    while (code >= 0 && code != kEnd) {
        if (code == kClear) {
            width = 9;
            next = kFirstFree;
            code = readCode(width);
            if (code < 0 || code == kEnd)
                break;
            if (code == kClear)
                continue;
            if (code > 255 || o == capacity)
                return -1;
            oldOffset = o;
            oldLength = 1;
            base[o++] = BYTE(code);
            code = readCode(width);
            continue;
        }

        size_t length;
        if (code < 256) {
            if (o == capacity)
                return -1;
            base[o] = BYTE(code);
            length = 1;
        } else if (code < next) {
            const Entry e = table[size_t(code)];
            length = e.length;
            if (capacity - o < length)
                return -1;
            // An earlier copy, apart from this one. Short strings, the most
            // common, move as one 8-byte word where the buffer allows; the
            // bytes written past the string are overwritten later.
            if (length <= 8 && capacity - o >= 8 && capacity - e.offset >= 8) {
                std::uint64_t word;
                std::memcpy(&word, base + e.offset, 8);
                std::memcpy(base + o, &word, 8);
            } else {
                std::memcpy(base + o, base + e.offset, length);
            }
        } else if (code == next) {
            // The code being defined: the previous string and its own first
            // byte. The copy reaches into the byte it writes first, so it
            // goes forwards byte by byte.
            length = oldLength + 1;
            if (capacity - o < length)
                return -1;
            const BYTE* src = base + oldOffset;
            BYTE* dst = base + o;
            for (size_t i = 0; i < length; ++i)
                dst[i] = src[i];
        } else {
            return -1;
        }

        if (next >= kTableSize)
            return -1;
        table[size_t(next)] = {std::uint32_t(oldOffset), std::uint32_t(oldLength + 1)};
        ++next;
        if (next >= (1 << width) - 1 && width < 12)
            ++width;
        oldOffset = o;
        oldLength = length;
        o += length;
        code = readCode(width);
    }
    return std::ptrdiff_t(o);
}

bool DecodePackBitsRow(std::span<const BYTE> data, size_t& pos, std::span<BYTE> row)
{
    const size_t size = data.size();
    size_t o = 0;
    while (o < row.size()) {
        if (pos >= size)
            return false;
        const int header = int(std::int8_t(data[pos++]));
        if (header >= 0) {
            const size_t count = size_t(header) + 1;
            const size_t take = std::min(count, row.size() - o);
            if (size - pos < take)
                return false;
            std::memcpy(row.data() + o, data.data() + pos, take);
            o += take;
            pos += std::min(count, size - pos);
        } else if (header != -128) {
            if (pos >= size)
                return false;
            const size_t count = size_t(1 - header);
            const size_t take = std::min(count, row.size() - o);
            std::memset(row.data() + o, data[pos++], take);
            o += take;
        }
    }
    return true;
}

namespace {

// Clears `count` bits of a row from pixel `x` on, most significant bit first.
void ClearBits(BYTE* row, int x, int count)
{
    while (count > 0 && (x & 7)) {
        row[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
        ++x;
        --count;
    }
    if (count >= 8) {
        std::memset(row + (x >> 3), 0, size_t(count >> 3));
        x += count & ~7;
        count &= 7;
    }
    while (count > 0) {
        row[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
        ++x;
        --count;
    }
}

} // namespace

bool DecodeModifiedHuffmanRows(std::span<const BYTE> data, std::span<BYTE> out, int rows, int bytesPerRow,
                               int width)
{
    if (rows < 0 || bytesPerRow < 0 || width < 0 || std::int64_t(width) > std::int64_t(bytesPerRow) * 8 ||
        std::uint64_t(rows) * std::uint64_t(bytesPerRow) > out.size())
        return false;
    const CcittDecodeEntry* const tables[2] = {CcittDecodeTable(false), CcittDecodeTable(true)};
    const size_t size = data.size();
    const std::uint64_t totalBits = std::uint64_t(size) * 8;
    std::uint64_t bit = 0;
    // The next 13 bits, with zeros past the end of the data.
    auto peek = [&]() -> unsigned {
        const size_t byte = size_t(bit >> 3);
        std::uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = (v << 8) | (byte + k < size ? data[byte + k] : 0u);
        return (v >> (24 - kCcittLookupBits - int(bit & 7))) & ((1u << kCcittLookupBits) - 1);
    };

    for (int r = 0; r < rows; ++r) {
        BYTE* row = out.data() + size_t(r) * size_t(bytesPerRow);
        std::memset(row, 0xFF, size_t(bytesPerRow));
        int x = 0;
        int black = 0;
        while (x < width) {
            int run = 0;
            for (;;) {
                const CcittDecodeEntry& e = tables[black][peek()];
                if (e.length == 0)
                    return false;
                bit += e.length;
                if (bit > totalBits)
                    return false;
                run += e.run;
                if (run > width)
                    return false;
                if (e.run < 64)
                    break; // a terminating code ends the run
            }
            if (run > width - x)
                return false;
            if (black)
                ClearBits(row, x, run);
            x += run;
            black ^= 1;
        }
        bit = (bit + 7) & ~std::uint64_t(7);
    }
    return true;
}

void UndoHorizontalPredictor(std::span<BYTE> row, int samplesPerPixel)
{
    const size_t step = size_t(samplesPerPixel);
    for (size_t i = step; i < row.size(); ++i)
        row[i] = BYTE(row[i] + row[i - step]);
}
