#pragma once
// Qt's own texts in the interface language.

#include "platform/Language.h"

// Qt's own texts (the standard dialogs' buttons and titles) follow the
// interface language: its translations of Qt are installed in the running
// application, or removed for English. False when Japanese was asked for
// and Qt's translations could not be loaded (the package that holds them is
// missing); the texts then stay English.
bool InstallQtTranslations(UiLanguage language);
