#pragma once
// The system code page: the byte encoding in which the drawing model keeps its
// text. Windows-1252 under an English interface, 932 (Shift-JIS as Windows
// has it) under a Japanese one. Text is converted only at the edges: the
// screen, the clipboard, typed text.
//
// Every conversion is total: unmappable characters become '?', and malformed
// or truncated byte sequences become '?' without reading past the input.
// In 1252 every byte survives a round trip through Unicode, the five bytes the
// code page leaves undefined included (they stand for U+0081, U+008D, U+008F,
// U+0090 and U+009D, as on Windows). In 932 the single bytes 0x80, 0xA0 and
// 0xFD-0xFF survive too (U+0080, U+F8F0-U+F8F3, as on Windows).
// All functions may be called from any thread.

#include <QString>

#include <string>
#include <string_view>

namespace CodePage {

constexpr int Western = 1252;
constexpr int Japanese = 932;

// The system code page: 932 when the interface is Japanese, else 1252, until
// SetSystem chooses one.
int System();
// Start-up and tests. Any value other than 932 means 1252.
void SetSystem(int codePage);

// Whether b starts a double-byte character: 0x81-0x9F and 0xE0-0xFC in 932;
// always false for 1252.
bool IsLeadByte(unsigned char b, int codePage = System());

std::u16string ToUtf16(std::string_view bytes, int codePage = System());
std::string FromUtf16(std::u16string_view text, int codePage = System());

QString ToQString(std::string_view bytes, int codePage = System());
std::string FromQString(const QString& text, int codePage = System());

std::string ToUtf8(std::string_view bytes, int codePage = System());
// Malformed UTF-8 becomes '?'.
std::string FromUtf8(std::string_view utf8, int codePage = System());

// The characters of text that the code page does not hold as themselves
// (they would be written '?' or as a likeness), each once, in the order they
// come. Empty when text converts and reads back unchanged.
QString NotHeld(const QString& text, int codePage = System());

} // namespace CodePage
