#pragma once
// The Contract/Expand dialog: the X and Y factors by which the selection's
// dimensions are divided (Contract) or multiplied (Expand), optionally
// linked so that both stay equal. The factors and the Linked flag are kept
// for the whole run of the program and change only on OK.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// The factors the dialog remembers between openings.
struct ContractExpandFactors {
    double x = 1.5;
    double y = 1.5;
    int linked = 1;
};
ContractExpandFactors& ContractExpandSettings();

class CContractExpandDlg : public QDialog {
public:
    // The largest factor taken: more would only push the objects out of the
    // coordinate range.
    static constexpr double kMaxFactor = 1000.0;

    CContractExpandDlg(bool contract, QWidget* parent = nullptr);

    QLineEdit* XEdit() const { return m_pX; }
    QLineEdit* YEdit() const { return m_pY; }
    QCheckBox* LinkedBox() const { return m_pLinked; }
    QLabel* LinkPicture() const { return m_pLink; }
    QLabel* Prompt() const { return m_pPrompt; }
    void accept() override;

    bool m_bLastEditedX = true;
    bool m_bContract = true;

private:
    void OnEdited(bool x);
    void OnLinked();

    QLabel* m_pPrompt;
    QLineEdit* m_pX;
    QLineEdit* m_pY;
    QLabel* m_pLink;
    QCheckBox* m_pLinked;
    // Stops a copy from one field to the other from echoing back.
    bool m_bCopying = false;
};
