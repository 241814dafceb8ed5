// The drawing context's outline operations: lines and their bands and joins,
// polylines, rectangles, rounded rectangles, ellipses, arcs, Bézier curves,
// parallel lines, paths, handles, markers and the lines of dimensions.

#include "render/DrawContext.h"
#include "render/HandleSquares.h"

#include "kernel/DimFormat.h"
#include "kernel/DimGeometry.h"
#include "kernel/DimStandard.h"
#include "kernel/LongRect.h"
#include "kernel/ParallelAttr.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "render/DocMapper.h"
#include "render/DocMapperPoints.h"
#include "render/EndMarks.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"
#include "render/Mapper.h"
#include "render/RenderOptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>

namespace {

// The pen position bits of a pen's flags.
int positionOf(const PenModel& pen)
{
    return (pen.m_flags >> 4) & 0x03;
}

void setPosition(PenModel& pen, int position)
{
    pen.m_flags = BYTE((pen.m_flags & ~0x30) | ((position & 0x03) << 4));
}

// The four corners of the band of a segment drawn with a pen width wide:
// q0 and q3 on the first offset line, q1 and q2 on the second; drawing and
// device forms.
struct Band {
    LongPoint a1, b1, a2, b2;   // first line a1-b1, second line a2-b2
    POINT q[4];
};

// The pixel of a point: a view's mapper's by a direct call, as every point
// drawn passes here; any other mapper's by its own conversion.
POINT devicePoint(const CMapper& mapper, const LongPoint& p)
{
    if (typeid(mapper) == typeid(CDocMapper))
        return DocMapperDevicePoint(static_cast<const CDocMapper&>(mapper), p);
    POINT out;
    mapper.LPtoDPPoint(out, p);
    return out;
}

// The offsets of a segment's band from its ends, by the segment's run and
// rise and the pen's width: they are the same wherever the segment lies,
// and copies of an object repeat the same few segments, whose offsets
// (an angle, a sine and a cosine each) are worth remembering. Kept for the
// thread that found them, two to a slot (the one found last first); only
// segments whose run and rise cannot wrap, and offsets found without
// clamping, are kept.
struct BandOffsets {
    std::int64_t dx = 0, dy = 0;
    Fixed width = 0;
    bool known = false;
    std::int64_t firstX = 0, firstY = 0, secondX = 0, secondY = 0;
};
constexpr std::size_t kBandOffsetSlots = 128;
thread_local BandOffsets t_bandOffsets[kBandOffsetSlots][2];

// A point moved by an offset, when it stays within the coordinates the
// offset's own finding would not have clamped.
bool movedWithin(const LongPoint& p, std::int64_t x, std::int64_t y, LongPoint& out)
{
    constexpr std::int64_t kMost = 2147483647;
    const std::int64_t mx = std::int64_t(p.x) + x, my = std::int64_t(p.y) + y;
    if (mx < -kMost || mx > kMost || my < -kMost || my > kMost)
        return false;
    out = LongPoint{Fixed(mx), Fixed(my)};
    return true;
}

// FixedOffsetSegment for a centred pen, its offsets remembered.
void offsetSegment(const LongPoint& p1, const LongPoint& p2, Fixed width, Band& band)
{
    const std::int64_t dx = std::int64_t(p2.x) - p1.x, dy = std::int64_t(p2.y) - p1.y;
    constexpr std::int64_t kNear = std::int64_t(1) << 30;
    const bool keyed = dx > -kNear && dx < kNear && dy > -kNear && dy < kNear;
    BandOffsets* slot = nullptr;
    if (keyed) {
        // Run, rise and width are often whole points (their low bits
        // zero): every bit of them is mixed into the slot's.
        auto mix = [](std::uint64_t z) {
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        };
        const std::uint64_t hash =
            mix(mix(mix(std::uint64_t(dx)) ^ std::uint64_t(dy)) ^ std::uint64_t(std::uint32_t(width)));
        slot = t_bandOffsets[hash % kBandOffsetSlots];
        for (int way = 0; way < 2; ++way) {
            const BandOffsets& known = slot[way];
            if (!known.known || known.dx != dx || known.dy != dy || known.width != width)
                continue;
            Band moved;
            if (movedWithin(p1, known.firstX, known.firstY, moved.a1) &&
                movedWithin(p2, known.firstX, known.firstY, moved.b1) &&
                movedWithin(p1, known.secondX, known.secondY, moved.a2) &&
                movedWithin(p2, known.secondX, known.secondY, moved.b2)) {
                band.a1 = moved.a1;
                band.b1 = moved.b1;
                band.a2 = moved.a2;
                band.b2 = moved.b2;
                if (way == 1)
                    std::swap(slot[0], slot[1]);
                return;
            }
            break;
        }
    }
    const bool unclamped = FixedOffsetSegment(p1, p2, width, kPenCentred, band.a1, band.b1, band.a2, band.b2);
    if (slot && unclamped) {
        slot[1] = slot[0];
        slot[0] = BandOffsets{dx,
                              dy,
                              width,
                              true,
                              std::int64_t(band.a1.x) - p1.x,
                              std::int64_t(band.a1.y) - p1.y,
                              std::int64_t(band.a2.x) - p1.x,
                              std::int64_t(band.a2.y) - p1.y};
    }
}

Band bandOf(const CMapper& mapper, const LongPoint& p1, const LongPoint& p2, Fixed width)
{
    Band band;
    offsetSegment(p1, p2, width, band);
    band.q[0] = devicePoint(mapper, band.a1);
    band.q[1] = devicePoint(mapper, band.a2);
    band.q[2] = devicePoint(mapper, band.b2);
    band.q[3] = devicePoint(mapper, band.b1);
    // A band narrower than a pixel still covers one.
    if (band.q[0] == band.q[1]) {
        band.q[1].x -= 1;
        band.q[1].y -= 1;
    }
    if (band.q[3] == band.q[2]) {
        band.q[2].x -= 1;
        band.q[2].y -= 1;
    }
    return band;
}

// Fills a polygon of device-pixel corners (logical) with a brush as
// FillRegionTranslucent fills the polygon's region: the region is made only
// where the pixels cannot be set directly.
void fillPolygonTranslucent(const CDrawContext& ctx, const POINT* points, int count, CBrush* brush, int opacity)
{
    LOGBRUSH lb;
    if (!brush || !brush->GetLogBrush(lb) || lb.lbStyle == BS_NULL)
        return;
    ctx.GetDC()->FillPolygonRgnTranslucent(points, count, ALTERNATE,
                                           MakeARGB(std::clamp(opacity, 0, 255), ctx.ResolveColor(lb.lbColor)));
}

// Whether the context's segments are one-pixel solid lines that StrokeSegment
// sends straight to the DC (and the direct outlines are on): then an outline
// may send them itself, with the same ends.
bool strokesThinDirect(const CDrawContext& ctx)
{
    const PenModel& pen = ctx.GetPenModel();
    return RenderOptions::directThinOutlines && !ctx.m_bPlainOutline && !ctx.m_bInPath && !ctx.HasGdiplusPen() &&
           !ctx.IsPenDashed() && pen.m_kind != kPaintPattern && pen.m_kind != kPaintBitmap && !ctx.IsGradientPen() &&
           ctx.GetMapper()->PenWidthPixels(pen.m_widthCode) == 1;
}

// The pixels of an outline's points: through the view's scale, read once,
// when the mapper is a view's; else by the context's conversion.
class OutlinePixels {
public:
    explicit OutlinePixels(const CDrawContext& ctx) : m_mapper(*ctx.GetMapper())
    {
        m_scaled = typeid(m_mapper) == typeid(CDocMapper) &&
                   DocMapperScale(static_cast<const CDocMapper&>(m_mapper), m_scale);
    }

