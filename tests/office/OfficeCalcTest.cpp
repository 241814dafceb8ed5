// Reports copied into LibreOffice Calc through the program's own connector,
// read back from the office: the clone into a new workbook, an update that
// follows a moved cell, two reports in one workbook, Break Link, linked
// results, the office started through its launcher, and the ways a copy
// fails (a refused sheet name, an office that hangs or goes away, none
// installed).

#include "TestOffice.h"

#include "app/AppTestSupport.h"
#include "reports/ReportTestSupport.h"

#include "platform/Resources.h"
#include "reports/Spreadsheet.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace office {
namespace {

using Code = ReportColumnCode;
using Fn = ReportFunction;
using Kind = ReportRowKind;
using Book = Reference<css::sheet::XSpreadsheetDocument>;
using Sheet = Reference<css::sheet::XSpreadsheet>;
using Cell = std::array<int, 3>;   // sheet position, column, row

class CalcLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_office.Running()) << m_office.Problem();
        m_office.ResetSettings();
        m_office.CloseAll();
        m_report.m_name = "Doors";
        m_report.DeleteRows();
    }
    void TearDown() override
    {
        if (m_office.Running())
            m_office.CloseAll();
    }
    // The one workbook the office holds.
    Book OnlyWorkbook()
    {
        std::vector<Book> books = m_office.Workbooks();
        EXPECT_EQ(books.size(), 1u) << Said();
        return books.empty() ? Book() : books.front();
    }
    static QString Q(const char* text) { return QString::fromUtf8(text); }
    // What the user was told, for the failures' messages.
    std::string Said() const { return QStringList(m_messages.texts.begin(), m_messages.texts.end()).join('|').toStdString(); }

    TestOffice& m_office = TestOffice::Get();
    EnglishInterface m_english;
    MessageRecorder m_messages;
    CVQReport m_report;
};

// A first clone fills the first sheet of a new workbook, named after the
// report: every cell of every row but the criteria rows, as text (formulas
// and numbers stay the texts they are), each under a name of the sheet
// that encodes its row and column.
TEST_F(CalcLink, ACloneFillsANewWorkbook)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"Doors and windows", "", "", "", "", ""}));
    m_report.m_rows.push_back(
        MakeCriteriaRow({Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined, Code::Undefined}));
    m_report.m_rows.push_back(MakeRow(Kind::Function, Fn::Count, {"Door", "3", "", "", "", ""}));
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"=1+1", "0042", "", "", "", "t\xe9l\xe9"}));
    m_report.ExportToSpreadsheet(2);

    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    EXPECT_EQ(m_office.SheetNames(book), (std::vector<QString>{Q("Doors")}));
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    const struct {
        const char* address;
        const char* text;
    } cells[] = {{"A1", "Doors and windows"}, {"B1", ""}, {"A3", "Door"}, {"B3", "3"},
                 {"A4", "=1+1"},              {"B4", "0042"}, {"F4", "t\u00e9l\u00e9"}};
    for (const auto& cell : cells) {
        const std::optional<QString> text = m_office.Text(sheet, Q(cell.address));
        if (*cell.text) {
            EXPECT_EQ(text, Q(cell.text)) << cell.address;
        } else {
            EXPECT_FALSE(text) << cell.address;
        }
        EXPECT_TRUE(m_office.TextFormat(book, sheet, Q(cell.address))) << cell.address;
    }
    for (const char* column : {"A", "B", "F"}) {
        EXPECT_FALSE(m_office.Text(sheet, Q(column) + Q("2"))) << column;
        EXPECT_FALSE(m_office.TextFormat(book, sheet, Q(column) + Q("2"))) << column;
    }

    std::vector<QString> names = m_office.Names(sheet);
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(m_office.Named(book, sheet, Q("Solvane_R1_C1")), (Cell{0, 0, 0}));
    EXPECT_EQ(m_office.Named(book, sheet, Q("Solvane_R4_C6")), (Cell{0, 5, 3}));
    EXPECT_FALSE(m_office.Named(book, sheet, Q("Solvane_R2_C1")));
    EXPECT_FALSE(m_office.Named(book, nullptr, Q("Solvane_R1_C1")));
}

