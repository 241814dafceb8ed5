#include "render/DrawPrim.h"

#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/PenModel.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/Rgn.h"
#include "render/BezierCurves.h"
#include "render/DrawContext.h"
#include "render/DrawingPreferences.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// How far beyond the clip box a dashed segment is still walked: more than a
// tile and a wide pen's reach, so that nothing cut away could have shown.
constexpr std::int64_t kWalkMargin = 64;

// The pixel walk along one segment: the major axis (the longer extent) moves
// one pixel per step, both end pixels included; the minor axis follows the
// slope from half a pixel in. Coordinates are 64-bit, so segments far
// outside the 16-bit range walk correctly.
struct SegmentWalk {
    std::int64_t majorStart, minorStart;
    std::int64_t majorSign;
    std::int64_t minorDelta;   // signed
    std::int64_t last;         // the index of the last step: |major extent|
    bool xMajor;

    SegmentWalk(POINT from, POINT to)
    {
        const std::int64_t dx = std::int64_t(to.x) - from.x;
        const std::int64_t dy = std::int64_t(to.y) - from.y;
        xMajor = std::abs(dx) >= std::abs(dy);
        majorStart = xMajor ? from.x : from.y;
        minorStart = xMajor ? from.y : from.x;
        const std::int64_t major = xMajor ? dx : dy;
        majorSign = major < 0 ? -1 : 1;
        minorDelta = xMajor ? dy : dx;
        last = std::abs(major);
    }

    // floor(minorStart + 1/2 + j * minorDelta / last), exactly.
    std::int64_t Minor(std::int64_t j) const
    {
        if (last == 0)
            return minorStart;
        const __int128 num = __int128(2) * j * minorDelta + last;
        const __int128 den = __int128(2) * last;
        __int128 q = num / den;
        if ((num % den) < 0)
            --q;
        return minorStart + std::int64_t(q);
    }

    POINT Pixel(std::int64_t j) const
    {
        const std::int64_t major = majorStart + j * majorSign;
        const std::int64_t minor = Minor(j);
        return xMajor ? POINT{LONG(major), LONG(minor)} : POINT{LONG(minor), LONG(major)};
    }

    // The steps whose pixels may lie in the box, a step to spare each way;
    // false when none does.
    bool StepsWithin(const RECT& box, std::int64_t& j0, std::int64_t& j1) const
    {
        const std::int64_t bMajor0 = xMajor ? box.left : box.top;
        const std::int64_t bMajor1 = (xMajor ? box.right : box.bottom) - 1;
        const std::int64_t bMinor0 = xMajor ? box.top : box.left;
        const std::int64_t bMinor1 = (xMajor ? box.bottom : box.right) - 1;
        if (bMajor1 < bMajor0 || bMinor1 < bMinor0)
            return false;
        j0 = majorSign > 0 ? bMajor0 - majorStart : majorStart - bMajor1;
        j1 = majorSign > 0 ? bMajor1 - majorStart : majorStart - bMajor0;
        j0 = std::max<std::int64_t>(j0, 0);
        j1 = std::min<std::int64_t>(j1, last);
        if (j0 > j1)
            return false;
        if (minorDelta == 0 || last == 0) {
            const std::int64_t m = minorStart;
            return m >= bMinor0 && m <= bMinor1;
        }
        double a = (double(bMinor0) - 1.0 - double(minorStart)) * double(last) / double(minorDelta);
        double b = (double(bMinor1) + 1.0 - double(minorStart)) * double(last) / double(minorDelta);
        if (a > b)
            std::swap(a, b);
        j0 = std::max<std::int64_t>(j0, std::int64_t(std::floor(std::max(a, -4e18))) - 1);
        j1 = std::min<std::int64_t>(j1, std::int64_t(std::ceil(std::min(b, 4e18))) + 1);
        return j0 <= j1;
    }
};

} // namespace

CDrawPrim::CDrawPrim() = default;
CDrawPrim::~CDrawPrim() = default;

void CDrawPrim::Init(const DashStyle* table)
{
    m_dashTable = table;
    ResetDashPhase();
    m_dashStyle = 0;
    m_lastEnd = POINT{0, 0};
}

