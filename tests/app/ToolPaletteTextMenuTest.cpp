// In the program, a held text button of the tool palette pops up the menu
// bar's Text menu with its items' states, then chooses the text tool.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/SolvaneApp.h"
#include "app/ToolPalette.h"
#include "ids/CommandIds.h"
#include "platform/Resources.h"
#include "view/SolvaneView.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Starts the program with a new drawing, presses the mouse on button 7 of the tool palette and
// then runs the palette's hold timer by hand. The open menu is read and closed by a callback
// queued beforehand, and afterwards the view must report the text tool as current.
TEST(ToolPaletteTextMenu, AHeldTextButtonPopsUpTheTextMenu)
{
    ScopedProfile profile;
    MessageRecorder messages;
    auto app = StartApp();
    ASSERT_TRUE(app);
    ASSERT_NE(app->NewDrawing(), nullptr);
    CToolPalette* palette = app->GetMainFrame()->GetToolPalette();
    ASSERT_NE(palette, nullptr);
    palette->UpdateButtons();
    constexpr int kTextButton = 7;
    const RECT r = palette->GetItemRect(kTextButton);
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);

    QString title;
    int items = 0;
    // Queued before the press because it has to run in the event loop of the open menu; closing
    // the menu there lets OnTimer return. Without a popup, items stays 0 and the count check below
    // fails.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            title = menu->title();
            items = int(menu->actions().size());
            menu->close();
        }
    });
    QTest::mousePress(palette, Qt::LeftButton, {}, centre);
    // Calling the handler directly replaces waiting for the hold time.
    palette->OnTimer(CToolPalette::kHoldTimer);
    EXPECT_EQ(title, LoadQString(3401));
    EXPECT_GT(items, 5);
    CSolvaneView* view = app->GetMainFrame()->MDIGetActive()->GetView();
    EXPECT_EQ(view->CurrentTool(), UINT(kToolText));
}

} // namespace
