#pragma once
// The one view of the Library window's frame: the split view above a
// 12-pixel strip, and a size grip painted into the bottom-right corner.
// Dragging the grip resizes the frame, at most once every 50 ms while the
// mouse moves and always at the release.

#include "platform/Win32.h"

#include <QWidget>

#include <functional>

class CLibraryDoc;
class CLibrarySplitView;

class CLibraryMainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGripSize = 12;
    static constexpr DWORD kResizeIntervalMs = 50;

    explicit CLibraryMainView(CLibraryDoc& doc, QWidget* parent = nullptr);

    CLibrarySplitView* GetSplitView() const { return m_pSplit; }
    // Places the split view over the client area less the grip strip.
    void LayoutChildren();
    // The grip's square in client pixels.
    QRect GripRect() const;
    bool IsGripDragging() const { return m_bDragging; }

    // Asks the frame for a new size: by default a resize posted to the
    // window that holds this view.
    std::function<void(int width, int height)> m_postResize;
    // The millisecond clock of the 50 ms limit (tests give their own).
    std::function<DWORD()> m_clock;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RequestResize(const QPoint& point, bool final);

    CLibrarySplitView* m_pSplit = nullptr;
    QPoint m_gripStart;
    QSize m_frameAtStart;
    bool m_bDragging = false;
    DWORD m_lastResize = 0;
};
