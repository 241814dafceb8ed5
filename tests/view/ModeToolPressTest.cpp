// The presses that act at once: the marker, the centre mark, the attribute
// applicator, the handle tool, the hand and the zoom tool with its
// rectangle; the zoom-in box of Zoom In 4X and 2X with its cancel; the
// rulers' origin drag; and the mode tools' presses (linking handles, the
// layer pick).

#include "ViewMouseTestSupport.h"

#include "dims/VQCenterDim.h"
#include "document/Layer.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/Paint.h"
#include "model/AttributeSet.h"
#include "model/LinkVertex.h"
#include "model/VQCircle.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/KeyState.h"
#include "platform/ModalDialog.h"
#include "undo/UndoHistory.h"
#include "view/MultiUnlinkDlg.h"
#include "view/ShapeSelectedNotify.h"
#include "view/commands/ViewEditor.h"

#include <cmath>
#include <vector>

namespace {

class ModeToolPress : public MouseFixture {
public:
    void SetUp() override
    {
        MouseFixture::SetUp();
        MakeInchDrawing(m_doc, 4, 4);
        m_doc.SetSnapToObject(0);
        m_doc.GetActiveLayer()->m_gridIndex = 0;
        ShowScripted();
        m_view->SetToolRunner(nullptr);
        m_view->SetGridForLayer(0);
        View().m_pSource = &m_script;
    }
    void TearDown() override
    {
        View().m_pSource = nullptr;
        MouseFixture::TearDown();
    }
    void MoveTo(double x, double y, UINT flags = MK_LBUTTON)
    {
        const POINT p = ClientOf(x, y);
        m_script.Add(TrackEvent::Move(p.x, p.y, flags), 20);
    }
    void MoveToClient(POINT p, UINT flags = 0) { m_script.Add(TrackEvent::Move(p.x, p.y, flags), 20); }
    void ReleaseAt(double x, double y)
    {
        const POINT p = ClientOf(x, y);
        m_script.Add(TrackEvent::Release(MK_LBUTTON, p.x, p.y), 20);
    }
    void ReleaseAtClient(POINT p) { m_script.Add(TrackEvent::Release(MK_LBUTTON, p.x, p.y), 20); }
    void Key(UINT vk) { m_script.Add(TrackEvent::Key(vk, true), 20); }
    CLayer& Layer() { return *m_doc.GetActiveLayer(); }
    template <class T>
    T* Front()
    {
        return Layer().m_shapes.GetSize() ? dynamic_cast<T*>(Layer().m_shapes[0]) : nullptr;
    }
    CVQShape* Add(CVQShape* shape)
    {
        shape->UpdateExtents();
        m_doc.AddShape(shape);
        return shape;
    }
    CVQCircle* AddCircle(double cx, double cy, double r)
    {
        auto* c = new CVQCircle(CVQCircle::kCentreRadius);
        c->SetShapePoint(0, LongPoint{Pt(cx), Pt(cy)});
        c->SetShapePoint(1, LongPoint{Pt(cx + r), Pt(cy)});
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = RGB(0, 0, 255);
        c->SetFillModel(fill);
        Add(c);
        return c;
    }
    CVQLineShape* AddLine(double x1, double y1, double x2, double y2)
    {
        auto* line = new CVQLineShape(LongPoint{Pt(x1), Pt(y1)}, LongPoint{Pt(x2), Pt(y2)}, 0);
        Add(line);
        return line;
    }
    int Undos() { return m_view->UndoHistory().GetUndoCount(); }
    int LastUndo() { return m_view->UndoHistory().GetUndoItem(Undos() - 1).m_actionStringId; }
    static double X(const LongPoint& p) { return p.x / 65536.0; }
    static double Y(const LongPoint& p) { return p.y / 65536.0; }

