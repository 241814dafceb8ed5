#include "document/VQReport.h"

#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/TickCount.h"

IMPLEMENT_SERIAL(CVQReport, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

// Added to the tick count of each new report, so that two reports made
// within one tick still differ.
DWORD g_reportsMade = 0;

} // namespace

CVQReport::CVQReport(bool withRows)
    : m_font(DefaultGuiLogFont())
{
    m_columnWidths.fill(kDefaultColumnWidth);
    // The default GUI font two pixels larger: its height is a negative
    // character height.
    m_font.lfHeight -= 2;
    m_uniqueId = int(GetTickCount() + g_reportsMade++);
    if (withRows) {
        m_rows.reserve(kNewRows);
        for (int i = 0; i < kNewRows; ++i)
            m_rows.push_back(new CVQReportRow);
    }
}

CVQReport::~CVQReport()
{
    DeleteRows();
}

void CVQReport::DeleteRows()
{
    for (CVQReportRow* row : m_rows)
        delete row;
    m_rows.clear();
}

void CVQReport::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_linkTarget << std::int32_t(m_linkMode) << m_linkValue << m_name;
        for (int width : m_columnWidths)
            ar << width;
        ar.Write(&m_font, sizeof m_font);
        ar << m_uniqueId;
        SerializeObjects(ar, m_rows);
        return;
    }
    // The stored schema, asked before any nested object is read. A report
    // read directly (not as an object) has none and carries the id.
    const UINT schema = ar.GetObjectSchema();
    std::int32_t linkMode = 0;
    ar >> m_linkTarget >> linkMode >> m_linkValue >> m_name;
    m_linkMode = ReportLinkMode(linkMode);
    for (int& width : m_columnWidths)
        ar >> width;
    ar.ReadExact(&m_font, sizeof m_font);
    if (schema > 1)
        ar >> m_uniqueId;
    DeleteRows();
    SerializeObjects(ar, m_rows);
    // Every user of a report takes its rows as present: a file may not
    // leave a gap.
    for (const CVQReportRow* row : m_rows)
        if (!row)
            throw CArchiveException(CArchiveException::badClass, "a report row is missing");
}
