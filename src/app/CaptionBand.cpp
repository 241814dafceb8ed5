/*
 * Paints the window's caption and turns presses on it into commands or window changes. Each paint
 * measures the title, decides whether the quick-access buttons fit and records that in
 * m_bQuickShown. Presses and double clicks pass this flag to CaptionHitAt, so they are judged by
 * what the last paint showed. The two hit tests are free functions that work from plain
 * coordinates and need no band.
 */
#include "app/CaptionBand.h"

#include "ids/CommandIds.h"
#include "platform/CodePage.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Pen.h"
#include "platform/Resources.h"
#include "platform/Rgn.h"
#include "platform/SystemMetrics.h"
#include "render/GDIBitmapDC.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QWindow>

#include <cstring>
#include <string>

namespace {

constexpr COLORREF kBand = RGB(0, 0, 0);
constexpr COLORREF kSeparator = RGB(70, 70, 70);
constexpr COLORREF kInk = RGB(255, 255, 255);

// The quick-access buttons: left edge, right edge (inclusive) and command.
struct QuickButton {
    int left;
    int right;
    UINT command;
    CaptionHit hit;
};
// The order has to match the bitmaps loaded in the constructor, because OnPaint pairs picture and
// position by index. The areas are 28 pixels wide and adjoin; the 20-pixel picture starts at the
// left edge.
constexpr QuickButton kQuickButtons[] = {
    {52, 79, kCmdFileSave, CaptionHit::Save},
    {80, 107, kCmdEditUndo, CaptionHit::Undo},
    {108, 135, kCmdEditRedo, CaptionHit::Redo},
};

// The text calls of the device context get code-page bytes, so lengths passed to them count bytes
// and not characters.
std::string Bytes(const QString& text)
{
    return CodePage::FromQString(text);
}

}  // namespace

// The window buttons are measured from the right edge, 40 pixels each. In a window 800 wide, Close
// takes x 760 to 799, maximise or restore 720 to 759, minimise 680 to 719, and anything further
// left moves the window. The quick buttons come first, as their places would otherwise count as
// Move.
CaptionHit CaptionHitAt(int x, int y, int width, bool quickButtonsShown)
{
    if (quickButtonsShown) {
        for (const QuickButton& b : kQuickButtons) {
            if (x >= b.left && x <= b.right)
                return b.hit;
        }
    }
    if (y >= 40)
        return CaptionHit::None;
    if (x >= width - 40 && x <= width - 1)
        return CaptionHit::Close;
    if (x >= width - 80 && x <= width - 41)
        return CaptionHit::MaximizeRestore;
    if (x >= width - 120 && x <= width - 81)
        return CaptionHit::Minimize;
    if (x < width - 120)
        return CaptionHit::Move;
    return CaptionHit::None;
}

// The top and bottom strips are tested first, and only they give corners. With metrics of 4, 4 and
// 1, b is 8 and c is 17: in a window of 800 by 600, (10, 3) is the top left corner, (3, 12) the
// left edge alone, and (10, 12) nothing.
Qt::Edges ResizeEdgesAt(int x, int y, int width, int height, bool maximized)
{
    if (maximized)
        return {};
    const int b = GetSystemMetrics(SM_CXPADDEDBORDER) + GetSystemMetrics(SM_CXSIZEFRAME);
    const int c = GetSystemMetrics(SM_CXBORDER) + 2 * b;
    Qt::Edges edges;
    if (y < b || y >= height - b) {
        edges = y < b ? Qt::TopEdge : Qt::BottomEdge;
        if (x < c)
            edges |= Qt::LeftEdge;
        else if (x >= width - c)
            edges |= Qt::RightEdge;
        return edges;
    }
    if (x < b)
        return Qt::LeftEdge;
    if (x >= width - b)
        return Qt::RightEdge;
    return {};
}

CCaptionBand::CCaptionBand(const CCommandRouter& router, QWidget* window)
    : CBackBufferWnd(window), m_router(router), m_pWindow(window)
{
    // A press on the band leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    LOGFONTA font;
    font.lfHeight = -13;  // 10 points at 96 pixels to the inch
    font.lfWeight = FW_NORMAL;
    std::strncpy(font.lfFaceName, "Segoe UI", LF_FACESIZE - 1);
    m_font.CreateFontIndirect(&font);
    m_icon.LoadBitmap(kIcon);
    const UINT quick[] = {kSaveIcon, kUndoIcon, kRedoIcon};
    for (int i = 0; i < 3; ++i)
        m_quick[i].LoadBitmap(quick[i]);
    // A new title, or a change between maximised and restored, repaints.
    connect(window, &QWidget::windowTitleChanged, this, [this] {
        Invalidate();
        update();
    });
}

CCaptionBand::~CCaptionBand() = default;

