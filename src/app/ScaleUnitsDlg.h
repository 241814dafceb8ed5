#pragma once
// Document Scale & Units: the drawing's unit system and precision, its
// default scale (a table entry or a custom ratio), its dimension standard
// and its angle display, handed to the drawing in one call on OK. In import
// mode (a DWG or DXF file about to be read) the scale list ends with
// "Automatic", which is chosen at the start.

#include "kernel/DimStandard.h"
#include "kernel/ScalePair.h"

#include <QDialog>

class CSolvaneDoc;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CScaleUnitsDlg : public QDialog {
    Q_OBJECT
public:
    CScaleUnitsDlg(CSolvaneDoc& doc, bool importMode, QWidget* parent = nullptr);

    // Shows the unit code: the typed ratio is taken, the lists refilled for
    // its system and the scale carried over (see the .cpp).
    void ShowUnitCode(int code);
    void OnEnglish();
    void OnMetric();
    void OnUnitChosen(int position);
    void OnScaleChosen(int position);
    void OnApply();
    // Custom...: the dimension standard dialog on the dialog's copy.
    void OnCustomStandard();
    void OnAngleFormat(int format);
    // Checks the fields, hands them to the drawing and ends the dialog:
    // accepted when the drawing took them, rejected when it refused.
    void accept() override;

    int GetUnitCode() const { return m_unitCode; }
    int GetScaleIndex() const { return m_scaleIndex; }
    int GetAngleFormat() const { return m_angleFormat; }
    const DimStandard& GetStandard() const { return m_standard; }

    QRadioButton* m_pEnglish;
    QRadioButton* m_pMetric;
    QComboBox* m_pUnits;
    QCheckBox* m_pHideMetric;
    QLabel* m_pPlacesLabel;
    QComboBox* m_pPlaces;
    QComboBox* m_pScales;
    QLineEdit* m_pFirst;
    QLineEdit* m_pSecond;
    QPushButton* m_pApply;
    QLabel* m_pSystemName;
    QPushButton* m_pCustomStandard;
    QLabel* m_pStatus;
    QRadioButton* m_pAngle[4];
    QLineEdit* m_pUnitsToCircle;
    QLabel* m_pUnitsToCircleLabel;
    QLabel* m_pAnglePlacesLabel;
    QComboBox* m_pAnglePlaces;

private:
    bool IsAutomatic() const;
    void FillUnitList();
    void FillScaleList();
    void RefreshStatus();
    void RefreshCustomEdits();
    void RefreshAngleControls();

    CSolvaneDoc& m_doc;
    bool m_importMode;
    int m_unitCode;
    int m_angleFormat;
    int m_scaleIndex;
    ScalePair m_ratio;
    bool m_custom = false;
    DimStandard m_standard;
    // The texts the custom edits were last given, to tell a typed ratio.
    QString m_shownFirst;
    QString m_shownSecond;
    bool m_bFilling = false;
};
