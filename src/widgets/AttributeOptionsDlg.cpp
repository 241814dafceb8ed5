/*
 * Shows the parts of an attribute set beside check boxes and writes the boxes back into the set's
 * flags when the dialog is accepted. The flags for fill, pen and parallel fill have three states:
 * negative for a part that is absent, 0 for off and positive for on. The constructor turns them
 * into checked and enabled boxes, and accept() turns the boxes back into 0 or 1 while it leaves
 * negative flags alone. Cancelling leaves the set unchanged.
 */
#include "widgets/AttributeOptionsDlg.h"

#include "widgets/FillWnd.h"
#include "widgets/LineStyleWnd.h"
#include "document/SolvaneDoc.h"
#include "ids/StringIds.h"
#include "model/AttributeSet.h"
#include "platform/CodePage.h"
#include "platform/Resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// The set is held by reference and not copied, so it must outlive the dialog, and accept() changes
// the caller's object.
CAttributeOptionsDlg::CAttributeOptionsDlg(CSolvaneDoc* doc, AttributeSet& set, bool applyMode, QWidget* parent)
    : QDialog(parent), m_set(set)
{
    setWindowTitle(applyMode ? LoadQString(kApplyTitle) : LoadQString(kTextAttributeOptions));
    m_pFill = new QCheckBox(LoadQString(kTextObjectFill), this);
    m_pPen = new QCheckBox(LoadQString(kTextPenModel), this);
    m_pInfo = new QCheckBox(LoadQString(kTextObjectInformation), this);
    m_pParallelFill = new QCheckBox(LoadQString(kTextParallelFill), this);
    m_pFillSwatch = new CFillWnd(this);
    m_pFillSwatch->setFixedSize(40, 20);
    m_pPenSample = new CLineStyleWnd(this);
    m_pPenSample->setFixedSize(60, 20);
    m_pPenEnds = new QLabel(this);
    m_pFill->setChecked(set.m_applyFill > 0);
    m_pPen->setChecked(set.m_applyPen > 0);
    // The information flag has no absent state: any nonzero value checks the box, and the box is
    // never disabled.
    m_pInfo->setChecked(set.m_applyInfo != 0);
    m_pParallelFill->setChecked(set.m_applyParallelFill > 0);

    m_pFillSwatch->SetDocument(doc);
    // An absent fill is not passed to the swatch, which is disabled along with its box. The pen
    // below is treated the same way.
    if (set.m_applyFill < 0) {
        m_pFill->setEnabled(false);
        m_pFill->setChecked(false);
        m_pFillSwatch->setEnabled(false);
    } else {
        m_pFillSwatch->SetFillModel(set.m_fill);
    }
    m_pPenSample->SetDocument(doc);
    // Round or square ends.
    m_pPenEnds->setText(set.m_pen.IsRoundPen() ? QStringLiteral("\u25CF") : QStringLiteral("\u25A0"));
    if (set.m_applyPen < 0) {
        m_pPen->setEnabled(false);
        m_pPen->setChecked(false);
        m_pPenEnds->setEnabled(false);
        m_pPenSample->setEnabled(false);
    } else {
        m_pPenSample->SetPenModel(set.m_pen);
    }
    // The box is already unchecked, because the test for a value above 0 fails for a negative
    // flag, so disabling it is enough.
    if (set.m_applyParallelFill < 0)
        m_pParallelFill->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadQString(kTextAttributeOptionsApply), this), 0, 0);
    grid->addWidget(new QLabel(LoadQString(kTextCurrentValues), this), 0, 1, 1, 2);
    grid->addWidget(m_pFill, 1, 0);
    grid->addWidget(m_pFillSwatch, 1, 1);
    grid->addWidget(m_pPen, 2, 0);
    grid->addWidget(m_pPenSample, 2, 1);
    grid->addWidget(m_pPenEnds, 2, 2);
    grid->addWidget(m_pInfo, 3, 0);
    // The five fields take rows 4 to 8, between the information box in row 3 and the parallel fill
    // box in row 9. Without a document the names are empty and each label shows just a colon,
    // while the values still come from the set.
    for (int i = 0; i < 5; ++i) {
        const QString name = doc ? CodePage::ToQString(doc->FieldNames()[size_t(i)]) : QString();
        m_pFieldLabels[i] = new QLabel(name + QLatin1Char(':'), this);
        m_pFieldValues[i] = new QLabel(CodePage::ToQString(set.m_info[size_t(i)]), this);
        grid->addWidget(m_pFieldLabels[i], 4 + i, 1);
        grid->addWidget(m_pFieldValues[i], 4 + i, 2);
    }
    grid->addWidget(m_pParallelFill, 9, 0);
    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes the button box emit accepted, which leads to this class's accept() and
    // so to the flags being written.
    m_pOk = buttons->addButton(applyMode ? LoadQString(kApplyButton) : LoadQString(kTextSet), QDialogButtonBox::AcceptRole);
    m_pOk->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAttributeOptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 10, 0, 1, 3);
}

void CAttributeOptionsDlg::accept()
{
    // A disabled box reads as unchecked, so without this test an absent part would turn from
    // negative to 0 and look like one that is merely switched off.
    if (m_set.m_applyFill >= 0)
        m_set.m_applyFill = m_pFill->isChecked() ? 1 : 0;
    if (m_set.m_applyPen >= 0)
        m_set.m_applyPen = m_pPen->isChecked() ? 1 : 0;
    m_set.m_applyInfo = m_pInfo->isChecked() ? 1 : 0;
    if (m_set.m_applyParallelFill >= 0)
        m_set.m_applyParallelFill = m_pParallelFill->isChecked() ? 1 : 0;
    // Called last, so the flags are already written when the dialog closes and its caller goes on.
    QDialog::accept();
}
