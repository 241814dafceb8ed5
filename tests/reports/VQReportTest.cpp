/*
 * Checks how a report and its rows are written to an archive and read back, by round trips and by
 * comparison with bytes built by hand. StoreReport writes through an object pointer, so its bytes
 * begin with a class record, and LoadReport reads such bytes into an object the caller owns.
 * CriteriaRow and FunctionRow make heap rows that the tests push into a report, and ExpectSameRows
 * compares two reports row by row. Other tests call Serialize directly, which leaves out the class
 * record, or feed in old, cut or wrong bytes and check the outcome.
 */
#include "document/VQReport.h"
#include "model/VQReportRow.h"

#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Row = CVQReportRow;

std::unique_ptr<CVQReport> LoadReport(const QByteArray& bytes)
{
    // Declared outside the lambda so that the object has an owner as soon as it is read; if
    // closing the archive then throws, unwinding still frees it.
    std::unique_ptr<CVQReport> report;
    Load(bytes, [&](CArchive& ar) { report.reset(ar.ReadObject<CVQReport>()); });
    return report;
}

QByteArray StoreReport(const CVQReport& report)
{
    // The pointer form of << makes the archive write the class name and schema before the fields,
    // which ReadObject needs to create the object again.
    return Store([&](CArchive& ar) { ar << &report; });
}

// Returns a bare pointer that the caller pushes into m_rows; no test deletes a row itself.
Row* CriteriaRow(std::array<ReportColumnCode, 6> codes)
{
    auto* row = new Row;
    row->m_kind = ReportRowKind::Criteria;
    row->m_columnCodes = codes;
    return row;
}

// Fills cells 0 and 1 and sets justifications 0 and 5, leaving the rest at their defaults, so that
// a value stored in the wrong column shows up in a comparison.
Row* FunctionRow(ReportFunction function, const char* first, ReportCellJustification justification)
{
    auto* row = new Row;
    row->m_kind = ReportRowKind::Function;
    row->m_function = function;
    row->m_cells[0] = first;
    row->m_cells[1] = "12";
    row->m_justifications[0] = justification;
    row->m_justifications[5] = ReportCellJustification::Right;
    return row;
}

void ExpectSameRows(const CVQReport& a, const CVQReport& b)
{
    // A failed ASSERT leaves this helper but not the calling test. It must come before the loop,
    // which indexes both lists by the size of the first.
    ASSERT_EQ(a.m_rows.size(), b.m_rows.size());
    for (size_t i = 0; i < a.m_rows.size(); ++i) {
        const Row& x = *a.m_rows[i];
        const Row& y = *b.m_rows[i];
        EXPECT_EQ(x.m_kind, y.m_kind) << "row " << i;
        EXPECT_EQ(x.m_function, y.m_function) << "row " << i;
        // A criteria row is stored with its codes and the other kinds with their cells, so just
        // the half that went through the archive can be compared.
        if (x.m_kind == ReportRowKind::Criteria) {
            EXPECT_EQ(x.m_columnCodes, y.m_columnCodes) << "row " << i;
        } else {
            EXPECT_EQ(x.m_cells, y.m_cells) << "row " << i;
            EXPECT_EQ(x.m_justifications, y.m_justifications) << "row " << i;
        }
    }
}

TEST(VQReport, NewReportDefaults)
{
    const CVQReport report;
    EXPECT_TRUE(report.m_name.empty());
    ASSERT_EQ(report.m_rows.size(), 6u);
    for (const Row* row : report.m_rows) {
        EXPECT_EQ(row->m_kind, ReportRowKind::Text);
        EXPECT_EQ(row->m_function, ReportFunction::None);
        for (int c = 0; c < 6; ++c) {
            EXPECT_TRUE(row->m_cells[size_t(c)].empty());
            EXPECT_EQ(row->m_justifications[size_t(c)], ReportCellJustification::Left);
        }
    }
    for (int width : report.m_columnWidths)
        EXPECT_EQ(width, 80);
    EXPECT_EQ(report.m_linkMode, ReportLinkMode::NotLinked);
    EXPECT_EQ(report.m_linkValue, 0);
    EXPECT_TRUE(report.m_linkTarget.empty());
    // The default GUI font, two pixels larger.
    LOGFONTA font = DefaultGuiLogFont();
    // A negative lfHeight gives the character height, so subtracting makes the font larger: -11
    // would become -13.
    font.lfHeight -= 2;
    EXPECT_EQ(report.m_font, font);
    EXPECT_LT(report.m_font.lfHeight, 0);

    const CVQReport bare(false);
    EXPECT_TRUE(bare.m_rows.empty());
}

