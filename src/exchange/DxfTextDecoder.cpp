/*
 * Turns the strings of a DXF file into UTF-8 in two steps: ToUtf8 converts the file's bytes by the
 * current charset, then Decode walks the result and replaces the \U+ and \M+ escapes. SetCodePage
 * and SetUtf8 choose the charset for the strings decoded after them, so they have to run before
 * the text is read. Code pages 1252 and 932 go through CodePage, the other code pages through an
 * iconv descriptor kept open between strings. That descriptor carries conversion state, so even
 * the const methods must not run on one decoder from two threads at once.
 */
#include "exchange/DxfTextDecoder.h"

#include "platform/CodePage.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// One iconv descriptor into UTF-8.
class IconvToUtf8 {
public:
    // iconv_open reports a charset it cannot convert as iconv_t(-1), so Valid() has to be asked
    // before Convert.
    explicit IconvToUtf8(const char* from) : m_cd(iconv_open("UTF-8", from)) {}
    ~IconvToUtf8()
    {
        if (Valid())
            iconv_close(m_cd);
    }
    // The descriptor has one owner; a copy would close it a second time.
    IconvToUtf8(const IconvToUtf8&) = delete;
    IconvToUtf8& operator=(const IconvToUtf8&) = delete;
    bool Valid() const { return m_cd != iconv_t(-1); }

