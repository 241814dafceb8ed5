#pragma once
// The main window's own caption: a black band 32 pixels high across the top
// of the frameless window with the program's icon, the quick-access Save,
// Undo and Redo buttons (while the title leaves room for them), the window
// title and the minimise, maximise or restore and close buttons. A press on
// the band's empty part moves the window through the desktop, so the
// desktop's snapping and keyboard moves keep working; a double click
// maximises or restores.

#include "platform/BackBufferWnd.h"
#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/Win32.h"

#include <QString>

#include <functional>

class CCommandRouter;

// What a press in the band at a point does.
enum class CaptionHit {
    None,
    Save,
    Undo,
    Redo,
    Close,
    MaximizeRestore,
    Minimize,
    Move,
};

// The band's answer at client point (x, y) of a window width wide.
CaptionHit CaptionHitAt(int x, int y, int width, bool quickButtonsShown);

// The edges a press at (x, y) of a window width x height resizes; none in
// the middle and none at all while the window is maximised. The sizing
// border is b pixels deep; the corners reach c pixels along the top and
// bottom edges.
Qt::Edges ResizeEdgesAt(int x, int y, int width, int height, bool maximized);

class CCaptionBand : public CBackBufferWnd {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kButtonWidth = 40;
    static constexpr UINT kIcon = 128;
    static constexpr UINT kShortName = 128;
    static constexpr UINT kSaveIcon = 375;
    static constexpr UINT kUndoIcon = 376;
    static constexpr UINT kRedoIcon = 377;

    // The band goes at the top of the window; commands go through the router.
    CCaptionBand(const CCommandRouter& router, QWidget* window);
    ~CCaptionBand() override;

    // Set by every paint.
    bool AreQuickButtonsShown() const { return m_bQuickShown; }
    // The title as the last paint drew it, and where its area starts.
    const QString& DrawnTitle() const { return m_drawnTitle; }
    int TitleLeft() const { return m_titleLeft; }

    // Acts on a press at the client point, as a click on the band does.
    void OnPress(QPoint at);

protected:
    void OnPaint(CDC& dc) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ToggleMaximized();
    void DrawGlyphs(CDC& dc, int width);

    const CCommandRouter& m_router;
    QWidget* m_pWindow;
    CFont m_font;
    CBitmap m_icon;
    CBitmap m_quick[3];
    bool m_bQuickShown = false;
    QString m_drawnTitle;
    int m_titleLeft = 0;
};
