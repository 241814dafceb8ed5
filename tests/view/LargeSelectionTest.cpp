// The paths that a large selection takes in one pass against what the plain
// object-by-object forms give on random drawings: the movement of linked
// objects passed on from a moved selection (the same drawing to the byte,
// the same answer when a locked object stops it), the selection's handles
// drawn only near the visible part (the same pixels as drawing every
// object's), and the area repainted after Select All, Select None and a
// new selection replacing a large one (the same pixels as a full repaint).

#include "ViewTestSupport.h"
#include "support/ScopedValue.h"

#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/VQFillShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQShapeArray.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/RasterOptions.h"
#include "ids/CommandIds.h"
#include "support/ViewCommandRoute.h"
#include "view/SelectionOperations.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

namespace {

QByteArray DocBytes(CSolvaneDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

LongPoint Spot(double x, double y)
{
    return LongPoint{Pt(x), Pt(y)};
}

// Random lines, rectangles and polygons over 2 x 2 pages (the same seed
// makes the same drawing), some of their ends tied by vertex links in
// groups of two or three, some objects locked; a view over it.
struct LinkedDrawing {
    LinkedDrawing(unsigned seed, int objects, bool withLocked)
    {
        MakeMetricDrawing(doc, 2, 2);
        view = std::make_unique<CSolvaneView>(&doc);
        view->resize(800, 600);
        view->OnInitialUpdate();
        std::mt19937 random(seed);
        auto coordinate = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
        for (int i = 0; i < objects; ++i) {
            const double x = coordinate(10, 1100), y = coordinate(10, 1400);
            const double w = coordinate(4, 80), h = coordinate(4, 60);
            CVQShape* shape = nullptr;
            switch (random() % 3) {
            case 0:
                shape = new CVQLineShape(Spot(x, y), Spot(x + w, y + h), 0);
                break;
            case 1: {
                auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
                const LongPoint corners[4] = {Spot(x, y), Spot(x + w, y), Spot(x + w, y + h), Spot(x, y + h)};
                for (int k = 0; k < 4; ++k)
                    rect->SetShapePoint(k, corners[k]);
                shape = rect;
                break;
            }
            default: {
                auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, random() % 2 == 0);
                for (int k = 0; k < 4; ++k)
                    polygon->SetShapePoint(k, Spot(x + coordinate(0, w), y + coordinate(0, h)));
                polygon->m_fill.m_kind = kPaintNone;
                shape = polygon;
                break;
            }
            }
            shape->UpdateExtents();
            doc.AddShape(shape);
            if (withLocked && random() % 17 == 0)
                shape->m_locked = 1;
        }
        CLayer& layer = *doc.GetActiveLayer();
        const std::vector<CVQShape*> shapes(layer.m_shapes.begin(), layer.m_shapes.end());
        for (int group = 0; group < objects / 2; ++group) {
            const std::int32_t key = ++layer.m_lastLinkKey;
            const int members = 2 + int(random() % 2);
            for (int m = 0; m < members; ++m) {
                CVQShape* shape = shapes[random() % shapes.size()];
                layer.m_links.AddTail(new CLinkVertex(key, shape, int(random() % unsigned(shape->GetNumShapePoints()))));
            }
        }
        view->Selecting().ClearSelectionList();
    }
    std::vector<CVQShape*> Shapes() const
    {
        const CLayer& layer = *doc.GetActiveLayer();
        return {layer.m_shapes.begin(), layer.m_shapes.end()};
    }

    CSolvaneDoc doc;
    std::unique_ptr<CSolvaneView> view;
};

void SelectRandomly(LinkedDrawing& d, std::mt19937& random, double share)
{
    std::vector<CVQShape*> shapes = d.Shapes();
    std::shuffle(shapes.begin(), shapes.end(), random);
    shapes.resize(size_t(double(shapes.size()) * share));
    for (CVQShape* shape : shapes)
        d.view->Services().SelectShape(shape, true, true);
}

// The movement passed on object by object: each selected object tied to
// something starts a propagation of its own from the moved objects (the
// whole selection, or the selection up to it), gathered anew each time.
bool PropagateOneByOne(CSolvaneView& view, CLinkVertexList& links, bool wholeSelection)
{
    try {
        const std::vector<CVQShape*> selection = view.GetSelection();
        for (size_t i = 0; i < selection.size(); ++i) {
            CVQShape* shape = selection[i];
            std::vector<CVQShape*> members;
            shape->CollectShapes(members);
            bool linked = false;
            for (size_t l = 0; l < links.GetCount() && !linked; ++l)
                linked = std::find(members.begin(), members.end(), links.GetAt(l)->Shape()) != members.end();
            if (!linked)
                continue;
            CLinkVertexContext context(&links, &view);
            const size_t count = wholeSelection ? selection.size() : i + 1;
            for (size_t k = 0; k < count; ++k)
                selection[k]->CollectShapes(context.m_shapes);
            shape->PropagateLinks(context);
        }
    } catch (CUserException&) {
        return false;
    }
    return true;
}

struct LinkCase {
    unsigned seed;
    double share;        // of the objects selected
    bool wholeSelection;
    bool withLocked;
};

class SelectionLinks : public ViewFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SelectionLinks, PassOnTheMovementAsObjectByObject)
{
    const LinkCase c = GetParam();
    LinkedDrawing fast(c.seed, 160, c.withLocked);
    LinkedDrawing plain(c.seed, 160, c.withLocked);
    ASSERT_EQ(DocBytes(fast.doc), DocBytes(plain.doc));
    std::mt19937 randomFast(c.seed * 31u), randomPlain(c.seed * 31u);
    SelectRandomly(fast, randomFast, c.share);
    SelectRandomly(plain, randomPlain, c.share);
    ASSERT_FALSE(fast.view->GetSelection().empty());
    const LongPoint offset = Spot(7.5, -3.25);
    fast.view->Selecting().MoveSelectionBy(offset, false);
    plain.view->Selecting().MoveSelectionBy(offset, false);
    ASSERT_EQ(DocBytes(fast.doc), DocBytes(plain.doc));