void CDrawPrim::GetDashStyle(std::int16_t index, DashStyle& out) const
{
    const DashStyle* table = m_dashTable ? m_dashTable : BuiltInDashTable().data();
    out = table[index & (kDashStyleCount - 1)];
}

void CDrawPrim::ResetDashPhase()
{
    m_dashIndex = 0;
    m_dashRemaining = 0;
}

void CDrawPrim::SyncDashPhase(POINT start, std::int16_t style)
{
    const bool moved = !(start == m_lastEnd);
    if (moved)
        m_lastEnd = start;
    if (style != m_dashStyle) {
        m_dashStyle = style;
        ResetDashPhase();
    } else if (moved) {
        ResetDashPhase();
    }
}

void CDrawPrim::LoadDashElement(const DashPattern& pattern)
{
    // The caller has made sure that the pattern has some length, so this ends.
    while (m_dashRemaining <= 0) {
        const int entry = pattern.entries[m_dashIndex & 15];
        ++m_dashIndex;
        if (entry < 0) {
            ResetDashPhase();
            continue;
        }
        m_dashRemaining = entry;
    }
}

void CDrawPrim::AdvanceDashPhase(const DashPattern& pattern, std::int64_t steps)
{
    if (steps <= 0 || pattern.DrawsSolid())
        return;
    // The pattern repeats every period steps.
    if (steps > pattern.period)
        steps %= pattern.period;
    while (steps > 0) {
        LoadDashElement(pattern);
        const std::int64_t take = std::min<std::int64_t>(steps, m_dashRemaining);
        m_dashRemaining -= std::int32_t(take);
        steps -= take;
    }
}

void CDrawPrim::StampHairlineDashes(CDC* dc, POINT to, const DashPattern& pattern)
{
    const POINT from = m_lastEnd;
    const SegmentWalk walk(from, to);
    const bool solid = pattern.DrawsSolid();

    RECT box;
    dc->GetClipBox(&box);
    // A box far beyond the 32-bit range cannot be inflated; it is huge anyway.
    if (box.left > INT32_MIN + kWalkMargin && box.top > INT32_MIN + kWalkMargin &&
        box.right < INT32_MAX - kWalkMargin && box.bottom < INT32_MAX - kWalkMargin)
        InflateRect(box, int(kWalkMargin), int(kWalkMargin));
    std::int64_t j0 = 0, j1 = -1;
    if (!walk.StepsWithin(box, j0, j1)) {
        if (!solid) {
            AdvanceDashPhase(pattern, walk.last);
            LoadDashElement(pattern);
        }
        return;
    }
    if (!solid)
        AdvanceDashPhase(pattern, j0);

    if (!m_tile) {
        m_tile = std::make_unique<CBitmap>();
        m_tile->CreateBitmap(32, 32, 1, 1, nullptr);
        m_tileDC = std::make_unique<CGDIBitmapDC>(dc, m_tile.get());
    }

    // The first pixel of a tile's run sits 5 pixels in from the side the
    // segment comes from, so that 22 steps fit whichever way it runs.
    const int startX = to.x >= from.x ? 5 : 26;
    const int startY = to.y >= from.y ? 5 : 26;
    BYTE bits[128];
    std::int64_t tileStart = j0;
    POINT origin{};
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool anySet = false;

    auto startTile = [&](std::int64_t j) {
        tileStart = j;
        const POINT p = walk.Pixel(j);
        origin = POINT{p.x - startX, p.y - startY};
        std::memset(bits, 0, sizeof bits);
        minX = maxX = startX;
        minY = maxY = startY;
        anySet = false;
    };
    auto flushTile = [&] {
        if (!anySet)
            return;
        m_tile->SetBitmapBits(sizeof bits, bits);
        // Five pixels either side of the run along each axis.
        const int x0 = std::max(minX - 5, 0);
        const int y0 = std::max(minY - 5, 0);
        const int x1 = std::min(maxX + 5, 31);
        const int y1 = std::min(maxY + 5, 31);
        dc->BitBlt(origin.x + x0, origin.y + y0, x1 - x0 + 1, y1 - y0 + 1, m_tileDC.get(), x0, y0, DSPDxax);
    };

    startTile(j0);
    for (std::int64_t j = j0; j <= j1; ++j) {
        bool dash = true;
        if (!solid) {
            LoadDashElement(pattern);
            dash = InDash();
        }
        const POINT p = walk.Pixel(j);
        const int tx = p.x - origin.x;
        const int ty = p.y - origin.y;
        minX = std::min(minX, tx);
        maxX = std::max(maxX, tx);
        minY = std::min(minY, ty);
        maxY = std::max(maxY, ty);
        if (dash) {
            bits[ty * 4 + (tx >> 3)] |= BYTE(0x80 >> (tx & 7));
            anySet = true;
        }
        if (!solid && j != walk.last)
            --m_dashRemaining;
        // A tile takes 22 steps; the next starts again on this last pixel.
        if (j - tileStart == 21 && j < j1) {
            flushTile();
            startTile(j);
            if (dash) {
                bits[startY * 4 + (startX >> 3)] |= BYTE(0x80 >> (startX & 7));
                anySet = true;
            }
        }
    }
    flushTile();

    if (!solid && j1 < walk.last) {
        AdvanceDashPhase(pattern, walk.last - 1 - j1);
        LoadDashElement(pattern);
    }
}

