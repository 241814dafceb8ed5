// The report windows' own menu: what each window lists, and the items
// reaching their commands through the route with the states their updates
// give.

#include "app/AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/ReportWindowMenu.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "platform/ActionCmdUI.h"
#include "reports/ReportEditFrame.h"
#include "reports/ReportEditView.h"
#include "reports/ReportPreFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {

class ReportWindowMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_frame = m_app->GetMainFrame();
        m_doc->AddReport("Doors");
    }
    void TearDown() override { m_app.reset(); }

    // The items of the window's menu bar: menu title -> (command, text, enabled) after the menu's update.
    struct Item {
        UINT command;
        QString text;
        bool enabled;
    };
    static std::vector<std::pair<QString, std::vector<Item>>> Menus(QWidget* window, const CCommandRouter& router)
    {
        std::vector<std::pair<QString, std::vector<Item>>> out;
        auto* bar = window->findChild<QMenuBar*>();
        if (!bar)
            return out;
        for (QAction* top : bar->actions()) {
            QMenu* menu = top->menu();
            UpdateMenuItems(menu, router);
            std::vector<Item> items;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    items.push_back({ActionCommandId(action), action->text(), action->isEnabled()});
            }
            out.emplace_back(menu->title(), items);
        }
        return out;
    }
    static QAction* Find(QWidget* window, UINT command)
    {
        for (QAction* action : window->findChild<QMenuBar*>()->findChildren<QAction*>()) {
            if (ActionCommandId(action) == command)
                return action;
        }
        return nullptr;
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CMainFrame* m_frame = nullptr;
};

