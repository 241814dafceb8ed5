#pragma once
// The inside of a report window's frame: the view, the frame's own scroll
// bars and size box, and a row of buttons left of the horizontal bar. The
// view scrolls by the frame's bars, as the report windows have always laid
// them out: the bars overlap the view's edge by a pixel or two, and the
// buttons share the bottom band with the horizontal bar.

#include <QWidget>

class QMdiSubWindow;

#include <vector>

class QScrollBar;
class QSizeGrip;
class CMacButton;

class CReportFrameClient : public QWidget {
    Q_OBJECT
public:
    // buttonArea: the width the buttons take at most. One button takes all
    // of it; three take a quarter, a half and the rest.
    CReportFrameClient(int buttonArea, QWidget* parent = nullptr);

    void SetView(QWidget* view);
    CMacButton* AddButton(const QString& caption);

    QScrollBar* HorizontalBar() const { return m_pHorizontal; }
    QScrollBar* VerticalBar() const { return m_pVertical; }
    const std::vector<CMacButton*>& Buttons() const { return m_buttons; }

    // Places the controls for the client size: with a = the smaller of the
    // button area and the width less four scroll-bar widths, the view takes
    // all but the bars; a window narrower than that shows only the view.
    void LayoutControls();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_buttonArea;
    QWidget* m_pView = nullptr;
    QScrollBar* m_pHorizontal;
    QScrollBar* m_pVertical;
    QSizeGrip* m_pSizeBox;
    std::vector<CMacButton*> m_buttons;
};

// What both report frames do as they open and as the document brings them
// forward: shown, made the active window with the view taking the keys;
// a hidden or minimised frame shown normally again.
void ShowReportFrame(QMdiSubWindow* frame, QWidget* view, bool makeVisible);
void ActivateReportFrame(QMdiSubWindow* frame);
