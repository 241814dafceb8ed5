/*
 * Feeds a modal tracking loop from live Qt events. An application-wide event filter turns mouse
 * and key events into TrackEvents and swallows them; Push stamps and queues them, and Next hands
 * them out, running a nested event loop while there is nothing to give. Whatever takes the mouse
 * or the focus away leads to Lose, after which Next gives out what is still queued and then
 * answers CaptureLost each time. Tracking locks and held-back deferred deletes keep the objects
 * under the loop alive until the source is destroyed.
 */
#include "platform/WidgetTrackSource.h"

#include "platform/KeyState.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

namespace {

UINT MouseButtonFlag(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return MK_LBUTTON;
    case Qt::RightButton: return MK_RBUTTON;
    case Qt::MiddleButton: return MK_MBUTTON;
    default: return 0;
    }
}

// Combines buttons and modifiers as a mouse message's wParam does: left button and Shift held give
// MK_LBUTTON | MK_SHIFT. Buttons other than these three add nothing.
UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (buttons.testFlag(b))
            flags |= MouseButtonFlag(b);
    }
    if (modifiers.testFlag(Qt::ShiftModifier))
        flags |= MK_SHIFT;
    if (modifiers.testFlag(Qt::ControlModifier))
        flags |= MK_CONTROL;
    return flags;
}

POINT ToPoint(QPoint p)
{
    return {p.x(), p.y()};
}

}  // namespace

WidgetTrackSource::WidgetTrackSource(QWidget* widget, const TrackClock& clock) : m_widget(widget), m_clock(clock)
{
    m_locks.push_back(std::make_unique<CTrackingLock>(widget));
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // A hidden or null widget cannot be tracked, so the source starts out lost: the CaptureLost
    // queued here is what the first Next returns, and no grab is made.
    if (!widget || !widget->isVisible()) {
        Lose();
        return;
    }
    m_cursor = ToPoint(widget->mapFromGlobal(QCursor::pos()));
    m_bHadFocus = widget->hasFocus();
    connect(widget, &QObject::destroyed, this, [this] { Lose(); });
    // With the grab, moves and the release still arrive when the pointer is outside the widget.
    widget->grabMouse();
}

WidgetTrackSource::~WidgetTrackSource()
{
    m_timer.stop();
    // The filter goes before the deletions are posted, so that it can no longer hold back a
    // deferred delete.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_widget && QWidget::mouseGrabber() == m_widget)
        m_widget->releaseMouse();
    // The deletions put off while the loop ran; a deferred delete of their
    // own, since the objects' own requests were taken.
    for (const QPointer<QObject>& object : m_deferredDeletes) {
        // The QPointer is captured by value and checked when the deletion runs: an object listed
        // twice, or already deleted along with its parent, is then null and is not deleted again.
        PostDeferredDeletion([object] {
            if (object)
                delete object.data();
        });
    }
}

void WidgetTrackSource::Keep(QObject* object)
{
    if (!object)
        return;
    m_kept.push_back(object);
    m_locks.push_back(std::make_unique<CTrackingLock>(object));
}

void WidgetTrackSource::Keep(const void* object)
{
    if (object)
        m_locks.push_back(std::make_unique<CTrackingLock>(object));
}

TrackEvent WidgetTrackSource::Next()
{
    // Posted events come ahead of queued input, and even ahead of a waiting CaptureLost.
    if (!m_posted.empty()) {
        TrackEvent e = m_posted.front();
        m_posted.pop_front();
        return e;
    }
    if (m_queue.empty() && !m_bLost) {
        QEventLoop loop;
        // Set only while the nested loop runs, so that Push can end it; afterwards the pointer
        // would refer to a dead local. Input arriving between calls just stays in the queue, and
        // the next call takes it without running a loop.
        m_pLoop = &loop;
        loop.exec();
        m_pLoop = nullptr;
        // Only the application quitting ends the loop without input.
        if (m_queue.empty())
            Lose();
    }
    if (m_queue.empty()) {
        TrackEvent e = TrackEvent::Lost();
        e.point = m_cursor;
        e.time = m_clock.Now();
        return e;
    }
    TrackEvent e = m_queue.front();
    m_queue.pop_front();
    // Taking the tick lets timerEvent queue another one.
    if (e.type == TrackEventType::Timer)
        m_bTickWaiting = false;
    return e;
}

void WidgetTrackSource::Post(const TrackEvent& event)
{
    TrackEvent e = event;
    e.time = m_clock.Now();
    m_posted.push_back(e);
}

void WidgetTrackSource::StartTimer(UINT ms)
{
    // An interval of 0 becomes 1 ms, and the upper bound keeps the value positive as an int. A
    // lost source starts no timer.
    if (!m_bLost)
        m_timer.start(int(std::clamp<UINT>(ms, 1, 0x7FFFFFFF)), Qt::PreciseTimer, this);
}

void WidgetTrackSource::StopTimer()
{
    m_timer.stop();
}

void WidgetTrackSource::Push(TrackEvent e)
{
    e.time = m_clock.Now();
    m_queue.push_back(e);
    if (m_pLoop)
        m_pLoop->quit();
}

void WidgetTrackSource::Lose()
{
    if (m_bLost)
        return;
    // Set before the mouse is released and the event pushed, so that a second cause of loss, or
    // one set off by the release itself, adds no second CaptureLost.
    m_bLost = true;
    m_timer.stop();
    if (m_widget && QWidget::mouseGrabber() == m_widget)
        m_widget->releaseMouse();
    TrackEvent e = TrackEvent::Lost();
    e.point = m_cursor;
    Push(e);
}

