// The spreadsheet copy: the calls in their order, attaching or starting the
// application, the sheet and cell fallbacks, the link modes, and failures.

#include "FakeSpreadsheet.h"
#include "ReportTestSupport.h"

#include "../app/AppTestSupport.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/SolvaneApp.h"
#include "document/SolvaneDoc.h"
#include "reports/ReportEditFrame.h"
#include "platform/OfficeSpreadsheet.h"
#include "reports/ReportClone.h"
#include "widgets/ProgressDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Code = ReportColumnCode;
using Fn = ReportFunction;
using Kind = ReportRowKind;
using Log = std::vector<std::string>;

class SpreadsheetCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_report.m_name = "Doors";
        m_report.DeleteRows();
        m_fake.watched = &m_report;
    }
    // Every call that writes cell r, c (counted from 1) when it is not
    // named yet.
    // The first cell of a row looks for the row's name too.
    static Log FirstWrite(int r, int c, const std::string& value)
    {
        const std::string name = "Solvane_R" + std::to_string(r) + "_C" + std::to_string(c);
        const std::string address = std::string(1, char('A' + c - 1)) + std::to_string(r);
        Log calls = {"Range(" + name + ")"};
        if (c == 1)
            calls.push_back("Range(Solvane_R" + std::to_string(r) + ")");
        calls.insert(calls.end(), {"Range(" + address + ")", "Range.Name=" + name, "NumberFormat=@", "Value=" + value});
        return calls;
    }
    const FakeSpreadsheet::Cell* At(const std::string& address, size_t book = 0) const
    {
        return m_fake.Find(book, "Doors", address);
    }

    EnglishInterface m_english;
    MessageRecorder m_messages;
    FakeSpreadsheet m_fake;
    CVQReport m_report;
};

// A first copy with the application not running: it is started, a new
// workbook's first sheet takes the report's name, every cell is named and
// written as text, and the application is shown to the user.
TEST_F(SpreadsheetCopy, AFreshCopyStartsTheApplication)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "", "", "", "", "f"}));
    m_report.ExportToSpreadsheet(1);

    Log expected = {"Attach", "Create", "Workbooks", "Count", "Workbooks.Add", "Worksheets", "Item(#1)",
                    "Sheet.Name=Doors"};
    const char* values[] = {"a", "", "", "", "", "f"};
    for (int c = 1; c <= 6; ++c) {
        const Log cell = FirstWrite(1, c, values[c - 1]);
        expected.insert(expected.end(), cell.begin(), cell.end());
    }
    expected.insert(expected.end(), {"Visible", "UserControl"});
    EXPECT_EQ(m_fake.log, expected);
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults);
    // Linked all while it ran.
    EXPECT_EQ(m_fake.modesWhileWriting, std::vector<ReportLinkMode>(6, ReportLinkMode::LinkedAll));
    EXPECT_TRUE(m_fake.visible);
    EXPECT_TRUE(m_fake.userControl);
    ASSERT_TRUE(At("F1"));
    EXPECT_EQ(At("F1")->value, "f");
    EXPECT_EQ(At("F1")->format, "@");
    EXPECT_EQ(m_fake.books[0].sheets[0].names.at("Solvane_R1_C6"), "F1");
    EXPECT_TRUE(m_messages.texts.empty());
}

// A report whose cells would need more names than a sheet holds names its
// rows instead: each row's six cells under one name, written cell by cell
// through it, format before value.
TEST_F(SpreadsheetCopy, ALongReportNamesItsRows)
{
    m_fake.mostNames = 12;
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "b", "c", "d", "e", "f"}));
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"g", "", "", "", "", "l"}));
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"m", "", "", "", "", "r"}));
    m_report.ExportToSpreadsheet(2);
    EXPECT_TRUE(m_messages.texts.empty());
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);

    const Log start(m_fake.log.begin() + 8, m_fake.log.begin() + 20);
    EXPECT_EQ(start, (Log{"Range(Solvane_R1_C1)", "Range(Solvane_R1)", "Range(A1:F1)", "Range.Name=Solvane_R1",
                          "Item(0,0)", "NumberFormat=@", "Value=a", "Range(Solvane_R1_C2)", "Item(0,1)",
                          "NumberFormat=@", "Value=b", "Range(Solvane_R1_C3)"}));
    const auto& names = m_fake.books[0].sheets[0].names;
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"Solvane_R1", "A1:F1"}, {"Solvane_R2", "A2:F2"},
                                                         {"Solvane_R3", "A3:F3"}}));
    for (const char* address : {"A1", "F1", "A2", "F3"}) {
        ASSERT_TRUE(At(address)) << address;
        EXPECT_EQ(At(address)->format, "@") << address;
    }
    EXPECT_EQ(At("F3")->value, "r");
}

