#include "platform/CodePage.h"
#include "platform/CodePageDropped.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

std::string AllBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(char(b));
    return bytes;
}

// Restores the system code page a test changes.
class SystemCodePage : public ::testing::Test {
protected:
    void SetUp() override { m_saved = CodePage::System(); }
    void TearDown() override { CodePage::SetSystem(m_saved); }
    int m_saved = CodePage::Western;
};

TEST(CodePageWestern, EveryByteRoundTrips)
{
    const std::string bytes = AllBytes();
    const std::u16string text = CodePage::ToUtf16(bytes, CodePage::Western);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(CodePage::FromUtf16(text, CodePage::Western), bytes);
    EXPECT_EQ(CodePage::FromQString(CodePage::ToQString(bytes, CodePage::Western), CodePage::Western), bytes);
    EXPECT_EQ(CodePage::FromUtf8(CodePage::ToUtf8(bytes, CodePage::Western), CodePage::Western), bytes);
    // One byte at a time as well: no state carries over between calls.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        EXPECT_EQ(CodePage::FromUtf16(CodePage::ToUtf16(one, CodePage::Western), CodePage::Western), one) << b;
    }
}

TEST(CodePageWestern, MapsBytesAsWindowsDoes)
{
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {
        {0x41, u'A'}, {0x00, 0x0000}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F},
        {0x90, 0x0090}, {0x9D, 0x009D}, {0x8A, 0x0160}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xB1, 0x00B1},
        {0xB2, 0x00B2}, {0xD8, 0x00D8}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        const std::string byte(1, char(c.byte));
        EXPECT_EQ(CodePage::ToUtf16(byte, CodePage::Western), std::u16string(1, c.unit)) << int(c.byte);
        EXPECT_EQ(CodePage::FromUtf16(std::u16string(1, c.unit), CodePage::Western), byte) << int(c.byte);
    }
    EXPECT_EQ(CodePage::ToUtf8("\x81\x80"s, CodePage::Western), "\xC2\x81\xE2\x82\xAC");
}

TEST(CodePageWestern, UnmappableCharactersBecomeQuestionMarks)
{
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"a\u65E5b", "a?b"},                        // a kanji has no Western byte
        {u"\U0001F600", "?"},                         // a surrogate pair is one character
        {u"x\U0001F600y\u0100", "x?y?"},
        {std::u16string{u'a', char16_t(0xD800), u'b'}, "a?b"},  // a lone high surrogate
        {std::u16string{char16_t(0xDC00)}, "?"},                 // a lone low surrogate
        {std::u16string{u'a', char16_t(0xD83D)}, "a?"},          // cut off at the end
        {std::u16string{char16_t(0x0080)}, "?"},                 // not one of the five kept controls
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePage::FromUtf16(c.text, CodePage::Western), c.bytes);
}

TEST(CodePageWestern, MalformedUtf8BecomesQuestionMarks)
{
    EXPECT_EQ(CodePage::FromUtf8("a\xFF" "b", CodePage::Western), "a?b");
    EXPECT_EQ(CodePage::FromUtf8("caf\xC3\xA9", CodePage::Western), "caf\xE9");
    const std::string cut = CodePage::FromUtf8("a\xE2\x82", CodePage::Western);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut[0], 'a');
    EXPECT_EQ(cut.find_first_not_of('?', 1), std::string::npos);
}

