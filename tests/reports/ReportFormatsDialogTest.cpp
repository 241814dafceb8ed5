// The Report Formats dialog: its controls follow the selection, New,
// Rename, Delete and Edit act on the drawing with their messages, and Load
// copies a report from a drawing file under a free name and an id of its
// own.

#include "ReportTestSupport.h"

#include "../app/AppTestSupport.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "support/InterfaceScope.h"
#include "reports/ReportFormatsDlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Names come back in the drawing's own order, so an index here is also the index in Reports(); the
// tests compare this with ListNames to show that the dialog's rows and the drawing's reports stay
// in step.
std::vector<std::string> ReportNames(const CSolvaneDoc& doc)
{
    std::vector<std::string> names;
    for (const CVQReport* r : doc.Reports())
        names.push_back(r->m_name);
    return names;
}

// toStdString gives UTF-8, while ReportNames returns m_name's bytes as stored. The two compare
// equal for the plain ASCII names used with them; the code page test compares QStrings instead.
std::vector<std::string> ListNames(const QListWidget& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i)
        names.push_back(list.item(i)->text().toStdString());
    return names;
}

// Each test starts with an unmodified drawing of two reports: index 0 is "Untitled Report-3",
// index 1 is "Plan". The row numbers, free names and name clashes expected below all rest on these
// two and their order.
class ReportFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument(nullptr));
        m_doc.AddView(&m_view);
        ASSERT_TRUE(m_doc.AddReport("Untitled Report-3"));
        ASSERT_TRUE(m_doc.AddReport("Plan"));
        // Cleared after the reports are added, so that a later IsModified() tells of the dialog's
        // work and not of this preparation.
        m_doc.SetModifiedFlag(false);
    }
    // m_doc is declared after m_view and so destroyed before it; the view is taken off the drawing
    // while both still exist.
    void TearDown() override { m_doc.RemoveView(&m_view); }
    // Which of Delete, Rename, Edit and the name field are enabled.
    static std::vector<bool> Enabled(const CReportFormatsDlg& d)
    {
        return {d.GetDeleteButton()->isEnabled(), d.GetRenameButton()->isEnabled(), d.GetEditButton()->isEnabled(),
                d.GetNameEdit()->isEnabled()};
    }

    EnglishInterface m_english;
    MessageRecorder m_messages;
    ScriptedPrompts m_prompts;
    RecordingView m_view;
    CSolvaneDoc m_doc;
};

TEST_F(ReportFormats, ControlsFollowTheSelection)
{
    CReportFormatsDlg dialog(&m_doc);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Report Formats"));
    EXPECT_EQ(ListNames(*dialog.GetList()), ReportNames(m_doc));
    EXPECT_EQ(dialog.GetList()->currentRow(), 0);
    EXPECT_EQ(dialog.GetNameEdit()->text(), QStringLiteral("Untitled Report-3"));
    // Rename is the one control off: the field still holds the selected report's own name, so
    // there is nothing to rename to.
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{true, false, true, true}));

    dialog.GetList()->setCurrentRow(1);
    EXPECT_EQ(dialog.GetNameEdit()->text(), QStringLiteral("Plan"));
    EXPECT_FALSE(dialog.GetRenameButton()->isEnabled());
    // Rename needs a text that is neither empty nor the selected report's present name; the next
    // steps go from a new text to an empty one.
    dialog.GetNameEdit()->setText(QStringLiteral("Plan 2"));
    EXPECT_TRUE(dialog.GetRenameButton()->isEnabled());
    dialog.GetNameEdit()->clear();
    EXPECT_FALSE(dialog.GetRenameButton()->isEnabled());

    // Qt's clearSelection deselects the items but leaves the current row where it was, so the
    // controls have to go by the selection and not by currentRow().
    dialog.GetList()->clearSelection();
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(dialog.GetNameEdit()->text().isEmpty());

    // Without reports the list is off; New and Load... still act.
    CSolvaneDoc empty;
    ASSERT_TRUE(empty.OnNewDocument(nullptr));
    CReportFormatsDlg none(&empty);
    EXPECT_FALSE(none.GetList()->isEnabled());
    EXPECT_EQ(Enabled(none), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(none.GetNewButton()->isEnabled());
    EXPECT_TRUE(none.GetLoadButton()->isEnabled());
    // With no report to count on from, the numbering starts at 1, and the list that was off comes
    // on as soon as it has a row.
    none.OnNew();
    EXPECT_TRUE(none.GetList()->isEnabled());
    EXPECT_EQ(ListNames(*none.GetList()), (std::vector<std::string>{"Untitled Report-1"}));
}

