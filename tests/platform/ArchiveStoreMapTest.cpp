// The table of objects already written on storing: however it is sized
// (announced runs of objects, or none), a long stream of new objects of
// several classes, back-references, nulls and indices past the small tags
// comes out as an independent encoder of the same stream writes it, the
// storing archive lists the same objects by index, and loading gives back
// one object for each object written.

#include "platform/ArchiveTestSupport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// What the stream writes, in order: null, or an object (new or met before).
struct Stream {
    std::vector<std::unique_ptr<ArTracked>> owned;
    std::vector<const ArTracked*> writes;
    size_t distinct = 0;
};

// Items mostly, in runs, with the other classes between them; about one
// write in four names an object written before.
Stream MakeStream(size_t writes, unsigned seed)
{
    Stream s;
    std::mt19937 random(seed);
    int runClass = 0;
    for (size_t i = 0; i < writes; ++i) {
        const unsigned pick = random() % 100;
        if (pick < 2) {
            s.writes.push_back(nullptr);
        } else if (pick < 27 && !s.owned.empty()) {
            s.writes.push_back(s.owned[random() % s.owned.size()].get());
        } else {
            if (random() % 16 == 0)
                runClass = int(random() % 3);
            std::unique_ptr<ArTracked> object;
            if (runClass == 0)
                object = std::make_unique<ArItem>(int(random()));
            else if (runClass == 1)
                object = std::make_unique<ArOther>();
            else
                object = std::make_unique<ArShape>();
            s.writes.push_back(object.get());
            s.owned.push_back(std::move(object));
        }
    }
    s.distinct = s.owned.size();
    return s;
}

// The stream as the archive format lays it out, with plain maps for the
// indices; also the object of each index (null for classes).
struct Expected {
    QByteArray bytes;
    std::vector<CObject*> stored;
};

Expected Encode(const Stream& s)
{
    Expected out;
    Bytes b;
    std::map<const void*, DWORD> indices;
    DWORD next = 1;
    auto tag = [&](DWORD index, bool isClass) {
        if (index < 0x7FFF)
            b.w(WORD(isClass ? 0x8000 | index : index));
        else
            b.w(0x7FFF).d(isClass ? 0x80000000u | index : index);
    };
    for (const ArTracked* object : s.writes) {
        if (!object) {
            b.w(0);
            continue;
        }
        if (const auto it = indices.find(object); it != indices.end()) {
            tag(it->second, false);
            continue;
        }
        const CRuntimeClass* cls = object->GetRuntimeClass();
        if (const auto it = indices.find(cls); it != indices.end()) {
            tag(it->second, true);
        } else {
            b.newClass(cls->m_lpszClassName, WORD(cls->GetSchema()));
            indices[cls] = next++;
            out.stored.push_back(nullptr);
        }
        indices[object] = next++;
        out.stored.push_back(const_cast<ArTracked*>(object));
        if (const auto* item = dynamic_cast<const ArItem*>(object))
            b.d(DWORD(item->m_value));
    }
    out.bytes = b;
    return out;
}

struct Way {
    const char* name;
    std::function<void(CArchive&, const Stream&)> write;
};

void WriteEach(CArchive& ar, const Stream& s)
{
    for (const ArTracked* object : s.writes)
        ar.WriteObject(object);
}

const std::vector<Way>& Ways()
{
    static const std::vector<Way> ways = {
        {"unannounced", WriteEach},
        {"announced exactly",
         [](CArchive& ar, const Stream& s) {
             ar.ExpectObjects(s.distinct);
             WriteEach(ar, s);
         }},
        {"announced as every write",
         [](CArchive& ar, const Stream& s) {
             ar.ExpectObjects(s.writes.size());
             WriteEach(ar, s);
         }},
        {"announced far too many",
         [](CArchive& ar, const Stream& s) {
             ar.ExpectObjects(8 * s.writes.size());
             WriteEach(ar, s);
         }},
        {"announced too few, halfway",
         [](CArchive& ar, const Stream& s) {
             const size_t half = s.writes.size() / 2;
             for (size_t i = 0; i < s.writes.size(); ++i) {
                 if (i == half)
                     ar.ExpectObjects(s.distinct / 8);
                 ar.WriteObject(s.writes[i]);
             }
         }},
        {"announced a few at a time",
         [](CArchive& ar, const Stream& s) {
             for (const ArTracked* object : s.writes) {
                 ar.ExpectObjects(3);
                 ar.WriteObject(object);
             }
         }},
        {"fetched ahead",
         [](CArchive& ar, const Stream& s) {
             for (size_t i = 0; i < s.writes.size(); ++i) {
                 if (i + 5 < s.writes.size())
                     ar.PrefetchObject(s.writes[i + 5]);
                 ar.WriteObject(s.writes[i]);
             }
         }},
    };
    return ways;
}

