/*
 * Shows one symbol in a scrolling pane and lets a click move its datum. ShowSymbol shifts the
 * object to the margin and sets the scrolled size, from which UpdateScrollBars derives the bars'
 * ranges. The bars' values come back through ScrollOffset: RenderPane subtracts them when drawing
 * and ClickAt adds them when hit-testing, so both must use the same offset. Datum editing has to
 * be turned on after ShowSymbol, which ends it. The blink timer and the mode changes share
 * m_bCrossShown, which RenderPane reads only while editing.
 */
#include "library/SymbolScrollView.h"

#include "library/SymbolLibraryDoc.h"
#include "model/VQShape.h"
#include "platform/Cursors.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kMargin = 5;
constexpr UINT kDatumCursor = 176;
constexpr int kBlinkMs = 100;
constexpr int kBlinks = 5;
// The largest preview drawn: larger symbols are drawn in part.
constexpr int kMaxScroll = 32767;

const CMapper& BaseMapper()
{
    static const CMapper mapper;
    return mapper;
}

// The symbol's extents with its pen, in pixels.
RECT PixelExtents(const CVQShape& object)
{
    LongRect extents = object.CalcExtents();
    // Without the pen's width, the outer half of a thick outline would fall outside the margin and
    // the scrolled size.
    object.InflateForPen(extents);
    RECT r;
    BaseMapper().LPtoDPRect(r, extents);
    return r;
}

void DrawCross(CDC& dc, POINT p)
{
    // A Win32 line leaves out its end pixel, so running from p.x - 4 to p.x + 5 gives 9 pixels
    // centred on the datum.
    dc.MoveTo(p.x - 4, p.y - 4);
    dc.LineTo(p.x + 5, p.y + 5);
    dc.MoveTo(p.x + 4, p.y - 4);
    dc.LineTo(p.x - 5, p.y + 5);
}

} // namespace

CSymbolScrollView::CSymbolScrollView(CSymbolLibraryDoc& library, QWidget* parent)
    : QAbstractScrollArea(parent), m_library(library), m_pBlink(new QTimer(this))
{
    setFrameShape(QFrame::Box);
    viewport()->setAutoFillBackground(false);
    m_pBlink->setInterval(kBlinkMs);
    connect(m_pBlink, &QTimer::timeout, this, [this] {
        m_bCrossShown = !m_bCrossShown;
        // With 9 ticks to go, the odd ticks hide the cross and the even ones show it. The ninth
        // would hide it, so the end of the count forces it back on.
        if (--m_blinksLeft <= 0) {
            m_pBlink->stop();
            m_bCrossShown = true;
        }
        viewport()->update();
    });
    UpdateScrollBars();
}

CSymbolScrollView::~CSymbolScrollView() = default;