// An update finds a cell by its name after the user moved it, and writes
// there; the cell's old place stays as the move left it.
TEST_F(CalcLink, AnUpdateWritesIntoAMovedCell)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "two", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    ASSERT_TRUE(sheet.is());
    m_office.Move(sheet, Q("B1"), Q("H9"));
    ASSERT_EQ(m_office.Named(book, sheet, Q("Solvane_R1_C2")), (Cell{0, 7, 8}));

    m_report.m_rows[0]->m_cells[0] = "ONE";
    m_report.m_rows[0]->m_cells[1] = "TWO";
    m_report.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);
    EXPECT_EQ(m_office.Workbooks().size(), 1u);
    EXPECT_EQ(m_office.SheetNames(book), (std::vector<QString>{Q("Doors")}));
    EXPECT_EQ(m_office.Text(sheet, Q("A1")), Q("ONE"));
    EXPECT_EQ(m_office.Text(sheet, Q("H9")), Q("TWO"));
    EXPECT_FALSE(m_office.Text(sheet, Q("B1")));
    EXPECT_EQ(m_office.Named(book, sheet, Q("Solvane_R1_C2")), (Cell{0, 7, 8}));
}

// Two reports linked into one workbook: the second goes into a sheet of its
// own with names of its own, and each update writes into its own sheet.
TEST_F(CalcLink, TwoReportsInOneWorkbookKeepTheirOwnNames)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"door", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    CVQReport windows;
    windows.m_name = "Windows";
    windows.DeleteRows();
    windows.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"window", "", "", "", "", ""}));
    windows.ExportToSpreadsheet(2);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();

    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    EXPECT_EQ(m_office.SheetNames(book), (std::vector<QString>{Q("Doors"), Q("Windows")}));
    const Sheet doors = m_office.Sheet(book, Q("Doors"));
    const Sheet windowSheet = m_office.Sheet(book, Q("Windows"));
    EXPECT_EQ(m_office.Names(doors).size(), 6u);
    EXPECT_EQ(m_office.Names(windowSheet), m_office.Names(doors));
    EXPECT_EQ(m_office.Named(book, doors, Q("Solvane_R1_C1")), (Cell{0, 0, 0}));
    EXPECT_EQ(m_office.Named(book, windowSheet, Q("Solvane_R1_C1")), (Cell{1, 0, 0}));
    EXPECT_EQ(m_office.Text(doors, Q("A1")), Q("door"));
    EXPECT_EQ(m_office.Text(windowSheet, Q("A1")), Q("window"));

    m_office.Move(doors, Q("A1"), Q("D5"));
    m_report.m_rows[0]->m_cells[0] = "door 2";
    windows.m_rows[0]->m_cells[0] = "window 2";
    m_report.ExportToSpreadsheet(-1);
    windows.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_office.Text(doors, Q("D5")), Q("door 2"));
    EXPECT_FALSE(m_office.Text(doors, Q("A1")));
    EXPECT_EQ(m_office.Text(windowSheet, Q("A1")), Q("window 2"));
    EXPECT_EQ(m_office.SheetNames(book).size(), 2u);
}

// A workbook linked before cells were named per sheet carries names of the
// whole workbook: an update still finds the cells of its sheet by them.
TEST_F(CalcLink, WorkbookWideNamesOfItsSheetAreFollowed)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    // The sheet's own name of A1 gives way to a workbook-wide one of C7.
    m_office.Session().Call([&] {
        using namespace css;
        Reference<sheet::XNamedRanges> own(Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)
                                               ->getPropertyValue(rtl::OUString("NamedRanges")),
                                           uno::UNO_QUERY_THROW);
        own->removeByName(rtl::OUString("Solvane_R1_C1"));
        Reference<sheet::XNamedRanges> wide(Reference<beans::XPropertySet>(book, uno::UNO_QUERY_THROW)
                                                ->getPropertyValue(rtl::OUString("NamedRanges")),
                                            uno::UNO_QUERY_THROW);
        wide->addNewByName(rtl::OUString("Solvane_R1_C1"), rtl::OUString("$Doors.$C$7"), table::CellAddress(), 0);
    });
    m_report.m_rows[0]->m_cells[0] = "ONE";
    m_report.ExportToSpreadsheet(-1);
    EXPECT_EQ(m_office.Text(sheet, Q("C7")), Q("ONE"));
    EXPECT_EQ(m_office.Text(sheet, Q("A1")), Q("one"));
}

