// Vertex links: group maintenance, renumbering, partner lookup, file-local
// numbers and the archive form.

#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/VQShape.h"
#include "model/VQShapeArray.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shapes A to E, and a list built from {key, shape letter, vertex} triples.
struct Fixture {
    // The index is the letter's distance from 'A', which S and Letter both count on. Each test
    // declares its fixture before its list, so the shapes outlive the links that point at them.
    CVQShape shapes[5];
    // Takes 'A' to 'E' without a check: 'C' gives shapes[2]. Removal cases that pass 0 as the
    // letter use action 0, which does not call this.
    CVQShape* S(char letter) { return &shapes[letter - 'A']; }
    char Letter(const CVQShape* shape) const
    {
        // Compared by address, so a null pointer shows as '-' and a shape from elsewhere as '?'
        // instead of passing for one of the five.
        for (int i = 0; i < 5; ++i)
            if (&shapes[i] == shape)
                return char('A' + i);
        return shape ? '?' : '-';
    }
};

// One link written as a literal. Neighbouring entries with the same key form a group; the tests
// give dimension groups a negative key.
struct L {
    int key;
    char shape;
    int vertex;
};

// Appends in the order written. The order matters, because a group is a run of adjacent links with
// one key and not simply all links with that key.
void Build(CLinkVertexList& list, Fixture& f, std::initializer_list<L> links)
{
    for (const L& l : links)
        list.AddTail(new CLinkVertex(l.key, f.S(l.shape), l.vertex));
}

// The list as "key:letter:vertex" items.
std::string Describe(const CLinkVertexList& list, const Fixture& f)
{
    std::string out;
    for (const CLinkVertex* link : list) {
        // The separator goes between items only, so an empty list gives the empty string that a
        // case expects when nothing is left.
        if (!out.empty())
            out += ' ';
        out += std::to_string(link->m_key) + ':' + f.Letter(link->Shape()) + ':' + std::to_string(link->m_vertex);
    }
    return out;
}

// ---- orphan removal and removal of a shape's or vertex's links

struct RemovalCase {
    const char* name;
    // A copied initializer_list still points at the original elements, so the table has to stay at
    // namespace scope for the parameter copies gtest makes.
    std::initializer_list<L> links;
    // What is done: 0 RemoveOrphans, 1 RemoveLinksOf(shape), 2
    // RemoveVertexLinks(shape, vertex, false), 3 the same with dimensions,
    // 4 OnVerticesDeleted(shape, vertex, count).
    int action;
    char shape;
    // For action 4 this is the first vertex deleted, and count says how many go from there on.
    int vertex;
    int count;
    const char* expected;
};

class LinkRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(LinkRemoval, LeavesTheGroupsThatStillTieTwoVertices)
{
    const RemovalCase& c = GetParam();
    Fixture f;
    CLinkVertexList list;
    Build(list, f, c.links);
    switch (c.action) {
    case 0: list.RemoveOrphans(); break;
    case 1: list.RemoveLinksOf(f.S(c.shape)); break;
    case 2: list.RemoveVertexLinks(f.S(c.shape), c.vertex, false); break;
    case 3: list.RemoveVertexLinks(f.S(c.shape), c.vertex, true); break;
    case 4: list.OnVerticesDeleted(f.S(c.shape), c.vertex, c.count); break;
    }
    EXPECT_EQ(Describe(list, f), c.expected);
}

