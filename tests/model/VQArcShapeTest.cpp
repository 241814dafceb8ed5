// Arc shapes: the geometry of each kind, the sweep and its area, the
// middle handle, direction under reflections and mappings, the uneven
// stretch into an elliptic arc, the direction flip while an end is dragged
// across the other, the radius and ellipse drags, the Resize palette (an
// elliptic arc's values applied in its own turned frame), hit tests of the
// stroke and the pie, links, the archive form and pictures with pie fills.

#include "kernel/KernelPrinters.h"
#include "model/ArcEdge.h"
#include "model/TestShapes.h"
#include "model/VQArcShape.h"
#include "platform/MessageBox.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr std::int32_t kCcw = CVQArcShape::kCounterClockwise;
constexpr std::int32_t kCw = CVQArcShape::kClockwise;
constexpr double kPi = std::numbers::pi;

std::unique_ptr<CVQArcShape> Arc(std::int32_t kind, std::vector<LongPoint> points, std::int32_t direction,
                                 Fixed rotation = 0)
{
    auto arc = std::make_unique<CVQArcShape>(kind);
    for (int i = 0; i < int(points.size()); ++i)
        arc->SetShapePoint(i, points[size_t(i)]);
    arc->m_direction = direction;
    arc->m_rotation = rotation;
    arc->UpdateExtents();
    arc->SetDatumCode(CVQShape::kDatumDefault);
    return arc;
}

// A point at a screen angle (degrees) and distance from a centre.
LongPoint Polar(LongPoint centre, double degrees, double r)
{
    const double a = degrees * kPi / 180;
    return {centre.x + Fixed(std::lround(r * std::cos(a) * 65536)), centre.y - Fixed(std::lround(r * std::sin(a) * 65536))};
}

// An elliptic arc about a centre, turned, from one parametric angle to another.
std::unique_ptr<CVQArcShape> EllipticArc(LongPoint centre, double rx, double ry, Fixed rotation, double from,
                                         double to, std::int32_t direction)
{
    auto onEllipse = [&](double degrees) {
        const double a = degrees * kPi / 180;
        const LongPoint v{Fixed(std::lround(rx * std::cos(a) * 65536)), Fixed(std::lround(-ry * std::sin(a) * 65536))};
        return centre + RotateVector(v, rotation);
    };
    return Arc(CVQArcShape::kElliptic, {centre, onEllipse(from), onEllipse(to), centre + RotateVector(P(rx, ry), rotation)},
               direction, rotation);
}

::testing::AssertionResult Near(const LongPoint& a, const LongPoint& b, double units = 0.01)
{
    const Fixed tolerance = Fixed(units * 65536);
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x / 65536.0 << ", " << a.y / 65536.0 << ") is not near ("
                                         << b.x / 65536.0 << ", " << b.y / 65536.0 << ")";
}

// How far a point lies off an unturned ellipse, as (x/rx)^2 + (y/ry)^2 - 1.
double OffEllipse(const CVQArcShape& arc, const LongPoint& p)
{
    const LongPoint c = arc.GetRadialCenter();
    const LongPoint r = arc.GetRadii();
    const LongPoint q = RotateVector(p - c, NormalizeFixedAngle(-arc.m_rotation));
    const double u = double(q.x) / r.x, v = double(q.y) / r.y;
    return u * u + v * v - 1;
}

struct BeepCounter {
    BeepCounter()
    {
        previous = SetMessageBeepHandler([this](UINT) { ++count; });
    }
    ~BeepCounter() { SetMessageBeepHandler(previous); }
    int count = 0;
    MessageBeepHandler previous;
};

