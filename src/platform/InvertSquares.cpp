/*
 * Keeps squares as parity bits at their top-left corners and turns them into a mask of oddly
 * covered pixels only when drawn. Reset has to come first, since it sizes the corner plane the
 * other calls index. PatInvertSquares paints everything from a cached coverage and leaves the
 * squares gathered, while FlushWithin paints and removes those meeting one rectangle. Coarse dirty
 * marks spare the rectangle test a scan of the corner bits, and changed corners make the cached
 * coverage stale.
 */
#include "platform/InvertSquares.h"

#include "platform/DC.h"


#include <algorithm>
#include <bit>

void CInvertSquares::Reset(const RECT& bounds, int size)
{
    m_bounds = bounds;
    m_size = std::max(size, 1);
    const std::int64_t width = std::max<std::int64_t>(0, std::int64_t(bounds.right) - bounds.left);
    const std::int64_t height = std::max<std::int64_t>(0, std::int64_t(bounds.bottom) - bounds.top);
    // A square whose corner lies up to size - 1 pixels left of or above the bounds still reaches
    // into them. Bounds from 0 to 100 with size 5 give m_left -4, m_width 104 and two words per
    // row.
    m_left = std::int64_t(bounds.left) - (m_size - 1);
    m_top = std::int64_t(bounds.top) - (m_size - 1);
    m_width = width > 0 ? width + m_size - 1 : 0;
    m_height = height > 0 ? height + m_size - 1 : 0;
    m_words = std::size_t((m_width + 63) / 64);
    m_bits.assign(m_words * std::size_t(m_height), 0);
    m_dirty.assign(m_words * std::size_t((m_height + (std::int64_t(1) << kTileShift) - 1) >> kTileShift), 0);
    m_pending = false;
    m_covered = Covered{};
}

void CInvertSquares::Clear()
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
    std::fill(m_dirty.begin(), m_dirty.end(), 0);
    m_pending = false;
    m_covered.known = false;
}

void CInvertSquares::Merge(const CInvertSquares& other)
{
    if (!other.m_pending || other.m_bits.size() != m_bits.size())
        return;
    // XOR makes a corner flipped in both cancel out, as two equal squares do; the dirty marks are
    // OR-ed instead, so a tile may stay marked with no corner left in it.
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] ^= other.m_bits[i];
    for (std::size_t i = 0; i < m_dirty.size() && i < other.m_dirty.size(); ++i)
        m_dirty[i] |= other.m_dirty[i];
    m_pending = true;
    m_covered.known = false;
}

void CInvertSquares::Coverage(std::vector<std::uint64_t>& rows, int& words, int& width, int& height) const
{
    width = int(std::max<std::int64_t>(0, m_width - (m_size - 1)));
    height = int(std::max<std::int64_t>(0, m_height - (m_size - 1)));
    words = int(m_words);
    rows.assign(m_words * std::size_t(height), 0);
    if (width == 0 || height == 0)
        return;
    // Across: a pixel is covered by the corners at its own column and the
    // size - 1 columns before it, which in the corners' plane are the
    // column of the same index and the size - 1 after it.
    std::vector<std::uint64_t> across(m_words * std::size_t(m_height), 0);
    for (std::int64_t y = 0; y < m_height; ++y) {
        const std::uint64_t* c = m_bits.data() + std::size_t(y) * m_words;
        std::uint64_t* h = across.data() + std::size_t(y) * m_words;
        for (std::size_t k = 0; k < m_words; ++k) {
            // A square of side up to 64 reaches no further than the following word, so one
            // neighbour is enough. With size 3, pixel 0 takes the parity of corners 0, 1 and 2.
            const std::uint64_t next = k + 1 < m_words ? c[k + 1] : 0;
            std::uint64_t v = c[k];
            for (int i = 1; i < m_size; ++i)
                v ^= (c[k] >> i) | (next << (64 - i));
            h[k] = v;
        }
    }
    // Down: the same over the rows, as a window sliding one row at a time.
    std::vector<std::uint64_t> window(m_words, 0);
    // Primed with the first size - 1 rows, so that each step adds one row and drops one. With size
    // 3 it starts as rows 0 and 1; output row 0 adds row 2, then drops row 0.
    for (int j = 0; j < m_size - 1; ++j)
        for (std::size_t k = 0; k < m_words; ++k)
            window[k] ^= across[std::size_t(j) * m_words + k];
    for (int y = 0; y < height; ++y) {
        const std::uint64_t* entering = across.data() + std::size_t(y + m_size - 1) * m_words;
        std::uint64_t* out = rows.data() + std::size_t(y) * m_words;
        for (std::size_t k = 0; k < m_words; ++k) {
            window[k] ^= entering[k];
            out[k] = window[k];
        }
        const std::uint64_t* leaving = across.data() + std::size_t(y) * m_words;
        for (std::size_t k = 0; k < m_words; ++k)
            window[k] ^= leaving[k];
    }
}

bool CInvertSquares::CornersMeeting(const RECT& rect, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                                    std::int64_t& y1) const
{
    // A corner at plane column c has its square over the pixels from
    // m_left + c to m_left + c + size - 1.
    x0 = std::max<std::int64_t>(std::int64_t(rect.left) - m_size + 1 - m_left, 0);
    y0 = std::max<std::int64_t>(std::int64_t(rect.top) - m_size + 1 - m_top, 0);
    x1 = std::min<std::int64_t>(std::int64_t(rect.right) - 1 - m_left, m_width - 1);
    y1 = std::min<std::int64_t>(std::int64_t(rect.bottom) - 1 - m_top, m_height - 1);
    return x0 <= x1 && y0 <= y1;
}

