// The ribbon in the running application: its command table against the
// command route, the layout as the window narrows, a few telling pixels of
// its painting, clicks on items, tabs, the toggle and dropdowns, the states
// its items take on idle, and the properties window.

#include "AppTestSupport.h"

#include "app/ArrowButton.h"
#include "app/ChildFrame.h"
#include "app/CustomMiniDockFrameWnd.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/RibbonProperties.h"
#include "app/ShellMenuBar.h"
#include "app/SolvaneApp.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/VQLineShape.h"
#include "platform/ActionCmdUI.h"
#include "platform/GdiPlus.h"
#include "platform/Language.h"
#include "platform/QtTranslations.h"
#include "platform/PopupMenu.h"
#include "view/SolvaneView.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QLabel>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

constexpr int kFile = 0;
constexpr int kEdit = 1;
constexpr int kView = 7;
constexpr int kWindow = 8;
constexpr int kProperties = 9;

class RibbonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().resize(1200, 700);
        Frame().show();
        Idle();
    }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CRibbonBar& Bar() { return *Frame().GetRibbon(); }
    CCommandRouter& Router() { return m_app->GetRouter(); }
    // Posted commands run, then the idle pass updates the shown controls.
    void Idle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Router().UpdateControls();
    }
    // The bar's picture as it is now.
    const QImage& Paint()
    {
        Bar().Invalidate();
        Bar().UpdateWindow();
        return Bar().BackBuffer();
    }
    void SetBarWidth(int width)
    {
        Bar().resize(width, Bar().height());
        Bar().Layout();
    }
    QPoint Centre(int group, int item)
    {
        RECT outer, image, label;
        Bar().GetItemRects(group, item, outer, image, label);
        return QPoint((outer.left + outer.right) / 2 - Bar().GetGroupScroll(), (outer.top + outer.bottom) / 2);
    }
    QPoint ItemPoint(UINT id)
    {
        int tab, group, item;
        EXPECT_TRUE(Bar().FindItem(id, tab, group, item));
        Bar().SelectTab(tab);
        Bar().Layout();
        return Centre(group, item);
    }
    QPoint TabPoint(int index)
    {
        RECT r;
        Bar().GetTabRect(r, index);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    CSolvaneDoc* NewDrawing()
    {
        EXPECT_TRUE(Router().Execute(kCmdFileNew));
        Idle();
        return GetActiveDrawingDoc();
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
};

// Whether some target of the program has a command handler for the id.
bool HasHandlerOnRoute(CCommandRouter& router, UINT id)
{
    return router.HasCommandHandler(id);
}

TEST_F(RibbonTest, TheTableHasTenTabsFortyEightGroupsAndElevenDropdowns)
{
    const auto& tabs = Bar().Tabs();
    ASSERT_EQ(tabs.size(), 10u);
    int groups = 0;
    int items = 0;
    std::set<int> dropdowns;
    int unlabelled = 0;
    for (const auto& tab : tabs) {
        EXPECT_FALSE(tab.m_strLabel.isEmpty());
        groups += int(tab.m_arrGroups.size());
        for (const auto& group : tab.m_arrGroups) {
            for (const auto& item : group.m_arrItems) {
                ++items;
                EXPECT_GT(item.m_nID, 0);
                // Only the active tab's items are updated: the others stay
                // disabled until their tab is active.
                if (&tab != &tabs[size_t(Bar().GetActiveTab())]) {
                    EXPECT_FALSE(item.m_bEnabled) << item.m_nID;
                }
                ASSERT_TRUE(item.LargeImage()) << "picture of " << item.m_nID;
                if (item.m_bDropDown)
                    dropdowns.insert(item.m_nID);
                if (item.m_strLabel.isEmpty()) {
                    ++unlabelled;
                    // The unlabelled ones are the small pictures.
                    EXPECT_LE(item.LargeImage()->GetWidth(), 20) << item.m_nID;
                } else {
                    EXPECT_EQ(item.LargeImage()->GetWidth(), 32) << item.m_nID;
                }
            }
        }
    }
    EXPECT_EQ(groups, 48);
    EXPECT_EQ(items, 132);
    EXPECT_EQ(unlabelled, 13);
    EXPECT_EQ(dropdowns, (std::set<int>{57616, 40106, 40200, 40212, 33020, 47000, 42000, 43000, 33750, 40900, 40500}));
    EXPECT_TRUE(tabs[kProperties].m_arrGroups.empty());
    // Copies of the Palettes group stand in the View and Window tabs.
    const auto& viewPalettes = tabs[kView].m_arrGroups.back();
    const auto& windowPalettes = tabs[kWindow].m_arrGroups[1];
    ASSERT_EQ(viewPalettes.m_arrItems.size(), windowPalettes.m_arrItems.size());
    for (size_t i = 0; i < viewPalettes.m_arrItems.size(); ++i)
        EXPECT_EQ(viewPalettes.m_arrItems[i].m_nID, windowPalettes.m_arrItems[i].m_nID);
    EXPECT_EQ(Bar().GetActiveTab(), kFile);
}

// A tab's pictures are decoded when it is first laid out, not every tab's
// at start; those decoded later are the program's pictures all the same.
TEST_F(RibbonTest, PicturesAreDecodedWhenTheirTabIsFirstShown)
{
    const auto loaded = [this](int tab) {
        int count = 0;
        for (const auto& group : Bar().Tabs()[size_t(tab)].m_arrGroups) {
            for (const auto& item : group.m_arrItems)
                count += item.m_bLargeImageLoaded ? 1 : 0;
        }
        return count;
    };
    const auto items = [this](int tab) {
        int count = 0;
        for (const auto& group : Bar().Tabs()[size_t(tab)].m_arrGroups)
            count += int(group.m_arrItems.size());
        return count;
    };
    ASSERT_EQ(Bar().GetActiveTab(), kFile);
    EXPECT_EQ(loaded(kFile), items(kFile));
    EXPECT_EQ(loaded(kEdit), 0);
    EXPECT_EQ(loaded(kView), 0);

    Bar().SelectTab(kEdit);
    Bar().Layout();
    Paint();
    ASSERT_GT(items(kEdit), 0);
    EXPECT_EQ(loaded(kEdit), items(kEdit));
    EXPECT_EQ(loaded(kView), 0);
    for (const auto& group : Bar().Tabs()[size_t(kEdit)].m_arrGroups) {
        for (const auto& item : group.m_arrItems) {
            ASSERT_TRUE(item.LargeImage() && item.m_pImage) << item.m_nID;
            EXPECT_EQ(item.LargeImage()->Image(), LoadBitmapFromResource(item.m_nImage, "IMAGE")->Image()) << item.m_nID;
        }
    }
    // A copy of an item not decoded yet decodes its own.
    const CRibbonBar::CItem copy(Bar().Tabs()[size_t(kView)].m_arrGroups[0].m_arrItems[0]);
    EXPECT_FALSE(copy.m_bLargeImageLoaded);
    ASSERT_TRUE(copy.LargeImage());
    EXPECT_EQ(copy.LargeImage()->Image(), LoadBitmapFromResource(copy.m_nImage, "IMAGE")->Image());
    EXPECT_EQ(loaded(kView), 0);
}

TEST_F(RibbonTest, ACopiedItemClonesItsPicturesAndIsNotLaidOut)
{
    Bar().SelectTab(kEdit);
    Bar().Layout();
    const CRibbonBar::CItem* source = Bar().GetItem(0, 1);
    ASSERT_TRUE(source && source->IsLaidOut() && source->m_pImage);
    const CRibbonBar::CItem copy(*source);
    EXPECT_EQ(copy.m_nID, source->m_nID);
    EXPECT_FALSE(copy.IsLaidOut());
    ASSERT_TRUE(copy.LargeImage() && copy.m_pImage);
    EXPECT_NE(copy.LargeImage(), source->LargeImage());
    // The current picture is the clone of the source's current one.
    const bool sourceSmall = source->m_pImage == source->m_pSmallImage.get();
    EXPECT_EQ(copy.m_pImage, sourceSmall ? copy.m_pSmallImage.get() : copy.LargeImage());
}

// Every command of the table reaches a handler through the route, or its
// item stays disabled for a reason given here.
TEST_F(RibbonTest, EveryCommandOfTheTableHasAHandlerOrIsDisabledForAStatedReason)
{
    // Commands whose handlers belong to parts of the program not built yet,
    // or to a window other than a drawing's.
    const std::map<UINT, const char*> disabled = {
        {kCmdExportReport, "only a report editor window exports its report"},
    };
    // With a drawing open, the view's handlers are on the route too.
    ASSERT_TRUE(NewDrawing());
    std::vector<UINT> missing;
    for (UINT id : Bar().TableCommands()) {
        int tab, group, item;
        ASSERT_TRUE(Bar().FindItem(id, tab, group, item));
        const CRibbonBar::CItem& it = Bar().Tabs()[size_t(tab)].m_arrGroups[size_t(group)].m_arrItems[size_t(item)];
        if (it.m_bDropDown) {
            // A dropdown is served by the frame's popup; the commands of a
            // plain popup each have a handler.
            for (UINT command : CMainFrame::RibbonPopupCommands(id))
                EXPECT_TRUE(HasHandlerOnRoute(Router(), command) || disabled.count(command)) << command;
            continue;
        }
        const bool handled = HasHandlerOnRoute(Router(), id);
        if (disabled.count(id)) {
            EXPECT_FALSE(handled) << id << " has a handler now: take it off the list";
            continue;
        }
        if (!handled)
            missing.push_back(id);
    }
    QStringList names;
    for (UINT id : missing)
        names << QString::number(id);
    EXPECT_TRUE(missing.empty()) << "without a handler: " << names.join(QLatin1Char(' ')).toStdString();
    // An item without a handler comes out disabled on idle.
    for (int t = 0; t < int(Bar().Tabs().size()); ++t) {
        Bar().SelectTab(t);
        Idle();
        for (const auto& group : Bar().Tabs()[size_t(t)].m_arrGroups)
            for (const auto& item : group.m_arrItems)
                if (!item.m_bDropDown && disabled.count(UINT(item.m_nID))) {
                    EXPECT_FALSE(item.m_bEnabled) << item.m_nID;
                }
    }
}

// Select Special, Edit Object Info and Find/Replace have their handlers, and
// their items are enabled only where those can act: Select Special with an
// object on the active layer, Edit Object Info with an unlocked object
// selected, Find/Replace with a drawing window.
TEST_F(RibbonTest, TheFindAndSelectItemsAreEnabledOnlyWhereTheirHandlersAct)
{
    const UINT commands[] = {kCmdSelectSpecial, kCmdEditObjectInfo, kCmdFindReplace};
    auto enabled = [this](UINT id) {
        int tab, group, item;
        EXPECT_TRUE(Bar().FindItem(id, tab, group, item)) << id;
        Bar().SelectTab(tab);
        Idle();
        return Bar().Tabs()[size_t(tab)].m_arrGroups[size_t(group)].m_arrItems[size_t(item)].m_bEnabled;
    };
    for (UINT id : commands)
        EXPECT_FALSE(enabled(id)) << id << " without a drawing";
    CSolvaneDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    for (UINT id : commands)
        EXPECT_TRUE(HasHandlerOnRoute(Router(), id)) << id;
    EXPECT_FALSE(enabled(kCmdSelectSpecial));
    EXPECT_FALSE(enabled(kCmdEditObjectInfo));
    EXPECT_TRUE(enabled(kCmdFindReplace));
    auto* line = new CVQLineShape(LongPoint{0, 0}, LongPoint{0x100000, 0x100000}, 0);
    line->UpdateExtents();
    doc->AddShape(line);
    EXPECT_TRUE(enabled(kCmdSelectSpecial));
    EXPECT_FALSE(enabled(kCmdEditObjectInfo));
    Frame().GetActiveDrawingView()->Services().SelectShape(line, false, false);
    EXPECT_TRUE(enabled(kCmdEditObjectInfo));
}

// The interim menu bar keeps only what the ribbon does not offer.
TEST_F(RibbonTest, TheMenuBarKeepsOnlyTheCommandsTheRibbonDoesNotOffer)
{
    std::vector<UINT> listed;
    for (QAction* menu : Frame().menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction* action : menu->menu()->actions()) {
            if (const UINT id = ActionCommandId(action))
                listed.push_back(id);
        }
    }
    for (UINT id : listed)
        EXPECT_FALSE(Frame().IsOnRibbon(id)) << id;
    for (UINT id : Bar().TableCommands())
        EXPECT_TRUE(std::find(listed.begin(), listed.end(), id) == listed.end()) << id;
    // The shortcuts of the commands that left the bar still work.
    ASSERT_TRUE(NewDrawing());
    const size_t before = Frame().ChildFramesInZOrder().size();
    QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(Frame().ChildFramesInZOrder().size(), before + 1);
}

