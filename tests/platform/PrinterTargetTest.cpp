/*
 * Draws a small page into a PDF through a CDC built on a QPrinter, then rasterises the file and
 * checks single pixels. The drawing has a block of its own, so the device context and then the
 * printer are destroyed before the file is read.
 */
#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/Pen.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Page 1 of a PDF as an image at 72 dots per inch, through poppler's pdftoppm.
QImage rasterisePdf(const QString& pdf)
{
    const QString base = pdf + ".page";
    QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, base});
    return QImage(base + ".png");
}

TEST(PrinterTarget, DrawsAPdfPage)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QDir().mkpath(OutputPath(""));
    const QString pdf = OutputPath("dc-printer-target.pdf");
    // A file left by an earlier run would satisfy the existence check below.
    QFile::remove(pdf);
    {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QSizeF(200, 150), QPageSize::Point));
        // At 72 dots per inch one dot is one point, so drawing coordinates are also pixel
        // positions in the 200 by 150 image.
        printer.setResolution(72);
        CDC dc(printer);
        EXPECT_TRUE(dc.m_bPrinting);
        EXPECT_FALSE(dc.SupportsRasterOps());
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 72);
        RECT box;
        dc.GetClipBox(&box);
        EXPECT_EQ(box.right, 200);

        CBrush blue(RGB(0, 0, 255));
        dc.FillRect(RECT{20, 20, 80, 60}, &blue);
        LOGBRUSH lb{BS_SOLID, RGB(255, 0, 0), nullptr};
        CPen red;
        // Width 8 around y = 100 covers y from 96 to 104, and flat caps end the line at x = 100
        // and 180.
        red.CreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT, 8, lb);
        dc.SelectObject(&red);
        dc.MoveTo(100, 100);
        dc.LineTo(180, 100);
        // Combining operations have no effect on paper.
        dc.InvertRect(RECT{0, 0, 200, 150});
    }
    ASSERT_TRUE(QFile::exists(pdf));
    const QImage page = rasterisePdf(pdf);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width(), 200);
    EXPECT_EQ(page.height(), 150);
    const QColor inBox = page.pixelColor(50, 40);
    EXPECT_LT(inBox.red(), 30);
    EXPECT_GT(inBox.blue(), 220);
    const QColor onLine = page.pixelColor(140, 100);
    EXPECT_GT(onLine.red(), 220);
    EXPECT_LT(onLine.blue(), 30);
    // This point is clear of both shapes but inside the inverted rectangle, so white here shows
    // that InvertRect changed nothing.
    const QColor paper = page.pixelColor(150, 30);
    EXPECT_GT(paper.red(), 240);
    EXPECT_GT(paper.blue(), 240);
    EXPECT_GT(page.pixelColor(140, 108).red(), 240);   // beyond the pen's half width
}

} // namespace
