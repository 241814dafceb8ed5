#pragma once
// A window whose picture lives in an image of the window's size, the back
// buffer. The window renders into the image through a device context only
// where the picture is out of date (the invalid area, as Windows keeps an
// update region) and shows the image on paint events. Tracking loops draw
// their feedback into the same image with inverting raster operations, so
// that drawing twice erases; while rendering is held, paint events only
// show the image as it stands and the invalid area waits, unless the window
// asks for it to be rendered (UpdateWindow), which a loop does after it has
// taken its feedback away.
//
// Coordinates are client pixels: the window's own, top-left (0, 0).

#include "platform/Win32.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

class CDC;

class CBackBufferWnd : public QWidget {
    Q_OBJECT
public:
    explicit CBackBufferWnd(QWidget* parent = nullptr);
    ~CBackBufferWnd() override;

    // The image the window shows; the window's size. Made when it is first
    // asked for after a resize (by a paint, mostly), not at each resize: a
    // window is laid out several times before it is first shown.
    QImage& BackBuffer()
    {
        if (m_bBufferStale)
            MakeBackBuffer();
        return m_buffer;
    }
    const QImage& BackBuffer() const
    {
        if (m_bBufferStale)
            MakeBackBuffer();
        return m_buffer;
    }
    RECT GetClientRect() const;

    // Marks the rectangle, or with null the whole window, as out of date:
    // it is rendered again before it is next shown.
    void InvalidateRect(const RECT* rect);
    void Invalidate() { InvalidateRect(nullptr); }
    // The same for what is drawn over a kept picture only (see KeepPicture):
    // the picture under the rectangle stays as it is.
    void InvalidateOverlay(const RECT* rect);
    // Whether some part is out of date, and the bounds of that part (empty
    // when none).
    bool HasInvalidArea() const { return !m_invalid.isEmpty(); }
    RECT GetInvalidBounds() const;
    // Whether the point lies in the out-of-date part.
    bool IsInvalid(int x, int y) const { return m_invalid.contains(QPoint(x, y)); }

    // Renders the out-of-date part now, held or not, and shows it.
    void UpdateWindow();
    // Moves the pixels of the scroll rectangle by (dx, dy), keeping to the
    // clip rectangle; what is uncovered becomes out of date, and an
    // out-of-date part inside the rectangle moves with the pixels.
    void ScrollWindow(int dx, int dy, const RECT& scroll, const RECT& clip);
    // Shows a part of the image as it stands (null: all of it), for
    // feedback drawn into it.
    void ShowBackBuffer(const RECT* rect);

    // While held, paint events show the image without rendering.
    void HoldRendering(bool hold) { m_bHold = hold; }
    bool IsRenderingHeld() const { return m_bHold; }

    // A window that keeps its picture renders in two layers: OnPaintPicture
    // into a picture of its own, only where InvalidateRect (or a scroll or a
    // resize) made it out of date, and OnPaintOverlay over a copy of it in
    // the back buffer wherever anything is rendered. A change that touches
    // only the overlay (InvalidateOverlay) then costs a copy and the
    // overlay. Off, OnPaint renders everything.
    void KeepPicture(bool keep);

protected:
    // Renders the out-of-date part into the back buffer: dc is on the image
    // with that part as its clip region and the viewport origin at (0, 0).
    virtual void OnPaint(CDC& dc) = 0;
    // The two layers of a window that keeps its picture, each called with
    // dc as OnPaint is, the first on the picture, the second on the back
    // buffer after the picture was copied there.
    virtual void OnPaintPicture(CDC& dc) { OnPaint(dc); }
    virtual void OnPaintOverlay(CDC&) {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Render();
    void RenderKept(const QRegion& area);
    void AddInvalid(QRegion& region, const QRect& area);
    // A white buffer of the window's present size.
    void MakeBackBuffer() const;

    // Made on demand, through the const accessor too.
    mutable QImage m_buffer;
    // The size the buffer has, or takes when it is next made.
    QSize m_bufferSize{0, 0};
    // The window was resized since the buffer was made.
    mutable bool m_bBufferStale = false;
    QRegion m_invalid;
    bool m_bHold = false;
    bool m_bKeepPicture = false;
    QImage m_picture;
    // Where the picture is out of date.
    QRegion m_pictureStale;
};
