/*
 * Fills the widget with one split view above a bottom strip, and lets the user resize the
 * top-level window by a grip in the strip's right corner. A left press on the grip records the
 * pointer and window size, moves turn the offset into throttled resize requests, and the release
 * sends the last one. Requests go through a replaceable callback that queues the resize.
 */
#include "library/LibraryMainView.h"

#include "library/ChildView.h"
#include "library/LibraryDoc.h"
#include "library/LibrarySplitView.h"
#include "platform/TickCount.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CLibraryMainView::CLibraryMainView(CLibraryDoc& doc, QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is down, and the cursor would not change
    // on hovering over the grip.
    setMouseTracking(true);
    m_pSplit = static_cast<CLibrarySplitView*>(
        CreateChildView([&doc](QWidget* p) { return new CLibrarySplitView(doc, p); }, 1, this, &doc));
    m_postResize = [this](int width, int height) {
        QPointer<QWidget> frame = window();
        QMetaObject::invokeMethod(
            frame,
            [frame, width, height] {
                // The window may be destroyed before the queued call runs.
                if (frame)
                    frame->resize(width, height);
            },
            Qt::QueuedConnection);
    };
}

QRect CLibraryMainView::GripRect() const
{
    return QRect(width() - kGripSize, height() - kGripSize, kGripSize, kGripSize);
}

void CLibraryMainView::LayoutChildren()
{
    if (!m_pSplit)
        return;
    // The strip stays uncovered so that presses on the grip reach this widget; the height stops at
    // 0 when the widget is shorter than the strip.
    m_pSplit->setGeometry(0, 0, width(), std::max(0, height() - kGripSize));
    m_pSplit->raise();
    m_pSplit->show();
}

void CLibraryMainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void CLibraryMainView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // Dark dots in a triangle, each with a white one below and to its right.
    const int right = width();
    const int bottom = height();
    for (int i = 0; i <= 10; i += 2) {
        for (int j = i; j <= 10; j += 2) {
            painter.fillRect(right - i - 2, bottom + j - 12, 1, 1, QColor(120, 120, 120));
            painter.fillRect(right - i - 1, bottom + j - 11, 1, 1, Qt::white);
        }
    }
}

void CLibraryMainView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !GripRect().contains(p))
        return;
    m_gripStart = p;
    m_frameAtStart = window()->size();
    m_bDragging = true;
    grabMouse();
}

void CLibraryMainView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_bDragging)
        RequestResize(p, false);
    if (m_bDragging || GripRect().contains(p))
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
}

void CLibraryMainView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging && event->button() == Qt::LeftButton)
        RequestResize(event->position().toPoint(), true);
    releaseMouse();
    m_bDragging = false;
}

void CLibraryMainView::RequestResize(const QPoint& point, bool final)
{
    // Unsigned subtraction keeps the interval right when the tick count wraps. The final request
    // skips the throttle, so the window ends at the release point.
    const DWORD now = m_clock ? m_clock() : GetTickCount();
    if (!final && now - m_lastResize < kResizeIntervalMs)
        return;
    m_lastResize = now;
    // Measured from the press, so skipped moves lose nothing: an 800-wide window dragged from x
    // 390 to 410 becomes 820.
    if (m_postResize)
        m_postResize(m_frameAtStart.width() + point.x() - m_gripStart.x(),
                     m_frameAtStart.height() + point.y() - m_gripStart.y());
}
