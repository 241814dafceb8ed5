#include "reports/ReportChoiceDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kCloneTitle = QStringLiteral("Clone");
const QString kFractionalText = QStringLiteral(
    "The document you are cloning has fractional units that Excel will not recognize as numbers. To use the cloned "
    "report results in further computations, use decimal units for the clone.");

} // namespace

CReportChoiceDlg::CReportChoiceDlg(const QString& title, const QString& text, const QStringList& choices,
                                   const QString& okText, const QString& cancelText, int initialChoice,
                                   QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    m_pMessage = new QLabel(text, this);
    m_pMessage->setWordWrap(true);
    m_pMessage->setVisible(!text.isEmpty());
    column->addWidget(m_pMessage);
    m_pGroup = new QButtonGroup(this);
    // Unchecking needs a group that allows no checked button for a moment.
    m_pGroup->setExclusive(true);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], this);
        m_pGroup->addButton(button, i);
        column->addWidget(button);
    }
    auto* buttons = new QDialogButtonBox(this);
    m_pOk = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    m_pOk->setDefault(true);
    buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    SetChoice(initialChoice);
}

int CReportChoiceDlg::GetChoice() const
{
    return m_pGroup->checkedId();
}

void CReportChoiceDlg::SetChoice(int choice)
{
    if (QAbstractButton* button = m_pGroup->button(choice)) {
        button->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = m_pGroup->checkedButton()) {
        m_pGroup->setExclusive(false);
        checked->setChecked(false);
        m_pGroup->setExclusive(true);
    }
}

void CReportChoiceDlg::SetMessage(const QString& text)
{
    m_pMessage->setText(text);
    m_pMessage->setVisible(!text.isEmpty());
}

CCloneUnitsDlg::CCloneUnitsDlg(QWidget* parent)
    : CReportChoiceDlg(kCloneTitle, kFractionalText,
                       {QStringLiteral("Use Fractional Units for Clone"), QStringLiteral("Use Decimal Units for Clone")},
                       QStringLiteral("Ok"), QStringLiteral("Cancel"), 0, parent)
{
}

CCloneFtInUnitDlg::CCloneFtInUnitDlg(QWidget* parent)
    : CReportChoiceDlg(kCloneTitle, kFractionalText,
                       {QStringLiteral("Use Fractional Feet-Inch Units"), QStringLiteral("Use Decimal Inch Units"),
                        QStringLiteral("Use Decimal Feet Units")},
                       QStringLiteral("Ok"), QStringLiteral("Cancel"), 0, parent)
{
}

CCloneOptionsDlg::CCloneOptionsDlg(QWidget* parent)
    : CReportChoiceDlg(kCloneTitle, QString(),
                       {QStringLiteral("Copy Only"), QStringLiteral("Copy && Link Results"),
                        QStringLiteral("Copy && Link All")},
                       QStringLiteral("Clone"), QStringLiteral("Cancel"), -1, parent)
{
}

CCloneAgainDlg::CCloneAgainDlg(QWidget* parent)
    : CReportChoiceDlg(kCloneTitle, QString(),
                       {QStringLiteral("Break Link and clone again"),
                        QStringLiteral("Retain current Link but update entire cloned document.")},
                       QStringLiteral("Ok"), QStringLiteral("Cancel"), -1, parent)
{
}
