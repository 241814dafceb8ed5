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

    // A table entry is its prefix entry plus one byte; the string's first
    // byte and length are kept so that a string is written back to front in
    // one pass.
    struct Entry {
        std::uint16_t prefix;
        std::uint16_t length;
        BYTE suffix;
        BYTE first;
    };
    std::array<Entry, kTableSize> table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = {0, 1, BYTE(i), BYTE(i)};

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

    BYTE* o = out.data();
    BYTE* const end = o + out.size();
    int width = 9;
    int next = kFirstFree;
    int old = -1;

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
            if (code > 255)
                return -1;
            if (o == end)
                return -1;
            *o++ = BYTE(code);
            old = code;
            code = readCode(width);
            continue;
        }

        BYTE first;
        int length;
        if (code < next) {
            length = table[size_t(code)].length;
            if (end - o < length)
                return -1;
            BYTE* p = o + length - 1;
            int c = code;
            while (c > 255) {
                *p-- = table[size_t(c)].suffix;
                c = table[size_t(c)].prefix;
            }
            *p = BYTE(c);
            first = BYTE(c);
        } else if (code == next) {
            // The code being defined: the previous string and its own first byte.
            const Entry& prev = table[size_t(old)];
            length = prev.length + 1;
            if (end - o < length)
                return -1;
            BYTE* p = o + length - 2;
            int c = old;
            while (c > 255) {
                *p-- = table[size_t(c)].suffix;
                c = table[size_t(c)].prefix;
            }
            *p = BYTE(c);
            first = prev.first;
            o[length - 1] = first;
        } else {
            return -1;
        }
        o += length;

        if (next >= kTableSize)
            return -1;
        const Entry& prev = table[size_t(old)];
        table[size_t(next)] = {std::uint16_t(old), std::uint16_t(prev.length + 1), first, prev.first};
        ++next;
        if (next >= (1 << width) - 1 && width < 12)
            ++width;
        old = code;
        code = readCode(width);
    }
    return o - out.data();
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
