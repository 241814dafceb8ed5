// Objects: class records, class and object indices, schemas, class checks
// and the errors of crafted streams.

#include "platform/ArchiveTestSupport.h"
#include "platform/ArchiveTags.h"

#include <memory>
#include <vector>

namespace {

using Cause = CArchiveException::Cause;

TEST_F(ArchiveTest, NullPointer)
{
    const QByteArray bytes = Store([](CArchive& ar) { ar << static_cast<CObject*>(nullptr); });
    EXPECT_EQ(Hex(bytes), "00 00");
    Load(bytes, [](CArchive& ar) { EXPECT_EQ(ar.ReadObject(nullptr), nullptr); });
}

TEST_F(ArchiveTest, NewClassThenClassIndexThenBackReference)
{
    ArItem first(7), second(8);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << &first << &second << &first << &second; });
    // Class 1, objects 2 and 3.
    const QByteArray expected =
        Bytes().newClass("ArItem").d(7).w(0x8001).d(8).w(2).w(3);
    EXPECT_EQ(Hex(bytes), Hex(expected));

    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<ArItem> a(ar.ReadObject<ArItem>());
        std::unique_ptr<ArItem> b(ar.ReadObject<ArItem>());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->m_value, 7);
        EXPECT_EQ(b->m_value, 8);
        EXPECT_EQ(ar.ReadReference<ArItem>(), a.get());
        EXPECT_EQ(ar.ReadReference(RUNTIME_CLASS(ArItem)), b.get());
        EXPECT_TRUE(ar.UnownedObjects().empty());
    });
}

TEST_F(ArchiveTest, ObjectsWrittenInsideSerializeTakeLaterIndices)
{
    ArNode node;
    ArItem shared(1), other(2);
    node.m_ref = &shared;
    node.m_items = {&other, &shared};
    const QByteArray bytes = Store([&](CArchive& ar) { ar << &node << &shared; });
    node.m_items.clear();
    // ArNode class 1, node 2, ArItem class 3, shared 4, other 5.
    const QByteArray expected = Bytes()
                                    .newClass("ArNode")
                                    .newClass("ArItem").d(1)
                                    .w(2).w(0x8003).d(2).w(4)
                                    .w(4);
    EXPECT_EQ(Hex(bytes), Hex(expected));
}

