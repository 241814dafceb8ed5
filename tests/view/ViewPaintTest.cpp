// The drawing view's picture: rulers, grid, page breaks, the margin and
// shadow, the layers from the bottom up and the selection handles, each
// where the drawing's geometry puts it.

#include "ViewTestSupport.h"

#include "platform/SystemMetrics.h"
#include "view/DragPictureBands.h"
#include "view/SelectionOperations.h"

#include <QRegion>

#include <functional>
#include <QWidget>

namespace {

// A change to the view, named for the trace, under which a check is made.
struct Setting {
    const char* what;
    std::function<void()> apply;
};

// Large walks over the objects split in parts on so many threads (1: on
// the calling thread alone), whatever the number of objects, for a scope.
class PartsOn {
public:
    explicit PartsOn(int threads)
        : m_threads(DragPictureBands::threads), m_minimum(DragPictureBands::minimumObjects)
    {
        DragPictureBands::threads = threads;
        DragPictureBands::minimumObjects = 0;
    }
    ~PartsOn()
    {
        DragPictureBands::threads = m_threads;
        DragPictureBands::minimumObjects = m_minimum;
    }
    PartsOn(const PartsOn&) = delete;
    PartsOn& operator=(const PartsOn&) = delete;

private:
    int m_threads;
    int m_minimum;
};

class ViewPaint : public ViewFixture {
protected:
    // Repainting the objects together covers what repainting each of them
    // does, from a window with nothing left to repaint.
    void ExpectRepaintedAsEach(const std::vector<CVQShape*>& shapes, bool thick)
    {
        m_view->UpdateWindow();
        ASSERT_FALSE(m_view->HasInvalidArea());
        for (CVQShape* shape : shapes)
            m_view->Services().InvalidateShape(shape, thick);
        const RECT each = m_view->GetInvalidBounds();
        m_view->UpdateWindow();
        m_view->Selecting().InvalidateShapes(shapes, thick);
        EXPECT_EQ(m_view->GetInvalidBounds(), each) << (thick ? "thick" : "thin");
    }
};

TEST_F(ViewPaint, NothingIsDrawnBeforeTheInitialUpdate)
{
    MakeInchDrawing(m_doc);
    m_doc.AddShape(new SolidRect(10, 10, 300, 300, RGB(0, 0, 255)));
    Show(800, 600, false);
    const QImage& image = Picture();
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_NE(PixelAt(image, x, y), RGB(0, 0, 255)) << x << "," << y;
    }
    // No ruler edge either.
    EXPECT_NE(At(300, 16), kBlack);
    m_view->OnInitialUpdate();
    EXPECT_EQ(AtDrawing(100, 100), RGB(0, 0, 255));
    EXPECT_EQ(At(300, 16), kBlack);
}

TEST_F(ViewPaint, InchRulerTicksAndEdgesSitOnTheDrawingOrigin)
{
    MakeInchDrawing(m_doc);
    Show();
    const POINT o = ClientOf(0, 0);
    // A drawing narrower than the window is centred; vertically the margin
    // is 50 pixels below the ruler band.
    EXPECT_EQ(o.x, 18 + (800 - 612) / 2);
    EXPECT_EQ(o.y, 18 + 50);
    // The unit's tick runs from the edge to the top; eight ticks an inch
    // of lengths 16, 2, 4, 2, 8, 2, 4, 2, one every 9 pixels.
    for (int y = 0; y <= 16; ++y)
        EXPECT_EQ(At(o.x, y), kBlack) << y;
    struct Tick {
        int offset;
        int length;
    };
    const Tick ticks[] = {{9, 2}, {18, 4}, {27, 2}, {36, 8}, {45, 2}, {54, 4}, {63, 2}, {72, 16}};
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.offset);
        EXPECT_EQ(At(o.x + t.offset, 16 - t.length), kBlack);
        if (t.length < 16) {
            EXPECT_EQ(At(o.x + t.offset, 15 - t.length), kWhite);
        }
    }
    // The ruler edges, and the white corner where they meet.
    EXPECT_EQ(At(400, 16), kBlack);
    EXPECT_EQ(At(16, 400), kBlack);
    EXPECT_EQ(At(5, 5), kWhite);
    // The vertical ruler's unit tick at the drawing's top.
    for (int x = 0; x <= 16; ++x)
        EXPECT_EQ(At(x, o.y), kBlack) << x;
    EXPECT_EQ(At(16 - 4, o.y + 18), kBlack);
    EXPECT_EQ(At(15 - 4, o.y + 18), kWhite);
}

