// The View menu's saved views, rebuilt from the active drawing each time the
// menu opens.

#include "AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/SolvaneApp.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "platform/ActionCmdUI.h"
#include "platform/Resources.h"
#include "document/SavedView.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// The test opens the View menu by emitting aboutToShow itself, with no popup on screen, and reads
// the resulting actions. It opens the menu three times: on a new drawing, after six views are
// inserted, and after they are deleted. The first opening gives the item count and command ids
// that the later ones are measured against, so it has to come before any insertion.
class SavedViewMenu : public ::testing::Test {
protected:
    QMenu* ViewMenu()
    {
        for (QAction* a : m_app->GetMainFrame()->menuBar()->actions()) {
            if (a->menu() && a->text() == LoadQString(4401))
                return a->menu();
        }
        return nullptr;
    }
    std::vector<UINT> Commands(QMenu* menu)
    {
        std::vector<UINT> ids;
        for (QAction* a : menu->actions())
            ids.push_back(ActionCommandId(a));
        return ids;
    }

    // Members are built in this order and destroyed in reverse, so the profile and the message
    // recorder exist before the application starts and outlast it.
    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app = StartApp();
};

TEST_F(SavedViewMenu, FiveViewsThenMoreAndEveryNameToDelete)
{
    ASSERT_TRUE(m_app);
    CSolvaneDoc* doc = m_app->NewDrawing();
    ASSERT_NE(doc, nullptr);
    QMenu* view = ViewMenu();
    ASSERT_NE(view, nullptr);
    emit view->aboutToShow();
    const qsizetype own = view->actions().size();
    const std::vector<UINT> before = Commands(view);
    // Save View is one of the menu's own items.
    EXPECT_NE(std::find(before.begin(), before.end(), kCmdSaveView), before.end());

    for (int i = 0; i < 6; ++i) {
        auto* saved = new CSavedView;
        saved->m_name = CString("view " + std::to_string(i));
        // Views 0 and 1 get shortcut values 1 and 2, the other four get 0. Below, value 1 shows as
        // Ctrl+5 after a tab, while view 4 shows its bare name.
        saved->m_shortcut = i < 2 ? i + 1 : 0;
        doc->InsertSavedView(doc->SavedViews().size(), saved);
    }
    emit view->aboutToShow();
    QList<QAction*> items = view->actions();
    ASSERT_GT(items.size(), own);
    // Delete View, Delete All Views, a separator, five views, More views.
    QMenu* deleting = nullptr;
    std::vector<QString> texts;
    // Items from index own onwards are the ones added for the saved views.
    for (qsizetype i = own; i < items.size(); ++i) {
        if (items[i]->menu())
            deleting = items[i]->menu();
        else if (!items[i]->isSeparator())
            texts.push_back(items[i]->text());
    }
    ASSERT_NE(deleting, nullptr);
    EXPECT_EQ(deleting->title(), "Delete View");
    ASSERT_EQ(deleting->actions().size(), 6);
    EXPECT_EQ(deleting->actions()[5]->text(), "view 5");
    EXPECT_EQ(ActionCommandId(deleting->actions()[5]), UINT(kCmdDeleteViewFirst + 5));
    // Seven texts are left once the submenu and separators are skipped: one delete-all item, five
    // views and the More item. The sixth view appears by name only in the submenu.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "Delete All Views");
    EXPECT_EQ(texts[1], "view 0\tCtrl+5");
    EXPECT_EQ(texts[5], "view 4");
    EXPECT_EQ(texts[6], "More views...");

    // Opening again shows the drawing as it is now, the own items untouched.
    doc->DeleteAllSavedViews();
    emit view->aboutToShow();
    EXPECT_EQ(Commands(view), before);
}

} // namespace
