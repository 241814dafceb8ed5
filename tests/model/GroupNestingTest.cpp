// Groups nested deeply: the one nesting limit counted, checked and kept by
// the archive, the circles a reader's group links may make broken where they
// close, deep trees freed without deep recursion, and the common pen, fill
// and extents right at any depth.

#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQRectangle.h"
#include "platform/Exceptions.h"
#include "platform/NestingLimits.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr Fixed kOne = 0x10000;

CVQShape* Line(int x0, int y0, int x1, int y1)
{
    auto* line = new CVQLineShape(LongPoint{x0 * kOne, y0 * kOne}, LongPoint{x1 * kOne, y1 * kOne}, 0);
    line->UpdateExtents();
    return line;
}

// The shape inside levels groups, each holding the next; the extents are
// brought up to date from the innermost out.
std::unique_ptr<CVQShape> Nested(CVQShape* shape, int levels)
{
    for (int i = 0; i < levels; ++i) {
        auto* group = new CVQGroupShape(shape);
        group->UpdateExtentsFromMembers();
        shape = group;
    }
    return std::unique_ptr<CVQShape>(shape);
}

TEST(GroupNesting, CountsTheGroupsOnTheDeepestWay)
{
    const std::unique_ptr<CVQShape> line(Line(0, 0, 1, 1));
    EXPECT_EQ(GroupNesting(*line), 0);
    EXPECT_EQ(GroupNesting(*Nested(Line(0, 0, 1, 1), 1)), 1);
    // A shallow member beside a deep one: the deep one counts.
    CVQGroupShape mixed(std::vector<CVQShape*>{Line(0, 0, 1, 1), Nested(Line(0, 0, 1, 1), 2).release(),
                                               new CVQGroupShape(Line(0, 0, 2, 2))});
    EXPECT_EQ(GroupNesting(mixed), 3);
    // An empty group is a group.
    EXPECT_EQ(GroupNesting(CVQGroupShape()), 1);
    const std::unique_ptr<CVQShape> deep = Nested(Line(0, 0, 1, 1), 5000);
    EXPECT_EQ(GroupNesting(*deep, 10000), 5000);
    // The count stops once it passes the limit asked about.
    EXPECT_EQ(GroupNesting(*deep), kMaxGroupNesting + 1);
}

TEST(GroupNesting, NoDeeperThanTheLimit)
{
    const std::unique_ptr<CVQShape> deepest = Nested(Line(0, 0, 1, 1), kMaxGroupNesting);
    EXPECT_NO_THROW(CheckGroupNesting(*deepest));
    const std::unique_ptr<CVQShape> tooDeep = Nested(Line(0, 0, 1, 1), kMaxGroupNesting + 1);
    EXPECT_THROW(CheckGroupNesting(*tooDeep), CNestingException);

    // Counted as a reader puts groups together, the innermost first.
    CGroupNestingCount count;
    std::vector<std::unique_ptr<CVQGroupShape>> kept;
    CVQShape* inner = Line(0, 0, 1, 1);
    for (int level = 1; level <= kMaxGroupNesting; ++level) {
        auto* group = new CVQGroupShape(inner);
        ASSERT_EQ(count.Add(*group), level);
        inner = group;
    }
    const std::unique_ptr<CVQShape> top(inner);
    CVQGroupShape beyond(const_cast<CVQShape*>(top.get()));
    EXPECT_THROW(count.Add(beyond), CNestingException);
    beyond.m_members.clear();
    // A member group the count has not met is counted on the spot.
    CGroupNestingCount fresh;
    CVQGroupShape over(Nested(Line(0, 0, 1, 1), kMaxGroupNesting).release());
    EXPECT_THROW(fresh.Add(over), CNestingException);
}

// The archive takes what the readers take, and refuses one level more with
// the refusal that names the cause.
TEST(GroupNesting, TheArchiveTakesTheDeepestGroupsAReaderTakes)
{
    const std::unique_ptr<CVQShape> deepest = Nested(Line(0, 0, 1, 1), kMaxGroupNesting);
    std::unique_ptr<CVQShape> copy = deepest->CreateCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GroupNesting(*copy), kMaxGroupNesting);
    EXPECT_EQ(copy->GetExtents(), deepest->GetExtents());

    const std::unique_ptr<CVQShape> tooDeep = Nested(Line(0, 0, 1, 1), kMaxGroupNesting + 1);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(tooDeep.get()); });
    EXPECT_THROW(Load(bytes, [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }), CNestingException);
    // The archive's own limit leaves room around the deepest groups.
    EXPECT_GE(CArchive::kMaxNesting, kMaxGroupNesting + 8);
}

// However deep the groups nest, freeing them waits on no chain of
// destructors.
TEST(GroupNesting, ADeepTreeIsFreedWithoutDeepRecursion)
{
    CVQShape* shape = Line(0, 0, 1, 1);
    for (int i = 0; i < 200000; ++i)
        shape = new CVQGroupShape(shape);
    delete shape;
}

