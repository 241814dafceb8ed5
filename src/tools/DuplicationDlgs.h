#pragma once
// The dialogs of Linear Duplication and Circular Duplication. They collect
// the counts, lengths and angles (typed in the drawing's units, read back
// as 16.16 values); the view makes the copies (Duplication.h).

#include "kernel/FixedMath.h"

#include <QDialog>

class CNumberEdit;
class CSolvaneDoc;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// Linear Duplication: copies along one direction, or a grid along two. Each
// direction is given as a distance and an angle or as X and Y offsets;
// switching between the two converts the typed values.
class CLinearDupDlg : public QDialog {
public:
    // Control ids.
    static constexpr int kCount1 = 1103;
    static constexpr int kValue1A = 1108;
    static constexpr int kValue1B = 1109;
    static constexpr int kLabel1A = 1106;
    static constexpr int kLabel1B = 1107;
    static constexpr int kCount2 = 1110;
    static constexpr int kValue2A = 1115;
    static constexpr int kValue2B = 1116;
    static constexpr int kLabel2A = 1113;
    static constexpr int kLabel2B = 1114;

    explicit CLinearDupDlg(CSolvaneDoc* doc, QWidget* parent = nullptr);

    // One Direction / Two Directions: the second direction's controls are
    // enabled only with two.
    void OnDirections(int directions);
    // A direction (0 or 1) switched to distance and angle (offsetMode
    // false) or to offsets; nothing when it already was in that mode.
    void OnMode(int direction, bool offsetMode);
    // The counts are checked (1 to 9999); a count outside keeps the dialog
    // open with the framework's message.
    void accept() override;

    CNumberEdit* Edit(int id) const;
    QLineEdit* CountEdit(int direction) const { return direction == 0 ? m_pCount1 : m_pCount2; }
    QLabel* Label(int id) const;
    QRadioButton* DirectionsButton(int value) const { return m_pDirections[value ? 1 : 0]; }
    QRadioButton* ModeButton(int direction, int value) const { return m_pModes[direction ? 1 : 0][value ? 1 : 0]; }
    // The two values of a direction (16.16), brought up to date first.
    Fixed GetValueA(int direction) const;
    Fixed GetValueB(int direction) const;

    CSolvaneDoc* m_pDoc;
    int m_nDirections = 0;
    int m_nCount1 = 1;
    int m_nMode1 = 0;
    int m_nCount2 = 1;
    int m_nMode2 = 0;

private:
    QRadioButton* m_pDirections[2];
    QRadioButton* m_pModes[2][2];
    QLineEdit* m_pCount1;
    QLineEdit* m_pCount2;
    CNumberEdit* m_pValues[2][2];
    QLabel* m_pLabels[2][2];
};

// Circular Duplication: copies round a centre, over an arc or at a fixed
// angle apart, on one or several concentric rings.
class CCircleDupDlg : public QDialog {
public:
    // Control ids.
    static constexpr int kCopies = 1101;
    static constexpr int kRings = 1106;
    static constexpr int kAngle = 1104;
    static constexpr int kRadius = 106;
    static constexpr int kShift = 1108;
    static constexpr int kCenterX = 1109;
    static constexpr int kCenterY = 1110;

    explicit CCircleDupDlg(CSolvaneDoc* doc, QWidget* parent = nullptr);

    // Next Mouse Click: the centre's X and Y edits are enabled exactly when
    // it is unchecked.
    void OnNextClick();
    // The copies are checked (1 to 9999), and the rings so that a ring
    // count times the copies stays within the same bound; a value outside
    // keeps the dialog open with the framework's message.
    void accept() override;

    CNumberEdit* Edit(int id) const;
    QLineEdit* CountEdit(int id) const { return id == kRings ? m_pRings : m_pCopies; }
    QCheckBox* NextClickBox() const { return m_pNextClick; }
    Fixed GetUnitValue(int id) const;
    // The angle of the arc the copies cover (or between copies). The angle
    // field holds angles below a full turn only: the full turn it starts
    // with, or a typed 360, reads back as 0, which would put every copy on
    // the original. An angle of 0 is therefore the full turn.
    Fixed ReadArcAngle();

    CSolvaneDoc* m_pDoc;
    int m_bRotateCopies = 1;
    int m_nDistribute = 0;
    int m_nBy = 0;
    int m_nRings = 1;
    int m_nCopies = 1;
    int m_bNextClick = 1;
    // Read by OK.
    Fixed m_arcAngle = 0x1680000;

private:
    QCheckBox* m_pRotateCopies;
    QCheckBox* m_pNextClick;
    QRadioButton* m_pDistribute[2];
    QRadioButton* m_pBy[2];
    QLineEdit* m_pRings;
    QLineEdit* m_pCopies;
    CNumberEdit* m_pAngle;
    CNumberEdit* m_pRadius;
    CNumberEdit* m_pShift;
    CNumberEdit* m_pCenterX;
    CNumberEdit* m_pCenterY;
};
