// The drag picture drawn in horizontal bands on several threads against the
// same picture drawn as one band: the same pixels, on random drawings of
// every kind of object the bands take (lines with end marks, polylines,
// curves, filled polygons, rectangles turned or not, rounded rectangles,
// circles, ellipses and arcs) with thin, wide, dashed, round-ended,
// translucent and fractional pens, many of them crossing the bands' edges,
// at several zooms; and drawings holding what the bands leave to one thread
// (text, pattern paints) drawn as one band.

#include "ViewTestSupport.h"

#include "document/Layer.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQShapeArray.h"
#include "model/VQText.h"
#include "view/DragPictureBands.h"
#include "support/ShapePoints.h"
#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

LongPoint Spot(double x, double y)
{
    return LongPoint{Pt(x), Pt(y)};
}

// Sets the band switches for a block and puts them back after it.
class BandSettings {
public:
    BandSettings(int threads, int minimumObjects)
        : m_threads(DragPictureBands::threads), m_minimum(DragPictureBands::minimumObjects)
    {
        DragPictureBands::threads = threads;
        DragPictureBands::minimumObjects = minimumObjects;
    }
    ~BandSettings()
    {
        DragPictureBands::threads = m_threads;
        DragPictureBands::minimumObjects = m_minimum;
    }

private:
    int m_threads;
    int m_minimum;
};

// A random pen: a colour, any width code, dash style, position and end
// style, sometimes end marks and translucency.
PenModel RandomPen(std::mt19937& random)
{
    PenModel pen;
    pen.m_kind = kPaintColor;
    pen.m_value = std::int32_t(random() & 0x00FFFFFF);
    static const BYTE widths[] = {1, 1, 1, 2, 3, 5, 8, 14, PenModel::kWidthQuarter, PenModel::kWidthHairline,
                                  PenModel::kWidthThreeQuarter};
    pen.m_widthCode = widths[random() % std::size(widths)];
    const int dash = random() % 4 == 0 ? 1 + int(random() % 5) : 0;
    const int position = int(random() % 3);
    pen.m_flags = BYTE(dash | position << 4);
    if (random() % 3 == 0)
        pen.SetRoundPen();
    if (random() % 4 == 0)
        pen.m_endMarks = BYTE((random() % 6) | (random() % 6) << 4);
    pen.m_opacity = random() % 5 == 0 ? 100 + int(random() % 100) : 255;
    return pen;
}

// A rectangle's corners over a box turned about its first corner by the
// rotation, as a turned rectangle keeps them.
void Turned(CVQRectangle* rect, double x, double y, double w, double h, Fixed rotation)
{
    const LongPoint corners[4] = {Spot(x, y), Spot(x + w, y), Spot(x + w, y + h), Spot(x, y + h)};
    for (int k = 0; k < 4; ++k)
        rect->SetShapePoint(k, RotatePointAbout(corners[k], rotation, corners[0]));
    rect->m_rotation = rotation;
}

