/*
 * Writes reports into the resources of a classic file and reads them back. Writing makes one
 * fixed-size record per report, sorts its rows by kind into chunks and keeps their mixed order in
 * a separate index; reading follows that index and asks one RowReader per kind for its next row. A
 * row is found only by its turn within its kind, so index entries and rows have to be added in
 * step and read in the same order. Limits passed while writing and damage met while reading are
 * raised as exceptions.
 */
#include "formats/classic/ClassicReports.h"

#include "formats/classic/ClassicEncodings.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "kernel/TextParams.h"
#include "model/VQReportRow.h"
#include "document/VQReport.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kReportRecordSize = 416;
constexpr std::size_t kReportNameSlot = 64;
constexpr std::size_t kFieldNameSlot = 32;
// A zero byte, the kind byte, a 16-bit and a 32-bit word: 1 + 1 + 2 + 4 = 8, as
// AppendReportResources pushes them.
constexpr std::size_t kRowIndexEntrySize = 8;
constexpr int kRowsPerChunk = 20;
constexpr int kChunkIdStep = 100;
// Sizes of the row heads, counted after the row's length word. With six columns they come to 4 + 6
// + 2 = 12, 4 + 2 x 6 = 16 and 4 + 6 + 14 = 24; RowRecord has to put exactly these bytes before
// the cells for Next to find them.
constexpr std::size_t kTextRowHead = 12;
constexpr std::size_t kCriteriaRowHead = 16;
constexpr std::size_t kFunctionRowHead = 24;

DWORD ChunkType(ReportRowKind kind)
{
    switch (kind) {
    case ReportRowKind::Criteria: return ClassicResourceType::kReportCriteriaRows;
    case ReportRowKind::Function: return ClassicResourceType::kReportFunctionRows;
    default: return ClassicResourceType::kReportTextRows;
    }
}

// The place of a kind in the writer's chunks and in the reader's readers. The closing flushes and
// the readers' initialisers spell out the same order, so all of them change together.
int KindSlot(ReportRowKind kind)
{
    return kind == ReportRowKind::Criteria ? 1 : kind == ReportRowKind::Function ? 2 : 0;
}

// A cell: its length byte, the text through the writer's table, a NUL.
void AppendCell(std::vector<BYTE>& out, const CString& text)
{
    // The length has a single byte, so a longer text is cut at 255. A cell of n characters takes n
    // + 2 bytes: "abc" takes 5.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out.push_back(BYTE(n));
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(ClassicWriteChar(BYTE(text[i])));
    out.push_back(0);
}

