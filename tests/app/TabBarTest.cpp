// The document tab bar in the running application: one tab per drawing
// window in the order they were opened, clicks that activate a window,
// close crosses that close it (with and without changes to save), and the
// overflow that scrolls the strip.

#include "AppTestSupport.h"

#include "app/ArrowButton.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/TabBar.h"
#include "ids/CommandIds.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/CodePage.h"
#include "support/InterfaceScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().resize(1000, 700);
        Frame().show();
    }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CTabBar& Bar() { return *Frame().GetTabBar(); }
    CChildFrame* NewDrawing()
    {
        EXPECT_TRUE(m_app->GetRouter().Execute(kCmdFileNew));
        return Frame().MDIGetActive();
    }
    // The idle pass after the events settle, windows closed meanwhile gone.
    void Idle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        Bar().OnUpdateCmdUI();
    }
    QPoint TabPoint(int index, int dx)
    {
        RECT r;
        EXPECT_TRUE(Bar().GetTabRect(index, r));
        return QPoint(r.left + dx, (r.top + r.bottom) / 2);
    }
    void ClickTab(int index) { QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(index, 40)); }
    void ClickCross(int index) { QTest::mouseClick(&Bar(), Qt::LeftButton, {}, TabPoint(index, 12)); }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(TabBarTest, TabsFollowTheWindowsInOpenOrderAndClicksActivateThem)
{
    Idle();
    EXPECT_EQ(Bar().GetTabCount(), 0);
    EXPECT_EQ(Bar().GetActiveIndex(), -1);
    CChildFrame* a = NewDrawing();
    CChildFrame* b = NewDrawing();
    CChildFrame* c = NewDrawing();
    ASSERT_TRUE(a && b && c);
    // Short names, so that the three tabs fit the strip whatever number
    // the untitled drawings of this process have reached ("Untitled-100"
    // makes a wider tab).
    for (CChildFrame* frame : {a, b, c}) {
        frame->GetDocument()->SetTitle(frame == a ? "A" : frame == b ? "B" : "C");
        frame->OnUpdateFrameTitle(true);
    }
    Idle();
    ASSERT_EQ(Bar().GetTabCount(), 3);
    EXPECT_EQ(Bar().GetTabFrame(0), a);
    EXPECT_EQ(Bar().GetTabFrame(1), b);
    EXPECT_EQ(Bar().GetTabFrame(2), c);
    EXPECT_EQ(Bar().GetTabTitle(1), b->windowTitle());
    EXPECT_EQ(Bar().GetActiveIndex(), 2);

    ClickTab(0);
    EXPECT_EQ(Frame().MDIGetActive(), a);
    Idle();
    EXPECT_EQ(Bar().GetActiveIndex(), 0);
    // Activating by other means moves the highlight, not the tabs.
    Frame().MDIClient()->setActiveSubWindow(b);
    Idle();
    EXPECT_EQ(Bar().GetActiveIndex(), 1);
    EXPECT_EQ(Bar().GetTabFrame(0), a);
    EXPECT_EQ(Bar().GetTabFrame(2), c);
    // The tabs stand left to right, each after the one before.
    RECT r0, r1;
    ASSERT_TRUE(Bar().GetTabRect(0, r0));
    ASSERT_TRUE(Bar().GetTabRect(1, r1));
    EXPECT_EQ(r0.left, 25);
    EXPECT_GT(r1.left, r0.left);
    EXPECT_FALSE(Bar().GetLeftButton()->isVisible());
}

// A window's title, and its tab, follow the drawing's active layer at the
// next idle update, whatever made another layer active.
TEST_F(TabBarTest, TitlesFollowTheActiveLayer)
{
    CChildFrame* a = NewDrawing();
    CChildFrame* b = NewDrawing();
    ASSERT_TRUE(a && b);
    CSolvaneDoc& doc = *a->GetDocument();
    ASSERT_NE(doc.AddLayer("Roof"), nullptr);
    ASSERT_NE(doc.AddLayer("Cellar"), nullptr);
    for (const char* name : {"Roof", "Cellar"}) {
        SCOPED_TRACE(name);
        int index = -1;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            if (doc.GetLayer(i)->m_name == name)
                index = i;
        ASSERT_GE(index, 0);
        doc.SetActiveLayer(index);
        Frame().IdleUpdate();
        Idle();
        EXPECT_TRUE(a->windowTitle().contains(name)) << a->windowTitle().toStdString();
        EXPECT_EQ(Bar().GetTabTitle(0), a->windowTitle());
        EXPECT_FALSE(b->windowTitle().contains(name));
    }
}

