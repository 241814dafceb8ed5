/*
 * Keeps addresses as bitmaps, one for each 64 KB block in use, laid end to end in m_bits and found
 * through an open-addressed hash directory. Assign clears the set, then asks BlockFor for the
 * block of a key and sets one bit there. BlockFor appends a block not yet known, after
 * GrowDirectory has made room when the directory would pass half full.
 */
#include "view/ShapeAddressSet.h"

#include <algorithm>
#include <utility>

std::size_t ShapeAddressSet::Bytes() const
{
    return m_blocks * kWordsPerBlock * sizeof(std::uint64_t) + m_directory.size() * sizeof(Slot);
}

void ShapeAddressSet::Clear()
{
    // The directory keeps its length, so Bytes still counts it after a Clear.
    std::fill(m_directory.begin(), m_directory.end(), Slot{});
    m_bits.clear();
    m_blocks = 0;
    m_count = 0;
}

void ShapeAddressSet::GrowDirectory()
{
    const std::size_t capacity = std::max<std::size_t>(64, m_directory.size() * 2);
    std::vector<Slot> old = std::exchange(m_directory, std::vector<Slot>(capacity));
    const std::size_t mask = m_directory.size() - 1;
    for (const Slot& slot : old) {
        if (slot.key == 0)
            continue;
        std::size_t i = Home(slot.key - 1);
        while (m_directory[i].key != 0)
            i = (i + 1) & mask;
        m_directory[i] = slot;
    }
}

std::uint32_t ShapeAddressSet::BlockFor(std::uint64_t number)
{
    // Free slots must remain, or the probe for an absent number would never end. 64 slots hold 32
    // blocks; with those in place the next call finds 66 > 64 and doubles the directory.
    if ((m_blocks + 1) * 2 > m_directory.size())
        GrowDirectory();
    const std::size_t mask = m_directory.size() - 1;
    std::size_t i = Home(number);
    for (; m_directory[i].key != 0; i = (i + 1) & mask)
        if (m_directory[i].key == number + 1)
            return m_directory[i].block;
    m_directory[i] = Slot{number + 1, std::uint32_t(m_blocks)};
    ++m_blocks;
    m_bits.resize(m_blocks * kWordsPerBlock, 0);
    return std::uint32_t(m_blocks - 1);
}

bool ShapeAddressSet::Assign(const std::vector<CVQShape*>& keys, std::size_t mostBytes)
{
    Clear();
    const std::size_t blockBytes = kWordsPerBlock * sizeof(std::uint64_t);
    // Neighbouring objects mostly share a block: the last one found serves.
    std::uint64_t lastNumber = UINT64_MAX;
    std::uint32_t lastBlock = kNone;
    for (const CVQShape* key : keys) {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(key);
        if (!key || (address & (kGranule - 1)) != 0) {
            Clear();
            return false;
        }
        const std::uint64_t number = std::uint64_t(address) >> kBlockBits;
        if (number != lastNumber) {
            lastBlock = BlockFor(number);
            lastNumber = number;
            if (m_blocks * blockBytes > mostBytes) {
                Clear();
                return false;
            }
        }
        // Address 0x12340 lies in block 1: 0x1234 & 0xFFF gives bit 564, which is bit 52 of word
        // 8.
        const std::size_t bit = (address >> kGranuleBits) & (kBitsPerBlock - 1);
        std::uint64_t& word = m_bits[std::size_t(lastBlock) * kWordsPerBlock + bit / 64];
        const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
        if (word & mask) {
            Clear();
            return false;
        }
        word |= mask;
        ++m_count;
    }
    return true;
}
