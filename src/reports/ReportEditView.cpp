/*
 * Paints a report as a scrolling grid and turns mouse and key input into changes of its rows,
 * column widths, codes and cell texts. Geometry is kept in logical coordinates, that is,
 * unscrolled grid pixels; m_scroll is subtracted to reach the window and added to mouse points. A
 * press runs a tracking loop that ends on release or lost capture, and then leaves a selection,
 * opens a menu or places one line edit over a cell. The selection is four indices with -1 for
 * none. Row height and scroll ranges are derived from the font, the rows and the widths, so
 * UpdateGeometry must follow a change to these.
 */
#include "reports/ReportEditView.h"

#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "platform/Brush.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "platform/Rgn.h"
#include "platform/SystemMetrics.h"
#include "platform/WidgetTrackSource.h"
#include "render/GDI.h"
#include "reports/ReportCells.h"
#include "reports/ReportClone.h"
#include "widgets/WidgetPaint.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The dots of the grid's pattern.
constexpr COLORREF kGridColor = RGB(0x80, 0x80, 0x80);

// The row-style menu and the criteria menu.
constexpr UINT kMenuTextRow = 4465;
constexpr UINT kMenuCriteriaRow = 4466;
// The ids run without gaps, so that a function number and its id convert by adding or subtracting:
// function 1 is 4467 and function 13 is 4479.
constexpr UINT kMenuFirstFunction = 4467;   // + function - 1, up to 4479
constexpr UINT kMenuLastFunction = 4479;
constexpr UINT kMenuUndefined = 4565;
constexpr UINT kMenuFirstField = 4566;      // fields 1 to 5: 4566 to 4570
constexpr UINT kMenuResults = 4571;
constexpr UINT kMenuFxName = 4572;

// The small triangles of the row buttons and the criteria cells.
void DrawRightTriangle(CDC& dc, int cx, int cy, COLORREF color)
{
    // Four one-pixel columns, 7, 5, 3 and 1 pixels high, make the triangle. With the centre at 10,
    // 10 the first covers x 8 and y 7 to 13, the last only the pixel at 11, 10.
    for (int i = 0; i < 4; ++i)
        dc.FillSolidRect(RECT{cx - 2 + i, cy - 3 + i, cx - 1 + i, cy + 4 - i}, color);
}