void WidgetTrackSource::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // A tick not yet taken absorbs later ones: if the loop spends 200 ms on one step with a 50 ms
    // timer, it finds one tick waiting, not four.
    if (m_bTickWaiting || m_bLost)
        return;
    m_bTickWaiting = true;
    TrackEvent e = TrackEvent::Tick();
    // The last known pointer position, so a pointer held still outside the viewport keeps giving
    // the same point to scroll towards.
    e.point = m_cursor;
    e.keyFlags = KeyState().MouseKeyFlags();
    e.alt = KeyState().IsDown(VK_MENU);
    Push(e);
}

bool WidgetTrackSource::GuardsDeletion(QObject* watched) const
{
    // The ancestors count too, since deleting a parent deletes the tracked widget with it. Kept
    // objects are matched only by themselves.
    for (QObject* o = m_widget; o; o = o->parent()) {
        if (o == watched)
            return true;
    }
    return std::any_of(m_kept.begin(), m_kept.end(), [watched](const QPointer<QObject>& k) { return k == watched; });
}

bool WidgetTrackSource::eventFilter(QObject* watched, QEvent* event)
{
    // Tested before the lost check: after CaptureLost the loop's code may still be using these
    // objects while it unwinds.
    if (event->type() == QEvent::DeferredDelete) {
        if (!GuardsDeletion(watched))
            return false;
        m_deferredDeletes.push_back(watched);
        return true;
    }
    if (m_bLost || !m_widget)
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return TakeMouse(watched, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return TakeKey(event);
    case QEvent::ContextMenu:
        // The window system's menu request that follows a right press: the
        // press belongs to the loop, so no menu opens.
        return true;
    case QEvent::ShortcutOverride:
        // Accepted overrides keep shortcuts from firing; the key press then
        // comes here.
        event->accept();
        return true;
    // From here on events are only watched: they lead to Lose where they end the tracking, and
    // still go on to their receiver.
    case QEvent::WindowDeactivate:
        if (watched == m_widget || watched == m_widget->window())
            Lose();
        break;
    case QEvent::ApplicationDeactivate:
        Lose();
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            Lose();
        break;
    case QEvent::FocusOut:
        // A widget that did not have the focus at the start is not ended by a focus change.
        if (watched == m_widget && m_bHadFocus)
            Lose();
        break;
    case QEvent::Close:
        if (watched == m_widget || watched == m_widget->window())
            Lose();
        break;
    case QEvent::Hide:
        if (watched == m_widget)
            Lose();
        break;
    case QEvent::Show:
        // A popup takes over mouse input as it opens, so the loop cannot go on owning the mouse.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
            Lose();
        break;
    default:
        break;
    }
    return false;
}

bool WidgetTrackSource::TakeMouse(QObject* watched, QEvent* event)
{
    // The window's copy goes on to the widget that has the grab.
    if (!watched->isWidgetType())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    KeyState().Observe(event);

    TrackEvent e;
    switch (event->type()) {
    case QEvent::MouseButtonPress: e.type = TrackEventType::MouseDown; break;
    case QEvent::MouseButtonRelease: e.type = TrackEventType::MouseUp; break;
    case QEvent::MouseButtonDblClick: e.type = TrackEventType::DoubleClick; break;
    default: e.type = TrackEventType::MouseMove; break;
    }
    if (e.type != TrackEventType::MouseMove) {
        e.button = MouseButtonFlag(mouse->button());
        if (e.button == 0)
            return true;  // a button the loops know nothing of
    }
    const QPoint global = mouse->globalPosition().toPoint();
    // Mapped from the global position, because the event may have been sent to another widget,
    // whose local coordinates would be wrong here.
    e.point = ToPoint(m_widget->mapFromGlobal(global));
    e.keyFlags = MouseKeyFlags(mouse->buttons(), mouse->modifiers());
    e.alt = mouse->modifiers().testFlag(Qt::AltModifier) || KeyState().IsAltStandInDown();
    QWidget* under = QApplication::widgetAt(global);
    // Children of the tracked widget count as the widget itself; a point over none of the
    // program's widgets counts as another window.
    e.overOtherWindow = !under || (under != m_widget && !m_widget->isAncestorOf(under));
    m_cursor = e.point;
    Push(e);
    return true;
}

bool WidgetTrackSource::TakeKey(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    KeyState().Observe(event);
    const bool press = event->type() == QEvent::KeyPress;
    // Where auto-repeat arrives as release and press pairs, the release is dropped and the press
    // passes with repeat set, so a held key gives a series of downs and one final up.
    if (!press && key->isAutoRepeat())
        return true;  // the key is still down

    TrackEvent e;
    e.type = press ? TrackEventType::KeyDown : TrackEventType::KeyUp;
    e.key = ProgramKeyFromQtKey(key->key());
    e.repeat = press && key->isAutoRepeat();
    e.point = m_cursor;
    e.keyFlags = KeyState().MouseKeyFlags();
    e.alt = KeyState().IsDown(VK_MENU);
    // Worked out from the key state after this event was observed. The release of Alt still counts
    // as a system key without Ctrl, because IsSystemKey tests for VK_MENU before it looks at
    // altHeld.
    e.systemKey = IsSystemKey(e.key, e.alt, (e.keyFlags & MK_CONTROL) != 0);
    Push(e);
    return true;
}
