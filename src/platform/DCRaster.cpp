#include "platform/DCPrivate.h"
#include "platform/RasterOptions.h"

#include <optional>

using namespace DCPrivate;

// --- pixel operations on 32-bit images --------------------------------------------------

bool CDC::Impl::samplerFor(const BrushData* bd, PatternSampler& out) const
{
    if (!bd || bd->style == BS_NULL)
        return false;
    if (bd->style == BS_SOLID) {
        out.solid = resolve(bd->color);
        return true;
    }
    if (!bd->pattern)
        return false;
    // Handles and hairline dashes blit the same small pattern in the same
    // colours many times a paint: its 32-bit tile is made once.
    TileCache& cache = tileCache;
    const QRgb text = resolve(textColor), back = resolve(bkColor);
    if (cache.pattern != bd->pattern || cache.key != bd->pattern->image.cacheKey() || cache.text != text ||
        cache.back != back) {
        cache.tile = patternImage(*bd->pattern).convertToFormat(QImage::Format_RGB32);
        cache.pattern = bd->pattern;
        cache.key = bd->pattern->image.cacheKey();
        cache.text = text;
        cache.back = back;
    }
    out.tile = cache.tile;
    return !out.tile.isNull();
}

bool CDC::Impl::pixelVisible(int x, int y)
{
    for (const QRect& c : visibleRects())
        if (c.contains(x, y))
            return true;
    return false;
}

// --- one-pixel lines on 32-bit images -----------------------------------------
//
// Drawn here rather than by the painter so that each line leaves out its
// last pixel in the direction it is drawn, as GDI's do (the painter leaves
// out the end with the larger coordinate, which breaks mixing modes on
// closed outlines), and so that a line reaching far outside the device
// costs only its visible pixels.

QRgb CDC::Impl::evalRop2(int mode, QRgb pen, QRgb dst)
{
    switch (mode) {
    case R2_COPYPEN: return pen;
    case R2_NOT: return ~dst;
    case R2_XORPEN: return pen ^ dst;
    case R2_BLACK: return 0;
    case R2_WHITE: return 0xFFFFFF;
    default: break;
    }
    // The truth table of mode - 1 over (pen << 1 | destination).
    const int table = mode - 1;
    QRgb r = 0;
    for (int m = 0; m < 4; ++m)
        if (table & (1 << m))
            r |= ((m & 2) ? pen : ~pen) & ((m & 1) ? dst : ~dst);
    return r;
}

