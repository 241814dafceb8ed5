// The report preview: how its rows fall on printed pages, what it draws,
// its title and hints, and a printed PDF.

#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/ReportCommandIds.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "reports/ReportCells.h"
#include "reports/ReportFrameClient.h"
#include "reports/ReportOutputDlg.h"
#include "reports/ReportPreFrame.h"
#include "reports/ReportPreView.h"
#include "widgets/MacButton.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the report preview by its results: the page arithmetic as plain numbers, the drawing as
// dark pixels in the view's back buffer, printing as pages of a PDF, and the frame and dialogs by
// geometry and choice. The fixture builds a document with one current report and a view on it, and
// catches the view's title and close calls. Tests fill rows and fonts straight into the report,
// then call OnInitialUpdate before measuring, drawing or printing. Later changes to the model
// reach the view through hints or a forced repaint.
TEST(ReportPages, RowsFallOnPagesAndATallRowStillPrints)
{
    struct Case {
        // Row height is in points and scaled by dpi / 72, while the printable height is in device
        // units: 12 at 600 dpi gives 12 * 600 / 72 = 100, so 2000 holds 20 rows.
        int rows, rowHeight, dpi, printable;
        // Rows per page round down but stay at least 1 (55 / 10 gives 5, 50 / 100 gives 1). Pages
        // round up, so 11 rows at 5 need 3, and an empty report still has one page.
        int deviceRow, rowsPerPage, pages;
    } cases[] = {
        {10, 10, 72, 50, 10, 5, 2},
        {11, 10, 72, 50, 10, 5, 3},
        {10, 10, 72, 55, 10, 5, 2},
        {11, 12, 600, 2000, 100, 20, 1},
        {0, 10, 72, 50, 10, 5, 1},
        // A row taller than the page: a page of its own, no division by zero.
        {3, 100, 72, 50, 100, 1, 3},
        {1, 10, 72, 0, 10, 1, 1},
    };
    for (const Case& c : cases) {
        const ReportPageLayout layout = LayOutReportPages(c.rows, c.rowHeight, c.dpi, c.printable);
        EXPECT_EQ(layout.rowHeight, c.deviceRow) << c.rows << " rows of " << c.rowHeight;
        EXPECT_EQ(layout.rowsPerPage, c.rowsPerPage) << c.rows << " rows of " << c.rowHeight;
        EXPECT_EQ(layout.pages, c.pages) << c.rows << " rows of " << c.rowHeight;
    }
}

class ReportPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_report = m_doc.AddReport("Doors");
        // The view gets only the document, so the report must be current before the view is built.
        m_doc.SetCurrentReport(m_report);
        m_view = std::make_unique<CReportPreView>(&m_doc);
        m_view->resize(600, 300);
        m_view->show();
        // Both callbacks are in place before any test calls OnInitialUpdate, which sets the first
        // title. Closing is only counted, so the view outlives the request.
        m_view->m_setTitle = [this](const QString& title) { m_title = title; };
        m_view->m_closeFrame = [this] { ++m_closed; };
    }
    void SetRows(int count)
    {
        // Clears whatever rows a new report starts with, so that the count is exact.
        m_report->DeleteRows();
        for (int i = 0; i < count; ++i) {
            auto* row = new CVQReportRow;
            row->m_cells[0] = CString("Row ") + std::to_string(i + 1);
            m_report->m_rows.push_back(row);
        }
    }
    // Dark pixels in the rectangle of the view's picture.
    int Ink(const RECT& r)
    {
        // Tests write cells directly into the report, so the picture is redrawn before its pixels
        // are read.
        m_view->Invalidate();
        m_view->UpdateWindow();
        const QImage& image = m_view->BackBuffer();
        int ink = 0;
        // The rectangle is clipped to the image, and its right and bottom edges are excluded, so
        // neighbouring bands share no pixels.
        for (int y = std::max(0, int(r.top)); y < std::min(image.height(), int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(image.width(), int(r.right)); ++x)
                ink += qGray(image.pixel(x, y)) < 0x60;
        return ink;
    }

    // Declared before the view so that it is destroyed after it.
    CSolvaneDoc m_doc;
    CVQReport* m_report = nullptr;
    std::unique_ptr<CReportPreView> m_view;
    QString m_title;
    int m_closed = 0;
};