// A watcher told of every object a store writes: where its record lies and
// which indices it took. A load that goes on from what was stored reads any
// record alone where those indices say, classes named by index included.
TEST_F(ArchiveTest, AWatcherSeesEachRecordAndALoadReadsOneAlone)
{
    struct Event {
        char kind;   // 'b' begins, 'e' ends, 'r' a back-reference
        const CObject* object;
        DWORD index;
        ULONGLONG at;
        ULONGLONG end;
    };
    struct Watcher final : CArchiveStoreWatcher {
        std::vector<Event> events;
        void ObjectBegins(const CObject* o, DWORD index, ULONGLONG begin, DWORD firstIndex) override
        {
            events.push_back({'b', o, index, begin, firstIndex});
        }
        void ObjectEnds(const CObject* o, ULONGLONG end, DWORD nextIndex) override
        {
            events.push_back({'e', o, nextIndex, end, 0});
        }
        void ReferenceWritten(const CObject* o, DWORD index, ULONGLONG begin, ULONGLONG end) override
        {
            events.push_back({'r', o, index, begin, end});
        }
    } watcher;

    ArItem first(7), second(8);
    ArPair pair;
    ArItem inner(9), innerToo(10);
    pair.m_first = &inner;
    pair.m_second = &innerToo;
    CMemFile file;
    std::vector<CObject*> stored;
    {
        CArchive ar(&file, CArchive::store);
        ar << WORD(0x1234);   // something before, not an object
        ar.SetStoreWatcher(&watcher);
        ar << &first << &pair << &second << &first;
        ar.SetStoreWatcher(nullptr);
        stored = ar.StoredObjects();
        ar.Close();
    }
    pair.m_first = pair.m_second = nullptr;
    const QByteArray bytes = file.GetBytes().left(qsizetype(file.GetLength()));
    // ArItem class 1, first 2, ArPair class 3, pair 4, inner 5, innerToo 6,
    // second 7; then first again.
    ASSERT_EQ(watcher.events.size(), 11u);
    const auto record = [&](std::size_t begins, std::size_t ends) {
        EXPECT_EQ(watcher.events[begins].kind, 'b');
        EXPECT_EQ(watcher.events[ends].kind, 'e');
        EXPECT_EQ(watcher.events[begins].object, watcher.events[ends].object);
        return bytes.mid(qsizetype(watcher.events[begins].at),
                         qsizetype(watcher.events[ends].at - watcher.events[begins].at));
    };
    EXPECT_EQ(Hex(record(0, 1)), Hex(Bytes().newClass("ArItem").d(7)));
    EXPECT_EQ(watcher.events[0].index, 2u);
    EXPECT_EQ(watcher.events[0].end, 1u);   // its first index: the class's
    EXPECT_EQ(watcher.events[1].index, 3u);
    // The pair holds its items: their records lie inside its own.
    EXPECT_EQ(Hex(record(2, 7)), Hex(Bytes().newClass("ArPair").w(0x8001).d(9).w(0x8001).d(10)));
    EXPECT_EQ(Hex(record(3, 4)), Hex(Bytes().w(0x8001).d(9)));
    EXPECT_EQ(watcher.events[2].end, 3u);
    EXPECT_EQ(watcher.events[7].index, 7u);
    EXPECT_EQ(Hex(record(8, 9)), Hex(Bytes().w(0x8001).d(8)));
    EXPECT_EQ(watcher.events[10].kind, 'r');
    EXPECT_EQ(watcher.events[10].index, 2u);
    EXPECT_EQ(Hex(bytes.mid(qsizetype(watcher.events[10].at), qsizetype(watcher.events[10].end - watcher.events[10].at))),
              Hex(Bytes().w(2)));

    // The last item alone (its class named by index 1), then the back-reference
    // after it, read from where the store had handed out indices up to 7.
    const std::vector<std::pair<DWORD, const CRuntimeClass*>> classes = {{1, RUNTIME_CLASS(ArItem)},
                                                                         {3, RUNTIME_CLASS(ArPair)}};
    const Event& last = watcher.events[8];   // second begins
    ASSERT_EQ(last.object, &second);
    {
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        ar.ContinueWith(stored, DWORD(last.end), classes);
        EXPECT_EQ(ar.NextLoadIndex(), 7u);
        in.Seek(LONGLONG(last.at), CFile::begin);
        std::unique_ptr<ArItem> read(ar.ReadObject<ArItem>());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->m_value, 8);
        EXPECT_EQ(ar.NextLoadIndex(), 8u);
        EXPECT_EQ(ar.ReadReference<ArItem>(), &first);
        ar.Close();
        EXPECT_TRUE(ar.TakeUnownedObjects().empty());
    }
    {
        // Without the class, its index names nothing that can be read.
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        ar.ContinueWith(stored, DWORD(last.end), {});
        in.Seek(LONGLONG(last.at), CFile::begin);
        EXPECT_THROW(ar.ReadObject<ArItem>(), CArchiveException);
    }
    {
        // Going back is refused: the indices are handed out in order.
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        ar.ContinueWith(stored, 5, classes);
        EXPECT_THROW(ar.ContinueWith(stored, 3, classes), CArchiveException);
        EXPECT_THROW(ar.ContinueWith(stored, DWORD(stored.size() + 2), classes), CArchiveException);
    }
}