TEST_F(ReportFormats, NewTakesTheFirstFreeNameAndIsSelected)
{
    CReportFormatsDlg dialog(&m_doc);
    dialog.OnNew();
    // "Untitled Report-3" is taken and the new report gets 4, although 1 and 2 are unused as well:
    // gaps below are not filled.
    EXPECT_EQ(ReportNames(m_doc), (std::vector<std::string>{"Untitled Report-3", "Plan", "Untitled Report-4"}));
    EXPECT_EQ(m_doc.Reports().back()->m_rows.size(), 6u);
    EXPECT_EQ(ListNames(*dialog.GetList()), ReportNames(m_doc));
    EXPECT_EQ(dialog.GetList()->currentRow(), 2);
    EXPECT_EQ(dialog.GetNameEdit()->text(), QStringLiteral("Untitled Report-4"));
    // The whole name is selected, so that typing at once replaces the proposed name.
    EXPECT_EQ(dialog.GetNameEdit()->selectedText(), QStringLiteral("Untitled Report-4"));
    EXPECT_TRUE(m_doc.IsModified());
}

// Four names are typed for the second report, "Plan". Its own name changes nothing and brings no
// message; the first report's name is refused with message 6113; "plan" is accepted, since
// differing only in case from the report's own name is no clash; "Doors" is free.
TEST_F(ReportFormats, RenameKeepsNamesUnique)
{
    struct Case {
        const char* name;
        std::vector<std::string> after;
        bool refused;
    };
    const Case cases[] = {
        {"Plan", {"Untitled Report-3", "Plan"}, false},
        {"Untitled Report-3", {"Untitled Report-3", "Plan"}, true},
        {"plan", {"Untitled Report-3", "plan"}, false},
        {"Doors", {"Untitled Report-3", "Doors"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The drawing is shared by the cases, so the name is put back directly. This comes before
        // the dialog is built, because the dialog fills its list from the drawing when it is
        // constructed.
        m_doc.Reports()[1]->m_name = "Plan";
        m_doc.SetModifiedFlag(false);
        m_messages.texts.clear();
        m_view.hints.clear();
        CReportFormatsDlg dialog(&m_doc);
        dialog.GetList()->setCurrentRow(1);
        dialog.GetNameEdit()->setText(QString::fromUtf8(c.name));
        // Called directly and not through the button, which is disabled when the field holds the
        // present name; the first case could not be run by a click.
        dialog.OnRename();
        EXPECT_EQ(ReportNames(m_doc), c.after);
        EXPECT_EQ(ListNames(*dialog.GetList()), c.after);
        EXPECT_EQ(m_messages.Shown(6113), c.refused);
        // True for "plan" and "Doors": the comparison is case-sensitive. An unchanged or refused
        // name must leave the drawing unmodified and send the views no hint.
        const bool renamed = c.after[1] != "Plan";
        EXPECT_EQ(m_doc.IsModified(), renamed);
        EXPECT_EQ(m_view.HintNumbers(), renamed ? std::vector<long>{kHintReportRenamed} : std::vector<long>{});
        if (renamed) {
            EXPECT_EQ(dialog.GetList()->currentRow(), 1);
            // After the rename the field equals the report's name again, so Rename goes off by the
            // same rule as on selection.
            EXPECT_FALSE(dialog.GetRenameButton()->isEnabled());
        }
    }
}

// A report's name holds the interface's code page: a name it holds is kept
// as typed, Western or Japanese; one it cannot hold is refused with the
// characters named, never kept with a '?' for them.
TEST_F(ReportFormats, RenameKeepsWhatTheCodePageHoldsAndSaysWhatItCannot)
{
    // An empty notHeld means the name is accepted. Otherwise it lists just the characters the page
    // lacks: for the last name, the Japanese page holds the two kanji and the plain letters, so
    // only the accented e is named in the message.
    const struct {
        UiLanguage language;
        int codePage;
        const char* name;
        const char* notHeld;
    } cases[] = {
        {UiLanguage::English, CodePage::Western, "\u90E8\u5C4B Rooms", "\u90E8\u5C4B"},
        {UiLanguage::English, CodePage::Western, "Pi\u00E8ces", ""},
        {UiLanguage::Japanese, CodePage::Japanese, "\u90E8\u5C4B Rooms", ""},
        {UiLanguage::Japanese, CodePage::Japanese, "Pi\u00E8ces \u90E8\u5C4B", "\u00E8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog is built and kept to the end of the pass, so that the rename, the
        // message text and the conversions back all run under the case's language and code page.
        const InterfaceScope scope(c.language, c.codePage);
        m_doc.Reports()[1]->m_name = "Plan";
        m_doc.SetModifiedFlag(false);
        m_messages.texts.clear();
        CReportFormatsDlg dialog(&m_doc);
        dialog.GetList()->setCurrentRow(1);
        dialog.GetNameEdit()->setText(QString::fromUtf8(c.name));
        dialog.OnRename();
        const QString notHeld = QString::fromUtf8(c.notHeld);
        if (notHeld.isEmpty()) {
            EXPECT_TRUE(m_messages.texts.empty());
            // m_name holds code page bytes, not UTF-8, so it is converted back before it is
            // compared with what was typed.
            EXPECT_EQ(CodePage::ToQString(m_doc.Reports()[1]->m_name), QString::fromUtf8(c.name));
            EXPECT_TRUE(m_doc.IsModified());
        } else {
            ASSERT_EQ(m_messages.texts.size(), 1u);
            EXPECT_EQ(m_messages.texts[0], LoadQString(kReportNameCharactersNotHeld).arg(notHeld));
            // A refusal is complete: the name is not shortened to the characters that could be
            // held, and the drawing stays unmodified.
            EXPECT_EQ(m_doc.Reports()[1]->m_name, "Plan");
            EXPECT_FALSE(m_doc.IsModified());
        }
    }
}

// Runs the same delete twice on one dialog, first answered No and then Yes. The second run relies
// on the row still being selected after the refusal.
TEST_F(ReportFormats, DeleteAsksFirst)
{
    CReportFormatsDlg dialog(&m_doc);
    dialog.GetList()->setCurrentRow(1);
    m_messages.answers = {IDNO};
    dialog.OnDelete();
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], QStringLiteral("Are you sure you want to delete the report \"Plan\"?"));
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter by reflex does not delete the
    // report.
    EXPECT_EQ(m_messages.types[0], MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(m_doc.Reports().size(), 2u);

    // Kept before the delete, since the drawing no longer lists the report afterwards; it serves
    // only to be compared with the hint's object.
    CVQReport* plan = m_doc.Reports()[1];
    m_messages.answers = {IDYES};
    dialog.OnDelete();
    EXPECT_EQ(ReportNames(m_doc), (std::vector<std::string>{"Untitled Report-3"}));
    EXPECT_EQ(ListNames(*dialog.GetList()), ReportNames(m_doc));
    // The report's windows were told, so that they close.
    ASSERT_EQ(m_view.hints.size(), 1u);
    // The hints were not cleared since the start of the test, so finding a single one also shows
    // that answering No sent none.
    EXPECT_EQ(m_view.hints[0].hint, kHintReportRemoved);
    EXPECT_EQ(m_view.hints[0].object, plan);
    EXPECT_TRUE(dialog.GetList()->selectedItems().isEmpty());
    EXPECT_TRUE(dialog.GetNameEdit()->text().isEmpty());
    // The name field stays as it was; with nothing selected, typing in it
    // enables nothing.
    EXPECT_EQ(Enabled(dialog), (std::vector<bool>{false, false, false, true}));
    dialog.GetNameEdit()->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.GetRenameButton()->isEnabled());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(ReportFormats, EditGivesTheChosenIndex)
{
    CReportFormatsDlg dialog(&m_doc);
    EXPECT_EQ(dialog.GetChosenIndex(), -1);
    dialog.GetList()->setCurrentRow(1);
    // A real click, which Qt ignores on a disabled button: the test also depends on Edit being
    // enabled by the selection. Accepting closes the dialog, and the caller reads the index from
    // it.
    dialog.GetEditButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChosenIndex(), 1);
}

// Load... reads another drawing from its file and copies the chosen report.
class LoadReport : public ReportFormats {
protected:
    // Writes a second drawing to a temporary file, with the report to load at index 1. Its name
    // "Plan" and its id both clash with reports of m_doc, and its widths, font, cells and codes
    // are set to values the copy can be recognized by.
    void SetUp() override
    {
        ReportFormats::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        CSolvaneDoc source;
        ASSERT_TRUE(source.OnNewDocument(nullptr));
        CVQReport* other = source.AddReport("Other");
        CVQReport* plan = source.AddReport("Plan");
        ASSERT_TRUE(other && plan);
        plan->m_columnWidths = {10, 0, 30, 40, 50, 60};
        plan->m_font.lfHeight = -20;
        plan->m_font.lfWeight = 700;
        plan->m_rows[0]->m_cells[0] = "Doors";
        plan->m_rows[1]->m_kind = ReportRowKind::Criteria;
        plan->m_rows[1]->m_columnCodes[1] = ReportColumnCode::Results;
        // Linked on purpose, so that the test can tell a copy that drops the link from one that
        // carries it over.
        plan->m_linkMode = ReportLinkMode::LinkedAll;
        plan->m_linkTarget = "book";
        // The id of a report of this drawing.
        plan->m_uniqueId = m_doc.Reports()[0]->m_uniqueId;
        // The source drawing is gone when SetUp returns, so the id, widths and font are kept in
        // the fixture for the later comparisons.
        m_sourceId = plan->m_uniqueId;
        m_widths = plan->m_columnWidths;
        m_font = plan->m_font;
        m_path = m_dir.filePath("source.slf");
        CFile file;
        ASSERT_TRUE(file.Open(m_path, CFile::modeCreate | CFile::modeWrite));
        source.WriteArchiveFile(file);
    }
    // Replaces the file dialog and the reading of the file. Both functions reach the fixture
    // through this, so m_chosenPath is read when OnLoad asks for it and may be set after Prepare;
    // an empty path stands for a cancelled file dialog.
    void Prepare(CReportFormatsDlg& dialog)
    {
        dialog.SetFileChooser([this](QWidget*) { return m_chosenPath; });
        dialog.SetSourceReader([this](CSolvaneDoc& source, const QString& path) {
            readPaths.push_back(path);
            return source.OnOpenDocument(path, nullptr, false);
        });
    }

    // Removes the directory and the drawings written into it when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    QString m_chosenPath;
    int m_sourceId = 0;
    std::array<int, 6> m_widths{};
    LOGFONTA m_font{};
    std::vector<QString> readPaths;
    ScriptedDialogs m_dialogs;
};

// Follows a whole load: the path goes to the reader, the chooser lists the reports found, "Plan"
// is chosen, and because that name is taken the prompt asks for another before the copy is added
// and selected.
TEST_F(LoadReport, ATakenNameIsAskedAgainAndTheCopyIsItsOwn)
{
    CReportFormatsDlg dialog(&m_doc);
    Prepare(dialog);
    m_chosenPath = m_path;
    m_dialogs.onShow = [](QDialog& shown) {
        auto* chooser = dynamic_cast<CLoadReportDlg*>(&shown);
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->windowTitle(), QStringLiteral("source.slf Reports"));
        EXPECT_EQ(ListNames(*chooser->GetList()), (std::vector<std::string>{"Other", "Plan"}));
        // Nothing is chosen when the chooser opens, so Load stays off until a row is selected.
        EXPECT_FALSE(chooser->GetLoadButton()->isEnabled());
        chooser->GetList()->setCurrentRow(1);
        EXPECT_TRUE(chooser->GetLoadButton()->isEnabled());
        chooser->accept();
    };
    m_dialogs.answers = {{true, -1}};
    m_prompts.names = {"Plan (loaded)"};
    dialog.OnLoad();

    EXPECT_EQ(readPaths, std::vector<QString>{m_path});
    // The prompt is asked once, starting from the taken name; the scripted answer is free, so it
    // is not asked again.
    EXPECT_EQ(m_prompts.askedNames, std::vector<CString>{"Plan"});
    EXPECT_EQ(m_prompts.askedLabels, std::vector<UINT>{1161});
    ASSERT_EQ(ReportNames(m_doc), (std::vector<std::string>{"Untitled Report-3", "Plan", "Plan (loaded)"}));
    EXPECT_EQ(ListNames(*dialog.GetList()), ReportNames(m_doc));
    EXPECT_EQ(dialog.GetList()->currentRow(), 2);
    const CVQReport& loaded = *m_doc.Reports()[2];
    EXPECT_EQ(loaded.m_columnWidths, m_widths);
    EXPECT_EQ(loaded.m_font, m_font);
    ASSERT_EQ(loaded.m_rows.size(), 6u);
    EXPECT_EQ(loaded.m_rows[0]->m_cells[0], "Doors");
    EXPECT_EQ(loaded.m_rows[1]->m_kind, ReportRowKind::Criteria);
    EXPECT_EQ(loaded.m_rows[1]->m_columnCodes[1], ReportColumnCode::Results);
    // Its own id, and no link to the other drawing's spreadsheet copy.
    EXPECT_NE(loaded.m_uniqueId, m_sourceId);
    for (const CVQReport* r : m_doc.Reports()) {
        if (r != &loaded) {
            EXPECT_NE(r->m_uniqueId, loaded.m_uniqueId);
        }
    }
    // The source's id belonged to the first report here. Had the copy kept it, two reports would
    // share one id and a lookup could not tell them apart.
    EXPECT_EQ(m_doc.FindReportById(loaded.m_uniqueId), &loaded);
    EXPECT_EQ(loaded.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_TRUE(loaded.m_linkTarget.empty());
    EXPECT_TRUE(m_doc.IsModified());
}

// Stops the load at each of its three questions in turn; the drawing must keep its two reports
// whichever one is cancelled.
TEST_F(LoadReport, NothingIsAddedWhenAStepIsCancelled)
{
    struct Case {
        const char* what;
        bool chooseFile;
        bool chooseReport;
        bool rename;
    };
    const Case cases[] = {
        {"file dialog cancelled", false, false, false},
        {"chooser cancelled", true, false, false},
        {"rename cancelled", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReportFormatsDlg dialog(&m_doc);
        Prepare(dialog);
        m_chosenPath = c.chooseFile ? m_path : QString();
        m_dialogs.onShow = [&](QDialog& shown) {
            if (auto* chooser = dynamic_cast<CLoadReportDlg*>(&shown))
                chooser->GetList()->setCurrentRow(1);
        };
        m_dialogs.answers = {{c.chooseReport, -1}};
        m_dialogs.shown.clear();
        // With no name scripted the prompt counts as cancelled. Only the last case gets that far,
        // as it accepts the chooser with the taken name "Plan".
        m_prompts.names.clear();
        dialog.OnLoad();
        EXPECT_EQ(ReportNames(m_doc), (std::vector<std::string>{"Untitled Report-3", "Plan"}));
        // Counts the chooser alone: none after a cancelled file dialog, one in the other two
        // cases. The name prompt is recorded in m_prompts instead.
        EXPECT_EQ(m_dialogs.shown.size(), c.chooseFile ? 1u : 0u);
    }
}

TEST_F(LoadReport, ADrawingWithoutReportsOffersNothing)
{
    CSolvaneDoc bare;
    ASSERT_TRUE(bare.OnNewDocument(nullptr));
    const QString path = m_dir.filePath("bare.slf");
    {
        // The inner block ends the file object's life before OnLoad opens the same path for
        // reading.
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
        bare.WriteArchiveFile(file);
    }
    CReportFormatsDlg dialog(&m_doc);
    Prepare(dialog);
    m_chosenPath = path;
    // Both start at values the checks reject. A failed ASSERT inside the callback leaves only the
    // callback, and a chooser that never opens sets nothing, so either would still fail the test.
    bool loadEnabled = true;
    int rows = -1;
    m_dialogs.onShow = [&](QDialog& shown) {
        auto* chooser = dynamic_cast<CLoadReportDlg*>(&shown);
        ASSERT_TRUE(chooser);
        rows = chooser->GetList()->count();
        loadEnabled = chooser->GetLoadButton()->isEnabled();
    };
    m_dialogs.answers = {{false, -1}};
    dialog.OnLoad();
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(loadEnabled);
    EXPECT_EQ(m_doc.Reports().size(), 2u);

    // A file that cannot be read shows no chooser.
    m_dialogs.shown.clear();
    // This name was never written to the directory, so the reader fails and the load ends before
    // the chooser.
    m_chosenPath = m_dir.filePath("missing.slf");
    dialog.OnLoad();
    EXPECT_TRUE(m_dialogs.shown.empty());
    EXPECT_EQ(m_doc.Reports().size(), 2u);
}

} // namespace
