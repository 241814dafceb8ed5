/*
 * Lays out a report view inside an MDI child window, with buttons and a horizontal scroll bar
 * sharing the bottom strip, a vertical bar at the right and a size grip in the corner. Setting the
 * view, adding a button and resizing all lead to the same layout pass, which does nothing until a
 * view is set. Two free functions show or activate the surrounding subwindow.
 */
#include "reports/ReportFrameClient.h"

#include "widgets/MacButton.h"
#include "platform/SystemMetrics.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSizeGrip>

#include <algorithm>

namespace {

// Four vertical scroll-bar widths, measured once: below it, no controls.
int MinimumForControls()
{
    static const int width = 4 * GetSystemMetrics(SM_CXVSCROLL);
    return width;
}

}  // namespace

CReportFrameClient::CReportFrameClient(int buttonArea, QWidget* parent)
    : QWidget(parent),
      m_buttonArea(buttonArea),
      m_pHorizontal(new QScrollBar(Qt::Horizontal, this)),
      m_pVertical(new QScrollBar(Qt::Vertical, this)),
      m_pSizeBox(new QSizeGrip(this))
{
    m_pHorizontal->setObjectName(QStringLiteral("horizontalBar"));
    m_pVertical->setObjectName(QStringLiteral("verticalBar"));
}

// The view must not be null; it becomes a child of this widget, which then owns it.
void CReportFrameClient::SetView(QWidget* view)
{
    m_pView = view;
    view->setParent(this);
    view->lower();
    LayoutControls();
}

CMacButton* CReportFrameClient::AddButton(const QString& caption)
{
    auto* button = new CMacButton(caption, this);
    m_buttons.push_back(button);
    LayoutControls();
    return button;
}

void CReportFrameClient::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CReportFrameClient::LayoutControls()
{
    if (!m_pView)
        return;
    const int w = width();
    const int h = height();
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    // The buttons give way first: with 17-pixel bars and a button area of 150, a width of 400
    // keeps 150, 200 leaves 132, and below 68 the result is negative.
    const int a = std::min(m_buttonArea, w - MinimumForControls());
    if (a < 0) {
        m_pView->setGeometry(0, 0, w, h);
        return;
    }
    const int r = w - cx + 1;
    const int b = h - cy + 1;
    m_pView->setGeometry(0, 0, r, b);
    m_pVertical->setGeometry(r - 2, 0, cx + 1, b - 1);
    m_pHorizontal->setGeometry(a, b - 2, r - 1 - a, cy + 1);
    m_pSizeBox->setGeometry(r, b - 2, cx - 1, cy + 1);
    // One button takes the whole area; three take a quarter, a half and the rest.
    if (m_buttons.size() == 1) {
        m_buttons[0]->setGeometry(0, b - 2, a, cy + 1);
    } else if (m_buttons.size() == 3) {
        // An area of 150 splits into 37, 75 and 38; the last button takes the rounding remainder,
        // so no gap is left before the scroll bar.
        const int first = a / 4;
        const int second = a / 2;
        m_buttons[0]->setGeometry(0, b - 2, first, cy + 1);
        m_buttons[1]->setGeometry(first, b - 2, second, cy + 1);
        m_buttons[2]->setGeometry(first + second, b - 2, a - (first + second), cy + 1);
    }
    // The bars overlap the view's edge by two pixels, so they must be stacked above it.
    for (QWidget* control : {static_cast<QWidget*>(m_pVertical), static_cast<QWidget*>(m_pHorizontal),
                             static_cast<QWidget*>(m_pSizeBox)})
        control->raise();
    for (CMacButton* button : m_buttons)
        button->raise();
}

void ShowReportFrame(QMdiSubWindow* frame, QWidget* view, bool makeVisible)
{
    if (!makeVisible)
        return;
    frame->show();
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
    // Focus comes last, because activating a subwindow can itself move the focus.
    view->setFocus();
}

void ActivateReportFrame(QMdiSubWindow* frame)
{
    // A visible maximized frame skips this, since showNormal would undo its maximized state.
    if (frame->isMinimized() || !frame->isVisible())
        frame->showNormal();
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
}