// A run with a positive key needs two links to stay, one with a negative key needs three: -3:D:0
// -3:A:1 goes, and with -3:A:2 added it stays. In EqualKeysApartAreTwoGroups key 2 parts the two
// links of key 1, so each is a run of one and both go. Deleting vertex 2 of A drops the link
// there, orphans its partner C and turns 5 into 4. Deleting three vertices from 3 turns A's 7 into
// 4, while B keeps its 7.
const RemovalCase kRemovalCases[] = {
    {"SingleLinkGroupGoes", {{1, 'A', 1}, {1, 'B', 1}, {2, 'A', 2}}, 0, 0, 0, 0, "1:A:1 1:B:1"},
    {"LastGroupAlsoChecked", {{2, 'A', 2}, {1, 'A', 1}, {1, 'B', 1}}, 0, 0, 0, 0, "1:A:1 1:B:1"},
    {"TwoLinkDimensionGroupGoes", {{-3, 'D', 0}, {-3, 'A', 1}, {4, 'A', 0}, {4, 'B', 0}}, 0, 0, 0, 0, "4:A:0 4:B:0"},
    {"ThreeLinkDimensionGroupStays", {{-3, 'D', 0}, {-3, 'A', 1}, {-3, 'A', 2}}, 0, 0, 0, 0, "-3:D:0 -3:A:1 -3:A:2"},
    {"TwoLinkVertexGroupStays", {{5, 'A', 0}, {5, 'B', 3}}, 0, 0, 0, 0, "5:A:0 5:B:3"},
    {"EqualKeysApartAreTwoGroups", {{1, 'A', 0}, {2, 'B', 0}, {2, 'C', 0}, {1, 'D', 0}}, 0, 0, 0, 0, "2:B:0 2:C:0"},
    {"ShapeLeavesAndOrphansFollow",
     {{1, 'A', 0}, {1, 'B', 0}, {2, 'A', 1}, {2, 'B', 1}, {2, 'C', 1}},
     1, 'A', 0, 0, "2:B:1 2:C:1"},
    {"DimensionGroupLosingAnEndGoesWhole",
     {{-3, 'D', 0}, {-3, 'A', 1}, {-3, 'A', 2}, {4, 'A', 1}, {4, 'B', 0}},
     3, 'A', 1, 0, ""},
    {"WithoutDimensionsNegativeKeysStay",
     {{-3, 'D', 0}, {-3, 'A', 1}, {-3, 'A', 2}, {4, 'A', 1}, {4, 'B', 0}},
     2, 'A', 1, 0, "-3:D:0 -3:A:1 -3:A:2"},
    {"OtherVerticesOfTheShapeStay", {{1, 'A', 1}, {1, 'B', 0}, {2, 'A', 2}, {2, 'C', 0}}, 2, 'A', 2, 0, "1:A:1 1:B:0"},
    {"DeletedVertexRenumbers",
     {{1, 'A', 1}, {1, 'B', 0}, {2, 'A', 2}, {2, 'C', 0}, {3, 'A', 5}, {3, 'D', 0}},
     4, 'A', 2, 1, "1:A:1 1:B:0 3:A:4 3:D:0"},
    {"DeletedRunRenumbersByCount", {{1, 'A', 7}, {1, 'B', 7}}, 4, 'A', 3, 3, "1:A:4 1:B:7"},
};

// The case name becomes part of the test name, so gtest needs it unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Links, LinkRemoval, ::testing::ValuesIn(kRemovalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The result tells whether a group that loses a link also holds a locked shape; the lock does not
// stop the removal.
TEST(LinkVertexList, RemovingLinksReportsALockedShapeInAnAffectedGroup)
{
    Fixture f;
    f.S('C')->m_locked = 1;
    {
        CLinkVertexList list;
        Build(list, f, {{1, 'A', 0}, {1, 'C', 0}, {2, 'B', 0}, {2, 'D', 0}});
        // A leaves group 1, where C is locked. Group 2 has no link of A and plays no part in the
        // answer.
        EXPECT_TRUE(list.RemoveLinksOf(f.S('A')));
    }
    {
        // The locked shape is in another group than the removed link.
        CLinkVertexList list;
        Build(list, f, {{1, 'A', 0}, {1, 'B', 0}, {2, 'C', 0}, {2, 'D', 0}});
        EXPECT_FALSE(list.RemoveLinksOf(f.S('A')));
        // B went too, although the call named A: its group was down to one link.
        EXPECT_EQ(Describe(list, f), "2:C:0 2:D:0");
    }
    {
        // The lock is met before the removed link within the group.
        CLinkVertexList list;
        Build(list, f, {{1, 'C', 0}, {1, 'B', 0}, {1, 'A', 0}});
        // The answer has to cover the whole group, including links passed before the one that is
        // removed.
        EXPECT_TRUE(list.RemoveLinksOf(f.S('A')));
        EXPECT_EQ(Describe(list, f), "1:C:0 1:B:0");
    }
}

