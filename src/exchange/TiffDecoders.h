#pragma once
// The strip decoders of the TIFF reader and the undoing of horizontal
// differencing. Each works on bytes already in memory and never reads or
// writes outside the spans it is given.

#include "platform/Win32.h"

#include <cstddef>
#include <span>

// LZW with 9- to 12-bit codes, most significant bit first, Clear 256, End of
// Information 257, the code width growing one code early. The data must
// begin with a Clear code. Returns the bytes written to `out`, or -1 for a
// code beyond the table, output beyond `out` or a table past 4096 entries.
// Data that ends without an End of Information code ends the strip there.
std::ptrdiff_t DecodeLzwStrip(std::span<const BYTE> data, std::span<BYTE> out);

// PackBits: decodes one row of exactly `row.size()` bytes from `data` at
// `pos`, moving `pos` past the runs used. A run longer than the rest of the
// row is cut there. False when the data ends before the row is full.
bool DecodePackBitsRow(std::span<const BYTE> data, size_t& pos, std::span<BYTE> row);

// One-dimensional modified Huffman without end-of-line codes: `rows` rows
// of `width` pixels, each starting on a byte boundary of `data` and with a
// white run. Each row of `bytesPerRow` bytes in `out` starts as all one bits
// (white) and black runs clear theirs. False for a code that is in neither
// colour's table, a row longer than the width, or data that ends too soon.
bool DecodeModifiedHuffmanRows(std::span<const BYTE> data, std::span<BYTE> out, int rows, int bytesPerRow,
                               int width);

// Undoes horizontal differencing of 8-bit samples in place: each byte adds
// the byte one pixel before it (`samplesPerPixel` bytes back).
void UndoHorizontalPredictor(std::span<BYTE> row, int samplesPerPixel);
