#pragma once
// The font dialog of the Text menu's Font command: TrueType faces with their
// effects, starting from a logical font and giving the chosen one back.
// Sizes pass at the screen's 96 pixels to the inch, as the drawing keeps
// them. Tests put a runner of their own in its place.

#include "platform/Font.h"

#include <functional>

class QWidget;

// True, with the font changed, when the user chose one.
using FontChoiceRunner = std::function<bool(LOGFONTA& font, QWidget* owner)>;
// Takes the dialog's place; an empty runner puts the dialog back. Answers
// the runner it replaced.
FontChoiceRunner SetFontChoiceRunner(FontChoiceRunner runner);
bool ChooseTextFont(LOGFONTA& font, QWidget* owner);
