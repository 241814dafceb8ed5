// The import's texts: single-line texts, attributes, constant attribute
// definitions and multiline texts become text objects with a styled body.
// The text style gives the font (an SHX font is named after its file), the
// entity its colour; the string's formatting codes give colours, fonts,
// bold, italic, underline, line breaks, stacked fractions and the special
// characters. The frame is measured with the program's own text layout,
// placed by the CAD alignment and turned with the text.

#include "formats/dxf/OpenDWGio.h"

#include "document/SolvaneDoc.h"
#include "formats/dxf/DwgImportHost.h"
#include "formats/dxf/DwgImportMath.h"
#include "ids/StringIds.h"
#include "kernel/StyledText.h"
#include "kernel/StyledTextStyle.h"
#include "kernel/TextParams.h"
#include "model/VQText.h"
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/CodePageDropped.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "platform/Font.h"
#include "platform/Resources.h"
#include "render/DocMapper.h"
#include "render/DrawContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string_view>

namespace {

constexpr COLORREF kGreyOf255 = 0xB3B3B3;
// A text's frame reaches this far (3 points) beyond its characters.
constexpr std::int64_t kTextMargin = 3 * 65536;


// Half away from zero.
Fixed NearestFixed(double v)
{
    const double f = v * 65536.0;
    if (!(f == f))
        return 0;
    return Fixed(std::clamp(std::round(f), -2147483648.0, 2147483647.0));
}

Fixed ClampFixed(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A face name from a font file: "romans.shx" names the face "romans".
std::string FaceOfFontFile(std::string name)
{
    if (name.size() >= 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".shx") {
            const std::size_t dot = name.rfind('.');
            name.erase(dot);
        }
    }
    return name;
}

// A text's turn as seen from above, in the drawing's plane, and whether its
// own plane seen from there mirrors it. Its x and y directions go through
// the axes of its extrusion: a text on a plane tilted away is turned as its
// baseline shows, and one seen from below (its plane's x running against
// the world's) reads mirrored, so it is turned to read along its baseline
// the other way and set on the other side of its anchor, where its
// characters lie.
struct TextTurn {
    double rotation = 0.0;
    bool mirrored = false;
};

TextTurn TurnInPlan(const cad::Text& e)
{
    const cad::Vector3& n = e.normal;
    if (std::fabs(n.x) + std::fabs(n.y) <= 1e-10 && n.z > 0.0)
        return {e.rotation, false};
    const cad::ObjectAxes axes(n);
    const double c = std::cos(e.rotation);
    const double s = std::sin(e.rotation);
    const cad::Point3 x = axes.ToWorld(c, s, 0.0);
    const cad::Point3 y = axes.ToWorld(-s, c, 0.0);
    if (!(std::hypot(y.x, y.y) > 1e-9)) {
        // A plane seen edge on with the text's up direction toward the
        // viewer: its run is all that shows.
        if (!(std::hypot(x.x, x.y) > 1e-9))
            return {e.rotation, false};
        return {std::atan2(x.y, x.x), false};
    }
    const bool mirrored = x.x * y.y - x.y * y.x < 0.0;
    // The characters run along the baseline as it shows (on a plane tilted
    // away, the run and the up direction seen from above are no longer
    // square); a mirrored text reads the other way along it.
    if (std::hypot(x.x, x.y) > 1e-9)
        return {mirrored ? std::atan2(-x.y, -x.x) : std::atan2(x.y, x.x), mirrored};
    return {std::atan2(y.y, y.x) - std::numbers::pi / 2.0, mirrored};
}

// The frame of a text of width w and height h (16.16) at the anchor, by the
// justification (0 left, 1 centre, 2 right) and alignment (0 top, 1 middle,
// 2 bottom).
LongRect FrameAt(const LongPoint& anchor, std::int64_t w, std::int64_t h, int justification, int alignment)
{
    std::int64_t left = anchor.x;
    std::int64_t right = anchor.x;
    std::int64_t top = anchor.y;
    std::int64_t bottom = anchor.y;
    const std::int64_t halfW = MulDiv(int(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX)), 0x10000, 0x20000);
    const std::int64_t halfH = MulDiv(int(std::clamp<std::int64_t>(h, INT32_MIN, INT32_MAX)), 0x10000, 0x20000);
    if (justification == 1) {
        left -= halfW;
        right += halfW;
    } else if (justification == 2) {
        left = anchor.x - w;
    } else {
        right = anchor.x + w;
    }
    if (alignment == 1) {
        top -= halfH;
        bottom += halfH;
    } else if (alignment == 2) {
        top = anchor.y - h;
    } else {
        bottom = anchor.y + h;
    }
    return LongRect{ClampFixed(left), ClampFixed(top), ClampFixed(right), ClampFixed(bottom)};
}

