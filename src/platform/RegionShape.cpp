/*
 * Represents a region in one of three forms: plain pixels in a QRegion, an outline given as a path
 * or polygon, or a combination of two other regions that has not been worked out. Outlines are
 * turned into edges on first need, and questions about points, bounds and rows are answered from
 * those edges. Pixels are made only within a window, by scanning its rows. Combined makes pixels
 * at once when that is cheap and otherwise keeps both operands, so combinations can nest and the
 * questions recurse into them. Translate replaces the shared data with a moved copy instead of
 * changing it.
 */
#include "platform/RegionShape.h"

#include "platform/Gdi.h"

#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Outline corners are kept within this range: far beyond any device, and
// small enough that the exact edge arithmetic below cannot overflow.
constexpr double kCoordinateLimit = double(std::int64_t(1) << 40);
// A region is made into pixels outside a window only while that takes at
// most this many rows and this much work (edge rows).
constexpr std::int64_t kMaxRows = std::int64_t(1) << 16;
// This is 4194304: 100 edges over the same 40000 rows come to 4040100 with the rows and edges
// themselves and pass, 110 such edges do not.
constexpr std::int64_t kMaxWork = std::int64_t(1) << 22;

// An edge from its top end to its bottom end (top < bottom); dir is +1 when
// the figure runs down it, -1 when up.
struct Edge {
    std::int64_t xTop;
    std::int64_t yTop;
    std::int64_t xBottom;
    std::int64_t yBottom;
    int dir;
};

// Whether the edge's crossing of row y lies at or left of x: the smallest
// whole x at or right of the exact crossing is at most x.
bool crossesAtOrLeft(const Edge& e, std::int64_t x, std::int64_t y)
{
    // Both sides are multiplied by dy, which is positive as top < bottom, so there is no division
    // and no rounding. Coordinates of 41 bits give products beyond 64 bits, hence the wide type.
    const __int128 dy = e.yBottom - e.yTop;
    return __int128(e.xBottom - e.xTop) * (y - e.yTop) <= __int128(x - e.xTop) * dy;
}

// The first whole x at or right of the edge's crossing of row y.
std::int64_t crossingOf(const Edge& e, std::int64_t y)
{
    const __int128 num = __int128(e.xBottom - e.xTop) * (y - e.yTop);
    const __int128 den = e.yBottom - e.yTop;
    // Division truncates towards zero, which already rounds a negative quotient up; only a
    // positive remainder needs the extra step. An edge from (0,0) to (5,2) crosses row 1 at 2.5,
    // giving 2 and then 3; one to (-5,2) crosses at -2.5 and gives -2.
    __int128 q = num / den;
    if (num % den > 0)
        ++q;
    return e.xTop + std::int64_t(q);
}

// crossingOf in 64 bits when the product fits them, as it does for any
// outline of a device's size.
std::int64_t crossingNear(const Edge& e, std::int64_t y)
{
    constexpr std::int64_t kLimit = std::int64_t(1) << 31;
    const std::int64_t dx = e.xBottom - e.xTop;
    const std::int64_t dy = y - e.yTop;
    // With both factors below 2^31 in size the product stays below 2^62. dy has no lower check
    // because callers pass only rows at or below the edge's top.
    if (dx <= -kLimit || dx >= kLimit || dy >= kLimit)
        return crossingOf(e, y);
    const std::int64_t num = dx * dy;
    const std::int64_t den = e.yBottom - e.yTop;
    std::int64_t q = num / den;
    if (num % den > 0)
        ++q;
    return e.xTop + q;
}

std::int64_t rowsOf(const RegionShape::Box& b)
{
    return b.IsEmpty() ? 0 : b.bottom - b.top;
}

