#pragma once
// CReportPreView: a report shown for reading and printed: its evaluated
// cells as plain text in the report's font, without header, labels or grid
// lines. Printing lays the rows out at 72 units to the inch, page by page,
// the screen's row height taken as points.

#include "platform/BackBufferWnd.h"
#include "platform/CmdTarget.h"
#include "platform/Font.h"
#include "platform/View.h"

#include <QPointer>

#include <functional>

class CSolvaneDoc;
class CVQReport;
class QPrinter;
class QScrollBar;

// How the rows of a report fall on printed pages.
struct ReportPageLayout {
    int rowHeight = 0;     // device pixels
    int rowsPerPage = 0;
    int pages = 1;
};
// rowHeightPoints: the row height in points; dpiY: the printer's pixels to
// the inch down the page; printableHeight: its printable height in pixels.
// A row taller than the page still gets a page of its own.
ReportPageLayout LayOutReportPages(int rows, int rowHeightPoints, int dpiY, int printableHeight);

class CReportPreView : public CBackBufferWnd, public CCmdTarget, public CView {
    Q_OBJECT
public:
    explicit CReportPreView(CSolvaneDoc* document, QWidget* parent = nullptr);
    ~CReportPreView() override;

    CSolvaneDoc* GetDocument() const;
    CVQReport* GetReport() const { return m_pReport; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetRowsPerPage() const { return m_rowsPerPage; }

    void SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
    void ScrollTo(POINT logical);
    SIZE GetScrollSize() const { return m_scrollSize; }

    std::function<void(const QString&)> m_setTitle;
    std::function<void()> m_closeFrame;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint, void* object) override;
    void UpdateGeometry();
    // Draws the rows; printing, only those of the current page, in points.
    void OnDraw(CDC& dc);

    // The framework's print loop: the page count for the printer, then
    // each page. False when the printer could not be painted on.
    int OnBeginPrinting(CDC& printerDC);
    bool PrintTo(QPrinter& printer);
    // Print (57607): the print dialog, then the pages.
    void OnFilePrint();
    // Print Setup: the page the reports print on, kept for the rest of the
    // run and offered again by the next Print.
    void OnFilePrintSetup();
    // Update: the geometry again, the report evaluated, repainted.
    void OnRefresh();
    void OnUpdateDisabled(CCmdUI* ui);

    static const CCommandMap& CommandMap();
    // Nothing is handled once the drawing has gone: the report went with it.
    bool OnCmdMsg(UINT id, Code code, CCmdUI* ui) override;

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
    void OnPaint(CDC& dc) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CVQReport* m_pReport = nullptr;
    int m_rowHeight = 16;
    int m_rowsPerPage = 0;
    int m_currentPage = 0;
    int m_reportId = 0;
    LOGFONTA m_previewLogFont{};
    POINT m_scroll{0, 0};
    SIZE m_scrollSize{0, 0};
    QPointer<QScrollBar> m_pHorizontal;
    QPointer<QScrollBar> m_pVertical;
    // Set while printing: device pixels per inch, for the mapping of points.
    int m_printDpiX = 0;
    int m_printDpiY = 0;
};