TEST(ArcShape, ARadialQuarterArc)
{
    // Centre (0, 0), start (10, 0), end towards (0, -20), anticlockwise:
    // the quarter of radius 10 from east to north.
    auto arc = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -20)}, kCcw);
    EXPECT_EQ(arc->GetRadii(), P(10, 10));
    EXPECT_EQ(arc->GetRadialCenter(), P(0, 0));
    EXPECT_TRUE(Near(arc->GetHandle(3), Polar(P(0, 0), 45, 10)));
    EXPECT_NEAR(double(arc->GetArea({1, 1})), 25 * kPi, 1e-6);
    EXPECT_EQ(arc->GetNumHandles(), 4);
    EXPECT_EQ(arc->GetNumShapePoints(), 3);
    EXPECT_EQ(arc->GetFirstShapePoint(), P(10, 0));
    EXPECT_EQ(arc->GetLastShapePoint(), P(0, -20));
    EXPECT_EQ(arc->m_datumCode, 0);
    EXPECT_FALSE(arc->IsClosed());
    EXPECT_TRUE(arc->IsRadial());
    auto edge = arc->CreateEdge(0);
    auto* a = dynamic_cast<CArcEdge*>(edge.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_radii, P(10, 10));
    EXPECT_EQ(a->m_end, P(0, -20));
    // Clockwise the same points span the other three quarters.
    arc->m_direction = kCw;
    EXPECT_NEAR(double(arc->GetArea({1, 1})), 75 * kPi, 1e-6);
    EXPECT_TRUE(Near(arc->GetHandle(3), Polar(P(0, 0), 225, 10)));
    // Radial shapes take no end marks.
    PenModel marked;
    marked.m_endMarks = 0x11;
    EXPECT_FALSE(arc->SetPenModelMasked(marked, PenModel::kMaskStartMark | PenModel::kMaskEndMark));
}

TEST(ArcShape, AnEllipticPieSpansItsParametricSweep)
{
    // A sector of an ellipse covers rx ry / 2 for each radian of the
    // ellipse's own angle: 20 x 10 over 45 degrees of it is 25 pi, although
    // its end lies only 26.6 degrees round as seen from the centre.
    struct Case {
        Fixed rotation;
        double from, to;   // parametric degrees
        std::int32_t direction;
        double area;
    };
    const Case cases[] = {
        {0, 0, 45, kCcw, 25 * kPi},
        {0x1E0000, 0, 45, kCcw, 25 * kPi},
        {0, 0, 45, kCw, 175 * kPi},
        {0x2D0000, 30, 150, kCcw, 200 * kPi / 3},
        {0x10E0000, 100, 10, kCw, 50 * kPi},
    };
    for (const Case& k : cases) {
        auto arc = EllipticArc(P(5, -7), 20, 10, k.rotation, k.from, k.to, k.direction);
        EXPECT_NEAR(double(arc->GetArea({1, 1})), k.area, k.area * 1e-4)
            << k.rotation / 65536.0 << " " << k.from << ".." << k.to;
        EXPECT_NEAR(double(arc->GetArea({1, 3})), 9 * k.area, 9 * k.area * 1e-4);
    }
}

TEST(ArcShape, TheExtentsHoldTheCentre)
{
    auto small = Arc(CVQArcShape::kRadial, {P(0, 0), Polar(P(0, 0), 10, 100), Polar(P(0, 0), 20, 100)}, kCcw);
    const LongRect r = small->GetExtents();
    EXPECT_TRUE(r.Contains(P(0, 0)));
    EXPECT_TRUE(r.Contains(Polar(P(0, 0), 15, 100)));
    EXPECT_NEAR(r.right / 65536.0, 100 * std::cos(10 * kPi / 180), 0.01);
    EXPECT_NEAR(r.top / 65536.0, -100 * std::sin(20 * kPi / 180), 0.01);
    EXPECT_EQ(r.bottom, 0);
}

