#pragma once
// Which code page a text's bytes are in, from the character set of its font
// (LOGFONT lfCharSet). A text keeps the bytes of the code page it was made
// in, whatever the interface is now, and is read, drawn and exported in
// that one.

namespace CodePage {

// 932 for the Shift-JIS set (128), 1252 for the Western set (0), the system
// code page for any other.
int OfCharSet(unsigned char charSet);
// The character set (128 or 0) whose text is in the code page.
unsigned char CharSetOf(int codePage);

} // namespace CodePage
