#pragma once
// CVQReportRow: one row of a report. A text row holds six free texts; a
// criteria row says, column by column, what the columns of the function rows
// below it mean; a function row names a function that counts or totals the
// drawing's objects, and its six cells are filters and result cells.

#include "platform/CString.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>

enum class ReportRowKind : std::int16_t {
    Text = 1,
    Criteria = 2,
    Function = 3,
};

enum class ReportFunction : std::int16_t {
    None = 0,
    Area = 1,           // sum of the objects' total areas
    Count = 2,          // number of matching objects
    Height = 3,
    Length = 4,         // sum of the objects' largest sizes
    Perimeter = 5,
    Width = 6,
    XDim = 7,           // sum of the extent widths
    YDim = 8,           // sum of the extent heights
    InfoTotal1 = 9,     // totals of information fields 1 to 5
    InfoTotal2 = 10,
    InfoTotal3 = 11,
    InfoTotal4 = 12,
    InfoTotal5 = 13,
};

// What a column of a criteria row makes of the function rows below it.
enum class ReportColumnCode : std::int16_t {
    Undefined = 0,      // plays no part in evaluation
    Info1 = 1,          // filter on information fields 1 to 5
    Info2 = 2,
    Info3 = 3,
    Info4 = 4,
    Info5 = 5,
    FxName = 6,         // shows the function's label
    Results = 128,      // receives the result
};

// Also the values of the text-drawing and edit-control alignment flags.
enum class ReportCellJustification : std::uint8_t {
    Left = 0,
    Centered = 1,
    Right = 2,
};

class CVQReportRow : public CObject {
    DECLARE_SERIAL(CVQReportRow)
public:
    static constexpr int kColumns = 6;

    // A text row with six empty left-aligned cells.
    CVQReportRow() = default;
    ~CVQReportRow() override = default;

    // kind, function, then six column codes for a criteria row, or six cells
    // each followed by its justification for any other kind. Kind and
    // function are taken as stored.
    void Serialize(CArchive& ar) override;

    ReportRowKind m_kind = ReportRowKind::Text;
    ReportFunction m_function = ReportFunction::None;
    // Meaningful in criteria rows only.
    std::array<ReportColumnCode, kColumns> m_columnCodes{};
    // Ignored in criteria rows.
    std::array<ReportCellJustification, kColumns> m_justifications{};
    std::array<CString, kColumns> m_cells;
};