std::int64_t roundCoordinate(double v)
{
    // Clamped before rounding, so that a huge value cannot overflow llround. The caller has to
    // drop NaN first, since clamp lets it through.
    return std::llround(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

QRegion combine(const QRegion& a, const QRegion& b, int mode)
{
    switch (mode) {
    case RGN_AND: return a.intersected(b);
    case RGN_OR: return a.united(b);
    case RGN_XOR: return a.xored(b);
    case RGN_DIFF: return a.subtracted(b);
    default: return QRegion();
    }
}

} // namespace

// What an outline region holds. The source is the polygon when isPolygon is set and the path
// otherwise; the mutable members are derived from it by const calls and stay valid from then on.
struct RegionShape::OutlineData {
    // Made from a path, or from one polygon kept as it is, for the painter
    // fills a polygon faster than the same path; the path is then made
    // only when asked for.
    QPolygonF polygon;
    bool isPolygon = false;
    // Chooses the fill rule for every count over the edges: the sum of dir differing from 0 when
    // set, an odd number of crossings when not.
    bool winding = false;
    const QPainterPath& Path() const;
    // The edges (by top), the bounds and whether the pixels are exactly the
    // bounds: worked out on first need, as a region that is only filled
    // never needs them.
    const OutlineData& Measured() const;
    mutable std::vector<Edge> edges;
    mutable Box bounds;
    mutable bool rectangle = false;

    QRegion PixelsWithin(const Box& window) const;

    mutable QPainterPath path;
    // Set from the start for a region made from a path, and by Path() for a polygon.
    mutable bool hasPath = false;
    mutable bool measured = false;
};

// A combination kept unevaluated. The order of a and b matters for RGN_DIFF, which is a without b.
// The bounds may be wider than the pixels: for RGN_DIFF they are all of a's.
struct RegionShape::CombinationData {
    RegionShape a;
    RegionShape b;
    int mode = RGN_OR;
    Box bounds;
};

// --- boxes ------------------------------------------------------------------------------

RegionShape::Box RegionShape::Box::Intersected(const Box& o) const
{
    Box r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    // Boxes that do not meet would leave left beyond right; they all become the one empty box.
    return r.IsEmpty() ? Box{} : r;
}

RegionShape::Box RegionShape::Box::United(const Box& o) const
{
    // An empty box must not take part, or its coordinates would stretch the result.
    if (IsEmpty())
        return o;
    if (o.IsEmpty())
        return *this;
    return Box{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

RegionShape::Box RegionShape::BoxOf(const QRect& r)
{
    if (r.isEmpty())
        return Box{};
    // QRect's right and bottom are the last pixel, a box's are one past it: left 0 and width 10
    // give right() 9 and box right 10. Widening comes before the addition, so INT_MAX does not
    // overflow.
    return Box{r.left(), r.top(), std::int64_t(r.right()) + 1, std::int64_t(r.bottom()) + 1};
}

std::optional<QRect> RegionShape::RectOf(const Box& b)
{
    if (b.IsEmpty())
        return QRect();
    // The size is checked as well as the corners: from -2000000000 to 2000000000 both ends fit an
    // int, but the width of 4000000000 does not. Such a box gives no value, which differs from the
    // empty rectangle of an empty box.
    if (b.left <= INT_MIN || b.top <= INT_MIN || b.right > INT_MAX || b.bottom > INT_MAX ||
        b.right - b.left > INT_MAX || b.bottom - b.top > INT_MAX)
        return std::nullopt;
    return QRect(int(b.left), int(b.top), int(b.right - b.left), int(b.bottom - b.top));
}

// --- making -----------------------------------------------------------------------------

RegionShape::RegionShape() = default;

// The other two members stay null, and that is what marks the pixel form.
RegionShape::RegionShape(QRegion pixels) : m_pixels(std::move(pixels)) {}

namespace {

// Adds the edges of a closed figure; rows are crossed by its slanting and
// upright edges only.
void addFigure(std::vector<Edge>& edges, const QPolygonF& figure)
{
    std::int64_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    bool any = false;
    auto add = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        // Level edges are dropped. A square (0,0), (10,0), (10,5), (0,5) leaves two edges over
        // rows 0 to 5: x = 10 with dir +1, and x = 0 with dir -1 from the closing side.
        if (y0 != y1)
            edges.push_back(y0 < y1 ? Edge{x0, y0, x1, y1, 1} : Edge{x1, y1, x0, y0, -1});
    };
    for (const QPointF& p : figure) {
        // A point that is not finite is left out and its neighbours are joined directly.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        const std::int64_t x = roundCoordinate(p.x());
        const std::int64_t y = roundCoordinate(p.y());
        if (any) {
            add(lastX, lastY, x, y);
        } else {
            firstX = x;
            firstY = y;
            any = true;
        }
        lastX = x;
        lastY = y;
    }
    // Closes the figure. Where the last point repeats the first, this edge is level and adds
    // nothing.
    if (any)
        add(lastX, lastY, firstX, firstY);
}

} // namespace

RegionShape RegionShape::FromOutline(const QPainterPath& outline)
{
    // Only stores the path; the edges wait for Measured().
    auto data = std::make_shared<OutlineData>();
    data->path = outline;
    data->hasPath = true;
    data->winding = outline.fillRule() == Qt::WindingFill;
    RegionShape out;
    out.m_outline = std::move(data);
    return out;
}

RegionShape RegionShape::FromPolygon(const QPolygonF& polygon, bool winding)
{
    auto data = std::make_shared<OutlineData>();
    data->polygon = polygon;
    data->isPolygon = true;
    data->winding = winding;
    RegionShape out;
    out.m_outline = std::move(data);
    return out;
}

const QPainterPath& RegionShape::OutlineData::Path() const
{
    if (!hasPath) {
        path = QPainterPath();
        path.addPolygon(polygon);
        // The polygon may be open, while the region treats its figure as closed, so the path is
        // closed too.
        path.closeSubpath();
        path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
        hasPath = true;
    }
    return path;
}

// Fills edges, bounds and rectangle once and returns the object itself, so that callers can read
// them from the result. Nothing may read those three without coming through here first.
const RegionShape::OutlineData& RegionShape::OutlineData::Measured() const
{
    if (measured)
        return *this;
    measured = true;
    edges.clear();
    if (isPolygon) {
        addFigure(edges, polygon);
    } else {
        // A path of straight lines is its own figures; curves are flattened.
        bool straight = true;
        for (int i = 0; i < path.elementCount() && straight; ++i)
            straight = path.elementAt(i).type != QPainterPath::CurveToElement;
        if (straight) {
            QPolygonF figure;
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                if (e.isMoveTo()) {
                    // Each move ends the figure before it. At the first move the figure is still
                    // empty and adds nothing; the last one is added after the loop.
                    addFigure(edges, figure);
                    figure.clear();
                }
                figure << QPointF(e.x, e.y);
            }
            addFigure(edges, figure);
        } else {
            for (const QPolygonF& figure : path.toSubpathPolygons())
                addFigure(edges, figure);
        }
    }
    // The scans below stop at the first edge that starts under their row, which is right only in
    // this order.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
    bounds = Box{};
    if (!edges.empty()) {
        // Starts inside out, so the first edge sets all four sides. The right and bottom are one
        // past the last pixel, as a crossing at x ends a span before x: edges at 0 and 10 enclose
        // pixels 0 to 9.
        Box b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
        for (const Edge& e : edges) {
            b.left = std::min({b.left, e.xTop, e.xBottom});
            b.right = std::max({b.right, e.xTop, e.xBottom});
            b.top = std::min(b.top, e.yTop);
            b.bottom = std::max(b.bottom, e.yBottom);
        }
        bounds = b.IsEmpty() ? Box{} : b;
    }
    // Two upright edges over the full height, at the two sides, enclose
    // exactly the bounds under either rule.
    rectangle = false;
    if (edges.size() == 2 && !bounds.IsEmpty()) {
        const Edge& a = edges[0];
        const Edge& b = edges[1];
        auto upright = [&](const Edge& e) {
            return e.xTop == e.xBottom && e.yTop == bounds.top && e.yBottom == bounds.bottom;
        };
        rectangle = upright(a) && upright(b) && a.xTop != b.xTop;
    }
    return *this;
}

RegionShape RegionShape::Combined(const RegionShape& a, const RegionShape& b, int mode)
{
    if (mode != RGN_AND && mode != RGN_OR && mode != RGN_XOR && mode != RGN_DIFF)
        return RegionShape();
    // Two pixel regions are combined directly, whatever their size; the limits below are for
    // regions that still have to be made into pixels.
    if (a.Pixels() && b.Pixels())
        return RegionShape(combine(*a.Pixels(), *b.Pixels(), mode));
    const Box ba = a.OuterBounds();
    const Box bb = b.OuterBounds();
    // With nothing on one side the other stays in its own form.
    if (bb.IsEmpty())
        return mode == RGN_AND ? RegionShape() : a;
    if (ba.IsEmpty())
        return mode == RGN_OR || mode == RGN_XOR ? b : RegionShape();
    // Nothing of the result can lie outside this box, so the operands need to be looked at only
    // within it.
    const Box bounds = mode == RGN_AND ? ba.Intersected(bb) : mode == RGN_DIFF ? ba : ba.United(bb);
    if (bounds.IsEmpty())
        return RegionShape();
    // Each operand must be cheap and so must both together. The result is then in pixel form,
    // which keeps later combinations from nesting.
    if (a.CheapWithin(bounds) && b.CheapWithin(bounds) &&
        a.WorkWithin(bounds) + b.WorkWithin(bounds) <= kMaxWork)
        return RegionShape(combine(a.PixelsWithin(bounds), b.PixelsWithin(bounds), mode));
    // Too much work for now: the operands are kept, and pixels are made later for whatever window
    // is asked for. The bounds are not empty here, and Translate relies on that.
    auto data = std::make_shared<CombinationData>();
    data->a = a;
    data->b = b;
    data->mode = mode;
    data->bounds = bounds;
    RegionShape out;
    out.m_combination = std::move(data);
    return out;
}

// --- asking -----------------------------------------------------------------------------

const QRegion* RegionShape::Pixels() const
{
    // Null means that the region is in one of the other forms, not that it is empty. The pointer
    // refers to the member itself and is valid no longer than this object.
    return m_outline || m_combination ? nullptr : &m_pixels;
}

const QPainterPath* RegionShape::Outline() const
{
    return m_outline ? &m_outline->Path() : nullptr;
}

const QPolygonF* RegionShape::OutlinePolygon(Qt::FillRule& rule) const
{
    // The rule is written only when a polygon is returned.
    if (!m_outline || !m_outline->isPolygon)
        return nullptr;
    rule = m_outline->winding ? Qt::WindingFill : Qt::OddEvenFill;
    return &m_outline->polygon;
}

// Counts the edges whose crossing of row y lies at or left of x and applies the fill rule to the
// count. In the square with edges at 0 and 10, the point (3,2) has only the left edge beside it:
// the count is 1, or -1 by winding, and either is inside.
bool RegionShape::Contains(std::int64_t x, std::int64_t y) const
{
    if (m_outline) {
        const OutlineData& o = m_outline->Measured();
        if (x < o.bounds.left || x >= o.bounds.right || y < o.bounds.top || y >= o.bounds.bottom)
            return false;
        int count = 0;
        for (const Edge& e : o.edges) {
            if (e.yTop > y)
                break;
            // An edge owns its top row but not its bottom one, so a corner where one edge ends and
            // the next begins is counted once.
            if (y < e.yBottom && crossesAtOrLeft(e, x, y))
                count += o.winding ? e.dir : 1;
        }
        return o.winding ? count != 0 : (count & 1) != 0;
    }
    if (m_combination) {
        const CombinationData& c = *m_combination;
        const bool inA = c.a.Contains(x, y);
        const bool inB = c.b.Contains(x, y);
        switch (c.mode) {
        case RGN_AND: return inA && inB;
        case RGN_OR: return inA || inB;
        case RGN_XOR: return inA != inB;
        // Only RGN_DIFF is left, as Combined accepts no other mode.
        default: return inA && !inB;
        }
    }
    // Converting a larger coordinate to int would wrap it onto some other pixel.
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX)
        return false;
    return m_pixels.contains(QPoint(int(x), int(y)));
}

