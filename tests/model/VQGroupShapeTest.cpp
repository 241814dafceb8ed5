// Groups: operations passed on to every kind of member, the common pen and
// fill, handle drags with proportions and mirroring, members replaced when
// stretched, the Resize palette, drawing order, membership and hit tests,
// links, copies, and the archive form against hand-built records.

#include "kernel/KernelPrinters.h"
#include "model/AttributeSet.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/ShapeReplacements.h"
#include "model/TestShapes.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "platform/BitmapTable.h"
#include "render/Canvas.h"
#include "support/ScriptedShapeView.h"
#include "support/ShapeRecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds groups of real shapes, runs one group operation on each and compares the outcome with
// geometry, pens, links or bytes worked out by hand. Small makers produce ready shapes on the
// heap, Group gathers them front to back, and the tests then hold only the group while keeping raw
// pointers to look at its members. Most tests walk a table of cases with a fresh group for each
// row. Drags run through a track context (create, attach the view, move, complete), and members
// that change kind are swapped through a pending list that has to be committed. The archive tests
// write records by hand, read them back and store them again.
LongRect R(double left, double top, double right, double bottom)
{
    return {F(left), F(top), F(right), F(bottom)};
}

// Refreshes the cached extents and then asks for the default datum, and returns the same pointer
// so that a new shape can go straight into a member list.
template <class S>
S* Ready(S* shape)
{
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumDefault);
    return shape;
}

// The test shapes' pens lie inside their outlines, so that extents are the
// geometry alone.
template <class S>
S* Inside(S* shape)
{
    // With flag 0x10 set, a pen of width 6 widens the extents by 3 on each side, as the palette
    // test shows. With the flags at zero the extents can be compared with the plain coordinates.
    shape->m_pen.m_flags = 0;
    return Ready(shape);
}

CVQLineShape* Line(double x0, double y0, double x1, double y1)
{
    return Inside(new CVQLineShape(P(x0, y0), P(x1, y1), 0));
}

// Turns the box about its left-top corner, not its centre, so (left, top) stays put at any angle.
// Angles are degrees in 16.16 form: 0x1E0000 is 30 degrees.
CVQRectangle* Box(double left, double top, double right, double bottom, Fixed rotation = 0)
{
    auto* r = new CVQRectangle(CVQRectangle::kCornerDrawn);
    const LongRect box = R(left, top, right, bottom);
    for (int i = 0; i < 4; ++i)
        r->SetShapePoint(i, RotatePointAbout(box.GetCorner(i), rotation, box.GetCorner(0)));
    // The corners above are already turned; the angle is stored beside them, so both have to be
    // given the same turn.
    r->m_rotation = rotation;
    return Inside(r);
}

// Point 0 is the centre and point 1 lies on the circumference straight to its right, so the
// distance between them gives the radius.
CVQCircle* Circle(double x, double y, double radius)
{
    auto* c = new CVQCircle(CVQCircle::kCentreRadius);
    c->SetShapePoint(0, P(x, y));
    c->SetShapePoint(1, P(x + radius, y));
    return Inside(c);
}

// The first member is the head, drawn in front of the others. The pointers are handed over: the
// tests keep using them while the group lives and never delete them.
CVQGroupShape* Group(std::vector<CVQShape*> members)
{
    return Ready(new CVQGroupShape(members));
}

// The geometry of a shape without its pen: a group's is its members'.
LongRect Geometry(const CVQShape& shape)
{
    // A group's extents can take in its members' pens, so its geometry has to be asked for
    // separately.
    if (IsGroupShape(shape))
        return static_cast<const CVQGroupShape&>(shape).GetMembersExtents();
    return shape.CalcExtents();
}

::testing::AssertionResult Near(const LongRect& a, const LongRect& b, Fixed tolerance = 0x100)
{
    // The default tolerance of 0x100 is 1/256 of a unit in 16.16 form, room for the rounding of
    // turns and scales. Tests that pass 4 allow 4/65536 of a unit.
    if (std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
        std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance)
        return ::testing::AssertionSuccess();
    // The message prints raw fixed values; divide by 65536 to read them as units.
    return ::testing::AssertionFailure() << "{" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom
                                         << "} is not near {" << b.left << ", " << b.top << ", " << b.right << ", "
                                         << b.bottom << "}";
}

// Starts from the empty rectangle and grows it point by point, so the points may come in any order
// and the result is still normalized.
LongRect Bounds(std::initializer_list<LongPoint> points)
{
    LongRect r = kEmptyStartLongRect;
    for (const LongPoint& p : points)
        r.UnionPoint(p);
    return r;
}

// ---- every kind of member

struct MemberKind {
    const char* name;
    // Makes a new shape at each call, because the group takes it over and the operation changes
    // it.
    std::function<CVQShape*()> make;
    bool turns;   // a bitmap's rectangle stays when it is turned
};

