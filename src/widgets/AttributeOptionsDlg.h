#pragma once
// Attribute Options: which parts of a copied attribute set Apply Attributes
// applies (fill, pen, information, parallel fill), beside what each part
// holds. A part the set does not have (a negative flag) is shown off and
// stays as it is. Opened by Apply Attributes it reads "Apply Attributes"
// with an "Apply" button.

#include <QDialog>

class AttributeSet;
class CFillWnd;
class CLineStyleWnd;
class CSolvaneDoc;
class QCheckBox;
class QLabel;
class QPushButton;

class CAttributeOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CAttributeOptionsDlg(CSolvaneDoc* doc, AttributeSet& set, bool applyMode, QWidget* parent = nullptr);

    // The boxes into the set's flags; negative flags stay.
    void accept() override;

    QCheckBox* m_pFill;
    QCheckBox* m_pPen;
    QCheckBox* m_pInfo;
    QCheckBox* m_pParallelFill;
    CFillWnd* m_pFillSwatch;
    CLineStyleWnd* m_pPenSample;
    QLabel* m_pPenEnds;
    QPushButton* m_pOk;
    QLabel* m_pFieldLabels[5];
    QLabel* m_pFieldValues[5];

private:
    AttributeSet& m_set;
};
