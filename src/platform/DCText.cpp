#include "platform/DCPrivate.h"

#include "platform/CodePage.h"

#include <QFontMetrics>

#include <numbers>
#include <string_view>
#include <utility>

using namespace DCPrivate;

// --- text ----------------------------------------------------------------------------------

namespace {

const FontData& fontOf(const HGDIOBJ& handle)
{
    if (auto* f = DataOf<FontData>(handle, GdiObjectData::Kind::Font))
        return *f;
    return *DataOf<FontData>(CGdiObject::GetStockObject(SYSTEM_FONT), GdiObjectData::Kind::Font);
}

// The characters of a symbol font (the "Symbol" face, or any face in the
// symbol character set) by byte, from 0x20 on. Drawings made on Windows keep
// Greek letters, signs and the diameter mark as bytes in such a face; the
// installed fonts here are Unicode fonts, so each byte is shown as the
// character the symbol font draws for it. Bytes the symbol font leaves
// empty show as nothing (U+0000 entries: dropped).
constexpr char16_t kSymbolFontChars[0x100 - 0x20] = {
    // 0x20
    u' ', u'!', u'\u2200', u'#', u'\u2203', u'%', u'&', u'\u220B',
    u'(', u')', u'\u2217', u'+', u',', u'\u2212', u'.', u'/',
    // 0x30
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    // 0x40
    u'\u2245', u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',
    u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D', u'\u039F',
    // 0x50
    u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5', u'\u03C2', u'\u03A9',
    u'\u039E', u'\u03A8', u'\u0396', u'[', u'\u2234', u']', u'\u22A5', u'_',
    // 0x60
    u'\u203E', u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',
    u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD', u'\u03BF',
    // 0x70
    u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5', u'\u03D6', u'\u03C9',
    u'\u03BE', u'\u03C8', u'\u03B6', u'{', u'|', u'}', u'\u223C', 0,
    // 0x80, 0x90: empty
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663',
    u'\u2666', u'\u2665', u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
    // 0xB0
    u'\u00B0', u'\u00B1', u'\u2033', u'\u2265', u'\u00D7', u'\u221D', u'\u2202', u'\u2022',
    u'\u00F7', u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0', u'\u23AF', u'\u21B5',
    // 0xC0
    u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229',
    u'\u222A', u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209',
    // 0xD0
    u'\u2220', u'\u2207', u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5',
    u'\u00AC', u'\u2227', u'\u2228', u'\u21D4', u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3',
    // 0xE0
    u'\u25CA', u'\u2329', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211', u'\u239B', u'\u239C',
    u'\u239D', u'\u23A1', u'\u23A2', u'\u23A3', u'\u23A7', u'\u23A8', u'\u23A9', u'\u23AA',
    // 0xF0
    0, u'\u232A', u'\u222B', u'\u2320', u'\u23AE', u'\u2321', u'\u239E', u'\u239F',
    u'\u23A0', u'\u23A4', u'\u23A5', u'\u23A6', u'\u23AB', u'\u23AC', u'\u23AD', 0,
};

bool isSymbolFont(const LOGFONTA& font)
{
    constexpr BYTE kSymbolCharSet = 2;
    if (font.lfCharSet == kSymbolCharSet)
        return true;
    // The face name "Symbol", in any case, ended.
    static constexpr char kSymbol[] = "symbol";
    for (size_t i = 0; i < sizeof kSymbol; ++i) {
        const char c = font.lfFaceName[i];
        if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kSymbol[i])
            return false;
    }
    return true;
}

QString symbolFontText(std::string_view bytes)
{
    QString s;
    s.reserve(qsizetype(bytes.size()));
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x20)
            s.append(QChar(char16_t(u)));
        else if (const char16_t c = kSymbolFontChars[u - 0x20])
            s.append(QChar(c));
    }
    return s;
}

// The text's bytes as the selected font shows them: a symbol font by its own
// characters, any other in the DC's text code page (the system's unless set).
QString textOf(const FontData& font, const char* text, int count, int codePage)
{
    if (!text || count <= 0)
        return QString();
    const std::string_view bytes(text, size_t(count));
    if (isSymbolFont(font.logFont))
        return symbolFontText(bytes);
    if (codePage == CDC::kUtf8Text)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return codePage ? CodePage::ToQString(bytes, codePage) : CodePage::ToQString(bytes);
}

// The sum of the characters' whole-pixel advances.
int advanceOf(const QFontMetrics& metrics, const QString& s)
{
    int width = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            width += metrics.horizontalAdvance(s.mid(i, 2));
            ++i;
        } else {
            width += metrics.horizontalAdvance(s[i]);
        }
    }
    return width;
}

} // namespace