    const bool fastDone = fast.view->Selecting().PropagateSelectionLinks(c.wholeSelection);
    const bool plainDone = PropagateOneByOne(*plain.view, plain.doc.GetActiveLayer()->m_links, c.wholeSelection);

    EXPECT_EQ(fastDone, plainDone);
    if (!c.withLocked) {
        EXPECT_TRUE(fastDone);
    }
    const QByteArray before = DocBytes(fast.doc);
    EXPECT_EQ(before, DocBytes(plain.doc));
    if (c.withLocked || c.share >= 1.0)
        return;
    // Something moved beyond the selection, or the case shows nothing.
    LinkedDrawing untouched(c.seed, 160, c.withLocked);
    std::mt19937 randomUntouched(c.seed * 31u);
    SelectRandomly(untouched, randomUntouched, c.share);
    untouched.view->Selecting().MoveSelectionBy(offset, false);
    EXPECT_NE(before, DocBytes(untouched.doc));
}

const LinkCase kLinkCases[] = {
    {1, 0.3, true, false}, {2, 0.6, true, false}, {3, 0.3, false, false}, {4, 0.8, false, false},
    {5, 0.5, true, true},  {6, 0.5, false, true}, {7, 1.0, true, false},  {8, 0.1, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, SelectionLinks, ::testing::ValuesIn(kLinkCases));

// ---- handles and repainting --------------------------------------------------------------------

class IndexMinimum {
public:
    explicit IndexMinimum(int minimum) : m_saved(CVQShapeArray::s_indexMinimum)
    {
        CVQShapeArray::s_indexMinimum = minimum;
    }
    ~IndexMinimum() { CVQShapeArray::s_indexMinimum = m_saved; }

private:
    int m_saved;
};

class LargeSelectionPaint : public ViewFixture, public ::testing::WithParamInterface<unsigned> {
protected:
    // A drawing of 900 objects (enough that the handles go through the
    // index) shown at 4x, scrolled into its middle.
    void Make(unsigned seed)
    {
        m_drawing = std::make_unique<LinkedDrawing>(seed, 900, true);
        m_drawing->view->resize(640, 480);
        m_drawing->view->show();
        m_drawing->doc.SetZoomFactor(0.0);
        m_drawing->doc.SetZoomLevel(2);
        m_drawing->doc.UpdateAllViews(nullptr, kHintZoom);
        m_drawing->view->ScrollTo(4 * 500, 4 * 700);
    }
    QImage FullPicture()
    {
        m_drawing->view->Invalidate();
        m_drawing->view->UpdateWindow();
        return m_drawing->view->BackBuffer().copy();
    }
    QImage UpdatedPicture()
    {
        m_drawing->view->UpdateWindow();
        return m_drawing->view->BackBuffer().copy();
    }
    std::unique_ptr<LinkedDrawing> m_drawing;
};

TEST_P(LargeSelectionPaint, HandlesNearTheViewAreAllThatShow)
{
    Make(GetParam());
    CSolvaneView& view = *m_drawing->view;
    std::mt19937 random(GetParam() + 5u);
    // A selection made object by object; one made by Select All (known to
    // lie in the layer) with some objects taken out again; and Select All
    // as it stands (every object of the layer, known by its addresses).
    const ScopedValue<std::size_t> addressesFrom(CViewSelection::s_addressesFrom, 64);
    const unsigned kind = GetParam() % 3;
    if (kind == 0) {
        SendCommand(view, kCmdSelectAll);
        const std::vector<CVQShape*> all = view.GetSelection();
        for (std::size_t i = 0; i < all.size(); i += 3)
            view.Services().DeselectShape(all[i], false);
    } else if (kind == 1) {
        SelectRandomly(*m_drawing, random, 0.7);
    } else {
        SendCommand(view, kCmdSelectAll);
    }
    ASSERT_GT(view.GetSelection().size(), 256u);
    for (const bool fit : {false, true}) {
        if (fit) {
            const POINT size = view.Services().GetViewportSize();
            m_drawing->doc.SetZoomFactor(m_drawing->doc.GetFitFactor(SIZE{size.x, size.y}));
            m_drawing->doc.UpdateAllViews(nullptr, kHintZoom);
        }
        QImage indexed, walked;
        {
            const IndexMinimum all(0);
            indexed = FullPicture();
        }
        {
            const IndexMinimum none(INT_MAX);
            walked = FullPicture();
        }
        EXPECT_TRUE(indexed == walked) << (fit ? "fit zoom" : "4x");
        // The picture has handles in it: without the selection it differs.
        const std::vector<CVQShape*> selected = view.GetSelection();
        view.Selecting().ClearSelectionList();
        EXPECT_FALSE(FullPicture() == indexed);
        if (kind == 2) {
            SendCommand(view, kCmdSelectAll);
            ASSERT_EQ(view.GetSelection(), selected);
        } else {
            for (CVQShape* shape : selected)
                view.Services().SelectShape(shape, true, true);
        }
    }
}

// A press on a large selection made by Select All looks only at the
// selected objects near the point. At points over the view (on and beside
// handles, on lines, inside figures, on nothing), at 4x and at fit zoom,
// those must settle the press as the walk of the whole selection, newest
// first, does: the same first object with a handle or its body there, and
// (for Alt) whether any body is there.
TEST_P(LargeSelectionPaint, APressMeetsWhatTheWalkOfTheSelectionMeets)
{
    Make(GetParam());
    CSolvaneView& view = *m_drawing->view;
    const IndexMinimum all(0);
    const ScopedValue<std::size_t> addressesFrom(CViewSelection::s_addressesFrom, 64);
    std::mt19937 random(GetParam() + 9u);
    // The whole layer as Select All leaves it (known by its addresses,
    // every object near the point selected), then with some taken out.
    for (const bool trimmed : {false, true})
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(trimmed ? "some deselected" : "all selected");
        SCOPED_TRACE(fit ? "fit zoom" : "4x");
        if (!fit) {
            m_drawing->doc.SetZoom(2, 0.0);
            m_drawing->doc.UpdateAllViews(nullptr, kHintZoom);
            view.ScrollTo(4 * 500, 4 * 700);
            SendCommand(view, kCmdSelectAll);
            if (trimmed) {
                const std::vector<CVQShape*> whole = view.GetSelection();
                for (std::size_t i = 0; i < whole.size(); i += 5)
                    view.Services().DeselectShape(whole[i], false);
            }
        }
        if (fit) {
            const POINT size = view.Services().GetViewportSize();
            m_drawing->doc.SetZoomFactor(m_drawing->doc.GetFitFactor(SIZE{size.x, size.y}));
            m_drawing->doc.UpdateAllViews(nullptr, kHintZoom);
        }
        CMapper& mapper = view.Services().GetMapper();
        const std::vector<CVQShape*> selected = view.GetSelection();
        const auto first = [&](const std::vector<CVQShape*>& newestFirst, POINT page) -> const CVQShape* {
            for (const CVQShape* shape : newestFirst)
                if (shape->FindHandleAt(page, mapper) >= 0 || shape->HitTest(page, mapper))
                    return shape;
            return nullptr;
        };
        const auto anyBody = [&](const std::vector<CVQShape*>& shapes, POINT page) {
            return std::any_of(shapes.begin(), shapes.end(),
                               [&](const CVQShape* shape) { return shape->HitTest(page, mapper); });
        };
        const std::vector<CVQShape*> walked(selected.rbegin(), selected.rend());
        const POINT o = view.Services().GetScrollOrigin(true);
        const POINT size = view.Services().GetViewportSize();
        int met = 0;
        for (int k = 0; k < 600; ++k) {
            POINT page;
            if (k % 2 == 0) {
                // Beside a handle of a selected object, up to the hit tests' reach.
                const CVQShape* shape = selected[random() % selected.size()];
                mapper.LPtoDPPoint(page, shape->GetHandle(int(random() % unsigned(shape->GetNumHandles()))));
                page.x += int(random() % 17) - 8;
                page.y += int(random() % 17) - 8;
            } else {
                page = POINT{o.x + int(random() % unsigned(size.x)), o.y + int(random() % unsigned(size.y))};
            }
            std::vector<CVQShape*> near;
            ASSERT_TRUE(view.Selecting().SelectedNear(page, near));
            const CVQShape* expected = first(walked, page);
            ASSERT_EQ(first(near, page), expected) << page.x << "," << page.y;
            ASSERT_EQ(anyBody(near, page), anyBody(walked, page)) << page.x << "," << page.y;
            met += expected != nullptr;
        }
        // Most presses beside a handle meet something.
        EXPECT_GT(met, 150);
    }
}