    POINT operator()(const LongPoint& p) const { return m_scaled ? m_scale.Point(p) : devicePoint(m_mapper, p); }

    // The pixel of p moved by PenEndShift(e, x, y), or back by it when back
    // is set, as AdjustLineEndsForPen moves a line's end. The shift's terms
    // come from an angle rounded to 16.16 radians and its cosine and sine
    // rounded and made even, each within 1.5 units of the exact value: the
    // shift lies within |e| 5/65536 + 1 units of the one the direction's own
    // cosine and sine give. Through the view's scale, whose pixels never
    // decrease along an axis, a range of that size whose two ends have one
    // pixel holds the shifted end's pixel, found without the trigonometry;
    // otherwise (seldom) the shift itself is worked out.
    POINT Shifted(const LongPoint& p, Fixed e, double x, double y, bool back) const
    {
        const double length = std::hypot(x, y);
        if (m_scaled && length > 0 && std::isfinite(length)) {
            const double sign = back ? -1.0 : 1.0;
            const double reach = std::abs(double(e)) * 5.0 / 65536.0 + 1.0;
            const double dx = sign * double(e) * (x / length), dy = sign * double(e) * (y / length);
            int pixel[2];
            bool known = true;
            const double at[2] = {double(p.x) + dx, double(p.y) + dy};
            for (int axis = 0; axis < 2 && known; ++axis) {
                const double low = std::floor(at[axis] - reach), high = std::ceil(at[axis] + reach);
                if (!(low >= double(INT32_MIN) && high <= double(INT32_MAX))) {
                    known = false;
                    break;
                }
                pixel[axis] = m_scale.Pixel(Fixed(low));
                known = pixel[axis] == m_scale.Pixel(Fixed(high));
            }
            if (known)
                return POINT{pixel[0], pixel[1]};
        }
        const LongPoint move = PenEndShift(e, x, y);
        return (*this)(back ? p - move : p + move);
    }

private:
    const CMapper& m_mapper;
    DocDeviceScale m_scale;
    bool m_scaled = false;
};

// The drawing length by which AdjustLineEndsForPen moves a line's ends for
// the pen position.
Fixed penEndExtent(const CMapper& mapper, const PenModel& pen)
{
    Fixed width;
    mapper.PenWidthFixed(width, pen.m_widthCode);
    Fixed e = (width - 1) >> 1;
    const int position = positionOf(pen);
    if (position == kPenInside)
        e = -e;
    else if (position == 3)
        e = Fixed(std::clamp<std::int64_t>(std::int64_t(e) * 2, INT32_MIN, INT32_MAX));
    return position == kPenCentred ? 0 : e;
}

} // namespace

bool RenderOptions::directThinOutlines = true;

POINT CDrawContext::ToDevice(const LongPoint& p) const
{
    return devicePoint(*m_pMapper, p);
}

void CDrawContext::MoveDeviceTo(POINT p)
{
    if (!(m_pDC->GetCurrentPosition() == p))
        m_pDC->MoveTo(p);
}

std::int16_t CDrawContext::ResolveMark(std::int16_t mark, bool start) const
{
    if (mark >= 0)
        return mark;
    return std::int16_t(start ? m_pen.StartMark() : m_pen.EndMark());
}

void CDrawContext::MoveTo(const LongPoint& p)
{
    // A move elsewhere starts a new figure: the next segment is not joined
    // to the last one's end (a wide pen would fill the wedge between them).
    if (!(p == m_current))
        m_bJoinPending = false;
    m_current = p;
    MoveDeviceTo(ToDevice(p));
}

void CDrawContext::LineTo(const LongPoint& p, std::int16_t startMark, std::int16_t endMark, int extend)
{
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    if (m_pHandleSquares)
        FlushHandlesUnder(m_current, p, startMark, endMark);
    StrokeLineTo(p, ResolveMark(startMark, true), ResolveMark(endMark, false), extend);
}

