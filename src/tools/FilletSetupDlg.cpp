/*
 * Lets the user set the arc choice, trim mode and radius of a fillet context. The constructor
 * copies the context's current settings into the controls, and accept() checks the radius before
 * it writes all three back, so Cancel or a refused radius leaves the context unchanged. Without a
 * context the choices end up in the dialog's own members alone.
 */
#include "tools/FilletSetupDlg.h"

#include "widgets/NumberEdit.h"
#include "ids/StringIds.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "tools/FilletContext.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

CFilletSetupDlg::CFilletSetupDlg(CSolvaneDoc* doc, CFilletContext* context, QWidget* parent)
    : QDialog(parent), m_pContext(context)
{
    setWindowTitle(LoadQString(kTextFilletSetup));
    // The clamp keeps the mode a valid index into the three trim buttons, one of which is checked
    // through it below.
    m_nTrim = context ? std::clamp(context->m_mode, 0, 2) : 0;
    m_nArc = context && !context->m_bSmallerArc ? 1 : 0;
    m_pArcButtons[0] = new QRadioButton(LoadQString(kTextSmallerArc), this);
    m_pArcButtons[1] = new QRadioButton(LoadQString(kTextLargerArc), this);
    m_pTrimButtons[0] = new QRadioButton(LoadQString(kTextAutomaticTrim), this);
    m_pTrimButtons[1] = new QRadioButton(LoadQString(kTextManualTrim), this);
    m_pTrimButtons[2] = new QRadioButton(LoadQString(kTextNoTrim), this);
    // Two groups of radio buttons, each exclusive on its own.
    auto* arcs = new QWidget(this);
    auto* trims = new QWidget(this);
    auto* arcLayout = new QVBoxLayout(arcs);
    auto* trimLayout = new QVBoxLayout(trims);
    for (QRadioButton* button : m_pArcButtons) {
        // Radio buttons exclude one another among siblings, so with all five under the dialog a
        // trim choice would uncheck the arc choice.
        button->setParent(arcs);
        arcLayout->addWidget(button);
    }
    for (QRadioButton* button : m_pTrimButtons) {
        button->setParent(trims);
        trimLayout->addWidget(button);
    }
    m_pArcButtons[m_nArc]->setChecked(true);
    m_pTrimButtons[m_nTrim]->setChecked(true);
    m_pRadius = new CNumberEdit(this);
    m_pRadius->SetDocument(doc);
    m_pRadius->SetUnitValue(CNumberEdit::kLength, context ? context->m_radius : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(arcs, 0, 0, 1, 3);
    grid->addWidget(trims, 1, 0, 1, 3);
    grid->addWidget(new QLabel(LoadQString(kTextFilletSetupRadius), this), 2, 0);
    grid->addWidget(m_pRadius, 2, 1, 1, 2);
    // The range statics stay empty.
    grid->addWidget(new QLabel(LoadQString(kTextRange), this), 3, 0);
    grid->addWidget(new QLabel(this), 3, 1);
    grid->addWidget(new QLabel(this), 3, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);
}

void CFilletSetupDlg::accept()
{
    // Enter can accept the dialog while the field still has the focus, so its focus-loss handling
    // runs before the values are read.
    m_pRadius->OnKillFocus();
    if (m_pRadius->GetValue() <= 0 || m_pRadius->GetUnitValue() <= 0) {
        MessageBeep(MB_ICONWARNING);
        m_pRadius->setFocus();
        return;
    }
    m_nArc = m_pArcButtons[1]->isChecked() ? 1 : 0;
    // Automatic trim is the fallback when neither of the other two buttons is checked.
    m_nTrim = m_pTrimButtons[1]->isChecked() ? 1 : m_pTrimButtons[2]->isChecked() ? 2 : 0;
    if (m_pContext) {
        m_pContext->m_mode = m_nTrim;
        // The index and the flag run opposite ways: button 0, the smaller arc, stores 1 and button
        // 1 stores 0.
        m_pContext->m_bSmallerArc = m_nArc == 0 ? 1 : 0;
        m_pContext->m_radius = m_pRadius->GetUnitValue();
    }
    QDialog::accept();
}