void DrawDownTriangle(CDC& dc, int cx, int cy, COLORREF color)
{
    // The same shape lying on its side: four rows that narrow from 7 pixels to 1 on the way down.
    for (int i = 0; i < 4; ++i)
        dc.FillSolidRect(RECT{cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, color);
}

RECT Inset(RECT r, int left, int top, int right, int bottom)
{
    // Positive amounts shrink the rectangle on that side.
    return RECT{r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

TEXTMETRIC MeasureFont(const LOGFONTA& lf)
{
    // Font metrics need a device context, and a one-pixel image is enough to make one before the
    // view has painted anything.
    QImage image(1, 1, QImage::Format_RGB32);
    CDC dc(image);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    return tm;
}

QFont QFontOf(const LOGFONTA& lf)
{
    QFont font(InstalledFaceFor(lf));
    // A LOGFONT height may be negative, while Qt takes only positive pixel sizes: -13 becomes 13.
    // A height of 0 leaves the choice open, and 12 is used for it.
    font.setPixelSize(std::max(1, lf.lfHeight == 0 ? 12 : int(std::abs(lf.lfHeight))));
    font.setBold(lf.lfWeight >= FW_BOLD);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

Qt::Alignment AlignmentOf(ReportCellJustification j)
{
    switch (j) {
    case ReportCellJustification::Centered: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ReportCellJustification::Right: return Qt::AlignRight | Qt::AlignVCenter;
    // Left is also what a value outside the enumeration gets.
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

CReportEditView::CReportEditView(CSolvaneDoc* document, QWidget* parent) : CBackBufferWnd(parent)
{
    // Lets the grid take the focus by click as well as by Tab, so that it receives key events when
    // no cell is open.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the split cursor over a
    // column boundary would not appear beforehand.
    setMouseTracking(true);
    if (document)
        document->AddView(this);
}

CReportEditView::~CReportEditView() = default;

CSolvaneDoc* CReportEditView::GetDocument() const
{
    // The cast is unchecked. It holds as long as the view is attached to a CSolvaneDoc, as the
    // constructor does it.
    return static_cast<CSolvaneDoc*>(CView::GetDocument());
}

// ---- life -----------------------------------------------------------------------------------

void CReportEditView::OnInitialUpdate()
{
    CSolvaneDoc* doc = GetDocument();
    // The view stays with the report that is current at this moment; when another one becomes
    // current later, nothing here follows it.
    m_pReport = doc ? doc->CurrentReport() : nullptr;
    if (m_setTitle && m_pReport)
        m_setTitle(CodePage::ToQString(m_pReport->m_name));
    m_headerLogFont = DefaultGuiLogFont();
    // The cell font comes before the geometry, since the row height is measured from it.
    MakeCellFont();
    m_firstRow = m_lastRow = m_firstColumn = m_lastColumn = -1;
    UpdateGeometry();
    Invalidate();
}

void CReportEditView::OnUpdate(CView*, long hint, void* object)
{
    switch (hint) {
    case kHintReportRenamed:
        // The title is read again whichever report was renamed; for another report this sets the
        // same text.
        if (m_setTitle && m_pReport)
            m_setTitle(CodePage::ToQString(m_pReport->m_name));
        break;
    case kHintReportRemoved:
        // The hint goes to views of other reports too, so only the view whose own report is
        // removed lets go of it and closes.
        if (object == m_pReport) {
            EndCellEdit();
            m_pReport = nullptr;
            if (m_closeFrame)
                m_closeFrame();
        }
        break;
    case kHintBeforeRestore:
        // The edit control would write into the report that goes.
        EndCellEdit();
        // The restore may put new objects in place of the old reports, so the pointer is given up
        // and the id remembered to find the report again. Id 0 stands for no report.
        m_reportId = m_pReport ? m_pReport->m_uniqueId : 0;
        m_pReport = nullptr;
        break;
    case kHintAfterRestore: {
        CSolvaneDoc* doc = GetDocument();
        // The report may be absent from the restored state. Then nothing is left to show and the
        // window closes.
        m_pReport = (doc && m_reportId != 0) ? doc->FindReportById(m_reportId) : nullptr;
        if (!m_pReport) {
            if (m_closeFrame)
                m_closeFrame();
            break;
        }
        // The restored report can have fewer rows, so the old selection indices are dropped, and
        // font, row height and scroll ranges are worked out anew.
        m_firstRow = m_lastRow = m_firstColumn = m_lastColumn = -1;
        MakeCellFont();
        UpdateGeometry();
        Invalidate();
        break;
    }
    default:
        break;
    }
}

void CReportEditView::OnActivateView(bool activate)
{
    // While a cell is open the keys belong to its edit control, so activating the window puts the
    // focus back there.
    if (activate && m_pEdit)
        m_pEdit->setFocus();
}

// ---- geometry -------------------------------------------------------------------------------

void CReportEditView::MakeCellFont()
{
    // Without a report the last font is kept, so the geometry can still be measured.
    if (m_pReport)
        m_cellLogFont = ReportCells::CellLogFont(m_pReport->m_font);
}

void CReportEditView::UpdateGeometry()
{
    // A row holds the text height, the overhang above and below, and one pixel for the dotted line
    // at its bottom: a height of 16 and an overhang of 1 give 19. It is at least 1 because RowAt
    // divides by it.
    m_rowHeight = std::max<int>(1, MeasureFont(m_cellLogFont).tmHeight + 1 + 2 * ReportCells::TextOverhang(m_cellLogFont));
    const int rows = m_pReport ? int(m_pReport->m_rows.size()) : 0;
    // Entry 6 of the edges is the right side of the whole grid. Without a report only the label
    // column counts.
    const int width = m_pReport ? ReportCells::ColumnEdges(*m_pReport, kLabelWidth)[6] : kLabelWidth;
    m_scrollSize = SIZE{width, kHeaderHeight + rows * m_rowHeight};
    if (m_pHorizontal) {
        // The range is what does not fit: a grid 700 wide in a view 480 wide scrolls from 0 to
        // 220, and one that fits gets a range of 0.
        m_pHorizontal->setRange(0, std::max(0, int(m_scrollSize.cx) - this->width()));
        m_pHorizontal->setPageStep(std::max(1, this->width()));
        m_pHorizontal->setSingleStep(16);
    }
    if (m_pVertical) {
        m_pVertical->setRange(0, std::max(0, int(m_scrollSize.cy) - height()));
        m_pVertical->setPageStep(std::max(1, height()));
        m_pVertical->setSingleStep(std::max(1, m_rowHeight));
    }
    // The grid may have become smaller than the old offset allows, so the offset is sent through
    // the clamping again.
    ScrollTo(m_scroll);
}

void CReportEditView::SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical)
{
    // Bar and view drive each other: a moved bar calls ScrollTo, and ScrollTo sets the bars. The
    // circle ends because ScrollTo returns when the offset is already the one asked for.
    m_pHorizontal = horizontal;
    m_pVertical = vertical;
    if (horizontal)
        connect(horizontal, &QScrollBar::valueChanged, this, [this](int x) { ScrollTo(POINT{x, m_scroll.y}); });
    if (vertical)
        connect(vertical, &QScrollBar::valueChanged, this, [this](int y) { ScrollTo(POINT{m_scroll.x, y}); });
}

void CReportEditView::ScrollTo(POINT logical)
{
    // Callers may pass any offset, also a negative one or one past the end; it is brought into the
    // scrollable range here.
    const POINT limit{std::max(0, int(m_scrollSize.cx) - width()), std::max(0, int(m_scrollSize.cy) - height())};
    const POINT to{std::clamp(int(logical.x), 0, int(limit.x)), std::clamp(int(logical.y), 0, int(limit.y))};
    if (to.x == m_scroll.x && to.y == m_scroll.y)
        return;
    const POINT delta{to.x - m_scroll.x, to.y - m_scroll.y};
    // The offset must be stored before the bars are set. Their valueChanged signal calls back into
    // this method, which then finds nothing left to do.
    m_scroll = to;
    if (m_pEdit)
        m_pEdit->move(m_pEdit->pos() - QPoint(delta.x, delta.y));
    if (m_pHorizontal)
        m_pHorizontal->setValue(m_scroll.x);
    if (m_pVertical)
        m_pVertical->setValue(m_scroll.y);
    Invalidate();
}

RECT CReportEditView::ColumnHeaderRect(int c) const
{
    // The result is in logical coordinates and the report must not be null; the same goes for
    // CellRect.
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    return RECT{edges[size_t(c)], 0, edges[size_t(c + 1)], kHeaderHeight};
}

RECT CReportEditView::CellRect(int r, int c) const
{
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    const int top = kHeaderHeight + r * m_rowHeight;
    return RECT{edges[size_t(c)], top, edges[size_t(c + 1)], top + m_rowHeight};
}

int CReportEditView::RowAt(int y) const
{
    // Takes a logical y and returns -1 for the header, for the space below the last row and when
    // there is no report.
    if (!m_pReport || y < kHeaderHeight)
        return -1;
    // With rows 20 high, a point 45 pixels below the header is in row 2, since 45 / 20 is 2.
    const int r = (y - kHeaderHeight) / m_rowHeight;
    return r < int(m_pReport->m_rows.size()) ? r : -1;
}

int CReportEditView::ColumnAt(int x) const
{
    if (!m_pReport)
        return -1;
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    for (int c = 0; c < CVQReportRow::kColumns; ++c) {
        // The left edge belongs to the column and the right edge to the next one. A hidden column
        // has equal edges, so no point falls into it.
        if (x >= edges[size_t(c)] && x < edges[size_t(c + 1)])
            return c;
    }
    return -1;
}

void CReportEditView::InvalidateLogical(const RECT& logical)
{
    // InvalidateRect works in window coordinates, so the scroll offset is taken off first.
    const RECT client{logical.left - m_scroll.x, logical.top - m_scroll.y, logical.right - m_scroll.x,
                      logical.bottom - m_scroll.y};
    InvalidateRect(&client);
}

// ---- painting -------------------------------------------------------------------------------

void CReportEditView::OnPaint(CDC& dc)
{
    // The background is filled in either case, so a view that has lost its report shows an empty
    // window.
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_WINDOW));
    if (!m_pReport || !GetDocument())
        return;
    // Moving the origin lets the drawing code work in logical coordinates throughout. The header
    // scrolls away with the rows for the same reason.
    dc.SetViewportOrg(-m_scroll.x, -m_scroll.y);
    OnDraw(dc);
}

void CReportEditView::OnDraw(CDC& dc)
{
    // Without selected columns one pass is enough: whole selected rows are found row by row in
    // DrawGrid.
    if (m_firstColumn < 0) {
        DrawGrid(dc, false);
        return;
    }
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    // With selected columns the grid is drawn twice, once outside the band of these columns and
    // once inside it, each time clipped to its part. This way DrawGrid need not know about partly
    // selected rows.
    const int bandLeft = edges[size_t(m_firstColumn)];
    const int bandRight = edges[size_t(m_lastColumn + 1)];
    const int bottom = m_scroll.y + height();
    CRgn saved;
    // Only a return of 1 means that a clip region was set. Otherwise null is selected later, which
    // takes the clipping off again.
    const bool hadClip = dc.GetClipRgn(saved) == 1;

    // Outside the band nothing shows selected.
    CRgn band;
    // A clip region is in device coordinates, so the scroll offset is subtracted here, while
    // IntersectClipRect further down takes logical ones.
    band.CreateRectRgn(bandLeft - m_scroll.x, 0, bandRight - m_scroll.x, bottom - m_scroll.y + 1);
    dc.ExtSelectClipRgn(&band, RGN_DIFF);
    // A block of cells also sets the row indices. Without this flag the selected rows would be
    // highlighted over their full width in this pass.
    m_bSuspendRowSelection = true;
    DrawGrid(dc, false);
    m_bSuspendRowSelection = false;

    dc.SelectClipRgn(hadClip ? &saved : nullptr);
    dc.IntersectClipRect(RECT{bandLeft, m_scroll.y, bandRight, bottom + 1});
    // Columns without rows mean that whole columns are selected, so every row is highlighted
    // inside the band. With rows, IsRowSelected decides for each.
    DrawGrid(dc, m_firstRow < 0);
    dc.SelectClipRgn(hadClip ? &saved : nullptr);
}

void CReportEditView::DrawGrid(CDC& dc, bool highlightAll)
{
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    const int right = edges[6];
    // The grid's pattern: grey dots on the window colour.
    CBrush* grid = CDC::GetHalftoneBrush();
    auto gridFill = [&dc, grid](const RECT& r) {
        CGDITextColor dots(&dc, kGridColor);
        CGDIBackColor ground(&dc, GetSysColor(COLOR_WINDOW));
        dc.FillRect(r, grid);
    };

    CFont headerFont;
    headerFont.CreateFontIndirect(&m_headerLogFont);
    CFont cellFont;
    cellFont.CreateFontIndirect(&m_cellLogFont);
    // The header font stays selected for the labels. Each text or function row puts the cell font
    // on top of it and drops it at the end of its turn.
    CGDIObject<CFont> fontGuard(&dc, &headerFont);

    // The corner.
    const RECT corner{0, 0, kLabelWidth, kHeaderHeight};
    DrawPushButtonFrame(dc, corner, false);
    {
        CGDITextColor text(&dc, GetSysColor(COLOR_BTNTEXT));
        ReportCells::DrawCellText(dc, corner, LoadString(kCloneText), ReportCellJustification::Centered);
    }
    // The column headers.
    for (int c = 0; c < CVQReportRow::kColumns; ++c) {
        // A width of 0 hides the column, here as well as in the criteria rows and the cells.
        if (m_pReport->m_columnWidths[size_t(c)] > 0)
            DrawPushButtonFrame(dc, ColumnHeaderRect(c), IsColumnSelected(c));
    }

    const CVQReportRow* criteria = nullptr;
    const int rows = int(m_pReport->m_rows.size());
    const RECT visibleBand{m_scroll.x, 0, m_scroll.x + width(), 0};
    for (int r = 0; r < rows; ++r) {
        const CVQReportRow& row = *m_pReport->m_rows[size_t(r)];
        const int top = kHeaderHeight + r * m_rowHeight;
        const int bottom = top + m_rowHeight;
        const bool selected = highlightAll || (!m_bSuspendRowSelection && IsRowSelected(r));
        // The criteria row is noted before rows out of sight are skipped. One that is scrolled off
        // the top still decides how the visible rows below it are drawn.
        if (row.m_kind == ReportRowKind::Criteria)
            criteria = &row;
        // Only rows that meet the clip region are drawn, which also keeps the two passes of OnDraw
        // cheap.
        if (!dc.RectVisible(RECT{visibleBand.left, top, visibleBand.right, bottom}))
            continue;

        const RECT button{0, top, kRowButtonWidth, bottom};
        DrawPushButtonFrame(dc, button, false);
        DrawRightTriangle(dc, (button.left + button.right) / 2, (top + bottom) / 2, GetSysColor(COLOR_BTNTEXT));

        if (row.m_kind == ReportRowKind::Criteria) {
            const RECT label{kRowButtonWidth, top, kLabelWidth, bottom};
            DrawPushButtonFrame(dc, label, selected);
            CGDITextColor text(&dc, GetSysColor(COLOR_BTNTEXT));
            ReportCells::DrawCellText(dc, Inset(label, 3, 1, 3, 3), LoadString(kCriteriaText),
                                      ReportCellJustification::Centered);
            for (int c = 0; c < CVQReportRow::kColumns; ++c) {
                if (m_pReport->m_columnWidths[size_t(c)] <= 0)
                    continue;
                const RECT cell{edges[size_t(c)], top, edges[size_t(c + 1)], bottom};
                DrawPushButtonFrame(dc, cell, selected);
                // A narrower cell has no room for text and triangle and stays a bare button. In a
                // cell that ends at 100 the text stops at 87 and the triangle covers 89 to 95.
                if (cell.right - cell.left > 16) {
                    ReportCells::DrawCellText(dc, Inset(cell, 3, 1, 13, 3),
                                              GetColumnCodeLabel(int(row.m_columnCodes[size_t(c)])),
                                              ReportCellJustification::Centered);
                    DrawDownTriangle(dc, cell.right - 11 + 3, (top + bottom) / 2, GetSysColor(COLOR_BTNTEXT));
                }
            }
            continue;
        }

        const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        const COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        // The label part is filled separately from the cells. It stays blank in a text row and
        // shows the function's label in a function row.
        dc.FillSolidRect(RECT{kRowButtonWidth, top, kLabelWidth, bottom}, back);
        if (row.m_kind == ReportRowKind::Function) {
            CGDITextColor text(&dc, fore);
            ReportCells::DrawCellText(dc, RECT{kRowButtonWidth, top, kLabelWidth, bottom},
                                      GetFunctionLabel(int(row.m_function)), ReportCellJustification::Centered);
        }
        dc.MoveTo(kRowButtonWidth, bottom - 1);
        dc.LineTo(kLabelWidth - 1, bottom - 1);
        dc.LineTo(kLabelWidth - 1, top - 1);
        dc.FillSolidRect(RECT{kLabelWidth, top, right, bottom}, back);
        gridFill(RECT{kLabelWidth, bottom - 1, right, bottom});
        // These are the right sides of the first five columns. The right side of the last one is
        // drawn as a solid line after the loop.
        for (int k = 0; k <= 4; ++k) {
            const int x = edges[size_t(k + 1)] - 1;
            gridFill(RECT{x, top, x + 1, bottom});
        }
        CGDIObject<CFont> cellFontGuard(&dc, &cellFont);
        CGDITextColor text(&dc, fore);
        for (int c = 0; c < CVQReportRow::kColumns; ++c) {
            const int w = m_pReport->m_columnWidths[size_t(c)];
            if (w <= 0)
                continue;
            // A result cell gets the dotted pattern and no text, even if its string is not empty;
            // IsEditable refuses the same cells.
            if (ReportCells::IsResultCell(row, criteria, c)) {
                const int x = edges[size_t(c)] - 1;
                gridFill(RECT{x, top, x + w, bottom});
                continue;
            }
            const CString& value = row.m_cells[size_t(c)];
            if (value.empty())
                continue;
            int left = 0;
            int textRight = 0;
            // BeginCellEdit takes its span from the same call, so the edit control lies where the
            // text is painted. A change to one has to be made in the other.
            ReportCells::TextSpan(row, criteria, edges, c, left, textRight);
            ReportCells::DrawCellText(dc, RECT{left + 1, top, textRight - 2, bottom}, value,
                                      row.m_justifications[size_t(c)]);
        }
    }
    // The closing lines come after the rows, because the row fills and dots would paint over them.
    const int last = kHeaderHeight + rows * m_rowHeight;
    dc.MoveTo(right - 1, kHeaderHeight);
    dc.LineTo(right - 1, last - 1);
    dc.LineTo(kLabelWidth - 1, last - 1);
}

// ---- labels ---------------------------------------------------------------------------------

CString CReportEditView::GetFunctionLabel(int function) const
{
    return ReportCells::FunctionLabel(GetDocument(), function);
}

CString CReportEditView::GetColumnCodeLabel(int code) const
{
    return ReportCells::ColumnCodeLabel(GetDocument(), code);
}

// ---- rows and codes -------------------------------------------------------------------------

bool CReportEditView::SetRowStyle(int r, ReportRowKind kind, ReportFunction function)
{
    // The result tells whether anything changed. The menu code marks the document as modified and
    // repaints only then.
    if (!m_pReport || r < 0 || r >= int(m_pReport->m_rows.size()))
        return false;
    CVQReportRow& row = *m_pReport->m_rows[size_t(r)];
    // Choosing the present style again must stop here: for a criteria row the code below would
    // wipe its column codes.
    if (row.m_kind == kind && row.m_function == function)
        return false;
    row.m_kind = kind;
    row.m_function = function;
    if (kind == ReportRowKind::Criteria) {
        // A new criteria row starts from nothing: no column has a code except the last, which
        // takes the results, and the former texts and alignments go.
        row.m_columnCodes.fill(ReportColumnCode::Undefined);
        row.m_columnCodes[5] = ReportColumnCode::Results;
        for (CString& cell : row.m_cells)
            cell.clear();
        row.m_justifications.fill(ReportCellJustification::Left);
    } else if (kind == ReportRowKind::Function) {
        // A function row carries the function's name in each column that the criteria row above
        // codes as FxName, replacing the text there. Without a criteria row above, the cells stay
        // as they are.
        if (const CVQReportRow* criteria = ReportCells::CriteriaRowAbove(*m_pReport, r)) {
            for (int c = 0; c < CVQReportRow::kColumns; ++c) {
                if (criteria->m_columnCodes[size_t(c)] == ReportColumnCode::FxName)
                    row.m_cells[size_t(c)] = GetFunctionLabel(int(function));
            }
        }
    }
    return true;
}

bool CReportEditView::SetColumnCode(int r, int c, ReportColumnCode code)
{
    if (!m_pReport || r < 0 || r >= int(m_pReport->m_rows.size()) || c < 0 || c >= CVQReportRow::kColumns)
        return false;
    CVQReportRow& row = *m_pReport->m_rows[size_t(r)];
    // An unchanged code returns false, so the caller neither marks the document nor repaints.
    if (row.m_columnCodes[size_t(c)] == code)
        return false;
    row.m_columnCodes[size_t(c)] = code;
    if (code == ReportColumnCode::FxName) {
        // A criteria row governs the rows down to the next one. With criteria rows at 2 and 7, a
        // change in row 2 fills the function rows among 3 to 6. Text rows keep their cells.
        // SetRowStyle does the same from the other side.
        for (size_t i = size_t(r) + 1; i < m_pReport->m_rows.size(); ++i) {
            CVQReportRow& below = *m_pReport->m_rows[i];
            if (below.m_kind == ReportRowKind::Criteria)
                break;
            if (below.m_kind == ReportRowKind::Function)
                below.m_cells[size_t(c)] = GetFunctionLabel(int(below.m_function));
        }
    }
    return true;
}

void CReportEditView::SetModified()
{
    if (CSolvaneDoc* doc = GetDocument())
        doc->SetModifiedFlag();
}

// ---- mouse ----------------------------------------------------------------------------------

std::unique_ptr<TrackSource> CReportEditView::CaptureMouse()
{
    // A factory, when set, supplies the mouse events in place of the widget. The tracking loops
    // use only the TrackSource interface and work the same with either.
    if (m_trackFactory)
        return m_trackFactory();
    auto source = std::make_unique<WidgetTrackSource>(this);
    if (GetDocument())
        source->Keep(static_cast<const void*>(GetDocument()));
    return source;
}

bool CReportEditView::IsOverColumnBoundary(POINT client) const
{
    if (!m_pReport)
        return false;
    // The test is the one OnLButtonDown makes for a press, so the split cursor shows where a drag
    // would resize.
    const POINT p{client.x + m_scroll.x, client.y + m_scroll.y};
    if (p.y >= kHeaderHeight || p.x <= kLabelWidth)
        return false;
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    for (int c = 0; c < CVQReportRow::kColumns; ++c) {
        // The line of a boundary is the last pixel of its column: an edge at 200 has its line at
        // 199, and kBoundarySlop pixels on either side count as well.
        if (std::abs(p.x - (edges[size_t(c + 1)] - 1)) <= kBoundarySlop)
            return true;
    }
    return false;
}

bool CReportEditView::TrackButtonClick(const RECT& logical, POINT& point)
{
    // A click counts on release, as with a button: letting go outside the rectangle returns false,
    // and so does a lost capture, which leaves the point unset.
    std::unique_ptr<TrackSource> source = CaptureMouse();
    for (;;) {
        const TrackEvent e = source->Next();
        if (e.type == TrackEventType::CaptureLost)
            return false;
        if (e.type == TrackEventType::MouseUp && e.button == MK_LBUTTON) {
            point = POINT{e.point.x + m_scroll.x, e.point.y + m_scroll.y};
            return PtInRect(logical, point);
        }
    }
}

void CReportEditView::OnLButtonDown(POINT client, UINT keyFlags)
{
    if (!m_pReport || !GetDocument())
        return;
    const POINT p{client.x + m_scroll.x, client.y + m_scroll.y};
    const bool shift = (keyFlags & MK_SHIFT) != 0;

    // The open cell is closed first. Its text is not lost, since each accepted edit is already in
    // the report.
    EndCellEdit();
    // The old selection is about to be cleared, but a press with Shift extends it, so its ends are
    // kept for the tracking methods.
    const int previousFirstRow = m_firstRow;
    const int previousFirstColumn = m_firstColumn;
    const int previousLastColumn = m_lastColumn;
    if (m_firstRow >= 0 || m_firstColumn >= 0)
        Invalidate();
    m_firstRow = m_lastRow = m_firstColumn = m_lastColumn = -1;

    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    if (p.y < kHeaderHeight) {
        if (p.x < kLabelWidth) {
            POINT up;
            if (TrackButtonClick(RECT{0, 0, kLabelWidth, kHeaderHeight}, up)) {
                CloneReport(*m_pReport, GetDocument(), this);
                Invalidate();
            }
            return;
        }
        if (p.x == kLabelWidth)
            return;
        int previousBoundary = kLabelWidth - 1;
        for (int c = 0; c < CVQReportRow::kColumns; ++c) {
            const int boundary = edges[size_t(c + 1)] - 1;
            // The boundary is tested before the inside of the column, so a press close to a line
            // resizes. Where hidden columns share one line, the first column at it is passed on,
            // and TrackColumnResize looks for the hidden ones.
            if (std::abs(p.x - boundary) <= kBoundarySlop) {
                TrackColumnResize(c, p);
                return;
            }
            if (p.x > previousBoundary && p.x < boundary) {
                TrackColumnSelect(c, p, shift, previousFirstColumn, previousLastColumn);
                return;
            }
            previousBoundary = boundary;
        }
        return;
    }
    const int r = RowAt(p.y);
    if (r < 0)
        return;
    if (p.x < kLabelWidth) {
        // With Shift the press extends the row selection, even on the row button; without it the
        // button opens the style menu on release.
        if (p.x < kRowButtonWidth && !shift) {
            POINT up;
            if (TrackButtonClick(RECT{0, CellRect(r, 0).top, kRowButtonWidth, CellRect(r, 0).bottom}, up))
                RowStyleMenu(r, up);
            return;
        }
        TrackRowSelect(r, shift, previousFirstRow);
        return;
    }
    if (p.x > kLabelWidth && p.x < edges[6]) {
        const int c = ColumnAt(p.x);
        if (c < 0)
            return;
        // Cells of a criteria row act as buttons for their code menu and do not start a selection
        // of cells.
        if (m_pReport->m_rows[size_t(r)]->m_kind == ReportRowKind::Criteria) {
            POINT up;
            if (TrackButtonClick(CellRect(r, c), up))
                CriteriaMenu(r, c);
            return;
        }
        TrackCellSelect(r, c, shift, previousFirstRow, previousFirstColumn);
    }
}

void CReportEditView::TrackColumnResize(int c, POINT logical)
{
    // A boundary with hidden columns after it reopens the last of them.
    int target = c;
    // With widths 80, 0, 0, 60 a press at the end of column 0 moves the target to column 2. Its
    // left edge is the line pressed, so dragging 50 to the right makes it 50 wide.
    while (target + 1 < CVQReportRow::kColumns && m_pReport->m_columnWidths[size_t(target + 1)] == 0)
        ++target;
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    const int leftEdge = edges[size_t(target)] - 1;
    const int boundary = edges[size_t(c + 1)] - 1;
    // The pointer is put on the line itself, so that the few pixels by which the press missed it
    // do not enter the new width.
    if (isVisible())
        QCursor::setPos(mapToGlobal(QPoint(boundary - m_scroll.x, logical.y - m_scroll.y)));

    const int lineHeight = kHeaderHeight + int(m_pReport->m_rows.size()) * m_rowHeight;
    auto invert = [&](int x) {
        CDC dc(BackBuffer());
        CBrush* grid = CDC::GetHalftoneBrush();
        CGDITextColor dots(&dc, kGridColor);
        CGDIBackColor ground(&dc, GetSysColor(COLOR_WINDOW));
        dc.SelectObject(grid);
        // PATINVERT combines the pattern with the pixels by exclusive or, so drawing the line a
        // second time at the same place restores what was there. Calls must therefore come in
        // pairs for each position.
        dc.PatBlt(x - m_scroll.x, -m_scroll.y, 1, lineHeight, PATINVERT);
        const RECT shown{x - m_scroll.x, 0, x - m_scroll.x + 1, height()};
        ShowBackBuffer(&shown);
    };
    int lineX = boundary;
    // Painting still due is done before the line goes into the back buffer, and rendering is held
    // while it is there, since the inverting relies on the buffer's pixels.
    UpdateWindow();
    HoldRendering(true);
    invert(lineX);
    std::unique_ptr<TrackSource> source = CaptureMouse();
    bool finished = false;
    for (;;) {
        const TrackEvent e = source->Next();
        if (e.type == TrackEventType::CaptureLost)
            break;
        if (e.type == TrackEventType::MouseMove) {
            // The line cannot go left of the column's start, so the width never becomes negative.
            // Stopping right there gives 0 and hides the column.
            const int x = std::max(leftEdge, int(e.point.x + m_scroll.x));
            if (x != lineX) {
                invert(lineX);
                lineX = x;
                invert(lineX);
            }
        } else if (e.type == TrackEventType::MouseUp && e.button == MK_LBUTTON) {
            // The place of the release counts, even if no move event was reported for it.
            lineX = std::max(leftEdge, int(e.point.x + m_scroll.x));
            finished = true;
            break;
        }
    }
    source.reset();
    HoldRendering(false);
    // A full repaint removes the last inverted line, also when the drag was cut short.
    Invalidate();
    // After a lost capture the widths are as before and the document is not marked.
    if (!finished)
        return;
    // A column that starts at 100 has its left line at 99; letting go at 199 makes it 100 wide.
    m_pReport->m_columnWidths[size_t(target)] = lineX - leftEdge;
    SetModified();
    // The width of the grid has changed, so the scroll range has to follow.
    UpdateGeometry();
    Invalidate();
}

// Follows the held button until it is let go or the capture is lost: the
// span from the anchor to the column or row under the pointer (as under
// tells) is selected, and repainted as it changes.
void CReportEditView::TrackSpan(TrackSource& source, int anchor, int& first, int& last,
                                const std::function<int(POINT)>& under)
{
    for (;;) {
        const TrackEvent e = source.Next();
        if (e.type == TrackEventType::CaptureLost)
            break;
        if (e.type == TrackEventType::MouseUp && e.button == MK_LBUTTON)
            break;
        if (e.type != TrackEventType::MouseMove)
            continue;
        // The callback gets window coordinates and has to add the scroll offset itself.
        const int at = under(e.point);
        const int newFirst = std::min(anchor, at);
        const int newLast = std::max(anchor, at);
        if (newFirst != first || newLast != last) {
            // The two references are the view's own selection members, so the repaint below
            // already shows the new span.
            first = newFirst;
            last = newLast;
            Invalidate();
            // The loop keeps control until the button is released, so painting is forced here and
            // the highlight keeps up with the pointer.
            UpdateWindow();
        }
    }
}

void CReportEditView::TrackColumnSelect(int c, POINT, bool shift, int previousFirst, int previousLast)
{
    int anchor = c;
    // With columns 2 to 3 selected before, Shift and a press on 4 gives 2 to 4, and on 1 gives 1
    // to 3.
    if (shift && previousFirst >= 0) {
        if (c >= previousFirst) {
            anchor = previousFirst;
            m_firstColumn = previousFirst;
            m_lastColumn = c;
        } else {
            m_firstColumn = c;
            m_lastColumn = previousLast;
        }
    } else {
        m_firstColumn = m_lastColumn = c;
    }
    Invalidate();
    std::unique_ptr<TrackSource> source = CaptureMouse();
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    TrackSpan(*source, anchor, m_firstColumn, m_lastColumn, [&](POINT p) {
        // Points left of the grid count as the first column and points right of it as the last, so
        // a drag may leave the grid.
        const int x = p.x + m_scroll.x;
        if (x < edges[0])
            return 0;
        for (int k = 0; k < CVQReportRow::kColumns; ++k) {
            if (x < edges[size_t(k + 1)])
                return k;
        }
        return CVQReportRow::kColumns - 1;
    });
}

void CReportEditView::TrackRowSelect(int r, bool shift, int previousFirst)
{
    // Shift measures from the first row of the old selection: with rows 2 to 4 selected, a press
    // on 6 gives 2 to 6, and a press on 1 gives 1 to 2.
    const int anchor = (shift && previousFirst >= 0) ? previousFirst : r;
    m_firstRow = std::min(anchor, r);
    m_lastRow = std::max(anchor, r);
    Invalidate();
    std::unique_ptr<TrackSource> source = CaptureMouse();
    const int rows = int(m_pReport->m_rows.size());
    TrackSpan(*source, anchor, m_firstRow, m_lastRow, [&](POINT p) {
        const int y = p.y + m_scroll.y;
        // Positions above and below the rows are pulled to the first and last row. The clamp needs
        // at least one row, which holds because the press hit one.
        return y < kHeaderHeight ? 0 : std::clamp((y - kHeaderHeight) / m_rowHeight, 0, rows - 1);
    });
}

void CReportEditView::TrackCellSelect(int r, int c, bool shift, int previousFirstRow, int previousFirstColumn)
{
    // Rows and columns each have their own anchor, and both can change in one move. TrackSpan
    // follows a single pair, so this method has its own loop.
    const int anchorRow = (shift && previousFirstRow >= 0) ? previousFirstRow : r;
    const int anchorColumn = (shift && previousFirstColumn >= 0) ? previousFirstColumn : c;
    m_firstRow = std::min(anchorRow, r);
    m_lastRow = std::max(anchorRow, r);
    m_firstColumn = std::min(anchorColumn, c);
    m_lastColumn = std::max(anchorColumn, c);
    Invalidate();
    std::unique_ptr<TrackSource> source = CaptureMouse();
    const int rows = int(m_pReport->m_rows.size());
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    bool released = false;
    for (;;) {
        const TrackEvent e = source->Next();
        if (e.type == TrackEventType::CaptureLost)
            break;
        if (e.type == TrackEventType::MouseUp && e.button == MK_LBUTTON) {
            released = true;
            break;
        }
        if (e.type != TrackEventType::MouseMove)
            continue;
        const POINT p{e.point.x + m_scroll.x, e.point.y + m_scroll.y};
        const int underRow = p.y < kHeaderHeight ? 0 : std::clamp(int(p.y - kHeaderHeight) / m_rowHeight, 0, rows - 1);
        int underColumn = CVQReportRow::kColumns - 1;
        if (p.x < edges[0]) {
            underColumn = 0;
        } else {
            for (int k = 0; k < CVQReportRow::kColumns; ++k) {
                if (p.x < edges[size_t(k + 1)]) {
                    underColumn = k;
                    break;
                }
            }
        }
        const int firstRow = std::min(anchorRow, underRow), lastRow = std::max(anchorRow, underRow);
        const int firstColumn = std::min(anchorColumn, underColumn), lastColumn = std::max(anchorColumn, underColumn);
        if (firstRow != m_firstRow || lastRow != m_lastRow || firstColumn != m_firstColumn || lastColumn != m_lastColumn) {
            m_firstRow = firstRow;
            m_lastRow = lastRow;
            m_firstColumn = firstColumn;
            m_lastColumn = lastColumn;
            Invalidate();
            UpdateWindow();
        }
    }
    // The capture ends before an edit control is made and takes the focus.
    source.reset();
    // A larger block stays selected. A release on a single cell is a click, which drops the
    // selection and opens the cell.
    if (!released || m_firstRow != m_lastRow || m_firstColumn != m_lastColumn)
        return;
    m_firstRow = m_lastRow = m_firstColumn = m_lastColumn = -1;
    Invalidate();
    m_editRow = r;
    m_editColumn = c;
    if (IsEditable(r, c))
        StartCellEdit();
}

void CReportEditView::RowStyleMenu(int r, POINT logical)
{
    const CVQReportRow& row = *m_pReport->m_rows[size_t(r)];
    std::vector<PopupMenuItem> items;
    items.push_back({kMenuTextRow, LoadQString(kRowStyleTexts), row.m_kind == ReportRowKind::Text});
    items.push_back({kMenuCriteriaRow, LoadQString(kRowStyleTexts + 1), row.m_kind == ReportRowKind::Criteria});
    for (UINT id = kMenuFirstFunction; id <= kMenuLastFunction; ++id) {
        const int function = int(id - kMenuFirstFunction) + 1;
        // The text table starts with the entries for text and criteria, so function 1 is at offset
        // 2 and function 8 at offset 9. The remaining functions get their labels from
        // GetFunctionLabel, which consults the document.
        const QString text = function <= 8 ? LoadQString(kRowStyleTexts + 1 + UINT(function))
                                           : CodePage::ToQString(GetFunctionLabel(function));
        items.push_back({id, text, row.m_kind == ReportRowKind::Function && int(row.m_function) == function});
    }
    const QPoint at = mapToGlobal(QPoint(logical.x - m_scroll.x, CellRect(r, 0).top - m_scroll.y));
    const UINT chosen = TrackPopupMenu(items, at, PopupAlign::Left, this);
    bool changed = false;
    // Any other value, such as one for a dismissed menu, matches no branch and leaves the row
    // alone.
    if (chosen == kMenuTextRow)
        changed = SetRowStyle(r, ReportRowKind::Text, ReportFunction::None);
    else if (chosen == kMenuCriteriaRow)
        changed = SetRowStyle(r, ReportRowKind::Criteria, ReportFunction::None);
    else if (chosen >= kMenuFirstFunction && chosen <= kMenuLastFunction)
        changed = SetRowStyle(r, ReportRowKind::Function, ReportFunction(chosen - kMenuFirstFunction + 1));
    if (changed) {
        SetModified();
        // Rows below depend on a criteria row above them, so the repaint runs from this row to the
        // bottom of the view.
        InvalidateLogical(RECT{m_scroll.x, CellRect(r, 0).top, m_scroll.x + width(), m_scroll.y + height()});
    }
}

void CReportEditView::CriteriaMenu(int r, int c)
{
    const ReportColumnCode current = m_pReport->m_rows[size_t(r)]->m_columnCodes[size_t(c)];
    std::vector<PopupMenuItem> items;
    items.push_back({kMenuUndefined, CodePage::ToQString(GetColumnCodeLabel(0)), current == ReportColumnCode::Undefined});
    for (int field = 1; field <= 5; ++field)
        items.push_back({kMenuFirstField + UINT(field - 1), CodePage::ToQString(GetColumnCodeLabel(field)),
                         int(current) == field});
    items.push_back({kMenuResults, CodePage::ToQString(GetColumnCodeLabel(128)), current == ReportColumnCode::Results});
    items.push_back({kMenuFxName, CodePage::ToQString(GetColumnCodeLabel(6)), current == ReportColumnCode::FxName});
    const RECT cell = CellRect(r, c);
    // The menu opens at the lower left corner of the cell, converted from logical to screen
    // coordinates.
    const UINT chosen = TrackPopupMenu(items, mapToGlobal(QPoint(cell.left - m_scroll.x, cell.bottom - m_scroll.y)),
                                       PopupAlign::Left, this);
    // The variable has no initial value: each menu id sets it, and everything else returns before
    // it is used.
    ReportColumnCode code;
    if (chosen == kMenuUndefined)
        code = ReportColumnCode::Undefined;
    else if (chosen >= kMenuFirstField && chosen < kMenuFirstField + 5)
        code = ReportColumnCode(chosen - kMenuFirstField + 1);
    else if (chosen == kMenuResults)
        code = ReportColumnCode::Results;
    else if (chosen == kMenuFxName)
        code = ReportColumnCode::FxName;
    else
        return;
    if (SetColumnCode(r, c, code)) {
        SetModified();
        // The codes decide which cells below are result cells, so the rows beneath are repainted
        // too.
        InvalidateLogical(RECT{m_scroll.x, cell.top, m_scroll.x + width(), m_scroll.y + height()});
    }
}

void CReportEditView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CBackBufferWnd::mousePressEvent(event);
        return;
    }
    UINT flags = MK_LBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    const QPoint at = event->position().toPoint();
    // This call returns only when the tracking or the menu that the press started is over.
    OnLButtonDown(POINT{at.x(), at.y()}, flags);
}

void CReportEditView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The shape is decided anew on each move, so leaving the boundary brings back the normal
    // cursor.
    if (IsOverColumnBoundary(POINT{at.x(), at.y()}))
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
    CBackBufferWnd::mouseMoveEvent(event);
}

