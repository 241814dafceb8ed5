/*
 * Builds a modal warning from two wrapped texts and two buttons, and turns the way it was closed
 * into a yes or no for the caller.
 */
#include "view/MultiUnlinkDlg.h"

#include "platform/ModalDialog.h"
#include "ids/StringIds.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CMultiUnlinkDlg::CMultiUnlinkDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTitle));
    auto* warning = new QLabel(LoadQString(kWarning), this);
    warning->setWordWrap(true);
    auto* note = new QLabel(LoadQString(kAltNote), this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes this button raise accepted(), which the connection below turns into
    // the Accepted result.
    buttons->addButton(LoadQString(kUnlink), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(warning);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

bool ConfirmMultipleUnlink(QWidget* parent)
{
    CMultiUnlinkDlg dialog(parent);
    // Esc and closing the window reject a QDialog too, so they give false like Cancel.
    return RunModalDialog(dialog) == QDialog::Accepted;
}