TEST_F(ViewPaint, MetricRulerHasFourTicksEveryTwoCentimetres)
{
    MakeMetricDrawing(m_doc);
    m_doc.SetStandardRulers(1);
    Show();
    const POINT o = ClientOf(0, 0);
    const struct {
        int offset;
        int length;
    } ticks[] = {{0, 16}, {14, 4}, {28, 8}, {42, 4}, {56, 16}};
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.offset);
        EXPECT_EQ(At(o.x + t.offset, 16 - t.length), kBlack);
        if (t.length < 16) {
            EXPECT_EQ(At(o.x + t.offset, 15 - t.length), kWhite);
        }
    }
    // Labels start 2 pixels right of the unit's tick, however long: "0"
    // and "10" alike.
    auto inkBetween = [&](int from, int to) {
        int ink = 0;
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < 13; ++y)
                ink += At(x, y) != kWhite && x != o.x && x != o.x + 5 * 56;
        }
        return ink;
    };
    EXPECT_EQ(inkBetween(o.x - 8, o.x), 0);
    EXPECT_GT(inkBetween(o.x + 2, o.x + 12), 0);
    EXPECT_EQ(inkBetween(o.x + 5 * 56 - 8, o.x + 5 * 56), 0);
    EXPECT_GT(inkBetween(o.x + 5 * 56 + 2, o.x + 5 * 56 + 12), 0);
}

// No tick runs through a label: each label stands whole on one side of its
// unit's tick (right of it across the top, above it down the side), and
// the tick stays whole. Labels of one character
// and of several ("400 cm" on a scale ruler) alike.
TEST_F(ViewPaint, RulerLabelsStandWholeBesideTheirTicks)
{
    for (const int standard : {1, 0}) {
        SCOPED_TRACE(standard ? "standard rulers" : "scale rulers");
        MakeMetricDrawing(m_doc);
        m_doc.SetStandardRulers(standard);
        Show();
        const POINT o = ClientOf(0, 0);
        // Every labelled unit in view: ink beside the tick within its first
        // 30 pixels after it.
        int labelled = 0;
        for (int k = 0; o.x + k * 56 + 40 < 780; ++k) {
            const int tick = o.x + k * 56;
            int after = 0;
            for (int x = tick + 2; x < tick + 30; ++x)
                for (int y = 0; y < 13; ++y)
                    after += At(x, y) != kWhite;
            if (after == 0)
                continue;
            SCOPED_TRACE(k);
            ++labelled;
            for (int y = 0; y <= 16; ++y)
                EXPECT_EQ(At(tick, y), kBlack) << y;
            for (int y = 0; y < 13; ++y) {
                for (int x = tick - 10; x < tick; ++x)
                    EXPECT_EQ(At(x, y), kWhite) << x - tick << "," << y;
            }
        }
        EXPECT_GE(labelled, 2);
        // Down the side, the label rises above its tick.
        labelled = 0;
        for (int k = 0; o.y + k * 56 + 10 < 580; ++k) {
            const int tick = o.y + k * 56;
            int above = 0;
            for (int y = tick - 30; y < tick - 1; ++y)
                for (int x = 0; x < 13; ++x)
                    above += y > 18 && At(x, y) != kWhite;
            if (above == 0)
                continue;
            SCOPED_TRACE(k);
            ++labelled;
            for (int x = 0; x <= 16; ++x)
                EXPECT_EQ(At(x, tick), kBlack) << x;
            for (int x = 0; x < 13; ++x) {
                for (int y = tick + 1; y <= tick + 10; ++y)
                    EXPECT_EQ(At(x, y), kWhite) << x << "," << y - tick;
            }
        }
        EXPECT_GE(labelled, 2);
    }
}

TEST_F(ViewPaint, GridLinesAreDottedAndSubdivisionsFormADotMatrix)
{
    MakeInchDrawing(m_doc);
    Show();
    const POINT o = ClientOf(0, 0);
    // A major line every inch (72 pixels), dotted every 6 pixels.
    const int x = o.x + 72;
    EXPECT_EQ(At(x, o.y + 6), kBlack);
    EXPECT_EQ(At(x, o.y + 12), kBlack);
    EXPECT_EQ(At(x, o.y + 3), kWhite);
    EXPECT_EQ(At(x, o.y + 7), kWhite);
    // Subdivision rows every 18 pixels, dotted every 18 pixels.
    EXPECT_EQ(At(o.x + 18, o.y + 18), kBlack);
    EXPECT_EQ(At(o.x + 36, o.y + 54), kBlack);
    EXPECT_EQ(At(o.x + 9, o.y + 18), kWhite);
    EXPECT_EQ(At(o.x + 18, o.y + 9), kWhite);
    // The major row dotted every 6 pixels.
    EXPECT_EQ(At(o.x + 6, o.y + 72), kBlack);
    EXPECT_EQ(At(o.x + 4, o.y + 72), kWhite);
}