void CDC::Impl::rasterThinLine(POINT from, POINT to)
{
    PenData* pd = penData();
    if (!pd || pd->IsNull() || rop2 == R2_NOP)
        return;
    const qint64 x0 = qint64(from.x) + vporg.x;
    const qint64 y0 = qint64(from.y) + vporg.y;
    const qint64 dx = qint64(to.x) - from.x;
    const qint64 dy = qint64(to.y) - from.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const qint64 n = xMajor ? std::abs(dx) : std::abs(dy);
    if (n == 0)
        return;
    const qint64 major0 = xMajor ? x0 : y0;
    const qint64 minor0 = xMajor ? y0 : x0;
    const qint64 majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const qint64 dMinor = xMajor ? dy : dx;

    const bool patterned = pd->brushStyle == BS_PATTERN && pd->pattern;
    const QRgb penColor = resolve(pd->color);
    const QRgb solid = kOpaque | penColor;
    // What a patterned, styled or mixed line needs, made only for one: most
    // lines are plain, and a drawing has millions of them.
    struct Styled {
        PatternSampler sampler;
        QList<qreal> dashes;
        int period = 0;
        QRgb gapColor = 0;
        bool opaqueGaps = false;
    };
    std::optional<Styled> styled;
    const DWORD dashStyle = pd->DashStyle();
    const bool dashed = dashStyle == PS_DASH || dashStyle == PS_DOT || dashStyle == PS_DASHDOT ||
                        dashStyle == PS_DASHDOTDOT;
    const bool plain = !patterned && !dashed && rop2 == R2_COPYPEN;
    if (!plain) {
        styled.emplace();
        if (patterned)
            styled->sampler.tile = patternImage(*pd->pattern).convertToFormat(QImage::Format_RGB32);
        styled->dashes = dashPatternFor(dashStyle);
        for (qreal v : styled->dashes)
            styled->period += int(v);
        styled->gapColor = resolve(bkColor);
        styled->opaqueGaps = bkMode == OPAQUE;
    }

    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const std::vector<QRect>& rects = visibleRects();
    if (plain) {
        // Most lines of a paint lie wholly inside one rectangle of the clip
        // (the window, mostly), and most are a few pixels long: those are
        // drawn from their first pixel without the clip's narrowing and
        // tests. The rectangles do not overlap, so no other one holds any
        // of the line's pixels.
        const qint64 x1 = x0 + dx, y1 = y0 + dy;
        const qint64 left = std::min(x0, x1), right = std::max(x0, x1);
        const qint64 top = std::min(y0, y1), bottom = std::max(y0, y1);
        for (const QRect& c : rects) {
            if (left < c.left() || right > c.right() || top < c.top() || bottom > c.bottom())
                continue;
            const qint64 twoN = 2 * n;
            const qint64 twoDMinor = 2 * dMinor;
            const qint64 minorStep = dMinor < 0 ? -1 : 1;
            const qint64 pixelStep = (xMajor ? 4 : stride) * majorStep;
            const qint64 minorPixelStep = (xMajor ? stride : 4) * minorStep;
            // minor(0) = minor0 + floor(n / 2n): the remainder starts at n.
            qint64 r = n;
            uchar* at = bits + (xMajor ? (minor0 * stride + major0 * 4) : (major0 * stride + minor0 * 4));
            for (qint64 j = 0; j < n; ++j) {
                *reinterpret_cast<QRgb*>(at) = solid;
                at += pixelStep;
                r += twoDMinor;
                if (r >= twoN || r < 0) {
                    r -= minorStep * twoN;
                    at += minorPixelStep;
                }
            }
            return;
        }
    }
    for (const QRect& c : rects) {
        const qint64 cMajor0 = xMajor ? c.left() : c.top();
        const qint64 cMajor1 = xMajor ? c.right() : c.bottom();
        const qint64 cMinor0 = xMajor ? c.top() : c.left();
        const qint64 cMinor1 = xMajor ? c.bottom() : c.right();
        // Steps whose major coordinate lies in the rectangle.
        qint64 j0 = majorStep > 0 ? cMajor0 - major0 : major0 - cMajor1;
        qint64 j1 = majorStep > 0 ? cMajor1 - major0 : major0 - cMajor0;
        j0 = std::max<qint64>(j0, 0);
        j1 = std::min<qint64>(j1, n - 1);
        if (j0 > j1)
            continue;
        // Narrowed by the minor coordinate, with a step to spare each way.
        if (dMinor != 0) {
            double a = (double(cMinor0) - 0.5 - double(minor0)) * double(n) / double(dMinor);
            double b = (double(cMinor1) + 0.5 - double(minor0)) * double(n) / double(dMinor);
            if (a > b)
                std::swap(a, b);
            j0 = std::max<qint64>(j0, qint64(std::floor(std::max(a, -1e18))) - 1);
            j1 = std::min<qint64>(j1, qint64(std::ceil(std::min(b, 1e18))) + 1);
            if (j0 > j1)
                continue;
        } else if (minor0 < cMinor0 || minor0 > cMinor1) {
            continue;
        }
        // minor(j) = minor0 + floor((2 j dMinor + n) / 2n), stepped exactly.
        const qint64 twoN = 2 * n;
        const __int128 num = __int128(2) * j0 * dMinor + n;
        qint64 q = qint64(num / twoN);
        qint64 r = qint64(num % twoN);
        if (r < 0) {
            r += twoN;
            --q;
        }
        if (plain) {
            // A solid pen copied: one store a pixel, the error term
            // stepped without branches beyond the clip test.
            const qint64 twoDMinor = 2 * dMinor;
            const qint64 minorStep = dMinor < 0 ? -1 : 1;
            const qint64 pixelStep = (xMajor ? 4 : stride) * majorStep;
            const qint64 minorPixelStep = (xMajor ? stride : 4) * minorStep;
            qint64 minor = minor0 + q;
            // A byte offset into the image, kept as a number: it may
            // point a row outside while the line runs beside the clip.
            qint64 at = xMajor ? (minor * stride + (major0 + j0 * majorStep) * 4)
                               : ((major0 + j0 * majorStep) * stride + minor * 4);
            for (qint64 j = j0; j <= j1; ++j) {
                if (minor >= cMinor0 && minor <= cMinor1)
                    *reinterpret_cast<QRgb*>(bits + at) = solid;
                at += pixelStep;
                r += twoDMinor;
                if (r >= twoN || r < 0) {
                    r -= minorStep * twoN;
                    minor += minorStep;
                    at += minorPixelStep;
                }
            }
            continue;
        }
        for (qint64 j = j0; j <= j1; ++j) {
            const qint64 major = major0 + j * majorStep;
            const qint64 minor = minor0 + q;
            r += 2 * dMinor;
            while (r >= twoN) {
                r -= twoN;
                ++q;
            }
            while (r < 0) {
                r += twoN;
                --q;
            }
            if (minor < cMinor0 || minor > cMinor1)
                continue;
            const int px = int(xMajor ? major : minor);
            const int py = int(xMajor ? minor : major);
            QRgb colour = patterned ? styled->sampler.at(px, py) : penColor;
            if (const int period = styled->period; period > 0) {
                int pos = int(j % period);
                bool on = true;
                for (qreal v : styled->dashes) {
                    if (pos < int(v))
                        break;
                    pos -= int(v);
                    on = !on;
                }
                if (!on) {
                    if (!styled->opaqueGaps)
                        continue;
                    colour = styled->gapColor;
                }
            }
            auto* row = reinterpret_cast<QRgb*>(bits + stride * py);
            row[px] = kOpaque | (evalRop2(rop2, colour, row[px]) & 0xFFFFFF);
        }
    }
}

