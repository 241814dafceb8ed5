/*
 * Gives a frameless tool window its own caption, borders, dragging and sizing. MiniContentRect
 * sets the content area for both the layout and the painting, so the child window and the black
 * surround stay in step. A left press is tried first as a sizing edge and then as part of the
 * caption; either can start m_drag, which mouse moves follow until the button is released.
 */
#include "widgets/CustomMiniFrameWnd.h"

#include "widgets/MiniFrameCaption.h"
#include "widgets/WidgetPaint.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>

namespace {

// Turns a hit code into the edges that a drag moves. Client area gives no edges, the same value
// that mousePressEvent passes to move the whole window.
Qt::Edges EdgesOf(int hit)
{
    switch (hit) {
    case CCustomMiniFrameWnd::HTLEFT: return Qt::LeftEdge;
    case CCustomMiniFrameWnd::HTRIGHT: return Qt::RightEdge;
    case CCustomMiniFrameWnd::HTTOP: return Qt::TopEdge;
    case CCustomMiniFrameWnd::HTBOTTOM: return Qt::BottomEdge;
    case CCustomMiniFrameWnd::HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case CCustomMiniFrameWnd::HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case CCustomMiniFrameWnd::HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case CCustomMiniFrameWnd::HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

Qt::CursorShape CursorOf(int hit)
{
    switch (hit) {
    case CCustomMiniFrameWnd::HTLEFT:
    case CCustomMiniFrameWnd::HTRIGHT: return Qt::SizeHorCursor;
    case CCustomMiniFrameWnd::HTTOP:
    case CCustomMiniFrameWnd::HTBOTTOM: return Qt::SizeVerCursor;
    case CCustomMiniFrameWnd::HTTOPLEFT:
    case CCustomMiniFrameWnd::HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case CCustomMiniFrameWnd::HTTOPRIGHT:
    case CCustomMiniFrameWnd::HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

CCustomMiniFrameWnd::CCustomMiniFrameWnd(QWidget* owner) : CBackBufferWnd(owner)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Without tracking, Qt sends moves only while a button is down, and the cursor would not
    // change over the sizing edges.
    setMouseTracking(true);
}

CCustomMiniFrameWnd::~CCustomMiniFrameWnd() = default;

void CCustomMiniFrameWnd::SetContent(QWidget* content)
{
    // Held in a QPointer, which becomes null if the content is destroyed first; RecalcLayout then
    // does nothing.
    m_pContent = content;
    if (content)
        content->setParent(this);
    RecalcLayout();
}

void CCustomMiniFrameWnd::RecalcLayout()
{
    if (!m_pContent)
        return;
    const RECT r = MiniContentRect(width(), height());
    m_pContent->setGeometry(r.left, r.top, r.Width(), r.Height());
    // Needed after SetContent, because setParent hides a widget.
    m_pContent->show();
}

int CCustomMiniFrameWnd::SizingBorder()
{
    return GetSystemMetrics(SM_CXPADDEDBORDER) + GetSystemMetrics(SM_CXSIZEFRAME);
}

int CCustomMiniFrameWnd::HitTest(POINT p) const
{
    if (!m_bResizable || isMaximized())
        return HTCLIENT;
    const int f = SizingBorder();
    // Corners reach further along the top and bottom than the border is thick. With a border f of
    // 8 and CXBORDER 1, c is 17, so in a window 300 wide the point (12, 3) is the top-left corner
    // and (20, 3) the top edge.
    const int c = 2 * f + GetSystemMetrics(SM_CXBORDER);
    const int w = width();
    const int h = height();
    // The grip goes first because it is larger than the plain corner. In a window of 300 by 200
    // with f = 8 and c = 17 it begins at (266, 184); without it, (270, 195) would be the bottom
    // edge.
    if (m_bSizeGrip && p.y >= h - 2 * f && p.x >= w - 2 * c)
        return HTBOTTOMRIGHT;
    if (p.y < f)
        return p.x < c ? HTTOPLEFT : (p.x >= w - c ? HTTOPRIGHT : HTTOP);
    if (p.y >= h - f)
        return p.x < c ? HTBOTTOMLEFT : (p.x >= w - c ? HTBOTTOMRIGHT : HTBOTTOM);
    if (p.x < f)
        return HTLEFT;
    if (p.x >= w - f)
        return HTRIGHT;
    return HTCLIENT;
}

void CCustomMiniFrameWnd::OnPaint(CDC& dc)
{
    // Everything but the content area is black: the band and the borders.
    const RECT client = GetClientRect();
    const RECT content = MiniContentRect(client.Width(), client.Height());
    dc.FillSolidRect(RECT{client.left, client.top, client.right, content.top}, RGB(0, 0, 0));
    dc.FillSolidRect(RECT{client.left, content.top, content.left, client.bottom}, RGB(0, 0, 0));
    dc.FillSolidRect(RECT{content.right, content.top, client.right, client.bottom}, RGB(0, 0, 0));
    dc.FillSolidRect(RECT{client.left, content.bottom, client.right, client.bottom}, RGB(0, 0, 0));
    DrawMiniCloseCross(dc, client.Width());

    LOGFONTA logFont;
    // Ten points at 96 dots an inch come to 13 pixels; the minus sign asks for character height
    // instead of cell height.
    logFont.lfHeight = -MulDiv(10, 96, 72);
    logFont.lfWeight = FW_NORMAL;
    SetFaceName(logFont, "Segoe UI");
    // Declared before the object that selects it, so that the selection is destroyed first and the
    // font after it.
    CFont font;
    font.CreateFontIndirect(&logFont);
    CGDIObject<CFont> selectFont(&dc, &font);
    CGDITextColor text(&dc, RGB(255, 255, 255));
    DrawTextLine(dc, RECT{client.left, client.top, client.right, kMiniCaptionHeight},
                 CodePage::FromQString(windowTitle()), kTextCentre | kTextMiddle);
}

void CCustomMiniFrameWnd::resizeEvent(QResizeEvent* event)
{
    CBackBufferWnd::resizeEvent(event);
    RecalcLayout();
    Invalidate();
}

void CCustomMiniFrameWnd::moveEvent(QMoveEvent* event)
{
    CBackBufferWnd::moveEvent(event);
    Invalidate();
}

void CCustomMiniFrameWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // Sizing is tested before the caption, so on a resizable frame the topmost rows of the band
    // size the window instead of moving it.
    const int hit = HitTest(POINT{p.x(), p.y()});
    if (hit != HTCLIENT) {
        m_drag.Begin(this, event->globalPosition().toPoint(), EdgesOf(hit));
        return;
    }
    switch (HitMiniCaption(POINT{p.x(), p.y()}, width())) {
    case MiniCaptionHit::Close:
        close();
        break;
    case MiniCaptionHit::Drag:
        m_drag.Begin(this, event->globalPosition().toPoint(), {});
        break;
    case MiniCaptionHit::None:
        break;
    }
}

void CCustomMiniFrameWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.IsActive()) {
        // Screen coordinates are used because the window itself moves during the drag, which would
        // shift points measured from its corner.
        m_drag.Follow(this, event->globalPosition().toPoint());
        return;
    }
    const QPoint p = event->position().toPoint();
    setCursor(CursorOf(HitTest(POINT{p.x(), p.y()})));
}

void CCustomMiniFrameWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_drag.End();
}