TEST_F(ViewPaint, MetricGridMajorEveryFiftySixPixelsDotsEverySeven)
{
    MakeMetricDrawing(m_doc);
    Show();
    const POINT o = ClientOf(0, 0);
    EXPECT_EQ(At(o.x + 56, o.y + 7), kBlack);
    EXPECT_EQ(At(o.x + 56, o.y + 21), kBlack);
    EXPECT_EQ(At(o.x + 56, o.y + 10), kWhite);
    EXPECT_EQ(At(o.x + 14, o.y + 14), kBlack);
    EXPECT_EQ(At(o.x + 7, o.y + 14), kWhite);
}

TEST_F(ViewPaint, NoSubdivisionsAtAQuarterOrBelow)
{
    MakeInchDrawing(m_doc);
    m_doc.SetZoomLevel(-2);
    Show();
    const POINT o = ClientOf(0, 0);
    // Major lines every 18 pixels, dotted every 6 (9 is placed as 6).
    EXPECT_EQ(At(o.x + 18, o.y + 6), kBlack);
    EXPECT_EQ(At(o.x + 18, o.y + 3), kWhite);
    // No dots between them.
    for (int y = 1; y < 18; ++y) {
        for (int x = 1; x < 18; ++x)
            ASSERT_EQ(At(o.x + x, o.y + y), kWhite) << x << "," << y;
    }
}

TEST_F(ViewPaint, AnOriginAwayFromTheCornerMovesTheGridAndTheRulerZero)
{
    MakeInchDrawing(m_doc);
    m_doc.SetOrigin(LongPoint{Pt(100), Pt(40)});
    Show();
    const POINT o = ClientOf(0, 0);
    // The major lines run through the origin.
    EXPECT_EQ(At(o.x + 100, o.y + 40 + 6), kBlack);
    EXPECT_EQ(At(o.x + 100 + 72, o.y + 40 + 6), kBlack);
    EXPECT_EQ(At(o.x + 100 + 36, o.y + 40 + 6), kWhite);
    // The ruler's whole-inch tick (16 long) stands at the origin, not at the
    // drawing's edge.
    EXPECT_EQ(At(o.x + 100, 1), kBlack);
    EXPECT_EQ(At(o.x + 100 - 72, 1), kBlack);
    EXPECT_NE(At(o.x + 100 - 36, 1), kBlack);
    // No grid line falls in the margin before the drawing.
    for (int y = o.y + 1; y < o.y + 100; ++y)
        ASSERT_EQ(At(o.x - 44, y), kMarginColor) << y;
}

TEST_F(ViewPaint, PageBreaksAreDottedOnEveryPageEdge)
{
    MakeInchDrawing(m_doc, 2, 1);
    m_doc.SetHideGridLines(1);
    Show(1400, 900);
    const POINT o = ClientOf(0, 0);
    for (int x : {o.x, o.x + 612, o.x + 1224}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(At(x, o.y + 100), kBlack);
        EXPECT_EQ(At(x, o.y + 101), kWhite);
        EXPECT_EQ(At(x, o.y + 102), kBlack);
    }
    EXPECT_EQ(At(o.x + 300, o.y), kBlack);
    EXPECT_EQ(At(o.x + 301, o.y), kWhite);
    EXPECT_EQ(At(o.x + 300, o.y + 792), kBlack);
    // Hidden, they are not drawn.
    m_doc.SetHidePageBreaks(1);
    m_view->Invalidate();
    EXPECT_EQ(At(o.x + 612, o.y + 100), kWhite);
}

TEST_F(ViewPaint, MarginAndShadowSurroundTheDrawing)
{
    MakeInchDrawing(m_doc);
    Show();
    const POINT o = ClientOf(0, 0);
    EXPECT_EQ(At(40, 300), kMarginColor);
    EXPECT_EQ(At(300, 30), kMarginColor);
    // Four rings, the innermost darkest: 227 times 0.9, 0.933, 0.966, 0.999.
    const int shades[] = {204, 211, 219, 226};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const BYTE v = BYTE(shades[i]);
        EXPECT_EQ(At(o.x - 1 - i, o.y + 300), RGB(v, v, v));
        EXPECT_EQ(At(o.x + 300, o.y - 1 - i), RGB(v, v, v));
        EXPECT_EQ(At(o.x + 612 + 1 + i, o.y + 300), RGB(v, v, v));
    }
    // The drawing's far edge is white under its dotted page break.
    EXPECT_EQ(At(o.x + 612, o.y + 301), kWhite);
}

