// The primitive drawer's curves: arcs and ellipses walked point by point in
// device pixels (a band between two offset ellipses for wide pens, with its
// own dash walk, round caps and joins; a polyline on the outline for thin
// pens, inside paths and for plain outlines), and Bézier curves flattened
// with the weight table into straight pieces of the segment drawer.

#include "render/DrawPrim.h"

#include "kernel/PenModel.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/Rgn.h"
#include "render/ArcOutlineParams.h"
#include "render/BezierCurves.h"
#include "render/DrawContext.h"
#include "render/DrawingPreferences.h"
#include "render/GDI.h"
#include "render/Mapper.h"
#include "render/RenderOptions.h"
#include "render/VQFiloPoly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace {

// An angle in degrees as the Fixed the trigonometry takes.
Fixed fixedDegrees(double degrees)
{
    return TruncateToInt(degrees * 65536.0 + 0.5);
}

void moveDeviceTo(CDC* dc, POINT p)
{
    if (!(dc->GetCurrentPosition() == p))
        dc->MoveTo(p);
}

ArcOutlineParams paramsFor(CDrawContext& ctx, const LongPoint& centre, Fixed radiusX, Fixed radiusY, Fixed rotation)
{
    const CMapper& mapper = *ctx.GetMapper();
    const PenModel& pen = ctx.GetPenModel();
    ArcOutlineParams p;
    p.centre = mapper.ToDevice(centre);
    p.radiusX = mapper.ScaleToPixels(radiusX);
    p.radiusY = mapper.ScaleToPixels(radiusY);
    p.rotation = rotation;
    p.penWidth = std::int16_t(mapper.PenWidthPixels(pen.m_widthCode));
    p.penPosition = (pen.m_flags >> 4) & 0x03;
    return p;
}

// An ellipse's record: its start and end both at angle 0, a whole turn apart.
bool isWholeEllipse(const ArcOutlineParams& p)
{
    return p.startAngle == 0 && p.endAngle == kAngle360 && p.startPoint == p.endPoint;
}

// How far beyond the clip box, besides the pen's own reach, a stroked
// curve's points are all kept.
constexpr std::int64_t kCurveCutMargin = 64;

// The points of a stroked polyline less those that cannot change a pixel of
// the clip box. A run of points all beyond one side of the box grown by the
// pen's reach is stood for by its first and last point: the chord between
// them lies beyond that side as the run does, so their strokes lie there
// too, the stroke's outline winds around every pixel of the box as before,
// and the joins at the two points kept are out of reach. At a high zoom a
// curve's walk has hundreds of points far off the picture, which the
// painter's stroker would otherwise outline one by one.
class ClippedPolyline {
public:
    ClippedPolyline(const RECT& box, std::int64_t reach)
        : m_left(std::int64_t(box.left) - reach), m_top(std::int64_t(box.top) - reach),
          m_right(std::int64_t(box.right) + reach), m_bottom(std::int64_t(box.bottom) + reach)
    {
    }

    // Hands out(point, first) each point kept, in order; the first point
    // added is always kept, and the last once Finish is called.
    template <class Out>
    void Add(POINT q, Out&& out)
    {
        const unsigned sides = Sides(q);
        if (!m_started) {
            m_started = true;
            m_run = sides;
            out(q, true);
            return;
        }
        if (m_run & sides) {
            // Beyond a side that every point since the last one kept is beyond.
            m_held = q;
            m_heldSides = sides;
            m_holding = true;
            m_run &= sides;
            return;
        }
        if (m_holding) {
            out(m_held, false);
            m_holding = false;
            m_run = m_heldSides;
            if (m_run & sides) {
                m_held = q;
                m_heldSides = sides;
                m_holding = true;
                m_run &= sides;
                return;
            }
        }
        out(q, false);
        m_run = sides;
    }

