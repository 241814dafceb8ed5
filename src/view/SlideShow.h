#pragma once
// The slide show: the drawing's layers one at a time, full screen, each
// scaled to fit (never enlarged) and optionally drawn over layer 1 as a
// master. Slides advance by click or arrow key, or every few seconds,
// starting again after the last; the settings belong to the drawing.

#include "platform/BackBufferWnd.h"

#include <QDialog>
#include <QTimer>

class CSolvaneDoc;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The Slide Show dialog: manual or automatic advance with its seconds, and
// the master layer. "Play" stores the choices in the drawing (which is not
// marked modified by them).
class CSlideShowDlg : public QDialog {
    Q_OBJECT
public:
    CSlideShowDlg(CSolvaneDoc& doc, QWidget* parent = nullptr);
    void accept() override;

    QRadioButton* m_pManual;
    QRadioButton* m_pAutomatic;
    QLineEdit* m_pSeconds;
    QCheckBox* m_pMaster;

private:
    CSolvaneDoc& m_doc;
};

class CSlideShowView : public CBackBufferWnd {
    Q_OBJECT
public:
    static constexpr UINT kTimerId = 100;

    // A window of its own above the owner's, deleted when the show closes.
    CSlideShowView(CSolvaneDoc& doc, QWidget* owner);
    // Takes the drawing's delay and master; the first slide is layer 2 with
    // a master, else layer 1; with a delay the timer starts.
    void OnInitialUpdate();

    // The layer index shown.
    int GetCurrentSlide() const { return m_currentSlide; }
    bool IsTimerRunning() const { return m_timer.isActive(); }
    int GetTimerInterval() const { return m_timer.interval(); }
    // What the timer does: the next slide, after the last the first again.
    void OnTimer();

protected:
    void OnPaint(CDC& dc) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int FirstSlide() const { return m_master ? 1 : 0; }
    int LastSlide() const;
    void ShowSlide(int slide);
    // Manual steps: past either end the show closes.
    void Step(int by);
    void CloseShow();

    CSolvaneDoc& m_doc;
    bool m_master = false;
    int m_delay = 0;
    int m_currentSlide = 0;
    QTimer m_timer;
    bool m_bClosing = false;
};

// Runs the dialog over the parent and, on "Play", opens the show full
// screen; the show, or null when the dialog was cancelled.
CSlideShowView* RunSlideShow(CSolvaneDoc& doc, QWidget* parent);