TEST_F(ViewPaint, WithRulersHiddenTheDrawingStartsAtTheClientCorner)
{
    MakeInchDrawing(m_doc);
    m_doc.SetRulersShown(0);
    Show();
    const POINT o = ClientOf(0, 0);
    EXPECT_EQ(o.x, (800 - 612) / 2);
    EXPECT_EQ(o.y, 50);
    EXPECT_EQ(At(5, 5), kMarginColor);
    EXPECT_EQ(At(300, 16), kMarginColor);
    EXPECT_EQ(At(16, 300), kMarginColor);
}

TEST_F(ViewPaint, LayersAreDrawnBottomUpAndObjectsBackToFront)
{
    MakeInchDrawing(m_doc);
    m_doc.AddShape(new SolidRect(100, 100, 200, 200, RGB(0, 0, 255)));
    // Added later: frontmost on its layer.
    m_doc.AddShape(new SolidRect(180, 100, 220, 140, RGB(0, 160, 0)));
    m_doc.AddLayer("Top");
    m_doc.AddShape(new SolidRect(150, 150, 250, 250, RGB(255, 0, 0)));
    Show();
    EXPECT_EQ(AtDrawing(120, 120), RGB(0, 0, 255));
    EXPECT_EQ(AtDrawing(190, 120), RGB(0, 160, 0));
    EXPECT_EQ(AtDrawing(175, 175), RGB(255, 0, 0));
    EXPECT_EQ(AtDrawing(240, 240), RGB(255, 0, 0));
    // A hidden layer is not drawn.
    m_doc.GetLayer(1)->m_hidden = 1;
    m_view->Invalidate();
    EXPECT_EQ(AtDrawing(175, 175), RGB(0, 0, 255));
}

TEST_F(ViewPaint, SelectionHandlesInvertTheCorners)
{
    MakeInchDrawing(m_doc);
    auto* shape = new SolidRect(100, 100, 200, 200, RGB(0, 0, 255));
    m_doc.AddShape(shape);
    Show();
    EXPECT_EQ(AtDrawing(100, 100), RGB(0, 0, 255));
    m_view->Services().SelectShape(shape, false, false);
    EXPECT_TRUE(m_view->HasInvalidArea());
    EXPECT_EQ(AtDrawing(100, 100), RGB(255, 255, 0));
    EXPECT_EQ(AtDrawing(150, 150), RGB(0, 0, 255));
    EXPECT_TRUE(m_view->Services().DeselectShape(shape, false));
    EXPECT_EQ(AtDrawing(100, 100), RGB(0, 0, 255));
}

TEST_F(ViewPaint, LayerButtonsAreDrawnAboveTheVerticalScrollBar)
{
    MakeInchDrawing(m_doc);
    Show();
    const int sx = GetSystemMetrics(SM_CXVSCROLL);
    const COLORREF edge = GetSysColor(COLOR_SCROLLBAR);
    EXPECT_EQ(At(800 - sx, 30), edge);
    EXPECT_EQ(At(800 - 2, 20), edge);
    EXPECT_EQ(At(800 - 2, 37), edge);
    // The pictures: black where they are available; with one layer only
    // the layer menu is grey.
    const int x = 800 + (sx - 13) / 2 - sx + 1;
    int black = 0;
    int grey = 0;
    for (int y = 22; y < 35; ++y) {
        for (int i = 0; i < 13; ++i) {
            const COLORREF c = At(x + i, y);
            black += c == kBlack;
            grey += c == RGB(160, 160, 160);
        }
    }
    EXPECT_EQ(black, 0);
    EXPECT_GT(grey, 10);
}