// ---- layout

// The labels of every tab, in English and in Japanese, laid out wide:
// each label fits its item and items stand apart; a Japanese label breaks
// only at its spaces (a label without one is a single line); each group is
// as wide as its caption.
TEST(RibbonLanguages, LabelsKeepTheirWordsAndStandApart)
{
    ScopedProfile profile;
    MessageRecorder messages;
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        SCOPED_TRACE(language == UiLanguage::Japanese ? "Japanese" : "English");
        SetInterfaceLanguage(language);
        InstallQtTranslations(language);
        {
            auto app = StartApp({}, 2);
            ASSERT_TRUE(app);
            CRibbonBar& bar = *app->GetMainFrame()->GetRibbon();
            const Gdiplus::Font font("Segoe UI", 13.0f);
            Gdiplus::StringFormat oneLine;
            oneLine.noWrap = true;
            auto widthOf = [&](const QString& text) {
                return Gdiplus::MeasureString(text, font, Gdiplus::RectF{0, 0, 0, 0}, &oneLine).Width;
            };
            int japaneseLabels = 0;
            for (int t = 0; t + 1 < int(bar.Tabs().size()); ++t) {
                SCOPED_TRACE(t);
                bar.SelectTab(t);
                bar.resize(4000, bar.height());
                bar.Layout();
                const int groups = int(bar.Tabs()[size_t(t)].m_arrGroups.size());
                ASSERT_EQ(bar.GetCollapseLevel(), groups);
                int left = 10;
                for (int g = 0; g < groups; ++g) {
                    const auto& group = *bar.GetGroup(g);
                    if (!group.m_strCaption.isEmpty()) {
                        EXPECT_GE(group.m_nRight - left, widthOf(group.m_strCaption)) << group.m_strCaption.toStdString();
                    }
                    for (size_t i = 0; i < group.m_arrItems.size(); ++i) {
                        const auto& item = group.m_arrItems[i];
                        if (item.m_strLabel.isEmpty())
                            continue;
                        const std::string name = item.m_strLabel.toStdString();
                        const int room = item.m_rcLabel.right - item.m_rcLabel.left;
                        if (!item.m_strShownLabel.isEmpty()) {
                            ++japaneseLabels;
                            if (!item.DisplayLabel().contains(QLatin1Char(' '))) {
                                EXPECT_FALSE(item.m_strShownLabel.contains(QLatin1Char('\n'))) << name;
                            }
                            for (const QString& line : item.m_strShownLabel.split(QLatin1Char('\n')))
                                EXPECT_LE(widthOf(line) + 2, room) << name;
                        }
                        // Items of one row stand apart.
                        for (size_t k = i + 1; k < group.m_arrItems.size(); ++k) {
                            const RECT& a = item.m_rcItem;
                            const RECT& b = group.m_arrItems[k].m_rcItem;
                            const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                            EXPECT_FALSE(overlap) << name;
                        }
                    }
                    left = group.m_nRight;
                }
            }
            EXPECT_EQ(japaneseLabels > 0, language == UiLanguage::Japanese);
            app->CloseAllDocuments();
        }
    }
    SetInterfaceLanguage(UiLanguage::English);
    InstallQtTranslations(UiLanguage::English);
}

