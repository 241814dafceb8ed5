// Lists of references (a selection written after the drawing that holds its
// objects): however such a list is ordered, and whatever it holds besides
// objects written before (nulls, repeats, objects met for the first time),
// SerializeObjectRefs writes exactly the bytes of the count followed by each
// object written alone, and reads back exactly what reading each reference
// alone gives, the same objects or the same error.

#include "platform/ArchiveTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Top-level objects of three classes, every third a node owning a few items
// (so that indices of the top-level objects are not consecutive), with the
// classes first met well into the run; and every object in the order of
// writing.
struct Drawing {
    std::vector<std::unique_ptr<ArTracked>> top;
    std::vector<CObject*> all;
};

Drawing MakeDrawing(int count)
{
    Drawing d;
    int value = 1;
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 1 && i > 40) {
            auto node = std::make_unique<ArNode>();
            d.all.push_back(node.get());
            for (int k = 0; k < (i / 3) % 4; ++k) {
                node->m_items.push_back(new ArItem(value++));
                d.all.push_back(node->m_items.back());
            }
            d.top.push_back(std::move(node));
        } else if (i % 7 == 3 && i > 100) {
            d.top.push_back(std::make_unique<ArShape>());
            d.all.push_back(d.top.back().get());
        } else {
            d.top.push_back(std::make_unique<ArItem>(value++));
            d.all.push_back(d.top.back().get());
        }
    }
    return d;
}

void WriteDrawing(CArchive& ar, const Drawing& d)
{
    for (const auto& object : d.top)
        ar.WriteObject(object.get());
}

// The lists of the cases, in several orders, from the drawing's objects;
// extra are objects the drawing does not hold.
struct RefCase {
    const char* name;
    std::function<std::vector<CObject*>(const Drawing&, const std::vector<CObject*>& extra)> make;
};

const std::vector<RefCase>& RefCases()
{
    static const std::vector<RefCase> cases = {
        {"empty", [](const Drawing&, const auto&) { return std::vector<CObject*>{}; }},
        {"in writing order", [](const Drawing& d, const auto&) { return d.all; }},
        {"reversed",
         [](const Drawing& d, const auto&) { return std::vector<CObject*>(d.all.rbegin(), d.all.rend()); }},
        {"top-level objects, reversed",
         [](const Drawing& d, const auto&) {
             std::vector<CObject*> list;
             for (auto it = d.top.rbegin(); it != d.top.rend(); ++it)
                 list.push_back(it->get());
             return list;
         }},
        {"every third, then every fifth backwards",
         [](const Drawing& d, const auto&) {
             std::vector<CObject*> list;
             for (size_t i = 0; i < d.all.size(); i += 3)
                 list.push_back(d.all[i]);
             for (size_t i = d.all.size(); i-- > 0;)
                 if (i % 5 == 0)
                     list.push_back(d.all[i]);
             return list;
         }},
        {"shuffled",
         [](const Drawing& d, const auto&) {
             std::vector<CObject*> list = d.all;
             std::shuffle(list.begin(), list.end(), std::mt19937(11));
             return list;
         }},
        {"runs with nulls, repeats and objects not written before",
         [](const Drawing& d, const std::vector<CObject*>& extra) {
             std::vector<CObject*> list;
             std::mt19937 random(5);
             size_t nextExtra = 0;
             for (size_t i = d.all.size(); i-- > 0;) {
                 list.push_back(d.all[i]);
                 const unsigned pick = random() % 64;
                 if (pick == 0)
                     list.push_back(nullptr);
                 else if (pick == 1)
                     list.push_back(d.all[random() % d.all.size()]);
                 else if (pick == 2)
                     list.push_back(d.all[i]);
                 else if (pick == 3 && nextExtra < extra.size())
                     list.push_back(extra[nextExtra++]);
                 else if (pick == 4 && nextExtra > 0)
                     list.push_back(extra[random() % nextExtra]);
             }
             return list;
         }},
    };
    return cases;
}