// A workbook-wide name of the sheet's first cell, A1, is followed like any
// other: two names swapped between A1 and A2 write each text into the
// other's cell.
TEST_F(CalcLink, AWorkbookWideNameOfTheFirstCellIsFollowed)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "", "", "", "", ""}));
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"two", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    ASSERT_EQ(m_office.Text(sheet, Q("A1")), Q("one"));
    m_office.Session().Call([&] {
        using namespace css;
        Reference<sheet::XNamedRanges> own(Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)
                                               ->getPropertyValue(rtl::OUString("NamedRanges")),
                                           uno::UNO_QUERY_THROW);
        own->removeByName(rtl::OUString("Solvane_R1_C1"));
        own->removeByName(rtl::OUString("Solvane_R2_C1"));
        Reference<sheet::XNamedRanges> wide(Reference<beans::XPropertySet>(book, uno::UNO_QUERY_THROW)
                                                ->getPropertyValue(rtl::OUString("NamedRanges")),
                                            uno::UNO_QUERY_THROW);
        wide->addNewByName(rtl::OUString("Solvane_R1_C1"), rtl::OUString("$Doors.$A$2"), table::CellAddress(), 0);
        wide->addNewByName(rtl::OUString("Solvane_R2_C1"), rtl::OUString("$Doors.$A$1"), table::CellAddress(), 0);
    });
    m_report.m_rows[0]->m_cells[0] = "ONE";
    m_report.m_rows[1]->m_cells[0] = "TWO";
    m_report.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_office.Text(sheet, Q("A1")), Q("TWO"));
    EXPECT_EQ(m_office.Text(sheet, Q("A2")), Q("ONE"));
    EXPECT_FALSE(m_office.Named(book, sheet, Q("Solvane_R1_C1")));
    EXPECT_FALSE(m_office.Named(book, sheet, Q("Solvane_R2_C1")));
}

// A sheet of the office holds at most 65,535 names, and a request for one
// more never ends (the office hangs). A report whose cells would need more
// names than that names its rows instead; a report with more rows than
// that is refused before anything is named, with the reason: the workbook
// made for it goes, the report stays unlinked, and the office answers on.
TEST_F(CalcLink, AReportNeedingMoreNamesThanASheetHoldsIsRefused)
{
    for (int r = 0; r < 65536; ++r)
        m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "b", "c", "d", "e", "f"}));
    m_report.ExportToSpreadsheet(2);
    ASSERT_EQ(m_messages.texts.size(), 1u) << Said();
    EXPECT_EQ(m_messages.texts.front(), LoadQString(kOfficeTooManyNames)
                                            .arg(QLocale().toString(kOfficeMostNamesInASheet),
                                                 QLocale().toString(65536), Q("Doors")));
    EXPECT_TRUE(m_messages.texts.front().startsWith(Q("LibreOffice Calc keeps at most "))) << Said();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_TRUE(m_office.Workbooks().empty());

    // The office answers: the most rows named cell by cell (10,922 rows,
    // 65,532 names) and the fewest named by rows (10,923) are copied whole.
    const struct {
        int rows;
        const char* lastName;   // of the last row's last cell
        int lastColumn;         // where that name starts
        size_t names;
    } cases[] = {{10922, "Solvane_R10922_C6", 5, 65532}, {10923, "Solvane_R10923", 0, 10923}};
    for (const auto& c : cases) {
        m_office.CloseAll();
        m_messages.texts.clear();
        m_report.DeleteRows();
        for (int r = 0; r < c.rows; ++r)
            m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "b", "c", "d", "e", "f"}));
        m_report.m_rows.back()->m_cells[5] = "last";
        m_report.ExportToSpreadsheet(2);
        EXPECT_TRUE(m_messages.texts.empty()) << Said();
        const Book book = OnlyWorkbook();
        ASSERT_TRUE(book.is()) << c.rows;
        const Sheet sheet = m_office.Sheet(book, Q("Doors"));
        const QString last = Q("F") + QString::number(c.rows);
        EXPECT_EQ(m_office.Text(sheet, last), Q("last")) << c.rows;
        EXPECT_TRUE(m_office.TextFormat(book, sheet, last)) << c.rows;
        EXPECT_EQ(m_office.Named(book, sheet, Q(c.lastName)), (Cell{0, c.lastColumn, c.rows - 1})) << c.rows;
        EXPECT_EQ(m_office.Names(sheet).size(), c.names) << c.rows;
    }
}