QRegion RegionShape::PixelsIn(const QRect& window) const
{
    return PixelsWithin(BoxOf(window));
}

// A box that contains all pixels, not always the tightest: the exclusive or of two equal shapes
// has no pixels but keeps their bounds.
RegionShape::Box RegionShape::OuterBounds() const
{
    if (m_outline)
        return m_outline->Measured().bounds;
    if (m_combination)
        return m_combination->bounds;
    return BoxOf(m_pixels.boundingRect());
}

std::optional<QRegion> RegionShape::AllPixels() const
{
    if (!m_outline && !m_combination)
        return m_pixels;
    const Box bounds = OuterBounds();
    // No value means too costly to make, and the caller has to ask for a window instead; an empty
    // region still gives an empty QRegion.
    if (!CheapWithin(bounds))
        return std::nullopt;
    return PixelsWithin(bounds);
}

// Answers without making pixels. A stored combination with any bounds therefore counts as complex,
// whatever its pixels would be.
int RegionShape::Complexity() const
{
    if (m_outline) {
        const OutlineData& o = m_outline->Measured();
        if (o.bounds.IsEmpty())
            return NULLREGION;
        return o.rectangle ? SIMPLEREGION : COMPLEXREGION;
    }
    if (m_combination)
        return m_combination->bounds.IsEmpty() ? NULLREGION : COMPLEXREGION;
    if (m_pixels.isEmpty())
        return NULLREGION;
    return m_pixels.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void RegionShape::Translate(int dx, int dy)
{
    if (m_outline) {
        // Works on a copy, since other regions may hold the same data.
        auto moved = std::make_shared<OutlineData>(*m_outline);
        if (moved->isPolygon)
            moved->polygon.translate(dx, dy);
        if (moved->hasPath)
            moved->path.translate(dx, dy);
        // Measured edges are moved along, so they are not worked out again; a common shift changes
        // neither their order nor the rectangle flag. If nothing was measured the list is empty,
        // and the moved source is measured later.
        for (Edge& e : moved->edges) {
            e.xTop += dx;
            e.xBottom += dx;
            e.yTop += dy;
            e.yBottom += dy;
        }
        if (!moved->bounds.IsEmpty())
            moved->bounds = Box{moved->bounds.left + dx, moved->bounds.top + dy, moved->bounds.right + dx,
                                moved->bounds.bottom + dy};
        m_outline = std::move(moved);
        return;
    }
    if (m_combination) {
        auto moved = std::make_shared<CombinationData>(*m_combination);
        moved->a.Translate(dx, dy);
        moved->b.Translate(dx, dy);
        // Moved without a test for emptiness, as Combined stores no combination with empty bounds.
        moved->bounds = Box{moved->bounds.left + dx, moved->bounds.top + dy, moved->bounds.right + dx,
                            moved->bounds.bottom + dy};
        m_combination = std::move(moved);
        return;
    }
    if (m_pixels.isEmpty())
        return;
    // Pixels that would leave the coordinate range are dropped first: far
    // beyond any device, they can never be shown.
    const Box b = BoxOf(m_pixels.boundingRect());
    // The box is in 64 bits, so these sums cannot overflow while they are being checked.
    if (b.left + dx < INT_MIN || b.right + dx > INT_MAX || b.top + dy < INT_MIN || b.bottom + dy > INT_MAX) {
        const std::int64_t limit = std::int64_t(1) << 30;
        auto within = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); };
        // The limits are shifted back by the move, so what remains lands between -2^30 and 2^30 -
        // 1. The second corner is the last pixel, hence limit - 1. The clamp keeps the shifted
        // limits within int.
        m_pixels = m_pixels.intersected(QRect(QPoint(within(-limit - dx), within(-limit - dy)),
                                              QPoint(within(limit - 1 - dx), within(limit - 1 - dy))));
    }
    m_pixels.translate(dx, dy);
}

