/*
 * Converts text between UTF-16 and bytes, with Qt doing UTF-8 and CodePage the system code page.
 * Both directions cut the input at its first NUL before choosing the converter.
 */
#include "library/TextConversion.h"

#include "platform/CodePage.h"

#include <QString>

namespace {

// "ab", NUL, "cd" gives "ab"; a view without a NUL is taken whole, so it needs no terminator.
template <class Char>
std::basic_string_view<Char> UpToNul(std::basic_string_view<Char> text)
{
    const auto nul = text.find(Char(0));
    return nul == std::basic_string_view<Char>::npos ? text : text.substr(0, nul);
}

}  // namespace

std::string WideToMultiByteString(std::u16string_view text, unsigned codePage)
{
    text = UpToNul(text);
    if (codePage == CP_UTF8)
        return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
    if (codePage == CP_ACP)
        return CodePage::FromUtf16(text);
    return {};
}

std::u16string MultiByteToWideString(std::string_view text, unsigned codePage)
{
    text = UpToNul(text);
    if (codePage == CP_UTF8)
        return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
    if (codePage == CP_ACP)
        return CodePage::ToUtf16(text);
    return {};
}

std::string WideToUtf8String(std::u16string_view text)
{
    return WideToMultiByteString(text, CP_UTF8);
}
