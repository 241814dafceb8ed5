#pragma once
// CRotateOptionsDlg (Rotate Options): the numeric rotation of the
// selection: an angle typed in the drawing's angle format (degrees,
// minutes and seconds, decimal degrees, or the drawing's own units to a full
// turn), the direction, and what the objects turn about.

#include "kernel/FixedMath.h"

#include <QDialog>

class CNumberEdit;
class CSolvaneDoc;
class QCheckBox;
class QLabel;
class QRadioButton;

class CRotateOptionsDlg : public QDialog {
public:
    // Control ids.
    static constexpr int kDegreesEdit = 1100;
    static constexpr int kMinutesEdit = 1101;
    static constexpr int kSecondsEdit = 1102;
    static constexpr int kMinutesSign = 1050;
    static constexpr int kSecondsSign = 1051;
    // What the objects turn about (m_nRotateAbout).
    enum { kAboutCenter = 0, kAboutDatum = 1, kAboutPoint = 2 };

    CRotateOptionsDlg(Fixed angle, CSolvaneDoc* doc, QWidget* parent = nullptr);

    // Reads the angle, the direction and the pivot choice; the angle is
    // always brought within one turn (0 to 360) before it becomes 16.16.
    void accept() override;

    CNumberEdit* Edit(int id) const;
    QLabel* Sign(int id) const;
    QCheckBox* ClockwiseBox() const { return m_pClockwise; }
    QRadioButton* AboutButton(int value) const { return m_pAbout[value < 0 || value > 2 ? 0 : value]; }

    // The angle typed in the edit 1100 alone (formats 0 and below), in
    // degrees, as a 16.16 angle within one turn.
    static Fixed DegreesToFixedAngle(double degrees);

    Fixed m_angle;
    CSolvaneDoc* m_pDoc;
    int m_bClockwise = 0;
    int m_nRotateAbout = kAboutCenter;

private:
    CNumberEdit* m_pDegrees;
    CNumberEdit* m_pMinutes;
    CNumberEdit* m_pSeconds;
    QLabel* m_pMinutesSign;
    QLabel* m_pSecondsSign;
    QCheckBox* m_pClockwise;
    QRadioButton* m_pAbout[3];
};