    template <class Out>
    void Finish(Out&& out)
    {
        if (m_holding)
            out(m_held, false);
        m_holding = false;
    }

private:
    unsigned Sides(POINT q) const
    {
        return (q.x < m_left ? 1u : 0u) | (q.x > m_right ? 2u : 0u) | (q.y < m_top ? 4u : 0u) |
               (q.y > m_bottom ? 8u : 0u);
    }

    std::int64_t m_left, m_top, m_right, m_bottom;
    bool m_started = false;
    unsigned m_run = 0;   // the sides shared by the points since the last kept, that one included
    POINT m_held{};
    unsigned m_heldSides = 0;
    bool m_holding = false;
};

// Whether some angle at + k * 360 degrees lies in [from, to].
bool holdsAngle(double from, double to, double at)
{
    return at + std::ceil((from - at) / 360.0) * 360.0 <= to;
}

// The centre's coordinate plus an offset of at least `least` pixels, as low
// as a point's coordinate can come: the offset truncated or rounded to whole
// pixels and saturated, the sum saturated.
std::int64_t lowestCoordinate(LONG centre, double least)
{
    const double offset = std::clamp(std::floor(least) - 1.0, -4294967296.0, 4294967296.0);
    return std::clamp<std::int64_t>(std::int64_t(centre) + std::int64_t(offset), INT32_MIN, INT32_MAX);
}

std::int64_t highestCoordinate(LONG centre, double most)
{
    const double offset = std::clamp(std::ceil(most) + 1.0, -4294967296.0, 4294967296.0);
    return std::clamp<std::int64_t>(std::int64_t(centre) + std::int64_t(offset), INT32_MIN, INT32_MAX);
}

// Bounds that hold every device point a wide arc's walk computes at the
// angles from `from` to `to` degrees on the ellipse of radii (rx, ry) of the
// record's centre and rotation, and hence every dash end it places between
// two of them.
struct WalkBounds {
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;

    void Include(POINT q)
    {
        left = std::min<std::int64_t>(left, q.x);
        right = std::max<std::int64_t>(right, q.x);
        top = std::min<std::int64_t>(top, q.y);
        bottom = std::max<std::int64_t>(bottom, q.y);
    }

    void IncludeArc(const ArcOutlineParams& p, double rx, double ry, double from, double to)
    {
        // The walk takes its angles in Fixed degrees (saturating far out):
        // a little slack about the ends, and the whole turn when the range
        // is one or the ends are far out.
        from -= 1e-3;
        to += 1e-3;
        double cosLo = -1, cosHi = 1, sinLo = -1, sinHi = 1;
        if (to - from < 360.0 && from > -30000.0 && to < 30000.0) {
            const double radians = std::numbers::pi / 180.0;
            const double c0 = std::cos(from * radians), c1 = std::cos(to * radians);
            // The walk's sine term is minus the sine: y grows downwards.
            const double s0 = -std::sin(from * radians), s1 = -std::sin(to * radians);
            cosLo = holdsAngle(from, to, 180.0) ? -1.0 : std::min(c0, c1) - 1e-9;
            cosHi = holdsAngle(from, to, 0.0) ? 1.0 : std::max(c0, c1) + 1e-9;
            sinLo = holdsAngle(from, to, 90.0) ? -1.0 : std::min(s0, s1) - 1e-9;
            sinHi = holdsAngle(from, to, 270.0) ? 1.0 : std::max(s0, s1) + 1e-9;
        }
        const double uLo = std::min(rx * cosLo, rx * cosHi), uHi = std::max(rx * cosLo, rx * cosHi);
        const double vLo = std::min(ry * sinLo, ry * sinHi), vHi = std::max(ry * sinLo, ry * sinHi);
        double xLo = uLo, xHi = uHi, yLo = vLo, yHi = vHi;
        if (p.rotation != 0) {
            // (c u - s v, c v + s u), each term at its ends.
            const double s = p.rotationTerms.x, c = p.rotationTerms.y;
            xLo = std::min(c * uLo, c * uHi) - std::max(s * vLo, s * vHi);
            xHi = std::max(c * uLo, c * uHi) - std::min(s * vLo, s * vHi);
            yLo = std::min(c * vLo, c * vHi) + std::min(s * uLo, s * uHi);
            yHi = std::max(c * vLo, c * vHi) + std::max(s * uLo, s * uHi);
        }
        if (!(std::isfinite(xLo) && std::isfinite(xHi) && std::isfinite(yLo) && std::isfinite(yHi))) {
            left = top = INT32_MIN;
            right = bottom = INT32_MAX;
            return;
        }
        left = std::min(left, lowestCoordinate(p.centre.x, xLo));
        right = std::max(right, highestCoordinate(p.centre.x, xHi));
        top = std::min(top, lowestCoordinate(p.centre.y, yLo));
        bottom = std::max(bottom, highestCoordinate(p.centre.y, yHi));
    }
};

} // namespace

