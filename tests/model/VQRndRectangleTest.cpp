// Rounded rectangles: the radius rule of each corner mode, the radius
// handle, the mean radius of an uneven stretch, the edges and what
// decomposition makes of them, the measures, the Resize palette, the
// archive form and a picture.

#include "kernel/KernelPrinters.h"
#include "model/ArcEdge.h"
#include "model/TestShapes.h"
#include "model/VQArcShape.h"
#include "model/VQLineShape.h"
#include "model/VQRndRectangle.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Builds a test shape from an unturned box. Each corner is turned about corner 0, the left-top
// one, which therefore stays at (left, top) at any rotation. The extents are refreshed only once
// corners, rotation and radii are set.
std::unique_ptr<CVQRndRectangle> RoundRect(std::int32_t mode, double left, double top, double right, double bottom,
                                           double rx, double ry, Fixed rotation = 0)
{
    auto r = std::make_unique<CVQRndRectangle>(mode);
    const LongRect box{F(left), F(top), F(right), F(bottom)};
    for (int i = 0; i < 4; ++i)
        r->SetShapePoint(i, RotatePointAbout(box.GetCorner(i), rotation, box.GetCorner(0)));
    r->m_rotation = rotation;
    // Stored as given, without RadiusRule, so that a test can start from radii the rule would
    // change, such as 0.
    r->m_radii = P(rx, ry);
    r->UpdateExtents();
    r->SetDatumCode(CVQShape::kDatumDefault);
    return r;
}

TEST(RoundRect, RadiusRuleTable)
{
    struct Case {
        const char* name;
        LongPoint radii;
        std::int32_t mode;
        LongPoint expected;
    };
    const LongPoint sides = P(100, 40);
    // With sides of 100 by 40 the limits are 50 and 20. In the last case the height allows only
    // 20, and one radius must serve both directions, which gives (20, 20).
    const Case cases[] = {
        {"zero is one point", P(0, 0), CVQRndRectangle::kElliptical, P(1, 1)},
        {"negative is one point", P(-5, 8), CVQRndRectangle::kElliptical, P(1, 8)},
        {"at most half the side", P(70, 30), CVQRndRectangle::kElliptical, P(50, 20)},
        {"elliptical radii stay apart", P(10, 15), CVQRndRectangle::kElliptical, P(10, 15)},
        {"circular takes the smaller", P(10, 15), CVQRndRectangle::kCircular, P(10, 10)},
        {"following takes the smaller", P(30, 25), CVQRndRectangle::kFollowing, P(20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVQRndRectangle::RadiusRule(c.radii, sides, c.mode), c.expected);
    }
}

TEST(RoundRect, AStoredRadiusOutsideTheRuleDrawsWithinIt)
{
    // Radius 0 in the file: drawn with corners of one point.
    Canvas canvas{200, 200};
    auto zero = RoundRect(CVQRndRectangle::kElliptical, 20, 20, 120, 80, 0, 0);
    zero->m_pen = ColorPen(RGB(0, 0, 0), 1);
    zero->Draw(*canvas.ctx);
    EXPECT_NE(canvas.At(20, 21), kWhitePixel);
    // Larger than half the side: drawn as half the side, a stadium.
    Canvas stadium{200, 200};
    // The box is 160 by 60, so a radius of 90 is cut to 30 and the left and right ends become half
    // circles.
    auto big = RoundRect(CVQRndRectangle::kCircular, 20, 20, 180, 80, 90, 90);
    big->m_pen = ColorPen(RGB(0, 0, 0), 1);
    big->Draw(*stadium.ctx);
    EXPECT_NE(stadium.At(100, 20), kWhitePixel);
    // This pixel lies between the box corner and the curve: the curve's centre (50, 50) is about
    // 39.6 away, while the radius is 30.
    EXPECT_EQ(stadium.At(22, 22), kWhitePixel);
    EXPECT_NE(stadium.At(20, 50), kWhitePixel);
}

TEST(RoundRect, CornerModesUnderResizing)
{
    CMapper mapper;
    // Circular: rx 10 and ry 20 become 10 after any resize, and stay.
    auto circular = RoundRect(CVQRndRectangle::kCircular, 0, 0, 100, 60, 10, 20);
    // A resize is driven by a context made for one handle, then TrackMove, then TrackComplete; the
    // checks on the shape follow that last call.
    auto track = circular->CreateTrackContext(2, nullptr, mapper);
    circular->TrackMove(F(140), F(90), *track);
    circular->TrackComplete(*track);
    EXPECT_EQ(circular->m_radii, P(10, 10));

    // Following: shrinking the shorter side by 40 shrinks the radius by 10.
    auto following = RoundRect(CVQRndRectangle::kFollowing, 0, 0, 100, 60, 20, 20);
    track = following->CreateTrackContext(6, nullptr, mapper);
    // Handle 6 moves the bottom side alone: y = 20 sets the height, while x = 50 is ignored and
    // the width stays 100. The new height allows a radius of at most 10, so the result also sits
    // exactly at the limit of the radius rule.
    following->TrackMove(F(50), F(20), *track);
    following->TrackComplete(*track);
    EXPECT_EQ(following->m_corners[2], P(100, 20));
    EXPECT_EQ(following->m_radii, P(10, 10));

    // Elliptical: the radii stay unless the sides grow too short for them.
    auto elliptical = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 20, 10);
    track = elliptical->CreateTrackContext(2, nullptr, mapper);
    elliptical->TrackMove(F(30), F(60), *track);
    elliptical->TrackComplete(*track);
    EXPECT_EQ(elliptical->m_radii, P(15, 10));
}

