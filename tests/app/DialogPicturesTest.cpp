// The small pictures of the document dialogs (the page grid of Drawing
// Size, the dash editor with its ruler, tick strip and sample, the pattern
// editor's grid, swatch, preview and icon, the gradient editor's strip and
// preview) paint through the device context the pixels the toolkit's
// painter gave them before, and repaint when what they show changes.
//
// Each reference below is the painter code the picture had. Where that
// code's rectangles and lines reached one pixel further than the system's
// rules draw them (a filled rectangle leaves out its right and bottom edges,
// a line its last pixel), the reference is brought to those rules, as the
// comment at each place says.

#include "AppTestSupport.h"

#include "app/DrawingSizeDlg.h"
#include "app/EditLineStyleDlg.h"
#include "app/EditPatternDlg.h"
#include "app/GradientDlg.h"
#include "app/PatternEdit.h"
#include "platform/FontQt.h"
#include "widgets/PaintedWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

QImage Shown(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The number of pixels that differ, with the first one.
::testing::AssertionResult SamePixels(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    int wrong = 0;
    QPoint first;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) | 0xFF000000u) != (expected.pixel(x, y) | 0xFF000000u) && wrong++ == 0)
                first = QPoint(x, y);
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first at " << first.x() << "," << first.y()
                                         << ": " << std::hex << got.pixel(first) << " for " << expected.pixel(first);
}

QImage Canvas(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Colours apart from each other and from the defaults, so that a colour
// taken from the wrong place shows.
void SetTestPalette(QWidget& w)
{
    QPalette palette = w.palette();
    palette.setColor(QPalette::Button, QColor(230, 220, 180));
    palette.setColor(QPalette::ButtonText, QColor(30, 60, 150));
    palette.setColor(QPalette::Window, QColor(210, 235, 215));
    w.setPalette(palette);
}

// ---- Drawing Size: the page grid ----------------------------------------------------------------

QImage PageGridReference(const CDrawingSizeWnd& g)
{
    QImage image = Canvas(g.size());
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(192, 192, 192));
    const int gridWidth = g.Columns() * g.CellWidth();
    const int gridHeight = g.Rows() * g.CellHeight();
    p.fillRect(0, 0, gridWidth, gridHeight, Qt::white);
    p.setPen(Qt::black);
    // Each line one pixel short of where the painter ended it: the pixel
    // where the last column's and the last row's lines met stays grey.
    for (int k = 1; k <= g.Columns(); ++k)
        p.drawLine(k * g.CellWidth(), 0, k * g.CellWidth(), gridHeight - 1);
    for (int k = 1; k <= g.Rows(); ++k)
        p.drawLine(0, k * g.CellHeight(), gridWidth - 1, k * g.CellHeight());
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(0, 0, g.PagesAcross() * g.CellWidth(), g.PagesDown() * g.CellHeight(), Qt::white);
    return image;
}

TEST(DialogPictures, ThePageGridShowsThePagesChosen)
{
    CDrawingSizeWnd grid;
    grid.setFixedSize(170, 158);
    grid.SetPage(612, 792);
    grid.SetMinimumPages(1, 1);
    grid.SetPages(1, 1);
    grid.show();
    struct Case {
        const char* what;
        int pageWidth, pageHeight;
        int across, down;
    };
    // One window through every case: each change must repaint it.
    const Case cases[] = {
        {"letter, one page", 612, 792, 1, 1},
        {"letter, three by two", 612, 792, 3, 2},
        {"letter, the whole grid", 612, 792, 21, 17},
        {"large pages", 1440, 2000, 2, 4},
        {"small pages: cells of a pixel or two", 100, 150, 40, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid.SetPage(c.pageWidth, c.pageHeight);
        grid.SetPages(c.across, c.down);
        EXPECT_TRUE(SamePixels(Shown(grid), PageGridReference(grid)));
    }
    grid.SetPage(612, 792);
    (void)Shown(grid);
    // A new choice alone repaints, and so does a choice made with the mouse.
    grid.SetPages(2, 2);
    EXPECT_TRUE(SamePixels(Shown(grid), PageGridReference(grid)));
    const QPointF at(5.5 * grid.CellWidth(), 2.5 * grid.CellHeight());
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&grid, &press);
    ASSERT_EQ(grid.PagesAcross(), 6);
    ASSERT_EQ(grid.PagesDown(), 3);
    EXPECT_TRUE(SamePixels(Shown(grid), PageGridReference(grid)));
}

