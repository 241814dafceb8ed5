#include "platform/Font.h"
#include "platform/FontQt.h"

#include "platform/CodePage.h"
#include "platform/GdiData.h"
#include "platform/Language.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

void SetFaceName(LOGFONTA& font, const char* face)
{
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    if (face)
        std::memcpy(font.lfFaceName, face, strnlen(face, LF_FACESIZE - 1));
}

LOGFONTA DefaultGuiLogFont()
{
    LOGFONTA font;
    font.lfWeight = FW_NORMAL;
    if (InterfaceLanguage() == UiLanguage::Japanese) {
        font.lfHeight = -12;
        font.lfCharSet = SHIFTJIS_CHARSET;
        SetFaceName(font, "MS UI Gothic");
    } else {
        font.lfHeight = -11;
        font.lfCharSet = ANSI_CHARSET;
        SetFaceName(font, "MS Shell Dlg");
    }
    return font;
}

namespace {

// Windows faces that drawings name, and the installed face shown for each.
// An empty family stands for the desktop's interface font.
struct FaceEntry {
    const char16_t* windowsFace;
    const char* family;
};

constexpr FaceEntry kFaceTable[] = {
    {u"MS PGothic", "Noto Sans CJK JP"},
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", "Noto Sans CJK JP"},   // MS PGothic in Japanese
    {u"MS Gothic", "Noto Sans Mono CJK JP"},
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", "Noto Sans Mono CJK JP"},   // MS Gothic
    {u"MS UI Gothic", "Noto Sans CJK JP"},
    {u"MS PMincho", "Noto Serif CJK JP"},
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", "Noto Serif CJK JP"},             // MS PMincho
    {u"MS Mincho", "Noto Serif CJK JP"},
    {u"\uFF2D\uFF33 \u660E\u671D", "Noto Serif CJK JP"},                   // MS Mincho
    {u"Meiryo", "Noto Sans CJK JP"},
    {u"\u30E1\u30A4\u30EA\u30AA", "Noto Sans CJK JP"},                     // Meiryo
    {u"Meiryo UI", "Noto Sans CJK JP"},
    {u"Arial", "Liberation Sans"},
    {u"Helvetica", "Liberation Sans"},
    {u"Times New Roman", "Liberation Serif"},
    {u"Times", "Liberation Serif"},
    {u"Courier New", "Liberation Mono"},
    {u"Courier", "Liberation Mono"},
    {u"Segoe UI", ""},
    {u"MS Sans Serif", ""},
    {u"MS Shell Dlg", ""},
    {u"MS Shell Dlg 2", ""},
    {u"System", ""},
};

QString faceName(const LOGFONTA& font)
{
    const size_t n = strnlen(font.lfFaceName, LF_FACESIZE);
    const int codePage = font.lfCharSet == SHIFTJIS_CHARSET ? CodePage::Japanese : CodePage::System();
    return CodePage::ToQString(std::string_view(font.lfFaceName, n), codePage);
}

// The family the desktop's interface font is drawn in. Its name may be an
// alias ("Sans Serif") that no installed family bears; first in a font's list
// of families such a name would be passed over for the next one, the
// Japanese face, so the family it resolves to is named instead.
QString interfaceFamily()
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::hasFamily(font.family()))
        return font.family();
    const QString resolved = QFontInfo(font).family();
    return resolved.isEmpty() ? font.family() : resolved;
}