// A report of 40,000 rows is copied whole within the office's usual time
// limit for one request, each row under a name of its own; an update after
// the user moved rows writes into the moved rows.
TEST_F(CalcLink, ALongReportIsCopiedWithANameForEachRow)
{
    for (int r = 0; r < 40000; ++r) {
        const std::string n = std::to_string(r + 1);
        m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"", "b", "c", "d", "e", ""}));
        m_report.m_rows.back()->m_cells[0] = ("a" + n).c_str();
        m_report.m_rows.back()->m_cells[5] = ("f" + n).c_str();
    }
    OfficeSpreadsheetSettings().callSeconds = 15;
    m_report.ExportToSpreadsheet(2);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    for (const char* address : {"A1", "F1", "A20000", "F40000"}) {
        EXPECT_EQ(m_office.Text(sheet, Q(address)), Q(address).replace(Q("A"), Q("a")).replace(Q("F"), Q("f")))
            << address;
        EXPECT_TRUE(m_office.TextFormat(book, sheet, Q(address))) << address;
    }
    EXPECT_EQ(m_office.Names(sheet).size(), 40000u);
    EXPECT_EQ(m_office.Named(book, sheet, Q("Solvane_R2")), (Cell{0, 0, 1}));
    EXPECT_FALSE(m_office.Named(book, sheet, Q("Solvane_R2_C1")));

    // The user moves row 2 below the copy, and row 3 to the right.
    m_office.Move(sheet, Q("A2:F2"), Q("A40005"));
    m_office.Move(sheet, Q("A3:F3"), Q("H3"));
    m_report.m_rows[1]->m_cells = {"A", "B", "C", "D", "E", "F"};
    m_report.m_rows[2]->m_cells = {"G", "H", "I", "J", "K", "L"};
    m_report.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_office.Text(sheet, Q("A40005")), Q("A"));
    EXPECT_EQ(m_office.Text(sheet, Q("F40005")), Q("F"));
    EXPECT_EQ(m_office.Text(sheet, Q("H3")), Q("G"));
    EXPECT_EQ(m_office.Text(sheet, Q("M3")), Q("L"));
    EXPECT_FALSE(m_office.Text(sheet, Q("A2")));
    EXPECT_FALSE(m_office.Text(sheet, Q("A3")));
    EXPECT_EQ(m_office.Text(sheet, Q("A4")), Q("a4"));
    EXPECT_EQ(m_office.Names(sheet).size(), 40000u);
}

// A workbook-wide name that points into another sheet is not this sheet's
// cell: the update refuses it and writes (and names) the cell at its place
// in its own sheet, leaving the other sheet as it was.
TEST_F(CalcLink, AWorkbookWideNameIntoAnotherSheetIsNotFollowed)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    m_office.Session().Call([&] {
        using namespace css;
        book->getSheets()->insertNewByName(rtl::OUString("Windows"), 1);
        Reference<sheet::XNamedRanges> own(Reference<beans::XPropertySet>(sheet, uno::UNO_QUERY_THROW)
                                               ->getPropertyValue(rtl::OUString("NamedRanges")),
                                           uno::UNO_QUERY_THROW);
        own->removeByName(rtl::OUString("Solvane_R1_C1"));
        Reference<sheet::XNamedRanges> wide(Reference<beans::XPropertySet>(book, uno::UNO_QUERY_THROW)
                                                ->getPropertyValue(rtl::OUString("NamedRanges")),
                                            uno::UNO_QUERY_THROW);
        wide->addNewByName(rtl::OUString("Solvane_R1_C1"), rtl::OUString("$Windows.$C$7"), table::CellAddress(), 0);
    });
    const Sheet windows = m_office.Sheet(book, Q("Windows"));
    m_office.Put(windows, Q("C7"), Q("the user's"));

    m_report.m_rows[0]->m_cells[0] = "ONE";
    m_report.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_office.Text(windows, Q("C7")), Q("the user's"));
    EXPECT_EQ(m_office.Text(sheet, Q("A1")), Q("ONE"));
    EXPECT_EQ(m_office.Named(book, sheet, Q("Solvane_R1_C1")), (Cell{0, 0, 0}));
    EXPECT_EQ(m_office.Named(book, nullptr, Q("Solvane_R1_C1")), (Cell{1, 2, 6}));
}

