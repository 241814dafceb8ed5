/*
 * Shows the two chamfer lengths and the trim mode and writes them back to the context when the
 * dialog is accepted. The constructor fills the controls from the context, and accept checks both
 * lengths before it stores anything, so Cancel or a refused value leaves the context as it was.
 */
#include "tools/ChamferSetupDlg.h"

#include "widgets/NumberEdit.h"
#include "ids/StringIds.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "tools/ChamferContext.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>

CChamferSetupDlg::CChamferSetupDlg(CSolvaneDoc* doc, CChamferContext* context, QWidget* parent)
    : QDialog(parent), m_pContext(context)
{
    setWindowTitle(LoadQString(kTextChamferSetup));
    // The mode is used as an index into the three buttons, so it is held to 0 to 2. Without a
    // context the dialog starts with mode 0 and zero lengths.
    m_nMode = context ? std::clamp(context->m_mode, 0, 2) : 0;
    m_pLength1 = new CNumberEdit(this);
    m_pLength2 = new CNumberEdit(this);
    for (CNumberEdit* edit : {m_pLength1, m_pLength2})
        edit->SetDocument(doc);
    m_pLength1->SetUnitValue(CNumberEdit::kLength, context ? context->m_length1 : 0);
    m_pLength2->SetUnitValue(CNumberEdit::kLength, context ? context->m_length2 : 0);
    // The button's index is the mode number: 0 automatic, 1 manual, 2 no trim. The test in accept
    // relies on this order.
    m_pButtons[0] = new QRadioButton(LoadQString(kTextChamferSetupAutomaticTrim), this);
    m_pButtons[1] = new QRadioButton(LoadQString(kTextChamferSetupManualTrim), this);
    m_pButtons[2] = new QRadioButton(LoadQString(kTextChamferSetupNoTrim), this);
    m_pButtons[m_nMode]->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so this connection reaches the checking version below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LoadQString(kTextChamferLength), this), 0, 0, 1, 2);
    grid->addWidget(new QLabel(LoadQString(kTextLine1), this), 1, 0);
    grid->addWidget(m_pLength1, 1, 1);
    grid->addWidget(new QLabel(LoadQString(kTextLine2), this), 2, 0);
    grid->addWidget(m_pLength2, 2, 1);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(m_pButtons[i], 3 + i, 0, 1, 2);
    grid->addWidget(buttons, 6, 0, 1, 2);
}

void CChamferSetupDlg::accept()
{
    for (CNumberEdit* edit : {m_pLength1, m_pLength2}) {
        // Enter can trigger OK while the field still has the focus, so its focus-loss handling is
        // run by hand before the value is read.
        edit->OnKillFocus();
        const Fixed length = edit->GetUnitValue();
        // The largest length itself is allowed. The first field out of range gets the focus with
        // its text selected, and the dialog stays open.
        if (length <= 0 || length > CChamferContext::kMaxLength) {
            MessageBeep(MB_ICONWARNING);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    // Mode 0 is what remains when neither of the other two buttons is checked.
    m_nMode = m_pButtons[1]->isChecked() ? 1 : m_pButtons[2]->isChecked() ? 2 : 0;
    if (m_pContext) {
        m_pContext->m_mode = m_nMode;
        m_pContext->m_length1 = m_pLength1->GetUnitValue();
        m_pContext->m_length2 = m_pLength2->GetUnitValue();
    }
    QDialog::accept();
}
