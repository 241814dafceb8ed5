// Who frees what when a load fails part way, and what a successful load
// leaves unowned.

#include "platform/ArchiveTestSupport.h"

#include <memory>

namespace {

// Two nodes sharing items, plus a lone reference at the end:
//   n1 { ref L (met here first), items [A, L, B] }
//   n2 { ref A, items [C, D] }
//   R, read as a reference only.
struct SharedGraph {
    ArItem a{1}, b{2}, c{3}, d{4}, label{5}, lone{6};
    ArNode n1, n2;

    SharedGraph()
    {
        n1.m_ref = &label;
        n1.m_items = {&a, &label, &b};
        n2.m_ref = &a;
        n2.m_items = {&c, &d};
    }
    ~SharedGraph()
    {
        n1.m_items.clear();
        n2.m_items.clear();
    }
    QByteArray Bytes() const
    {
        return Store([&](CArchive& ar) { ar << &n1 << &n2 << &lone; });
    }
};

// The loader: owns the two nodes it reads; the lone item is a reference.
struct Loaded {
    std::unique_ptr<ArNode> n1, n2;
    ArItem* lone = nullptr;
    std::vector<CObject*> unowned;
};

Loaded LoadGraph(const QByteArray& bytes)
{
    Loaded out;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    out.n1.reset(ar.ReadObject<ArNode>());
    out.n2.reset(ar.ReadObject<ArNode>());
    out.lone = ar.ReadReference<ArItem>();
    ar.Close();
    out.unowned = ar.UnownedObjects();
    return out;
}

TEST_F(ArchiveTest, SharedObjectsAreReadBackAsOne)
{
    const QByteArray bytes = SharedGraph().Bytes();
    Loaded g = LoadGraph(bytes);
    ASSERT_EQ(g.n1->m_items.size(), 3u);
    ASSERT_EQ(g.n2->m_items.size(), 2u);
    EXPECT_EQ(g.n1->m_ref, g.n1->m_items[1]);
    EXPECT_EQ(g.n2->m_ref, g.n1->m_items[0]);
    EXPECT_EQ(g.n1->m_items[2]->m_value, 2);
    EXPECT_EQ(g.n2->m_items[1]->m_value, 4);
    EXPECT_EQ(g.lone->m_value, 6);
    // Only the lone item was never taken by an owner; the archive left it.
    ASSERT_EQ(g.unowned.size(), 1u);
    EXPECT_EQ(g.unowned[0], g.lone);
    delete g.lone;
}

// Cut the stream at every length: each load fails with end of data, and the
// loader's partial nodes plus what the archive frees make every object go
// exactly once.
TEST_F(ArchiveTest, EveryTruncationFreesEachObjectOnce)
{
    const QByteArray bytes = SharedGraph().Bytes();
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        ArTracked::Reset();
        try {
            LoadGraph(bytes.left(length));
            ADD_FAILURE() << "loaded " << length << " of " << bytes.size() << " bytes";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile) << length;
        }
        ASSERT_EQ(ArTracked::Live(), 0) << length;
        ASSERT_TRUE(ArTracked::NoneDestroyedTwice()) << length;
    }
}

// A member's Serialize throws after its bytes: D fails inside n2.
TEST_F(ArchiveTest, FailingSerializeFreesEachObjectOnce)
{
    QByteArray bytes;
    {
        SharedGraph graph;
        graph.d.m_value = ArItem::kFail;
        bytes = graph.Bytes();
    }
    ArTracked::Reset();
    try {
        LoadGraph(bytes);
        ADD_FAILURE() << "loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::genericException);
    }
    EXPECT_EQ(ArTracked::Constructed(), 7);   // n1, L, A, B, n2, C, D
}

TEST_F(ArchiveTest, AbortFreesWhatNoOwnerHolds)
{
    const QByteArray bytes = SharedGraph().Bytes();
    ArTracked::Reset();
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<ArNode> n1(ar.ReadObject<ArNode>());
    // The second node is read as a reference: no owner holds it.
    ArNode* n2 = ar.ReadReference<ArNode>();
    ASSERT_TRUE(n2);
    EXPECT_EQ(n2->m_ref, n1->m_items[0]);
    ar.Abort();
    // The archive freed n2 with its items; n1 with its three is the caller's.
    EXPECT_EQ(ArTracked::Live(), 4);
}

// No Close, no exception: still a failed load.
TEST_F(ArchiveTest, ArchiveDestroyedWithoutCloseFreesUnownedObjects)
{
    const ArItem item(5);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << &item << &item; });
    const int before = ArTracked::Live();
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        ArItem* ref = ar.ReadReference<ArItem>();
        ASSERT_TRUE(ref);
        EXPECT_EQ(ar.UnownedObjects(), std::vector<CObject*>{ref});
        EXPECT_EQ(ArTracked::Live(), before + 1);
    }
    EXPECT_EQ(ArTracked::Live(), before);
}

