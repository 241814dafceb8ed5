/*
 * Exercises how command ids and state updates travel along a chain of targets, whose small
 * handlers write to a log or leave their mark in the CCmdUI. The fixture gives the router an
 * application, a main frame and a callback that yields the active view, document and frame; the
 * tests then change that route or a target's state and call the router. Later tests reach the same
 * router through menu actions and registered controls. The last two run CIdleDriver on a real
 * event loop, without the router.
 */
#include "platform/ActionCmdUI.h"
#include "platform/CmdTarget.h"
#include "platform/CmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/Document.h"
#include "platform/IdleDriver.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Which handler ran, in order: "target:what:id".
using Log = std::vector<std::string>;

// Tests compare whole entries or cut them at the first colon to get the target: "view", "tool" and
// 41002 give "view:tool:41002".
std::string Entry(const char* target, const char* what, UINT id)
{
    return std::string(target) + ":" + what + ":" + std::to_string(id);
}

// The five kinds of target on a route. Command k (1..5) is handled by the
// targets from position k on, so the first of them in route order must be
// the one at position k; update 11..15 likewise.

class View : public CCmdTarget {
public:
    explicit View(Log& log) : m_log(log) {}
    void OnOne() { m_log.push_back(Entry("view", "cmd", 1)); }
    void OnUpdateOne(CCmdUI* ui) { ui->SetText("view"); }
    void OnRotate() { m_log.push_back(Entry("view", "rotate", 41001)); }
    void OnTool(UINT id) { m_log.push_back(Entry("view", "tool", id)); }
    void OnGrid(UINT id) { m_log.push_back(Entry("view", "grid", id)); }
    // Serves the whole range with one handler: with m_grid at 3 the mark goes to 33750 + 3 =
    // 33753, and the other ids are told false.
    void OnUpdateGrid(CCmdUI* ui) { ui->SetRadio(ui->m_nID == UINT(33750 + m_grid)); }
    void OnGuarded() { m_log.push_back(Entry("view", "guarded", 7)); }
    // One flag decides both the look of the item and whether command 7 runs, since the router
    // consults this handler before it executes.
    void OnUpdateGuarded(CCmdUI* ui) { ui->Enable(m_guardOpen); }
    // Leaves Enable alone, and id 8 has no command handler, so the enabled state is left to the
    // rule for items without a handler.
    void OnUpdateCheckOnly(CCmdUI* ui) { ui->SetCheck(1); }
    // The state set here is provisional: for id 9 a later target may overwrite the 0, as the
    // document does with 2.
    void OnUpdatePassOn(CCmdUI* ui)
    {
        ui->SetCheck(0);
        ui->ContinueRouting();
    }

    int m_grid = 3;
    bool m_guardOpen = false;

protected:
    // The map is built at the first call and shared by all instances, which works because its
    // entries name member functions and not objects. Entries are tried in the order listed, then
    // those of the base map given to the constructor, so moving a line can change which handler
    // runs.
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map = CCommandMap(CCmdTarget::GetCommandMap())
            .Command(1, &View::OnOne)
            .Update(11, &View::OnUpdateOne)
            .Command(41001, &View::OnRotate)  // listed before the range that covers it
            .CommandRange(41000, 41113, &View::OnTool)
            .CommandRange(33750, 33760, &View::OnGrid)
            .UpdateRange(33750, 33760, &View::OnUpdateGrid)
            .Command(7, &View::OnGuarded)
            .Update(7, &View::OnUpdateGuarded)
            .Update(8, &View::OnUpdateCheckOnly)
            .Update(9, &View::OnUpdatePassOn);
        return &map;
    }
    Log& m_log;
};