TEST_P(LargeSelectionPaint, SelectAllAndNoneRepaintWhatChanged)
{
    Make(GetParam());
    CSolvaneView& view = *m_drawing->view;
    const QImage plain = FullPicture();

    SendCommand(view, kCmdSelectAll);
    const QImage all = UpdatedPicture();
    EXPECT_TRUE(all == FullPicture());
    EXPECT_FALSE(all == plain);

    SendCommand(view, kCmdSelectNone);
    EXPECT_TRUE(UpdatedPicture() == plain);

    // One object in place of all of them.
    SendCommand(view, kCmdSelectAll);
    UpdatedPicture();
    CVQShape* one = m_drawing->Shapes()[size_t(GetParam()) % 900];
    view.Services().SelectShape(one, false, false);
    const QImage single = UpdatedPicture();
    EXPECT_TRUE(single == FullPicture());

    view.Selecting().DeselectAll();
    EXPECT_TRUE(UpdatedPicture() == plain);
}

// The drag picture drawn for a part of the drawing: the objects the index
// finds there give the same pixels as the picture of the whole selection,
// which walks every selected object, and it is clear wherever that is.
TEST_P(LargeSelectionPaint, DragPictureOfAPartIsThatPartOfTheWholePicture)
{
    Make(GetParam());
    CSolvaneView& view = *m_drawing->view;
    // At 2x the whole picture fits the picture size limit and the view shows a small part.
    m_drawing->doc.SetZoomLevel(1);
    m_drawing->doc.UpdateAllViews(nullptr, kHintZoom);
    view.ScrollTo(2 * 400, 2 * 600);
    std::mt19937 random(GetParam() + 9u);
    // Colours of their own, thick pens and solid fills: a wrong stacking
    // order or a missed object changes pixels.
    for (CVQShape* shape : m_drawing->Shapes()) {
        shape->m_pen.m_kind = kPaintColor;
        shape->m_pen.m_value = std::int32_t(random() & 0x00FFFFFF);
        shape->m_pen.m_widthCode = 3;
        if (auto* filled = dynamic_cast<CVQFillShape*>(shape)) {
            filled->m_fill.m_kind = kPaintColor;
            filled->m_fill.m_value = std::int32_t(random() & 0x00FFFFFF);
        }
    }
    SelectRandomly(*m_drawing, random, 0.6);
    const IndexMinimum all(0);
    RECT wholeRect{};
    const QImage whole = view.Selecting().RenderSelectionImage(wholeRect, 0.5, 0);
    ASSERT_LT(whole.width(), 8192);
    ASSERT_LT(whole.height(), 8192);
    const RECT shown = view.Selecting().DragShownRect(0, 0);
    const RECT farAway{wholeRect.right + 50, wholeRect.bottom + 50, wholeRect.right + 400, wholeRect.bottom + 300};
    const RECT parts[] = {
        CSolvaneView::CSelectionOperations::DragPictureRect(shown),
        CSolvaneView::CSelectionOperations::DragPictureRect(view.Selecting().DragShownRect(700, -450)),
        CSolvaneView::CSelectionOperations::DragPictureRect(view.Selecting().DragShownRect(-1500, 900)),
        RECT{wholeRect.left - 100, wholeRect.top - 100, wholeRect.left + 300, wholeRect.top + 200},
        farAway,
    };
    int withObjects = 0;
    for (const RECT& within : parts) {
        RECT rect{};
        const QImage part = view.Selecting().RenderSelectionImage(rect, 0.5, 0, false, &within);
        ASSERT_EQ(part.width(), rect.right - rect.left);
        ASSERT_EQ(part.height(), rect.bottom - rect.top);
        EXPECT_GE(rect.left, within.left);
        EXPECT_GE(rect.top, within.top);
        EXPECT_LE(rect.right, within.right);
        EXPECT_LE(rect.bottom, within.bottom);
        // Every pixel of the whole picture inside the part: the part's own
        // where it has one, else clear.
        const int left = std::max(within.left, wholeRect.left), top = std::max(within.top, wholeRect.top);
        const int right = std::min(within.right, wholeRect.right), bottom = std::min(within.bottom, wholeRect.bottom);
        int differing = 0, drawn = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const QRgb expected = whole.pixel(x - wholeRect.left, y - wholeRect.top);
                const bool inPart = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                const QRgb got = inPart ? part.pixel(x - rect.left, y - rect.top) : 0u;
                differing += got != expected;
                drawn += expected != 0u;
            }
        }
        EXPECT_EQ(differing, 0) << "part at " << within.left << ", " << within.top;
        withObjects += drawn > 0;
    }
    // The parts in view hold objects: the comparison shows something.
    EXPECT_GE(withObjects, 3);
}

