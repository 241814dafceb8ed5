#pragma once
// Conversion of typed text that also tells what could not be kept. In 932 a
// character the code page lacks is first given the best fit Windows makes
// for it ("²" is written "2", "é" "e"); only what has none becomes '?'.

#include "platform/CodePage.h"

#include <cstddef>

namespace CodePage {

// FromQString, counting the characters that became '?' for want of any
// form in the code page.
std::string FromQString(const QString& text, std::size_t& dropped, int codePage = System());

} // namespace CodePage
