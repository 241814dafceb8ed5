#pragma once
// What the report windows share about a report's cells: which cells receive
// results, how far a text may flow into its empty neighbours, how a cell
// text is drawn on one line with an end ellipsis, the labels of functions
// and column codes, the cell font, and the report as a tab-separated text.

#include "model/VQReportRow.h"
#include "platform/CString.h"
#include "platform/Font.h"
#include "platform/Win32.h"

#include <array>
#include <string>

class CDC;
class CSolvaneDoc;
class CVQReport;

namespace ReportCells {

// The nearest criteria row above row r (r itself excluded); null when none.
const CVQReportRow* CriteriaRowAbove(const CVQReport& report, int r);

// True for a function row's cell in a column that the criteria row above it
// codes Results.
bool IsResultCell(const CVQReport& report, int r, int c);
bool IsResultCell(const CVQReportRow& row, const CVQReportRow* criteria, int c);

// The left edges of the six columns, starting at x0, and the right edge of
// the last.
std::array<int, CVQReportRow::kColumns + 1> ColumnEdges(const CVQReport& report, int x0);

// The span [left, right) of the text of cell c of the row: the cell itself,
// grown over empty neighbours that are no result cells, leftwards for a
// right or centred text and rightwards for a left or centred one. A result
// cell keeps its own span.
void TextSpan(const CVQReportRow& row, const CVQReportRow* criteria, const std::array<int, 7>& edges, int c,
              int& left, int& right);

// The text on one line, vertically centred in the rectangle, aligned by the
// justification, cut with "..." when it is wider than the rectangle; in the
// DC's font and text colour, transparent background.
void DrawCellText(CDC& dc, const RECT& rect, const CString& text, ReportCellJustification justification);

// The font of the cells: the report's font with its height scaled by 72/96.
LOGFONTA CellLogFont(const LOGFONTA& reportFont);
// The room a row needs above and below the font's own height for its text
// to show whole, the same on each side so that the text stays centred:
// some faces draw the accents of capitals ("É") above their ascent, or
// tails below their descent.
int TextOverhang(const LOGFONTA& font);

// The label of a function: string 230 for none, 231 to 238, and "Total
// (%s)" with "Name" or the document's names of fields 2 to 5.
CString FunctionLabel(const CSolvaneDoc* doc, int function);
// The label of a column code: "Undefined", "Name", the document's names of
// fields 2 to 5, "Fx Name" or "Results".
CString ColumnCodeLabel(const CSolvaneDoc* doc, int code);

// Every row that is no criteria row as its six cells separated by tabs and
// ended by CR LF, in the stored bytes.
std::string ExportText(const CVQReport& report);

}  // namespace ReportCells
