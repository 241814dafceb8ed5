/*
 * Checks linear and circular gradient fills by painting into a small in-memory picture and reading
 * single pixels back. The picture starts pure red, whose green channel is 0, so an untouched pixel
 * differs from a grey one. Tests set a black-to-white run, fill through the drawing context and
 * compare the green channel with the brightness expected at that distance along the gradient.
 * Tolerances leave room for rounding.
 */
#include "platform/DC.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kWhite = 0xFFFFFFFF;

class GradientBrush : public ::testing::Test {
protected:
    GradientBrush() : image(100, 10, QImage::Format_RGB32), dc(image) { image.fill(Qt::red); }
    int Grey(int x) { return qGreen(image.pixel(x, 5)); }
    // Must stay declared before dc, which is constructed on it.
    QImage image;
    CDC dc;
};

TEST_F(GradientBrush, LinearRepeatsBeyondItsEnds)
{
    const GradientStop stops[] = {{0.0f, kBlack}, {1.0f, kWhite}};
    dc.FillRectLinearGradient(RECT{0, 0, 100, 10}, POINT{0, 5}, POINT{50, 5}, stops, 2);
    EXPECT_LE(Grey(0), 5);
    EXPECT_NEAR(Grey(25), 128, 4);
    EXPECT_GE(Grey(49), 245);
    // The second half starts over.
    EXPECT_LE(Grey(51), 10);
    EXPECT_NEAR(Grey(75), Grey(25), 2);
    EXPECT_NEAR(Grey(99), Grey(49), 2);
}

TEST_F(GradientBrush, LinearFollowsTheViewportOrigin)
{
    const GradientStop stops[] = {{0.0f, kBlack}, {1.0f, kWhite}};
    dc.SetViewportOrg(20, 0);
    // Rectangle and gradient points are both logical: 0 to 40 lands on device columns 20 to 59, so
    // 19 and 60 stay red.
    dc.FillRectLinearGradient(RECT{0, 0, 40, 10}, POINT{0, 5}, POINT{40, 5}, stops, 2);
    EXPECT_EQ(image.pixel(19, 5), qRgb(255, 0, 0));
    EXPECT_LE(Grey(20), 5);
    EXPECT_GE(Grey(59), 245);
    EXPECT_EQ(image.pixel(60, 5), qRgb(255, 0, 0));

    QImage square(60, 60, QImage::Format_RGB32);
    square.fill(Qt::red);
    CDC sdc(square);
    sdc.SetViewportOrg(20, 20);
    sdc.FillCirclePathGradient(RECT{0, 0, 40, 40}, POINT{20, 20}, RECT{0, 0, 40, 40}, stops, 2);
    EXPECT_GE(qGreen(square.pixel(40, 40)), 245);
    EXPECT_LE(qGreen(square.pixel(40, 21)), 20);
}

TEST_F(GradientBrush, StopsThatBreakTheRulesGiveTheEndColours)
{
    // Not starting at 0, a step backwards, beyond 1: each falls back to a
    // plain run from the first colour to the last.
    const GradientStop late[] = {{0.2f, kBlack}, {0.5f, 0xFFFF0000}, {1.0f, kWhite}};
    const GradientStop backwards[] = {{0.0f, kBlack}, {0.7f, 0xFFFF0000}, {0.3f, 0xFF00FF00}, {1.0f, kWhite}};
    const GradientStop beyond[] = {{0.0f, kBlack}, {1.5f, 0xFFFF0000}, {1.0f, kWhite}};
    // std::pair turns each array into a pointer, so the count beside it must match the array's
    // length.
    for (const auto& [stops, count] : {std::pair{late, 3}, std::pair{backwards, 4}, std::pair{beyond, 3}}) {
        image.fill(Qt::red);
        dc.FillRectLinearGradient(RECT{0, 0, 100, 10}, POINT{0, 5}, POINT{100, 5}, stops, count);
        const QRgb middle = image.pixel(50, 5);
        // Halfway along, 50 of 100, black to white gives about 128 in equal channels; had the
        // stops in late been followed, its 0.5 stop would give pure red here.
        EXPECT_NEAR(qRed(middle), 128, 4);
        EXPECT_EQ(qRed(middle), qGreen(middle));
        EXPECT_EQ(qGreen(middle), qBlue(middle));
    }
}

TEST_F(GradientBrush, NothingWithoutStopsOrDirection)
{
    const QImage before = image.copy();
    const GradientStop stops[] = {{0.0f, kBlack}, {1.0f, kWhite}};
    // Start and end coincide, so the gradient has no direction.
    dc.FillRectLinearGradient(RECT{0, 0, 100, 10}, POINT{5, 5}, POINT{5, 5}, stops, 2);
    dc.FillRectLinearGradient(RECT{0, 0, 100, 10}, POINT{0, 5}, POINT{50, 5}, stops, 0);
    dc.FillCirclePathGradient(RECT{0, 0, 10, 10}, POINT{5, 5}, RECT{0, 0, 100, 10}, stops, 0);
    EXPECT_EQ(image, before);
}

TEST_F(GradientBrush, PathGradientRunsFromTheCircleToItsCentre)
{
    QImage square(41, 41, QImage::Format_RGB32);
    square.fill(Qt::red);
    CDC sdc(square);
    const GradientStop stops[] = {{0.0f, kBlack}, {1.0f, kWhite}};
    sdc.FillCirclePathGradient(RECT{0, 0, 40, 40}, POINT{20, 20}, RECT{0, 0, 41, 41}, stops, 2);
    EXPECT_GE(qGreen(square.pixel(20, 20)), 245);
    // 10 pixels from the centre of a circle of radius 20 is halfway, about 128; the next point is
    // 19 away, 1/20 of 255, about 13.
    EXPECT_NEAR(qGreen(square.pixel(30, 20)), 128, 8);
    EXPECT_LE(qGreen(square.pixel(20, 1)), 20);
    // Outside the circle nothing is painted.
    EXPECT_EQ(square.pixel(1, 1), qRgb(255, 0, 0));

    // The clip cuts the circle.
    square.fill(Qt::red);
    // The right edge is exclusive: column 19 is painted, column 20 is not, though the centre lies
    // there.
    sdc.FillCirclePathGradient(RECT{0, 0, 40, 40}, POINT{20, 20}, RECT{0, 0, 20, 41}, stops, 2);
    EXPECT_NE(square.pixel(19, 20), qRgb(255, 0, 0));
    EXPECT_EQ(square.pixel(20, 20), qRgb(255, 0, 0));
}

} // namespace