void CReportEditView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // One wheel notch is 120 units and moves three rows or 16 pixels sideways: a delta of -120
    // with rows 20 high scrolls down by 60. ScrollTo keeps the result in range.
    ScrollTo(POINT{m_scroll.x - delta.x() / 120 * 16, m_scroll.y - delta.y() / 120 * 3 * m_rowHeight});
}

// ---- in-place editing -----------------------------------------------------------------------

bool CReportEditView::IsEditable(int r, int c) const
{
    // The range check allows callers to pass m_editRow and m_editColumn even when they are out of
    // date.
    if (!m_pReport || r < 0 || r >= int(m_pReport->m_rows.size()) || c < 0 || c >= CVQReportRow::kColumns)
        return false;
    return m_pReport->m_rows[size_t(r)]->m_kind != ReportRowKind::Criteria &&
           !ReportCells::IsResultCell(*m_pReport, r, c);
}

void CReportEditView::BeginCellEdit()
{
    // Returning here leaves m_pEdit null, which is how StartCellEdit knows that nothing was
    // opened. An earlier edit control must already be closed, since the pointer is overwritten
    // below.
    if (!IsEditable(m_editRow, m_editColumn))
        return;
    const CVQReportRow& row = *m_pReport->m_rows[size_t(m_editRow)];
    const CVQReportRow* criteria = ReportCells::CriteriaRowAbove(*m_pReport, m_editRow);
    const auto edges = ReportCells::ColumnEdges(*m_pReport, kLabelWidth);
    int left = 0;
    int right = 0;
    ReportCells::TextSpan(row, criteria, edges, m_editColumn, left, right);
    const RECT cell = CellRect(m_editRow, m_editColumn);
    // One pixel is left free at the right and at the bottom, so the dotted lines of the grid stay
    // visible around the control.
    RECT r{left, cell.top, right - 1, cell.bottom - 1};

    // Into view: below and right first.
    POINT scroll = m_scroll;
    // In a view 480 wide, a cell that ends at 530 scrolls to 50. If the view stands at 100 and the
    // cell begins at 60, it scrolls back to 60.
    if (r.right - scroll.x > width())
        scroll.x = r.right - width();
    else if (r.left < scroll.x)
        scroll.x = r.left;
    if (r.bottom - scroll.y > height())
        scroll.y = r.bottom - height();
    else if (r.top < scroll.y)
        scroll.y = r.top;
    // Scrolling comes before the control is placed, because its position is computed from the
    // final offset.
    ScrollTo(scroll);
    Invalidate();

    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("cellEdit"));
    m_pEdit->setFrame(false);
    m_pEdit->setAlignment(AlignmentOf(row.m_justifications[size_t(m_editColumn)]));
    m_pEdit->setFont(QFontOf(m_cellLogFont));
    m_pEdit->setTextMargins(0, 0, 0, 0);
    m_pEdit->setGeometry(r.left - m_scroll.x, r.top - m_scroll.y, std::max(1, int(r.right - r.left)),
                         std::max(1, int(r.bottom - r.top)));
    // The filter sees Tab, Return and the focus changes of the control before the control does.
    m_pEdit->installEventFilter(this);
    // The textEdited signal reports only the user's input. Text set by code, on opening a cell or
    // on refusing a character, does not come back as a change to the report.
    connect(m_pEdit, &QLineEdit::textEdited, this, &CReportEditView::OnCellTextChanged);
}

