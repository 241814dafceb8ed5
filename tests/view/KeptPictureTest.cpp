// The drawing view's repaints over its kept picture and its gathered handle
// squares: a large selection's handles gathered and drawn in one pass give
// the pixels of each handle drawn alone (objects that draw lines among
// their handles included); a repaint after a change of the selection alone
// copies the kept picture (it draws no object again) and shows what a
// whole new rendering shows; a change of the drawing, a scroll and a zoom
// bring the picture up to date.

#include "ViewTestSupport.h"
#include "SnapshotBytes.h"

#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"

#include "model/VQBezierShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQText.h"
#include "view/DragPictureBands.h"
#include "view/SelectionOperations.h"
#include "view/commands/ViewEditor.h"
#include "platform/ScriptedTrackSource.h"

#include <QPainter>
#include <QWidget>

#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

LongPoint Spot(double x, double y)
{
    return LongPoint{Pt(x), Pt(y)};
}

class HandlesGatheredFrom {
public:
    explicit HandlesGatheredFrom(std::size_t from) : m_saved(CSolvaneView::HandlesGatheredFrom())
    {
        CSolvaneView::SetHandlesGatheredFrom(from);
    }
    ~HandlesGatheredFrom() { CSolvaneView::SetHandlesGatheredFrom(m_saved); }

private:
    std::size_t m_saved;
};

// The threads the view's passes over many objects take, and the fewest
// objects worth them, for a scope.
class PassThreads {
public:
    PassThreads(int threads, int minimumObjects)
        : m_threads(DragPictureBands::threads), m_minimum(DragPictureBands::minimumObjects)
    {
        DragPictureBands::threads = threads;
        DragPictureBands::minimumObjects = minimumObjects;
    }
    ~PassThreads()
    {
        DragPictureBands::threads = m_threads;
        DragPictureBands::minimumObjects = m_minimum;
    }

private:
    int m_threads;
    int m_minimum;
};

// Objects of every kind whose handles draw differently, crowded so that
// their handle squares overlap: lines and polygons (some locked, some at
// the same points), Béziers and poly-splines (their control polygons run
// between the handles), texts of fixed size (a dotted frame) and
// auto-resizing ones.
void AddCrowd(CSolvaneDoc& doc, unsigned seed, int count)
{
    std::mt19937 random(seed);
    const auto coordinate = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(20, 300), y = coordinate(20, 300);
        CVQShape* shape = nullptr;
        switch (i % 6) {
        case 0:
        case 1:
            shape = MakeBoxPolygonOrLine(i % 2 == 1, x, y, coordinate(1, 12), coordinate(1, 12));
            break;
        case 2: {
            auto* bezier = new CVQBezierShape(4);
            for (int k = 0; k < 4; ++k)
                bezier->SetShapePoint(k, Spot(x + coordinate(0, 20), y + coordinate(0, 20)));
            shape = bezier;
            break;
        }
        case 3: {
            auto* spline = new CVQPolygonShape(CVQPolygonShape::kPolySpline, 4, i % 4 == 3);
            for (int k = 0; k < 4; ++k)
                spline->SetShapePoint(k, Spot(x + coordinate(0, 20), y + coordinate(0, 20)));
            spline->m_fill.m_kind = kPaintNone;
            shape = spline;
            break;
        }
        default: {
            auto* text = new CVQText(i % 12 == 4 ? CVQText::kFixedFrame : CVQText::kAutoResize);
            const double w = coordinate(4, 30), h = coordinate(4, 14);
            const LongPoint corners[4] = {Spot(x, y), Spot(x + w, y), Spot(x + w, y + h), Spot(x, y + h)};
            for (int k = 0; k < 4; ++k)
                text->SetShapePoint(k, corners[k]);
            shape = text;
            break;
        }
        }
        shape->m_locked = random() % 5 == 0 ? 1 : 0;
        shape->UpdateExtents();
        doc.AddShape(shape);
        // Now and then a copy on the same points: its squares cancel the first's.
        if (i % 7 == 0 && (i % 6 == 0 || i % 6 == 1)) {
            CVQShape* twin = MakeBoxPolygonOrLine(i % 2 == 1, 0, 0, 1, 1);
            for (int k = 0; k < shape->GetNumShapePoints(); ++k)
                twin->SetShapePoint(k, shape->GetShapePoint(k));
            twin->m_locked = shape->m_locked;
            twin->UpdateExtents();
            doc.AddShape(twin);
        }
    }
}