TEST_F(ReportPreviewTest, DrawsCellTextsOnlyAndCriteriaRowsAsEmptyBands)
{
    SetRows(3);
    // The row keeps its text "Row 1" and gets a column code as well; the zero ink expected below
    // shows that neither is drawn.
    m_report->m_rows[0]->m_kind = ReportRowKind::Criteria;
    m_report->m_rows[0]->m_columnCodes[5] = ReportColumnCode::Results;
    m_report->m_rows[1]->m_kind = ReportRowKind::Function;
    m_view->OnInitialUpdate();
    // What an evaluation would have written.
    m_report->m_rows[1]->m_cells[5] = "12 ft";
    const int h = m_view->GetRowHeight();
    EXPECT_EQ(m_title, QStringLiteral("Doors - Print"));
    // Six columns of 80 make 480; column 5 therefore starts at 400, where the result is looked
    // for.
    EXPECT_EQ(m_view->GetScrollSize().cx, 480);
    EXPECT_EQ(m_view->GetScrollSize().cy, 3 * h);
    EXPECT_EQ(Ink(RECT{0, 0, 480, h}), 0);                 // the criteria row
    EXPECT_GT(Ink(RECT{0, h, 80, 2 * h}), 0);              // "Row 2"
    EXPECT_GT(Ink(RECT{400, h, 480, 2 * h}), 0);           // the result
    EXPECT_GT(Ink(RECT{0, 2 * h, 80, 3 * h}), 0);
    // No lines or headers anywhere else.
    EXPECT_EQ(Ink(RECT{100, 0, 390, 3 * h}), 0);
}

// Capitals with accents show whole at the report's default font: as many
// pixel rows of "ÉÉÉÉ" show in the row as the same text drawn with room to
// spare.
TEST_F(ReportPreviewTest, AccentsOnCapitalsAreNotCutOff)
{
    // One byte per letter in the Windows Latin code page, hence the length of 4 passed to TextOut.
    const char* accented = "\xc9\xc9\xc9\xc9";   // ÉÉÉÉ
    // Counts pixel rows with at least one mark. The limit is much lighter than in Ink, so faint
    // smoothed edges of an accent count too.
    auto inkRows = [](const QImage& image, const QRect& r) {
        int rows = 0;
        // QRect::bottom() is the last row inside the rectangle, so the comparison includes it.
        for (int y = r.top(); y <= r.bottom(); ++y) {
            bool ink = false;
            for (int x = r.left(); x <= r.right() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) < 0xF0;
            rows += ink;
        }
        return rows;
    };
    QImage free(120, 80, QImage::Format_RGB32);
    free.fill(Qt::white);
    {
        CDC dc(free);
        const LOGFONTA lf = ReportCells::CellLogFont(m_report->m_font);
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.TextOut(20, 30, accented, 4);
    }
    SetRows(3);
    m_report->m_rows[1]->m_cells[0] = accented;
    m_view->OnInitialUpdate();
    const int h = m_view->GetRowHeight();
    m_view->Invalidate();
    m_view->UpdateWindow();
    // Only the band of the second row is counted, so an accent clipped at its top edge makes the
    // count smaller than in the free drawing.
    EXPECT_EQ(inkRows(m_view->BackBuffer(), QRect(0, h, 80, h)), inkRows(free, free.rect()));
}

TEST_F(ReportPreviewTest, FollowsRenamesRemovalAndUndo)
{
    m_view->OnInitialUpdate();
    m_report->m_name = "Windows";
    // The name was changed behind the view's back; this hint makes it set the title again.
    m_view->OnUpdate(nullptr, kHintReportRenamed, nullptr);
    EXPECT_EQ(m_title, QStringLiteral("Windows - Print"));
    // The rebuilt report is a different object, so the unique id is what links it to the one shown
    // before.
    const int id = m_report->m_uniqueId;
    m_view->OnUpdate(nullptr, kHintBeforeRestore, nullptr);
    auto* rebuilt = new CVQReport(true);
    rebuilt->m_uniqueId = id;
    m_doc.AppendReport(rebuilt);
    // The old report is at index 0 and the rebuilt one moves there. Between the two restore hints
    // a removal must not close the preview.
    m_doc.RemoveReport(0);
    m_view->OnUpdate(nullptr, kHintAfterRestore, nullptr);
    EXPECT_EQ(m_view->GetReport(), rebuilt);
    EXPECT_EQ(m_closed, 0);
    // Outside a restore, removing the shown report asks for the frame to close, once.
    m_doc.RemoveReport(0);
    EXPECT_EQ(m_closed, 1);
}

// The pages of a PDF file: its page objects.
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 maps every byte to one character, so the binary parts of the file do no harm to the
    // search.
    const QString text = QString::fromLatin1(file.readAll());
    int pages = 0;
    // The lookahead leaves out "/Type /Pages", the page tree nodes, which would otherwise raise
    // the count.
    auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])")).globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++pages;
    }
    return pages;
}

