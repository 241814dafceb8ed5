// The wait cursor of long work: shown while its guards live, nested guards
// ending only with the outermost, and a message box or a dialog asked in
// the middle shown with the arrow, the wait cursor back once it is answered.

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/WaitCursor.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

Qt::CursorShape Shown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::BitmapCursor;   // BitmapCursor: none over the program
}

TEST(WaitCursor, ShownWhileItsGuardsLiveAndGoneAfter)
{
    ASSERT_EQ(Shown(), Qt::BitmapCursor);
    {
        const CWaitCursor outer;
        EXPECT_TRUE(CWaitCursor::IsShown());
        {
            const CWaitCursor inner;
            EXPECT_TRUE(CWaitCursor::IsShown());
        }
        EXPECT_TRUE(CWaitCursor::IsShown());
    }
    EXPECT_FALSE(CWaitCursor::IsShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, AQuestionAskedMeanwhileShowsTheArrow)
{
    struct Asking {
        const char* what;
        bool busy;
    };
    for (const Asking& c : {Asking{"message box, busy", true}, Asking{"message box, idle", false},
                            Asking{"dialog, busy", true}, Asking{"dialog, idle", false}}) {
        SCOPED_TRACE(c.what);
        const bool dialog = std::string(c.what).rfind("dialog", 0) == 0;
        std::vector<Qt::CursorShape> seen;
        const MessageBoxHandler oldBox = SetMessageBoxHandler([&seen](const QString&, UINT) {
            seen.push_back(Shown());
            return IDOK;
        });
        const ModalDialogRunner oldRunner = SetModalDialogRunner([&seen](QDialog&) {
            seen.push_back(Shown());
            return int(QDialog::Accepted);
        });
        {
            std::optional<CWaitCursor> busy;
            if (c.busy)
                busy.emplace();
            if (dialog) {
                QDialog box;
                RunModalDialog(box);
            } else {
                AfxMessageBox(QStringLiteral("Asked"), MB_OK);
            }
            // Back to what it was once answered.
            EXPECT_EQ(CWaitCursor::IsShown(), c.busy);
        }
        SetMessageBoxHandler(oldBox);
        SetModalDialogRunner(oldRunner);
        // The arrow while busy; nothing of the program's own when idle.
        EXPECT_EQ(seen, std::vector<Qt::CursorShape>{c.busy ? Qt::ArrowCursor : Qt::BitmapCursor});
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

}  // namespace
