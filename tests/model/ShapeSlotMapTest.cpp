// The object-to-number map against a plain map on scripted and random
// sequences of insertions, erasures and emptyings: emptying keeps a well
// filled table for the next filling and gives a sparse one back, and
// neither may leave a key of an earlier filling to be found, or lose one
// of the present filling behind a slot the earlier one used.

#include "model/ShapeSlotMap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Keys are never dereferenced: addresses 16 bytes apart in a buffer stand
// for objects, as allocated objects are.
constexpr int kKeys = 24000;

const CVQShape* Key(int i)
{
    alignas(16) static char pool[std::size_t(kKeys) * 16];
    return reinterpret_cast<const CVQShape*>(pool + std::size_t(i) * 16);
}

class Checked {
public:
    void Insert(int i, std::uint64_t value)
    {
        const bool fresh = reference.emplace(i, value).second;
        EXPECT_EQ(map.InsertNew(Key(i), value), fresh) << "key " << i;
    }
    void Erase(int i)
    {
        const bool held = reference.erase(i) != 0;
        EXPECT_EQ(map.Erase(Key(i)), held) << "key " << i;
    }
    void Reset()
    {
        reference.clear();
        map.Reset();
    }
    void Expect(const std::string& where) const
    {
        SCOPED_TRACE(where);
        ASSERT_EQ(map.Size(), reference.size());
        for (int i = 0; i < kKeys; ++i) {
            const std::uint64_t* value = map.Find(Key(i));
            const auto it = reference.find(i);
            if (it == reference.end()) {
                ASSERT_EQ(value, nullptr) << "key " << i;
            } else {
                ASSERT_NE(value, nullptr) << "key " << i;
                ASSERT_EQ(*value, it->second) << "key " << i;
            }
        }
        EXPECT_EQ(map.Find(nullptr), nullptr);
    }

    ShapeSlotMap map;
    std::map<int, std::uint64_t> reference;
};

// One step of a script: insert the keys first .. last - 1 every stride
// (numbered by key plus the salt), erase them, or empty the map.
struct Step {
    char op;   // '+', '-', 'R'
    int first = 0;
    int last = 0;
    int stride = 1;
    std::uint64_t salt = 0;
};

struct Script {
    const char* what;
    std::vector<Step> steps;
};

TEST(ShapeSlotMap, MatchesAPlainMapAcrossEmptyings)
{
    const Script scripts[] = {
        {"filled, emptied, filled with others",
         {{'+', 0, 20000}, {'R'}, {'+', 10000, 24000, 1, 7}, {'-', 12000, 13000}, {'+', 0, 50, 1, 3}}},
        {"emptied twice, then empty again",
         {{'+', 0, 9000}, {'R'}, {'R'}, {'+', 5, 6}, {'R'}, {'+', 0, 9000, 3, 1}}},
        {"the same keys again under other numbers",
         {{'+', 0, 16000}, {'R'}, {'+', 0, 16000, 1, 99}, {'-', 0, 16000, 2}, {'R'}, {'+', 1, 16000, 2, 5}}},
        {"erased down to a few, then emptied",
         {{'+', 0, 20000}, {'-', 0, 19990}, {'R'}, {'+', 19995, 20000, 1, 4}, {'+', 0, 10}}},
        {"a few in a large table, emptied, then many",
         {{'+', 0, 20000}, {'R'}, {'+', 100, 103}, {'R'}, {'+', 0, 24000, 1, 2}}},
        {"emptied by erasures, then emptied",
         {{'+', 0, 12000}, {'-', 0, 12000}, {'R'}, {'+', 6000, 6500}}},
        {"growing across emptyings",
         {{'+', 0, 40}, {'R'}, {'+', 0, 4000}, {'R'}, {'+', 0, 24000}, {'R'}, {'+', 23000, 24000}}},
        {"every other key, then the rest",
         {{'+', 0, 24000, 2}, {'R'}, {'+', 1, 24000, 2, 1}, {'-', 1, 24000, 4}, {'+', 0, 24000, 8, 2}}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.what);
        Checked checked;
        int n = 0;
        for (const Step& step : script.steps) {
            if (step.op == 'R') {
                checked.Reset();
            } else {
                for (int i = step.first; i < step.last; i += step.stride) {
                    if (step.op == '+')
                        checked.Insert(i, std::uint64_t(i) + step.salt);
                    else
                        checked.Erase(i);
                }
            }
            checked.Expect("after step " + std::to_string(n++));
            if (HasFatalFailure())
                return;
        }
    }
}

// Random changes with emptyings at every fill level, from nearly empty to
// a whole table; the keys come from a window so that insertions land on
// slots earlier fillings used.
TEST(ShapeSlotMap, RandomChangesAndEmptyingsMatchAPlainMap)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        Checked checked;
        for (int round = 0; round < 12; ++round) {
            const int window = std::uniform_int_distribution<int>(1, kKeys)(random);
            const int changes = std::uniform_int_distribution<int>(0, 3 * window)(random);
            for (int k = 0; k < changes; ++k) {
                const int i = std::uniform_int_distribution<int>(0, window - 1)(random);
                if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
                    checked.Erase(i);
                else
                    checked.Insert(i, std::uint64_t(round) * 100000 + std::uint64_t(k));
            }
            checked.Expect("before emptying, round " + std::to_string(round));
            if (HasFatalFailure())
                return;
            checked.Reset();
            checked.Expect("after emptying, round " + std::to_string(round));
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