void CCaptionBand::OnPaint(CDC& dc)
{
    const int w = width();
    dc.FillSolidRect(GetClientRect(), kBand);
    if (m_icon.GetSafeHandle()) {
        CGDIBitmapDC source(&dc, &m_icon);
        dc.BitBlt(4, 4, 24, 24, &source, 0, 0, SRCCOPY);
    }
    // Selected before the title is measured, since the layout below depends on its width in this
    // font.
    dc.SelectObject(&m_font);
    QString title = m_pWindow->windowTitle();
    std::string bytes = Bytes(title);
    int textWidth = dc.GetTextExtent(bytes.data(), int(bytes.size())).cx;
    bool drawTitle = true;
    // 120 is the width of the three window buttons and 136 the first x past Redo. At a width of
    // 500, a title up to 244 pixels wide keeps the quick buttons. The test also keeps them clear
    // of the minimise button.
    if (w - textWidth - 120 >= 136) {
        m_bQuickShown = true;
        dc.FillSolidRect(RECT{40, 8, 42, 24}, kSeparator);
        for (int i = 0; i < 3; ++i) {
            if (!m_quick[i].GetSafeHandle())
                continue;
            CGDIBitmapDC source(&dc, &m_quick[i]);
            dc.BitBlt(kQuickButtons[i].left, 6, 20, 20, &source, 0, 0, SRCCOPY);
        }
        dc.FillSolidRect(RECT{140, 8, 142, 24}, kSeparator);
        m_titleLeft = 140;
    } else {
        m_bQuickShown = false;
        m_titleLeft = 28;
        // At a width of 400, titles of 145 to 228 pixels lose only the quick buttons. A wider one
        // gives way to the short name, and if that exceeds 228 as well, no title is drawn.
        if (w - textWidth - 172 < 0) {
            title = LoadQString(kShortName);
            bytes = Bytes(title);
            textWidth = dc.GetTextExtent(bytes.data(), int(bytes.size())).cx;
            drawTitle = w - textWidth - 172 >= 0;
        }
    }
    // Drawn ahead of the early return, so that the window buttons appear even when no title fits.
    DrawGlyphs(dc, w);
    m_drawnTitle = drawTitle ? title : QString();
    if (!drawTitle)
        return;
    const int right = w - 3 * kButtonWidth;
    const SIZE size = dc.GetTextExtent(bytes.data(), int(bytes.size()));
    CRgn clip;
    clip.CreateRectRgn(m_titleLeft, 0, right, kHeight);
    dc.SelectClipRgn(&clip);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kInk);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Centred between the left limit and the window buttons, not in the whole window: at a width
    // of 500 with the quick buttons shown, a text 100 wide starts at 140 + (240 - 100) / 2 = 210.
    dc.TextOut(m_titleLeft + (right - m_titleLeft - size.cx) / 2, (kHeight - size.cy) / 2, bytes.data(),
               int(bytes.size()));
    dc.SelectClipRgn(nullptr);
}

// The centres match the areas in CaptionHitAt: 780, 740 and 700 in a window 800 wide. LineTo
// leaves out its end point, so the strokes of the cross and the bar run to 6 to cover five pixels
// on either side of the centre.
void CCaptionBand::DrawGlyphs(CDC& dc, int w)
{
    CPen pen(PS_SOLID, 1, kInk);
    dc.SelectObject(&pen);
    const int cy = kHeight / 2;
    // Close: a cross.
    int cx = w - kButtonWidth / 2;
    dc.MoveTo(cx - 5, cy - 5);
    dc.LineTo(cx + 6, cy + 6);
    dc.MoveTo(cx + 5, cy - 5);
    dc.LineTo(cx - 6, cy + 6);
    // Maximise: a box; restore: two boxes, one behind the other.
    cx = w - kButtonWidth - kButtonWidth / 2;
    auto box = [&dc](int l, int t, int r, int b) {
        dc.MoveTo(l, t);
        dc.LineTo(r, t);
        dc.LineTo(r, b);
        dc.LineTo(l, b);
        dc.LineTo(l, t);
    };
    if (m_pWindow->isMaximized()) {
        box(cx - 5, cy - 3, cx + 3, cy + 5);
        dc.MoveTo(cx - 3, cy - 3);
        dc.LineTo(cx - 3, cy - 5);
        dc.LineTo(cx + 5, cy - 5);
        dc.LineTo(cx + 5, cy + 3);
        dc.LineTo(cx + 3, cy + 3);
    } else {
        box(cx - 5, cy - 5, cx + 5, cy + 5);
    }
    // Minimise: a bar.
    cx = w - 2 * kButtonWidth - kButtonWidth / 2;
    dc.MoveTo(cx - 5, cy);
    dc.LineTo(cx + 6, cy);
}

void CCaptionBand::ToggleMaximized()
{
    if (m_pWindow->isMaximized())
        m_pWindow->showNormal();
    else
        m_pWindow->showMaximized();
    Invalidate();
    update();
}

void CCaptionBand::OnPress(QPoint at)
{
    const CaptionHit hit = CaptionHitAt(at.x(), at.y(), width(), m_bQuickShown);
    switch (hit) {
    case CaptionHit::Save:
    case CaptionHit::Undo:
    case CaptionHit::Redo:
        for (const QuickButton& b : kQuickButtons) {
            // Posted, as the command would be: the press finishes first.
            if (b.hit == hit)
                QMetaObject::invokeMethod(this, [this, command = b.command] { m_router.Execute(command); },
                                          Qt::QueuedConnection);
        }
        break;
    case CaptionHit::Close:
        // Queued so that the window does not close while the band is still handling the press.
        QMetaObject::invokeMethod(m_pWindow, [w = m_pWindow] { w->close(); }, Qt::QueuedConnection);
        break;
    case CaptionHit::MaximizeRestore:
        ToggleMaximized();
        break;
    case CaptionHit::Minimize:
        m_pWindow->showMinimized();
        break;
    case CaptionHit::Move:
        // The handle is null until the window has a native window; the press then does nothing.
        if (QWindow* handle = m_pWindow->windowHandle())
            handle->startSystemMove();
        break;
    case CaptionHit::None:
        break;
    }
}

void CCaptionBand::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CBackBufferWnd::mousePressEvent(event);
        return;
    }
    OnPress(event->position().toPoint());
}

void CCaptionBand::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the empty part reacts, so a double click on a button does not also change the window's
    // size.
    if (event->button() == Qt::LeftButton
        && CaptionHitAt(event->position().toPoint().x(), event->position().toPoint().y(), width(), m_bQuickShown)
               == CaptionHit::Move) {
        ToggleMaximized();
        return;
    }
    CBackBufferWnd::mouseDoubleClickEvent(event);
}
