#include "view/PrintSlidesDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CPrintSlidesDlg::CPrintSlidesDlg(int layerCount, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Print Slides"));
    m_pReduced = new QRadioButton(QStringLiteral("Reduced To Fit"), this);
    m_pFullSize = new QRadioButton(QStringLiteral("Full Size"), this);
    m_pMaster = new QCheckBox(QStringLiteral("Use Layer-1 as master"), this);
    m_pReduced->setChecked(true);
    m_pMaster->setEnabled(layerCount > 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::AcceptRole);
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
    return m_pMaster->isEnabled() && m_pMaster->isChecked();
}
