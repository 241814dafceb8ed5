// The saved views' commands: Save View's name and offered shortcut and where
// the view goes in the drawing's list, going back to a view's zoom and
// scroll position by menu, shortcut or list, and deleting views.

#include "ViewTestSupport.h"

#include "ids/CommandIds.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "document/SavedView.h"
#include "view/SavedViewDlgs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sends the saved view commands through the view and checks the document's list, zoom level and
// scroll origin afterwards. A modal dialog runner takes the place of the user: it fills in the
// dialog a command opens and returns its result, so the command goes on as after a click on OK.
// Save View adds entries to the document's list, and the go-to and delete commands then pick
// entries out of that list. The fixture keeps the runner and message box handler that were there
// before and puts them back when it is destroyed.
class SavedViewCommands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        MakeInchDrawing(m_doc, 8, 8);
        Show();
    }
    ~SavedViewCommands() override
    {
        SetModalDialogRunner(m_previous);
        SetMessageBoxHandler(m_previousBox);
    }
    // Puts a view straight into the document's list, past the dialog. It goes at the end whatever
    // its shortcut, so a test must add views in the order the document should hold them. The
    // fixture keeps no pointer to the view and never deletes it.
    void AddView(const char* name, int shortcut)
    {
        auto* view = new CSavedView;
        view->m_name = CString(name);
        view->m_shortcut = shortcut;
        m_doc.InsertSavedView(m_doc.SavedViews().size(), view);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const CSavedView* view : m_doc.SavedViews())
            names.push_back(std::string(view->m_name));
        return names;
    }
    // Expects the command to be reported as handled, and that includes commands that name no view,
    // such as the delete of an entry past the end.
    void Run(UINT command) { EXPECT_TRUE(m_view->OnCmdMsg(command, CCmdTarget::Code::Command, nullptr)); }
    // Save View with the dialog given a name, its box left as offered.
    void SaveView(const QString& name, const std::function<void(CSaveViewDlg&)>& more = {})
    {
        // The runner holds name and more by reference, so it has to be taken out again before
        // SaveView returns. The cast to a reference throws if the command opens some other dialog.
        m_previous = SetModalDialogRunner([&](QDialog& dialog) {
            auto& save = dynamic_cast<CSaveViewDlg&>(dialog);
            // The name goes in before more runs, because the shortcut box is disabled while there
            // is no name.
            save.m_pName->setText(name);
            if (more)
                more(save);
            return int(QDialog::Accepted);
        });
        Run(kCmdSaveView);
        SetModalDialogRunner(m_previous);
    }

    // Written anew by each SaveView, so a test that installs a runner of its own does so after its
    // last SaveView; otherwise the destructor would put back the test's runner and not the first
    // one.
    ModalDialogRunner m_previous;
    MessageBoxHandler m_previousBox;
};

TEST_F(SavedViewCommands, SaveViewOffersTheLowestFreeShortcutAndKeepsShortcutOrder)
{
    AddView("one", 1);
    AddView("three", 3);
    AddView("plain", 0);
    {
        CSaveViewDlg dialog(m_doc);
        // 1 and 3 are taken, so the gap at 2 is offered. The key is the shortcut plus 4: 2 gives
        // Ctrl+6.
        EXPECT_EQ(CSaveViewDlg::FreeShortcut(m_doc), 2);
        EXPECT_EQ(dialog.m_pUseShortcut->text(), "Use Ctrl+6");
        EXPECT_TRUE(dialog.m_pUseShortcut->isChecked());
        // Nothing to save without a name.
        EXPECT_FALSE(dialog.m_pOk->isEnabled());
        EXPECT_FALSE(dialog.m_pUseShortcut->isEnabled());
        dialog.m_pName->setText("x");
        EXPECT_TRUE(dialog.m_pOk->isEnabled());
        EXPECT_EQ(dialog.GetShortcut(), 2);
        dialog.m_pUseShortcut->setChecked(false);
        EXPECT_EQ(dialog.GetShortcut(), 0);
    }
    // Cleared so that the flag checked below can only come from the save.
    m_doc.SetModifiedFlag(false);
    SaveView("two");
    // Shortcut 2 sorts between 1 and 3, which is index 1; the view without a shortcut stays behind
    // the numbered ones.
    EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two", "three", "plain"}));
    EXPECT_EQ(m_doc.SavedViews()[1]->m_shortcut, 2);
    EXPECT_TRUE(m_doc.IsModified());
    // Without the shortcut a view goes last.
    SaveView("last", [](CSaveViewDlg& d) { d.m_pUseShortcut->setChecked(false); });
    EXPECT_EQ(Names().back(), "last");
    EXPECT_EQ(m_doc.SavedViews().back()->m_shortcut, 0);
    // With 1, 2, 3 taken, 4 goes after them and before the plain ones.
    SaveView("four");
    EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two", "three", "four", "plain", "last"}));
}

TEST_F(SavedViewCommands, WithEveryShortcutTakenNoneIsOfferedAndTheViewGoesLast)
{
    // The shortcuts run from 1 to 5, Ctrl+5 to Ctrl+9. With all five taken FreeShortcut gives 0,
    // the same value a plain view carries, so the new view is stored as a plain one.
    for (int i = 1; i <= 5; ++i)
        AddView("v", i);
    CSaveViewDlg dialog(m_doc);
    EXPECT_EQ(CSaveViewDlg::FreeShortcut(m_doc), 0);
    EXPECT_TRUE(dialog.m_pUseShortcut->isHidden());
    SaveView("sixth");
    EXPECT_EQ(Names().back(), "sixth");
    EXPECT_EQ(m_doc.SavedViews().back()->m_shortcut, 0);
}

