// The tool palette: which tool each button chooses, the variants a held press
// offers and what choosing one does, a press that moves off its button, the
// buttons following the view's current tool, and the states the command
// route gives them.

#include "app/ToolMenu.h"
#include "app/ToolPalette.h"
#include "ids/CommandIds.h"
#include "platform/BackBufferWnd.h"
#include "platform/CmdTarget.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/OwnerDrawMenu.h"
#include "tools/ToolTable.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Stands for the drawing view: keeps a current tool, records the tools it
// is given and disables the tools it is told to.
class FakeView : public CCmdTarget {
public:
    void OnTool(UINT id)
    {
        chosen.push_back(id);
        current = id;
    }
    void OnUpdateTool(CCmdUI* ui)
    {
        ui->Enable(ui->m_nID != disabled);
        ui->SetRadio(ui->m_nID == current);
    }
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map = CCommandMap()
                                           .CommandRange(kToolFirst, kCmdZoomToActualSize, &FakeView::OnTool)
                                           .UpdateRange(kToolFirst, kCmdZoomToActualSize, &FakeView::OnUpdateTool);
        return &map;
    }

    std::vector<UINT> chosen;
    UINT current = 0;
    UINT disabled = 0;
};

// While it lives, every popup runs the script once it is shown; a popup the
// script leaves open is dismissed.
class MenuScript {
public:
    using Script = std::function<void(CBackBufferWnd& popup, COwnerDrawMenu& menu)>;
    explicit MenuScript(Script script) : m_script(std::move(script))
    {
        m_previous = SetOwnerDrawMenuHook([this](QWidget* popup, COwnerDrawMenu& menu) {
            ++runs;
            auto& window = static_cast<CBackBufferWnd&>(*popup);
            window.UpdateWindow();
            m_script(window, menu);
            if (popup->isVisible())
                QTest::keyClick(popup, Qt::Key_Escape);
        });
    }
    ~MenuScript() { SetOwnerDrawMenuHook(m_previous); }
    int runs = 0;

private:
    Script m_script;
    OwnerDrawMenuHook m_previous;
};

QPoint Centre(const RECT& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class ToolPaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_router.SetApplication(&m_target);
        ASSERT_TRUE(m_palette.Create());
    }
    QPoint ButtonCentre(int button) const { return Centre(m_palette.GetItemRect(button)); }
    void Click(int button) { QTest::mouseClick(&m_palette, Qt::LeftButton, {}, ButtonCentre(button)); }
    void Press(int button) { QTest::mousePress(&m_palette, Qt::LeftButton, {}, ButtonCentre(button)); }

    FakeView m_target;
    CCommandRouter m_router;
    CToolPalette m_palette{m_router};
};

TEST_F(ToolPaletteTest, EachButtonChoosesItsToolAndShowsItsGroupsVariants)
{
    const struct {
        UINT tool;
        int variants;
    } expected[CToolPalette::kGroupCount] = {
        {kToolArrow, 1},     {kToolRotate, 1},          {kToolMarquee, 2},          {kToolHand, 1},
        {kToolLine, 6},      {kToolPerpendicularLine, 7}, {kToolRectangle, 2},      {kToolText, 1},
        {kToolRegularPolygonFirst, 4}, {kToolFollowingRoundRect, 3}, {kToolDiameterCircle, 6}, {kToolCentreArc, 4},
        {kToolClosedPolygon, 2}, {kToolFreehand, 4},   {kToolParallelLine, 5},     {kToolStar, 2},
        {kToolMarker, 3},    {kToolApplyAttributes, 1}, {kToolZoom, 1},             {kCmdZoomToActualSize, 1},
    };
    int image = 0;
    for (int i = 0; i < CToolPalette::kGroupCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_palette.GetVariantCount(i), expected[i].variants);
        EXPECT_EQ(m_palette.GetButtonImage(i), image);
        image += expected[i].variants;
        Click(i);
        ASSERT_FALSE(m_target.chosen.empty());
        EXPECT_EQ(m_target.chosen.back(), expected[i].tool);
        // Every variant is a tool the drawing view knows.
        for (int k = 0; k < expected[i].variants; ++k) {
            const UINT id = expected[i].tool + UINT(k);
            if (id != kCmdZoomToActualSize) {
                EXPECT_NE(FindToolInfo(id).first, 0u) << id;
            }
        }
    }
    EXPECT_EQ(m_target.chosen.size(), size_t(CToolPalette::kGroupCount));
    // The buttons stand in ten rows of two.
    EXPECT_EQ(m_palette.ButtonAt(ButtonCentre(5)), 5);
    EXPECT_EQ(m_palette.GetItemRect(5).left, m_palette.GetItemRect(4).right);
    EXPECT_EQ(m_palette.GetItemRect(6).top, m_palette.GetItemRect(4).bottom);
}

