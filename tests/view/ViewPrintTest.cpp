// Printing: which tile and slide each page shows, the scale of English and
// metric drawings, the Print Slides dialog, and a drawing printed to PDF
// read back through pdftoppm.

#include "ViewTestSupport.h"

#include "document/Layer.h"
#include "ids/CommandIds.h"
#include "platform/ModalDialog.h"
#include "view/PrintSlidesDlg.h"
#include "view/ViewPrint.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

LongPoint Units(int x, int y)
{
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

// A drawing of 2 pages across and 3 down, each 100 x 200 units.
class PrintPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeMetricDrawing(m_doc, 2, 3);
        m_doc.SetPageSize(100, 200);
    }
    CSolvaneDoc m_doc;
};

TEST_F(PrintPages, EachPageShowsItsTileInTheDrawingsOrder)
{
    const struct {
        int order;          // 1 across the rows first, 0 down the columns first
        int lastFirst;
        int page;
        LongPoint origin;
    } cases[] = {
        {1, 0, 1, Units(0, 0)},   {1, 0, 2, Units(100, 0)}, {1, 0, 5, Units(0, 400)},  {1, 0, 6, Units(100, 400)},
        {0, 0, 2, Units(0, 200)}, {0, 0, 4, Units(100, 0)}, {0, 0, 5, Units(100, 200)},
        // Last page first: page 1 prints the last tile.
        {0, 1, 1, Units(100, 400)}, {1, 1, 1, Units(100, 400)}, {1, 1, 6, Units(0, 0)}, {1, 1, 2, Units(0, 400)},
    };
    const PrintJob whole;
    ASSERT_EQ(PrintPageCount(m_doc, whole), 6);
    for (const auto& c : cases) {
        m_doc.SetPageNumberingOrder(c.order);
        m_doc.SetPrintLastPageFirst(c.lastFirst);
        const PrintPagePlace place = PlacePrintPage(m_doc, whole, c.page);
        EXPECT_EQ(place.origin, c.origin) << "order " << c.order << " last first " << c.lastFirst << " page " << c.page;
        EXPECT_EQ(place.slide, 0);
    }
}

TEST_F(PrintPages, SlidesCountTheirLayersAndTiles)
{
    while (m_doc.GetLayerCount() < 4)
        m_doc.AddLayer();
    const struct {
        bool reduced, master;
        int pages;
    } cases[] = {{true, true, 3}, {true, false, 4}, {false, true, 18}, {false, false, 24}};
    for (const auto& c : cases) {
        PrintJob job;
        job.mode = PrintJob::kSlides;
        job.reducedToFit = c.reduced;
        job.layer1Master = c.master;
        EXPECT_EQ(PrintPageCount(m_doc, job), c.pages) << c.reduced << c.master;
    }
    // Reduced to fit: one page a slide, from the drawing's corner.
    PrintJob reduced;
    reduced.mode = PrintJob::kSlides;
    reduced.reducedToFit = true;
    EXPECT_EQ(PlacePrintPage(m_doc, reduced, 3).slide, 2);
    EXPECT_EQ(PlacePrintPage(m_doc, reduced, 3).origin, Units(0, 0));
    // Full size: six tiles a slide.
    PrintJob full;
    full.mode = PrintJob::kSlides;
    m_doc.SetPageNumberingOrder(1);
    EXPECT_EQ(PlacePrintPage(m_doc, full, 8).slide, 1);
    EXPECT_EQ(PlacePrintPage(m_doc, full, 8).origin, Units(100, 0));
    // The active layer alone prints every tile.
    PrintJob active;
    active.mode = PrintJob::kActiveLayer;
    EXPECT_EQ(PrintPageCount(m_doc, active), 6);
}

TEST_F(PrintPages, MetricUnitsAreSmallerThanPointsAndReducedSlidesFitTheSheet)
{
    const PrintJob whole;
    m_doc.SetEnglishUnits(1);
    EXPECT_DOUBLE_EQ(PrintScale(m_doc, whole, 4000, 6000, 600), 600 / 72.0);
    m_doc.SetEnglishUnits(0);
    EXPECT_DOUBLE_EQ(PrintScale(m_doc, whole, 4000, 6000, 600), 600 / 71.12);
    // 200 x 600 units onto 4000 x 6000 pixels: the height decides.
    PrintJob reduced;
    reduced.mode = PrintJob::kSlides;
    reduced.reducedToFit = true;
    EXPECT_DOUBLE_EQ(PrintScale(m_doc, reduced, 4000, 6000, 600), 10.0);
    EXPECT_DOUBLE_EQ(PrintScale(m_doc, reduced, 1000, 6000, 600), 5.0);
}

TEST(PrintSlidesDialog, TheMasterNeedsASecondLayer)
{
    CPrintSlidesDlg single(1);
    EXPECT_FALSE(single.m_pMaster->isEnabled());
    single.m_pMaster->setChecked(true);
    EXPECT_FALSE(single.GetUseMaster());
    EXPECT_EQ(single.GetSize(), 0);
    CPrintSlidesDlg several(3);
    EXPECT_TRUE(several.m_pMaster->isEnabled());
    several.m_pMaster->setChecked(true);
    several.m_pFullSize->setChecked(true);
    EXPECT_TRUE(several.GetUseMaster());
    EXPECT_EQ(several.GetSize(), 1);
}

