#include "tools/ExtendLineDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CExtendLineDlg::CExtendLineDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Extend"));
    m_pButtons[0] = new QRadioButton(QStringLiteral("An existing line"), this);
    m_pButtons[1] = new QRadioButton(QStringLiteral("A reference line"), this);
    m_pButtons[m_nChoice]->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Extend"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Extend line(s) to:"), this));
    layout->addWidget(m_pButtons[0]);
    layout->addWidget(m_pButtons[1]);
    layout->addWidget(buttons);
}

void CExtendLineDlg::accept()
{
    m_nChoice = m_pButtons[0]->isChecked() ? 0 : 1;
    QDialog::accept();
}
