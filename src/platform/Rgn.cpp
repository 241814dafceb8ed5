#include "platform/Rgn.h"

#include "platform/DC.h"
#include "platform/GdiData.h"

#include <QPainterPath>

const QRegion& RegionData::Pixels()
{
    if (form == Form::Polygon) {
        pixels = QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        polygon.clear();
    } else if (form == Form::Path) {
        QRegion r;
        const Qt::FillRule rule = path.fillRule();
        // Each closed figure is one polygon; under the alternate rule
        // overlapping figures cancel, as they do in one path fill.
        for (const QPolygonF& figure : path.toSubpathPolygons()) {
            const QRegion part(figure.toPolygon(), rule);
            r = rule == Qt::OddEvenFill ? r.xored(part) : r.united(part);
        }
        pixels = r;
        path = QPainterPath();
    }
    form = Form::Pixels;
    return pixels;
}

void RegionData::SetPixels(QRegion r)
{
    form = Form::Pixels;
    pixels = std::move(r);
    polygon.clear();
    path = QPainterPath();
}

void RegionData::SetPolygon(QPolygon p, int mode)
{
    form = Form::Polygon;
    polygon = std::move(p);
    fillMode = mode;
    pixels = QRegion();
    path = QPainterPath();
}

void RegionData::SetPath(QPainterPath p)
{
    form = Form::Path;
    path = std::move(p);
    pixels = QRegion();
    polygon.clear();
}

void RegionData::Offset(int dx, int dy)
{
    switch (form) {
    case Form::Pixels: pixels.translate(dx, dy); break;
    case Form::Polygon: polygon.translate(dx, dy); break;
    case Form::Path: path.translate(dx, dy); break;
    }
}

QRect RegionData::Bounds()
{
    return Pixels().boundingRect();
}

bool RegionData::FillPath(QPainterPath& out) const
{
    if (form == Form::Polygon) {
        out = QPainterPath();
        out.addPolygon(QPolygonF(polygon));
        out.closeSubpath();
        out.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        return true;
    }
    if (form == Form::Path) {
        out = path;
        return true;
    }
    return false;
}

namespace {

RegionData* regionOf(const HGDIOBJ& h)
{
    return DataOf<RegionData>(h, GdiObjectData::Kind::Region);
}

int complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect toQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    auto data = std::make_shared<RegionData>();
    RECT r{left, top, right, bottom};
    NormalizeRect(r);
    if (!IsRectEmpty(r))
        data->SetPixels(QRegion(toQRect(r)));
    m_hObject = std::move(data);
    return true;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT& r)
{
    return CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

BOOL CRgn::CreateEllipticRgnIndirect(const RECT& rect)
{
    auto data = std::make_shared<RegionData>();
    RECT r = rect;
    NormalizeRect(r);
    if (!IsRectEmpty(r))
        data->SetPixels(QRegion(toQRect(r), QRegion::Ellipse));
    m_hObject = std::move(data);
    return true;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 0)
        return false;
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    auto data = std::make_shared<RegionData>();
    if (count >= 3)
        data->SetPolygon(std::move(polygon), fillMode);
    m_hObject = std::move(data);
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
    regionOf(m_hObject)->SetPixels(IsRectEmpty(r) ? QRegion() : QRegion(toQRect(r)));
}

int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    auto* self = regionOf(m_hObject);
    auto* ra = a ? regionOf(a->m_hObject) : nullptr;
    if (!self || !ra)
        return ERROR;
    if (mode == RGN_COPY) {
        QRegion copy = ra->Pixels();
        self->SetPixels(copy);
        return complexity(self->pixels);
    }
    auto* rb = b ? regionOf(b->m_hObject) : nullptr;
    if (!rb)
        return ERROR;
    QRegion result;
    switch (mode) {
    case RGN_AND: result = ra->Pixels().intersected(rb->Pixels()); break;
    case RGN_OR: result = ra->Pixels().united(rb->Pixels()); break;
    case RGN_XOR: result = ra->Pixels().xored(rb->Pixels()); break;
    case RGN_DIFF: result = ra->Pixels().subtracted(rb->Pixels()); break;
    default: return ERROR;
    }
    self->SetPixels(std::move(result));
    return complexity(self->pixels);
}

int CRgn::CopyRgn(CRgn* source)
{
    if (!m_hObject)
        m_hObject = std::make_shared<RegionData>();
    return CombineRgn(source, nullptr, RGN_COPY);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    auto* self = regionOf(m_hObject);
    if (!self)
        return ERROR;
    self->Offset(dx, dy);
    return complexity(self->Pixels());
}

int CRgn::GetRgnBox(RECT* out) const
{
    auto* self = regionOf(m_hObject);
    if (!self || !out)
        return ERROR;
    const QRegion& r = self->Pixels();
    if (r.isEmpty()) {
        *out = {};
        return NULLREGION;
    }
    const QRect b = r.boundingRect();
    *out = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return complexity(r);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    auto* self = regionOf(m_hObject);
    return self && self->Pixels().contains(QPoint(x, y));
}

BOOL CRgn::RectInRegion(const RECT& rect) const
{
    auto* self = regionOf(m_hObject);
    RECT r = rect;
    NormalizeRect(r);
    return self && !IsRectEmpty(r) && self->Pixels().intersects(toQRect(r));
}

BOOL CRgn::EqualRgn(CRgn* other) const
{
    auto* self = regionOf(m_hObject);
    auto* o = other ? regionOf(other->m_hObject) : nullptr;
    return self && o && self->Pixels() == o->Pixels();
}

bool CRgn::IsEmpty() const
{
    auto* self = regionOf(m_hObject);
    return !self || self->Pixels().isEmpty();
}
