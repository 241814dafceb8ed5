/*
 * Sends modal dialogs to one process-wide runner when one is set and to the dialog's own exec
 * otherwise, holding a CArrowWhileAsking throughout either way.
 */
#include "platform/ModalDialog.h"

#include "platform/WaitCursor.h"

#include <utility>

namespace {

ModalDialogRunner& Runner()
{
    static ModalDialogRunner runner;
    return runner;
}

} // namespace

ModalDialogRunner SetModalDialogRunner(ModalDialogRunner runner)
{
    ModalDialogRunner old = std::move(Runner());
    Runner() = std::move(runner);
    return old;
}

int RunModalDialog(QDialog& dialog)
{
    const CArrowWhileAsking arrow;
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}