bool CInvertSquares::PendingWithin(const RECT& rect) const
{
    std::int64_t x0, y0, x1, y1;
    if (!m_pending || !CornersMeeting(rect, x0, y0, x1, y1))
        return false;
    for (std::int64_t ty = y0 >> kTileShift; ty <= y1 >> kTileShift; ++ty)
        for (std::int64_t k = x0 >> 6; k <= x1 >> 6; ++k)
            if (m_dirty[std::size_t(ty) * m_words + std::size_t(k)])
                return true;
    return false;
}

void CInvertSquares::FlushWithin(CDC& dc, const RECT& rect)
{
    std::int64_t x0, y0, x1, y1;
    if (!PendingWithin(rect) || !CornersMeeting(rect, x0, y0, x1, y1))
        return;
    // The corners taken out into a plane of their own, its column 0 at x0.
    const int cornerWidth = int(x1 - x0 + 1), cornerHeight = int(y1 - y0 + 1);
    const int width = cornerWidth + m_size - 1, height = cornerHeight + m_size - 1;
    const std::size_t words = std::size_t(width + 63) / 64;
    std::vector<std::uint64_t> corners(words * std::size_t(cornerHeight), 0);
    bool any = false;
    for (std::int64_t y = y0; y <= y1; ++y) {
        std::uint64_t* row = m_bits.data() + std::size_t(y) * m_words;
        std::uint64_t* local = corners.data() + std::size_t(y - y0) * words;
        for (std::int64_t k = x0 >> 6; k <= x1 >> 6; ++k) {
            std::uint64_t taken = row[k];
            const std::int64_t base = k * 64;
            // Corners of the word outside x0 to x1 stay gathered: x0 10 clears bits 0 to 9 of word
            // 0, and x1 15 keeps bits up to 15.
            if (base < x0)
                taken &= ~std::uint64_t(0) << (x0 - base);
            if (x1 - base < 63)
                taken &= (std::uint64_t(2) << (x1 - base)) - 1;
            if (taken == 0)
                continue;
            // Taken out of the gathered plane, or a later draw would invert the same pixels back.
            row[k] &= ~taken;
            any = true;
            for (std::uint64_t w = taken; w != 0; w &= w - 1) {
                const std::int64_t column = base + std::countr_zero(w) - x0;
                local[std::size_t(column >> 6)] |= std::uint64_t(1) << (column & 63);
            }
        }
    }
    // The tiles met: flipped corners left in them, or none.
    for (std::int64_t ty = y0 >> kTileShift; ty <= y1 >> kTileShift; ++ty) {
        // The whole tile is scanned, since corners outside the range may share it. Doing this
        // before the early return also drops marks whose corners had cancelled out.
        const std::int64_t top = ty << kTileShift, bottom = std::min(top + (std::int64_t(1) << kTileShift), m_height);
        for (std::int64_t k = x0 >> 6; k <= x1 >> 6; ++k) {
            std::uint8_t left = 0;
            for (std::int64_t y = top; y < bottom && !left; ++y)
                left = m_bits[std::size_t(y) * m_words + std::size_t(k)] != 0;
            m_dirty[std::size_t(ty) * m_words + std::size_t(k)] = left;
        }
    }
    if (!any)
        return;
    m_covered.known = false;
    // A pixel is covered by the corners at its own column and row and the
    // size - 1 before it each way.
    for (int y = 0; y < cornerHeight; ++y) {
        std::uint64_t* c = corners.data() + std::size_t(y) * words;
        std::uint64_t carry = 0;
        for (std::size_t k = 0; k < words; ++k) {
            // Saved before c[k] is overwritten, as the next word needs these bits unspread. With
            // size 3, a corner at bit 63 also flips bits 0 and 1 of the next word.
            const std::uint64_t own = c[k];
            std::uint64_t v = own;
            for (int i = 1; i < m_size; ++i)
                v ^= (own << i) | (carry >> (64 - i));
            carry = own;
            c[k] = v;
        }
    }
    std::vector<std::uint64_t> rows(words * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        std::uint64_t* out = rows.data() + std::size_t(y) * words;
        // With size 5 and 6 corner rows, output row 7 combines corner rows 3 to 5.
        for (int j = std::max(0, y - m_size + 1); j <= std::min(y, cornerHeight - 1); ++j) {
            const std::uint64_t* across = corners.data() + std::size_t(j) * words;
            for (std::size_t k = 0; k < words; ++k)
                out[k] ^= across[k];
        }
    }
    dc.PatInvertMask(int(m_left + x0), int(m_top + y0), width, height, rows.data(), int(words));
}

const std::vector<std::uint64_t>& CInvertSquares::KeptCoverage(int& words, int& width, int& height) const
{
    // A const call may fill the mutable cache, and the returned reference points into it, so its
    // contents hold only until the squares change and are asked for again.
    if (!m_covered.known) {
        Coverage(m_covered.rows, m_covered.words, m_covered.width, m_covered.height);
        m_covered.known = true;
    }
    words = m_covered.words;
    width = m_covered.width;
    height = m_covered.height;
    return m_covered.rows;
}

// Leaves the squares gathered: a second call with the same brush XORs the pattern in again and
// restores the pixels.
void PatInvertSquares(CDC& dc, const CInvertSquares& squares)
{
    if (!squares.Pending())
        return;
    int words = 0, width = 0, height = 0;
    const std::vector<std::uint64_t>& rows = squares.KeptCoverage(words, width, height);
    const RECT bounds = squares.Bounds();
    dc.PatInvertMask(bounds.left, bounds.top, width, height, rows.data(), words);
}
