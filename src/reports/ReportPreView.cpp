/*
 * Shows and prints a report's evaluated cells; OnPaint and PrintTo both end in OnDraw. Positions
 * are kept in logical units, a pixel on the screen and 1/72 inch on paper, and are converted as
 * they are drawn. UpdateGeometry derives the row height, content size and bar ranges from
 * m_previewLogFont and the rows. PrintTo runs OnBeginPrinting first, since OnDraw needs its
 * resolution and rows per page to pick out a page. The view holds a bare pointer to the report and
 * drops it when the document announces a removal or a restore.
 */
#include "reports/ReportPreView.h"

#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "ids/StringIds.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "platform/Win32.h"
#include "render/GDI.h"
#include "reports/ReportCells.h"

#include <QPrintDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <cmath>

namespace {

// Measures the font on a one-pixel image, so neither a window nor a printer is needed. A text
// height of 13 with an overhang of 2 gives a row of 13 + 1 + 2 * 2 = 18.
int RowHeightOf(const LOGFONTA& lf)
{
    QImage image(1, 1, QImage::Format_RGB32);
    CDC dc(image);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    return std::max<int>(1, tm.tmHeight + 1 + 2 * ReportCells::TextOverhang(lf));
}

// The product is formed in double, so it cannot overflow an int, and the result is rounded to the
// nearest: 16 points at 600 dpi are 133.33, hence 133. The sign is kept. The denominator must not
// be 0.
int Scaled(int value, int numerator, int denominator)
{
    return int(std::lround(double(value) * numerator / denominator));
}

}  // namespace

ReportPageLayout LayOutReportPages(int rows, int rowHeightPoints, int dpiY, int printableHeight)
{
    ReportPageLayout layout;
    // For 100 rows of 16 points at 600 dpi and 6600 printable pixels, a row is 133 pixels, a page
    // holds 6600 / 133 = 49 rows, and (100 + 48) / 49 gives 3 pages. No rows still give one page.
    layout.rowHeight = std::max(1, Scaled(std::max(1, rowHeightPoints), std::max(1, dpiY), 72));
    // A row taller than the page would give no rows to a page and a division
    // by zero: it gets a page of its own, cut at the page's edge.
    layout.rowsPerPage = std::max(1, std::max(0, printableHeight) / layout.rowHeight);
    layout.pages = std::max(1, (std::max(0, rows) + layout.rowsPerPage - 1) / layout.rowsPerPage);
    return layout;
}

CReportPreView::CReportPreView(CSolvaneDoc* document, QWidget* parent) : CBackBufferWnd(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    if (document)
        document->AddView(this);
}

CReportPreView::~CReportPreView() = default;

CSolvaneDoc* CReportPreView::GetDocument() const
{
    return static_cast<CSolvaneDoc*>(CView::GetDocument());
}

void CReportPreView::OnInitialUpdate()
{
    CSolvaneDoc* doc = GetDocument();
    // The report that is current now stays this view's report; a later change of the current
    // report does not switch the view.
    m_pReport = doc ? doc->CurrentReport() : nullptr;
    if (!m_pReport)
        return;
    if (m_setTitle)
        m_setTitle(LoadQString(kPrintTitle).replace(QStringLiteral("%s"), CodePage::ToQString(m_pReport->m_name)));
    // Has to come before UpdateGeometry, which measures the row height from this font.
    m_previewLogFont = ReportCells::CellLogFont(m_pReport->m_font);
    UpdateGeometry();
    m_pReport->Evaluate(doc, false);
    Invalidate();
}

void CReportPreView::OnUpdate(CView*, long hint, void* object)
{
    switch (hint) {
    case kHintReportRenamed:
        if (m_setTitle && m_pReport)
            m_setTitle(LoadQString(kPrintTitle).replace(QStringLiteral("%s"), CodePage::ToQString(m_pReport->m_name)));
        break;
    case kHintReportRemoved:
        // The removed report is recognised by its address, so the removal of another one leaves
        // this view alone. The pointer is cleared before the frame closes, so a paint in between
        // finds no report.
        if (object == m_pReport) {
            m_pReport = nullptr;
            if (m_closeFrame)
                m_closeFrame();
        }
        break;
    case kHintBeforeRestore:
        // The pointer is not kept across the restore. The id is read while the report can still be
        // reached and finds it again afterwards; 0 stands for no report.
        m_reportId = m_pReport ? m_pReport->m_uniqueId : 0;
        m_pReport = nullptr;
        break;
    case kHintAfterRestore: {
        CSolvaneDoc* doc = GetDocument();
        m_pReport = (doc && m_reportId != 0) ? doc->FindReportById(m_reportId) : nullptr;
        // Either the restored document does not hold the report or there was none before, so the
        // window has nothing to show and closes.
        if (!m_pReport) {
            if (m_closeFrame)
                m_closeFrame();
            break;
        }
        UpdateGeometry();
        Invalidate();
        break;
    }
    default:
        break;
    }
}

