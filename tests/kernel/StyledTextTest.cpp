/*
 * Exercises a text stored as bytes, each with a 16-bit index into a table of shared styles. Small
 * helpers build texts one byte at a time and turn them back into strings or style runs, which the
 * tests then compare with literal tables. Editing grows the style table without dropping unused
 * entries, while copying builds a compact one, and several tests depend on that difference.
 * Stepping and case changes take the code page from the character's style, so those tests set the
 * system code page to a conflicting value. The archive tests write the expected bytes by hand and
 * check that a refused load leaves the old text in place.
 */
#include "kernel/StyledText.h"

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Gdi.h"
#include "platform/Palette.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a style that differs from the others just in what the caller passes. strncpy fills the
// rest of the copied range with zeros, which matters because bytes after the face name's
// terminator take part in style comparison.
CStyledTextStyle Style(COLORREF color, LONG height = -16, const char* face = "Arial")
{
    CStyledTextStyle style;
    style.m_color = color;
    style.m_font.lfHeight = height;
    style.m_font.lfWeight = 400;
    std::strncpy(style.m_font.lfFaceName, face, LF_FACESIZE - 1);
    return style;
}

// These three share height, weight and face, so colour alone tells them apart.
const CStyledTextStyle kRed = Style(RGB(255, 0, 0));
const CStyledTextStyle kBlue = Style(RGB(0, 0, 255));
const CStyledTextStyle kGreen = Style(RGB(0, 255, 0));

// Appends byte by byte, so a double-byte character takes two positions and two style indices. An
// empty string gives a text with no characters and no styles.
CStyledText Text(std::string_view chars, const CStyledTextStyle& style = kRed)
{
    CStyledText text;
    for (char c : chars)
        text.AppendChar(c, style);
    return text;
}

// Copies by range, not up to a terminator, so line breaks and other control bytes are kept.
std::string CharsOf(const CStyledText& text)
{
    return std::string(text.Chars().begin(), text.Chars().end());
}

// Runs the code page of a test and restores the previous one.
class CodePageScope {
public:
    // The initialiser reads the old code page before the body replaces it. The setting is global
    // to the process and would otherwise leak into later tests.
    explicit CodePageScope(int codePage) : m_previous(CodePage::System()) { CodePage::SetSystem(codePage); }
    // Runs on early exits too, such as a failed ASSERT, and restores the page found at
    // construction even if the test has switched pages again since.
    ~CodePageScope() { CodePage::SetSystem(m_previous); }

private:
    int m_previous;
};

TEST(StyledText, EqualStylesShareOneEntry)
{
    CStyledText text;
    // AppendChar returns the position of the new character, not its style index, hence 0 and then
    // 1 although both characters use style 0.
    EXPECT_EQ(text.AppendChar('a', kRed), 0);
    EXPECT_EQ(text.AppendChar('b', Style(RGB(255, 0, 0))), 1);
    EXPECT_EQ(text.Styles().size(), 1u);
    EXPECT_EQ(text.StyleIndices(), (std::vector<std::int16_t>{0, 0}));

    // A byte after the face name's terminator makes another style.
    CStyledTextStyle stray = kRed;
    // The visible name is still "Arial"; only the last byte of the buffer differs. Styles are
    // therefore compared over the whole buffer and not as strings.
    stray.m_font.lfFaceName[LF_FACESIZE - 1] = 'x';
    text.AppendChar('c', stray);
    EXPECT_EQ(text.Styles().size(), 2u);
    // Adding a known style returns its existing index, so the table does not grow.
    EXPECT_EQ(text.AddStyle(kRed), 0);
    EXPECT_EQ(text.AddStyle(stray), 1);
}