// Compares without making pixels. Outlines are equal when the fill rule and all edges match in
// order, combinations when mode and operands do. Regions in different forms count as different
// even where their pixels would agree, so false does not prove a visible difference.
bool RegionShape::SameAs(const RegionShape& other) const
{
    if (m_outline && other.m_outline) {
        const OutlineData& a = m_outline->Measured();
        const OutlineData& b = other.m_outline->Measured();
        if (a.winding != b.winding || a.edges.size() != b.edges.size())
            return false;
        for (size_t i = 0; i < a.edges.size(); ++i) {
            const Edge& p = a.edges[i];
            const Edge& q = b.edges[i];
            if (p.xTop != q.xTop || p.yTop != q.yTop || p.xBottom != q.xBottom || p.yBottom != q.yBottom ||
                p.dir != q.dir)
                return false;
        }
        return true;
    }
    if (m_combination && other.m_combination)
        return m_combination->mode == other.m_combination->mode && m_combination->a.SameAs(other.m_combination->a) &&
               m_combination->b.SameAs(other.m_combination->b);
    if (Pixels() && other.Pixels())
        return m_pixels.xored(other.m_pixels).isEmpty();
    return false;
}

// --- pixels within a window ----------------------------------------------------------------

std::int64_t RegionShape::WorkWithin(const Box& window) const
{
    if (m_outline) {
        const OutlineData& o = m_outline->Measured();
        const Box w = window.Intersected(o.bounds);
        if (w.IsEmpty())
            return 0;
        // Estimates a scan: one for each row, one for each edge, and one for each row that an edge
        // crosses within the window. Ten edges over all of 1000 rows make 1000 + 10 + 10000 =
        // 11010.
        std::int64_t work = rowsOf(w) + std::int64_t(o.edges.size());
        for (const Edge& e : o.edges)
            work += std::max<std::int64_t>(0, std::min(e.yBottom, w.bottom) - std::max(e.yTop, w.top));
        return work;
    }
    if (m_combination)
        return m_combination->a.WorkWithin(window) + m_combination->b.WorkWithin(window);
    // Pixels that already exist cost nothing to make.
    return 0;
}

