#pragma once
// CMirrorSetupDlg (Mirror Setup): whether Mirror turns the selected objects
// over or leaves them and mirrors copies of them. The choice is the
// program's (the application object keeps it).

#include <QDialog>

class QRadioButton;

class CMirrorSetupDlg : public QDialog {
public:
    enum { kMirrorObjects = 0, kMirrorCopies = 1 };

    explicit CMirrorSetupDlg(QWidget* parent = nullptr);

    // The radio buttons show the value; OK reads them back.
    void SetValue(int value);
    void accept() override;
    QRadioButton* Button(int value) const { return value == kMirrorCopies ? m_pCopies : m_pObjects; }

    int m_nMirror = kMirrorObjects;

private:
    QRadioButton* m_pObjects;
    QRadioButton* m_pCopies;
};
