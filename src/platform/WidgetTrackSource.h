#pragma once
// The tracking source of a window: while it exists the window has the mouse
// grabbed, and Next runs a nested event loop until input arrives, so the
// loop waits instead of spinning while everything else (painting, timers,
// idle processing) goes on.
//
// It takes, application-wide, every mouse event (the grab sends them all to
// the window) and every key event, as a tracking loop owns the input: key
// events never reach the focus widget, shortcuts do not fire and a right
// press opens no context menu. Mouse
// positions are given in the window's client pixels, also outside it.
// Losing the window's activation or focus, the window closing or hiding, a
// popup opening, the window being destroyed or the application quitting
// end the grab: the source answers CaptureLost from then on.
//
// Deletion waits: the window (and whatever Keep names, the view's document)
// holds a tracking lock (TrackingLock.h) until the source ends, and a
// deferred delete of the window, one of its parents or a kept object that
// comes up meanwhile is put off until then.

#include "platform/TrackSource.h"
#include "platform/TrackingLock.h"

#include <QBasicTimer>
#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <vector>

class QEventLoop;
class QWidget;

class WidgetTrackSource : public QObject, public TrackSource {
    Q_OBJECT
public:
    explicit WidgetTrackSource(QWidget* widget, const TrackClock& clock = SystemClock());
    ~WidgetTrackSource() override;

    // Keeps an object alive while the source exists: a deferred delete of a
    // kept QObject waits; other objects are locked for DeleteWhenUnlocked.
    void Keep(QObject* object);
    void Keep(const void* object);

    TrackEvent Next() override;
    void Post(const TrackEvent& event) override;
    void StartTimer(UINT ms) override;
    void StopTimer() override;
    POINT CursorPos() const override { return m_cursor; }
    const TrackClock& Clock() const override { return m_clock; }

    // True once the grab has been lost.
    bool IsLost() const { return m_bLost; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Push(TrackEvent e);
    void Lose();
    bool TakeMouse(QObject* watched, QEvent* event);
    bool TakeKey(QEvent* event);
    bool GuardsDeletion(QObject* watched) const;

    QPointer<QWidget> m_widget;
    const TrackClock& m_clock;
    std::deque<TrackEvent> m_posted;
    std::deque<TrackEvent> m_queue;
    QEventLoop* m_pLoop = nullptr;
    QBasicTimer m_timer;
    bool m_bTickWaiting = false;
    POINT m_cursor;
    bool m_bLost = false;
    bool m_bHadFocus = false;
    std::vector<std::unique_ptr<CTrackingLock>> m_locks;
    std::vector<QPointer<QObject>> m_kept;
    std::vector<QPointer<QObject>> m_deferredDeletes;
};
