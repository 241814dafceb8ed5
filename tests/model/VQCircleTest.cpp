// Circles: centre and radius from each kind (three points that make no
// circle give a point at the origin), the uneven stretch that hands back an
// ellipse without a replacement pair, the Resize palette (a refused entry
// beeps), handle drags, links, the archive form and pictures.

#include "kernel/KernelPrinters.h"
#include "model/ArcEdge.h"
#include "model/LinkVertex.h"
#include "model/ShapeReplacements.h"
#include "model/TestShapes.h"
#include "model/VQArea.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "platform/MessageBox.h"
#include "platform/ScriptedTrackSource.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// The tests build circles from fixed-point coordinates and compare stored points, derived
// geometry, edges, archive bytes and pixels with values worked out by hand. The helper below sets
// the points in index order, then updates the extents, then picks the default datum, so a test
// starts from a settled shape. From there a test drives one path, such as stretch, palette or
// drag, and reads the result back through the getters. Most state is local to a test; the beep
// handler is global and is put back by a scope object.
std::unique_ptr<CVQCircle> Circle(std::int32_t kind, std::vector<LongPoint> points)
{
    auto c = std::make_unique<CVQCircle>(kind);
    for (int i = 0; i < int(points.size()); ++i)
        c->SetShapePoint(i, points[size_t(i)]);
    c->UpdateExtents();
    c->SetDatumCode(CVQShape::kDatumDefault);
    return c;
}

// Counts the beeps while it lives.
struct BeepCounter {
    BeepCounter()
    {
        // The handler captures this object's address, so a counter must stay where it was built
        // and must not be copied. The handler it displaces is kept for the destructor, which means
        // nested counters have to end in reverse order.
        previous = SetMessageBeepHandler([this](UINT type) {
            ++count;
            last = type;
        });
    }
    ~BeepCounter() { SetMessageBeepHandler(previous); }
    int count = 0;
    UINT last = 0;
    MessageBeepHandler previous;
};

