// Ellipses: centre, radii and the closed edge, area and circumference, the
// rectangle's mapping kept true to its aspect when turned, no vertex work,
// hit tests, the drag's feedback, the archive form and a picture.

#include "kernel/KernelPrinters.h"
#include "model/ArcEdge.h"
#include "model/TestShapes.h"
#include "model/VQEllipse.h"
#include "platform/ScriptedTrackSource.h"
#include "render/Canvas.h"
#include "support/ArchiveBytes.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

std::unique_ptr<CVQEllipse> Ellipse(double left, double top, double right, double bottom, Fixed rotation = 0,
                                    std::int32_t kind = CVQRectangle::kCornerDrawn)
{
    auto e = std::make_unique<CVQEllipse>(kind);
    const LongRect box{F(left), F(top), F(right), F(bottom)};
    const LongPoint centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    for (int i = 0; i < 4; ++i)
        e->SetShapePoint(i, RotatePointAbout(box.GetCorner(i), rotation, centre));
    e->m_rotation = rotation;
    e->UpdateExtents();
    e->SetDatumCode(CVQShape::kDatumDefault);
    return e;
}

::testing::AssertionResult Near(const LongPoint& a, const LongPoint& b, Fixed tolerance = 4)
{
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y
                                         << ")";
}

TEST(EllipseShape, CentreRadiiAndTheClosedEdge)
{
    auto e = Ellipse(10, 20, 50, 40, 0x1E0000);
    EXPECT_TRUE(e->IsRadial());
    // Turned corners land within a few units of the exact ones.
    const LongPoint centre = e->GetRadialCenter();
    const LongPoint radii = e->GetRadii();
    EXPECT_TRUE(Near(radii, P(20, 10)));
    EXPECT_TRUE(Near(centre, P(30, 30)));
    EXPECT_EQ(e->m_datumCode, CVQShape::kDatumCenter);
    EXPECT_EQ(e->GetDatum(), centre);
    ASSERT_EQ(e->GetNumEdges(), 1);
    auto edge = e->CreateEdge(0);
    auto* arc = dynamic_cast<CArcEdge*>(edge.get());
    ASSERT_NE(arc, nullptr);
    // The closed edge starts and ends at (centre.x + rx, centre.y), turned or not.
    EXPECT_EQ(arc->m_start, (LongPoint{centre.x + radii.x, centre.y}));
    EXPECT_EQ(arc->m_end, arc->m_start);
    EXPECT_EQ(arc->m_centre, centre);
    EXPECT_EQ(arc->m_radii, radii);
    EXPECT_EQ(arc->m_direction, CArcEdge::kClockwise);
    EXPECT_EQ(arc->m_rotation, 0x1E0000);
    // The handles are the rectangle's.
    EXPECT_EQ(e->GetNumHandles(), 8);
}

TEST(EllipseShape, AreaAndCircumference)
{
    // 4 by 2 inches.
    auto e = Ellipse(0, 0, 288, 144);
    const ScalePair unit{1, 1};
    EXPECT_NEAR(double(e->GetArea(unit)) / (72 * 72), std::numbers::pi * 2, 1e-6);
    EXPECT_NEAR(double(e->GetLengthMeasure(unit)) / 72, 2 * std::numbers::pi * std::sqrt(2.5), 1e-4);
    EXPECT_NEAR(double(e->GetWidthMeasure(unit)), 288.0, 1e-6);
    EXPECT_NEAR(double(e->GetHeightMeasure(unit)), 144.0, 1e-6);
    EXPECT_TRUE(e->HasArea());
    EXPECT_EQ(e->GetSizeFieldsDescriptor(), kEllipseSizeFields);
}