// Objects no drawing holds: items, a node with an item, a shape.
struct Extra {
    std::vector<std::unique_ptr<ArTracked>> owned;
    std::vector<CObject*> list;
    Extra()
    {
        for (int i = 0; i < 40; ++i) {
            if (i % 10 == 4) {
                auto node = std::make_unique<ArNode>();
                node->m_items.push_back(new ArItem(-1 - i));
                owned.push_back(std::move(node));
            } else if (i % 10 == 7) {
                owned.push_back(std::make_unique<ArShape>());
            } else {
                owned.push_back(std::make_unique<ArItem>(-1 - i));
            }
            list.push_back(owned.back().get());
        }
    }
};

QByteArray WritePlainly(const Drawing& d, const std::vector<CObject*>& list)
{
    return Store([&](CArchive& ar) {
        WriteDrawing(ar, d);
        ar.WriteCount(DWORD(list.size()));
        for (const CObject* object : list)
            ar.WriteObject(object);
    });
}

QByteArray WriteAsList(const Drawing& d, std::vector<CObject*> list)
{
    return Store([&](CArchive& ar) {
        WriteDrawing(ar, d);
        SerializeObjectRefs(ar, list);
    });
}

// Below and above the indices that take a short tag.
constexpr int kSizes[] = {60, 45000};

TEST_F(ArchiveTest, ReferenceListWritesTheBytesOfEachReferenceWrittenAlone)
{
    const Extra extra;
    for (const int size : kSizes) {
        const Drawing d = MakeDrawing(size);
        for (const RefCase& c : RefCases()) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " objects");
            const std::vector<CObject*> list = c.make(d, extra.list);
            const QByteArray plain = WritePlainly(d, list);
            const QByteArray asList = WriteAsList(d, list);
            ASSERT_EQ(asList.size(), plain.size());
            EXPECT_TRUE(asList == plain) << "first difference at byte "
                                         << std::mismatch(asList.begin(), asList.end(), plain.begin()).first
                    - asList.begin();
        }
    }
}

// The list part alone read against the objects written before it, as undo
// reads a selection against the live drawing: the very objects listed, by
// the list and by each reference alone, through small and large buffers
// (which split the references).
TEST_F(ArchiveTest, ReferenceListReadsTheObjectsListed)
{
    for (const int size : kSizes) {
        const Drawing d = MakeDrawing(size);
        for (const RefCase& c : RefCases()) {
            if (std::string(c.name).find("not written") != std::string::npos)
                continue;   // read below, as new objects
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " objects");
            std::vector<CObject*> list = c.make(d, {});
            CMemFile file;
            std::vector<CObject*> stored;
            {
                CArchive ar(&file, CArchive::store);
                WriteDrawing(ar, d);
                ar.Flush();
                stored = ar.StoredObjects();
                SerializeObjectRefs(ar, list);
                ar.Close();
            }
            const QByteArray all = file.Detach();
            qsizetype listAt = 0;
            {
                CMemFile drawingOnly;
                CArchive ar(&drawingOnly, CArchive::store);
                WriteDrawing(ar, d);
                ar.Close();
                listAt = qsizetype(drawingOnly.GetLength());
            }
            const QByteArray listBytes = all.mid(listAt);
            for (const int buffer : {64, 67, 4096}) {
                SCOPED_TRACE(buffer);
                std::vector<CObject*> read;
                Load(
                    listBytes,
                    [&](CArchive& ar) {
                        ar.ContinueFrom(stored);
                        SerializeObjectRefs(ar, read, ArTracked::GetThisClass());
                    },
                    buffer);
                EXPECT_TRUE(read == list);
            }
        }
    }
}