bool RenderOptions::cutCurvesToClip = true;

void CDrawPrim::DrawArc(CDrawContext& ctx, const LongPoint& centre, Fixed radiusX, Fixed radiusY,
                        const LongPoint& start, const LongPoint& end, Fixed rotation, int direction,
                        int penPositionFlag)
{
    if (radiusX < 0 || radiusY < 0)
        return;
    const CMapper& mapper = *ctx.GetMapper();
    ArcOutlineParams p = paramsFor(ctx, centre, radiusX, radiusY, rotation);
    p.startPoint = start;
    p.endPoint = end;
    // Minus the rotation, wrapping: a rotation read from a file may be any value.
    const Fixed unturn = Fixed(0u - std::uint32_t(rotation));
    p.startAngle = EllipsePointAngle(radiusX, radiusY, RotatePointAbout(start, unturn, centre), centre);
    p.endAngle = EllipsePointAngle(radiusX, radiusY, RotatePointAbout(end, unturn, centre), centre);
    p.direction = direction;
    if (p.radiusX < 2 && p.radiusY < 2) {
        const POINT from = mapper.ToDevice(start);
        moveDeviceTo(ctx.GetDC(), from);
        DrawSegment(ctx, from, mapper.ToDevice(end), false);
        return;
    }
    p.rotationTerms = SinCosTerms(rotation);
    DrawWideArc(ctx, p, penPositionFlag != 0);
}

void CDrawPrim::DrawEllipse(CDrawContext& ctx, const LongPoint& centre, Fixed radiusX, Fixed radiusY, Fixed rotation)
{
    if (radiusX < 0 || radiusY < 0)
        return;
    ArcOutlineParams p = paramsFor(ctx, centre, radiusX, radiusY, rotation);
    const LongPoint onAxis{WrapAdd(centre.x, radiusX), centre.y};
    p.startPoint = p.endPoint = RotatePointAbout(onAxis, rotation, centre);
    p.startAngle = 0;
    p.endAngle = kAngle360;
    p.direction = 1;
    if (p.radiusX < 2 && p.radiusY < 2) {
        // A one-pixel dash to the right of the centre.
        moveDeviceTo(ctx.GetDC(), p.centre);
        DrawSegment(ctx, p.centre, POINT{p.centre.x + 1, p.centre.y}, false);
        return;
    }
    if (rotation != 0)
        p.rotationTerms = SinCosTerms(rotation);
    else
        p.rotationTerms.x = p.rotationTerms.y = 0;
    DrawWideArc(ctx, p, true);
}