void CDrawPrim::WalkWideDashes(const RECT& clipBox, POINT to, const DashPattern& pattern, int width,
                               const std::function<void(const POINTF* corners)>& dashOut)
{
    const POINT from = m_lastEnd;
    const SegmentWalk walk(from, to);
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);

    RECT box = clipBox;
    const std::int64_t margin = kWalkMargin + width;
    if (box.left > INT32_MIN + margin && box.top > INT32_MIN + margin && box.right < INT32_MAX - margin &&
        box.bottom < INT32_MAX - margin)
        InflateRect(box, int(margin), int(margin));
    std::int64_t j0 = 0, j1 = -1;
    if (length == 0.0 || !walk.StepsWithin(box, j0, j1)) {
        AdvanceDashPhase(pattern, walk.last);
        LoadDashElement(pattern);
        return;
    }
    AdvanceDashPhase(pattern, j0);

    // Half the pen across the segment.
    const double ox = width / 2.0 * -dy / length;
    const double oy = width / 2.0 * dx / length;
    auto position = [&](std::int64_t j) {
        const double major = double(walk.majorStart + j * walk.majorSign);
        const double minor = double(walk.minorStart) + 0.5 + double(j) * double(walk.minorDelta) / double(walk.last);
        return walk.xMajor ? POINTF{float(major), float(minor)} : POINTF{float(minor), float(major)};
    };
    auto emitDash = [&](POINTF a, POINTF b) {
        const POINTF corners[4] = {{float(a.x + ox), float(a.y + oy)},
                                   {float(a.x - ox), float(a.y - oy)},
                                   {float(b.x - ox), float(b.y - oy)},
                                   {float(b.x + ox), float(b.y + oy)}};
        dashOut(corners);
    };

    bool open = false;
    POINTF start{};
    // Element by element: the steps left in an element change nothing but
    // its count (a wide pen's walk near the picture runs over twice the
    // pen's width, tens of thousands of steps at a high zoom).
    for (std::int64_t j = j0; j <= j1;) {
        LoadDashElement(pattern);
        const bool dash = InDash();
        if (dash && !open) {
            // A dash begins here, or the walk begins inside one.
            start = position(j);
            open = true;
        } else if (!dash && open) {
            emitDash(start, position(j));
            open = false;
        }
        const std::int64_t run = std::min<std::int64_t>(m_dashRemaining, j1 - j + 1);
        // Every step but the segment's last takes a pixel of the element.
        const bool holdsLast = walk.last >= j && walk.last < j + run;
        m_dashRemaining -= std::int32_t(holdsLast ? run - 1 : run);
        j += run;
    }
    if (open)
        emitDash(start, position(j1));

    if (j1 < walk.last) {
        AdvanceDashPhase(pattern, walk.last - 1 - j1);
        LoadDashElement(pattern);
    }
}

