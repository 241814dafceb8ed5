// Rectangles: corner order after reflections and mappings, mapping onto a
// rectangle (a rotated uneven stretch gives a polygon in the rectangle's
// place), handle drags of both kinds, the Resize palette, decomposition and
// vertex editing, measurements, links, the archive form and pictures.

#include "kernel/KernelPrinters.h"
#include "model/LinkVertex.h"
#include "model/ShapeReplacements.h"
#include "model/TestShapes.h"
#include "model/VQArea.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "platform/KeyState.h"
#include "platform/ScriptedTrackSource.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A rectangle of the given unrotated box, turned by the rotation about its
// left-top corner.
std::unique_ptr<CVQRectangle> Rect(std::int32_t kind, double left, double top, double right, double bottom,
                                   Fixed rotation = 0)
{
    // The corners are set by hand, so a test knows exactly where each one starts without relying
    // on the drawing or rotation code it checks.
    auto rect = std::make_unique<CVQRectangle>(kind);
    const LongRect box{F(left), F(top), F(right), F(bottom)};
    // Corners run left-top, right-top, right-bottom, left-bottom before the turn. Corner 0 is the
    // pivot, so it stays at (left, top) at any rotation, which lets tests name its place exactly.
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, RotatePointAbout(box.GetCorner(i), rotation, box.GetCorner(0)));
    // The points above are already turned, so this only records the angle that matches them. The
    // two must agree, because InOrder undoes the turn by this field.
    rect->m_rotation = rotation;
    // The extents are taken after the last corner is in place; earlier they would describe a
    // half-set box.
    rect->UpdateExtents();
    rect->SetDatumCode(CVQShape::kDatumDefault);
    return rect;
}

::testing::AssertionResult Near(const LongPoint& a, const LongPoint& b, Fixed tolerance = 8)
{
    // The tolerance is in raw 16.16 units and applies to each axis on its own: the default 8 is
    // about 0.00012 of a unit, enough for rounding in the trigonometry but not for a real
    // displacement.
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y
                                         << ")";
}

// The corners stand in order: in the rectangle's own frame corner 1 lies
// right of corner 0, corner 3 below it, corner 2 opposite.
::testing::AssertionResult InOrder(const CVQRectangle& r)
{
    // Turning back by the stored angle lays the sides along the plain axes, so the same tests
    // serve for any rotation.
    const Fixed unturn = NormalizeFixedAngle(-r.m_rotation);
    const LongPoint c0 = r.m_corners[0];
    const LongPoint right = RotateVector(r.m_corners[1] - c0, unturn);
    const LongPoint down = RotateVector(r.m_corners[3] - c0, unturn);
    const LongPoint across = RotateVector(r.m_corners[2] - c0, unturn);
    // A zero width or height still passes, since only a negative side counts as reversed. The
    // opposite corner gets twice the tolerance because it is compared with the sum of two vectors,
    // each rounded on its own.
    if (right.x >= 0 && std::abs(right.y) <= 8 && down.y >= 0 && std::abs(down.x) <= 8 &&
        Near(across, right + down, 16))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "corners out of order: right (" << right.x << ", " << right.y
                                         << "), down (" << down.x << ", " << down.y << ")";
}

// The same four points, whatever their order.
bool SameCorners(const std::array<LongPoint, 4>& a, const std::array<LongPoint, 4>& b, Fixed tolerance = 8)
{
    // Each point of a looks for a near point in b. The corners in these tests lie far further
    // apart than the tolerance, so no two of them can settle on the same partner.
    for (const LongPoint& p : a) {
        bool found = false;
        for (const LongPoint& q : b)
            found = found || Near(p, q, tolerance);
        if (!found)
            return false;
    }
    return true;
}

// The fixture clears the two pieces of state that outlive a single test: the keyboard state and
// the list of pending shape replacements.
class Rectangles : public ::testing::Test {
protected:
    void SetUp() override { KeyState().Reset(); }
    void TearDown() override
    {
        // A mapping that yields a polygon leaves a replacement pending, and some tests never
        // commit it. Committing against an empty link list settles those entries here without
        // renaming a link, so they do not carry over into the next test.
        CLinkVertexList none;
        CommitShapeReplacements(none);
        KeyState().Reset();
    }
    CMapper mapper;
};