    ManualTrackClock m_clock{1000};
    ScriptedTrackSource m_script{m_clock};
};

// ---- one-click tools

TEST_F(ModeToolPress, TheMarkerIsAGroupAtTheSnappedCursorPoint)
{
    Choose(kToolMarker);
    m_view->OnMouseMove(0, ClientOf(120, 90));
    PressAt(120, 90);
    auto* group = Front<CVQGroupShape>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 3u);
    auto* circle = dynamic_cast<CVQCircle*>(group->GetMembers()[0]);
    auto* across = dynamic_cast<CVQLineShape*>(group->GetMembers()[1]);
    auto* down = dynamic_cast<CVQLineShape*>(group->GetMembers()[2]);
    ASSERT_TRUE(circle && across && down);
    EXPECT_NEAR(X(circle->GetRadialCenter()), 120, 0.01);
    EXPECT_NEAR(Y(circle->GetRadialCenter()), 90, 0.01);
    EXPECT_EQ(circle->GetRadii().x, Pt(9));
    EXPECT_EQ(circle->GetPenModel().m_widthCode, 2);
    EXPECT_EQ(circle->GetPenModel().m_value, 1);
    EXPECT_EQ(across->GetPenModel().m_widthCode, 1);
    EXPECT_NEAR(X(across->GetShapePoint(0)), 102, 0.01);
    EXPECT_NEAR(X(across->GetShapePoint(1)), 138, 0.01);
    EXPECT_NEAR(Y(down->GetShapePoint(0)), 72, 0.01);
    EXPECT_NEAR(Y(down->GetShapePoint(1)), 108, 0.01);
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], group);
    ASSERT_EQ(Undos(), 1);
    EXPECT_EQ(LastUndo(), kUndoCreation);
    EXPECT_EQ(m_view->CurrentTool(), kToolMarker);
}

TEST_F(ModeToolPress, TheCentreMarkMarksARadialObjectAndIsTiedToIt)
{
    AddLine(300, 300, 400, 300);
    CVQCircle* circle = AddCircle(150, 150, 40);
    Choose(kToolCentreMark);
    // Not a radial object: a counted wrong click, nothing made.
    PressAt(350, 300);
    EXPECT_EQ(m_dialogs.m_beeps, 1);
    EXPECT_EQ(Layer().m_shapes.GetSize(), 2);
    EXPECT_EQ(Undos(), 0);

    PressAt(150, 150);
    auto* mark = Front<CVQCenterDim>();
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(Undos(), 1);
    EXPECT_EQ(LastUndo(), kUndoCreation);
    ASSERT_EQ(m_view->GetSelection().size(), 1u);
    EXPECT_EQ(m_view->GetSelection()[0], mark);
    // Tied as whole objects under one new key.
    std::vector<const CLinkVertex*> links(Layer().m_links.begin(), Layer().m_links.end());
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->m_key, links[1]->m_key);
    EXPECT_GT(links[0]->m_key, 0);
    EXPECT_EQ(links[0]->Shape(), circle);
    EXPECT_EQ(links[1]->Shape(), mark);
    EXPECT_EQ(links[0]->m_vertex, -3);
    EXPECT_EQ(links[1]->m_vertex, -3);
    EXPECT_EQ(m_view->CurrentTool(), kToolCentreMark);
}

TEST_F(ModeToolPress, TheApplicatorAppliesTheAttributeSetToUnlockedObjectsOnly)
{
    CVQCircle* circle = AddCircle(150, 150, 40);
    CVQCircle* locked = AddCircle(300, 150, 40);
    locked->m_locked = 1;
    const AttributeSet set;
    Choose(kToolApplyAttributes);
    PressAt(300, 150);
    EXPECT_EQ(Undos(), 0);
    EXPECT_EQ(locked->GetFillModel().m_value, RGB(0, 0, 255));
    PressAt(500, 500);   // empty space
    EXPECT_EQ(Undos(), 0);

    PressAt(150, 150);
    ASSERT_EQ(Undos(), 1);
    EXPECT_EQ(LastUndo(), kUndoEyeDropper);
    EXPECT_EQ(circle->GetFillModel().m_kind, set.m_fill.m_kind);
    EXPECT_EQ(circle->GetFillModel().m_value, set.m_fill.m_value);
    EXPECT_EQ(circle->GetPenModel().m_value, set.m_pen.m_value);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_view->CurrentTool(), kToolApplyAttributes);
}

