/*
 * Lets the user mark which parts of the selection are aligned, and whether with a reference
 * object, a reference point or the grid. The two masks and m_nAlignTo hold the state, which the
 * pictures, datum boxes and radio buttons change through their callbacks. After a change
 * UpdateDescription rebuilds the sentence and the hint and enables Align if IsValid agrees. The
 * sentence is a list of string ids, put together by DescriptionIds from the words DescribeCriteria
 * finds for a side.
 */
#include "tools/AlignmentOptionsDlg.h"

#include "ids/EditToolIds.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"
#include "tools/AlignmentOptionsWnd.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using W = CAlignmentOptionsWnd;

// Whether the mask holds bits and only bits of the allowed set.
bool Inside(int mask, int allowed)
{
    // With kTop | kBottom allowed, kTop passes, while kTop | kLeft and an empty mask fail.
    return mask != 0 && (mask & ~allowed) == 0;
}

}  // namespace

// A target outside kToObject to kToGrid becomes kToObject, which keeps m_nAlignTo - 1 a valid
// index into m_pTargets; the buttons there stand for 1, 2 and 3.
CAlignmentOptionsDlg::CAlignmentOptionsDlg(int target, int selectionMask, int referenceMask, QWidget* parent)
    : QDialog(parent), m_nAlignTo(target >= kToObject && target <= kToGrid ? target : kToObject),
      m_selectionMask(selectionMask), m_referenceMask(referenceMask)
{
    setWindowTitle(LoadQString(kTextAlignmentOptions));
    m_pSelection = new CAlignmentOptionsWnd(this);
    m_pReference = new CAlignmentOptionsWnd(this);
    m_pSelectionDatum = new QCheckBox(LoadQString(kTextAlignmentOptionsDatum), this);
    m_pReferenceDatum = new QCheckBox(LoadQString(kTextAlignmentOptionsDatum), this);
    m_pReferenceLabel = new QLabel(LoadQString(kTextReference), this);
    m_pDescription = new QLabel(this);
    m_pDescription->setWordWrap(true);
    m_pHint = new QLabel(this);
    m_pHint->setWordWrap(true);
    m_pTargets[0] = new QRadioButton(LoadQString(kTextToAReferenceObject), this);
    m_pTargets[1] = new QRadioButton(LoadQString(kTextToAReferencePoint), this);
    m_pTargets[2] = new QRadioButton(LoadQString(kTextToTheGrid), this);
    auto* buttons = new QDialogButtonBox(this);
    m_pAlign = buttons->addButton(LoadQString(kTextAlign), QDialogButtonBox::AcceptRole);
    m_pAlign->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The controls are filled in before their signals are connected, so this does not run the
    // handlers. The two calls at the end of the constructor bring the rest into line.
    m_pSelection->SetMask(m_selectionMask);
    m_pReference->SetMask(m_referenceMask);
    m_pSelectionDatum->setChecked(m_selectionMask & W::kDatum);
    m_pReferenceDatum->setChecked(m_referenceMask & W::kDatum);
    m_pSelection->setEnabled(!m_pSelectionDatum->isChecked());
    m_pReference->setEnabled(!m_pReferenceDatum->isChecked());
    m_pTargets[m_nAlignTo - 1]->setChecked(true);

    for (int i = 0; i < 3; ++i) {
        connect(m_pTargets[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            // A change of target toggles two buttons, the old one off and the new one on; ignoring
            // the first handles the change once.
            if (!checked)
                return;
            m_nAlignTo = i + 1;
            ShowReferenceControls();
            UpdateDescription();
        });
    }
    // Ties a datum box and its picture to the same mask. The box changes just the kDatum bit, so
    // marks made earlier count again once it is cleared. The mask is passed as a pointer to a
    // member because the handlers run long after the constructor has returned.
    auto datum = [this](QCheckBox* box, CAlignmentOptionsWnd* picture, int* mask) {
        connect(box, &QCheckBox::toggled, this, [this, picture, mask](bool checked) {
            *mask = checked ? (*mask | W::kDatum) : (*mask & ~W::kDatum);
            picture->setEnabled(!checked);
            UpdateDescription();
        });
        picture->m_onChanged = [this, picture, mask] {
            picture->GetMask(*mask);
            UpdateDescription();
        };
    };
    datum(m_pSelectionDatum, m_pSelection, &m_selectionMask);
    datum(m_pReferenceDatum, m_pReference, &m_referenceMask);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadQString(kTextSelected), this), 0, 0);
    grid->addWidget(m_pReferenceLabel, 0, 1);
    grid->addWidget(m_pSelection, 1, 0);
    grid->addWidget(m_pReference, 1, 1);
    grid->addWidget(m_pSelectionDatum, 2, 0);
    grid->addWidget(m_pReferenceDatum, 2, 1);
    grid->addWidget(new QLabel(LoadQString(kTextAlign2), this), 3, 0, 1, 2);
    // The buttons take rows 4 to 6, so the description follows in row 7.
    for (int i = 0; i < 3; ++i)
        grid->addWidget(m_pTargets[i], 4 + i, 0, 1, 2);
    grid->addWidget(m_pDescription, 7, 0, 1, 2);
    grid->addWidget(m_pHint, 8, 0, 1, 2);
    grid->addWidget(buttons, 9, 0, 1, 2);

    ShowReferenceControls();
    UpdateDescription();
}