// The parser of a text string's formatting codes.
class StyledTextBuilder {
public:
    StyledTextBuilder(std::string_view s, CStyledText& t, const CStyledTextStyle& initial)
        : m_s(s), m_t(t), m_style(initial), m_codePage(CodePage::OfCharSet(initial.m_font.lfCharSet))
    {
    }

    int Build(bool& truncated);

private:
    // Appends one character in the style; false once the text is full.
    bool Append(char c, const CStyledTextStyle& style);
    bool Append(char c) { return Append(c, m_style); }
    // The position of the next ";" from `from`, or npos.
    std::size_t Semicolon(std::size_t from) const { return m_s.find(';', from); }
    // A code at i (the backslash); the position after it, or npos when it
    // is left open (then taken as plain text).
    std::size_t Code(std::size_t i);
    std::size_t Font(std::size_t i);
    static int Hex(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::string_view m_s;
    CStyledText& m_t;
    CStyledTextStyle m_style;
    std::vector<CStyledTextStyle> m_saved;
    // The code page of the text's bytes, that of its character set.
    int m_codePage;
    int m_count = 0;
    bool m_full = false;
};

bool StyledTextBuilder::Append(char c, const CStyledTextStyle& style)
{
    if (m_full)
        return false;
    if (m_t.GetLength() >= kMaxImportedTextChars) {
        m_full = true;
        return false;
    }
    try {
        m_t.AppendChar(c, style);
    } catch (const CInvalidArgException&) {
        // The table of styles is full.
        m_full = true;
        return false;
    }
    if (c != '\n')
        ++m_count;
    return true;
}

std::size_t StyledTextBuilder::Font(std::size_t i)
{
    // "\F" name, then "|" flags or ";".
    const std::size_t end = Semicolon(i + 2);
    if (end == std::string_view::npos)
        return end;
    const std::size_t bar = m_s.find('|', i + 2);
    const std::size_t nameEnd = (bar != std::string_view::npos && bar < end) ? bar : end;
    const std::string face = FaceOfFontFile(std::string(m_s.substr(i + 2, nameEnd - (i + 2))));
    std::memset(m_style.m_font.lfFaceName, 0, sizeof m_style.m_font.lfFaceName);
    SetFaceName(m_style.m_font, face.c_str());
    for (std::size_t k = nameEnd; k < end; ++k) {
        const char f = m_s[k];
        const bool digit = k + 1 < end && m_s[k + 1] >= '0' && m_s[k + 1] <= '9';
        if (!digit)
            continue;
        if (f == 'b')
            m_style.m_font.lfWeight = m_s[k + 1] == '0' ? 400 : 700;
        else if (f == 'i')
            m_style.m_font.lfItalic = m_s[k + 1] == '0' ? 0 : 1;
        else
            continue;
        ++k;
    }
    return end + 1;
}

std::size_t StyledTextBuilder::Code(std::size_t i)
{
    constexpr std::size_t npos = std::string_view::npos;
    const char d = m_s[i + 1];
    switch (d) {
    case 'A':
    case 'H':
    case 'Q':
    case 'T':
    case 'W': {
        // Alignment, height, oblique angle, tracking and width: each with
        // its value up to ";", none of it text.
        const std::size_t end = Semicolon(i + 2);
        return end == npos ? npos : end + 1;
    }
    case 'c': {
        // A colour of its own (red in the low byte, then green and blue).
        const std::size_t end = Semicolon(i + 2);
        if (end == npos)
            return npos;
        std::uint32_t rgb = 0;
        const std::string_view digits = m_s.substr(i + 2, end - (i + 2));
        std::from_chars(digits.data(), digits.data() + digits.size(), rgb);
        m_style.m_color = COLORREF(rgb & 0xFFFFFF);
        return end + 1;
    }
    case 'C': {
        const std::size_t end = Semicolon(i + 2);
        if (end == npos)
            return npos;
        int n = 0;
        const std::string_view digits = m_s.substr(i + 2, end - (i + 2));
        std::from_chars(digits.data(), digits.data() + digits.size(), n);
        const int index = n & 0xFF;
        m_style.m_color = index == 7 ? AciToRGB(0) : index == 255 ? kGreyOf255 : AciToRGB(index);
        return end + 1;
    }
    case 'F':
    case 'f':
        return Font(i);
    case 'L':
        m_style.m_font.lfUnderline = 1;
        return i + 2;
    case 'l':
    case 'I':
    case 'i':
        m_style.m_font.lfUnderline = 0;
        return i + 2;
    case 'M':
    case 'm': {
        std::size_t k = i + 2;
        if (k < m_s.size() && m_s[k] == '+')
            ++k;
        if (k + 5 > m_s.size() || !(m_s[k] >= '0' && m_s[k] <= '9'))
            return npos;
        int v = 0;
        for (std::size_t h = k + 1; h < k + 5; ++h) {
            const int x = Hex(m_s[h]);
            if (x < 0)
                return npos;
            v = v * 16 + x;
        }
        Append(char(v >> 8));
        Append(char(v & 0xFF));
        return k + 5;
    }
    case 'P':
    case 'p':
    case 'N':
        // A line break; "\N" ends a column, whose text the next follows on
        // a line of its own.
        Append('\n');
        return i + 2;
    case '~':
        // A space that does not break.
        Append(' ');
        return i + 2;
    case 'S':
    case 's': {
        const std::size_t end = Semicolon(i + 2);
        if (end == npos)
            return npos;
        for (std::size_t k = i + 2; k < end; ++k)
            Append(m_s[k] == '#' ? '/' : m_s[k]);
        return end + 1;
    }
    case 'U':
    case 'u': {
        std::size_t k = i + 2;
        if (k < m_s.size() && m_s[k] == '+')
            ++k;
        if (k + 4 > m_s.size())
            return npos;
        for (std::size_t h = k; h < k + 4; ++h) {
            if (Hex(m_s[h]) < 0)
                return npos;
        }
        return k + 4;
    }
    case '\\':
    case '{':
    case '}':
        Append(d);
        return i + 2;
    default:
        if ((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))
            return i + 2;
        return npos;
    }
}

int StyledTextBuilder::Build(bool& truncated)
{
    if (m_s.size() >= 2 && m_s.front() == '{' && m_s.back() == '}') {
        m_s = m_s.substr(1, m_s.size() - 2);
        // The outer braces open the first level; nothing was saved for it.
        m_saved.push_back(m_style);
    }
    const std::size_t n = m_s.size();
    std::size_t i = 0;
    while (i < n && !m_full) {
        const char c = m_s[i];
        // A double-byte character is never taken apart: its second byte
        // may look like a brace or a backslash.
        if (CodePage::IsLeadByte(static_cast<unsigned char>(c), m_codePage) && i + 1 < n) {
            Append(c);
            Append(m_s[i + 1]);
            i += 2;
            continue;
        }
        if (c == '}' && !m_saved.empty()) {
            m_style = m_saved.back();
            m_saved.pop_back();
            ++i;
            continue;
        }
        if (c == '{' && i + 1 < n && m_s[i + 1] == '\\') {
            m_saved.push_back(m_style);
            ++i;
            continue;
        }
        if (c == '\\' && i + 1 < n) {
            const std::size_t next = Code(i);
            if (next != std::string_view::npos) {
                i = next;
                continue;
            }
            // Left open: plain text.
            Append(c);
            ++i;
            continue;
        }
        if (c == '%' && i + 2 < n && m_s[i + 1] == '%') {
            const char k = m_s[i + 2];
            if (k == '%') {
                Append('%');
                i += 3;
                continue;
            }
            if (k >= '0' && k <= '9') {
                if (i + 4 < n && m_s[i + 3] >= '0' && m_s[i + 3] <= '9' && m_s[i + 4] >= '0' && m_s[i + 4] <= '9') {
                    const int code = (k - '0') * 100 + (m_s[i + 3] - '0') * 10 + (m_s[i + 4] - '0');
                    if (code == 127)
                        Append('E');
                    else if (code > 0 && code < 256)
                        Append(char(code));
                    i += 5;
                    continue;
                }
                // Fewer than three digits: plain text.
                Append(c);
                ++i;
                continue;
            }
            switch (k) {
            case 'c':
            case 'C': {
                CStyledTextStyle symbol = m_style;
                std::memset(symbol.m_font.lfFaceName, 0, sizeof symbol.m_font.lfFaceName);
                SetFaceName(symbol.m_font, "Symbol");
                Append(char(198), symbol);
                break;
            }
            case 'd':
            case 'D':
            case 'p':
            case 'P': {
                // The degree and plus-minus signs in the text's code page.
                const std::u16string sign(1, (k == 'd' || k == 'D') ? u'\u00B0' : u'\u00B1');
                for (char b : CodePage::FromUtf16(sign, m_codePage))
                    Append(b);
                break;
            }
            case 'u':
            case 'U':
                m_style.m_font.lfUnderline = 1;
                break;
            default:
                break;
            }
            i += 3;
            continue;
        }
        Append(c);
        ++i;
    }
    truncated = m_full && i < n;
    return m_count;
}

} // namespace