// Names given to cells of any column point at that column, also past the
// 26th (Z, AZ, BZ, ZZ, AAZ), and find the cell again.
TEST_F(CalcLink, CellNamesPointAtTheirColumn)
{
    std::unique_ptr<SpreadsheetApplication> application = CurrentSpreadsheetConnector().Attach();
    ASSERT_TRUE(application);
    std::unique_ptr<SpreadsheetWorksheet> worksheet = application->Workbooks()->Add()->Worksheets()->Item(1);
    const struct {
        const char* address;
        int column, row;
    } cells[] = {{"A1", 0, 0},   {"Y2", 24, 1},    {"Z3", 25, 2},     {"AA4", 26, 3},
                 {"AZ5", 51, 4}, {"BZ6", 77, 5},   {"ZZ7", 701, 6},   {"AAZ8", 727, 7}};
    for (const auto& cell : cells) {
        const std::string name = std::string("Cell_") + cell.address;
        worksheet->Range(cell.address)->SetName(name);
        std::unique_ptr<SpreadsheetRange> named = worksheet->Range(name);
        named->SetNumberFormat("@");
        named->SetValue(cell.address);
    }
    application->SetVisible(true);
    application.reset();

    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, m_office.SheetNames(book).at(0));
    for (const auto& cell : cells) {
        EXPECT_EQ(m_office.Named(book, sheet, Q("Cell_") + Q(cell.address)), (Cell{0, cell.column, cell.row}))
            << cell.address;
        EXPECT_EQ(m_office.Text(sheet, Q(cell.address)), Q(cell.address));
    }
}

// Break Link forgets the link in the report alone: the workbook keeps its
// cells and names, and nothing reaches the office.
TEST_F(CalcLink, BreakLinkLeavesTheWorkbookAlone)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "two", "", "", "", ""}));
    m_report.ExportToSpreadsheet(1);
    ASSERT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults) << Said();
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    const std::vector<QString> names = m_office.Names(sheet);

    m_report.m_linkTarget = "book";
    m_report.m_linkValue = 4;
    m_report.m_rows[0]->m_cells[0] = "changed";
    m_report.BreakLink();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_TRUE(m_report.m_linkTarget.empty());
    EXPECT_EQ(m_report.m_linkValue, 0);
    EXPECT_EQ(m_office.Workbooks().size(), 1u);
    EXPECT_EQ(m_office.Text(sheet, Q("A1")), Q("one"));
    EXPECT_EQ(m_office.Text(sheet, Q("B1")), Q("two"));
    EXPECT_EQ(m_office.Names(sheet), names);
}

// Linked results: an update while the workbook is open writes only the
// result cells of function rows; the rest of the sheet, the user's edits
// included, stays as it is.
TEST_F(CalcLink, LinkedResultsRewriteOnlyTheResults)
{
    m_report.m_rows.push_back(
        MakeCriteriaRow({Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined, Code::Results}));
    m_report.m_rows.push_back(MakeRow(Kind::Function, Fn::Count, {"Door", "2", "", "", "", "9"}));
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"note", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(1);
    ASSERT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults) << Said();
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const Sheet sheet = m_office.Sheet(book, Q("Doors"));
    ASSERT_EQ(m_office.Text(sheet, Q("A2")), Q("Door"));
    m_office.Put(sheet, Q("A2"), Q("the user's"));

    m_report.m_rows[1]->m_cells = {"Window", "5", "x", "", "", "11"};
    m_report.m_rows[2]->m_cells[0] = "note changed";
    m_report.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedResults);
    EXPECT_EQ(m_office.Text(sheet, Q("B2")), Q("5"));
    EXPECT_EQ(m_office.Text(sheet, Q("F2")), Q("11"));
    EXPECT_EQ(m_office.Text(sheet, Q("A2")), Q("the user's"));
    EXPECT_FALSE(m_office.Text(sheet, Q("C2")));
    EXPECT_EQ(m_office.Text(sheet, Q("A3")), Q("note"));
}