TEST_F(Rectangles, HandlesEdgesAndDefaultDatum)
{
    auto r = Rect(CVQRectangle::kCornerDrawn, 0, 0, 40, 20);
    EXPECT_EQ(r->GetNumHandles(), 8);
    // Handles 0 to 3 are the corners in order; handle 4 + i is the middle of the side from corner
    // i to corner i + 1. Handle 5, for example, sits at (40, 10), halfway between (40, 0) and (40,
    // 20).
    const LongPoint handles[8] = {P(0, 0), P(40, 0), P(40, 20), P(0, 20), P(20, 0), P(40, 10), P(20, 20), P(0, 10)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r->GetHandle(i), handles[i]) << i;
    EXPECT_EQ(r->m_datumCode, 0);
    EXPECT_EQ(r->GetDatum(), P(0, 0));
    ASSERT_EQ(r->GetNumEdges(), 4);
    // Edge i runs from corner i to the next one, and the remainder closes the ring from corner 3
    // back to corner 0.
    for (int i = 0; i < 4; ++i) {
        auto edge = r->CreateEdge(i);
        EXPECT_EQ(edge->m_start, handles[i]);
        EXPECT_EQ(edge->m_end, handles[(i + 1) % 4]);
    }
    // The default datum code is resolved by the kind: corner 0 for a corner-drawn rectangle, the
    // centre for a centre-drawn one.
    auto centred = Rect(CVQRectangle::kCentreDrawn, 0, 0, 40, 20);
    EXPECT_EQ(centred->m_datumCode, CVQShape::kDatumCenter);
    EXPECT_EQ(centred->GetDatum(), P(20, 10));
    EXPECT_TRUE(r->IsClosed());
    // Index 4 is a valid handle but not a shape point; only the four corners are points.
    EXPECT_THROW(r->GetShapePoint(4), CInvalidArgException);
}

// A reflection reverses the sense in which the corners run. Mirroring an unrotated 40 wide box
// left to right puts corner 1 at 40 to the left of corner 0, so the shape has to renumber its
// corners to stay in order.
TEST_F(Rectangles, ReflectionsKeepTheCornersInOrder)
{
    // The angles are 0, 30, 90 and 275 degrees, so both axis-parallel and slanted sides are
    // covered, and one angle lies beyond a half turn.
    for (Fixed rotation : {0, 0x1E0000, kAngle90, 0x10E0000 + 0x50000}) {
        SCOPED_TRACE(rotation);
        auto flipped = Rect(CVQRectangle::kCornerDrawn, 10, 10, 50, 30, rotation);
        const auto before = flipped->m_corners;
        flipped->Flip(false, nullptr);
        EXPECT_TRUE(InOrder(*flipped));
        // A second flip of the same sort brings the points back, but each flip may renumber them,
        // so the comparison ignores the order.
        flipped->Flip(false, nullptr);
        EXPECT_TRUE(SameCorners(flipped->m_corners, before));
        flipped->Flip(true, nullptr);
        EXPECT_TRUE(InOrder(*flipped));

        auto mirrored = Rect(CVQRectangle::kCornerDrawn, 10, 10, 50, 30, rotation);
        // The mirror line is slanted and misses the rectangle's own axes, so the rotation itself
        // has to change and not just the corner positions.
        mirrored->MirrorAboutLine(P(0, 0), P(10, 7));
        EXPECT_TRUE(InOrder(*mirrored));
        // A rectangle looks the same after a half turn, so mirroring can keep its angle within 0
        // up to, but not including, 180 degrees.
        EXPECT_GE(mirrored->m_rotation, 0);
        EXPECT_LT(mirrored->m_rotation, kAngle180);
        // The sides keep their lengths.
        EXPECT_NEAR(double(mirrored->GetWidthMeasure({1, 1})), 40.0, 1e-3);
        // Together with the width this shows that renumbering did not swap the sides: 40 is still
        // measured from corner 0 to corner 1 and 20 from corner 0 to corner 3.
        EXPECT_NEAR(double(mirrored->GetHeightMeasure({1, 1})), 20.0, 1e-3);
    }
}