// Each kind lies within or close to (10, 10, 50, 40), clear of the line from (60, 40) to (90, 70)
// that the tests group with it, so the group's extents differ from the member's own.
std::vector<MemberKind> MemberKinds()
{
    return {
        {"line", [] { return Line(10, 10, 40, 30); }, true},
        {"polygon",
         [] {
             auto* p = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true);
             p->SetShapePoint(0, P(10, 10));
             p->SetShapePoint(1, P(50, 20));
             p->SetShapePoint(2, P(20, 40));
             return Ready(p);
         },
         true},
        {"rectangle", [] { return Box(10, 10, 50, 30); }, true},
        {"turned rectangle", [] { return Box(10, 10, 50, 30, 0x1E0000); }, true},
        {"ellipse",
         [] {
             auto* e = new CVQEllipse(CVQRectangle::kCornerDrawn);
             const LongRect box = R(10, 10, 50, 30);
             for (int i = 0; i < 4; ++i)
                 e->SetShapePoint(i, box.GetCorner(i));
             return Ready(e);
         },
         true},
        {"circle", [] { return Circle(30, 20, 10); }, true},
        {"arc",
         [] {
             auto* a = new CVQArcShape(CVQArcShape::kRadial);
             // Points 1 and 2 are both 20 from the centre at point 0. Counterclockwise from the
             // right to the top is the short way, a quarter of the circle.
             a->SetShapePoint(0, P(30, 30));
             a->SetShapePoint(1, P(50, 30));
             a->SetShapePoint(2, P(30, 10));
             a->m_direction = CVQArcShape::kCounterClockwise;
             return Ready(a);
         },
         true},
        {"rounded rectangle",
         [] {
             auto* r = new CVQRndRectangle(CVQRndRectangle::kCircular);
             const LongRect box = R(10, 10, 50, 30);
             for (int i = 0; i < 4; ++i)
                 r->SetShapePoint(i, box.GetCorner(i));
             r->m_radii = P(4, 4);
             return Ready(r);
         },
         true},
        {"bitmap",
         [] {
             // The source rectangle covers the whole 4 by 2 picture, which is shown in a 40 by 20
             // frame of the same proportions.
             return Ready(new CVQBitmap(RECT{0, 0, 4, 2}, R(10, 10, 50, 30), BitmapTable::Add(Dib::Create(4, 2, 24))));
         },
         false},
        {"group", [] { return Group({Line(10, 10, 30, 10), Box(20, 15, 50, 30)}); }, true},
    };
}

// Pairs an operation with a prediction for bounding boxes alone. That works because each operation
// listed carries an upright box onto an upright box; a turn by 30 degrees, say, could not be
// predicted from the bounds of a circle or a line.
struct GroupOperation {
    const char* name;
    std::function<void(CVQGroupShape&)> apply;
    // Where a member's geometry goes, from where it was and the group's
    // extents before the operation.
    std::function<LongRect(const LongRect& member, const LongRect& group, bool turns)> expect;
};

std::vector<GroupOperation> GroupOperations()
{
    return {
        {"move", [](CVQGroupShape& g) { g.MoveBy(P(7, -3)); },
         [](const LongRect& m, const LongRect&, bool) {
             return LongRect{m.left + F(7), m.top - F(3), m.right + F(7), m.bottom - F(3)};
         }},
        {"flip left to right", [](CVQGroupShape& g) { g.Flip(false, nullptr); },
         [](const LongRect& m, const LongRect& g, bool) {
             // Mirroring about the middle of the group takes x to left + right - x, which also
             // swaps the two sides. With a group from 10 to 90 the sum is 100, so a member from 10
             // to 40 ends at 60 to 90.
             const Fixed sum = g.left + g.right;
             return LongRect{sum - m.right, m.top, sum - m.left, m.bottom};
         }},
        {"flip top to bottom", [](CVQGroupShape& g) { g.Flip(true, nullptr); },
         [](const LongRect& m, const LongRect& g, bool) {
             const Fixed sum = g.top + g.bottom;
             return LongRect{m.left, sum - m.bottom, m.right, sum - m.top};
         }},
        {"quarter turn about the centre", [](CVQGroupShape& g) { g.Rotate(kAngle90, CVQShape::kPivotCenter, {}); },
         [](const LongRect& m, const LongRect& g, bool turns) {
             // The one operation that reads the flag: the turn leaves a bitmap's rectangle as it
             // was, while flips, moves and scales still change it.
             if (!turns)
                 return m;
             const LongPoint c{g.left + (g.right - g.left) / 2, g.top + (g.bottom - g.top) / 2};
             // Two opposite corners are enough after a quarter turn, since the turned box is
             // upright again and Bounds sorts out which corner is now which.
             return Bounds({RotatePointAbout(m.GetCorner(0), kAngle90, c), RotatePointAbout(m.GetCorner(2), kAngle90, c)});
         }},
        {"scale by half", [](CVQGroupShape& g) { g.Scale({1, 2}, 0.0); },
         [](const LongRect& m, const LongRect&, bool) {
             // The scale is about the origin of the coordinates, not a corner of the group, so
             // positions halve along with sizes: a line from (10, 10) to (40, 30) ends at (5, 5)
             // to (20, 15).
             return LongRect{m.left / 2, m.top / 2, m.right / 2, m.bottom / 2};
         }},
        {"map onto twice the size",
         [](CVQGroupShape& g) {
             const LongRect e = g.GetExtents();
             CVQShape* none = nullptr;
             // Both axes grow by the same factor, so a circle stays a circle and a turned
             // rectangle a rectangle, and no member has to be replaced. An uneven stretch would
             // break the check that member 0 is still the same object.
             g.MapRect(e, {e.left, e.top, e.left + 2 * (e.right - e.left), e.top + 2 * (e.bottom - e.top)}, none);
             EXPECT_EQ(none, nullptr);
         },
         [](const LongRect& m, const LongRect& g, bool) {
             // The group's left-top corner stays and distances from it double. In a group starting
             // at x = 10, the line from 60 to 90 goes to 10 + 2 * 50 = 110 and 10 + 2 * 80 = 170.
             return LongRect{g.left + 2 * (m.left - g.left), g.top + 2 * (m.top - g.top), g.left + 2 * (m.right - g.left),
                             g.top + 2 * (m.bottom - g.top)};
         }},
    };
}