TEST_F(RibbonTest, NarrowingTheWindowShrinksTheRightmostGroupsFirstThenScrolls)
{
    Bar().SelectTab(kEdit);
    const int groups = int(Bar().Tabs()[kEdit].m_arrGroups.size());
    enum Expect { AllLarge, RightSmall, AllSmallScrolling };
    struct Case {
        int width;
        Expect expect;
    } cases[] = {{1900, AllLarge}, {760, RightSmall}, {330, AllSmallScrolling}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetBarWidth(c.width);
        const int level = Bar().GetCollapseLevel();
        switch (c.expect) {
        case AllLarge:
            EXPECT_EQ(level, groups);
            break;
        case RightSmall:
            EXPECT_GT(level, 0);
            EXPECT_LT(level, groups);
            break;
        case AllSmallScrolling:
            EXPECT_EQ(level, -1);
            break;
        }
        // Groups below the level show large pictures and labels, the others
        // small pictures; the laid-out items fit unless the area scrolls.
        int right = 0;
        for (int g = 0; g < groups; ++g) {
            const auto& group = *Bar().GetGroup(g);
            for (int i = 0; i < int(group.m_arrItems.size()); ++i) {
                const auto& item = group.m_arrItems[size_t(i)];
                ASSERT_TRUE(item.IsLaidOut());
                ASSERT_TRUE(item.m_pImage);
                const bool large = g < level;
                if (large)
                    EXPECT_EQ(item.m_pImage, item.LargeImage());
                else
                    EXPECT_EQ(item.m_pImage, item.m_pSmallImage.get());
                if (!large) {
                    EXPECT_LE(item.m_pImage->GetWidth(), 20);
                }
                right = std::max<int>(right, item.m_rcItem.right);
                if (i > 0) {
                    EXPECT_GE(item.m_rcItem.left, group.m_arrItems[size_t(i - 1)].m_rcItem.left);
                }
            }
            if (g > 0) {
                EXPECT_GT(group.m_arrItems.front().m_rcItem.left, Bar().GetGroup(g - 1)->m_nRight);
            }
        }
        // The items fit unless every group is small. The overflow counts the
        // items' union from the area's left edge (10) plus 10 more, so a
        // union just narrower than the bar still scrolls by a few pixels.
        const bool fits = c.expect != AllSmallScrolling;
        EXPECT_EQ(right - 10 < c.width, fits);
        EXPECT_EQ(Bar().GetGroupOverflow(), 10 + (right - 10) - c.width);
        EXPECT_EQ(Bar().GetScrollButton(CRibbonBar::kCmdGroupScrollRight)->isVisibleTo(&Bar()),
                  Bar().GetGroupOverflow() > 0);
        if (c.expect == AllLarge) {
            EXPECT_LE(Bar().GetGroupOverflow(), 0);
        }
    }
}