// Past 0x7FFE indices the tags escape to 0x7FFF and a DWORD, for objects
// and for classes alike.
// Two ends that declare the same classes first: no class name is written,
// each class has its declared index wherever its first object lies, so an
// object put in front leaves the records after it as they were; a
// versionable class reads under the schema it has now. An end that did not
// declare them cannot read the bytes, and declaring comes before anything
// else or not at all.
TEST_F(ArchiveTest, DeclaredClassesAreNamedByTheirIndexOnly)
{
    const std::vector<const CRuntimeClass*> classes = {RUNTIME_CLASS(ArVersioned), RUNTIME_CLASS(ArItem)};
    ArItem zero(0), one(1), two(2);
    ArVersioned versioned;
    versioned.m_a = 5;
    versioned.m_b = 6;
    const auto write = [&](std::vector<const CObject*> objects) {
        return Store([&](CArchive& ar) {
            ar.DeclareClasses(classes);
            for (const CObject* object : objects)
                ar << object;
        });
    };
    const QByteArray two_items = write({&one, &two, &one});
    // Classes 1 and 2, objects 3 and 4, then a back-reference to 3.
    EXPECT_EQ(Hex(two_items), Hex(Bytes().w(0x8002).d(1).w(0x8002).d(2).w(3)));
    const QByteArray three = write({&zero, &one, &two});
    EXPECT_TRUE(three.endsWith(write({&one, &two})));

    Load(write({&versioned, &two, &versioned}), [&](CArchive& ar) {
        ar.DeclareClasses(classes);
        std::unique_ptr<ArVersioned> v(ar.ReadObject<ArVersioned>());
        std::unique_ptr<ArItem> item(ar.ReadObject<ArItem>());
        ASSERT_TRUE(v && item);
        EXPECT_EQ(v->m_schema, UINT(RUNTIME_CLASS(ArVersioned)->GetSchema()));
        EXPECT_EQ(v->m_b, 6);
        EXPECT_EQ(item->m_value, 2);
        EXPECT_EQ(ar.ReadReference<ArVersioned>(), v.get());
    });

    CMemFile file(QByteArray(two_items), 256);
    CArchive undeclared(&file, CArchive::load);
    EXPECT_THROW((void)undeclared.ReadObject<ArItem>(), CArchiveException);

    Store([&](CArchive& ar) {
        ar << &one;
        EXPECT_THROW(ar.DeclareClasses(classes), CArchiveException);
    });
    Load(two_items, [&](CArchive& ar) {
        ar.DeclareClasses(classes);
        std::unique_ptr<ArItem> first(ar.ReadObject<ArItem>());
        EXPECT_THROW(ar.DeclareClasses(classes), CArchiveException);
        std::unique_ptr<ArItem> second(ar.ReadObject<ArItem>());
        EXPECT_EQ(ar.ReadReference<ArItem>(), first.get());
    });
}