void CDrawContext::StrokeLineTo(const LongPoint& p, std::int16_t startMark, std::int16_t endMark, int extend)
{
    startMark = ResolveMark(startMark, true);
    endMark = ResolveMark(endMark, false);
    const LongPoint start = m_current;
    LongPoint a = m_current;
    LongPoint b = p;
    if (startMark != 0 || endMark != 0)
        m_prim.PullBackForEndMarks(*m_pMapper, a, b, startMark, endMark, kExtendBoth, m_pen.m_widthCode & 0x1F, a, b);
    if (positionOf(m_pen) != kPenCentred && extend != 0)
        m_prim.AdjustLineEndsForPen(*m_pMapper, m_pen, startMark, endMark, extend, a, b, a, b);

    if (IsPenDashed()) {
        m_prim.DrawSegment(*this, ToDevice(a), ToDevice(b), false);
    } else {
        StrokeSegment(a, b);
    }

    if (!m_bGreyed && (startMark != 0 || endMark != 0)) {
        if (startMark != 0)
            m_prim.DrawEndMark(*this, start, p, startMark, kExtendStart, m_pen, false);
        if (endMark != 0)
            m_prim.DrawEndMark(*this, start, p, endMark, kExtendEnd, m_pen, false);
        m_pDC->MoveTo(ToDevice(p));
    }
    m_current = p;
}

void CDrawContext::DrawLine(const LongPoint& p1, const LongPoint& p2, std::int16_t startMark, std::int16_t endMark,
                            int extend)
{
    const BYTE flags = m_pen.m_flags;
    if (!m_pen.IsRoundPen())
        setPosition(m_pen, (positionOf(m_pen) + 1) & 0x03);
    MoveTo(p1);
    if (ResolveMark(startMark, true) == 0 && ResolveMark(endMark, false) == 0 && strokesThinDirect(*this)) {
        // A one-pixel solid line, as LineTo sends it to the DC: its ends
        // moved for the pen position as the extension asks.
        const OutlinePixels pixels(*this);
        const Fixed e = penEndExtent(*m_pMapper, m_pen);
        const double x = double(p1.x) - double(p2.x), y = double(p1.y) - double(p2.y);
        const POINT from = e != 0 && (extend & kExtendStart) ? pixels.Shifted(p1, e, x, y, false) : pixels(p1);
        const POINT to = e != 0 && (extend & kExtendEnd) ? pixels.Shifted(p2, e, x, y, true) : pixels(p2);
        m_pen.m_flags = flags;
        CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
        CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
        MoveDeviceTo(from);
        m_pDC->LineTo(to);
        m_current = p2;
        return;
    }
    LineTo(p2, startMark, endMark, extend);
    m_pen.m_flags = flags;
}

void CDrawContext::LineToCentred(const LongPoint& p)
{
    if (m_bPlainOutline) {
        LineTo(p, 0, 0, 0);
        return;
    }
    const BYTE flags = m_pen.m_flags;
    m_bJoinPending = false;
    setPosition(m_pen, m_pen.IsRoundPen() ? kPenCentred : kPenOutside);
    LineTo(p, 0, 0, kExtendBoth);
    m_bJoinPending = false;
    m_pen.m_flags = flags;
}

void CDrawContext::StrokeSegment(const LongPoint& p1, const LongPoint& p2)
{
    const int w = m_pMapper->PenWidthPixels(m_pen.m_widthCode);
    const bool thick = IsGradientPen() || (!m_bInPath && !m_bPlainOutline &&
                                           (w != 1 || m_pen.m_kind == kPaintPattern || m_pen.m_kind == kPaintBitmap));
    if (!thick) {
        if (!m_gdiplusPen || m_bPlainOutline) {
            MoveDeviceTo(ToDevice(p1));
            m_pDC->LineTo(ToDevice(p2));
        } else {
            Gdiplus::Graphics g(m_pDC);
            g.DrawLine(*m_gdiplusPen, ToDevice(p1), ToDevice(p2));
        }
        m_current = p2;
        return;
    }

    Fixed width;
    m_pMapper->PenWidthFixed(width, m_pen.m_widthCode);
    const Band band = bandOf(*m_pMapper, p1, p2, width);
    CRgn region;
    if (m_pen.IsRoundPen()) {
        // A capsule: the band with a half disc at each end.
        m_bJoinPending = false;
        CGDIArcDirection direction(m_pDC, AD_CLOCKWISE);
        MoveDeviceTo(band.q[0]);
        m_pDC->BeginPath();
        const bool plain = m_bPlainOutline;
        const BYTE flags = m_pen.m_flags;
        m_bPlainOutline = true;
        setPosition(m_pen, kPenCentred);
        const LongPoint radii{width / 2, width / 2};
        StrokeArc(p1, radii, band.a1, band.a2, kArcClockwise, 0, 0, 0, 0, 0);
        m_pDC->LineTo(band.q[2]);
        StrokeArc(p2, radii, band.b2, band.b1, kArcClockwise, 0, 0, 0, 0, 0);
        m_bPlainOutline = plain;
        m_pen.m_flags = flags;
        m_pDC->LineTo(band.q[0]);
        m_pDC->EndPath();
        if (m_pDC->PathToRegion(region)) {
            const POINT origin = m_pDC->GetViewportOrg();
            region.OffsetRgn(-origin.x, -origin.y);
        }
    } else {
        JoinSegment(p1, band.q);
        if (!m_bPlainOutline) {
            m_joinPrevEnd[0] = band.q[2];
            m_joinPrevEnd[1] = band.q[3];
            m_bJoinPending = true;
        }
        if (m_pen.m_kind != kPaintNone && (m_pDC->IsMetafile() || m_pen.m_kind == kPaintColor)) {
            fillPolygonTranslucent(*this, band.q, 4, &m_penBrush, m_pen.m_opacity);
            m_current = p2;
            return;
        }
        region.CreatePolygonRgn(band.q, 4, ALTERNATE);
    }
    if (m_pen.m_kind != kPaintNone) {
        if (m_pDC->IsMetafile() || m_pen.m_kind == kPaintColor)
            FillRegionTranslucent(&region, &m_penBrush, m_pen.m_opacity);
        else
            FillRegionPattern(&region, &m_penPattern, m_penGradient, m_pen.m_opacity);
    }
    m_current = p2;
}