bool CDrawPrim::HitTestBezier(POINT q0, POINT q1, POINT q2, POINT q3, POINT test, int tolerance) const
{
    const POINT q[4] = {q0, q1, q2, q3};
    const std::int64_t width = std::int64_t(std::max({q0.x, q1.x, q2.x, q3.x})) - std::min({q0.x, q1.x, q2.x, q3.x});
    const std::int64_t height = std::int64_t(std::max({q0.y, q1.y, q2.y, q3.y})) - std::min({q0.y, q1.y, q2.y, q3.y});
    if (width < 2 && height < 2)
        return false;
    POINT a, b;
    if (IsStraightBezier(q, a, b)) {
        const auto w = std::int16_t(std::clamp(tolerance, 0, 32767));
        return HitTestSegment(test, a.x, a.y, b.x, b.y, w, kPenCentred);
    }
    if (!BezierWithinRange(q))
        return false;
    return HitTestBezierSteps(q, BezierStepCount(q), test, tolerance);
}

// --- segments of the drawing context's pen ------------------------------------------------

void CDrawPrim::DrawSegment(CDrawContext& ctx, POINT from, POINT to, bool forceDashes)
{
    const PenModel& pen = ctx.GetPenModel();
    if (pen.m_kind == kPaintNone || (pen.m_kind != kPaintBitmap && pen.m_value < 0))
        return;
    CDC* dc = ctx.GetDC();
    const CMapper& mapper = *ctx.GetMapper();
    const std::int16_t style = std::int16_t(pen.m_flags & 0x0F);
    if (style != 0 && (!GetHideLineStyles() || forceDashes)) {
        SyncDashPhase(from, style);
        DashStyle record;
        GetDashStyle(style, record);
        DrawDashedSegment(ctx, to, record, pen.m_widthCode);
        m_lastEnd = to;
        return;
    }

    const int w = mapper.PenWidthPixels(pen.m_widthCode);
    if (ctx.m_bInPath || ctx.m_bPlainOutline || (w == 1 && pen.m_kind == kPaintColor)) {
        dc->LineTo(to);
        return;
    }

    // A band of the pen's width around the segment.
    const LongPoint p0 = mapper.ToDrawing(from);
    const LongPoint p1 = mapper.ToDrawing(to);
    Fixed width;
    mapper.PenWidthFixed(width, pen.m_widthCode);
    LongPoint a1, b1, a2, b2;
    FixedOffsetSegment(p0, p1, width, kPenCentred, a1, b1, a2, b2);
    POINT q[4] = {mapper.ToDevice(a1), mapper.ToDevice(a2), mapper.ToDevice(b2), mapper.ToDevice(b1)};
    if (q[0] == q[1]) {
        q[1].x -= 1;
        q[1].y -= 1;
    }
    if (q[2] == q[3]) {
        q[2].x -= 1;
        q[2].y -= 1;
    }
    CRgn region;
    if (!pen.IsRoundPen()) {
        ctx.JoinSegment(p0, q);
        ctx.SetJoinEnd(p1, q + 2);
        region.CreatePolygonRgn(q, 4, ALTERNATE);
    } else {
        ctx.ClearSegmentJoin();
        CGDIArcDirection direction(dc, AD_CLOCKWISE);
        if (!(dc->GetCurrentPosition() == q[0]))
            dc->MoveTo(q[0]);
        dc->BeginPath();
        const LongPoint radii{width / 2, width / 2};
        const bool plain = ctx.m_bPlainOutline;
        ctx.m_bPlainOutline = true;
        ctx.StrokeArc(p0, radii, a1, a2, 2, 0, 0, 0, 0, 0);
        dc->LineTo(q[2]);
        ctx.StrokeArc(p1, radii, b2, b1, 2, 0, 0, 0, 0, 0);
        ctx.m_bPlainOutline = plain;
        dc->LineTo(q[0]);
        dc->EndPath();
        if (dc->PathToRegion(region)) {
            const POINT origin = dc->GetViewportOrg();
            region.OffsetRgn(-origin.x, -origin.y);
        }
    }
    ctx.FillWithPenPaint(&region);
    ctx.SetCurrentPoint(p1);
}