// The measuring context of the import's texts: a screen-like device context
// with the document's mapper, made once an import.
struct COpenDWGio::TextMeasure {
    explicit TextMeasure(CSolvaneDoc* doc) : mapper(doc), context((dc.CreateCompatibleDC(nullptr), &dc), &mapper, TablesOf(doc))
    {
    }
    CDC dc;
    CDocMapper mapper;
    CDrawContext context;
};

void COpenDWGio::DeleteTextMeasure(TextMeasure* measure)
{
    delete measure;
}

COpenDWGio::TextMeasure& COpenDWGio::Measure()
{
    if (!m_measure)
        m_measure.reset(new TextMeasure(m_pDoc));
    return *m_measure;
}

int COpenDWGio::BuildStyledText(const std::string& s, CStyledText& t, const CStyledTextStyle& initial,
                                bool* truncated)
{
    bool cut = false;
    const int count = StyledTextBuilder(s, t, initial).Build(cut);
    if (truncated)
        *truncated = cut;
    return count;
}

std::string COpenDWGio::SystemText(const std::string& utf8, int& codePage)
{
    codePage = CodePage::System();
    std::string text = CodePage::FromUtf8(utf8, codePage);
    if (CodePage::ToUtf8(text, codePage) == utf8)
        return text;
    // A text the other language's code page holds whole is kept in that
    // one (its font takes that code page's character set).
    const int other = codePage == CodePage::Japanese ? CodePage::Western : CodePage::Japanese;
    std::string inOther = CodePage::FromUtf8(utf8, other);
    if (CodePage::ToUtf8(inOther, other) == utf8) {
        codePage = other;
        return inOther;
    }
    // A character neither holds becomes its nearest likeness ("\u0101" ->
    // "a" under 932) or '?': either way the text no longer reads back as the
    // file wrote it. It keeps the code page that loses fewer characters.
    ++m_textsLosingChars;
    const QString characters = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::size_t lostHere = 0;
    std::size_t lostThere = 0;
    CodePage::FromQString(characters, lostHere, codePage);
    std::string there = CodePage::FromQString(characters, lostThere, other);
    if (lostThere < lostHere) {
        codePage = other;
        return there;
    }
    return text;
}

