// The Layers window's list and Layer Setup's marks paint through the device
// context the pixels the toolkit's painter gave them: rows, soft-edged
// marks, texts cut short with an ellipsis, the grid and the drop line, as
// the list scrolls and its rows change.
//
// The references are the painter code the pictures had; the texts are in
// the face the program maps "Segoe UI" to.

#include "AppTestSupport.h"

#include "app/LayerDoc.h"
#include "app/LayerFrame.h"
#include "app/LayerListView.h"
#include "app/LayerSetupDlg.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/GdiPlus.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTest>

namespace {

// Draws expected pictures with QPainter and compares them, pixel for pixel, with what the layer
// list's viewport and LayerSetupMark() produce. ListReference() takes column widths, palette,
// scroll position and drop target from the live list and the rows' contents from its CLayerDoc, so
// it has to be called after a change, in the same state as the grab it is compared with. The
// fixture shows a real CLayerFrame on a drawing of its own; its tests alter layers, selection or
// scroll position and then compare Shown() with a fresh reference.
constexpr int kRow = CLayerListView::kRowHeight;
constexpr int kMark = CLayerListView::kMarkColumn;
const QColor kMarkBackground(243, 243, 244);

::testing::AssertionResult SamePixels(const QImage& got, const QImage& expected)
{
    // Sizes are compared first because pixel() is only valid inside the image, and the loop below
    // uses one set of coordinates for both.
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height();
    // The && keeps the increment from running on equal pixels, so wrong counts each difference,
    // while first is set only when the count was still 0: the topmost differing row, and its
    // leftmost pixel.
    int wrong = 0;
    QPoint first;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y) && wrong++ == 0)
                first = QPoint(x, y);
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first at " << first.x() << "," << first.y()
                                         << ": " << std::hex << got.pixel(first) << " for " << expected.pixel(first);
}

// An active layer gets a green tick, any other a gray arc standing on a filled box. Both are
// placed from the cell's centre, so they keep their size whatever the cell's.
void ActiveMarkReference(QPainter& p, const QRect& cell, bool active)
{
    // Without save and restore the antialiasing, pen and brush would stay on the painter, and the
    // grid lines drawn later would come out softened.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // QRectF keeps the half pixel that QRect::center() would round away; for a cell 25 high the
    // centre lies 12.5 below its top.
    const QPointF c = QRectF(cell).center();
    if (active) {
        p.setPen(QPen(QColor(40, 160, 60), 2.5));
        QPainterPath tick;
        tick.moveTo(c.x() - 6, c.y());
        tick.lineTo(c.x() - 2, c.y() + 4);
        tick.lineTo(c.x() + 6, c.y() - 5);
        p.drawPath(tick);
    } else {
        p.setPen(QPen(QColor(110, 110, 110), 1.5));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 180
        // * 16 draws the upper half. The arc's box runs from 8 above the centre to 1 below, which
        // puts its ends at 3.5 above, just over the box that starts at 3 above.
        p.drawArc(QRectF(c.x() - 4, c.y() - 8, 8, 9), 0, 180 * 16);
        p.setBrush(QColor(110, 110, 110));
        p.drawRect(QRectF(c.x() - 5.5, c.y() - 3, 11, 9));
    }
    p.restore();
}

void StateMarkReference(QPainter& p, const QRect& cell, CLayerDoc::LayerDisplayState state)
{
    // A hidden layer has an empty cell: the caller has already filled its ground, and no mark goes
    // on it.
    if (state == CLayerDoc::kHidden)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = state == CLayerDoc::kNormal ? QColor(40, 40, 40) : QColor(170, 170, 170);
    const QPointF c = QRectF(cell).center();
    QPainterPath eye;
    eye.moveTo(c.x() - 8, c.y());
    // A quadratic curve reaches half way to its control point, so a control 8 above the centre
    // gives a lid 4 high, and the eye is 16 wide by 8 high.
    eye.quadTo(c.x(), c.y() - 8, c.x() + 8, c.y());
    eye.quadTo(c.x(), c.y() + 8, c.x() - 8, c.y());
    p.setPen(QPen(ink, 1.5));
    // The outline is drawn before the brush is set; in the other order the whole eye would be
    // filled and the pupil lost in it.
    p.drawPath(eye);
    p.setBrush(ink);
    p.drawEllipse(c, 2.5, 2.5);
    p.restore();
}

void ChevronReference(QPainter& p, const QRect& cell)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    // QRect's right() and bottom() are the last pixels inside the cell, so this point lies 9
    // pixels in from the outer edges.
    const QPointF c(cell.right() - 8, cell.bottom() - 8);
    p.drawLine(QPointF(c.x() - 4, c.y() - 2), c + QPointF(0, 2));
    p.drawLine(c + QPointF(0, 2), QPointF(c.x() + 4, c.y() - 2));
    p.restore();
}

