#pragma once
// The offer made when an extrude tool is pressed on a parallel-line
// object: a band cannot be pulled off one directly, but the object can be
// broken up into plain polylines first. "Break Up" or "Cancel" (the
// default).

#include <QDialog>

class QPushButton;
class QWidget;

class CExtrudeBreakUpDlg : public QDialog {
public:
    // The dialog's button ids as its results.
    static constexpr int kBreakUp = 1;
    static constexpr int kCancel = 2;

    explicit CExtrudeBreakUpDlg(QWidget* parent = nullptr);

    QPushButton* CancelButton() const { return m_pCancel; }

private:
    QPushButton* m_pBreakUp;
    QPushButton* m_pCancel;
};

// Shows the offer (through the modal dialog door); true when the user
// chose to break the object up.
bool AskToBreakUpParallel(QWidget* parent);
