#pragma once
// Text the user types or pastes into a drawing, in the system code page.

#include <QString>

#include <string>

// The bytes of the text in the system code page. A character with no form
// there (nor a near one) becomes '?'; the first time that happens in a run
// of the program the user is told so, once.
std::string TypedTextBytes(const QString& typed);

// The next character dropped is told again (a new session).
void ResetTypedTextNotice();
