#pragma once
// The Extend dialog: extend the selected lines to an existing line (0) or
// to a reference line the user draws (1). The view reads the choice after
// Extend.

#include <QDialog>

class QRadioButton;

class CExtendLineDlg : public QDialog {
public:
    explicit CExtendLineDlg(QWidget* parent = nullptr);

    QRadioButton* Button(int value) const { return m_pButtons[value]; }
    void accept() override;

    int m_nChoice = 1;

private:
    QRadioButton* m_pButtons[2];
};
