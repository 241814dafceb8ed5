/*
 * Puts the GDI region calls on top of RegionShape. The handle holds a RegionData with one shape:
 * the Create calls that build a shape here put a new object in the handle, while SetRectRgn,
 * CombineRgn and OffsetRgn change the object already there, so other holders of that handle see
 * the change. Questions about the whole region try AllPixels first and fall back on what the shape
 * can tell without its pixels.
 */
#include "platform/Rgn.h"

#include "platform/DC.h"
#include "platform/GdiData.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

namespace {

RegionData* regionOf(const HGDIOBJ& h)
{
    return DataOf<RegionData>(h, GdiObjectData::Kind::Region);
}

QRect toQRect(const RECT& r)
{
    // QRect's two corners are both inside it, while a RECT leaves out right and bottom: left 2,
    // right 5 becomes columns 2 to 4, a width of 3.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

void setShape(HGDIOBJ& handle, RegionShape shape)
{
    handle = std::make_shared<RegionData>(std::move(shape));
}

} // namespace

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    RECT r{left, top, right, bottom};
    // Comes before the empty test, so that corners given in reverse order are not taken for an
    // empty rectangle.
    NormalizeRect(r);
    setShape(m_hObject, IsRectEmpty(r) ? RegionShape() : RegionShape(QRegion(toQRect(r))));
    return true;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT& r)
{
    return CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

BOOL CRgn::CreateEllipticRgnIndirect(const RECT& rect)
{
    RECT r = rect;
    NormalizeRect(r);
    if (IsRectEmpty(r)) {
        setShape(m_hObject, RegionShape());
        return true;
    }
    QPainterPath ellipse;
    // No 1 is taken off right and bottom here: the outline's pixel rule already counts points on
    // those edges out.
    ellipse.addEllipse(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
    setShape(m_hObject, RegionShape::FromOutline(ellipse));
    return true;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 0)
        return false;
    // Fewer than three points enclose nothing. That succeeds with an empty region, whereas null
    // points or a negative count fail and leave the handle as it was.
    if (count < 3) {
        setShape(m_hObject, RegionShape());
        return true;
    }
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPointF(points[i].x, points[i].y);
    setShape(m_hObject, RegionShape::FromPolygon(polygon, fillMode == WINDING));
    return true;
}

BOOL CRgn::CreateFromPath(CDC* dc)
{
    if (!dc)
        return false;
    return dc->PathToRegion(*this);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    if (!m_hObject) {
        CreateRectRgn(left, top, right, bottom);
        return;
    }
    RECT r{left, top, right, bottom};
    NormalizeRect(r);
    regionOf(m_hObject)->shape = IsRectEmpty(r) ? RegionShape() : RegionShape(QRegion(toQRect(r)));
}

int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    auto* self = regionOf(m_hObject);
    auto* ra = a ? regionOf(a->m_hObject) : nullptr;
    if (!self || !ra)
        return ERROR;
    // Handled before b is looked at, since CopyRgn passes null for it.
    if (mode == RGN_COPY) {
        self->shape = ra->shape;
        return self->shape.Complexity();
    }
    auto* rb = b ? regionOf(b->m_hObject) : nullptr;
    if (!rb || mode < RGN_AND || mode > RGN_DIFF)
        return ERROR;
    // The result is complete before it is assigned, so this region may itself be a or b.
    self->shape = RegionShape::Combined(ra->shape, rb->shape, mode);
    return self->shape.Complexity();
}

int CRgn::CopyRgn(CRgn* source)
{
    // CombineRgn writes into an existing object and returns ERROR without one.
    if (!m_hObject)
        m_hObject = std::make_shared<RegionData>();
    return CombineRgn(source, nullptr, RGN_COPY);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    auto* self = regionOf(m_hObject);
    if (!self)
        return ERROR;
    self->shape.Translate(dx, dy);
    return self->shape.Complexity();
}

int CRgn::GetRgnBox(RECT* out) const
{
    auto* self = regionOf(m_hObject);
    if (!self || !out)
        return ERROR;
    // Exact when the pixels are cheap to make; otherwise the outline's bounds.
    RegionShape::Box box;
    int kind;
    if (const std::optional<QRegion> pixels = self->shape.AllPixels()) {
        box = RegionShape::BoxOf(pixels->boundingRect());
        // Judged from the pixels, because a combination kept as such counts as complex even when
        // its pixels form a single rectangle.
        kind = RegionShape(*pixels).Complexity();
    } else {
        box = self->shape.OuterBounds();
        kind = self->shape.Complexity();
    }
    if (box.IsEmpty()) {
        *out = {};
        return NULLREGION;
    }
    // Boxes are 64-bit and RECT is not: an edge at 3000000000 is reported as 2147483647 instead of
    // wrapping to a negative number.
    auto clamp = [](std::int64_t v) { return LONG(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    *out = RECT{clamp(box.left), clamp(box.top), clamp(box.right), clamp(box.bottom)};
    return kind;
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    auto* self = regionOf(m_hObject);
    return self && self->shape.Contains(x, y);
}

BOOL CRgn::RectInRegion(const RECT& rect) const
{
    auto* self = regionOf(m_hObject);
    RECT r = rect;
    NormalizeRect(r);
    return self && !IsRectEmpty(r) && !self->shape.PixelsIn(toQRect(r)).isEmpty();
}

BOOL CRgn::EqualRgn(CRgn* other) const
{
    auto* self = regionOf(m_hObject);
    auto* o = other ? regionOf(other->m_hObject) : nullptr;
    if (!self || !o)
        return false;
    const std::optional<QRegion> a = self->shape.AllPixels();
    const std::optional<QRegion> b = o->shape.AllPixels();
    // Regions too large to make into pixels are equal when they are one
    // and the same shape.
    if (!a || !b)
        return self->shape.SameAs(o->shape);
    // The exclusive or keeps the pixels that only one region has, so an outline and a pixel set
    // covering the same pixels are equal.
    return a->xored(*b).isEmpty();
}

bool CRgn::IsEmpty() const
{
    auto* self = regionOf(m_hObject);
    if (!self)
        return true;
    if (const std::optional<QRegion> pixels = self->shape.AllPixels())
        return pixels->isEmpty();
    return self->shape.Complexity() == NULLREGION;
}