// How each cell is found: by its own name, else through its row's name,
// else at its place (where it takes a name: its own, or its row's when the
// copy names rows). The user moved row 2 to row 9 and cell C3 to H20.
TEST_F(SpreadsheetCopy, ACellIsFoundByItsNameThenItsRowThenItsPlace)
{
    const struct {
        const char* name;
        int mostNames;
        std::map<std::string, std::string> namesBefore;
        std::map<std::string, std::string> written;   // address -> value
        std::map<std::string, std::string> namesAfter;
    } cases[] = {
        {"cell names kept, row names followed, cells named", 0,
         {{"Solvane_R2", "A9:F9"}, {"Solvane_R3_C3", "H20"}},
         {{"A9", "g"}, {"F9", "l"}, {"H20", "o"}, {"A3", "m"}, {"A1", "a"}},
         {{"Solvane_R2", "A9:F9"}, {"Solvane_R3_C3", "H20"}, {"Solvane_R1_C1", "A1"}, {"Solvane_R3_C1", "A3"}}},
        {"rows named where nothing is", 6,
         {{"Solvane_R2", "A9:F9"}, {"Solvane_R3_C3", "H20"}},
         {{"A9", "g"}, {"H20", "o"}, {"B3", "n"}, {"A1", "a"}},
         {{"Solvane_R2", "A9:F9"}, {"Solvane_R3_C3", "H20"}, {"Solvane_R1", "A1:F1"}, {"Solvane_R3", "A3:F3"}}},
    };
    for (const auto& c : cases) {
        FakeSpreadsheet fake;
        fake.running = true;
        fake.mostNames = c.mostNames;
        fake.NewBook().sheets[0].name = "Doors";
        fake.books[0].sheets[0].names = c.namesBefore;
        CVQReport report;
        report.m_name = "Doors";
        report.DeleteRows();
        report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "b", "c", "d", "e", "f"}));
        report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"g", "h", "i", "j", "k", "l"}));
        report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"m", "n", "o", "p", "q", "r"}));
        report.ExportToSpreadsheet(-1);
        EXPECT_TRUE(m_messages.texts.empty()) << c.name;
        for (const auto& [address, value] : c.written) {
            const FakeSpreadsheet::Cell* cell = fake.Find(0, "Doors", address);
            ASSERT_TRUE(cell) << c.name << " " << address;
            EXPECT_EQ(cell->value, value) << c.name << " " << address;
            EXPECT_EQ(cell->format, "@") << c.name << " " << address;
        }
        // Row 2's old place and cell C3's stay empty.
        EXPECT_FALSE(fake.Find(0, "Doors", "A2")) << c.name;
        EXPECT_FALSE(fake.Find(0, "Doors", "C3")) << c.name;
        const auto& names = fake.books[0].sheets[0].names;
        for (const auto& [name, address] : c.namesAfter) {
            ASSERT_TRUE(names.count(name)) << c.name << " " << name;
            EXPECT_EQ(names.at(name), address) << c.name << " " << name;
        }
        EXPECT_EQ(names.size(), c.mostNames ? c.namesAfter.size() : 2 + 6 + 5) << c.name;
    }
}