TEST_F(ReportWindowMenu, TheEditorListsItsCommandsAndTheyRunFromTheMenu)
{
    CReportEditFrame* editor = m_frame->OpenReportEditor(*m_doc, 0);
    ASSERT_NE(editor, nullptr);
    m_frame->MDIClient()->setActiveSubWindow(editor);
    const CCommandRouter& router = m_app->GetRouter();

    std::vector<std::pair<QString, std::vector<UINT>>> listed;
    for (const auto& [title, items] : Menus(editor, router)) {
        std::vector<UINT> commands;
        for (const Item& item : items)
            commands.push_back(item.command);
        listed.emplace_back(title, commands);
    }
    const std::vector<std::pair<QString, std::vector<UINT>>> expected = {
        {LoadQString(3000), {kCmdExportReport, kCmdWindowClose}},
        {LoadQString(3201),
         {kCmdEditUndo, kCmdEditCut, kCmdEditCopy, kCmdEditPaste, kCmdReportInsertRow, kCmdReportDeleteRow}},
        {LoadQString(3401), {kCmdFontSelect, kCmdAlignTextLeft, kCmdAlignTextCenter, kCmdAlignTextRight}},
    };
    EXPECT_EQ(listed, expected);

    QAction* insert = Find(editor, kCmdReportInsertRow);
    QAction* remove = Find(editor, kCmdReportDeleteRow);
    ASSERT_TRUE(insert && remove);
    EXPECT_EQ(insert->text(), QStringLiteral("Insert Row\t") + QKeySequence(Qt::CTRL | Qt::Key_I).toString(QKeySequence::NativeText));
    EXPECT_TRUE(remove->text().startsWith(QStringLiteral("Delete Row\t")));

    CVQReport& report = *m_doc->Reports()[0];
    const size_t rows = report.m_rows.size();
    // Without a row selection Delete Row is disabled, and a disabled item runs nothing.
    Menus(editor, router);
    EXPECT_TRUE(insert->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    remove->trigger();
    EXPECT_EQ(report.m_rows.size(), rows);

    insert->trigger();
    EXPECT_EQ(report.m_rows.size(), rows + 1);
    EXPECT_TRUE(m_doc->IsModified());

    CReportEditView* view = editor->GetView();
    view->m_firstRow = 1;
    view->m_lastRow = 2;
    Menus(editor, router);
    EXPECT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_EQ(report.m_rows.size(), rows - 1);

    // The justification items carry the check of the covered cells.
    QAction* centre = Find(editor, kCmdAlignTextCenter);
    centre->trigger();
    Menus(editor, router);
    EXPECT_TRUE(centre->isChecked());
    EXPECT_FALSE(Find(editor, kCmdAlignTextLeft)->isChecked());
}

// While a cell is edited with text selected, the Edit menu opened as the
// user opens it (a click on its title, or from the keyboard, which gives
// the menu bar the focus) offers Cut and Copy, and Copy copies the cell's
// selected text; the cell has its selection again after the menu.
TEST_F(ReportWindowMenu, CutAndCopyServeTheEditedCellFromTheMenu)
{
    CReportEditFrame* editor = m_frame->OpenReportEditor(*m_doc, 0);
    ASSERT_NE(editor, nullptr);
    m_frame->MDIClient()->setActiveSubWindow(editor);
    m_frame->activateWindow();
    CReportEditView* view = editor->GetView();
    auto* bar = editor->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* editTitle = bar->actions().at(1);
    QMenu* menu = editTitle->menu();
    QAction* cut = Find(editor, kCmdEditCut);
    QAction* copy = Find(editor, kCmdEditCopy);
    ASSERT_TRUE(menu && cut && copy);

    const struct {
        const char* name;
        bool byKeys;
    } ways[] = {{"click", false}, {"keyboard", true}};
    for (const auto& way : ways) {
        CVQReport& report = *m_doc->Reports()[0];
        report.m_rows[0]->m_cells[0] = "door";
        view->m_editRow = 0;
        view->m_editColumn = 0;
        view->StartCellEdit();
        auto* cell = view->findChild<QLineEdit*>(QStringLiteral("cellEdit"));
        ASSERT_NE(cell, nullptr);
        cell->setSelection(1, 2);   // "oo"
        QApplication::clipboard()->clear();

        bool enabledWhileOpen[2] = {false, false};
        QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
            // The menu's own update runs first (connected earlier).
            enabledWhileOpen[0] = cut->isEnabled();
            enabledWhileOpen[1] = copy->isEnabled();
        }, Qt::SingleShotConnection);
        QTimer::singleShot(0, menu, [&] {
            // The menu is open: Copy is chosen in it.
            if (menu->isVisible())
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
        });
        if (way.byKeys) {
            // Alt gives the menu bar the focus (the cell is told so, as
            // the window system would in an active window); the Edit menu
            // opens.
            bar->setFocus(Qt::MenuBarFocusReason);
            QFocusEvent out(QEvent::FocusOut, Qt::MenuBarFocusReason);
            QCoreApplication::sendEvent(cell, &out);
            bar->setActiveAction(editTitle);
        } else
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(editTitle).center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(enabledWhileOpen[0]) << way.name;
        EXPECT_TRUE(enabledWhileOpen[1]) << way.name;
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("oo")) << way.name;
        EXPECT_EQ(cell->selectedText(), QStringLiteral("oo")) << way.name;
        if (menu->isVisible())
            menu->close();
        view->EndCellEdit();
        // The ended edit control goes before the next is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ReportWindowMenu, ThePreviewListsOnlyWhatItDoes)
{
    CReportPreFrame* preview = m_frame->OpenReportPreview(*m_doc, 0, true);
    ASSERT_NE(preview, nullptr);
    m_frame->MDIClient()->setActiveSubWindow(preview);
    const auto menus = Menus(preview, m_app->GetRouter());
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].first, LoadQString(3000));
    ASSERT_EQ(menus[0].second.size(), 2u);
    EXPECT_EQ(menus[0].second[0].command, kCmdPrint);
    EXPECT_EQ(menus[0].second[0].text, LoadQString(1154));
    EXPECT_EQ(menus[0].second[1].command, kCmdPrintSetup);
    for (const auto& item : menus[0].second)
        EXPECT_TRUE(item.enabled);
}

TEST(ReportWindowMenuTable, EveryItemHasItsTextInBothLanguages)
{
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        const StringTable& table = BuiltInStringTable(language);
        for (const ReportMenu& menu : ReportWindowMenuTable()) {
            EXPECT_NE(table.Find(menu.titleId), nullptr) << menu.titleId;
            for (const ReportMenuItem& item : menu.items) {
                if (item.command == 0)
                    continue;
                const QString* text = table.Find(item.labelId ? item.labelId : item.command);
                ASSERT_NE(text, nullptr) << item.command;
                if (!item.labelId) {
                    EXPECT_TRUE(text->contains(QLatin1Char('\n'))) << item.command;
                }
            }
        }
    }
}

} // namespace