// The menu bar's Tools menu went when the palette came: every tool it
// offered is a button of the palette or one of a button's variants.
TEST_F(ToolPaletteTest, EveryToolTheMenuBarOfferedIsAButtonOrAVariant)
{
    const UINT formerMenu[] = {
        kToolArrow, kToolMarquee, kToolTouchMarquee, kToolLine, kToolLine90, kToolLine45, kToolLine30, kToolLine15,
        kToolLine5, kToolPerpendicularLine, kToolMidpointLine, kToolEndPointLine, kToolCentreLine,
        kToolTangentFromCircle, kToolTangentOfCircles, kToolParallelToEdge, kToolRectangle, kToolCentreRectangle,
        kToolFollowingRoundRect, kToolCircularRoundRect, kToolEllipticalRoundRect, kToolDiameterCircle,
        kToolCentreCircle, kToolThreePointCircle, kToolEllipse, kToolCentreEllipse, kToolConcentricCircle,
        kToolCentreArc, kToolThreePointArc, kToolEllipticArc, kToolConcentricArc, kToolRepeatedPaste, kToolDatumEdit,
    };
    for (UINT tool : formerMenu) {
        int found = -1;
        for (int i = 0; i < CToolPalette::kGroupCount; ++i) {
            const UINT first = CToolPalette::Groups()[size_t(i)].firstId;
            if (tool >= first && tool < first + UINT(m_palette.GetVariantCount(i)))
                found = i;
        }
        ASSERT_GE(found, 0) << tool << " is on no button";
        EXPECT_EQ(CToolPalette::FindGroup(tool), found) << tool;
        // Shown on its button, a click chooses it.
        m_palette.ShowTool(tool);
        EXPECT_EQ(m_palette.GetButtonCommand(found), tool);
        Click(found);
        ASSERT_FALSE(m_target.chosen.empty());
        EXPECT_EQ(m_target.chosen.back(), tool);
    }
}

TEST_F(ToolPaletteTest, AHeldPressOffersTheVariantsAndTheChoiceBecomesTheTool)
{
    constexpr int kLine = 4;
    int offered = 0;
    MenuScript script([&offered](CBackBufferWnd& popup, COwnerDrawMenu& menu) {
        offered = menu.GetMenuItemCount();
        // One row of pictures.
        EXPECT_EQ(menu.GetItemRect(0).top, menu.GetItemRect(menu.GetMenuItemCount() - 1).top);
        QTest::mouseClick(&popup, Qt::LeftButton, {}, Centre(menu.GetItemRect(3)));
    });
    Press(kLine);
    EXPECT_TRUE(m_palette.IsHoldTimerRunning());
    EXPECT_EQ(m_palette.GetHeldCommand(), UINT(kToolLine));
    m_palette.OnTimer(CToolPalette::kHoldTimer);
    EXPECT_EQ(script.runs, 1);
    EXPECT_EQ(offered, 6);
    EXPECT_EQ(m_palette.GetButtonCommand(kLine), UINT(kToolLine30));
    EXPECT_EQ(m_palette.GetButtonImage(kLine), m_palette.GetButtonImage(kLine - 1) + 1 + 3);
    ASSERT_EQ(m_target.chosen.size(), 1u);
    EXPECT_EQ(m_target.chosen.back(), UINT(kToolLine30));
    // The real release that follows sends nothing more.
    QTest::mouseRelease(&m_palette, Qt::LeftButton, {}, ButtonCentre(kLine));
    EXPECT_EQ(m_target.chosen.size(), 1u);
    // A quick click now chooses the variant the button shows, with no menu.
    Click(kLine);
    EXPECT_FALSE(m_palette.IsHoldTimerRunning());
    EXPECT_EQ(script.runs, 1);
    EXPECT_EQ(m_target.chosen.back(), UINT(kToolLine30));
}

TEST_F(ToolPaletteTest, ACancelledMenuKeepsTheButtonAndStillCompletesTheClick)
{
    constexpr int kCircle = 10;
    MenuScript script([](CBackBufferWnd&, COwnerDrawMenu&) {});
    Press(kCircle);
    m_palette.OnTimer(CToolPalette::kHoldTimer);
    EXPECT_EQ(script.runs, 1);
    EXPECT_EQ(m_palette.GetButtonCommand(kCircle), UINT(kToolDiameterCircle));
    ASSERT_EQ(m_target.chosen.size(), 1u);
    EXPECT_EQ(m_target.chosen.back(), UINT(kToolDiameterCircle));
}