// The dark pixels' bounding box of a grey picture; null when all is light.
QRect DarkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

class PrintToPdf : public ViewFixture {
protected:
    ~PrintToPdf() override { SetModalDialogRunner(m_previous); }

    // Runs the command with every dialog accepted: the print dialog's
    // printer writes a PDF file; the slides dialog takes its setup.
    void Print(UINT command, const std::function<void(CPrintSlidesDlg&)>& slides = {})
    {
        m_previous = SetModalDialogRunner([this, slides](QDialog& dialog) {
            if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(m_pdf);
                m_margins = print->printer()->pageLayout().marginsPoints();
                ++m_printDialogs;
            } else if (auto* setup = qobject_cast<CPrintSlidesDlg*>(&dialog); setup && slides) {
                slides(*setup);
            }
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(m_view->OnCmdMsg(command, CCmdTarget::Code::Command, nullptr));
    }
    // The PDF's pages as pictures at 36 pixels to the inch.
    std::vector<QImage> Pages()
    {
        QProcess pdftoppm;
        pdftoppm.start("pdftoppm", {"-r", "36", "-gray", m_pdf, m_dir.filePath("page")});
        EXPECT_TRUE(pdftoppm.waitForFinished(60000));
        EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        QStringList names = QDir(m_dir.path()).entryList({"page*.pgm"}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            pages.emplace_back(m_dir.filePath(name));
        return pages;
    }

    QTemporaryDir m_dir;
    QString m_pdf = m_dir.filePath("drawing.pdf");
    QMarginsF m_margins;
    int m_printDialogs = 0;
    ModalDialogRunner m_previous;
};

TEST_F(PrintToPdf, EachPageCarriesItsTileAtFullSize)
{
    // Metric: 71.12 units to the inch. A black square on the second page
    // across, 38 units in from its left and 100 down, 71.12 units wide.
    MakeMetricDrawing(m_doc, 2, 1);
    m_doc.SetEnglishUnits(0);
    m_doc.SetPageNumberingOrder(1);
    m_doc.AddShape(new SolidRect(612 + 38, 100, 612 + 38 + 71.12, 100 + 71.12, kBlack));
    Show();
    Print(kCmdPrint);
    ASSERT_EQ(m_printDialogs, 1);
    ASSERT_TRUE(QFile::exists(m_pdf));
    const std::vector<QImage> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(DarkBox(pages[0]).isNull());
    const QRect box = DarkBox(pages[1]);
    ASSERT_FALSE(box.isNull());
    // One inch is 36 pixels; the page's margin comes first.
    const double left = (m_margins.left() + 38 * 72 / 71.12) / 2;
    const double top = (m_margins.top() + 100 * 72 / 71.12) / 2;
    EXPECT_NEAR(box.left(), left, 2);
    EXPECT_NEAR(box.top(), top, 2);
    EXPECT_NEAR(box.width(), 36, 2);
    EXPECT_NEAR(box.height(), 36, 2);
}

TEST_F(PrintToPdf, SlidesPrintEachLayerOverTheMaster)
{
    MakeMetricDrawing(m_doc, 1, 1);
    m_doc.SetEnglishUnits(0);
    // Layer 1 carries a square at the top, layers 2 and 3 one lower down each.
    m_doc.AddShape(new SolidRect(20, 20, 90, 90, kBlack));
    for (int i = 1; i <= 2; ++i) {
        CLayer* layer = m_doc.AddLayer();
        ASSERT_NE(layer, nullptr);
        m_doc.SetActiveLayerIndex(m_doc.GetLayerCount() - 1);
        m_doc.AddShape(new SolidRect(20, 200.0 * i, 90, 200.0 * i + 70, kBlack));
    }
    Show();
    Print(kCmdPrintSlides, [](CPrintSlidesDlg& setup) {
        setup.m_pFullSize->setChecked(true);
        setup.m_pMaster->setChecked(true);
    });
    const std::vector<QImage> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The master's square and the slide's own below it.
        const QRect box = DarkBox(pages[size_t(i)]);
        const double masterTop = (m_margins.top() + 20 * 72 / 71.12) / 2;
        const double slideBottom = (m_margins.top() + (200.0 * (i + 1) + 70) * 72 / 71.12) / 2;
        EXPECT_NEAR(box.top(), masterTop, 2) << i;
        EXPECT_NEAR(box.bottom(), slideBottom, 2) << i;
    }
}

TEST_F(PrintToPdf, ACancelledDialogPrintsNothing)
{
    MakeMetricDrawing(m_doc, 1, 1);
    Show();
    m_previous = SetModalDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_TRUE(m_view->OnCmdMsg(kCmdPrint, CCmdTarget::Code::Command, nullptr));
    EXPECT_FALSE(QFile::exists(m_pdf));
}

} // namespace
