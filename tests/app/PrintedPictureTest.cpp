// Print and Export File draw what the drawing window draws: a dimension
// along the side of a turned square, printed to PDF (read back through
// pdftoppm), exported as PNG and shown in the view, compared point by point
// of the drawing, and its label in the colour the screen gives it.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/DrawingPictures.h"
#include "app/MainFrame.h"
#include "dims/VQLineDim.h"
#include "document/SolvaneDoc.h"
#include "model/VQDimStr.h"
#include "model/VQPolygonShape.h"
#include "render/Mapper.h"
#include "view/SolvaneView.h"
#include "view/ViewPrint.h"

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

namespace {

LongPoint Pt(double x, double y)
{
    return LongPoint{Fixed(std::lround(x * 65536)), Fixed(std::lround(y * 65536))};
}

bool IsInk(QRgb c)
{
    return qGray(c) < 160;
}

// A dark pixel whose red stands well above its green and blue: what a
// palette colour read in the device's own palette (maroon) shows.
bool IsReddish(QRgb c)
{
    return qRed(c) - qGreen(c) > 60 && qRed(c) - qBlue(c) > 60;
}

// A picture of the drawing and where a drawing point falls on it.
struct Picture {
    const char* name;
    QImage image;
    std::function<QPointF(double x, double y)> pixelOf;

    bool InkNear(double x, double y, int reach) const
    {
        const QPointF p = pixelOf(x, y);
        const int cx = int(std::lround(p.x()));
        const int cy = int(std::lround(p.y()));
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int px = cx + dx;
                const int py = cy + dy;
                if (px >= 0 && py >= 0 && px < image.width() && py < image.height() && IsInk(image.pixel(px, py)))
                    return true;
            }
        return false;
    }
};

class PrintedPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetInterfaceLanguage(UiLanguage::English);
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_view = m_app->GetMainFrame()->MDIGetActive()->GetView();
        ASSERT_NE(m_view, nullptr);
    }
    void TearDown() override
    {
        if (m_app) {
            m_doc->SetModifiedFlag(false);
            m_app->CloseAllDocuments();
        }
        m_app.reset();
    }

    // A square turned by 30 degrees about (200, 200), 120 on a side, and a
    // linear dimension of it, with its label.
    CVQLineDim* DrawTurnedSquareWithDimension()
    {
        // The view shows the drawing alone: no grid, no page breaks.
        m_doc->SetHideGridLines(1);
        m_doc->SetHidePageBreaks(1);
        const double turn = 30.0 * M_PI / 180.0;
        auto corner = [&](double x, double y) {
            return Pt(200 + x * std::cos(turn) - y * std::sin(turn), 200 + x * std::sin(turn) + y * std::cos(turn));
        };
        auto* square = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
        const LongPoint corners[4] = {corner(-60, -60), corner(60, -60), corner(60, 60), corner(-60, 60)};
        for (int i = 0; i < 4; ++i)
            square->SetShapePoint(i, corners[i]);
        square->UpdateExtents();
        m_doc->AddShape(square);
        // The horizontal distance between its two lower corners, measured
        // below the square: two witness lines of unequal length.
        auto* dim = new CVQLineDim(m_doc->DefaultDimStandard(), m_doc->DefaultDimFormats()[0], 6, 6, CVQLineDim::kHorizontal, 0);
        dim->m_geometry.m_p0 = corners[3];
        dim->m_geometry.m_anchor2 = corners[2];
        dim->m_geometry.m_location = Pt(200, 320);
        dim->ApplyDimFormat(m_view->Services().GetMapper());
        dim->UpdateMeasureText(*m_view);
        m_doc->AddShape(dim);
        m_doc->UpdateAllViews(nullptr);
        return dim;
    }

    Picture ViewPicture()
    {
        m_view->Invalidate();
        m_view->UpdateWindow();
        Picture p{"view", m_view->BackBuffer().copy(), {}};
        CSolvaneView* view = m_view;
        p.pixelOf = [view](double x, double y) {
            POINT d;
            view->Services().GetMapper().LPtoDPPoint(d, Pt(x, y));
            const POINT o = view->Services().GetScrollOrigin(true);
            // The view shows one pixel per point at this zoom.
            return QPointF(d.x - o.x, d.y - o.y);
        };
        return p;
    }

    Picture ExportedPicture()
    {
        const QString path = m_dir.filePath("drawing.png");
        FileProblem problem;
        EXPECT_TRUE(ExportDrawingPicture(*m_doc, path, problem));
        // One pixel per point, from the drawing's extents grown by 3 points.
        LongRect extents;
        m_doc->GetExtents(extents, false);
        const double left = extents.left / 65536.0 - 3;
        const double top = extents.top / 65536.0 - 3;
        return Picture{"export", QImage(path).convertToFormat(QImage::Format_RGB32),
                       [left, top](double x, double y) { return QPointF(std::floor(x - left), std::floor(y - top)); }};
    }

    Picture PrintPicture()
    {
        const QString pdf = m_dir.filePath("drawing.pdf");
        QMarginsF margins;
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            margins = printer.pageLayout().marginsPoints();
            EXPECT_TRUE(PrintPages(printer, *m_doc, PrintJob{}, 1, 1));
        }
        // 72 pixels to the inch: one pixel per point of the page, the
        // drawing's top-left at the page's margins.
        QProcess pdftoppm;
        pdftoppm.start("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", pdf, m_dir.filePath("page")});
        EXPECT_TRUE(pdftoppm.waitForFinished(60000));
        EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
        const QStringList pages = QDir(m_dir.path()).entryList({"page*.ppm"}, QDir::Files, QDir::Name);
        QImage page = pages.isEmpty() ? QImage() : QImage(m_dir.filePath(pages.front()));
        const double left = margins.left();
        const double top = margins.top();
        // Metric drawings have 71.12 units to the inch.
        const double scale = m_doc->EnglishUnits() ? 1.0 : 72.0 / 71.12;
        return Picture{"print", page.convertToFormat(QImage::Format_RGB32), [left, top, scale](double x, double y) {
                           return QPointF(std::floor(x * scale + left), std::floor(y * scale + top));
                       }};
    }

    QTemporaryDir m_dir;
    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CSolvaneView* m_view = nullptr;
};

