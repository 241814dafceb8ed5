// A long object array written in parts on several threads must leave
// exactly what writing it element by element leaves: the same bytes, the
// same object under every index, the same calls to the watcher and the same
// noted parts, whatever the array holds (objects met twice, nested objects,
// classes not declared or not safe to write apart) and whatever is written
// before and after it.

#include "platform/ArchiveTestSupport.h"

#include "platform/ArchiveParts.h"
#include "platform/File.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Each case builds one set of objects and stores it twice through StoreArray, first with no
// workers and then with several, and the two Written results must agree. Contents holds the
// objects, Fill makes a repeatable random mix, and a case's twist then changes the objects or the
// setup for both stores. Calls and stored objects are compared by address, so both stores must run
// over the same live objects. The counts of appended parts and of parts written by the calling
// archive show which path was taken, since equal bytes alone would not. The last test repeats this
// at the default part size, with noted parts.
struct Call {
    char kind = 0;   // B(egins), E(nds), R(eference)
    const CObject* object = nullptr;
    DWORD index = 0;
    ULONGLONG at = 0;
    ULONGLONG other = 0;   // firstIndex, nextIndex or the reference's end
    bool operator==(const Call&) const = default;
};

// Lets a failed comparison of call lists print readable entries.
std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << c.kind << ' ' << c.object << " #" << c.index << " @" << c.at << ' ' << c.other;
}

// Keeps the calls in the order they arrive. The lists are compared entry by entry, so a call with
// the right values that comes too early or too late is a difference as well.
class Recorder final : public CArchiveStoreWatcher {
public:
    void ObjectBegins(const CObject* object, DWORD index, ULONGLONG begin, DWORD firstIndex) override
    {
        calls.push_back({'B', object, index, begin, firstIndex});
    }
    void ObjectEnds(const CObject* object, ULONGLONG end, DWORD nextIndex) override
    {
        // The archive passes no index here, so the field stays 0 for an E entry.
        calls.push_back({'E', object, 0, end, nextIndex});
    }
    void ReferenceWritten(const CObject* object, DWORD index, ULONGLONG begin, ULONGLONG end) override
    {
        calls.push_back({'R', object, index, begin, end});
    }
    std::vector<Call> calls;
};

// Compares field by field, down to each noted start. The part counts are checked before the inner
// loop, which is what keeps y.parts[k] in range.
bool SameParts(const CArchivePartsList& a, const CArchivePartsList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const CArchiveArrayParts& x = a[i];
        const CArchiveArrayParts& y = b[i];
        if (x.countAt != y.countAt || x.count != y.count || x.end != y.end || x.endIndex != y.endIndex
            || x.parts.size() != y.parts.size())
            return false;
        for (std::size_t k = 0; k < x.parts.size(); ++k)
            if (x.parts[k].begin != y.parts[k].begin || x.parts[k].element != y.parts[k].element
                || x.parts[k].firstIndex != y.parts[k].firstIndex)
                return false;
    }
    return true;
}

// What a store left.
struct Written {
    QByteArray bytes;
    std::vector<CObject*> stored;
    std::vector<Call> calls;
    CArchivePartsList parts;
    // Parts taken from the workers, and below it parts the calling archive had to write after all.
    // Both must be 0 for a store without workers.
    std::size_t appended = 0;
    std::size_t here = 0;
};

struct StoreSetup {
    unsigned workers = 0;   // below 2: element by element
    // Kept small so that 41 elements already make 11 units to share out: ten of 4 and a last one
    // of 1.
    std::size_t partElements = 4;
    std::vector<const CRuntimeClass*> declared;
    std::vector<const CRuntimeClass*> safe;
    // When false, neither watcher nor recorder is set, so calls and parts stay empty and only
    // bytes, stored objects and counts tell the stores apart.
    bool watched = true;
};

// Used for both the declared and the safe list, so a twist can take one class out of one list and
// leave it in the other.
std::vector<const CRuntimeClass*> AllTestClasses()
{
    return {RUNTIME_CLASS(ArItem), RUNTIME_CLASS(ArPair), RUNTIME_CLASS(ArChain), RUNTIME_CLASS(ArNode),
            RUNTIME_CLASS(ArShape), RUNTIME_CLASS(ArOther)};
}

