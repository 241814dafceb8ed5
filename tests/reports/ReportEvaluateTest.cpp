// Evaluation: which rows receive results, which objects match, the sums at
// each object's own layer scale, and the texts of display and export.

#include "ReportTestSupport.h"

#include "kernel/DimUnit.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using Code = ReportColumnCode;
using Fn = ReportFunction;
using Kind = ReportRowKind;

// Two doors, one on a 1 : 1 layer and one on a 1 : 4 layer, and a window.
// Sums of the doors at real size (points): area 2592 + 648 * 16 = 12960
// (2.5 square inches), height 36 + 18 * 4 = 108, length 90 + 27 * 4 = 198,
// perimeter 216 + 54 * 4 = 432, width 72 + 36 * 4 = 216, extent width
// 108 + 45 * 4 = 288, extent height 54 + 9 * 4 = 90.
class Evaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument(nullptr));
        m_doc.SetEnglishUnits(1);
        SetDrawingUnits(m_doc, CDimUnit::kCodeDecimalInches, false, 2, 72);
        CLayer* first = m_doc.GetLayer(0);
        first->m_scaleIndex = m_doc.FindNearestScaleIndex(1, 1);
        m_doc.AddShape(new MeasuredShape({2592, 36, 90, 216, 72, 108, 54}, "Door", "12", "5"));
        m_doc.AddShape(new MeasuredShape({9999, 999, 999, 999, 999, 999, 999}, "Window", "x1"));
        CLayer* second = m_doc.AddLayer();
        ASSERT_TRUE(second);
        m_doc.SetCustomScale(1, 4);
        second->m_scaleIndex = -1;
        // Hidden layers count too.
        second->m_hidden = 1;
        m_doc.AddShape(new MeasuredShape({648, 18, 27, 54, 36, 45, 9}, "DOOR", " 7", " 4"));
        m_report.DeleteRows();
    }
    void Add(CVQReportRow* row) { m_report.m_rows.push_back(row); }
    const CString& Cell(size_t row, size_t column) const { return m_report.m_rows[row]->m_cells[column]; }

    EnglishInterface m_english;
    CSolvaneDoc m_doc;
    CVQReport m_report;
};

TEST_F(Evaluation, EachFunctionSumsTheMatchesAtTheirLayersScales)
{
    struct Case {
        Fn function;
        const char* filter;
        const char* exported;
    };
    const Case cases[] = {
        {Fn::Area, "Door", "2.50"},       {Fn::Count, "Door", "2"},         {Fn::Height, "Door", "1.50"},
        {Fn::Length, "Door", "2.75"},     {Fn::Perimeter, "Door", "6.00"},  {Fn::Width, "Door", "3.00"},
        {Fn::XDim, "Door", "4.00"},       {Fn::YDim, "Door", "1.25"},       {Fn::InfoTotal2, "Door", "19"},
        {Fn::InfoTotal2, "", "19"},       {Fn::Count, "", "3"},             {Fn::InfoTotal1, "", "0"},
        {Fn::Count, "Gate", "0"},         {Fn::Width, "Gate", "0.00"},      {Fn::Area, "Gate", "0.00"},
        {Fn::None, "Door", ""},           {Fn(14), "Door", ""},
        // The first and the last of the totals; filters without regard to
        // letter case (the second door's field reads "DOOR").
        {Fn::InfoTotal5, "Door", "9"},    {Fn::InfoTotal5, "", "9"},        {Fn::InfoTotal4, "Door", "0"},
        {Fn::InfoTotal1, "dOOr", "0"},    {Fn::Count, "door", "2"},         {Fn::Count, "DOORS", "0"},
    };
    Add(MakeCriteriaRow({Code::Info1, Code::Results, Code::FxName, Code::Undefined, Code::Results, Code::Undefined}));
    for (const Case& c : cases)
        Add(MakeRow(Kind::Function, c.function, {c.filter, "old", "keep", "keep", "old", "keep"}));

    ASSERT_TRUE(m_report.Evaluate(&m_doc, true));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "function " << int(cases[i].function) << " filter " << cases[i].filter);
        EXPECT_EQ(Cell(i + 1, 1), cases[i].exported);
        EXPECT_EQ(Cell(i + 1, 4), cases[i].exported);
        EXPECT_EQ(Cell(i + 1, 0), cases[i].filter);
        for (size_t c : {2u, 3u, 5u})
            EXPECT_EQ(Cell(i + 1, c), "keep");
    }

    // For display the measures keep their units: the same number, then the
    // unit; counts and totals stay as they are.
    ASSERT_TRUE(m_report.Evaluate(&m_doc, false));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "function " << int(cases[i].function) << " filter " << cases[i].filter);
        const Fn f = cases[i].function;
        const bool measure = f == Fn::Area || (f >= Fn::Height && f <= Fn::YDim);
        if (measure) {
            EXPECT_NE(Cell(i + 1, 1), cases[i].exported);
            EXPECT_EQ(Cell(i + 1, 1).rfind(cases[i].exported, 0), 0u) << Cell(i + 1, 1);
        } else {
            EXPECT_EQ(Cell(i + 1, 1), cases[i].exported);
        }
    }
}

