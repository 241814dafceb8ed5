/*
 * Answers layout questions about a report's rows and turns cells, functions and column codes into
 * text. What a column means depends on the nearest criteria row above: CriteriaRowAbove finds it,
 * and IsResultCell and TextSpan take it as an argument, so one search can serve a whole row.
 * TextSpan picks its limits from the edges that ColumnEdges computes, and DrawCellText fits a text
 * into a given rectangle. Nothing here changes the report.
 */
#include "reports/ReportCells.h"

#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/FontQt.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Rgn.h"
#include "render/GDI.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace ReportCells {

namespace {

constexpr char kEllipsis[] = "...";

CString FieldName(const CSolvaneDoc* doc, int field)
{
    // Field numbers count from 1 and the names from index 0, so field 2 reads entry 1. Field 1 is
    // refused because both label functions take its name from a resource string.
    if (!doc || field < 2 || field > CSolvaneDoc::kFieldCount)
        return CString();
    return doc->FieldNames()[size_t(field - 1)];
}

CString Total(const CString& name)
{
    CString text = LoadString(kTotalFormat);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

bool EmptyNeighbour(const CVQReportRow& row, const CVQReportRow* criteria, int c)
{
    // A result cell is not free room even while its stored text is empty. The column must be in
    // range, as it is used as an index before IsResultCell checks it.
    return row.m_cells[size_t(c)].empty() && !IsResultCell(row, criteria, c);
}

// The longest prefix of the text that ends on a character boundary and,
// with the ellipsis after it, fits the width.
CString Shortened(CDC& dc, const CString& text, int width)
{
    const int ellipsis = dc.GetTextExtent(kEllipsis, 3).cx;
    size_t fit = 0;
    // Measures the whole prefix at each step and stops at the first that is too wide: with an
    // ellipsis of 9 and a width of 50, prefixes up to 41 are kept. A lead byte moves together with
    // its trail byte. When nothing fits, the ellipsis alone comes back, even if it is wider than
    // the width.
    for (size_t i = 0; i < text.size();) {
        const size_t step = (CodePage::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        if (dc.GetTextExtent(text.data(), int(i + step)).cx + ellipsis > width)
            break;
        i += step;
        fit = i;
    }
    return CString(text.substr(0, fit)) + kEllipsis;
}

// Restricts drawing to a rectangle for its life and gives the DC its clip back.
class ClipTo {
public:
    ClipTo(CDC& dc, const RECT& rect) : m_dc(dc), m_had(dc.GetClipRgn(m_saved) == 1) { dc.IntersectClipRect(rect); }
    ~ClipTo() { m_dc.SelectClipRgn(m_had ? &m_saved : nullptr); }
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    CDC& m_dc;
    // Must stay declared before m_had, whose initialiser fills this region.
    CRgn m_saved;
    bool m_had;
};

}  // namespace

const CVQReportRow* CriteriaRowAbove(const CVQReport& report, int r)
{
    // An index past the end starts the search at the last row; zero or a negative one finds
    // nothing.
    for (int i = std::min(r, int(report.m_rows.size())) - 1; i >= 0; --i) {
        const CVQReportRow* row = report.m_rows[size_t(i)];
        if (row->m_kind == ReportRowKind::Criteria)
            return row;
    }
    return nullptr;
}

bool IsResultCell(const CVQReportRow& row, const CVQReportRow* criteria, int c)
{
    return criteria && row.m_kind == ReportRowKind::Function && c >= 0 && c < CVQReportRow::kColumns &&
           criteria->m_columnCodes[size_t(c)] == ReportColumnCode::Results;
}

bool IsResultCell(const CVQReport& report, int r, int c)
{
    if (r < 0 || r >= int(report.m_rows.size()))
        return false;
    return IsResultCell(*report.m_rows[size_t(r)], CriteriaRowAbove(report, r), c);
}

std::array<int, CVQReportRow::kColumns + 1> ColumnEdges(const CVQReport& report, int x0)
{
    std::array<int, CVQReportRow::kColumns + 1> edges{};
    edges[0] = x0;
    // A negative width counts as zero, so the edges never run backwards: from 10, widths of 50, -5
    // and 30 give 10, 60, 60, 90.
    for (int c = 0; c < CVQReportRow::kColumns; ++c)
        edges[size_t(c + 1)] = edges[size_t(c)] + std::max(0, report.m_columnWidths[size_t(c)]);
    return edges;
}

void TextSpan(const CVQReportRow& row, const CVQReportRow* criteria, const std::array<int, 7>& edges, int c,
              int& left, int& right)
{
    // Growth stops at the first cell that is filled or receives results. A centred text in column
    // 2 with columns 1 and 3 free and 0 and 4 filled gets first 1 and last 3, so it spans edges[1]
    // to edges[4].
    int first = c;
    int last = c;
    if (!IsResultCell(row, criteria, c)) {
        const auto justification = row.m_justifications[size_t(c)];
        if (justification == ReportCellJustification::Right || justification == ReportCellJustification::Centered) {
            while (first > 0 && EmptyNeighbour(row, criteria, first - 1))
                --first;
        }
        if (justification != ReportCellJustification::Right) {
            while (last < CVQReportRow::kColumns - 1 && EmptyNeighbour(row, criteria, last + 1))
                ++last;
        }
    }
    left = edges[size_t(first)];
    right = edges[size_t(last + 1)];
}

void DrawCellText(CDC& dc, const RECT& rect, const CString& text, ReportCellJustification justification)
{
    const int width = rect.right - rect.left;
    if (text.empty() || width <= 0 || rect.bottom <= rect.top)
        return;
    const CString shown = dc.GetTextExtent(text.data(), text.GetLength()).cx > width ? Shortened(dc, text, width) : text;
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // A font taller than the rectangle starts above it: top 10, bottom 20 and height 16 give 7,
    // and the clip then cuts 3 pixels at each end.
    const int y = (rect.top + rect.bottom - int(tm.tmHeight)) / 2;
    int x = rect.left;
    UINT align = TA_LEFT;
    if (justification == ReportCellJustification::Centered) {
        x = (rect.left + rect.right) / 2;
        align = TA_CENTER;
    } else if (justification == ReportCellJustification::Right) {
        x = rect.right;
        align = TA_RIGHT;
    }
    CGDITextAlign alignGuard(&dc, align | TA_TOP);
    CGDIBackMode mode(&dc, TRANSPARENT);
    ClipTo clip(dc, rect);
    dc.TextOut(x, y, shown.data(), shown.GetLength());
}

LOGFONTA CellLogFont(const LOGFONTA& reportFont)
{
    LOGFONTA font = reportFont;
    // The sign survives the scaling and halves round away from zero: -16 becomes -12, and -14
    // (-10.5) becomes -11.
    font.lfHeight = LONG(std::lround(double(reportFont.lfHeight) * 72.0 / 96.0));
    return font;
}

int TextOverhang(const LOGFONTA& font)
{
    const QFontMetrics metrics(QFontForLogFont(font));
    const QRect ink = metrics.tightBoundingRect(QStringLiteral(u"\u00c2\u00c9\u00c5\u00d1\u00d6\u00c7gjpqy|"));
    // Ink above the baseline has a negative top, and QRect's bottom is its last row, hence the 1.
    // A top of -17 with an ascent of 14 gives 3 above, a bottom of 4 with a descent of 4 gives 1
    // below, and the result is 3.
    const int above = -ink.top() - metrics.ascent();
    const int below = ink.bottom() + 1 - metrics.descent();
    return std::max({0, above, below});
}

CString FunctionLabel(const CSolvaneDoc* doc, int function)
{
    if (function >= 1 && function <= 8)
        return LoadString(kFirstFunctionLabel + UINT(function - 1));
    if (function == 9)
        return Total(LoadString(kFieldOneName));
    // Functions 10 to 13 stand for fields 2 to 5.
    if (function >= 10 && function <= 13)
        return Total(FieldName(doc, function - 8));
    return LoadString(kNoFunctionLabel);
}

CString ColumnCodeLabel(const CSolvaneDoc* doc, int code)
{
    switch (code) {
    case 1: return LoadString(kReportCellsNameLabel);
    case 2: case 3: case 4: case 5: return FieldName(doc, code);
    case 6: return LoadString(kFxNameLabel);
    case 128: return LoadString(kResultsLabel);
    default: return LoadString(kUndefinedLabel);
    }
}

std::string ExportText(const CVQReport& report)
{
    std::string out;
    for (const CVQReportRow* row : report.m_rows) {
        if (row->m_kind == ReportRowKind::Criteria)
            continue;
        for (int c = 0; c < CVQReportRow::kColumns; ++c) {
            // Empty cells keep their tabs so that columns line up: A, empty, B and three empty
            // cells give two tabs between A and B and three after B.
            if (c > 0)
                out += '\t';
            out += row->m_cells[size_t(c)];
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace ReportCells