class KeptPicture : public ViewFixture {
protected:
    void Make(unsigned seed, int count)
    {
        MakeMetricDrawing(m_doc);
        AddCrowd(m_doc, seed, count);
        Show(640, 480);
    }
    // The whole window rendered from nothing without a kept picture; then
    // the picture kept again and made, so that what follows starts from it.
    QImage Fresh()
    {
        m_view->KeepPicture(false);
        m_view->UpdateWindow();
        const QImage fresh = Shown();
        m_view->KeepPicture(true);
        m_view->UpdateWindow();
        return fresh;
    }
    QImage Updated()
    {
        m_view->UpdateWindow();
        return Shown();
    }
    // The back buffer as the window shows it: what lies under the child
    // windows (scroll bars, the status fields) is never shown, nor rendered
    // again by a paint, so it keeps whatever an earlier paint left there.
    QImage Shown() const
    {
        QImage shown = m_view->BackBuffer().copy();
        QPainter painter(&shown);
        for (QObject* child : m_view->children()) {
            const auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget->isVisible() && !widget->isWindow())
                painter.fillRect(widget->geometry(), Qt::magenta);
        }
        return shown;
    }
    void Zoom(bool fit)
    {
        if (fit) {
            const POINT size = m_view->Services().GetViewportSize();
            m_doc.SetZoomFactor(m_doc.GetFitFactor(SIZE{size.x, size.y}));
        } else {
            m_doc.SetZoomFactor(0.0);
            m_doc.SetZoomLevel(2);
        }
        m_doc.UpdateAllViews(nullptr, kHintZoom);
        m_view->UpdateWindow();
    }
};

class KeptPictureSeeds : public KeptPicture, public ::testing::WithParamInterface<unsigned> {};

TEST_P(KeptPictureSeeds, GatheredHandlesHaveThePixelsOfEachDrawnAlone)
{
    {
        Make(GetParam(), 400);
        for (const bool fit : {false, true}) {
            SCOPED_TRACE(fit ? "fit zoom" : "4x");
            Zoom(fit);
            SendCommand(*m_view, kCmdSelectAll);
            // Some of the selection taken out, so that the layer's order and
            // the selection's differ.
            const std::vector<CVQShape*> all = m_view->GetSelection();
            for (std::size_t i = 0; i < all.size(); i += 9)
                m_view->Services().DeselectShape(all[i], false);
            ASSERT_GT(m_view->GetSelection().size(), 300u);
            QImage alone;
            {
                const HandlesGatheredFrom from(SIZE_MAX);
                alone = Fresh();
            }
            // Gathered on the calling thread, and on several (each run of
            // objects between two that draw lines split among them).
            QImage gathered;
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(threads);
                const PassThreads passes(threads, 1);
                const HandlesGatheredFrom from(0);
                gathered = Fresh();
                EXPECT_TRUE(gathered == alone);
            }
            m_view->Selecting().DeselectAll();
            EXPECT_FALSE(Fresh() == gathered) << "the handles show";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeptPictureSeeds, ::testing::Values(3u, 4u));

// Handles among which their objects draw lines (curves, splines, framed
// texts), kept over repaints while nothing under them changed: a whole
// repaint, a part of the window and the overlay alone show what each
// handle drawn alone shows; once the pixels under them change (the Edit
// Datum tool's cross, drawn before the handles) they are drawn anew.
TEST_F(KeptPicture, KeptLinedHandlesShowWhatEachDrawnAloneShows)
{
    Make(6, 400);
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fit zoom" : "4x");
        Zoom(fit);
        SendCommand(*m_view, kCmdSelectAll);
        const std::vector<CVQShape*> all = m_view->GetSelection();
        for (std::size_t i = 0; i < all.size(); i += 11)
            m_view->Services().DeselectShape(all[i], false);
        const auto alone = [&] {
            const HandlesGatheredFrom from(SIZE_MAX);
            return Fresh();
        };
        const QImage first = alone();
        const HandlesGatheredFrom from(0);
        EXPECT_TRUE(Fresh() == first);
        m_view->Invalidate();
        EXPECT_TRUE(Updated() == first);
        const RECT part{90, 70, 310, 260};
        m_view->InvalidateRect(&part);
        EXPECT_TRUE(Updated() == first);
        m_view->InvalidateOverlay(nullptr);
        EXPECT_TRUE(Updated() == first);
        m_view->InvalidateOverlay(&part);
        EXPECT_TRUE(Updated() == first);
        // The cross at the first selected object's datum, under the handles.
        m_view->Editor().SetCurrentTool(kToolDatumEdit);
        m_view->InvalidateOverlay(nullptr);
        const QImage crossed = Updated();
        EXPECT_FALSE(crossed == first);
        EXPECT_TRUE(crossed == alone());
        m_view->Editor().SetCurrentTool(kToolArrow);
        m_view->InvalidateOverlay(nullptr);
        EXPECT_TRUE(Updated() == first);
    }
}

