// Every item the user sees enabled does something: each command the ribbon,
// the menus, the palettes and the drawing window's own popups carry is,
// when its update handlers leave it enabled, one that some target on the
// route handles. Tried on a drawing holding objects of several kinds with a
// selection, and with the same drawing and nothing selected.

#include "AppTestSupport.h"

#include "app/AccPalette.h"
#include "app/AlignPalette.h"
#include "app/ChildFrame.h"
#include "app/DimPalette.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/SolvaneApp.h"
#include "app/ToolPalette.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/ActionCmdUI.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/PopupMenu.h"
#include "support/ShapePoints.h"
#include "view/SolvaneView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

LongPoint P(double x, double y)
{
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

class EnabledCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().resize(1200, 800);
        Frame().show();
        ASSERT_TRUE(Router().Execute(kCmdFileNew));
        QCoreApplication::processEvents();
        m_doc = GetActiveDrawingDoc();
        ASSERT_NE(m_doc, nullptr);
        m_view = Frame().MDIGetActive()->GetView();
        auto add = [this](CVQShape* shape) {
            shape->UpdateExtents();
            m_doc->AddShape(shape);
            return shape;
        };
        // Two crossing lines, a square, a circle.
        m_lines[0] = add(new CVQLineShape(P(100, 100), P(300, 300), 0));
        m_lines[1] = add(new CVQLineShape(P(100, 300), P(300, 100), 0));
        add(WithPoints(new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true),
                       {P(400, 100), P(500, 100), P(500, 200), P(400, 200)}));
        auto* circle = new CVQCircle(1);
        circle->SetShapePoint(0, P(600, 300));
        circle->SetShapePoint(1, P(650, 300));
        add(circle);
    }

    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CCommandRouter& Router() { return m_app->GetRouter(); }

    // Every command the program shows the user a way to run.
    std::set<UINT> ShownCommands()
    {
        std::set<UINT> ids;
        CRibbonBar& ribbon = *Frame().GetRibbon();
        for (UINT id : ribbon.TableCommands()) {
            ids.insert(id);
            for (UINT command : CMainFrame::RibbonPopupCommands(id))
                ids.insert(command);
        }
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            // Menus whose items the drawing gives fill themselves as they open.
            emit menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    walk(action->menu());
                else if (const UINT id = ActionCommandId(action))
                    ids.insert(id);
            }
        };
        for (QAction* action : Frame().menuBar()->actions())
            if (action->menu())
                walk(action->menu());
        for (const auto& button : CAccPalette::Buttons())
            ids.insert(button.command);
        for (const auto& button : CAlignPalette::Buttons())
            ids.insert(button.command);
        for (const auto& button : CDimPalette::Buttons())
            ids.insert(button.command);
        if (CToolPalette* tools = Frame().GetToolPalette()) {
            for (int b = 0; b < CToolPalette::kGroupCount; ++b) {
                const UINT first = CToolPalette::Groups()[size_t(b)].firstId;
                for (int v = 0; v < std::max(1, tools->GetVariantCount(b)); ++v)
                    ids.insert(first + UINT(v));
            }
        }
        // The drawing window's popups: the title field's and the right
        // button's, as a click shows them.
        PopupMenuHandler previous = SetPopupMenuHandler([&](const std::vector<PopupMenuItem>& items, QPoint) {
            for (const PopupMenuItem& item : items)
                ids.insert(item.id);
            return UINT(0);
        });
        m_view->OnCmdMsg(CSolvaneView::kTitleFieldId, CCmdTarget::Code::Command, nullptr);
        QTest::mouseClick(m_view, Qt::RightButton, {}, QPoint(200, 200));
        SetPopupMenuHandler(previous);
        return ids;
    }

    // The enabled commands nothing handles.
    std::vector<UINT> EnabledWithoutHandler()
    {
        std::vector<UINT> out;
        for (UINT id : ShownCommands()) {
            CCmdUI ui(id);
            ui.DoUpdate(Router(), true);
            if (ui.m_bEnabled && !Router().HasCommandHandler(id))
                out.push_back(id);
        }
        return out;
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CSolvaneView* m_view = nullptr;
    CVQShape* m_lines[2] = {};
};

std::string Ids(const std::vector<UINT>& ids)
{
    std::string out;
    for (UINT id : ids)
        out += std::to_string(id) + " ";
    return out;
}

TEST_F(EnabledCommands, AnEnabledCommandIsAHandledOneWithASelection)
{
    m_view->Services().SelectShape(m_lines[0], false, false);
    m_view->Services().SelectShape(m_lines[1], true, false);
    const std::set<UINT> shown = ShownCommands();
    // The table reaches the commands this test is about.
    for (UINT id : {UINT(kModeToolLink), UINT(kModeToolUnlink), UINT(kCmdUnlinkAll), UINT(kCmdSelectSpecial),
                    UINT(kCmdToolPalette), UINT(kCmdStatusBar), UINT(kToolZoom), UINT(kToolClosedExtrude)})
        EXPECT_TRUE(shown.count(id)) << id;
    EXPECT_EQ(Ids(EnabledWithoutHandler()), "");
}

TEST_F(EnabledCommands, AnEnabledCommandIsAHandledOneWithNothingSelected)
{
    EXPECT_EQ(Ids(EnabledWithoutHandler()), "");
}

// Select Special has its dialog now: it is offered whenever the drawing holds
// objects to choose among, selected or not, and reaches a handler.
TEST_F(EnabledCommands, SelectSpecialIsOfferedWithItsDialog)
{
    for (bool selected : {false, true}) {
        if (selected)
            m_view->Services().SelectShape(m_lines[0], false, false);
        CCmdUI ui(kCmdSelectSpecial);
        ui.DoUpdate(Router(), true);
        EXPECT_TRUE(ui.m_bEnabled) << selected;
    }
    EXPECT_EQ(Ids(EnabledWithoutHandler()), "");
}

}  // namespace
