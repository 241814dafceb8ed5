// The drawing's report commands as the running program routes them: the
// popups of report names, the Print Report To choice, the editor and
// preview windows they open, and how those windows follow the drawing.

#include "app/AppTestSupport.h"

#include "FakeSpreadsheet.h"

#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "platform/DocTemplate.h"
#include "platform/ModalDialog.h"
#include "platform/PopupMenu.h"
#include "reports/ReportEditFrame.h"
#include "reports/ReportEditView.h"
#include "reports/ReportFormatsDlg.h"
#include "reports/ReportOutputDlg.h"
#include "reports/ReportPreFrame.h"
#include "reports/ReportPreView.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QPrintDialog>
#include <QRadioButton>

namespace {

// Runs the drawing's report commands through the application's router and checks the menus,
// dialogs and MDI child windows that result. The fixture starts the application, makes one drawing
// and replaces the popup and modal dialog hooks. A test scripts the user's answers in m_choice,
// m_output and m_edit before it executes a command, then reads m_menus and m_dialogs. A report is
// reached either through a popup or directly by an id counted from 34000, 35000 or 36000. Closed
// windows are looked for after Settle, since their deletion is deferred.
class ReportCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_frame = m_app->GetMainFrame();
        // Each popup is recorded before it is answered, so a dismissed one still counts in
        // m_menus.
        m_previousPopup = SetPopupMenuHandler([this](const std::vector<PopupMenuItem>& items, QPoint) {
            m_menus.push_back(items);
            return m_choice;
        });
        // The class name is noted before any answer, so cancelled dialogs count in m_dialogs too.
        m_previousRunner = SetModalDialogRunner([this](QDialog& dialog) {
            m_dialogs.push_back(dialog.metaObject()->className());
            if (auto* formats = dynamic_cast<CReportFormatsDlg*>(&dialog)) {
                if (m_edit < 0)
                    return int(QDialog::Rejected);
                formats->GetList()->setCurrentRow(m_edit);
                formats->accept();
                return int(QDialog::Accepted);
            }
            if (auto* output = dynamic_cast<CReportOutputDlg*>(&dialog)) {
                // A negative m_output cancels; otherwise the matching radio button is checked
                // first, so that accept finds the choice made.
                if (m_output < 0)
                    return int(QDialog::Rejected);
                (m_output == CReportOutputDlg::kScreen ? output->ScreenButton() : output->PrinterButton())
                    ->setChecked(true);
                output->accept();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);   // the print dialog: cancelled
        });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they are put back before it goes; a later popup or
        // dialog would otherwise call into a dead object.
        SetPopupMenuHandler(m_previousPopup);
        SetModalDialogRunner(m_previousRunner);
        m_app.reset();
    }

    bool Execute(UINT id) { return m_app->GetRouter().Execute(id); }
    // Finds the windows of one frame class by dynamic_cast. The MDI area lists hidden subwindows
    // as well, so a preview that was never shown would still be found.
    template <class Frame>
    std::vector<Frame*> Frames() const
    {
        std::vector<Frame*> out;
        for (QMdiSubWindow* w : m_frame->MDIClient()->subWindowList())
            if (auto* f = dynamic_cast<Frame*>(w))
                out.push_back(f);
        return out;
    }
    // Finishes pending closes. Outside a running event loop processEvents leaves objects given to
    // deleteLater alone, so their DeferredDelete events are sent explicitly at the end.
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CMainFrame* m_frame = nullptr;
    std::vector<std::vector<PopupMenuItem>> m_menus;
    // The id the popup returns; 0 dismisses it without a choice.
    UINT m_choice = 0;
    // Which button the output dialog gets; -1 cancels it.
    int m_output = CReportOutputDlg::kScreen;
    int m_edit = -1;   // the report Report Formats edits; -1 cancels
    std::vector<QString> m_dialogs;
    PopupMenuHandler m_previousPopup;
    ModalDialogRunner m_previousRunner;
};

TEST_F(ReportCommands, PopupsListTheReportsInColumnsOfTwenty)
{
    // Without reports: no popup.
    Execute(kCmdPrintReport);
    EXPECT_TRUE(m_menus.empty());
    // 41 reports are the fewest that need a third column: breaks fall before items 20 and 40.
    for (int i = 0; i < 41; ++i)
        m_doc->AddReport(("R" + std::to_string(i)).c_str());
    struct Case {
        UINT command;
        UINT base;
    } cases[] = {{kCmdPrintReport, 34000}, {kCmdUpdateLink, 35000}, {kCmdBreakLink, 36000}};
    // m_choice stays 0 here, so each popup is dismissed and no report is printed, updated or
    // unlinked.
    for (const Case& c : cases) {
        m_menus.clear();
        Execute(c.command);
        ASSERT_EQ(m_menus.size(), 1u);
        const auto& items = m_menus[0];
        ASSERT_EQ(items.size(), 41u);
        for (size_t i = 0; i < items.size(); ++i) {
            // An id is the command's base plus the report's index: R40 gets 34040 in the Print
            // Report popup.
            EXPECT_EQ(items[i].id, c.base + i);
            EXPECT_EQ(items[i].text, QStringLiteral("R%1").arg(i));
            EXPECT_EQ(items[i].columnBreak, i == 20 || i == 40) << i;
        }
    }
}