// Paints in layers: the rows, then the ground below them, then grid and drop line. The order
// matters, as the row fills would cover the vertical lines and the ground would cover the line
// under the last row.
QImage ListReference(CLayerListView& list, CLayerDoc& doc, bool dragPending)
{
    QWidget& port = *list.viewport();
    QImage image(port.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QPalette& pal = list.palette();
    const int width = port.width();
    const int count = doc.GetLayerCount();
    const int scroll = list.verticalScrollBar()->value();
    const int nameWidth = list.NameColumnWidth();
    const int scaleLeft = 2 * kMark + nameWidth;
    const int countLeft = scaleLeft + CLayerListView::kScaleColumn;
    p.setFont(Gdiplus::Font("Segoe UI", float(kRow - 8)).GetFont());
    // The painter left the line above the first row as it found it; it
    // now shows the rows' ground.
    if (scroll == 0)
        p.fillRect(0, 0, width, 1, pal.color(QPalette::Base));
    const QPen gridPen(pal.color(QPalette::Midlight), 1);
    for (int r = 0; r < count; ++r) {
        const int y = r * kRow - scroll;
        if (y + kRow < 0 || y > port.height())
            continue;
        const bool selected = doc.IsSelected(r);
        // The fill starts at y + 1 because pixel row y belongs to the grid line under the row
        // above. The two mark cells are filled again afterwards, so a selected row keeps the plain
        // mark ground there.
        p.fillRect(0, y + 1, width, kRow - 1, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        const QRect markCell(0, y + 1, kMark, kRow - 1);
        p.fillRect(markCell, kMarkBackground);
        ActiveMarkReference(p, markCell, !doc.IsInactiveLayer(r));
        const QRect stateCell(kMark, y + 1, kMark, kRow - 1);
        p.fillRect(stateCell, kMarkBackground);
        StateMarkReference(p, stateCell, doc.GetLayerState(r));
        p.setPen(selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black));
        // The text is elided to the cell's width less 4, the same width that the margins of 2 on
        // either side leave for drawing. A column narrower than that gives 0, not a negative
        // width.
        const auto text = [&](const QRect& cell, const QString& s, Qt::Alignment align) {
            p.drawText(cell.adjusted(2, 0, -2, -2), int(align | Qt::AlignBottom),
                       p.fontMetrics().elidedText(s, Qt::ElideRight, std::max(0, cell.width() - 4)));
        };
        text(QRect(2 * kMark, y, nameWidth, kRow), doc.GetLayerName(r), Qt::AlignLeft);
        const QRect scaleCell(scaleLeft, y, CLayerListView::kScaleColumn, kRow);
        // The 12 pixels taken off keep the name clear of the chevron, whose left tip is at right()
        // - 8 - 4. With the text margin of 2 the name ends before it.
        text(scaleCell.adjusted(0, 0, -12, 0), doc.GetLayerScaleName(r), Qt::AlignLeft);
        ChevronReference(p, scaleCell);
        text(QRect(countLeft, y, CLayerListView::kCountColumn, kRow), doc.GetLayerObjectCountText(r), Qt::AlignRight);
    }
    const int bottom = count * kRow - scroll;
    if (bottom < port.height())
        p.fillRect(0, std::max(0, bottom), width, port.height() - std::max(0, bottom), pal.color(QPalette::Button));
    // Runs one step past the last row, because a drop target equal to count means the place after
    // all rows. The drop line follows the row's own grid lines and lies over the line that the
    // step before drew at the same y.
    for (int r = 0; r <= count; ++r) {
        const int y = r * kRow - scroll;
        if (r < count) {
            // Set again for each row, since the drop line leaves its own pen on the painter.
            p.setPen(gridPen);
            for (int x : {kMark, 2 * kMark, scaleLeft, countLeft})
                p.drawLine(x - 1, y, x - 1, y + kRow);
            p.drawLine(0, y + kRow, width, y + kRow);
        }
        if (dragPending && r == list.GetDropTarget()) {
            p.setPen(QPen(pal.color(QPalette::Highlight), 1));
            p.drawLine(0, y, width, y);
        }
    }
    return image;
}

QImage Shown(CLayerListView& list)
{
    // grab() renders the viewport at once, without waiting for a paint event. RGB32 is the
    // reference's format too, so alpha cannot make equal colours differ.
    return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class LayerListPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_drawing.OnNewDocument(nullptr));
        m_frame = std::make_unique<CLayerFrame>([this] { return &m_drawing; }, [](CSolvaneDoc*) { return true; });
        m_frame->resize(330, 400);
        m_frame->show();
        m_frame->Refresh();
        m_list = m_frame->GetListView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    CLayerDoc& Doc() { return m_frame->GetLayerDoc(); }
    // A point 10 pixels below the row's top in viewport coordinates, which is why the scroll
    // position is taken off.
    QPoint RowPoint(int row, int x) const { return QPoint(x, row * kRow + 10 - m_list->verticalScrollBar()->value()); }

    MessageRecorder m_messages;
    // Declared before m_frame and so destroyed after it; the frame's callback hands out this
    // object's address.
    CSolvaneDoc m_drawing;
    std::unique_ptr<CLayerFrame> m_frame;
    CLayerListView* m_list = nullptr;
};