TEST_F(SavedViewCommands, GoingToAViewBringsBackItsZoomAndItsCorner)
{
    m_doc.ZoomBy(4.0, 2, 0, 0);
    ASSERT_EQ(m_doc.ZoomLevel(), 2);
    m_view->ScrollTo(900, 700);
    // The corner is read back, not assumed to be 900, 700, and the checks below compare with what
    // the view really scrolled to.
    const POINT saved = m_view->Services().GetScrollOrigin(true);
    SaveView("close up");
    ASSERT_EQ(m_doc.SavedViews().size(), 1u);
    EXPECT_EQ(m_doc.SavedViews()[0]->m_shortcut, 1);

    // A quarter and two levels down undo the zoom above, and the scroll moves away, so the command
    // has to restore both.
    m_doc.ZoomBy(0.25, -2, 0, 0);
    m_view->ScrollTo(10, 10);
    ASSERT_EQ(m_doc.ZoomLevel(), 0);
    Run(kCmdSavedViewFirst);
    EXPECT_EQ(m_doc.ZoomLevel(), 2);
    EXPECT_EQ(m_doc.ZoomFactor(), 0.0);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).x, saved.x);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).y, saved.y);

    // Its shortcut, Ctrl+5, does the same; Ctrl+7 names no view.
    m_doc.ZoomBy(0.5, -1, 0, 0);
    m_view->ScrollTo(10, 10);
    // Key commands count from shortcut 1, so adding 2 means shortcut 3. Only 1 is taken, and the
    // zoom level stays at 2 - 1 = 1.
    Run(kCmdSavedViewKeyFirst + 2);
    EXPECT_EQ(m_doc.ZoomLevel(), 1);
    Run(kCmdSavedViewKeyFirst);
    EXPECT_EQ(m_doc.ZoomLevel(), 2);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).y, saved.y);
}

TEST_F(SavedViewCommands, MoreViewsGoesToTheViewChosenFromTheList)
{
    m_view->ScrollTo(100, 100);
    SaveView("a");
    m_view->ScrollTo(400, 300);
    const POINT b = m_view->Services().GetScrollOrigin(true);
    SaveView("b");
    {
        // The list opens with no row chosen, which is why OK starts disabled. Rows follow the
        // document's list, so row 1 is the second view saved.
        CSelectViewDlg dialog(m_doc);
        ASSERT_EQ(dialog.m_pList->count(), 2);
        EXPECT_EQ(dialog.m_pList->item(1)->text(), "b");
        EXPECT_FALSE(dialog.m_pOk->isEnabled());
        dialog.m_pList->setCurrentRow(1);
        EXPECT_TRUE(dialog.m_pOk->isEnabled());
    }
    m_view->ScrollTo(0, 0);
    m_previous = SetModalDialogRunner([](QDialog& dialog) {
        dynamic_cast<CSelectViewDlg&>(dialog).m_pList->setCurrentRow(1);
        return int(QDialog::Accepted);
    });
    Run(kCmdMoreViews);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).x, b.x);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).y, b.y);
}

TEST_F(SavedViewCommands, DeletingAViewFreesItsShortcutAndDeleteAllAsksFirst)
{
    SaveView("first");
    SaveView("second");
    ASSERT_EQ(m_doc.SavedViews()[0]->m_shortcut, 1);
    m_doc.SetModifiedFlag(false);
    // Delete commands count by position in the list, not by shortcut: the first one removes index
    // 0, and adding 5 points past the single view left.
    Run(kCmdDeleteViewFirst);
    EXPECT_EQ(Names(), (std::vector<std::string>{"second"}));
    EXPECT_TRUE(m_doc.IsModified());
    // The remaining view keeps its number; Ctrl+5 is free again.
    EXPECT_EQ(m_doc.SavedViews()[0]->m_shortcut, 2);
    EXPECT_EQ(CSaveViewDlg::FreeShortcut(m_doc), 1);
    // A view that does not exist is not deleted.
    Run(kCmdDeleteViewFirst + 5);
    EXPECT_EQ(m_doc.SavedViews().size(), 1u);

    QString asked;
    int answer = IDNO;
    // The handler reads answer by reference, so the same handler says No to the first command and
    // Yes to the second. It also checks that the second button is the default one.
    m_previousBox = SetMessageBoxHandler([&](const QString& text, UINT type) {
        asked = text;
        EXPECT_EQ(type & MB_DEFBUTTON2, MB_DEFBUTTON2);
        return answer;
    });
    Run(kCmdDeleteAllViews);
    EXPECT_EQ(asked, "Delete all views?");
    EXPECT_EQ(m_doc.SavedViews().size(), 1u);
    answer = IDYES;
    m_doc.SetModifiedFlag(false);
    Run(kCmdDeleteAllViews);
    EXPECT_TRUE(m_doc.SavedViews().empty());
    EXPECT_TRUE(m_doc.IsModified());
}

} // namespace