void CReportPreView::UpdateGeometry()
{
    m_rowHeight = RowHeightOf(m_previewLogFont);
    const int rows = m_pReport ? int(m_pReport->m_rows.size()) : 0;
    // Edge 6 is the right end of the sixth column and so the width of the whole report.
    const int width = m_pReport ? ReportCells::ColumnEdges(*m_pReport, 0)[6] : 0;
    // Set before the ranges: setRange may clamp a bar's value, and the signal from that calls
    // ScrollTo, which checks against this size.
    m_scrollSize = SIZE{width, rows * m_rowHeight};
    if (m_pHorizontal) {
        // The range is the part that does not fit: 900 pixels of columns in a view 400 wide scroll
        // from 0 to 500. When everything fits, the range is 0 to 0.
        m_pHorizontal->setRange(0, std::max(0, int(m_scrollSize.cx) - this->width()));
        m_pHorizontal->setPageStep(std::max(1, this->width()));
    }
    if (m_pVertical) {
        m_pVertical->setRange(0, std::max(0, int(m_scrollSize.cy) - height()));
        m_pVertical->setPageStep(std::max(1, height()));
        m_pVertical->setSingleStep(m_rowHeight);
    }
    // Clamps the old position to the new size, so a report that has become shorter is not left
    // scrolled past its end.
    ScrollTo(m_scroll);
}

void CReportPreView::SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical)
{
    // A bar changes its own coordinate and leaves the other as it is. Either bar may be null.
    m_pHorizontal = horizontal;
    m_pVertical = vertical;
    if (horizontal)
        connect(horizontal, &QScrollBar::valueChanged, this, [this](int x) { ScrollTo(POINT{x, m_scroll.y}); });
    if (vertical)
        connect(vertical, &QScrollBar::valueChanged, this, [this](int y) { ScrollTo(POINT{m_scroll.x, y}); });
}

void CReportPreView::ScrollTo(POINT logical)
{
    const POINT to{std::clamp(int(logical.x), 0, std::max(0, int(m_scrollSize.cx) - width())),
                   std::clamp(int(logical.y), 0, std::max(0, int(m_scrollSize.cy) - height()))};
    // Ends the round trip between view and bars. setValue below emits valueChanged, which calls
    // back here; m_scroll already holds the new position by then, so the nested call returns at
    // once.
    if (to.x == m_scroll.x && to.y == m_scroll.y)
        return;
    m_scroll = to;
    if (m_pHorizontal)
        m_pHorizontal->setValue(m_scroll.x);
    if (m_pVertical)
        m_pVertical->setValue(m_scroll.y);
    Invalidate();
}

void CReportPreView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // One wheel notch is a delta of 120 and moves three rows, or 16 pixels sideways. A delta of
    // -240 with rows 16 high scrolls 96 pixels down.
    ScrollTo(POINT{m_scroll.x - delta.x() / 120 * 16, m_scroll.y - delta.y() / 120 * 3 * m_rowHeight});
}

void CReportPreView::OnPaint(CDC& dc)
{
    dc.FillSolidRect(GetClientRect(), GetSysColor(COLOR_WINDOW));
    if (!m_pReport || !GetDocument())
        return;
    // Shifts the origin after the background is filled in client coordinates, so that OnDraw can
    // count from the report's top left corner whatever the scroll position.
    dc.SetViewportOrg(-m_scroll.x, -m_scroll.y);
    OnDraw(dc);
}

