#pragma once
// A small modeless dialog with a progress bar, a percentage and a Cancel
// button, for long work on the interface thread. While it is up its owner
// window is disabled; each call that moves the bar first handles the
// events waiting, so the dialog repaints and Cancel works without a second
// thread. Cancel (the button, Escape, the close box) only sets a flag that
// the work polls with CheckCancelButton; the dialog stays open.

#include "platform/Win32.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    // The caption's string id; 0 means "Reading DXF File" (1007).
    explicit CProgressDlg(UINT captionId = 0);
    // Re-enables a disabled owner.
    ~CProgressDlg() override;

    // Shows the dialog. Its owner is the parent's window, or with none the
    // active window; an enabled owner is disabled until the dialog goes.
    bool Create(QWidget* parent = nullptr);
    // Re-enables the owner and hides the dialog; Create may show it again.
    void DestroyWindow();
    bool IsWindowShown() const { return m_created; }

    void SetRange(int lower, int upper);
    void SetStep(int step);
    // Each handles waiting events first and answers the previous position.
    int SetPos(int position);
    int OffsetPos(int delta);
    int StepIt();
    // Handles the waiting events; true once for each Cancel since the last
    // poll.
    bool CheckCancelButton();
    void PumpMessages();
    // The percentage text of the position.
    void UpdatePercent(int position);
    static QString PercentText(int lower, int upper, int position);

    QLabel* PercentLabel() const { return m_pPercent; }
    QProgressBar* Bar() const { return m_pBar; }
    QPushButton* CancelButton() const { return m_pCancel; }

    // Enter does not close the dialog; Cancel sets the flag only.
    void accept() override {}
    void reject() override;
    void OnCancel() { m_cancelled = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ReEnableParent();
    // The bar at a position; past the upper bound it starts over.
    void ShowPosition(int position);

    QProgressBar* m_pBar;
    QLabel* m_pPercent;
    QPushButton* m_pCancel;
    UINT m_captionId;
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 1;
    int m_position = 0;
    bool m_cancelled = false;
    bool m_ownerDisabled = false;
    bool m_created = false;
    QPointer<QWidget> m_pOwner;
    // The owner's focus when it was disabled: disabling a window takes its
    // focus away, and the window would come back with focus (and, in the
    // main window, the active drawing or report window) somewhere else.
    QPointer<QWidget> m_pOwnerFocus;
};