// A view class derived from View: its own map is searched first, then View's.
class SubView : public View {
public:
    using View::View;
    void OnOneHere() { m_log.push_back(Entry("subview", "cmd", 1)); }
    void OnToolHere(UINT id) { m_log.push_back(Entry("subview", "tool", id)); }

protected:
    // The qualified call to View::GetCommandMap avoids virtual dispatch; an unqualified one would
    // enter this function again while its static is being initialised. Ids not listed here fall
    // through to View: 41002 is taken by this range, 41003 by View's.
    const CCommandMap* GetCommandMap() const override
    {
        // A range listed before a single id shadows the base's own entry.
        static const CCommandMap map = CCommandMap(View::GetCommandMap())
            .Command(1, &SubView::OnOneHere)
            .CommandRange(41001, 41002, &SubView::OnToolHere);
        return &map;
    }
};

// Documents are command targets without being QObjects.
class Doc : public CDocument {
public:
    explicit Doc(Log& log) : m_log(log) {}
    void OnCmd(UINT id) { m_log.push_back(Entry("doc", "cmd", id)); }
    void OnUpdate(CCmdUI* ui) { ui->SetText("doc"); }
    // The value 2 differs from the view's 0, which shows that this handler ran last.
    void OnUpdateNine(CCmdUI* ui) { ui->SetCheck(2); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map = CCommandMap(CDocument::GetCommandMap())
            .CommandRange(1, 2, &Doc::OnCmd)
            .UpdateRange(11, 12, &Doc::OnUpdate)
            .Update(9, &Doc::OnUpdateNine);
        return &map;
    }
    Log& m_log;
};

class Frame : public CCmdTarget {
public:
    explicit Frame(Log& log) : m_log(log) {}
    void OnCmd(UINT id) { m_log.push_back(Entry("frame", "cmd", id)); }
    void OnUpdate(CCmdUI* ui) { ui->SetText("frame"); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map = CCommandMap(CCmdTarget::GetCommandMap())
            .CommandRange(1, 3, &Frame::OnCmd)
            .UpdateRange(11, 13, &Frame::OnUpdate);
        return &map;
    }
    Log& m_log;
};

class MainFrame : public CCmdTarget {
public:
    explicit MainFrame(Log& log) : m_log(log) {}
    void OnCmd(UINT id) { m_log.push_back(Entry("main", "cmd", id)); }
    void OnUpdate(CCmdUI* ui) { ui->SetText("main"); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map = CCommandMap(CCmdTarget::GetCommandMap())
            .CommandRange(1, 4, &MainFrame::OnCmd)
            .UpdateRange(11, 14, &MainFrame::OnUpdate);
        return &map;
    }
    Log& m_log;
};

class App : public CCmdTarget {
public:
    explicit App(Log& log) : m_log(log) {}
    void OnCmd(UINT id) { m_log.push_back(Entry("app", "cmd", id)); }
    void OnUpdate(CCmdUI* ui) { ui->SetText("app"); }
    // No other map written here names 57664, so running it shows that a command reached the end of
    // the route.
    void OnAbout() { m_log.push_back(Entry("app", "about", 57664)); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map = CCommandMap(CCmdTarget::GetCommandMap())
            .CommandRange(1, 5, &App::OnCmd)
            .UpdateRange(11, 15, &App::OnUpdate)
            .Command(57664, &App::OnAbout);
        return &map;
    }
    Log& m_log;
};

class Routing : public ::testing::Test {
protected:
    Routing()
    {
        m_router.SetApplication(&m_app);
        m_router.SetMainFrame(&m_main);
        // The lambda runs when the router asks for the active part and returns a copy of m_active,
        // so a test can edit m_active after construction and the next routed call follows it.
        m_router.SetActiveRouteSource([this] { return m_active; });
        m_active = {&m_view, &m_doc, &m_frame};
    }

    // Declaration order matters: m_log comes first because the targets below keep a reference to
    // it, and m_router comes last so that it is destroyed before the targets it was given.
    Log m_log;
    View m_view{m_log};
    Doc m_doc{m_log};
    Frame m_frame{m_log};
    MainFrame m_main{m_log};
    App m_app{m_log};
    ActiveRoute m_active;
    CCommandRouter m_router;
};

