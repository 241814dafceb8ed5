#pragma once
// The character set that typed text takes: the one of the default code page
// of the current keyboard layout's language.

#include "platform/Font.h"

#include <QString>

// The lfCharSet of the Windows code page (ANSI_CHARSET for one it does not
// know).
BYTE CharsetForCodePage(int codePage);
// The default Windows code page of a language tag ("ja", "ru_RU", "zh-TW").
int AnsiCodePageForLanguage(const QString& language);
// Sets the font's character set from the keyboard layout: the input
// method's language, or the interface's when there is none.
void SetKeyboardCharset(LOGFONTA& font);
