// The drawing view's state: the grid step and origin with the rounding to
// the grid, the document's hints, the selection primitives, the Layout
// switches and what the initial update sets.

#include "ViewTestSupport.h"

#include "app/SolvaneApp.h"
#include "view/ViewSettings.h"
#include "ids/CommandIds.h"
#include "model/StepSnap.h"
#include "platform/CmdUI.h"
#include "view/SelectionOperations.h"
#include "view/commands/ViewEditor.h"

namespace {

// Update and Command send ids through OnCmdMsg, and each fails the test when the view does not
// handle the id. The tests set the document up first and call Show afterwards, since the initial
// update takes the grid from the document as it then is.
class ViewState : public ViewFixture {
protected:
    // Returns the item state by value after the view's handler has filled it in, so a test can
    // read m_nCheck or m_bRadio straight from the result.
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Update, &ui));
        return ui;
    }
    void Command(UINT id) { EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr)); }
    // Decimal inches at 1:1, grid choice 5: a quarter inch, 18 points.
    void QuarterInchGrid()
    {
        MakeInchDrawing(m_doc);
        // Object snapping is turned off so that no object's point can shift the grid origin, as it
        // does in AnObjectPointAtTheOriginPlacesTheGrid.
        m_doc.SetSnapToObject(0);
        m_doc.GetActiveLayer()->m_gridIndex = 5;
        Show();
        // The step is a fraction of points, numerator over denominator. Reading 18/1 here shows
        // that Show took the active layer's choice without a call to SetGridForLayer.
        ASSERT_EQ(m_view->GetGridStep(), (ScalePair{18, 1}));
    }
};