// Attached to a running application with a workbook open: the active
// workbook takes the rows, in a sheet of the report's name, added when
// missing and reused when present. A running application without a
// workbook is treated as a new one.
TEST_F(SpreadsheetCopy, AnOpenWorkbookReceivesTheRows)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"x", "", "", "", "", ""}));
    m_fake.running = true;
    m_fake.NewBook();
    m_fake.NewBook();
    m_fake.activeBook = 0;

    m_report.ExportToSpreadsheet(0);
    const Log start = {"Attach", "Workbooks", "Count", "ActiveWorkbook", "Worksheets", "Item(Doors)",
                       "Worksheets.Add", "Sheet.Name=Doors"};
    EXPECT_EQ(Log(m_fake.log.begin(), m_fake.log.begin() + long(start.size())), start);
    EXPECT_EQ(m_fake.books[0].sheets.size(), 2u);
    ASSERT_TRUE(At("A1"));
    EXPECT_EQ(At("A1")->value, "x");
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);

    // Again: the sheet and the names are found; nothing is added.
    m_fake.log.clear();
    m_report.m_rows[0]->m_cells[0] = "y";
    m_report.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_fake.Calls("Worksheets.Add").empty());
    EXPECT_TRUE(m_fake.Calls("Range.Name").empty());
    EXPECT_EQ(m_fake.Calls("Range("), (Log{"Range(Solvane_R1_C1)", "Range(Solvane_R1_C2)", "Range(Solvane_R1_C3)",
                                          "Range(Solvane_R1_C4)", "Range(Solvane_R1_C5)", "Range(Solvane_R1_C6)"}));
    EXPECT_EQ(At("A1")->value, "y");

    // Running without a workbook: a new one, its first sheet renamed.
    FakeSpreadsheet empty;
    empty.running = true;
    m_report.ExportToSpreadsheet(2);
    EXPECT_EQ(Log(empty.log.begin(), empty.log.begin() + 8),
              (Log{"Attach", "Workbooks", "Count", "Workbooks.Add", "Worksheets", "Item(#1)", "Sheet.Name=Doors",
                   "Range(Solvane_R1_C1)"}));
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);
}

// A criteria row writes nothing and leaves its spreadsheet row alone; the
// rows keep their own numbers.
TEST_F(SpreadsheetCopy, CriteriaRowsAreNotWritten)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "", "", "", "", ""}));
    m_report.m_rows.push_back(
        MakeCriteriaRow({Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined, Code::Undefined}));
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"three", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(0);
    EXPECT_EQ(At("A1")->value, "one");
    EXPECT_EQ(At("A3")->value, "three");
    for (const char* column : {"A", "B", "C", "D", "E", "F"})
        EXPECT_FALSE(At(std::string(column) + "2")) << column;
    EXPECT_EQ(m_fake.Calls("Value=").size(), 12u);
}

// Linked results: an update while the application runs writes only the
// result cells of function rows; without a running application it writes
// every cell into a new workbook. An update follows a named cell the user
// moved.
TEST_F(SpreadsheetCopy, LinkedResultsUpdateOnlyTheResults)
{
    m_report.m_rows.push_back(MakeRow(Kind::Function, Fn::Count, {"Door", "7", "", "", "", ""}));
    m_report.m_rows.push_back(
        MakeCriteriaRow({Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined, Code::Results}));
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"title", "", "", "", "", ""}));
    m_report.m_rows.push_back(MakeRow(Kind::Function, Fn::Count, {"Door", "2", "", "", "", "2"}));
    m_report.ExportToSpreadsheet(1);
    ASSERT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults);

    // The user moves the result cell B4 to H9 (its name goes along) and the
    // report changes.
    m_fake.books[0].sheets[0].names["Solvane_R4_C2"] = "H9";
    m_report.m_rows[2]->m_cells[0] = "edited title";
    m_report.m_rows[3]->m_cells[1] = "5";
    m_report.m_rows[3]->m_cells[5] = "6";
    m_report.m_rows[0]->m_cells[1] = "above the criteria";
    m_fake.log.clear();
    m_report.ExportToSpreadsheet(-1);
    EXPECT_EQ(m_fake.Calls("Value="), (Log{"Value=5", "Value=6"}));
    EXPECT_EQ(At("H9")->value, "5");
    EXPECT_EQ(At("F4")->value, "6");
    EXPECT_EQ(At("A3")->value, "title");
    EXPECT_EQ(At("B1")->value, "7");
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults);

    // The application was closed meanwhile: every cell, in a new workbook.
    FakeSpreadsheet closed;
    m_report.ExportToSpreadsheet(-1);
    EXPECT_EQ(closed.Calls("Value=").size(), 18u);
    EXPECT_EQ(closed.Find(0, "Doors", "A3")->value, "edited title");
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults);
}