TEST_F(ViewPaint, OneObjectIsRepaintedWithinItsExtentsAndMargin)
{
    MakeInchDrawing(m_doc);
    auto* shape = new SolidRect(100, 100, 200, 200, RGB(0, 0, 255));
    m_doc.AddShape(shape);
    Show();
    EXPECT_FALSE(m_view->HasInvalidArea());
    m_view->Services().InvalidateShape(shape, true);
    const POINT a = ClientOf(100, 100);
    const POINT b = ClientOf(200, 200);
    // 13 points round the extents, then 3 pixels.
    EXPECT_EQ(m_view->GetInvalidBounds(), (RECT{a.x - 16, a.y - 16, b.x + 16, b.y + 16}));
    m_view->UpdateWindow();
    m_view->Services().InvalidateShape(shape, false);
    EXPECT_EQ(m_view->GetInvalidBounds(), (RECT{a.x - 14, a.y - 14, b.x + 14, b.y + 14}));
    // At twice the size the margin doubles.
    m_view->UpdateWindow();
    m_doc.ZoomBy(2.0, 1, 0, 0);
    m_view->UpdateWindow();
    m_view->Services().InvalidateShape(shape, true);
    const POINT c = ClientOf(100, 100);
    EXPECT_EQ(m_view->GetInvalidBounds().left, c.x - 26 - 3);
}

// Many objects repainted together cover what repainting each of them
// covers, at whole and fractional zooms, with and without the rulers, for
// the thick and the thin margin (every object reaches into the window, so
// that the bounds of the one and of the other are the same).
TEST_F(ViewPaint, ManyObjectsAreRepaintedWithinWhatEachOfThemIs)
{
    MakeInchDrawing(m_doc);
    std::vector<CVQShape*> shapes;
    for (int i = 0; i < 60; ++i) {
        const double x = 5 + (i * 37) % 140 + i * 0.3;
        const double y = 3 + (i * 53) % 110 + i * 0.7;
        auto* shape = new SolidRect(x, y, x + 1 + (i % 7) * 4.5, y + 0.5 + (i % 5) * 6.25, RGB(0, 0, 255));
        m_doc.AddShape(shape);
        shapes.push_back(shape);
    }
    shapes.insert(shapes.begin() + 17, nullptr);
    Show();
    const Setting settings[] = {
        {"as opened", [] {}},
        {"twice the size", [&] { m_doc.ZoomBy(2.0, 1, 0, 0); }},
        {"a fractional zoom", [&] { m_doc.ZoomBy(0.37, 1, 0, 0); }},
        {"rulers toggled", [&] {
             m_doc.SetRulersShown(m_doc.RulersShown() ? 0 : 1);
             m_doc.UpdateAllViews(nullptr, kHintLayout);
         }},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        setting.apply();
        for (const bool thick : {true, false})
            ExpectRepaintedAsEach(shapes, thick);
    }
}

// A selection of thousands of objects repainted together in a zoomed-in
// view, which their first thousands already cover or do not: the same as
// repainting each of them, whether the walk could stop early or not.
TEST_F(ViewPaint, ThousandsOfObjectsAreRepaintedAsEachOfThemIs)
{
    MakeInchDrawing(m_doc);
    std::vector<CVQShape*> shapes;
    // First a band along the left, then a spread to the right and below
    // that only the later objects reach, then small objects in the middle.
    for (int i = 0; i < 5000; ++i) {
        const double y = 2 + (i % 250) * 0.5;
        auto* shape = new SolidRect(2 + (i % 3), y, 3 + (i % 3), y + 0.4, RGB(0, 0, 255));
        m_doc.AddShape(shape);
        shapes.push_back(shape);
    }
    for (int i = 0; i < 3000; ++i) {
        const double x = 4 + (i * 7) % 150 + i * 0.01;
        const double y = 2 + (i * 11) % 120;
        auto* shape = new SolidRect(x, y, x + 0.5, y + 0.5, RGB(255, 0, 0));
        m_doc.AddShape(shape);
        shapes.push_back(shape);
    }
    for (int i = 0; i < 5000; ++i) {
        auto* shape = new SolidRect(60 + (i % 10), 50 + (i % 13), 61 + (i % 10), 51 + (i % 13), RGB(0, 255, 0));
        m_doc.AddShape(shape);
        shapes.push_back(shape);
    }
    auto* cover = new SolidRect(0, 0, 200, 150, RGB(200, 200, 200));
    m_doc.AddShape(cover);
    Show();
    const Setting settings[] = {
        {"as opened", [] {}},
        {"four times the size", [&] { m_doc.ZoomBy(4.0, 1, 0, 0); }},
        {"sixteen times, a fractional step", [&] { m_doc.ZoomBy(4.37, 1, 0, 0); }},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.what);
        setting.apply();
        // On one thread, and in parts on three.
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(threads);
            const PartsOn parts(threads);
            for (const bool thick : {true, false}) {
                ExpectRepaintedAsEach(shapes, thick);
                // Led by an object over the whole drawing, which covers the
                // window at every zoom: the walk may stop after the first
                // thousands.
                std::vector<CVQShape*> covered{cover};
                covered.insert(covered.end(), shapes.begin(), shapes.end());
                ExpectRepaintedAsEach(covered, thick);
                // Only the left band: less than the whole window when zoomed in.
                ExpectRepaintedAsEach(std::vector<CVQShape*>(shapes.begin(), shapes.begin() + 5000), thick);
            }
        }
    }
}