void CDrawContext::JoinSegment(const LongPoint& p, const POINT* corners)
{
    (void)p;
    if (m_bPlainOutline)
        return;
    if (m_bJoinPending) {
        m_bJoinPending = false;
        const POINT* next = corners ? corners : m_joinFirstStart;
        m_joinNextStart[0] = next[0];
        m_joinNextStart[1] = next[1];
        const POINT wedge[4] = {m_joinPrevEnd[0], m_joinPrevEnd[1], m_joinNextStart[0], m_joinNextStart[1]};
        if (m_pen.m_kind == kPaintNone)
            return;
        if (m_pDC->IsMetafile() || (m_pen.m_kind != kPaintPattern && m_pen.m_kind != kPaintBitmap)) {
            fillPolygonTranslucent(*this, wedge, 4, &m_penBrush, m_pen.m_opacity);
            return;
        }
        CRgn region;
        region.CreatePolygonRgn(wedge, 4, ALTERNATE);
        FillWithPenPaint(&region);
    } else if (corners) {
        m_joinFirstStart[0] = corners[0];
        m_joinFirstStart[1] = corners[1];
    }
}

void CDrawContext::SetJoinEnd(const LongPoint& p, const POINT* corners)
{
    (void)p;
    if (m_bPlainOutline || !corners)
        return;
    m_joinPrevEnd[0] = corners[0];
    m_joinPrevEnd[1] = corners[1];
    m_bJoinPending = true;
}

void CDrawContext::DrawPolyline(const LongPoint* points, int count, bool closed, std::int16_t startMark,
                                std::int16_t endMark)
{
    if (!points || count < 2)
        throw CInvalidArgException();
    startMark = ResolveMark(startMark, true);
    endMark = ResolveMark(endMark, false);
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    if (count == 2) {
        MoveTo(points[0]);
        StrokeLineTo(points[1], startMark, endMark, kExtendBoth);
        return;
    }
    LongPoint a0 = points[0];
    if (!closed && startMark != 0) {
        LongPoint unused;
        m_prim.PullBackForEndMarks(*m_pMapper, points[0], points[1], startMark, 0, kExtendStart,
                                   m_pen.m_widthCode & 0x1F, a0, unused);
    }
    MoveTo(a0);
    if ((closed || (startMark == 0 && endMark == 0)) && !m_bJoinPending && strokesThinDirect(*this)) {
        // One-pixel solid segments, as the walk below sends them to the DC:
        // an open polyline's first start and last end moved for the pen
        // position, every other point as it is.
        const OutlinePixels pixels(*this);
        const Fixed e = closed ? 0 : penEndExtent(*m_pMapper, m_pen);
        MoveDeviceTo(e != 0 ? pixels.Shifted(points[0], e, double(points[0].x) - double(points[1].x),
                                             double(points[0].y) - double(points[1].y), false)
                            : pixels(points[0]));
        const int ends = closed ? count : count - 1;
        for (int i = 1; i <= ends; ++i) {
            const LongPoint& p = points[i % count];
            if (i == count - 1 && !closed && e != 0) {
                const LongPoint& q = points[i - 1];
                m_pDC->LineTo(pixels.Shifted(p, e, double(q.x) - double(p.x), double(q.y) - double(p.y), true));
            } else {
                m_pDC->LineTo(pixels(p));
            }
        }
        m_current = points[ends % count];
        return;
    }
    StrokeLineTo(points[1], 0, 0, closed ? 0 : kExtendStart);
    const int last = closed ? count - 1 : count - 2;
    for (int i = 2; i <= last; ++i)
        StrokeLineTo(points[i], 0, 0, 0);
    if (!closed) {
        StrokeLineTo(points[count - 1], 0, endMark, kExtendEnd);
        if (!m_bGreyed && startMark != 0) {
            // The start mark goes over the finished polyline.
            m_prim.DrawEndMark(*this, points[0], points[1], startMark, kExtendStart, m_pen, false);
            m_pDC->MoveTo(ToDevice(points[count - 1]));
        }
        return;
    }
    StrokeLineTo(points[0], 0, 0, 0);
    JoinSegment(points[0], nullptr);
}

namespace {

// The bounding box of points.
LongRect boundsOf(const LongPoint* points, int count)
{
    LongRect r = kEmptyStartLongRect;
    for (int i = 0; i < count; ++i)
        r.UnionPoint(points[i]);
    return r;
}

Fixed addClamped(Fixed a, std::int64_t b)
{
    return Fixed(std::clamp<std::int64_t>(std::int64_t(a) + b, INT32_MIN, INT32_MAX));
}

void inflate(LongRect& r, std::int64_t by)
{
    r.left = addClamped(r.left, -by);
    r.top = addClamped(r.top, -by);
    r.right = addClamped(r.right, by);
    r.bottom = addClamped(r.bottom, by);
}

} // namespace