// The drag picture of objects with wide pens and solid fills, whose bands,
// joins and fill regions are set on the picture's pixels directly: the same
// pixels as the painter gives them, at the zoom that fits the drawing (small
// objects, bands of a pixel or two) and at 2x.
TEST_P(LargeSelectionPaint, DragPictureOfWidePensAndFillsIsThePaintersPicture)
{
    Make(GetParam());
    CSolvaneView& view = *m_drawing->view;
    std::mt19937 random(GetParam() + 21u);
    for (CVQShape* shape : m_drawing->Shapes()) {
        shape->m_pen.m_kind = kPaintColor;
        shape->m_pen.m_value = std::int32_t(random() & 0x00FFFFFF);
        shape->m_pen.m_widthCode = std::int16_t(1 + random() % 4);
        // Some translucent pens, and the pen's position varied.
        shape->m_pen.m_opacity = random() % 5 == 0 ? 128 : 255;
        shape->m_pen.m_flags = BYTE((random() % 3) << 4);
        if (auto* filled = dynamic_cast<CVQFillShape*>(shape)) {
            filled->m_fill.m_kind = random() % 4 == 0 ? kPaintNone : kPaintColor;
            filled->m_fill.m_value = std::int32_t(random() & 0x00FFFFFF);
        }
    }
    SendCommand(view, kCmdSelectAll);
    const IndexMinimum all(0);
    for (const int level : {-2, 1}) {
        m_drawing->doc.SetZoomLevel(level);
        m_drawing->doc.UpdateAllViews(nullptr, kHintZoom);
        RECT directRect{}, painterRect{};
        const QImage direct = view.Selecting().RenderSelectionImage(directRect, 1.0, 0);
        RasterOptions::directPolygonFills = false;
        const QImage painter = view.Selecting().RenderSelectionImage(painterRect, 1.0, 0);
        RasterOptions::directPolygonFills = true;
        ASSERT_EQ(directRect, painterRect);
        ASSERT_EQ(direct.size(), painter.size());
        int differing = 0, drawn = 0;
        for (int y = 0; y < direct.height(); ++y) {
            for (int x = 0; x < direct.width(); ++x) {
                differing += direct.pixel(x, y) != painter.pixel(x, y);
                drawn += painter.pixel(x, y) != 0u;
            }
        }
        EXPECT_EQ(differing, 0) << "zoom level " << level;
        // Most of the picture is drawn on: the comparison shows something.
        EXPECT_GT(drawn, direct.width() * direct.height() / 20) << "zoom level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LargeSelectionPaint, ::testing::Values(11u, 12u, 13u));

} // namespace
