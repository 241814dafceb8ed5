/*
 * A small floating window whose slider sets the opacity of fills or of the pen in the view. Each
 * move of the slider is converted from percent to the range 0 to 255 and applied at once, to the
 * attribute chosen by the target. A flag marks the first move after the window appears, so that
 * one showing makes one undo step; hiding the window sets it again.
 */
#include "view/TransparencyBar.h"

#include "kernel/PenModel.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"
#include "undo/UndoHistory.h"
#include "view/AttributeOperations.h"
#include "view/commands/ViewEditor.h"

#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// The layout of the bar in pixels: its dialog units at the dialog font's
// 6 x 13 base units.
constexpr int kWidth = 188;
constexpr int kHeight = 55;

}  // namespace

CTransparencyBar::CTransparencyBar(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(LoadQString(kCaptionId));
    setFixedSize(kWidth, kHeight);
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setRange(0, 100);
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    m_pSlider->setTickInterval(10);
    m_pSlider->setGeometry(0, 2, 186, 36);
    const struct {
        const char* text;
        int x;
    } labels[] = {{"0", 10}, {"50", 85}, {"100", 162}};
    for (const auto& l : labels) {
        auto* label = new QLabel(QString::fromLatin1(l.text), this);
        label->move(l.x, 39);
    }
    connect(m_pSlider, &QSlider::valueChanged, this, &CTransparencyBar::OnSliderMoved);
}

CTransparencyBar::~CTransparencyBar() = default;

int CTransparencyBar::OpacityForPosition(int position)
{
    // Adding 0.5 before the floor rounds to the nearest: 25 gives 63.75 and so 64, and 100 gives
    // 255.
    return int(std::floor(position * 255 * 0.01 + 0.5));
}

void CTransparencyBar::SetPosition(int percent)
{
    // Without the blocker, setValue would emit valueChanged and OnSliderMoved would apply the
    // value to the drawing.
    const QSignalBlocker quiet(m_pSlider);
    m_pSlider->setValue(percent);
}

int CTransparencyBar::GetPosition() const
{
    return m_pSlider->value();
}

void CTransparencyBar::ShowAt(QPoint control)
{
    move(control + QPoint(kOffset, kOffset));
    show();
    raise();
    activateWindow();
    // Gives the slider the keyboard, so the arrow keys work at once.
    m_pSlider->setFocus();
}

void CTransparencyBar::OnSliderMoved(int position)
{
    const int opacity = OpacityForPosition(std::clamp(position, 0, 100));
    if (m_pView) {
        switch (m_target) {
        case kFillOpacity:
        case kParallelFillOpacity:
            // The view records the undo step itself when the change is new.
            m_pView->Attributes().ApplyFillOpacity(opacity, m_target == kParallelFillOpacity, m_bNewChange);
            break;
        case kPenOpacity:
        {
            // Pushed ahead of the change and only on the first move; later moves go into the same
            // step.
            if (m_bNewChange)
                m_pView->UndoHistory().PushUndo(int(kUndoPenChange));
            PenModel pen;
            pen.m_opacity = opacity;
            // The mask limits the change to opacity, so the other, default values of this pen are
            // not applied.
            m_pView->Attributes().ApplyPenAttributes(pen, PenModel::kMaskOpacity);
            break;
        }
        default:
            break;
        }
    }
    // Cleared after the first move, even without a view or with another target.
    m_bNewChange = false;
}

bool CTransparencyBar::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A click elsewhere closes the bar this way.
    if (event->type() == QEvent::WindowDeactivate) {
        hide();
        m_bNewChange = true;
    }
    // However it was hidden, its next showing starts a new step.
    if (event->type() == QEvent::Hide)
        m_bNewChange = true;
    // The base class's answer is passed on, so the events are watched here but not consumed.
    return handled;
}