void CDrawPrim::DrawArcPolyline(CDrawContext& ctx, const ArcOutlineParams& p)
{
    CDC* dc = ctx.GetDC();
    const CMapper& mapper = *ctx.GetMapper();
    std::int64_t startAngle = p.startAngle;
    std::int64_t endAngle = p.endAngle;
    const bool descending = p.direction == 2;
    if (descending) {
        while (startAngle < endAngle)
            startAngle += kAngle360;
    } else {
        while (endAngle < startAngle)
            endAngle += kAngle360;
    }
    const bool translucent = ctx.HasGdiplusPen() && !ctx.m_bPlainOutline;
    std::vector<POINT> points;
    const std::int64_t step = ArcStepForRadius(float(std::max(p.radiusX, p.radiusY)));
    const bool centred = p.penPosition == kPenCentred;

    auto put = [&](POINT q, bool first) {
        if (translucent)
            points.push_back(q);
        else if (first)
            moveDeviceTo(dc, q);
        else
            dc->LineTo(q);
    };
    // Only lines stroked as they are drawn are cut to the clip box: a path
    // that becomes a region keeps every point, since its bounds place the
    // paint that fills it.
    std::optional<ClippedPolyline> cut;
    if (RenderOptions::cutCurvesToClip &&
        (translucent || (ctx.m_bStrokingPath && ctx.m_bInPath && !ctx.m_bPlainOutline))) {
        RECT box;
        dc->GetClipBox(&box);
        // A stroke reaches half the pen beyond its line, a join or a square
        // end at most twice that.
        cut.emplace(box, kCurveCutMargin + 2 * std::int64_t(std::max<int>(p.penWidth, 1)));
    }
    POINT previous{};
    auto addPoint = [&](POINT q, bool first) {
        previous = q;
        if (cut)
            cut->Add(q, put);
        else
            put(q, first);
    };
    auto at = [&](std::int64_t a) { return p.PointAt(Fixed(a), p.radiusX, p.radiusY); };

    addPoint(centred ? mapper.ToDevice(p.startPoint) : EllipsePointAt(p, Fixed(startAngle)), true);
    for (std::int64_t k = 1;; ++k) {
        const std::int64_t a = descending ? startAngle - k * step : startAngle + k * step;
        if (descending ? a <= endAngle : a >= endAngle)
            break;
        addPoint(at(a), false);
    }
    const POINT last = centred ? mapper.ToDevice(p.endPoint) : EllipsePointAt(p, Fixed(endAngle));
    // Lines end at the last point unless the walk has just reached it; the
    // translucent pen's polyline always takes it.
    if (translucent || !(previous == last))
        addPoint(last, false);
    if (cut)
        cut->Finish(put);
    if (translucent) {
        Gdiplus::Graphics g(dc);
        if (isWholeEllipse(p))
            g.DrawPolygon(ctx.GetGdiplusPen(), points.data(), int(points.size()));
        else
            g.DrawLines(ctx.GetGdiplusPen(), points.data(), int(points.size()));
    }
}

