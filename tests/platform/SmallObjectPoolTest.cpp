// The small-object pool: blocks of every size are distinct and whole, a
// block given back serves the next one of its size (on any thread), and
// shapes deleted through their base class give back their own size.

#include "platform/SmallObjectPool.h"

#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Block {
    unsigned char* at;
    std::size_t size;
};

// Fails when two blocks share a byte.
void ExpectApart(std::vector<Block> blocks)
{
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.at < b.at; });
    for (std::size_t i = 1; i < blocks.size(); ++i)
        ASSERT_LE(blocks[i - 1].at + blocks[i - 1].size, blocks[i].at)
            << "blocks of " << blocks[i - 1].size << " and " << blocks[i].size << " bytes overlap";
}

// Each block filled with a value of its own, then checked: a block handed
// out twice, or cut shorter than asked, is overwritten by another.
void FillAndCheck(const std::vector<Block>& blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i)
        std::memset(blocks[i].at, int(i % 251), blocks[i].size);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t b = 0; b < blocks[i].size; ++b)
            ASSERT_EQ(blocks[i].at[b], i % 251) << "block " << i << " byte " << b;
}

std::vector<Block> AllocateMixed(std::size_t count, std::size_t salt)
{
    std::vector<Block> blocks;
    blocks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Every size up to past the largest pooled one, the system's too.
        const std::size_t size = 1 + (i * 7919 + salt) % (SmallObjectPool::kMostPooledBytes + 64);
        blocks.push_back({static_cast<unsigned char*>(SmallObjectPool::Allocate(size)), size});
    }
    return blocks;
}

void FreeAll(const std::vector<Block>& blocks)
{
    for (const Block& b : blocks)
        SmallObjectPool::Free(b.at, b.size);
}

TEST(SmallObjectPool, BlocksOfEverySizeAreAlignedWholeAndApart)
{
    const std::vector<Block> blocks = AllocateMixed(40000, 0);
    for (const Block& b : blocks)
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % alignof(std::max_align_t), 0u);
    ExpectApart(blocks);
    FillAndCheck(blocks);
    FreeAll(blocks);
}

TEST(SmallObjectPool, FreedBlocksServeTheNextOnesWithoutNewMemory)
{
    if (!SmallObjectPool::kPooling)
        GTEST_SKIP() << "blocks are the system's own under the address sanitizer";
    // Far more than a thread keeps, so that batches pass through the depot.
    std::vector<Block> first = AllocateMixed(300000, 1);
    FreeAll(first);
    const std::size_t reserved = SmallObjectPool::ReservedBytes();
    std::vector<Block> second = AllocateMixed(300000, 1);
    EXPECT_EQ(SmallObjectPool::ReservedBytes(), reserved);
    ExpectApart(second);
    FillAndCheck(second);
    FreeAll(second);
}

TEST(SmallObjectPool, BlocksFreedOnOtherThreadsComeBackWhole)
{
    // Made here, freed on a thread that then ends (its lists go to the
    // depot), made again here: no block lost or handed out twice.
    std::vector<Block> blocks = AllocateMixed(200000, 2);
    std::thread([&blocks] { FreeAll(blocks); }).join();
    const std::size_t reserved = SmallObjectPool::ReservedBytes();
    std::vector<Block> again = AllocateMixed(200000, 2);
    if (SmallObjectPool::kPooling)
        EXPECT_EQ(SmallObjectPool::ReservedBytes(), reserved);
    // Made on two threads at once, freed crosswise.
    std::vector<Block> a, b;
    std::thread ta([&a] { a = AllocateMixed(100000, 3); });
    std::thread tb([&b] { b = AllocateMixed(100000, 4); });
    ta.join();
    tb.join();
    std::vector<Block> all = again;
    all.insert(all.end(), a.begin(), a.end());
    all.insert(all.end(), b.begin(), b.end());
    ExpectApart(all);
    FillAndCheck(all);
    std::thread fa([&a] { FreeAll(a); });
    std::thread fb([&b] { FreeAll(b); });
    FreeAll(again);
    fa.join();
    fb.join();
}

TEST(SmallObjectPool, ShapesDeletedThroughTheBaseGiveBackTheirOwnSize)
{
    // Lines and polygons differ in size: a shape giving back another size
    // than its own would put its block on another size's list, and the
    // same shapes made again would need new memory.
    static_assert(sizeof(CVQPolygonShape) / alignof(std::max_align_t) != sizeof(CVQLineShape) / alignof(std::max_align_t));
    const auto make = [](int i) -> CVQShape* {
        if (i % 3 == 0)
            return new CVQPolygonShape();
        return new CVQLineShape(LongPoint{i, i}, LongPoint{i + 10, i}, 0);
    };
    constexpr int kShapes = 60000;
    std::vector<CVQShape*> shapes;
    for (int i = 0; i < kShapes; ++i)
        shapes.push_back(make(i));
    for (CVQShape* shape : shapes)
        delete shape;
    const std::size_t reserved = SmallObjectPool::ReservedBytes();
    std::vector<Block> blocks;
    for (int i = 0; i < kShapes; ++i) {
        shapes[std::size_t(i)] = make(i);
        blocks.push_back({reinterpret_cast<unsigned char*>(shapes[std::size_t(i)]),
                          i % 3 == 0 ? sizeof(CVQPolygonShape) : sizeof(CVQLineShape)});
    }
    if (SmallObjectPool::kPooling)
        EXPECT_EQ(SmallObjectPool::ReservedBytes(), reserved);
    ExpectApart(blocks);
    for (CVQShape* shape : shapes)
        delete shape;
}

}  // namespace
