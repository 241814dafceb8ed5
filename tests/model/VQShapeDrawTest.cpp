// The shape base's drawing: handles, the fill shape's fill and its hit
// test at two zooms, and the end marks' share of the painted area.

#include "document/SolvaneDoc.h"
#include "kernel/KernelPrinters.h"
#include "model/TestShapes.h"
#include "model/VQFillShape.h"
#include "platform/DC.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"
#include "render/EndMarks.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A closed polygon that can be filled: its outline runs from point to point.
class FilledPoly : public CVQFillShape {
public:
    // Extents are stored, so they are calculated once the points are in place. In this body
    // virtual calls already reach the overrides below, because m_points is initialised before the
    // body runs.
    explicit FilledPoly(std::initializer_list<LongPoint> points) : m_points(points) { UpdateExtents(); }
    int GetNumShapePoints() const override { return int(m_points.size()); }
    LongPoint GetShapePoint(int index) const override { return m_points.at(size_t(index)); }
    // Changes the point alone and leaves the stored extents as they were. An index out of range
    // throws.
    void SetShapePoint(int index, const LongPoint& p) override { m_points.at(size_t(index)) = p; }
    bool IsClosed() const override { return true; }
    void DrawOutline(CDrawContext& dc) const override
    {
        // Starting at the last point makes the first LineTo draw the closing edge. back() needs at
        // least one point.
        dc.MoveTo(m_points.back());
        for (const LongPoint& p : m_points)
            dc.LineTo(p);
    }
    std::vector<LongPoint> m_points;
};

// The mapper keeps a link to this object's own doc, so a Zoomed must stay where it was built. doc
// is declared first and so outlives the mapper.
struct Zoomed {
    explicit Zoomed(int level)
    {
        doc.SetZoomLevel(level);
        mapper.SetScaleSource(&doc);
    }
    CSolvaneDoc doc;
    CDocMapper mapper;
};

QImage White(int size)
{
    // A new QImage holds undefined pixels, so it has to be filled before a test can rely on white.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(VQShapeDraw, HandlesAreDrawnAtEveryHandlePoint)
{
    QImage image = White(64);
    {
        // The inner block destroys the DC before any pixel of the image is read.
        CDC dc(image);
        CMapper mapper;
        CDrawContext context(&dc, &mapper, nullptr);
        TestPolyShape shape({P(10, 10), P(40, 20)});
        shape.DrawHandles(context);
    }
    EXPECT_NE(image.pixel(10, 10), QColor(Qt::white).rgb());
    EXPECT_NE(image.pixel(40, 20), QColor(Qt::white).rgb());
    // Halfway between the two handles: DrawHandles must not draw the outline.
    EXPECT_EQ(image.pixel(25, 15), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixel(10, 14), QColor(Qt::white).rgb());   // the box is 5 pixels wide
}

TEST(VQShapeDraw, AFillShapePaintsItsFillInsideItsOutline)
{
    QImage image = White(64);
    FilledPoly square({P(10, 10), P(40, 10), P(40, 40), P(10, 40)});
    square.m_fill.m_kind = kPaintColor;
    // RGB packs red in the low byte and qRgb packs it above green and blue, so the red pixel below
    // also shows that the channels are not swapped.
    square.m_fill.m_value = std::int32_t(RGB(255, 0, 0));
    {
        CDC dc(image);
        CMapper mapper;
        CDrawContext context(&dc, &mapper, nullptr);
        square.DrawFill(context);
    }
    EXPECT_EQ(image.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(45, 25), qRgb(255, 255, 255));

    // Without a fill nothing is painted.
    QImage untouched = White(64);
    // The red value stays set; the kind alone turns the fill off.
    square.m_fill.m_kind = kPaintNone;
    {
        CDC dc(untouched);
        CMapper mapper;
        CDrawContext context(&dc, &mapper, nullptr);
        square.DrawFill(context);
    }
    EXPECT_EQ(untouched.pixel(25, 25), qRgb(255, 255, 255));
}

struct FillHitCase {
    const char* name;
    int level;
    // In device pixels, after the zoom.
    POINT point;
    bool hit;
};

class FillHit : public ::testing::TestWithParam<FillHitCase> {};

// The square 10..40 filled: its region in pixels at each zoom.
TEST_P(FillHit, TheFillRegionInPixels)
{
    const FillHitCase& c = GetParam();
    Zoomed zoom(c.level);
    FilledPoly square({P(10, 10), P(40, 10), P(40, 40), P(10, 40)});
    square.m_fill.m_kind = kPaintColor;
    square.m_fill.m_opacity = 0;   // invisible, still hit
    EXPECT_EQ(square.HitTestFill(c.point, zoom.mapper), c.hit);
    // The whole hit test must agree on the misses too: (5, 25) is 5 pixels from the left edge, so
    // the outline may not catch points that far away.
    EXPECT_EQ(square.HitTest(c.point, zoom.mapper), c.hit);
}

// The level 1 rows fit a square drawn at twice its size, 20..80. A test that ignored the zoom
// would get (70, 70) and (15, 15) both wrong.
const FillHitCase kFillHitCases[] = {
    {"Inside", 0, {25, 25}, true},       {"NearTheInsideOfAnEdge", 0, {11, 25}, true},
    {"Outside", 0, {5, 25}, false},      {"ZoomedInside", 1, {70, 70}, true},
    {"ZoomedOutsideTheUnzoomedPlace", 1, {15, 15}, false}, {"ZoomedOutside", 1, {85, 50}, false},
};

// gtest needs case names that are unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shape, FillHit, ::testing::ValuesIn(kFillHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VQShapeDraw, AShapeWithoutAFillIsNeverHitThere)
{
    Zoomed zoom(0);
    FilledPoly square({P(10, 10), P(40, 10), P(40, 40), P(10, 40)});
    EXPECT_FALSE(square.IsFilled());
    EXPECT_FALSE(square.HitTestFill({25, 25}, zoom.mapper));
}

TEST(VQShapePen, AnOpenOutlineTakesItsEndMarksIntoThePaintedArea)
{
    TestPolyShape line({P(0, 0), P(100, 0)});
    line.m_pen.m_flags = 0;          // inside: no width share
    line.m_pen.m_widthCode = 1;
    line.m_pen.m_endMarks = 0x02;    // a filled short arrow at the start
    // Looked up with the pen's own mark and width code, so the expected size follows the table.
    const Fixed h = IntToFixed(EndMarkEntries()[size_t(FindEndmarkEntry(2, 1))].length);
    ASSERT_GT(h, 0);
    LongRect r = line.CalcExtents();
    line.InflateForPen(r);
    // A box from -h to h plus one unit about (0, 0), joined with the line: its right side falls
    // short of 100, so only the other three sides grow.
    EXPECT_EQ(r, (LongRect{-h, -h, F(100), h + kFixedOne}));

    line.m_pen.m_endMarks = 0x20;    // the same at the end
    // InflateForPen grows the rectangle in place, so it starts afresh here; otherwise the start
    // mark's share would remain.
    r = line.CalcExtents();
    line.InflateForPen(r);
    EXPECT_EQ(r, (LongRect{0, -h, F(100) + h + kFixedOne, h + kFixedOne}));

    line.m_closed = true;            // closed outlines have no ends
    r = line.CalcExtents();
    line.InflateForPen(r);
    EXPECT_EQ(r, line.CalcExtents());
}

} // namespace
