#pragma once
// What must be added to some bytes to make others, without its zeros: for
// every eight bytes a byte whose bits (the first byte's lowest) say which
// of them add something, then those that do, low byte first. An edit of
// every object changes a few bytes of each object's record, so that a piece
// of a snapshot kept this way against the piece it replaced is a fraction
// of its length, and records changed alike give the same bytes again.

#include <cstddef>

// The first byte of a piece's packed bytes kept this way (then the offset of
// its bytes in the bytes it references and the masked bytes' length, 32
// bits each, low byte first, then the masked bytes compressed).
constexpr char kMaskedPieceForm = 2;

// The longest masked bytes for size bytes: a byte for every eight, and
// every byte.
constexpr std::size_t MostMaskedBytes(std::size_t size)
{
    return (size + 7) / 8 + size;
}

// What must be added to base (its first over bytes, over at most size; zero
// past them) to make the size bytes of data, masked into out, which has
// room for MostMaskedBytes(size): its length, or 0 when more than most of
// the bytes add something. size is at least one.
std::size_t MaskDifference(const char* data, const char* base, std::size_t over, std::size_t size, std::size_t most,
                           char* out);

// Adds the masked bytes to out (size bytes); false when they are not masked
// bytes of size bytes (out may then be changed).
bool AddMasked(const char* masked, std::size_t length, char* out, std::size_t size);