TEST_F(ViewPaint, ScrollingMovesThePictureAsRenderingItAfreshWould)
{
    MakeInchDrawing(m_doc, 2, 2);
    m_doc.AddShape(new SolidRect(100, 100, 700, 900, RGB(0, 0, 255)));
    m_doc.AddShape(new SolidRect(300, 300, 400, 1000, RGB(255, 0, 0)));
    Show();
    ASSERT_TRUE(m_view->Viewport().VerticalBarEnabled());
    ASSERT_TRUE(m_view->Viewport().HorizontalBarEnabled());
    m_view->OnScroll(0xFF00 | CSolvaneView::SB_PAGEDOWN, 0, true);
    m_view->OnScroll(0x00FF | (CSolvaneView::SB_PAGEDOWN << 8), 0, true);
    m_view->OnScroll(0x00FF | (CSolvaneView::SB_LINEUP << 8), 0, true);
    m_view->OnMouseWheel(-240);
    const QImage scrolled = Picture().copy();
    const POINT position{m_view->Viewport().HorizontalPosition(), m_view->Viewport().VerticalPosition()};
    m_view->Invalidate();
    const QImage fresh = Picture().copy();
    EXPECT_EQ(position.x, m_view->Viewport().HorizontalPosition());
    EXPECT_EQ(position.y, m_view->Viewport().VerticalPosition());
    // What the child windows cover is not shown.
    QRegion shown(m_view->rect());
    for (QObject* object : m_view->children()) {
        if (auto* child = qobject_cast<QWidget*>(object); child && child->isVisible())
            shown -= child->geometry();
    }
    int differing = 0;
    for (const QRect& r : shown) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                differing += scrolled.pixel(x, y) != fresh.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace

namespace {

// Values a damaged file may bring: the view lays out and paints them
// without harm and in bounded time.
TEST_F(ViewPaint, OutlandishDrawingValuesPaintWithoutHarm)
{
    struct Case {
        const char* what;
        std::function<void(CSolvaneDoc&)> spoil;
    };
    const Case cases[] = {
        {"no resolution", [](CSolvaneDoc& d) { d.SetResolution(0); }},
        {"negative resolution", [](CSolvaneDoc& d) { d.SetResolution(-72); }},
        {"negative pages", [](CSolvaneDoc& d) { d.SetPageSize(-612, d.PageHeight()); }},
        {"zero pages", [](CSolvaneDoc& d) { d.SetPageGrid(0, d.PagesDown()); d.SetPageGrid(d.PagesAcross(), 0); }},
        {"a huge page count", [](CSolvaneDoc& d) { d.SetPageGrid(2000000000, d.PagesDown()); }},
        {"a deep zoom level", [](CSolvaneDoc& d) { d.SetZoomLevel(20); }},
        {"a shallow zoom level", [](CSolvaneDoc& d) { d.SetZoomLevel(-20); }},
        {"a huge factor", [](CSolvaneDoc& d) { d.SetZoomFactor(1e9); }},
        {"a tiny factor", [](CSolvaneDoc& d) { d.SetZoomFactor(1e-9); }},
        {"an origin far away", [](CSolvaneDoc& d) { d.SetOrigin(LongPoint{-0x7FFFFFFF, 0x7FFFFFFF}); }},
        {"no layers", [](CSolvaneDoc& d) { d.DeleteAllLayers(); }},
        {"an unknown unit", [](CSolvaneDoc& d) { d.SetUnitCode(0x1234); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_view.reset();
        MakeInchDrawing(m_doc);
        m_doc.AddShape(new SolidRect(100, 100, 200, 200, RGB(0, 0, 255)));
        c.spoil(m_doc);
        Show();
        m_view->OnScroll(0x00FF | (CSolvaneView::SB_BOTTOM << 8), 0, true);
        m_view->OnMouseWheel(120);
        m_view->Invalidate();
        EXPECT_FALSE(Picture().isNull());
    }
}

}  // namespace