// A polygon draws a handle at each vertex and, as a plain or parallel
// polygon, at the middle of each edge (the closing one when closed): the
// squares its DrawHandles draws are those of GetHandle, each drawn alone.
TEST(PolygonHandles, DrawnAtEveryHandleGetHandleGives)
{
    CSolvaneDoc doc;
    CMapper mapper;
    std::mt19937 random(31);
    std::uniform_real_distribution<double> coordinate(10, 190);
    for (const std::int32_t kind : {CVQPolygonShape::kPolygon, CVQPolygonShape::kParallel}) {
        for (const bool closed : {false, true}) {
            for (int n = 1; n <= 6; ++n) {
                SCOPED_TRACE(::testing::Message() << "kind " << kind << (closed ? " closed, " : " open, ") << n);
                CVQPolygonShape polygon(kind, n, closed);
                for (int k = 0; k < n; ++k)
                    polygon.SetShapePoint(k, Spot(std::round(coordinate(random)), std::round(coordinate(random))));
                polygon.m_locked = n % 2;
                const auto draw = [&](const std::function<void(CDrawContext&)>& how) {
                    QImage image(200, 200, QImage::Format_RGB32);
                    image.fill(0xFFFFFFFFu);
                    CDC dc(image);
                    CDrawContext context(&dc, &mapper, &doc.Tables());
                    how(context);
                    return image;
                };
                const QImage drawn = draw([&](CDrawContext& c) { polygon.DrawHandles(c); });
                const QImage each = draw([&](CDrawContext& c) {
                    for (int h = 0; h < polygon.GetNumHandles(); ++h)
                        c.DrawHandle(polygon.GetHandle(h), polygon.m_locked != 0);
                });
                EXPECT_TRUE(drawn == each);
                // (A closed polygon of one point has its edge's middle on
                // its vertex: the two squares cancel.)
                QImage blank(200, 200, QImage::Format_RGB32);
                blank.fill(0xFFFFFFFFu);
                EXPECT_EQ(drawn == blank, closed && n == 1);
            }
        }
    }
}

// A small selection, below the gathering, and one of a single object that
// draws lines among its handles, each beside its one-by-one pixels.
TEST_F(KeptPicture, SmallSelectionsAndLinedHandlesDrawAsAlone)
{
    Make(5, 60);
    const std::vector<CVQShape*> shapes(m_doc.GetActiveLayer()->m_shapes.begin(),
                                        m_doc.GetActiveLayer()->m_shapes.end());
    for (const std::size_t count : {std::size_t(1), std::size_t(2), std::size_t(7), shapes.size()}) {
        SCOPED_TRACE(count);
        m_view->Selecting().DeselectAll();
        for (std::size_t i = 0; i < count; ++i)
            m_view->Services().SelectShape(shapes[(i * 5 + 2) % shapes.size()], true, true);
        QImage gathered, alone;
        {
            const HandlesGatheredFrom from(0);
            gathered = Fresh();
        }
        {
            const HandlesGatheredFrom from(SIZE_MAX);
            alone = Fresh();
        }
        EXPECT_TRUE(gathered == alone);
    }
}