// ---- renumbering and re-targeting

TEST(LinkVertexList, SwapShiftSplitAndReplaceTouchOnlyTheNamedShape)
{
    Fixture f;
    CLinkVertexList list;
    // B holds vertices 2 and 0 as well, so a renumbering that looked at the number and not at the
    // shape would show.
    Build(list, f, {{1, 'A', 0}, {1, 'B', 2}, {2, 'A', 2}, {2, 'B', 0}, {3, 'A', 5}, {3, 'C', 1}});

    list.SwapVertexIndices(f.S('A'), 0, 2);
    EXPECT_EQ(Describe(list, f), "1:A:2 1:B:2 2:A:0 2:B:0 3:A:5 3:C:1");

    // Numbers from 2 up move by 10: A's 2 becomes 12 and its 5 becomes 15, while its 0 lies below
    // the start and stays.
    list.ShiftVertexIndices(f.S('A'), 2, 10);
    EXPECT_EQ(Describe(list, f), "1:A:12 1:B:2 2:A:0 2:B:0 3:A:15 3:C:1");

    // The split at 13 falls between A's numbers, so 12 and 0 go to D and 15 goes to E.
    list.SplitShapeLinks(f.S('A'), 13, f.S('D'), f.S('E'));
    EXPECT_EQ(Describe(list, f), "1:D:12 1:B:2 2:D:0 2:B:0 3:E:15 3:C:1");

    list.ReplaceShape(f.S('D'), f.S('A'));
    EXPECT_EQ(Describe(list, f), "1:A:12 1:B:2 2:A:0 2:B:0 3:E:15 3:C:1");
}

TEST(LinkVertexList, SplittingSendsTheSplitVertexAndAboveToTheSecondShape)
{
    // Links below the split vertex go to the first new shape; the split
    // vertex itself and those above it to the second; numbers stay.
    struct Case {
        int split;
        const char* expected;
    };
    // A is linked at 2, 3 and 4. Splits at 3 and 4 test the border itself, 0 sends every link of A
    // to E, and 5 sends them all to D.
    const Case cases[] = {
        {3, "1:D:2 1:B:0 2:E:3 2:B:1 3:E:4 3:C:0"},
        {4, "1:D:2 1:B:0 2:D:3 2:B:1 3:E:4 3:C:0"},
        {0, "1:E:2 1:B:0 2:E:3 2:B:1 3:E:4 3:C:0"},
        {5, "1:D:2 1:B:0 2:D:3 2:B:1 3:D:4 3:C:0"},
    };
    for (const Case& c : cases) {
        Fixture f;
        CLinkVertexList list;
        Build(list, f, {{1, 'A', 2}, {1, 'B', 0}, {2, 'A', 3}, {2, 'B', 1}, {3, 'A', 4}, {3, 'C', 0}});
        list.SplitShapeLinks(f.S('A'), c.split, f.S('D'), f.S('E'));
        EXPECT_EQ(Describe(list, f), c.expected) << "split at " << c.split;
    }
}