TEST_F(ToolPaletteTest, NoMenuForSingleToolsOrAPressThatMovedOff)
{
    MenuScript script([](CBackBufferWnd&, COwnerDrawMenu&) {});
    // Buttons outside the variant range start no hold.
    for (int button : {0, 1, 3, 17, 18, 19}) {
        Press(button);
        EXPECT_FALSE(m_palette.IsHoldTimerRunning()) << button;
        m_palette.OnTimer(CToolPalette::kHoldTimer);
        QTest::mouseRelease(&m_palette, Qt::LeftButton, {}, ButtonCentre(button));
    }
    EXPECT_EQ(script.runs, 0);
    EXPECT_EQ(m_target.chosen.size(), 6u);

    // Off the button before the timer fires: no menu, and a release
    // elsewhere sends nothing.
    m_target.chosen.clear();
    Press(4);
    QTest::mouseMove(&m_palette, ButtonCentre(6));
    m_palette.OnTimer(CToolPalette::kHoldTimer);
    EXPECT_EQ(script.runs, 0);
    QTest::mouseRelease(&m_palette, Qt::LeftButton, {}, ButtonCentre(6));
    EXPECT_TRUE(m_target.chosen.empty());
}

TEST_F(ToolPaletteTest, ShowToolSwitchesTheGroupButtonWithinTheVariantRange)
{
    constexpr int kCircle = 10;
    const int first = m_palette.GetButtonImage(kCircle);
    m_palette.ShowTool(kToolConcentricCircle);
    EXPECT_EQ(m_palette.GetButtonCommand(kCircle), UINT(kToolConcentricCircle));
    EXPECT_EQ(m_palette.GetButtonImage(kCircle), first + 5);
    // Outside the range, or a tool no group has: nothing changes.
    for (UINT id : {UINT(kToolArrow), UINT(kToolHand), UINT(kToolZoom), UINT(kToolLineDimensionFirst)}) {
        m_palette.ShowTool(id);
        for (int i = 0; i < CToolPalette::kGroupCount; ++i)
            EXPECT_EQ(m_palette.GetButtonCommand(i), CToolPalette::Groups()[size_t(i)].firstId == kToolDiameterCircle
                                                         ? UINT(kToolConcentricCircle)
                                                         : CToolPalette::Groups()[size_t(i)].firstId);
    }
    // The group search runs from the last row up and takes the first row
    // whose first id is not above the tool: 41052 lands on the marker group,
    // but the text button always shows 41052, so ShowTool leaves it be.
    EXPECT_EQ(CToolPalette::FindGroup(kToolText), 16);
    m_palette.ShowTool(kToolText);
    EXPECT_EQ(m_palette.GetButtonCommand(16), UINT(kToolMarker));
    EXPECT_EQ(m_palette.GetButtonCommand(7), UINT(kToolText));
    EXPECT_EQ(CToolPalette::FindGroup(kToolDatumEdit), 16);
    EXPECT_EQ(CToolPalette::FindGroup(kToolLine5), 4);
    EXPECT_EQ(CToolPalette::FindGroup(kToolArrow), 0);
    EXPECT_EQ(CToolPalette::FindGroup(40000), -1);
    m_palette.ShowTool(kToolDatumEdit);
    EXPECT_EQ(m_palette.GetButtonCommand(16), UINT(kToolDatumEdit));
}

TEST_F(ToolPaletteTest, ButtonStatesFollowTheRouteAndTheCurrentTool)
{
    m_target.current = kToolRectangle + 1;
    m_target.disabled = kToolRotate;
    m_palette.UpdateButtons();
    EXPECT_EQ(m_palette.GetButtonCommand(6), UINT(kToolCentreRectangle));
    EXPECT_TRUE(m_palette.IsButtonChecked(6));
    EXPECT_FALSE(m_palette.IsButtonChecked(4));
    EXPECT_FALSE(m_palette.IsButtonEnabled(1));
    EXPECT_TRUE(m_palette.IsButtonEnabled(0));
    // A disabled button sends nothing.
    Click(1);
    EXPECT_TRUE(m_target.chosen.empty());
    // The checked button looks pressed: its picture moves a pixel.
    m_palette.show();
    QCoreApplication::processEvents();
    m_palette.UpdateWindow();
    ASSERT_EQ(m_palette.BackBuffer().width(), m_palette.width());
    const QImage& image = m_palette.BackBuffer();
    const RECT r = m_palette.GetItemRect(6);
    EXPECT_NE(image.pixel(r.left, r.top), image.pixel(r.right - 1, r.bottom - 1));
}

}  // namespace