void CDrawPrim::DrawWideArc(CDrawContext& ctx, const ArcOutlineParams& params, bool penPositionFlag)
{
    ArcOutlineParams p = params;
    const PenModel& pen = ctx.GetPenModel();
    const CMapper& mapper = *ctx.GetMapper();

    if (penPositionFlag && p.penWidth > 0) {
        const int h = p.penWidth >> 1;
        if (p.penPosition == kPenInside) {
            p.radiusX -= h;
            p.radiusY -= h;
        } else if (p.penPosition == kPenOutside) {
            p.radiusX += h;
            p.radiusY += h;
        }
    }
    if (ctx.m_bInPath || ctx.m_bPlainOutline) {
        DrawArcPolyline(ctx, p);
        return;
    }

    double startAngle = p.startAngle / 65536.0;
    double endAngle = p.endAngle / 65536.0;
    LongPoint startPoint = p.startPoint;
    LongPoint endPoint = p.endPoint;
    if (p.direction == 2) {
        std::swap(startAngle, endAngle);
        std::swap(startPoint, endPoint);
    }
    while (endAngle < startAngle)
        endAngle += 360.0;

    const double largest = std::max(p.radiusX, p.radiusY);
    double step = ArcStepForRadius(float(largest)) / 65536.0;

    // The arc's own dash walk: lengths in pixels, always from the first dash.
    const bool dashStyled = ctx.IsPenDashed();
    bool dashed = false;
    std::vector<int> lengths;
    if (dashStyled) {
        DashStyle record;
        GetDashStyle(std::int16_t(pen.m_flags & 0x0F), record);
        if (record.lengths[1] != 0xFF) {
            long dashPixels = 0;
            long gapPixels = 0;
            for (size_t i = 0; i < 14 && record.lengths[i] != 0xFF; ++i) {
                const int pixels = mapper.ScaleInt(record.lengths[i]);
                ((i & 1) ? gapPixels : dashPixels) += pixels;
                lengths.push_back(std::max(1, pixels));
            }
            if (gapPixels != 0) {
                if (dashPixels == 0)
                    return;   // all gaps: nothing to draw
                dashed = true;
            }
        }
        // A pen wider than the shape, moved inside, leaves radii below 0:
        // the walk's step takes the size of the radius, never its sign, so
        // that it always moves forward.
        if (step > 1.0 && largest != 0.0)
            step = 60.0 / std::fabs(largest);
    }

    double e;
    if (pen.m_widthCode & 0x80) {
        const int fraction = (pen.m_widthCode >> 5) & 3;
        e = fraction == 1 ? 0.5 : fraction == 2 ? 0.75 : 0.24;
    } else {
        e = p.penWidth;
    }
    const bool gradient = ctx.IsGradientPen();
    double hw = e / 2;
    if (hw <= 0.5 && !gradient)
        hw = 0;
    const double innerX = p.radiusX - hw, innerY = p.radiusY - hw;
    const double outerX = p.radiusX + hw, outerY = p.radiusY + hw;
    const bool sameSides = e <= 1 && !gradient;
    const bool lineMode = e < 2 && !gradient;
    CVQFiloPoly band(lineMode);
    // Dashes (and long bands' pieces) that lie off the picture are left
    // out: at a high zoom a dashed ellipse has thousands, each a region
    // filled. The walk itself still runs whole, so the dash pattern keeps
    // the phase its truncated cuts give it.
    if (RenderOptions::cutCurvesToClip) {
        RECT box;
        ctx.GetDC()->GetClipBox(&box);
        band.SetVisibleBox(box);
    }
    // Whether every point the band can receive from the angle `from` on,
    // and the given points, lie off one side of the picture. A dash-styled
    // band's walk leaves nothing but its pieces behind (no caps, joins or
    // pen place, which thin bands and solid pens have): where this holds,
    // the rest of it shows nothing.
    const bool canStopOffThePicture = RenderOptions::cutCurvesToClip && dashStyled && !lineMode;
    auto restOffThePicture = [&](double from, std::initializer_list<POINT> points) {
        WalkBounds bounds;
        for (const POINT q : points)
            bounds.Include(q);
        bounds.IncludeArc(p, innerX, innerY, from, endAngle);
        if (!sameSides)
            bounds.IncludeArc(p, outerX, outerY, from, endAngle);
        return band.BoundsOffTheBox(bounds.left, bounds.top, bounds.right, bounds.bottom);
    };
    if (canStopOffThePicture && restOffThePicture(startAngle, {}))
        return;

    // Both sides' points at an angle, from one cosine and sine.
    auto sidesAt = [&](double a, POINT& inner, POINT& outer) {
        const Fixed angle = fixedDegrees(a);
        const double c = FixedCos(angle);
        const double s = FixedSin(angle);
        inner = p.OffsetPoint(innerX * c, innerY * s);
        outer = sameSides ? inner : p.OffsetPoint(outerX * c, outerY * s);
    };
    POINT i0, o0;
    sidesAt(startAngle, i0, o0);

    bool drawing = true;
    size_t element = 0;
    double remaining = dashed ? lengths[0] : 0;
    bool cutting = true;
    POINT previousInner = i0;
    POINT previousOuter = o0;
    POINT lastBoundary{};
    bool haveBoundary = false;
    POINT lastInner = i0;
    POINT lastOuter = o0;

    double a = startAngle;
    bool clamped = false;
    // Whether a gap has begun since the rest of the walk was last looked at.
    bool newGap = false;
    while (a < endAngle) {
        if (newGap && !drawing && band.Empty() && canStopOffThePicture) {
            // Between dashes, with nothing held: the next dash starts
            // between the last point and the ones to come.
            newGap = false;
            if (restOffThePicture(a, {previousInner, previousOuter}))
                break;
        }
        POINT pi, po;
        sidesAt(a, pi, po);
        if (dashed) {
            POINT refInner = previousInner;
            POINT refOuter = previousOuter;
            double d = std::hypot(double(pi.x) - refInner.x, double(pi.y) - refInner.y);
            int cuts = 0;
            // The step's cuts all lie between its two ends. When both ends
            // lie off the picture, a dash that begins and ends within the
            // step is never seen: its start waits, and is dropped with the
            // dash or, at the step's end, added as the band's first point.
            // (Looked at once, at the step's first cut: most steps have none.)
            int offStepKnown = -1;
            auto offStep = [&] {
                if (offStepKnown < 0)
                    offStepKnown = band.AllOffTheBox({previousInner, previousOuter, pi, po}) ? 1 : 0;
                return offStepKnown == 1;
            };
            std::optional<std::pair<POINT, POINT>> waiting;
            while (cutting && d >= remaining && !(haveBoundary && pi == lastBoundary)) {
                if (cuts == 200) {
                    // Too many cuts in one step: none from here on.
                    cutting = false;
                    break;
                }
                const double t = remaining / d;
                const POINT bi{LONG(refInner.x + std::trunc((double(pi.x) - refInner.x) * t)),
                               LONG(refInner.y + std::trunc((double(pi.y) - refInner.y) * t))};
                const POINT bo = sameSides ? bi
                                           : POINT{LONG(refOuter.x + std::trunc((double(po.x) - refOuter.x) * t)),
                                                   LONG(refOuter.y + std::trunc((double(po.y) - refOuter.y) * t))};
                if (offStep() && !drawing && band.Empty() && !waiting) {
                    waiting.emplace(bi, bo);
                } else if (offStep() && drawing && waiting) {
                    band.SkipPiece(waiting->first, ctx);
                    waiting.reset();
                } else {
                    if (waiting) {
                        band.AddFirstSidePoint(waiting->first, ctx);
                        band.AddSecondSidePoint(waiting->second, ctx);
                        waiting.reset();
                    }
                    band.AddFirstSidePoint(bi, ctx);
                    band.AddSecondSidePoint(bo, ctx);
                    if (drawing) {
                        band.Draw(ctx);
                        band.Reset();
                    }
                }
                drawing = !drawing;
                if (++element >= lengths.size()) {
                    element = 0;
                    drawing = true;
                }
                newGap = newGap || !drawing;
                remaining = lengths[element];
                refInner = bi;
                refOuter = bo;
                lastBoundary = bi;
                haveBoundary = true;
                ++cuts;
                d = std::hypot(double(pi.x) - refInner.x, double(pi.y) - refInner.y);
            }
            if (waiting) {
                band.AddFirstSidePoint(waiting->first, ctx);
                band.AddSecondSidePoint(waiting->second, ctx);
            }
            // d is the distance from the last cut (or the last point) to this point.
            remaining -= std::trunc(d);
        }
        if (drawing) {
            band.AddFirstSidePoint(pi, ctx);
            band.AddSecondSidePoint(po, ctx);
        }
        previousInner = pi;
        previousOuter = po;
        lastInner = pi;
        lastOuter = po;
        a += step;
        if (a >= endAngle && !clamped) {
            a = std::nextafter(endAngle, -HUGE_VAL);
            clamped = true;
        }
    }
    band.Draw(ctx);
    band.Reset();

    if (dashStyled)
        return;
    if (pen.IsRoundPen()) {
        DrawRoundCap(ctx, startPoint, i0, o0);
        DrawRoundCap(ctx, endPoint, lastOuter, lastInner);
    }
    if (p.direction != 2) {
        const POINT startCorners[2] = {o0, i0};
        const POINT endCorners[2] = {lastInner, lastOuter};
        ctx.JoinSegment(startPoint, startCorners);
        ctx.SetJoinEnd(endPoint, endCorners);
    } else {
        const POINT startCorners[2] = {lastOuter, lastInner};
        const POINT endCorners[2] = {i0, o0};
        ctx.JoinSegment(endPoint, startCorners);
        ctx.SetJoinEnd(startPoint, endCorners);
    }
}