TEST(RoundRect, TheRadiusHandle)
{
    CMapper mapper;
    ScriptedShapeView view;
    auto r = RoundRect(CVQRndRectangle::kCircular, 20, 20, 120, 80, 10, 10, kAngle90);
    // Handle 8 sits at the centre of the left-top corner's curve, turned.
    EXPECT_EQ(r->GetNumHandles(), 9);
    // The offset runs along the shape's own axes, so it has to be turned with the shape. Adding
    // (10, 10) unturned would put the handle outside a box turned by 90 degrees.
    EXPECT_EQ(r->GetHandle(8), r->m_corners[0] + RotateVector(P(10, 10), kAngle90));

    auto flat = RoundRect(CVQRndRectangle::kCircular, 20, 20, 120, 80, 10, 10);
    auto track = flat->CreateTrackContext(8, nullptr, mapper);
    track->m_pView = &view;
    // The pointer is (25, 15) away from corner 0. A circular corner takes the smaller value, 15,
    // which is within the limits of 50 and 30.
    flat->TrackMove(F(45), F(35), *track);
    flat->TrackShowSize(*track);
    flat->TrackComplete(*track);
    EXPECT_EQ(flat->m_radii, P(15, 15));
    EXPECT_EQ(flat->m_corners[0], P(20, 20));
    // Only the tail of the recorded fields is compared, so anything recorded earlier does not
    // matter: width, height, then the single radius.
    const std::vector<ScriptedShapeView::SizeField> circular(view.m_sizeFields.end() - 3, view.m_sizeFields.end());
    EXPECT_EQ(circular, (std::vector<ScriptedShapeView::SizeField>{{0, 1, F(100)}, {2, 2, F(60)}, {1, 4, F(15)}}));

    // Elliptical corners show both radii; a pointer above and left of the
    // corner gives radii of one point.
    auto elliptical = RoundRect(CVQRndRectangle::kElliptical, 20, 20, 120, 80, 10, 10);
    track = elliptical->CreateTrackContext(8, nullptr, mapper);
    track->m_pView = &view;
    elliptical->TrackMove(F(50), F(28), *track);
    elliptical->TrackShowSize(*track);
    EXPECT_EQ(view.m_sizeFields[view.m_sizeFields.size() - 2], (ScriptedShapeView::SizeField{1, 5, F(30)}));
    EXPECT_EQ(view.m_sizeFields.back(), (ScriptedShapeView::SizeField{3, 6, F(8)}));
    elliptical->TrackMove(F(10), F(10), *track);
    elliptical->TrackComplete(*track);
    EXPECT_EQ(elliptical->m_radii, P(1, 1));
}

