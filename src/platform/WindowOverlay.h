#pragma once
// Feedback drawn over a whole top-level window, above its child windows:
// what a drag shows while the pointer may leave the window it started in
// (the outline of objects dragged between drawing windows). Drawing a frame
// inverts it, as a focus rectangle is drawn, so drawing the same frame again
// erases it. The overlay lives as long as the object.

#include "platform/Win32.h"

#include <QWidget>

#include <vector>

class CWindowOverlay : public QWidget {
public:
    // window: the top-level window to cover; coordinates are its client's.
    explicit CWindowOverlay(QWidget* window);
    ~CWindowOverlay() override;

    // Shows the frame of the rectangle, or takes it away when it shows.
    void InvertFrame(const RECT& rect);
    // The frames that show now.
    const std::vector<RECT>& Frames() const { return m_frames; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<RECT> m_frames;
};