TEST_F(Routing, RouteIsViewDocumentFrameMainFrameApplication)
{
    const std::vector<CCmdTarget*> expected = {&m_view, &m_doc, &m_frame, &m_main, &m_app};
    EXPECT_EQ(m_router.Route(), expected);

    // Missing parts drop out; a target named twice is offered once.
    m_active = {nullptr, nullptr, &m_main};
    EXPECT_EQ(m_router.Route(), (std::vector<CCmdTarget*>{&m_main, &m_app}));
}

TEST_F(Routing, FirstTargetInRouteOrderRunsTheCommand)
{
    // Command k expects names[k - 1]. Execute(3) passes the view and the document, neither of
    // which lists 3, and stops at the frame; the single log entry shows that the targets behind it
    // were not called as well.
    const char* names[] = {"view", "doc", "frame", "main", "app"};
    for (UINT id = 1; id <= 5; ++id) {
        m_log.clear();
        EXPECT_TRUE(m_router.Execute(id));
        ASSERT_EQ(m_log.size(), 1u) << id;
        EXPECT_EQ(m_log[0].substr(0, m_log[0].find(':')), names[id - 1]) << id;
    }
    // 6 lies just past the application's range of 1 to 5, so the route ends with no handler found.
    m_log.clear();
    EXPECT_FALSE(m_router.Execute(6));
    EXPECT_TRUE(m_log.empty());
}

TEST_F(Routing, FirstTargetInRouteOrderRunsTheUpdate)
{
    const char* names[] = {"view", "doc", "frame", "main", "app"};
    for (UINT id = 11; id <= 15; ++id) {
        // Each id gets a fresh CCmdUI, so a name left by the previous round cannot pass for this
        // one's. Id 14 expects names[3], the main frame.
        CCmdUI ui(id);
        EXPECT_TRUE(m_router.RouteUpdate(ui));
        EXPECT_EQ(ui.m_strText.toStdString(), names[id - 11]) << id;
    }
}

TEST_F(Routing, WithoutActiveViewTheMainFrameAndApplicationStillHandle)
{
    // An empty route has three null pointers. Command 1, which the view takes otherwise, now falls
    // to the main frame.
    m_active = {};
    EXPECT_TRUE(m_router.Execute(1));
    EXPECT_TRUE(m_router.Execute(57664));
    EXPECT_EQ(m_log, (Log{Entry("main", "cmd", 1), Entry("app", "about", 57664)}));
}

TEST_F(Routing, ARouteOfItsOwnIsOfferedInstead)
{
    // A floating window's view, document and frame, then the main frame.
    Log other;
    // otherDoc writes to a log of its own because both documents sign as "doc". m_doc handles
    // command 2 too, so the empty m_log shows that the route passed in replaced the active one.
    Doc otherDoc(other);
    EXPECT_TRUE(m_router.Execute(2, ActiveRoute{nullptr, &otherDoc, nullptr}));
    EXPECT_EQ(other, (Log{Entry("doc", "cmd", 2)}));
    EXPECT_TRUE(m_log.empty());
}

TEST_F(Routing, RangeHandlersGetTheItemInTheId)
{
    // Both ends of a range belong to it: 33750 and 33760 run, while their outer neighbours 33749
    // and 33761 are refused.
    EXPECT_TRUE(m_router.Execute(33750));
    EXPECT_TRUE(m_router.Execute(33757));
    EXPECT_TRUE(m_router.Execute(33760));
    EXPECT_FALSE(m_router.Execute(33761));
    EXPECT_FALSE(m_router.Execute(33749));
    EXPECT_EQ(m_log, (Log{Entry("view", "grid", 33750), Entry("view", "grid", 33757), Entry("view", "grid", 33760)}));

    // The update handler of the range sees which item it updates.
    for (UINT id = 33750; id <= 33760; ++id) {
        CCmdUI ui(id);
        ui.DoUpdate(m_router, true);
        // The radio flag is set on checked and unchecked items alike; m_nCheck alone tells which
        // one is chosen.
        EXPECT_TRUE(ui.m_bRadio);
        EXPECT_EQ(ui.m_nCheck, id == 33753 ? 1 : 0) << id;
        EXPECT_TRUE(ui.m_bEnabled) << id;
    }
}

