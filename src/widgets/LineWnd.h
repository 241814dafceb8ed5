#pragma once
// The base of the small framed samples (end marks, line width, a handed-in
// bitmap): a white area in a one-pixel frame with a grey shadow below and to
// the right, in which the sample is drawn. A click is reported.

#include "platform/BackBufferWnd.h"
#include "platform/Win32.h"

class CLineWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    explicit CLineWnd(QWidget* parent = nullptr);
    ~CLineWnd() override;

    // Draws the shadow, the frame and the white area over the client
    // rectangle; the framed area, where the sample goes.
    static RECT DrawFramedSample(CDC& dc, const RECT& client, COLORREF frameColor);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Enabling and disabling repaint.
    void changeEvent(QEvent* event) override;
};
