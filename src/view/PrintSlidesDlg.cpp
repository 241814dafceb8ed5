/*
 * Offers two exclusive print sizes and a master option, and reads the answers straight from the
 * buttons. The getters stay usable after the dialog has closed, as long as the object lives.
 */
#include "view/PrintSlidesDlg.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CPrintSlidesDlg::CPrintSlidesDlg(int layerCount, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextPrintSlides));
    m_pReduced = new QRadioButton(LoadQString(kTextReducedToFit), this);
    m_pFullSize = new QRadioButton(LoadQString(kTextFullSize), this);
    m_pMaster = new QCheckBox(LoadQString(kTextUseLayer1AsMaster), this);
    // Radio buttons of one parent exclude each other, so one is checked from the start and
    // GetSize() needs to ask only one of them.
    m_pReduced->setChecked(true);
    m_pMaster->setEnabled(layerCount > 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LoadQString(kTextPrint), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pReduced);
    layout->addWidget(m_pFullSize);
    layout->addWidget(m_pMaster);
    layout->addWidget(buttons);
}

int CPrintSlidesDlg::GetSize() const
{
    return m_pFullSize->isChecked() ? 1 : 0;
}

bool CPrintSlidesDlg::GetUseMaster() const
{
    // A disabled box can still carry a check mark, so with a single layer the enabled state
    // decides.
    return m_pMaster->isEnabled() && m_pMaster->isChecked();
}