TEST_F(ModeToolPress, TheHandleToolAddsAHandleOnAnEdgeAndAltDeletesOne)
{
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    const LongPoint corners[] = {{Pt(100), Pt(100)}, {Pt(300), Pt(100)}, {Pt(300), Pt(300)}, {Pt(100), Pt(300)}};
    for (int i = 0; i < 4; ++i)
        polygon->SetShapePoint(i, corners[i]);
    Add(polygon);
    Choose(kToolEditHandles);
    // With Shift the new handle is not dragged.
    KeyState().SetDown(VK_SHIFT, true);
    PressAt(200, 100);
    KeyState().SetDown(VK_SHIFT, false);
    ASSERT_EQ(polygon->GetNumShapePoints(), 5);
    ASSERT_EQ(Undos(), 1);
    EXPECT_EQ(LastUndo(), kUndoAddHandle);
    EXPECT_NEAR(X(polygon->GetShapePoint(1)), 200, 0.5);
    EXPECT_NEAR(Y(polygon->GetShapePoint(1)), 100, 0.5);

    KeyState().SetDown(VK_MENU, true);
    PressAt(300, 300);
    KeyState().SetDown(VK_MENU, false);
    auto* left = Front<CVQPolygonShape>();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetNumShapePoints(), 4);
    ASSERT_EQ(Undos(), 2);
    EXPECT_EQ(LastUndo(), kUndoSubtractHandle);
    for (int i = 0; i < left->GetNumShapePoints(); ++i)
        EXPECT_FALSE(X(left->GetShapePoint(i)) == 300 && Y(left->GetShapePoint(i)) == 300) << i;
}

TEST_F(ModeToolPress, TheHandScrollsByThePointersMoves)
{
    m_view->ScrollTo(200, 200);
    const int h = m_view->Viewport().HorizontalPosition();
    const int v = m_view->Viewport().VerticalPosition();
    Choose(kToolHand);
    const POINT start = ClientOf(300, 300);
    MoveToClient(POINT{start.x - 30, start.y - 20}, MK_LBUTTON);
    MoveToClient(POINT{start.x - 50, start.y - 20}, MK_LBUTTON);
    ReleaseAtClient(POINT{start.x - 50, start.y - 20});
    m_view->OnLButtonDown(0, start);
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), h + 50);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), v + 20);
    EXPECT_EQ(m_view->CurrentTool(), kToolHand);
}

// ---- the zoom tool

TEST_F(ModeToolPress, AZoomClickDoublesAboutThePointAndADragFitsItsRectangle)
{
    Choose(kToolZoom);
    const int level = m_doc.ZoomLevel();
    // A drag of 5 pixels is still a click.
    const POINT at = ClientOf(200, 150);
    ReleaseAtClient(POINT{at.x + 5, at.y + 5});
    m_view->OnLButtonDown(0, at);
    EXPECT_EQ(m_doc.ZoomLevel(), level + 1);
    EXPECT_EQ(m_doc.ZoomFactor(), 0.0);
    // The point lies in the middle of the viewport.
    const POINT middle = ClientOf(200, 150);
    const POINT size = m_view->Services().GetViewportSize();
    const POINT r = m_view->Services().GetRulerOffset();
    EXPECT_NEAR(middle.x, r.x + size.x / 2, 2);
    EXPECT_NEAR(middle.y, r.y + size.y / 2, 2);

    // A drag: the rectangle fills the window.
    const POINT a = ClientOf(180, 140);
    const POINT b = ClientOf(220, 160);
    MoveToClient(b, MK_LBUTTON);
    ReleaseAtClient(b);
    m_view->OnLButtonDown(0, a);
    const POINT a2 = ClientOf(180, 140);
    const POINT b2 = ClientOf(220, 160);
    // Wider than the window's share after the tidy rounding, not more.
    EXPECT_GT(b2.x - a2.x, (b.x - a.x) * 2);
    EXPECT_LE(b2.x - a2.x, m_view->width());
    EXPECT_GE(a2.x, 0);
    EXPECT_LE(b2.x, m_view->width());
    EXPECT_EQ(m_view->CurrentTool(), kToolZoom);

    // Cancelled with Escape: nothing changes and the tool stays.
    const int before = m_doc.ZoomLevel();
    const double factor = m_doc.ZoomFactor();
    MoveToClient(POINT{a.x + 40, a.y + 40}, MK_LBUTTON);
    Key(VK_ESCAPE);
    m_view->OnLButtonDown(0, a);
    EXPECT_EQ(m_doc.ZoomLevel(), before);
    EXPECT_EQ(m_doc.ZoomFactor(), factor);
    EXPECT_EQ(m_view->CurrentTool(), kToolZoom);
}

