#pragma once
// CSelectSpecialDlg: the Select Special dialog. The kind of object (and the
// subtype of general shapes and dimensions), the pen and fill paints by
// colour or pattern, the line weight and line style, each with the check
// box that makes it a criterion, and "Object Info..." for the five field
// criteria (CSelectObjectInfoDlg). The swatches open the drawing's colour,
// pattern, line weight and line style popups. It works on a copy of the
// criteria; Criteria() gives them after OK.

#include "platform/Win32.h"
#include "view/SelectSpecial.h"

#include <QDialog>

class CSolvaneDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class CSelectSpecialDlg : public QDialog {
    Q_OBJECT
public:
    CSelectSpecialDlg(CSolvaneDoc& document, const SelectSpecialCriteria& start, QWidget* parent = nullptr);

    const SelectSpecialCriteria& Criteria() const { return m_criteria; }

    // Changing the type refills the subtype list with its "All" chosen, or
    // hides it for the types without subtypes.
    void SetType(int type);
    void SetSubtype(int subtype);

    // The controls, for tests and for the keyboard.
    QComboBox* SubtypeBox() const { return m_pSubtype; }
    QLabel* SubtypeLabel() const { return m_pSubtypeLabel; }
    QCheckBox* PenCheck() const { return m_pPenOn; }
    QCheckBox* FillCheck() const { return m_pFillOn; }
    QCheckBox* WeightCheck() const { return m_pWeightOn; }
    QCheckBox* StyleCheck() const { return m_pStyleOn; }
    QRadioButton* PenPatternRadio() const { return m_pPenPattern; }
    QToolButton* PenColorSwatch() const { return m_pPenColor; }
    QToolButton* PenPatternSwatch() const { return m_pPenPatternSwatch; }
    QToolButton* FillColorSwatch() const { return m_pFillColor; }
    QToolButton* WeightSwatch() const { return m_pWeight; }
    QToolButton* StyleSwatch() const { return m_pStyle; }

    // The value a swatch shows and a popup's choice stores (-1 none).
    void SetPenValue(int value);
    void SetFillValue(int value);
    void SetWeightValue(int widthCode);
    void SetStyleValue(int style);

    // Takes the controls' state into the criteria.
    void accept() override;

private:
    void UpdateEnabling();
    void UpdateSwatches();
    // The popups at the cursor: the chosen entry (-1 none), or -2 when
    // dismissed.
    int ChooseColor(UINT titleId, int current);
    int ChoosePattern(UINT titleId, int current);
    void ChooseWeight();
    void ChooseStyle();
    void EditFieldCriteria();

    CSolvaneDoc& m_doc;
    SelectSpecialCriteria m_criteria;
    QComboBox* m_pType;
    QComboBox* m_pSubtype;
    QLabel* m_pSubtypeLabel;
    QCheckBox* m_pPenOn;
    QRadioButton* m_pPenColorRadio;
    QRadioButton* m_pPenPattern;
    QToolButton* m_pPenColor;
    QToolButton* m_pPenPatternSwatch;
    QCheckBox* m_pFillOn;
    QRadioButton* m_pFillColorRadio;
    QRadioButton* m_pFillPattern;
    QToolButton* m_pFillColor;
    QToolButton* m_pFillPatternSwatch;
    QCheckBox* m_pWeightOn;
    QToolButton* m_pWeight;
    QCheckBox* m_pStyleOn;
    QToolButton* m_pStyle;
};

// CSelectObjectInfoDlg: the five field criteria of Select Special, each a
// check box that makes it a criterion and its text, labelled with the
// drawing's field names.
class CSelectObjectInfoDlg : public QDialog {
    Q_OBJECT
public:
    CSelectObjectInfoDlg(CSolvaneDoc& document, const SelectSpecialCriteria& start, QWidget* parent = nullptr);

    // The criteria given with the dialog's five fields.
    void TakeFields(SelectSpecialCriteria& criteria) const;

    QCheckBox* UseBox(int field) const { return m_use[field]; }
    QLineEdit* TextEdit(int field) const { return m_text[field]; }

private:
    QCheckBox* m_use[5];
    QLineEdit* m_text[5];
};