void CReportPreView::OnDraw(CDC& dc)
{
    if (!m_pReport)
        return;
    const bool printing = dc.m_bPrinting;
    // Printing maps points to device pixels; the screen draws 1:1.
    const int nx = printing ? m_printDpiX : 72;
    const int ny = printing ? m_printDpiY : 72;
    auto X = [nx](int x) { return Scaled(x, nx, 72); };
    auto Y = [ny](int y) { return Scaled(y, ny, 72); };
    // Taken off each row's top so that a page starts at 0. With 49 rows of 16 to a page,
    // m_currentPage 1 begins at 784, which is just where row 49 lies.
    const int pageTop = printing ? m_currentPage * m_rowsPerPage * m_rowHeight : 0;

    CGDITextColor text(&dc, printing ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
    CGDIBackColor back(&dc, printing ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOW));
    LOGFONTA lf = m_previewLogFont;
    // The font grows with the rows: a height of -12 becomes -100 at 600 dpi.
    lf.lfHeight = Scaled(lf.lfHeight, ny, 72);
    CFont font;
    font.CreateFontIndirect(&lf);
    // Declared after the font, so it is destroyed before it.
    CGDIObject<CFont> fontGuard(&dc, &font);

    const auto edges = ReportCells::ColumnEdges(*m_pReport, 0);
    const CVQReportRow* criteria = nullptr;
    const int rows = int(m_pReport->m_rows.size());
    for (int r = 0; r < rows; ++r) {
        const CVQReportRow& row = *m_pReport->m_rows[size_t(r)];
        if (row.m_kind == ReportRowKind::Criteria) {
            // A criteria row is not drawn, but the rows below it need it for IsResultCell and
            // TextSpan. It is noted before the page test, so a page that starts further down still
            // knows its criteria. The row keeps its empty place, because positions count r.
            criteria = &row;
            continue;
        }
        if (printing && (r < m_currentPage * m_rowsPerPage || r >= (m_currentPage + 1) * m_rowsPerPage))
            continue;
        const int top = r * m_rowHeight - pageTop;
        const int bottom = top + m_rowHeight;
        // On the screen the band starts at the scroll position and is at least as wide as the
        // view, so scrolling sideways does not make a row count as invisible.
        const int bandLeft = printing ? 0 : m_scroll.x;
        const RECT band{X(bandLeft), Y(top), X(bandLeft + std::max(width(), int(edges[6]))), Y(bottom)};
        if (!dc.RectVisible(band))
            continue;
        for (int c = 0; c < CVQReportRow::kColumns; ++c) {
            if (m_pReport->m_columnWidths[size_t(c)] <= 0)
                continue;
            const CString& value = row.m_cells[size_t(c)];
            if (value.empty())
                continue;
            int left = edges[size_t(c)];
            int right = edges[size_t(c + 1)];
            // A result cell keeps to its own column's edges. For other cells TextSpan settles the
            // span, which is then narrowed by 1 on the left and 2 on the right.
            if (!ReportCells::IsResultCell(row, criteria, c)) {
                ReportCells::TextSpan(row, criteria, edges, c, left, right);
                left += 1;
                right -= 2;
            }
            ReportCells::DrawCellText(dc, RECT{X(left), Y(top), X(right), Y(bottom)}, value,
                                      row.m_justifications[size_t(c)]);
        }
    }
}

int CReportPreView::OnBeginPrinting(CDC& printerDC)
{
    // OnDraw reads these while printing. At least 1 is kept, so a device that reports 0 does not
    // collapse the drawing to nothing.
    m_printDpiX = std::max(1, printerDC.GetDeviceCaps(LOGPIXELSX));
    m_printDpiY = std::max(1, printerDC.GetDeviceCaps(LOGPIXELSY));
    const int rows = m_pReport ? int(m_pReport->m_rows.size()) : 0;
    const ReportPageLayout layout =
        LayOutReportPages(rows, m_rowHeight, m_printDpiY, printerDC.GetDeviceCaps(VERTRES));
    m_rowsPerPage = layout.rowsPerPage;
    return layout.pages;
}

bool CReportPreView::PrintTo(QPrinter& printer)
{
    if (!m_pReport)
        return false;
    CDC dc(printer);
    // Opened once as a trial, so a printer that cannot be painted on ends the job before pages are
    // counted.
    if (!dc.BeginGraphics())
        return false;
    dc.EndGraphics();
    const int pages = OnBeginPrinting(dc);
    for (int page = 0; page < pages; ++page) {
        // The printer already stands on its first page, so a new one is asked for from the second
        // on.
        if (page > 0 && !printer.newPage())
            return false;
        m_currentPage = page;
        OnDraw(dc);
    }
    m_currentPage = 0;
    m_printDpiX = m_printDpiY = 0;
    return true;
}

namespace {

// The application's printer setup for reports: the page chosen in Print
// Setup, none until then.
std::optional<QPageLayout>& ReportPrinterPage()
{
    static std::optional<QPageLayout> layout;
    return layout;
}

}  // namespace

void CReportPreView::OnFilePrintSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    if (ReportPrinterPage())
        printer.setPageLayout(*ReportPrinterPage());
    QPageSetupDialog dialog(&printer, this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    // The printer object is local, so this layout is what the next Print or Print Setup starts
    // from. After Cancel the earlier one stays.
    ReportPrinterPage() = printer.pageLayout();
}

void CReportPreView::OnFilePrint()
{
    if (!m_pReport)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Applied before the dialog opens, so it starts from the stored page. Changes made there hold
    // for this job and are not stored back.
    if (ReportPrinterPage())
        printer.setPageLayout(*ReportPrinterPage());
    QPrintDialog dialog(&printer, this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    PrintTo(printer);
}

void CReportPreView::OnRefresh()
{
    if (!m_pReport)
        return;
    UpdateGeometry();
    m_pReport->Evaluate(GetDocument(), false);
    Invalidate();
}

bool CReportPreView::OnCmdMsg(UINT id, Code code, CCmdUI* ui)
{
    if (!GetDocument())
        return false;
    return CCmdTarget::OnCmdMsg(id, code, ui);
}

void CReportPreView::OnUpdateDisabled(CCmdUI* ui)
{
    // The command map sends the update of kCmdFindReplace here, so that command is disabled while
    // this view answers for it.
    ui->Enable(false);
}

const CCommandMap& CReportPreView::CommandMap()
{
    using V = CReportPreView;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdPrint, &V::OnFilePrint)
        .Command(kCmdPrintSetup, &V::OnFilePrintSetup)
        .Update(kCmdFindReplace, &V::OnUpdateDisabled);
    return map;
}