void CDrawContext::DrawRect(const LongPoint& pivot, const LongPoint& opposite, Fixed rotation)
{
    LongRect r;
    r.SetFromPoints(pivot, RotatePointAbout(opposite, Fixed(0u - std::uint32_t(rotation)), pivot));
    r.Normalize();
    Fixed width;
    m_pMapper->PenWidthFixed(width, m_pen.m_widthCode);
    const int position = positionOf(m_pen);
    Fixed h = (width - 1) >> 1;
    if (position == kPenInside)
        h = -h;
    if (position != kPenCentred)
        inflate(r, h);
    // An upright rectangle with a one-pixel solid pen, as most are: its
    // sides go straight to the DC, each as the loop below would send it
    // (the same shifted ends, the same pixels), without each side's trip
    // through the segment operations.
    if (rotation == 0 && strokesThinDirect(*this)) {
        const LongPoint corners[4] = {r.GetCorner(0), r.GetCorner(1), r.GetCorner(2), r.GetCorner(3)};
        // The sides are drawn with the pen outside (centred when round):
        // both ends lengthened by the shift AdjustLineEndsForPen makes.
        const Fixed e = m_pen.IsRoundPen() ? 0 : (width - 1) >> 1;
        const OutlinePixels pixels(*this);
        POINT ends[8];
        for (int side = 0; side < 4; ++side) {
            LongPoint a = corners[(side + 3) % 4];
            LongPoint b = corners[side];
            if (e != 0) {
                const LongPoint move = PenEndShift(e, double(a.x) - double(b.x), double(a.y) - double(b.y));
                a = a + move;
                b = b - move;
            }
            ends[side * 2] = pixels(a);
            ends[side * 2 + 1] = pixels(b);
        }
        CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
        CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
        for (int side = 0; side < 4; ++side) {
            MoveDeviceTo(ends[side * 2]);
            m_pDC->LineTo(ends[side * 2 + 1]);
        }
        m_bJoinPending = false;
        m_current = corners[3];
        return;
    }

    LongRect g = r;
    if (position == kPenOutside)
        inflate(g, std::int64_t(h) * 2);
    else if (position != kPenInside)
        inflate(g, h);
    LongPoint gradientCorners[4];
    LongPoint corners[4];
    for (int i = 0; i < 4; ++i) {
        gradientCorners[i] = RotatePointAbout(g.GetCorner(i), rotation, pivot);
        corners[i] = RotatePointAbout(r.GetCorner(i), rotation, pivot);
    }
    const LongRect gradientBounds = boundsOf(gradientCorners, 4);
    m_pGradientBounds = &gradientBounds;

    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    MoveTo(corners[3]);
    // Each side as LineToCentred draws it, with the pen and brush selected
    // once for all four rather than again for each side.
    for (const LongPoint& corner : corners) {
        if (m_bPlainOutline) {
            StrokeLineTo(corner, 0, 0, 0);
            continue;
        }
        const BYTE flags = m_pen.m_flags;
        m_bJoinPending = false;
        setPosition(m_pen, m_pen.IsRoundPen() ? kPenCentred : kPenOutside);
        StrokeLineTo(corner, 0, 0, kExtendBoth);
        m_bJoinPending = false;
        m_pen.m_flags = flags;
    }
    m_pGradientBounds = nullptr;
}

void CDrawContext::DrawRoundRect(const LongPoint& pivot, const LongPoint& opposite, const LongPoint& radii,
                                 Fixed rotation)
{
    LongRect r;
    r.SetFromPoints(pivot, RotatePointAbout(opposite, Fixed(0u - std::uint32_t(rotation)), pivot));
    r.Normalize();
    Fixed width;
    m_pMapper->PenWidthFixed(width, m_pen.m_widthCode);
    const int position = positionOf(m_pen);
    std::int64_t rx = radii.x;
    std::int64_t ry = radii.y;
    if (position != kPenCentred) {
        Fixed h = (width - 1) >> 1;
        if (position == kPenInside)
            h = -h;
        rx += h;
        ry += h;
        inflate(r, h);
    }
    const Fixed ax = Fixed(std::min<std::int64_t>(rx < 0 ? -rx : rx, INT32_MAX));
    const Fixed ay = Fixed(std::min<std::int64_t>(ry < 0 ? -ry : ry, INT32_MAX));

    // Three points per side, clockwise: the side's start and end and the
    // centre of the corner arc that follows.
    // Coordinates wrap at the plane's edge, as every point of the drawing does.
    const Fixed left = WrapAdd(r.left, ax), right = WrapSub(r.right, ax);
    const Fixed top = WrapAdd(r.top, ay), bottom = WrapSub(r.bottom, ay);
    LongPoint p[12] = {
        {left, r.top},     {right, r.top},    {right, top},
        {r.right, top},    {r.right, bottom}, {right, bottom},
        {right, r.bottom}, {left, r.bottom},  {left, bottom},
        {r.left, bottom},  {r.left, top},     {left, top},
    };
    if (rotation != 0)
        for (LongPoint& q : p)
            q = RotatePointAbout(q, rotation, pivot);

    LongRect gradientBounds = boundsOf(p, 12);
    inflate(gradientBounds, std::int64_t(width / 2) + 0x10000);
    m_pGradientBounds = &gradientBounds;

    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    const bool bracket = CanStrokeAsPath() && (m_bInPath = m_pDC->BeginPath());
    m_bStrokingPath = m_bStrokingPath || bracket;
    const LongPoint cornerRadii{ax, ay};
    for (int side = 0; side < 4; ++side) {
        const LongPoint& start = p[side * 3];
        const LongPoint& end = p[side * 3 + 1];
        const LongPoint& centre = p[side * 3 + 2];
        const LongPoint& next = p[(side * 3 + 3) % 12];
        DrawLine(start, end, 0, 0, 0);
        StrokeArc(centre, cornerRadii, end, next, kArcClockwise, rotation, 0, 0, 0, 0);
    }
    if (bracket) {
        m_bInPath = false;
        m_bStrokingPath = false;
        if (m_pDC->EndPath())
            m_pDC->StrokePath();
    } else {
        JoinSegment(p[0], nullptr);
    }
    m_pGradientBounds = nullptr;
}

