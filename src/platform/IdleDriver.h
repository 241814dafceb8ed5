#pragma once
// The application's idle processing. Each time an event loop of this thread
// (the main one, a modal dialog's or a tracking loop's) is about to wait for
// more events, the callback runs with the counts 0, 1, 2 ... until it
// answers false, as the framework's OnIdle is called. A loop asks before
// each batch of events it handles and before it sleeps, so the callback
// runs after every burst of work and never while the loop sleeps; it should
// be cheap and change what it shows only when the state changed, or it
// would keep the loop awake. Nothing runs in a loop that the callback itself
// starts.

#include <QObject>

#include <functional>

class CIdleDriver : public QObject {
    Q_OBJECT
public:
    // The largest count passed: a callback that never answers false stops
    // there until the next wait.
    static constexpr int kMaxCount = 64;

    explicit CIdleDriver(std::function<bool(int count)> onIdle, QObject* parent = nullptr);
    ~CIdleDriver() override;

private:
    void OnAboutToBlock();

    std::function<bool(int)> m_onIdle;
    bool m_bRunning = false;
};