void CReportEditView::StartCellEdit()
{
    BeginCellEdit();
    if (!m_pEdit)
        return;
    m_pEdit->setText(CodePage::ToQString(m_pReport->m_rows[size_t(m_editRow)]->m_cells[size_t(m_editColumn)]));
    m_pEdit->show();
    m_pEdit->setFocus();
    // With everything selected, the first key typed replaces the old text.
    m_pEdit->selectAll();
}

void CReportEditView::RestoreEditSelection()
{
    // A selection that the control still has takes precedence over the kept one.
    if (m_pEdit && !m_pEdit->hasSelectedText() && m_keptSelection.second > 0)
        m_pEdit->setSelection(m_keptSelection.first, m_keptSelection.second);
}

void CReportEditView::EndCellEdit()
{
    // The kept range belongs to the control that goes and must not be applied to the next one.
    m_keptSelection = {0, 0};
    if (!m_pEdit)
        return;
    QLineEdit* edit = m_pEdit;
    // The pointer is cleared and the filter removed before hiding, because hiding can cause focus
    // events that would otherwise be handled for a control on its way out.
    m_pEdit = nullptr;
    edit->removeEventFilter(this);
    edit->disconnect(this);
    edit->hide();
    // The control may be in the middle of handling a key that led here, as Tab does through the
    // event filter, so it is deleted only once control is back in the event loop.
    edit->deleteLater();
    Invalidate();
}

