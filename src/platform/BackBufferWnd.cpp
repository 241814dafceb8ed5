#include "platform/BackBufferWnd.h"

#include "platform/DC.h"
#include "platform/DispatchGuard.h"
#include "platform/LargeImage.h"
#include "platform/Rgn.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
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

void CBackBufferWnd::AddInvalid(QRegion& region, const QRect& area)
{
    region += area;
    if (region.rectCount() > kMaxInvalidRects)
        region = QRegion(region.boundingRect());
}

void CBackBufferWnd::InvalidateRect(const RECT* rect)
{
    if (m_bKeepPicture) {
        const QRect area = rect ? toQRect(*rect).intersected(QRect(0, 0, width(), height())) : QRect(0, 0, width(), height());
        if (!area.isEmpty())
            AddInvalid(m_pictureStale, area);
    }
    InvalidateOverlay(rect);
}

void CBackBufferWnd::InvalidateOverlay(const RECT* rect)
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

void CBackBufferWnd::KeepPicture(bool keep)
{
    m_bKeepPicture = keep;
    m_picture = QImage();
    m_pictureStale = QRegion();
    m_invalid = QRegion(QRect(QPoint(0, 0), m_bufferSize));
    update();
}

RECT CBackBufferWnd::GetInvalidBounds() const
{
    if (m_invalid.isEmpty())
        return RECT{0, 0, 0, 0};
    return toRect(m_invalid.boundingRect());
}

namespace {

void SelectArea(CDC& dc, const QRegion& area)
{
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
}

// Moves the pixels of source (a rectangle of the image) by (dx, dy).
void MovePixels(QImage& image, const QRect& source, int dx, int dy)
{
    const QImage moved = image.copy(source);
    const QRect target = source.translated(dx, dy);
    const int bytesPerPixel = image.depth() / 8;
    for (int y = 0; y < target.height(); ++y) {
        std::memcpy(image.scanLine(target.top() + y) + target.left() * bytesPerPixel, moved.constScanLine(y),
                    size_t(target.width() * bytesPerPixel));
    }
}

} // namespace

void CBackBufferWnd::Render()
{
    if (m_invalid.isEmpty() || BackBuffer().isNull())
        return;
    // The part is taken first: rendering may invalidate again (a layer that
    // asks for another paint), which then waits for the next round.
    const QRegion area = m_invalid;
    m_invalid = QRegion();
    if (m_bKeepPicture) {
        RenderKept(area);
        return;
    }
    CDC dc(m_buffer);
    SelectArea(dc, area);
    OnPaint(dc);
}

void CBackBufferWnd::RenderKept(const QRegion& area)
{
    if (m_picture.size() != m_buffer.size() || m_picture.format() != m_buffer.format()) {
        // What a rendering leaves alone (a part the window does not paint
        // yet, as before its first update) stays as the buffer has it.
        m_picture = MakeLargeImage(m_buffer.size(), m_buffer.format());
        const size_t line = size_t(std::min(m_picture.bytesPerLine(), m_buffer.bytesPerLine()));
        for (int y = 0; y < m_buffer.height(); ++y)
            std::memcpy(m_picture.scanLine(y), m_buffer.constScanLine(y), line);
        m_pictureStale = QRegion(m_picture.rect());
    }
    const QRegion stale = m_pictureStale.intersected(area);
    if (!stale.isEmpty()) {
        // Taken first too; given back if the rendering fails.
        m_pictureStale -= stale;
        try {
            CDC dc(m_picture);
            SelectArea(dc, stale);
            OnPaintPicture(dc);
        } catch (...) {
            m_pictureStale += stale;
            throw;
        }
    }
    const int bytesPerPixel = m_buffer.depth() / 8;
    for (const QRect& r : area.intersected(m_buffer.rect())) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(m_buffer.scanLine(y) + r.left() * bytesPerPixel,
                        m_picture.constScanLine(y) + r.left() * bytesPerPixel, size_t(r.width() * bytesPerPixel));
    }
    CDC dc(m_buffer);
    SelectArea(dc, area);
    OnPaintOverlay(dc);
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
    // A buffer not made since the last resize holds nothing to move: all of
    // it is out of date already.
    if (m_bBufferStale || m_buffer.isNull() || (dx == 0 && dy == 0))
        return;
    const QRect bounds = toQRect(scroll).intersected(toQRect(clip)).intersected(m_buffer.rect());
    if (bounds.isEmpty())
        return;
    // The pixels that stay inside the bounds after the move.
    const QRect source = bounds.translated(-dx, -dy).intersected(bounds);
    const bool picture = m_bKeepPicture && m_picture.size() == m_buffer.size();
    if (!source.isEmpty()) {
        MovePixels(m_buffer, source, dx, dy);
        if (picture)
            MovePixels(m_picture, source, dx, dy);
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
    const auto move = [&](QRegion& region) {
        region += covered.intersected(bounds);
        const QRegion inside = region.intersected(bounds);
        region = region.subtracted(QRegion(bounds)) + inside.translated(dx, dy).intersected(bounds);
        region += QRegion(bounds).subtracted(QRegion(source.translated(dx, dy)));
    };
    move(m_invalid);
    if (picture)
        move(m_pictureStale);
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
    const QImage& buffer = BackBuffer();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), buffer, r);
}

void CBackBufferWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size().expandedTo(QSize(1, 1));
    if (m_bufferSize == size)
        return;
    // The new buffer waits until it is needed; the old one goes now.
    m_bufferSize = size;
    m_buffer = QImage();
    m_bBufferStale = true;
    // The layout of what the window shows may follow its size: it is all
    // rendered again.
    m_invalid = QRegion(QRect(QPoint(0, 0), size));
    m_picture = QImage();
    m_pictureStale = QRegion();
    update();
}

void CBackBufferWnd::MakeBackBuffer() const
{
    QImage made = MakeLargeImage(m_bufferSize, QImage::Format_RGB32);
    made.fill(0xFFFFFFFFu);
    m_buffer = std::move(made);
    m_bBufferStale = false;
}