TEST(GroupNesting, CirclesOfGroupLinksAreBrokenWhereTheyClose)
{
    struct Case {
        const char* what;
        std::vector<std::ptrdiff_t> parent;
        std::vector<std::ptrdiff_t> broken;
    };
    const Case cases[] = {
        {"no circle", {-1, 0, 0, 1}, {-1, 0, 0, 1}},
        {"a group in itself", {0, -1}, {-1, -1}},
        {"two groups in each other", {1, 0, 0}, {1, -1, 0}},
        {"a circle of three beside a chain", {2, 0, 1, 4, -1, 3}, {2, 0, -1, 4, -1, 3}},
        {"an object in a circle it is not part of", {1, 2, 1}, {1, 2, -1}},
        {"three circles of two", {1, 0, 3, 2, 5, 4}, {1, -1, 3, -1, 5, -1}},
        {"a link outside the objects", {7, 0}, {7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::ptrdiff_t> parent = c.parent;
        BreakGroupCycles(parent);
        EXPECT_EQ(parent, c.broken);
    }
}

// A group's extents from its members' own, brought up to date from the
// innermost group out, are those it works out over every group below.
TEST(GroupNesting, ExtentsFromTheMembersAreTheGroupsOwn)
{
    auto* inner = new CVQGroupShape(std::vector<CVQShape*>{Line(0, 0, 4, 4), Line(-3, 2, 1, 9)});
    inner->UpdateExtentsFromMembers();
    auto* middle = new CVQGroupShape(std::vector<CVQShape*>{inner, Line(10, -5, 12, 0)});
    middle->UpdateExtentsFromMembers();
    CVQGroupShape outer(std::vector<CVQShape*>{Line(20, 20, 21, 22), middle});
    outer.UpdateExtentsFromMembers();
    EXPECT_EQ(inner->GetExtents(), inner->CalcExtents());
    EXPECT_EQ(middle->GetExtents(), middle->CalcExtents());
    EXPECT_EQ(outer.GetExtents(), outer.CalcExtents());
    EXPECT_NE(outer.GetExtents(), middle->GetExtents());
}

// The common fill, its opacity and the common pen of members held at the
// deepest nesting are those of the members side by side; inside a query
// scope the answers hold until the scope ends.
TEST(GroupNesting, CommonAttributesAtDepth)
{
    const auto box = [](int opacity, COLORREF fill, COLORREF pen) {
        auto* r = new CVQRectangle(CVQRectangle::kCornerDrawn);
        for (int i = 0; i < 4; ++i)
            r->SetShapePoint(i, LongPoint{(i == 1 || i == 2) * 10 * kOne, (i >= 2) * 10 * kOne});
        r->m_fill.m_kind = kPaintColor;
        r->m_fill.m_value = std::int32_t(fill);
        r->m_fill.m_opacity = opacity;
        r->m_pen.m_value = std::int32_t(pen);
        r->UpdateExtents();
        return r;
    };
    for (const int levels : {1, kMaxGroupNesting}) {
        SCOPED_TRACE(levels);
        auto* shared = new CVQGroupShape(std::vector<CVQShape*>{box(128, 0xFF, 0xFF00), box(128, 0xFF, 0xFF00)});
        const std::unique_ptr<CVQShape> deep = Nested(shared, levels - 1);
        auto& top = static_cast<CVQGroupShape&>(*deep);
        EXPECT_EQ(top.GetFillModel().m_kind, kPaintColor);
        EXPECT_EQ(top.GetFillModel().m_value, 0xFF);
        EXPECT_EQ(top.GetFillModel().m_opacity, 128);
        int opacity = 0;
        EXPECT_TRUE(top.GetFillOpacity(opacity));
        EXPECT_EQ(opacity, 128);
        EXPECT_EQ(top.GetPenModel().m_value, 0xFF00);

        {
            const CGroupQueryScope scope;
            EXPECT_EQ(top.GetFillModel().m_opacity, 128);
            EXPECT_EQ(top.GetPenModel().m_value, 0xFF00);
            // A change within the scope is not seen there.
            static_cast<CVQRectangle*>(shared->m_members[0])->m_fill.m_opacity = 64;
            static_cast<CVQRectangle*>(shared->m_members[0])->m_pen.m_value = 0xFF0000;
            EXPECT_EQ(top.GetFillModel().m_opacity, 128);
            EXPECT_EQ(top.GetPenModel().m_value, 0xFF00);
        }
        // Different opacities share none; different pens share no colour.
        EXPECT_EQ(top.GetFillModel().m_opacity, -1);
        EXPECT_FALSE(top.GetFillOpacity(opacity));
        EXPECT_EQ(opacity, -1);
        EXPECT_EQ(top.GetFillModel().m_value, 0xFF);
        EXPECT_EQ(top.GetPenModel().m_value, PenModel().m_value);
    }
}

} // namespace