void CReportEditView::OnCellTextChanged(const QString& text)
{
    if (!m_pEdit || !m_pReport || m_editRow < 0 || m_editRow >= int(m_pReport->m_rows.size()))
        return;
    CString& cell = m_pReport->m_rows[size_t(m_editRow)]->m_cells[size_t(m_editColumn)];
    // A cell holds the system code page: an edit that brings in a character
    // it cannot hold is not taken (it would be a '?'), and the status bar
    // says which.
    const QString notHeld = CodePage::NotHeld(text);
    if (!notHeld.isEmpty()) {
        const QString kept = CodePage::ToQString(cell);
        // The cursor goes back to where it was before the refused input: with 3 characters kept
        // and 2 pasted at position 2 it stands at 4, and 4 - (5 - 3) is 2.
        const int cursor = m_pEdit->cursorPosition() - int(text.size() - kept.size());
        m_pEdit->setText(kept);
        m_pEdit->setCursorPosition(std::clamp(cursor, 0, int(kept.size())));
        QStatusTipEvent tip(LoadQString(kReportCellCharactersNotHeld).arg(notHeld));
        QCoreApplication::sendEvent(window(), &tip);
        return;
    }
    // Each accepted change goes straight into the report, which is why closing the cell has
    // nothing to save.
    cell = CodePage::FromQString(text);
    SetModified();
}