TEST(EllipseShape, ATurnedEllipseStretchedStaysTrueToItsAspect)
{
    const LongRect source{F(0), F(0), F(100), F(100)};
    const LongRect wider{F(0), F(0), F(200), F(100)};
    auto turned = Ellipse(30, 40, 70, 60, 0x1E0000);
    CVQShape* replacement = nullptr;
    turned->MapRect(source, wider, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(turned->m_rotation, 0x1E0000);
    const LongPoint r = turned->GetRadii();
    EXPECT_NEAR(r.x / 65536.0, 40.0, 1e-3);
    EXPECT_NEAR(r.y / 65536.0, 20.0, 1e-3);

    auto upright = Ellipse(30, 40, 70, 60);
    upright->MapRect(source, wider, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(upright->GetRadii(), P(40, 10));
    EXPECT_EQ(upright->GetRadialCenter(), P(100, 50));
}

TEST(EllipseShape, TakesNoVertexWork)
{
    auto e = Ellipse(0, 0, 40, 20);
    CVQShape* replacement = nullptr;
    EXPECT_FALSE(e->PrepareVertexEdit(replacement));
    EXPECT_FALSE(e->CanDeleteVertex());
    e->DeleteVertex(1, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_FALSE(e->CanDecompose());
    std::vector<CVQShape*> parts;
    e->Decompose(parts);
    EXPECT_TRUE(parts.empty());
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    CMapper mapper;
    e->CollectHandleHit(handles, shapes, {0, 0}, mapper);
    EXPECT_TRUE(handles.empty());
}

TEST(EllipseShape, HitTestFollowsTheTurnedOutline)
{
    CMapper mapper;
    auto e = Ellipse(30, 40, 70, 60, kAngle90);   // upright: 20 wide, 40 high about (50, 50)
    EXPECT_TRUE(e->HitTestOutline({50, 30}, mapper));
    EXPECT_TRUE(e->HitTestOutline({60, 50}, mapper));
    EXPECT_FALSE(e->HitTestOutline({70, 50}, mapper));
    EXPECT_FALSE(e->HitTest({50, 50}, mapper));
    e->SetFillModel(ColorFill(kRedColor));
    EXPECT_TRUE(e->HitTest({50, 50}, mapper));
}

TEST(EllipseShape, ADragDrawsTheTrackedEllipseAndResizesTheBox)
{
    ManualTrackClock clock{100};
    ScriptedTrackSource source{clock};
    ScriptedShapeView view;
    view.m_pSource = &source;
    auto e = Ellipse(20, 20, 60, 40, 0, CVQRectangle::kCentreDrawn);
    source.Add(TrackEvent::Move(70, 50, MK_LBUTTON), 10).Add(TrackEvent::Release(MK_LBUTTON, 70, 50));
    EXPECT_TRUE(e->TrackHandleDrag(2, {60, 40}, view));
    // Drawn from the centre: the box grows on both sides.
    EXPECT_EQ(e->GetRadialCenter(), P(40, 30));
    EXPECT_EQ(e->GetRadii(), P(30, 20));
    EXPECT_TRUE(view.FeedbackErased());

    // The feedback is the tracked ellipse, turned by the preview's angle.
    Canvas canvas{200, 200};
    CMapper mapper;
    const TrackRotation quarter{kAngle90, CVQShape::kPivotCenter, {}};
    auto track = e->CreateTrackContext(CTrackContext::kRotatedShape, &quarter, mapper);
    e->TrackDraw(*canvas.ctx, *track);
    const PixelBox box = InkBox(canvas.image);
    EXPECT_NEAR(box.Width(), 40, 2);
    EXPECT_NEAR(box.Height(), 60, 2);
}

TEST(EllipseShape, ArchiveRoundTrip)
{
    auto e = Ellipse(10, 20, 50, 40, 0x1E0000, CVQRectangle::kCentreDrawn);
    const QByteArray bytes = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(e.get()); });
    Load(bytes, [&](CArchive& ar) {
        std::unique_ptr<CVQShape> back(ar.ReadObject<CVQShape>());
        auto* b = dynamic_cast<CVQEllipse*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_kind, CVQRectangle::kCentreDrawn);
        EXPECT_EQ(b->m_corners, e->m_corners);
        EXPECT_EQ(b->GetRadii(), e->GetRadii());
    });
}

