#pragma once
// A set of drawing objects kept by address alone, for a selection of a whole
// layer that must say at once whether an object is in it without first
// filing a million objects in a table of tens of megabytes. One bit stands
// for each 16 bytes of the addresses where the objects lie, in blocks of
// 64 KB of addresses (a bitmap of 512 bytes each) found through a small
// directory: objects that lie together, as a drawing's do, take a few
// megabytes for a million, written in one pass in their order.
//
// An object is in the set only at the very address it was given, and only
// addresses on a 16-byte boundary are taken, so the answer is exact. The
// objects are only keys; they are never dereferenced.

#include <cstddef>
#include <cstdint>
#include <vector>

class CVQShape;

class ShapeAddressSet {
public:
    std::size_t Size() const { return m_count; }
    bool Contains(const CVQShape* key) const
    {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(key);
        if (m_count == 0 || (address & (kGranule - 1)) != 0)
            return false;
        const std::uint32_t block = FindBlock(std::uint64_t(address) >> kBlockBits);
        if (block == kNone)
            return false;
        const std::size_t bit = (address >> kGranuleBits) & (kBitsPerBlock - 1);
        return (m_bits[std::size_t(block) * kWordsPerBlock + bit / 64] >> (bit % 64)) & 1u;
    }
    // The set becomes the objects given. False, with the set left empty,
    // when one of them is null, given twice or off a 16-byte boundary, or
    // when their blocks would take more than mostBytes: such a list needs
    // another kind of table.
    bool Assign(const std::vector<CVQShape*>& keys, std::size_t mostBytes);
    // Empties the set, keeping its memory for the next Assign.
    void Clear();
    // The bytes the blocks and the directory take.
    std::size_t Bytes() const;

    static constexpr int kGranuleBits = 4;
    static constexpr std::uintptr_t kGranule = std::uintptr_t(1) << kGranuleBits;

private:
    static constexpr int kBlockBits = 16;
    static constexpr std::size_t kBitsPerBlock = std::size_t(1) << (kBlockBits - kGranuleBits);
    static constexpr std::size_t kWordsPerBlock = kBitsPerBlock / 64;
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Slot {
        std::uint64_t key = 0;   // the block's number + 1; 0 for an empty slot
        std::uint32_t block = 0; // its bitmap's place in m_bits, in blocks
    };
    std::uint32_t FindBlock(std::uint64_t number) const
    {
        if (m_directory.empty())
            return kNone;
        const std::size_t mask = m_directory.size() - 1;
        for (std::size_t i = Home(number); ; i = (i + 1) & mask) {
            const Slot& slot = m_directory[i];
            if (slot.key == number + 1)
                return slot.block;
            if (slot.key == 0)
                return kNone;
        }
    }
    std::size_t Home(std::uint64_t number) const
    {
        return std::size_t((number * 0x9E3779B97F4A7C15ull) >> 32) & (m_directory.size() - 1);
    }
    // The block's bitmap, added (zeroed) when it has none yet.
    std::uint32_t BlockFor(std::uint64_t number);
    void GrowDirectory();

    std::vector<Slot> m_directory; // empty, or a power of two long, at most half full
    std::vector<std::uint64_t> m_bits;
    std::size_t m_blocks = 0;
    std::size_t m_count = 0;
};
