// The view's selection set against a plain list on random sequences of
// changes: the same members in the same order after every step, however
// additions, removals and reads interleave; and known to lie in a layer's
// array only while it does.

#include "ViewTestSupport.h"
#include "support/ScopedValue.h"

#include "model/VQShapeArray.h"
#include "view/ViewSelection.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

// The selection as a list searched from the front: slow, and plainly right.
class ReferenceSelection {
public:
    bool Contains(const CVQShape* s) const { return std::find(items.begin(), items.end(), s) != items.end(); }
    void Add(CVQShape* s)
    {
        if (!Contains(s))
            items.push_back(s);
    }
    bool Remove(const CVQShape* s)
    {
        const auto it = std::find(items.begin(), items.end(), s);
        if (it == items.end())
            return false;
        items.erase(it);
        return true;
    }
    std::vector<CVQShape*> items;
};

struct Pool {
    explicit Pool(int n)
    {
        for (int i = 0; i < n; ++i)
            shapes.push_back(std::make_unique<SolidRect>(i, i, i + 1, i + 1, kBlack));
    }
    CVQShape* operator[](size_t i) const { return shapes[i].get(); }
    size_t size() const { return shapes.size(); }
    std::vector<std::unique_ptr<SolidRect>> shapes;
};

void ExpectSame(const CViewSelection& selection, const ReferenceSelection& reference, const Pool& pool)
{
    ASSERT_EQ(selection.Size(), reference.items.size());
    ASSERT_EQ(selection.Empty(), reference.items.empty());
    if (!reference.items.empty()) {
        EXPECT_EQ(selection.Front(), reference.items.front());
        EXPECT_EQ(selection.Back(), reference.items.back());
    }
    for (size_t i = 0; i < pool.size(); ++i)
        ASSERT_EQ(selection.Contains(pool[i]), reference.Contains(pool[i])) << "object " << i;
}

