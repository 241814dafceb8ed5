#pragma once
// Text of a DXF file into UTF-8. Files before AutoCAD 2007 (AC1021) hold
// their strings in the code page that $DWGCODEPAGE names; later files hold
// UTF-8. Either may carry characters outside its encoding as escapes:
// \U+XXXX (a UTF-16 unit, pairs of them for characters beyond the basic
// plane) and \M+nXXXX (a double-byte character of an Asian code page: n is
// 1 Japanese 932, 2 Traditional Chinese 950, 3 Korean 949, 4 Korean Johab
// 1361, 5 Simplified Chinese 936). Both are decoded here, so that what the
// import sees is plain text.
//
// Every conversion is total: bytes that do not decode become '?', escapes
// that do not decode stay as they stand.

#include <memory>
#include <string>
#include <string_view>

class DxfTextDecoder {
public:
    DxfTextDecoder();
    ~DxfTextDecoder();
    DxfTextDecoder(const DxfTextDecoder&) = delete;
    DxfTextDecoder& operator=(const DxfTextDecoder&) = delete;

    // The file's code page by its $DWGCODEPAGE name (e.g. "ANSI_1252",
    // "ANSI_932", "DOS850"); an unknown name reads as ANSI_1252, the
    // default of CAD programs.
    void SetCodePage(std::string_view dwgCodePage);
    // From AC1021 on, strings are UTF-8 whatever the code page says.
    void SetUtf8(bool utf8);
    bool IsUtf8() const { return m_utf8; }

    // A string of the file as UTF-8 with its escapes decoded. In multiline
    // text a doubled backslash is an escaped backslash, never the start of
    // an escape.
    std::string Decode(std::string_view raw, bool multilineText = false) const;

    // The code page's bytes as UTF-8, without the escapes.
    std::string ToUtf8(std::string_view raw) const;

private:
    struct Charset;
    bool m_utf8 = false;
    std::unique_ptr<Charset> m_charset;
};

// The UTF-8 text with invalid sequences replaced by '?'.
std::string ValidUtf8(std::string_view bytes);
