// The address set against a plain set of pointers: every object of a pool
// (members and not), addresses inside a member and beside it, and lists the
// set must refuse (a null, a repeat, an address off its boundary, objects
// spread too thinly for the bytes allowed).

#include "view/ShapeAddressSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

CVQShape* At(std::uintptr_t address)
{
    return reinterpret_cast<CVQShape*>(address);
}

std::uintptr_t AddressOf(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// Objects in memory as a drawing's lie: blocks of the heap, some together,
// some far apart; plus addresses made up over a wide range.
struct Pool {
    Pool()
    {
        for (int i = 0; i < 3000; ++i)
            blocks.push_back(std::make_unique<std::uint64_t[]>(6 + i % 40));
        for (const auto& block : blocks)
            objects.push_back(At(AddressOf(block.get())));
        // Far apart: whole blocks of addresses between them.
        for (std::uintptr_t k = 1; k <= 200; ++k)
            objects.push_back(At((std::uintptr_t(0x7000) << 32) + k * 0x31230 * 16));
    }
    std::vector<std::unique_ptr<std::uint64_t[]>> blocks;
    std::vector<CVQShape*> objects;
};

TEST(ShapeAddressSet, AnswersAsAPlainSetForRandomLists)
{
    const Pool pool;
    std::mt19937 random(5);
    ShapeAddressSet set;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // A random part of the pool in a random order (the empty list too).
        std::vector<CVQShape*> members;
        const unsigned keep = round == 0 ? 0u : unsigned(random() % 100);
        for (CVQShape* object : pool.objects)
            if (random() % 100 < keep)
                members.push_back(object);
        std::shuffle(members.begin(), members.end(), random);
        const std::set<const CVQShape*> reference(members.begin(), members.end());
        ASSERT_TRUE(set.Assign(members, SIZE_MAX));
        EXPECT_EQ(set.Size(), members.size());
        for (CVQShape* object : pool.objects) {
            const std::uintptr_t a = AddressOf(object);
            ASSERT_EQ(set.Contains(object), reference.count(object) == 1);
            // Within the object and just before it: never members.
            for (const std::uintptr_t offset : {1, 4, 8, 15})
                ASSERT_FALSE(set.Contains(At(a + offset))) << offset;
            if (!reference.count(At(a - 16))) {
                ASSERT_FALSE(set.Contains(At(a - 16)));
            }
        }
        ASSERT_FALSE(set.Contains(nullptr));
        ASSERT_FALSE(set.Contains(At(16)));
        ASSERT_FALSE(set.Contains(At(~std::uintptr_t(15))));
    }
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    for (CVQShape* object : pool.objects)
        ASSERT_FALSE(set.Contains(object));
}

TEST(ShapeAddressSet, RefusesListsItCannotHoldExactlyAndIsLeftEmpty)
{
    const Pool pool;
    const std::vector<CVQShape*> some(pool.objects.begin(), pool.objects.begin() + 100);
    const auto with = [&](std::size_t at, CVQShape* object) {
        std::vector<CVQShape*> list = some;
        list.insert(list.begin() + std::ptrdiff_t(at), object);
        return list;
    };
    struct Case {
        const char* what;
        std::vector<CVQShape*> list;
        std::size_t mostBytes;
    };
    const Case cases[] = {
        {"a null", with(50, nullptr), SIZE_MAX},
        {"a repeat", with(70, some[3]), SIZE_MAX},
        {"a repeat last", with(100, some[99]), SIZE_MAX},
        {"off the boundary by 8", with(0, At(AddressOf(some[10]) + 8)), SIZE_MAX},
        {"off the boundary by 1", with(20, At(AddressOf(pool.objects[200]) + 1)), SIZE_MAX},
        // The 200 made-up objects lie in 200 blocks of 512 bytes each.
        {"spread too thinly", std::vector<CVQShape*>(pool.objects.end() - 200, pool.objects.end()), 150 * 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeAddressSet set;
        ASSERT_TRUE(set.Assign(some, SIZE_MAX));
        EXPECT_FALSE(set.Assign(c.list, c.mostBytes));
        EXPECT_EQ(set.Size(), 0u);
        for (CVQShape* object : pool.objects)
            ASSERT_FALSE(set.Contains(object));
    }
    // Given room, the thinly spread objects are held.
    ShapeAddressSet set;
    const std::vector<CVQShape*> far(pool.objects.end() - 200, pool.objects.end());
    ASSERT_TRUE(set.Assign(far, 250 * 512 + 64 * 1024));
    for (CVQShape* object : far)
        EXPECT_TRUE(set.Contains(object));
}

}  // namespace