TEST(VQReport, ReportsMadeTogetherHaveDifferentIds)
{
    std::vector<std::unique_ptr<CVQReport>> reports;
    for (int i = 0; i < 50; ++i)
        reports.push_back(std::make_unique<CVQReport>(false));
    // Compares neighbours, so a repeat further apart in the list would not be noticed.
    for (size_t i = 1; i < reports.size(); ++i)
        EXPECT_NE(reports[i]->m_uniqueId, reports[i - 1]->m_uniqueId);
}

// The whole archive form, byte for byte: the report as a new object of a
// new class, its fields, then its rows with the row class written once.
TEST(VQReport, ArchiveFormOfSchemaTwo)
{
    // Built with false to start without rows, so the count in the archive is exactly the two rows
    // pushed below.
    CVQReport report(false);
    report.m_name = "Doors";
    report.m_linkTarget = "book";
    report.m_linkMode = ReportLinkMode::LinkedResults;
    report.m_linkValue = 7;
    // 600 needs a second byte (58 02 00 00 when stored), and the zero checks that an empty width
    // is kept in its place.
    report.m_columnWidths = {10, 0, 30, 40, 50, 600};
    report.m_uniqueId = 0x12345678;
    report.m_rows.push_back(CriteriaRow({ReportColumnCode::Info1, ReportColumnCode::Results,
                                         ReportColumnCode::Undefined, ReportColumnCode::FxName,
                                         ReportColumnCode::Info5, ReportColumnCode::Info2}));
    report.m_rows.push_back(FunctionRow(ReportFunction::Count, "Door", ReportCellJustification::Centered));

    Bytes expected;
    // The link target, mode and value come before the name. Archive indices count classes and
    // objects together: the report class is 1, the report 2, the row class 3 and the first row 4.
    // The second row's tag is therefore 0x8003, the class flag 0x8000 with index 3. In the first
    // row, kind 2 and function 0 are followed by six code words, 128 being Results; in the second,
    // a justification byte follows the text of each cell.
    expected.newClass("CVQReport", 2)
        .str("book").d(1).d(7).str("Doors")
        .d(10).d(0).d(30).d(40).d(50).d(600)
        .raw(&report.m_font, 60)
        .d(0x12345678)
        .w(2)
        .newClass("CVQReportRow", 1).w(2).w(0).w(1).w(128).w(0).w(6).w(5).w(2)
        .w(0x8003).w(3).w(2)
        .str("Door").b(1).str("12").b(0).str("").b(0).str("").b(0).str("").b(0).str("").b(2);
    const QByteArray stored = StoreReport(report);
    EXPECT_EQ(stored, expected.data);

    const auto back = LoadReport(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_name, "Doors");
    EXPECT_EQ(back->m_linkTarget, "book");
    EXPECT_EQ(back->m_linkMode, ReportLinkMode::LinkedResults);
    EXPECT_EQ(back->m_linkValue, 7);
    EXPECT_EQ(back->m_columnWidths, report.m_columnWidths);
    EXPECT_EQ(back->m_font, report.m_font);
    EXPECT_EQ(back->m_uniqueId, 0x12345678);
    ExpectSameRows(*back, report);
    // Storing the loaded report again must give the same bytes, which also covers fields not
    // compared above.
    EXPECT_EQ(StoreReport(*back), stored);
}

// Loading replaces the six rows that creation made, also by no rows at all.
TEST(VQReport, LoadingReplacesTheRows)
{
    for (int count : {0, 1, 6, 9}) {
        CVQReport report(false);
        // With a count of 6 the number of rows equals that of a new report, so it is the
        // comparison of contents that shows they were replaced.
        for (int i = 0; i < count; ++i)
            report.m_rows.push_back(FunctionRow(ReportFunction(i), "x", ReportCellJustification::Left));
        const auto back = LoadReport(StoreReport(report));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_rows.size(), size_t(count));
        ExpectSameRows(*back, report);
    }
}