// Objects of every kind the bands draw, over 2 x 2 pages, from a point or
// two up to half the drawing's height, so that many cross the edges of
// the bands.
struct BandDrawing {
    explicit BandDrawing(unsigned seed, int objects = 700)
    {
        MakeMetricDrawing(doc, 2, 2);
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        std::mt19937 random(seed);
        auto between = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
        for (int i = 0; i < objects; ++i) {
            const double x = between(20, 1100), y = between(20, 1500);
            const double size = random() % 6 == 0 ? between(100, 700) : between(1, 60);
            const double w = between(0.2, 1.0) * size, h = between(0.2, 1.0) * size;
            CVQShape* shape = nullptr;
            switch (random() % 9) {
            case 0:
                shape = new CVQLineShape(Spot(x, y), Spot(x + w, y + (random() % 2 ? h : -h)), 0);
                break;
            case 1: {
                const int n = 3 + int(random() % 4);
                const bool closed = random() % 2 == 0;
                auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, n, closed);
                for (int k = 0; k < n; ++k)
                    polygon->SetShapePoint(k, Spot(x + between(0, w), y + between(0, h)));
                shape = polygon;
                break;
            }
            case 2: {
                auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
                Turned(rect, x, y, w, h, random() % 3 == 0 ? Fixed(random() % (360 * 65536)) : 0);
                shape = rect;
                break;
            }
            case 3: {
                auto* rounded = WithPoints(new CVQRndRectangle(1),
                                           {Spot(x, y), Spot(x + w, y), Spot(x + w, y + h), Spot(x, y + h)});
                rounded->m_radii = LongPoint{Pt(between(0.5, w / 3)), Pt(between(0.5, h / 3))};
                shape = rounded;
                break;
            }
            case 4:
                shape = WithPoints(new CVQCircle(CVQCircle::kCentreRadius), {Spot(x, y), Spot(x + w / 2, y)});
                break;
            case 5: {
                auto* ellipse = new CVQEllipse(CVQRectangle::kCornerDrawn);
                Turned(ellipse, x, y, w, h, random() % 2 == 0 ? Fixed(random() % (360 * 65536)) : 0);
                shape = ellipse;
                break;
            }
            case 6: {
                auto* arc = WithPoints(new CVQArcShape(CVQArcShape::kThreePoint),
                                       {Spot(x, y), Spot(x + w / 2, y + h), Spot(x + w, y + h / 3)});
                arc->m_direction = CVQArcShape::ThreePointDirection(arc->GetShapePoint(0), arc->GetShapePoint(1),
                                                                    arc->GetShapePoint(2));
                shape = arc;
                break;
            }
            case 7: {
                auto* curve = WithPoints(new CVQBezierShape(4),
                                         {Spot(x, y), Spot(x + w / 3, y + h), Spot(x + w, y + h), Spot(x + w, y)});
                shape = curve;
                break;
            }
            default: {
                auto* spline = new CVQCubicShape(4, random() % 2 == 0);
                shape = WithPoints(spline, {Spot(x, y), Spot(x + w / 3, y + h), Spot(x + w / 2, y), Spot(x + w, y + h)});
                break;
            }
            }
            shape->m_pen = RandomPen(random);
            if (auto* filled = dynamic_cast<CVQFillShape*>(shape)) {
                filled->m_fill.m_kind = random() % 2 == 0 ? kPaintColor : kPaintNone;
                filled->m_fill.m_value = std::int32_t(random() & 0x00FFFFFF);
                filled->m_fill.m_opacity = random() % 4 == 0 ? 128 : 255;
            }
            shape->UpdateExtents();
            doc.AddShape(shape);
        }
        view->Selecting().ClearSelectionList();
    }

    // The active layer's objects back to front, as the drag picture takes them.
    std::vector<CVQShape*> BackToFront() const
    {
        const CLayer& layer = *doc.GetActiveLayer();
        std::vector<CVQShape*> shapes(layer.m_shapes.begin(), layer.m_shapes.end());
        std::reverse(shapes.begin(), shapes.end());
        return shapes;
    }

    // The picture of the objects over the whole drawing at the view's zoom.
    QImage Picture(const std::vector<CVQShape*>& shapes, int alpha, int& bands)
    {
        LongRect all;
        doc.GetActiveLayer()->GetExtents(all, false);
        RECT r{};
        view->Services().GetMapper().LPtoDPRect(r, all);
        QImage picture(std::clamp<int>(r.right - r.left + 8, 1, 4000), std::clamp<int>(r.bottom - r.top + 8, 1, 4000),
                       QImage::Format_ARGB32_Premultiplied);
        bands = DragPictureBands::DrawPicture(picture, POINT{-r.left + 4, -r.top + 4}, view->Services().GetMapper(), &doc,
                                              shapes, alpha);
        return picture;
    }

    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;
};

struct Difference {
    int differing = 0;
    int drawn = 0;
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.differing = -1;
        return d;
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            d.differing += ra[x] != rb[x];
            d.drawn += ra[x] != 0u;
        }
    }
    return d;
}

class DragPictureBandsTest : public ::testing::TestWithParam<unsigned> {};

