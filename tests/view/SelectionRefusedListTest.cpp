// A large list the selection cannot know by its addresses (an object listed
// twice, a null among them) is filed in the table instead, the repeat and
// the null dropped: the selection holds each object of the list once, in
// its order, and after it is emptied and given other lists, large and
// small, it holds exactly those.

#include "ViewTestSupport.h"
#include "support/ScopedValue.h"
#include "view/ViewSelection.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <memory>
#include <vector>

namespace {

struct Pool {
    explicit Pool(int n)
    {
        for (int i = 0; i < n; ++i)
            shapes.push_back(std::make_unique<SolidRect>(i, i, i + 1, i + 1, kBlack));
    }
    CVQShape* operator[](std::size_t i) const { return shapes[i].get(); }
    std::size_t size() const { return shapes.size(); }
    std::vector<std::unique_ptr<SolidRect>> shapes;
};

// The list without nulls and repeats, in its order.
std::vector<CVQShape*> Plain(const std::vector<CVQShape*>& list)
{
    std::vector<CVQShape*> out;
    for (CVQShape* shape : list)
        if (shape && std::find(out.begin(), out.end(), shape) == out.end())
            out.push_back(shape);
    return out;
}

void ExpectHolds(const CViewSelection& selection, const std::vector<CVQShape*>& list, const Pool& pool)
{
    const std::vector<CVQShape*> plain = Plain(list);
    ASSERT_EQ(selection.Size(), plain.size());
    EXPECT_EQ(selection.Items(), plain);
    std::vector<bool> in(pool.size(), false);
    for (CVQShape* shape : plain)
        for (std::size_t i = 0; i < pool.size(); ++i)
            if (pool[i] == shape)
                in[i] = true;
    for (std::size_t i = 0; i < pool.size(); ++i)
        ASSERT_EQ(selection.Contains(pool[i]), bool(in[i])) << "object " << i;
}

TEST(SelectionRefusedList, AListTheAddressesCannotHoldIsFiledAndLaterListsHoldOnlyTheirOwn)
{
    const ScopedValue<std::size_t> addressesFrom(CViewSelection::s_addressesFrom, 64);
    const Pool pool(600);
    std::vector<CVQShape*> all, firstHalf, evens, few;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        all.push_back(pool[i]);
        if (i < pool.size() / 2)
            firstHalf.push_back(pool[i]);
        if (i % 2 == 0)
            evens.push_back(pool[i]);
    }
    few = {pool[1], pool[3], pool[599]};
    std::vector<CVQShape*> twice = firstHalf;
    twice.push_back(pool[10]);   // listed again
    std::vector<CVQShape*> withNull = evens;
    withNull.insert(withNull.begin() + 100, nullptr);
    struct Case {
        const char* what;
        std::vector<const std::vector<CVQShape*>*> lists;   // null: the selection emptied
    };
    const Case cases[] = {
        {"a repeat, then all", {&twice, &all}},
        {"a repeat, emptied, then the evens", {&twice, nullptr, &evens}},
        {"a null, then a few, then all", {&withNull, &few, &all}},
        {"all, then a repeat, then the evens", {&all, &twice, &evens}},
        {"all, emptied, a repeat, emptied, all again", {&all, nullptr, &twice, nullptr, &all}},
        {"a repeat twice over, then the first half", {&twice, &twice, &firstHalf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViewSelection selection;
        int step = 0;
        for (const std::vector<CVQShape*>* list : c.lists) {
            SCOPED_TRACE(step++);
            if (!list) {
                selection.Clear();
                ExpectHolds(selection, {}, pool);
                continue;
            }
            selection.Assign(*list);
            ExpectHolds(selection, *list, pool);
        }
    }
}

// Objects off the 16-byte boundary the address set files by (on an 8-byte
// one, as an allocator may place them): a long list of them is refused by
// the addresses and filed in the table in one pass. The selection then
// answers from the table, whatever the list before it was known by.
TEST(SelectionRefusedList, ALongListOffTheAddressesBoundaryIsAnsweredFromTheTable)
{
    const ScopedValue<std::size_t> addressesFrom(CViewSelection::s_addressesFrom, 64);
    constexpr std::size_t kCount = 5000;   // filed in one pass in the table's order
    const std::size_t stride = (sizeof(SolidRect) + 15) / 16 * 16;
    std::vector<unsigned char> storage(kCount * stride + 32);
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(storage.data()) + 15) / 16 * 16 + 8;
    static_assert(alignof(SolidRect) <= 8);
    std::vector<CVQShape*> offBoundary;
    for (std::size_t i = 0; i < kCount; ++i)
        offBoundary.push_back(new (reinterpret_cast<void*>(start + i * stride))
                                  SolidRect(double(i), 0, double(i) + 1, 1, kBlack));
    const Pool pool(600);
    std::vector<CVQShape*> all;
    for (std::size_t i = 0; i < pool.size(); ++i)
        all.push_back(pool[i]);

    for (const bool clearedFirst : {false, true}) {
        SCOPED_TRACE(clearedFirst ? "emptied between" : "one list after the other");
        CViewSelection selection;
        selection.Assign(all);
        ExpectHolds(selection, all, pool);
        if (clearedFirst)
            selection.Clear();
        selection.Assign(offBoundary);
        ASSERT_EQ(selection.Size(), kCount);
        for (CVQShape* shape : offBoundary)
            ASSERT_TRUE(selection.Contains(shape));
        for (std::size_t i = 0; i < pool.size(); ++i)
            ASSERT_FALSE(selection.Contains(pool[i])) << "object " << i;
        selection.Assign(all);
        ExpectHolds(selection, all, pool);
        for (CVQShape* shape : offBoundary)
            ASSERT_FALSE(selection.Contains(shape));
    }
    for (CVQShape* shape : offBoundary)
        static_cast<SolidRect*>(shape)->~SolidRect();
}

} // namespace