// The body is built first because the 16-bit length put before it counts the body alone, not
// itself. Kinds other than criteria and function take the text layout.
std::vector<BYTE> RowRecord(const CVQReportRow& row)
{
    std::vector<BYTE> body;
    AppendBE16(body, 0);
    switch (row.m_kind) {
    case ReportRowKind::Criteria:
        body.push_back(2);
        body.push_back(0);
        for (ReportColumnCode code : row.m_columnCodes)
            AppendBE16(body, std::uint16_t(code));
        break;
    case ReportRowKind::Function: {
        body.push_back(3);
        const int function = int(row.m_function);
        // The file's function numbers leave out 9: 8 stays 8, 9 is stored as 10. Next takes the
        // step back.
        body.push_back(BYTE(function > 8 ? function + 1 : function));
        for (ReportCellJustification j : row.m_justifications)
            body.push_back(BYTE(j));
        body.insert(body.end(), 14, 0);
        for (const CString& cell : row.m_cells)
            AppendCell(body, cell);
        break;
    }
    default:
        body.push_back(1);
        body.push_back(0);
        for (ReportCellJustification j : row.m_justifications)
            body.push_back(BYTE(j));
        AppendBE16(body, 0);
        for (const CString& cell : row.m_cells)
            AppendCell(body, cell);
        break;
    }
    std::vector<BYTE> out;
    AppendBE16(out, std::uint16_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Chunk 0 of report 7 gets id 7, its chunk 2 gets 207. RowReader::Next forms the same sum to find
// the chunk again, so the two must agree.
std::int16_t ChunkId(int chunk, int report)
{
    const int id = chunk * kChunkIdStep + report;
    // Ids of two reports would meet, or leave the 16-bit range.
    if ((report >= kChunkIdStep && chunk > 0) || id > 0x7FFF)
        throw ClassicWriteLimit("more report rows than report resources can number", ClassicLimit::kReports);
    return std::int16_t(id);
}

// One chunk being filled: its count word, then the rows.
struct Chunk {
    std::vector<BYTE> bytes{0, 0};
    int rows = 0;
    int number = 0;
};

// Writes the chunk and readies it for the next rows. An empty chunk writes nothing and uses up no
// number, so the chunks of a kind are numbered without gaps, as the reader expects. The chunk does
// not know its kind; the caller must pass the one it was filled with.
void Flush(ClassicResourceWriter& resources, Chunk& chunk, ReportRowKind kind, int report)
{
    if (chunk.rows == 0)
        return;
    PutBE16(chunk.bytes.data(), std::uint16_t(chunk.rows));
    resources.Append(ChunkType(kind), ChunkId(chunk.number, report), chunk.bytes);
    chunk.bytes.assign(2, 0);
    chunk.rows = 0;
    ++chunk.number;
}

} // namespace

void AppendReportResources(ClassicResourceWriter& resources, ClassicWriteContext& context,
                           const std::vector<CVQReport*>& reports, const std::array<CString, 5>& fieldNames)
{
    // The report's number becomes a signed 16-bit resource id, counted from 1.
    if (reports.size() > 0x7FFF)
        throw ClassicWriteLimit("more reports than report resources can number", ClassicLimit::kReports);
    int number = 0;
    for (const CVQReport* report : reports) {
        ++number;
        // The record's other fields are zero, which conversion leaves so.
        std::vector<BYTE> out(kReportRecordSize, 0);
        PutBE16(out.data() + 2, 3);
        PutPascalString(out.data() + 8, kReportNameSlot, report->m_name);
        TextParams params;
        params.m_font = report->m_font;
        const ClassicTextStyle style = context.ExportTextParams(params);
        PutBE16(out.data() + 78, std::uint16_t(style.fontNumber));
        PutBE16(out.data() + 80, std::uint16_t(style.size));
        out[82] = style.style;
        PutBE16(out.data() + 84, std::uint16_t(style.justification));
        out[86] = style.lineSpacing;
        out[87] = style.textCase;
        // From 108 up to the field names at 120 there is room for six 16-bit widths.
        for (std::size_t i = 0; i < report->m_columnWidths.size(); ++i)
            PutBE16(out.data() + 108 + 2 * i, std::uint16_t(report->m_columnWidths[i]));
        // The first field name is not stored; names 1 to 4 go to 120, 152, 184 and 216 and end at
        // 248, where the row count stands.
        for (std::size_t i = 0; i < 4; ++i)
            PutPascalString(out.data() + 120 + kFieldNameSlot * i, kFieldNameSlot, fieldNames[i + 1]);
        // ParseReports does not use this count: it takes the number of rows from the size of the
        // index.
        PutBE16(out.data() + 248, std::uint16_t(std::min<std::size_t>(report->m_rows.size(), 0xFFFF)));
        resources.Append(ClassicResourceType::kReport, std::int16_t(number), out);

        std::vector<BYTE> index;
        Chunk chunks[3];
        for (const CVQReportRow* row : report->m_rows) {
            // A row of another kind is indexed as text, matching the default layout RowRecord
            // gives it; otherwise the reader would look for it among the wrong chunks.
            const ReportRowKind kind = row->m_kind == ReportRowKind::Criteria || row->m_kind == ReportRowKind::Function
                                           ? row->m_kind
                                           : ReportRowKind::Text;
            index.push_back(0);
            index.push_back(BYTE(kind));
            AppendBE16(index, 0);
            AppendBE32(index, 1);
            Chunk& chunk = chunks[KindSlot(kind)];
            const std::vector<BYTE> record = RowRecord(*row);
            chunk.bytes.insert(chunk.bytes.end(), record.begin(), record.end());
            // With 45 text rows, report 3 gets chunks 3 and 103 of 20 rows here, and the last 5
            // rows go to 203 in the flush after the loop.
            if (++chunk.rows == kRowsPerChunk)
                Flush(resources, chunk, kind, number);
        }
        Flush(resources, chunks[0], ReportRowKind::Text, number);
        Flush(resources, chunks[1], ReportRowKind::Criteria, number);
        Flush(resources, chunks[2], ReportRowKind::Function, number);
        // Appended even when the report has no rows; the index is then empty.
        resources.Append(ClassicResourceType::kReportRowIndex, std::int16_t(number), index);
    }
}

namespace {

// Walks the rows of one kind of one report, chunk by chunk.
class RowReader {
public:
    RowReader(const ClassicResourceBlock& block, ReportRowKind kind, int report)
        : m_block(block), m_kind(kind), m_report(report)
    {
    }

    // The next row; raises the damage error when its chunk is missing or
    // does not hold it.
    std::unique_ptr<CVQReportRow> Next(ULONGLONG indexOffset);

private:
    std::size_t Take(std::size_t n);
    CString Cell();

    // Held by reference, so the block has to outlive the reader.
    const ClassicResourceBlock& m_block;
    ReportRowKind m_kind;
    int m_report;
    // The chunk to open next, not the one being read.
    int m_chunk = 0;
    const ClassicResource* m_resource = nullptr;
    // Rows of the open chunk not yet read; at 0 the next call opens another chunk.
    int m_left = 0;
    // The read position and its bound, both offsets into the chunk's data. The bound is the
    // chunk's end between rows and the row's end while one is read.
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

std::size_t RowReader::Take(std::size_t n)
{
    // m_pos never passes m_end, so the difference cannot wrap, as m_pos + n might.
    if (n > m_end - m_pos)
        throw ClassicFileDamaged(m_resource->dataOffset + m_pos);
    const std::size_t at = m_pos;
    m_pos += n;
    return at;
}

CString RowReader::Cell()
{
    const std::size_t n = m_resource->data[Take(1)];
    const std::size_t at = Take(n);
    // Steps over the closing NUL; its value is not checked.
    Take(1);
    CString text(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        text[i] = char(ClassicReadChar(m_resource->data[at + i]));
    return text;
}

std::unique_ptr<CVQReportRow> RowReader::Next(ULONGLONG indexOffset)
{
    // A loop rather than a single step, since a chunk may count no rows and is then passed over.
    // Chunk numbers end at 0x7FFF / 100 = 327.
    while (m_left == 0) {
        if (m_chunk > 0x7FFF / kChunkIdStep)
            throw ClassicFileDamaged(indexOffset);
        m_resource = m_block.Find(ChunkType(m_kind), std::int16_t(m_chunk * kChunkIdStep + m_report));
        ++m_chunk;
        if (!m_resource || m_resource->data.size() < 2)
            throw ClassicFileDamaged(indexOffset);
        m_left = GetBE16(m_resource->data.data());
        m_pos = 2;
        m_end = m_resource->data.size();
    }
    --m_left;
    const std::size_t length = GetBE16(m_resource->data.data() + Take(2));
    const std::size_t rowEnd = m_pos + length;
    // The length is checked against the chunk before it becomes the new bound.
    if (length > m_end - m_pos)
        throw ClassicFileDamaged(m_resource->dataOffset + m_pos);
    const std::size_t outerEnd = m_end;
    // Until the row is done, Take stops at the row's own end, so a wrong cell length raises the
    // damage error instead of running into the next row.
    m_end = rowEnd;

    auto row = std::make_unique<CVQReportRow>();
    // The kind is the one the index asked for; the kind byte in the row's own head is not looked
    // at.
    row->m_kind = m_kind;
    const std::size_t head = Take(m_kind == ReportRowKind::Criteria ? kCriteriaRowHead
                                  : m_kind == ReportRowKind::Function ? kFunctionRowHead
                                                                       : kTextRowHead);
    const BYTE* h = m_resource->data.data() + head;
    if (m_kind == ReportRowKind::Criteria) {
        for (std::size_t i = 0; i < CVQReportRow::kColumns; ++i) {
            const std::int16_t code = std::int16_t(GetBE16(h + 4 + 2 * i));
            // A code outside the known ones becomes Undefined, so no invalid enumerator gets into
            // the row.
            const bool known = (code >= 0 && code <= int(ReportColumnCode::FxName)) || code == int(ReportColumnCode::Results);
            row->m_columnCodes[i] = known ? ReportColumnCode(code) : ReportColumnCode::Undefined;
        }
    } else {
        if (m_kind == ReportRowKind::Function) {
            // Undoes the writer's gap: 10 becomes 9, while 8 stays as it is. What lies beyond the
            // last function reads as None.
            int function = h[3];
            if (function > 9)
                --function;
            row->m_function = function <= int(ReportFunction::InfoTotal5) ? ReportFunction(function) : ReportFunction::None;
        }
        for (std::size_t i = 0; i < CVQReportRow::kColumns; ++i) {
            const BYTE j = h[4 + i];
            row->m_justifications[i] = j <= BYTE(ReportCellJustification::Right) ? ReportCellJustification(j)
                                                                                 : ReportCellJustification::Left;
        }
        for (CString& cell : row->m_cells)
            cell = Cell();
    }
    // Goes to the row's stated end even if the cells stopped short of it, so extra bytes in a row
    // do not shift the rows after it.
    m_pos = rowEnd;
    m_end = outerEnd;
    return row;
}

} // namespace

std::vector<std::unique_ptr<CVQReport>> ParseReports(const ClassicResourceBlock& block,
                                                     const ClassicReadContext& context)
{
    std::vector<std::unique_ptr<CVQReport>> out;
    for (int number = 1; number <= 0x7FFF; ++number) {
        const ClassicResource* record = block.Find(ClassicResourceType::kReport, std::int16_t(number));
        if (!record)
            break;
        RecordImage r;
        r.Assign(record->data.data(), record->data.size(), record->dataOffset);
        // The reads through Data() below have no check of their own and rest on this one.
        r.Require(0, kReportRecordSize);
        auto report = std::make_unique<CVQReport>(false);
        report->m_name = GetPascalString(r, 8, kReportNameSlot);
        ClassicTextStyle style;
        style.fontNumber = std::int16_t(GetBE16(r.Data() + 78));
        style.size = std::int16_t(GetBE16(r.Data() + 80));
        style.style = r.GetByte(82);
        style.justification = std::int16_t(GetBE16(r.Data() + 84));
        style.lineSpacing = r.GetByte(86);
        style.textCase = r.GetByte(87);
        context.ImportTextStyle(style.fontNumber, style.size, style.style, report->m_font);
        // Widths are read as signed, and a negative one becomes 0.
        for (std::size_t i = 0; i < report->m_columnWidths.size(); ++i)
            report->m_columnWidths[i] = std::max<int>(0, std::int16_t(GetBE16(r.Data() + 108 + 2 * i)));

        if (const ClassicResource* index = block.Find(ClassicResourceType::kReportRowIndex, std::int16_t(number))) {
            // Each reader keeps its own place. For index kinds 1, 3, 1 the rows are the first text
            // row, the first function row and the second text row.
            RowReader readers[3] = {{block, ReportRowKind::Text, number},
                                    {block, ReportRowKind::Criteria, number},
                                    {block, ReportRowKind::Function, number}};
            // The division drops an incomplete entry at the end.
            const std::size_t entries = index->data.size() / kRowIndexEntrySize;
            for (std::size_t i = 0; i < entries; ++i) {
                const BYTE kind = index->data[i * kRowIndexEntrySize + 1];
                // An entry of an unknown kind takes no row from a reader, so the turns of the
                // others stay right.
                if (kind < 1 || kind > 3)
                    continue;
                const ReportRowKind rowKind = ReportRowKind(kind);
                report->m_rows.push_back(
                    readers[KindSlot(rowKind)].Next(index->dataOffset + i * kRowIndexEntrySize).release());
            }
        }
        out.push_back(std::move(report));
    }
    return out;
}
