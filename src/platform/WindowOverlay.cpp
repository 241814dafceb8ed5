/*
 * A see-through child widget covers the window and paints a list of frames. InvertFrame adds or
 * drops an entry and asks for a repaint. paintEvent later draws what the list then holds, so no
 * screen pixels are really inverted.
 */
#include "platform/WindowOverlay.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

CWindowOverlay::CWindowOverlay(QWidget* window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    if (window)
        setGeometry(window->rect());
    raise();
    show();
}

CWindowOverlay::~CWindowOverlay() = default;

void CWindowOverlay::InvertFrame(const RECT& rect)
{
    auto same = [&rect](const RECT& r) {
        return r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom;
    };
    const auto it = std::find_if(m_frames.begin(), m_frames.end(), same);
    if (it != m_frames.end())
        m_frames.erase(it);
    else
        m_frames.push_back(rect);
    update();
}

void CWindowOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black and white dots, visible over any picture.
    QPen white(Qt::white, 1);
    QPen black(Qt::black, 1, Qt::DotLine);
    for (const RECT& r : m_frames) {
        if (r.right - r.left < 1 || r.bottom - r.top < 1)
            continue;
        // With a 1-pixel pen drawRect covers one pixel more than the width given, so left 10 and
        // right 20 give width 9 and pixels 10 to 19.
        const QRect box(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
        painter.setPen(white);
        painter.drawRect(box);
        painter.setPen(black);
        painter.drawRect(box);
    }
}
