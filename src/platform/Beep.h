#pragma once
// The system's warning sound (MessageBeep): the sound of a message box's
// icon kind. Tests install a handler that counts the beeps instead.

#include "platform/Win32.h"

#include <functional>

void MessageBeep(UINT type);

// Takes the place of the sound; an empty handler restores it. Answers the
// handler it replaced.
using BeepHandler = std::function<void(UINT type)>;
BeepHandler SetBeepHandler(BeepHandler handler);