// Only function rows below a criteria row change, and only in the columns
// the criteria row in force marks as results.
TEST_F(Evaluation, CriteriaRowsGovernTheRowsBelowThem)
{
    Add(MakeRow(Kind::Function, Fn::Count, {"Door", "above", "", "", "", ""}));
    Add(MakeCriteriaRow({Code::Info1, Code::Undefined, Code::Undefined, Code::Undefined, Code::Undefined,
                         Code::Undefined}));
    Add(MakeRow(Kind::Function, Fn::Count, {"Door", "no results column", "", "", "", ""}));
    Add(MakeRow(Kind::Text, Fn::None, {"Door", "text", "", "", "", ""}));
    Add(MakeCriteriaRow({Code::Info2, Code::Undefined, Code::Results, Code::Undefined, Code::Undefined,
                         Code::Undefined}));
    Add(MakeRow(Kind::Function, Fn::Count, {"12", "x", "y", "", "", ""}));
    Add(MakeRow(Kind::Text, Fn::Count, {"", "", "text", "", "", ""}));
    Add(MakeRow(ReportRowKind(9), Fn::Count, {"", "", "odd kind", "", "", ""}));

    ASSERT_TRUE(m_report.Evaluate(&m_doc, false));
    EXPECT_EQ(Cell(0, 1), "above");
    EXPECT_EQ(Cell(2, 1), "no results column");
    EXPECT_EQ(Cell(3, 1), "text");
    // Filtered on field 2 by the second criteria row: the first door only.
    EXPECT_EQ(Cell(5, 2), "1");
    EXPECT_EQ(Cell(5, 0), "12");
    EXPECT_EQ(Cell(5, 1), "x");
    EXPECT_EQ(Cell(6, 2), "text");
    EXPECT_EQ(Cell(7, 2), "odd kind");
}

// Filters fold letter case beyond ASCII, in the system code page, as the
// user reads it; the objects' own matching stays exact.
TEST_F(Evaluation, FiltersCompareWithoutRegardToLetterCase)
{
    struct Case {
        int codePage;
        const char* field;
        const char* filter;
        bool matches;
    };
    const Case cases[] = {
        {CodePage::Western, "\xE9tage", "\xC9TAGE", true},   // etage with accents, in 1252
        {CodePage::Western, "\xE9tage", "ETAGE", false},
        {CodePage::Japanese, "\x82\x81\x82\x82", "\x82\x60\x82\x61", true},   // full-width ab, AB
        {CodePage::Japanese, "\x82\x81\x82\x82", "\x82\x60\x82\x62", false},  // AC
        {CodePage::Western, "Door", "door", true},
        {CodePage::Western, "Door", "Doo", false},
    };
    const int before = CodePage::System();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        CodePage::SetSystem(c.codePage);
        CSolvaneDoc doc;
        ASSERT_TRUE(doc.OnNewDocument(nullptr));
        auto* shape = new MeasuredShape({1, 1, 1, 1, 1, 1, 1}, c.field);
        doc.AddShape(shape);
        CVQReport report;
        report.DeleteRows();
        report.m_rows.push_back(MakeCriteriaRow(
            {Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined, Code::Undefined}));
        report.m_rows.push_back(MakeRow(Kind::Function, Fn::Count, {c.filter, "", "", "", "", ""}));
        ASSERT_TRUE(report.Evaluate(&doc, false));
        EXPECT_EQ(report.m_rows[1]->m_cells[1], c.matches ? "1" : "0");
        // The object's own matching compares exactly.
        EXPECT_EQ(shape->MatchesInfoCriteria(*report.m_rows[0], *report.m_rows[1]), std::string(c.field) == c.filter);
    }
    CodePage::SetSystem(before);
}

TEST_F(Evaluation, AReportWithoutCriteriaRowsIsLeftAlone)
{
    Add(MakeRow(Kind::Function, Fn::Count, {"", "", "", "", "", ""}));
    Add(MakeRow(Kind::Text, Fn::None, {"a", "b", "", "", "", ""}));
    m_doc.SetModifiedFlag(false);
    EXPECT_TRUE(m_report.Evaluate(&m_doc, true));
    EXPECT_FALSE(m_doc.IsModified());
    for (size_t c = 0; c < 6; ++c)
        EXPECT_EQ(Cell(0, c), "");
    EXPECT_EQ(Cell(1, 0), "a");
}

