#pragma once
// The Trim Setup dialog: automatic trim (remove the short ends) or manual
// trim (leave all pieces), written back to the view's trim context on OK.

#include <QDialog>

class QRadioButton;
class CTrimContext;

class CTrimSetupDlg : public QDialog {
public:
    CTrimSetupDlg(CTrimContext* context, QWidget* parent = nullptr);

    QRadioButton* Button(int value) const { return m_pButtons[value]; }
    void accept() override;

    int m_nMode = 0;

private:
    CTrimContext* m_pContext;
    QRadioButton* m_pButtons[2];
};
