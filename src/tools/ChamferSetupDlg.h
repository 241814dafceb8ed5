#pragma once
// The Chamfer Setup dialog: the chamfer lengths on line 1 and line 2 (in the
// document's units) and the trim mode (automatic, manual, none), written
// back to the view's chamfer context on OK. A length must be more than 0
// and within the coordinate range: OK with another keeps the dialog open
// with a beep and the focus on that field.

#include <QDialog>

class QRadioButton;
class CChamferContext;
class CNumberEdit;
class CSolvaneDoc;

class CChamferSetupDlg : public QDialog {
public:
    CChamferSetupDlg(CSolvaneDoc* doc, CChamferContext* context, QWidget* parent = nullptr);

    CNumberEdit* Length1Edit() const { return m_pLength1; }
    CNumberEdit* Length2Edit() const { return m_pLength2; }
    QRadioButton* Button(int mode) const { return m_pButtons[mode]; }
    void accept() override;

    int m_nMode = 0;

private:
    CChamferContext* m_pContext;
    CNumberEdit* m_pLength1;
    CNumberEdit* m_pLength2;
    QRadioButton* m_pButtons[3];
};
