// Quit in the running program: after the save prompts it ends the program,
// whatever palettes and windows are open, asking about every modified
// drawing in turn; a cancelled prompt keeps everything as it was.

#include "AppTestSupport.h"

#include "app/CustomMiniDockFrameWnd.h"
#include "app/LayerFrame.h"
#include "app/MainFrame.h"
#include "app/SolvaneApp.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "platform/DocTemplate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Quit : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().resize(1000, 700);
        Frame().show();
        // Every palette and the Layers window open.
        for (UINT palette : {kCmdAccessoryPalette, kCmdDimensionPalette, kCmdShowSizePalette, kCmdResizePalette,
                             kCmdAlignmentPalette}) {
            CCmdUI state(palette);
            Router().RouteUpdate(state);
            if (state.m_nCheck == 0) {
                ASSERT_TRUE(Router().Execute(palette));
            }
        }
        ASSERT_TRUE(Frame().GetToolPaletteFrame()->isVisible());
        ASSERT_TRUE(Router().Execute(kCmdLayersPalette));
        ASSERT_TRUE(Frame().GetLayerFrame() && Frame().GetLayerFrame()->isVisible());
        QCoreApplication::processEvents();
    }
    void TearDown() override { m_app.reset(); }

    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CCommandRouter& Router() { return m_app->GetRouter(); }
    CSolvaneDoc* ModifiedDrawing()
    {
        CSolvaneDoc* doc = m_app->NewDrawing();
        EXPECT_NE(doc, nullptr);
        if (doc)
            doc->SetModifiedFlag(true);
        return doc;
    }
    size_t Drawings() { return m_app->GetDrawingTemplate()->GetDocuments().size(); }
    // File > Quit from the running event loop; the loop's exit code, or -1
    // when the program was still running once everything had settled.
    int QuitFromTheEventLoop()
    {
        QTimer::singleShot(0, &Frame(), [this] { Router().Execute(kCmdAppExit); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        guard.start(5000);
        const int code = QCoreApplication::exec();
        guard.stop();
        return code;
    }
    std::vector<QWidget*> VisibleWindows()
    {
        std::vector<QWidget*> out;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                out.push_back(window);
        return out;
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(Quit, EndsTheProgramWithEveryPaletteAndTheLayersWindowOpen)
{
    EXPECT_EQ(QuitFromTheEventLoop(), 0);
    EXPECT_TRUE(VisibleWindows().empty());
}

TEST_F(Quit, AsksAboutEachModifiedDrawingInTurnThenEnds)
{
    ModifiedDrawing();
    ModifiedDrawing();
    m_messages.answers = {IDNO, IDNO};
    EXPECT_EQ(QuitFromTheEventLoop(), 0);
    EXPECT_EQ(m_messages.texts.size(), 2u);
    EXPECT_EQ(Drawings(), 0u);
    EXPECT_TRUE(VisibleWindows().empty());
}

TEST_F(Quit, ACancelledPromptKeepsEverythingOpen)
{
    ModifiedDrawing();
    CSolvaneDoc* second = ModifiedDrawing();
    m_messages.answers = {IDNO, IDCANCEL};
    ASSERT_TRUE(Router().Execute(kCmdAppExit));
    EXPECT_EQ(m_messages.texts.size(), 2u);
    EXPECT_EQ(Drawings(), 2u);
    EXPECT_TRUE(second->IsModified());
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(Frame().GetToolPaletteFrame()->isVisible());
    EXPECT_TRUE(Frame().GetLayerFrame()->isVisible());
}

// A main window closed while no event loop runs (as at the end of a start
// that failed) leaves the loops started later working: a popup's or a
// dialog's loop still waits for its answer.
TEST_F(Quit, AWindowClosedOutsideTheEventLoopLeavesLaterLoopsWorking)
{
    EXPECT_TRUE(Frame().close());
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

}  // namespace
