// An idle program does nothing: with several drawings, every palette, the
// Layers window, the Layer Setup dialog and a report window open, a pass of
// the idle updates once everything has settled repaints nothing and leaves
// no event waiting, so the event loop goes back to sleep instead of
// updating the same controls again and again.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/LayerFrame.h"
#include "app/LayerSetupDlg.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/SolvaneApp.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "platform/CommandRouter.h"
#include "view/SolvaneView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Counts the repaints and window updates while it lives, by receiver's class.
class RepaintCounter : public QObject {
public:
    RepaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~RepaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<std::string, int> counts;
    std::string Names() const
    {
        std::string out;
        for (const auto& [name, n] : counts)
            out += name + " x" + std::to_string(n) + " ";
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
            ++counts[watched->metaObject()->className()];
        return false;
    }
};

class Idle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pointer rests off the program's windows (an earlier test may
        // have left it where the ribbon will be): hovering is not idling.
        QCursor::setPos(-10000, -10000);
        QCoreApplication::processEvents();
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().resize(1200, 800);
        Frame().show();
        for (int d = 0; d < 3; ++d) {
            CSolvaneDoc* doc = m_app->NewDrawing();
            ASSERT_NE(doc, nullptr);
            for (int i = 0; i < 20; ++i) {
                auto* line = new CVQLineShape(LongPoint{Fixed((40 + 10 * i) << 16), Fixed(60 << 16)},
                                              LongPoint{Fixed((60 + 10 * i) << 16), Fixed(200 << 16)}, 0);
                line->UpdateExtents();
                doc->AddShape(line);
            }
            doc->AddLayer("Second");
        }
        CSolvaneView* view = Frame().MDIGetActive()->GetView();
        view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        for (UINT palette : {kCmdAccessoryPalette, kCmdDimensionPalette, kCmdShowSizePalette, kCmdResizePalette,
                             kCmdAlignmentPalette}) {
            CCmdUI state(palette);
            Router().RouteUpdate(state);
            if (state.m_nCheck == 0) {
                ASSERT_TRUE(Router().Execute(palette));
            }
        }
        ASSERT_TRUE(Router().Execute(kCmdLayersPalette));
        ASSERT_TRUE(Router().Execute(kCmdLayerSetup));
        ASSERT_TRUE(Frame().GetLayerFrame()->isVisible());
        ASSERT_TRUE(Frame().GetLayerSetupDlg()->isVisible());
        GetActiveDrawingDoc()->AddReport("Doors");
        ASSERT_NE(Frame().OpenReportEditor(*GetActiveDrawingDoc(), 0), nullptr);
        // The active drawing is not the active window: the Layers window
        // and the dialog follow it on idle.
        Frame().MDIClient()->activateNextSubWindow();
        Settle();
    }
    void TearDown() override { m_app.reset(); }

    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CCommandRouter& Router() { return m_app->GetRouter(); }
    // One wait of the event loop: the idle updates, as the loop runs them
    // before it sleeps, then whatever they left waiting.
    void IdlePass()
    {
        for (int count = 0; m_app->OnIdle(count); ++count) {
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            IdlePass();
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(Idle, AnIdlePassRepaintsNothingWhateverIsOpen)
{
    for (int tab = 0; tab < int(Frame().GetRibbon()->Tabs().size()); ++tab) {
        SCOPED_TRACE(tab);
        Frame().GetRibbon()->SelectTab(tab);
        Settle();
        RepaintCounter repaints;
        IdlePass();
        IdlePass();
        EXPECT_TRUE(repaints.counts.empty()) << repaints.Names();
    }
}

// What the idle updates show still follows the drawing: a new layer shows in
// the Layers window at the next idle pass.
TEST_F(Idle, TheLayersWindowStillFollowsTheDrawing)
{
    CSolvaneDoc* doc = GetActiveDrawingDoc();
    ASSERT_NE(doc, nullptr);
    RepaintCounter repaints;
    doc->AddLayer("Third");
    IdlePass();
    EXPECT_FALSE(repaints.counts.empty());
}

}  // namespace
