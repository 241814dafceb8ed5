#pragma once
// ByteSwapCursor: converts a record between memory order and the classic
// files' big-endian order in place, field by field, and moves on past what
// it converted. Reversing the bytes of a field is its own inverse, so one
// sequence of steps serves reading and writing alike: a record is built in
// memory and converted just before it is written, and converted again just
// after it is read.
//
// A point is one unit: reversing all 4 (Point) or 8 (LongPoint) bytes both
// turns the byte order and puts the vertical half first, as the files keep
// it, while memory keeps the horizontal half first.
//
// Every step checks that the record holds what it converts and raises the
// damage error of the record's byte otherwise, so a record read from a file
// can be converted before its length has been matched to its kind.

#include "formats/classic/ClassicBytes.h"

#include <cstddef>
#include <cstdint>

class ByteSwapCursor {
public:
    // Converts the image from the given offset on.
    explicit ByteSwapCursor(RecordImage& image, std::size_t offset = 0) : m_image(image), m_offset(offset) {}

    std::size_t Offset() const { return m_offset; }

    void SwapShorts(int n);
    void SwapLongs(int n);
    void SwapLongPoints(int n);
    // n 10-byte vertex entries: two flag bytes passed over, then a LongPoint.
    void SwapFlaggedPoints(int n);
    // Passes over bytes that stay as they are.
    void Skip(std::size_t n);
    // One 16-bit field, answering the value in memory order after
    // the step (the field read from a file, or the field as it was built).
    std::uint16_t SwapShort();

    // The 40-byte head of the .vqd shape records.
    void SwapShapeHeader();
    // The 42-byte head of the .s55 shape records: 32-bit, 16-bit, three
    // 32-bit, 16-bit, 2 bytes as they are, three 16-bit, LongPoint, 16-bit,
    // 32-bit.
    void SwapNativeShapeHeader();
    // The file header's fixed list over bytes 0 to 505, whatever the header
    // is: the .s55 header's own layout from 162 on comes out as these steps
    // make it, and its bytes 506 to 519 are never touched.
    void SwapFileHeader();

private:
    void Reverse(std::size_t width, int n);

    RecordImage& m_image;
    std::size_t m_offset;
};

// The size of the file header the list converts.
constexpr std::size_t kClassicHeaderSwapSize = 506;