// Every object kind and pen the bands take, drawn in bands of several
// threads and as one band: the same picture, at the zoom that fits the
// drawing (objects of a few pixels), at 1x and at 4x (lines crossing many
// bands, pens many pixels wide).
TEST_P(DragPictureBandsTest, BandsDrawTheOneBandPicture)
{
    BandDrawing drawing(GetParam());
    const std::vector<CVQShape*> shapes = drawing.BackToFront();
    ASSERT_TRUE(DragPictureBands::CanDrawInBands(shapes));
    for (const int level : {-3, -2, 0, 2}) {
        drawing.doc.SetZoomLevel(level);
        drawing.doc.UpdateAllViews(nullptr, kHintZoom);
        for (const int alpha : {255, 127}) {
            int oneBands = 0, manyBands = 0, sevenBands = 0;
            QImage one, many, seven;
            {
                const BandSettings settings(1, 0);
                one = drawing.Picture(shapes, alpha, oneBands);
            }
            {
                const BandSettings settings(3, 0);
                many = drawing.Picture(shapes, alpha, manyBands);
            }
            {
                const BandSettings settings(7, 0);
                seven = drawing.Picture(shapes, alpha, sevenBands);
            }
            EXPECT_EQ(oneBands, 1);
            // Bands of at least a few rows each: a picture of a few rows
            // has fewer.
            EXPECT_GE(manyBands, std::min(6, one.height() / 32)) << "zoom level " << level;
            EXPECT_GE(sevenBands, std::min(14, one.height() / 32)) << "zoom level " << level;
            const Difference d3 = Compare(one, many), d7 = Compare(one, seven);
            EXPECT_EQ(d3.differing, 0) << "zoom level " << level << ", alpha " << alpha;
            EXPECT_EQ(d7.differing, 0) << "zoom level " << level << ", alpha " << alpha;
            // Much of the picture is drawn on: the comparison shows something.
            EXPECT_GT(d3.drawn, one.width() * one.height() / 50) << "zoom level " << level;
        }
    }
}

