#include "platform/InvertSquares.h"

#include "platform/DC.h"


#include <algorithm>

void CInvertSquares::Reset(const RECT& bounds, int size)
{
    m_bounds = bounds;
    m_size = std::max(size, 1);
    const std::int64_t width = std::max<std::int64_t>(0, std::int64_t(bounds.right) - bounds.left);
    const std::int64_t height = std::max<std::int64_t>(0, std::int64_t(bounds.bottom) - bounds.top);
    m_left = std::int64_t(bounds.left) - (m_size - 1);
    m_top = std::int64_t(bounds.top) - (m_size - 1);
    m_width = width > 0 ? width + m_size - 1 : 0;
    m_height = height > 0 ? height + m_size - 1 : 0;
    m_words = std::size_t((m_width + 63) / 64);
    m_bits.assign(m_words * std::size_t(m_height), 0);
    m_pending = false;
    m_covered = Covered{};
}

void CInvertSquares::Clear()
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
    m_pending = false;
    m_covered.known = false;
}

void CInvertSquares::Merge(const CInvertSquares& other)
{
    if (!other.m_pending || other.m_bits.size() != m_bits.size())
        return;
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] ^= other.m_bits[i];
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
            const std::uint64_t next = k + 1 < m_words ? c[k + 1] : 0;
            std::uint64_t v = c[k];
            for (int i = 1; i < m_size; ++i)
                v ^= (c[k] >> i) | (next << (64 - i));
            h[k] = v;
        }
    }
    // Down: the same over the rows, as a window sliding one row at a time.
    std::vector<std::uint64_t> window(m_words, 0);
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

const std::vector<std::uint64_t>& CInvertSquares::KeptCoverage(int& words, int& width, int& height) const
{
    if (!m_covered.known) {
        Coverage(m_covered.rows, m_covered.words, m_covered.width, m_covered.height);
        m_covered.known = true;
    }
    words = m_covered.words;
    width = m_covered.width;
    height = m_covered.height;
    return m_covered.rows;
}

void PatInvertSquares(CDC& dc, const CInvertSquares& squares)
{
    if (!squares.Pending())
        return;
    int words = 0, width = 0, height = 0;
    const std::vector<std::uint64_t>& rows = squares.KeptCoverage(words, width, height);
    const RECT bounds = squares.Bounds();
    dc.PatInvertMask(bounds.left, bounds.top, width, height, rows.data(), words);
}