// Each seed drives a few thousand changes; with a rare read of the whole
// order, removals pile up between reads as they do while a selection is
// deleted, deselected or extended.
class SelectionSetRandom : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(SelectionSetRandom, KeepsTheMembersAndOrderOfAPlainList)
{
    const auto [seed, readEvery, byAddress] = GetParam();
    // Membership answered from the objects' addresses for every list assigned (1) or never (SIZE_MAX).
    const ScopedValue<std::size_t> addressesFrom(CViewSelection::s_addressesFrom, byAddress ? 1 : SIZE_MAX);
    std::mt19937 random{unsigned(seed)};
    Pool pool(48);
    CViewSelection selection;
    ReferenceSelection reference;
    // A layer's array holding some of the objects, which the selection is
    // at times made from, and one that holds none.
    CVQShapeArray stack, other;
    int knownHeld = 0, knownWhole = 0, answeredByAddress = 0;
    auto pick = [&] { return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)]; };
    auto place = [&] { return std::uniform_int_distribution<int>(0, stack.GetSize() - 1)(random); };
    for (int step = 0; step < 4000; ++step) {
        const int op = std::uniform_int_distribution<int>(0, 109)(random);
        if (op < 35) {
            CVQShape* s = pick();
            selection.Add(s);
            reference.Add(s);
        } else if (op < 60) {
            CVQShape* s = pick();
            ASSERT_EQ(selection.Remove(s), reference.Remove(s));
        } else if (op < 70) {
            CVQShape* s = pick();
            selection.MoveToBack(s);
            reference.Remove(s);
            reference.Add(s);
        } else if (op < 80) {
            if (!reference.items.empty()) {
                CVQShape* front = reference.items.front();
                reference.items.erase(reference.items.begin());
                ASSERT_EQ(selection.TakeFront(), front);
            }
        } else if (op < 83) {
            const size_t modulus = std::uniform_int_distribution<size_t>(2, 5)(random);
            std::vector<const CVQShape*> seen;
            auto doomed = [&](const CVQShape* s) {
                seen.push_back(s);
                return size_t(static_cast<const SolidRect*>(s)->m_points[0].x >> 16) % modulus == 0;
            };
            selection.RemoveIf(doomed);
            // Every member seen once, oldest first.
            ASSERT_EQ(seen, std::vector<const CVQShape*>(reference.items.begin(), reference.items.end()));
            std::erase_if(reference.items, [&](CVQShape* s) {
                return size_t(static_cast<const SolidRect*>(s)->m_points[0].x >> 16) % modulus == 0;
            });
        } else if (op < 85) {
            std::vector<CVQShape*> items;
            const int n = std::uniform_int_distribution<int>(0, 30)(random);
            for (int k = 0; k < n; ++k)
                items.push_back(pick());
            selection.Assign(items);
            reference.items.clear();
            for (CVQShape* s : items)
                reference.Add(s);
        } else if (op < 86) {
            ASSERT_EQ(selection.TakeAll(), reference.items);
            reference.items.clear();
        } else if (op < 87) {
            selection.Clear();
            reference.items.clear();
        } else if (op >= 100 && op < 102) {
            // Some of the array's objects.
            std::vector<CVQShape*> items;
            for (CVQShape* s : stack)
                if (random() % 4 != 0)
                    items.push_back(s);
            selection.AssignHeldBy(items, stack);
            reference.items.clear();
            for (CVQShape* s : items)
                reference.Add(s);
        } else if (op >= 102 && op < 104) {
            // All of them, as Select All takes them: the last first.
            const std::vector<CVQShape*> items(stack.Objects().rbegin(), stack.Objects().rend());
            selection.AssignWholeOf(items, stack);
            reference.items.clear();
            for (CVQShape* s : items)
                reference.Add(s);
        } else if (op >= 104) {
            // The array changes under the selection.
            const int change = int(random() % 5);
            if (change == 0 || stack.IsEmpty())
                stack.Add(pick());
            else if (change == 1)
                stack.RemoveAt(place());
            else if (change == 2)
                stack.SetAt(place(), pick());
            else if (change == 3)
                stack.RemoveIf([&](const CVQShape*) { return random() % 3 == 0; });
            else
                stack.RemoveAll();
        } else if (op < 87 + readEvery) {
            ASSERT_EQ(selection.Items(), reference.items);
            if (!reference.items.empty()) {
                const size_t i = std::uniform_int_distribution<size_t>(0, reference.items.size() - 1)(random);
                ASSERT_EQ(selection[i], reference.items[i]);
            }
            ASSERT_TRUE(std::equal(selection.rbegin(), selection.rend(), reference.items.rbegin(),
                                   reference.items.rend()));
        }
        answeredByAddress += selection.AnswersByAddress();
        ExpectSame(selection, reference, pool);
        // Known to be the whole array only when it is, in Select All's order;
        // the selected ones among objects a query of the array would give
        // (each once, in the array's order) are those the plain list says,
        // whether or not it is known.
        if (selection.KnownWholeOf(stack)) {
            ++knownWhole;
            ASSERT_EQ(reference.items, std::vector<CVQShape*>(stack.Objects().rbegin(), stack.Objects().rend()));
        }
        // (Asked now and then: a question of order files the objects in the
        // table, and the steps between ask the addresses.)
        std::vector<CVQShape*> found;
        for (CVQShape* s : stack)
            if (random() % 3 != 0 && std::find(found.begin(), found.end(), s) == found.end())
                found.push_back(s);
        for (const bool newestFirst : {false, true}) {
            if (step % 5 != 0)
                break;
            std::vector<CVQShape*> expected;
            for (CVQShape* s : reference.items)
                if (std::find(found.begin(), found.end(), s) != found.end())
                    expected.push_back(s);
            if (newestFirst)
                std::reverse(expected.begin(), expected.end());
            ASSERT_EQ(selection.SelectedAmongQueried(found, stack, newestFirst), expected) << "step " << step;
        }
        // Known to lie in the array only when it does.
        if (selection.KnownHeldBy(stack)) {
            ++knownHeld;
            for (CVQShape* s : reference.items)
                ASSERT_GE(stack.Find(s), 0) << "step " << step;
        }
        ASSERT_FALSE(selection.KnownHeldBy(other));
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(selection.Items(), reference.items);
    // Known for a good share of the steps after the selection came from
    // the array: a removal keeps it known.
    EXPECT_GT(knownHeld, 50);
    EXPECT_GT(knownWhole, 5);
    // Membership answered from the addresses for a share of the steps (and
    // never when that way is off).
    if (byAddress)
        EXPECT_GT(answeredByAddress, 100);
    else
        EXPECT_EQ(answeredByAddress, 0);
    stack.RemoveAll();
}