// Whole archives loaded: the list read as a list and reference by reference
// gives the same objects of the load (compared by their place among the
// objects the load created), new objects in the list included.
TEST_F(ArchiveTest, ReferenceListLoadsAsEachReferenceReadAlone)
{
    const Extra extra;
    const Drawing d = MakeDrawing(kSizes[1]);
    for (const RefCase& c : RefCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = WritePlainly(d, c.make(d, extra.list));
        // What a load returns: each entry of the list as the number of the
        // object among those the load created in order, or -1 for null.
        auto places = [&](bool asList, int buffer) {
            std::vector<long> out;
            std::vector<std::unique_ptr<CObject>> owner;
            Load(
                bytes,
                [&](CArchive& ar) {
                    for (size_t i = 0; i < d.top.size(); ++i)
                        owner.emplace_back(ar.ReadObject(nullptr));
                    std::vector<CObject*> read;
                    if (asList) {
                        SerializeObjectRefs(ar, read);
                    } else {
                        const DWORD count = ar.ReadCount();
                        for (DWORD i = 0; i < count; ++i)
                            read.push_back(ar.ReadReference(nullptr));
                    }
                    // The objects created, in order: the drawing's, then
                    // those the list brought.
                    std::map<const CObject*, long> place;
                    for (const auto& top : owner) {
                        place.emplace(top.get(), long(place.size()));
                        if (const auto* node = dynamic_cast<const ArNode*>(top.get()))
                            for (const ArItem* item : node->m_items)
                                place.emplace(item, long(place.size()));
                    }
                    for (CObject* fresh : ar.TakeUnownedObjects()) {
                        owner.emplace_back(fresh);
                        place.emplace(fresh, long(place.size()));
                    }
                    for (const CObject* object : read)
                        out.push_back(object ? place.at(object) : -1);
                },
                buffer);
            return out;
        };
        for (const int buffer : {64, 4096}) {
            SCOPED_TRACE(buffer);
            const std::vector<long> plain = places(false, buffer);
            EXPECT_EQ(places(true, buffer), plain);
        }
    }
}

// Lists that go wrong read as a list fail where each reference read alone
// fails, with the same error: an index past those read, one naming a class
// or an object not taken over, an object of a class not wanted, a truncated
// reference.
TEST_F(ArchiveTest, ReferenceListFailsAsEachReferenceReadAlone)
{
    ArItem item(1);
    ArShape shape;
    ArItem later(2);
    // Indices 1 to 3 name objects, 4 names nothing.
    const std::vector<CObject*> stored = {&item, &shape, &later, nullptr};
    struct Bad {
        const char* name;
        QByteArray list;
        const CRuntimeClass* required;
    };
    auto refs = [](std::initializer_list<DWORD> indices, bool big) {
        Bytes b;
        b.w(WORD(indices.size()));
        for (const DWORD index : indices) {
            if (big)
                b.w(0x7FFF).d(index);
            else
                b.w(WORD(index));
        }
        return b.data;
    };
    const std::vector<Bad> cases = {
        {"fine", refs({1, 3, 2, 0, 1}, false), ArTracked::GetThisClass()},
        {"fine, long tags", refs({1, 3, 2, 0, 1}, true), ArTracked::GetThisClass()},
        {"past the indices read", refs({1, 2, 9}, false), ArTracked::GetThisClass()},
        {"past the indices read, long tag", refs({1, 2, 0x12345}, true), ArTracked::GetThisClass()},
        {"an index of nothing", refs({3, 4}, true), ArTracked::GetThisClass()},
        {"a class not wanted", refs({1, 3, 2}, false), ArItem::GetThisClass()},
        {"a class not wanted, long tags", refs({3, 1, 2, 1}, true), ArItem::GetThisClass()},
        {"a class index", Bytes().w(2).w(1).w(0x8001).data, ArTracked::GetThisClass()},
        {"a long class index", Bytes().w(2).w(1).w(0x7FFF).d(0x80000002u).data, ArTracked::GetThisClass()},
        {"a new class unknown", Bytes().w(2).w(1).newClass("NoSuchClass").data, ArTracked::GetThisClass()},
        {"cut within a long tag", Bytes().w(2).w(1).w(0x7FFF).w(1).data, ArTracked::GetThisClass()},
        {"cut before the last", Bytes().w(3).w(1).w(2).data, ArTracked::GetThisClass()},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CObject*> plainRead;
        const auto plain = LoadError(c.list, [&](CArchive& ar) {
            ar.ContinueFrom(stored);
            const DWORD count = ar.ReadCount();
            for (DWORD i = 0; i < count; ++i)
                plainRead.push_back(ar.ReadReference(c.required));
        });
        std::vector<CObject*> listRead;
        const auto asList = LoadError(c.list, [&](CArchive& ar) {
            ar.ContinueFrom(stored);
            SerializeObjectRefs(ar, listRead, c.required);
        });
        EXPECT_EQ(asList, plain);
        if (plain == CArchiveException::none) {
            EXPECT_TRUE(listRead == plainRead);
        }
    }
}

} // namespace
