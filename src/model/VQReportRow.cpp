/*
 * Stores and loads one report row, whose kind, written first, decides whether six column codes or
 * six cells with justifications follow.
 */
#include "model/VQReportRow.h"

#include "platform/Archive.h"

IMPLEMENT_SERIAL(CVQReportRow, CObject, 1)

void CVQReportRow::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << std::int16_t(m_kind) << std::int16_t(m_function);
        if (m_kind == ReportRowKind::Criteria) {
            for (ReportColumnCode code : m_columnCodes)
                ar << std::int16_t(code);
        } else {
            for (int i = 0; i < kColumns; ++i)
                ar << m_cells[size_t(i)] << BYTE(m_justifications[size_t(i)]);
        }
        return;
    }
    std::int16_t kind = 0, function = 0;
    ar >> kind >> function;
    m_kind = ReportRowKind(kind);
    m_function = ReportFunction(function);
    // The kind must be set before this test, as it selects the layout to read. An unknown kind is
    // read as cells, just as it was written. Arrays belonging to the other layout keep their
    // former contents.
    if (m_kind == ReportRowKind::Criteria) {
        for (ReportColumnCode& code : m_columnCodes) {
            std::int16_t value = 0;
            ar >> value;
            code = ReportColumnCode(value);
        }
    } else {
        for (int i = 0; i < kColumns; ++i) {
            BYTE justification = 0;
            ar >> m_cells[size_t(i)] >> justification;
            m_justifications[size_t(i)] = ReportCellJustification(justification);
        }
    }
}
