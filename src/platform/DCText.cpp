#include "platform/DCPrivate.h"

#include "platform/CodePage.h"

#include <QFontMetrics>

#include <numbers>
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

// The text's bytes in the DC's text code page (the system's unless set).
QString textOf(const char* text, int count, int codePage)
{
    if (!text || count <= 0)
        return QString();
    return codePage ? CodePage::ToQString(std::string_view(text, size_t(count)), codePage)
                    : CodePage::ToQString(std::string_view(text, size_t(count)));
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
    const QFontMetrics m(fontOf(d->font).Font());
    out->cx = advanceOf(m, textOf(text, count, d->textCodePage));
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
    const QString s = textOf(text, count, d.textCodePage);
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