    // Collects the output through a fixed buffer that is emptied after each iconv call, so the
    // result may be of any length.
    std::string Convert(std::string_view bytes)
    {
        std::string out;
        // The descriptor serves one string after another, so the state the last one left is
        // cleared first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        std::array<char, 256> buffer;
        while (inLeft > 0) {
            char* o = buffer.data();
            size_t outLeft = buffer.size();
            // Moves in and o and counts both lengths down even when it fails, so what was
            // converted before an error is kept by the append below.
            const size_t result = iconv(m_cd, &in, &inLeft, &o, &outLeft);
            out.append(buffer.data(), buffer.size() - outLeft);
            if (result != size_t(-1))
                continue;
            // Only the buffer is full: the next round goes on at in with an empty one, and no '?'
            // is due.
            if (errno == E2BIG)
                continue;
            // A byte that does not decode, or a character cut short at the end.
            out.push_back('?');
            // The input ends inside a character: one '?' stands for all that is left of it.
            if (errno == EINVAL)
                break;
            // Skips a single byte, so that a good character right after the bad byte is still
            // found.
            ++in;
            --inLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

bool IsAscii(std::string_view s)
{
    for (char c : s) {
        // Where char is signed, a byte such as 0xE9 is negative and would pass as ASCII without
        // the cast.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Expects a code point up to 0x10FFFF that is no surrogate; Decode sees to that before it calls.
// For example U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at s[at], or nothing.
std::optional<unsigned> Hex4(std::string_view s, std::size_t at)
{
    if (at + 4 > s.size())
        return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int d = HexDigit(s[at + i]);
        if (d < 0)
            return std::nullopt;
        // Each digit shifts in four bits: "00E9" runs through 0, 0, 0xE to 0xE9.
        v = (v << 4) | unsigned(d);
    }
    return v;
}

// The charset of a $DWGCODEPAGE name: the system code pages the platform
// converts exactly, or an iconv name.
struct CharsetName {
    int platformCodePage = 0;   // 1252 or 932, else 0
    // Read only when utf8 is false and platformCodePage is 0.
    std::string iconvName;
    bool utf8 = false;
};

// Normalizes the name, tries it as a prefix with a number, then lets the fixed names below
// override that result. A name that matches nothing ends as code page 1252.
CharsetName CharsetOf(std::string_view dwgCodePage)
{
    std::string name;
    for (char c : dwgCodePage) {
        if (c != ' ')
            name.push_back((c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c);
    }
    // The digits after the prefix, or an empty string when the prefix is missing or anything but
    // digits follows: "ANSI_1250" gives "1250", "ANSI_12X" gives nothing.
    const auto digitsAfter = [&](std::string_view prefix) -> std::string {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            return {};
        const std::string digits = name.substr(prefix.size());
        for (char c : digits) {
            if (c < '0' || c > '9')
                return {};
        }
        return digits;
    };
    CharsetName out;
    std::string digits = digitsAfter("ANSI_");
    if (digits.empty())
        digits = digitsAfter("DOS");
    if (digits == "932") {
        out.platformCodePage = CodePage::Japanese;
    } else if (digits == "1252" || digits.empty()) {
        out.platformCodePage = CodePage::Western;
    } else if (digits == "1361") {
        out.iconvName = "JOHAB";
    } else {
        // "DOS850" becomes "CP850". Whether iconv knows the name shows only when SetCodePage opens
        // it.
        out.iconvName = "CP" + digits;
    }
    if (name == "UTF8" || name == "UTF-8") {
        // Clears the code page 1252 that the empty digits have set above.
        out = {};
        out.utf8 = true;
    } else if (name == "BIG5") {
        out = {0, "CP950", false};
    } else if (name == "GB2312") {
        out = {0, "CP936", false};
    } else if (name == "KSC5601") {
        out = {0, "CP949", false};
    } else if (name == "JOHAB") {
        out = {0, "JOHAB", false};
    } else if (name == "MACINTOSH") {
        out = {0, "MACINTOSH", false};
    } else if (name.rfind("ISO8859-", 0) == 0) {
        out = {0, "ISO-8859-" + name.substr(8), false};
    }
    return out;
}

// The code page of a \M+n escape.
const char* MultibyteCharset(char n)
{
    switch (n) {
    case '1':
        // Serves Decode only as a sign that the digit is known, since it converts '1' with
        // CodePage and not with iconv.
        return "CP932";
    case '2':
        return "CP950";
    case '3':
        return "CP949";
    case '4':
        return "JOHAB";
    case '5':
        return "CP936";
    default:
        return nullptr;
    }
}

} // namespace

// What SetCodePage chose. A descriptor, when there is one, takes precedence over platformCodePage.
struct DxfTextDecoder::Charset {
    int platformCodePage = CodePage::Western;
    std::unique_ptr<IconvToUtf8> iconv;   // when the platform has no exact table
};

std::string ValidUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            length = 2;
            c = b & 0x1F;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            c = b & 0x0F;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            c = b & 0x07;
            least = 0x10000;
        }
        // A length of 0 marks a byte that cannot lead a sequence: a stray continuation byte or one
        // from 0xF8 up. The size test comes before the loop reads ahead.
        bool ok = length > 0 && i + std::size_t(length) <= s.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto t = static_cast<unsigned char>(s[i + std::size_t(k)]);
            ok = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        // Rejects overlong forms, surrogates and values past the end of Unicode. C0 AF, for
        // example, decodes to 0x2F, which is below the least value 0x80 of two bytes.
        ok = ok && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (ok) {
            out.append(s.substr(i, std::size_t(length)));
            i += std::size_t(length);
        } else {
            out.push_back('?');
            ++i;
        }
    }
    return out;
}

// m_charset is never null from here on, and ToUtf8 relies on that; SetCodePage replaces it only
// with a new object.
DxfTextDecoder::DxfTextDecoder() : m_charset(std::make_unique<Charset>()) {}

// Defined here because the unique_ptr needs the complete Charset to delete it, and the header only
// declares that type.
DxfTextDecoder::~DxfTextDecoder() = default;

void DxfTextDecoder::SetCodePage(std::string_view dwgCodePage)
{
    const CharsetName name = CharsetOf(dwgCodePage);
    auto charset = std::make_unique<Charset>();
    if (name.utf8) {
        // Another code page named later does not clear this flag; only SetUtf8 does.
        m_utf8 = true;
    } else if (name.platformCodePage != 0) {
        charset->platformCodePage = name.platformCodePage;
    } else {
        auto converter = std::make_unique<IconvToUtf8>(name.iconvName.c_str());
        // When iconv does not know the name, the fresh Charset keeps its default of code page
        // 1252.
        if (converter->Valid())
            charset->iconv = std::move(converter);
    }
    m_charset = std::move(charset);
}

void DxfTextDecoder::SetUtf8(bool utf8)
{
    m_utf8 = utf8;
}

std::string DxfTextDecoder::ToUtf8(std::string_view raw) const
{
    // Pure ASCII skips the conversion whatever the charset is.
    if (IsAscii(raw))
        return std::string(raw);
    if (m_utf8)
        return ValidUtf8(raw);
    if (m_charset->iconv)
        return m_charset->iconv->Convert(raw);
    return CodePage::ToUtf8(raw, m_charset->platformCodePage);
}

std::string DxfTextDecoder::Decode(std::string_view raw, bool multilineText) const
{
    // The conversion has to come before the search for escapes. In code page 932 the second byte
    // of a character may be 0x5C, the backslash, as in 95 5C; in UTF-8 that byte is always a real
    // backslash.
    std::string text = ToUtf8(raw);
    if (text.find('\\') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        const char kind = text[i + 1];
        if (multilineText && kind == '\\') {
            // Both backslashes stay, so the text still holds the escaped form; stepping over the
            // pair keeps \\U+0041 from being read as an escape.
            out.append("\\\\");
            i += 2;
            continue;
        }
        if ((kind == 'U' || kind == 'u') && i + 2 < text.size() && text[i + 2] == '+') {
            if (const auto unit = Hex4(text, i + 3)) {
                char32_t ch = *unit;
                // The length of \U+XXXX in characters.
                std::size_t used = 7;
                if (ch >= 0xD800 && ch <= 0xDBFF) {
                    // A high surrogate takes the low one of the next escape.
                    const std::size_t next = i + 7;
                    std::optional<unsigned> low;
                    if (next + 2 < text.size() && text[next] == '\\' && (text[next + 1] == 'U' || text[next + 1] == 'u')
                        && text[next + 2] == '+')
                        low = Hex4(text, next + 3);
                    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                        // Each half adds ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                        // 0x1F600.
                        ch = 0x10000 + ((ch - 0xD800) << 10) + (*low - 0xDC00);
                        used = 14;
                    } else {
                        // Only the lone half is used up; the text after it is read on its own.
                        ch = '?';
                    }
                } else if (ch >= 0xDC00 && ch <= 0xDFFF) {
                    ch = '?';
                }
                // Keeps a \U+0000 escape from putting a zero byte into the text.
                if (ch == 0)
                    ch = '?';
                AppendUtf8(out, ch);
                i += used;
                continue;
            }
        }
        if ((kind == 'M' || kind == 'm') && i + 3 < text.size() && text[i + 2] == '+') {
            const char* charset = MultibyteCharset(text[i + 3]);
            const auto pair = Hex4(text, i + 4);
            if (charset && pair) {
                // The four digits are the lead and trail byte: \M+182A0 gives 82 A0, read in code
                // page 932.
                const char bytes[2] = {char(*pair >> 8), char(*pair & 0xFF)};
                std::string decoded;
                if (text[i + 3] == '1') {
                    decoded = CodePage::ToUtf8(std::string_view(bytes, 2), CodePage::Japanese);
                } else {
                    IconvToUtf8 converter(charset);
                    decoded = converter.Valid() ? converter.Convert(std::string_view(bytes, 2)) : "?";
                }
                out.append(decoded);
                i += 8;
                continue;
            }
        }
        // An ordinary backslash or an escape that did not parse: only the backslash is copied, and
        // what follows goes through the loop as plain text.
        out.push_back(c);
        ++i;
    }
    return out;
}
