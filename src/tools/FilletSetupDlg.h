#pragma once
// The Fillet Setup dialog: the smaller or larger arc, the trim mode
// (automatic, manual, none) and the radius in the document's units, written
// back to the view's fillet context on OK. A radius of 0 or less keeps the
// dialog open with a beep and the focus on the radius.

#include <QDialog>

class QLabel;
class QRadioButton;
class CFilletContext;
class CNumberEdit;
class CSolvaneDoc;

class CFilletSetupDlg : public QDialog {
public:
    CFilletSetupDlg(CSolvaneDoc* doc, CFilletContext* context, QWidget* parent = nullptr);

    CNumberEdit* RadiusEdit() const { return m_pRadius; }
    QRadioButton* ArcButton(int value) const { return m_pArcButtons[value]; }
    QRadioButton* TrimButton(int mode) const { return m_pTrimButtons[mode]; }
    void accept() override;

    int m_nTrim = 0;
    int m_nArc = 0;

private:
    CFilletContext* m_pContext;
    CNumberEdit* m_pRadius;
    QRadioButton* m_pArcButtons[2];
    QRadioButton* m_pTrimButtons[3];
};
