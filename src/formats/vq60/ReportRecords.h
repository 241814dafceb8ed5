#pragma once
// The report definitions of a .vq60 drawing: one PhReport per report with its
// row descriptors and the row records that follow them. The system reads
// them; it writes no reports.

#include "formats/vq60/DocumentRecords.h"
#include "formats/vq60/Serializable.h"
#include "formats/vq60/VQ60SubRecords.h"

#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace formatVQ60 {

// One row descriptor (8 bytes).
class PhReportRowInfo : public serializable {
public:
    enum Kind : std::uint8_t { kNone = 0, kText = 1, kCriteria = 2, kFunction = 3 };

    void serialize(VQ60Archive& ar) override;

    std::uint8_t m_value0 = 0;
    std::uint8_t m_kind = 0;
    std::uint16_t m_value2 = 0;
    std::uint32_t m_value4 = 0;

    friend bool operator==(const PhReportRowInfo&, const PhReportRowInfo&) = default;
};

// A text row: 48 bytes and six counted strings.
class PhTextRow : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_value0 = 0;
    std::uint32_t m_value4 = 0;
    std::uint16_t m_value8 = 0;
    std::uint8_t m_value10 = 0;
    std::uint8_t m_value11 = 0;
    std::array<std::uint8_t, 6> m_cellFlags{};
    std::uint16_t m_value18 = 0;
    std::array<std::uint8_t, 28> m_reserved20{};
    std::array<CString, 6> m_cells;

    friend bool operator==(const PhTextRow&, const PhTextRow&) = default;
};

// A criteria row (20 bytes).
class PhCriteriaRow : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_value0 = 0;
    std::uint16_t m_value4 = 0;
    std::uint8_t m_value6 = 0;
    std::uint8_t m_value7 = 0;
    std::array<std::uint16_t, 6> m_columnCodes{};

    friend bool operator==(const PhCriteriaRow&, const PhCriteriaRow&) = default;
};

// A function row: 48 bytes and six counted strings.
class PhFunctionRow : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint32_t m_value0 = 0;
    std::uint32_t m_value4 = 0;
    std::uint16_t m_value8 = 0;
    std::uint8_t m_value10 = 0;
    std::uint8_t m_function = 0;     // 11
    std::array<std::uint8_t, 6> m_cellFlags{};
    double m_value18 = 0;
    std::uint16_t m_value26 = 0;
    std::uint16_t m_value28 = 0;
    std::array<std::uint8_t, 18> m_reserved30{};
    std::array<CString, 6> m_cells;

    friend bool operator==(const PhFunctionRow&, const PhFunctionRow&) = default;
};

// A report. After its fixed fields come n row descriptors, then one row
// record for each descriptor below min(row limit, n) whose kind is 1, 2 or
// 3, of the class its kind names. A descriptor of kind 0 has no record; one
// of any other kind reads the record of the class last made again, into
// that record.
class PhReport : public serializable {
public:
    void serialize(VQ60Archive& ar) override;

    std::uint16_t m_value0 = 0;
    CString m_name;
    PhTextFormat m_font;
    std::uint16_t m_value58 = 0;
    std::array<std::uint16_t, 6> m_widths{};
    std::uint16_t m_value72 = 0;
    std::int16_t m_rowLimit = 0;
    std::uint32_t m_value76 = 0;
    std::uint16_t m_value80 = 0;
    std::uint32_t m_value82 = 0;
    CString m_shortString;
    std::uint16_t m_value87 = 0;
    std::uint16_t m_value89 = 0;
    std::array<std::uint8_t, 32> m_reserved91{};
    FlatPageFormat m_pageFormat;
    FlatPrintSettings m_printSettings;
    std::uint32_t m_rowInfoCount = 0;
    std::vector<PhReportRowInfo> m_rowInfos;
    // The row records in the order they were made.
    std::vector<std::unique_ptr<serializable>> m_rows;
};

} // namespace formatVQ60
