#include "platform/Font.h"
#include "platform/FontQt.h"

#include "platform/CodePage.h"
#include "platform/GdiData.h"
#include "platform/Language.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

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

// The em size in pixels of a font whose cell (ascent + descent) is the
// given height.
int emForCellHeight(QFont font, int cell)
{
    constexpr int probe = 1000;
    font.setPixelSize(probe);
    const QFontMetricsF metrics(font);
    const double ratio = metrics.ascent() + metrics.descent();
    if (ratio <= 0)
        return cell;
    return std::max(1, int(std::lround(cell * probe / ratio)));
}

QFont qfontFor(const LOGFONTA& lf)
{
    QFont font(InstalledFaceFor(lf));
    // Japanese text in a Western face takes its glyphs from the Japanese one.
    font.setFamilies({InstalledFaceFor(lf), QStringLiteral("Noto Sans CJK JP")});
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
        font.setPixelSize(emForCellHeight(font, int(std::min<LONG>(height, kMaxHeight))));
    else
        font.setPixelSize(12);
    return font;
}

} // namespace

QFont QFontForLogFont(const LOGFONTA& font)
{
    return qfontFor(font);
}

QString InstalledFaceFor(const LOGFONTA& font)
{
    static QHash<QString, QString> cache;
    static std::mutex lock;
    const QString face = faceName(font);
    const QString key = face + QChar(u'\x1') + QString::number(font.lfCharSet) + QChar(u'\x1') +
                        QString::number(font.lfPitchAndFamily);
    {
        std::lock_guard guard(lock);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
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
    cache.insert(key, family);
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