// An item shrunk to its small picture has lost its label: its tooltip
// gives it (or the command's prompt when the item has no label). Items that
// show their labels have no tooltip.
TEST_F(RibbonTest, AnItemShrunkToItsSmallPictureNamesItselfInATooltip)
{
    Bar().SelectTab(kEdit);
    SetBarWidth(760);
    const int groups = int(Bar().Tabs()[kEdit].m_arrGroups.size());
    const int level = Bar().GetCollapseLevel();
    ASSERT_GT(level, 0);
    ASSERT_LT(level, groups);
    int shrunk = 0;
    for (int g = 0; g < groups; ++g) {
        const auto& group = *Bar().GetGroup(g);
        for (int i = 0; i < int(group.m_arrItems.size()); ++i) {
            const QPoint at = Centre(g, i);
            const QString tip = Bar().ItemToolTip(POINT{at.x(), at.y()});
            const auto& item = group.m_arrItems[size_t(i)];
            if (g < level) {
                EXPECT_TRUE(tip.isEmpty()) << g << " " << i;
                continue;
            }
            ++shrunk;
            const QString expected = item.m_strLabel.isEmpty()
                                         ? LoadQString(UINT(item.m_nID)).section('\n', 0, 0)
                                         : item.m_strLabel.simplified();
            EXPECT_EQ(tip, expected) << g << " " << i;
            EXPECT_FALSE(tip.isEmpty()) << g << " " << i;
        }
    }
    EXPECT_GT(shrunk, 0);
    // The bar answers the toolkit's tooltip request with it.
    const QPoint at = Centre(groups - 1, 0);
    QHelpEvent request(QEvent::ToolTip, at, Bar().mapToGlobal(at));
    EXPECT_TRUE(QCoreApplication::sendEvent(&Bar(), &request));
    EXPECT_EQ(QToolTip::text(), Bar().ItemToolTip(POINT{at.x(), at.y()}));
    QToolTip::hideText();
}