void CDC::Impl::thinPolyline(const POINT* points, int count)
{
    if (rastersThinLines()) {
        for (int i = 1; i < count; ++i)
            rasterThinLine(points[i - 1], points[i]);
        return;
    }
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    stroke([&](QPainter* pt) { pt->drawPolyline(polygon); });
}

// --- small one-pixel figures on 32-bit images -------------------------------------

bool CDC::Impl::stampThinPolyline(const QPointF* points, int count)
{
    // Small enough that the steps fit a byte and a record costs little.
    constexpr int kMostPoints = 160;
    constexpr int kMostSpan = 100;
    // The painter's one-pixel pen stays within a pixel of the points.
    constexpr int kMargin = 3;
    constexpr std::size_t kMostStamps = 4096;
    if (!RasterOptions::stampThinFigures || !direct32() || count < 2 || count > kMostPoints || rop2 != R2_COPYPEN)
        return false;
    PenData* pd = penData();
    if (!pd || pd->IsNull() || !pd->IsThin() || pd->brushStyle == BS_PATTERN)
        return false;
    // The styles that have a dash pattern, without making the pattern.
    if (const DWORD style = pd->DashStyle();
        style == PS_DASH || style == PS_DOT || style == PS_DASHDOT || style == PS_DASHDOTDOT)
        return false;
    const double x0 = points[0].x(), y0 = points[0].y();
    constexpr double kReach = 1 << 24;
    if (!(std::abs(x0) < kReach && std::abs(y0) < kReach) || x0 != std::floor(x0) || y0 != std::floor(y0))
        return false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    FigureStamps& stamps = figureStamps;
    std::string& key = stamps.key;
    key.resize(std::size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        const double fx = points[i].x() - x0, fy = points[i].y() - y0;
        if (!(std::abs(fx) <= kMostSpan && std::abs(fy) <= kMostSpan) || fx != std::floor(fx) || fy != std::floor(fy))
            return false;
        const int dx = int(fx), dy = int(fy);
        minX = std::min(minX, dx);
        maxX = std::max(maxX, dx);
        minY = std::min(minY, dy);
        maxY = std::max(maxY, dy);
        key[std::size_t(i) * 2] = char(std::int8_t(dx));
        key[std::size_t(i) * 2 + 1] = char(std::int8_t(dy));
    }
    if (maxX - minX > kMostSpan || maxY - minY > kMostSpan)
        return false;
    // The figure and its margin within one visible rectangle: there the
    // painter's clipping takes nothing from it.
    const QRect around(int(x0) + vporg.x + minX - kMargin, int(y0) + vporg.y + minY - kMargin,
                       maxX - minX + 1 + 2 * kMargin, maxY - minY + 1 + 2 * kMargin);
    const std::vector<QRect>& rects = visibleRects();
    if (std::none_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(around); }))
        return false;

    // A paint draws the same few figures over and over (at a small zoom,
    // every small circle is the same dash): the record found last is
    // tried before the table.
    const std::vector<std::pair<qint16, qint16>>* record = nullptr;
    if (stamps.last && stamps.lastKey == key) {
        record = stamps.last;
    } else {
        auto found = stamps.pixels.find(key);
        if (found == stamps.pixels.end()) {
            if (stamps.pixels.size() >= kMostStamps) {
                stamps.pixels.clear();
                stamps.last = nullptr;
            }
            // The painter strokes the figure once, set up as for the device:
            // moved by whole pixels, clipped to a region holding it.
            QImage scratch(around.size(), QImage::Format_ARGB32_Premultiplied);
            if (scratch.isNull())
                return false;
            scratch.fill(0);
            const int shiftX = kMargin - minX, shiftY = kMargin - minY;
            {
                QPainter painter(&scratch);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setWorldTransform(QTransform::fromTranslate(shiftX, shiftY));
                painter.setClipRegion(QRegion(scratch.rect()).translated(-shiftX, -shiftY));
                painter.setPen(qpenOf(*pd, 0xFFFFFFFFu));
                painter.setBrush(Qt::NoBrush);
                QPolygonF relative(count);
                for (int i = 0; i < count; ++i)
                    relative[i] = points[i] - points[0];
                painter.drawPolyline(relative);
            }
            std::vector<std::pair<qint16, qint16>> set;
            for (int y = 0; y < scratch.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
                for (int x = 0; x < scratch.width(); ++x)
                    if (row[x] != 0)
                        set.emplace_back(qint16(x - shiftX), qint16(y - shiftY));
            }
            found = stamps.pixels.emplace(key, std::move(set)).first;
        }
        // Nodes of the table stay where they are until it is cleared,
        // which drops this one too.
        record = &found->second;
        stamps.last = record;
        stamps.lastKey = key;
    }
    const QRgb colour = kOpaque | resolve(pd->color);
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int baseX = int(x0) + vporg.x, baseY = int(y0) + vporg.y;
    for (const auto& [dx, dy] : *record)
        reinterpret_cast<QRgb*>(bits + stride * (baseY + dy))[baseX + dx] = colour;
    return true;
}

