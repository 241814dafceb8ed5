#pragma once
// The body of a text object: characters in the system code page, each with
// its own style (colour and font). Three arrays: the style table (the
// distinct styles in the order first added), one 16-bit style index per
// character, and the characters. Byte 10 breaks a line; a double-byte
// character takes two entries, lead and trail byte, each with its index.
// The view's in-place editor edits it character by character and puts it on
// the clipboard in its archive form; the drawing context and the file
// writers read it run by run.
//
// Positions are byte positions, 0 up to the length (the end position). A
// position outside the text throws CInvalidArgException.

#include "kernel/ScalePair.h"
#include "kernel/StyledTextStyle.h"
#include "platform/CString.h"
#include "platform/Object.h"

#include <cstdint>
#include <vector>

class CArchive;
class CPalette;

class CStyledText : public CObject {
    DECLARE_SERIAL(CStyledText)
public:
    // The most styles a text can hold: what a 16-bit index can name.
    static constexpr int kMaxStyles = 32767;

    // The case changes of ChangeCase (the text parameters' case values).
    enum Case { kUpperCase = 0, kLowerCase = 1, kTitleCase = 2 };

    CStyledText();
    ~CStyledText() override;
    CStyledText(const CStyledText&) = default;
    CStyledText& operator=(const CStyledText&) = default;

    // The index of the first style equal in all 64 bytes, appended when
    // there is none. A table already holding kMaxStyles styles refuses a new
    // one with CInvalidArgException.
    int AddStyle(const CStyledTextStyle& style);
    // AddStyle, then the character at the end; returns its position.
    int AppendChar(char c, const CStyledTextStyle& style);
    // AddStyle once, then the characters at the end, all in that style: a
    // text built run by run looks its styles up once a run, not once a
    // character.
    void AppendChars(const char* chars, int count, const CStyledTextStyle& style);
    // AddStyle, then the character at the position (the end appends).
    void InsertChar(int pos, char c, const CStyledTextStyle& style);
    // Removes count characters from the position; the style table stays.
    void DeleteChars(int pos, int count);
    void GetCharAt(int pos, char& c, CStyledTextStyle& style) const;
    // AddStyle, then the character and its style replace the position's.
    void SetCharAt(int pos, char c, const CStyledTextStyle& style);
    void GetStyleAt(int pos, CStyledTextStyle& style) const;
    // AddStyle, then the style replaces the position's (the style is added
    // even when the position is refused).
    void SetStyleAt(int pos, const CStyledTextStyle& style);

    bool IsEmpty() const { return m_chars.empty(); }
    int GetLength() const { return int(m_chars.size()); }

    // Stepping by character in the system code page. FirstCharIndex is 0,
    // or -1 for an empty text. NextCharIndex is the position after the
    // character at pos (two bytes on for a lead byte; the end position is a
    // valid answer), -1 past the end. PrevCharIndex is the start of the
    // character ending before pos, found from the start of the text so that
    // a trail byte is never taken for a character; -1 at the start.
    int FirstCharIndex() const;
    int NextCharIndex(int pos) const;
    int PrevCharIndex(int pos) const;

    // Reads the text run by run: from pos, the characters up to a line break
    // or a change of style index, in the first one's style. A line break ends
    // the run, is stepped over and sets lineBreak; otherwise pos stays on the
    // next run's first byte. At the end comes one empty run in the last
    // character's style with lineBreak set, and pos becomes -1. Start at
    // FirstCharIndex and call while pos is not -1.
    void GetStyleRun(int& pos, CString& run, CStyledTextStyle& style, bool& lineBreak) const;

    // Rebuilt from the other text character by character: the table holds
    // only the styles in use, in the order of first use.
    void CopyFrom(const CStyledText& other);
    // No characters and no styles.
    void RemoveAll();

    // Changes the case of the characters from first to last inclusive (last
    // below 0 or past the end: the last character; first below 0: 0), by
    // kind: upper, lower, or title (the first letter after white space upper
    // case, the others lower); other kinds change nothing. Only the ASCII
    // letters of single-byte characters change: double-byte characters are
    // stepped over whole. Styles stay.
    void ChangeCase(int kind, int first, int last);

    // Every style's lfHeight h (times the factor when it is not 0) becomes
    // numerator x h / denominator, truncated toward zero; 0 becomes 1.
    void ScaleFontHeights(const ScalePair& ratio, double factor);

    // Every style with a palette-index colour takes that entry's RGB value
    // (the index's full 16 bits; black past the palette's end).
    void ResolvePaletteColors(const CPalette& palette);

    // The same characters, each in the same style (whatever the order of
    // the two style tables): the in-place editor commits only a changed text.
    bool IsEqual(const CStyledText& other) const;

    // The three arrays in the collections' form: a count, then the records
    // as they stand (64 bytes per style, an int16 per index, a byte per
    // character). Reading refuses a text whose two per-character arrays
    // differ in length, whose indices lie outside its table or whose table
    // holds more than kMaxStyles styles (genericException); the text
    // changes only on success.
    void Serialize(CArchive& ar) override;

    const std::vector<CStyledTextStyle>& Styles() const { return m_styles; }
    const std::vector<std::int16_t>& StyleIndices() const { return m_styleIndices; }
    const std::vector<char>& Chars() const { return m_chars; }

private:
    void CheckPosition(int pos, bool endAllowed) const;

    std::vector<CStyledTextStyle> m_styles;
    std::vector<std::int16_t> m_styleIndices;
    std::vector<char> m_chars;
};
