#pragma once
// The texts of the document's dialogs and messages: a string of the table
// whose "%s" places take the given texts in turn. The arguments are shown
// as they are (layer names come as UTF-8 and never pass through the code
// page's printf).

#include "platform/Win32.h"

#include <QString>
#include <QStringList>

QString LoadFormatted(UINT id, const QStringList& args);

class QDialog;

#include <functional>

// Shows one of the document's modal dialogs and answers its result
// (QDialog::Accepted or Rejected); tests put a runner of their own in place
// (the previous one is returned).
using DocumentDialogRunner = std::function<int(QDialog& dialog)>;
DocumentDialogRunner SetDocumentDialogRunner(DocumentDialogRunner runner);
int RunDocumentDialog(QDialog& dialog);