INSTANTIATE_TEST_SUITE_P(Seeds, SelectionSetRandom,
                         ::testing::Combine(::testing::Range(1, 9), ::testing::Values(1, 13), ::testing::Bool()));

// The selection drawn back to front: the order a stable sort by position in
// the layer's array gives, objects the array does not hold last.
TEST(SelectionSet, BackToFrontMatchesASortByStackingPosition)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        Pool pool(60);
        CVQShapeArray stack;
        std::vector<CVQShape*> order(pool.shapes.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = pool[i];
        std::shuffle(order.begin(), order.end(), random);
        // The last ten are on no layer.
        for (size_t i = 0; i + 10 < order.size(); ++i)
            stack.Add(order[i]);
        std::shuffle(order.begin(), order.end(), random);
        const size_t count = std::uniform_int_distribution<size_t>(0, order.size())(random);
        CViewSelection selection;
        std::vector<CVQShape*> chosen(order.begin(), order.begin() + std::ptrdiff_t(count));
        // Some taken out again, so that the set holds emptied slots.
        for (CVQShape* s : chosen)
            selection.Add(s);
        for (size_t i = 0; i < chosen.size(); i += 3)
            selection.Remove(chosen[i]);
        std::vector<CVQShape*> expected;
        for (size_t i = 0; i < chosen.size(); ++i)
            if (i % 3 != 0)
                expected.push_back(chosen[i]);
        auto index = [&stack](CVQShape* s) { return stack.Find(s); };
        std::stable_sort(expected.begin(), expected.end(),
                         [&](CVQShape* a, CVQShape* b) { return index(a) > index(b); });
        EXPECT_EQ(selection.BackToFront(stack), expected) << "seed " << seed;
        stack.RemoveAll();
    }
}

}  // namespace

