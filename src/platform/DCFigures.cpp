/*
 * Draws lines and figures, and collects them into a path when one is open. While recording,
 * figures are appended to one shared path in device coordinates, so the viewport origin is added
 * on the way in; otherwise they are drawn at once in logical coordinates, by the rasteriser or by
 * a painter that adds the origin itself. BeginPath opens the path, EndPath closes it, and the
 * stroke, fill and region calls accept it only when closed, then reset it. The current position
 * and the pending-move flag decide where the next connected line, curve or arc starts.
 */
#include "platform/DCPrivate.h"
#include "platform/RasterOptions.h"

#include <bit>
#include <cstdint>
#include <numbers>

using namespace DCPrivate;

// --- arcs ----------------------------------------------------------------------------------

void CDC::Impl::appendArc(QPainterPath& out, const RECT& rect, POINT start, POINT end, QPointF offset) const
{
    const QRectF box(QPointF(rect.left, rect.top) + offset, QPointF(rect.right, rect.bottom) + offset);
    double s = 0.0;
    double sweep = 0.0;
    // The angles come from the unshifted rectangle, since start and end are in its coordinates and
    // moving all of them together changes no angle; the offset moves only the box.
    arcAngles(rect, start, end, s, sweep);
    out.arcTo(box, s, sweep);
}

void CDC::Impl::arcAngles(const RECT& rect, POINT start, POINT end, double& s, double& sweep) const
{
    const double cx = (rect.left + rect.right) / 2.0;
    const double cy = (rect.top + rect.bottom) / 2.0;
    // The half axes are kept above zero so that a rectangle without width or height still leaves
    // atan2 a direction to work on.
    const double a = std::max(std::abs(rect.right - rect.left) / 2.0, 1e-9);
    const double b = std::max(std::abs(rect.bottom - rect.top) / 2.0, 1e-9);
    // Parametric angles (counterclockwise on the screen) of the two radials.
    auto angleOf = [&](POINT q) {
        const double dx = q.x - cx;
        // Screen y grows downwards while the angles grow counterclockwise, so y is flipped.
        const double dy = cy - q.y;
        // The ellipse's point at angle t is (a cos t, b sin t), so the radial (dx, dy) meets it
        // where tan t = a*dy / (b*dx). With a = 20, b = 10 and a radial at 45 degrees (10, 10),
        // atan2(200, 100) gives about 63.4 degrees.
        return std::atan2(a * dy, b * dx) * 180.0 / std::numbers::pi;
    };
    s = angleOf(start);
    const double e = angleOf(end);
    if (arcDirection == AD_CLOCKWISE) {
        // Both angles lie within -180 to 180, so adding 720 keeps the dividend positive and the
        // remainder in 0 to 360. From 90 to 0 clockwise gives fmod(810, 360) = 90, negated below
        // because Qt counts clockwise as negative; counterclockwise gives fmod(630, 360) = 270.
        sweep = std::fmod(s - e + 720.0, 360.0);
        // Equal radials leave a remainder of 0, which stands for the whole ellipse and not for an
        // empty arc.
        if (sweep <= 0)
            sweep = 360.0;
        sweep = -sweep;
    } else {
        sweep = std::fmod(e - s + 720.0, 360.0);
        if (sweep <= 0)
            sweep = 360.0;
    }
}

// --- lines and figures --------------------------------------------------------------

namespace {

// A point as one 64-bit value: the current position is stored whole, as its
// readers load it whole; stored a coordinate at a time, the next read of it
// (the next line's start, mostly a moment later) would wait for both stores
// to reach memory.
POINT wholePoint(int x, int y)
{
    static_assert(sizeof(POINT) == sizeof(std::uint64_t));
    // Going through 32 unsigned bits keeps a negative x from spreading its sign over the half that
    // holds y: -1 becomes 0xFFFFFFFF and no more.
    const std::uint64_t ux = std::uint32_t(x), uy = std::uint32_t(y);
    // The shift depends on the byte order so that x lands in the first four bytes of the POINT on
    // either kind of machine.
    return std::bit_cast<POINT>(std::endian::native == std::endian::little ? ux | uy << 32 : uy | ux << 32);
}

} // namespace

