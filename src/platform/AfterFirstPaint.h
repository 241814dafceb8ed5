#pragma once
// Work that a start does but that its window does not show, done once the
// window has been painted for the first time: from the event loop, after
// the paint that shows it has ended, so that the window the user waits for
// comes first. A window that is never painted (never shown, or shown
// minimised) gets the work done when it goes.

#include <QObject>

#include <functional>

class QWidget;

class CAfterFirstPaint : public QObject {
public:
    // Owned by the window, whose paints (its own or its children's) it
    // watches.
    CAfterFirstPaint(QWidget* window, std::function<void()> work);
    ~CAfterFirstPaint() override;

    bool Done() const { return m_bDone; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Run();

    QWidget* m_window;
    std::function<void()> m_work;
    bool m_bDone = false;
    bool m_bQueued = false;
};
