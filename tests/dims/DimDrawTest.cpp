// Dimensions painted whole: witness lines, the dimension line with its
// marks inside or outside, and the text, which the lines never cross.

#include "DimTestSupport.h"

#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/VQDimStr.h"
#include "platform/DC.h"
#include "platform/Language.h"
#include "render/DrawContext.h"
#include "support/EnglishUnitSymbols.h"
#include "support/ScriptedShapeView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr std::int16_t kArrow = 6;

// A white image painted through the plain mapper: one drawing unit to the
// pixel.
struct Painted {
    Painted() : image(220, 220, QImage::Format_RGB32), dc(image) { image.fill(Qt::white); }
    QImage image;
    CDC dc;
    CMapper mapper;
    CDrawContext context{&dc, &mapper, nullptr};

    // The pixels that are not white in the rectangle, both corners included.
    int Ink(int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    ++count;
        return count;
    }
};

// The label's box in pixels (inside its edges: the lines may touch them),
// and how its pixels are painted: those of the label's own colour (blue)
// and any other.
struct TextBox {
    RECT box{};
    int blue = 0;
    int other = 0;
};

TextBox InspectLabel(const Painted& p, const CVQDimStr& label)
{
    TextBox t;
    t.box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const LongPoint& corner : label.m_corners) {
        const POINT d = p.mapper.ToDevice(corner);
        t.box = {std::min<LONG>(t.box.left, d.x + 1), std::min<LONG>(t.box.top, d.y + 1),
                 std::max<LONG>(t.box.right, d.x - 1), std::max<LONG>(t.box.bottom, d.y - 1)};
    }
    for (int y = std::max<int>(t.box.top, 0); y <= std::min<int>(t.box.bottom, p.image.height() - 1); ++y)
        for (int x = std::max<int>(t.box.left, 0); x <= std::min<int>(t.box.right, p.image.width() - 1); ++x) {
            const QRgb c = p.image.pixel(x, y);
            if (c == qRgb(255, 255, 255))
                continue;
            if (qBlue(c) > qRed(c))
                ++t.blue;
            else
                ++t.other;
        }
    return t;
}

class DimDraw : public ::testing::Test {
protected:
    EnglishUnitSymbols m_units;
    // Black lines, a blue label, its text written by the view.
    template <class T>
    void Finish(T& dim)
    {
        dim.ApplyDimFormat(CMapper());
        dim.m_pen.m_value = std::int32_t(RGB(0, 0, 0));
        dim.UpdateMeasureText(m_view);
        ASSERT_NE(dim.GetDimStr(), nullptr);
        dim.GetDimStr()->m_pen.m_value = std::int32_t(RGB(0, 0, 255));
        dim.UpdateExtents();
    }
    ScriptedShapeView m_view;
};

struct LinearDrawCase {
    const char* name;
    bool witnessLines;
    bool arrowsInside;
    std::int16_t marks;
    // What should be painted.
    bool witness, lineBetween, marksInside, marksOutside;
};

class LinearDimDraw : public DimDraw, public ::testing::WithParamInterface<LinearDrawCase> {};