QString fallbackFamily(const LOGFONTA& font)
{
    if (font.lfCharSet == SHIFTJIS_CHARSET)
        return QStringLiteral("Noto Sans CJK JP");
    if ((font.lfPitchAndFamily & 0x03) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return QStringLiteral("Liberation Mono");
    if ((font.lfPitchAndFamily & 0xF0) == FF_ROMAN)
        return QStringLiteral("Liberation Serif");
    return QStringLiteral("Liberation Sans");
}

// The answers to a question asked lately, by what was asked: a few kept,
// the oldest given up for a new one; shared by the threads that measure
// text. Texts ask about the same few fonts over and over.
template <class Key, class Value>
class RecentAnswers {
public:
    template <class Answer>
    Value For(const Key& key, Answer&& answer)
    {
        {
            std::lock_guard guard(m_lock);
            for (const auto& [known, value] : m_answers) {
                if (known == key)
                    return value;
            }
        }
        Value value = answer();
        std::lock_guard guard(m_lock);
        if (m_answers.size() < kKept)
            m_answers.emplace_back(key, value);
        else
            m_answers[m_next++ % kKept] = {key, value};
        return value;
    }

private:
    static constexpr std::size_t kKept = 32;
    std::mutex m_lock;
    std::vector<std::pair<Key, Value>> m_answers;
    std::size_t m_next = 0;
};

// The cell (ascent + descent) of a font at 1,000 pixels, by what the font
// is made of besides its size. Texts of a drawing given by their cell
// height ask for the same few fonts, and each answer measures a font that
// large.
class CellsAtProbeSize {
public:
    static constexpr int kProbe = 1000;

    double For(const QFont& font, const QString& face)
    {
        return m_cells.For(Key{face, font.weight(), font.italic(), font.underline(), font.strikeOut()}, [&] {
            QFont probe = font;
            probe.setPixelSize(kProbe);
            const QFontMetricsF metrics(probe);
            return metrics.ascent() + metrics.descent();
        });
    }

private:
    struct Key {
        QString face;
        int weight;
        bool italic;
        bool underline;
        bool strikeOut;
        bool operator==(const Key&) const = default;
    };
    RecentAnswers<Key, double> m_cells;
};

// The em size in pixels of a font (of that installed face first) whose
// cell (ascent + descent) is the given height.
int emForCellHeight(const QFont& font, const QString& face, int cell)
{
    // Kept past the end of the process, as the faces are.
    static auto* const cells = new CellsAtProbeSize;
    const double ratio = cells->For(font, face);
    if (ratio <= 0)
        return cell;
    return std::max(1, int(std::lround(cell * CellsAtProbeSize::kProbe / ratio)));
}

QFont makeQFont(const LOGFONTA& lf)
{
    const QString face = InstalledFaceFor(lf);
    QFont font(face);
    // Japanese text in a Western face takes its glyphs from the Japanese one.
    font.setFamilies({face, QStringLiteral("Noto Sans CJK JP")});
    if (lf.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp<LONG>(LONG(lf.lfWeight), 1, 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setKerning(false);
    // Sizes beyond any screen stay drawable (and measurable) instead of
    // asking the font engine for glyphs of absurd size.
    // (A copy: std::min takes references, and the record is packed.)
    constexpr LONG kMaxHeight = 16384;
    const LONG height = lf.lfHeight;
    if (height < 0)
        font.setPixelSize(int(std::min<std::int64_t>(-std::int64_t(height), kMaxHeight)));
    else if (height > 0)
        font.setPixelSize(emForCellHeight(font, face, int(std::min<LONG>(height, kMaxHeight))));
    else
        font.setPixelSize(12);
    return font;
}

// The fonts made for logical fonts lately. A drawing's texts and labels
// ask for the same few fonts over and over; a font handed out again shares
// what the font engine found for it the first time, rather than being made
// and looked up anew for every text measured.
class RecentFonts {
public:
    QFont For(const LOGFONTA& lf) { return m_fonts.For(keyOf(lf), [&] { return makeQFont(lf); }); }

private:
    // The logical font with its face name up to its end (what follows the
    // end says nothing), and the code page the name is read in.
    struct Key {
        LOGFONTA font;
        int codePage = 0;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const LOGFONTA& lf)
    {
        Key key;
        key.font = lf;
        const std::size_t n = strnlen(lf.lfFaceName, LF_FACESIZE);
        std::memset(key.font.lfFaceName + n, 0, LF_FACESIZE - n);
        key.codePage = lf.lfCharSet == SHIFTJIS_CHARSET ? CodePage::Japanese : CodePage::System();
        return key;
    }
    RecentAnswers<Key, QFont> m_fonts;
};

QFont qfontFor(const LOGFONTA& lf)
{
    // Kept past the end of the process, as the faces are.
    static auto* const fonts = new RecentFonts;
    return fonts->For(lf);
}

} // namespace

QFont QFontForLogFont(const LOGFONTA& font)
{
    return qfontFor(font);
}

namespace {

// What the installed face of a logical font is found from: the face name's
// bytes (up to its end), the code page they are read in, the character
// set and the pitch and family.
struct FaceKey {
    std::array<char, LF_FACESIZE> face{};
    int codePage = 0;
    BYTE charSet = 0;
    BYTE pitchAndFamily = 0;
    auto operator<=>(const FaceKey&) const = default;
};

FaceKey faceKeyOf(const LOGFONTA& font)
{
    FaceKey key;
    std::memcpy(key.face.data(), font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    key.codePage = font.lfCharSet == SHIFTJIS_CHARSET ? CodePage::Japanese : CodePage::System();
    key.charSet = font.lfCharSet;
    key.pitchAndFamily = font.lfPitchAndFamily;
    return key;
}

} // namespace

QString InstalledFaceFor(const LOGFONTA& font)
{
    // Looked up by the bytes, before any text is made of them. (Kept past
    // the end of the process.)
    static auto* const cache = new std::map<FaceKey, QString>;
    static std::mutex lock;
    const FaceKey key = faceKeyOf(font);
    {
        std::lock_guard guard(lock);
        const auto it = cache->find(key);
        if (it != cache->end())
            return it->second;
    }
    const QString face = faceName(font);
    QString family;
    bool known = false;
    for (const FaceEntry& e : kFaceTable) {
        if (face.compare(QString::fromUtf16(e.windowsFace), Qt::CaseInsensitive) == 0) {
            family = *e.family ? QString::fromLatin1(e.family) : interfaceFamily();
            known = true;
            break;
        }
    }
    if (!known)
        family = !face.isEmpty() && QFontDatabase::hasFamily(face) ? face : fallbackFamily(font);
    std::lock_guard guard(lock);
    cache->insert_or_assign(key, family);
    return family;
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font)
{
    if (!font)
        return false;
    m_hObject = std::make_shared<FontData>(*font);
    return true;
}

const QFont& FontData::Font() const
{
    if (!m_font)
        m_font = qfontFor(logFont);
    return *m_font;
}

HGDIOBJ MakeStockFont(const LOGFONTA& font)
{
    auto data = std::make_shared<FontData>(font);
    data->stock = true;
    return data;
}

BOOL CFont::GetLogFont(LOGFONTA* out) const
{
    auto* data = DataOf<FontData>(m_hObject, GdiObjectData::Kind::Font);
    if (!data || !out)
        return false;
    *out = data->logFont;
    return true;
}