TEST_F(ReportPreviewTest, PrintsElevenRowsAtFivePerPageOnThreePages)
{
    SetRows(11);
    m_view->OnInitialUpdate();
    const int h = m_view->GetRowHeight();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        // Half a row to spare keeps rounding from losing the fifth row without admitting a sixth:
        // with h = 20 the page is 110 high and 110 / 20 gives 5.
        printer.setPageSize(QPageSize(QSizeF(500, 5 * h + h / 2), QPageSize::Point));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        // At 72 dpi a point is one device unit, so printed rows keep the view's height h.
        printer.setResolution(72);
        ASSERT_TRUE(m_view->PrintTo(printer));
        EXPECT_EQ(m_view->GetRowsPerPage(), 5);
    }
    EXPECT_EQ(PdfPages(pdf), 3);
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // The third page holds row 11 alone, at its top.
    QProcess::execute("pdftoppm", {"-r", "72", "-png", "-f", "3", "-l", "3", "-singlefile", pdf, pdf + ".3"});
    const QImage page(pdf + ".3.png");
    ASSERT_FALSE(page.isNull());
    int top = 0;
    int below = 0;
    // Rendered at 72 dpi, the page has one pixel per point, so row 11, after the ten rows of two
    // pages, fills y from 0 to h - 1.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < 80 && x < page.width(); ++x)
            (y < h ? top : below) += qGray(page.pixel(x, y)) < 0x60;
    EXPECT_GT(top, 0);
    EXPECT_EQ(below, 0);
}

TEST_F(ReportPreviewTest, ARowTallerThanThePagePrintsWithoutFailing)
{
    SetRows(2);
    // A negative lfHeight asks for a character height, here 200 against a page 40 points high.
    m_report->m_font.lfHeight = -200;
    m_view->OnInitialUpdate();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("tall.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(500, 40), QPageSize::Point));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setResolution(72);
    ASSERT_TRUE(m_view->PrintTo(printer));
    EXPECT_EQ(m_view->GetRowsPerPage(), 1);
}

TEST(ReportPreFrame, ThreeButtonsShareTheButtonArea)
{
    CSolvaneDoc doc;
    doc.SetCurrentReport(doc.AddReport("Doors"));
    CReportPreFrame frame(&doc);
    CReportFrameClient* client = frame.GetClient();
    client->resize(500, 200);
    client->LayoutControls();
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    // Buttons start at b - 2 and are cy + 1 high, so they end exactly at the client's bottom: with
    // cy = 17, 182 + 18 = 200.
    const int b = 200 - cy + 1;
    ASSERT_EQ(client->Buttons().size(), 3u);
    EXPECT_EQ(client->Buttons()[0]->geometry(), QRect(0, b - 2, 50, cy + 1));
    EXPECT_EQ(client->Buttons()[1]->geometry(), QRect(50, b - 2, 100, cy + 1));
    EXPECT_EQ(client->Buttons()[2]->geometry(), QRect(150, b - 2, 50, cy + 1));
    // The scroll bar begins where the buttons end: 50 + 100 + 50.
    EXPECT_EQ(client->HorizontalBar()->geometry().left(), 200);
}

TEST(ReportOutputDlg, StartsOnPrinterAndGivesTheChoice)
{
    CReportOutputDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), LoadQString(9310));
    EXPECT_EQ(dialog.PrinterButton()->text(), LoadQString(9311));
    EXPECT_EQ(dialog.ScreenButton()->text(), LoadQString(9312));
    // Two missing strings would also compare equal, so the text must not be empty.
    EXPECT_FALSE(dialog.PrinterButton()->text().isEmpty());
    EXPECT_EQ(dialog.m_choice, CReportOutputDlg::kPrinter);
    EXPECT_TRUE(dialog.PrinterButton()->isChecked());
    dialog.ScreenButton()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.m_choice, CReportOutputDlg::kScreen);
}

}  // namespace

// Print Setup's page is what the next Print offers; Cancel keeps the page
// chosen before.
TEST_F(ReportPreviewTest, PrintSetupChoosesThePageTheNextPrintOffers)
{
    SetRows(3);
    m_view->OnInitialUpdate();
    std::vector<QPageLayout::Orientation> offered;
    bool acceptSetup = true;
    const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog& dialog) {
        if (auto* setup = qobject_cast<QPageSetupDialog*>(&dialog)) {
            // The cancelled setup still turns its own printer to portrait, so the second print
            // shows whether that change leaked into the kept page.
            setup->printer()->setPageOrientation(acceptSetup ? QPageLayout::Landscape : QPageLayout::Portrait);
            return int(acceptSetup ? QDialog::Accepted : QDialog::Rejected);
        }
        // Records the orientation offered, then the print dialog is rejected and nothing is
        // printed.
        if (auto* print = qobject_cast<QPrintDialog*>(&dialog))
            offered.push_back(print->printer()->pageLayout().orientation());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(m_view->OnCmdMsg(kCmdPrintSetup, CCmdTarget::Code::Command, nullptr));
    m_view->OnFilePrint();
    acceptSetup = false;
    m_view->OnCmdMsg(kCmdPrintSetup, CCmdTarget::Code::Command, nullptr);
    m_view->OnFilePrint();
    SetModalDialogRunner(previous);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], QPageLayout::Landscape);
    EXPECT_EQ(offered[1], QPageLayout::Landscape);
}