TEST_F(ModeToolPress, ZoomingPastEitherLimitOnlyBeeps)
{
    Choose(kToolZoom);
    // Pressed in the middle of the window, whatever the zoom shows there.
    m_doc.SetZoomLevel(m_doc.MaxZoomLevel());
    m_view->OnLButtonDown(0, POINT{200, 200});
    EXPECT_EQ(m_dialogs.m_beeps, 1);
    EXPECT_EQ(m_doc.ZoomLevel(), m_doc.MaxZoomLevel());

    m_doc.SetZoomLevel(CSolvaneDoc::kMinZoomLevel);
    KeyState().SetDown(VK_MENU, true);
    m_view->OnLButtonDown(0, POINT{200, 200});
    KeyState().SetDown(VK_MENU, false);
    EXPECT_EQ(m_dialogs.m_beeps, 2);
    EXPECT_EQ(m_doc.ZoomLevel(), CSolvaneDoc::kMinZoomLevel);
}

TEST_F(ModeToolPress, AnAltClickWithTheZoomToolZoomsOut)
{
    m_doc.ZoomBy(2.0, 1, 0, 0);
    m_view->OnUpdate(nullptr, 1, nullptr);
    const int level = m_doc.ZoomLevel();
    Choose(kToolZoom);
    KeyState().SetDown(VK_MENU, true);
    ReleaseAt(100, 100);
    PressAt(100, 100);
    KeyState().SetDown(VK_MENU, false);
    EXPECT_EQ(m_doc.ZoomLevel(), level - 1);
    EXPECT_EQ(m_dialogs.m_beeps, 0);
}

// ---- the zoom-in box

TEST_F(ModeToolPress, TheZoomInBoxFollowsThePointerUntilAClickAndEscapeCancels)
{
    const int level = m_doc.ZoomLevel();
    // Cancelled: nothing changes.
    const POINT start = ClientOf(200, 200);
    MoveToClient(POINT{start.x + 10, start.y});
    Key(VK_ESCAPE);
    EXPECT_FALSE(m_view->Editor().TrackZoomInBox(start, 2));
    EXPECT_EQ(m_doc.ZoomLevel(), level);

    // Moved and clicked: four times, the box's corner at the view's corner.
    const POINT to = ClientOf(300, 250);
    MoveToClient(to);
    m_script.Add(TrackEvent::Press(MK_LBUTTON, to.x, to.y), 20);
    m_script.Add(TrackEvent::Release(MK_LBUTTON, to.x, to.y), 20);
    EXPECT_TRUE(m_view->Editor().TrackZoomInBox(start, 2));
    EXPECT_EQ(m_doc.ZoomLevel(), level + 2);
    // The point clicked shows near the middle of the view.
    const POINT now = ClientOf(300, 250);
    const POINT size = m_view->Services().GetViewportSize();
    const POINT r = m_view->Services().GetRulerOffset();
    EXPECT_NEAR(now.x, r.x + size.x / 2, 6);
    EXPECT_NEAR(now.y, r.y + size.y / 2, 6);
}

TEST_F(ModeToolPress, TheZoomInBoxStaysInsideTheVisibleDrawing)
{
    // Clicked at the bottom-right corner of the visible drawing: the box is
    // moved in, so that corner stays in sight, at the view's bottom-right.
    const RECT area = m_view->Services().GetDrawingAreaRect();
    const POINT corner{area.right - 2, area.bottom - 2};
    const POINT o = m_view->Services().GetScrollOrigin(true);
    LongPoint d;
    m_view->Services().GetMapper().DPtoLPPoint(d, POINT{corner.x + o.x, corner.y + o.y});
    m_script.Add(TrackEvent::Press(MK_LBUTTON, corner.x, corner.y), 20);
    m_script.Add(TrackEvent::Release(MK_LBUTTON, corner.x, corner.y), 20);
    EXPECT_TRUE(m_view->Editor().TrackZoomInBox(corner, 1));
    const POINT now = ClientOf(X(d), Y(d));
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    EXPECT_LE(now.x, area.right);
    EXPECT_LE(now.y, area.bottom);
    EXPECT_GT(now.x, area.left + w * 3 / 4);
    EXPECT_GT(now.y, area.top + h * 3 / 4);
}

// ---- the origin

