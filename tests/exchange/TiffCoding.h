#pragma once
// Writes the compressed data of the reader's tests: LZW codes and modified
// Huffman code words packed into bytes as an encoder would.

#include "exchange/CcittTables.h"
#include "platform/Win32.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Packs LZW codes most significant bit first, with the widths a decoder
// expects: 9 bits after a Clear, one more each time the next free entry
// reaches 511, 1023 and 2047.
inline std::vector<BYTE> PackLzw(const std::vector<int>& codes)
{
    std::vector<BYTE> out;
    std::uint32_t acc = 0;
    int bits = 0;
    int width = 9;
    int next = 258;
    bool first = true; // the first code after a Clear adds no entry
    for (int code : codes) {
        acc = (acc << width) | std::uint32_t(code);
        bits += width;
        while (bits >= 8) {
            out.push_back(BYTE(acc >> (bits - 8)));
            bits -= 8;
        }
        if (code == 256) {
            width = 9;
            next = 258;
            first = true;
        } else if (code != 257) {
            if (!first) {
                ++next;
                if (next >= (1 << width) - 1 && width < 12)
                    ++width;
            }
            first = false;
        }
    }
    if (bits > 0)
        out.push_back(BYTE(acc << (8 - bits)));
    return out;
}

// Writes code words given as text into bytes, most significant bit first,
// each row padded to a byte.
inline std::vector<BYTE> Bits(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<BYTE> out;
    for (const auto& row : rows) {
        std::string bits;
        for (const std::string& code : row)
            bits += code;
        while (bits.size() % 8)
            bits += '0';
        for (size_t i = 0; i < bits.size(); i += 8) {
            BYTE b = 0;
            for (size_t k = 0; k < 8; ++k)
                b = BYTE(b << 1 | (bits[i + k] == '1'));
            out.push_back(b);
        }
    }
    return out;
}

// The code words of a white run of `run` pixels, nearly the fewest bits:
// make-up codes of 1664 pixels (the most pixels a bit of any code word),
// one more make-up code for the rest above 63, then the terminating code.
inline std::vector<std::string> WhiteRun(int run)
{
    auto find = [](std::span<const CcittCode> table, int wanted) {
        for (const CcittCode& c : table)
            if (c.run == wanted)
                return std::string(c.bits);
        return std::string("<none>");
    };
    std::vector<std::string> codes;
    for (; run >= 1664; run -= 1664)
        codes.push_back(find(CcittWhiteMakeupCodes(), 1664));
    if (run >= 64) {
        const int makeup = run / 64 * 64;
        codes.push_back(find(CcittWhiteMakeupCodes(), makeup));
        run -= makeup;
    }
    codes.push_back(find(CcittWhiteTerminatingCodes(), run));
    return codes;
}