// Each selection command, then the repaint it asks for: the window shows
// what a whole new rendering shows.
TEST_F(KeptPicture, SelectionCommandsShowWhatAWholeRenderingShows)
{
    Make(7, 300);
    struct Step {
        const char* name;
        std::function<void(CSolvaneView&, const std::vector<CVQShape*>&)> run;
    };
    const std::vector<Step> steps = {
        {"Select All", [](CSolvaneView& v, const auto&) { SendCommand(v, kCmdSelectAll); }},
        {"Select None", [](CSolvaneView& v, const auto&) { SendCommand(v, kCmdSelectNone); }},
        {"a marquee", [](CSolvaneView& v, const auto&) { v.Selecting().SelectShapesInRect(LongRect{Pt(40), Pt(40), Pt(200), Pt(220)}, true); }},
        {"one object added", [](CSolvaneView& v, const auto& s) { v.Services().SelectShape(s[17], true, false); }},
        {"one object taken out", [](CSolvaneView& v, const auto& s) { v.Services().DeselectShape(s[17], true); }},
        {"another in place of all", [](CSolvaneView& v, const auto& s) { v.Services().SelectShape(s[30], false, false); }},
        {"Select All again", [](CSolvaneView& v, const auto&) { SendCommand(v, kCmdSelectAll); }},
        {"deselected", [](CSolvaneView& v, const auto&) { v.Selecting().DeselectAll(); }},
    };
    const std::vector<CVQShape*> shapes(m_doc.GetActiveLayer()->m_shapes.begin(),
                                        m_doc.GetActiveLayer()->m_shapes.end());
    for (const bool fit : {true, false}) {
        Zoom(fit);
        for (const Step& step : steps) {
            SCOPED_TRACE(::testing::Message() << step.name << (fit ? ", fit zoom" : ", 4x"));
            step.run(*m_view, shapes);
            const QImage shown = Updated();
            EXPECT_TRUE(shown == Fresh());
        }
    }
}

// A change of the selection alone does not draw the objects again: an
// object moved without telling the view stays where the picture has it
// through Select All and Select None, and shows moved once the view is
// told of its change.
TEST_F(KeptPicture, SelectionChangesCopyThePictureAndDrawingChangesRenderIt)
{
    MakeMetricDrawing(m_doc);
    auto* rect = new SolidRect(100, 100, 140, 130, RGB(200, 0, 0));
    m_doc.AddShape(rect);
    Show(640, 480);
    const POINT before = ClientOf(120, 115);
    const POINT after = ClientOf(320, 115);
    ASSERT_EQ(PixelAt(Updated(), before.x, before.y), RGB(200, 0, 0));

    rect->m_points[0] = Spot(300, 100);
    rect->m_points[1] = Spot(340, 130);
    rect->UpdateExtents();
    SendCommand(*m_view, kCmdSelectAll);
    SendCommand(*m_view, kCmdSelectNone);
    QImage shown = Updated();
    EXPECT_EQ(PixelAt(shown, before.x, before.y), RGB(200, 0, 0)) << "the kept picture";
    EXPECT_EQ(PixelAt(shown, after.x, after.y), kWhite);

    // Without the kept picture the same commands draw it where it is now.
    m_view->KeepPicture(false);
    m_view->UpdateWindow();
    SendCommand(*m_view, kCmdSelectAll);
    SendCommand(*m_view, kCmdSelectNone);
    shown = Updated();
    EXPECT_EQ(PixelAt(shown, after.x, after.y), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(shown, before.x, before.y), kWhite);

    // With it again, a change the view is told of (the old place and the
    // new) shows, whatever selection change comes with it.
    m_view->KeepPicture(true);
    m_view->UpdateWindow();
    m_view->Services().InvalidateShape(rect, true);
    rect->m_points[0] = Spot(100, 100);
    rect->m_points[1] = Spot(140, 130);
    rect->UpdateExtents();
    m_view->Services().InvalidateShape(rect, true);
    SendCommand(*m_view, kCmdSelectAll);
    shown = Updated();
    EXPECT_EQ(PixelAt(shown, before.x, before.y), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(shown, after.x, after.y), kWhite);
    EXPECT_TRUE(shown == Fresh());
}

// Lines and boxes whose handles are squares alone, over the whole sheet,
// every lockedEvery-th locked (none with 0).
void AddPlain(CSolvaneDoc& doc, unsigned seed, int count, int lockedEvery)
{
    std::mt19937 random(seed);
    const auto coordinate = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    for (int i = 0; i < count; ++i) {
        CVQShape* shape = MakeBoxPolygonOrLine(i % 2 == 1, coordinate(10, 560), coordinate(10, 760), coordinate(1, 9),
                                               coordinate(1, 9));
        shape->m_locked = lockedEvery > 0 && i % lockedEvery == 0 ? 1 : 0;
        shape->UpdateExtents();
        doc.AddShape(shape);
    }
}

// A selection large enough for the ways a large one is kept and shown
// (emptied and taken back whole, invalidated by a look over all of it,
// its handles gathered on several threads in one pass): each step of the
// user's shows what a whole new rendering shows, and Undo and Redo of the
// nudge and of the delete bring back the drawing's bytes and the selection.
class KeptPictureLarge : public KeptPicture, public ::testing::WithParamInterface<int> {};

