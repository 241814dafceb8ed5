/*
 * Serializes a report definition: its fixed fields, a list of row descriptors, then the row
 * records those descriptors call for. The same code serves loading and storing, with the archive
 * telling which is under way. When loading, the kind in each descriptor decides which row class is
 * made; when storing, the records already in the report are written in their order. Fields go
 * through one by one in file order, so the sequence of calls is the layout.
 */
#include "formats/vq60/ReportRecords.h"

#include "formats/vq60/VQ60Archive.h"

#include <algorithm>

namespace formatVQ60 {

void PhReportRowInfo::serialize(VQ60Archive& ar)
{
    ar.SerializeByte(m_value0);
    ar.SerializeByte(m_kind);
    ar.SerializeShort(m_value2);
    ar.SerializeLong(m_value4);
}

void PhTextRow::serialize(VQ60Archive& ar)
{
    ar.SerializeLong(m_value0);
    ar.SerializeLong(m_value4);
    ar.SerializeShort(m_value8);
    ar.SerializeByte(m_value10);
    ar.SerializeByte(m_value11);
    ar.SerializeBytes(m_cellFlags.data(), m_cellFlags.size());
    ar.SerializeShort(m_value18);
    ar.SerializeBytes(m_reserved20.data(), m_reserved20.size());
    for (CString& cell : m_cells)
        ar.SerializeString(cell);
}

void PhCriteriaRow::serialize(VQ60Archive& ar)
{
    ar.SerializeLong(m_value0);
    ar.SerializeShort(m_value4);
    ar.SerializeByte(m_value6);
    ar.SerializeByte(m_value7);
    ar.SerializeShorts(m_columnCodes.data(), m_columnCodes.size());
}

void PhFunctionRow::serialize(VQ60Archive& ar)
{
    ar.SerializeLong(m_value0);
    ar.SerializeLong(m_value4);
    ar.SerializeShort(m_value8);
    ar.SerializeByte(m_value10);
    ar.SerializeByte(m_function);
    ar.SerializeBytes(m_cellFlags.data(), m_cellFlags.size());
    // This double starts at byte 18, after 4 + 4 + 2 + 1 + 1 + 6 bytes, where a plain struct would
    // have padding; the row therefore cannot be copied as one block.
    ar.SerializeDouble(m_value18);
    ar.SerializeShort(m_value26);
    ar.SerializeShort(m_value28);
    ar.SerializeBytes(m_reserved30.data(), m_reserved30.size());
    for (CString& cell : m_cells)
        ar.SerializeString(cell);
}

namespace {

// Gives null for kinds other than the three row kinds; PhReport::serialize calls it only for 1 to
// 3.
std::unique_ptr<serializable> MakeRow(std::uint8_t kind)
{
    switch (kind) {
    case PhReportRowInfo::kText: return std::make_unique<PhTextRow>();
    case PhReportRowInfo::kCriteria: return std::make_unique<PhCriteriaRow>();
    case PhReportRowInfo::kFunction: return std::make_unique<PhFunctionRow>();
    default: return nullptr;
    }
}

} // namespace

void PhReport::serialize(VQ60Archive& ar)
{
    ar.SerializeShort(m_value0);
    ar.SerializeString(m_name);
    ar.SerializeTextFormat(m_font);
    ar.SerializeShort(m_value58);
    ar.SerializeShorts(m_widths.data(), m_widths.size());
    ar.SerializeShort(m_value72);
    ar.SerializeShort(m_rowLimit);
    ar.SerializeLong(m_value76);
    ar.SerializeShort(m_value80);
    ar.SerializeLong(m_value82);
    ar.SerializePString(m_shortString);
    ar.SerializeShort(m_value87);
    ar.SerializeShort(m_value89);
    ar.SerializeBytes(m_reserved91.data(), m_reserved91.size());
    m_pageFormat.serialize(ar);
    m_printSettings.serialize(ar);
    // The count must come before the descriptors, since it tells the archive how many there are.
    ar.SerializeLong(m_rowInfoCount);
    ar.SerializeRowInfos(m_rowInfos, m_rowInfoCount);

    // Widened to 64 bits because the limit is signed and the count unsigned. A limit of 10 with 7
    // descriptors gives 7 rows, and a negative limit gives none.
    const std::int64_t rows = std::min<std::int64_t>(m_rowLimit, m_rowInfoCount);
    if (!ar.IsStoring())
        m_rows.clear();
    // The record handled last, needed again for kinds above 3. The pointer stays good while m_rows
    // grows, because the vector moves its unique_ptrs and not the records themselves.
    serializable* last = nullptr;
    std::size_t next = 0;   // storing: the next row record to write
    for (std::int64_t j = 0; j < rows; ++j) {
        const std::uint8_t kind = m_rowInfos[std::size_t(j)].m_kind;
        // Takes no record and leaves last as it is, so a later unknown kind still refers to the
        // row before this one.
        if (kind == PhReportRowInfo::kNone)
            continue;
        if (kind <= PhReportRowInfo::kFunction) {
            if (ar.IsStoring()) {
                // Checked before indexing, since the descriptors and m_rows are separate lists
                // that a caller could fill unevenly.
                if (next >= m_rows.size())
                    throw CInvalidArgException("report has fewer row records than its descriptors");
                last = m_rows[next++].get();
            } else {
                m_rows.push_back(MakeRow(kind));
                last = m_rows.back().get();
            }
        } else if (!last) {
            throw CInvalidArgException("report row of unknown kind before any row record");
        }
        // A kind above 3 arrives here with the previous record, which is read over or written
        // again. Kinds 1, 7, 0, 2 serialize a text row twice and a criteria row once, yet loading
        // leaves just two entries in m_rows.
        last->serialize(ar);
    }
}

} // namespace formatVQ60