POINT CDC::MoveTo(int x, int y)
{
    const POINT previous = d->cur;
    d->cur = wholePoint(x, y);
    // The move is only noted here; pathMoveIfNeeded puts it into the path when something is drawn
    // on from this position.
    if (d->recording())
        d->pathNeedsMove = true;
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    const POINT from = d->cur;
    d->cur = wholePoint(x, y);
    if (d->recording()) {
        // pathMoveIfNeeded starts the figure at the current position, so the old one has to be
        // back in place for the call; otherwise the figure would begin at the end of its first
        // line.
        d->cur = from;
        d->pathMoveIfNeeded();
        d->cur = wholePoint(x, y);
        d->path.lineTo(d->dev(x, y));
        return true;
    }
    if (d->rastersThinLines()) {
        d->rasterThinLine(from, POINT{x, y});
        return true;
    }
    if (from.x == x && from.y == y) {
        PenData* pd = d->penData();
        if (!pd || pd->IsThin())
            return true;   // a thin line to its own start has no pixels
    }
    d->stroke([&](QPainter* pt) { pt->drawLine(QPoint(from.x, from.y), QPoint(x, y)); });
    return true;
}

POINT CDC::GetCurrentPosition() const
{
    return d->cur;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return false;
    if (d->recording()) {
        d->path.moveTo(d->dev(points[0].x, points[0].y));
        for (int i = 1; i < count; ++i)
            d->path.lineTo(d->dev(points[i].x, points[i].y));
        // A polyline neither uses nor changes the current position. The flag makes a following
        // LineTo start from that position instead of running on from the polyline's last point.
        d->pathNeedsMove = true;
        return true;
    }
    PenData* pd = d->penData();
    if (pd && pd->IsThin()) {
        d->thinPolyline(points, count);
        return true;
    }
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    d->stroke([&](QPainter* pt) { pt->drawPolyline(polygon); });
    return true;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return false;
    if (d->recording()) {
        d->path.moveTo(d->dev(points[0].x, points[0].y));
        for (int i = 1; i < count; ++i)
            d->path.lineTo(d->dev(points[i].x, points[i].y));
        d->path.closeSubpath();
        d->pathNeedsMove = true;
        return true;
    }
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    // The interior goes first so that the outline drawn afterwards lies on top of it.
    if (QPainter* pt = d->fillPainter(true))
        pt->drawPolygon(polygon, d->fillRule());
    PenData* pd = d->penData();
    if (pd && pd->IsThin()) {
        std::vector<POINT> closed(points, points + count);
        // thinPolyline joins just the points it is given, so the first is repeated for the closing
        // side: a triangle becomes four points.
        closed.push_back(points[0]);
        d->thinPolyline(closed.data(), int(closed.size()));
        return true;
    }
    polygon.append(polygon.first());
    d->stroke([&](QPainter* pt) { pt->drawPolyline(polygon); });
    return true;
}

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    // One start point and then three points for each curve: 4, 7, 10 and so on. Other counts are
    // refused before anything is drawn.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return false;
    QPainterPath curve(d->dev(points[0].x, points[0].y));
    for (int i = 1; i + 2 < count; i += 3)
        curve.cubicTo(d->dev(points[i].x, points[i].y), d->dev(points[i + 1].x, points[i + 1].y),
                      d->dev(points[i + 2].x, points[i + 2].y));
    if (d->recording()) {
        d->path.addPath(curve);
        d->pathNeedsMove = true;
        return true;
    }
    // The curve was built in device coordinates, ready for the recorded path. The painter adds the
    // viewport origin itself, so it is taken off again here or it would count twice.
    curve.translate(-d->vporg.x, -d->vporg.y);
    d->stroke([&](QPainter* pt) { pt->drawPath(curve); });
    return true;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    // The current position is the start point, so the points come in plain threes, without the
    // extra one PolyBezier needs.
    if (!points || count < 3 || count % 3 != 0)
        return false;
    if (d->recording()) {
        d->pathMoveIfNeeded();
        for (int i = 0; i + 2 < count; i += 3)
            d->path.cubicTo(d->dev(points[i].x, points[i].y), d->dev(points[i + 1].x, points[i + 1].y),
                            d->dev(points[i + 2].x, points[i + 2].y));
        // The pending-move flag stays clear, so a following LineTo continues this same figure.
        d->cur = points[count - 1];
        return true;
    }
    QPainterPath curve(QPointF(d->cur.x, d->cur.y));
    for (int i = 0; i + 2 < count; i += 3)
        curve.cubicTo(QPointF(points[i].x, points[i].y), QPointF(points[i + 1].x, points[i + 1].y),
                      QPointF(points[i + 2].x, points[i + 2].y));
    // The curve already holds its start, so the current position can move on to the last end
    // point.
    d->cur = points[count - 1];
    d->stroke([&](QPainter* pt) { pt->drawPath(curve); });
    return true;
}

