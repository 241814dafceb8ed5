// The Alignment Options picture paints through the device context exactly
// the pixels the toolkit's painter gave it: the box, the dotted cell
// borders and the marked and pressed cells, enabled and disabled.

#include "tools/AlignmentOptionsWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr int kSize = 61;
constexpr int kCell = CAlignmentOptionsWnd::kCell;

QRect PressRect(int cell)
{
    const int x = (cell % 3) * kCell;
    const int y = (cell / 3) * kCell;
    return QRect(QPoint(x + 2, y + 2), QPoint(x + 19, y + 19));
}

// The picture as the toolkit's painter drew it before it went through the
// device context: the reference the new painting must match pixel for pixel.
QImage Reference(const QPalette& palette, bool enabled, const std::array<bool, 9>& marked, int pressed)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor ink = enabled ? palette.color(QPalette::WindowText) : palette.color(QPalette::Mid);
    painter.fillRect(image.rect(), palette.color(QPalette::Base));
    painter.setPen(ink);
    painter.drawRect(QRect(10, 10, 40, 40));
    painter.setPen(QPen(ink, 1, Qt::DotLine));
    for (int i = 1; i < 3; ++i) {
        painter.drawLine(i * kCell, 0, i * kCell, kSize - 1);
        painter.drawLine(0, i * kCell, kSize - 1, i * kCell);
    }
    if (enabled) {
        for (int cell = 0; cell < 9; ++cell)
            if (marked[size_t(cell)] != (cell == pressed))
                painter.fillRect(PressRect(cell), palette.color(QPalette::Highlight));
    }
    return image;
}

QImage Rendered(CAlignmentOptionsWnd& picture)
{
    return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void Press(CAlignmentOptionsWnd& picture, int cell)
{
    const QPointF at = PressRect(cell).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, picture.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&picture, &press);
}

TEST(AlignmentOptionsPaint, ThePictureMatchesThePainterPixelForPixel)
{
    struct Case {
        const char* what;
        int mask;
        bool enabled;
        int pressed;   // a cell held down with the pointer inside, or -1
    };
    using W = CAlignmentOptionsWnd;
    const Case cases[] = {
        {"nothing marked", 0, true, -1},
        {"a corner", W::kTop | W::kLeft, true, -1},
        {"two edges", W::kTop | W::kBottom, true, -1},
        {"the centre", W::kEdges, true, -1},
        {"a marked cell pressed", W::kTop | W::kRight, true, 2},
        {"an unmarked cell pressed", W::kBottom, true, 4},
        {"disabled with a mark", W::kTop | W::kLeft, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAlignmentOptionsWnd picture;
        QPalette palette = picture.palette();
        // Colours apart from each other, so that any pixel in the wrong
        // place shows.
        palette.setColor(QPalette::Base, QColor(250, 240, 200));
        palette.setColor(QPalette::WindowText, QColor(20, 30, 160));
        palette.setColor(QPalette::Mid, QColor(120, 120, 120));
        palette.setColor(QPalette::Highlight, QColor(200, 40, 60));
        picture.setPalette(palette);
        picture.SetMask(c.mask);
        picture.setEnabled(c.enabled);
        picture.show();
        ASSERT_EQ(Rendered(picture).size(), QSize(kSize, kSize));
        std::array<bool, 9> marked{};
        for (int cell = 0; cell < 9; ++cell)
            marked[size_t(cell)] = picture.IsMarked(cell);
        if (c.pressed >= 0)
            Press(picture, c.pressed);
        const QImage expected = Reference(palette, c.enabled, marked, c.pressed);
        const QImage got = Rendered(picture);
        int wrong = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (got.pixel(x, y) != expected.pixel(x, y) && wrong++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(wrong, 0) << "first at " << first.x() << "," << first.y();
    }
}

// A change of the enabled state repaints the picture (the back buffer is
// rendered again, not shown as it stood).
TEST(AlignmentOptionsPaint, DisablingRepaintsThePicture)
{
    CAlignmentOptionsWnd picture;
    picture.SetMask(CAlignmentOptionsWnd::kEdges);
    picture.show();
    const QImage enabled = Rendered(picture);
    picture.setEnabled(false);
    const QImage disabled = Rendered(picture);
    EXPECT_NE(enabled, disabled);
    picture.setEnabled(true);
    EXPECT_EQ(Rendered(picture), enabled);
}

}  // namespace
