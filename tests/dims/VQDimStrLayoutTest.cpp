// Dimension texts laid out, drawn and hit through the drawing context.

#include "document/SolvaneDoc.h"
#include "kernel/DimStandard.h"
#include "kernel/KernelPrinters.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
#include "platform/DC.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr Fixed F(double units)
{
    // Fixed carries 16 fraction bits, so F(2) is 131072 and F(0.5) is 32768.
    return Fixed(units * 65536.0);
}
constexpr LongPoint P(double x, double y)
{
    return {F(x), F(y)};
}

// A drawing context on an image, at a zoom level.
struct Context {
    explicit Context(int level = 0) : image(200, 200, QImage::Format_RGB32), dc(image)
    {
        image.fill(Qt::white);
        doc.SetZoomLevel(level);
        mapper.SetScaleSource(&doc);
    }
    // Members are built in the order they are declared: the image must exist before dc is made on
    // it, and context takes the addresses of dc and mapper, so it stands last.
    QImage image;
    CDC dc;
    CSolvaneDoc doc;
    CDocMapper mapper;
    CDrawContext context{&dc, &mapper, nullptr};
};

TEST(VQDimStrLayout, WithoutTolerancesTheBoxIsTheValueAndTwoGaps)
{
    Context c;
    CVQArea label(true, nullptr);
    TextParams font;
    font.m_font = label.m_font;
    const LongPoint value = c.context.MeasureString("123.45", &font, false);
    ASSERT_GT(value.x, 0);
    label.SetTexts(c.context, "123.45", "", "");
    EXPECT_EQ(label.m_size.x, value.x + 2 * F(2));
    // Empty tolerances still count: two lines of the height measured for an empty string compete
    // with the height of the value, and the larger gets 4 units on top.
    EXPECT_EQ(label.m_size.y, std::max(value.y, 2 * c.context.MeasureString("", &font, true).y) + F(4));
    label.SetShapePoint(0, P(100, 100));
    EXPECT_EQ(label.m_corners[0], (LongPoint{F(100) - (label.m_size.x >> 1), F(100) - (label.m_size.y >> 1)}));
}

TEST(VQDimStrLayout, AStandardSpreadsTolerancesAndSetsTheGap)
{
    Context c;
    CVQDimStr label(true, nullptr);
    TextParams font;
    font.m_font = label.m_font;
    DimStandard standard;
    standard.m_toleranceSpaceScale = 200;
    c.context.m_pDimStandard = &standard;
    const LongPoint value = c.context.MeasureString("10", &font, false);
    const LongPoint upper = c.context.MeasureString("+0.5", &font, true);
    const LongPoint lower = c.context.MeasureString("-0.25", &font, true);
    Fixed gap = 0;
    // The gap comes from the standard here, converted by the mapper, and replaces the 2 units used
    // when the context has no standard.
    c.mapper.ValueToFixed(gap, standard.m_dimensionTextGap);
    label.SetTexts(c.context, "10", "+0.5", "-0.25");
    EXPECT_EQ(label.m_size.x, value.x + 2 * gap + std::max(upper.x, lower.x));
    // Each tolerance line counts one and a half times its height.
    const Fixed spread = upper.y + (upper.y >> 1) + lower.y + (lower.y >> 1);
    // For tolerances 10 units high each, the spread would be 15 + 15 = 30. The margin of 2 is in
    // raw Fixed steps and absorbs the rounding of the halves.
    EXPECT_NEAR(label.m_size.y, std::max(value.y, spread) + F(4), 2);
    // standard is destroyed before c, so the context must stop pointing at it first.
    c.context.m_pDimStandard = nullptr;
}

TEST(VQDimStrLayout, ApplyingTheFontLaysTheTextOutAgain)
{
    Context c;
    CVQDimStr label(true, nullptr);
    label.SetTexts(c.context, "WWWW", "", "");
    const LongPoint small = label.m_size;
    TextParams bigger;
    bigger.m_font = label.m_font;
    bigger.m_font.lfHeight = -40;
    label.ApplyTextParams(bigger, TextParams::kMaskFont, nullptr);
    EXPECT_EQ(label.m_size, small);   // no context: no layout
    // The font is the same as in the call before, so the growth comes from the context alone: a
    // stored font has no effect on the size until a layout runs.
    label.ApplyTextParams(bigger, TextParams::kMaskFont, &c.context);
    EXPECT_GT(label.m_size.x, small.x);
    EXPECT_GT(label.m_size.y, small.y);
}

