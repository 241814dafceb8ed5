/*
 * Keeps the choice between printer and screen in m_choice, with two radio buttons that mirror it.
 * SetChoice carries a value into the buttons, and accept reads it back from them when OK is
 * pressed; Cancel leaves m_choice as it was.
 */
#include "reports/ReportOutputDlg.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CReportOutputDlg::CReportOutputDlg(QWidget* parent)
    : QDialog(parent),
      m_pPrinter(new QRadioButton(LoadQString(kPrinterText), this)),
      m_pScreen(new QRadioButton(LoadQString(kScreenText), this))
{
    setWindowTitle(LoadQString(kTitleText));
    auto* group = new QButtonGroup(this);
    group->addButton(m_pPrinter, CReportOutputDlg::kPrinter);
    group->addButton(m_pScreen, CReportOutputDlg::kScreen);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPrinter);
    layout->addWidget(m_pScreen);
    layout->addWidget(buttons);
    SetChoice(m_choice);
}

void CReportOutputDlg::SetChoice(int choice)
{
    // A value other than kScreen falls back to the printer, so 7 or -1 selects kPrinter.
    m_choice = choice == kScreen ? kScreen : kPrinter;
    (m_choice == kScreen ? m_pScreen : m_pPrinter)->setChecked(true);
}

void CReportOutputDlg::accept()
{
    // Stored before the base call, which ends the dialog and lets the caller read m_choice.
    m_choice = m_pScreen->isChecked() ? kScreen : kPrinter;
    QDialog::accept();
}
