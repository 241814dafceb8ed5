// The selection operations presses and tools build on: selecting under a
// point (cycling below an object), emptying and pruning, selecting what a
// rectangle touches or encloses.

#include "ViewMouseTestSupport.h"
#include "view/SelectionOperations.h"
#include "model/VQShapeArray.h"

#include <climits>

namespace {

class ViewSelection : public MouseFixture {
protected:
    void SetUp() override
    {
        MouseFixture::SetUp();
        MakeInchDrawing(m_doc);
        // Added last is frontmost.
        m_back = new PickShape(100, 100, 200, 200);
        m_front = new PickShape(150, 150, 250, 250);
        m_far = new PickShape(400, 400, 450, 450);
        m_doc.AddShape(m_back);
        m_doc.AddShape(m_front);
        m_doc.AddShape(m_far);
        ShowScripted();
    }
    POINT PageOf(double x, double y)
    {
        POINT p;
        m_view->Services().GetMapper().LPtoDPPoint(p, LongPoint{Pt(x), Pt(y)});
        return p;
    }
    std::vector<CVQShape*> Selection() const { return m_view->GetSelection(); }

    PickShape* m_back = nullptr;
    PickShape* m_front = nullptr;
    PickShape* m_far = nullptr;
};

TEST_F(ViewSelection, SelectAtTakesTheFrontmostAndBelowAnObjectTheNextOne)
{
    const POINT both = PageOf(175, 175);
    EXPECT_TRUE(m_view->Selecting().SelectAt(both.x, both.y, false, nullptr));
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{m_front});
    EXPECT_TRUE(m_view->Selecting().SelectAt(both.x, both.y, false, m_front));
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{m_back});
    // Extending keeps what was selected; nothing there selects nothing.
    const POINT far = PageOf(420, 420);
    EXPECT_TRUE(m_view->Selecting().SelectAt(far.x, far.y, true, nullptr));
    EXPECT_EQ(Selection(), (std::vector<CVQShape*>{m_back, m_far}));
    const POINT empty = PageOf(300, 50);
    EXPECT_FALSE(m_view->Selecting().SelectAt(empty.x, empty.y, false, nullptr));
    EXPECT_EQ(Selection().size(), 2u);
}

TEST_F(ViewSelection, DeselectAllAndPruneRepaintWhatTheyTakeOut)
{
    m_back->m_locked = 1;
    m_view->Services().SelectShape(m_back, false, false);
    m_view->Services().SelectShape(m_front, true, false);
    m_view->UpdateWindow();
    m_view->Selecting().PruneSelection(1);
    EXPECT_EQ(Selection(), std::vector<CVQShape*>{m_front});
    const POINT backOnly = ClientOf(110, 110);
    EXPECT_TRUE(m_view->IsInvalid(backOnly.x, backOnly.y));
    // Dimension texts are kept by a locked-only prune and go with flags 2.
    m_view->Selecting().PruneSelection(2);
    EXPECT_EQ(Selection().size(), 1u);
    m_view->UpdateWindow();
    m_view->Selecting().DeselectAll();
    EXPECT_TRUE(Selection().empty());
    const POINT frontOnly = ClientOf(240, 240);
    EXPECT_TRUE(m_view->IsInvalid(frontOnly.x, frontOnly.y));
}

TEST_F(ViewSelection, ARectangleSelectsWhatItTouchesOrEncloses)
{
    struct Case {
        LongRect rect;
        bool touch;
        std::vector<CVQShape*> selected;   // back-most first
    };
    const Case cases[] = {
        {LongRect{Pt(90), Pt(90), Pt(210), Pt(210)}, false, {m_back}},
        {LongRect{Pt(90), Pt(90), Pt(210), Pt(210)}, true, {m_back, m_front}},
        {LongRect{Pt(250), Pt(250), Pt(400), Pt(400)}, true, {m_front, m_far}},   // edges touching
        {LongRect{Pt(175), Pt(175), Pt(175), Pt(175)}, true, {m_back, m_front}},   // a point
        {LongRect{Pt(0), Pt(0), Pt(600), Pt(600)}, false, {m_back, m_front, m_far}},
        {LongRect{Pt(260), Pt(260), Pt(390), Pt(390)}, true, {}},
    };
    for (const Case& c : cases) {
        m_view->Selecting().DeselectAll();
        m_view->Selecting().SelectShapesInRect(c.rect, c.touch);
        EXPECT_EQ(Selection(), c.selected);
    }
    // The selection is extended, never cleared.
    m_view->Selecting().DeselectAll();
    m_view->Services().SelectShape(m_far, false, false);
    m_view->Selecting().SelectShapesInRect(LongRect{Pt(90), Pt(90), Pt(210), Pt(210)}, false);
    EXPECT_EQ(Selection(), (std::vector<CVQShape*>{m_far, m_back}));
    EXPECT_TRUE(m_view->Selecting().IsShapeSelected(m_back, true));
    EXPECT_FALSE(m_view->Selecting().IsShapeSelected(m_front, true));
    EXPECT_TRUE(m_view->Selecting().IsDimensionMovable(m_back));
}

// An enclosing rectangle takes only what lies within it, an object of no
// size at the origin too (its extents all zero, which the rectangle's
// overlap with anything outside it also gives), and a large layer, searched
// through its spatial index, gives what the walk of every object gives.
TEST_F(ViewSelection, ARectangleTakesTheSameThroughTheIndexAsByWalking)
{
    PickShape* origin = new PickShape(0, 0, 0, 0);
    m_doc.AddShape(origin);
    ASSERT_TRUE(origin->GetExtents() == kZeroLongRect);
    struct Case {
        LongRect rect;
        bool touch;
        std::vector<CVQShape*> selected;   // back-most first
    };
    const Case cases[] = {
        {LongRect{Pt(90), Pt(90), Pt(210), Pt(210)}, false, {m_back}},
        {LongRect{Pt(300), Pt(300), Pt(500), Pt(500)}, false, {m_far}},
        {LongRect{Pt(175), Pt(175), Pt(175), Pt(175)}, false, {}},   // a click: nothing lies within a point
        {LongRect{Pt(-10), Pt(-10), Pt(10), Pt(10)}, false, {origin}},
        {LongRect{Pt(0), Pt(0), Pt(0), Pt(0)}, false, {origin}},
        {LongRect{Pt(-10), Pt(-10), Pt(175), Pt(175)}, true, {m_back, m_front, origin}},
        {LongRect{Pt(260), Pt(260), Pt(390), Pt(390)}, true, {}},
    };
    const int saved = CVQShapeArray::s_indexMinimum;
    for (const bool indexed : {false, true}) {
        CVQShapeArray::s_indexMinimum = indexed ? 0 : INT_MAX;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << (indexed ? "indexed, " : "walked, ") << (c.touch ? "touching " : "within ")
                                              << c.rect.left / 65536 << ", " << c.rect.top / 65536 << ", "
                                              << c.rect.right / 65536 << ", " << c.rect.bottom / 65536);
            m_view->Selecting().DeselectAll();
            m_view->Selecting().SelectShapesInRect(c.rect, c.touch);
            EXPECT_EQ(Selection(), c.selected);
        }
    }
    CVQShapeArray::s_indexMinimum = saved;
}

}  // namespace
