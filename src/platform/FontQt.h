#pragma once
// The Qt font a font record stands for on screen.

#include "platform/Font.h"

class QFont;

// The screen font for the record: the installed face, the pixel size.
QFont QFontForLogFont(const LOGFONTA& font);