// A report stored under schema 1 has no id; the rows follow the font, and
// the report keeps the id its constructor made. Every later report of the
// class in the same archive reads under schema 1 too.
TEST(VQReport, SchemaOneHasNoId)
{
    CVQReport reference(false);
    Bytes bytes;
    // The leading 2 is the object count that SerializeObjects reads. After the font comes the row
    // count at once; a reader expecting an id there would take four bytes belonging to the rows.
    // The second report's tag 0x8001 refers back to class index 1 and repeats neither name nor
    // schema.
    bytes.w(2)
        .newClass("CVQReport", 1)
        .str("").d(0).d(0).str("Old")
        .d(1).d(2).d(3).d(4).d(5).d(6)
        .raw(&reference.m_font, 60)
        .w(1)
        .newClass("CVQReportRow", 1).w(1).w(0)
        .str("a").b(2).str("b").b(0).str("").b(0).str("").b(0).str("").b(0).str("f").b(1)
        .w(0x8001)
        .str("").d(2).d(-1).str("Second")
        .d(0).d(0).d(0).d(0).d(0).d(0)
        .raw(&reference.m_font, 60)
        .w(0);
    std::vector<CVQReport*> reports;
    Load(bytes, [&](CArchive& ar) { SerializeObjects(ar, reports); });
    // Takes ownership before the size check, since a failed ASSERT returns from the test and the
    // bare pointers would leak.
    std::vector<std::unique_ptr<CVQReport>> owned(reports.begin(), reports.end());
    ASSERT_EQ(owned.size(), 2u);

    const CVQReport& old = *owned[0];
    EXPECT_EQ(old.m_name, "Old");
    EXPECT_EQ(old.m_columnWidths, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(old.m_rows.size(), 1u);
    EXPECT_EQ(old.m_rows[0]->m_cells[0], "a");
    EXPECT_EQ(old.m_rows[0]->m_justifications[0], ReportCellJustification::Right);
    EXPECT_EQ(old.m_rows[0]->m_cells[5], "f");
    // Ids made by the constructors during the load, one after the other.
    EXPECT_NE(old.m_uniqueId, owned[1]->m_uniqueId);

    EXPECT_EQ(owned[1]->m_name, "Second");
    EXPECT_EQ(owned[1]->m_linkMode, ReportLinkMode::LinkedAll);
    EXPECT_EQ(owned[1]->m_linkValue, -1);
    EXPECT_TRUE(owned[1]->m_rows.empty());

    // Stored again, they are schema 2 with their ids.
    const auto again = LoadReport(StoreReport(old));
    EXPECT_EQ(again->m_uniqueId, old.m_uniqueId);
}

// A report serialized directly (as the report copy does) has no stored
// schema and reads its id.
TEST(VQReport, DirectSerializeCarriesTheId)
{
    CVQReport report;
    report.m_name = "Copy";
    report.m_uniqueId = 42;
    const QByteArray bytes = Store([&](CArchive& ar) { report.Serialize(ar); });
    // Starts without rows, so the six expected at the end must have come from the archive.
    CVQReport copy(false);
    Load(bytes, [&](CArchive& ar) { copy.Serialize(ar); });
    EXPECT_EQ(copy.m_uniqueId, 42);
    EXPECT_EQ(copy.m_name, "Copy");
    EXPECT_EQ(copy.m_rows.size(), 6u);
}

TEST(VQReportRow, CriteriaRowsStoreCodesOthersStoreCells)
{
    Row row;
    row.m_kind = ReportRowKind::Criteria;
    row.m_columnCodes = {ReportColumnCode::Results, ReportColumnCode::Info1, ReportColumnCode::Info2,
                         ReportColumnCode::Info3, ReportColumnCode::Info4, ReportColumnCode::FxName};
    // Must not appear in the bytes: a criteria row is two words for kind and function, then six
    // code words, 16 bytes in all.
    row.m_cells[0] = "ignored";
    EXPECT_EQ(Store([&](CArchive& ar) { row.Serialize(ar); }),
              Bytes().w(2).w(0).w(128).w(1).w(2).w(3).w(4).w(6).data);

    // Turned into a text row in memory, it stores its texts.
    row.m_kind = ReportRowKind::Text;
    row.m_justifications[0] = ReportCellJustification::Centered;
    EXPECT_EQ(Store([&](CArchive& ar) { row.Serialize(ar); }),
              Bytes().w(1).w(0).str("ignored").b(1).str("").b(0).str("").b(0).str("").b(0).str("").b(0).str("").b(0)
                  .data);

    // Kinds outside 1 to 3 are kept as stored and carry cells like a text row.
    row.m_kind = ReportRowKind(7);
    row.m_function = ReportFunction(99);
    const QByteArray odd = Store([&](CArchive& ar) { row.Serialize(ar); });
    // A new row has kind Text and function None, so 7 and 99 below can have come from the archive
    // alone.
    Row back;
    Load(odd, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_kind, ReportRowKind(7));
    EXPECT_EQ(back.m_function, ReportFunction(99));
    EXPECT_EQ(back.m_cells, row.m_cells);
    EXPECT_EQ(back.m_justifications, row.m_justifications);
}

TEST(VQReportRow, LoadedCriteriaRowKeepsEmptyCells)
{
    Row back;
    // The words are kind 2 (Criteria), function 2 (Count), then codes from 128 (Results) to 1
    // (Info1). No cell data follows, so the cells keep what the constructor gave them.
    Load(Bytes().w(2).w(2).w(128).w(0).w(0).w(0).w(0).w(1), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_kind, ReportRowKind::Criteria);
    EXPECT_EQ(back.m_function, ReportFunction::Count);
    EXPECT_EQ(back.m_columnCodes[0], ReportColumnCode::Results);
    EXPECT_EQ(back.m_columnCodes[5], ReportColumnCode::Info1);
    for (int c = 0; c < 6; ++c) {
        EXPECT_TRUE(back.m_cells[size_t(c)].empty());
        EXPECT_EQ(back.m_justifications[size_t(c)], ReportCellJustification::Left);
    }
}

TEST(VQReport, DamagedArchivesFail)
{
    // Uses the default six rows, so that the cuts fall inside the rows as well as in the class
    // record, the fields and the font.
    CVQReport report;
    report.m_name = "R";
    const QByteArray good = StoreReport(report);
    // Cut anywhere: the load fails with end of data and frees what it made
    // (the sanitizer build that scripts/test runs checks that).
    for (qsizetype n = 0; n < good.size(); n += 7)
        EXPECT_EQ(LoadError(good.left(n), [](CArchive& ar) { delete ar.ReadObject<CVQReport>(); }),
                  CArchiveException::endOfFile)
            << n;

    // A row that is not a row.
    Bytes wrong;
    // The data ends right after the tag, so a reader that went on without checking the class would
    // report endOfFile rather than badClass.
    wrong.newClass("CVQReport", 2)
        .str("").d(0).d(0).str("R")
        .d(0).d(0).d(0).d(0).d(0).d(0)
        .raw(&report.m_font, 60)
        .d(1)
        .w(1)
        .w(0x8001);   // the report class where a row should be
    EXPECT_EQ(LoadError(wrong, [](CArchive& ar) { delete ar.ReadObject<CVQReport>(); }),
              CArchiveException::badClass);

    // A null where a row should be.
    Bytes gap;
    // The count promises two rows. The first is complete, so the load fails at the second, the
    // null tag 0, with one row already made.
    gap.newClass("CVQReport", 2)
        .str("").d(0).d(0).str("R")
        .d(0).d(0).d(0).d(0).d(0).d(0)
        .raw(&report.m_font, 60)
        .d(1)
        .w(2)
        .newClass("CVQReportRow", 1).w(1).w(0).str("").b(0).str("").b(0).str("").b(0).str("").b(0).str("").b(0)
        .str("").b(0)
        .w(0);
    EXPECT_EQ(LoadError(gap, [](CArchive& ar) { delete ar.ReadObject<CVQReport>(); }),
              CArchiveException::badClass);
}

} // namespace