bool RegionShape::CheapWithin(const Box& window) const
{
    // Whether a window may be made into pixels at all: it must fit a QRect and keep to both
    // limits.
    return RectOf(window) && rowsOf(window) <= kMaxRows && WorkWithin(window) <= kMaxWork;
}

QRegion RegionShape::PixelsWithin(const Box& window) const
{
    if (m_outline)
        return m_outline->PixelsWithin(window);
    if (m_combination) {
        const CombinationData& c = *m_combination;
        // Narrowing to the stored bounds spares the operands rows that cannot contribute.
        const Box w = window.Intersected(c.bounds);
        if (w.IsEmpty())
            return QRegion();
        return combine(c.a.PixelsWithin(w), c.b.PixelsWithin(w), c.mode);
    }
    const std::optional<QRect> r = RectOf(window);
    return r ? m_pixels.intersected(*r) : m_pixels;
}

// Gives the outline's spans for each window row without building a QRegion. Row r has the start
// and end pairs in runs from rowStarts[r] up to rowStarts[r + 1], which is why rowStarts gets one
// entry more than there are rows. For the square, a window at (2,1) of 20 by 6 gives 2, 10 in its
// first four rows and rowStarts 0, 2, 4, 6, 8, 8, 8. Without an outline or a window both lists
// stay empty and the answer is false.
bool RegionShape::OutlineRowRuns(const QRect& window, std::vector<int>& runs, std::vector<int>& rowStarts) const
{
    runs.clear();
    rowStarts.clear();
    if (!m_outline || window.isEmpty())
        return false;
    const OutlineData& o = m_outline->Measured();
    const Box frame = BoxOf(window);
    const Box w = frame.Intersected(o.bounds);
    const int rows = window.height();
    rowStarts.reserve(size_t(rows) + 1);
    struct Crossing {
        std::int64_t x;
        int dir;
    };
    constexpr size_t kInline = 64;
    Crossing inlineCrossings[kInline];
    std::vector<Crossing> moreCrossings;
    Crossing* crossings = inlineCrossings;
    // A row crosses an edge at most once, so one place per edge is enough; small outlines do
    // without an allocation.
    if (o.edges.size() > kInline) {
        moreCrossings.resize(o.edges.size());
        crossings = moreCrossings.data();
    }
    for (int r = 0; r < rows; ++r) {
        rowStarts.push_back(int(runs.size()));
        const std::int64_t y = std::int64_t(window.top()) + r;
        // The row's start is already recorded, so a row outside the outline simply has no runs.
        if (w.IsEmpty() || y < w.top || y >= w.bottom)
            continue;
        size_t n = 0;
        for (const Edge& e : o.edges) {
            if (e.yTop > y)
                break;
            if (y >= e.yBottom)
                continue;
            // Crossings beside the window move to its side instead of being dropped, because they
            // still count towards what is inside.
            Crossing c{std::clamp(crossingNear(e, y), w.left, w.right), e.dir};
            // A few crossings a row: sorted as they come.
            size_t k = n++;
            for (; k > 0 && crossings[k - 1].x > c.x; --k)
                crossings[k] = crossings[k - 1];
            crossings[k] = c;
        }
        int count = 0;
        bool inside = false;
        for (size_t i = 0; i < n;) {
            const std::int64_t x = crossings[i].x;
            // All crossings at one x are counted before deciding, so edges that meet there and
            // cancel out make no run of zero width.
            for (; i < n && crossings[i].x == x; ++i)
                count += o.winding ? crossings[i].dir : 1;
            const bool now = o.winding ? count != 0 : (count & 1) != 0;
            if (now != inside) {
                runs.push_back(int(x));
                inside = now;
            }
        }
        // An unmatched start has no end within the window: no pixels, as
        // for the region.
        if ((runs.size() - size_t(rowStarts.back())) & 1)
            runs.pop_back();
    }
    rowStarts.push_back(int(runs.size()));
    return true;
}