// Tags and counts read in place, as undo compares stored bytes: each reads
// what the archive wrote, with its length, and refuses what is not one or
// is cut short.
TEST(ArchiveTagsInPlace, ReadWhatTheArchiveWrote)
{
    for (const DWORD count : {0u, 5u, 0xFFFEu, 0xFFFFu, 70000u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(count);
        const QByteArray bytes = Store([count](CArchive& ar) { ar.WriteCount(count); });
        EXPECT_EQ(CountTagLength(count), std::size_t(bytes.size()));
        DWORD read = 0;
        std::size_t length = 0;
        ASSERT_TRUE(ReadCountTag(bytes.constData(), std::size_t(bytes.size()), read, length));
        EXPECT_EQ(read, count);
        EXPECT_EQ(length, std::size_t(bytes.size()));
        EXPECT_FALSE(ReadCountTag(bytes.constData(), std::size_t(bytes.size()) - 1, read, length));
    }
    const QByteArray tooBig = Bytes().w(0xFFFF).d(0xFFFFFFFF).q(0x100000000ull);
    DWORD count = 0;
    std::size_t length = 0;
    EXPECT_FALSE(ReadCountTag(tooBig.constData(), std::size_t(tooBig.size()), count, length));

    struct Tag {
        QByteArray bytes;
        bool reference;
        DWORD index;
    };
    const Tag tags[] = {
        {Bytes().w(3), true, 3},
        {Bytes().w(0x7FFE), true, 0x7FFE},
        {Bytes().w(0x7FFF).d(0x8001), true, 0x8001},
        {Bytes().w(0x0000), false, 0},
        {Bytes().w(0x8002), false, 0},
        {Bytes().w(0xFFFF), false, 0},
        {Bytes().w(0x7FFF).d(0x80000002u), false, 0},
        {Bytes().w(0x7FFF).w(1), false, 0},
        {Bytes().b(3), false, 0},
    };
    for (const Tag& t : tags) {
        SCOPED_TRACE(Hex(t.bytes));
        DWORD index = 0;
        std::size_t tagLength = 0;
        ASSERT_EQ(ReadBackReferenceTag(t.bytes.constData(), std::size_t(t.bytes.size()), index, tagLength),
                  t.reference);
        if (t.reference) {
            EXPECT_EQ(index, t.index);
            EXPECT_EQ(tagLength, std::size_t(t.bytes.size()));
        }
    }
}

TEST_F(ArchiveTest, IndicesBeyond0x7FFFUseTheEscape)
{
    constexpr int kItems = 0x8000;   // ArItem class 1, items 2 .. 0x8001
    std::vector<std::unique_ptr<ArItem>> items;
    for (int i = 0; i < kItems; ++i)
        items.push_back(std::make_unique<ArItem>(i));
    ArOther other1, other2;

    const QByteArray bytes = Store([&](CArchive& ar) {
        for (auto& item : items)
            ar << item.get();
        ar << items[0x7FFC].get();   // index 0x7FFE: the last small one
        ar << items[0x7FFD].get();   // index 0x7FFF
        ar << items.back().get();    // index 0x8001
        ar << &other1;               // class 0x8002, object 0x8003
        ar << &other2;               // class tag 0x80008002, object 0x8004
        ar << &other2;
        ar << items[0].get();
    });

    const QByteArray tail = Bytes()
                                .w(0x7FFE)
                                .w(0x7FFF).d(0x7FFF)
                                .w(0x7FFF).d(0x8001)
                                .newClass("ArOther")
                                .w(0x7FFF).d(0x80008002)
                                .w(0x7FFF).d(0x8004)
                                .w(2);
    EXPECT_EQ(Hex(bytes.right(tail.size())), Hex(tail));
    // The 0x8000th item's class tag is still small: class 1.
    EXPECT_EQ(Hex(bytes.mid(bytes.size() - tail.size() - 6, 2)), "01 80");

    Load(bytes, [&](CArchive& ar) {
        std::vector<std::unique_ptr<ArItem>> back;
        for (int i = 0; i < kItems; ++i) {
            back.emplace_back(ar.ReadObject<ArItem>());
            ASSERT_EQ(back.back()->m_value, i);
        }
        EXPECT_EQ(ar.ReadReference<ArItem>(), back[0x7FFC].get());
        EXPECT_EQ(ar.ReadReference<ArItem>(), back[0x7FFD].get());
        EXPECT_EQ(ar.ReadReference<ArItem>(), back.back().get());
        std::unique_ptr<ArOther> o1(ar.ReadObject<ArOther>());
        std::unique_ptr<ArOther> o2(ar.ReadObject<ArOther>());
        ASSERT_TRUE(o1 && o2 && o1 != o2);
        EXPECT_EQ(ar.ReadReference<ArOther>(), o2.get());
        EXPECT_EQ(ar.ReadReference<ArItem>(), back[0].get());
    });
}

// ---- schemas

TEST_F(ArchiveTest, VersionableClassKeepsTheStoredSchemaForItsIndex)
{
    // Two objects written under schema 1 (no m_b), each with a child item:
    // ArVersioned class 1, v1 2, ArItem class 3, item 4, v2 5, item 6.
    const QByteArray bytes = Bytes()
                                 .newClass("ArVersioned", 1)
                                 .newClass("ArItem").d(100).d(10)
                                 .w(0x8001)
                                 .w(0x8003).d(200).d(20)
                                 .d(0x5555);
    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<ArVersioned> v1(ar.ReadObject<ArVersioned>());
        std::unique_ptr<ArVersioned> v2(ar.ReadObject<ArVersioned>());
        int sentinel = 0;
        ar >> sentinel;
        EXPECT_EQ(sentinel, 0x5555);
        for (const ArVersioned* v : {v1.get(), v2.get()}) {
            EXPECT_EQ(v->m_schema, 1u);
            EXPECT_EQ(v->m_schemaAgain, CArchive::kNoSchema);
            EXPECT_EQ(v->m_b, 0);
        }
        EXPECT_EQ(v1->m_a, 10);
        EXPECT_EQ(v2->m_a, 20);
        EXPECT_EQ(v2->m_child->m_value, 200);
    });
}