// --- opaque polygon fills on 32-bit images ----------------------------------------
//
// Thick lines, joins and end marks fill one small polygon each; the
// painter's general path (outline conversion, edge tables, span blending)
// costs several times what their few pixels do. Here the same pixels are
// found as the raster engine finds them for an aliased fill: rows whose
// centre lies between an edge's ends, and on each row the crossing of the
// edge with the row's centre line in 16.16 units, half a pixel added, the
// slope cut to 16.16, the pixel taken by the whole part.

bool RasterOptions::directPolygonFills = true;
bool RasterOptions::directFrames = true;
bool RasterOptions::wideFrames = true;
bool RasterOptions::strokeFiguresAsPolylines = true;
bool RasterOptions::stampThinFigures = true;

namespace {

constexpr int kMostDirectPoints = 32;
// Within this reach the 16.16 products cannot overflow, and the engine
// takes the coordinates as they are.
constexpr double kDirectReach = 16383.0;

} // namespace

bool CDC::Impl::fillPolygonDirect(const QPointF* polygon, int count, Qt::FillRule rule, QRgb color)
{
    return fillPolygonDirectOf(
        count,
        [&](int i, qint64& x, qint64& y) {
            const double ax = polygon[i].x() + vporg.x, ay = polygon[i].y() + vporg.y;
            for (double v : {ax, ay})
                if (!(v >= -kDirectReach && v <= kDirectReach) || v != std::floor(v))
                    return false;
            x = qint64(ax);
            y = qint64(ay);
            return true;
        },
        rule, color);
}