TEST(ArcShape, ThreePointGeometryAndDirection)
{
    // Through the top: anticlockwise; through the bottom: clockwise.
    auto over = Arc(CVQArcShape::kThreePoint, {P(10, 0), P(0, -10), P(-10, 0)}, 0);
    EXPECT_EQ(CVQArcShape::ThreePointDirection(P(10, 0), P(0, -10), P(-10, 0)), kCcw);
    EXPECT_EQ(CVQArcShape::ThreePointDirection(P(10, 0), P(0, 10), P(-10, 0)), kCw);
    EXPECT_EQ(over->GetRadialCenter(), P(0, 0));
    EXPECT_EQ(over->GetRadii(), P(10, 10));
    EXPECT_EQ(over->GetNumHandles(), 3);
    EXPECT_EQ(over->GetFirstShapePoint(), P(10, 0));
    over->m_direction = kCcw;
    EXPECT_NEAR(double(over->GetArea({1, 1})), 50 * kPi, 1e-6);
    EXPECT_TRUE(Near(over->GetHandle(3), P(0, -10)));
    // Points that make no circle: radius 0 at the origin.
    auto flat = Arc(CVQArcShape::kThreePoint, {P(10, 5), P(20, 5), P(30, 5)}, kCcw);
    EXPECT_EQ(flat->GetRadialCenter(), P(0, 0));
    EXPECT_EQ(flat->GetRadii(), P(0, 0));
    EXPECT_DOUBLE_EQ(double(flat->GetArea({1, 1})), 0.0);
}

TEST(ArcShape, ReflectionsTurnTheDirectionSoTheSameQuarterIsSpanned)
{
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto arc = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -10)}, kCcw);
        if (way == 0)
            arc->Flip(false, nullptr);
        else if (way == 1)
            arc->Flip(true, nullptr);
        else
            arc->MirrorAboutLine(P(0, 0), P(10, 10));
        EXPECT_EQ(arc->m_direction, kCw);
        EXPECT_NEAR(double(arc->GetArea({1, 1})), 25 * kPi, 1e-3);
        // The middle handle is the reflection of the old one.
        const LongPoint c = arc->GetRadialCenter();
        const LongPoint m = arc->GetHandle(3) - c;
        const double expected[3][2] = {{-7.07, -7.07}, {7.07, 7.07}, {-7.07, 7.07}};
        EXPECT_NEAR(m.x / 65536.0, expected[way][0], 0.01);
        EXPECT_NEAR(m.y / 65536.0, expected[way][1], 0.01);
    }
}