// With nothing accepting on the link's pipe, the office's launcher is run
// with it; the launcher hands the pipe to the office already running for
// the profile, so the copy lands there and no second office starts.
TEST_F(CalcLink, TheLauncherHandsTheLinkToTheRunningOffice)
{
    OfficeSpreadsheetSettings().pipeName = m_office.Pipe() + "_launched";
    m_office.Drop();
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"through the launcher", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(0);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    EXPECT_EQ(m_office.Text(m_office.Sheet(book, Q("Doors")), Q("A1")), Q("through the launcher"));
}

// A sheet name the office refuses ends the copy with the reason; the
// workbook made for it, never shown, is closed again.
TEST_F(CalcLink, ARefusedSheetNameEndsTheCopy)
{
    m_report.m_name = "Doors/Windows";
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    EXPECT_EQ(m_messages.texts, (std::vector<QString>{Q("LibreOffice Calc does not accept \"Doors/Windows\" as the name of a sheet.")}));
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_TRUE(m_office.Workbooks().empty());
}

// A sheet name the office refuses, for a report copied into an open
// workbook: the sheet added for it goes again, and the workbook keeps the
// sheets it had, at every try.
TEST_F(CalcLink, ARefusedSheetNameLeavesTheOpenWorkbookAsItWas)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"one", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    const std::vector<QString> sheets = m_office.SheetNames(book);
    ASSERT_EQ(sheets, (std::vector<QString>{Q("Doors")}));

    CVQReport refused;
    refused.m_name = "Doors/Windows";
    refused.DeleteRows();
    refused.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"two", "", "", "", "", ""}));
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_messages.texts.clear();
        refused.ExportToSpreadsheet(2);
        EXPECT_EQ(m_messages.texts,
                  (std::vector<QString>{Q("LibreOffice Calc does not accept \"Doors/Windows\" as the name of a sheet.")}));
        EXPECT_EQ(refused.m_linkMode, ReportLinkMode::NotLinked);
        EXPECT_EQ(m_office.Workbooks().size(), 1u);
        EXPECT_EQ(m_office.SheetNames(book), sheets) << attempt;
    }
}

// The user's path: a copy that shows its workbook. An office that cannot
// show windows (this one runs without a screen) keeps the workbook open
// and hidden, and goes on answering; the copy succeeds.
TEST_F(CalcLink, ACopyThatShowsItsWorkbookSucceedsWithoutAScreen)
{
    OfficeSpreadsheetSettings().showsWindows = true;
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"shown", "", "", "", "", ""}));
    m_report.ExportToSpreadsheet(2);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::LinkedAll);
    // The office answers after the copy, and the copy is there.
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    EXPECT_EQ(m_office.Text(m_office.Sheet(book, Q("Doors")), Q("A1")), Q("shown"));

    m_report.m_rows[0]->m_cells[0] = "shown again";
    m_report.ExportToSpreadsheet(-1);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    EXPECT_EQ(m_office.Text(m_office.Sheet(book, Q("Doors")), Q("A1")), Q("shown again"));
}