// Metric drawings that hide their symbols still show them in reports; an
// export drops them, and the area's unit name with them.
TEST_F(Evaluation, MetricTextsForDisplayAndExport)
{
    m_doc.SetEnglishUnits(0);
    m_doc.GetLayer(0)->m_scaleIndex = m_doc.FindNearestScaleIndex(1, 1);
    SetDrawingUnits(m_doc, CDimUnit::kCodeMillimeters, true, 1, 28);
    Add(MakeCriteriaRow({Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined,
                         Code::Undefined}));
    Add(MakeRow(Kind::Function, Fn::Width, {"Door", "", "", "", "", ""}));
    Add(MakeRow(Kind::Function, Fn::Area, {"Door", "", "", "", "", ""}));

    // Width 216 units = 216 / 2.8 mm; area 12960 square units.
    const double area = 12960.0 / (2.8 * 2.8);
    CString width, squares;
    width.Format("%.1f", 216.0 / 2.8);
    squares.Format("%.1f", area);

    ASSERT_TRUE(m_report.Evaluate(&m_doc, true));
    EXPECT_EQ(Cell(1, 1), width);
    EXPECT_EQ(Cell(2, 1), squares);

    ASSERT_TRUE(m_report.Evaluate(&m_doc, false));
    // The drawing's own formatter hides the symbol; the report's does not.
    EXPECT_EQ(m_doc.DimUnit().FormatLength(216, false), width);
    EXPECT_EQ(Cell(1, 1), width + CDimUnit::Symbol(CDimUnit::kDecimalSymbols + CDimUnit::kMillimeters));
    EXPECT_EQ(Cell(2, 1).rfind(squares + " ", 0), 0u) << Cell(2, 1);
    EXPECT_TRUE(m_doc.DimUnit().m_hideMetricSymbols);
}

// Fractional units ask how the copy is written; Cancel changes nothing, the
// decimal choices write plain decimal numbers, and the drawing's own
// formatter keeps its units.
TEST_F(Evaluation, FractionalUnitsAskBeforeAnExport)
{
    struct Case {
        short unitCode;
        const char* dialog;
        ScriptedDialogs::Answer answer;
        bool result;
        const char* width;   // null: the fractional text of the drawing's units
    };
    const Case cases[] = {
        {CDimUnit::kCodeFractionalInches, "CCloneUnitsDlg", {false, 1}, false, "before"},
        {CDimUnit::kCodeFractionalInches, "CCloneUnitsDlg", {true, 1}, true, "3.00"},
        {CDimUnit::kCodeFractionalInches, "CCloneUnitsDlg", {true, 0}, true, nullptr},
        {CDimUnit::kCodeFeetFractionalInches, "CCloneFtInUnitDlg", {false, 2}, false, "before"},
        {CDimUnit::kCodeFeetFractionalInches, "CCloneFtInUnitDlg", {true, 1}, true, "3.00"},
        {CDimUnit::kCodeFeetFractionalInches, "CCloneFtInUnitDlg", {true, 2}, true, "0.25"},
        {CDimUnit::kCodeFeetFractionalInches, "CCloneFtInUnitDlg", {true, 0}, true, nullptr},
    };
    Add(MakeCriteriaRow({Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined,
                         Code::Undefined}));
    Add(MakeRow(Kind::Function, Fn::Width, {"Door", "before", "", "", "", ""}));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "units " << c.unitCode << " choice " << c.answer.choice);
        SetDrawingUnits(m_doc, c.unitCode, false, 2, 72);
        const CDimUnit before = m_doc.DimUnit();
        m_report.m_rows[1]->m_cells[1] = "before";
        ScriptedDialogs dialogs;
        dialogs.answers.push_back(c.answer);
        EXPECT_EQ(m_report.Evaluate(&m_doc, true), c.result);
        ASSERT_EQ(dialogs.shown, std::vector<std::string>{c.dialog});
        EXPECT_EQ(dialogs.shownChoices, std::vector<int>{0});
        if (c.width)
            EXPECT_EQ(Cell(1, 1), c.width);
        else
            EXPECT_EQ(Cell(1, 1), before.FormatLength(216, true));
        EXPECT_EQ(m_doc.DimUnit().m_unitKind, before.m_unitKind);

        // Display asks nothing.
        ASSERT_TRUE(m_report.Evaluate(&m_doc, false));
        EXPECT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(Cell(1, 1), before.FormatLength(216, false));
    }
}

TEST_F(Evaluation, DecimalUnitsAskNothing)
{
    ScriptedDialogs dialogs;
    Add(MakeCriteriaRow({Code::Info1, Code::Results, Code::Undefined, Code::Undefined, Code::Undefined,
                         Code::Undefined}));
    Add(MakeRow(Kind::Function, Fn::Count, {"", "", "", "", "", ""}));
    EXPECT_TRUE(m_report.Evaluate(&m_doc, true));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(Cell(1, 1), "3");
}

} // namespace