void CDrawContext::DrawEllipse(const LongPoint& centre, const LongPoint& radii, Fixed rotation)
{
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    const bool bracket = CanStrokeAsPath() && (m_bInPath = m_pDC->BeginPath());
    m_bStrokingPath = m_bStrokingPath || bracket;
    if (bracket && RenderOptions::directThinOutlines && radii.x >= 0 && radii.y >= 0 &&
        m_pMapper->ScaleToPixels(radii.x) < 2 && m_pMapper->ScaleToPixels(radii.y) < 2) {
        // An ellipse smaller than a pixel each way, as the primitive drawer
        // puts it in the path: a one-pixel dash to the right of its centre,
        // for a pen that paints.
        const POINT c = ToDevice(centre);
        if (!(m_pDC->GetCurrentPosition() == c))
            m_pDC->MoveTo(c);
        if (m_pen.m_kind != kPaintNone && (m_pen.m_kind == kPaintBitmap || m_pen.m_value >= 0))
            m_pDC->LineTo(c.x + 1, c.y);
    } else {
        m_prim.DrawEllipse(*this, centre, radii.x, radii.y, rotation);
    }
    if (bracket) {
        m_bInPath = false;
        m_bStrokingPath = false;
        m_pDC->CloseFigure();
        if (m_pDC->EndPath())
            m_pDC->StrokePath();
    }
}

void CDrawContext::DrawArc(const LongPoint& centre, const LongPoint& radii, const LongPoint& start,
                           const LongPoint& end, int direction, Fixed rotation, std::int16_t startMark,
                           std::int16_t endMark, int penPositionFlag)
{
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    StrokeArc(centre, radii, start, end, direction, rotation, startMark, endMark, penPositionFlag, 0);
}

void CDrawContext::StrokeArc(const LongPoint& centre, const LongPoint& radii, const LongPoint& start,
                             const LongPoint& end, int direction, Fixed rotation, std::int16_t startMark,
                             std::int16_t endMark, int penPositionFlag, std::uint16_t marksOnly)
{
    if (marksOnly == 0 || m_bGreyed) {
        const bool bracket = CanStrokeAsPath() && (m_bInPath = m_pDC->BeginPath());
        m_bStrokingPath = m_bStrokingPath || bracket;
        m_prim.DrawArc(*this, centre, radii.x, radii.y, start, end, rotation, direction, penPositionFlag);
        if (bracket) {
            m_bInPath = false;
            m_bStrokingPath = false;
            if (m_pDC->EndPath())
                m_pDC->StrokePath();
        }
        if (m_bGreyed) {
            m_current = end;
            return;
        }
    }
    startMark = ResolveMark(startMark, true);
    endMark = ResolveMark(endMark, false);
    // The arc's tangents at its ends, pointing back along the arc.
    const LongPoint toCentreFromStart = centre - start;
    LongPoint startTangent{toCentreFromStart.y, Fixed(0u - std::uint32_t(toCentreFromStart.x))};
    if (direction != kArcClockwise)
        startTangent = -startTangent;
    const LongPoint toCentreFromEnd = centre - end;
    LongPoint endTangent{toCentreFromEnd.y, Fixed(0u - std::uint32_t(toCentreFromEnd.x))};
    if (direction == kArcClockwise)
        endTangent = -endTangent;
    if (startMark != 0)
        m_prim.DrawEndMark(*this, start, start + startTangent, startMark, marksOnly | kExtendStart, m_pen, false);
    if (endMark != 0)
        m_prim.DrawEndMark(*this, end, end + endTangent, endMark, marksOnly | kExtendStart, m_pen, false);
    m_current = end;
}

void CDrawContext::DrawBezier(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2, const LongPoint& p3,
                              std::int16_t startMark, std::int16_t endMark)
{
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    const POINT q0 = ToDevice(p0);
    MoveDeviceTo(q0);
    m_current = p0;
    m_prim.DrawBezier(*this, q0, ToDevice(p1), ToDevice(p2), ToDevice(p3));
    if (!m_bGreyed) {
        startMark = ResolveMark(startMark, true);
        endMark = ResolveMark(endMark, false);
        if (startMark != 0)
            m_prim.DrawEndMark(*this, p0, p1 == p0 ? p2 : p1, startMark, kExtendStart, m_pen, true);
        if (endMark != 0)
            m_prim.DrawEndMark(*this, p2 == p3 ? p1 : p2, p3, endMark, kExtendEnd, m_pen, true);
    }
    m_current = p3;
}

void CDrawContext::DrawFigure(const std::function<void()>& segments, bool closed, const LongPoint* start)
{
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    const bool bracket = CanStrokeAsPath() && (m_bInPath = m_pDC->BeginPath());
    m_bStrokingPath = m_bStrokingPath || bracket;
    segments();
    if (bracket) {
        if (closed)
            m_pDC->CloseFigure();
        m_bInPath = false;
        m_bStrokingPath = false;
        if (m_pDC->EndPath())
            m_pDC->StrokePath();
    } else if (closed && start) {
        JoinSegment(*start, nullptr);
    }
}

void CDrawContext::BezierTo(const LongPoint& p1, const LongPoint& p2, const LongPoint& p3)
{
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    const POINT q[3] = {ToDevice(p1), ToDevice(p2), ToDevice(p3)};
    m_pDC->PolyBezierTo(q, 3);
    m_current = p3;
}

void CDrawContext::DrawBezierSegment(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                                     const LongPoint& p3)
{
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    const POINT q[4] = {ToDevice(p0), ToDevice(p1), ToDevice(p2), ToDevice(p3)};
    m_pDC->PolyBezier(q, 4);
    MoveDeviceTo(q[3]);
    m_current = p3;
}

namespace {

// The two lines of a parallel band: the offset line a1-a2 and the base line
// b1-b2, after the capped ends have moved for the pen position.
struct ParallelLines {
    LongPoint a1, a2;
    LongPoint b1, b2;
    bool startCap = false;
    bool endCap = false;
};

ParallelLines parallelLinesOf(const CDrawPrim& prim, const CMapper& mapper, const PenModel& pen, const LongPoint& p1,
                              const LongPoint& p2, const ParallelAttr& attr, int extend)
{
    ParallelLines lines;
    lines.startCap = (attr.m_endCaps & ParallelAttr::kCapStart) != 0;
    lines.endCap = (attr.m_endCaps & ParallelAttr::kCapEnd) != 0;
    LongPoint a = p1;
    LongPoint b = p2;
    if (positionOf(pen) != kPenCentred && (lines.startCap || lines.endCap)) {
        // An end without a cap counts as marked, so only capped ends move.
        prim.AdjustLineEndsForPen(mapper, pen, lines.startCap ? 0 : 1, lines.endCap ? 0 : 1, extend, a, b, a, b);
    }
    FixedOffsetSegment(a, b, attr.m_width, attr.m_alignment, lines.a1, lines.a2, lines.b1, lines.b2);
    return lines;
}

} // namespace