TEST(Circle, CentreAndRadiusOfEachKind)
{
    struct Case {
        const char* name;
        std::int32_t kind;
        std::vector<LongPoint> points;
        LongPoint centre;
        Fixed radius;
    };
    // F and P scale whole units by 65536, while bare braces hold raw fixed-point steps. In the
    // negative case the midpoint of 0 and (-3, -5) is (-1.5, -2.5), expected as (-2, -3), so
    // halves go down and not towards zero. The radius is half of sqrt(34), about 2.92, and comes
    // out as 3.
    const Case cases[] = {
        {"diameter", CVQCircle::kDiameter, {P(0, 0), P(3, 0)}, P(1.5, 0), F(1.5)},
        {"diameter with a negative odd difference", CVQCircle::kDiameter, {P(0, 0), {-3, -5}}, {-2, -3}, 3},
        {"centre and radius", CVQCircle::kCentreRadius, {P(5, 5), P(8, 9)}, P(5, 5), F(5)},
        {"three points", CVQCircle::kThreePoint, {P(0, 0), P(5, -5), P(10, 0)}, P(5, 0), F(5)},
        {"three collinear points", CVQCircle::kThreePoint, {P(0, 0), P(5, 0), P(10, 0)}, P(0, 0), 0},
        {"two equal points", CVQCircle::kThreePoint, {P(7, 7), P(7, 7), P(10, 0)}, P(0, 0), 0},
        {"a kind no one makes", 5, {P(7, 7), P(9, 9)}, P(0, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto circle = Circle(c.kind, c.points);
        EXPECT_EQ(circle->GetCenterPoint(), c.centre);
        EXPECT_EQ(circle->GetRadialCenter(), c.centre);
        EXPECT_EQ(circle->GetRadii(), (LongPoint{c.radius, c.radius}));
        // The extents are the square around the centre. For the cases without a circle this is an
        // empty rectangle at the origin, not a box around the stored points.
        EXPECT_EQ(circle->GetExtents(),
                  (LongRect{c.centre.x - c.radius, c.centre.y - c.radius, c.centre.x + c.radius,
                            c.centre.y + c.radius}));
        // Only the three-point kind has a third point; the unknown kind 5 counts two, like the
        // others.
        EXPECT_EQ(circle->GetNumShapePoints(), c.kind == CVQCircle::kThreePoint ? 3 : 2);
        auto edge = circle->CreateEdge(0);
        auto* arc = dynamic_cast<CArcEdge*>(edge.get());
        ASSERT_NE(arc, nullptr);
        // The outline is a single arc that starts and ends at the rightmost point, here centre.x +
        // radius, so equal ends stand for the full turn and not for an empty arc.
        EXPECT_EQ(arc->m_start, (LongPoint{c.centre.x + c.radius, c.centre.y}));
        EXPECT_EQ(arc->m_end, arc->m_start);
        EXPECT_EQ(arc->m_direction, CArcEdge::kClockwise);
    }
    EXPECT_EQ(Circle(CVQCircle::kCentreRadius, {P(0, 0), P(1, 0)})->m_datumCode, 0);
}

TEST(Circle, MeasuresOfADiameterCircle)
{
    auto c = Circle(CVQCircle::kDiameter, {P(0, 0), P(3, 0)});
    // The diameter is 3, so the circumference is 3 pi and the area is pi times 1.5 squared, or
    // 2.25 pi. At 1:100 the length grows a hundredfold, and the tolerance with it.
    EXPECT_NEAR(double(c->GetLengthMeasure({1, 1})), 3 * std::numbers::pi, 1e-4);
    EXPECT_NEAR(double(c->GetArea({1, 1})), std::numbers::pi * 2.25, 1e-6);
    EXPECT_NEAR(double(c->GetLengthMeasure({1, 100})), 300 * std::numbers::pi, 1e-2);
    EXPECT_TRUE(c->IsClosed());
    EXPECT_TRUE(c->IsRadial());
    EXPECT_TRUE(c->HasArea());
}

TEST(Circle, AnUnevenStretchHandsBackAnEllipseAndRecordsNoPair)
{
    auto c = Circle(CVQCircle::kCentreRadius, {P(50, 50), P(60, 50)});
    c->m_pen = ColorPen(RGB(0, 0, 255), 2);
    c->SetFillModel(ColorFill(kRedColor));
    c->SetDatumPoint(P(45, 50));
    auto* label = new CVQArea(true, nullptr);
    c->SetAttachedLabel(label);
    // The count is shared by the whole program, so it is compared with its value before the
    // stretch and not with zero.
    const int pending = PendingShapeReplacements();
    CVQShape* replacement = nullptr;
    // Only x doubles. The centre goes from (50, 50) to (100, 50) and the radius 10 becomes 20 by
    // 10, so the square (40, 40)-(60, 60) maps to (80, 40)-(120, 60). The datum at x 45 moves to
    // 90.
    c->MapRect({0, 0, F(100), F(100)}, {0, 0, F(200), F(100)}, replacement);
    auto* ellipse = dynamic_cast<CVQEllipse*>(replacement);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->m_kind, CVQRectangle::kCornerDrawn);
    // The stretched square of the circle.
    EXPECT_EQ(ellipse->m_corners[0], P(80, 40));
    EXPECT_EQ(ellipse->m_corners[2], P(120, 60));
    EXPECT_EQ(ellipse->GetRadii(), P(20, 10));
    EXPECT_EQ(ellipse->m_rotation, 0);
    EXPECT_EQ(ellipse->m_pen, c->m_pen);
    EXPECT_EQ(ellipse->GetFillModel(), c->GetFillModel());
    EXPECT_EQ(ellipse->GetDatum(), P(90, 50));
    EXPECT_EQ(ellipse->GetAttachedLabel(), label);
    EXPECT_EQ(c->GetAttachedLabel(), nullptr);
    // The circle's links are not handed to the ellipse, which takes none.
    EXPECT_EQ(PendingShapeReplacements(), pending);
    // The discarded circle was mapped as well.
    EXPECT_EQ(c->GetShapePoint(0), P(100, 50));
    // The label now hangs on the ellipse alone, so it is disposed of through the ellipse. The
    // replacement belongs to the caller, who deletes it.
    ellipse->DeleteAttachedLabel();
    delete ellipse;

    // An even scaling keeps the circle.
    auto even = Circle(CVQCircle::kThreePoint, {P(0, 0), P(5, -5), P(10, 0)});
    replacement = nullptr;
    // Both axes double and shift by 100: the centre (5, 0) lands on (110, 100) and the radius 5
    // becomes 10. The null replacement tells the caller to keep the same object.
    even->MapRect({0, 0, F(100), F(100)}, {F(100), F(100), F(300), F(300)}, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(even->GetCenterPoint(), P(110, 100));
    EXPECT_EQ(even->GetRadii(), P(10, 10));
}

TEST(Circle, ResizePaletteKeepsTheOtherPointAndTheDirection)
{
    auto diameter = Circle(CVQCircle::kDiameter, {P(10, 10), P(13, 14)});
    ResizeInfo info;
    int handle = 1;
    diameter->GetResizeInfo(info, handle);
    // The points differ by (3, 4), hence length 5. Asking for 10 keeps that direction and doubles
    // the offset to (6, 8), which puts point 1 at (16, 18). The results are compared with a
    // tolerance because the scaled offset is rounded.
    EXPECT_EQ(info.m_slots[0].length, F(5));
    info.m_slots[0].length = F(10);
    diameter->ApplyResizeInfo(info, 1);
    EXPECT_EQ(diameter->GetShapePoint(0), P(10, 10));
    EXPECT_NEAR(diameter->GetShapePoint(1).x / 65536.0, 16, 1e-3);
    EXPECT_NEAR(diameter->GetShapePoint(1).y / 65536.0, 18, 1e-3);
    EXPECT_EQ(diameter->GetSizeFieldsDescriptor(), kCircleDiameterSizeFields);

    // Handle 0 moves point 0 back along the same line.
    auto radius = Circle(CVQCircle::kCentreRadius, {P(10, 10), P(13, 14)});
    radius->GetResizeInfo(info, handle);
    info.m_slots[0].length = F(10);
    // The handle passed here names the point that moves. Point 1 stays at (13, 14), and point 0
    // goes 10 units back from it, by (6, 8), to (7, 6), so the centre itself shifts.
    radius->ApplyResizeInfo(info, 0);
    EXPECT_EQ(radius->GetShapePoint(1), P(13, 14));
    EXPECT_NEAR(radius->GetShapePoint(0).x / 65536.0, 7, 1e-3);
    EXPECT_NEAR(radius->GetShapePoint(0).y / 65536.0, 6, 1e-3);
    EXPECT_EQ(radius->GetSizeFieldsDescriptor(), kCircleRadiusSizeFields);
}

TEST(Circle, ThreeCollinearPointsInThePaletteBeepAndChangeNothing)
{
    auto c = Circle(CVQCircle::kThreePoint, {P(0, 0), P(5, -5), P(10, 0)});
    ResizeInfo info;
    int handle = 0;
    c->GetResizeInfo(info, handle);
    // The slots hold x and y of each point in turn, so slot 3 is the y of point 1.
    const Fixed expected[6] = {0, 0, F(5), F(-5), F(10), 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(info.m_slots[size_t(i)].length, expected[i]);
    EXPECT_EQ(c->GetSizeFieldsDescriptor(), kCircleThreePointSizeFields);

    ResizeInfo collinear = info;
    // Setting that y to 0 gives (0, 0), (5, 0) and (10, 0), which lie on one line. The datum is
    // changed as well to show that the entry is refused as a whole.
    collinear.m_slots[3].length = 0;
    collinear.m_slots[ResizeInfo::kDatumX].length = F(50);   // a move is not made either
    {
        // The inner scope ends this counter before the next one is made, so the second count
        // starts from zero with the earlier handler back in place.
        BeepCounter beeps;
        c->ApplyResizeInfo(collinear, 0);
        EXPECT_EQ(beeps.count, 1);
        EXPECT_EQ(beeps.last, MB_ICONWARNING);
    }
    EXPECT_EQ(c->GetShapePoint(1), P(5, -5));
    EXPECT_EQ(c->GetCenterPoint(), P(5, 0));

    ResizeInfo moved = info;
    // Point 1 is mirrored to (5, 5). The three points still lie on the circle of radius 5 around
    // (5, 0), so the point changes while the centre does not.
    moved.m_slots[3].length = F(5);
    BeepCounter beeps;
    c->ApplyResizeInfo(moved, 0);
    EXPECT_EQ(beeps.count, 0);
    EXPECT_EQ(c->GetShapePoint(1), P(5, 5));
    EXPECT_EQ(c->GetCenterPoint(), P(5, 0));
}

TEST(Circle, DragsShowTheirSizeAndADegenerateThreePointDragIsDropped)
{
    CMapper mapper;
    ScriptedShapeView view;
    auto radius = Circle(CVQCircle::kCentreRadius, {P(50, 50), P(60, 50)});
    auto track = radius->CreateTrackContext(1, nullptr, mapper);
    // The context was created without a view, so one is attached by hand before the size is shown;
    // the scripted view records what it is given.
    track->m_pView = &view;
    // The drag takes point 1 to (50, 70), 20 units straight below the centre, so the radius grows
    // from 10 to 20 although the direction turns.
    radius->TrackMove(F(50), F(70), *track);
    radius->TrackShowSize(*track);
    radius->TrackComplete(*track);
    EXPECT_EQ(radius->GetRadii(), P(20, 20));
    EXPECT_EQ(radius->GetExtents(), (LongRect{F(30), F(30), F(70), F(70)}));
    ASSERT_FALSE(view.m_sizeFields.empty());
    EXPECT_EQ(view.m_sizeFields.back(), (ScriptedShapeView::SizeField{0, 4, F(20)}));

    auto diameter = Circle(CVQCircle::kDiameter, {P(0, 0), P(10, 0)});
    track = diameter->CreateTrackContext(0, nullptr, mapper);
    track->m_pView = &view;
    diameter->TrackMove(F(-10), 0, *track);
    diameter->TrackShowSize(*track);
    // From (-10, 0) to (10, 0) is 20, so this kind shows its diameter where the one above showed
    // its radius. The size is read before the drag is completed.
    EXPECT_EQ(view.m_sizeFields.back(), (ScriptedShapeView::SizeField{0, 3, F(20)}));

    auto three = Circle(CVQCircle::kThreePoint, {P(0, 0), P(5, -5), P(10, 0)});
    track = three->CreateTrackContext(1, nullptr, mapper);
    three->TrackMove(F(5), 0, *track);   // onto the line of the others
    three->TrackComplete(*track);
    EXPECT_EQ(three->GetShapePoint(1), P(5, -5));
    // The same context goes on after the dropped drag, and a position off the line is then
    // accepted.
    three->TrackMove(F(5), F(5), *track);
    three->TrackComplete(*track);
    EXPECT_EQ(three->GetShapePoint(1), P(5, 5));
    // The handles of a three-point circle are 0 to 2, so asking for a fourth gives no context.
    EXPECT_EQ(three->CreateTrackContext(3, nullptr, mapper), nullptr);
}

TEST(Circle, OnlyTheCentreOfACentreAndRadiusCircleTakesLinks)
{
    CMapper mapper;
    struct Case {
        std::int32_t kind;
        std::vector<UINT> expected;
    };
    for (const Case& c : {Case{CVQCircle::kCentreRadius, {0}}, Case{CVQCircle::kDiameter, {}},
                          Case{CVQCircle::kThreePoint, {}}}) {
        SCOPED_TRACE(c.kind);
        auto circle = Circle(c.kind, {P(50, 50), P(60, 50), P(50, 60)});
        std::vector<UINT> handles;
        std::vector<CVQShape*> shapes;
        // Both probes append to the same lists, so the expected handles are the total for points 0
        // and 1. A click on the rim point must add nothing.
        circle->CollectHandleHit(handles, shapes, {50, 50}, mapper);
        circle->CollectHandleHit(handles, shapes, {60, 50}, mapper);
        EXPECT_EQ(handles, c.expected);
    }
    // Handles at the same place: the first wins.
    auto same = Circle(CVQCircle::kDiameter, {P(50, 50), P(51, 50)});
    // The click is exactly on point 1 and one unit away from point 0, yet 0 is the answer: index
    // order decides, not distance.
    EXPECT_EQ(same->FindHandleAt({51, 50}, mapper), 0);
}

TEST(Circle, ArchiveFormByKind)
{
    auto three = Circle(CVQCircle::kThreePoint, {P(0, 0), P(5, -5), P(10, 0)});
    auto two = Circle(CVQCircle::kCentreRadius, {P(0, 0), P(5, -5)});
    const QByteArray threeBytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(three.get()); });
    const QByteArray twoBytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(two.get()); });
    // Only the tail is compared: a number for the kind, then x and y of each point. The cast to
    // DWORD keeps the bit pattern of the negative coordinate.
    EXPECT_TRUE(threeBytes.endsWith(Bytes().d(2).d(0).d(0).d(DWORD(F(5))).d(DWORD(F(-5))).d(DWORD(F(10))).d(0).data));
    EXPECT_TRUE(twoBytes.endsWith(Bytes().d(1).d(0).d(0).d(DWORD(F(5))).d(DWORD(F(-5))).data));
    for (const auto& [bytes, original] : {std::pair{threeBytes, three.get()}, std::pair{twoBytes, two.get()}}) {
        // The capture copies the structured binding into a variable of its own, since a lambda
        // could not capture a binding directly before C++20.
        Load(bytes, [&, original = original](CArchive& ar) {
            std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
            auto* b = dynamic_cast<CVQCircle*>(back.get());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->m_kind, original->m_kind);
            EXPECT_EQ(b->m_points, original->m_points);
        });
    }
}

