#include "platform/GdiPlus.h"

#include "platform/DC.h"
#include "platform/GdiData.h"
#include "platform/Rgn.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace Gdiplus {

namespace {

QColor colorOf(ARGB c)
{
    return QColor::fromRgba(QRgb(c));
}

bool setColors(InterpolationColors& out, const ARGB* colors, const float* positions, int count)
{
    if (!colors || !positions || count < 2 || positions[0] != 0.0f || positions[count - 1] != 1.0f)
        return false;
    out.colors.assign(colors, colors + count);
    out.positions.assign(positions, positions + count);
    return true;
}

QGradientStops stopsOf(const InterpolationColors& c, bool reversed)
{
    QGradientStops stops;
    for (size_t i = 0; i < c.colors.size(); ++i) {
        const double at = std::clamp(double(c.positions[i]), 0.0, 1.0);
        stops.append({reversed ? 1.0 - at : at, colorOf(c.colors[i])});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    return stops;
}

QPolygon polygonOf(const POINT* points, int count)
{
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    return polygon;
}

// GDI+ places a pixel's centre on its whole coordinates; the painter on its
// corner.
constexpr double kCentre = 0.5;

QPen qpenOf(const Pen& pen)
{
    QPen q(colorOf(pen.color), std::max(pen.width, 1.0f), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (pen.width <= 1.0f) {
        q.setWidth(0);
        q.setCosmetic(true);
        q.setCapStyle(Qt::SquareCap);
    }
    return q;
}

} // namespace

LinearGradientBrush::LinearGradientBrush(POINT from, POINT to, ARGB fromColor, ARGB toColor)
    : m_from(from), m_to(to)
{
    m_colors.colors = {fromColor, toColor};
    m_colors.positions = {0.0f, 1.0f};
}

bool LinearGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, int count)
{
    return setColors(m_colors, colors, positions, count);
}

PathGradientBrush::PathGradientBrush(int x, int y, int width, int height)
    : m_ellipse{x, y, x + width, y + height}, m_centre{x + width / 2, y + height / 2}
{
}

bool PathGradientBrush::SetInterpolationColors(const ARGB* colors, const float* positions, int count)
{
    return setColors(m_colors, colors, positions, count);
}

// --- Region --------------------------------------------------------------------------------

struct Region::Data {
    bool isPath = false;
    QPainterPath path;   // logical, with its fill rule
    QRegion pixels;      // logical
};

Region::Region() : m_data(std::make_shared<Data>()) {}
Region::~Region() = default;
Region::Region(const Region&) = default;
Region& Region::operator=(const Region&) = default;

Region Region::FromRgn(const CRgn* region)
{
    Region out;
    auto* rd = region ? DataOf<RegionData>(region->GetSafeHandle(), GdiObjectData::Kind::Region) : nullptr;
    if (!rd)
        return out;
    if (rd->FillPath(out.m_data->path)) {
        out.m_data->isPath = true;
    } else {
        out.m_data->pixels = rd->pixels;
    }
    return out;
}

Region Region::FromPolygon(const POINTF* points, int count)
{
    Region out;
    if (!points || count < 3)
        return out;
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPointF(points[i].x + kCentre, points[i].y + kCentre);
    out.m_data->isPath = true;
    out.m_data->path.addPolygon(polygon);
    out.m_data->path.closeSubpath();
    out.m_data->path.setFillRule(Qt::OddEvenFill);
    return out;
}

RECT Region::GetBounds() const
{
    if (m_data->isPath) {
        const QRectF b = m_data->path.boundingRect();
        if (b.isEmpty())
            return RECT{};
        return RECT{LONG(std::floor(b.left())), LONG(std::floor(b.top())), LONG(std::ceil(b.right())),
                    LONG(std::ceil(b.bottom()))};
    }
    if (m_data->pixels.isEmpty())
        return RECT{};
    const QRect b = m_data->pixels.boundingRect();
    return RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
}

bool Region::IsEmpty() const
{
    return m_data->isPath ? m_data->path.isEmpty() : m_data->pixels.isEmpty();
}

// --- Graphics ------------------------------------------------------------------------------

Graphics::Graphics(CDC* dc) : m_dc(dc), m_painter(dc ? dc->BeginGraphics() : nullptr)
{
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_painter->setOpacity(1.0);
    }
}

Graphics::~Graphics()
{
    if (m_painter)
        m_dc->EndGraphics();
}

void Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, mode == SmoothingMode::HighQuality);
}

void Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (m_painter)
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, mode == InterpolationMode::HighQualityBicubic);
}

void Graphics::SetCompositingMode(CompositingMode mode)
{
    if (m_painter)
        m_painter->setCompositionMode(mode == CompositingMode::SourceCopy ? QPainter::CompositionMode_Source
                                                                          : QPainter::CompositionMode_SourceOver);
}

