// The same drawing through the printer target: a PDF page that poppler's
// pdftoppm turns back into pixels.

#include "Canvas.h"

#include "render/FactorMapper.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// At 72 dpi one PDF point becomes one pixel, and -singlefile keeps the page number out of the
// output name, so the image is at base.png. If pdftoppm leaves no readable file there, the
// returned image is null.
QImage rasterisePdf(const QString& pdf)
{
    const QString base = pdf + ".page";
    QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, base});
    return QImage(base + ".png");
}

// The shapes lie apart, so each pixel probed in the test can belong to only one of them.
void drawScene(CDrawContext& ctx)
{
    ctx.SetFillModel(ColorFill(RGB(0, 0, 255)));
    CRgn box;
    box.CreateRectRgn(20, 20, 80, 60);
    ctx.FillWithFillPaint(&box);
    ctx.SetPenModel(ColorPen(kRedColor, 8, 0x11));
    ctx.MoveTo(Pt(100, 100));
    ctx.LineTo(Pt(190, 100));
    PenModel arrow = ColorPen(RGB(0, 128, 0), 2);
    arrow.m_endMarks = 0x20;
    ctx.SetPenModel(arrow);
    ctx.DrawPolyline(std::array<LongPoint, 3>{Pt(20, 130), Pt(60, 110), Pt(100, 130)}.data(), 3, false, 0,
                     kPenModelMark);
    ctx.SetPenModel(ColorPen(RGB(0, 0, 0), 3));
    ctx.DrawEllipse(Pt(150, 45), Pt(30, 20), 0);
}

TEST(PrintedDrawing, MakesAPdfPage)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QDir().mkpath(OutputPath(""));
    const QString pdf = OutputPath("drawing-printed.pdf");
    // A PDF left by an earlier run must not stand in for this one.
    QFile::remove(pdf);
    {
        // The PDF is complete only once painting has ended, so this block closes before the page
        // is read. The printer is declared first and so outlives the device context painting on
        // it.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Puts the origin at the paper's corner instead of inside the margins, which would shift
        // every probe.
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QSizeF(200, 150), QPageSize::Point));
        // One device unit per point: with the mapper's factor of 1.0, Pt(150, 45) lands on pixel
        // (150, 45).
        printer.setResolution(72);
        CDC dc(printer);
        CSolvaneDoc doc;
        CFactorMapper mapper(1.0, LongPoint{});
        CDrawContext ctx(&dc, &mapper, &doc.Tables());
        drawScene(ctx);
    }
    const QImage page = rasterisePdf(pdf);
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.width(), 200);
    // The fill, the dashed thick line's first dash, the arrowhead and the
    // ellipse's outline are all on paper.
    EXPECT_GT(page.pixelColor(50, 40).blue(), 220);
    EXPECT_LT(page.pixelColor(50, 40).red(), 30);
    // Four pixels into a line that starts at x = 100.
    EXPECT_GT(page.pixelColor(104, 100).red(), 220);
    EXPECT_LT(page.pixelColor(104, 100).green(), 40);
    // Ten below the line at y = 100, whose width of 8 reaches only about 104.
    EXPECT_GT(page.pixelColor(150, 110).red(), 240);   // paper
    EXPECT_LT(page.pixelColor(96, 127).red(), 60);     // the arrowhead, green
    EXPECT_GT(page.pixelColor(96, 127).green(), 90);
    // Centre 150 plus radius 30 gives the outline at x = 180; the centre itself stays unfilled.
    EXPECT_LT(page.pixelColor(180, 45).red(), 80);     // the ellipse
    EXPECT_GT(page.pixelColor(150, 45).red(), 240);
}

} // namespace