TEST(ArcShape, MappingOntoRectangles)
{
    const LongRect source{F(-10), F(-10), F(10), F(10)};
    const LongRect wider{F(-20), F(-10), F(20), F(10)};
    {
        // A three-point arc stretched unevenly becomes elliptic about the old
        // circumcentre, its ends on the stretched ellipse.
        auto arc = Arc(CVQArcShape::kThreePoint, {P(10, 0), P(-6, -8), P(-10, 0)}, kCcw);
        CVQShape* replacement = nullptr;
        arc->MapRect(source, wider, replacement);
        EXPECT_EQ(replacement, nullptr);
        EXPECT_EQ(arc->m_kind, CVQArcShape::kElliptic);
        EXPECT_EQ(arc->m_points[0], P(0, 0));
        EXPECT_EQ(arc->m_points[1], P(20, 0));
        EXPECT_EQ(arc->m_points[2], P(-20, 0));
        EXPECT_EQ(arc->GetRadii(), P(20, 10));
        EXPECT_EQ(arc->m_direction, kCcw);
        EXPECT_NEAR(double(arc->GetArea({1, 1})), 100 * kPi, 1e-3);
        EXPECT_NEAR(OffEllipse(*arc, arc->m_points[1]), 0, 1e-4);
        EXPECT_TRUE(Near(arc->GetHandle(3), P(0, -10)));
    }
    {
        // A turned radial arc stretched the same way: the stretched circle,
        // not the stretched circle turned again.
        auto arc = Arc(CVQArcShape::kRadial, {P(0, 0), Polar(P(0, 0), 20, 10), Polar(P(0, 0), 70, 10)}, kCcw);
        arc->Rotate(0x1E0000, CVQShape::kPivotCenter, {});
        CVQShape* replacement = nullptr;
        arc->MapRect(source, wider, replacement);
        EXPECT_EQ(arc->m_kind, CVQArcShape::kElliptic);
        EXPECT_EQ(arc->m_rotation, 0);
        EXPECT_TRUE(Near(arc->GetRadii(), P(20, 10), 0.001));
        for (int i : {1, 2})
            EXPECT_NEAR(OffEllipse(*arc, arc->m_points[size_t(i)]), 0, 1e-4) << i;
        EXPECT_NEAR(VectorToFixedAngle(arc->m_points[1]) / 65536.0, std::atan(std::tan(50 * kPi / 180) / 2) * 180 / kPi,
                    0.05);
    }
    {
        // An even scaling keeps a circular arc circular.
        auto arc = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -10)}, kCcw);
        CVQShape* replacement = nullptr;
        arc->MapRect(source, {F(-20), F(-20), F(20), F(20)}, replacement);
        EXPECT_EQ(arc->m_kind, CVQArcShape::kRadial);
        EXPECT_EQ(arc->GetRadii(), P(20, 20));
    }
    {
        // Mirrored through the mapping, the same quarter, mirrored.
        auto arc = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -10)}, kCcw);
        CVQShape* replacement = nullptr;
        arc->MapRect(source, {F(10), F(-10), F(-10), F(10)}, replacement);
        EXPECT_EQ(arc->m_direction, kCw);
        EXPECT_NEAR(double(arc->GetArea({1, 1})), 25 * kPi, 1e-3);
        EXPECT_TRUE(Near(arc->GetHandle(3), Polar(P(0, 0), 135, 10)));
    }
}

TEST(ArcShape, DraggingAnEndAcrossTheOtherReversesTheDirection)
{
    CMapper mapper;
    ScriptedShapeView view;
    auto arc = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -10)}, kCcw);
    auto track = arc->CreateTrackContext(2, nullptr, mapper);
    track->m_pView = &view;
    // Towards the start, then across it; the pointer lies farther out but
    // the end keeps its distance.
    for (double degrees : {40.0, 10.0, -10.0}) {
        const LongPoint p = Polar(P(0, 0), degrees, 30);
        arc->TrackMove(p.x, p.y, *track);
    }
    arc->TrackShowSize(*track);
    arc->TrackComplete(*track);
    EXPECT_EQ(arc->m_direction, kCw);
    EXPECT_TRUE(Near(arc->m_points[2], Polar(P(0, 0), -10, 10)));
    EXPECT_NEAR(double(arc->GetArea({1, 1})), 100 * kPi * 10 / 360, 1e-3);
    // The read-out: the dragged end's angle and the small sweep.
    ASSERT_GE(view.m_sizeFields.size(), 2u);
    const auto& angle = view.m_sizeFields[view.m_sizeFields.size() - 2];
    const auto& sweep = view.m_sizeFields.back();
    EXPECT_EQ(angle.kind, -1);
    EXPECT_NEAR(angle.value / 65536.0, 350, 0.01);
    EXPECT_EQ(sweep.kind, -3);
    EXPECT_NEAR(sweep.value / 65536.0, 10, 0.01);
    EXPECT_GE(view.m_sizeClears, 1);

    // Back across it turns the direction round again.
    track = arc->CreateTrackContext(2, nullptr, mapper);
    for (double degrees : {-5.0, 5.0}) {
        const LongPoint p = Polar(P(0, 0), degrees, 10);
        arc->TrackMove(p.x, p.y, *track);
    }
    arc->TrackComplete(*track);
    EXPECT_EQ(arc->m_direction, kCcw);
    EXPECT_NEAR(double(arc->GetArea({1, 1})), 100 * kPi * 5 / 360, 1e-2);

    // The same with the start of an elliptic arc dragged across its end.
    auto ellipse = EllipticArc(P(0, 0), 20, 10, 0, 0, 90, kCcw);
    track = ellipse->CreateTrackContext(1, nullptr, mapper);
    for (double degrees : {80.0, 100.0}) {
        const LongPoint p = Polar(P(0, 0), degrees, 40);
        ellipse->TrackMove(p.x, p.y, *track);
    }
    ellipse->TrackComplete(*track);
    EXPECT_EQ(ellipse->m_direction, kCw);
    EXPECT_NEAR(OffEllipse(*ellipse, ellipse->m_points[1]), 0, 1e-3);
    EXPECT_LT(ellipse->GetArea({1, 1}), 200 * kPi / 8);
}