bool CDC::Impl::fillPolygonDirect(const POINT* points, int count, Qt::FillRule rule, QRgb color)
{
    return fillPolygonDirectOf(
        count,
        [&](int i, qint64& x, qint64& y) {
            x = qint64(points[i].x) + vporg.x;
            y = qint64(points[i].y) + vporg.y;
            constexpr qint64 reach = qint64(kDirectReach);
            return x >= -reach && x <= reach && y >= -reach && y <= reach;
        },
        rule, color);
}

template <class Corner>
bool CDC::Impl::fillPolygonDirectOf(int count, Corner corner, Qt::FillRule rule, QRgb color)
{
    constexpr int kMaxPoints = kMostDirectPoints;
    if (!RasterOptions::directPolygonFills || !direct32() || count < 3 || count > kMaxPoints || qAlpha(color) != 255)
        return false;
    struct Edge {
        qint64 top, bottom;   // first and last row
        qint64 x0;            // 16.16 crossing at row y0, half a pixel added
        qint64 y0;
        qint64 slope;         // 16.16
        int winding;
    };
    Edge edges[kMaxPoints];
    int edgeCount = 0;
    qint64 minRow = LLONG_MAX, maxRow = LLONG_MIN;
    // The corners once each, all checked before anything is drawn.
    qint64 cornerX[kMaxPoints], cornerY[kMaxPoints];
    for (int i = 0; i < count; ++i)
        if (!corner(i, cornerX[i], cornerY[i]))
            return false;
    for (int i = 0; i < count; ++i) {
        const int next = i + 1 == count ? 0 : i + 1;
        qint64 xa = cornerX[i], ya = cornerY[i], xb = cornerX[next], yb = cornerY[next];
        int winding = 1;
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
            winding = -1;
        }
        if (ya == yb)
            continue;
        Edge& e = edges[edgeCount++];
        e.top = ya;
        e.bottom = yb - 1;
        e.y0 = ya;
        e.winding = winding;
        e.slope = xb == xa ? 0 : qint64(int(double(xb - xa) / double(yb - ya) * 65536.0));
        // The crossing at the centre of row ya: half a row along the slope,
        // cut as the engine's product cuts it.
        e.x0 = (xa << 16) + 32768 + ((e.slope * 32768) >> 16);
        minRow = std::min(minRow, e.top);
        maxRow = std::max(maxRow, e.bottom);
    }
    if (edgeCount == 0)
        return true;
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const std::vector<QRect>& visible = visibleRects();
    const int mask = rule == Qt::WindingFill ? ~0 : 1;
    struct Crossing {
        qint64 x;
        int winding;
    };
    // A polygon that turns back in y only twice (a band, a quadrilateral, any
    // convex figure) has on every row one edge going down and one going up:
    // their two crossings, without the search among every edge and the sort
    // (the same crossings, so the same pixels).
    int turns = 0;
    for (int i = 0; i < edgeCount; ++i)
        turns += edges[i].winding != edges[i + 1 == edgeCount ? 0 : i + 1].winding;
    if (turns == 2) {
        const Edge* down[kMaxPoints];
        const Edge* up[kMaxPoints];
        int downs = 0, ups = 0;
        for (int i = 0; i < edgeCount; ++i)
            (edges[i].winding > 0 ? down[downs++] : up[ups++]) = &edges[i];
        const auto byTop = [](const Edge* a, const Edge* b) { return a->top < b->top; };
        std::sort(down, down + downs, byTop);
        std::sort(up, up + ups, byTop);
        for (const QRect& clip : visible) {
            const qint64 firstRow = std::max<qint64>(minRow, clip.top());
            const qint64 lastRow = std::min<qint64>(maxRow, clip.bottom());
            const qint64 clipLeft = clip.left(), clipRight = qint64(clip.right()) + 1;
            int a = 0, b = 0;
            for (qint64 y = firstRow; y <= lastRow; ++y) {
                while (a + 1 < downs && y > down[a]->bottom)
                    ++a;
                while (b + 1 < ups && y > up[b]->bottom)
                    ++b;
                const Edge& ea = *down[a];
                const Edge& eb = *up[b];
                const qint64 xa = (ea.x0 + ea.slope * (y - ea.y0)) >> 16;
                const qint64 xb = (eb.x0 + eb.slope * (y - eb.y0)) >> 16;
                const qint64 left = std::max(std::min(xa, xb), clipLeft);
                const qint64 right = std::min(std::max(xa, xb), clipRight);
                if (left < right) {
                    auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
                    std::fill(row + left, row + right, color);
                }
            }
        }
        return true;
    }
    Crossing crossings[kMaxPoints];
    for (const QRect& clip : visible) {
        const qint64 firstRow = std::max<qint64>(minRow, clip.top());
        const qint64 lastRow = std::min<qint64>(maxRow, clip.bottom());
        for (qint64 y = firstRow; y <= lastRow; ++y) {
            int n = 0;
            for (int i = 0; i < edgeCount; ++i) {
                const Edge& e = edges[i];
                if (y < e.top || y > e.bottom)
                    continue;
                crossings[n++] = Crossing{(e.x0 + e.slope * (y - e.y0)) >> 16, e.winding};
            }
            // A few crossings a row: sorted in place.
            for (int i = 1; i < n; ++i)
                for (int k = i; k > 0 && crossings[k].x < crossings[k - 1].x; --k)
                    std::swap(crossings[k], crossings[k - 1]);
            auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
            int winding = 0;
            for (int i = 0; i + 1 < n; ++i) {
                winding += crossings[i].winding;
                if (!(winding & mask))
                    continue;
                const qint64 left = std::max<qint64>(crossings[i].x, clip.left());
                const qint64 right = std::min<qint64>(crossings[i + 1].x, qint64(clip.right()) + 1);
                if (left < right)
                    std::fill(row + left, row + right, color);
            }
        }
    }
    return true;
}