namespace {

// A button shown disabled does nothing when pressed, even when its tool has
// become available since the palette last asked: neither a click nor a held
// press with its menu of variants chooses anything.
TEST_F(ToolPaletteTest, AButtonShownDisabledNeitherPicksItsToolNorOffersItsVariants)
{
    constexpr int kLine = 4;
    MenuScript script([](CBackBufferWnd& popup, COwnerDrawMenu& menu) {
        QTest::mouseClick(&popup, Qt::LeftButton, {}, Centre(menu.GetItemRect(2)));
    });
    m_target.disabled = kToolLine;
    m_palette.UpdateButtons();
    ASSERT_FALSE(m_palette.IsButtonEnabled(kLine));
    m_target.disabled = 0;
    Click(kLine);
    EXPECT_TRUE(m_target.chosen.empty());
    Press(kLine);
    EXPECT_FALSE(m_palette.IsHoldTimerRunning());
    m_palette.OnTimer(CToolPalette::kHoldTimer);
    QTest::mouseRelease(&m_palette, Qt::LeftButton, {}, ButtonCentre(kLine));
    EXPECT_EQ(script.runs, 0);
    EXPECT_TRUE(m_target.chosen.empty());
    EXPECT_EQ(m_palette.GetButtonCommand(kLine), UINT(kToolLine));
    // Shown enabled again, it works.
    m_palette.UpdateButtons();
    Click(kLine);
    ASSERT_EQ(m_target.chosen.size(), 1u);
    EXPECT_EQ(m_target.chosen.back(), UINT(kToolLine));
}

// Every variant of a group shares the group's text; the stars have none.
TEST_F(ToolPaletteTest, TooltipsNameTheShownToolWithTheirLineBreaks)
{
    const int lines = m_palette.TooltipAt(ButtonCentre(1)).count('\n') + 1;
    EXPECT_EQ(lines, 5);
    EXPECT_TRUE(m_palette.TooltipAt(ButtonCentre(1)).startsWith("Use this tool to freely rotate the selected objects.\n\n"));
    EXPECT_EQ(m_palette.TooltipAt(ButtonCentre(0)), "Use this tool to select, resize and move objects.");
    const QString lineText = m_palette.TooltipAt(ButtonCentre(4));
    EXPECT_EQ(lineText, "Use this tool to draw free and constrained lines.");
    // The line button showing another variant keeps the group's text.
    m_palette.ShowTool(kToolLine + 3);
    ASSERT_EQ(m_palette.GetButtonCommand(4), kToolLine + 3);
    EXPECT_EQ(m_palette.TooltipAt(ButtonCentre(4)), lineText);
    // The stars and the palette's border show nothing.
    EXPECT_TRUE(m_palette.TooltipAt(ButtonCentre(15)).isEmpty());
    EXPECT_TRUE(m_palette.TooltipAt(QPoint(-5, -5)).isEmpty());
    // Each button but the stars has one.
    for (int i = 0; i < CToolPalette::kGroupCount; ++i) {
        if (i != 15) {
            EXPECT_FALSE(m_palette.TooltipAt(ButtonCentre(i)).isEmpty()) << i;
        }
    }
}

} // namespace

namespace {

// Holding the text button offers the Text menu at the pointer; the text tool
// becomes current once it has closed. A quick click shows no menu.
TEST_F(ToolPaletteTest, AHeldTextButtonOffersTheTextMenuThenChoosesTheTool)
{
    constexpr int kTextButton = 7;
    std::vector<QPoint> shown;
    size_t chosenWhenShown = 99;
    m_palette.SetTextMenu([&](QPoint at) {
        shown.push_back(at);
        chosenWhenShown = m_target.chosen.size();
    });
    Click(kTextButton);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(m_target.chosen.size(), 1u);
    m_target.chosen.clear();

    Press(kTextButton);
    ASSERT_TRUE(m_palette.IsHoldTimerRunning());
    m_palette.OnTimer(CToolPalette::kHoldTimer);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], m_palette.mapToGlobal(ButtonCentre(kTextButton)));
    // The tool is chosen after the menu, once.
    EXPECT_EQ(chosenWhenShown, 0u);
    ASSERT_EQ(m_target.chosen.size(), 1u);
    EXPECT_EQ(m_target.chosen[0], UINT(kToolText));
    QTest::mouseRelease(&m_palette, Qt::LeftButton, {}, ButtonCentre(kTextButton));
    EXPECT_EQ(m_target.chosen.size(), 1u);
}

} // namespace