void CDrawContext::DrawParallelLine(const LongPoint& p1, const LongPoint& p2, const ParallelAttr& attr)
{
    const ParallelLines lines = parallelLinesOf(m_prim, *m_pMapper, m_pen, p1, p2, attr, kExtendBoth);
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    MoveTo(lines.a1);
    StrokeLineTo(lines.a2, 0, 0, (lines.startCap ? 0 : kExtendStart) | (lines.endCap ? 0 : kExtendEnd));
    ClearSegmentJoin();
    if (lines.endCap)
        LineToCentred(lines.b2);
    else
        MoveTo(lines.b2);
    // The base line runs backwards.
    StrokeLineTo(lines.b1, 0, 0, (lines.startCap ? 0 : kExtendEnd) | (lines.endCap ? 0 : kExtendStart));
    ClearSegmentJoin();
    if (lines.startCap)
        LineToCentred(lines.a1);
}

void CDrawContext::DrawParallelCaps(const LongPoint& p1, const LongPoint& p2, const ParallelAttr& attr, int extend)
{
    const ParallelLines lines = parallelLinesOf(m_prim, *m_pMapper, m_pen, p1, p2, attr, extend);
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    if (lines.startCap && (extend & kExtendStart)) {
        MoveTo(lines.b1);
        LineToCentred(lines.a1);
    }
    if (lines.endCap && (extend & kExtendEnd)) {
        MoveTo(lines.a2);
        LineToCentred(lines.b2);
    }
}

bool CDrawContext::BeginPath()
{
    m_bInPath = m_pDC->BeginPath();
    return m_bInPath;
}

bool CDrawContext::EndPath(CRgn* region)
{
    m_bInPath = false;
    m_pDC->CloseFigure();
    if (!m_pDC->EndPath())
        return false;
    if (region)
        m_pDC->PathToLogicalRegion(*region);
    return true;
}

bool CDrawContext::EndPathAsUnion(CRgn* region)
{
    // Figures that turn the same way have a winding number of 0 only
    // outside all of them.
    const int saved = m_pDC->SetPolyFillMode(WINDING);
    const bool made = EndPath(region);
    m_pDC->SetPolyFillMode(saved);
    return made;
}

void CDrawContext::FlushHandlesUnder(const LongPoint& from, const LongPoint& to, std::int16_t startMark,
                                     std::int16_t endMark)
{
    // The line's pixels lie within the pen's reach of its ends (a pixel
    // more for rounding); end marks and a wide pen's own band reach further.
    const POINT a = ToDevice(from), b = ToDevice(to);
    std::int64_t reach = std::int64_t(m_pDC->GetCurrentPenWidth()) + m_pMapper->PenWidthPixels(m_pen.m_widthCode) + 2;
    if (ResolveMark(startMark, true) != 0 || ResolveMark(endMark, false) != 0)
        reach = INT_MAX;
    const auto clamp = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
    const RECT around{clamp(std::int64_t(std::min(a.x, b.x)) - reach), clamp(std::int64_t(std::min(a.y, b.y)) - reach),
                      clamp(std::int64_t(std::max(a.x, b.x)) + reach + 1),
                      clamp(std::int64_t(std::max(a.y, b.y)) + reach + 1)};
    m_pHandleSquares->FlushAround(*m_pDC, around);
}

void CDrawContext::DrawHandle(const LongPoint& p, bool locked)
{
    if (m_pHandleSquares) {
        if (m_pHandleSquares->Maps())
            m_pHandleSquares->Toggle(p, locked);
        else
            m_pHandleSquares->Toggle(ToDevice(p), locked);
        return;
    }
    CGDIBackColor back(m_pDC, RGB(255, 255, 255));
    CGDITextColor text(m_pDC, locked ? RGB(0, 0, 0) : RGB(255, 255, 255));
    CGDIObject<CBrush> halftone(m_pDC, CDC::GetHalftoneBrush());
    const POINT d = ToDevice(p);
    m_pDC->PatBlt(d.x - 2, d.y - 2, 5, 5, PATINVERT);
}

void CDrawContext::DrawMarkerBitmap(const LongPoint& p, unsigned int bitmapId)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return;
    CGDIBitmapDC source(m_pDC, &bitmap);
    const POINT d = ToDevice(p);
    m_pDC->BitBlt(d.x, d.y - 4, 7, 9, &source, 0, 0, SRCINVERT);
}

bool CDrawContext::IsRectVisible(const LongRect& rect) const
{
    RECT r;
    m_pMapper->LPtoDPRect(r, rect);
    // Inclusive edges; a rectangle already at the pixels' limit stays there.
    r.right = r.right < INT_MAX ? r.right + 1 : r.right;
    r.bottom = r.bottom < INT_MAX ? r.bottom + 1 : r.bottom;
    return m_pDC->RectVisible(r);
}

bool CDrawContext::GetVisibleDrawingRect(LongRect& out) const
{
    RECT box;
    if (m_pDC->GetClipBox(&box) == NULLREGION)
        return false;
    // Two pixels more each way: the mapping rounds both ways, and the test
    // above takes the right and bottom edges in.
    box.left = box.left > INT_MIN + 2 ? box.left - 2 : INT_MIN;
    box.top = box.top > INT_MIN + 2 ? box.top - 2 : INT_MIN;
    box.right = box.right < INT_MAX - 2 ? box.right + 2 : INT_MAX;
    box.bottom = box.bottom < INT_MAX - 2 ? box.bottom + 2 : INT_MAX;
    m_pMapper->DPtoLPRect(out, box);
    // A box past the coordinates' range wraps round: then no rectangle is
    // known.
    return out.left <= out.right && out.top <= out.bottom;
}