namespace {

using ScanEdge = CDC::Impl::ScanEdge;

// A coordinate in the engine's 1/64 pixels, rounded half away from zero.
qint64 toSixtyFourths(double v)
{
    const double d = v * 64.0;
    return d >= 0.0 ? qint64(d + 0.5) : qint64(d - 0.5);
}

// The rows of an edge that lie beyond one side of the filled box cross at
// that side, as the engine clips an edge: split off where its 16.16 step
// says the edge meets the side (found in floating point). True when nothing
// of the edge is left beyond what was split off.
bool clipEdgeToSide(std::vector<ScanEdge>& edges, qint64& x, int& top, int& bottom, qint64 slope, qint64 side,
                    bool right)
{
    if (x == side) {
        if ((slope > 0) != right)
            return false;
        edges.push_back({side, 0, top, bottom});
        return true;
    }
    const qint64 last = x + slope * (bottom - top);
    if (last == side) {
        if ((slope < 0) != right)
            return false;
        edges.push_back({side, 0, top, bottom});
        return true;
    }
    if ((last < side) != (x < side)) {
        const qint64 rows = qint64(int(double(side - x) / (double(slope) / 65536.0)));
        if ((x < side) != right) {
            // The first rows lie beyond.
            const int height = int((rows + 1) >> 16);
            const int middle = top + height;
            edges.push_back({side, 0, top, std::min(middle, bottom)});
            if (middle >= bottom)
                return true;
            x += slope * (height + 1);
            top = middle + 1;
        } else {
            // The last rows lie beyond.
            const int middle = top + int(rows >> 16);
            if (middle < bottom)
                edges.push_back({side, 0, middle + 1, bottom});
            bottom = std::min(middle, bottom);
        }
        return false;
    }
    if ((x < side) != right) {
        edges.push_back({side, 0, top, bottom});
        return true;
    }
    return false;
}

} // namespace

