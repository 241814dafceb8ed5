#pragma once
// The frame of a floating palette (tool, accessory, dimension, resize,
// show-size and alignment palettes): a frameless tool window with a black
// caption band 32 pixels high that drags it, a white close cross that hides
// the palette, one-pixel borders and the palette below. The frame fits
// itself to its palette.
//
// The main window keeps the palettes' places between runs: each frame
// writes where it stands and whether it is shown into the settings section
// "<profile>-Bar<id>" of the palette's control id, and reads it back.

#include "widgets/MiniFrameDrag.h"
#include "platform/BackBufferWnd.h"
#include "platform/Win32.h"

#include <QPointer>
#include <QString>

class CCustomMiniDockFrameWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    // The palette goes into the frame; barId is its control id. The owner
    // is the main window, above which the frame floats.
    CCustomMiniDockFrameWnd(QWidget* bar, UINT barId, QWidget* owner = nullptr);
    ~CCustomMiniDockFrameWnd() override;

    UINT GetBarId() const { return m_barId; }

    // Sizes the frame to the palette's size plus the band and the borders
    // and puts the palette below the band.
    void RecalcLayout();
    // Floats the frame with its top-left corner at the screen point.
    void FloatAt(QPoint screen);

    // A box beside the close cross that folds the palette up and out again
    // (the dimension palette's controls); a click on it sends
    // maximizeClicked, and the palette answers it. Off unless set.
    void SetMaximizeBox(bool on);
    bool HasMaximizeBox() const { return m_bMaximizeBox; }
    // The box's rectangle in the frame's client area.
    RECT GetMaximizeBoxRect() const;
    // The frame's expanded state, which the box's picture shows.
    void ToggleMaximized();
    bool IsExpanded() const { return m_bExpanded; }

    // The settings section of the frame under a profile name.
    QString StateSection(const QString& profileName) const;
    void SaveState(const QString& profileName) const;
    // False, and nothing changes, when no place was saved. A place that
    // would leave the caption band off every screen is moved onto the
    // nearest screen.
    bool LoadState(const QString& profileName);
    // LoadState's move alone: whether the frame was shown is handed back
    // for the caller to show it once its owner is on screen.
    bool LoadPlace(const QString& profileName, bool& visible);

signals:
    void maximizeClicked();

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_pBar;
    UINT m_barId;
    bool m_bInLayout = false;
    bool m_bMaximizeBox = false;
    bool m_bExpanded = false;
    CMiniFrameDrag m_drag;
};
