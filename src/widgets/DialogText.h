#pragma once
// The texts of the document's dialogs and messages: a string of the table
// whose "%s" places take the given texts in turn. The arguments are shown
// as they are (layer names come as UTF-8 and never pass through the code
// page's printf).

#include "platform/Win32.h"

#include <QString>
#include <QStringList>

QString LoadFormatted(UINT id, const QStringList& args);