// ---- Edit Dashed Line Style ---------------------------------------------------------------------

DashStyle Entry(std::initializer_list<int> lengths)
{
    DashStyle entry;
    entry.count = BYTE(lengths.size());
    int i = 0;
    for (int l : lengths)
        entry.lengths[size_t(i++)] = BYTE(l);
    return entry;
}

QImage DashEditorReference(const CEditLineStyleWnd& editor, const DashWorkingCopy& style)
{
    QImage image = Canvas(editor.size());
    QPainter p(&image);
    const int h = image.height();
    const int k = CEditLineStyleWnd::kPixelsPerPoint;
    p.fillRect(image.rect(), editor.palette().color(QPalette::Button));
    // The painter's rectangles were given by both corners and so reached a
    // pixel further right and down; here they end where the fills end.
    p.fillRect(QRect(QPoint(0, h / 2 - 3), QPoint(k * editor.GetTotal(), h / 2 + 2)), Qt::black);
    int sum = 0;
    for (int i = 1; i <= DashCount(style); ++i) {
        const int length = style[size_t(i)];
        if (i % 2 == 0)
            p.fillRect(QRect(QPoint(k * sum, h / 2 - 2), QPoint(k * (sum + length) - 1, h / 2 + 1)), Qt::white);
        sum += length;
    }
    const int x = k * editor.GetPosition();
    p.setPen(Qt::black);
    // The line without its last pixel; the knob within its rectangle.
    if (editor.IsUpperHalf()) {
        p.drawLine(x, 3, x, h / 2 - 6);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(QPointF(x - 3, 3), QPointF(x + 3, (3 + h / 2 - 5) / 2 + 2)), 4, 5);
    } else {
        p.drawLine(x, h / 2 + 5, x, h - 4);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(x - 3, (h / 2 + 5 + h - 3) / 2 - 3), QPointF(x + 3, h - 4)), 4, 5);
    }
    return image;
}

QImage TicksReference(QSize size, const DashWorkingCopy& style, const QColor& ink)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    p.setPen(ink);
    int sum = 0;
    for (int j = 1; j <= DashCount(style); ++j) {
        sum += style[size_t(j)];
        const int x = CEditLineStyleWnd::kPixelsPerPoint * sum;
        p.drawLine(x, 0, x, image.height() - 1);
    }
    return image;
}

QImage SampleReference(QSize size, const DashWorkingCopy& style, const QColor& ink)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    const QRect r = image.rect();
    p.fillRect(r, Qt::white);
    const int y = r.top() + r.height() / 2;
    const int n = std::min(DashCount(style), CEditLineStyleWnd::kMaxCount);
    if (n == 0 || DashTotal(style) == 0) {
        p.fillRect(r.left(), y, r.width(), 1, ink);
        return image;
    }
    // Cut at the strip's right edge (the painter's code stopped a pixel
    // before it).
    const int right = r.left() + r.width();
    for (int x = r.left(), i = 1; x < right; i = i % n + 1) {
        const int length = style[size_t(i)];
        if (i % 2 == 1)
            p.fillRect(x, y, std::min(length, right - x), 1, ink);
        x += length;
    }
    return image;
}

QImage RulerReference(int units)
{
    QImage image = Canvas(QSize(351, 21));
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(192, 192, 192));
    p.setPen(Qt::black);
    const int base = 19;
    p.drawLine(1, base, 341, base);
    // The labels in the dialog's face at 8 pixels.
    LOGFONTA lf;
    lf.lfHeight = -8;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    p.setFont(QFontForLogFont(lf));
    if (units == 0) {
        for (int k = 0; k <= 24; ++k) {
            const int x = 1 + int(std::lround(k * 13.5));
            const int top = k % 16 == 0 ? 7 : k % 8 == 0 ? 9 : k % 4 == 0 ? 13 : k % 2 == 0 ? 15 : 16;
            p.drawLine(x, base, x, top);
            if (k % 8 == 0) {
                static const char* labels[] = {"0", "\u00BD", "1", "1\u00BD"};
                p.drawText(x + 2, top + 2, QString::fromUtf8(labels[k / 8]));
            }
        }
    } else {
        for (int k = 0; k <= 40; ++k) {
            const int x = 1 + int(std::lround(k * 72.0 / 25.4 * CEditLineStyleWnd::kPixelsPerPoint));
            const int top = k % 10 == 0 ? 7 : k % 5 == 0 ? 13 : 16;
            p.drawLine(x, base, x, top);
            if (k % 10 == 0)
                p.drawText(x + 2, top + 2, QString::number(k / 10));
        }
    }
    return image;
}