void CDrawPrim::DrawRoundCap(CDrawContext& ctx, const LongPoint& centre, POINT p, POINT q)
{
    CDC* dc = ctx.GetDC();
    const CMapper& mapper = *ctx.GetMapper();
    Fixed width;
    mapper.PenWidthFixed(width, ctx.GetPenModel().m_widthCode);
    const Fixed hw = width / 2;
    const POINT lt = mapper.ToDevice(centre - LongPoint{hw, hw});
    const POINT rb = mapper.ToDevice(centre + LongPoint{hw, hw});
    moveDeviceTo(dc, q);
    dc->BeginPath();
    dc->LineTo(p);
    dc->ArcTo(RECT{lt.x, lt.y, rb.x, rb.y}, p, q);
    dc->CloseFigure();
    dc->EndPath();
    CRgn region;
    if (dc->PathToRegion(region)) {
        const POINT origin = dc->GetViewportOrg();
        region.OffsetRgn(-origin.x, -origin.y);
        ctx.FillWithPenPaint(&region);
    }
}

void CDrawPrim::DrawBezier(CDrawContext& ctx, POINT q0, POINT q1, POINT q2, POINT q3)
{
    const POINT q[4] = {q0, q1, q2, q3};
    if (q0 == q1 && q0 == q2 && q0 == q3) {
        DrawSegment(ctx, q0, q0, false);
        return;
    }
    POINT a, b;
    if (IsStraightBezier(q, a, b)) {
        DrawSegment(ctx, a, b, false);
        return;
    }
    if (BezierWithinRange(q))
        DrawBezierSteps(*this, ctx, q, BezierStepCount(q));
}