// A title longer than the strip is cut where the strip ends, with an
// ellipsis; a short one shows whole.
TEST_F(TabBarTest, ALongTitleIsCutWithAnEllipsis)
{
    CChildFrame* a = NewDrawing();
    CChildFrame* b = NewDrawing();
    ASSERT_TRUE(a && b);
    Frame().MDIClient()->setActiveSubWindow(a);
    const QString longTitle = QString("Ground floor plan with every room named ").repeated(8);
    a->GetDocument()->SetTitle(longTitle);
    a->OnUpdateFrameTitle(true);
    Idle();
    ASSERT_EQ(Bar().GetTabCount(), 2);
    const QString shown = Bar().GetShownTitle(0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(longTitle.startsWith(shown.chopped(1)));
    EXPECT_GT(shown.size(), 20);
    EXPECT_LT(shown.size(), a->windowTitle().size());
    // A short title shows whole on its tab.
    Frame().MDIClient()->setActiveSubWindow(b);
    a->GetDocument()->SetTitle("plan.s55");
    a->OnUpdateFrameTitle(true);
    Idle();
    EXPECT_EQ(Bar().GetShownTitle(0), a->windowTitle());
}

// A tab draws its drawing's and layer's names from their Unicode form, as
// the title bar shows them, under either interface: a character the
// interface's code page lacks is drawn as itself, not as the '?' or the
// likeness the code page would give it.
TEST_F(TabBarTest, TabsDrawNamesOfEveryScriptAsTyped)
{
    CChildFrame* a = NewDrawing();
    CChildFrame* b = NewDrawing();
    ASSERT_TRUE(a && b);
    // The picture of the first tab (inactive, then active) under a title.
    auto tabPicture = [&](const QString& title, bool active) {
        Frame().MDIClient()->setActiveSubWindow(active ? a : b);
        a->GetDocument()->SetTitle(title);
        a->OnUpdateFrameTitle(true);
        Idle();
        RECT r;
        EXPECT_TRUE(Bar().GetTabRect(0, r));
        EXPECT_EQ(Bar().GetShownTitle(0), a->windowTitle());
        return Bar().grab().toImage().copy(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    };
    const struct {
        UiLanguage language;
        int codePage;
        const char* typed;
        const char* lost;   // what the code page makes of it
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "\u58C1_en.vq60", "?_en.vq60"},
        {UiLanguage::English, CodePage::Western, "\u58C1_en.vq60", "\u5E8A_en.vq60"},
        {UiLanguage::Japanese, CodePage::Japanese, "W\u00E4nde \u00D8.vq60", "Wande O.vq60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const InterfaceScope scope(c.language, c.codePage);
        for (bool active : {false, true}) {
            const QImage typed = tabPicture(QString::fromUtf8(c.typed), active);
            const QImage lost = tabPicture(QString::fromUtf8(c.lost), active);
            ASSERT_FALSE(typed.isNull());
            EXPECT_NE(typed, lost) << (active ? "active" : "inactive");
        }
    }
}

TEST_F(TabBarTest, TheCrossClosesAWindowAndACancelledSaveBringsItsTabBackAtTheEnd)
{
    CChildFrame* a = NewDrawing();
    CChildFrame* b = NewDrawing();
    CChildFrame* c = NewDrawing();
    Idle();
    ASSERT_EQ(Bar().GetTabCount(), 3);

    // Without changes the window closes and its tab goes.
    ClickCross(1);
    Idle();
    EXPECT_TRUE(m_messages.texts.empty());
    ASSERT_EQ(Bar().GetTabCount(), 2);
    EXPECT_EQ(Bar().GetTabFrame(0), a);
    EXPECT_EQ(Bar().GetTabFrame(1), c);
    (void)b;

    // With changes the user is asked; cancelling keeps the window, and
    // its tab comes back at the right end.
    a->GetDocument()->SetModifiedFlag(true);
    m_messages.answers.push_back(IDCANCEL);
    ClickCross(0);
    Idle();
    EXPECT_EQ(m_messages.texts.size(), 1u);
    ASSERT_EQ(Bar().GetTabCount(), 2);
    EXPECT_EQ(Bar().GetTabFrame(0), c);
    EXPECT_EQ(Bar().GetTabFrame(1), a);

    // Answering No closes it unsaved.
    m_messages.answers.push_back(IDNO);
    ClickCross(1);
    Idle();
    EXPECT_EQ(m_messages.texts.size(), 2u);
    ASSERT_EQ(Bar().GetTabCount(), 1);
    EXPECT_EQ(Bar().GetTabFrame(0), c);
}

TEST_F(TabBarTest, OverflowingTabsScrollOnceAndTheArrowsMoveTheStrip)
{
    // More tabs than the strip holds.
    constexpr int kCount = 14;
    for (int i = 0; i < kCount; ++i)
        NewDrawing();
    Idle();
    ASSERT_EQ(Bar().GetTabCount(), kCount);
    RECT r;
    Bar().GetTabRect(0, r);
    // The strip starts at the tab before the active (last) one.
    EXPECT_EQ(Bar().GetFirstVisible(), kCount - 2);
    EXPECT_FALSE(Bar().GetTabRect(kCount - 3, r));
    EXPECT_TRUE(Bar().GetTabRect(kCount - 2, r));
    EXPECT_EQ(r.left, 25);
    EXPECT_FALSE(Bar().GetLeftButton()->isHidden());
    Bar().OnScroll(CTabBar::kScrollLeft);
    EXPECT_EQ(Bar().GetFirstVisible(), kCount - 3);
    for (int i = 0; i < 10; ++i)
        Bar().OnScroll(CTabBar::kScrollRight);
    EXPECT_EQ(Bar().GetFirstVisible(), kCount - 1);
    // Closing tabs and opening up to the same count again scrolls no more.
    Bar().OnScroll(CTabBar::kScrollLeft);
    Frame().MDIGetActive()->close();
    Idle();
    NewDrawing();
    Idle();
    Bar().GetTabRect(0, r);
    EXPECT_EQ(Bar().GetFirstVisible(), kCount - 2);
    for (int i = 0; i < 20; ++i)
        Bar().OnScroll(CTabBar::kScrollLeft);
    EXPECT_EQ(Bar().GetFirstVisible(), 0);
    Bar().GetTabRect(0, r);
    EXPECT_TRUE(Bar().GetLeftButton()->isHidden());
}

}  // namespace