// A horizontal dimension over (40, 150) and (160, 150), its line at y 100
// with the text at its middle: witness gap 2 and extension 3 through the
// plain mapper, outside lines 4 long.
TEST_P(LinearDimDraw, WitnessLinesMarksAndALineThatStopsAtTheText)
{
    const LinearDrawCase& c = GetParam();
    DimFormat format = LinearFormat();
    format.m_witnessLines = c.witnessLines;
    format.m_arrowsInside = c.arrowsInside;
    CVQLineDim dim(UnitStandard(), format, c.marks, c.marks, CVQLineDim::kHorizontal, 0);
    dim.m_geometry.m_p0 = P(40, 150);
    dim.m_geometry.m_anchor2 = P(160, 150);
    dim.m_geometry.m_location = P(100, 100);
    Finish(dim);
    ASSERT_EQ(dim.m_geometry.m_dimStart, P(40, 100));
    ASSERT_EQ(dim.m_geometry.m_dimEnd, P(160, 100));
    Painted p;
    dim.Draw(p.context);

    // The witness lines run from the gap above the measured points to past
    // the dimension line, never into the gap.
    EXPECT_EQ(p.Ink(39, 110, 41, 140) > 0, c.witness);
    EXPECT_EQ(p.Ink(159, 110, 161, 140) > 0, c.witness);
    EXPECT_EQ(p.Ink(36, 150, 44, 156) + p.Ink(156, 150, 164, 156), 0);
    EXPECT_EQ(p.Ink(30, 80, 50, 94), 0);
    // The line between the ends, only with the arrows inside.
    EXPECT_EQ(p.Ink(55, 99, 70, 101) > 0, c.lineBetween);
    EXPECT_EQ(p.Ink(130, 99, 145, 101) > 0, c.lineBetween);
    // Arrowheads beside the line, inside the ends or on the outside lines.
    auto offLine = [&](int left, int right) { return p.Ink(left, 96, right, 98) + p.Ink(left, 102, right, 104); };
    EXPECT_EQ(offLine(42, 47) > 0 && offLine(153, 158) > 0, c.marksInside);
    EXPECT_EQ(offLine(42, 47) + offLine(153, 158) > 0, c.marksInside);
    EXPECT_EQ(offLine(33, 38) > 0 && offLine(162, 167) > 0, c.marksOutside);
    EXPECT_EQ(offLine(33, 38) + offLine(162, 167) > 0, c.marksOutside);
    // Nothing beyond the outside lines.
    EXPECT_EQ(p.Ink(0, 90, 30, 110) + p.Ink(170, 90, 219, 110), 0);

    // The text is painted in its box and no line crosses it.
    const TextBox text = InspectLabel(p, *dim.GetDimStr());
    ASSERT_LT(text.box.left, 95);
    ASSERT_GT(text.box.right, 105);
    EXPECT_GT(text.blue, 10);
    EXPECT_EQ(text.other, 0);
}

const LinearDrawCase kLinearDrawCases[] = {
    {"ArrowsInside", true, true, kArrow, true, true, true, false},
    {"ArrowsOutside", true, false, kArrow, true, false, false, true},
    {"NoWitnessLines", false, true, kArrow, false, true, true, false},
    {"NoMarks", true, true, 0, true, true, false, false},
    {"NoMarksOutside", true, false, 0, true, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Formats, LinearDimDraw, ::testing::ValuesIn(kLinearDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A diameter through a circle of radius 50 at (80, 110), its text placed
// beyond the rim on the right at (200, 110), where it ends: the line
// crosses the circle with a mark at each end of the diameter and goes on
// to the text, which it never crosses.
TEST_F(DimDraw, ADiameterCrossesTheCircleAndStopsAtItsText)
{
    DimFormat format;
    format.Init(DimFormat::kRadial, 0);
    format.m_leader = DimFormat::kNoLeader;
    CVQRadialDim dim(UnitStandard(), format, kArrow, kArrow, CVQRadialDim::kDiameter, P(80, 110), F(50),
                     P(200, 110));
    Finish(dim);
    ASSERT_EQ(dim.m_geometry.m_dimStart, P(30, 110));
    ASSERT_EQ(dim.m_geometry.m_dimEnd, P(130, 110));
    Painted p;
    dim.Draw(p.context);
    // Across the circle and on towards the text.
    EXPECT_GT(p.Ink(50, 109, 60, 111), 0);
    EXPECT_GT(p.Ink(100, 109, 110, 111), 0);
    EXPECT_GT(p.Ink(138, 109, 148, 111), 0);
    // A mark inside each end of the diameter, nothing else off the line.
    auto offLine = [&](int left, int right) { return p.Ink(left, 106, right, 108) + p.Ink(left, 112, right, 114); };
    EXPECT_GT(offLine(32, 37), 0);
    EXPECT_GT(offLine(123, 128), 0);
    EXPECT_EQ(offLine(50, 110), 0);
    EXPECT_EQ(p.Ink(0, 60, 219, 100) + p.Ink(0, 120, 219, 160) + p.Ink(0, 100, 28, 120), 0);
    const TextBox text = InspectLabel(p, *dim.GetDimStr());
    ASSERT_GT(text.box.left, 140);
    ASSERT_LE(text.box.right, 200);
    EXPECT_GT(text.blue, 10);
    EXPECT_EQ(text.other, 0);

    // A radius has no mark at the centre.
    CVQRadialDim radius(UnitStandard(), format, kArrow, kArrow, CVQRadialDim::kRadius, P(80, 110), F(50),
                        P(200, 110));
    Finish(radius);
    Painted q;
    radius.Draw(q.context);
    EXPECT_GT(q.Ink(100, 109, 110, 111), 0);
    EXPECT_EQ(q.Ink(82, 106, 88, 108) + q.Ink(82, 112, 88, 114), 0);
    EXPECT_GT(q.Ink(123, 106, 128, 108) + q.Ink(123, 112, 128, 114), 0);
}

} // namespace