TEST_F(PrintedPicture, PrintAndExportDrawWhatTheViewDraws)
{
    CVQLineDim* dim = DrawTurnedSquareWithDimension();
    LongRect label;
    ASSERT_NE(dim->GetDimStr(), nullptr);
    label = dim->GetDimStr()->GetExtents();
    const double labelLeft = label.left / 65536.0 - 4, labelRight = label.right / 65536.0 + 4;
    const double labelTop = label.top / 65536.0 - 4, labelBottom = label.bottom / 65536.0 + 4;
    auto inLabel = [&](double x, double y) {
        return x >= labelLeft && x <= labelRight && y >= labelTop && y <= labelBottom;
    };

    const Picture view = ViewPicture();
    const std::vector<Picture> others = {ExportedPicture(), PrintPicture()};

    ASSERT_FALSE(view.image.isNull());
    int viewInk = 0;
    for (const Picture& other : others) {
        SCOPED_TRACE(other.name);
        ASSERT_FALSE(other.image.isNull());
        // Every point of the drawing's area, the label aside (fonts differ
        // between devices): ink on one picture is ink near the same point
        // on the other.
        int extra = 0, missing = 0;
        viewInk = 0;
        for (double y = 100; y <= 340; y += 1) {
            for (double x = 80; x <= 340; x += 1) {
                if (inLabel(x, y))
                    continue;
                const bool here = view.InkNear(x, y, 0);
                viewInk += here;
                if (other.InkNear(x, y, 0) && !view.InkNear(x, y, 2))
                    ++extra;
                if (here && !other.InkNear(x, y, 2))
                    ++missing;
            }
        }
        EXPECT_GT(viewInk, 400);
        EXPECT_LT(extra, 12) << "ink the view does not show";
        EXPECT_LT(missing, 12) << "ink the view shows and this does not";
    }

    // The label's ink is in the colour the view gives it: no red where the
    // view shows none.
    for (const Picture* picture : {&view, &others[0], &others[1]}) {
        SCOPED_TRACE(picture->name);
        int ink = 0, red = 0;
        for (double y = labelTop; y <= labelBottom; y += 0.5)
            for (double x = labelLeft; x <= labelRight; x += 0.5) {
                const QPointF p = picture->pixelOf(x, y);
                const int px = int(p.x()), py = int(p.y());
                if (px < 0 || py < 0 || px >= picture->image.width() || py >= picture->image.height())
                    continue;
                const QRgb c = picture->image.pixel(px, py);
                ink += IsInk(c);
                red += IsReddish(c);
            }
        EXPECT_GT(ink, 10);
        EXPECT_EQ(red, 0);
    }
}

}  // namespace