// The child read before the schema is asked for has a schema of its own;
// the outer object still gets its stored one.
TEST_F(ArchiveTest, VersionableClassRoundTripsUnderItsOwnSchema)
{
    ArVersioned v;
    v.m_a = 1;
    v.m_b = 2;
    v.m_child = new ArItem(3);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << &v; });
    EXPECT_EQ(Hex(bytes.left(6)), "ff ff 02 00 0b 00");
    Load(bytes, [](CArchive& ar) {
        std::unique_ptr<ArVersioned> back(ar.ReadObject<ArVersioned>());
        EXPECT_EQ(back->m_schema, 2u);
        EXPECT_EQ(back->m_b, 2);
        ASSERT_TRUE(back->m_child);
        EXPECT_EQ(back->m_child->m_value, 3);
    });
}

// A member object serialised in place has no stored schema: the query
// answers "none", which counts as newer than any schema.
TEST_F(ArchiveTest, InPlaceSerializeSeesNoSchema)
{
    ArVersioned v;
    v.m_a = 3;
    v.m_b = 4;
    const QByteArray bytes = Store([&](CArchive& ar) { v.Serialize(ar); });
    Load(bytes, [](CArchive& ar) {
        ArVersioned back;
        back.Serialize(ar);
        EXPECT_EQ(back.m_schema, CArchive::kNoSchema);
        EXPECT_EQ(back.m_b, 4);
        EXPECT_EQ(ar.GetObjectSchema(), CArchive::kNoSchema);
    });
}

// ---- crafted streams

struct BadStream {
    const char* name;
    QByteArray bytes;
    Cause cause;
};

TEST_F(ArchiveTest, CraftedStreamsAreRefused)
{
    const BadStream cases[] = {
        {"non-versionable class under another schema", Bytes().newClass("ArItem", 2).d(1), CArchiveException::badSchema},
        {"unknown class name", Bytes().newClass("ArNoSuchClass").d(1), CArchiveException::badClass},
        {"abstract class name", Bytes().newClass("ArShapeBase"), CArchiveException::badClass},
        {"empty class name", Bytes().newClass(""), CArchiveException::badClass},
        {"class name over 64 bytes", Bytes().newClass(std::string(65, 'A')), CArchiveException::badClass},
        {"back-reference to nothing", Bytes().w(5), CArchiveException::badIndex},
        {"big back-reference to nothing", Bytes().w(0x7FFF).d(0x3FFFFFFE), CArchiveException::badIndex},
        {"back-reference to a class", Bytes().newClass("ArItem").d(1).w(1), CArchiveException::badIndex},
        {"class index naming an object", Bytes().newClass("ArItem").d(1).w(0x8002), CArchiveException::badClass},
        {"class index naming nothing", Bytes().w(0x8009), CArchiveException::badIndex},
        {"class index 0", Bytes().w(0x7FFF).d(0x80000000), CArchiveException::badIndex},
        {"truncated class name", Bytes().w(0xFFFF).w(1).w(6).raw("ArI"), CArchiveException::endOfFile},
        {"truncated tag", Bytes().b(0xFF), CArchiveException::endOfFile},
    };
    for (const BadStream& c : cases) {
        EXPECT_EQ(LoadError(c.bytes,
                            [](CArchive& ar) {
                                delete ar.ReadObject(nullptr);
                                delete ar.ReadObject(nullptr);
                            }),
                  c.cause)
            << c.name;
    }
}