TEST_F(LayerListPaint, RowsMarksTextsAndGridMatchThePainter)
{
    // Rows of every kind: active, normal, grayed and hidden, a name too long
    // for its column, a selected row.
    while (m_drawing.GetLayerCount() < 5)
        Doc().OnNewLayer();
    // Row 0 stays normal, 1 is active, 2 grayed and later selected, 3 hidden, and 4 gets the name
    // that must be cut.
    m_drawing.SetActiveLayer(1);
    m_drawing.GetLayer(2)->m_grayed = 1;
    m_drawing.GetLayer(3)->m_hidden = 1;
    m_drawing.GetLayer(4)->m_name = "A layer whose name is far too long for the column it stands in";
    m_frame->Refresh();
    Doc().ClearSelection();
    Doc().AddToSelection(2);
    m_list->RefreshRows();
    m_list->GetViewport()->Invalidate();
    EXPECT_TRUE(SamePixels(Shown(*m_list), ListReference(*m_list, Doc(), false)));

    // The rows' changes repaint them.
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on one another: each starts from the rows, active layer and selection the
    // one before left.
    const Step steps[] = {
        {"another layer active", [&] { m_list->GetViewport(); QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, RowPoint(4, 5)); }},
        {"a state cycled", [&] { QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, RowPoint(0, kMark + 5)); }},
        {"rows selected", [&] {
             QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, RowPoint(1, 120));
             QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(3, 120));
         }},
        {"a layer added", [&] { Doc().OnNewLayer(); m_list->RefreshRows(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_TRUE(SamePixels(Shown(*m_list), ListReference(*m_list, Doc(), false)));
    }
}

TEST_F(LayerListPaint, ScrolledAndWithTheDropLine)
{
    while (m_drawing.GetLayerCount() < 30)
        Doc().OnNewLayer();
    m_drawing.SetActiveLayer(0);
    m_frame->Refresh();
    m_list->RefreshRows();
    // setValue() clamps to the maximum, so with too short a range the scroll positions below would
    // fall together and test less.
    ASSERT_GT(m_list->verticalScrollBar()->maximum(), 3 * kRow);
    // Half a row cuts the first row; 3 * kRow + 5 leaves three rows out altogether and cuts the
    // fourth; the maximum shows the list's end.
    for (int scroll : {kRow / 2, 3 * kRow + 5, m_list->verticalScrollBar()->maximum()}) {
        SCOPED_TRACE(scroll);
        m_list->verticalScrollBar()->setValue(scroll);
        EXPECT_TRUE(SamePixels(Shown(*m_list), ListReference(*m_list, Doc(), false)));
    }
    // A press on a selected row drags it: the line shows where it would go,
    // and goes with the release that moves the row.
    m_list->verticalScrollBar()->setValue(0);
    const int countX = m_list->viewport()->width() - 10;
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, RowPoint(1, 120));
    QTest::mousePress(m_list->viewport(), Qt::LeftButton, {}, RowPoint(1, 120));
    QTest::mouseMove(m_list->viewport(), RowPoint(4, countX));
    ASSERT_EQ(m_list->GetDropTarget(), 4);
    EXPECT_TRUE(SamePixels(Shown(*m_list), ListReference(*m_list, Doc(), true)));
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, RowPoint(4, countX));
    // The target counted places before the move. Taking row 1 out shifts the later rows up by one,
    // so place 4 becomes row 3.
    EXPECT_EQ(Doc().GetSelection(), std::vector<int>{3});
    EXPECT_TRUE(SamePixels(Shown(*m_list), ListReference(*m_list, Doc(), false)));
}

// Layer Setup's marks beside the names.
TEST(LayerSetupMarks, TheDotAndTheCheckMatchThePainter)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "visible");
        QImage expected(9, 8, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            // The inner block ends the painter before expected is read for the comparison.
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1.5));
            if (active) {
                p.setBrush(Qt::black);
                p.drawEllipse(QRectF(1.5, 1, 5, 5));
            } else {
                p.drawLine(QPointF(0.5, 4), QPointF(3, 6.5));
                p.drawLine(QPointF(3, 6.5), QPointF(8.5, 0.5));
            }
        }
        const QImage got = LayerSetupMark(active);
        EXPECT_TRUE(SamePixels(got, expected));
        EXPECT_EQ(qAlpha(got.pixel(0, 7)), 0);   // the ground stays clear
    }
}

}  // namespace
