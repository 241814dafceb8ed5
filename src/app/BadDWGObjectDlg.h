#pragma once
// The unsupported-object report of the DWG and DXF import: names a kind of
// object the import leaves out, and offers to go on, to go on without
// further reports, or to stop reading (which abandons the import; Escape
// and the close box do the same).

#include <QDialog>

class QLabel;
class QPushButton;

class CBadDWGObjectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBadDWGObjectDlg(const QString& message, QWidget* parent = nullptr);

    bool DontShowAgain() const { return m_dontShow; }
    // "Don't show again": goes on, and no later kind is reported.
    void OnDontShow();

    QLabel* m_pMessage;
    QPushButton* m_pContinue;
    QPushButton* m_pStop;
    QPushButton* m_pDontShow;

private:
    bool m_dontShow = false;
};