bool CDC::Impl::fillFractionalPolygons(const POINTF* points, int polygons, int count, QRgb color)
{
    if (!RasterOptions::directPolygonFills || !direct32() || qAlpha(color) != 255 || !points || polygons < 1 ||
        count < 3)
        return false;
    // The corners in device 1/64 pixels, as the painter maps and rounds
    // them: the half pixel of the centre, then the origin, then the
    // rounding. Far corners are the painter's (its 16.16 steps would not
    // hold them).
    constexpr double kReach = 16383.0;
    const std::size_t corners = std::size_t(polygons) * std::size_t(count);
    const double originX = vporg.x, originY = vporg.y;
    for (std::size_t i = 0; i < corners; ++i) {
        const double x = double(points[i].x) + 0.5 + originX;
        const double y = double(points[i].y) + 0.5 + originY;
        if (!(x >= -kReach && x <= kReach && y >= -kReach && y <= kReach))
            return false;
    }
    const QRect box = visibleDeviceRegion().boundingRect();
    if (box.isEmpty())
        return true;
    const qint64 left = qint64(box.left()) << 16;
    const qint64 right = (qint64(box.right()) + 1) << 16;

    std::vector<ScanEdge>& edges = scanScratch.edges;
    edges.clear();
    for (int k = 0; k < polygons; ++k) {
        const POINTF* polygon = points + std::size_t(k) * std::size_t(count);
        for (int i = 0; i < count; ++i) {
            const POINTF& pa = polygon[i];
            const POINTF& pb = polygon[i + 1 == count ? 0 : i + 1];
            qint64 ax = toSixtyFourths(double(pa.x) + 0.5 + originX), ay = toSixtyFourths(double(pa.y) + 0.5 + originY);
            qint64 bx = toSixtyFourths(double(pb.x) + 0.5 + originX), by = toSixtyFourths(double(pb.y) + 0.5 + originY);
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            // The rows whose centres the edge spans, a centre on its top end
            // left out and one on its bottom end taken.
            int top = std::max(box.top(), int((ay + 32) >> 6));
            int bottom = std::min(box.bottom(), int((by - 32) >> 6));
            if (top > bottom)
                continue;
            const qint64 start = 32768 + (ax << 10);
            if (ax == bx) {
                edges.push_back({std::clamp(start, left, right), 0, top, bottom});
                continue;
            }
            const double step = double(bx - ax) / double(by - ay) * 65536.0;
            // A step the engine's 16.16 cannot hold: its pixels are its own.
            if (!(step > -1073741824.0 && step < 1073741824.0))
                return false;
            const qint64 slope = qint64(int(step));
            qint64 x = start + ((slope * ((qint64(top) << 16) + 32768 - (ay << 10))) >> 16);
            if (clipEdgeToSide(edges, x, top, bottom, slope, left, false) ||
                clipEdgeToSide(edges, x, top, bottom, slope, right, true))
                continue;
            edges.push_back({x, slope, top, bottom});
        }
    }
    if (edges.empty())
        return true;

    // Row by row, the crossings of the edges that span it in order, filled
    // between the first and second, the third and fourth... The edges in
    // play stay in the order of their crossings from one row to the next
    // (edges meet seldom), so each row's sort has little to do. The edges
    // themselves are never written while the rows are filled: a crossing is
    // worked out afresh each row, so that no read of an edge waits for the
    // pixels written before it.
    std::sort(edges.begin(), edges.end(), [](const ScanEdge& a, const ScanEdge& b) { return a.top < b.top; });
    std::vector<const ScanEdge*>& active = scanScratch.active;
    std::vector<qint64>& crossings = scanScratch.crossings;
    active.clear();
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const std::vector<QRect>& visible = visibleRects();
    const bool oneRect = visible.size() == 1;
    const qint64 clipLeft = box.left(), clipRight = qint64(box.right()) + 1;
    std::size_t next = 0;
    for (int y = edges.front().top; next < edges.size() || !active.empty(); ++y) {
        while (next < edges.size() && edges[next].top == y)
            active.push_back(&edges[next++]);
        const std::size_t n = active.size();
        if (crossings.size() < n)
            crossings.resize(n);
        qint64* xs = crossings.data();
        for (std::size_t i = 0; i < n; ++i) {
            const ScanEdge* e = active[i];
            xs[i] = e->x + e->slope * (y - e->top);
        }
        for (std::size_t i = 1; i < n; ++i) {
            const qint64 x = xs[i];
            if (x >= xs[i - 1])
                continue;
            const ScanEdge* e = active[i];
            std::size_t k = i;
            do {
                xs[k] = xs[k - 1];
                active[k] = active[k - 1];
                --k;
            } while (k > 0 && x < xs[k - 1]);
            xs[k] = x;
            active[k] = e;
        }
        auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const qint64 a = xs[i] >> 16, b = xs[i + 1] >> 16;
            if (oneRect) {
                const qint64 from = std::max(a, clipLeft), to = std::min(b, clipRight);
                for (qint64 x = from; x < to; ++x)
                    row[x] = color;
                continue;
            }
            for (const QRect& c : visible) {
                if (y < c.top() || y > c.bottom())
                    continue;
                const qint64 from = std::max<qint64>(a, c.left());
                const qint64 to = std::min<qint64>(b, qint64(c.right()) + 1);
                for (qint64 x = from; x < to; ++x)
                    row[x] = color;
            }
        }
        // Edges that end on this row leave.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (active[i]->bottom > y)
                active[kept++] = active[i];
        active.resize(kept);
    }
    return true;
}