int CDC::SetTextCodePage(int codePage)
{
    return std::exchange(d->textCodePage, codePage);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* out) const
{
    if (!out)
        return false;
    const QFont& font = fontOf(d->font).Font();
    const QFontMetrics m(font);
    *out = TEXTMETRIC{};
    out->tmAscent = m.ascent();
    out->tmDescent = m.descent();
    out->tmHeight = out->tmAscent + out->tmDescent;
    out->tmInternalLeading = std::max(0, out->tmHeight - font.pixelSize());
    out->tmExternalLeading = std::max(0, m.leading());
    out->tmAveCharWidth = m.averageCharWidth();
    out->tmMaxCharWidth = m.maxWidth();
    out->tmWeight = font.weight();
    return true;
}

BOOL CDC::GetTextExtentPoint32(const char* text, int count, SIZE* out) const
{
    if (!out)
        return false;
    const FontData& fd = fontOf(d->font);
    const QFontMetrics m(fd.Font());
    out->cx = advanceOf(m, textOf(fd, text, count, d->textCodePage));
    out->cy = m.ascent() + m.descent();
    return true;
}

SIZE CDC::GetTextExtent(const char* text, int count) const
{
    SIZE size;
    GetTextExtentPoint32(text, count, &size);
    return size;
}

namespace {

struct TextPlacement {
    QPointF origin;     // the reference point (logical)
    double angle = 0;   // degrees, counterclockwise on the screen
    double dx = 0;      // the baseline start from the reference point, in
    double dy = 0;      // the text's own frame
    int width = 0;
    int ascent = 0;
    int descent = 0;
};

} // namespace

static bool drawTextImpl(CDC::Impl& d, int x, int y, const char* text, int count, const QColor& color,
                         bool opaqueBackground)
{
    const FontData& fd = fontOf(d.font);
    const QFont& font = fd.Font();
    const QString s = textOf(fd, text, count, d.textCodePage);
    const QFontMetrics m(font);
    TextPlacement place;
    place.width = advanceOf(m, s);
    place.ascent = m.ascent();
    place.descent = m.descent();
    const bool updateCP = (d.textAlign & TA_UPDATECP) != 0;
    const POINT ref = updateCP ? d.cur : POINT{x, y};
    place.origin = QPointF(ref.x, ref.y);
    place.angle = fd.logFont.lfEscapement / 10.0;
    switch (d.textAlign & TA_CENTER) {
    case TA_CENTER: place.dx = -place.width / 2; break;
    case TA_RIGHT: place.dx = -place.width; break;
    default: place.dx = 0; break;
    }
    switch (d.textAlign & TA_BASELINE) {
    case TA_BASELINE: place.dy = 0; break;
    case TA_BOTTOM: place.dy = -place.descent; break;
    default: place.dy = place.ascent; break;
    }
    if (updateCP) {
        // The position moves along the baseline by the advance.
        const double rad = place.angle * std::numbers::pi / 180.0;
        const double sign = (d.textAlign & TA_CENTER) == TA_RIGHT ? -1.0 : (d.textAlign & TA_CENTER) == TA_CENTER ? 0.0 : 1.0;
        d.cur.x = ref.x + LONG(std::lround(sign * place.width * std::cos(rad)));
        d.cur.y = ref.y - LONG(std::lround(sign * place.width * std::sin(rad)));
    }
    if (s.isEmpty() || color.alpha() == 0)
        return true;
    QPainter* pt = d.p();
    if (!pt)
        return true;
    d.setMode(pt, QPainter::CompositionMode_SourceOver);
    pt->save();
    pt->translate(place.origin);
    if (place.angle != 0)
        pt->rotate(-place.angle);
    if (opaqueBackground)
        pt->fillRect(QRectF(place.dx, place.dy - place.ascent, place.width, place.ascent + place.descent),
                     QColor::fromRgb(d.resolve(d.bkColor)));
    pt->setFont(font);
    pt->setPen(color);
    pt->setRenderHint(QPainter::TextAntialiasing, true);
    pt->drawText(QPointF(place.dx, place.dy), s);
    pt->restore();
    return true;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    return drawTextImpl(*d, x, y, text, count, QColor::fromRgb(d->resolve(d->textColor)), d->bkMode == OPAQUE);
}

BOOL CDC::TextOutTranslucent(int x, int y, const char* text, int count, ARGB color)
{
    return drawTextImpl(*d, x, y, text, count, toQColor(color), false);
}