TEST_F(ViewState, ValuesRoundToTheGridHalfAStepUpward)
{
    QuarterInchGrid();
    struct Case {
        double value;
        double grid;
        double step;   // rounded half away from zero
    };
    // The two roundings differ only at a negative half step. The grid column is the multiple of 18
    // at or below value + 9: -9 + 9 = 0 gives 0 and -27 + 9 = -18 gives -18, while rounding away
    // from zero gives -18 and -36. On the positive side both agree: 1000 lies between 990 and 1008
    // and goes to the nearer, 1008.
    const Case cases[] = {
        {0, 0, 0},     {8.9, 0, 0},     {9, 18, 18},    {26.9, 18, 18}, {27, 36, 36},
        {-8.9, 0, 0},  {-9, 0, -18},    {-9.1, -18, -18}, {-27, -18, -36}, {1000, 1008, 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fixed v = Pt(c.value);
        EXPECT_TRUE(m_view->Services().SnapValueToGrid(v));
        EXPECT_EQ(v, Pt(c.grid));
        // Both functions round their argument in place, so each needs its own copy of the
        // unrounded value.
        Fixed w = Pt(c.value);
        SnapValueToStep(w, ScalePair{18, 1});
        EXPECT_EQ(w, Pt(c.step));
    }
    // Without a grid nothing changes.
    m_doc.GetActiveLayer()->m_gridIndex = 0;
    // The layer's choice and the view's step are separate state, so both are set. A choice of 0
    // leaves the view without a grid, and SnapValueToGrid then returns false.
    m_view->SetGridForLayer(0);
    Fixed v = Pt(8.9);
    EXPECT_FALSE(m_view->Services().SnapValueToGrid(v));
    EXPECT_EQ(v, Pt(8.9));
}

TEST_F(ViewState, TheGridPassesThroughTheDrawingOrigin)
{
    QuarterInchGrid();
    EXPECT_EQ(m_view->GetGridOrigin().x, 0);
    struct Case {
        double origin;
        double gridOrigin;
    };
    // The grid origin is what remains of the drawing origin after whole steps of 18: 36 leaves 0,
    // 19 leaves 1, 26 leaves 8 and 28 leaves 10, while 17 is less than a step and stays.
    const Case cases[] = {{36, 0}, {17, 17}, {19, 1}, {26, 8}, {28, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        m_doc.SetOrigin(LongPoint{Pt(c.origin), Pt(c.origin)});
        // The grid origin is derived from the document's origin, so the grid is taken again after
        // the origin has moved.
        m_view->SetGridForLayer(5);
        EXPECT_EQ(m_view->GetGridOrigin().x, Pt(c.gridOrigin));
        EXPECT_EQ(m_view->GetGridOrigin().y, Pt(c.gridOrigin));
    }
    // Points snap to the lines through the origin (17 + 18k); a negative
    // coordinate snaps as its magnitude.
    m_doc.SetOrigin(LongPoint{Pt(17), Pt(17)});
    m_view->SetGridForLayer(5);
    // Lines run at -1, 17 and 35. 25 is 8 from 17 and 10 from 35, so it goes down; 26 is 9 from
    // both and goes up. -30 is snapped as 30, giving 35 and then -35, although the lines continued
    // below zero would be at -19 and -37.
    const struct {
        double in;
        double out;
    } points[] = {{25, 17}, {26, 35}, {30, 35}, {0, -1}, {-30, -35}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.in);
        LongPoint q{Pt(p.in), Pt(p.in)};
        m_view->Editor().SnapToGrid(q);
        EXPECT_EQ(q.x, Pt(p.out));
    }
}

TEST_F(ViewState, AnObjectPointAtTheOriginPlacesTheGrid)
{
    MakeInchDrawing(m_doc);
    m_doc.SetSnapToObject(1);
    m_doc.GetActiveLayer()->m_gridIndex = 5;
    m_doc.AddShape(new SolidRect(10, 10, 50, 50, RGB(0, 0, 255)));
    // Without the object the grid origin would be 11, as 11 is less than one step of 18. The
    // corner at 10 leaves 11 - 10 = 1, which tells the two cases apart.
    m_doc.SetOrigin(LongPoint{Pt(11), Pt(11)});
    Show();
    // The object's corner (10, 10) is within a few pixels of the origin:
    // the grid runs through the origin's offset from it.
    EXPECT_EQ(m_view->GetGridOrigin().x, Pt(1));
}

TEST_F(ViewState, TheDuplicateOffsetIsOneGridStep)
{
    QuarterInchGrid();
    EXPECT_EQ(m_view->Editor().DuplicateOffset().x, Pt(18));
    // With no grid there is no step to offset by, and the duplicate moves by one point instead.
    Command(kCmdGridNone);
    EXPECT_EQ(m_view->Editor().DuplicateOffset().x, Pt(1));
}

TEST_F(ViewState, TheDrawingAreaIsWhereTheRectanglesMeet)
{
    MakeInchDrawing(m_doc, 3, 3);
    Show();
    const RECT area = m_view->Services().GetDrawingAreaRect();
    EXPECT_EQ(area.left, 68);
    EXPECT_EQ(area.top, 68);
    EXPECT_EQ(area.right, m_view->Viewport().ViewportRect().right);
    EXPECT_TRUE(m_view->Services().IsInDrawing(LongPoint{Pt(0), Pt(0)}));
    // Three pages each way make 3 x 612 = 1836 by 3 x 792 = 2376 points. The far corner itself
    // still counts as inside.
    EXPECT_TRUE(m_view->Services().IsInDrawing(LongPoint{Pt(1836), Pt(2376)}));
    EXPECT_FALSE(m_view->Services().IsInDrawing(LongPoint{Pt(1836.6), Pt(10)}));
    // This -1 is not wrapped in Pt: it is a single raw unit of the fixed-point coordinate, so even
    // the smallest step past the left edge is outside.
    EXPECT_FALSE(m_view->Services().IsInDrawing(LongPoint{-1, Pt(10)}));
}

TEST_F(ViewState, HintsRepaintAsLittleAsTheyCan)
{
    MakeInchDrawing(m_doc);
    auto* a = new SolidRect(100, 100, 200, 200, RGB(0, 0, 255));
    auto* b = new SolidRect(300, 300, 320, 320, RGB(0, 0, 255));
    m_doc.AddShape(a);
    m_doc.AddShape(b);
    Show();
    m_view->Services().SelectShape(a, false, false);
    m_view->Services().SelectShape(b, true, false);
    // Selecting invalidates too. Painting here, and again between the hints, makes each check see
    // only what its own hint invalidated.
    m_view->UpdateWindow();

    // Hint 6 only empties the selection.
    m_doc.UpdateAllViews(nullptr, kHintDropSelection);
    EXPECT_TRUE(m_view->GetSelection().empty());
    // Both objects were selected, yet no area becomes invalid: a sender of this hint cannot count
    // on it to repaint the objects dropped.
    EXPECT_FALSE(m_view->HasInvalidArea());

    // Hint 7 repaints the one object.
    m_doc.UpdateAllViews(nullptr, kHintShape, a);
    const POINT p = ClientOf(100, 100);
    // The invalid area starts 16 pixels left of the object's corner, so it is wider than the
    // object's own rectangle.
    EXPECT_EQ(m_view->GetInvalidBounds().left, p.x - 16);
    EXPECT_TRUE(m_view->IsInvalid(p.x, p.y));
    EXPECT_FALSE(m_view->IsInvalid(ClientOf(310, 310).x, ClientOf(310, 310).y));
    m_view->UpdateWindow();

    // Hint 8 each object of the list.
    std::vector<CVQShape*> both{a, b};
    // This hint's argument is the address of a vector of shapes, where kHintShape takes the shape
    // itself.
    m_doc.UpdateAllViews(nullptr, kHintShapeList, &both);
    EXPECT_TRUE(m_view->IsInvalid(ClientOf(310, 310).x, ClientOf(310, 310).y));
    EXPECT_TRUE(m_view->IsInvalid(p.x, p.y));
    m_view->UpdateWindow();

    // Hint 5 empties the selection and repaints everything.
    m_view->Services().SelectShape(a, false, false);
    m_view->UpdateWindow();
    m_doc.UpdateAllViews(nullptr, kHintActiveLayer);
    EXPECT_TRUE(m_view->GetSelection().empty());
    EXPECT_EQ(m_view->GetInvalidBounds(), m_view->GetClientRect());
}

TEST_F(ViewState, ANewActiveLayerBringsItsGrid)
{
    QuarterInchGrid();
    CLayer* second = m_doc.AddLayer("Second");
    second->m_gridIndex = 0;
    m_doc.UpdateAllViews(nullptr, kHintActiveLayer, second);
    EXPECT_EQ(m_view->GetGridStep().numerator, 0);
    // Without a layer the step stays.
    m_doc.SetActiveLayer(0);
    // The step is first put back to 18/1, because the second layer left it at zero; otherwise an
    // unchanged step could not be told from a cleared one.
    m_view->SetGridForLayer(5);
    m_doc.UpdateAllViews(nullptr, kHintActiveLayer);
    EXPECT_EQ(m_view->GetGridStep(), (ScalePair{18, 1}));
}

TEST_F(ViewState, SelectionPrimitivesKeepOrderAndRepaint)
{
    MakeInchDrawing(m_doc);
    auto* a = new SolidRect(100, 100, 200, 200, RGB(0, 0, 255));
    auto* b = new SolidRect(300, 300, 320, 320, RGB(0, 0, 255));
    m_doc.AddShape(a);
    m_doc.AddShape(b);
    Show();
    m_view->Services().SelectShape(a, false, false);
    m_view->Services().SelectShape(b, true, false);
    // Selecting an object again while extending neither adds it twice nor moves it to the end.
    m_view->Services().SelectShape(a, true, false);
    EXPECT_EQ(m_view->GetSelection(), (std::vector<CVQShape*>{a, b}));
    m_view->UpdateWindow();
    // Without extend the old selection goes, and is repainted.
    m_view->Services().SelectShape(b, false, false);
    EXPECT_EQ(m_view->GetSelection(), (std::vector<CVQShape*>{b}));
    EXPECT_TRUE(m_view->IsInvalid(ClientOf(150, 150).x, ClientOf(150, 150).y));
    // The result tells whether the object was selected: a has already left the selection, b is
    // still in it.
    EXPECT_FALSE(m_view->Services().DeselectShape(a, true));
    EXPECT_TRUE(m_view->Services().DeselectShape(b, true));
    EXPECT_TRUE(m_view->GetSelection().empty());
}

TEST_F(ViewState, TheSelectionPenIsSharedOrTheDocumentsOwn)
{
    MakeInchDrawing(m_doc);
    auto* a = new SolidRect(100, 100, 200, 200, RGB(0, 0, 255));
    auto* b = new SolidRect(300, 300, 320, 320, RGB(0, 0, 255));
    m_doc.AddShape(a);
    m_doc.AddShape(b);
    Show();
    EXPECT_EQ(&m_view->Selecting().GetSelectionPen(), &m_doc.DefaultPen());
    m_view->Services().SelectShape(a, false, false);
    m_view->Services().SelectShape(b, true, false);
    // Addresses are compared, not values: while the selected pens agree, the reference is to the
    // pen inside b, the object selected last, and not to a copy.
    EXPECT_EQ(&m_view->Selecting().GetSelectionPen(), &b->GetPenModel());
    // A pen changed as an edit changes it, the view told.
    b->m_pen.m_widthCode = 2;
    m_view->Services().InvalidateShape(b, true);
    // Now a and b have different pen widths and share no pen, so the document's default pen is
    // given, as with an empty selection.
    EXPECT_EQ(&m_view->Selecting().GetSelectionPen(), &m_doc.DefaultPen());
}

TEST_F(ViewState, LayoutSwitchesChangeTheDrawingAndRepaint)
{
    MakeInchDrawing(m_doc);
    Show();
    struct Case {
        UINT id;
        BYTE (CSolvaneDoc::*setting)() const;
        bool repaints;
    };
    const Case cases[] = {
        {kCmdShowRulers, &CSolvaneDoc::RulersShown, true},   {kCmdSnapToObject, &CSolvaneDoc::SnapToObject, true},
        {kCmdHideGridLines, &CSolvaneDoc::HideGridLines, true}, {kCmdHidePageBreaks, &CSolvaneDoc::HidePageBreaks, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each check is made relative to the value found, so the loop does not depend on which
        // switches a fresh drawing has on.
        const BYTE before = (m_doc.*c.setting)();
        EXPECT_EQ(Update(c.id).m_nCheck, before ? 1 : 0);
        m_view->UpdateWindow();
        m_doc.SetModifiedFlag(false);
        Command(c.id);
        EXPECT_EQ((m_doc.*c.setting)(), before ? 0 : 1);
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(m_view->HasInvalidArea(), c.repaints);
        EXPECT_EQ(Update(c.id).m_nCheck, before ? 0 : 1);
    }
    // Rulers hidden: the drawing area starts at the client's corner.
    EXPECT_EQ(m_view->Services().GetRulerOffset().x, 0);

    // Both ruler commands write one setting, 1 for standard and 0 for scale, so checking one item
    // unchecks the other.
    Command(kCmdStandardRulers);
    EXPECT_EQ(m_doc.StandardRulers(), 1);
    EXPECT_TRUE(Update(kCmdStandardRulers).m_bRadio);
    EXPECT_EQ(Update(kCmdStandardRulers).m_nCheck, 1);
    EXPECT_EQ(Update(kCmdScaleRulers).m_nCheck, 0);
    Command(kCmdScaleRulers);
    EXPECT_EQ(m_doc.StandardRulers(), 0);
    EXPECT_EQ(Update(kCmdScaleRulers).m_nCheck, 1);
    EXPECT_EQ(Update(kCmdStandardRulers).m_nCheck, 0);
}

TEST_F(ViewState, AGridChoiceChangesSnappingOnly)
{
    MakeInchDrawing(m_doc);
    Show();
    m_view->UpdateWindow();
    m_doc.SetModifiedFlag(false);
    // The step is kept as an exact fraction: 0.050 inch x 72 = 3.6 points = 18/5.
    Command(33752);
    EXPECT_EQ(m_doc.GetActiveLayer()->m_gridIndex, 2);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_FALSE(m_view->HasInvalidArea());
    // 0.050" at 1:1: 3.6 points.
    EXPECT_EQ(m_view->GetGridStep(), (ScalePair{18, 5}));
    EXPECT_EQ(Update(33752).m_nCheck, 1);
    EXPECT_EQ(Update(33751).m_nCheck, 0);
}

TEST_F(ViewState, AnAngleSnapChoiceIsSelected)
{
    MakeInchDrawing(m_doc);
    Show();
    Command(40903);
    EXPECT_EQ(m_doc.AngleSnap().GetSelection(), 2);
    EXPECT_EQ(Update(40903).m_nCheck, 1);
    EXPECT_EQ(Update(kCmdAngleSnapNone).m_nCheck, 0);
    Command(kCmdAngleSnapNone);
    // A selection of -1 means that no angle is chosen, and it is what checks the None item.
    EXPECT_EQ(m_doc.AngleSnap().GetSelection(), -1);
    EXPECT_EQ(Update(kCmdAngleSnapNone).m_nCheck, 1);
}

TEST_F(ViewState, TheInitialUpdateShowsTitleAndZoom)
{
    MakeInchDrawing(m_doc);
    m_doc.SetTitle("Plan");
    m_doc.SetZoomLevel(-1);
    Show();
    EXPECT_EQ(m_view->GetTitleFieldText(), QStringLiteral("Plan"));
    EXPECT_EQ(m_view->GetZoomFieldText(), QStringLiteral("-2x"));
    EXPECT_TRUE(m_view->IsDrawingEnabled());
}

class ViewWithApp : public ViewState {
protected:
    void SetUp() override
    {
        ViewState::SetUp();
        m_app = std::make_unique<CSolvaneApp>();
    }
    // The fixture's view, made with the program's settings handed in.
    void Show(int width = 800, int height = 600, bool initialUpdate = true)
    {
        // The view gets a pointer to settings that m_app owns. When a test calls Show again, the
        // new view is built before the assignment destroys the old one, so both exist briefly on
        // the same document.
        m_view = std::make_unique<CSolvaneView>(&m_doc, nullptr, m_app->GetViewSettings());
        m_view->resize(width, height);
        m_view->show();
        if (initialUpdate)
            m_view->OnInitialUpdate();
        m_view->UpdateWindow();
    }
    void TearDown() override
    {
        // The key state outlives a single test, so Alt is released here even if a test ended while
        // holding it.
        KeyState().SetDown(VK_MENU, false);
        // The view goes before the program whose settings it points to. Left to the destructors
        // the order would be reversed, since this class's m_app is destroyed before the base
        // class's m_view.
        m_view.reset();
        m_app.reset();
    }
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(ViewWithApp, ANewDrawingOpensAtItsCentreWhenTheDefaultsSaySo)
{
    struct Case {
        bool openAtCenter;
        bool alt;
        bool hasPath;
        bool centred;
    };
    // Centring needs all three: the default on, Alt up and no path. The last three rows each break
    // one of these.
    const Case cases[] = {
        {true, false, false, true}, {false, false, false, false}, {true, true, false, false}, {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.openAtCenter << c.alt << c.hasPath);
        m_app->m_docDefaults[DocDefault::OpenAtCenter] = c.openAtCenter;
        MakeInchDrawing(m_doc, 4, 4);
        m_doc.SetPathName(c.hasPath ? QStringLiteral("/tmp/plan.slf") : QString());
        // Alt has to be down while Show runs the initial update, which chooses the opening
        // position; it is released straight afterwards.
        KeyState().SetDown(VK_MENU, c.alt);
        Show();
        KeyState().SetDown(VK_MENU, false);
        const POINT view = m_view->Services().GetViewportSize();
        const SIZE extent = m_view->Viewport().Extent();
        const POINT o = m_view->Services().GetScrollOrigin(true);
        if (c.centred) {
            // Centred means that half of what does not fit is scrolled away: an extent of 2000 in
            // a viewport of 700 would give 650.
            EXPECT_EQ(o.x, (extent.cx - view.x) / 2);
            EXPECT_EQ(o.y, (extent.cy - view.y) / 2);
        } else {
            EXPECT_EQ(m_view->Viewport().HorizontalPosition(), 0);
            EXPECT_EQ(m_view->Viewport().VerticalPosition(), 0);
        }
    }
}

TEST_F(ViewWithApp, ShowCursorPositionLeavesTheTitleFieldAlone)
{
    // The setting is on before the view is made, so the initial update leaves the title field
    // empty. Switching it off by the command brings the title back.
    m_app->m_appDefaults.showCursorPosition = 1;
    MakeInchDrawing(m_doc);
    m_doc.SetTitle("Plan");
    Show();
    EXPECT_TRUE(m_view->GetTitleFieldText().isEmpty());
    EXPECT_EQ(Update(kCmdShowCursorPosition).m_nCheck, 1);
    Command(kCmdShowCursorPosition);
    EXPECT_EQ(m_app->m_appDefaults.showCursorPosition, 0);
    EXPECT_EQ(m_view->GetTitleFieldText(), QStringLiteral("Plan"));
    EXPECT_EQ(Update(kCmdShowCursorPosition).m_nCheck, 0);
}

}  // namespace