TEST(ArcShape, TheMiddleHandleSetsTheRadiusOrTheEllipse)
{
    CMapper mapper;
    ScriptedShapeView view;
    view.m_grid = F(5);
    auto arc = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -20)}, kCcw);
    auto track = arc->CreateTrackContext(3, nullptr, mapper);
    track->m_pView = &view;
    const LongPoint pulled = Polar(P(0, 0), 45, 23);
    arc->TrackMove(pulled.x, pulled.y, *track);
    arc->TrackShowSize(*track);
    arc->TrackComplete(*track);
    // Snapped to the grid step, both ends on it in their old directions.
    EXPECT_EQ(arc->m_points[1], P(25, 0));
    EXPECT_EQ(arc->m_points[2], P(0, -25));
    EXPECT_EQ(view.m_sizeFields.back(), (ScriptedShapeView::SizeField{0, 4, F(25)}));

    // An elliptic quarter pulled out by (10, -5) from its middle grows by
    // (10, 5): the pull away from the centre counts on both axes.
    auto ellipse = EllipticArc(P(0, 0), 20, 10, 0, 0, 90, kCcw);
    track = ellipse->CreateTrackContext(3, nullptr, mapper);
    track->m_pView = &view;
    const LongPoint middle = ellipse->GetHandle(3);
    EXPECT_TRUE(Near(middle, P(20 * std::cos(kPi / 4), -10 * std::sin(kPi / 4))));
    ellipse->TrackMove(middle.x + F(10), middle.y - F(5), *track);
    ellipse->TrackShowSize(*track);
    ellipse->TrackComplete(*track);
    EXPECT_EQ(ellipse->GetRadii(), P(30, 15));
    EXPECT_TRUE(Near(ellipse->m_points[1], P(30, 0)));
    EXPECT_TRUE(Near(ellipse->m_points[2], P(0, -15)));
    const auto n = view.m_sizeFields.size();
    EXPECT_EQ(view.m_sizeFields[n - 2], (ScriptedShapeView::SizeField{0, 1, F(30)}));
    EXPECT_EQ(view.m_sizeFields[n - 1], (ScriptedShapeView::SizeField{1, 2, F(15)}));
}

TEST(ArcShape, ThreePointDragsFollowTheMiddlePointAndDropDegenerateOnes)
{
    CMapper mapper;
    auto arc = Arc(CVQArcShape::kThreePoint, {P(10, 0), P(0, -10), P(-10, 0)}, kCcw);
    auto track = arc->CreateTrackContext(1, nullptr, mapper);
    arc->TrackMove(0, F(10), *track);
    arc->TrackComplete(*track);
    EXPECT_EQ(arc->m_direction, kCw);
    EXPECT_EQ(arc->m_points[1], P(0, 10));
    track = arc->CreateTrackContext(1, nullptr, mapper);
    arc->TrackMove(0, 0, *track);   // onto the chord
    arc->TrackComplete(*track);
    EXPECT_EQ(arc->m_points[1], P(0, 10));
    EXPECT_EQ(arc->CreateTrackContext(3, nullptr, mapper), nullptr);
}

