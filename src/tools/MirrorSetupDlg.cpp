/*
 * Asks for one of two mirror modes with a pair of radio buttons. SetValue carries a value into the
 * buttons, and accept carries the checked button back into m_nMirror. Clicking a button does not
 * change m_nMirror by itself, so after Cancel it still holds the value last set.
 */
#include "tools/MirrorSetupDlg.h"

#include "platform/Resources.h"
#include "ids/StringIds.h"

#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CMirrorSetupDlg::CMirrorSetupDlg(QWidget* parent)
    : QDialog(parent), m_pObjects(new QRadioButton(LoadQString(kTextMirrorObjectS), this)),
      m_pCopies(new QRadioButton(LoadQString(kTextMirrorCopyOfObjectS), this))
{
    setWindowTitle(LoadQString(kTextMirrorSetup));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMirrorSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pObjects);
    layout->addWidget(m_pCopies);
    layout->addWidget(buttons);
    SetValue(kMirrorObjects);
}

// A value other than kMirrorCopies counts as kMirrorObjects, so 7 is stored as 0. Buttons with the
// same parent exclude each other, so checking one clears the other.
void CMirrorSetupDlg::SetValue(int value)
{
    m_nMirror = value == kMirrorCopies ? kMirrorCopies : kMirrorObjects;
    m_pCopies->setChecked(m_nMirror == kMirrorCopies);
    m_pObjects->setChecked(m_nMirror == kMirrorObjects);
}

void CMirrorSetupDlg::accept()
{
    m_nMirror = m_pCopies->isChecked() ? kMirrorCopies : kMirrorObjects;
    QDialog::accept();
}