void CDrawPrim::DrawDashedSegment(CDrawContext& ctx, POINT to, const DashStyle& lengths, int widthCode)
{
    CDC* dc = ctx.GetDC();
    const CMapper& mapper = *ctx.GetMapper();
    int w = 1;
    DashPattern pattern;
    if (widthCode != 0) {
        w = std::max(1, mapper.PenWidthPixels(std::int16_t(widthCode)));
        pattern = MakeDashPattern(lengths, [&](BYTE points) { return std::max(1, mapper.LPtoDPLength(IntToFixed(points))); });
    } else {
        pattern = MakeDashPattern(lengths, [](BYTE pixels) { return int(pixels); });
        ResetDashPhase();
    }

    if (w <= 1 && ctx.GetPenGradient() < 0) {
        StampHairlineDashes(dc, to, pattern);
        return;
    }

    // A gradient spans the whole segment, not each dash.
    const POINT from = m_lastEnd;
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    double growX = w / 2.0;
    double growY = w / 2.0;
    if (len > 0) {
        growX = std::abs(dy) * w / len;
        growY = std::abs(dx) * w / len;
    }
    auto clampInt = [](double v) { return LONG(std::clamp(v, -2147483647.0, 2147483647.0)); };
    const POINT lt{clampInt(std::min<double>(from.x, to.x) - growX - 1), clampInt(std::min<double>(from.y, to.y) - growY - 1)};
    const POINT rb{clampInt(std::max<double>(from.x, to.x) + growX), clampInt(std::max<double>(from.y, to.y) + growY)};
    const LongPoint a = mapper.ToDrawing(lt);
    const LongPoint b = mapper.ToDrawing(rb);
    const LongRect bounds{a.x, a.y, b.x, b.y};
    const LongRect* previous = ctx.m_pGradientBounds;
    ctx.m_pGradientBounds = &bounds;

    if (pattern.HasSingleLength()) {
        // One solid band of w whole pixels across.
        POINT n{0, 0};
        if (len > 0)
            n = POINT{clampInt(std::trunc(-dy * w / len)), clampInt(std::trunc(dx * w / len))};
        const POINT c{-n.x / 2, -n.y / 2};
        const POINT corners[4] = {{from.x + c.x, from.y + c.y},
                            {from.x + c.x + n.x, from.y + c.y + n.y},
                            {to.x + c.x + n.x, to.y + c.y + n.y},
                            {to.x + c.x, to.y + c.y}};
        // The polygon covers its left edge's columns and not its right
        // edge's, so a vertical band covers exactly w columns as it is.
        CRgn region;
        region.CreatePolygonRgn(corners, 4, ALTERNATE);
        ctx.FillWithPenPaint(&region);
    } else {
        RECT clip;
        dc->GetClipBox(&clip);
        const PenModel& pen = ctx.GetPenModel();
        if (pen.m_kind == kPaintColor) {
            // The segment's dashes in one fill: they never overlap, so its
            // pixels are those of filling each dash on its own, at a fraction
            // of the cost. An opaque colour is set straight into the picture
            // where the device takes it, with the pixels of the region fill.
            thread_local std::vector<POINTF> corners;
            corners.clear();
            WalkWideDashes(clip, to, pattern, w,
                           [&](const POINTF* dash) { corners.insert(corners.end(), dash, dash + 4); });
            const int dashes = int(corners.size() / 4);
            LOGBRUSH lb;
            if (dashes > 0 &&
                !(pen.m_opacity >= 255 && ctx.GetPenBrush()->GetLogBrush(lb) && lb.lbStyle != BS_NULL &&
                  dc->FillPolygonsDirect(corners.data(), dashes, 4, MakeARGB(255, ctx.ResolveColor(lb.lbColor)))))
                ctx.FillWithPenPaint(Gdiplus::Region::FromPolygons(corners.data(), dashes, 4));
        } else {
            WalkWideDashes(clip, to, pattern, w, [&](const POINTF* corners) {
                ctx.FillWithPenPaint(Gdiplus::Region::FromPolygon(corners, 4));
            });
        }
    }
    ctx.m_pGradientBounds = previous;
}