TEST(GroupMembers, OperationsReachEveryKindOfMember)
{
    for (const MemberKind& kind : MemberKinds()) {
        for (const GroupOperation& op : GroupOperations()) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << op.name);
            CVQShape* member = kind.make();
            CVQLineShape* other = Line(60, 40, 90, 70);
            std::unique_ptr<CVQGroupShape> group(Group({member, other}));
            // The three rectangles have to be read before the operation, since the predictions
            // start from the old geometry and the old extents of the whole group.
            const LongRect groupBefore = group->GetExtents();
            const LongRect memberBefore = Geometry(*member);
            const LongRect otherBefore = Geometry(*other);
            op.apply(*group);
            ASSERT_EQ(group->m_members.size(), 2u);
            // The same pointer must still be in the first place: these operations change members
            // where they are, and the checks below read through that pointer.
            ASSERT_EQ(group->m_members[0], member);
            EXPECT_TRUE(Near(Geometry(*member), op.expect(memberBefore, groupBefore, kind.turns)));
            EXPECT_TRUE(Near(Geometry(*other), op.expect(otherBefore, groupBefore, true)));
            // The group's cached extents follow its members.
            EXPECT_TRUE(Near(group->GetExtents(), group->CalcExtents()));
        }
    }
}

TEST(GroupMembers, AttributesAndCountsReachEveryKindOfMember)
{
    FillModel red;
    red.m_kind = kPaintColor;
    red.m_value = 0x0000FF;
    PenModel wide;
    wide.m_widthCode = 4;
    for (const MemberKind& kind : MemberKinds()) {
        SCOPED_TRACE(kind.name);
        CVQShape* member = kind.make();
        std::unique_ptr<CVQGroupShape> group(Group({member, Line(60, 40, 90, 70)}));
        const int inside = member->CountShapes();
        // A group counts itself as well as its contents. A plain member gives 1 (group) + 1 (line)
        // + 1 = 3; the nested group counts 3 on its own, which makes 5.
        EXPECT_EQ(group->CountShapes(), 2 + inside);
        std::vector<CVQShape*> leaves;
        group->CollectShapes(leaves);
        // CollectShapes, unlike CountShapes, leaves groups out: the nested group adds its line and
        // box but not itself, which gives three leaves with the other line.
        EXPECT_EQ(int(leaves.size()), IsGroupShape(*member) ? 3 : 2);
        EXPECT_TRUE(std::find(leaves.begin(), leaves.end(), group.get()) == leaves.end());

        int opacity = 0;
        // The answer tells whether this member takes a fill at all, and it is asked before the
        // fill is set. For a member without one the colour is not checked.
        const bool fills = member->GetFillOpacity(opacity);
        group->SetFillModel(red);
        if (fills) {
            EXPECT_EQ(member->GetFillModel().m_value, red.m_value);
        }
        group->SetPenModelMasked(wide, PenModel::kMaskWidth);
        // A group's own pen reports width 1 whatever its members have, so for the nested group the
        // width is checked on its head member.
        const CVQShape* leaf = IsGroupShape(*member) ? static_cast<CVQGroupShape*>(member)->m_members[0] : member;
        EXPECT_EQ(leaf->m_pen.m_widthCode, 4);
    }
}

// ---- common pen and fill