TEST_F(ModeToolPress, TheOriginIsDraggedOutOfTheRulersCornerAndResetThere)
{
    m_doc.SetRulersShown(1);
    m_view->OnUpdate(nullptr, 1, nullptr);
    MoveTo(144, 72, MK_LBUTTON);
    ReleaseAt(144, 72);
    m_view->OnLButtonDown(0, POINT{5, 5});
    EXPECT_NEAR(X(m_doc.Origin()), 144, 1);
    EXPECT_NEAR(Y(m_doc.Origin()), 72, 1);
    EXPECT_TRUE(m_doc.IsModified());

    // A long drag that comes back into the corner resets the origin.
    MoveTo(300, 300, MK_LBUTTON);
    MoveToClient(POINT{8, 8}, MK_LBUTTON);
    ReleaseAtClient(POINT{8, 8});
    m_view->OnLButtonDown(0, POINT{5, 5});
    EXPECT_EQ(m_doc.Origin(), (LongPoint{0, 0}));

    // Cancelled: the origin stays.
    MoveTo(200, 200, MK_LBUTTON);
    Key(VK_ESCAPE);
    m_view->OnLButtonDown(0, POINT{5, 5});
    EXPECT_EQ(m_doc.Origin(), (LongPoint{0, 0}));
}

// ---- mode tools

TEST_F(ModeToolPress, LinkingTiesTheHandlesUnderTheClickAndUnlinkingFreesThem)
{
    CVQLineShape* a = AddLine(100, 100, 200, 200);
    CVQLineShape* b = AddLine(200, 200, 300, 100);
    AddLine(400, 400, 500, 400);
    m_view->Editor().BeginModeTool(kModeToolLink, 0, PointSnapMode::Off);
    PressAt(200, 200);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    std::vector<const CLinkVertex*> links(Layer().m_links.begin(), Layer().m_links.end());
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->m_key, links[1]->m_key);
    EXPECT_GT(links[0]->m_key, 0);
    EXPECT_TRUE((links[0]->Shape() == a && links[1]->Shape() == b) || (links[0]->Shape() == b && links[1]->Shape() == a));
    EXPECT_EQ(links[0]->Shape() == a ? links[0]->m_vertex : links[1]->m_vertex, 1);
    EXPECT_EQ(links[0]->Shape() == b ? links[0]->m_vertex : links[1]->m_vertex, 0);
    EXPECT_EQ(Undos(), 0);

    // One handle alone: a beep and no link.
    m_view->Editor().BeginModeTool(kModeToolLink, 0, PointSnapMode::Off);
    PressAt(400, 400);
    EXPECT_EQ(m_dialogs.m_beeps, 1);
    EXPECT_EQ(Layer().m_links.GetCount(), 2u);

    m_view->Editor().BeginModeTool(kModeToolUnlink, 0, PointSnapMode::Off);
    PressAt(200, 200);
    EXPECT_EQ(Layer().m_links.GetCount(), 0u);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

// The accessory palette's Link, Unlink and Unlink All, as commands.
TEST_F(ModeToolPress, TheLinkCommandsTieVerticesByHandAndUnlinkAllUntiesTheSelection)
{
    CVQLineShape* a = AddLine(100, 100, 200, 200);
    CVQLineShape* b = AddLine(200, 200, 300, 100);
    CVQLineShape* c = AddLine(300, 100, 400, 200);
    auto run = [this](UINT id) { EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr)) << id; };
    run(kModeToolLink);
    EXPECT_EQ(m_view->Editor().ModeTool(), UINT(kModeToolLink));
    PressAt(200, 200);
    run(kModeToolLink);
    PressAt(300, 100);
    ASSERT_EQ(Layer().m_links.GetCount(), 4u);
    run(kModeToolUnlink);
    EXPECT_EQ(m_view->Editor().ModeTool(), UINT(kModeToolUnlink));
    PressAt(300, 100);
    ASSERT_EQ(Layer().m_links.GetCount(), 2u);
    run(kModeToolLink);
    PressAt(300, 100);
    ASSERT_EQ(Layer().m_links.GetCount(), 4u);

    // Unlink All warns first; Cancel keeps every tie.
    int warnings = 0;
    int answer = QDialog::Rejected;
    const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<CMultiUnlinkDlg*>(&dialog), nullptr);
        ++warnings;
        return answer;
    });
    m_view->Services().SelectShape(a, false, false);
    m_doc.SetModifiedFlag(false);
    const int undos = Undos();
    run(kCmdUnlinkAll);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(m_dialogs.m_beeps, 1);
    EXPECT_EQ(Layer().m_links.GetCount(), 4u);
    EXPECT_FALSE(m_doc.IsModified());
    // Unlink takes the selected object's ties alone, for good.
    answer = QDialog::Accepted;
    run(kCmdUnlinkAll);
    EXPECT_EQ(warnings, 2);
    ASSERT_EQ(Layer().m_links.GetCount(), 2u);
    for (const CLinkVertex* link : Layer().m_links)
        EXPECT_NE(link->Shape(), a);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(Undos(), undos);
    // With Alt held there is no warning.
    m_view->Services().SelectShape(c, false, false);
    KeyState().SetDown(VK_MENU, true);
    run(kCmdUnlinkAll);
    KeyState().SetDown(VK_MENU, false);
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(Layer().m_links.GetCount(), 0u);
    SetModalDialogRunner(previous);
    (void)b;
}