// Failures: without the application the user is told so and the report is
// not linked; an error of the application is shown, ends the copy and
// leaves the report unlinked.
TEST_F(SpreadsheetCopy, FailuresLeaveTheReportUnlinked)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "", "", "", "", ""}));
    m_report.m_linkMode = ReportLinkMode::LinkedAll;
    m_fake.installed = false;
    m_report.ExportToSpreadsheet(-1);
    EXPECT_EQ(m_fake.log, (Log{"Attach", "Create"}));
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_TRUE(m_messages.texts[0].startsWith(QStringLiteral("LibreOffice Calc is not installed.\n"))) << m_messages.texts[0].toStdString();

    m_fake.installed = true;
    m_fake.log.clear();
    m_messages.texts.clear();
    m_fake.refusedSheetNames.insert("Doors");
    m_report.ExportToSpreadsheet(2);
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    ASSERT_EQ(m_messages.texts.size(), 1u);
    EXPECT_EQ(m_messages.texts[0], QStringLiteral("That name is not valid for a sheet."));
    EXPECT_TRUE(m_fake.Calls("Value=").empty());
    EXPECT_TRUE(m_fake.Calls("Visible").empty());

    // The connector's own reason replaces the message.
    m_fake.running = false;
    m_fake.installed = false;
    m_fake.unavailable = "It did not start.";
    m_messages.texts.clear();
    m_report.ExportToSpreadsheet(1);
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_EQ(m_messages.texts, (std::vector<QString>{QStringLiteral("It did not start.")}));
}

// The copy runs beside the window, which stays live and shows the copy's
// progress with Cancel: Cancel stops the copy (the report keeps the link it
// had, and nothing is said); a copy past its time limit is asked to stop
// and the user is told; one that does not stop when asked loses its
// connection.
TEST_F(SpreadsheetCopy, ALongCopyShowsItsProgressAndStops)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "", "", "", "", ""}));
    const int limit = OfficeSpreadsheetSettings().copySeconds;
    const struct {
        const char* name;
        bool clickCancel;
        bool cancelIgnored;
        int seconds;
        ReportLinkMode after;
        std::vector<QString> said;
        int abandons;
    } cases[] = {
        {"Cancel", true, false, 600, ReportLinkMode::LinkedResults, {}, 0},
        {"time limit", false, false, 1, ReportLinkMode::NotLinked,
         {QStringLiteral("The copy into LibreOffice Calc took longer than 1 seconds, so it was stopped.")}, 0},
        {"Cancel unheeded", true, true, 600, ReportLinkMode::LinkedResults, {}, 1},
    };
    for (const auto& c : cases) {
        m_fake.log.clear();
        m_messages.texts.clear();
        m_fake.cancels = 0;
        m_fake.abandons = 0;
        m_fake.hangsWhenShown = true;
        m_fake.Rearm();
        m_fake.cancelIgnored = c.cancelIgnored;
        OfficeSpreadsheetSettings().copySeconds = c.seconds;
        m_report.m_linkMode = ReportLinkMode::LinkedResults;
        // The window's own events while the copy runs: the progress is
        // found there, and Cancel pressed.
        bool progressShown = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<CProgressDlg*>(top);
                if (!progress || !progress->isVisible())
                    continue;
                progressShown = true;
                EXPECT_EQ(progress->windowTitle(), QStringLiteral("Copying the report into LibreOffice Calc"));
                if (c.clickCancel)
                    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
            }
        });
        user.start(20);
        m_report.ExportToSpreadsheet(2);
        user.stop();
        m_fake.hangsWhenShown = false;

        EXPECT_TRUE(progressShown) << c.name;
        EXPECT_GE(m_fake.cancels.load(), 1) << c.name;
        EXPECT_EQ(m_fake.abandons.load(), c.abandons) << c.name;
        EXPECT_EQ(m_report.m_linkMode, c.after) << c.name;
        EXPECT_EQ(m_messages.texts, c.said) << c.name;
        EXPECT_FALSE(m_fake.visible) << c.name;
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<CProgressDlg*>(top) && top->isVisible()) << c.name;
    }
    OfficeSpreadsheetSettings().copySeconds = limit;
}

// The default connector drives LibreOffice Calc; where no office is on
// PATH it reaches nothing and the user is told to install one.
TEST_F(SpreadsheetCopy, WithoutAnOfficeTheUserIsToldToInstallOne)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "", "", "", "", ""}));
    m_report.m_linkMode = ReportLinkMode::LinkedAll;
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    SetSpreadsheetConnector(nullptr);
    m_report.ExportToSpreadsheet(2);
    SetSpreadsheetConnector(&m_fake);
    qputenv("PATH", path);
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_EQ(m_messages.texts, (std::vector<QString>{QStringLiteral(
                                    "LibreOffice Calc is not installed.\nReports are copied into LibreOffice Calc: "
                                    "install it, or put its \"soffice\" program on the PATH.")}));
    EXPECT_TRUE(m_fake.log.empty());
}