void CSymbolScrollView::ShowSymbol(CVQShape* object)
{
    m_bEditing = false;
    m_pBlink->stop();
    m_bCrossShown = true;
    viewport()->unsetCursor();
    // The pointer is kept for later painting and clicks, so the caller must show another object or
    // null before this one is deleted.
    m_pObject = object;
    m_scrollSize = QSize(1, 1);
    if (object) {
        const RECT r = PixelExtents(*object);
        Fixed dx, dy;
        // The shift is worked out in pixels and then converted: a left edge at pixel 12 needs 5 -
        // 12 = -7 pixels.
        BaseMapper().DPtoLPLength(dx, kMargin - r.left);
        BaseMapper().DPtoLPLength(dy, kMargin - r.top);
        if (dx != 0 || dy != 0) {
            object->MoveBy(LongPoint{dx, dy});
            object->UpdateExtents();
        }
        // Moving the object doesn't change its size, so the old rectangle still serves: edges at
        // 12 and 112 give 100 + 10 = 110 pixels. The 64-bit subtraction can't overflow on huge
        // extents.
        const std::int64_t w = std::int64_t(r.right) - r.left + 2 * kMargin;
        const std::int64_t h = std::int64_t(r.bottom) - r.top + 2 * kMargin;
        m_scrollSize = QSize(int(std::clamp<std::int64_t>(w, 1, kMaxScroll)),
                             int(std::clamp<std::int64_t>(h, 1, kMaxScroll)));
    }
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void CSymbolScrollView::SetDatumEditing(bool editing)
{
    m_bEditing = editing;
    // Stopping the timer in mid-blink could leave the cross hidden, hence the reset of the flag.
    m_pBlink->stop();
    m_bCrossShown = true;
    if (editing)
        viewport()->setCursor(LoadCursor(kDatumCursor));
    else
        viewport()->unsetCursor();
    viewport()->update();
}

bool CSymbolScrollView::ClickAt(POINT client)
{
    if (!m_pObject || !m_bEditing)
        return false;
    const QPoint offset = ScrollOffset();
    // From pane to symbol pixels: a click at x = 20 with the bar at 30 is pixel 50.
    const POINT p{client.x + offset.x(), client.y + offset.y()};
    RECT bounds;
    BaseMapper().LPtoDPRect(bounds, m_pObject->GetExtents());
    // PtInRect leaves out the right and bottom edges. The extra pixel lets a click on them count,
    // and gives a perfectly flat or upright line something to hit.
    bounds.right += 1;
    bounds.bottom += 1;
    if (!PtInRect(bounds, p))
        return false;
    LongPoint at;
    BaseMapper().DPtoLPPoint(at, p);
    const LongRect extents = m_pObject->GetExtents();
    // The extra pixel and the rounding of the conversion can put the spot just outside the
    // extents, so it is pulled back to the edge.
    at.x = std::clamp(at.x, extents.left, extents.right);
    at.y = std::clamp(at.y, extents.top, extents.bottom);
    LongRect near;
    BaseMapper().DPtoLPRect(near, RECT{p.x - 2, p.y - 2, p.x + 3, p.y + 3});
    LongPoint found;
    const int point = m_pObject->FindShapePointInRect(found, near, 0);
    if (point < 0) {
        m_pObject->SetDatumPoint(at);
    } else {
        m_pObject->SetDatumCode(std::int16_t(point));
        // The cross blinks where the datum went and stays.
        m_bCrossShown = true;
        m_blinksLeft = 2 * kBlinks - 1;
        m_pBlink->start();
    }
    m_library.SetModifiedFlag(true);
    viewport()->update();
    if (m_onDatumChanged)
        m_onDatumChanged();
    return true;
}

QImage CSymbolScrollView::RenderPane(QSize size) const
{
    // Painting needs an image of at least one pixel, even when the pane has no size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!m_pObject)
        return image;
    CDC dc(image);
    const QPoint offset = ScrollOffset();
    dc.SetViewportOrg(-offset.x(), -offset.y());
    CMapper mapper;
    CDrawContext context(&dc, &mapper, nullptr, &m_library.Tables());
    m_pObject->Draw(context);
    if (m_bEditing) {
        m_pObject->DrawHandles(context);
        if (m_bCrossShown) {
            POINT datum;
            mapper.LPtoDPPoint(datum, m_pObject->GetDatum());
            // Inverting the pixels keeps the cross visible over both the white ground and dark
            // parts of the symbol.
            dc.SetROP2(R2_NOT);
            DrawCross(dc, datum);
            dc.SetROP2(R2_COPYPEN);
        }
    }
    return image;
}

void CSymbolScrollView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.drawImage(0, 0, RenderPane(viewport()->size()));
}

void CSymbolScrollView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        ClickAt(POINT{at.x(), at.y()});
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CSymbolScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CSymbolScrollView::scrollContentsBy(int, int)
{
    // The pane is redrawn from the new offset instead of having its pixels shifted.
    viewport()->update();
}

void CSymbolScrollView::UpdateScrollBars()
{
    const QSize page = viewport()->size();
    // A symbol 500 pixels wide in a pane of 300 scrolls from 0 to 200; one that fits gets the
    // range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, m_scrollSize.width() - page.width()));
    horizontalScrollBar()->setPageStep(std::max(1, page.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_scrollSize.height() - page.height()));
    verticalScrollBar()->setPageStep(std::max(1, page.height()));
}

QPoint CSymbolScrollView::ScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}