TEST(RoundRect, StretchingTakesTheMeanOfTheTwoScalings)
{
    auto r = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 10, 6);
    CVQShape* replacement = nullptr;
    // The frame grows by 2 across and 1 down. The radii take the geometric mean, sqrt(2 * 1) =
    // 1.414, giving about 14.14 and 8.49, so the curve keeps its proportions while the box becomes
    // 200 by 60.
    r->MapRect({0, 0, F(100), F(100)}, {0, 0, F(200), F(100)}, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_NEAR(r->m_radii.x / 65536.0, 10 * std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(r->m_radii.y / 65536.0, 6 * std::sqrt(2.0), 1e-4);
    EXPECT_EQ(r->m_corners[2], P(200, 60));

    // Turned, it keeps its aspect and every radius scales with it.
    auto turned = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 10, 6, 0x1E0000);
    // At 30 degrees, different stretches along the page axes would slant the right angles. One
    // factor is used instead, here 2: the width goes from 100 to 200 and rx from 10 to 20.
    turned->MapRect({F(-50), F(-50), F(150), F(150)}, {F(-50), F(-50), F(350), F(150)}, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_NEAR(turned->m_radii.x / 65536.0, 20, 1e-3);
    EXPECT_NEAR(double(turned->GetWidthMeasure({1, 1})), 200, 1e-2);
    EXPECT_EQ(turned->m_rotation, 0x1E0000);
    // An even scale with a factor scales the radii too.
    auto scaled = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 10, 6);
    // The factor is 3 * 1 / 2 = 1.5, applied to the corners and the radii alike.
    scaled->Scale({1, 2}, 3.0);
    EXPECT_EQ(scaled->m_radii, P(15, 9));
    EXPECT_EQ(scaled->m_corners[2], P(150, 90));
}

TEST(RoundRect, EdgesAndDecomposition)
{
    auto r = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 10, 6);
    r->m_pen = ColorPen(RGB(0, 0, 200), 3);
    ASSERT_EQ(r->GetNumEdges(), 8);
    // Clockwise from the top side: side, corner, side, corner ...
    const LongPoint sideStarts[4] = {P(10, 0), P(100, 6), P(90, 60), P(0, 54)};
    const LongPoint centres[4] = {P(90, 6), P(90, 54), P(10, 54), P(10, 6)};
    for (int i = 0; i < 8; ++i) {
        auto edge = r->CreateEdge(i);
        ASSERT_NE(edge, nullptr);
        // Even indexes are sides and odd ones corners, so i / 2 picks the entry in either table.
        // For i = 7 the next side is (3 + 1) % 4 = 0, which closes the outline at (10, 0).
        if (i % 2 == 0) {
            EXPECT_EQ(edge->m_kind, CEdge::kStraight) << i;
            EXPECT_EQ(edge->m_start, sideStarts[i / 2]) << i;
        } else {
            auto* arc = dynamic_cast<CArcEdge*>(edge.get());
            ASSERT_NE(arc, nullptr) << i;
            EXPECT_EQ(arc->m_centre, centres[i / 2]) << i;
            EXPECT_EQ(arc->m_direction, CArcEdge::kClockwise);
            EXPECT_EQ(arc->m_radii, P(10, 6));
            // Each corner ends where the next side starts.
            EXPECT_EQ(arc->m_end, sideStarts[(i / 2 + 1) % 4]) << i;
        }
    }
    std::vector<CVQShape*> parts;
    ASSERT_TRUE(r->CanDecompose());
    // The parts belong to the caller, hence the delete at the end of the loop. They come in the
    // order of the edges, lines and arcs alternating.
    r->Decompose(parts);
    ASSERT_EQ(parts.size(), 8u);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i % 2 == 0)
            EXPECT_NE(dynamic_cast<CVQLineShape*>(parts[i]), nullptr) << i;
        else
            EXPECT_NE(dynamic_cast<CVQArcShape*>(parts[i]), nullptr) << i;
        EXPECT_EQ(parts[i]->m_pen.m_widthCode, 3);
        EXPECT_EQ(parts[i]->m_pen.m_value, r->m_pen.m_value);
        EXPECT_EQ(parts[i]->GetExtents(), parts[i]->CalcExtents());
        delete parts[i];
    }
    CVQShape* replacement = nullptr;
    EXPECT_FALSE(r->PrepareVertexEdit(replacement));
    EXPECT_FALSE(r->CanDeleteVertex());
}

