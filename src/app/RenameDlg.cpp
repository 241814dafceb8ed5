/*
 * Builds a small modal form that reports a name already in use and offers it for editing, with OK
 * and Cancel ending the dialog through accept and reject.
 */
#include "app/RenameDlg.h"

#include "widgets/DialogText.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CRenameDlg::CRenameDlg(const QString& name, UINT kindId, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTextRename));
    const QString kind = LoadQString(kindId);
    const QString lower = kind.toLower();
    // The message takes the kind twice in lower case; the label beside the field shows it as
    // loaded.
    m_pMessage = new QLabel(LoadFormatted(kMsgNameBelongs, {name, lower, lower}), this);
    m_pMessage->setWordWrap(true);
    m_pLabel = new QLabel(LoadFormatted(kNameLabel, {kind}), this);
    m_pEdit = new QLineEdit(name, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pMessage, 0, 0, 1, 2);
    grid->addWidget(m_pLabel, 1, 0);
    grid->addWidget(m_pEdit, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
}

QString CRenameDlg::GetName() const
{
    // The text exactly as typed, neither trimmed nor checked here, so an empty or unchanged name
    // reaches the caller.
    return m_pEdit->text();
}
