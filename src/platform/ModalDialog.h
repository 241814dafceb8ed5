#pragma once
// Modal dialogs shown through one door, so that tests can answer them: a
// runner of their own fills the dialog's fields and answers for the user.

#include <QDialog>

#include <functional>

using ModalDialogRunner = std::function<int(QDialog& dialog)>;

// Puts a runner in place (an empty one shows dialogs for real) and answers
// the previous one.
ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner);
// Shows the dialog modally, or hands it to the runner; its result.
int RunModalDialog(QDialog& dialog);
