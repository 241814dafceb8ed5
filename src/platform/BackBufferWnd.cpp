#include "platform/BackBufferWnd.h"

#include "platform/DC.h"
#include "platform/DispatchGuard.h"
#include "platform/Rgn.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cstring>

namespace {

QRect toQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Past this many rectangles the invalid area becomes the one rectangle round
// them: every union walks the rectangles already held, so a command that
// invalidates each of a hundred thousand objects apart would take quadratic
// time, while repainting a little more than needed costs one paint.
constexpr int kMaxInvalidRects = 32;

RECT toRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

CBackBufferWnd::CBackBufferWnd(QWidget* parent) : QWidget(parent)
{
    // Every pixel comes from the back buffer; Qt need not clear anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

CBackBufferWnd::~CBackBufferWnd() = default;

RECT CBackBufferWnd::GetClientRect() const
{
    return RECT{0, 0, width(), height()};
}

void CBackBufferWnd::InvalidateRect(const RECT* rect)
{
    const QRect all(0, 0, width(), height());
    const QRect area = rect ? toQRect(*rect).intersected(all) : all;
    if (area.isEmpty())
        return;
    m_invalid += area;
    if (m_invalid.rectCount() > kMaxInvalidRects) {
        m_invalid = QRegion(m_invalid.boundingRect());
        update(m_invalid.boundingRect());
        return;
    }
    update(area);
}

RECT CBackBufferWnd::GetInvalidBounds() const
{
    if (m_invalid.isEmpty())
        return RECT{0, 0, 0, 0};
    return toRect(m_invalid.boundingRect());
}

void CBackBufferWnd::Render()
{
    if (m_invalid.isEmpty() || m_buffer.isNull())
        return;
    // The part is taken first: rendering may invalidate again (a layer that
    // asks for another paint), which then waits for the next round.
    const QRegion area = m_invalid;
    m_invalid = QRegion();
    CDC dc(m_buffer);
    CRgn clip;
    bool first = true;
    for (const QRect& r : area) {
        if (first) {
            clip.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
            first = false;
            continue;
        }
        CRgn part;
        part.CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
        clip.CombineRgn(&clip, &part, RGN_OR);
    }
    dc.SelectClipRgn(&clip);
    OnPaint(dc);
}

void CBackBufferWnd::UpdateWindow()
{
    if (m_invalid.isEmpty())
        return;
    const QRegion area = m_invalid;
    Render();
    repaint(area);
}

void CBackBufferWnd::ScrollWindow(int dx, int dy, const RECT& scroll, const RECT& clip)
{
    if (m_buffer.isNull() || (dx == 0 && dy == 0))
        return;
    const QRect bounds = toQRect(scroll).intersected(toQRect(clip)).intersected(m_buffer.rect());
    if (bounds.isEmpty())
        return;
    // The pixels that stay inside the bounds after the move.
    const QRect source = bounds.translated(-dx, -dy).intersected(bounds);
    if (!source.isEmpty()) {
        const QImage moved = m_buffer.copy(source);
        const QRect target = source.translated(dx, dy);
        const int bytesPerPixel = m_buffer.depth() / 8;
        for (int y = 0; y < target.height(); ++y) {
            std::memcpy(m_buffer.scanLine(target.top() + y) + target.left() * bytesPerPixel,
                        moved.constScanLine(y), size_t(target.width() * bytesPerPixel));
        }
    }
    // An out-of-date part moves with the pixels, and so does the part that
    // child windows cover (the picture there is not shown, so it is not
    // kept); what the move uncovers is out of date too.
    QRegion covered;
    for (QObject* object : children()) {
        const auto* child = qobject_cast<QWidget*>(object);
        if (child && child->isVisible() && !child->isWindow())
            covered += child->geometry();
    }
    m_invalid += covered.intersected(bounds);
    const QRegion inside = m_invalid.intersected(bounds);
    m_invalid = m_invalid.subtracted(QRegion(bounds)) + inside.translated(dx, dy).intersected(bounds);
    m_invalid += QRegion(bounds).subtracted(QRegion(source.translated(dx, dy)));
    update(bounds);
}

void CBackBufferWnd::ShowBackBuffer(const RECT* rect)
{
    if (rect)
        update(toQRect(*rect));
    else
        update();
}

void CBackBufferWnd::paintEvent(QPaintEvent* event)
{
    // A rendering that throws is stopped here, before the exception would
    // cross the toolkit's frames; what was rendered is shown (DispatchGuard.h).
    // Its failures are told under the buffer's name: the paint event around
    // it succeeds, and that must not make a repeated failure be told again.
    if (!m_bHold)
        RunGuarded(DispatchKind::Paint, &m_buffer, [this] { Render(); });
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), m_buffer, r);
}

void CBackBufferWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size().expandedTo(QSize(1, 1));
    if (m_buffer.size() == size)
        return;
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(0xFFFFFFFFu);
    m_buffer = std::move(grown);
    // The layout of what the window shows may follow its size: it is all
    // rendered again.
    m_invalid = QRegion(m_buffer.rect());
    update();
}