TEST(CodePageJapanese, MixedTextRoundTrips)
{
    // Hiragana, katakana, kanji, half-width katakana, full-width forms and ASCII.
    const std::string utf8 = "Solvane \xE5\x9B\xB3\xE9\x9D\xA2 \xE3\x81\x82\xE3\x81\x84 \xE3\x83\x86\xE3\x82\xB9"
                             "\xE3\x83\x88 \xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85 \xEF\xBC\xA1 "
                             "\xE6\xBC\xA2\xE5\xAD\x97 12.5mm\n";
    const std::string bytes = CodePage::FromUtf8(utf8, CodePage::Japanese);
    const std::string expected = "Solvane \x90\x7D\x96\xCA \x82\xA0\x82\xA2 \x83\x65\x83\x58\x83\x67 "
                                 "\xB6\xC0\xB6\xC5 \x82\x60 \x8A\xBF\x8E\x9A 12.5mm\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(CodePage::ToUtf8(bytes, CodePage::Japanese), utf8);
    const QString text = CodePage::ToQString(bytes, CodePage::Japanese);
    EXPECT_EQ(text, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    EXPECT_EQ(CodePage::FromQString(text, CodePage::Japanese), bytes);
    EXPECT_EQ(CodePage::FromUtf16(CodePage::ToUtf16(bytes, CodePage::Japanese), CodePage::Japanese), bytes);
}

TEST(CodePageJapanese, SingleBytesRoundTrip)
{
    // ASCII (the yen and overline stay backslash and tilde), half-width
    // katakana, and the five single bytes Windows keeps as private characters.
    for (int b = 0; b < 256; ++b) {
        if (CodePage::IsLeadByte((unsigned char)b, CodePage::Japanese))
            continue;
        const std::string one(1, char(b));
        const std::u16string text = CodePage::ToUtf16(one, CodePage::Japanese);
        ASSERT_EQ(text.size(), 1u) << b;
        if (b != '?') {
            EXPECT_NE(text[0], u'?') << b;
        }
        EXPECT_EQ(CodePage::FromUtf16(text, CodePage::Japanese), one) << b;
    }
    EXPECT_EQ(CodePage::ToUtf16("\\~\xA1\xDF\x80\xA0\xFD\xFF"s, CodePage::Japanese),
              (std::u16string{u'\\', u'~', 0xFF61, 0xFF9F, 0x0080, 0xF8F0, 0xF8F1, 0xF8F3}));
}

TEST(CodePageJapanese, EveryDoubleByteCharacterIsStable)
{
    // Some characters have two byte forms (the NEC and IBM extensions), so a
    // pair need not come back as itself, but what it decodes to must come
    // back to the same character, and most pairs come back unchanged.
    int mapped = 0;
    int unchanged = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!CodePage::IsLeadByte((unsigned char)lead, CodePage::Japanese))
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string pair{char(lead), char(trail)};
            const std::u16string text = CodePage::ToUtf16(pair, CodePage::Japanese);
            ASSERT_EQ(text.size(), 1u) << std::hex << lead << " " << trail;
            if (text[0] == u'?')
                continue;
            ++mapped;
            const std::string back = CodePage::FromUtf16(text, CodePage::Japanese);
            EXPECT_EQ(CodePage::ToUtf16(back, CodePage::Japanese), text) << std::hex << lead << " " << trail;
            if (back == pair)
                ++unchanged;
        }
    }
    EXPECT_GT(mapped, 9000);
    EXPECT_GT(unchanged, mapped - 500);
}

TEST(CodePageJapanese, LeadBytes)
{
    for (int b = 0; b < 256; ++b) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(CodePage::IsLeadByte((unsigned char)b, CodePage::Japanese), lead) << b;
        EXPECT_FALSE(CodePage::IsLeadByte((unsigned char)b, CodePage::Western)) << b;
    }
}

TEST(CodePageJapanese, InvalidAndTruncatedInputBecomesQuestionMarks)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"\x82"s, u"?"},                         // a lead byte alone
        {"ab\x82"s, u"ab?"},                     // cut off at the end
        {"\x82\xA0\x82"s, u"\u3042?"},
        {"\x82\n"s, u"?\n"},                     // a line break cannot be a trail byte
        {"\x82\x00z"s, std::u16string{u'?', u'\0', u'z'}},
        {"\x81\x7F"s, u"?\x7F"},                 // 0x7F is no trail byte either
        {"\x85\x40" "a"s, u"?a"},                // a well-formed pair with no character
        {"\xFC\xFC\x82\xA2"s, u"?\u3044"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePage::ToUtf16(c.bytes, CodePage::Japanese), c.text);
}

TEST(CodePageJapanese, NeverReadsPastTheEnd)
{
    // The view ends in the middle of a character; the byte after it must not
    // be taken as its trail byte.
    const std::string buffer = "\x82\xA0\x82\xA2";
    EXPECT_EQ(CodePage::ToUtf16(std::string_view(buffer.data(), 3), CodePage::Japanese), u"\u3042?");
    EXPECT_EQ(CodePage::ToQString(std::string_view(buffer.data(), 1), CodePage::Japanese), QStringLiteral("?"));
    EXPECT_EQ(CodePage::ToUtf8(std::string_view(buffer.data(), 0), CodePage::Japanese), "");
}

