#pragma once
// The run-length code words of one-dimensional fax coding (modified
// Huffman): terminating codes for runs of 0 to 63 pixels, make-up codes for
// multiples of 64 up to 1728 per colour, and the make-up codes from 1792 to
// 2560 that both colours share. Code words are written as text, most
// significant bit first, so they can be compared with the published tables
// by eye.

#include <cstdint>
#include <span>

struct CcittCode {
    const char* bits; // e.g. "00110101"
    int run;          // pixels the code word stands for
};

std::span<const CcittCode> CcittWhiteTerminatingCodes(); // 64 codes, runs 0..63
std::span<const CcittCode> CcittBlackTerminatingCodes(); // 64 codes, runs 0..63
std::span<const CcittCode> CcittWhiteMakeupCodes();      // 27 codes, runs 64..1728
std::span<const CcittCode> CcittBlackMakeupCodes();      // 27 codes, runs 64..1728
std::span<const CcittCode> CcittSharedMakeupCodes();     // 13 codes, runs 1792..2560

// Decoding: a table indexed by the next 13 bits of the code stream (the
// longest code word has 13 bits). An entry of length 0 means no code word
// of that colour begins with those bits.
struct CcittDecodeEntry {
    std::uint16_t run = 0;   // runs of 64 or more are make-up codes
    std::uint8_t length = 0; // bits of the code word
};

constexpr int kCcittLookupBits = 13;

// The lookup table of one colour (white when `black` is false), built once.
const CcittDecodeEntry* CcittDecodeTable(bool black);
