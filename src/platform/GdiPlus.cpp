#include "platform/GdiPlus.h"

#include "platform/DC.h"
#include "platform/GdiData.h"
#include "platform/Rgn.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Gdiplus {

namespace {

QColor colorOf(ARGB c)
{
    return QColor::fromRgba(QRgb(c));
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

// --- Region --------------------------------------------------------------------------------

struct Region::Data {
    RegionShape shape;   // logical
};

Region::Region() : m_data(std::make_shared<Data>()) {}
Region::~Region() = default;
Region::Region(const Region&) = default;
Region& Region::operator=(const Region&) = default;

Region Region::FromRgn(const CRgn* region)
{
    Region out;
    auto* rd = region ? DataOf<RegionData>(region->GetSafeHandle(), GdiObjectData::Kind::Region) : nullptr;
    if (rd)
        out.m_data->shape = rd->shape;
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
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    path.setFillRule(Qt::OddEvenFill);
    out.m_data->shape = RegionShape::FromOutline(path);
    return out;
}

Region Region::FromPolygons(const POINTF* points, int polygons, int count)
{
    Region out;
    if (!points || polygons < 1 || count < 3)
        return out;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QPolygonF polygon(count);
    for (int k = 0; k < polygons; ++k) {
        for (int i = 0; i < count; ++i) {
            const POINTF& p = points[std::size_t(k) * std::size_t(count) + std::size_t(i)];
            polygon[i] = QPointF(p.x + kCentre, p.y + kCentre);
        }
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    out.m_data->shape = RegionShape::FromOutline(path);
    return out;
}

RECT Region::GetBounds() const
{
    if (const QPainterPath* path = m_data->shape.Outline()) {
        const QRectF b = path->boundingRect();
        if (b.isEmpty())
            return RECT{};
        return RECT{LONG(std::floor(b.left())), LONG(std::floor(b.top())), LONG(std::ceil(b.right())),
                    LONG(std::ceil(b.bottom()))};
    }
    const RegionShape::Box b = m_data->shape.OuterBounds();
    if (b.IsEmpty())
        return RECT{};
    auto clamp = [](std::int64_t v) { return LONG(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    return RECT{clamp(b.left), clamp(b.top), clamp(b.right), clamp(b.bottom)};
}

bool Region::ToRgn(CRgn& out) const
{
    out.DeleteObject();
    return out.Attach(std::make_shared<RegionData>(m_data->shape));
}

bool Region::IsEmpty() const
{
    if (const QPainterPath* path = m_data->shape.Outline())
        return path->isEmpty();
    return m_data->shape.Complexity() == NULLREGION;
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
    const Qt::ClipOperation operation = m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip;
    if (const QPainterPath* path = region.m_data->shape.Outline())
        m_painter->setClipPath(*path, operation);
    else
        m_painter->setClipRegion(region.m_data->shape.PixelsIn(visibleBox()), operation);
}

void Graphics::IntersectClip(const RECT& rect)
{
    if (!m_painter)
        return;
    const QRect r(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    m_painter->setClipRect(r, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

QRect Graphics::visibleBox() const
{
    RECT box{};
    m_dc->GetClipBox(&box);
    return QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
}

void Graphics::applyBrush(const Brush& brush)
{
    m_painter->setPen(Qt::NoPen);
    if (auto* solid = dynamic_cast<const SolidBrush*>(&brush)) {
        m_painter->setBrush(colorOf(solid->GetColor()));
    } else {
        m_painter->setBrush(Qt::NoBrush);
    }
}

void Graphics::FillRegion(const Brush& brush, const Region& region)
{
    if (!m_painter || region.IsEmpty())
        return;
    applyBrush(brush);
    if (const QPainterPath* path = region.m_data->shape.Outline()) {
        m_painter->drawPath(*path);
        return;
    }
    for (const QRect& r : region.m_data->shape.PixelsIn(visibleBox()))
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