void COpenDWGio::ReportTextCut()
{
    if (m_textCutReported)
        return;
    m_textCutReported = true;
    m_host.ShowError(LoadQString(kMsgImportTextCut).arg(kMaxImportedTextChars));
}

LOGFONTA COpenDWGio::TextFont(double height, std::int32_t style, double& size) const
{
    double hx = height;
    double hy = 0.0;
    m_xform.TransformVector(hx, hy);
    size = std::hypot(hx, hy) * 1.3888888888888888;
    if (!std::isfinite(size))
        size = 0.0;
    // The document's font record for everything but what the style gives.
    LOGFONTA font = TextParams().m_font;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    font.lfWidth = 0;
    font.lfEscapement = 0;
    font.lfOrientation = 0;
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
    const int whole = int(std::clamp(size, 0.0, 1e6));
    font.lfHeight = -std::max(2, MulDiv(whole, 96, 72));
    font.lfWeight = 400;
    font.lfItalic = 0;
    std::string face = "BigFont";
    if (style >= 0 && std::size_t(style) < m_pDb->textStyles.size()) {
        const cad::TextStyle& s = m_pDb->textStyles[std::size_t(style)];
        font.lfWeight = s.bold ? 700 : 400;
        font.lfItalic = s.italic ? 1 : 0;
        font.lfPitchAndFamily = BYTE(s.pitchAndFamily);
        if (!s.typeface.empty())
            face = CodePage::FromUtf8(s.typeface);
        else if (!s.fontFile.empty())
            face = FaceOfFontFile(CodePage::FromUtf8(s.fontFile));
    }
    SetFaceName(font, face.c_str());
    return font;
}

