/*
 * Asks for two scale factors and keeps them in one static settings object, which the constructor
 * reads and accept writes. While Linked is ticked, OnEdited mirrors one field's text into the
 * other, and m_bCopying marks that copy so the change signal it raises is ignored. Contract and
 * Expand differ here only in title and prompt: the factors are stored as typed, and applying them
 * is left to the caller.
 */
#include "tools/ContractExpandDlg.h"

#include "ids/EditToolIds.h"
#include "ids/StringIds.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

// A field's text as a factor, as the framework's number exchange reads it:
// false with its message when the text is no number or the factor too large.
bool ReadFactor(QLineEdit* edit, double& value)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        AfxMessageBox(LoadQString(kTextPleaseEnterANumber), MB_OK | MB_ICONWARNING);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    if (v > CContractExpandDlg::kMaxFactor) {
        AfxMessageBox(LoadQString(kTextPleaseEnterANumberNotGreater).arg(CContractExpandDlg::kMaxFactor),
                      MB_OK | MB_ICONWARNING);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    // A factor of 0 or less would collapse or turn the objects over.
    value = v > 0 ? v : 1.0;
    return true;
}

}  // namespace

ContractExpandFactors& ContractExpandSettings()
{
    // Built with its defaults on the first call and handed out by reference, so a write by accept
    // is what the next dialog shows.
    static ContractExpandFactors factors;
    return factors;
}

CContractExpandDlg::CContractExpandDlg(bool contract, QWidget* parent) : QDialog(parent), m_bContract(contract)
{
    const ContractExpandFactors& factors = ContractExpandSettings();
    setWindowTitle(LoadQString(contract ? kContractTitle : kExpandTitle));
    m_pPrompt = new QLabel(LoadQString(contract ? kContractPrompt : kExpandPrompt), this);
    m_pX = new QLineEdit(QString::number(factors.x), this);
    m_pY = new QLineEdit(QString::number(factors.y), this);
    // The link symbol between the two fields.
    m_pLink = new QLabel(QStringLiteral("\u221E"), this);
    m_pLinked = new QCheckBox(LoadQString(kTextLinked), this);
    m_pLinked->setChecked(factors.linked != 0);
    m_pLink->setVisible(factors.linked != 0);
    // Connected after the fields and the box have their first values, so filling them runs no
    // handler.
    connect(m_pX, &QLineEdit::textChanged, this, [this] { OnEdited(true); });
    connect(m_pY, &QLineEdit::textChanged, this, [this] { OnEdited(false); });
    connect(m_pLinked, &QCheckBox::toggled, this, [this] { OnLinked(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pPrompt, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("X :"), this), 1, 0);
    grid->addWidget(m_pX, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y :"), this), 2, 0);
    grid->addWidget(m_pY, 2, 1);
    grid->addWidget(m_pLink, 1, 2, 2, 1);
    grid->addWidget(m_pLinked, 3, 0, 1, 3);
    grid->addWidget(buttons, 4, 0, 1, 3);
}

void CContractExpandDlg::OnEdited(bool x)
{
    if (m_bCopying)
        return;
    if (!m_pLinked->isChecked()) {
        // Noted only while unlinked; linked fields hold the same text, so neither is ahead.
        m_bLastEditedX = x;
        return;
    }
    m_bCopying = true;
    (x ? m_pY : m_pX)->setText((x ? m_pX : m_pY)->text());
    m_bCopying = false;
}

void CContractExpandDlg::OnLinked()
{
    const bool linked = m_pLinked->isChecked();
    if (linked) {
        // The field edited last wins: X set to 2, then Y to 3, gives 3 in both once Linked is
        // ticked.
        m_bCopying = true;
        if (m_bLastEditedX)
            m_pY->setText(m_pX->text());
        else
            m_pX->setText(m_pY->text());
        m_bCopying = false;
    }
    m_pLink->setVisible(linked);
}

void CContractExpandDlg::accept()
{
    double x = 0;
    double y = 0;
    // Both fields must parse before anything is stored; a failure in X stops before Y is read, and
    // the dialog stays open.
    if (!ReadFactor(m_pX, x) || !ReadFactor(m_pY, y))
        return;
    ContractExpandFactors& factors = ContractExpandSettings();
    factors.x = x;
    factors.y = y;
    factors.linked = m_pLinked->isChecked() ? 1 : 0;
    QDialog::accept();
}
