// The edges of wrapping a text into its frame: a line exactly as wide as
// the frame stays one line; Japanese text wraps between its characters and
// never between the two bytes of one, under the Western interface as under
// the Japanese one; a font's external leading belongs to the line below its
// descent.

#include "Canvas.h"

#include "kernel/StyledText.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "support/InterfaceScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CStyledTextStyle StyleOf(const char* face, LONG height, BYTE charset)
{
    CStyledTextStyle style;
    style.m_font.lfHeight = height;
    style.m_font.lfWeight = FW_NORMAL;
    style.m_font.lfCharSet = charset;
    SetFaceName(style.m_font, face);
    return style;
}

CStyledText TextOf(const std::string& bytes, const CStyledTextStyle& style)
{
    CStyledText text;
    for (char c : bytes)
        text.AppendChar(c, style);
    return text;
}

int WidthOf(Canvas& c, const std::string& bytes, const CStyledTextStyle& style)
{
    c.ctx->SelectFont(style.m_font, 0, false);
    const int w = c.ctx->GetTextExtent(bytes.data(), int(bytes.size())).cx;
    c.ctx->RestoreFont();
    return w;
}

// Where the lines of the text begin, wrapped at the width.
std::vector<int> LineStarts(Canvas& c, const CStyledText& text, int wrapWidth)
{
    std::vector<int> starts;
    int ascent = 0, descent = 0, width = 0;
    for (int start = 0; start >= 0 && starts.size() < 100;) {
        starts.push_back(start);
        start = c.ctx->MeasureTextLine(&text, start, ascent, descent, width, false, wrapWidth);
    }
    return starts;
}

TEST(StyledTextWrapEdges, ALineExactlyAsWideAsTheFrameIsOneLine)
{
    Canvas c;
    const CStyledTextStyle style = StyleOf("Arial", -24, ANSI_CHARSET);
    struct Case {
        std::string text;
        std::string fits;   // the part that is exactly the frame's width
        int next;           // where the line ends (-1: the text's end)
    };
    for (const Case& k : {Case{"alpha beta", "alpha beta", -1}, Case{"abcdefgh", "abc", 3},
                          Case{"W", "W", -1}}) {
        SCOPED_TRACE(k.text);
        const CStyledText text = TextOf(k.text, style);
        const int frame = WidthOf(c, k.fits, style);
        int ascent = 0, descent = 0, width = 0;
        EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, frame), k.next);
        EXPECT_EQ(width, frame);
        // A pixel narrower takes the last character (or word) to the next line.
        EXPECT_NE(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, false, frame - 1), k.next);
    }
}

TEST(StyledTextWrapEdges, JapaneseTextWrapsBetweenItsCharactersUnderEitherInterface)
{
    // Shift-JIS: the second bytes of "本" (0x96 0x7B) and "表" (0x95 0x5C)
    // are also '{' and '\' of the Western code page.
    const std::string japanese = "\x93\xFA\x96\x7B\x8C\xEA\x95\x5C\x83\x65\x83\x4C\x83\x58\x83\x67";
    const std::string mixed = "ab\x93\xFA\x96\x7B" "c\x95\x5C\x83\x65";
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::Japanese}) {
        const InterfaceScope scope(language, language == UiLanguage::English ? CodePage::Western : CodePage::Japanese);
        SCOPED_TRACE(language == UiLanguage::English ? "Western interface" : "Japanese interface");
        Canvas c;
        const CStyledTextStyle style = StyleOf("Noto Sans CJK JP", -24, SHIFTJIS_CHARSET);
        for (const std::string& bytes : {japanese, mixed}) {
            const CStyledText text = TextOf(bytes, style);
            // Where characters begin: a lead byte (0x81-0x9F, 0xE0-0xFC)
            // takes the byte after it.
            std::vector<bool> begins(bytes.size() + 1, false);
            for (std::size_t i = 0; i < bytes.size();) {
                begins[i] = true;
                const unsigned char b = static_cast<unsigned char>(bytes[i]);
                i += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
            }
            const int wide = WidthOf(c, "\x93\xFA", style);
            ASSERT_GT(wide, 0);
            for (const int frame : {wide + wide / 2, 2 * wide + 1, 3 * wide - 1}) {
                SCOPED_TRACE(frame);
                const std::vector<int> starts = LineStarts(c, text, frame);
                ASSERT_GT(starts.size(), 1u);
                for (const int start : starts)
                    EXPECT_TRUE(begins[std::size_t(start)]) << "a line begins inside a character, at " << start;
                // No line is empty: each holds a character at least.
                for (std::size_t i = 1; i < starts.size(); ++i)
                    EXPECT_GT(starts[i], starts[i - 1]);
            }
        }
    }
}

TEST(StyledTextWrapEdges, AFontsExternalLeadingIsPartOfTheLinesDescent)
{
    Canvas c;
    // A font whose metrics ask for space between lines.
    CStyledTextStyle style;
    TEXTMETRIC tm{};
    for (const char* face : {"Arial", "Times New Roman", "DejaVu Sans", "Noto Sans CJK JP", "Liberation Serif"}) {
        style = StyleOf(face, -400, ANSI_CHARSET);
        c.ctx->SelectFont(style.m_font, 0, false);
        c.ctx->GetTextMetrics(&tm);
        c.ctx->RestoreFont();
        if (tm.tmExternalLeading > 0)
            break;
    }
    ASSERT_GT(tm.tmExternalLeading, 0) << "no font here has external leading";
    const CStyledText text = TextOf("Leading", style);
    int ascent = 0, descent = 0, width = 0;
    EXPECT_EQ(c.ctx->MeasureTextLine(&text, 0, ascent, descent, width, true, 0), -1);
    EXPECT_EQ(ascent, tm.tmAscent);
    EXPECT_EQ(descent, tm.tmDescent + tm.tmExternalLeading);
}

} // namespace