COLORREF COpenDWGio::TextColour(const cad::Entity& entity)
{
    CVQText probe;
    ApplyEntityAttributes(probe, entity, false, false);
    return COLORREF(probe.GetPenModel().m_value);
}

void COpenDWGio::ConvertText(const cad::Text& e, CLayer* layer)
{
    if (e.Type() == cad::EntityType::Attribute && static_cast<const cad::Attribute&>(e).IsInvisible())
        return;
    if (e.Type() == cad::EntityType::AttributeDefinition
        && !static_cast<const cad::AttributeDefinition&>(e).IsConstant())
        return;
    const int u = e.horizontalMode;
    const int v = e.verticalMode;
    const bool atPosition = u == 3 || u == 5 || (u == 0 && v == 0);
    const LongPoint anchor = ToLongPoint(atPosition ? e.position : e.alignmentPoint, true);
    const TextTurn turn = TurnInPlan(e);
    int justification = (u == 1 || u == 4) ? 1 : u == 2 ? 2 : 0;
    if (turn.mirrored)
        justification = 2 - justification;
    const int alignment = (v == 2 || u == 4) ? 1 : v == 3 ? 0 : 2;

    double size = 0.0;
    CStyledTextStyle initial;
    initial.m_font = TextFont(e.height, e.style, size);
    initial.m_color = TextColour(e);
    CStyledText body;
    bool truncated = false;
    int codePage = 0;
    const std::string bytes = SystemText(e.text, codePage);
    initial.m_font.lfCharSet = CodePage::CharSetOf(codePage);
    if (BuildStyledText(bytes, body, initial, &truncated) == 0)
        return;
    if (truncated)
        ReportTextCut();

    auto text = std::make_unique<CVQText>(CVQText::kAutoResize);
    TextParams params;
    params.m_hJustify = BYTE(justification);
    params.m_vJustify = BYTE(alignment);
    params.m_lineSpacing = TextParams::kSpacingSingle;
    text->SetTextParams(params);
    text->GetBody().CopyFrom(body);

    TextMeasure& measure = Measure();
    RECT measured{};
    measure.context.MeasureStyledText(&text->GetBody(), params, measured, true, 0);
    if (u == 3) {
        // An aligned text fills the run between its two points: its
        // characters are scaled, height and width alike, to that length.
        const LongPoint end = ToLongPoint(e.alignmentPoint, true);
        const double run = std::hypot(double(end.x) - anchor.x, double(end.y) - anchor.y) / 65536.0;
        const double natural = double(measured.right) - measured.left;
        const double factor = natural > 0.0 ? run / natural : 0.0;
        if (std::isfinite(factor) && factor > 0.0 && std::fabs(factor - 1.0) > 1e-6) {
            CStyledTextStyle scaled = initial;
            scaled.m_font = TextFont(e.height * factor, e.style, size);
            scaled.m_font.lfCharSet = initial.m_font.lfCharSet;
            CStyledText fitted;
            if (BuildStyledText(bytes, fitted, scaled) > 0) {
                text->GetBody().CopyFrom(fitted);
                measure.context.MeasureStyledText(&text->GetBody(), params, measured, true, 0);
            }
        }
    }
    const std::int64_t w = (std::int64_t(measured.right) - measured.left + 6) * 65536;
    const std::int64_t h = (std::int64_t(measured.bottom) - measured.top + 6) * 65536;
    LongRect frame = FrameAt(anchor, w, h, justification, alignment);
    // The text is drawn within the frame's margins: a left text's frame
    // starts, and a right text's ends, a margin beyond the anchor, so that
    // its characters start or end on it.
    if (justification == 0) {
        frame.left = ClampFixed(std::int64_t(frame.left) - kTextMargin);
        frame.right = ClampFixed(std::int64_t(frame.right) - kTextMargin);
    } else if (justification == 2) {
        frame.left = ClampFixed(std::int64_t(frame.left) + kTextMargin);
        frame.right = ClampFixed(std::int64_t(frame.right) + kTextMargin);
    }
    if (alignment == 2 && v == 0) {
        // The baseline onto the anchor: the frame goes down by what lies
        // below its first line's baseline, the line's descent and the
        // frame's margin, measured in the fonts the text is drawn with.
        // The frame is turned afterwards, so the move turns with it.
        int ascent = 0;
        int descent = 0;
        int width = 0;
        measure.context.MeasureTextLine(&text->GetBody(), text->GetBody().FirstCharIndex(), ascent, descent, width,
                                        true, 0);
        const Fixed down = ClampFixed(std::clamp<std::int64_t>(h - std::int64_t(ascent) * 65536 - kTextMargin, 0, h));
        frame.top = ClampFixed(std::int64_t(frame.top) + down);
        frame.bottom = ClampFixed(std::int64_t(frame.bottom) + down);
    }

    const Fixed angle =
        WrapFixedAngle(ImportFixed((m_xform.GetRotationAngle() + turn.rotation) * kDegreesPerRadian + 180.0));
    for (int k = 0; k < 4; ++k)
        text->SetShapePoint(k, RotatePointAbout(frame.GetCorner(k), angle, anchor));
    text->m_rotation = angle;

    text->UpdateExtents();
    if (e.Type() == cad::EntityType::Attribute)
        ApplyEntityAttributes(*text, e, true, false);
    if (e.invisible) {
        PenModel pen = text->GetPenModel();
        pen.m_kind = kPaintNone;
        text->SetPenModel(pen);
    }
    AddShapeToTarget(layer, text.release());
}