TEST(GroupAttributes, CommonFillAndPenTable)
{
    struct Member {
        COLORREF fill;      // 0xFFFFFFFF for none
        int fillOpacity;
        COLORREF pen;
        BYTE width;
        bool locked;
    };
    struct Case {
        const char* what;
        std::vector<Member> members;
        BYTE fillKind;
        COLORREF fillValue;
        int opacity;        // of the common fill, and GetFillOpacity's value
        bool opacityShared;
        std::int32_t penValue;
    };
    // The pen value expected when no common colour exists is the one a new rectangle already has,
    // as the test of locked members shows.
    constexpr COLORREF red = 0x0000FF, blue = 0xFF0000, black = 0x01000001;
    // Colour and opacity are settled apart: two fills of different colours give kPaintNone yet
    // still share opacity 255, and two opacities of one colour give that colour with opacity -1.
    // Locked members have no say, so a group of nothing but locked members has no common value,
    // even where they agree.
    const Case cases[] = {
        {"the same fill", {{red, 255, red, 1, false}, {red, 255, red, 1, false}}, kPaintColor, red, 255, true,
         std::int32_t(red)},
        {"different fills", {{red, 255, red, 1, false}, {blue, 255, red, 1, false}}, kPaintNone, 0, 255, true,
         std::int32_t(red)},
        {"a locked member of another fill", {{red, 255, blue, 1, false}, {red, 255, blue, 1, false},
                                             {blue, 100, red, 1, true}},
         kPaintColor, red, 255, true, std::int32_t(blue)},
        {"different opacities", {{red, 128, red, 1, false}, {red, 255, red, 1, false}}, kPaintColor, red, -1, false,
         std::int32_t(red)},
        {"the same pen colour at different widths", {{red, 255, blue, 1, false}, {red, 255, blue, 6, false}},
         kPaintColor, red, 255, true, std::int32_t(blue)},
        {"different pen colours", {{red, 255, red, 1, false}, {red, 255, blue, 1, false}}, kPaintColor, red, 255,
         true, std::int32_t(black)},
        {"only locked members", {{red, 255, red, 3, true}, {red, 255, red, 3, true}}, kPaintNone, 0, -1, false,
         std::int32_t(black)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CVQShape*> members;
        for (const Member& m : c.members) {
            CVQRectangle* r = Box(0, 0, 10, 10);
            if (m.fill != 0xFFFFFFFF) {
                r->m_fill.m_kind = kPaintColor;
                r->m_fill.m_value = std::int32_t(m.fill);
            }
            r->m_fill.m_opacity = m.fillOpacity;
            r->m_pen.m_value = std::int32_t(m.pen);
            r->m_pen.m_widthCode = m.width;
            r->m_locked = m.locked;
            members.push_back(r);
        }
        std::unique_ptr<CVQGroupShape> group(Group(members));
        const FillModel& fill = group->GetFillModel();
        EXPECT_EQ(fill.m_kind, c.fillKind);
        EXPECT_EQ(COLORREF(fill.m_value), c.fillValue);
        EXPECT_EQ(fill.m_opacity, c.opacity);
        // Starts at 0, so that the -1 expected when there is no shared opacity proves that
        // GetFillOpacity writes its result even when it returns false.
        int opacity = 0;
        EXPECT_EQ(group->GetFillOpacity(opacity), c.opacityShared);
        EXPECT_EQ(opacity, c.opacity);
        const PenModel& pen = group->GetPenModel();
        EXPECT_EQ(pen.m_value, c.penValue);
        // The common pen carries only a colour. Width 1 and flags 0x10 are expected in each row,
        // also where the members' widths are 1 and 6 or both 3.
        EXPECT_EQ(pen.m_widthCode, 1);
        EXPECT_EQ(pen.m_flags, 0x10);
    }
}

TEST(GroupAttributes, ChangesLeaveLockedMembersAlone)
{
    CVQRectangle* open = Box(0, 0, 10, 10);
    CVQRectangle* locked = Box(20, 0, 30, 10);
    locked->m_locked = 1;
    std::unique_ptr<CVQGroupShape> group(Group({open, locked}));
    FillModel green;
    green.m_kind = kPaintColor;
    green.m_value = 0x00FF00;
    group->SetFillModel(green);
    group->SetFillOpacity(40);
    PenModel pen;
    pen.m_value = 0x123456;
    group->SetPenModel(pen);
    EXPECT_EQ(open->m_fill.m_value, 0x00FF00);
    EXPECT_EQ(open->m_fill.m_opacity, 40);
    EXPECT_EQ(open->m_pen.m_value, 0x123456);
    // The locked member still has what a new rectangle starts with: no fill, opacity 255 and the
    // default pen colour.
    EXPECT_EQ(locked->m_fill.m_kind, kPaintNone);
    EXPECT_EQ(locked->m_fill.m_opacity, 255);
    EXPECT_EQ(locked->m_pen.m_value, 0x01000001);

    // Copy Attributes takes nothing from a group but its information.
    AttributeSet set;
    group->SetInfo("Kitchen", "", "", "", "");
    set.CopyFromShape(*group);
    EXPECT_EQ(set.m_applyFill, -1);
    EXPECT_EQ(set.m_applyPen, -1);
    EXPECT_EQ(set.m_info[0], "Kitchen");
    // The group does have a common fill by now, the green of its one unlocked member, so this
    // shows that the copy did not ask for it.
    EXPECT_EQ(set.m_fill.m_kind, kPaintNone);
}

// ---- handle drags

class GroupDrags : public ::testing::Test {
protected:
    // Extents (0, 0, 100, 50): a box on the left, a flat one on the right.
    void SetUp() override
    {
        m_left = Box(0, 0, 40, 50);
        m_right = Box(60, 0, 100, 20);
        m_group.reset(Group({m_left, m_right}));
        ASSERT_EQ(m_group->GetExtents(), R(0, 0, 100, 50));
    }
    // Runs one complete drag and returns the rectangle as dragged. Handles 0, 1 and 2 are the
    // left-top, right-top and right-bottom corners, 4 the top side and 5 the right side. The view
    // and the Alt state have to be in the context before TrackMove, which uses them to work out
    // the rectangle.
    LongRect Drag(int handle, const LongPoint& to, bool alt)
    {
        std::unique_ptr<CTrackContext> track = m_group->CreateTrackContext(handle, nullptr, m_view.GetMapper());
        track->m_pView = &m_view;
        track->m_alt = alt;
        m_group->TrackMove(to.x, to.y, *track);
        // Copied before the drag is completed and the context goes. It is not normalized, so a
        // corner pulled through its opposite shows as left greater than right.
        const LongRect dragged = static_cast<CGroupTrackContext&>(*track).m_rect;
        m_group->TrackComplete(*track);
        return dragged;
    }

    ScriptedShapeView m_view;
    CVQRectangle* m_left = nullptr;
    CVQRectangle* m_right = nullptr;
    std::unique_ptr<CVQGroupShape> m_group;
};

TEST_F(GroupDrags, CornersAndSidesTable)
{
    struct Case {
        const char* what;
        int handle;
        LongPoint to;
        bool alt;
        LongRect dragged;
        LongRect right;   // where the right-hand box ends
    };
    // The opposite corner or side stays. Corner 2 at (150, 55) asks for factors 1.5 and 1.1; 1.5
    // wins, so the height is 75 and the right-hand box goes to (90, 0, 150, 30). Corner 0 at (150,
    // -10) is scaled from (100, 50) by 60 / 50 = 1.2, so left is 100 - 120 = -20. At (120, 60)
    // both factors are -0.2: the right-hand box's x from 60 to 100 becomes 108 to 100, its y from
    // 0 to 20 becomes 60 to 56. Side 5 ignores the y of 99.
    const Case cases[] = {
        {"corner 2 by +50 % and +10 %: the larger change wins", 2, P(150, 55), false, R(0, 0, 150, 75),
         R(90, 0, 150, 30)},
        {"with Alt only as dragged", 2, P(150, 55), true, R(0, 0, 150, 55), R(90, 0, 150, 22)},
        {"corner 0 off its diagonal stays on its side", 0, P(150, -10), false, R(-20, -10, 100, 50),
         R(52, -10, 100, 14)},
        {"corner 0 through corner 2 along the diagonal mirrors", 0, P(120, 60), false, R(120, 60, 100, 50),
         R(100, 56, 108, 60)},
        {"a side", 5, P(130, 99), false, R(0, 0, 130, 50), R(78, 0, 130, 20)},
    };
    for (const Case& c : cases) {
        // Each row needs the group at its starting size, and the previous drag has changed it;
        // gtest itself calls SetUp just once for the test.
        SetUp();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drag(c.handle, c.to, c.alt), c.dragged);
        // A mirrored drag leaves the sides swapped, while the group's extents are in order, so the
        // sides are sorted before comparing.
        LongRect normal = c.dragged;
        normal.Normalize();
        EXPECT_TRUE(Near(m_group->GetExtents(), normal, 4));
        EXPECT_TRUE(Near(m_right->GetExtents(), c.right, 4));
    }
}

