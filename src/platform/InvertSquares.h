#pragma once
// Many equal squares inverted with one pattern, gathered and drawn at once.
//
// PatBlt with PATINVERT puts pattern XOR destination into each pixel, so a
// pixel that several such squares cover ends as the destination inverted by
// the pattern once for each of them: only the parity of the squares over it
// counts, whatever their order. A selection of a whole drawing has millions
// of handle squares that cover the window many times over; here each square
// only flips one bit at its top-left corner, and CDC::PatInvertSquares
// inverts the pixels an odd number of squares cover in one pass over the
// gathered area, with the same pixels as one PatBlt per square.

#include "platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CDC;

class CInvertSquares {
public:
    // Squares of side size (logical pixels) whose pixels may show within
    // bounds (logical); squares wholly outside are let go as they come.
    void Reset(const RECT& bounds, int size);

    // Flips the square whose top-left pixel is (x, y).
    void Toggle(int x, int y)
    {
        const std::int64_t cx = std::int64_t(x) - m_left;
        const std::int64_t cy = std::int64_t(y) - m_top;
        if (cx < 0 || cy < 0 || cx >= m_width || cy >= m_height)
            return;
        m_bits[std::size_t(cy) * m_words + std::size_t(cx >> 6)] ^= std::uint64_t(1) << (cx & 63);
        m_dirty[std::size_t(cy >> kTileShift) * m_words + std::size_t(cx >> 6)] = 1;
        m_pending = true;
        m_covered.known = false;
    }

    // Whether any square was flipped since the last Reset or Clear.
    bool Pending() const { return m_pending; }
    // Whether a square flipped since may cover a pixel of the rectangle
    // (logical): cheap, and never false for one that does.
    bool PendingWithin(const RECT& rect) const;
    // PATINVERT of the squares flipped since that cover a pixel of the
    // rectangle, with the brush selected into dc, as FlushSquares draws
    // them; they are then forgotten, the others kept. Drawn before a line
    // over the rectangle, they lie under it as if each had been drawn at
    // its turn: the squares kept cover none of the line's pixels.
    void FlushWithin(CDC& dc, const RECT& rect);
    // Forgets the flipped squares, keeping the bounds.
    void Clear();
    // Flips here every square flipped in other, gathered over the same
    // bounds and size.
    void Merge(const CInvertSquares& other);

    int Size() const { return m_size; }
    // The pixels an odd number of the squares cover, row by row from the
    // bounds' top-left corner (logical), each row words of 64 pixels, the
    // leftmost in bit 0; a row per pixel row of the bounds.
    void Coverage(std::vector<std::uint64_t>& rows, int& words, int& width, int& height) const;
    // The same, found once until the squares change: squares kept and drawn
    // again over each repaint cost the blit alone.
    const std::vector<std::uint64_t>& KeptCoverage(int& words, int& width, int& height) const;
    RECT Bounds() const { return m_bounds; }

private:
    RECT m_bounds{};
    int m_size = 0;
    // The corners' plane: the bounds grown up and to the left by size - 1.
    std::int64_t m_left = 0;
    std::int64_t m_top = 0;
    std::int64_t m_width = 0;
    std::int64_t m_height = 0;
    std::size_t m_words = 0;
    std::vector<std::uint64_t> m_bits;
    // Which tiles of the corners' plane (a word across, 1 << kTileShift
    // rows down) may hold a flipped corner.
    static constexpr int kTileShift = 6;
    std::vector<std::uint8_t> m_dirty;
    // The corners (plane columns and rows, inclusive) of the squares that
    // cover a pixel of the rectangle; false when there are none.
    bool CornersMeeting(const RECT& rect, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                        std::int64_t& y1) const;
    bool m_pending = false;
    struct Covered {
        bool known = false;
        std::vector<std::uint64_t> rows;
        int words = 0;
        int width = 0;
        int height = 0;
    };
    mutable Covered m_covered;
};

// PATINVERT of every square gathered, with the brush selected into dc (mono
// patterns in its text and background colours): the pixels of one PatBlt
// per square, as one blit of the squares' coverage (pattern AND coverage,
// XOR destination).
void PatInvertSquares(CDC& dc, const CInvertSquares& squares);
