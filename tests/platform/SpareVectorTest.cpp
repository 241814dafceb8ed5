// Memory of large vectors kept for the next one on the thread: a vector
// grown on it keeps its elements, and memory is kept or taken only where a
// small vector would not hold a large one's.

#include "platform/SpareVector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Large enough to be kept: the elements in kKeptMinimumBytes, twice.
constexpr std::size_t kLarge = 2 * SpareVector::kKeptMinimumBytes / sizeof(std::uint64_t);

struct GrowCase {
    const char* name;
    std::size_t keptCapacity;   // 0: nothing kept
    std::size_t wanted;
    bool takesKept;
};

class SpareVectorGrow : public ::testing::TestWithParam<GrowCase> {};

TEST_P(SpareVectorGrow, TakesKeptMemoryOnlyWhenItFitsAndKeepsTheElements)
{
    const GrowCase c = GetParam();
    std::vector<std::uint64_t>& kept = SpareVector::Kept<std::uint64_t>();
    std::vector<std::uint64_t>().swap(kept);
    const std::uint64_t* keptData = nullptr;
    if (c.keptCapacity > 0) {
        std::vector<std::uint64_t> large;
        large.reserve(c.keptCapacity);
        large.push_back(99);
        keptData = large.data();
        SpareVector::GiveBack(large);
        ASSERT_EQ(kept.data(), keptData);
        ASSERT_TRUE(kept.empty());
    }
    std::vector<std::uint64_t> v{1, 2, 3};
    SpareVector::Grow(v, c.wanted);
    EXPECT_GE(v.capacity(), c.wanted);
    EXPECT_EQ(v, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(v.data() == keptData, c.takesKept);
    EXPECT_EQ(kept.capacity() == 0, c.takesKept || c.keptCapacity == 0);
    std::vector<std::uint64_t>().swap(kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpareVectorGrow,
                         ::testing::Values(GrowCase{"NothingKept", 0, kLarge, false},
                                           GrowCase{"KeptFits", kLarge, kLarge, true},
                                           GrowCase{"KeptTooSmall", kLarge, kLarge + 1, false},
                                           GrowCase{"KeptFarLarger", 8 * kLarge, kLarge, false},
                                           GrowCase{"KeptUpToFourTimes", 4 * kLarge, kLarge, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a large vector's memory, and only one larger than the kept one, is
// kept; the vector given back is left empty.
TEST(SpareVectorGiveBack, KeepsOnlyLargerLargeMemory)
{
    std::vector<std::uint64_t>& kept = SpareVector::Kept<std::uint64_t>();
    std::vector<std::uint64_t>().swap(kept);
    std::vector<std::uint64_t> small(16, 7);
    SpareVector::GiveBack(small);
    EXPECT_EQ(kept.capacity(), 0u);

    std::vector<std::uint64_t> large(kLarge, 7);
    const std::uint64_t* largeData = large.data();
    SpareVector::GiveBack(large);
    EXPECT_EQ(kept.data(), largeData);
    EXPECT_TRUE(large.empty());

    std::vector<std::uint64_t> smallerLarge(kLarge / 2 + 1, 7);
    SpareVector::GiveBack(smallerLarge);
    EXPECT_EQ(kept.data(), largeData) << "a smaller block does not replace the one kept";
    std::vector<std::uint64_t>().swap(kept);
}

}  // namespace