TEST_F(RibbonTest, ATooNarrowWindowHidesTheBarAndAWideOneBringsItBack)
{
    struct Case {
        int width;
        int height;
        bool tabsScroll;
    } cases[] = {{1200, 140, false}, {300, 140, true}, {299, 1, false}, {1200, 140, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetBarWidth(c.width);
        EXPECT_EQ(Bar().GetBarHeight(), c.height);
        EXPECT_EQ(Bar().GetTabOverflow() > 0 && Bar().GetTabPadding() == 1, c.tabsScroll);
        EXPECT_EQ(Bar().GetScrollButton(CRibbonBar::kCmdTabScrollRight)->isVisibleTo(&Bar()), c.tabsScroll);
    }
    // Scrolling the strip moves the tabs and stops at the overflow.
    SetBarWidth(300);
    RECT before;
    Bar().GetTabRect(before, 1);
    for (int k = 0; k < 1000; ++k)
        Bar().OnScrollCommand(CRibbonBar::kCmdTabScrollRight);
    EXPECT_EQ(Bar().GetTabScroll(), Bar().GetTabOverflow());
    RECT after;
    Bar().GetTabRect(after, 1);
    EXPECT_LT(after.left, before.left);
}

// ---- painting

TEST_F(RibbonTest, TelltalePixelsOfTabsItemsAndTheGroupArea)
{
    SetBarWidth(1200);
    ASSERT_TRUE(NewDrawing());
    Bar().SelectTab(kView);
    Idle();
    // The tool palette is shown: its item is checked.
    int tab, group, item;
    ASSERT_TRUE(Bar().FindItem(kCmdToolPalette, tab, group, item));
    ASSERT_TRUE(Bar().GetItem(group, item)->m_bChecked);
    const QImage& image = Paint();
    RECT active, inactive;
    Bar().GetTabRect(active, kView);
    Bar().GetTabRect(inactive, kFile);
    const auto at = [&image](int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(at(active.left + 1, active.top + 1), 0xFAFAFAu);
    EXPECT_EQ(at(inactive.left + 1, inactive.top + 1), 0x000000u);
    // The group area is paper with a black bottom row.
    const int h = Bar().GetBarHeight();
    EXPECT_EQ(at(600, h - 1), 0x000000u);
    EXPECT_EQ(at(3, h - 3), 0xFAFAFAu);
    // The checked item's fill, inside its outline.
    const CRibbonBar::CItem* checked = Bar().GetItem(group, item);
    EXPECT_EQ(at(checked->m_rcItem.left + 2, checked->m_rcItem.top + 2), 0xBEBEBEu);
    // A disabled item's picture is grey: every pixel has equal channels.
    Bar().SelectTab(kEdit);
    Idle();
    const CRibbonBar::CItem* clear = nullptr;
    ASSERT_TRUE(Bar().FindItem(kCmdEditClear, tab, group, item));
    clear = Bar().GetItem(group, item);
    ASSERT_FALSE(clear->m_bEnabled);
    const QImage& edit = Paint();
    bool coloured = false;
    for (int y = clear->m_rcImage.top; y < clear->m_rcImage.bottom; ++y)
        for (int x = clear->m_rcImage.left; x < clear->m_rcImage.right; ++x) {
            const QRgb p = edit.pixel(x, y);
            coloured = coloured || qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    EXPECT_FALSE(coloured);
    // A hovered enabled item takes the faint blue highlight.
    Bar().SelectTab(kFile);
    Idle();
    Paint();
    ASSERT_TRUE(Bar().FindItem(kCmdFileNew, tab, group, item));
    ASSERT_TRUE(Bar().GetItem(group, item)->m_bEnabled);
    const RECT r = Bar().GetItem(group, item)->m_rcItem;
    Bar().OnMouseMove(POINT{r.left + 2, r.top + 2});
    const QRgb hovered = Paint().pixel(r.left + 2, r.top + 2);
    EXPECT_GT(qBlue(hovered), qRed(hovered));
    EXPECT_LT(qRed(hovered), 250);
}

// ---- interaction

TEST_F(RibbonTest, AClickSendsItsCommandOnlyWhenPressedAndReleasedOnTheSameItem)
{
    ASSERT_TRUE(NewDrawing());
    CCustomMiniDockFrameWnd* palette = Frame().GetPaletteFrame(kCmdAccessoryPalette);
    ASSERT_TRUE(palette);
    CCustomMiniDockFrameWnd* dimensionPalette = Frame().GetDimPaletteFrame();
    ASSERT_TRUE(dimensionPalette);
    const bool shown = palette->isVisible();
    const bool dimensionsShown = dimensionPalette->isVisible();
    const QPoint accessory = ItemPoint(kCmdAccessoryPalette);
    const QPoint dimensions = ItemPoint(kCmdDimensionPalette);
    Idle();
    // Pressed on one item and released on another: nothing, neither the
    // item pressed nor the one under the release.
    QTest::mousePress(&Bar(), Qt::LeftButton, {}, accessory);
    QTest::mouseRelease(&Bar(), Qt::LeftButton, {}, dimensions);
    Idle();
    EXPECT_EQ(palette->isVisible(), shown);
    EXPECT_EQ(dimensionPalette->isVisible(), dimensionsShown);
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, accessory);
    Idle();
    EXPECT_EQ(palette->isVisible(), !shown);
    // Its item follows on idle.
    int tab, group, item;
    ASSERT_TRUE(Bar().FindItem(kCmdAccessoryPalette, tab, group, item));
    EXPECT_EQ(Bar().GetItem(group, item)->m_bChecked, !shown);
}

TEST_F(RibbonTest, AScriptedChoiceInTheZoomDropdownRunsTheChosenCommand)
{
    CSolvaneDoc* doc = NewDrawing();
    ASSERT_TRUE(doc);
    const int zoom = doc->ZoomLevel();
    std::vector<UINT> offered;
    const PopupMenuHandler previous = SetPopupMenuHandler([&offered](const std::vector<PopupMenuItem>& items, QPoint) {
        for (const PopupMenuItem& i : items)
            offered.push_back(i.id);
        return kCmdZoomOut2X;
    });
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, ItemPoint(kCmdZoomIn4X));
    Idle();
    SetPopupMenuHandler(previous);
    EXPECT_EQ(offered, (std::vector<UINT>{kCmdZoomIn4X, kCmdZoomIn2X, kCmdZoomOut2X, kCmdZoomOut4X}));
    EXPECT_EQ(doc->ZoomLevel(), zoom - 1);
}

TEST_F(RibbonTest, HoveringShowsTheCommandsPromptAndADropdownClearsIt)
{
    Bar().SelectTab(kFile);
    Bar().Layout();
    const QPoint save = ItemPoint(kCmdFileSave);
    QTest::mouseMove(&Bar(), save);
    Bar().OnMouseMove(POINT{save.x(), save.y()});
    EXPECT_EQ(Frame().statusBar()->currentMessage(), CommandPrompt(kCmdFileSave));
    EXPECT_FALSE(CommandPrompt(kCmdFileSave).isEmpty());
    // The prompt is readable: the status bar is not the frame's black.
    const QImage frame = Frame().grab().toImage();
    const QRect status = Frame().statusBar()->geometry();
    EXPECT_NE(frame.pixel(status.left() + 1, status.center().y()) & 0xFFFFFFu, 0u);
    const QPoint recent = ItemPoint(kCmdOpenRecent);
    Bar().OnMouseMove(POINT{recent.x(), recent.y()});
    EXPECT_TRUE(Frame().statusBar()->currentMessage().isEmpty());
    Bar().OnMouseLeave();
    EXPECT_EQ(Bar().GetHoverItem(), -1);
}

// The hover timer runs only while the pointer is over the bar: elsewhere it
// would wake an idle program ten times a second.
TEST_F(RibbonTest, TheHoverTimerRunsOnlyWhileThePointerIsOverTheBar)
{
    Bar().SelectTab(kFile);
    Bar().Layout();
    // The pointer starts away from the bar, wherever an earlier test left it.
    QCursor::setPos(Bar().mapToGlobal(QPoint(-1000, -1000)));
    QEvent away(QEvent::Leave);
    QCoreApplication::sendEvent(&Bar(), &away);
    EXPECT_FALSE(Bar().IsHoverTimerRunning());
    QTest::mouseMove(&Bar(), ItemPoint(kCmdFileSave));
    EXPECT_TRUE(Bar().IsHoverTimerRunning());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&Bar(), &leave);
    EXPECT_FALSE(Bar().IsHoverTimerRunning());
}