TEST_F(Routing, AnEntryListedFirstWinsOverARangeAndSubclassMapsComeFirst)
{
    // 41001 matches two entries of the view and goes to the single id, listed first; 41002 matches
    // the range only.
    EXPECT_TRUE(m_router.Execute(41001));
    EXPECT_TRUE(m_router.Execute(41002));
    EXPECT_EQ(m_log, (Log{Entry("view", "rotate", 41001), Entry("view", "tool", 41002)}));

    m_log.clear();
    SubView sub(m_log);
    // The route keeps a bare pointer to this local view, so nothing may be routed through m_active
    // once the test body has ended.
    m_active.view = &sub;
    for (UINT id : {1u, 41001u, 41002u, 41003u, 33755u})
        EXPECT_TRUE(m_router.Execute(id)) << id;
    EXPECT_EQ(m_log, (Log{Entry("subview", "cmd", 1), Entry("subview", "tool", 41001), Entry("subview", "tool", 41002),
                          Entry("view", "tool", 41003), Entry("view", "grid", 33755)}));
}

TEST_F(Routing, MenuItemsWithoutAnyHandlerAreDisabled)
{
    struct Case {
        UINT id;
        bool disableIfNoHandler;
        bool enabled;
        const char* why;
    };
    // What counts for the rule is a command handler: 2 stays enabled with a command alone, while 8
    // is disabled although an update handler ran. An explicit Enable(false) holds even where a
    // command exists, as for 7 with m_guardOpen still false.
    const Case cases[] = {
        {999, true, false, "no handler of either kind"},
        {999, false, true, "no handler, rule off (the state is left as it was)"},
        {2, true, true, "a command handler and no update handler"},
        {8, true, false, "an update handler that only checks, and no command handler"},
        {7, true, false, "an update handler that disables, with a command handler"},
        {33760, true, true, "a range with both kinds"},
    };
    for (const Case& c : cases) {
        // A new CCmdUI starts out enabled, which is why 999 expects true when the rule is off.
        CCmdUI ui(c.id);
        ui.DoUpdate(m_router, c.disableIfNoHandler);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << c.why;
    }
}

TEST_F(Routing, ACommandItsUpdateDisablesIsDropped)
{
    // A command refused by its update handler returns false just like an unknown id, so the return
    // value does not tell the two apart.
    EXPECT_FALSE(m_router.Execute(7));
    EXPECT_TRUE(m_log.empty());
    m_view.m_guardOpen = true;
    EXPECT_TRUE(m_router.Execute(7));
    EXPECT_EQ(m_log, (Log{Entry("view", "guarded", 7)}));
}

TEST_F(Routing, ContinueRoutingLetsTheNextTargetUpdateToo)
{
    CCmdUI ui(9);
    EXPECT_TRUE(m_router.RouteUpdate(ui));
    EXPECT_EQ(ui.m_nCheck, 2);  // the document's handler ran after the view's

    // Takes away the one other target here that updates 9, so the passed-on update finds no taker.
    m_active.document = nullptr;
    CCmdUI alone(9);
    EXPECT_FALSE(m_router.RouteUpdate(alone));  // the view passed it on and no one took it
    EXPECT_EQ(alone.m_nCheck, 0);
}

