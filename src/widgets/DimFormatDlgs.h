#pragma once
// The dialogs of dimension formats and standards. Each works on copies and
// writes back only on OK; Cancel leaves everything as it was.
//
//   CDimFormatDlg        the three formats of new dimensions ("Set Tool Defaults")
//   CEditDimFormatDlg    the format and standard of one selected dimension
//   CDimStandardDlg      a standard, with a revert to the defaults
//   CEditDimStandardDlg  the standard of the dimension being edited

// moc cannot read the standard headers these bring in.
#ifndef Q_MOC_RUN
#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"

#include <array>
#include <cstdint>
#endif

#include <QDialog>

class CNumberEdit;
class CSolvaneDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The controls the two format dialogs share, with their rules: what is
// enabled by the dimension type and the tolerance kind, and the leader and
// text display that exclude each other.
class CDimFormatPanelDlg : public QDialog {
    Q_OBJECT
public:
    QComboBox* m_pTextDisplay;
    QCheckBox* m_pCentered;
    QCheckBox* m_pFramed;
    QCheckBox* m_pWitness;
    QCheckBox* m_pArrowsInside;
    QComboBox* m_pLeader;
    QComboBox* m_pRadiusSymbol;
    QComboBox* m_pTolerance;
    CNumberEdit* m_pTolerance1;
    CNumberEdit* m_pTolerance2;
    QLabel* m_pToleranceUnit1;
    QLabel* m_pToleranceUnit2;

protected:
    CDimFormatPanelDlg(short metric, QWidget* parent);
    // Lays the shared controls out below the type row and above the rows
    // the dialog adds.
    void BuildPanel(QWidget* typeControl);
    void ShowFormat(const DimFormat& format);
    // The shown values into the format (its type is left alone).
    void StoreFormat(DimFormat& format);
    // Enabling by the type and the tolerance kind; the tolerance fields'
    // precision and unit text.
    virtual void ApplyEnabling();
    // After any change of a field, unless the dialog is filling its controls.
    virtual void OnFieldChanged() {}

    short m_metric = 0;
    short m_type = DimFormat::kLinear;
    // Set while the dialog fills its controls: changes are not reported.
    bool m_filling = false;

private:
    void OnLeaderChosen();
    void OnTextDisplayChosen();
};

class CDimFormatDlg : public CDimFormatPanelDlg {
    Q_OBJECT
public:
    // formats: the drawing's three formats (linear, radial, angular).
    CDimFormatDlg(short metric, int type, DimFormat* formats, QWidget* parent = nullptr);

    // All three copies go into the drawing's formats.
    void accept() override;

    void OnTypeChosen(int type);
    void OnRevert(bool checked);
    const DimFormat& GetCopy(int type) const { return m_copies[size_t(type)]; }

    QComboBox* m_pType;
    QCheckBox* m_pRevert;

protected:
    void OnFieldChanged() override;

private:
    void RefreshRevert();

    DimFormat* m_pFormats;
    std::array<DimFormat, 3> m_copies;
    DimFormat m_backup;
};

class CEditDimFormatDlg : public CDimFormatPanelDlg {
    Q_OBJECT
public:
    CEditDimFormatDlg(DimFormat* format, DimStandard* standard, CSolvaneDoc* doc, QWidget* parent = nullptr);

    // The copy into the dimension's format and, when changed, the standard;
    // the change mask tells the caller what changed.
    void accept() override;
    void OnStandards();
    std::uint16_t GetChangeMask() const { return m_changeMask; }

    QLabel* m_pTypeName;
    QComboBox* m_pRoundOff;
    QCheckBox* m_pShowLabel;
    QLineEdit* m_pLabel;
    QPushButton* m_pStandards;

protected:
    void ApplyEnabling() override;

private:
    DimFormat* m_pFormat;
    DimStandard* m_pStandard;
    DimFormat m_copy;
    DimStandard m_standardCopy;
    std::uint16_t m_changeMask = 0;
};

class CDimStandardDlg : public QDialog {
    Q_OBJECT
public:
    CDimStandardDlg(DimStandard* standard, QWidget* parent = nullptr);

    // The shown values into the caller's standard; its unit system stays.
    void accept() override;
    void OnRevert(bool checked);

    QLabel* m_pName;
    QLabel* m_pUnit;
    // The eight lengths, in the order of the fields of the standard.
    std::array<CNumberEdit*, 8> m_pLengths{};
    CNumberEdit* m_pToleranceTextScale;
    CNumberEdit* m_pToleranceSpaceScale;
    QCheckBox* m_pRevert = nullptr;

protected:
    // editing: the form opened from an edited dimension (one decimal for
    // millimetres, no revert).
    CDimStandardDlg(DimStandard* standard, bool editing, QWidget* parent);

private:
    void Build(bool editing);
    void ShowStandard(const DimStandard& standard);
    void StoreStandard(DimStandard& standard);

    DimStandard* m_pStandard;
    DimStandard m_working;
    DimStandard m_backup;
};

class CEditDimStandardDlg : public CDimStandardDlg {
    Q_OBJECT
public:
    CEditDimStandardDlg(DimStandard* standard, QWidget* parent = nullptr);
};