// An office that stops answering, or whose connection breaks, ends the copy
// with a message once the limit has passed; the report is left unlinked,
// and the next copy reaches the office again.
TEST_F(CalcLink, AnOfficeThatHangsOrGoesAwayEndsTheCopy)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "b", "c", "d", "e", "f"}));
    for (int r = 0; r < 20; ++r)
        m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"1", "2", "3", "4", "5", "6"}));
    OfficeSpreadsheetSettings().callSeconds = 2;
    // An office that does not answer is stuck, or waits on a dialog of its
    // own: the user is told what to do about it.
    const QString noAnswer = Q("LibreOffice Calc did not answer within 2 seconds, so the copy was stopped.\n"
                               "If LibreOffice Calc shows a dialog (such as Document Recovery), close it. If it still "
                               "does not respond, quit LibreOffice Calc (end it if it does not quit) and copy again.");
    const QString lost = Q("The connection to LibreOffice Calc was lost, so the copy was stopped.");

    // How much a whole copy sends, through a proxy that lets everything by.
    long whole = 0;
    {
        PipeProxy proxy(m_office.Pipe(), 1L << 40, PipeProxy::AtLimit::Drop);
        OfficeSpreadsheetSettings().pipeName = proxy.Pipe();
        m_office.Drop();
        m_report.ExportToSpreadsheet(2);
        ASSERT_TRUE(m_messages.texts.empty()) << Said();
        whole = proxy.Sent();
        ASSERT_GT(whole, 0);
    }
    const struct {
        const char* name;
        PipeProxy::AtLimit atLimit;
        QString message;
    } cases[] = {{"goes away", PipeProxy::AtLimit::Drop, lost}, {"hangs", PipeProxy::AtLimit::Stall, noAnswer}};
    for (const auto& c : cases) {
        m_office.CloseAll();
        m_messages.texts.clear();
        // Half way through the copy the office goes away or hangs.
        PipeProxy proxy(m_office.Pipe(), whole / 2, c.atLimit);
        OfficeSpreadsheetSettings().pipeName = proxy.Pipe();
        m_office.Drop();
        m_report.m_linkMode = ReportLinkMode::LinkedAll;
        m_report.ExportToSpreadsheet(2);
        EXPECT_EQ(m_messages.texts, (std::vector<QString>{c.message})) << c.name;
        EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked) << c.name;
    }

    // An office stopped before it answers.
    m_office.CloseAll();
    m_messages.texts.clear();
    OfficeSpreadsheetSettings().pipeName = m_office.Pipe();
    ASSERT_EQ(kill(pid_t(m_office.Pid()), SIGSTOP), 0);
    m_report.ExportToSpreadsheet(2);
    kill(pid_t(m_office.Pid()), SIGCONT);
    EXPECT_EQ(m_messages.texts, (std::vector<QString>{noAnswer}));
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);

    // The next copy reaches the office again. The test's connection was the
    // one that ended (the program shares it); it is made anew first, so
    // that nothing holds on to the ended one.
    m_office.ResetSettings();
    m_office.Session();
    m_messages.texts.clear();
    m_report.ExportToSpreadsheet(2);
    EXPECT_TRUE(m_messages.texts.empty()) << Said();
    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    EXPECT_EQ(m_office.Text(m_office.Sheet(book, Q("Doors")), Q("F21")), Q("6"));
}

// Without an office on PATH the link reaches nothing, even once loaded, and
// the user is told to install one.
TEST_F(CalcLink, WithoutAnOfficeOnPathTheUserIsToldToInstallOne)
{
    m_report.m_rows.push_back(MakeRow(Kind::Text, Fn::None, {"a", "", "", "", "", ""}));
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    m_report.ExportToSpreadsheet(2);
    qputenv("PATH", path);
    EXPECT_EQ(m_messages.texts, (std::vector<QString>{LoadQString(kOfficeNotInstalled)}));
    EXPECT_TRUE(m_messages.texts.front().startsWith(Q("LibreOffice Calc is not installed.\n")));
    EXPECT_EQ(m_report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_TRUE(m_office.Workbooks().empty());
}

// Names given on a sheet whose name holds a quote ("Bob's", which the
// office's notation doubles) reach their cells: one cell, and a row's cells
// from one column to another (a row name spanning two cells or more).
TEST_F(CalcLink, NamesOnASheetNamedWithAQuoteReachTheirCells)
{
    std::unique_ptr<SpreadsheetApplication> application = CurrentSpreadsheetConnector().Attach();
    ASSERT_TRUE(application);
    std::unique_ptr<SpreadsheetWorksheet> worksheet = application->Workbooks()->Add()->Worksheets()->Item(1);
    worksheet->SetName("Bob's");
    const struct {
        const char* range;
        const char* name;
        std::array<int, 5> area;   // sheet, first column, first row, last column, last row
    } names[] = {
        {"C4", "Cell_C4", {0, 2, 3, 2, 3}},
        {"A6:B6", "Row_6", {0, 0, 5, 1, 5}},
        {"D8:F8", "Row_8", {0, 3, 7, 5, 7}},
        {"AA10:AB10", "Row_10", {0, 26, 9, 27, 9}},
    };
    for (const auto& n : names)
        worksheet->Range(n.range)->SetName(n.name);
    application->SetVisible(true);
    application.reset();

    const Book book = OnlyWorkbook();
    ASSERT_TRUE(book.is());
    ASSERT_EQ(m_office.SheetNames(book).at(0), Q("Bob's"));
    const Sheet sheet = m_office.Sheet(book, Q("Bob's"));
    for (const auto& n : names)
        EXPECT_EQ(m_office.NamedArea(sheet, Q(n.name)), (std::optional<std::array<int, 5>>(n.area))) << n.name;
}

} // namespace
} // namespace office