TEST_F(GroupDrags, SizesAreShownAndMovesAndTurnsArePreviewed)
{
    std::unique_ptr<CTrackContext> track = m_group->CreateTrackContext(2, nullptr, m_view.GetMapper());
    track->m_pView = &m_view;
    m_group->TrackMove(F(150), F(55), *track);
    m_group->TrackShowSize(*track);
    // The pointer is at 55, but the height shown is 75: the sizes are those after the proportions
    // have been applied.
    const std::vector<ScriptedShapeView::SizeField> sizes{{0, 1, F(150)}, {1, 2, F(75)}};
    EXPECT_EQ(m_view.m_sizeFields, sizes);

    // The previews draw each member's own feedback: a move offsets it, a
    // turn turns it.
    for (int handle : {-1, -2}) {
        // A fresh white picture for each preview, so that any ink found comes from that preview
        // alone.
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc(image);
        CMapper mapper;
        CDrawContext context(&dc, &mapper, nullptr);
        // The turn goes in when the context is made, and the pivot is the given point rather than
        // the group's centre.
        const TrackRotation turn{kAngle90, CVQShape::kPivotPoint, P(100, 100)};
        std::unique_ptr<CTrackContext> preview =
            m_group->CreateTrackContext(handle, handle == -2 ? &turn : nullptr, mapper);
        m_group->TrackMove(F(100), F(100), *preview);
        m_group->TrackDraw(context, *preview);
        const PixelBox box = InkBox(image);
        ASSERT_FALSE(box.Empty()) << handle;
        // The group starts at (0, 0), so moved to (100, 100) it reaches x = 200, just past the
        // last pixel at 199. Hence the left and top edges are checked and not the width.
        if (handle == -1) {
            EXPECT_NEAR(box.left, 100, 1);
            EXPECT_NEAR(box.top, 100, 1);
        } else {
            // Turned a quarter about (100, 100): 50 wide and 100 high.
            EXPECT_NEAR(box.Width(), 51, 2);
            EXPECT_NEAR(box.Height(), 101, 2);
        }
        // A preview changes nothing.
        EXPECT_EQ(m_group->GetExtents(), R(0, 0, 100, 50));
    }
}

// The group spans (0, 0, 40, 40), and pulling its right side to 80 doubles x alone. The circle
// from 10 to 30 would be 20 to 60 wide and still 10 to 30 high, which a circle cannot hold, so an
// ellipse takes its index and the neighbours keep theirs.
TEST(GroupReplacements, AStretchedCircleBecomesAnEllipseInItsPlace)
{
    CVQCircle* circle = Circle(20, 20, 10);
    CVQLineShape* front = Line(0, 0, 40, 0);
    CVQLineShape* back = Line(0, 40, 40, 40);
    std::unique_ptr<CVQGroupShape> group(Group({front, circle, back}));
    ScriptedShapeView view;
    view.m_links.AddTail(new CLinkVertex(1, circle, 0));
    view.m_links.AddTail(new CLinkVertex(1, back, 0));
    std::unique_ptr<CTrackContext> track = group->CreateTrackContext(5, nullptr, view.GetMapper());
    track->m_pView = &view;
    group->TrackMove(F(80), 0, *track);
    group->TrackComplete(*track);
    ASSERT_EQ(group->m_members.size(), 3u);
    EXPECT_EQ(group->m_members[0], front);
    EXPECT_EQ(group->m_members[2], back);
    auto* ellipse = dynamic_cast<CVQEllipse*>(group->m_members[1]);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_TRUE(Near(ellipse->CalcExtents(), R(20, 10, 60, 30), 4));
    // The circle is gone with its links.
    EXPECT_EQ(PendingReplacedShapes(), 0);
    EXPECT_EQ(PendingShapeReplacements(), 0);
    EXPECT_TRUE(view.m_links.IsEmpty());
}

TEST(GroupReplacements, AStretchedTurnedRectangleHandsItsLinksToItsPolygon)
{
    CVQRectangle* turned = Box(0, 0, 20, 10, 0x1E0000);
    CVQLineShape* line = Line(0, 40, 40, 40);
    std::unique_ptr<CVQGroupShape> group(Group({turned, line}));
    CLinkVertexList links;
    links.AddTail(new CLinkVertex(1, turned, 2));
    links.AddTail(new CLinkVertex(1, line, 1));
    const LongRect e = group->GetExtents();
    CVQShape* none = nullptr;
    // Twice the width at the same height skews a rectangle turned by 30 degrees, so it turns into
    // a polygon. The replacement happens inside the group; the group itself stays, and its own
    // replacement pointer remains null.
    group->MapRect(e, {e.left, e.top, e.right + (e.right - e.left), e.bottom}, none);
    EXPECT_EQ(none, nullptr);
    ASSERT_NE(dynamic_cast<CVQPolygonShape*>(group->m_members[0]), nullptr);
    // MapRect called directly, without a drag, leaves the old rectangle waiting.
    // CommitShapeReplacements then points its links at the polygon, whose vertices keep the
    // rectangle's numbers, so vertex 2 is still right.
    EXPECT_EQ(PendingReplacedShapes(), 1);
    CommitShapeReplacements(links);
    ASSERT_EQ(links.GetCount(), 2u);
    EXPECT_EQ(links.GetAt(0)->Shape(), group->m_members[0]);
    EXPECT_EQ(links.GetAt(0)->m_vertex, 2);
}

// ---- the Resize palette