// Every item that sends its command has a prompt for the status bar, and
// every choice of a plain dropdown a name, in both interface languages.
TEST_F(RibbonTest, EveryCommandHasAPromptAndEveryPopupChoiceANameInBothLanguages)
{
    struct LanguageGuard {
        ~LanguageGuard() { SetInterfaceLanguage(UiLanguage::English); }
    } guard;
    const auto promptsAndNames = [this] {
        std::map<UINT, QString> out;
        for (UINT id : Bar().TableCommands()) {
            int tab, group, item;
            EXPECT_TRUE(Bar().FindItem(id, tab, group, item));
            if (!Bar().Tabs()[size_t(tab)].m_arrGroups[size_t(group)].m_arrItems[size_t(item)].m_bDropDown)
                out[id] = CommandPrompt(id);
            for (UINT command : CMainFrame::RibbonPopupCommands(id))
                out[command] = ShellMenuItemText(ShellMenuItem{command, 0});
        }
        return out;
    };
    const std::map<UINT, QString> english = promptsAndNames();
    SetInterfaceLanguage(UiLanguage::Japanese);
    const std::map<UINT, QString> japanese = promptsAndNames();
    ASSERT_EQ(english.size(), japanese.size());
    EXPECT_GT(english.size(), 100u);
    for (const auto& [id, text] : english) {
        EXPECT_FALSE(text.isEmpty()) << id;
        const QString& ja = japanese.at(id);
        EXPECT_FALSE(ja.isEmpty()) << id;
        EXPECT_NE(ja, text) << id << " is not translated";
        // No English words: a letter or two may remain only as an access key.
        QString words = ja;
        words.remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)")));
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << id << " " << ja.toStdString();
    }
}