TEST(EllipseShape, PictureOfAFilledTurnedEllipse)
{
    Canvas canvas{200, 200};
    auto e = Ellipse(40, 70, 160, 130, 0x1E0000);
    e->m_pen = ColorPen(RGB(0, 0, 0), 2);
    e->SetFillModel(ColorFill(kRedColor));
    e->Draw(*canvas.ctx);
    SavePicture(canvas.image, "ellipse-turned-filled");
    EXPECT_EQ(canvas.At(100, 100), kRedPixel);
    // Along the turned long axis the fill reaches far; across it, not.
    const LongPoint along = RotatePointAbout(P(150, 100), 0x1E0000, P(100, 100));
    EXPECT_EQ(canvas.At(along.x >> 16, along.y >> 16), kRedPixel);
    const LongPoint across = RotatePointAbout(P(100, 50), 0x1E0000, P(100, 100));
    EXPECT_EQ(canvas.At(across.x >> 16, across.y >> 16), kWhitePixel);
    // The unturned box's corner lies outside.
    EXPECT_EQ(canvas.At(155, 75), kWhitePixel);
}

// Corners made from a centre, radii and turn give them back exactly, at
// any turn and anywhere on the grid, its ends included (where the four
// corners add up past it); without a turn they are the plain box.
TEST(VQEllipse, CornersMadeFromCentreAndRadiiGiveThemBack)
{
    const Fixed kMost = 0x7FFFFFFF;
    const LongPoint centres[] = {{0, 0}, {F(50), F(-40)}, {kMost - F(100), F(10)}, {F(-3), -kMost + F(60)},
                                 {kMost - 5, -kMost + 5}};
    const LongPoint radii[] = {{F(40), F(20)}, {F(0.5), F(1000)}, {1, 3}, {F(40) + 1, F(20) + 1}, {0, F(7)}};
    for (const LongPoint& centre : centres) {
        for (const LongPoint& r : radii) {
            for (int degrees = 0; degrees < 360; degrees += 7) {
                SCOPED_TRACE(testing::Message() << "centre " << centre.x << "," << centre.y << " radii " << r.x << ","
                                                << r.y << " turned " << degrees);
                const std::array<LongPoint, 4> corners = CVQEllipse::CornersFor(centre, r, degrees * 0x10000);
                EXPECT_EQ(CVQEllipse::CentreOf(corners), centre);
                EXPECT_EQ(CVQEllipse::RadiiOf(corners), r);
            }
        }
    }
    const std::array<LongPoint, 4> flat = CVQEllipse::CornersFor({F(50), F(40)}, {F(40), F(20)}, 0);
    EXPECT_EQ(flat, (std::array<LongPoint, 4>{LongPoint{F(10), F(20)}, LongPoint{F(90), F(20)},
                                              LongPoint{F(90), F(60)}, LongPoint{F(10), F(60)}}));
}

// The centre of a box is the mean of its corners, rounded down, wherever it
// lies; a box across the grid's end (its corners wrapped) has its centre there.
TEST(VQEllipse, TheCentreIsTheMeanOfTheCornersRoundedDown)
{
    const auto box = [](Fixed left, Fixed top, Fixed right, Fixed bottom) {
        return std::array<LongPoint, 4>{LongPoint{left, top}, LongPoint{right, top}, LongPoint{right, bottom},
                                        LongPoint{left, bottom}};
    };
    EXPECT_EQ(CVQEllipse::CentreOf(box(0, 0, 5, 7)), (LongPoint{2, 3}));
    EXPECT_EQ(CVQEllipse::CentreOf(box(-5, -7, 0, 0)), (LongPoint{-3, -4}));
    EXPECT_EQ(CVQEllipse::CentreOf(box(0x7FFFFF00, 0x7FFFFF00, 0x7FFFFFF0, 0x7FFFFFF0)),
              (LongPoint{0x7FFFFF78, 0x7FFFFF78}));
    EXPECT_EQ(CVQEllipse::CentreOf(box(-0x7FFFFFF0, -0x7FFFFFF0, -0x7FFFFF00, -0x7FFFFF00)),
              (LongPoint{-0x7FFFFF78, -0x7FFFFF78}));
    // From 0x7FFFFFF0 to 16 past the end, which wraps to the far end.
    EXPECT_EQ(CVQEllipse::CentreOf(box(0x7FFFFFF0, 0, Fixed(0x80000010u), 0)), (LongPoint{Fixed(0x80000000u), 0}));
}

} // namespace
