/*
 * Puts a button inside the right end of a line edit and keeps its size, icon and mouse state in
 * step with the field. The button is a child widget that stores no state: it writes the field's
 * hot, pressed and captured flags and calls back for painting and clicks. RecalcButton derives the
 * button width from the icon and must run after any change of icon or field size. A completed
 * click and the Alt key shortcuts both end in OnButtonClick.
 */
#include "widgets/SearchBox.h"

#include "platform/BackBufferWnd.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/GDIBitmapDC.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

// The button over the field's right edge. It draws what the field's
// DrawButton paints and turns presses and releases into the field's states.
class CSearchBoxButton : public CBackBufferWnd {
public:
    explicit CSearchBoxButton(CSearchBox& box) : CBackBufferWnd(&box), m_box(box)
    {
        setMouseTracking(true);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void OnPaint(CDC& dc) override { m_box.DrawButton(dc, GetClientRect()); }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting all buttons keeps the press from passing on to the line edit underneath.
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;   // no context menu here
        m_box.setFocus();
        m_box.m_bPressed = true;
        // Captured lasts from press to release, while pressed follows whether the mouse is over
        // the button in between.
        m_box.m_bCaptured = true;
        Invalidate();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const bool inside = rect().contains(event->position().toPoint());
        // During a press, leaving the button clears pressed and coming back sets it again; hot
        // changes only when no press is under way.
        if (m_box.m_bCaptured) {
            m_box.m_bPressed = inside;
        } else {
            m_box.m_bHot = inside;
        }
        Invalidate();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (event->button() != Qt::LeftButton || !m_box.m_bCaptured)
            return;
        // The states are cleared before OnButtonClick, so the click handler starts with the press
        // already finished. A release outside the button clears them too but does not click.
        m_box.m_bPressed = false;
        m_box.m_bHot = false;
        m_box.m_bCaptured = false;
        Invalidate();
        if (rect().contains(event->position().toPoint()))
            m_box.OnButtonClick();
    }

    // QWidget's default would treat the second press as a new one. Swallowing it leaves captured
    // false, so the second release is ignored and a double click counts once.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

    // A press cut short (the field hidden or disabled) leaves no state
    // behind: the release it waited for never comes.
    void hideEvent(QHideEvent* event) override
    {
        CBackBufferWnd::hideEvent(event);
        Cancel();
    }

    void changeEvent(QEvent* event) override
    {
        CBackBufferWnd::changeEvent(event);
        if (event->type() == QEvent::EnabledChange && !isEnabled())
            Cancel();
    }
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }

    void enterEvent(QEnterEvent* event) override
    {
        CBackBufferWnd::enterEvent(event);
        m_box.m_bHot = true;
    }

    void leaveEvent(QEvent* event) override
    {
        CBackBufferWnd::leaveEvent(event);
        if (!m_box.m_bCaptured)
            m_box.m_bHot = false;
    }

private:
    void Cancel()
    {
        m_box.m_bPressed = m_box.m_bHot = m_box.m_bCaptured = false;
        Invalidate();
    }

    CSearchBox& m_box;
};

CSearchBox::CSearchBox(QWidget* parent) : QLineEdit(parent)
{
    // The button must exist before RecalcButton, which places it.
    m_pButton = new CSearchBoxButton(*this);
    RecalcButton();
}

CSearchBox::~CSearchBox()
{
    // The button reaches into the field's states; it goes while they stand.
    delete m_pButton;
}

void CSearchBox::SetSearchIcon(const QImage& icon)
{
    // Kept flattened onto the window colour, where the button shows it.
    m_icon = QImage();
    if (!icon.isNull()) {
        const QImage source = icon.convertToFormat(QImage::Format_ARGB32);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        m_icon = QImage(source.size(), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(m_icon.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const int a = qAlpha(from[x]);
                // Blends a channel over the window colour, with 127 added so that the division
                // rounds to nearest: channel 50 at alpha 100 over 255 is 44525 / 255, about 174.6,
                // and gives 175.
                auto mix = [a](int c, int w) { return (c * a + w * (255 - a) + 127) / 255; };
                to[x] = qRgb(mix(qRed(from[x]), GetRValue(window)), mix(qGreen(from[x]), GetGValue(window)),
                             mix(qBlue(from[x]), GetBValue(window)));
            }
        }
    }
    m_bDefaultImage = false;
    RecalcButton();
}

// With a button width of 30, a field 200 by 24 gives x 171 to 199 and y 1 to 23, right and bottom
// exclusive.
RECT CSearchBox::GetButtonRect() const
{
    // The rightmost button width of the field, one pixel in from each side.
    return RECT{width() - m_buttonWidth + 1, 1, width() - 1, height() - 1};
}

void CSearchBox::OnButtonClick()
{
    setFocus();
}

void CSearchBox::DrawButton(CDC& dc, const RECT& rect)
{
    // The fill matches the colour the icon was flattened onto, so the opaque copy below shows no
    // box around it. Without an icon the button stays plain.
    dc.FillSolidRect(rect, GetSysColor(COLOR_WINDOW));
    if (m_icon.isNull())
        return;
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(m_icon))
        return;
    CGDIBitmapDC source(&dc, &bitmap);
    const int x = (rect.left + rect.right - m_icon.width()) / 2;
    const int y = (rect.top + rect.bottom - m_icon.height()) / 2;
    dc.BitBlt(x, y, m_icon.width(), m_icon.height(), &source, 0, 0, SRCCOPY);
}

void CSearchBox::RecalcButton()
{
    // The 8 extra pixels leave room around the icon: one 40 wide asks for 48, and the default
    // width applies if it is larger.
    m_buttonWidth = std::max(kDefaultButtonWidth, (m_icon.isNull() ? 0 : m_icon.width()) + 8);
    // The right margin keeps typed text from running beneath the button.
    setTextMargins(0, 0, m_buttonWidth, 0);
    const RECT r = GetButtonRect();
    // A field narrower or lower than the button's insets would give negative sizes, so these stop
    // at 0.
    m_pButton->setGeometry(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
    m_pButton->Invalidate();
}

void CSearchBox::keyPressEvent(QKeyEvent* event)
{
    // Alt+Down and Alt+Right stand in for a click, since the button itself never takes the focus.
    if ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Right)) {
        OnButtonClick();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CSearchBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The button is placed from the field's right edge, so each resize has to move it.
    RecalcButton();
}