TEST_F(RibbonTest, TheToggleCollapsesTheBarAndATabExpandsItAgain)
{
    const int n = int(Bar().Tabs().size());
    EXPECT_EQ(Bar().GetBarHeight(), 140);
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(n));
    EXPECT_EQ(Bar().GetBarHeight(), 28);
    EXPECT_FALSE(Bar().IsExpanded());
    EXPECT_EQ(Bar().height(), 28);
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(n));
    EXPECT_EQ(Bar().GetBarHeight(), 140);
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(n));
    EXPECT_EQ(Bar().GetBarHeight(), 28);
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(kEdit));
    EXPECT_EQ(Bar().GetBarHeight(), 140);
    EXPECT_TRUE(Bar().IsExpanded());
    EXPECT_EQ(Bar().GetActiveTab(), kEdit);
}

TEST_F(RibbonTest, AfterScrollingTheGroupAreaAClickHitsTheItemDrawnUnderTheMouse)
{
    Bar().SelectTab(kEdit);
    SetBarWidth(330);
    ASSERT_GT(Bar().GetGroupOverflow(), 0);
    for (int k = 0; k < 10; ++k)
        Bar().OnScrollCommand(CRibbonBar::kCmdGroupScrollRight);
    EXPECT_EQ(Bar().GetGroupScroll(), std::min(30, Bar().GetGroupOverflow()));
    const CRibbonBar::CGroup* first = Bar().GetGroup(1);
    const RECT r = first->m_arrItems[0].m_rcItem;
    int group, item;
    Bar().HitTestItem(POINT{r.left + 1 - Bar().GetGroupScroll(), r.top + 1}, group, item);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(Bar().GetScrollButton(CRibbonBar::kCmdGroupScrollLeft)->isVisibleTo(&Bar()));
}

TEST_F(RibbonTest, ItemStatesFollowTheSelectionOnIdle)
{
    CSolvaneDoc* doc = NewDrawing();
    ASSERT_TRUE(doc);
    CSolvaneView* view = Frame().GetActiveDrawingView();
    ASSERT_TRUE(view);
    Bar().SelectTab(kEdit);
    Idle();
    int tab, group, item;
    ASSERT_TRUE(Bar().FindItem(kCmdEditClear, tab, group, item));
    EXPECT_FALSE(Bar().GetItem(group, item)->m_bEnabled);
    auto* line = new CVQLineShape(LongPoint{100 << 16, 100 << 16}, LongPoint{200 << 16, 100 << 16}, 0);
    line->UpdateExtents();
    doc->AddShape(line);
    view->Services().SelectShape(line, false, false);
    Idle();
    EXPECT_TRUE(Bar().GetItem(group, item)->m_bEnabled);
    ASSERT_TRUE(Router().Execute(kCmdSelectNone));
    Idle();
    EXPECT_FALSE(Bar().GetItem(group, item)->m_bEnabled);
}

// ---- the properties window

TEST_F(RibbonTest, ThePropertiesWindowShowsOnlyInItsTabAndUpdatesOnlyWhileShown)
{
    CRibbonProperties* properties = Bar().GetProperties();
    ASSERT_TRUE(properties);
    QWidget* apply = properties->GetControl(kCmdResizeApply);
    ASSERT_TRUE(apply);
    EXPECT_FALSE(properties->isVisible());
    // Without a drawing nothing handles Apply; hidden, it is not updated.
    Idle();
    EXPECT_TRUE(apply->isEnabled());
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(kProperties));
    EXPECT_TRUE(properties->isVisible());
    Idle();
    EXPECT_FALSE(apply->isEnabled());
    // It lies under the strip, as wide as the bar.
    EXPECT_EQ(properties->y(), Bar().GetStripHeight());
    EXPECT_EQ(properties->width(), Bar().width());
    EXPECT_EQ(properties->height(), Bar().GetBarHeight() - Bar().GetStripHeight() - 1);
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(kFile));
    EXPECT_FALSE(properties->isVisible());
}

TEST_F(RibbonTest, EnterInAFieldKeepsTheWindowOpenAndTheValueAsTyped)
{
    ASSERT_TRUE(NewDrawing());
    QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(kProperties));
    Idle();
    auto* width = qobject_cast<QLineEdit*>(Bar().GetProperties()->GetControl(kCmdResizeFieldFirst));
    ASSERT_TRUE(width);
    width->setText(QStringLiteral("12345"));
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_TRUE(Bar().GetProperties()->isVisible());
    EXPECT_EQ(width->text(), QStringLiteral("12345"));
}

