#pragma once
// The frame of a drawing window inside the main window: it opens maximised,
// has no menu of its own, cannot be made smaller than a client area of
// 304 by 104 pixels (and a menu bar's height), and is titled with the
// drawing's title, active layer and scale. Closing the last frame of a
// modified drawing asks whether to save it first.

#include "platform/FrameWnd.h"

#include <QMdiSubWindow>

class CDocTemplate;
class CSolvaneDoc;
class CSolvaneView;
class QMdiArea;

class CChildFrame : public QMdiSubWindow, public CFrameWnd {
    Q_OBJECT
public:
    // The smallest client area.
    static constexpr int kMinClientWidth = 304;
    static constexpr int kMinClientHeight = 104;
    // The height of a menu bar, which the smallest size counts although
    // the frame has none.
    static constexpr int kMenuBarHeight = 20;

    // A frame with a new view of the document, inside the main window's
    // drawing area; not shown yet. The main window's title follows the
    // frame's.
    CChildFrame(CDocTemplate& owner, CSolvaneDoc& document, CFrameWnd& mainFrame, QMdiArea& area);
    ~CChildFrame() override;

    CSolvaneView* GetView() const { return m_pView; }
    CSolvaneDoc* GetDocument() const { return m_pDocument; }

    QWidget* GetWindow() override { return this; }
    CCmdTarget* GetActiveView() const override;
    CDocument* GetActiveDocument() const override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    // Renews the title when the drawing's name, active layer or scale no
    // longer match it (the idle update asks).
    void RefreshTitle();
    void InitialUpdateFrame(CDocument* document, bool makeVisible) override;
    void ActivateFrame() override;

    // The commands this class handles.
    static const CCommandMap& CommandMap();

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }
    void closeEvent(QCloseEvent* event) override;

private:
    // Close (Ctrl+W): closes this window.
    void OnWindowClose();

    CDocTemplate& m_owner;
    CSolvaneDoc* m_pDocument;
    CFrameWnd& m_mainFrame;
    // The main window's widget, taken while it is whole: the frame may go
    // while the main window is being destroyed.
    QWidget* m_pMainWindow;
    QMdiArea& m_area;
    CSolvaneView* m_pView;
};

// The title of a drawing's window: the drawing's title, its active layer's
// name and that layer's scale.
QString DrawingFrameTitle(const CSolvaneDoc& document);