int CDC::Impl::straightFigureOf(const QPainterPath& path, QPointF* out, int max)
{
    const int n = path.elementCount();
    if (n < 2 || n > max || !path.elementAt(0).isMoveTo())
        return 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if ((i > 0 && !e.isLineTo()) || e.x != std::floor(e.x) || e.y != std::floor(e.y))
            return 0;
        out[i] = QPointF(e.x, e.y);
    }
    return n;
}

bool CDC::Impl::directBrushColour(bool useRop2, QRgb& colour)
{
    BrushData* bd = brushData();
    if (!RasterOptions::directPolygonFills || !direct32() || !bd || bd->style != BS_SOLID ||
        (useRop2 && rop2 != R2_COPYPEN) || !p())
        return false;
    colour = resolve(bd->color);
    return qAlpha(colour) == 255;
}

void CDC::Impl::fillRectsDirect(const QRect* rects, int count, QRgb colour)
{
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const std::vector<QRect>& visible = visibleRects();
    for (int i = 0; i < count; ++i) {
        const QRect device = rects[i].translated(vporg.x, vporg.y);
        for (const QRect& c : visible) {
            const QRect part = c.intersected(device);
            for (int y = part.top(); y <= part.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
                std::fill(row + part.left(), row + part.right() + 1, colour);
            }
        }
    }
}

void CDC::Impl::paintRegion(const RegionData& region, const QRect& window, bool useRop2)
{
    BrushData* bd = brushData();
    if (!bd || bd->style == BS_NULL)
        return;
    QRgb colour = 0;
    if (directBrushColour(useRop2, colour)) {
        Qt::FillRule rule = Qt::OddEvenFill;
        if (const QPolygonF* polygon = region.shape.OutlinePolygon(rule)) {
            if (fillPolygonDirect(*polygon, rule, colour))
                return;
        } else if (const QPainterPath* outline = region.shape.Outline()) {
            // A path of one figure of straight lines fills as its polygon.
            QPointF figure[kMaxDirectFigure];
            const int n = straightFigureOf(*outline, figure, kMaxDirectFigure);
            if (n > 0 && fillPolygonDirect(figure, n, outline->fillRule(), colour))
                return;
        } else {
            const QRegion pixels = region.shape.PixelsIn(window);
            fillRectsDirect(pixels.begin(), int(pixels.end() - pixels.begin()), colour);
            return;
        }
    }
    if (QPainter* pt = fillPainter(useRop2))
        fillRegion(pt, region, window);
}
