#pragma once
// A push button that paints itself with the system's button frame and
// reports a click when a press is released over it: the buttons of the
// report windows.

#include "platform/BackBufferWnd.h"

#include <QString>

class CMacButton : public CBackBufferWnd {
    Q_OBJECT
public:
    explicit CMacButton(const QString& caption, QWidget* parent = nullptr);
    ~CMacButton() override;

    bool IsPressed() const { return m_bPressed; }

signals:
    void clicked();

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetPressed(bool pressed);

    QString m_caption;
    bool m_bPressed = false;
    bool m_bTracking = false;
};
