#include "view/PrintSlidesDlg.h"

#include "platform/Resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The captions, from the string tables.
constexpr UINT kTextPrintSlides = 12010;
constexpr UINT kTextReducedToFit = 12011;
constexpr UINT kTextFullSize = 12012;
constexpr UINT kTextUseLayer1AsMaster = 12013;
constexpr UINT kTextPrint = 12014;

}  // namespace

CPrintSlidesDlg::CPrintSlidesDlg(int layerCount, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextPrintSlides));
    m_pReduced = new QRadioButton(LoadQString(kTextReducedToFit), this);
    m_pFullSize = new QRadioButton(LoadQString(kTextFullSize), this);
    m_pMaster = new QCheckBox(LoadQString(kTextUseLayer1AsMaster), this);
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
    return m_pMaster->isEnabled() && m_pMaster->isChecked();
}