// Two reports linked into one workbook: each sheet keeps its own names, so
// the second report's copy does not take the first one's cells, and an
// update of either writes into its own sheet.
TEST_F(SpreadsheetCopy, TwoReportsInOneWorkbookKeepTheirOwnNames)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"door", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    CVQReport windows;
    windows.m_name = "Windows";
    windows.DeleteRows();
    windows.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"window", "", "", "", "", ""}));
    m_fake.log.clear();
    windows.ExportToSpreadsheet(2);
    // Not found on its sheet: the second report names its own cells.
    EXPECT_EQ(m_fake.Calls("Range.Name=").size(), 6u);
    ASSERT_EQ(m_fake.books.size(), 1u);
    EXPECT_EQ(At("A1")->value, "door");
    EXPECT_EQ(m_fake.Find(0, "Windows", "A1")->value, "window");

    m_report.m_rows[0]->m_cells[0] = "door 2";
    windows.m_rows[0]->m_cells[0] = "window 2";
    m_report.ExportToSpreadsheet(-1);
    windows.ExportToSpreadsheet(-1);
    EXPECT_EQ(At("A1")->value, "door 2");
    EXPECT_EQ(m_fake.Find(0, "Windows", "A1")->value, "window 2");
}

TEST_F(SpreadsheetCopy, BreakLinkForgetsTheCopyLocally)
{
    m_report.m_linkMode = ReportLinkMode::LinkedResults;
    m_report.m_linkTarget = "book";
    m_report.m_linkValue = 3;
    m_report.BreakLink();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_TRUE(m_report.m_linkTarget.empty());
    EXPECT_EQ(m_report.m_linkValue, 0);
    EXPECT_TRUE(m_fake.log.empty());
}

// The clone flow of the editor's "Clone..." button.
class CloneFlow : public SpreadsheetCopy {
protected:
    void SetUp() override
    {
        SpreadsheetCopy::SetUp();
        ASSERT_TRUE(m_doc.OnNewDocument(nullptr));
        m_doc.SetEnglishUnits(1);
        m_doc.GetLayer(0)->m_scaleIndex = m_doc.FindNearestScaleIndex(1, 1);
        SetDrawingUnits(m_doc, CDimUnit::kCodeFractionalInches, false, 2, 72);
        m_doc.AddShape(new MeasuredShape({0, 0, 0, 0, 216, 0, 0}, "Door"));
        m_report.m_rows.push_back(MakeCriteriaRow(
            {Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined, Code::Undefined}));
        m_report.m_rows.push_back(MakeRow(Kind::Function, Fn::Width, {"Door", "", "", "", "", ""}));
        m_doc.SetModifiedFlag(false);
    }
    const CString& Result() const { return m_report.m_rows[1]->m_cells[1]; }

    CSolvaneDoc m_doc;
    ScriptedDialogs m_dialogs;
};

TEST_F(CloneFlow, ANewCloneAsksHowToLinkAndWritesNumbers)
{
    m_dialogs.answers = {{true, 2}, {true, 1}};   // 602: link all; 604: decimal
    CloneReport(m_report, &m_doc);
    EXPECT_EQ(m_dialogs.shown, (std::vector<std::string>{"CCloneOptionsDlg", "CCloneUnitsDlg"}));
    EXPECT_EQ(m_dialogs.shownChoices, (std::vector<int>{0, 0}));
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);
    // The spreadsheet has the number; the report has its text with units.
    EXPECT_EQ(At("B2")->value, "3.00");
    EXPECT_EQ(Result(), m_doc.DimUnit().FormatLength(216, false));
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CloneFlow, CancelAnywhereCopiesNothing)
{
    for (auto answers : {std::deque<ScriptedDialogs::Answer>{{false, 1}},
                         std::deque<ScriptedDialogs::Answer>{{true, 1}, {false, 1}}}) {
        m_dialogs.answers = answers;
        m_dialogs.shown.clear();
        CloneReport(m_report, &m_doc);
        EXPECT_TRUE(m_fake.log.empty());
        EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
        EXPECT_TRUE(Result().empty());
    }
}