void Graphics::IntersectClip(const Region& region)
{
    if (!m_painter)
        return;
    if (region.m_data->isPath)
        m_painter->setClipPath(region.m_data->path, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    else
        m_painter->setClipRegion(region.m_data->pixels, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void Graphics::IntersectClip(const RECT& rect)
{
    if (!m_painter)
        return;
    const QRect r(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    m_painter->setClipRect(r, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void Graphics::applyBrush(const Brush& brush)
{
    m_painter->setPen(Qt::NoPen);
    if (auto* solid = dynamic_cast<const SolidBrush*>(&brush)) {
        m_painter->setBrush(colorOf(solid->GetColor()));
    } else if (auto* linear = dynamic_cast<const LinearGradientBrush*>(&brush)) {
        QLinearGradient g(QPointF(linear->m_from.x + kCentre, linear->m_from.y + kCentre),
                          QPointF(linear->m_to.x + kCentre, linear->m_to.y + kCentre));
        g.setStops(stopsOf(linear->m_colors, false));
        g.setSpread(linear->m_wrap == WrapMode::Tile ? QGradient::RepeatSpread : QGradient::PadSpread);
        m_painter->setBrush(g);
    } else if (auto* path = dynamic_cast<const PathGradientBrush*>(&brush)) {
        const RECT& e = path->m_ellipse;
        const QPointF centre(path->m_centre.x + kCentre, path->m_centre.y + kCentre);
        // The distance from the centre point to the outline, on the circle
        // the drawing code asks for; an ellipse takes its larger half axis.
        const double radius = std::max(e.right - e.left, e.bottom - e.top) / 2.0;
        QRadialGradient g(centre, std::max(radius, 1e-3));
        if (path->m_colors.colors.empty())
            g.setStops({{0.0, colorOf(path->m_centreColor)}, {1.0, colorOf(path->m_surroundColor)}});
        else
            g.setStops(stopsOf(path->m_colors, true));
        g.setSpread(QGradient::PadSpread);
        m_painter->setBrush(g);
    } else {
        m_painter->setBrush(Qt::NoBrush);
    }
}

void Graphics::FillRegion(const Brush& brush, const Region& region)
{
    if (!m_painter || region.IsEmpty())
        return;
    applyBrush(brush);
    if (region.m_data->isPath) {
        m_painter->drawPath(region.m_data->path);
        return;
    }
    for (const QRect& r : region.m_data->pixels)
        m_painter->drawRect(r);
}

void Graphics::FillRectangle(const Brush& brush, int x, int y, int width, int height)
{
    if (!m_painter || width <= 0 || height <= 0)
        return;
    applyBrush(brush);
    m_painter->drawRect(QRect(x, y, width, height));
}

void Graphics::FillEllipse(const Brush& brush, int x, int y, int width, int height)
{
    if (!m_painter || width <= 0 || height <= 0)
        return;
    if (auto* path = dynamic_cast<const PathGradientBrush*>(&brush)) {
        // A path gradient paints only inside its own ellipse.
        const RECT& e = path->m_ellipse;
        QPainterPath own;
        own.addEllipse(QRectF(e.left + kCentre, e.top + kCentre, e.right - e.left, e.bottom - e.top));
        m_painter->save();
        m_painter->setClipPath(own, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        applyBrush(brush);
        m_painter->drawEllipse(QRectF(x + kCentre, y + kCentre, width, height));
        m_painter->restore();
        return;
    }
    applyBrush(brush);
    m_painter->drawEllipse(QRectF(x + kCentre, y + kCentre, width, height));
}

void Graphics::FillPolygon(const Brush& brush, const POINT* points, int count)
{
    if (!m_painter || !points || count < 3)
        return;
    applyBrush(brush);
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPointF(points[i].x + kCentre, points[i].y + kCentre);
    m_painter->drawPolygon(polygon, Qt::OddEvenFill);
}

void Graphics::DrawPolygon(const Pen& pen, const POINT* points, int count)
{
    if (!m_painter || !points || count < 2)
        return;
    m_painter->setPen(qpenOf(pen));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolygon(polygonOf(points, count));
}

void Graphics::DrawLine(const Pen& pen, POINT from, POINT to)
{
    if (!m_painter)
        return;
    m_painter->setPen(qpenOf(pen));
    m_painter->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void Graphics::DrawLines(const Pen& pen, const POINT* points, int count)
{
    if (!m_painter || !points || count < 2)
        return;
    m_painter->setPen(qpenOf(pen));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPolyline(polygonOf(points, count));
}

void Graphics::DrawEllipse(const Pen& pen, int x, int y, int width, int height)
{
    if (!m_painter)
        return;
    QPen q = qpenOf(pen);
    m_painter->setPen(q);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawEllipse(QRectF(x + kCentre, y + kCentre, width, height));
}

void Graphics::DrawImage(const QImage& image, const RECT& destination, const RECT& source, int opacity)
{
    if (!m_painter || image.isNull() || opacity <= 0)
        return;
    const QRectF to(destination.left, destination.top, destination.right - destination.left,
                    destination.bottom - destination.top);
    const QRectF from(source.left, source.top, source.right - source.left, source.bottom - source.top);
    if (to.isEmpty() || from.isEmpty())
        return;
    m_painter->setOpacity(std::min(opacity, 255) / 255.0);
    m_painter->drawImage(to, image, from);
    m_painter->setOpacity(1.0);
}

} // namespace Gdiplus