// The objects before, the array, then a new object and the array's objects
// again (back-references under the indices the array gave).
Written StoreArray(const std::vector<ArTracked*>& before, std::vector<ArTracked*>& array, const StoreSetup& setup,
                   ArItem& after)
{
    Written out;
    CMemFile file;
    Recorder recorder;
    {
        CArchive ar(&file, CArchive::store, 256);
        ar.DeclareClasses(setup.declared);
        if (setup.watched) {
            ar.SetStoreWatcher(&recorder);
            ar.SetPartsRecorder(&out.parts);
        }
        if (setup.workers > 1)
            ar.StoreArraysInParts(setup.workers, setup.safe, setup.partElements);
        for (ArTracked* object : before)
            ar.WriteObject(object);
        SerializeObjects(ar, array);
        // A new object right after the array shows whether the archive's next index is correct
        // once parts have been appended.
        ar.WriteObject(&after);
        // Each element already written must now come out as a reference, so a wrong index given
        // inside any part shows up in these bytes.
        for (ArTracked* object : array)
            ar.WriteObject(object);
        // Read before Close, while the archive still holds what the store built up.
        out.stored = ar.StoredObjects();
        out.appended = ar.PartsAppended();
        out.here = ar.PartsWrittenHere();
        ar.Close();
    }
    out.bytes = file.GetBytes().left(qsizetype(file.GetLength()));
    out.calls = std::move(recorder.calls);
    return out;
}

// An array of items, pairs and short chains, with the objects that own them.
struct Contents {
    std::vector<std::unique_ptr<ArTracked>> owned;
    std::vector<ArTracked*> before;
    std::vector<ArTracked*> array;
    std::vector<std::function<void()>> undo;   // cycles broken before deleting

    // The body runs before the members are destroyed, so every cycle is cut while the objects in
    // owned are still alive.
    ~Contents()
    {
        for (auto& f : undo)
            f();
    }
    // Takes ownership and returns the same pointer. Use it only for objects no other object holds:
    // an item placed in a pair or a node is left out.
    template <class T>
    T* Own(T* object)
    {
        owned.emplace_back(object);
        return object;
    }
    ArItem* Item(int value) { return Own(new ArItem(value)); }
};

// The same seed gives the same mix, so the watched and unwatched rounds of a case start alike.
// About half the elements are items; the rest are pairs with one or two items and chains of two
// links.
void Fill(Contents& c, std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < count; ++i) {
        switch (random() % 4) {
        case 0: {
            auto* pair = c.Own(new ArPair);
            pair->m_first = new ArItem(int(random() % 1000));
            pair->m_second = random() % 2 ? new ArItem(int(i)) : nullptr;
            c.array.push_back(pair);
            break;
        }
        case 1: {
            auto* chain = c.Own(new ArChain);
            chain->m_next = new ArChain;
            c.array.push_back(chain);
            break;
        }
        default:
            c.array.push_back(c.Item(int(random() % 100000)));
        }
    }
}

struct PartCase {
    const char* name;
    std::size_t count;
    unsigned workers;
    std::function<void(Contents&, StoreSetup&)> twist;
    // Whether some part must be appended, and whether some must be written
    // by the calling archive after all.
    bool appended;
    // The first part is written by the calling archive in any case and does not count here, as
    // TwiceInTheFirstPart shows: a repeat inside [0, 8) leaves this false.
    bool here;
};

void PrintTo(const PartCase& c, std::ostream* out)
{
    *out << c.name;
}