TEST(LinkVertexList, FindLinkOfNamesAnotherShapeOfTheGroup)
{
    Fixture f;
    CLinkVertexList list;
    Build(list, f, {{1, 'A', 3}, {1, 'B', 0}, {2, 'C', 1}, {2, 'D', 4}});
    // Vertex -1 accepts any vertex of the shape; another number must match exactly, so A at 3 is
    // found and A at 0 is not. A failed search has to leave the partner null, which prints as '-'.
    struct Case {
        char shape;
        int vertex;
        bool found;
        char partner;
    } const cases[] = {
        {'B', -1, true, 'A'}, {'A', 3, true, 'B'}, {'A', 0, false, '-'}, {'D', 4, true, 'C'},
        {'C', -1, true, 'D'}, {'E', -1, false, '-'},
    };
    for (const Case& c : cases) {
        CVQShape* partner = nullptr;
        EXPECT_EQ(list.FindLinkOf(f.S(c.shape), c.vertex, &partner), c.found) << c.shape << c.vertex;
        EXPECT_EQ(f.Letter(partner), c.partner) << c.shape << c.vertex;
    }
    // The partner argument may be left out when just the yes or no is wanted.
    EXPECT_TRUE(list.FindLinkOf(f.S('A'), -1));
}

TEST(LinkVertexList, CollectsTheShapesOwnVerticesOfItsVertexGroup)
{
    Fixture f;
    CLinkVertexList list;
    Build(list, f, {{-1, 'A', 0}, {-1, 'A', 1}, {-1, 'B', 0}, {2, 'A', 4}, {2, 'B', 1}, {2, 'A', 6}, {3, 'A', 9},
                    {3, 'C', 0}});
    // The entry already there shows that the call appends and does not clear the vector first.
    std::vector<UINT> vertices{99};
    // Vertex 6 of A lies in group 2, which gives A's 4 and 6, the asked vertex included. B's 1 in
    // that group and A's 9 in group 3 stay out.
    list.CollectLinkedVertices(vertices, f.S('A'), 6);
    EXPECT_EQ(vertices, (std::vector<UINT>{99, 4, 6}));

    vertices.clear();
    list.CollectLinkedVertices(vertices, f.S('A'), 0);   // only in a dimension group
    EXPECT_TRUE(vertices.empty());
}

// ---- file-local numbers

TEST(LinkVertexList, FileNumbersRoundTripThroughScratchLists)
{
    Fixture f;
    CLinkVertexList layer;
    Build(layer, f, {{1, 'A', 0}, {1, 'B', 1}, {2, 'B', 2}, {2, 'C', 0}});

    // Writing: copy, then number the shapes as they are written.
    CLinkVertexList scratch;
    scratch.CopyMarkedFrom(layer);
    // From here on the scratch links carry a number in place of a shape. The layer's own links
    // must not change, so this is done on the copies.
    scratch.ReplaceMarkedShape(f.S('A'), 1);
    scratch.ReplaceMarkedShape(f.S('B'), 2);
    scratch.ReplaceMarkedShape(f.S('C'), 3);
    EXPECT_EQ(layer.GetCount(), 4u);
    for (const CLinkVertex* link : scratch)
        EXPECT_FALSE(link->m_live);

    // Reading: resolve what was read; shape 3 never comes.
    CLinkVertexList read;
    read.CopyMarkedFrom(scratch);   // copies only live links: none
    EXPECT_TRUE(read.IsEmpty());
    for (const CLinkVertex* link : scratch)
        read.AddTail(new CLinkVertex(*link));
    // Numbers 1 and 2 stood for A and B when written and now become D and E, so the match is by
    // number and not by the old pointer.
    read.ResolveShape(1, f.S('D'));
    read.ResolveShape(2, f.S('E'));
    CLinkVertexList target;
    // Three of the four links are resolved and move over. The one at vertex 2 of E is then alone
    // in group 2 and is dropped, which leaves two.
    target.TakeMarkedFrom(read);
    EXPECT_EQ(Describe(target, f), "1:D:0 1:E:1");   // group 2 lost its second member
    EXPECT_EQ(read.GetCount(), 1u);                  // the unresolved link stays behind
    read.DeleteAll();
    EXPECT_TRUE(read.IsEmpty());
}

// ---- the archive form