TEST(RoundRect, MeasuresAndHits)
{
    auto r = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 10, 6);
    const ScalePair unit{1, 1};
    const double pi = std::numbers::pi;
    // Each corner loses rx * ry * (1 - pi / 4), so the four lose (4 - pi) * 10 * 6 = 51.5
    // together, leaving about 5948.5.
    EXPECT_NEAR(double(r->GetArea(unit)), 6000 - (4 - pi) * 60, 1e-6);
    // The straight parts add up to 256. The four quarter curves form one ellipse, whose length is
    // approximated as pi * sqrt(2 * (rx * rx + ry * ry)), about 51.8; a more exact formula would
    // fail this check.
    EXPECT_NEAR(double(r->GetLengthMeasure(unit)), 2 * (80 + 48) + std::sqrt(2 * (100.0 + 36.0)) * pi, 1e-3);
    CMapper mapper;
    auto wide = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 30, 20);
    EXPECT_TRUE(wide->HitTestOutline({50, 0}, mapper));
    EXPECT_FALSE(wide->HitTestOutline({1, 1}, mapper));   // the cut-off corner
    // The 45 degree point of the left-top curve, about (8.8, 5.9). The shift by 16 drops the
    // fraction and gives (8, 5), which must still count as a hit.
    const LongPoint onCurve = P(30, 20) + P(-30 * std::cos(pi / 4), -20 * std::sin(pi / 4));
    EXPECT_TRUE(wide->HitTestOutline({onCurve.x >> 16, onCurve.y >> 16}, mapper));
}

TEST(RoundRect, ResizePaletteByMode)
{
    auto elliptical = RoundRect(CVQRndRectangle::kElliptical, 0, 0, 100, 60, 10, 6);
    ResizeInfo info;
    int handle = 2;
    elliptical->GetResizeInfo(info, handle);
    EXPECT_EQ(info.m_slots[0].length, F(100));
    EXPECT_EQ(info.m_slots[2].length, F(10));
    EXPECT_EQ(info.m_slots[3].length, F(6));
    EXPECT_EQ(elliptical->GetSizeFieldsDescriptor(), kEllipticalRectSizeFields);
    // Only slots 0 and 3 change. The height stays 60, and the radii 10 and 12 are within the new
    // limits of 20 and 30.
    info.m_slots[0].length = F(40);
    info.m_slots[3].length = F(12);
    elliptical->ApplyResizeInfo(info, 2);
    EXPECT_EQ(elliptical->m_corners[2], P(40, 60));
    EXPECT_EQ(elliptical->m_radii, P(10, 12));

    auto circular = RoundRect(CVQRndRectangle::kFollowing, 0, 0, 100, 60, 10, 10);
    EXPECT_EQ(circular->GetSizeFieldsDescriptor(), kRoundRectSizeFields);
    circular->GetResizeInfo(info, handle);
    info.m_slots[2].length = F(50);   // beyond half the height
    info.m_slots[3].length = F(5);    // not a field of this mode
    circular->ApplyResizeInfo(info, 2);
    // 50 is cut to half the height, 30, for both radii. Had slot 3 been used, its smaller value of
    // 5 would have won.
    EXPECT_EQ(circular->m_radii, P(30, 30));
}