namespace {

// A whole list assigned at once (Select All of a large layer files it in the
// membership table's order) holds what adding its objects one by one holds:
// the same members in the list's order, nulls and repeats dropped, and
// removals and additions afterwards still in step with a plain list.
TEST(SelectionSet, AssigningALargeListKeepsItsOrder)
{
    const Pool pool(9000);
    struct Case {
        const char* what;
        std::vector<CVQShape*> list;
    };
    std::vector<CVQShape*> shuffled;
    for (size_t i = 0; i < pool.size(); ++i)
        shuffled.push_back(pool[i]);
    std::mt19937 random(11);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // A repeat and a null each alone, and together: either sends the list
    // the plain way on its own.
    const auto withInserted = [&shuffled](std::vector<CVQShape*> inserted) {
        std::vector<CVQShape*> list(shuffled.begin(), shuffled.begin() + 6000);
        list.insert(list.end(), inserted.begin(), inserted.end());
        list.insert(list.end(), shuffled.begin() + 6000, shuffled.end());
        return list;
    };
    const Case cases[] = {
        {"small", {pool[3], pool[1], pool[2]}},
        {"large, shuffled", shuffled},
        {"large, with a repeat", withInserted({shuffled[17]})},
        {"large, with a null", withInserted({nullptr})},
        {"large, with a repeat and a null", withInserted({shuffled[17], nullptr})},
    };
    for (const bool byAddress : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(byAddress ? "membership by address" : "membership in the table");
        const ScopedValue<std::size_t> addressesFrom(CViewSelection::s_addressesFrom, byAddress ? CViewSelection::s_addressesFrom : SIZE_MAX);
        ReferenceSelection reference;
        for (CVQShape* shape : c.list)
            if (shape)
                reference.Add(shape);
        CViewSelection selection;
        selection.Add(pool[5]);
        selection.Remove(pool[5]);
        selection.Assign(c.list);
        // A large list with neither null nor repeat is known by its addresses.
        EXPECT_EQ(selection.AnswersByAddress(), byAddress && c.list.size() == pool.size());
        ExpectSame(selection, reference, pool);
        ASSERT_EQ(selection.Items(), reference.items);
        ExpectSame(selection, reference, pool);
        // Removals from the middle and a new addition afterwards.
        std::vector<CVQShape*> removed;
        for (size_t i = 0; i < reference.items.size(); i += 7)
            removed.push_back(reference.items[i]);
        for (CVQShape* shape : removed) {
            ASSERT_TRUE(selection.Remove(shape));
            reference.Remove(shape);
        }
        selection.Add(pool[0]);
        reference.Add(pool[0]);
        ASSERT_EQ(selection.Items(), reference.items);
        ExpectSame(selection, reference, pool);
    }
}

}  // namespace

