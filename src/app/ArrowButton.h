#pragma once
// A small scroll button with an arrow that reports a click on the press and
// then every 20 ms while it is held and shown: the scroll buttons of the
// ribbon and the document tab bar.

#include "platform/BackBufferWnd.h"

#include <QBasicTimer>

class CArrowButton : public CBackBufferWnd {
    Q_OBJECT
public:
    static constexpr int kRepeatMs = 20;

    explicit CArrowButton(QWidget* parent = nullptr);
    ~CArrowButton() override;

    // 0 points left, anything else right.
    void SetDirection(int direction);
    void SetAutoRepeat(bool on) { m_bAutoRepeat = on; }
    bool IsPressed() const { return m_bPressed; }
    // The repeat timer's id while it runs, else 0.
    int RepeatTimerId() const { return m_repeat.timerId(); }

signals:
    void clicked();

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_hot = -1;
    int m_direction = 0;
    bool m_bPressed = false;
    bool m_bAutoRepeat = true;
    QBasicTimer m_repeat;
};