TEST(LinkVertex, ArchiveFormIsKeyShapeReferenceVertex)
{
    CVQShape shape;
    CLinkVertex link(-7, &shape, 3);
    const QByteArray bytes = Store([&](CArchive& ar) { link.Serialize(ar); });
    // The shape comes first in an archive of its own, as it is the first object inside the link's
    // archive, so both write it in full and the bytes can be compared.
    const QByteArray shapeBytes = Store([&](CArchive& ar) { ar.WriteObject(&shape); });
    const QByteArray expected = Bytes().d(DWORD(-7)).raw(shapeBytes.constData(), size_t(shapeBytes.size())).d(3);
    EXPECT_EQ(bytes, expected);
}

TEST(LinkVertex, ReadLinksAreLiveAndShareTheLayersShapes)
{
    // A layer-like record: the shapes first, then the links naming them.
    auto* a = new CVQShape;
    auto* b = new CVQShape;
    CVQShapeArray shapes;
    shapes.Add(a);
    shapes.Add(b);
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, a, 0));
    links.AddTail(new CLinkVertex(1, b, 2));
    CLinkVertex marked(2, b, 1);
    marked.m_live = false;   // a link that is not live names no object

    // The shapes go first so that the links refer back to objects already in the archive. Written
    // the other way round, the links would bring the shapes in themselves.
    const QByteArray bytes = Store([&](CArchive& ar) {
        shapes.Serialize(ar);
        links.Serialize(ar);
        ar << &marked;
    });
    for (CVQShape* shape : shapes)
        delete shape;

    CVQShapeArray readShapes;
    CLinkVertexList readLinks;
    CLinkVertex* readMarked = nullptr;
    Load(bytes, [&](CArchive& ar) {
        readShapes.Serialize(ar);
        readLinks.Serialize(ar);
        ar >> readMarked;
    });
    ASSERT_EQ(readShapes.GetSize(), 2);
    ASSERT_EQ(readLinks.GetCount(), 2u);
    // Pointer equality is the point here: the link must name the very object the array read, not a
    // second copy of it.
    EXPECT_EQ(readLinks.GetAt(0)->Shape(), readShapes[0]);
    EXPECT_EQ(readLinks.GetAt(1)->Shape(), readShapes[1]);
    EXPECT_EQ(readLinks.GetAt(1)->m_vertex, 2);
    for (const CLinkVertex* link : readLinks)
        EXPECT_TRUE(link->m_live);
    ASSERT_NE(readMarked, nullptr);
    // Being live is not stored: the link was written as not live and comes back live, but without
    // a shape.
    EXPECT_TRUE(readMarked->m_live);
    EXPECT_EQ(readMarked->Shape(), nullptr);
    delete readMarked;
    for (CVQShape* shape : readShapes)
        delete shape;
}

TEST(LinkVertex, ALinkNamingSomethingOtherThanAShapeIsRefused)
{
    // Hand-built: a link whose object is itself a link.
    const QByteArray bytes = Bytes().newClass("CLinkVertex").d(1).w(0x8001).d(5).w(0).d(0).d(2);
    // After key 1 the tag 0x8001 announces another object of the first class in the archive, so a
    // link with key 5 stands where a shape is due. The read must throw before there is anything to
    // delete.
    EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { delete ar.ReadObject<CLinkVertex>(); }),
              CArchiveException::badClass);
}

TEST(LinkVertexContext, ContainsWhatWasCollected)
{
    CVQShape a, b, c;
    CLinkVertexContext context;
    // A plain shape adds itself to the list, so the context knows a and b by address and not the
    // equally plain c.
    a.CollectShapes(context.m_shapes);
    b.CollectShapes(context.m_shapes);
    EXPECT_TRUE(context.ContainsShape(&a));
    EXPECT_TRUE(context.ContainsShape(&b));
    EXPECT_FALSE(context.ContainsShape(&c));
}

} // namespace