TEST_F(ReportCommands, PrintReportToScreenOpensAPreviewOfTheChosenReport)
{
    m_doc->AddReport("Doors");
    CVQReport* windows = m_doc->AddReport("Windows");
    // 34000 plus index 1, which is "Windows".
    m_choice = 34001;
    Execute(kCmdPrintReport);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_doc->CurrentReport(), windows);
    const auto previews = Frames<CReportPreFrame>();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0]->GetView()->GetReport(), windows);
    EXPECT_EQ(previews[0]->windowTitle(), QStringLiteral("Windows - Print"));
    EXPECT_TRUE(previews[0]->isVisible());

    // Cancel opens nothing; ids beyond the reports do nothing at all.
    m_output = -1;
    Execute(34000);
    // Only indices 0 and 1 exist. The call before this one adds the second dialog, which is
    // cancelled; this one must add none.
    Execute(34002);
    EXPECT_EQ(m_dialogs.size(), 2u);
    Settle();
    EXPECT_EQ(Frames<CReportPreFrame>().size(), 1u);
}

TEST_F(ReportCommands, PrintReportToPrinterUsesAHiddenPreviewThatGoesAfterwards)
{
    m_doc->AddReport("Doors");
    m_output = CReportOutputDlg::kPrinter;
    Execute(34000);
    // The output choice comes first, then the print dialog, which the runner rejects. The hidden
    // preview must go even when printing is cancelled.
    ASSERT_EQ(m_dialogs.size(), 2u);
    EXPECT_EQ(m_dialogs[1], QStringLiteral("QPrintDialog"));
    Settle();
    EXPECT_TRUE(Frames<CReportPreFrame>().empty());
}

TEST_F(ReportCommands, AReportHasOneEditorWhichTheRouteReaches)
{
    m_doc->AddReport("Doors");
    CReportEditFrame* editor = m_frame->OpenReportEditor(*m_doc, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Doors"));
    // A second request returns the window already open instead of making another.
    EXPECT_EQ(m_frame->OpenReportEditor(*m_doc, 0), editor);
    EXPECT_EQ(Frames<CReportEditFrame>().size(), 1u);
    // Index 1 is past the only report, so there is nothing to open.
    EXPECT_EQ(m_frame->OpenReportEditor(*m_doc, 1), nullptr);

    // With the editor active, its commands and the drawing's both run.
    m_frame->MDIClient()->setActiveSubWindow(editor);
    ASSERT_EQ(m_frame->MDIGetActiveFrame(), editor);
    EXPECT_TRUE(Execute(kCmdReportInsertRow));
    // A new report has six rows; with none selected the command appends a seventh.
    EXPECT_EQ(m_doc->Reports()[0]->m_rows.size(), 7u);
    m_choice = 0;
    // The editor does not keep this command to itself: the popup still appears while the editor is
    // the active window.
    Execute(kCmdPrintReport);
    EXPECT_EQ(m_menus.size(), 1u);

    // Removing the report closes its window.
    m_doc->RemoveReport(0);
    Settle();
    EXPECT_TRUE(Frames<CReportEditFrame>().empty());
}

TEST_F(ReportCommands, ReportFormatsEditOpensTheChosenReportsEditor)
{
    m_doc->AddReport("Doors");
    CVQReport* windows = m_doc->AddReport("Windows");
    // m_edit is still -1, so the dialog is cancelled and no editor may open.
    Execute(kCmdReportFormats);
    EXPECT_TRUE(Frames<CReportEditFrame>().empty());
    m_edit = 1;
    Execute(kCmdReportFormats);
    const auto editors = Frames<CReportEditFrame>();
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->GetView()->GetReport(), windows);
    EXPECT_EQ(m_doc->CurrentReport(), windows);
}

TEST_F(ReportCommands, UpdateLinkRewritesTheCopyAndBreakLinkForgetsIt)
{
    FakeSpreadsheet spreadsheet;
    CVQReport* report = m_doc->AddReport("Doors");
    report->m_rows[0]->m_cells[0] = "Door";
    report->m_linkMode = ReportLinkMode::LinkedAll;
    report->m_linkTarget = "book";
    report->m_linkValue = 7;
    // The id for report 0 is executed directly, without the popup.
    Execute(35000);
    EXPECT_FALSE(spreadsheet.Calls("Value=Door").empty());
    // Updating leaves the link in place; only breaking it resets the mode, target and value.
    EXPECT_EQ(report->m_linkMode, ReportLinkMode::LinkedAll);

    // Cleared so that the flag tested below can only come from breaking the link.
    m_doc->SetModifiedFlag(false);
    Execute(36000);
    EXPECT_EQ(report->m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_TRUE(report->m_linkTarget.empty());
    EXPECT_EQ(report->m_linkValue, 0);
    EXPECT_TRUE(m_doc->IsModified());
    // Beyond the reports: nothing.
    spreadsheet.log.clear();
    // The log was emptied just before, so any entry would have to come from this id.
    Execute(35001);
    EXPECT_TRUE(spreadsheet.log.empty());
}

TEST_F(ReportCommands, ReportWindowsCloseWithTheirDrawing)
{
    m_doc->AddReport("Doors");
    ASSERT_NE(m_frame->OpenReportEditor(*m_doc, 0), nullptr);
    ASSERT_NE(m_frame->OpenReportPreview(*m_doc, 0, true), nullptr);
    m_app->GetDrawingTemplate()->CloseDocument(m_doc);
    // The closed drawing must not be used again, so the pointer is dropped.
    m_doc = nullptr;
    // Two rounds, because events delivered in the first can post further deletions.
    Settle();
    Settle();
    EXPECT_TRUE(Frames<CReportEditFrame>().empty());
    EXPECT_TRUE(Frames<CReportPreFrame>().empty());
}

}  // namespace