// A fillet or chamfer pick that the click gives nothing to take ends, and
// the click is then an ordinary one: on empty space it deselects. A pick the
// user lost track of never swallows the clicks that would get out of it.
TEST_F(ModeToolPress, AFilletOrChamferPickEndsOnAClickThatGivesItNothing)
{
    // A T: the level line runs through the crossing, the upright one starts
    // there, so the fillet's candidates lie below the level line only.
    CVQLineShape* level = AddLine(100, 200, 300, 200);
    CVQLineShape* upright = AddLine(200, 200, 200, 300);
    auto run = [this](UINT id) { m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr); };
    m_view->Services().SelectShape(level, false, false);
    m_view->Services().SelectShape(upright, true, false);
    run(kModeToolFillet);
    ASSERT_EQ(m_view->Editor().ModeTool(), UINT(kModeToolFillet));
    // Above the level line no candidate can be reached.
    ReleaseAt(200, 100);
    PressAt(200, 100);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_TRUE(m_view->GetSelection().empty());
    EXPECT_EQ(Layer().m_shapes.GetSize(), 2);

    // The chamfer's pick: a line is taken, an object that is no line is a
    // wrong click, empty space ends the pick and deselects.
    CVQCircle* circle = AddCircle(450, 450, 30);
    run(kModeToolChamfer);
    ASSERT_EQ(m_view->Editor().ModeTool(), UINT(kModeToolChamfer));
    PressAt(250, 200);
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{level});
    PressAt(450, 450);
    EXPECT_EQ(m_dialogs.m_beeps, 1);
    EXPECT_EQ(m_view->Editor().ModeTool(), UINT(kModeToolChamfer));
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{level});
    ReleaseAt(600, 100);
    PressAt(600, 100);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_TRUE(m_view->GetSelection().empty());
    (void)circle;
}

TEST_F(ModeToolPress, TheLayerPickMakesTheClickedObjectsLayerActive)
{
    m_doc.AddLayer("Second");
    ASSERT_GE(m_doc.GetLayerCount(), 2);
    m_doc.SetActiveLayer(1);
    AddLine(100, 100, 300, 100);
    m_doc.SetActiveLayer(0);
    m_view->Editor().BeginModeTool(kModeToolLayerPick, 0, PointSnapMode::Off);
    PressAt(200, 100);
    EXPECT_EQ(m_doc.ActiveLayerIndex(), 1);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

}  // namespace

namespace {

struct PickReceiver : IShapeSelectedNotify {
    void OnShapeSelected(CVQShape* shape) override { picked.push_back(shape); }
    std::vector<CVQShape*> picked;
};

}  // namespace

// The pick-an-object mode tells its receiver of the object pressed on the
// active layer (a group as a whole) and ends; a press beside every object
// leaves it on; a receiver whose window went away is told nothing.
TEST_F(ModeToolPress, PickingAnObjectTellsTheReceiverAndEndsTheMode)
{
    CVQLineShape* line = AddLine(100, 100, 200, 100);
    PickReceiver receiver;
    m_view->BeginPickShape(&receiver);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolObjectPick);
    PressAt(150, 300);
    EXPECT_TRUE(receiver.picked.empty());
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolObjectPick);
    PressAt(150, 100);
    ASSERT_EQ(receiver.picked.size(), 1u);
    EXPECT_EQ(receiver.picked[0], line);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    // The mode is over: a press picks nothing more.
    PressAt(150, 100);
    EXPECT_EQ(receiver.picked.size(), 1u);

    // The receiver's window goes while the mode is on.
    auto window = std::make_unique<QObject>();
    m_view->BeginPickShape(&receiver, window.get());
    window.reset();
    PressAt(150, 100);
    EXPECT_EQ(receiver.picked.size(), 1u);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}
