#pragma once
// The base of the floating Layers and Library windows' frames: a frameless
// tool window with a black caption band 32 pixels high carrying the
// window's title, a white close cross, black one-pixel borders and the
// content below. A resizable frame can be sized at its edges, and with the
// size grip on, at a larger lower-right corner.
//
// Closing is the derived frame's business (closeEvent).

#include "widgets/MiniFrameDrag.h"
#include "platform/BackBufferWnd.h"
#include "platform/Win32.h"

#include <QPointer>

class CCustomMiniFrameWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    // What a point of the frame is, as Windows' hit-test codes name it.
    enum Hit {
        HTCLIENT = 1,
        HTLEFT = 10,
        HTRIGHT = 11,
        HTTOP = 12,
        HTTOPLEFT = 13,
        HTTOPRIGHT = 14,
        HTBOTTOM = 15,
        HTBOTTOMLEFT = 16,
        HTBOTTOMRIGHT = 17,
    };

    explicit CCustomMiniFrameWnd(QWidget* owner = nullptr);
    ~CCustomMiniFrameWnd() override;

    // The window below the band; the frame takes it.
    void SetContent(QWidget* content);
    // Puts the content into the content area.
    void RecalcLayout();

    // Both false after construction.
    void SetResizable(bool on) { m_bResizable = on; }
    void SetSizeGrip(bool on) { m_bSizeGrip = on; }

    // The sizing border's width: the padded border and the sizing frame.
    static int SizingBorder();
    // What a client point is: a sizing edge or corner, else client area.
    int HitTest(POINT p) const;

protected:
    void OnPaint(CDC& dc) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_pContent;
    bool m_bResizable = false;
    bool m_bSizeGrip = false;
    CMiniFrameDrag m_drag;
};