// The drag picture a selection drag shows, of a selection in view, of a
// part of it beside the view (the objects there named by the layer's index)
// and of the whole selection: the same picture and place with the objects
// gathered and drawn on several threads as on one.
TEST_P(DragPictureBandsTest, SelectionDragPictureIsTheOneBandPicture)
{
    BandDrawing drawing(GetParam() + 100u);
    CSolvaneView& view = *drawing.view;
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    CVQShapeArray::s_indexMinimum = 0;
    SendCommand(view, kCmdSelectAll);
    ASSERT_GT(view.GetSelection().size(), 100u);
    {
        RECT oneRect{}, bandsRect{};
        QImage one, bands;
        {
            const BandSettings settings(1, 0);
            one = view.Selecting().RenderSelectionImage(oneRect, 0.5, 0);
        }
        {
            const BandSettings settings(4, 0);
            bands = view.Selecting().RenderSelectionImage(bandsRect, 0.5, 0);
        }
        EXPECT_EQ(oneRect, bandsRect);
        const Difference d = Compare(one, bands);
        EXPECT_EQ(d.differing, 0) << "the whole selection";
        EXPECT_GT(d.drawn, one.width() * one.height() / 100);
    }
    for (const int level : {-1, 1}) {
        drawing.doc.SetZoomLevel(level);
        drawing.doc.UpdateAllViews(nullptr, kHintZoom);
        const RECT parts[] = {
            CSolvaneView::CSelectionOperations::DragPictureRect(view.Selecting().DragShownRect(0, 0)),
            CSolvaneView::CSelectionOperations::DragPictureRect(view.Selecting().DragShownRect(-300, 250)),
        };
        for (const RECT& within : parts) {
            RECT oneRect{}, bandsRect{};
            QImage one, bands;
            {
                const BandSettings settings(1, 0);
                one = view.Selecting().RenderSelectionImage(oneRect, 0.5, 0, false, &within);
            }
            {
                const BandSettings settings(4, 0);
                bands = view.Selecting().RenderSelectionImage(bandsRect, 0.5, 0, false, &within);
            }
            ASSERT_EQ(oneRect, bandsRect);
            const Difference d = Compare(one, bands);
            EXPECT_EQ(d.differing, 0) << "zoom level " << level << " at " << within.left << ", " << within.top;
            EXPECT_GT(d.drawn, one.width() * one.height() / 100) << "zoom level " << level;
        }
    }
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

// The threads' pictures serve the next drawing of the same size: what a
// drawing of every object left on them shows nowhere in the picture of a
// few of the objects drawn next, nor in that of none.
TEST(DragPictureBands, PicturesKeptForTheNextDrawingLeaveNothingBehind)
{
    BandDrawing drawing(51u);
    const std::vector<CVQShape*> all = drawing.BackToFront();
    std::vector<CVQShape*> few;
    for (std::size_t i = 0; i < all.size(); i += 7)
        few.push_back(all[i]);
    for (const int threads : {2, 4}) {
        int bands = 0;
        QImage allBands, fewBands, noneBands, fewOne, noneOne;
        {
            const BandSettings settings(threads, 0);
            allBands = drawing.Picture(all, 255, bands);
            fewBands = drawing.Picture(few, 255, bands);
            noneBands = drawing.Picture({}, 255, bands);
        }
        {
            const BandSettings settings(1, 0);
            fewOne = drawing.Picture(few, 255, bands);
            noneOne = drawing.Picture({}, 255, bands);
        }
        ASSERT_EQ(allBands.size(), fewBands.size());
        const Difference d = Compare(fewOne, fewBands);
        EXPECT_EQ(d.differing, 0) << threads << " threads";
        EXPECT_GT(d.drawn, 0);
        EXPECT_LT(d.drawn, Compare(allBands, allBands).drawn / 2);
        EXPECT_EQ(Compare(noneOne, noneBands).differing, 0) << threads << " threads";
    }
}

// A part of the drawing selected, with gaps between the selected objects in
// every part the threads take (which the gathering closes up), and then an
// object of another layer selected too (which comes last), made object by
// object or by Select All and taking objects out: the same
// picture and place on several threads as on one, for the whole selection
// and for a part of it in view. The view's repaint of the selection covers
// the same rectangle too.
TEST_P(DragPictureBandsTest, PartOfTheDrawingSelectedDrawsTheOneBandPicture)
{
    BandDrawing drawing(GetParam() + 200u);
    CSolvaneView& view = *drawing.view;
    const int savedMinimum = CVQShapeArray::s_indexMinimum;
    CVQShapeArray::s_indexMinimum = 0;
    drawing.doc.AddLayer();
    auto* elsewhere = new CVQLineShape(Spot(60, 70), Spot(900, 1300), 0);
    elsewhere->m_pen.m_widthCode = 3;
    elsewhere->UpdateExtents();
    drawing.doc.GetLayer(1)->m_shapes.Add(elsewhere);
    drawing.doc.SetActiveLayer(0);
    CLayer& layer = *drawing.doc.GetActiveLayer();
    std::mt19937 random(GetParam());
    // Runs of selected objects and of unselected ones, of random lengths:
    // selected one by one, or (known to lie in the layer) by Select All
    // with the other runs taken out.
    const bool fromAll = GetParam() % 2 == 0;
    if (fromAll)
        SendCommand(view, kCmdSelectAll);
    bool selecting = true;
    int left = 0;
    for (CVQShape* shape : layer.m_shapes) {
        if (left-- <= 0) {
            selecting = !selecting;
            left = int(random() % 40);
        }
        if (selecting && !fromAll)
            view.Services().SelectShape(shape, true, true);
        else if (!selecting && fromAll)
            view.Services().DeselectShape(shape, false);
    }
    ASSERT_GT(view.GetSelection().size(), 100u);
    ASSERT_LT(view.GetSelection().size(), layer.m_shapes.GetSize());

    struct Case {
        const char* what;
        int level;
        std::int64_t shiftX, shiftY;
        bool whole;
    };
    const Case cases[] = {
        {"the whole selection", 0, 0, 0, true},
        {"in view", -1, 0, 0, false},
        {"in view, zoomed in", 1, 0, 0, false},
        {"beside the view", 1, -300, 250, false},
    };
    for (const bool withElsewhere : {false, true}) {
        if (withElsewhere)
            view.Services().SelectShape(elsewhere, true, true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(withElsewhere ? "with an object of another layer" : "of the active layer only");
            drawing.doc.SetZoomLevel(c.level);
            drawing.doc.UpdateAllViews(nullptr, kHintZoom);
            const RECT within = CSolvaneView::CSelectionOperations::DragPictureRect(view.Selecting().DragShownRect(c.shiftX, c.shiftY));
            RECT oneRect{}, bandsRect{};
            QImage one, bands;
            RECT oneRepaint{}, bandsRepaint{};
            {
                const BandSettings settings(1, 0);
                one = view.Selecting().RenderSelectionImage(oneRect, 0.5, 0, false, c.whole ? nullptr : &within);
                view.UpdateWindow();
                view.Selecting().InvalidateSelection();
                oneRepaint = view.GetInvalidBounds();
            }
            {
                const BandSettings settings(3, 0);
                bands = view.Selecting().RenderSelectionImage(bandsRect, 0.5, 0, false, c.whole ? nullptr : &within);
                view.UpdateWindow();
                view.Selecting().InvalidateSelection();
                bandsRepaint = view.GetInvalidBounds();
            }
            ASSERT_EQ(oneRect, bandsRect);
            EXPECT_EQ(oneRepaint, bandsRepaint);
            const Difference d = Compare(one, bands);
            EXPECT_EQ(d.differing, 0);
            EXPECT_GT(d.drawn, one.width() * one.height() / 200);
        }
    }
    CVQShapeArray::s_indexMinimum = savedMinimum;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DragPictureBandsTest, ::testing::Values(31u, 32u, 33u, 34u, 35u));

// Objects whose drawing the bands leave to one thread: a text among the
// objects, or a pen or fill of a pattern, keeps the whole picture on one
// band, drawn as before.
TEST(DragPictureBands, TextAndPatternsKeepToOneBand)
{
    BandDrawing drawing(41u, 200);
    std::vector<CVQShape*> shapes = drawing.BackToFront();
    ASSERT_TRUE(DragPictureBands::CanDrawInBands(shapes));
    const BandSettings settings(4, 0);

    auto* text = new CVQText(CVQText::kFixedFrame);
    WithPoints(text, {Spot(40, 40), Spot(200, 40), Spot(200, 90), Spot(40, 90)});
    text->UpdateExtents();
    drawing.doc.AddShape(text);
    shapes.push_back(text);
    EXPECT_FALSE(DragPictureBands::CanDrawInBands(shapes));
    int bands = 0;
    drawing.Picture(shapes, 255, bands);
    EXPECT_EQ(bands, 1);
    shapes.pop_back();

    const auto firstFilled = std::find_if(shapes.begin(), shapes.end(), [](CVQShape* shape) {
        return dynamic_cast<CVQFillShape*>(shape) != nullptr;
    });
    ASSERT_NE(firstFilled, shapes.end());
    auto* patterned = static_cast<CVQFillShape*>(*firstFilled);
    const FillModel fill = patterned->m_fill;
    patterned->m_fill.m_kind = kPaintPattern;
    patterned->m_fill.m_value = 0;
    EXPECT_FALSE(DragPictureBands::CanDrawInBands(shapes));
    drawing.Picture(shapes, 255, bands);
    EXPECT_EQ(bands, 1);
    patterned->m_fill = fill;

    shapes.back()->m_pen.m_kind = kPaintPattern;
    EXPECT_FALSE(DragPictureBands::CanDrawInBands(shapes));
    shapes.back()->m_pen.m_kind = kPaintColor;
    EXPECT_TRUE(DragPictureBands::CanDrawInBands(shapes));
    drawing.Picture(shapes, 255, bands);
    EXPECT_GT(bands, 1);
}

} // namespace