void COpenDWGio::ConvertMText(const cad::MText& e, CLayer* layer)
{
    const double factor = e.lineSpacingFactor;
    const std::int16_t spacing = factor < 1.2 ? 0 : factor < 1.7 ? 1 : 2;
    const int a = e.attachment;
    const int justification = (a == 2 || a == 5 || a == 8) ? 1 : (a == 3 || a == 6 || a == 9) ? 2 : 0;
    const int alignment = (a == 4 || a == 5 || a == 6) ? 1 : (a == 7 || a == 8 || a == 9) ? 2 : 0;

    double size = 0.0;
    CStyledTextStyle initial;
    initial.m_font = TextFont(e.height, e.style, size);
    initial.m_color = TextColour(e);
    CStyledText body;
    bool truncated = false;
    int codePage = 0;
    const std::string bytes = SystemText(e.contents, codePage);
    initial.m_font.lfCharSet = CodePage::CharSetOf(codePage);
    if (BuildStyledText(bytes, body, initial, &truncated) == 0)
        return;
    if (truncated || e.cut)
        ReportTextCut();

    TextParams params;
    params.m_hJustify = BYTE(justification);
    params.m_vJustify = BYTE(alignment);
    params.m_lineSpacing = spacing;

    std::int64_t w = 0;
    std::int64_t h = 0;
    std::int32_t mode = CVQText::kAutoResize;
    if (e.actualHeight != 0.0 || e.actualWidth != 0.0) {
        mode = CVQText::kFixedFrame;
        const double across = e.actualWidth != 0.0 ? e.actualWidth : e.actualHeight;
        const double down = e.actualHeight != 0.0 ? e.actualHeight : e.actualWidth;
        double wx = across;
        double wy = 0.0;
        m_xform.TransformVector(wx, wy);
        double hx = 0.0;
        double hy = down;
        m_xform.TransformVector(hx, hy);
        w = NearestFixed(std::hypot(wx, wy) + 2.0 * size + 6.0);
        h = NearestFixed(std::hypot(hx, hy) + 0.5 * size + 6.0);
    } else {
        RECT measured{};
        Measure().context.MeasureStyledText(&body, params, measured, true, 0);
        w = (std::int64_t(measured.right) - measured.left + 6) * 65536;
        h = (std::int64_t(measured.bottom) - measured.top + 6) * 65536;
    }
    const LongPoint anchor = ToLongPoint(e.location, true);
    const LongRect frame = FrameAt(anchor, w, h, justification, alignment);

    auto text = std::make_unique<CVQText>(mode);
    text->SetTextParams(params);
    text->GetBody().CopyFrom(body);

    double dx = e.direction.x;
    double dy = e.direction.y;
    if (std::fabs(dx) == 1.0)
        dy = 0.0;
    else if (std::fabs(dy) == 1.0)
        dx = 0.0;
    m_xform.TransformVector(dx, dy);
    const Fixed angle = WrapFixedAngle(ImportFixed(std::atan2(-dy, dx) * kDegreesPerRadian));
    for (int k = 0; k < 4; ++k)
        text->SetShapePoint(k, RotatePointAbout(frame.GetCorner(k), angle, anchor));
    text->m_rotation = angle;
    text->UpdateExtents();
    if (e.invisible) {
        PenModel pen = text->GetPenModel();
        pen.m_kind = kPaintNone;
        text->SetPenModel(pen);
    }
    AddShapeToTarget(layer, text.release());
}