void DrawBezierSteps(CDrawPrim& prim, CDrawContext& ctx, const POINT q[4], int steps)
{
    const int stride = BezierRowStride(steps);
    // The pieces of a solid pen that the segment drawer fills as bands (each
    // band and its joins painted by itself), or that go into a stroked
    // outline, are cut to the clip box; a dash pattern runs along every
    // piece, and a path that becomes a region keeps every point.
    std::optional<ClippedPolyline> cut;
    const PenModel& pen = ctx.GetPenModel();
    const int width = ctx.GetMapper()->PenWidthPixels(pen.m_widthCode);
    const bool bands = !ctx.m_bInPath && !ctx.m_bPlainOutline && !(width == 1 && pen.m_kind == kPaintColor);
    const bool stroked = ctx.m_bStrokingPath && ctx.m_bInPath && !ctx.m_bPlainOutline;
    if (RenderOptions::cutCurvesToClip && !ctx.IsPenDashed() && (bands || stroked)) {
        RECT box;
        ctx.GetDC()->GetClipBox(&box);
        cut.emplace(box, kCurveCutMargin + 2 * std::int64_t(std::max(width, 1)));
    }
    POINT drawn = q[0];
    auto put = [&](POINT p, bool first) {
        if (first)
            return;
        prim.DrawSegment(ctx, drawn, p, false);
        drawn = p;
    };
    if (cut)
        cut->Add(q[0], put);
    POINT prev = q[0];
    for (int j = 1; j * stride < 128; ++j) {
        const POINT p = BezierCurvePoint(q, j * stride - 1);
        if (p == prev)
            continue;
        prev = p;
        if (cut)
            cut->Add(p, put);
        else
            put(p, false);
    }
    if (cut)
        cut->Finish(put);
    prim.DrawSegment(ctx, drawn, q[3], false);
}