TEST_F(Routing, MenuOpeningUpdatesItsItemsAndTriggeringRunsTheCommand)
{
    QMenu menu;
    QAction* one = menu.addAction("one");
    QAction* grid = menu.addAction("grid");
    QAction* orphan = menu.addAction("orphan");
    QAction* guarded = menu.addAction("guarded");
    QAction* plain = menu.addAction("no command");
    // Id 11 has an update handler and no command handler, so the checks on this item are about its
    // text and not its enabled state.
    BindActionCommand(one, 11, m_router);
    BindActionCommand(grid, 33753, m_router);
    BindActionCommand(orphan, 998, m_router);
    BindActionCommand(guarded, 7, m_router);
    UpdateMenuWhenShown(&menu, m_router);

    // Emitting the signal by hand stands for opening the menu. The updates have to finish inside
    // the emit, as the results are read at once without running the event loop.
    emit menu.aboutToShow();
    EXPECT_EQ(one->text(), "view");
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(grid->isCheckable());
    EXPECT_TRUE(grid->isChecked());
    EXPECT_FALSE(orphan->isEnabled());
    EXPECT_FALSE(guarded->isEnabled());
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_EQ(plain->text(), "no command");

    // The state follows the handlers at the next opening.
    m_view.m_grid = 4;
    // With m_grid at 4 the mark belongs to 33754, so the item bound to 33753 must lose its check.
    m_view.m_guardOpen = true;
    emit menu.aboutToShow();
    EXPECT_FALSE(grid->isChecked());
    EXPECT_TRUE(guarded->isEnabled());

    // The guard has to be open by now, because the router drops command 7 while it is closed.
    guarded->trigger();
    EXPECT_EQ(m_log, (Log{Entry("view", "guarded", 7)}));
}

TEST_F(Routing, IdleTickUpdatesOnlyVisibleControls)
{
    QWidget shown;
    QWidget hidden;
    // Made on the heap so that it can be deleted after it is registered. It is shown first, so
    // that its deletion, and not the rule about hidden controls, is what keeps its callback from
    // running.
    auto* gone = new QWidget;
    shown.show();
    gone->show();
    std::vector<std::string> updated;
    m_router.AddControl(&shown, [&](const CCommandRouter& r) {
        CCmdUI ui(33760);
        ui.DoUpdate(r, true);
        updated.push_back(ui.m_bEnabled ? "shown:enabled" : "shown:disabled");
    });
    m_router.AddControl(&hidden, [&](const CCommandRouter&) { updated.push_back("hidden"); });
    m_router.AddControl(gone, [&](const CCommandRouter&) { updated.push_back("gone"); });
    delete gone;

    m_router.UpdateControls();
    EXPECT_EQ(updated, (std::vector<std::string>{"shown:enabled"}));

    hidden.show();
    m_router.UpdateControls();
    // The list still holds the entry of the first tick; the second adds two, in the order the
    // controls were registered.
    EXPECT_EQ(updated, (std::vector<std::string>{"shown:enabled", "shown:enabled", "hidden"}));
}

TEST(IdleDriver, RunsWithRisingCountsWhenTheLoopIsAboutToWait)
{
    QEventLoop loop;
    std::vector<int> counts;
    bool eventRan = false;
    CIdleDriver idle([&](int count) {
        counts.push_back(count);
        // A round may end before the timer has fired. Answering false at 2 then lets the loop
        // wait, and the timer's event leads to a new round from 0. Quitting only once eventRan is
        // set shows that idle work does not keep events from being served.
        if (count == 2) {
            if (eventRan)
                loop.quit();
            return false;
        }
        return true;
    });
    QTimer::singleShot(0, [&] { eventRan = true; });
    loop.exec();
    EXPECT_TRUE(eventRan);
    // Each time: 0, 1, 2 and no further, since the callback answered false.
    ASSERT_GE(counts.size(), 3u);
    // Two rounds give 0, 1, 2, 0, 1, 2, so the entry at index 4 must be 4 % 3 = 1.
    for (size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], int(i % 3)) << i;
}

TEST(IdleDriver, ACallbackThatNeverStopsIsCapped)
{
    QEventLoop loop;
    int calls = 0;
    // Asking the loop to quit does not cut the round short: the callback is called again until the
    // cap. Counts run from 0 to kMaxCount inclusive, which makes kMaxCount + 1 calls.
    CIdleDriver idle([&](int) {
        ++calls;
        loop.quit();
        return true;
    });
    loop.exec();
    EXPECT_EQ(calls, CIdleDriver::kMaxCount + 1);
}

}  // namespace