TEST(DialogPictures, TheDashEditorItsStripsAndItsRulerPaintAsBefore)
{
    struct Case {
        const char* what;
        DashStyle entry;
        int x, y;   // the pointer in the editor
    };
    const Case cases[] = {
        {"solid, pointer below", Entry({}), 30, 50},
        {"dash and gap, pointer above", Entry({10, 5}), 20, 10},
        {"four lengths, pointer below inside", Entry({3, 2, 8, 6}), 25, 60},
        {"long lengths passing the strips", Entry({60, 20, 40, 30}), 300, 5},
        {"fourteen lengths", Entry({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), 100, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DashStyle entry = c.entry;
        CEditLineStyleDlg dialog(entry);
        SetTestPalette(dialog);
        dialog.show();
        CEditLineStyleWnd& editor = *dialog.GetEditor();
        editor.PointerAt(c.x, c.y);
        const QColor ink = dialog.palette().color(QPalette::ButtonText);
        const DashWorkingCopy& style = dialog.GetWorkingCopy();
        EXPECT_TRUE(SamePixels(Shown(editor), DashEditorReference(editor, style)));
        EXPECT_TRUE(SamePixels(Shown(*dialog.GetTicks()), TicksReference(dialog.GetTicks()->size(), style, ink)));
        EXPECT_TRUE(SamePixels(Shown(*dialog.GetSample()), SampleReference(dialog.GetSample()->size(), style, ink)));
        // A drag changes the style: the editor and both strips follow.
        editor.Press();
        editor.PointerAt(c.x + 40, c.y);
        editor.Release();
        EXPECT_TRUE(SamePixels(Shown(editor), DashEditorReference(editor, style)));
        EXPECT_TRUE(SamePixels(Shown(*dialog.GetTicks()), TicksReference(dialog.GetTicks()->size(), style, ink)));
        EXPECT_TRUE(SamePixels(Shown(*dialog.GetSample()), SampleReference(dialog.GetSample()->size(), style, ink)));
        // Revert repaints them with the entry again.
        dialog.OnRevert();
        EXPECT_TRUE(SamePixels(Shown(editor), DashEditorReference(editor, style)));
        EXPECT_TRUE(SamePixels(Shown(*dialog.GetSample()), SampleReference(dialog.GetSample()->size(), style, ink)));
    }
    DashStyle entry = Entry({4, 4});
    CEditLineStyleDlg dialog(entry);
    dialog.show();
    EXPECT_TRUE(SamePixels(Shown(*dialog.GetRuler()), RulerReference(0)));
    dialog.OnUnits(1);
    EXPECT_TRUE(SamePixels(Shown(*dialog.GetRuler()), RulerReference(1)));
    dialog.OnUnits(0);
    EXPECT_TRUE(SamePixels(Shown(*dialog.GetRuler()), RulerReference(0)));
}

// ---- Edit Pattern -------------------------------------------------------------------------------

QImage PatternGridReference(const QWidget& editor, const QImage& pattern)
{
    QImage image = Canvas(editor.size());
    QPainter p(&image);
    p.fillRect(image.rect(), editor.palette().color(QPalette::Button));
    const int size = pattern.width() == 8 ? 23 : pattern.width() == 16 ? 11 : 5;
    for (int j = 0; j < pattern.height(); ++j)
        for (int i = 0; i < pattern.width(); ++i)
            p.fillRect(i * (size + 1), j * (size + 1), size, size, QColor(pattern.pixel(i, j)));
    return image;
}

QImage PreviewReference(QSize size, const QImage& pattern)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    p.fillRect(image.rect(), QBrush(pattern.convertToFormat(QImage::Format_RGB32)));
    return image;
}

// A pattern with every pixel its own colour, so that a cell or a tile out
// of place shows.
QImage Colourful(int side)
{
    QImage pattern = MakePattern(side, false);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pattern.setPixel(x, y, qRgb(x * 255 / side, y * 255 / side, (x * 7 + y * 13) % 256));
    return pattern;
}

TEST(DialogPictures, ThePatternEditorsPicturesPaintAsBefore)
{
    QImage mono = MakePattern(8, true);
    for (int i = 0; i < 8; ++i)
        mono.setPixel(i, (i * 3) % 8, 0);   // black in the {black, white} table
    CEditPatternDlg dialog(mono, nullptr);
    SetTestPalette(dialog);
    dialog.show();
    CEditPatternWnd& editor = *dialog.GetEditor();
    CPaintedWnd& preview = *dialog.GetPreview();
    CPaintedWnd& swatch = *dialog.GetSwatch();
    EXPECT_TRUE(SamePixels(Shown(editor), PatternGridReference(editor, dialog.GetPattern())));
    EXPECT_TRUE(SamePixels(Shown(preview), PreviewReference(preview.size(), dialog.GetPattern())));

    // Each change of the pattern repaints the grid and the preview.
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"flipped", [&] { dialog.OnFlip(true); }},
        {"sixteen pixels, colour", [&] { dialog.OnStamp(Colourful(16)); dialog.OnResize(16); }},
        {"a colour pattern of 32", [&] { dialog.Working() = Colourful(32); dialog.RefreshFromPattern(); }},
        {"inverted", [&] { dialog.OnInvert(); }},
        {"undone", [&] { dialog.OnUndo(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_TRUE(SamePixels(Shown(editor), PatternGridReference(editor, dialog.GetPattern())));
        EXPECT_TRUE(SamePixels(Shown(preview), PreviewReference(preview.size(), dialog.GetPattern())));
    }

    for (const QRgb colour : {qRgb(200, 30, 40), qRgb(0, 0, 0), qRgb(12, 180, 250)}) {
        dialog.SetCurrentColour(colour);
        QImage expected = Canvas(swatch.size());
        expected.fill(colour);
        EXPECT_TRUE(SamePixels(Shown(swatch), expected));
    }

    // The stamp menu's icon: a black dot on every third diagonal over the
    // dialog's background.
    CPaintedWnd* icon = nullptr;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (auto* painted = dynamic_cast<CPaintedWnd*>(w); painted && painted != &preview && painted != &swatch)
            icon = painted;
    ASSERT_NE(icon, nullptr);
    QImage expected = Canvas(icon->size());
    expected.fill(dialog.palette().color(QPalette::Window));
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((x + y) % 3 == 0)
                expected.setPixel(x, y, qRgb(0, 0, 0));
    EXPECT_TRUE(SamePixels(Shown(*icon), expected));
}

// ---- Edit Gradient ------------------------------------------------------------------------------

TEST(DialogPictures, TheGradientStripAndPreviewShowWhatTheyPaint)
{
    CGradientPack gradient;
    gradient.m_positions = {0.0, 0.4, 1.0};
    gradient.m_colors = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255)};
    CGradientPack target = gradient;
    CGradientDlg dialog(nullptr, &target, true);
    dialog.show();
    CGradientEditWnd& strip = *dialog.GetStrip();
    CGradientPreviewWnd& preview = *dialog.GetPreview();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"as opened", [] {}},
        {"a stop recoloured", [&] { dialog.Current().m_colors[1] = RGB(250, 250, 0); }},
        {"radial, centre moved", [&] {
             dialog.Current().m_bRadial = true;
             dialog.Current().m_centerX = 0.25;
             dialog.Current().m_centerY = -0.2;
         }},
        {"a stop taken away", [&] {
             dialog.Current().m_positions.erase(dialog.Current().m_positions.begin() + 1);
             dialog.Current().m_colors.erase(dialog.Current().m_colors.begin() + 1);
         }},
    };
    QImage before;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        dialog.OnGradientChanged();
        // The windows show the pictures painted for the gradient as it now
        // is (the strip's is the one new stops take their colour from).
        strip.Render();
        EXPECT_TRUE(SamePixels(Shown(strip), strip.GetBuffer()));
        const QImage picture = preview.Render();
        EXPECT_TRUE(SamePixels(Shown(preview), picture));
        EXPECT_NE(picture, before);
        before = picture;
    }
}

}  // namespace
