/*
 * Fills regions, polygons and gradients in ARGB colours. Solid shapes are first offered to the
 * direct fills, which answer false when they have not drawn; the shape then goes through the
 * context's QPainter. The gradient fills use the painter alone and put its brush origin back when
 * done. BeginGraphics and EndGraphics lend the same painter to a caller between a save and a
 * restore, so they must come in pairs.
 */
#include "platform/DCPrivate.h"

using namespace DCPrivate;

// --- translucent drawing ----------------------------------------------------------------

void CDC::FillRgnTranslucent(CRgn* region, ARGB color)
{
    RegionData* rd = regionOf(region);
    // The painter is asked for only when the region has data, and a colour of alpha 0 ends the
    // call before any drawing.
    QPainter* pt = rd ? d->p() : nullptr;
    if (!pt || (color >> 24) == 0)
        return;
    // OutlinePolygon gets the rule as an argument and the direct fill then uses it, so the two
    // calls must stay in this order.
    Qt::FillRule rule = Qt::OddEvenFill;
    if (const QPolygonF* polygon = rd->shape.OutlinePolygon(rule)) {
        if (d->fillPolygonDirect(*polygon, rule, QRgb(color)))
            return;
    } else if (const QPainterPath* outline = rd->shape.Outline(); outline && d->direct32() && (color >> 24) == 0xFF) {
        // A path of one figure of straight lines (a polygon's fill region)
        // fills as its polygon.
        QPointF figure[kMaxDirectFigure];
        const int n = Impl::straightFigureOf(*outline, figure, kMaxDirectFigure);
        // A count of zero or less means the outline gave no usable figure, and the painter below
        // fills the region instead.
        if (n > 0 && d->fillPolygonDirect(figure, n, outline->fillRule(), QRgb(color)))
            return;
    }
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    d->setFill(pt, QBrush(toQColor(color)));
    fillRegion(pt, *rd, d->visibleLogicalBox());
}

bool CDC::FillPolygonDirect(const POINT* points, int count, int fillMode, ARGB color)
{
    // The cheap tests come first, so the painter is asked for only when points, count, opacity and
    // surface all fit. False means the caller has to draw the polygon some other way.
    return points && count >= 3 && count <= kMaxDirectFigure && (color >> 24) == 0xFF && d->direct32() && d->p() &&
           d->fillPolygonDirect(points, count, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill, QRgb(color));
}

bool CDC::FillPolygonsDirect(const POINTF* points, int polygons, int count, ARGB color)
{
    return (color >> 24) == 0xFF && d->direct32() && d->p() &&
           d->fillFractionalPolygons(points, polygons, count, QRgb(color));
}

void CDC::FillPolygonRgnTranslucent(const POINT* points, int count, int fillMode, ARGB color)
{
    if (FillPolygonDirect(points, count, fillMode, color))
        return;
    // The fallback builds a temporary region from the same points and fill mode, which also serves
    // translucent colours.
    CRgn region;
    region.CreatePolygonRgn(points, count, fillMode);
    FillRgnTranslucent(&region, color);
}

// --- the GDI+ stand-in's painter ------------------------------------------------------------

QPainter* CDC::BeginGraphics()
{
    QPainter* pt = d->p();
    if (!pt)
        return nullptr;
    // Set before save(), so the mode belongs to the state that restore() brings back.
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    pt->save();
    return pt;
}

void CDC::EndGraphics()
{
    if (d->painter.isActive())
        d->painter.restore();
}

namespace {

// The stops a gradient brush takes: as given when they run from 0 to 1 in
// ascending order, else the first and the last colour at the two ends.
QGradientStops gradientStops(const GradientStop* stops, int count, bool reversed)
{
    // The end positions are compared exactly, and stops[0] is read only once count is known to be
    // at least 2. Stops at 0, 0.6, 0.4, 1 fail at the third, leaving just the first and last
    // colours. Callers guarantee at least one stop.
    bool valid = count >= 2 && stops[0].position == 0.0f && stops[count - 1].position == 1.0f;
    for (int i = 1; valid && i < count; ++i)
        valid = stops[i].position >= stops[i - 1].position && stops[i].position <= 1.0f;
    QGradientStops out;
    auto add = [&](float position, ARGB color) {
        out.append({reversed ? 1.0 - double(position) : double(position), toQColor(color)});
    };
    if (valid) {
        for (int i = 0; i < count; ++i)
            add(stops[i].position, stops[i].color);
    } else {
        add(0.0f, stops[0].color);
        add(1.0f, stops[count - 1].color);
    }
    // Mirrored positions come out descending: 0, 0.25, 1 turn into 1, 0.75, 0. Turning the list
    // round gives 0, 0.75, 1, ascending again.
    if (reversed)
        std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

void CDC::FillRectLinearGradient(const RECT& rect, POINT start, POINT end, const GradientStop* stops, int count)
{
    // Equal start and end points give the gradient no direction, so nothing is drawn.
    QPainter* pt = stops && count >= 1 && start != end ? d->p() : nullptr;
    if (!pt || IsRectEmpty(rect))
        return;
    // The half-pixel shift puts both ends on pixel centres; beyond them the repeat spread starts
    // the colours over.
    QLinearGradient gradient(start.x + 0.5, start.y + 0.5, end.x + 0.5, end.y + 0.5);
    gradient.setStops(gradientStops(stops, count, false));
    gradient.setSpread(QGradient::RepeatSpread);
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    pt->setPen(Qt::NoPen);
    // The pen was set on the painter directly, so the record of the applied pen no longer holds.
    d->appliedPen = nullptr;
    pt->setBrush(gradient);
    // Gradients lie in logical coordinates, unlike pattern tiles.
    const QPointF tileOrigin = pt->brushOrigin();
    pt->setBrushOrigin(0, 0);
    pt->drawRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    pt->setBrushOrigin(tileOrigin);
}

void CDC::FillCirclePathGradient(const RECT& square, POINT centre, const RECT& clip, const GradientStop* stops,
                                 int count)
{
    QPainter* pt = stops && count >= 1 ? d->p() : nullptr;
    const int side = square.right - square.left;
    if (!pt || side <= 0 || IsRectEmpty(clip))
        return;
    const QRectF circle(square.left + 0.5, square.top + 0.5, side, side);
    // Qt runs a radial gradient from the focal point out to the circle. The stops are therefore
    // reversed: a given position 0 lands on the rim and 1 on the centre point. The radius comes
    // from the width of the square alone.
    QRadialGradient gradient(circle.center(), side / 2.0, QPointF(centre.x + 0.5, centre.y + 0.5));
    gradient.setStops(gradientStops(stops, count, true));
    QPainterPath shape;
    shape.addEllipse(circle);
    QPainterPath clipPath;
    clipPath.addRect(QRectF(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    pt->setPen(Qt::NoPen);
    d->appliedPen = nullptr;
    pt->setBrush(gradient);
    const QPointF tileOrigin = pt->brushOrigin();
    pt->setBrushOrigin(0, 0);
    // Clipping by intersecting the shapes leaves the painter's own clip untouched.
    pt->drawPath(shape.intersected(clipPath));
    pt->setBrushOrigin(tileOrigin);
}