TEST(GroupResize, PaletteFieldsAndAnchorsTable)
{
    struct Case {
        const char* what;
        int handle;
        std::int32_t percent;
        double width, height;
        LongRect result;
    };
    // The side or corner opposite the handle stays. Handle 1 keeps (0, 50), so a height of 100
    // puts the top at -50. A side changes its own direction alone: the 999 given with the right
    // side has no effect, and 200 percent at the top side gives 100 high and still 100 wide.
    const Case cases[] = {
        {"half about the right-bottom corner", 0, 50, 0, 0, R(50, 25, 100, 50)},
        {"half about the left-top corner", 2, 50, 0, 0, R(0, 0, 50, 25)},
        {"given lengths about the left-bottom corner", 1, 100, 200, 100, R(0, -50, 200, 50)},
        {"the right side: only the width", 5, 100, 300, 999, R(0, 0, 300, 50)},
        {"the top side: only the height, in percent", 4, 200, 0, 0, R(0, -50, 100, 50)},
        {"an unknown handle is the right-bottom corner", 12, 150, 0, 0, R(0, 0, 150, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CVQGroupShape> group(Group({Box(0, 0, 40, 50), Box(60, 0, 100, 20)}));
        // Pens do not count.
        group->m_members[0]->m_pen.m_flags = 0x10;
        // Half of the width lies outside the outline, which moves left and top to -3 and bottom to
        // 53. The right stays at 100, since this box ends at 43 with its pen and the other box has
        // no outside pen.
        group->m_members[0]->m_pen.m_widthCode = 6;
        group->UpdateExtents();
        ASSERT_EQ(group->GetExtents(), R(-3, -3, 100, 53));
        EXPECT_EQ(group->GetSizeFieldsDescriptor(), kGroupSizeFields);
        ResizeInfo info;
        // GetResizeInfo gets a copy, so ApplyResizeInfo below still receives the table's number,
        // the unknown 12 included.
        int handle = c.handle;
        group->GetResizeInfo(info, handle);
        EXPECT_EQ(info.m_slots[0].integer, 100);
        EXPECT_EQ(info.m_slots[1].length, F(100));
        EXPECT_EQ(info.m_slots[2].length, F(50));
        info.m_slots[0].integer = c.percent;
        // Slot 0 is the percentage, slots 1 and 2 the width and height. A percentage other than
        // 100 decides by itself, with the lengths left as reported; at 100 the size comes from the
        // lengths.
        if (c.percent == 100) {
            info.m_slots[1].length = F(c.width);
            info.m_slots[2].length = F(c.height);
        }
        group->ApplyResizeInfo(info, c.handle);
        EXPECT_TRUE(Near(group->GetMembersExtents(), c.result, 4));
    }
}

// ---- drawing and hit tests

TEST(GroupDrawing, TheHeadIsDrawnInFront)
{
    CVQRectangle* front = Box(20, 20, 60, 60);
    CVQRectangle* back = Box(40, 40, 80, 80);
    front->SetFillModel(ColorFill(kRedColor));
    back->SetFillModel(ColorFill(RGB(0, 0, 255)));
    std::unique_ptr<CVQGroupShape> group(Group({front, back}));
    Canvas canvas(100, 100);
    group->Draw(*canvas.ctx);
    EXPECT_EQ(canvas.At(50, 50), kRedPixel);
    // Pixels are alpha, red, green, blue from the top byte down, so opaque blue is 0xFF0000FF,
    // while the same blue as a COLORREF is 0xFF0000.
    EXPECT_EQ(canvas.At(70, 70), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(90, 10), kWhitePixel);
}

TEST(GroupMembership, ContainsFindsAndUpdatesThroughSubgroups)
{
    CVQLineShape* top = Line(0, 0, 40, 0);
    CVQRectangle* inner = Box(10, 10, 30, 30);
    CVQGroupShape* subgroup = Group({inner, Line(0, 50, 40, 50)});
    std::unique_ptr<CVQGroupShape> group(Group({top, subgroup}));
    EXPECT_TRUE(group->Contains(top, false));
    EXPECT_TRUE(group->Contains(subgroup, false));
    EXPECT_FALSE(group->Contains(inner, false));
    EXPECT_TRUE(group->Contains(inner, true));
    // Searching into subgroups compares them only through their members.
    EXPECT_FALSE(group->Contains(subgroup, true));

    const CMapper mapper;
    // The point (20, 10) is on the top edge of the inner box. The last argument decides whether
    // the search names the leaf itself or the direct member that holds it.
    EXPECT_EQ(group->FindMemberAt({20, 10}, mapper, true), inner);
    EXPECT_EQ(group->FindMemberAt({20, 10}, mapper, false), subgroup);
    EXPECT_EQ(group->FindMemberAt({20, 0}, mapper, true), top);
    EXPECT_EQ(group->FindMemberAt({80, 80}, mapper, true), nullptr);
    EXPECT_TRUE(group->HitTest({20, 50}, mapper));
    // This point is well within the group's extents but on no member's outline, so a group is not
    // hit merely by its rectangle.
    EXPECT_FALSE(group->HitTest({20, 40}, mapper));

    // A member moved on its own: the groups around it catch up.
    inner->MoveBy(P(0, 100));
    // The extents are cached and a member does not tell its groups that it has moved.
    // UpdateExtentsIfContains refreshes the subgroup and then the outer group, whose bottom goes
    // from 50 to 130.
    EXPECT_EQ(group->GetExtents(), R(0, 0, 40, 50));
    EXPECT_TRUE(group->UpdateExtentsIfContains(inner));
    EXPECT_EQ(subgroup->GetExtents(), R(0, 50, 40, 130));
    EXPECT_EQ(group->GetExtents(), R(0, 0, 40, 130));
    CVQLineShape stranger(P(0, 0), P(1, 1), 0);
    EXPECT_FALSE(group->UpdateExtentsIfContains(&stranger));
}

TEST(GroupMembership, DatumPointsAndObjectSnapping)
{
    CVQRectangle* front = Box(10, 10, 30, 30);
    CVQRectangle* rear = Box(50, 60, 70, 80);
    std::unique_ptr<CVQGroupShape> group(Group({front, rear, Group({Line(0, 0, 5, 5)})}));
    // The rear-most member that is not a group gives the default datum.
    EXPECT_EQ(group->m_datumCode, CVQShape::kDatumCustom);
    // The last member is a group and is passed over, so the datum is the left-top corner of the
    // second box. A group holding nothing but groups takes it from inside, as the next check
    // shows.
    EXPECT_EQ(group->GetDatum(), P(50, 60));
    std::unique_ptr<CVQGroupShape> ofGroups(Group({Group({Line(5, 6, 9, 9)})}));
    EXPECT_EQ(ofGroups->GetDatum(), P(5, 6));

    LongPoint found;
    EXPECT_EQ(group->FindShapePointInRect(found, R(29, 29, 31, 31), false), -1);
    // The result says found or not, and is not a point number: (30, 30) is corner 2 of the front
    // box, yet 0 comes back. Members' points are found only with the last argument true, and then
    // in subgroups too.
    EXPECT_EQ(group->FindShapePointInRect(found, R(29, 29, 31, 31), true), 0);
    EXPECT_EQ(found, P(30, 30));
    EXPECT_EQ(group->FindShapePointInRect(found, R(4, 4, 6, 6), true), 0);
    EXPECT_EQ(found, P(5, 5));
    EXPECT_EQ(group->FindShapePointInRect(found, R(90, 90, 95, 95), true), -1);
}

TEST(GroupLinks, LinksOfMembersFollowTheGroup)
{
    CVQLineShape* member = Line(0, 0, 40, 0);
    std::unique_ptr<CVQGroupShape> group(Group({member, Box(0, 10, 40, 30)}));
    std::unique_ptr<CVQLineShape> outside(Line(40, 0, 80, 40));
    ScriptedShapeView view;
    // Both links carry the number 1, which joins the member's end 1 to the start of the outside
    // line; the two points coincide at (40, 0).
    view.m_links.AddTail(new CLinkVertex(1, member, 1));
    view.m_links.AddTail(new CLinkVertex(1, outside.get(), 0));

    CVQShape* partner = nullptr;
    EXPECT_TRUE(group->FindLink(view.m_links, -1, &partner));
    EXPECT_EQ(partner, outside.get());
    // With -1 a link at any member's vertex counts. Asked for vertex 1 the group finds none,
    // although that is the member's linked vertex, because vertex numbers belong to the members.
    EXPECT_FALSE(group->FindLink(view.m_links, 1, &partner));

    group->MoveBy(P(10, 5));
    CLinkVertexContext context(&view.m_links, &view);
    // Moving the group does not pull the outside line along. The context is given the group's
    // leaves first, and PropagateLinks then takes the joined point from (40, 0) to (50, 5) and
    // leaves the far end at (80, 40).
    group->CollectShapes(context.m_shapes);
    group->PropagateLinks(context);
    EXPECT_EQ(outside->GetShapePoint(0), P(50, 5));
    EXPECT_EQ(outside->GetShapePoint(1), P(80, 40));

    // Handles under a point are the members'.
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    group->CollectHandleHit(handles, shapes, {50, 5}, CMapper());
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0], member);
    EXPECT_EQ(handles[0], 1u);

    // A copy takes the links member by member.
    std::unique_ptr<CVQShape> copy = group->CreateCopy();
    // The links have to pass to the copy's members before RemoveLinks is called on the copy, as
    // until then they name the original's line. Removing them also takes away the outside line's
    // link.
    copy->ReplaceInLinks(view.m_links, group.get());
    EXPECT_EQ(view.m_links.GetAt(0)->Shape(), static_cast<CVQGroupShape*>(copy.get())->m_members[0]);
    copy->RemoveLinks(view.m_links);
    EXPECT_TRUE(view.m_links.IsEmpty());
}