bool CReportEditView::PreTranslateKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // True means that the key is used up and must not be passed on.
    if (key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Keys with Ctrl, Alt or Shift go their normal way. Enter on the keypad carries a modifier of
    // its own that is not tested here, so it works like Return.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    if (!m_pReport || m_pReport->m_rows.empty())
        return true;
    const int rows = int(m_pReport->m_rows.size());
    if (m_pEdit) {
        // From the last column the next cell is the first of the following row, and after the last
        // row it is row 0: with 3 rows, (2 + 1) % 3 is 0.
        if (++m_editColumn >= CVQReportRow::kColumns) {
            m_editColumn = 0;
            m_editRow = (m_editRow + 1) % rows;
        }
    } else {
        // With no cell open, the search starts at the top left.
        m_editRow = 0;
        m_editColumn = 0;
    }
    MoveToNextEditableCell();
    return true;
}

void CReportEditView::MoveToNextEditableCell()
{
    // Closing comes first, since opening the next cell needs m_pEdit to be null.
    EndCellEdit();
    if (!m_pReport || m_pReport->m_rows.empty())
        return;
    const int rows = int(m_pReport->m_rows.size());
    // The indices may date from an earlier state of the report, so they are brought into range
    // before they are used.
    m_editRow = std::clamp(m_editRow, 0, rows - 1);
    m_editColumn = std::clamp(m_editColumn, 0, CVQReportRow::kColumns - 1);
    const int startRow = m_editRow;
    const int startColumn = m_editColumn;
    // Every cell once at most: a start in a later column of a criteria row
    // would otherwise never meet its stopping condition.
    for (int steps = 0; steps <= rows * CVQReportRow::kColumns; ++steps) {
        const CVQReportRow& row = *m_pReport->m_rows[size_t(m_editRow)];
        // A criteria row has no editable cell and is skipped whole: from row 0 the search goes on
        // at row 1, column 0.
        if (row.m_kind == ReportRowKind::Criteria) {
            m_editColumn = 0;
            m_editRow = (m_editRow + 1) % rows;
            if (m_editRow == startRow && startColumn == 0)
                return;
            continue;
        }
        if (ReportCells::IsResultCell(*m_pReport, m_editRow, m_editColumn)) {
            if (++m_editColumn >= CVQReportRow::kColumns) {
                m_editColumn = 0;
                m_editRow = (m_editRow + 1) % rows;
            }
            // Back at the starting cell means that no cell can be edited, and none is opened.
            if (m_editRow == startRow && m_editColumn == startColumn)
                return;
            continue;
        }
        StartCellEdit();
        return;
    }
}

void CReportEditView::keyPressEvent(QKeyEvent* event)
{
    if (PreTranslateKeyDown(event->key(), event->modifiers()))
        return;
    CBackBufferWnd::keyPressEvent(event);
}

bool CReportEditView::eventFilter(QObject* watched, QEvent* event)
{
    // The edit control drops its selection when the focus goes to a menu
    // (its own menu bar takes it for Alt and a letter): the selection is
    // kept here for the Edit menu's Cut and Copy, and given back when the
    // focus returns.
    if (watched == m_pEdit && event->type() == QEvent::FocusOut && m_pEdit->hasSelectedText())
        m_keptSelection = {m_pEdit->selectionStart(), int(m_pEdit->selectedText().size())};
    if (watched == m_pEdit && event->type() == QEvent::FocusIn) {
        // The kept range is applied once and then forgotten, so it cannot return at a later change
        // of focus.
        RestoreEditSelection();
        m_keptSelection = {0, 0};
    }
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A used key must stop here. By now the control may be closed and waiting for deletion,
        // and Tab would otherwise move the focus away from the grid.
        if (PreTranslateKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return CBackBufferWnd::eventFilter(watched, event);
}