// A character 932 has no form for is written as Windows writes it: its best
// fit where there is one, else '?'. Only the '?' count as dropped.
TEST(CodePageJapanese, UnmappableCharactersTakeTheirBestFitOrBecomeQuestionMarks)
{
    struct Case {
        std::u16string text;
        std::string bytes;
        std::size_t dropped;
    };
    const Case cases[] = {
        {u"12.5 m\u00B2", "12.5 m2", 0},                       // superscript two
        {u"\u00B3\u00B9", "31", 0},
        {u"\u00E9\u3042\U0001F600\u0100", "e\x82\xA0?A", 1},  // accents go; an emoji has no fit
        {u"\u00C5ngstr\u00F6m", "Angstrom", 0},
        {u"\u00B5m", "\x83\xCAm", 0},                         // micro sign: the Greek mu
        {u"\u00A9 \u00AE", "c R", 0},
        {u"\u00A5", "\\", 0},                                  // the yen sign is 0x5C
        {u"\u00A2\u00A3\u00AC", "\x81\x91\x81\x92\x81\xCA", 0},  // full-width forms
        {u"\u00BD\u0E01", "??", 2},                            // one half, a Thai letter
        {u"?", "?", 0},                                        // a typed '?' is no loss
        {u"\u00B1\u00D7\u00B0", "\x81\x7D\x81\x7E\x81\x8B", 0},  // in 932 as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodePage::FromUtf16(c.text, CodePage::Japanese), c.bytes);
        std::size_t dropped = 99;
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        EXPECT_EQ(CodePage::FromQString(text, dropped, CodePage::Japanese), c.bytes);
        EXPECT_EQ(dropped, c.dropped) << CodePage::ToUtf8(c.bytes, CodePage::Japanese);
    }
    // Western keeps its own: every Latin-1 character is there, the rest '?'.
    std::size_t dropped = 0;
    EXPECT_EQ(CodePage::FromQString(QString::fromUtf8("m\u00B2\u0100"), dropped, CodePage::Western), "m\xB2?");
    EXPECT_EQ(dropped, 1u);
}

TEST(CodePageHeld, NamesEachCharacterThatIsNeitherItselfNorKept)
{
    struct Case {
        const char* text;
        int codePage;
        const char* notHeld;
    };
    const Case cases[] = {
        {"Walls", CodePage::Western, ""},
        {"Caf\u00E9 \u00D8 ?", CodePage::Western, ""},               // Latin-1 and a typed '?'
        {"\u5BDD\u5BA4 Bedroom \u5BDD", CodePage::Western, "\u5BDD\u5BA4"},  // each once, in order
        {"\u5BDD\u5BA4 Bedroom", CodePage::Japanese, ""},
        {"\u58C1 W\u00E4nde \u00D8", CodePage::Japanese, "\u00E4\u00D8"},  // likenesses are losses too
        {"m\u00B2", CodePage::Japanese, "\u00B2"},
        {"a\U0001F600b", CodePage::Western, "\U0001F600"},          // a pair of units is one character
        {"\u00B1\u00D7", CodePage::Japanese, ""},
        {"", CodePage::Western, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePage::NotHeld(QString::fromUtf8(c.text), c.codePage), QString::fromUtf8(c.notHeld)) << c.text;
}

TEST_F(SystemCodePage, DefaultsFollowTheSystemCodePage)
{
    const std::string hiragana = "\x82\xA0";
    CodePage::SetSystem(CodePage::Japanese);
    EXPECT_EQ(CodePage::System(), CodePage::Japanese);
    EXPECT_TRUE(CodePage::IsLeadByte(0x82));
    EXPECT_EQ(CodePage::ToQString(hiragana), QString(QChar(0x3042)));
    EXPECT_EQ(CodePage::FromUtf8("\xE3\x81\x82"), hiragana);

    CodePage::SetSystem(CodePage::Western);
    EXPECT_EQ(CodePage::System(), CodePage::Western);
    EXPECT_FALSE(CodePage::IsLeadByte(0x82));
    EXPECT_EQ(CodePage::ToUtf16(hiragana), (std::u16string{0x201A, 0x00A0}));

    CodePage::SetSystem(65001);  // anything else is Western
    EXPECT_EQ(CodePage::System(), CodePage::Western);
}

TEST(CodePageThreads, ConcurrentConversionsStayCorrect)
{
    const std::string western = AllBytes();
    const std::string japanese = "\x90\x7D\x96\xCA \x82\xA0 \xB6\xC0 abc \x8A\xBF\x8E\x9A";
    const std::u16string japaneseText = CodePage::ToUtf16(japanese, CodePage::Japanese);
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (CodePage::FromUtf16(CodePage::ToUtf16(western, CodePage::Western), CodePage::Western) != western)
                    ++failures[size_t(t)];
                if (CodePage::ToUtf16(japanese, CodePage::Japanese) != japaneseText)
                    ++failures[size_t(t)];
                if (CodePage::FromUtf16(japaneseText, CodePage::Japanese) != japanese)
                    ++failures[size_t(t)];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