TEST(ArcShape, ResizePaletteFieldsOfEachKind)
{
    // Radial: two angles and the radius; both ends move onto the radius.
    auto radial = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -20)}, kCcw);
    ResizeInfo info;
    int handle = 0;
    radial->GetResizeInfo(info, handle);
    EXPECT_EQ(info.m_slots[0].angle, 0);
    EXPECT_EQ(info.m_slots[1].angle, kAngle90);
    EXPECT_EQ(info.m_slots[2].length, F(10));
    info.m_slots[0].angle = 0x1E0000;
    info.m_slots[1].angle = 0x780000;
    info.m_slots[2].length = 0;   // raised to one point
    radial->ApplyResizeInfo(info, 0);
    EXPECT_TRUE(Near(radial->m_points[1], Polar(P(0, 0), 30, 1)));
    EXPECT_TRUE(Near(radial->m_points[2], Polar(P(0, 0), 120, 1)));
    EXPECT_EQ(radial->GetSizeFieldsDescriptor(), kRadialArcSizeFields);

    // Three points: refused with a beep when they make no circle.
    auto three = Arc(CVQArcShape::kThreePoint, {P(10, 0), P(0, -10), P(-10, 0)}, kCcw);
    three->GetResizeInfo(info, handle);
    EXPECT_EQ(info.m_slots[3].length, F(-10));
    ResizeInfo flat = info;
    flat.m_slots[3].length = 0;
    {
        BeepCounter beeps;
        three->ApplyResizeInfo(flat, 0);
        EXPECT_EQ(beeps.count, 1);
    }
    EXPECT_EQ(three->m_points[1], P(0, -10));
    info.m_slots[3].length = F(10);
    three->ApplyResizeInfo(info, 0);
    EXPECT_EQ(three->m_points[1], P(0, 10));
    EXPECT_EQ(three->m_direction, kCw);
    EXPECT_EQ(three->GetSizeFieldsDescriptor(), kArcThreePointSizeFields);
}

TEST(ArcShape, ATurnedEllipticArcTakesBackTheValuesItShows)
{
    auto arc = EllipticArc(P(50, 50), 30, 10, 0x1E0000, 10, 100, kCcw);
    const auto before = arc->m_points;
    ResizeInfo info;
    int handle = 0;
    arc->GetResizeInfo(info, handle);
    EXPECT_NEAR(info.m_slots[2].length / 65536.0, 30, 1e-3);
    EXPECT_NEAR(info.m_slots[3].length / 65536.0, 10, 1e-3);
    arc->ApplyResizeInfo(info, 0);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(arc->m_points[i], before[i], 0.002)) << i;
    EXPECT_EQ(arc->m_rotation, 0x1E0000);

    // A new x radius: the ellipse grows along its own turned axis, and the
    // ends keep their directions on the screen.
    info.m_slots[2].length = F(40);
    arc->ApplyResizeInfo(info, 0);
    EXPECT_NEAR(arc->GetRadii().x / 65536.0, 40, 1e-3);
    EXPECT_NEAR(arc->GetRadii().y / 65536.0, 10, 1e-3);
    for (int i : {1, 2}) {
        EXPECT_NEAR(OffEllipse(*arc, arc->m_points[size_t(i)]), 0, 1e-3) << i;
        EXPECT_NEAR(VectorToFixedAngle(arc->m_points[size_t(i)] - P(50, 50)) / 65536.0,
                    info.m_slots[size_t(i - 1)].angle / 65536.0, 0.01)
            << i;
    }
    EXPECT_EQ(arc->GetSizeFieldsDescriptor(), kEllipticalArcSizeFields);
}