TEST_P(KeptPictureLarge, SelectionStepsShowWhatAWholeRenderingShows)
{
    const int lockedEvery = GetParam();
    constexpr int kObjects = 6000;
    MakeMetricDrawing(m_doc);
    AddPlain(m_doc, 21, kObjects, lockedEvery);
    Show(640, 480);
    const PassThreads passes(3, 1);
    const std::size_t all = kObjects;
    const std::size_t unlocked = all - std::size_t(lockedEvery > 0 ? (kObjects + lockedEvery - 1) / lockedEvery : 0);
    for (const bool fit : {true, false}) {
        SCOPED_TRACE(fit ? "fit zoom" : "4x");
        Zoom(fit);
        const QByteArray original = DrawingSnapshotBytes(m_doc);
        struct Step {
            const char* name;
            std::function<void()> run;
            std::size_t selected;
        };
        const std::vector<Step> steps = {
            {"Select All", [&] { SendCommand(*m_view, kCmdSelectAll); }, all},
            {"Select None", [&] { SendCommand(*m_view, kCmdSelectNone); }, 0},
            {"Select All again", [&] { SendCommand(*m_view, kCmdSelectAll); }, all},
            {"a nudge", [&] { m_view->OnKeyDown(VK_RIGHT, false); }, unlocked},
            {"Undo of the nudge", [&] { SendCommand(*m_view, kCmdEditUndo); }, all},
            {"Delete", [&] { SendCommand(*m_view, kCmdEditClear); }, 0},
            {"Undo of the delete", [&] { SendCommand(*m_view, kCmdEditUndo); }, all},
            {"Redo of the delete", [&] { SendCommand(*m_view, kCmdEditRedo); }, 0},
            {"Undo again", [&] { SendCommand(*m_view, kCmdEditUndo); }, all},
            {"deselected", [&] { m_view->Selecting().DeselectAll(); }, 0},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.run();
            EXPECT_EQ(m_view->GetSelection().size(), step.selected);
            const QImage shown = Updated();
            EXPECT_TRUE(shown == Fresh());
            if (step.selected == all) {
                // Gathered on several threads: the pixels of each drawn alone.
                QImage alone;
                {
                    const HandlesGatheredFrom from(SIZE_MAX);
                    alone = Fresh();
                }
                EXPECT_TRUE(alone == shown);
            }
        }
        EXPECT_TRUE(DrawingSnapshotBytes(m_doc) == original) << "the drawing after Undo";
        m_view->UndoHistory().PushUndo(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Locked, KeptPictureLarge, ::testing::Values(0, 97));

// The handle squares of a large selection are kept between repaints while
// nothing they come from changes. After each kind of change (of the
// selection, of selected objects through commands, Undo and Redo, of their
// locking, of the drawing as the view hears of it, of the layer, the
// scroll, the zoom and the window's size) the repaint that follows, and a
// whole repaint after it, show the pixels of every handle drawn alone.
TEST_P(KeptPictureLarge, KeptHandlesFollowEveryChange)
{
    const int lockedEvery = GetParam();
    constexpr int kObjects = 6000;
    MakeMetricDrawing(m_doc);
    AddPlain(m_doc, 23, kObjects, lockedEvery);
    Show(640, 480);
    const PassThreads passes(3, 1);
    const std::vector<CVQShape*> shapes(m_doc.GetActiveLayer()->m_shapes.begin(),
                                        m_doc.GetActiveLayer()->m_shapes.end());
    const auto alone = [&] {
        const HandlesGatheredFrom from(SIZE_MAX);
        return Fresh();
    };
    // An object of the selection moved by a point to the right, the view
    // told of its old place and its new one as an edit tells it.
    const auto moveTold = [&](CVQShape* shape) {
        m_view->Services().InvalidateShape(shape, true);
        for (int k = 0; k < shape->GetNumShapePoints(); ++k) {
            LongPoint p = shape->GetShapePoint(k);
            p.x += Pt(1);
            shape->SetShapePoint(k, p);
        }
        shape->UpdateExtents();
        m_view->Services().InvalidateShape(shape, true);
    };
    CLayer* layer = m_doc.GetActiveLayer();
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"Select All", [&] { SendCommand(*m_view, kCmdSelectAll); }},
        {"the whole window again", [&] { m_view->Invalidate(); }},
        {"the overlay again", [&] { m_view->InvalidateOverlay(nullptr); }},
        {"a part of the overlay again", [&] {
             const RECT part{120, 90, 300, 260};
             m_view->InvalidateOverlay(&part);
         }},
        {"a nudge", [&] { m_view->OnKeyDown(VK_RIGHT, false); }},
        {"Undo", [&] { SendCommand(*m_view, kCmdEditUndo); }},
        {"Redo", [&] { SendCommand(*m_view, kCmdEditRedo); }},
        {"Undo again", [&] { SendCommand(*m_view, kCmdEditUndo); }},
        {"Lock", [&] { SendCommand(*m_view, kCmdLock); }},
        {"Unlock", [&] { SendCommand(*m_view, kCmdUnlock); }},
        {"one object taken out", [&] { m_view->Services().DeselectShape(shapes[40], true); }},
        {"it selected again", [&] { m_view->Services().SelectShape(shapes[40], true, false); }},
        {"an object moved, the view told", [&] { moveTold(shapes[41]); }},
        {"an object moved, the views told by the drawing", [&] {
             shapes[42]->SetShapePoint(0, Spot(300, 300));
             shapes[42]->UpdateExtents();
             m_doc.UpdateAllViews(nullptr, kHintAttributes);
         }},
        {"an object moved, the drawing marked changed, the window repainted", [&] {
             shapes[43]->SetShapePoint(0, Spot(310, 320));
             shapes[43]->UpdateExtents();
             m_doc.SetModifiedFlag();
             m_view->Invalidate();
         }},
        {"the layer hidden", [&] {
             layer->m_hidden = 1;
             m_doc.OnLayersChanged();
         }},
        {"the layer shown", [&] {
             layer->m_hidden = 0;
             m_doc.OnLayersChanged();
         }},
        {"the layer greyed", [&] {
             layer->m_grayed = 1;
             m_doc.OnLayersChanged();
         }},
        {"the layer plain again", [&] {
             layer->m_grayed = 0;
             m_doc.OnLayersChanged();
         }},
        {"zoomed to fit", [&] { Zoom(true); }},
        {"zoomed to 4x", [&] { Zoom(false); }},
        {"scrolled", [&] { m_view->ScrollTo(m_view->Viewport().HorizontalPosition() + 170, m_view->Viewport().VerticalPosition() + 90); }},
        {"scrolled back a little", [&] { m_view->ScrollTo(m_view->Viewport().HorizontalPosition() - 13, m_view->Viewport().VerticalPosition() - 7); }},
        {"resized", [&] { m_view->resize(600, 430); }},
        {"resized back", [&] { m_view->resize(640, 480); }},
        {"Select None", [&] { SendCommand(*m_view, kCmdSelectNone); }},
        {"Select All again", [&] { SendCommand(*m_view, kCmdSelectAll); }},
        {"a marquee round a part", [&] {
             m_view->Selecting().SelectShapesInRect(LongRect{Pt(40), Pt(40), Pt(300), Pt(420)}, true);
         }},
        {"Select All after it", [&] { SendCommand(*m_view, kCmdSelectAll); }},
        {"every third object taken out as a change of the selection alone", [&] {
             const CSolvaneView::CSelectionOnlyRepaint only = m_view->Selecting().RepaintSelectionOnly();
             for (std::size_t i = 0; i < shapes.size(); i += 3)
                 m_view->Services().DeselectShape(shapes[i], true);
         }},
        {"Select All after that", [&] { SendCommand(*m_view, kCmdSelectAll); }},
        {"Delete", [&] { SendCommand(*m_view, kCmdEditClear); }},
        {"Undo of the delete", [&] { SendCommand(*m_view, kCmdEditUndo); }},
    };
    for (const bool fit : {true, false}) {
        SCOPED_TRACE(fit ? "from fit zoom" : "from 4x");
        Zoom(fit);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.run();
            const QImage shown = Updated();
            EXPECT_TRUE(shown == alone());
            m_view->Invalidate();
            EXPECT_TRUE(Updated() == alone()) << "repainted as it stands";
        }
        ASSERT_EQ(m_view->GetSelection().size(), std::size_t(kObjects));
        m_view->Selecting().DeselectAll();
        m_view->UndoHistory().PushUndo(0);
    }
}

