/*
 * Offers two radio buttons whose position in m_pButtons is the value of the choice. The
 * constructor checks the button m_nChoice names, and accept writes the user's pick back, so Cancel
 * leaves the value as it was.
 */
#include "tools/ExtendLineDlg.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CExtendLineDlg::CExtendLineDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextExtend));
    m_pButtons[0] = new QRadioButton(LoadQString(kTextAnExistingLine), this);
    m_pButtons[1] = new QRadioButton(LoadQString(kTextAReferenceLine), this);
    m_pButtons[m_nChoice]->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadQString(kTextExtend), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(LoadQString(kTextExtendLineSTo), this));
    layout->addWidget(m_pButtons[0]);
    layout->addWidget(m_pButtons[1]);
    layout->addWidget(buttons);
}

void CExtendLineDlg::accept()
{
    // Stored before the base accept ends the dialog, so the choice is in place by the time the
    // accepted signal is emitted.
    m_nChoice = m_pButtons[0]->isChecked() ? 0 : 1;
    QDialog::accept();
}