// ---- pictures

TEST(Circle, PicturesOfEachKindFilled)
{
    Canvas canvas{240, 100};
    // All three have radius 30, with centres at (40, 50), (120, 50) and (210, 50), so the same
    // pixel offsets can be checked for each.
    const std::unique_ptr<CVQCircle> circles[] = {
        Circle(CVQCircle::kDiameter, {P(10, 50), P(70, 50)}),
        Circle(CVQCircle::kCentreRadius, {P(120, 50), P(120, 20)}),
        Circle(CVQCircle::kThreePoint, {P(180, 50), P(210, 20), P(210, 80)}),
    };
    for (const auto& c : circles) {
        c->m_pen = ColorPen(RGB(0, 0, 0), 1);
        c->SetFillModel(ColorFill(kRedColor));
        c->Rotate(0x1E0000, CVQShape::kPivotCenter, {});   // turns nothing but the points
        c->Draw(*canvas.ctx);
    }
    SavePicture(canvas.image, "circle-kinds-filled");
    for (int x : {40, 120, 210}) {
        EXPECT_EQ(canvas.At(x, 50), kRedPixel) << x;
        EXPECT_NE(canvas.At(x, 20), kRedPixel) << x;   // on the outline
        EXPECT_EQ(canvas.At(x, 15), kWhitePixel) << x;
        // The offset (24, -24) is about 33.9 from the centre, outside radius 30 but inside the
        // bounding square, so a filled square would fail here.
        EXPECT_EQ(canvas.At(x + 24, 50 - 24), kWhitePixel) << x;   // beyond the round edge
    }
}

} // namespace
