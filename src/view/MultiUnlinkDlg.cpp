#include "view/MultiUnlinkDlg.h"

#include "platform/ModalDialog.h"
#include "platform/Resources.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr UINT kTitle = 32500;     // "Warning: Multiple Unlink"
constexpr UINT kWarning = 32501;   // "You are about to remove the links ..."
constexpr UINT kAltNote = 32502;   // "In future, you can depress the Alt key ..."
constexpr UINT kUnlink = 32503;    // "Unlink"

}  // namespace

CMultiUnlinkDlg::CMultiUnlinkDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadQString(kTitle));
    auto* warning = new QLabel(LoadQString(kWarning), this);
    warning->setWordWrap(true);
    auto* note = new QLabel(LoadQString(kAltNote), this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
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
    return RunModalDialog(dialog) == QDialog::Accepted;
}