namespace {

// Large selections emptied and filled again in every way the view does
// (Select All and None, a click after them, a marquee, a deletion): the
// membership table kept between fillings never answers for an object of an
// earlier one, and every step stays in step with a plain list.
TEST(SelectionSet, EmptyingAndRefillingALargeSelectionKeepsMembership)
{
    const Pool pool(9000);
    std::vector<CVQShape*> all;
    for (size_t i = 0; i < pool.size(); ++i)
        all.push_back(pool[i]);
    std::vector<CVQShape*> reversed(all.rbegin(), all.rend());
    std::vector<CVQShape*> evens;
    for (size_t i = 0; i < pool.size(); i += 2)
        evens.push_back(pool[i]);

    enum class Op {
        AssignAll,
        AssignReversed,
        AssignEvens,
        AssignLastCleared,
        TakeBack,
        TakeAll,
        Clear,
        AddFew,
        RemoveMostOneByOne,
        RemoveFew
    };
    struct Case {
        const char* what;
        std::vector<Op> ops;
    };
    const Case cases[] = {
        {"all, none, a click, another click",
         {Op::AssignAll, Op::TakeAll, Op::AddFew, Op::TakeAll, Op::AddFew, Op::Clear, Op::AssignReversed}},
        {"all, then all again in another order", {Op::AssignAll, Op::Clear, Op::AssignReversed, Op::RemoveFew, Op::TakeAll}},
        {"all, pruned to a few one by one, emptied, all again",
         {Op::AssignAll, Op::RemoveMostOneByOne, Op::Clear, Op::AssignEvens, Op::RemoveMostOneByOne, Op::TakeAll,
          Op::AssignAll}},
        {"a few added into the table of a large selection",
         {Op::AssignEvens, Op::TakeAll, Op::AddFew, Op::RemoveFew, Op::AddFew, Op::TakeAll, Op::AssignEvens}},
        {"emptied twice between fillings", {Op::AssignAll, Op::Clear, Op::Clear, Op::TakeAll, Op::AddFew, Op::AssignAll}},
        // A large selection emptied is kept aside, and the same list again
        // takes it back (an Undo after a delete or Select None).
        {"all, none, all again, then changed",
         {Op::AssignAll, Op::Clear, Op::AssignAll, Op::RemoveFew, Op::AddFew, Op::Clear, Op::TakeBack, Op::RemoveFew,
          Op::RemoveMostOneByOne}},
        {"emptied with removals pending, the list left assigned again",
         {Op::AssignReversed, Op::RemoveFew, Op::Clear, Op::AssignLastCleared, Op::AddFew, Op::RemoveMostOneByOne}},
        {"kept through a few added and taken",
         {Op::AssignAll, Op::Clear, Op::AddFew, Op::TakeAll, Op::AssignAll, Op::RemoveFew, Op::TakeAll}},
        {"kept, then another large list in its place",
         {Op::AssignAll, Op::Clear, Op::AssignEvens, Op::TakeBack, Op::Clear, Op::AssignAll, Op::Clear, Op::TakeBack}},
        {"nothing to take back, or a selection in the way",
         {Op::TakeBack, Op::AssignEvens, Op::TakeBack, Op::TakeAll, Op::TakeBack, Op::AssignAll, Op::Clear, Op::AddFew,
          Op::TakeBack, Op::Clear, Op::AssignLastCleared}},
    };
    for (const bool byAddress : {true, false})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(byAddress ? "membership by address" : "membership in the table");
        const ScopedValue<std::size_t> addressesFrom(CViewSelection::s_addressesFrom, byAddress ? CViewSelection::s_addressesFrom : SIZE_MAX);
        CViewSelection selection;
        ReferenceSelection reference;
        // The large selection the last Clear kept aside, while it is kept,
        // and the last list a Clear emptied.
        std::optional<std::vector<CVQShape*>> kept;
        std::vector<CVQShape*> lastCleared;
        int step = 0;
        for (const Op op : c.ops) {
            SCOPED_TRACE(step++);
            switch (op) {
            case Op::AssignAll:
            case Op::AssignReversed:
            case Op::AssignEvens:
            case Op::AssignLastCleared: {
                const std::vector<CVQShape*>& list = op == Op::AssignAll        ? all
                                                     : op == Op::AssignReversed ? reversed
                                                     : op == Op::AssignEvens    ? evens
                                                                                : lastCleared;
                selection.Assign(list);
                reference.items.clear();
                for (CVQShape* shape : list)
                    reference.Add(shape);
                kept.reset();
                break;
            }
            case Op::TakeBack: {
                const bool expected = reference.items.empty() && kept.has_value();
                ASSERT_EQ(selection.TakeBackCleared(), expected);
                if (expected) {
                    reference.items = *kept;
                    kept.reset();
                }
                break;
            }
            case Op::TakeAll:
                ASSERT_EQ(selection.TakeAll(), reference.items);
                reference.items.clear();
                break;
            case Op::Clear:
                selection.Clear();
                if (reference.items.size() >= CViewSelection::kKeptFrom)
                    kept = reference.items;
                lastCleared = reference.items;
                reference.items.clear();
                break;
            case Op::AddFew:
                for (const size_t i : {size_t(1), size_t(4000), size_t(8999), size_t(4000), size_t(7)}) {
                    selection.Add(pool[i]);
                    reference.Add(pool[i]);
                }
                break;
            case Op::RemoveMostOneByOne: {
                const std::vector<CVQShape*> members = reference.items;
                for (size_t i = 0; i < members.size(); ++i) {
                    if (i % 97 == 5)
                        continue;
                    ASSERT_TRUE(selection.Remove(members[i]));
                }
                std::vector<CVQShape*> left;
                for (size_t i = 0; i < members.size(); ++i)
                    if (i % 97 == 5)
                        left.push_back(members[i]);
                reference.items = left;
                break;
            }
            case Op::RemoveFew:
                for (const size_t i : {size_t(1), size_t(2), size_t(4000), size_t(8998)})
                    ASSERT_EQ(selection.Remove(pool[i]), reference.Remove(pool[i]));
                break;
            }
            ExpectSame(selection, reference, pool);
            ASSERT_EQ(selection.Items(), reference.items);
        }
    }
}

}  // namespace