TEST_F(Rectangles, MapRectTable)
{
    const LongRect source{F(0), F(0), F(100), F(100)};
    struct Case {
        const char* name;
        Fixed rotation;
        LongRect destination;
        bool becomesPolygon;
        double width;    // of the rectangle afterwards (ignored for a polygon)
        double height;
    };
    // Each case starts from a 40 by 20 rectangle centred on (50, 50). Doubling x alone gives 80 by
    // 20 when unrotated. After a quarter turn the 20 side lies along x, so it is the one that
    // doubles, giving 40 by 40. At 30 degrees an uneven stretch would skew the right angles, which
    // a rectangle cannot hold, while an even factor of 2 gives 80 by 40.
    const Case cases[] = {
        {"unrotated, stretched across", 0, {0, 0, F(200), F(100)}, false, 80, 20},
        {"quarter-turned, stretched across", kAngle90, {0, 0, F(200), F(100)}, false, 40, 40},
        {"turned 30 degrees, stretched across", 0x1E0000, {0, 0, F(200), F(100)}, true, 0, 0},
        {"turned 30 degrees, scaled evenly", 0x1E0000, {F(-50), F(-50), F(150), F(150)}, false, 80, 40},
        {"unrotated, mirrored", 0, {F(100), 0, 0, F(100)}, false, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Rect(CVQRectangle::kCornerDrawn, 30, 40, 70, 60, 0);
        // Turning about the centre keeps (50, 50) fixed, so the datum set below is the middle of
        // the rectangle in every case.
        if (c.rotation != 0)
            r->Rotate(c.rotation, CVQShape::kPivotCenter, {});
        // Pen, fill and label are set explicitly so that their transfer to a replacement polygon
        // can be seen.
        r->m_pen = ColorPen(RGB(0, 0, 255), 3);
        r->SetFillModel(ColorFill(kRedColor));
        auto* label = new CVQArea(true, nullptr);
        r->SetAttachedLabel(label);
        r->SetDatumPoint(P(50, 50));

        // Where the corners go under the plain mapping.
        std::array<LongPoint, 4> mapped;
        for (int i = 0; i < 4; ++i) {
            const LongPoint p = r->m_corners[size_t(i)];
            // This is the expected result computed independently: offset from the source's corner,
            // scaled by destination over source size. A mirrored destination has a negative width,
            // so x = 30 becomes 30 * -100 / 100 + 100 = 70. MulDiv holds the product in 64 bits;
            // two 16.16 values multiplied would overflow 32.
            mapped[size_t(i)] = {MulDiv(p.x - source.left, c.destination.right - c.destination.left, F(100)) +
                                     c.destination.left,
                                 MulDiv(p.y - source.top, c.destination.bottom - c.destination.top, F(100)) +
                                     c.destination.top};
        }
        CVQShape* replacement = nullptr;
        // The count is compared with this starting value, so the checks hold whatever is already
        // pending.
        const int pending = PendingShapeReplacements();
        // The replacement is set only when the rectangle cannot represent the result itself;
        // otherwise the rectangle changes in place and the pointer stays null.
        r->MapRect(source, c.destination, replacement);
        if (c.becomesPolygon) {
            auto* polygon = dynamic_cast<CVQPolygonShape*>(replacement);
            ASSERT_NE(polygon, nullptr);
            EXPECT_TRUE(polygon->IsClosed());
            ASSERT_EQ(polygon->GetNumPoints(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(Near(polygon->GetShapePoint(i), mapped[size_t(i)])) << i;
            EXPECT_EQ(polygon->m_pen, r->m_pen);
            EXPECT_EQ(polygon->GetFillModel(), r->GetFillModel());
            EXPECT_EQ(polygon->GetAttachedLabel(), label);
            // The label moves rather than being shared, so exactly one shape refers to it
            // afterwards.
            EXPECT_EQ(r->GetAttachedLabel(), nullptr);
            EXPECT_EQ(polygon->m_datumCode, CVQShape::kDatumCustom);
            EXPECT_EQ(polygon->GetDatum(), P(100, 50));   // the datum, mapped
            EXPECT_EQ(PendingShapeReplacements(), pending + 1);
            // Vertex links now name the polygon.
            CLinkVertexList links;
            // The link names the rectangle when the replacement is already pending; the commit is
            // what redirects it to the polygon.
            links.AddTail(new CLinkVertex(1, r.get(), 2));
            CommitShapeReplacements(links);
            EXPECT_EQ(links.GetAt(0)->Shape(), polygon);
            // The replacement belongs to the caller. Its label is deleted through the shape that
            // now holds it, before the shape itself goes.
            polygon->DeleteAttachedLabel();
            delete polygon;
            continue;
        }
        EXPECT_EQ(replacement, nullptr);
        EXPECT_EQ(PendingShapeReplacements(), pending);
        EXPECT_TRUE(InOrder(*r));
        EXPECT_NEAR(double(r->GetWidthMeasure({1, 1})), c.width, 1e-3);
        EXPECT_NEAR(double(r->GetHeightMeasure({1, 1})), c.height, 1e-3);
        // An axis-parallel rectangle lands exactly where the mapping puts
        // its corners; a turned one keeps its aspect instead.
        if (c.rotation % kAngle90 == 0) {
            EXPECT_TRUE(SameCorners(r->m_corners, mapped, 0));
        }
        EXPECT_EQ(r->GetAttachedLabel(), label);
        // No polygon took the label over here, so it is released through the rectangle.
        r->DeleteAttachedLabel();
    }
}

TEST_F(Rectangles, MirroringMappingsOfATurnedRectangle)
{
    // Inverted on both axes the scales agree: a half turn more, in order.
    auto r = Rect(CVQRectangle::kCornerDrawn, 30, 40, 70, 60, 0x1E0000);
    CVQShape* replacement = nullptr;
    r->MapRect({0, 0, F(100), F(100)}, {F(100), F(100), 0, 0}, replacement);
    EXPECT_EQ(replacement, nullptr);
    // Both axes map as 100 - x and 100 - y, which is a half turn, so 30 degrees becomes 210.
    // Unlike a mirroring, this mapping does not fold the angle back below 180.
    EXPECT_EQ(r->m_rotation, 0x1E0000 + kAngle180);
    EXPECT_TRUE(InOrder(*r));
    EXPECT_NEAR(double(r->GetWidthMeasure({1, 1})), 40.0, 1e-3);
    // Inverted on one axis they do not: the turned rectangle gives way to a
    // polygon of its mirrored corners.
    auto m = Rect(CVQRectangle::kCornerDrawn, 30, 40, 70, 60, 0x1E0000);
    m->MapRect({0, 0, F(100), F(100)}, {F(100), 0, 0, F(100)}, replacement);
    auto* polygon = dynamic_cast<CVQPolygonShape*>(replacement);
    ASSERT_NE(polygon, nullptr);
    // Polygon point i is the mapped corner i, with no renumbering: corner 0 at (30, 40) goes to
    // (100 - 30, 40).
    EXPECT_EQ(polygon->GetShapePoint(0), P(70, 40));
    delete polygon;
}

TEST_F(Rectangles, ACentreDrawnCornerDragGrowsSymmetrically)
{
    auto r = Rect(CVQRectangle::kCentreDrawn, 20, 20, 60, 40);
    auto track = r->CreateTrackContext(0, nullptr, mapper);
    // The centre (40, 30) stays put and the pointer sets the half sizes: 40 - 10 = 30 and 30 - 15
    // = 15. The opposite corner therefore moves to (70, 45).
    r->TrackMove(F(10), F(15), *track);
    r->TrackComplete(*track);
    EXPECT_EQ(r->m_corners[0], P(10, 15));
    EXPECT_EQ(r->m_corners[2], P(70, 45));
    EXPECT_EQ(r->GetCenterPoint(), P(40, 30));

    // A corner-drawn one keeps the opposite corner; a side handle moves one side.
    auto c = Rect(CVQRectangle::kCornerDrawn, 20, 20, 60, 40);
    track = c->CreateTrackContext(5, nullptr, mapper);
    // Handle 5 is the middle of the right side, so only the pointer's x counts; its y of 33 leaves
    // the height alone.
    c->TrackMove(F(80), F(33), *track);
    c->TrackComplete(*track);
    EXPECT_EQ(c->m_corners[0], P(20, 20));
    EXPECT_EQ(c->m_corners[2], P(80, 40));
}

TEST_F(Rectangles, DraggingThroughItselfReordersTheCornersAndTheirLinks)
{
    ScriptedShapeView view;
    auto r = Rect(CVQRectangle::kCornerDrawn, 20, 20, 60, 40);
    CVQLineShape other(P(0, 0), P(1, 1), 0);
    for (int i = 0; i < 4; ++i) {
        // The key records the corner a link started on, plus one, so its origin can still be told
        // after the vertex number has changed.
        view.m_links.AddTail(new CLinkVertex(i + 1, r.get(), i));
        view.m_links.AddTail(new CLinkVertex(i + 1, &other, 0));
    }
    const auto before = r->m_corners;
    auto track = r->CreateTrackContext(2, nullptr, mapper);
    // The view holds the link list, and the track is the only thing that connects it to this
    // rectangle. It has to be set before the drag completes, or the links could not follow the
    // renumbering.
    track->m_pView = &view;
    // Corner 2 dragged past corner 0 on both axes.
    r->TrackMove(F(0), F(10), *track);
    r->TrackComplete(*track);
    EXPECT_EQ(r->m_corners[0], P(0, 10));
    EXPECT_EQ(r->m_corners[2], P(20, 20));
    EXPECT_TRUE(InOrder(*r));
    // Each link follows its point: the one at (20, 20), old corner 0, now
    // names corner 2, which is where that point is.
    const int moved[4] = {2, 3, 0, 1};
    for (size_t i = 0; i < view.m_links.GetCount(); ++i) {
        const CLinkVertex* link = view.m_links.GetAt(i);
        if (link->Shape() == r.get()) {
            // Dragging to (0, 10) leaves a box from (0, 10) to (20, 20), turned inside out on both
            // axes, so each corner number shifts by two. Old corner 1, by then at (0, 20), becomes
            // corner 3.
            EXPECT_EQ(link->m_vertex, moved[link->m_key - 1]) << link->m_key;
        }
    }
    EXPECT_EQ(r->m_corners[size_t(moved[0])], before[0]);
}

TEST_F(Rectangles, ShiftKeepsTheProportionsOfATurnedRectangle)
{
    auto r = Rect(CVQRectangle::kCornerDrawn, 0, 0, 40, 20, kAngle45);
    auto track = r->CreateTrackContext(2, nullptr, mapper);
    // Shift is set on the track itself, before the first move, so the test does not depend on the
    // keyboard state.
    track->m_shift = 1;
    // Pulled far to the right of the corner's diagonal.
    r->TrackMove(F(80), F(0), *track);
    r->TrackComplete(*track);
    const double w = double(r->GetWidthMeasure({1, 1}));
    const double h = double(r->GetHeightMeasure({1, 1}));
    // Along the sides of a rectangle turned by 45 degrees, a pull to (80, 0) measures about 56.6
    // each way. Followed freely it would give a square with ratio 1; the constraint has to bring
    // back 40 to 20.
    EXPECT_NEAR(w / h, 2.0, 1e-3);
    EXPECT_TRUE(Near(r->m_corners[0], P(0, 0)));
    EXPECT_EQ(r->m_rotation, kAngle45);
    EXPECT_TRUE(InOrder(*r));
}

TEST_F(Rectangles, AHandleDragShowsTheSidesAndWritesBackOnRelease)
{
    ManualTrackClock clock{100};
    ScriptedTrackSource source{clock};
    ScriptedShapeView view;
    view.m_pSource = &source;
    auto r = Rect(CVQRectangle::kCornerDrawn, 20, 20, 60, 40);
    // The script drives the whole drag: one move with the button held, then the release at the
    // same place.
    source.Add(TrackEvent::Move(70, 50, MK_LBUTTON), 10).Add(TrackEvent::Release(MK_LBUTTON, 70, 50));
    EXPECT_TRUE(r->TrackHandleDrag(2, {60, 40}, view));
    EXPECT_EQ(r->m_corners[2], P(70, 50));
    EXPECT_TRUE(view.FeedbackErased());
    // The size fields are written repeatedly during a drag, so only the last pair is compared.
    // With corner 0 fixed at (20, 20) the sides end as 70 - 20 = 50 and 50 - 20 = 30.
    const std::vector<ScriptedShapeView::SizeField> last(view.m_sizeFields.end() - 2, view.m_sizeFields.end());
    EXPECT_EQ(last, (std::vector<ScriptedShapeView::SizeField>{{0, 1, F(50)}, {1, 2, F(30)}}));
}

TEST_F(Rectangles, ResizePaletteFieldsByHandle)
{
    struct Case {
        const char* name;
        std::int32_t kind;
        int handle;
        LongPoint corner0;
        LongPoint corner2;
    };
    // From a 40 by 20 rectangle at (20, 20), the fields asking 60 by 30.
    const Case cases[] = {
        {"corner 0 keeps corner 2", CVQRectangle::kCornerDrawn, 0, P(0, 10), P(60, 40)},
        {"corner 2 keeps corner 0", CVQRectangle::kCornerDrawn, 2, P(20, 20), P(80, 50)},
        {"the top side keeps the width", CVQRectangle::kCornerDrawn, 4, P(20, 10), P(60, 40)},
        {"the right side keeps the height", CVQRectangle::kCornerDrawn, 5, P(20, 20), P(80, 40)},
        {"centre-drawn keeps the centre", CVQRectangle::kCentreDrawn, 2, P(10, 15), P(70, 45)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Rect(c.kind, 20, 20, 60, 40);
        ResizeInfo info;
        int handle = c.handle;
        r->GetResizeInfo(info, handle);
        // Slot 0 carries the width and slot 1 the height, both as the rectangle's own sides.
        EXPECT_EQ(info.m_slots[0].length, F(40));
        EXPECT_EQ(info.m_slots[1].length, F(20));
        info.m_slots[0].length = F(60);
        info.m_slots[1].length = F(30);
        // Both fields ask for a change in every case, so it is the handle that decides what is
        // applied. Handle 0 keeps (60, 40) and puts corner 0 at (60 - 60, 40 - 30); handle 4
        // ignores the width and moves only the top, to 40 - 30 = 10; the centre-drawn one spreads
        // 30 and 15 to each side of (40, 30).
        r->ApplyResizeInfo(info, c.handle);
        EXPECT_EQ(r->m_corners[0], c.corner0);
        EXPECT_EQ(r->m_corners[2], c.corner2);
        EXPECT_TRUE(InOrder(*r));
    }
    // Turned, the new sides lie along the turned axes.
    auto turned = Rect(CVQRectangle::kCornerDrawn, 0, 0, 40, 20, 0x1E0000);
    ResizeInfo info;
    int handle = 2;
    turned->GetResizeInfo(info, handle);
    // Only the width is changed. The other slot still holds the height of 20 read above, so
    // applying it must leave that side alone.
    info.m_slots[0].length = F(60);
    turned->ApplyResizeInfo(info, 2);
    EXPECT_NEAR(double(turned->GetWidthMeasure({1, 1})), 60.0, 1e-3);
    EXPECT_NEAR(double(turned->GetHeightMeasure({1, 1})), 20.0, 1e-3);
    EXPECT_TRUE(Near(turned->m_corners[0], P(0, 0)));
    EXPECT_EQ(turned->GetSizeFieldsDescriptor(), kRectangleSizeFields);
}

TEST_F(Rectangles, DecompositionAndVertexEditing)
{
    auto r = Rect(CVQRectangle::kCornerDrawn, 0, 0, 40, 20);
    r->m_pen = ColorPen(RGB(0, 128, 0), 4);
    r->SetFillModel(ColorFill(kRedColor));
    std::vector<CVQShape*> lines;
    ASSERT_TRUE(r->CanDecompose());
    // The lines are new shapes that belong to the caller, which is why the loop deletes each one.
    r->Decompose(lines);
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto* line = dynamic_cast<CVQLineShape*>(lines[i]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetShapePoint(0), r->m_corners[i]);
        EXPECT_EQ(line->GetShapePoint(1), r->m_corners[(i + 1) % 4]);
        EXPECT_EQ(line->m_pen, r->m_pen);
        // The stored extents must already match the end points, with no further update by the
        // caller.
        EXPECT_EQ(line->GetExtents(), line->CalcExtents());
        delete line;
    }

    CVQShape* replacement = nullptr;
    // The polygon starts at the corner after the deleted one and goes round: corners 2, 3 and 0.
    r->DeleteVertex(1, replacement);
    auto* triangle = dynamic_cast<CVQPolygonShape*>(replacement);
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->Points(), (std::vector<LongPoint>{P(40, 20), P(0, 20), P(0, 0)}));
    EXPECT_TRUE(triangle->IsClosed());
    EXPECT_EQ(triangle->GetFillModel(), r->GetFillModel());
    delete triangle;
    replacement = nullptr;
    // An index outside 0 to 3 is ignored and gives no replacement. The pointer was cleared first
    // so that the earlier triangle cannot be mistaken for a result.
    r->DeleteVertex(4, replacement);
    r->DeleteVertex(-1, replacement);
    EXPECT_EQ(replacement, nullptr);

    // A rectangle cannot move one vertex freely, so editing continues on a polygon with the same
    // corners in the same order.
    ASSERT_TRUE(r->PrepareVertexEdit(replacement));
    auto* polygon = dynamic_cast<CVQPolygonShape*>(replacement);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->Points(), std::vector<LongPoint>(r->m_corners.begin(), r->m_corners.end()));
    EXPECT_EQ(polygon->GetKind(), CVQPolygonShape::kPolygon);
    delete polygon;
}

TEST_F(Rectangles, MeasuresOfATurnedRectangleAreItsOwnSides)
{
    // 2 by 1 inches, turned by 30 degrees.
    auto r = Rect(CVQRectangle::kCornerDrawn, 0, 0, 144, 72, 0x1E0000);
    const ScalePair unit{1, 1};
    EXPECT_NEAR(double(r->GetWidthMeasure(unit)), 144.0, 1e-3);
    EXPECT_NEAR(double(r->GetHeightMeasure(unit)), 72.0, 1e-3);
    EXPECT_NEAR(double(r->GetMaxSizeMeasure(unit)), 144.0, 1e-3);
    // The length is the perimeter: 2 * (144 + 72) = 432.
    EXPECT_NEAR(double(r->GetLengthMeasure(unit)), 432.0, 1e-2);
    EXPECT_NEAR(double(r->GetArea(unit)), 144.0 * 72.0, 0.1);
    // The extents measure the turned box.
    EXPECT_NEAR(double(r->GetExtentWidth(unit)), 144 * std::cos(std::numbers::pi / 6) + 72 * std::sin(std::numbers::pi / 6), 1e-2);
    // The second number of the scale pair multiplies and the first divides: 144 * 100 / 1. The
    // tolerance grows with the result.
    EXPECT_NEAR(double(r->GetWidthMeasure({1, 100})), 14400.0, 0.1);
    EXPECT_TRUE(r->HasArea());
}

TEST_F(Rectangles, LinksFollowOnlyTheCorners)
{
    auto r = Rect(CVQRectangle::kCentreDrawn, 20, 20, 60, 40);
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    r->CollectHandleHit(handles, shapes, {40, 20}, mapper);   // the top side's middle
    EXPECT_TRUE(handles.empty());
    // A point one pixel off on both axes still catches corner 2, whereas the exact middle of a
    // side above caught nothing: a link can name a corner only.
    r->CollectHandleHit(handles, shapes, {61, 41}, mapper);
    EXPECT_EQ(handles, std::vector<UINT>{2});

    // A centre-drawn rectangle moves only the linked corner.
    ScriptedShapeView view;
    CVQLineShape line(P(0, 0), P(70, 45), 0);
    // Corner 2 is taken to the line's point 1, at (70, 45). A handle drag on this kind would also
    // move corner 0, to (10, 15); following a link must leave it in place.
    r->FollowLinkedVertex(&view, 2, &line, 1);
    EXPECT_EQ(r->m_corners[2], P(70, 45));
    EXPECT_EQ(r->m_corners[0], P(20, 20));
    EXPECT_EQ(r->m_kind, CVQRectangle::kCentreDrawn);
}

TEST_F(Rectangles, HitTestsOnTheSidesOfATurnedRectangle)
{
    auto r = Rect(CVQRectangle::kCornerDrawn, 20, 20, 80, 50, kAngle90);
    // Turned a quarter about (20, 20): x from 20 to 50, y from -40 to 20.
    EXPECT_TRUE(r->HitTestOutline({35, 20}, mapper));
    EXPECT_TRUE(r->HitTestOutline({50, -10}, mapper));
    // This is the middle of the rectangle. With no fill set the inside does not count as a hit,
    // and the fill added below is what changes that.
    EXPECT_FALSE(r->HitTestOutline({35, -10}, mapper));
    EXPECT_FALSE(r->HitTest({35, -10}, mapper));
    r->SetFillModel(ColorFill(kRedColor));
    EXPECT_TRUE(r->HitTest({35, -10}, mapper));
    // The turn puts corner 3 at (50, 20), so the side from corner 3 to corner 0 now runs along y =
    // 20 with its middle at (35, 20). Handle numbers stay with the sides and do not follow the
    // screen directions.
    EXPECT_EQ(r->FindHandleAt({35, 20}, mapper), 7);
}

TEST_F(Rectangles, ArchiveRoundTrip)
{
    auto r = Rect(CVQRectangle::kCentreDrawn, 10, 20, 50, 40, 0x1E0000);
    r->SetFillModel(ColorFill(kRedColor));
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(r.get()); });
    // The rectangle's own part ends the record: kind, then the four corners.
    Bytes tail;
    tail.d(0);
    for (const LongPoint& p : r->m_corners)
        tail.d(DWORD(p.x)).d(DWORD(p.y));
    // Only the end of the record is compared, which fixes the order and width of these fields
    // without tying the test to what the base classes write before them.
    EXPECT_TRUE(bytes.endsWith(tail.data));
    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
        auto* b = dynamic_cast<CVQRectangle*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_kind, CVQRectangle::kCentreDrawn);
        // The corners come back bit for bit, with no tolerance: they are stored as they stand
        // rather than rebuilt from a box and an angle.
        EXPECT_EQ(b->m_corners, r->m_corners);
        EXPECT_EQ(b->m_rotation, 0x1E0000);
        EXPECT_EQ(b->GetFillModel(), r->GetFillModel());
    });
    // Dropping four bytes removes the y of the last corner, so the read must fail with an
    // end-of-file error instead of yielding a partly read rectangle.
    EXPECT_EQ(LoadError(bytes.left(bytes.size() - 4), [](CArchive& ar) { delete ar.ReadObject<CVQShape>(); }),
              CArchiveException::endOfFile);
}