TEST_F(ArchiveTest, TakenObjectsAreNotFreedOnFailure)
{
    const QByteArray bytes = SharedGraph().Bytes();
    ArTracked::Reset();
    std::vector<CObject*> taken;
    {
        CMemFile file(bytes.left(bytes.size() - 1));
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<ArNode> n1(ar.ReadObject<ArNode>());
        std::unique_ptr<ArNode> n2(ar.ReadObject<ArNode>());
        EXPECT_TRUE(ar.TakeUnownedObjects().empty());
        EXPECT_THROW(ar.ReadObject<ArItem>(), CArchiveException);
        taken = ar.TakeUnownedObjects();
        EXPECT_TRUE(ar.UnownedObjects().empty());
    }
    // The lone item failed part way; taking it made it the caller's.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(ArTracked::Live(), 1);
    delete taken[0];
}

// One owner per object: an owning read of an object that already has one,
// or of an object still being read (itself or an ancestor), is refused.
TEST_F(ArchiveTest, SecondOwnerIsRefused)
{
    auto readPair = [](CArchive& ar) { std::unique_ptr<ArPair> p(ar.ReadObject<ArPair>()); };
    // ArPair class 1, pair 2, ArItem class 3, item 4; second = item 4 again.
    const QByteArray twice = Bytes().newClass("ArPair").newClass("ArItem").d(7).w(4);
    EXPECT_EQ(LoadError(twice, readPair), CArchiveException::badIndex);

    // The same object as the first of two pairs, owned twice across objects.
    const QByteArray across = Bytes()
                                  .newClass("ArPair").newClass("ArItem").d(7).w(0)
                                  .w(0x8001).w(4).w(0);
    EXPECT_EQ(LoadError(across,
                        [&](CArchive& ar) {
                            readPair(ar);
                            readPair(ar);
                        }),
              CArchiveException::badIndex);

    auto readChain = [](CArchive& ar) { std::unique_ptr<ArChain> c(ar.ReadObject<ArChain>()); };
    // A link owning itself, and a link owning its ancestor.
    EXPECT_EQ(LoadError(Bytes().newClass("ArChain").w(2), readChain), CArchiveException::badIndex);
    EXPECT_EQ(LoadError(Bytes().newClass("ArChain").w(0x8001).w(2), readChain),
              CArchiveException::badIndex);
    // A reference to an object owned elsewhere is fine.
    EXPECT_EQ(LoadError(twice.left(twice.size() - 2) + Bytes().w(0).w(4).data,
                        [&](CArchive& ar) {
                            std::unique_ptr<ArPair> p(ar.ReadObject<ArPair>());
                            EXPECT_EQ(ar.ReadReference<ArItem>(), p->m_first);
                        }),
              CArchiveException::none);
}

TEST_F(ArchiveTest, ObjectWhoseReadFailedCannotBeReferredTo)
{
    // Item 2 fails; the caller swallows the error and reads a back-reference to it.
    const QByteArray bytes = Bytes().newClass("ArItem").d(DWORD(ArItem::kFail)).w(2);
    EXPECT_EQ(LoadError(bytes,
                        [](CArchive& ar) {
                            EXPECT_THROW(ar.ReadObject<ArItem>(), CArchiveException);
                            ar.ReadReference<ArItem>();
                        }),
              CArchiveException::badIndex);
}

TEST_F(ArchiveTest, ObjectCollectionsCheckTheirCount)
{
    std::vector<ArItem*> items;
    EXPECT_EQ(LoadError(Bytes().w(0xFFFF).d(1000).newClass("ArItem").d(1),
                        [&](CArchive& ar) { SerializeObjects(ar, items); }),
              CArchiveException::endOfFile);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(items.capacity(), 0u);
}

TEST_F(ArchiveTest, ObjectCollectionsCheckTheirElementClass)
{
    ArOther other;
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar.WriteCount(1);
        ar << &other;
    });
    std::vector<ArItem*> items;
    EXPECT_EQ(LoadError(bytes, [&](CArchive& ar) { SerializeObjects(ar, items); }),
              CArchiveException::badClass);
}

TEST_F(ArchiveTest, ReferenceListsDoNotOwn)
{
    ArItem a(1), b(2);
    std::vector<ArItem*> owned = {&a, &b};
    std::vector<ArItem*> selection = {&b, &a};
    const QByteArray bytes = Store([&](CArchive& ar) {
        SerializeObjects(ar, owned);
        SerializeObjectRefs(ar, selection);
    });
    EXPECT_EQ(Hex(bytes.right(6)), "02 00 03 00 02 00");
    Load(bytes, [](CArchive& ar) {
        std::vector<ArItem*> items, refs;
        SerializeObjects(ar, items);
        SerializeObjectRefs(ar, refs);
        ASSERT_EQ(refs.size(), 2u);
        EXPECT_EQ(refs[0], items[1]);
        EXPECT_EQ(refs[1], items[0]);
        for (ArItem* item : items)
            delete item;
    });
}

} // namespace
