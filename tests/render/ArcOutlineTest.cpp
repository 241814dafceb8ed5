/*
 * Checks the whole-pixel points computed for an ellipse from its centre, radii and rotation: at
 * plain angles, after a quarter turn, and with radii beyond 16 bits.
 */
#include "render/ArcOutlineParams.h"
#include "render/RenderPrinters.h"

#include <gtest/gtest.h>

namespace {

ArcOutlineParams circle(POINT centre, double r, Fixed rotation = 0)
{
    ArcOutlineParams p;
    p.centre = centre;
    p.radiusX = r;
    p.radiusY = r;
    p.rotation = rotation;
    // These depend on the angle alone, so a test may change the radii afterwards.
    p.rotationTerms = SinCosTerms(rotation);
    return p;
}

TEST(ArcOutline, PointsOnTheScreensAngles)
{
    const ArcOutlineParams p = circle({100, 50}, 20.0);
    // Angles turn counterclockwise on the screen: 90 degrees is up.
    EXPECT_EQ(EllipsePointAt(p, 0), (POINT{120, 50}));
    EXPECT_EQ(EllipsePointAt(p, kAngle90), (POINT{100, 30}));
    EXPECT_EQ(EllipsePointAt(p, kAngle180), (POINT{80, 50}));
    EXPECT_EQ(EllipsePointAt(p, kAngle270), (POINT{100, 70}));
    // 45 degrees: 14.14 either way, rounded.
    EXPECT_EQ(EllipsePointAt(p, kAngle45), (POINT{114, 36}));
    // The band's offset rule truncates instead.
    EXPECT_EQ(p.OffsetPoint(14.9, -14.9), (POINT{114, 36}));
}

TEST(ArcOutline, RotationTurnsTheEllipse)
{
    ArcOutlineParams p = circle({0, 0}, 0, kAngle90);
    p.radiusX = 30;
    p.radiusY = 10;
    // The long axis now runs up the screen.
    EXPECT_EQ(EllipsePointAt(p, 0), (POINT{0, -30}));
    // The short axis's end, 10 above the centre before the turn, swings to the left.
    EXPECT_EQ(EllipsePointAt(p, kAngle90), (POINT{-10, 0}));
    EXPECT_EQ(p.OffsetPoint(30, 0), (POINT{0, -30}));
}

TEST(ArcOutline, LargeRadiiAtHighZoomDoNotWrap)
{
    // Turned by one degree, 70000 * cos(1°) is about 69989, so x comes near 70989, within the
    // tolerance of 20.
    ArcOutlineParams p = circle({1000, 1000}, 70000.0, 0x10000);
    const POINT right = EllipsePointAt(p, 0);
    EXPECT_NEAR(right.x, 71000, 20);
    // rotationTerms still hold the one degree; the exact points below require that a zero rotation
    // bypasses them, since they would shift y by some 1222 pixels.
    p.rotation = 0;
    EXPECT_EQ(p.OffsetPoint(70000.0, 0), (POINT{71000, 1000}));
    EXPECT_EQ(EllipsePointAt(p, kAngle270), (POINT{1000, 71000}));
}

} // namespace