// Scans the window row by row: each row's crossings, sorted, give its spans
// under the fill rule; rows with the same spans make one band of rectangles.
QRegion RegionShape::OutlineData::PixelsWithin(const Box& window) const
{
    // Edges and bounds may not have been worked out yet.
    Measured();
    const Box w = window.Intersected(bounds);
    if (w.IsEmpty() || !RectOf(w))
        return QRegion();
    struct Crossing {
        std::int64_t x;
        int dir;
    };
    // Working rows kept between calls: end marks and joins ask for the
    // pixels of thousands of small outlines a paint.
    struct Scratch {
        std::vector<const Edge*> pending, active;
        std::vector<Crossing> crossings;
        std::vector<std::int64_t> spans, band;
        std::vector<QRect> rects;
    };
    thread_local Scratch scratch;
    std::vector<const Edge*>& pending = scratch.pending;
    std::vector<const Edge*>& active = scratch.active;
    std::vector<Crossing>& crossings = scratch.crossings;
    std::vector<std::int64_t>& spans = scratch.spans;
    std::vector<std::int64_t>& band = scratch.band;
    std::vector<QRect>& rects = scratch.rects;
    // The lists keep their memory but must lose their contents: the edge pointers left in them
    // belong to the outline of an earlier call.
    pending.clear();
    active.clear();
    spans.clear();
    band.clear();
    rects.clear();
    for (const Edge& e : edges)
        if (e.yTop < w.bottom && e.yBottom > w.top)
            pending.push_back(&e);
    // The band holds the spans shared by all rows from bandTop to the current one; flush turns
    // each start and end pair into one rectangle ending at the given row.
    std::int64_t bandTop = w.top;
    auto flush = [&](std::int64_t bottom) {
        for (size_t i = 0; i + 1 < band.size(); i += 2)
            rects.push_back(QRect(int(band[i]), int(bandTop), int(band[i + 1] - band[i]), int(bottom - bandTop)));
    };
    size_t next = 0;
    for (std::int64_t y = w.top; y < w.bottom; ++y) {
        // Pending edges are in order of their tops, so each enters once. Those that start above
        // the window enter at its first row.
        while (next < pending.size() && std::max(pending[next]->yTop, w.top) <= y)
            active.push_back(pending[next++]);
        // yBottom is one past an edge's last row, so the edge leaves when y reaches it.
        std::erase_if(active, [y](const Edge* e) { return e->yBottom <= y; });
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back({std::clamp(crossingOf(*e, y), w.left, w.right), e->dir});
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        spans.clear();
        int count = 0;
        bool inside = false;
        for (size_t i = 0; i < crossings.size();) {
            const std::int64_t x = crossings[i].x;
            for (; i < crossings.size() && crossings[i].x == x; ++i)
                count += winding ? crossings[i].dir : 1;
            const bool now = winding ? count != 0 : (count & 1) != 0;
            if (now != inside) {
                spans.push_back(x);
                inside = now;
            }
        }
        // On a change the finished band is written down to row y, and the new spans start the next
        // one. For the square, row 0 differs from the empty band and nothing is written; the last
        // flush then gives one rectangle of 10 by 5.
        if (spans != band) {
            flush(y);
            band.swap(spans);
            bandTop = y;
        }
        // While only upright edges are active, the rows repeat up to the
        // next edge's end or start.
        if (std::all_of(active.begin(), active.end(), [](const Edge* e) { return e->xTop == e->xBottom; })) {
            // Also holds with no active edges, where the scan jumps to the next edge's start.
            std::int64_t change = w.bottom;
            for (const Edge* e : active)
                change = std::min(change, e->yBottom);
            if (next < pending.size())
                change = std::min(change, std::max(pending[next]->yTop, w.top));
            // One less than the row of the change, since the loop adds one: for the square y goes
            // from 0 to 4, and then to 5, which ends the scan. The max keeps y from going back.
            y = std::max(y, change - 1);
        }
    }
    flush(w.bottom);
    QRegion out;
    // setRects needs rectangles that do not overlap, sorted by top and then by left, with equal
    // top and height within a band. Scanning downwards with sorted crossings yields them that way.
    if (!rects.empty())
        out.setRects(rects.data(), int(rects.size()));
    return out;
}
