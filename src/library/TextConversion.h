#pragma once
// Text between the program's byte strings and wide (UTF-16) text: the
// system code page (CP_ACP: the byte encoding of the drawing model's text)
// or UTF-8 (CP_UTF8: library paths and names, layer names). Conversions
// stop at the first NUL, as they take NUL-terminated text. Safe on any
// thread.

#include <string>
#include <string_view>

constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_UTF8 = 65001;

// Characters the code page lacks become its replacement character ('?');
// malformed UTF-8 becomes U+FFFD. Any other code page gives empty text.
std::string WideToMultiByteString(std::u16string_view text, unsigned codePage);
std::u16string MultiByteToWideString(std::string_view text, unsigned codePage);
std::string WideToUtf8String(std::u16string_view text);