// --- dimensions ---------------------------------------------------------------------------

void CDrawContext::ExcludeTextArea(CRgn* textArea, CRgn& saved, bool& hadClip)
{
    hadClip = GetClipRegion(saved);
    const POINT origin = m_pDC->GetViewportOrg();
    textArea->OffsetRgn(origin.x, origin.y);
    m_pDC->ExtSelectClipRgn(textArea, RGN_DIFF);
}

void CDrawContext::RestoreClip(CRgn& saved, bool hadClip, bool active)
{
    if (!active)
        return;
    // A DC that had no clip region gets none back, rather than its old box.
    m_pDC->SelectClipRgn(hadClip ? &saved : nullptr);
}

void CDrawContext::DrawWitnessLines(const LongPoint& s1, const LongPoint& e1, const LongPoint& s2,
                                    const LongPoint& e2)
{
    m_bJoinPending = false;
    if (!(s1 == e1)) {
        MoveTo(s1);
        StrokeLineTo(e1, 0, 0, 0);
    }
    if (!(s2 == e2)) {
        MoveTo(s2);
        StrokeLineTo(e2, 0, 0, 0);
    }
}

void CDrawContext::DrawDimLines(const DimGeometry* geometry, std::int16_t startMark, std::int16_t endMark)
{
    m_bJoinPending = false;
    const LongPoint& start = geometry->m_dimStart;
    const LongPoint& end = geometry->m_dimEnd;
    const LongPoint& leader1 = geometry->m_extensionEnd;
    const LongPoint& leader2 = geometry->m_leaderEnd;
    const bool inside = !geometry->m_pFormat || geometry->m_pFormat->m_arrowsInside;
    MoveTo(start);
    if (inside) {
        StrokeLineTo(end, startMark, endMark, 0);
    } else {
        Fixed stub = 0;
        if (geometry->m_pStandard)
            m_pMapper->ValueToFixed(stub, geometry->m_pStandard->m_outsideLineLength);
        const Fixed angle = FixedAngleBetweenPoints(start, end);
        if (startMark != 0) {
            const LongPoint away = RotatePointAbout(LongPoint{WrapSub(start.x, stub), start.y}, angle, start);
            StrokeLineTo(away, startMark, 0, 0);
        }
        MoveTo(end);
        if (end == leader1 && endMark != 0) {
            const LongPoint beyond = RotatePointAbout(LongPoint{WrapAdd(end.x, stub), end.y}, angle, end);
            StrokeLineTo(beyond, endMark, 0, 0);
            MoveTo(end);
        }
    }
    if (!(leader1 == end)) {
        StrokeLineTo(leader1, inside ? 0 : endMark, 0, 0);
        if (!(leader2 == leader1))
            StrokeLineTo(leader2, 0, 0, 0);
    }
}

void CDrawContext::DrawLineDim(const LineDimGeometry* geometry, std::int16_t startMark, std::int16_t endMark,
                               CRgn* textArea)
{
    if (!geometry)
        return;
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    CRgn saved;
    bool hadClip = false;
    if (textArea)
        ExcludeTextArea(textArea, saved, hadClip);
    const BYTE flags = m_pen.m_flags;
    m_pen.SetBladePen();
    if (geometry->m_pFormat && geometry->m_pFormat->m_witnessLines)
        DrawWitnessLines(geometry->m_witness1Start, geometry->m_witness1End, geometry->m_witness2Start,
                         geometry->m_witness2End);
    DrawDimLines(geometry, startMark, endMark);
    m_pen.m_flags = flags;
    RestoreClip(saved, hadClip, textArea != nullptr);
}

void CDrawContext::DrawRadialDim(const DimGeometry* geometry, std::int16_t startMark, std::int16_t endMark,
                                 CRgn* textArea)
{
    if (!geometry)
        return;
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    CRgn saved;
    bool hadClip = false;
    if (textArea)
        ExcludeTextArea(textArea, saved, hadClip);
    DrawDimLines(geometry, startMark, endMark);
    RestoreClip(saved, hadClip, textArea != nullptr);
}

void CDrawContext::DrawAngularDim(const AngularDimGeometry* geometry, std::int16_t startMark, std::int16_t endMark,
                                  CRgn* textArea)
{
    if (!geometry)
        return;
    CGDIObject<CPen> pen(m_pDC, &m_gdiPen);
    CGDIObject<CBrush> brush(m_pDC, &m_penBrush);
    CRgn saved;
    bool hadClip = false;
    if (textArea)
        ExcludeTextArea(textArea, saved, hadClip);
    if (geometry->m_pFormat && geometry->m_pFormat->m_witnessLines)
        DrawWitnessLines(geometry->m_witness1Start, geometry->m_witness1End, geometry->m_witness2Start,
                         geometry->m_witness2End);
    m_bJoinPending = false;
    const Fixed radius = FixedVectorLength(geometry->m_dimStart - geometry->m_vertex);
    const LongPoint radii{radius, radius};
    const bool inside = !geometry->m_pFormat || geometry->m_pFormat->m_arrowsInside;
    StrokeArc(geometry->m_vertex, radii, geometry->m_dimStart, geometry->m_dimEnd, geometry->m_direction, 0,
              startMark, endMark, 0, inside ? 0 : kMarkReversed);
    if (!(geometry->m_dimEnd == geometry->m_extensionEnd))
        StrokeArc(geometry->m_vertex, radii, geometry->m_dimEnd, geometry->m_extensionEnd, geometry->m_direction, 0, 0,
                  0, 0, 0);
    RestoreClip(saved, hadClip, textArea != nullptr);
}