struct TextRun {
    std::string text;
    COLORREF color;
    // True when the run ends its line. The line break itself is left out of text.
    bool lineBreak;
    // Position where the following run starts, or -1 after the last one. A consumed line break
    // counts, so "AB\n" gives 3 and not 2.
    int next;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

std::ostream& operator<<(std::ostream& os, const TextRun& r)
{
    // The stream is set back to decimal after the colour, because next and whatever the test
    // framework prints afterwards use the same stream.
    return os << "{\"" << r.text << "\" " << std::hex << r.color << std::dec << (r.lineBreak ? " break " : " ")
              << r.next << "}";
}

std::vector<TextRun> RunsOf(const CStyledText& text)
{
    std::vector<TextRun> runs;
    // GetStyleRun moves pos forward by reference and sets it to -1 at the end. An empty text
    // starts at -1, so the loop body is skipped and no runs result.
    for (int pos = text.FirstCharIndex(); pos != -1;) {
        CString run;
        CStyledTextStyle style;
        bool lineBreak = false;
        text.GetStyleRun(pos, run, style, lineBreak);
        // pos has already been advanced here, so the value stored is the start of the next run.
        runs.push_back({run, style.m_color, lineBreak, pos});
    }
    return runs;
}

TEST(StyledText, StyleRuns)
{
    const COLORREF red = kRed.m_color;
    const COLORREF blue = kBlue.m_color;
    CStyledText mixed = Text("AB");
    mixed.AppendChar('C', kBlue);
    mixed.AppendChar('\n', kBlue);
    mixed.AppendChar('D', kRed);
    // The break has another style than the characters before it. It does not make a run of its
    // own: "AB" stays one red run with a break, and blue appears in the closing empty run.
    CStyledText breakStyle = Text("AB");
    breakStyle.AppendChar('\n', kBlue);

    struct Case {
        const char* what;
        CStyledText text;
        // A non-empty text ends with an extra empty run that has lineBreak set and next at -1, in
        // the style of the last character. "AB" thus gives two runs, the first one stopping at
        // position 2 without a break.
        std::vector<TextRun> runs;
    } cases[] = {
        {"one line", Text("AB"), {{"AB", red, false, 2}, {"", red, true, -1}}},
        {"a final line break", Text("AB\n"), {{"AB", red, true, 3}, {"", red, true, -1}}},
        {"the last run in the line break's style", breakStyle, {{"AB", red, true, 3}, {"", blue, true, -1}}},
        {"a style change inside a line",
         mixed,
         {{"AB", red, false, 2}, {"C", blue, true, 4}, {"D", red, false, 5}, {"", red, true, -1}}},
        {"empty lines", Text("\n\nX"), {{"", red, true, 1}, {"", red, true, 2}, {"X", red, false, 3}, {"", red, true, -1}}},
        {"an empty text", CStyledText(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunsOf(c.text), c.runs) << c.what;
}

TEST(StyledText, DeletingKeepsTheTableAndCopyingRebuildsIt)
{
    CStyledText text;
    text.AddStyle(kGreen);
    text.AppendChar('a', kBlue);
    text.AppendChar('b', kRed);
    text.AppendChar('c', kBlue);
    // Removes one character from position 0. The table keeps green, blue and red, although green
    // was not used by any character even before.
    text.DeleteChars(0, 1);
    EXPECT_EQ(CharsOf(text), "bc");
    EXPECT_EQ(text.Styles().size(), 3u);

    // The copy keeps the styles in use in the order of first use.
    CStyledText copy;
    copy.AppendChar('z', kGreen);
    // Replaces the old content of copy, including its green style. In "bc" red is used first, so
    // it becomes index 0 although it stood last in the source table.
    copy.CopyFrom(text);
    EXPECT_EQ(CharsOf(copy), "bc");
    ASSERT_EQ(copy.Styles().size(), 2u);
    EXPECT_EQ(copy.Styles()[0], kRed);
    EXPECT_EQ(copy.Styles()[1], kBlue);
    EXPECT_EQ(copy.StyleIndices(), (std::vector<std::int16_t>{0, 1}));

    text.DeleteChars(0, 2);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.Styles().size(), 3u);
    // Copying from an empty text clears the table as well, even though the source still holds
    // three styles.
    copy.CopyFrom(text);
    EXPECT_TRUE(copy.Styles().empty());

    copy.CopyFrom(copy);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(StyledText, EditingByPosition)
{
    CStyledText text = Text("ace");
    text.InsertChar(1, 'b', kBlue);
    // Position 4 equals the current length, so this insertion appends. The text goes from "abce"
    // to "abcef", and SetCharAt then turns the 'e' into 'd'.
    text.InsertChar(4, 'f', kRed);
    text.SetCharAt(3, 'd', kGreen);
    EXPECT_EQ(CharsOf(text), "abcdf");
    char c = 0;
    CStyledTextStyle style;
    text.GetCharAt(1, c, style);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(style, kBlue);
    text.SetStyleAt(0, kGreen);
    text.GetStyleAt(0, style);
    EXPECT_EQ(style, kGreen);

    // Positions outside the text; SetStyleAt still adds its style first.
    EXPECT_THROW(text.GetCharAt(5, c, style), CInvalidArgException);
    EXPECT_THROW(text.GetStyleAt(-1, style), CInvalidArgException);
    // The length is 5, so 5 would still be a valid place to insert and 6 is the first invalid one.
    EXPECT_THROW(text.InsertChar(6, 'x', kRed), CInvalidArgException);
    // Position 3 plus count 3 reaches 6, past the length of 5. The call throws rather than
    // deleting the two characters that exist.
    EXPECT_THROW(text.DeleteChars(3, 3), CInvalidArgException);
    EXPECT_THROW(text.DeleteChars(1, -1), CInvalidArgException);
    const CStyledTextStyle fresh = Style(RGB(1, 1, 1));
    EXPECT_THROW(text.SetStyleAt(9, fresh), CInvalidArgException);
    // The failed call has still enlarged the table, so a caller that catches the exception is left
    // with an unused style.
    EXPECT_EQ(text.Styles().back(), fresh);
    EXPECT_EQ(CharsOf(text), "abcdf");
}

// "a", katakana A (lead 0x83, trail 0x41 'A'), "b", katakana TSU (0x83,
// trail 0x63 'c'), "c": trail bytes in the ASCII letter range.
const std::string kJapanese = "a\x83\x41" "b\x83\x63" "c";

TEST(StyledText, SteppingByCharacter)
{
    // A character's code page is that of its own style's character set,
    // whatever the system's.
    CodePageScope scope(CodePage::Western);
    CStyledTextStyle japanese = kRed;
    japanese.m_font.lfCharSet = SHIFTJIS_CHARSET;
    const CStyledText text = Text(kJapanese, japanese);
    std::vector<int> forward;
    // The length check is needed because the step from the last character returns 7, the end
    // position, and -1 comes only one step later.
    for (int pos = text.FirstCharIndex(); pos != -1 && pos < text.GetLength(); pos = text.NextCharIndex(pos))
        forward.push_back(pos);
    EXPECT_EQ(forward, (std::vector<int>{0, 1, 3, 4, 6}));
    EXPECT_EQ(text.NextCharIndex(6), 7) << "the last character steps to the end";
    EXPECT_EQ(text.NextCharIndex(7), -1) << "past the end";
    EXPECT_EQ(text.PrevCharIndex(7), 6);
    // Going back from 6 must land on 4, the lead byte. Byte 5 is 0x63, an ordinary 'c' when read
    // alone, so looking at the previous byte by itself is not enough.
    EXPECT_EQ(text.PrevCharIndex(6), 4);
    EXPECT_EQ(text.PrevCharIndex(4), 3);
    EXPECT_EQ(text.PrevCharIndex(3), 1);
    EXPECT_EQ(text.PrevCharIndex(1), 0);
    EXPECT_EQ(text.PrevCharIndex(0), -1);

    // A lead byte with nothing after it cannot be stepped over.
    EXPECT_EQ(Text("a\x83", japanese).NextCharIndex(1), -1);
    const CStyledText empty;
    EXPECT_EQ(empty.FirstCharIndex(), -1);
    EXPECT_EQ(empty.NextCharIndex(0), -1);
    EXPECT_EQ(empty.PrevCharIndex(0), -1);

    // In 1252 every byte is a character, under the Japanese system too.
    CodePage::SetSystem(CodePage::Japanese);
    CStyledTextStyle western = kRed;
    western.m_font.lfCharSet = ANSI_CHARSET;
    const CStyledText plain = Text(kJapanese, western);
    EXPECT_EQ(plain.NextCharIndex(1), 2);
    EXPECT_EQ(plain.PrevCharIndex(3), 2);
}

TEST(StyledText, ChangingCase)
{
    struct Case {
        const char* what;
        int codePage;
        std::string text;
        // 0 makes upper case, 1 lower case and 2 capitalises words; -1 leaves the text as typed.
        int kind;
        int first;
        // Inclusive, so 2 to 3 changes two characters of "abcdef". -1 means up to the end, and a
        // value past the end is cut back to it.
        int last;
        // In code page 1252 the byte 0x63 is a letter and becomes 0x43. In 932 the same byte is
        // the second half of a character and must stay, or the text would show a different
        // character.
        std::string want;
    } cases[] = {
        {"title", 1252, "hELLO wORLD", 2, 0, -1, "Hello World"},
        {"title after tabs and line breaks", 1252, "one\ttwo\nthree", 2, 0, -1, "One\tTwo\nThree"},
        {"as typed", 1252, "hELLO", -1, 0, -1, "hELLO"},
        {"upper", 1252, "mixed Case 1", 0, 0, -1, "MIXED CASE 1"},
        {"lower", 1252, "MIXED Case", 1, 0, -1, "mixed case"},
        {"a range", 1252, "abcdef", 0, 2, 3, "abCDef"},
        {"last past the end", 1252, "abc", 0, 1, 99, "aBC"},
        {"accented letters stay", 1252, "\xE9t\xE9", 0, 0, -1, "\xE9T\xE9"},
        {"single bytes in 1252", 1252, kJapanese, 0, 0, -1, "A\x83\x41" "B\x83\x43" "C"},
        {"upper leaves trail bytes", 932, kJapanese, 0, 0, -1, "A\x83\x41" "B\x83\x63" "C"},
        {"lower leaves trail bytes", 932, "A\x83\x41" "B", 1, 0, -1, "a\x83\x41" "b"},
        {"a double-byte character ends the word start", 932, "ab \x83\x41" "cd ef", 2, 0, -1,
         "Ab \x83\x41" "cd Ef"},
        {"a range starting on a trail byte", 932, kJapanese, 0, 2, -1, "a\x83\x41" "B\x83\x63" "C"},
        {"half-width katakana are single bytes", 932, "\xB1z", 0, 0, -1, "\xB1Z"},
    };
    for (const Case& c : cases) {
        // The text's code page is its styles' character set; the system's
        // is the other one, which must not matter.
        CodePageScope scope(c.codePage == 932 ? CodePage::Western : CodePage::Japanese);
        CStyledTextStyle red = kRed;
        CStyledTextStyle blue = kBlue;
        red.m_font.lfCharSet = blue.m_font.lfCharSet = c.codePage == 932 ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        CStyledText text = Text(c.text, red);
        // Gives the first character its own style, so the indices are not all equal and the check
        // below would notice if they were reset or moved.
        text.SetStyleAt(0, blue);
        const std::vector<std::int16_t> styles = text.StyleIndices();
        text.ChangeCase(c.kind, c.first, c.last);
        EXPECT_EQ(CharsOf(text), c.want) << c.what;
        EXPECT_EQ(text.StyleIndices(), styles) << c.what;
    }
}

TEST(StyledText, ScalingFontHeights)
{
    struct Case {
        const char* what;
        LONG height;
        // Numerator and denominator. A zero denominator leaves the height as it is instead of
        // dividing.
        ScalePair ratio;
        // An extra multiplier, where 0 means that none is applied. For -16 with 3/2 and 0.5 the
        // result is -12.
        double factor;
        // A height that truncates to 0 becomes 1, since a zero lfHeight asks GDI for a default
        // size. -1 scaled by 1/3 thus gives 1, with the sign lost. Results too large for the type
        // stop at -2147483647.
        LONG want;
    } cases[] = {
        {"half", -16, {1, 2}, 0, -8},
        {"a third of one pixel stays one", -1, {1, 3}, 0, 1},
        {"truncated toward zero", -10, {1, 3}, 0, -3},
        {"the factor first", -16, {3, 2}, 0.5, -12},
        {"the factor alone", -16, {1, 1}, 2, -32},
        {"no denominator leaves it", -16, {1, 0}, 0, -16},
        {"far too large saturates", -2000000000, {100, 1}, 0, -2147483647},
    };
    for (const Case& c : cases) {
        CStyledText text;
        text.AddStyle(Style(0, c.height));
        text.ScaleFontHeights(c.ratio, c.factor);
        EXPECT_EQ(text.Styles()[0].m_font.lfHeight, c.want) << c.what;
    }
}

TEST(StyledText, PaletteColoursUseTheWholeIndex)
{
    std::vector<PALETTEENTRY> entries(300);
    entries[5] = {10, 20, 30, 0};
    // A decoy: 260 cut down to eight bits is 4, so an index that lost its high byte would pick up
    // this colour instead of entry 260.
    entries[4] = {1, 1, 1, 0};
    entries[260] = {40, 50, 60, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(entries.data(), int(entries.size())));
    CStyledText text;
    text.AddStyle(Style(PALETTEINDEX(5)));
    text.AddStyle(Style(PALETTEINDEX(260)));
    text.AddStyle(Style(RGB(7, 8, 9)));
    // Lies beyond the 300 entries and resolves to black, while the plain RGB colour above passes
    // through unchanged.
    text.AddStyle(Style(PALETTEINDEX(400)));
    text.ResolvePaletteColors(palette);
    EXPECT_EQ(text.Styles()[0].m_color, RGB(10, 20, 30));
    EXPECT_EQ(text.Styles()[1].m_color, RGB(40, 50, 60));
    EXPECT_EQ(text.Styles()[2].m_color, RGB(7, 8, 9));
    EXPECT_EQ(text.Styles()[3].m_color, RGB(0, 0, 0));
}

std::string StyleBytes(const CStyledTextStyle& style)
{
    // Takes the raw memory of the structure, because that is the form the archive stores. A change
    // to the members or their layout therefore changes the format and breaks the byte comparisons.
    return std::string(reinterpret_cast<const char*>(&style), sizeof style);
}

TEST(StyledText, ArchiveFormIsByteExact)
{
    // Two styles in use and one no character uses any more.
    CStyledText text;
    text.AppendChar('A', kRed);
    text.AppendChar('\n', kGreen);
    text.AppendChar('B', kBlue);
    // Leaves green in the table without a user. It is still written, and the indices become 0, 2,
    // 2; dropping it on saving would renumber blue.
    text.SetStyleAt(1, kBlue);
    // The layout is a count and the styles, a count and one 16-bit index per character, then a
    // count and the character bytes.
    const QByteArray expected = Bytes()
                                    .w(3)
                                    .raw(StyleBytes(kRed) + StyleBytes(kGreen) + StyleBytes(kBlue))
                                    .w(3).w(0).w(2).w(2)
                                    .w(3).raw("A\nB");
    const QByteArray stored = Store([&](CArchive& ar) { text.Serialize(ar); });
    EXPECT_EQ(stored, expected);

    CStyledText read;
    Load(stored, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.Styles(), text.Styles());
    EXPECT_EQ(read.StyleIndices(), text.StyleIndices());
    EXPECT_EQ(read.Chars(), text.Chars());
    EXPECT_EQ(Store([&](CArchive& ar) { read.Serialize(ar); }), stored);

    // As an object: the class name once, then the same bytes.
    const QByteArray object = Store([&](CArchive& ar) { ar << static_cast<const CObject*>(&text); });
    EXPECT_EQ(object, QByteArray(Bytes().newClass("CStyledText")) + expected);
    // The archive creates this object while loading, and the test owns it and has to delete it.
    CStyledText* back = nullptr;
    Load(object, [&](CArchive& ar) { ar >> back; });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Chars(), text.Chars());
    delete back;
}

TEST(StyledText, ArchiveTakesLongCounts)
{
    CStyledText text = Text(std::string(70000, 'x'));
    const QByteArray stored = Store([&](CArchive& ar) { text.Serialize(ar); });
    // Offset 66 is the 2-byte style count plus one 64-byte style. 70000 does not fit in 16 bits,
    // so the count is written as the marker 0xFFFF followed by a 32-bit value.
    EXPECT_EQ(stored.mid(66, 6), QByteArray(Bytes().w(0xFFFF).d(70000)));
    CStyledText read;
    Load(stored, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetLength(), 70000);
}

TEST(StyledText, ArchiveRefusesInconsistentTexts)
{
    const std::string one = StyleBytes(kRed);
    const std::string two = one + StyleBytes(kBlue);
    Bytes tooMany;
    // One more than a signed 16-bit index can name. The colours differ, so the refusal cannot be
    // avoided by merging equal styles.
    tooMany.w(32768);
    for (int i = 0; i < 32768; ++i)
        tooMany.raw(StyleBytes(Style(COLORREF(i))));
    tooMany.w(0).w(0);

    struct Case {
        const char* what;
        QByteArray bytes;
        // Contradictory contents give the generic cause, while data that simply runs out gives
        // endOfFile. The word 0xFFFF used as an index reads as -1 and is refused.
        CArchiveException::Cause cause;
    } cases[] = {
        {"more indices than characters", Bytes().w(1).raw(one).w(2).w(0).w(0).w(1).raw("a"),
         CArchiveException::genericException},
        {"more characters than indices", Bytes().w(1).raw(one).w(1).w(0).w(2).raw("ab"),
         CArchiveException::genericException},
        {"an index past the table", Bytes().w(2).raw(two).w(2).w(0).w(2).w(2).raw("ab"),
         CArchiveException::genericException},
        {"a negative index", Bytes().w(1).raw(one).w(1).w(0xFFFF).w(1).raw("a"), CArchiveException::genericException},
        {"indices without styles", Bytes().w(0).w(1).w(0).w(1).raw("a"), CArchiveException::genericException},
        {"more styles than an index can name", tooMany, CArchiveException::genericException},
        {"characters cut short", Bytes().w(1).raw(one).w(2).w(0).w(0).w(2).raw("a"), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        // Existing content must survive a failed load, so Serialize may not replace it before
        // everything has been read and checked.
        CStyledText text = Text("keep");
        EXPECT_EQ(LoadError(c.bytes, [&](CArchive& ar) { text.Serialize(ar); }), c.cause) << c.what;
        EXPECT_EQ(CharsOf(text), "keep") << c.what;
        EXPECT_EQ(text.Styles().size(), 1u) << c.what;
    }
}

TEST(StyledText, AFullTableRefusesNewStyles)
{
    // A table of 32767 styles, the most the index can name.
    Bytes bytes;
    bytes.w(CStyledText::kMaxStyles);
    for (int i = 0; i < CStyledText::kMaxStyles; ++i)
        bytes.raw(StyleBytes(Style(COLORREF(i))));
    bytes.w(0).w(0);
    CStyledText text;
    Load(bytes, [&](CArchive& ar) { text.Serialize(ar); });
    ASSERT_EQ(text.Styles().size(), size_t(CStyledText::kMaxStyles));

    // The table is full, but this style is already in it, at the last index 32766. The search has
    // to come before the check for space, otherwise the call would throw.
    EXPECT_EQ(text.AppendChar('a', Style(COLORREF(CStyledText::kMaxStyles - 1))), 0);
    EXPECT_EQ(text.StyleIndices().back(), CStyledText::kMaxStyles - 1);
    // Neither this colour nor this height occurs in the table. The exception must come before the
    // character is added, or it would be left without a style.
    EXPECT_THROW(text.AppendChar('b', Style(RGB(1, 2, 3), -99)), CInvalidArgException);
    EXPECT_EQ(CharsOf(text), "a");
    EXPECT_EQ(text.Styles().size(), size_t(CStyledText::kMaxStyles));
}

} // namespace

namespace {

TEST(StyledText, EqualTextsCompareByWhatEachCharacterShows)
{
    // The same characters in the same styles, their tables in other orders.
    CStyledText a;
    a.AppendChar('x', kBlue);
    a.AppendChar('y', kRed);
    CStyledText b;
    // Puts red first, so b stores the indices 1, 0 where a stores 0, 1. Comparing the raw indices
    // or the tables would wrongly call the texts different.
    b.AddStyle(kRed);
    b.AppendChar('x', kBlue);
    b.AppendChar('y', kRed);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(b.IsEqual(a));
    EXPECT_TRUE(CStyledText().IsEqual(CStyledText()));
    CStyledText recoloured = b;
    // Changes only the second character, so a comparison that stopped after the first one would
    // miss it.
    recoloured.SetStyleAt(1, kGreen);
    EXPECT_FALSE(a.IsEqual(recoloured));
    EXPECT_FALSE(a.IsEqual(Text("xy", kBlue)));
    EXPECT_FALSE(a.IsEqual(Text("x", kBlue)));
}

} // namespace