// The kept squares are what a repaint shows while nothing the view hears of
// changed: an object moved without telling the view keeps its squares where
// they were through a whole repaint and through Select None and Select All
// again, and shows them at its new place once the view is told.
TEST_F(KeptPicture, KeptHandlesServeUntilTheViewHearsOfAChange)
{
    MakeMetricDrawing(m_doc);
    AddPlain(m_doc, 25, int(CViewSelection::kKeptFrom) + 100, 0);
    Show(640, 480);
    Zoom(true);
    SendCommand(*m_view, kCmdSelectAll);
    m_view->UpdateWindow();
    CVQShape* shape = m_doc.GetActiveLayer()->m_shapes.GetAt(7);
    m_view->Services().InvalidateShape(shape, true);
    m_view->UpdateWindow();
    m_view->Invalidate();
    m_view->UpdateWindow();
    for (int k = 0; k < shape->GetNumShapePoints(); ++k) {
        LongPoint p = shape->GetShapePoint(k);
        p.y += Pt(40);
        shape->SetShapePoint(k, p);
    }
    shape->UpdateExtents();
    m_view->Invalidate();
    // The object drawn at its new place, its squares still at the old.
    const QImage shown = Updated();
    // Select None and Select All again (the same selection taken back): the
    // same squares, not gathered again.
    SendCommand(*m_view, kCmdSelectNone);
    m_view->UpdateWindow();
    SendCommand(*m_view, kCmdSelectAll);
    EXPECT_TRUE(Updated() == shown);
    QImage drawnAlone;
    {
        const HandlesGatheredFrom from(SIZE_MAX);
        drawnAlone = Fresh();
    }
    EXPECT_FALSE(shown == drawnAlone);
    m_view->Services().InvalidateShape(shape, true);
    EXPECT_TRUE(Updated() == drawnAlone);
}