// A linked report asks first; keeping the link updates the copy in its
// mode, cloning again asks how to link.
TEST_F(CloneFlow, ALinkedReportAsksWhatToDoWithTheLink)
{
    m_report.m_linkMode = ReportLinkMode::LinkedResults;
    m_dialogs.onShow = [](QDialog& dialog) {
        if (auto* again = dynamic_cast<CCloneAgainDlg*>(&dialog)) {
            EXPECT_EQ(again->GetMessage()->text(),
                      QStringLiteral("This document is already linked.\nSelect how the current link should be handled."));
        }
    };
    m_dialogs.answers = {{true, 1}, {true, 0}};   // 606: keep the link; 604: fractional
    CloneReport(m_report, &m_doc);
    EXPECT_EQ(m_dialogs.shown, (std::vector<std::string>{"CCloneAgainDlg", "CCloneUnitsDlg"}));
    EXPECT_EQ(m_dialogs.shownChoices[0], 0);
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults);
    EXPECT_FALSE(m_fake.Calls("Value=").empty());

    m_dialogs.shown.clear();
    m_dialogs.answers = {{true, 0}, {true, 0}, {true, 1}};   // clone again, copy only, decimal
    CloneReport(m_report, &m_doc);
    EXPECT_EQ(m_dialogs.shown, (std::vector<std::string>{"CCloneAgainDlg", "CCloneOptionsDlg", "CCloneUnitsDlg"}));
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);

    m_dialogs.shown.clear();
    m_fake.log.clear();
    m_report.m_linkMode = ReportLinkMode::LinkedAll;
    m_dialogs.answers = {{false, 0}};
    CloneReport(m_report, &m_doc);
    EXPECT_EQ(m_dialogs.shown, (std::vector<std::string>{"CCloneAgainDlg"}));
    EXPECT_TRUE(m_fake.log.empty());
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);
}

TEST(CloneDialogs, ChoicesStartEmptyAndFollowTheButtons)
{
    CCloneOptionsDlg options;
    EXPECT_EQ(options.GetChoice(), -1);
    EXPECT_EQ(options.windowTitle(), QStringLiteral("Clone"));
    ASSERT_EQ(options.GetGroup()->buttons().size(), 3);
    EXPECT_EQ(options.GetGroup()->button(1)->text(), QStringLiteral("Copy && Link Results"));
    options.SetChoice(2);
    EXPECT_EQ(options.GetChoice(), 2);
    options.SetChoice(-1);
    EXPECT_EQ(options.GetChoice(), -1);
    CCloneAgainDlg again;
    EXPECT_EQ(again.GetChoice(), -1);
    EXPECT_EQ(again.GetGroup()->buttons().size(), 2);
    CCloneUnitsDlg units;
    EXPECT_EQ(units.GetChoice(), 0);
    CCloneFtInUnitDlg feet;
    EXPECT_EQ(feet.GetChoice(), 0);
    EXPECT_EQ(feet.GetGroup()->buttons().size(), 3);
}

} // namespace

namespace {

// A copy long enough to show its progress leaves the report window the
// active one: the user coming back to the program (after the copy brought
// the spreadsheet to the front) finds the window the copy was made from,
// not another drawing.
TEST(SpreadsheetCopyWindows, TheReportWindowStaysActiveAfterALongCopy)
{
    ScopedProfile profile;
    MessageRecorder messages;
    std::unique_ptr<CSolvaneApp> app = StartApp();
    ASSERT_TRUE(app);
    CMainFrame* frame = app->GetMainFrame();
    CSolvaneDoc* first = app->NewDrawing();
    CSolvaneDoc* second = app->NewDrawing();
    ASSERT_TRUE(first && second);
    second->AddReport("Doors");
    second->Reports()[0]->m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "", "", "", "", ""}));
    CReportEditFrame* editor = frame->OpenReportEditor(*second, 0);
    ASSERT_TRUE(editor);
    frame->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(frame->MDIClient()->activeSubWindow(), editor);

    FakeSpreadsheet fake;
    fake.waitsWhenShown = true;
    bool progressShown = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<CProgressDlg*>(top) && top->isVisible() && !progressShown) {
                progressShown = true;
                fake.Proceed();
            }
        }
    });
    user.start(20);
    second->Reports()[0]->ExportToSpreadsheet(2);
    user.stop();
    ASSERT_TRUE(progressShown);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(fake.visible);

    // The user comes back to the program.
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    frame->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), frame);
    EXPECT_EQ(frame->MDIClient()->activeSubWindow(), editor);
}

} // namespace