// ---- pictures

TEST_F(Rectangles, PictureOfAFilledTurnedRectangle)
{
    // The 100 by 60 rectangle turns about (60, 40), which puts its corners near (60, 40), (147,
    // -10), (177, 42) and (90, 92). The point (158, 98) lies inside the unturned box but below all
    // of these.
    Canvas canvas{200, 200};
    auto r = Rect(CVQRectangle::kCornerDrawn, 60, 40, 160, 100, 0x1E0000);
    r->m_pen = ColorPen(RGB(0, 0, 0), 2);
    r->SetFillModel(ColorFill(kRedColor));
    r->Draw(*canvas.ctx);
    SavePicture(canvas.image, "rectangle-turned-filled");
    // The middle of the turned rectangle is red; its unturned far corner,
    // outside it, is white; the far corner of the turned one is inked.
    const LongPoint centre = r->GetExtentsCenter();
    EXPECT_EQ(canvas.At(centre.x >> 16, centre.y >> 16), kRedPixel);
    EXPECT_EQ(canvas.At(158, 98), kWhitePixel);
    const LongPoint far = r->m_corners[2];
    // The sample is taken a little inside the tip, where either the pen or the fill may show, so
    // the check asks only for something other than white.
    EXPECT_NE(canvas.At((far.x >> 16) - 2, (far.y >> 16) - 1), kWhitePixel);
    // Corner 1 lies above the canvas, so the ink cannot reach the top of the extents; the left and
    // bottom sides are compared instead. Three pixels allow for the pen's width and rounding.
    const PixelBox box = InkBox(canvas.image);
    EXPECT_NEAR(box.left, r->GetExtents().left >> 16, 3);
    EXPECT_NEAR(box.bottom, r->GetExtents().bottom >> 16, 3);
}

} // namespace