TEST(GroupCopies, LabelsLeftOutsideTheGroupAreNotCopied)
{
    // A rectangle whose area label stands outside the group, and one whose
    // label was grouped with it.
    CVQRectangle* alone = Box(0, 0, 10, 10);
    std::unique_ptr<CVQArea> outsideLabel(new CVQArea(true, alone));
    alone->SetAttachedLabel(outsideLabel.get());
    // The tie between shape and label runs both ways, so it is made in two steps: the label gets
    // its owner here and the shape gets its label on the next lines. The copy has to rebuild both
    // directions among its own members.
    CVQRectangle* together = Box(20, 0, 30, 10);
    auto* insideLabel = new CVQArea(true, together);
    together->SetAttachedLabel(insideLabel);
    std::unique_ptr<CVQGroupShape> group(Group({alone, together, insideLabel}));

    std::unique_ptr<CVQShape> copy = group->CreateCopy();
    const auto& members = static_cast<CVQGroupShape&>(*copy).m_members;
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0]->GetAttachedLabel(), nullptr);
    EXPECT_EQ(members[1]->GetAttachedLabel(), members[2]);
    EXPECT_EQ(static_cast<CVQArea*>(members[2])->m_pOwner, members[1]);
    EXPECT_EQ(alone->GetAttachedLabel(), outsideLabel.get());
    // The label belongs to its unique_ptr and the rectangle to the group, so their tie is cut
    // before the two are destroyed separately.
    alone->DetachLabel();
}

// ---- the archive form