TEST(ArcShape, HitTestsOfTheStrokeAndThePie)
{
    CMapper mapper;
    auto arc = Arc(CVQArcShape::kRadial, {P(100, 100), P(150, 100), P(100, 50)}, kCcw);
    const LongPoint onStroke = Polar(P(100, 100), 45, 50);
    const POINT stroke{onStroke.x >> 16, onStroke.y >> 16};
    EXPECT_TRUE(arc->HitTest(stroke, mapper));
    EXPECT_FALSE(arc->HitTest({100, 150}, mapper));   // on the circle, outside the sweep
    EXPECT_FALSE(arc->HitTest({120, 80}, mapper));    // inside the slice, not filled
    arc->SetFillModel(ColorFill(kRedColor));
    EXPECT_TRUE(arc->HitTest({120, 80}, mapper));
    EXPECT_TRUE(arc->HitTestFill({120, 80}, mapper));
    EXPECT_TRUE(arc->HitTest({101, 99}, mapper));
    EXPECT_FALSE(arc->HitTest({80, 120}, mapper));    // in the disc, outside the slice
    EXPECT_FALSE(arc->HitTestFill({80, 120}, mapper));
    EXPECT_FALSE(arc->HitTest({140, 60}, mapper));    // beyond the curve
}

TEST(ArcShape, OnlyTheCentreOfARadialOrEllipticArcTakesLinks)
{
    CMapper mapper;
    auto radial = Arc(CVQArcShape::kRadial, {P(50, 50), P(80, 50), P(50, 20)}, kCcw);
    auto three = Arc(CVQArcShape::kThreePoint, {P(50, 50), P(60, 40), P(70, 50)}, kCcw);
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    radial->CollectHandleHit(handles, shapes, {50, 50}, mapper);
    radial->CollectHandleHit(handles, shapes, {80, 50}, mapper);
    three->CollectHandleHit(handles, shapes, {50, 50}, mapper);
    EXPECT_EQ(handles, std::vector<UINT>{0});
    EXPECT_EQ(shapes, std::vector<CVQShape*>{radial.get()});
}

TEST(ArcShape, ArchiveKeepsAllFourPointsAndTheDirection)
{
    auto arc = EllipticArc(P(50, 50), 30, 10, 0x1E0000, 10, 100, kCw);
    auto radial = Arc(CVQArcShape::kRadial, {P(0, 0), P(10, 0), P(0, -20)}, kCcw);
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar << static_cast<const CObject*>(arc.get()) << static_cast<const CObject*>(radial.get());
    });
    Bytes tail;
    tail.d(0).d(0).d(0).d(DWORD(F(10))).d(0).d(0).d(DWORD(F(-20))).d(0).d(0).d(1);
    EXPECT_TRUE(bytes.endsWith(tail.data));
    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> a(ar.ReadObject<CVQShape>());
        std::unique_ptr<CVQShape> b(ar.ReadObject<CVQShape>());
        auto* readArc = dynamic_cast<CVQArcShape*>(a.get());
        auto* readRadial = dynamic_cast<CVQArcShape*>(b.get());
        ASSERT_NE(readArc, nullptr);
        ASSERT_NE(readRadial, nullptr);
        EXPECT_EQ(readArc->m_kind, CVQArcShape::kElliptic);
        EXPECT_EQ(readArc->m_points, arc->m_points);
        EXPECT_EQ(readArc->m_direction, kCw);
        EXPECT_EQ(readArc->m_rotation, 0x1E0000);
        EXPECT_EQ(readRadial->m_points, radial->m_points);
    });
}

// ---- pictures