TEST(VQDimStrDraw, DrawsItsTextInsideTheBoxInThePenColour)
{
    Context c;
    CVQDimStr label(true, nullptr);
    label.SetTexts(c.context, "8888", "", "");
    label.SetShapePoint(0, P(100, 100));
    label.m_pen.m_value = std::int32_t(RGB(0, 0, 255));
    label.UpdateExtents();
    label.Draw(c.context);
    RECT box;
    c.mapper.LPtoDPRect(box, label.GetExtents());
    int blue = 0;
    int outside = 0;
    for (int y = 0; y < c.image.height(); ++y)
        for (int x = 0; x < c.image.width(); ++x) {
            const QRgb p = c.image.pixel(x, y);
            // Whatever is not pure white was drawn by the label. Smoothed glyph edges are
            // mixtures, so blue is judged by outweighing red, not by an exact colour.
            if (p == qRgb(255, 255, 255))
                continue;
            if (x < box.left || x > box.right || y < box.top || y > box.bottom)
                ++outside;
            else if (qBlue(p) > qRed(p))
                ++blue;
        }
    EXPECT_GT(blue, 10);
    EXPECT_EQ(outside, 0);
}

TEST(VQDimStrDraw, AFilledLabelPaintsItsBox)
{
    Context c;
    CVQDimStr label(true, nullptr);
    // The size is set directly, with no text laid out, so the box is 80..120 x 90..110: (85, 95)
    // is inside it and (70, 100) is 10 pixels to its left.
    label.m_size = P(40, 20);
    label.SetShapePoint(0, P(100, 100));
    label.m_fill.m_kind = kPaintColor;
    label.m_fill.m_value = std::int32_t(RGB(0, 255, 0));
    label.Draw(c.context);
    EXPECT_EQ(c.image.pixel(85, 95), qRgb(0, 255, 0));
    EXPECT_EQ(c.image.pixel(70, 100), qRgb(255, 255, 255));
    EXPECT_NE(c.context.GetFillModel().m_kind, kPaintNone);
    EXPECT_EQ(label.CreateTextRegion(c.context), nullptr);   // it paints its own background
    label.m_fill.m_kind = kPaintNone;
    std::unique_ptr<CRgn> region = label.CreateTextRegion(c.context);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->PtInRegion(100, 100));
    EXPECT_FALSE(region->PtInRegion(70, 100));
}

struct LabelHitCase {
    const char* name;
    int level;
    POINT point;
    bool hit;
};

class LabelHit : public ::testing::TestWithParam<LabelHitCase> {};

// A 40 x 20 unfilled box about (50, 50): 30..70 x 40..60.
TEST_P(LabelHit, TheBoxAndFivePixelsRoundItsCorners)
{
    const LabelHitCase& c = GetParam();
    Context context(c.level);
    CVQDimStr label(true, nullptr);
    label.m_size = P(40, 20);
    label.SetShapePoint(0, P(50, 50));
    // A label without a fill is still hit throughout its box, and both tests must agree.
    EXPECT_EQ(label.HitTestFill(c.point, context.mapper), c.hit);
    EXPECT_EQ(label.HitTest(c.point, context.mapper), c.hit);
}

// (26, 36) is 4 pixels off the corner (30, 40) both ways and hits; (50, 63) is only 3 below the
// bottom edge but far from a corner and misses. Level 1 doubles the box to 60..140 x 80..120, so
// (144, 124) is again 4 off a corner.
const LabelHitCase kLabelHitCases[] = {
    {"Inside", 0, {50, 50}, true},
    {"BesideAnEdge", 0, {50, 63}, false},
    {"NearACorner", 0, {26, 36}, true},
    {"JustPastACorner", 0, {75, 50}, false},
    {"ZoomedInside", 1, {100, 100}, true},
    {"ZoomedNearACorner", 1, {144, 124}, true},
    {"ZoomedOutside", 1, {50, 50}, false},
};

INSTANTIATE_TEST_SUITE_P(Label, LabelHit, ::testing::ValuesIn(kLabelHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
