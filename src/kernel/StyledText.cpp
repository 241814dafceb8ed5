/*
 * Keeps text as two parallel arrays, bytes and style indices, over a shared style table, and
 * edits, walks, rescales and archives them. Edits that bring a style get its index from AddStyle,
 * then change both arrays at the same position, so the arrays stay equally long and the indices
 * valid. Editing works on single bytes, while stepping and case changes use LeadAt to keep
 * double-byte characters whole. Edits leave unused styles in the table; CopyFrom builds one
 * without them.
 */
#include "kernel/StyledText.h"

#include "platform/Archive.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Gdi.h"
#include "platform/Palette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

IMPLEMENT_SERIAL(CStyledText, CObject, 1)

namespace {

constexpr char kLineBreak = 10;

// Whether the byte at pos starts a double-byte character in the code page
// of its own style's character set (not the interface's: a text keeps the
// code page it was made in).
bool LeadAt(const std::vector<char>& chars, const std::vector<std::int16_t>& indices,
            const std::vector<CStyledTextStyle>& styles, int pos)
{
    // The position must lie inside the text, as it is not checked here. An index outside the table
    // falls back to the system code page instead of reading past the styles.
    const std::int16_t index = indices[size_t(pos)];
    const int codePage = index >= 0 && size_t(index) < styles.size()
                             ? CodePage::OfCharSet(styles[size_t(index)].m_font.lfCharSet)
                             : CodePage::System();
    return CodePage::IsLeadByte(static_cast<unsigned char>(chars[size_t(pos)]), codePage);
}

// The runtime's single-byte classes in the C locale: ASCII only.
bool IsSpace(char c)
{
    // The range runs from byte 9 to 13 and so includes the line break, which lets title case start
    // a new word on each line.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
char ToUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
char ToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

CStyledText::CStyledText() = default;
CStyledText::~CStyledText() = default;

void CStyledText::CheckPosition(int pos, bool endAllowed) const
{
    // The end position suits insertion and deletion but has no character to read or replace, so
    // those callers pass false.
    if (pos < 0 || pos > GetLength() || (pos == GetLength() && !endAllowed))
        throw CInvalidArgException("position outside the text");
}

int CStyledText::AddStyle(const CStyledTextStyle& style)
{
    const auto found = std::find(m_styles.begin(), m_styles.end(), style);
    if (found != m_styles.end())
        return int(found - m_styles.begin());
    // The test comes before the append, so the highest index handed out is 32766, which fits the
    // 16-bit array. A style already present is still found in a full table.
    if (m_styles.size() >= size_t(kMaxStyles))
        throw CInvalidArgException("a text holds at most 32767 styles");
    m_styles.push_back(style);
    return int(m_styles.size()) - 1;
}

int CStyledText::AppendChar(char c, const CStyledTextStyle& style)
{
    const int index = AddStyle(style);
    m_styleIndices.push_back(std::int16_t(index));
    m_chars.push_back(c);
    return GetLength() - 1;
}

void CStyledText::AppendChars(const char* chars, int count, const CStyledTextStyle& style)
{
    if (count < 0)
        throw CInvalidArgException("characters outside the text");
    // An empty run returns before AddStyle, so it leaves no unused style behind.
    if (count == 0)
        return;
    const std::int16_t index = std::int16_t(AddStyle(style));
    m_styleIndices.insert(m_styleIndices.end(), size_t(count), index);
    m_chars.insert(m_chars.end(), chars, chars + count);
}

void CStyledText::InsertChar(int pos, char c, const CStyledTextStyle& style)
{
    // The style is added before the position is checked, so a refused position still leaves it in
    // the table. SetCharAt works in the same order.
    const int index = AddStyle(style);
    CheckPosition(pos, true);
    m_styleIndices.insert(m_styleIndices.begin() + pos, std::int16_t(index));
    m_chars.insert(m_chars.begin() + pos, c);
}

void CStyledText::DeleteChars(int pos, int count)
{
    CheckPosition(pos, true);
    // Comparing with the length left after pos avoids the overflow that pos + count could give. At
    // the end position only a count of 0 passes.
    if (count < 0 || count > GetLength() - pos)
        throw CInvalidArgException("characters outside the text");
    m_styleIndices.erase(m_styleIndices.begin() + pos, m_styleIndices.begin() + pos + count);
    m_chars.erase(m_chars.begin() + pos, m_chars.begin() + pos + count);
}

void CStyledText::GetCharAt(int pos, char& c, CStyledTextStyle& style) const
{
    CheckPosition(pos, false);
    c = m_chars[size_t(pos)];
    style = m_styles[size_t(m_styleIndices[size_t(pos)])];
}

void CStyledText::SetCharAt(int pos, char c, const CStyledTextStyle& style)
{
    const int index = AddStyle(style);
    CheckPosition(pos, false);
    m_styleIndices[size_t(pos)] = std::int16_t(index);
    m_chars[size_t(pos)] = c;
}

void CStyledText::GetStyleAt(int pos, CStyledTextStyle& style) const
{
    CheckPosition(pos, false);
    style = m_styles[size_t(m_styleIndices[size_t(pos)])];
}

void CStyledText::SetStyleAt(int pos, const CStyledTextStyle& style)
{
    const int index = AddStyle(style);
    CheckPosition(pos, false);
    m_styleIndices[size_t(pos)] = std::int16_t(index);
}

int CStyledText::FirstCharIndex() const
{
    return IsEmpty() ? -1 : 0;
}

int CStyledText::NextCharIndex(int pos) const
{
    if (pos < 0 || pos >= GetLength())
        return -1;
    // A lead byte in the last entry has no trail byte: at position 2 of a 3-byte text the step
    // gives 4, past the end, so the answer is -1.
    const int next = pos + (LeadAt(m_chars, m_styleIndices, m_styles, pos) ? 2 : 1);
    return next > GetLength() ? -1 : next;
}

int CStyledText::PrevCharIndex(int pos) const
{
    if (IsEmpty() || pos <= 0)
        return -1;
    pos = std::min(pos, GetLength());
    int previous = -1;
    // For a single byte, a lead and trail pair and another single byte, with pos 3, the walk
    // visits 0 and 1 and returns 1. The cost grows with pos, as each call starts at 0.
    for (int i = 0; i < pos; i += LeadAt(m_chars, m_styleIndices, m_styles, i) ? 2 : 1)
        previous = i;
    return previous;
}

void CStyledText::GetStyleRun(int& pos, CString& run, CStyledTextStyle& style, bool& lineBreak) const
{
    run.clear();
    const int length = GetLength();
    if (pos >= 0 && pos < length) {
        const std::int16_t index = m_styleIndices[size_t(pos)];
        style = m_styles[size_t(index)];
        const int start = pos;
        // For "ab", a break and "cd" in one style, the calls give "ab" with pos 3 and a break,
        // "cd" with pos 5 and none, then the closing empty run with pos -1. A run that starts on a
        // break is empty but still steps over it.
        while (pos < length && m_chars[size_t(pos)] != kLineBreak && m_styleIndices[size_t(pos)] == index)
            ++pos;
        run.assign(m_chars.data() + start, size_t(pos - start));
        lineBreak = pos < length && m_chars[size_t(pos)] == kLineBreak;
        if (lineBreak)
            ++pos;
        return;
    }
    // The closing empty run, in the last character's style.
    if (length > 0)
        style = m_styles[size_t(m_styleIndices.back())];
    pos = -1;
    lineBreak = true;
}

void CStyledText::CopyFrom(const CStyledText& other)
{
    // RemoveAll would otherwise empty the source before it is read.
    if (&other == this)
        return;
    RemoveAll();
    m_styleIndices.reserve(other.m_chars.size());
    m_chars.reserve(other.m_chars.size());
    for (size_t i = 0; i < other.m_chars.size(); ++i)
        AppendChar(other.m_chars[i], other.m_styles[size_t(other.m_styleIndices[i])]);
}

void CStyledText::RemoveAll()
{
    // Swapping with an empty temporary gives the memory back as well, where clear() would keep the
    // capacity.
    std::vector<CStyledTextStyle>().swap(m_styles);
    std::vector<std::int16_t>().swap(m_styleIndices);
    std::vector<char>().swap(m_chars);
}

void CStyledText::ChangeCase(int kind, int first, int last)
{
    if (kind != kUpperCase && kind != kLowerCase && kind != kTitleCase)
        return;
    const int length = GetLength();
    // In an empty text this makes last -1, so the loop below does not run.
    if (last < 0 || last >= length)
        last = length - 1;
    if (first < 0)
        first = 0;
    bool wordStart = true;
    // Characters are found from the start of the text, so that a trail byte
    // is never taken for a letter.
    for (int i = 0; i < length && i <= last; i += LeadAt(m_chars, m_styleIndices, m_styles, i) ? 2 : 1) {
        if (i < first)
            continue;
        char& c = m_chars[size_t(i)];
        const bool singleByte = !LeadAt(m_chars, m_styleIndices, m_styles, i);
        if (kind == kUpperCase) {
            if (singleByte)
                c = ToUpper(c);
        } else if (kind == kLowerCase) {
            if (singleByte)
                c = ToLower(c);
        } else if (singleByte && IsSpace(c)) {
            wordStart = true;
        } else {
            // Any character that is not white space ends the word start, also a digit or a
            // double-byte one: "3D VIEW" becomes "3d View".
            if (singleByte)
                c = wordStart ? ToUpper(c) : ToLower(c);
            wordStart = false;
        }
    }
}

void CStyledText::ScaleFontHeights(const ScalePair& ratio, double factor)
{
    if (ratio.denominator == 0)
        return;
    // Scaling the table once covers every character that uses it. Two styles may become equal, as
    // heights 10 and 11 at 1:2 both give 5; they keep separate entries and the indices stay valid.
    for (CStyledTextStyle& style : m_styles) {
        double h = style.m_font.lfHeight;
        if (factor != 0.0)
            h *= factor;
        // Negative heights keep their sign: -40 at 1:3 gives -13.33 and becomes -13.
        const double scaled = std::trunc(double(ratio.numerator) * h / double(ratio.denominator));
        // A height no font can have stays a height.
        const double limit = double(std::numeric_limits<LONG>::max());
        // NaN is tested first because clamp would pass it on and converting it to LONG is
        // undefined. The clamp keeps very large results inside LONG for the same reason.
        LONG height = std::isnan(scaled) ? style.m_font.lfHeight : LONG(std::clamp(scaled, -limit, limit));
        style.m_font.lfHeight = height == 0 ? 1 : height;
    }
}

void CStyledText::ResolvePaletteColors(const CPalette& palette)
{
    // Only the table changes, so the characters and their indices need no update. A colour that is
    // already RGB is left alone.
    for (CStyledTextStyle& style : m_styles) {
        if (IsPaletteIndex(style.m_color))
            style.m_color = palette.ResolveColor(style.m_color);
    }
}

bool CStyledText::IsEqual(const CStyledText& other) const
{
    if (m_chars != other.m_chars)
        return false;
    // The tables may order or hold their styles differently: what counts is
    // the style each character shows.
    for (size_t i = 0; i < m_chars.size(); ++i)
        if (!(m_styles[size_t(m_styleIndices[i])] == other.m_styles[size_t(other.m_styleIndices[i])]))
            return false;
    return true;
}

void CStyledText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeRecords(ar, m_styles);
        SerializeRecords(ar, m_styleIndices);
        SerializeRecords(ar, m_chars);
        return;
    }
    // Loading fills separate arrays, so a failed read or a refused text leaves the current one
    // intact.
    std::vector<CStyledTextStyle> styles;
    std::vector<std::int16_t> indices;
    std::vector<char> chars;
    SerializeRecords(ar, styles);
    SerializeRecords(ar, indices);
    SerializeRecords(ar, chars);
    // The accessors use indices without checking them against the table, so a negative or too
    // large one must be refused here. Three empty arrays pass as an empty text.
    const bool sound = styles.size() <= size_t(kMaxStyles) && indices.size() == chars.size() &&
                       std::all_of(indices.begin(), indices.end(), [&](std::int16_t index) {
                           return index >= 0 && size_t(index) < styles.size();
                       });
    if (!sound)
        throw CArchiveException(CArchiveException::genericException, "malformed styled text");
    m_styles = std::move(styles);
    m_styleIndices = std::move(indices);
    m_chars = std::move(chars);
}