TEST(ArcShape, PicturesOfEachKindWithAPieFill)
{
    Canvas canvas{300, 120};
    // Radial, 0 to 120 degrees anticlockwise about (50, 60).
    auto radial = Arc(CVQArcShape::kRadial, {P(50, 60), P(90, 60), Polar(P(50, 60), 120, 40)}, kCcw);
    // Elliptic 40 by 20 turned by 30 degrees about (150, 60), a quarter round
    // clockwise from its long axis.
    auto elliptic = EllipticArc(P(150, 60), 40, 20, 0x1E0000, 0, -90, kCw);
    // Three points, clockwise through the bottom about (250, 60).
    auto three = Arc(CVQArcShape::kThreePoint, {P(290, 60), P(250, 100), P(210, 60)}, kCw);
    for (CVQArcShape* arc : {radial.get(), elliptic.get(), three.get()}) {
        arc->m_pen = ColorPen(RGB(0, 0, 0), 2);
        arc->SetFillModel(ColorFill(kRedColor));
        arc->Draw(*canvas.ctx);
    }
    SavePicture(canvas.image, "arc-kinds-pie-filled");
    auto at = [&](LongPoint p) { return canvas.At(p.x >> 16, p.y >> 16); };
    // Inside each slice red, in the rest of its disc white.
    EXPECT_EQ(at(Polar(P(50, 60), 60, 25)), kRedPixel);
    EXPECT_EQ(at(Polar(P(50, 60), 240, 25)), kWhitePixel);
    EXPECT_EQ(at(Polar(P(50, 60), 170, 25)), kWhitePixel);
    const LongPoint inElliptic = P(150, 60) + RotateVector(P(15, 6), 0x1E0000);
    EXPECT_EQ(at(inElliptic), kRedPixel);
    const LongPoint outElliptic = P(150, 60) + RotateVector(P(-15, 6), 0x1E0000);
    EXPECT_EQ(at(outElliptic), kWhitePixel);
    EXPECT_EQ(at(P(250, 85)), kRedPixel);
    EXPECT_EQ(at(P(250, 35)), kWhitePixel);
    // The stroke at the middle of each arc.
    EXPECT_NE(at(Polar(P(50, 60), 60, 40)), kWhitePixel);
    EXPECT_NE(at(P(250, 99)), kWhitePixel);
}

} // namespace

TEST(ArcShape, TheRotationPreviewTurnsAboutTheArcsOwnCentre)
{
    CMapper mapper;
    // A small elliptic arc far from its centre: the extents reach from the
    // centre to the arc, so their middle is not the centre.
    auto arc = EllipticArc(P(50, 50), 30, 10, 0x1E0000, 10, 40, kCcw);
    ASSERT_NE(arc->GetExtentsCenter(), arc->GetRadialCenter());
    const TrackRotation quarter{kAngle90, CVQShape::kPivotCenter, {}};
    auto track = arc->CreateTrackContext(CTrackContext::kRotatedShape, &quarter, mapper);
    ASSERT_NE(track, nullptr);
    const auto& t = static_cast<const CArcTrackContext&>(*track);
    EXPECT_EQ(t.m_points[0], P(50, 50));
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(t.m_points[i], RotatePointAbout(arc->m_points[i], kAngle90, P(50, 50))) << i;
    EXPECT_EQ(t.m_rotation, 0x1E0000 + kAngle90);
    EXPECT_EQ(t.m_direction, kCcw);

    // About a point of the record, the centre goes round it too.
    const TrackRotation aboutPoint{kAngle90, CVQShape::kPivotPoint, P(0, 0)};
    track = arc->CreateTrackContext(CTrackContext::kRotatedShape, &aboutPoint, mapper);
    EXPECT_EQ(static_cast<const CArcTrackContext&>(*track).m_points[0], RotatePointAbout(P(50, 50), kAngle90, P(0, 0)));

    // Drawn turned: the upper half of a flat ellipse, 80 across and 10
    // high, stands on its side in the preview.
    auto half = EllipticArc(P(60, 60), 40, 10, 0, 0, 180, kCcw);
    track = half->CreateTrackContext(CTrackContext::kRotatedShape, &quarter, mapper);
    Canvas canvas{200, 200};
    canvas.ctx->SetPenModel(ColorPen(RGB(0, 0, 0), 1));
    half->TrackDraw(*canvas.ctx, *track);
    const PixelBox box = InkBox(canvas.image);
    EXPECT_NEAR(box.Width(), 10, 2);
    EXPECT_NEAR(box.Height(), 80, 2);
}