TEST_F(ArchiveTest, RequiredBaseClassIsChecked)
{
    ArShape shape;
    ArOther other;
    const QByteArray bytes = Store([&](CArchive& ar) { ar << &shape << &other << &other; });

    // The derived class passes, the unrelated one does not, as a new object
    // or through a back-reference.
    EXPECT_EQ(LoadError(bytes,
                        [](CArchive& ar) {
                            std::unique_ptr<ArShapeBase> s(ar.ReadObject<ArShapeBase>());
                            EXPECT_EQ(s->Kind(), 1);
                            ar.ReadObject<ArShapeBase>();
                        }),
              CArchiveException::badClass);
    EXPECT_EQ(LoadError(bytes,
                        [](CArchive& ar) {
                            std::unique_ptr<CObject> s(ar.ReadObject(nullptr));
                            std::unique_ptr<CObject> o(ar.ReadObject(RUNTIME_CLASS(ArOther)));
                            ar.ReadReference<ArShapeBase>();
                        }),
              CArchiveException::badClass);
}

TEST_F(ArchiveTest, ClassesThatCannotBeCreatedAreNotWritten)
{
    ArTracked plain;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    try {
        ar << &plain;
        FAIL() << "wrote an object of a class without a factory";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    ar.Abort();
}

TEST_F(ArchiveTest, NestingIsLimited)
{
    auto chain = [](int length) {
        auto* head = new ArChain;
        ArChain* tail = head;
        for (int i = 1; i < length; ++i)
            tail = tail->m_next = new ArChain;
        return std::unique_ptr<ArChain>(head);
    };
    auto read = [](CArchive& ar) { std::unique_ptr<ArChain> back(ar.ReadObject<ArChain>()); };

    const auto deepest = chain(CArchive::kMaxNesting);
    EXPECT_EQ(LoadError(Store([&](CArchive& ar) { ar << deepest.get(); }), read),
              CArchiveException::none);
    const auto tooDeep = chain(CArchive::kMaxNesting + 1);
    EXPECT_EQ(LoadError(Store([&](CArchive& ar) { ar << tooDeep.get(); }), read),
              CArchiveException::genericException);
}

TEST(ArchiveRegistry, ClassesByName)
{
    EXPECT_EQ(CRuntimeClass::FromName("ArItem"), RUNTIME_CLASS(ArItem));
    EXPECT_EQ(CRuntimeClass::FromName("ArShapeBase"), RUNTIME_CLASS(ArShapeBase));
    EXPECT_EQ(CRuntimeClass::FromName("ArIte"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("arItem"), nullptr);

    const CRuntimeClass* shape = RUNTIME_CLASS(ArShape);
    EXPECT_TRUE(shape->IsDerivedFrom(RUNTIME_CLASS(ArShapeBase)));
    EXPECT_TRUE(shape->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(RUNTIME_CLASS(ArShapeBase)->IsDerivedFrom(shape));
    EXPECT_FALSE(shape->IsDerivedFrom(RUNTIME_CLASS(ArOther)));

    EXPECT_TRUE(shape->IsSerializable());
    EXPECT_FALSE(RUNTIME_CLASS(ArShapeBase)->IsSerializable());
    EXPECT_EQ(RUNTIME_CLASS(ArShapeBase)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(ArVersioned)->GetSchema(), 2u);
    EXPECT_TRUE(RUNTIME_CLASS(ArVersioned)->IsVersionable());
    EXPECT_FALSE(RUNTIME_CLASS(ArItem)->IsVersionable());

    std::unique_ptr<CObject> made(RUNTIME_CLASS(ArShape)->CreateObject());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(ArShape));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(ArShapeBase)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(ArItem)));
    made.reset();
    ArTracked::Reset();
}

} // namespace