bool CAlignmentOptionsDlg::ReferenceShown() const
{
    // isHidden tells whether the picture itself was hidden, so the answer is right even before the
    // dialog is on the screen, when isVisible would still be false.
    return !m_pReference->isHidden();
}

void CAlignmentOptionsDlg::ShowReferenceControls()
{
    // Only the controls are hidden; m_referenceMask keeps its value, so going back to the
    // reference object brings the earlier marks back.
    const bool shown = m_nAlignTo == kToObject;
    m_pReferenceLabel->setVisible(shown);
    m_pReferenceDatum->setVisible(shown);
    m_pReference->setVisible(shown);
}

// The order of the tests decides: the datum comes before the centre, then a corner, then edges,
// and the first match gives the words. The picture's fields count from 0 to 8 in rows of three,
// with 4 in the middle.
std::vector<UINT> CAlignmentOptionsDlg::DescribeCriteria(int mask, const CAlignmentOptionsWnd& picture)
{
    if (mask & W::kDatum)
        return {kAlignWordDatum};
    if (picture.IsMarked(4))
        return {kAlignWordCentre};
    // Field 6, for example, is not below 3 and 6 % 3 is 0, so it reads as bottom left.
    for (int corner : {0, 2, 6, 8}) {
        if (picture.IsMarked(corner))
            return {corner < 3 ? kAlignWordTop : kAlignWordBottom, corner % 3 == 0 ? kAlignWordLeft : kAlignWordRight,
                    kAlignWordCorner};
    }
    const bool top = picture.IsMarked(1);
    const bool bottom = picture.IsMarked(7);
    const bool left = picture.IsMarked(3);
    const bool right = picture.IsMarked(5);
    // Without a top or left mark these fall to bottom and right, so they are used below only where
    // one of the two is known to be marked.
    const UINT vertical = top ? kAlignWordTop : kAlignWordBottom;
    const UINT horizontal = left ? kAlignWordLeft : kAlignWordRight;
    if (top && bottom) {
        if (left == right)
            return {kAlignWordVertical, kAlignWordCentreOfPair};
        // Exactly one side is marked here: top, bottom and left read as the vertical centre of the
        // pair and the left edge.
        return {kAlignWordVertical, kAlignWordCentreOfPair, kAlignWordAnd, horizontal, kAlignWordEdge};
    }
    if (left && right) {
        if (!top && !bottom)
            return {kAlignWordHorizontal, kAlignWordCentreOfPair};
        return {kAlignWordHorizontal, kAlignWordCentreOfPair, kAlignWordAnd, vertical, kAlignWordEdge};
    }
    if ((top || bottom) && (left || right))
        return {vertical, kAlignWordAnd, horizontal, kAlignWordEdge};
    if (top || bottom)
        return {vertical, kAlignWordEdge};
    if (left || right)
        return {horizontal, kAlignWordEdge};
    return {};
}

bool CAlignmentOptionsDlg::IsValid() const
{
    if (m_selectionMask == 0)
        return false;
    if (m_nAlignTo != kToObject)
        return true;
    if (m_referenceMask == 0)
        return false;
    const int vertical = W::kTop | W::kBottom;
    const int horizontal = W::kLeft | W::kRight;
    // Marks on one axis alone cannot meet marks on the other alone: top against left is refused.
    // Top against top and left passes, since a mask with bits of both axes is inside neither set.
    return !((Inside(m_selectionMask, vertical) && Inside(m_referenceMask, horizontal))
             || (Inside(m_selectionMask, horizontal) && Inside(m_referenceMask, vertical)));
}

std::vector<UINT> CAlignmentOptionsDlg::DescriptionIds() const
{
    if (m_selectionMask == 0)
        return {kAlignNeedSelection};
    if (m_nAlignTo == kToObject && m_referenceMask == 0)
        return {kAlignNeedReference};
    // Empty masks have been dealt with above, so a refusal here means that the axes do not match.
    if (!IsValid())
        return {kAlignNotPossible};
    std::vector<UINT> ids{kAlignPrefixSelection};
    for (UINT id : DescribeCriteria(m_selectionMask, *m_pSelection))
        ids.push_back(id);
    if (m_nAlignTo == kToObject) {
        ids.push_back(kAlignPrefixReference);
        for (UINT id : DescribeCriteria(m_referenceMask, *m_pReference))
            ids.push_back(id);
    } else {
        ids.push_back(m_nAlignTo == kToPoint ? kAlignToPoint : kAlignToGrid);
    }
    return ids;
}

UINT CAlignmentOptionsDlg::HintId() const
{
    if (!IsValid())
        return 0;
    // 0 stands for no hint, which is the answer for the grid as well as for an invalid choice.
    return m_nAlignTo == kToObject ? kAlignHintObject : m_nAlignTo == kToPoint ? kAlignHintPoint : 0;
}

void CAlignmentOptionsDlg::UpdateDescription()
{
    QString text;
    // The texts are joined with nothing between them, so the spaces have to come from the strings
    // themselves.
    for (UINT id : DescriptionIds())
        text += LoadQString(id);
    m_pDescription->setText(text);
    const UINT hint = HintId();
    m_pHint->setText(hint ? LoadQString(hint) : QString());
    m_pAlign->setEnabled(IsValid());
}