TEST(RoundRect, ArchiveRoundTrip)
{
    auto r = RoundRect(CVQRndRectangle::kFollowing, 10, 20, 110, 80, 12, 12, 0x1E0000);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(r.get()); });
    EXPECT_TRUE(bytes.endsWith(Bytes().d(2).d(DWORD(F(12))).d(DWORD(F(12))).data));
    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
        auto* b = dynamic_cast<CVQRndRectangle*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_cornerMode, CVQRndRectangle::kFollowing);
        EXPECT_EQ(b->m_radii, r->m_radii);
        EXPECT_EQ(b->m_corners, r->m_corners);
        EXPECT_EQ(b->m_kind, CVQRectangle::kCornerDrawn);
    });
}

TEST(RoundRect, PictureOfAFilledTurnedRoundedRectangle)
{
    Canvas canvas{200, 200};
    auto r = RoundRect(CVQRndRectangle::kCircular, 50, 60, 170, 130, 20, 20, 0x1E0000);
    r->m_pen = ColorPen(RGB(0, 0, 0), 2);
    r->SetFillModel(ColorFill(kRedColor));
    r->Draw(*canvas.ctx);
    SavePicture(canvas.image, "round-rectangle-turned-filled");
    auto at = [&](LongPoint p) { return canvas.At(p.x >> 16, p.y >> 16); };
    // Takes a point of the unturned box to its place after the turn. The pivot must be corner 0 at
    // (50, 60), the one RoundRect turns about.
    auto own = [&](double x, double y) { return RotatePointAbout(P(x, y), 0x1E0000, P(50, 60)); };
    EXPECT_EQ(at(own(110, 95)), kRedPixel);
    // The rounded-off corners are empty; the sides near them are painted.
    EXPECT_EQ(at(own(52, 62)), kWhitePixel);
    // As at (52, 62), the curve's centre is 18 * sqrt(2) = 25.5 away against a radius of 20, so
    // neither fill nor pen reaches this pixel.
    EXPECT_EQ(at(own(168, 128)), kWhitePixel);
    EXPECT_EQ(at(own(75, 64)), kRedPixel);
    EXPECT_NE(at(own(110, 60)), kWhitePixel);
}

} // namespace

TEST(RoundRect, TheRotationPreviewCarriesTheTurnedCornersRadiiAndRotation)
{
    CMapper mapper;
    auto r = RoundRect(CVQRndRectangle::kElliptical, 20, 20, 120, 80, 12, 8, 0x1E0000);
    // The pivot is the page origin and not the shape's corner, so the corners move as well as
    // turn.
    const TrackRotation quarter{kAngle90, CVQShape::kPivotPoint, P(0, 0)};
    auto track = r->CreateTrackContext(CTrackContext::kRotatedShape, &quarter, mapper);
    ASSERT_NE(track, nullptr);
    const auto& t = static_cast<const CRndRectTrackContext&>(*track);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(t.m_corners[i], RotatePointAbout(r->m_corners[i], kAngle90, P(0, 0))) << i;
    EXPECT_EQ(t.m_radii, P(12, 8));
    EXPECT_EQ(t.m_rotation, 0x1E0000 + kAngle90);
    // Other handles track at the shape's own rotation.
    track = r->CreateTrackContext(2, &quarter, mapper);
    EXPECT_EQ(static_cast<const CRndRectTrackContext&>(*track).m_rotation, 0x1E0000);
    // Handles run from 0 to 8, so 9 is the first number without one, and no context is created.
    EXPECT_EQ(r->CreateTrackContext(9, nullptr, mapper), nullptr);
}