BOOL CDC::ArcTo(const RECT& rect, POINT start, POINT end)
{
    if (d->recording()) {
        d->pathMoveIfNeeded();
        d->appendArc(d->path, rect, start, end, QPointF(d->vporg.x, d->vporg.y));
        const QPointF last = d->path.currentPosition();
        // The arc's end is known only from the path, in device coordinates and with fractions, so
        // the origin is taken off and the result rounded to whole units. The path keeps the exact
        // end, and the next recorded line continues from there.
        d->cur = POINT{int(std::lround(last.x() - d->vporg.x)), int(std::lround(last.y() - d->vporg.y))};
        return true;
    }
    QPainterPath arc(QPointF(d->cur.x, d->cur.y));
    d->appendArc(arc, rect, start, end, QPointF(0, 0));
    const QPointF last = arc.currentPosition();
    d->cur = POINT{int(std::lround(last.x())), int(std::lround(last.y()))};
    d->stroke([&](QPainter* pt) { pt->drawPath(arc); });
    return true;
}

BOOL CDC::Rectangle(const RECT& rect)
{
    RECT r = rect;
    NormalizeRect(r);
    if (d->recording()) {
        // Right and bottom lie outside the rectangle, so the outline runs through the last pixels
        // inside: (0, 0, 10, 5) is recorded with corners (0, 0) and (9, 4). This comes before the
        // empty check, which applies to direct drawing alone.
        d->path.addRect(QRectF(d->dev(r.left, r.top), d->dev(r.right - 1, r.bottom - 1)));
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    PenData* pd = d->penData();
    const bool thinOutline = pd && !pd->IsNull() && pd->IsThin();
    if (QPainter* pt = d->fillPainter(true)) {
        // A one-pixel outline covers the edge pixels by itself, so that a
        // mixing mode touches each pixel once.
        QRect inside = toQRect(r);
        // For (0, 0, 10, 5) the fill shrinks from columns 0 to 9 and rows 0 to 4 to columns 1 to 8
        // and rows 1 to 3. A rectangle two pixels wide or high has nothing left to fill.
        if (thinOutline)
            inside.adjust(1, 1, -1, -1);
        if (!inside.isEmpty())
            pt->drawRect(inside);
    }
    if (thinOutline) {
        const POINT corners[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                                  {r.left, r.bottom - 1}, {r.left, r.top}};
        // Walking all five corners would go over the same pixels there and back. The far end is
        // moved one step on because a line leaves out its last point: (0, 0, 10, 1) becomes (0, 0)
        // to (10, 0), which covers columns 0 to 9.
        if (r.right - r.left == 1 || r.bottom - r.top == 1) {
            // A one-pixel-wide rectangle is one line, both ends included.
            const POINT ends[2] = {corners[0], {corners[2].x + (r.bottom - r.top == 1), corners[2].y + (r.right - r.left == 1)}};
            d->thinPolyline(ends, 2);
        } else {
            d->thinPolyline(corners, 5);
        }
        return true;
    }
    QPolygon outline({QPoint(r.left, r.top), QPoint(r.right - 1, r.top), QPoint(r.right - 1, r.bottom - 1),
                      QPoint(r.left, r.bottom - 1), QPoint(r.left, r.top)});
    d->stroke([&](QPainter* pt) { pt->drawPolyline(outline); });
    return true;
}

BOOL CDC::Ellipse(const RECT& rect)
{
    RECT r = rect;
    NormalizeRect(r);
    // The box ends on the last pixels inside, as Rectangle's outline does, so both figures reach
    // the same edges.
    const QRectF box(QPointF(r.left, r.top), QPointF(r.right - 1, r.bottom - 1));
    if (d->recording()) {
        d->path.addEllipse(box.translated(d->vporg.x, d->vporg.y));
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    if (QPainter* pt = d->fillPainter(true))
        pt->drawEllipse(box);
    d->stroke([&](QPainter* pt) { pt->drawEllipse(box); });
    return true;
}

BOOL CDC::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight)
{
    RECT r = rect;
    NormalizeRect(r);
    const QRectF box(QPointF(r.left, r.top), QPointF(r.right - 1, r.bottom - 1));
    // The arguments are the full width and height of the corner ellipse, while Qt takes radii: 20
    // becomes 10. Their sign is ignored.
    const qreal rx = std::abs(ellipseWidth) / 2.0;
    const qreal ry = std::abs(ellipseHeight) / 2.0;
    if (d->recording()) {
        d->path.addRoundedRect(box.translated(d->vporg.x, d->vporg.y), rx, ry);
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    if (QPainter* pt = d->fillPainter(true))
        pt->drawRoundedRect(box, rx, ry);
    d->stroke([&](QPainter* pt) { pt->drawRoundedRect(box, rx, ry); });
    return true;
}

BOOL CDC::Arc(const RECT& rect, POINT start, POINT end)
{
    RECT r = rect;
    NormalizeRect(r);
    // The ellipse's own box, so that an arc lies on the ellipse drawn in the
    // same rectangle.
    const RECT inner{r.left, r.top, std::max(r.left, r.right - 1), std::max(r.top, r.bottom - 1)};
    double s = 0.0;
    double sweep = 0.0;
    d->arcAngles(inner, start, end, s, sweep);
    const QRectF box(QPointF(inner.left, inner.top), QPointF(inner.right, inner.bottom));
    if (d->recording()) {
        const QRectF onDevice = box.translated(d->vporg.x, d->vporg.y);
        // arcMoveTo begins a new figure at the arc's start, so no line leads there from the
        // current position as it does in ArcTo, and that position stays as it was.
        d->path.arcMoveTo(onDevice, s);
        d->path.arcTo(onDevice, s, sweep);
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    QPainterPath arc;
    arc.arcMoveTo(box, s);
    arc.arcTo(box, s, sweep);
    d->stroke([&](QPainter* pt) { pt->drawPath(arc); });
    return true;
}

void CDC::DrawFocusRect(const RECT& rect)
{
    RECT r = rect;
    NormalizeRect(r);
    // The dots are written straight into the image's pixels by rop3Rect, which needs a 32-bit
    // image; neither the pen nor an open path takes part.
    if (IsRectEmpty(r) || !d->direct32())
        return;
    // SRCINVERT with a source that is white on the odd pixels of the
    // checkerboard counted from the device origin.
    constexpr BYTE kSourceInvert = 0x66;
    // A white source inverts the pixel and a black one leaves it, so drawing the same rectangle a
    // second time brings the colours back. Here x and y are device pixels, which keeps the dots in
    // step whatever the viewport origin.
    auto dots = [](int x, int y) { return ((x + y) & 1) ? QRgb(0xFFFFFF) : QRgb(0); };
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // The upright sides leave out the top and bottom rows, because a corner inverted twice would
    // show its old colour. At a height of 2 they have no length and are skipped below.
    const QRect sides[4] = {QRect(r.left, r.top, w, 1), QRect(r.left, r.bottom - 1, w, 1),
                            QRect(r.left, r.top + 1, 1, h - 2), QRect(r.right - 1, r.top + 1, 1, h - 2)};
    for (const QRect& side : sides)
        if (side.width() > 0 && side.height() > 0)
            d->rop3Rect(side.translated(d->vporg.x, d->vporg.y), kSourceInvert, nullptr, dots);
}

// --- paths ----------------------------------------------------------------------------

BOOL CDC::BeginPath()
{
    // A memory target can record a path without a painter; any other target must be able to start
    // one.
    if (!d->p() && d->target != Impl::Target::Memory)
        return false;
    d->pathState = Impl::PathState::Open;
    // Emptied, keeping its memory: thousands of small figures a paint go
    // through the path.
    d->path.clear();
    d->pathNeedsMove = true;
    return true;
}

BOOL CDC::EndPath()
{
    // Closing stops the recording but keeps the figures for the call that uses them up.
    if (d->pathState != Impl::PathState::Open)
        return false;
    d->pathState = Impl::PathState::Closed;
    return true;
}

// Drops the path from whatever state it is in. The calls that use up a path also end it here,
// after taking their own copy of it.
BOOL CDC::AbortPath()
{
    d->pathState = Impl::PathState::None;
    d->path.clear();
    return true;
}

BOOL CDC::CloseFigure()
{
    if (d->pathState != Impl::PathState::Open)
        return false;
    if (!d->path.isEmpty())
        d->path.closeSubpath();
    // Closing leaves the current position alone, so the next line opens a new figure from there
    // and not from the closed figure's start.
    d->pathNeedsMove = true;
    return true;
}

BOOL CDC::StrokePath()
{
    if (d->pathState != Impl::PathState::Closed)
        return false;
    const PenData* pd = d->penData();
    if (RasterOptions::strokeFiguresAsPolylines && pd && pd->IsThin()) {
        // One figure of straight lines (a thin pen's ellipse or arc, walked
        // point by point) is stroked as the polyline through its points: the
        // painter's one-pixel stroker gives it the path's pixels, without the
        // copy of the path and the path's conversion. A wide pen's stroker
        // joins a closed path's ends where it leaves a polyline's open, so
        // wide pens keep the path.
        const int n = d->path.elementCount();
        QPolygonF& polyline = d->figurePoints;
        bool straight = n >= 2 && d->path.elementAt(0).isMoveTo();
        if (straight) {
            polyline.resize(n);
            for (int i = 0; i < n && straight; ++i) {
                const QPainterPath::Element e = d->path.elementAt(i);
                // A curve or a second move ends the test, and the points gathered so far go
                // unused. A move and three lines pass as one polyline of four points; two separate
                // figures do not.
                straight = i == 0 || e.isLineTo();
                polyline[i] = QPointF(e.x - d->vporg.x, e.y - d->vporg.y);
            }
        }
        if (straight) {
            // The points are already copied in logical coordinates, so the path can be emptied
            // before drawing.
            AbortPath();
            // A refusal from stampThinPolyline means that nothing was drawn, so stroking
            // afterwards touches no pixel twice.
            if (!d->stampThinPolyline(polyline.constData(), n))
                d->stroke([&](QPainter* pt) { pt->drawPolyline(polyline.constData(), n); });
            return true;
        }
    }
    // Several figures, curves and wide pens come this way. The copy has to be made before
    // AbortPath empties the path.
    QPainterPath shape = d->path.translated(-d->vporg.x, -d->vporg.y);
    AbortPath();
    d->stroke([&](QPainter* pt) { pt->drawPath(shape); });
    return true;
}

BOOL CDC::FillPath()
{
    if (d->pathState != Impl::PathState::Closed)
        return false;
    QPainterPath shape = d->path.translated(-d->vporg.x, -d->vporg.y);
    shape.setFillRule(d->fillRule());
    // The path is used up even when the brush draws nothing, and the call still succeeds.
    AbortPath();
    if (QPainter* pt = d->fillPainter(true))
        pt->drawPath(shape);
    return true;
}

BOOL CDC::PathToLogicalRegion(CRgn& out)
{
    if (d->pathState != Impl::PathState::Closed)
        return false;
    // The region is wanted in logical coordinates, so the viewport origin is taken off: with an
    // origin of (10, 20) the device point (15, 25) becomes (5, 5).
    QPainterPath shape = d->path.translated(-d->vporg.x, -d->vporg.y);
    shape.setFillRule(d->fillRule());
    AbortPath();
    out.DeleteObject();
    out.Attach(std::make_shared<RegionData>(RegionShape::FromOutline(shape)));
    return true;
}

BOOL CDC::PathToRegion(CRgn& out)
{
    if (d->pathState != Impl::PathState::Closed)
        return false;
    // Unlike PathToLogicalRegion, this keeps the path's device coordinates, so the region does not
    // depend on the viewport origin at the time of the call.
    QPainterPath shape = d->path;
    shape.setFillRule(d->fillRule());
    AbortPath();
    // The old object is let go only after the state check, so a call without a closed path leaves
    // the caller's region as it was.
    out.DeleteObject();
    out.Attach(std::make_shared<RegionData>(RegionShape::FromOutline(shape)));
    return true;
}
