#pragma once
// The Alignment Options dialog: which point or edge of each selected object
// (the selection's criteria) goes onto which point or edge of a reference
// object, or onto a reference point, or onto the grid. Two clickable
// pictures with a Datum box under each, three radio buttons for the target
// and a sentence that says the current choice in words; Align is offered
// only for a choice that can be carried out.

#include "platform/Win32.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class CAlignmentOptionsWnd;

class CAlignmentOptionsDlg : public QDialog {
public:
    enum Target { kToObject = 1, kToPoint = 2, kToGrid = 3 };

    CAlignmentOptionsDlg(int target, int selectionMask, int referenceMask, QWidget* parent = nullptr);

    // The sentence as string ids, and the hint's id (0 for none); Align is
    // enabled exactly when the hint is not one of the refusals.
    std::vector<UINT> DescriptionIds() const;
    UINT HintId() const;
    bool IsValid() const;
    // The words of one picture's criteria (without prefix).
    static std::vector<UINT> DescribeCriteria(int mask, const CAlignmentOptionsWnd& picture);

    CAlignmentOptionsWnd* SelectionPicture() const { return m_pSelection; }
    CAlignmentOptionsWnd* ReferencePicture() const { return m_pReference; }
    QCheckBox* SelectionDatum() const { return m_pSelectionDatum; }
    QRadioButton* TargetButton(int target) const { return m_pTargets[target - 1]; }
    QPushButton* AlignButton() const { return m_pAlign; }
    QLabel* Description() const { return m_pDescription; }
    QLabel* Hint() const { return m_pHint; }
    bool ReferenceShown() const;

    int m_nAlignTo;
    int m_selectionMask;
    int m_referenceMask;

private:
    void UpdateDescription();
    void ShowReferenceControls();

    CAlignmentOptionsWnd* m_pSelection;
    CAlignmentOptionsWnd* m_pReference;
    QCheckBox* m_pSelectionDatum;
    QCheckBox* m_pReferenceDatum;
    QLabel* m_pReferenceLabel;
    QLabel* m_pDescription;
    QLabel* m_pHint;
    QRadioButton* m_pTargets[3];
    QPushButton* m_pAlign;
};
