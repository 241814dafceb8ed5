#pragma once
// A small child window whose picture comes from a function that paints it
// through a device context (a dialog's sample strips, swatches, previews
// and icons), with an optional function run on a left-button click.

#include "platform/BackBufferWnd.h"

#include <functional>

class CPaintedWnd : public CBackBufferWnd {
public:
    // Paints the whole client rectangle.
    using PaintFunction = std::function<void(CDC& dc, const RECT& client)>;

    explicit CPaintedWnd(PaintFunction paint, std::function<void()> click = {}, QWidget* parent = nullptr);

protected:
    void OnPaint(CDC& dc) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PaintFunction m_paint;
    std::function<void()> m_click;
};