// A view whose tracking loops run on the view's own source (so that the view
// knows a loop runs) but play a script, a probe run as the loop asks for its
// first event.
class ProbedLoopView : public CSolvaneView {
public:
    using CSolvaneView::CSolvaneView;
    std::unique_ptr<TrackSource> CaptureMouse() override
    {
        class Probed : public ScriptedTrackSource {
        public:
            Probed(ManualTrackClock& clock, std::unique_ptr<TrackSource> own, std::function<void()> probe)
                : ScriptedTrackSource(clock), m_own(std::move(own)), m_probe(std::move(probe))
            {
            }
            TrackEvent Next() override
            {
                if (m_probe)
                    std::exchange(m_probe, {})();
                return ScriptedTrackSource::Next();
            }

        private:
            std::unique_ptr<TrackSource> m_own;
            std::function<void()> m_probe;
        };
        auto source = std::make_unique<Probed>(m_clock, CSolvaneView::CaptureMouse(), m_probe);
        source->SetCursorPos(m_at);
        source->Add(TrackEvent::Release(MK_LBUTTON, m_at.x, m_at.y), 10);
        return source;
    }
    POINT m_at{};
    std::function<void()> m_probe;

private:
    ManualTrackClock m_clock{1000};
};

// The kept squares of a large selection are never served from a source that
// no longer stands: an object added by a Shift-click (a change of the
// selection alone), a scroll along one axis, and a repaint while a tracking
// loop runs (whose tools change objects before they tell the view) each
// show the squares of every handle drawn alone.
TEST_F(KeptPicture, KeptHandlesAreNotServedOnceTheirSourceMoved)
{
    const auto alone = [&] {
        const HandlesGatheredFrom from(SIZE_MAX);
        return Fresh();
    };
    // A line in front of the others: a press at its middle meets it.
    CVQShape* front = nullptr;
    const auto MidPoint = [](const CVQShape* line) {
        const LongPoint a = line->GetShapePoint(0), b = line->GetShapePoint(1);
        return LongPoint{a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2};
    };
    const auto make = [&](bool probed) {
        m_view.reset();
        m_doc.DeleteContents();
        MakeMetricDrawing(m_doc);
        AddPlain(m_doc, 29, 400, 0);
        front = MakeBoxPolygonOrLine(false, 300, 300, 40, 30);
        front->UpdateExtents();
        m_doc.AddShape(front);
        if (probed) {
            m_view = std::make_unique<ProbedLoopView>(&m_doc);
            m_view->resize(640, 480);
            m_view->show();
            m_view->OnInitialUpdate();
            m_view->UpdateWindow();
        } else {
            Show(640, 480);
        }
    };
    // Everything selected and shown, the squares kept over the whole window.
    const auto selectAllShown = [&] {
        SendCommand(*m_view, kCmdSelectAll);
        m_view->UpdateWindow();
        m_view->Invalidate();
        m_view->UpdateWindow();
    };
    const auto pageOf = [&](const LongPoint& at) {
        POINT page;
        m_view->Services().GetMapper().LPtoDPPoint(page, at);
        return page;
    };
    const auto shift = [&](CVQShape* shape, double dy) {
        for (int k = 0; k < shape->GetNumShapePoints(); ++k) {
            LongPoint p = shape->GetShapePoint(k);
            p.y += Pt(dy);
            shape->SetShapePoint(k, p);
        }
        shape->UpdateExtents();
    };
    struct Case {
        const char* name;
        bool fit;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"an object added by a Shift-click", true, [&] {
             {
                 const CSelectionOnlyRepaint only = m_view->Selecting().RepaintSelectionOnly();
                 m_view->Services().DeselectShape(front, true);
             }
             m_view->Invalidate();
             m_view->UpdateWindow();
             const POINT page = pageOf(MidPoint(front));
             ASSERT_TRUE(m_view->Selecting().SelectAt(page.x, page.y, true, nullptr));
             ASSERT_TRUE(m_view->Selecting().IsShapeSelected(front));
         }},
        {"a scroll down", false, [&] {
             m_view->ScrollTo(m_view->Viewport().HorizontalPosition(), m_view->Viewport().VerticalPosition() + 37);
         }},
        {"a scroll up", false, [&] {
             m_view->ScrollTo(m_view->Viewport().HorizontalPosition(), m_view->Viewport().VerticalPosition() - 29);
         }},
        {"a scroll right", false, [&] {
             m_view->ScrollTo(m_view->Viewport().HorizontalPosition() + 41, m_view->Viewport().VerticalPosition());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(false);
        Zoom(c.fit);
        if (!c.fit)
            m_view->ScrollTo(900, 1000);
        selectAllShown();
        c.run();
        const QImage shown = Updated();
        EXPECT_TRUE(shown == alone());
    }

    // A repaint while a loop runs, after an object moved without the view
    // being told: its squares where it is now, as each drawn alone.
    SCOPED_TRACE("a repaint while a tracking loop runs");
    make(true);
    Zoom(true);
    selectAllShown();
    auto& view = static_cast<ProbedLoopView&>(*m_view);
    const POINT page = pageOf(MidPoint(front));
    const POINT origin = m_view->Services().GetScrollOrigin(true);
    view.m_at = POINT{page.x - origin.x, page.y - origin.y};
    bool probed = false;
    view.m_probe = [&] {
        probed = true;
        m_view->Invalidate();
        m_view->UpdateWindow();
        shift(front, 40);
        m_view->Invalidate();
        const QImage during = Updated();
        QImage drawnAlone;
        {
            const HandlesGatheredFrom from(SIZE_MAX);
            m_view->Invalidate();
            drawnAlone = Updated();
        }
        EXPECT_TRUE(during == drawnAlone);
        shift(front, -40);
        m_view->Invalidate();
        m_view->UpdateWindow();
    };
    m_view->OnLButtonDown(MK_LBUTTON, view.m_at);
    EXPECT_TRUE(probed);
}

// Scrolls move the kept picture with the window's pixels and zooms render
// it again: after each, a change of the selection shows what a whole new
// rendering shows.
TEST_F(KeptPicture, ScrollsAndZoomsKeepThePictureTrue)
{
    Make(9, 300);
    Zoom(false);
    const POINT moves[] = {{37, 0}, {0, -23}, {-180, 95}, {900, 700}, {-5, -5}};
    for (const POINT& by : moves) {
        SCOPED_TRACE(::testing::Message() << by.x << "," << by.y);
        m_view->ScrollTo(m_view->Viewport().HorizontalPosition() + by.x, m_view->Viewport().VerticalPosition() + by.y);
        m_view->UpdateWindow();
        SendCommand(*m_view, kCmdSelectAll);
        EXPECT_TRUE(Updated() == Fresh());
        SendCommand(*m_view, kCmdSelectNone);
        EXPECT_TRUE(Updated() == Fresh());
    }
    for (const bool fit : {true, false}) {
        Zoom(fit);
        SendCommand(*m_view, kCmdSelectAll);
        EXPECT_TRUE(Updated() == Fresh());
        SendCommand(*m_view, kCmdSelectNone);
        EXPECT_TRUE(Updated() == Fresh());
    }
}

} // namespace