class ArchiveParts : public ArchiveTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(ArchiveParts, WrittenApartAsElementByElement)
{
    const PartCase& c = GetParam();
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        {
            Contents contents;
            Fill(contents, c.count, unsigned(c.count * 7 + c.workers));
            StoreSetup setup;
            setup.declared = AllTestClasses();
            setup.safe = AllTestClasses();
            setup.watched = watched;
            // Runs before the setup is copied, so a class removed here is missing from both stores
            // and they differ only in the number of workers.
            if (c.twist)
                c.twist(contents, setup);
            ArItem after(77);
            StoreSetup serial = setup;
            serial.workers = 0;
            const Written expected = StoreArray(contents.before, contents.array, serial, after);
            setup.workers = c.workers;
            const Written got = StoreArray(contents.before, contents.array, setup, after);
            EXPECT_EQ(Hex(got.bytes), Hex(expected.bytes));
            EXPECT_EQ(got.stored, expected.stored);
            EXPECT_EQ(got.calls, expected.calls);
            EXPECT_TRUE(SameParts(got.parts, expected.parts));
            // Only whether the count is above zero is compared, so a case need not state how many
            // parts went each way.
            EXPECT_EQ(got.appended > 0, c.appended) << got.appended;
            EXPECT_EQ(got.here > 0, c.here) << got.here;
            // Makes sure the expected result really came from the element-by-element path.
            EXPECT_EQ(expected.appended + expected.here, 0u);
        }
        // Stands outside the block, so the contents and the extra item are destroyed before the
        // tracking is reset.
        ArTracked::Reset();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveParts,
    ::testing::Values(
        PartCase{"Mixed", 41, 4, nullptr, true, false},
        PartCase{"TwoWorkers", 41, 2, nullptr, true, false},
        PartCase{"ManyWorkers", 23, 16, nullptr, true, false},
        PartCase{"Short", 4, 4, nullptr, false, false},
        PartCase{"JustOverOnePart", 5, 4, nullptr, true, false},
        PartCase{"Nulls", 41, 4,
                 [](Contents& c, StoreSetup&) {
                     // Indices 3, 8, 13 up to 38, which puts at least one null in each of the four
                     // parts.
                     for (std::size_t i = 3; i < c.array.size(); i += 5)
                         c.array[i] = nullptr;
                 },
                 true, false},
        PartCase{"AllNull", 20, 4, [](Contents& c, StoreSetup&) { std::fill(c.array.begin(), c.array.end(), nullptr); },
                 true, false},
        // 41 elements on 4 workers: parts [0, 8), [8, 20), [20, 32), [32, 41).
        PartCase{"TwiceInOnePart", 41, 4, [](Contents& c, StoreSetup&) { c.array[12] = c.array[10]; }, false, true},
        PartCase{"TwiceInTheFirstPart", 41, 4, [](Contents& c, StoreSetup&) { c.array[6] = c.array[1]; }, true, false},
        PartCase{"TwiceAcrossParts", 41, 4, [](Contents& c, StoreSetup&) { c.array[25] = c.array[3]; }, true, true},
        PartCase{"TwiceInLaterParts", 41, 4, [](Contents& c, StoreSetup&) { c.array[35] = c.array[12]; }, true, true},
        PartCase{"WrittenBefore", 41, 4, [](Contents& c, StoreSetup&) { c.before.push_back(c.array[22]); }, true, true},
        PartCase{"WrittenBeforeOutsideTheArray", 41, 4,
                 [](Contents& c, StoreSetup&) {
                     // The item takes an index ahead of the array, so the parts have to start from
                     // a later one; the null covers an empty entry before the array. Neither
                     // stands in the array, so no part is refused.
                     c.before.push_back(c.Item(5));
                     c.before.push_back(nullptr);
                 },
                 true, false},
        PartCase{"NestedObjectIsALaterElement", 41, 4,
                 [](Contents& c, StoreSetup&) {
                     auto* pair = c.Own(new ArPair);
                     // Not passed to Own, because the pair holds it. The pair is in [8, 20) and
                     // the item is also element 33, so the last part would have to refer to an
                     // object first written in another part.
                     auto* item = new ArItem(3);
                     pair->m_first = item;
                     c.array[9] = pair;
                     c.array[33] = item;
                 },
                 true, true},
        PartCase{"ElementIsNestedLater", 41, 4,
                 [](Contents& c, StoreSetup&) {
                     // The reverse order: the item is written as element 21, and the pair at 23
                     // must then refer back to it, both within [20, 32).
                     auto* item = new ArItem(4);
                     auto* pair = c.Own(new ArPair);
                     pair->m_second = item;
                     c.array[21] = item;
                     c.array[23] = pair;
                 },
                 true, true},
        PartCase{"BackReferenceInsideAnElement", 41, 4,
                 [](Contents& c, StoreSetup&) {
                     auto* node = c.Own(new ArNode);
                     // Held by m_items and also named by m_ref, so one of the two is a
                     // back-reference inside element 17. That lies in the first part written
                     // apart, and with it refused nothing after it is appended either.
                     auto* item = new ArItem(8);
                     node->m_items.push_back(item);
                     node->m_ref = item;
                     c.array[17] = node;
                 },
                 false, true},
        PartCase{"AnElementHoldsItself", 41, 4,
                 [](Contents& c, StoreSetup&) {
                     auto* chain = c.Own(new ArChain);
                     chain->m_next = chain;
                     // The chain is its own next link, so the link is cleared before Contents
                     // deletes it.
                     c.undo.push_back([chain] { chain->m_next = nullptr; });
                     c.array[28] = chain;
                 },
                 true, true},
        PartCase{"ClassNotDeclared", 41, 4,
                 [](Contents& c, StoreSetup& s) {
                     // In [20, 32), so [8, 20) can still be appended. The class stays in the safe
                     // list: only the missing declaration stands in the way.
                     c.array[26] = c.Own(new ArShape);
                     std::erase(s.declared, RUNTIME_CLASS(ArShape));
                 },
                 true, true},
        PartCase{"ClassNotDeclaredWrittenFirstInTheFirstPart", 41, 4,
                 [](Contents& c, StoreSetup& s) {
                     // The calling archive writes this class first, in [0, 8), yet the part
                     // holding element 30 is still expected to be written here.
                     c.array[2] = c.Own(new ArShape);
                     c.array[30] = c.Own(new ArShape);
                     std::erase(s.declared, RUNTIME_CLASS(ArShape));
                 },
                 true, true},
        PartCase{"NothingDeclared", 41, 4, [](Contents&, StoreSetup& s) { s.declared.clear(); }, false, true},
        PartCase{"ClassRefused", 41, 4,
                 [](Contents& c, StoreSetup& s) {
                     // Declared but not safe, the opposite of the ClassNotDeclared case. Element
                     // 15 is in [8, 20), so nothing is appended.
                     c.array[15] = c.Own(new ArOther);
                     std::erase(s.safe, RUNTIME_CLASS(ArOther));
                 },
                 false, true},
        PartCase{"NestedClassRefused", 41, 4,
                 [](Contents& c, StoreSetup& s) {
                     // Items only inside pairs, and one pair in the second part.
                     for (ArTracked*& element : c.array)
                         if (element && element->IsKindOf(RUNTIME_CLASS(ArItem)))
                             element = c.Own(new ArChain);
                     // The pair's own class is safe; only the item inside it is not. Placing it at
                     // 10 makes sure [8, 20) meets the refused class, whatever the random mix
                     // holds.
                     auto* pair = c.Own(new ArPair);
                     pair->m_first = new ArItem(1);
                     c.array[10] = pair;
                     std::erase(s.safe, RUNTIME_CLASS(ArItem));
                 },
                 false, true},
        PartCase{"LongNestedArray", 41, 4,
                 [](Contents& c, StoreSetup&) {
                     // A node whose items are more than a part, written as
                     // one element of a part.
                     auto* node = c.Own(new ArNode);
                     // Nine items are more than the four of a part, yet the part holding the node
                     // is expected to be appended whole.
                     for (int i = 0; i < 9; ++i)
                         node->m_items.push_back(new ArItem(i));
                     c.array[30] = node;
                 },
                 true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrays long enough for noted parts: each noted part starts where and with
// the index the element-by-element write gives, also when a part is written
// by the calling archive after all, and after another long array.
TEST_F(ArchiveTest, PartsWrittenApartAreNotedAsWrittenHere)
{
    // Three full units and one of 5 elements, so parts are noted at one, two and three times
    // kElementsPerPart.
    constexpr std::size_t kLong = 3 * CArchiveArrayParts::kElementsPerPart + 5;
    // -1 means no duplicate. The other value lies in the last part of three workers, which starts
    // at twice kElementsPerPart, while the object it repeats, element 5, lies in the first.
    for (const int duplicateAt : {-1, 2 * int(CArchiveArrayParts::kElementsPerPart) + 7}) {
        SCOPED_TRACE(duplicateAt);
        {
            std::vector<std::unique_ptr<ArItem>> owned;
            std::vector<ArItem*> first;
            std::vector<ArItem*> second;
            for (std::size_t i = 0; i < kLong; ++i) {
                owned.emplace_back(new ArItem(int(i % 300)));
                first.push_back(owned.back().get());
                owned.emplace_back(new ArItem(int(i % 7)));
                second.push_back(owned.back().get());
            }
            if (duplicateAt >= 0)
                second[std::size_t(duplicateAt)] = second[5];
            // Stores both arrays in one archive, so the second starts at the offset and index the
            // first left behind. File, parts and recorder are declared before the archive and so
            // outlive it.
            const auto store = [&](unsigned workers, std::size_t& appended) {
                CMemFile file;
                CArchivePartsList parts;
                Recorder recorder;
                CArchive ar(&file, CArchive::store);
                ar.DeclareClasses({RUNTIME_CLASS(ArItem)});
                ar.SetPartsRecorder(&parts);
                ar.SetStoreWatcher(&recorder);
                if (workers > 1)
                    ar.StoreArraysInParts(workers, {RUNTIME_CLASS(ArItem)});
                SerializeObjects(ar, first);
                SerializeObjects(ar, second);
                appended = ar.PartsAppended();
                // The class, then every object once.
                EXPECT_EQ(ar.StoredObjects().size(), 2 * kLong + 1 - (duplicateAt < 0 ? 0 : 1));
                ar.Close();
                return std::make_pair(file.GetBytes().left(qsizetype(file.GetLength())), parts);
            };
            std::size_t none = 0;
            std::size_t appended = 0;
            const auto expected = store(0, none);
            const auto got = store(3, appended);
            // Compared as a plain condition, so a mismatch does not print two arrays of this
            // length.
            EXPECT_TRUE(got.first == expected.first);
            // Must stop the test on failure, as both entries are indexed below.
            ASSERT_EQ(expected.second.size(), 2u);
            EXPECT_EQ(expected.second[0].parts.size(), 3u);
            EXPECT_TRUE(SameParts(got.second, expected.second));
            // Four units each on three workers: two parts apart per array,
            // the last of the second refused when it holds a duplicate.
            EXPECT_EQ(appended, duplicateAt < 0 ? 4u : 3u);
        }
        ArTracked::Reset();
    }
}

} // namespace