ShapeFields LineFields(double x0, double y0, double x1, double y1)
{
    // The fields as a line made by Line would store them: pen flags 0, the datum at its first
    // point and normalized extents, whichever way the line runs.
    ShapeFields s;
    s.penFlags = 0;
    s.datumCode = 0;
    s.datumX = F(x0);
    s.datumY = F(y0);
    s.left = F(std::min(x0, x1));
    s.top = F(std::min(y0, y1));
    s.right = F(std::max(x0, x1));
    s.bottom = F(std::max(y0, y1));
    return s;
}

ShapeFields GroupFields(const LongRect& extents, const LongPoint& datum)
{
    ShapeFields s;
    // What a group stores for kDatumCustom; the datum point itself then has to be given in full.
    s.datumCode = -1;
    s.datumX = datum.x;
    s.datumY = datum.y;
    s.left = extents.left;
    s.top = extents.top;
    s.right = extents.right;
    s.bottom = extents.bottom;
    return s;
}

// A group of a line and a subgroup holding two lines.
QByteArray NestedGroupRecord()
{
    RecordBytes b;
    // The datum of the rear-most member that is no group: the head line's.
    ShapeFields outer = GroupFields(R(0, 0, 40, 30), P(0, 0));
    outer.info[0] = "Desk";
    GroupRecord(b, outer, 2, [](RecordBytes& b) {
        LineRecord(b, LineFields(0, 0, 40, 0), F(0), F(0), F(40), F(0));
        // The subgroup's datum is (0, 20), the start of its second line, since that is the
        // rear-most of its members. Its record is written inside the outer group's member list,
        // after the head line.
        GroupRecord(b, GroupFields(R(0, 10, 40, 30), P(0, 20)), 2, [](RecordBytes& b) {
            LineRecord(b, LineFields(0, 10, 40, 10), F(0), F(10), F(40), F(10));
            LineRecord(b, LineFields(0, 20, 40, 30), F(0), F(20), F(40), F(30));
        });
    });
    return b.data;
}

TEST(GroupArchive, ANestedGroupAgainstHandBuiltBytes)
{
    const QByteArray bytes = NestedGroupRecord();
    std::unique_ptr<CVQShape> shape;
    Load(bytes, [&](CArchive& ar) { shape.reset(ar.ReadObject<CVQShape>()); });
    auto* group = dynamic_cast<CVQGroupShape*>(shape.get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_info[0], "Desk");
    ASSERT_EQ(group->m_members.size(), 2u);
    auto* head = dynamic_cast<CVQLineShape*>(group->m_members[0]);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetShapePoint(1), P(40, 0));
    auto* subgroup = dynamic_cast<CVQGroupShape*>(group->m_members[1]);
    ASSERT_NE(subgroup, nullptr);
    ASSERT_EQ(subgroup->m_members.size(), 2u);
    EXPECT_EQ(subgroup->m_members[1]->GetShapePoint(1), P(40, 30));
    // Three lines and two groups, the outer one included.
    EXPECT_EQ(group->CountShapes(), 5);
    // First the extents as read from the record, then those worked out from the members; the two
    // agree because the record was written with matching numbers.
    EXPECT_EQ(group->GetExtents(), R(0, 0, 40, 30));
    EXPECT_EQ(group->CalcExtents(), R(0, 0, 40, 30));
    // Stored again, the same bytes; a copy is the same group.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(group); }), bytes);
    std::unique_ptr<CVQShape> copy = group->CreateCopy();
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(copy.get()); }), bytes);
    // The group that the writer makes from the same objects.
    CVQGroupShape made({Line(0, 0, 40, 0), Group({Line(0, 10, 40, 10), Line(0, 20, 40, 30)})});
    // The same steps as in Ready, plus the name: extents, datum and information are all stored, so
    // leaving one out would change the bytes.
    made.UpdateExtents();
    made.SetDatumCode(CVQShape::kDatumDefault);
    made.m_info[0] = "Desk";
    EXPECT_EQ(Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&made); }), bytes);
}

TEST(GroupArchive, DamagedMemberListsAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(RecordBytes&)> members;
        // Written as the member count whatever the callback really writes, which lets a row claim
        // more members than it has.
        WORD count;
        CArchiveException::Cause cause;
    };
    // Archive numbers are shared by classes and objects and start at 1: the group's class is 1 and
    // the group itself 2, so Ref(2) names the group still being read, also from within a subgroup.
    // Ref(0) is a null object. A member that repeats or encloses gives badIndex, one that is no
    // shape gives badClass.
    const Case cases[] = {
        {"an empty place", [](RecordBytes& b) { b.Ref(0); }, 1, CArchiveException::badClass},
        {"the group itself", [](RecordBytes& b) { b.Ref(2); }, 1, CArchiveException::badIndex},
        {"a member twice",
         [](RecordBytes& b) {
             const DWORD line = LineRecord(b, LineFields(0, 0, 1, 1), 0, 0, F(1), F(1));
             // LineRecord returns the number its line received, so this second entry refers back
             // to the same object instead of storing another.
             b.Ref(line);
         },
         2, CArchiveException::badIndex},
        {"something that is no shape", [](RecordBytes& b) { LinkRecord(b, 1, 0, 0); }, 1,
         CArchiveException::badClass},
        {"fewer members than counted",
         [](RecordBytes& b) { LineRecord(b, LineFields(0, 0, 1, 1), 0, 0, F(1), F(1)); }, 3,
         CArchiveException::endOfFile},
        {"a subgroup holding its parent",
         [](RecordBytes& b) { GroupRecord(b, GroupFields(R(0, 0, 1, 1), P(0, 0)), 1, [](RecordBytes& b) { b.Ref(2); }); },
         1, CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        RecordBytes b;
        GroupRecord(b, GroupFields(R(0, 0, 1, 1), P(0, 0)), c.count, c.members);
        // The read is expected to throw. Should it succeed after all, the delete frees the shape
        // and the comparison of causes reports the row.
        EXPECT_EQ(LoadError(b, [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }), c.cause) << c.what;
    }
}

} // namespace