TEST_F(ArchiveTest, StoreTableOfAnySizeWritesTheSameStream)
{
    for (const size_t writes : {size_t(1), size_t(300), size_t(150000)}) {
        const Stream s = MakeStream(writes, unsigned(writes));
        const Expected expected = Encode(s);
        for (const Way& way : Ways()) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(writes) + " writes");
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            way.write(ar, s);
            const std::vector<CObject*> stored = ar.StoredObjects();
            ar.Close();
            const QByteArray bytes = file.Detach();
            ASSERT_EQ(bytes.size(), expected.bytes.size());
            EXPECT_TRUE(bytes == expected.bytes) << "first difference at byte "
                                                 << std::mismatch(bytes.begin(), bytes.end(),
                                                                  expected.bytes.begin()).first - bytes.begin();
            EXPECT_TRUE(stored == expected.stored);
        }
    }
}

// An object array announces its objects and fetches ahead: the same bytes
// as the count followed by each object written alone.
TEST_F(ArchiveTest, ObjectArraysWriteAsTheirObjectsOneByOne)
{
    for (const size_t writes : {size_t(2), size_t(9), size_t(70000)}) {
        SCOPED_TRACE(writes);
        const Stream s = MakeStream(writes, 7 + unsigned(writes));
        std::vector<CObject*> array;
        for (const ArTracked* object : s.writes)
            array.push_back(const_cast<ArTracked*>(object));
        const QByteArray viaArray = Store([&](CArchive& ar) { SerializeObjects(ar, array); });
        const QByteArray oneByOne = Store([&](CArchive& ar) {
            ar.WriteCount(DWORD(array.size()));
            WriteEach(ar, s);
        });
        EXPECT_TRUE(viaArray == oneByOne);
        Bytes count;
        if (writes < 0xFFFF)
            count.w(WORD(writes));
        else
            count.w(0xFFFF).d(DWORD(writes));
        EXPECT_TRUE(viaArray == count.data + Encode(s).bytes);
    }
}

TEST_F(ArchiveTest, LongStreamLoadsBackObjectForObject)
{
    const Stream s = MakeStream(150000, 3);
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar.ExpectObjects(s.distinct / 3);
        WriteEach(ar, s);
    });
    std::vector<CObject*> read;
    Load(bytes, [&](CArchive& ar) {
        for (size_t i = 0; i < s.writes.size(); ++i)
            read.push_back(ar.ReadReference(nullptr));
        std::vector<CObject*> taken = ar.TakeUnownedObjects();
        EXPECT_EQ(taken.size(), s.distinct);
        // Freed at the end, whatever the checks say.
        std::vector<std::unique_ptr<CObject>> owner;
        for (CObject* object : taken)
            owner.emplace_back(object);
        std::map<const ArTracked*, CObject*> copies;
        for (size_t i = 0; i < s.writes.size(); ++i) {
            const ArTracked* original = s.writes[i];
            if (!original) {
                ASSERT_EQ(read[i], nullptr) << i;
                continue;
            }
            ASSERT_NE(read[i], nullptr) << i;
            ASSERT_EQ(read[i]->GetRuntimeClass(), original->GetRuntimeClass()) << i;
            const auto [it, first] = copies.emplace(original, read[i]);
            ASSERT_EQ(it->second, read[i]) << "write " << i << " is not the object first read for it";
            if (const auto* item = dynamic_cast<const ArItem*>(original)) {
                ASSERT_EQ(static_cast<ArItem*>(read[i])->m_value, item->m_value) << i;
            }
        }
        EXPECT_EQ(copies.size(), s.distinct);
    });
}

} // namespace