TEST(RibbonPropertiesLayout, ThePixelLayoutDoesNotDependOnTheDialogFont)
{
    const auto small = CRibbonProperties::ScaledRects(6, 13);
    const auto large = CRibbonProperties::ScaledRects(9, 20);
    ASSERT_EQ(small.size(), 35u);
    ASSERT_EQ(large.size(), small.size());
    for (size_t k = 0; k < small.size(); ++k) {
        SCOPED_TRACE(small[k].first);
        if (small[k].first == CRibbonProperties::kResizerId) {
            // The reference itself keeps the font's size.
            EXPECT_GT(large[k].second.right - large[k].second.left, small[k].second.right - small[k].second.left);
            continue;
        }
        // Only the rounding differs: each side rounds dialog units to pixels
        // and then truncates the rescaled value, so each may be a pixel off
        // the exact place, and the two may differ by two pixels and one part
        // in a hundred. Unscaled, the large font would put them half as far
        // again.
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2 + std::abs(a) / 100; };
        EXPECT_PRED2(near, small[k].second.left, large[k].second.left);
        EXPECT_PRED2(near, small[k].second.top, large[k].second.top);
        EXPECT_PRED2(near, small[k].second.right, large[k].second.right);
        EXPECT_PRED2(near, small[k].second.bottom, large[k].second.bottom);
    }
    // Apply, at 574, 33 in dialog units, lies right of and below Select Pt.
    const auto find = [&small](UINT id) {
        for (const auto& [i, r] : small)
            if (i == id)
                return r;
        return RECT{};
    };
    EXPECT_EQ(find(kCmdResizeApply).left, find(kCmdResizeSelectPoint).left);
    EXPECT_GT(find(kCmdResizeApply).top, find(kCmdResizeSelectPoint).bottom);
}

// ---- a Japanese session

class JapaneseRibbonTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::Japanese); }
    void TearDown() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        InstallQtTranslations(UiLanguage::English);
    }
    ScopedProfile m_profile;
    MessageRecorder m_messages;
};

bool HasLatinLetter(const QString& text)
{
    for (QChar c : text)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            return true;
    return false;
}

TEST_F(JapaneseRibbonTest, EveryLabelIsJapaneseAndQtsButtonsAreTranslated)
{
    std::unique_ptr<CSolvaneApp> app = StartApp({}, 2);
    ASSERT_TRUE(app);
    CRibbonBar& bar = *app->GetMainFrame()->GetRibbon();
    for (const auto& tab : bar.Tabs()) {
        EXPECT_FALSE(HasLatinLetter(tab.m_strLabel)) << tab.m_strLabel.toStdString();
        for (const auto& group : tab.m_arrGroups) {
            EXPECT_FALSE(HasLatinLetter(group.m_strCaption)) << group.m_strCaption.toStdString();
            for (const auto& item : group.m_arrItems)
                EXPECT_FALSE(HasLatinLetter(item.m_strLabel)) << item.m_strLabel.toStdString();
        }
    }
    for (UINT id : {kCmdResizeAbsolute, kCmdResizeRelative, kCmdResizeSelectPoint, kCmdResizeApply,
                    kCmdResizeLabelFirst, kCmdResizeLabelFirst + 1}) {
        const auto* button = qobject_cast<QAbstractButton*>(bar.GetProperties()->GetControl(id));
        const auto* label = qobject_cast<QLabel*>(bar.GetProperties()->GetControl(id));
        const QString text = button ? button->text() : label ? label->text() : QString();
        EXPECT_FALSE(text.isEmpty()) << id;
        EXPECT_FALSE(HasLatinLetter(text)) << id << " " << text.toStdString();
    }
    // Qt's standard buttons speak Japanese.
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_FALSE(HasLatinLetter(buttons.button(QDialogButtonBox::Cancel)->text().remove(QStringLiteral("&C"))))
        << buttons.button(QDialogButtonBox::Cancel)->text().toStdString();
    // So does the file dialog's type column, which Qt's own catalogue leaves
    // in English for folders.
    const QAbstractFileIconProvider icons;
    const QString folder = icons.type(QFileInfo(QDir::tempPath()));
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_FALSE(HasLatinLetter(folder)) << folder.toStdString();
    // And the print dialog, options included; "PDF" is a name.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog print(&printer);
    QStringList english;
    for (const QAbstractButton* button : print.findChildren<QAbstractButton*>()) {
        QString text = button->text();
        text.remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)|PDF|&")));
        if (HasLatinLetter(text))
            english << button->text();
    }
    for (const QGroupBox* box : print.findChildren<QGroupBox*>())
        if (HasLatinLetter(box->title()))
            english << box->title();
    for (const QLabel* label : print.findChildren<QLabel*>()) {
        QString text = label->text();
        text.remove(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)|PDF|&")));
        if (HasLatinLetter(text))
            english << label->text();
    }
    EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(" | ")).toStdString();
    // Back in English, the same texts are English again.
    InstallQtTranslations(UiLanguage::English);
    EXPECT_EQ(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("Folder"));
    QPrintDialog englishPrint(&printer);
    QStringList titles;
    for (const QGroupBox* box : englishPrint.findChildren<QGroupBox*>())
        titles << box->title();
    for (const QAbstractButton* button : englishPrint.findChildren<QAbstractButton*>())
        titles << button->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("Double Sided Printing"))) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Pages"))) << titles.join(QLatin1Char('|')).toStdString();
}

}  // namespace
