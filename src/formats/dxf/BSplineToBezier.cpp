/*
 * Turns a spline into cubics in one pass over its knot spans. BSplineToBezier first settles
 * controls, weights and knots into a checked Spline; SpanBezier then extracts each span that has a
 * length, and the piece is either raised directly or handed to Fit. Both routes append to one
 * ChainBuilder, which writes straight into the result's points, so spans must come in rising
 * order. Weighted points stay homogeneous until a plane point is needed, because blending is
 * linear only in that form.
 */
#include "formats/dxf/BSplineToBezier.h"

#include <algorithm>
#include <cmath>

namespace {

// A point of the curve in homogeneous form: (w x, w y, w).
struct Weighted {
    double x = 0.0;
    double y = 0.0;
    double w = 1.0;
};

Weighted Mix(const Weighted& a, const Weighted& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t};
}

PlanePoint Lerp(const PlanePoint& a, const PlanePoint& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double Distance(const PlanePoint& a, const PlanePoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool Finite(const PlanePoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The spline after its checks: at least degree + 1 control points, knots
// of the right count and order.
struct Spline {
    int degree = 0;
    std::vector<Weighted> controls;
    std::vector<double> knots;
    bool rational = false;
};

// The polar form of the piece over knot span i, at the degree's arguments:
// de Boor's steps with an argument of its own at each level.
Weighted Blossom(const Spline& s, std::size_t i, const double* args)
{
    const int p = s.degree;
    // Only controls i - p to i shape span i. Copying them needs p <= i < the control count, which
    // the caller's loop bounds keep.
    std::vector<Weighted> d(s.controls.begin() + std::ptrdiff_t(i) - p, s.controls.begin() + std::ptrdiff_t(i) + 1);
    for (int r = 1; r <= p; ++r) {
        // j runs downwards because d[j] needs d[j - 1] from the previous level; a rising loop
        // would read it already overwritten.
        for (int j = p; j >= r; --j) {
            const std::size_t k = i - std::size_t(p) + std::size_t(j);
            const double left = s.knots[k];
            const double right = s.knots[k + std::size_t(p + 1 - r)];
            // The divisor is above zero: k is at most i and the right knot's index at least i + 1,
            // so the interval contains the span. With p = 3, i = 5, r = 1, j = 1 it runs from knot
            // 3 to knot 6.
            const double alpha = (args[r - 1] - left) / (right - left);
            d[std::size_t(j)] = Mix(d[std::size_t(j - 1)], d[std::size_t(j)], alpha);
        }
    }
    return d[std::size_t(p)];
}

// The piece over one span as a Bézier curve of the spline's degree.
std::vector<Weighted> SpanBezier(const Spline& s, std::size_t i)
{
    const int p = s.degree;
    const double a = s.knots[i];
    const double b = s.knots[i + 1];
    std::vector<Weighted> out;
    out.reserve(std::size_t(p + 1));
    std::vector<double> args(static_cast<std::size_t>(p));
    // Control k is the blossom at p - k copies of a and k copies of b; for a cubic, k = 1 gives
    // (a, a, b).
    for (int k = 0; k <= p; ++k) {
        for (int j = 0; j < p; ++j)
            args[std::size_t(j)] = j < p - k ? a : b;
        out.push_back(Blossom(s, i, args.data()));
    }
    return out;
}

// The point and first derivative of a Bézier curve in homogeneous form.
void Evaluate(const std::vector<Weighted>& q, double t, PlanePoint& point, PlanePoint& derivative)
{
    std::vector<Weighted> a(q);
    const std::size_t p = a.size() - 1;
    // Stops one level before the full reduction: the two points left give the curve point by one
    // more blend and the derivative as p times their difference.
    for (std::size_t r = 1; r < p; ++r) {
        for (std::size_t j = 0; j + r <= p; ++j)
            a[j] = Mix(a[j], a[j + 1], t);
    }
    const Weighted h = p >= 1 ? Mix(a[0], a[1], t) : a[0];
    const Weighted dh = p >= 1 ? Weighted{double(p) * (a[1].x - a[0].x), double(p) * (a[1].y - a[0].y),
                                          double(p) * (a[1].w - a[0].w)}
                               : Weighted{0.0, 0.0, 0.0};
    point = {h.x / h.w, h.y / h.w};
    derivative = {(dh.x - point.x * dh.w) / h.w, (dh.y - point.y * dh.w) / h.w};
}

PlanePoint CubicAt(const PlanePoint (&c)[4], double t)
{
    const double u = 1.0 - t;
    const double b0 = u * u * u;
    const double b1 = 3.0 * u * u * t;
    const double b2 = 3.0 * u * t * t;
    const double b3 = t * t * t;
    return {b0 * c[0].x + b1 * c[1].x + b2 * c[2].x + b3 * c[3].x, b0 * c[0].y + b1 * c[1].y + b2 * c[2].y + b3 * c[3].y};
}

class ChainBuilder {
public:
    explicit ChainBuilder(std::vector<PlanePoint>& points) : m_points(points) {}

    // Appends a cubic; where it does not start at the chain's end (a
    // break in the curve), a straight piece joins them first.
    void Add(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c, const PlanePoint& d)
    {
        if (m_points.empty()) {
            m_points.push_back(a);
        } else if (!(m_points.back().x == a.x && m_points.back().y == a.y)) {
            const PlanePoint from = m_points.back();
            // A gap this small counts as rounding between spans: a is dropped and the new piece
            // starts at the old end. At (100, 0) the limit is 1e-7.
            if (Distance(from, a) > 1e-9 * std::max(1.0, std::fabs(from.x) + std::fabs(from.y))) {
                m_points.push_back(Lerp(from, a, 1.0 / 3.0));
                m_points.push_back(Lerp(from, a, 2.0 / 3.0));
                m_points.push_back(a);
            }
        }
        // The start is not pushed again, which keeps the count at 3m + 1: 4 points after the first
        // cubic, then 7, or 10 if a joining piece was needed.
        m_points.push_back(b);
        m_points.push_back(c);
        m_points.push_back(d);
    }

    std::size_t Pieces() const { return m_points.empty() ? 0 : (m_points.size() - 1) / 3; }

private:
    std::vector<PlanePoint>& m_points;
};

// Cubics through the piece from s0 to s1 with the curve's tangents at
// their ends, halved until each lies within the tolerance of the curve.
void Fit(const std::vector<Weighted>& q, double s0, double s1, double tolerance, int depth, ChainBuilder& chain)
{
    PlanePoint p0;
    PlanePoint d0;
    PlanePoint p3;
    PlanePoint d3;
    Evaluate(q, s0, p0, d0);
    Evaluate(q, s1, p3, d3);
    // A cubic's end derivative is three times its first leg, so the inner controls lie a third of
    // the parameter length along the tangents; from 0.5 to 1, h is 1/6.
    const double h = (s1 - s0) / 3.0;
    const PlanePoint c[4] = {p0, {p0.x + d0.x * h, p0.y + d0.y * h}, {p3.x - d3.x * h, p3.y - d3.y * h}, p3};
    double error = 0.0;
    constexpr int kSamples = 16;
    // The ends match by construction, so only the 15 inner parameters are tried, and the first
    // miss is enough to stop.
    for (int k = 1; k < kSamples && error <= tolerance; ++k) {
        const double t = double(k) / kSamples;
        PlanePoint onCurve;
        PlanePoint unused;
        Evaluate(q, s0 + (s1 - s0) * t, onCurve, unused);
        const double e = Distance(CubicAt(c, t), onCurve);
        // std::max would keep the old error when e is NaN and hide the failure, so such a sample
        // is made to exceed the tolerance.
        error = std::isfinite(e) ? std::max(error, e) : tolerance * 2.0 + 1.0;
    }
    // At either limit the cubic is kept even if it misses the tolerance, which ends the recursion.
    if (error > tolerance && depth < kMaxBezierFitDepth && chain.Pieces() < kMaxFittedBezierPieces) {
        const double mid = 0.5 * (s0 + s1);
        Fit(q, s0, mid, tolerance, depth + 1, chain);
        Fit(q, mid, s1, tolerance, depth + 1, chain);
        return;
    }
    chain.Add(c[0], c[1], c[2], c[3]);
}

// Clamped uniform knots for n control points of degree p.
std::vector<double> ClampedUniform(std::size_t n, int p)
{
    std::vector<double> knots;
    knots.reserve(n + std::size_t(p) + 1);
    for (int i = 0; i <= p; ++i)
        knots.push_back(0.0);
    // Inner knots step by one: n = 5, p = 3 gives 0 0 0 0 1 2 2 2 2. The caller ensures n > p,
    // without which last would wrap.
    for (std::size_t i = 1; i + std::size_t(p) < n; ++i)
        knots.push_back(double(i));
    const double last = double(n - std::size_t(p));
    for (int i = 0; i <= p; ++i)
        knots.push_back(last);
    return knots;
}

bool Usable(const std::vector<double>& knots, std::size_t count)
{
    if (knots.size() != count)
        return false;
    for (std::size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    }
    return true;
}

} // namespace

bool BSplineToBezier(int degree, std::span<const PlanePoint> controls, std::span<const double> knots,
                     std::span<const double> weights, bool periodic, bool closed, double tolerance,
                     BezierChain& out)
{
    out = BezierChain{};
    const int p = degree;
    const std::size_t n = controls.size();
    if (p < 1 || p > kMaxBSplineDegree || n < 2)
        return false;
    if (!std::all_of(controls.begin(), controls.end(), Finite))
        return false;

    bool weighted = weights.size() == n;
    for (double w : weights)
        weighted = weighted && std::isfinite(w) && w > 0.0;

    Spline s;
    s.degree = p;
    std::vector<double> given(knots.begin(), knots.end());
    // A periodic spline stored without its wrapped points: the first
    // degree points follow the last again, and the knots repeat with the
    // period.
    const bool wrap = periodic && given.size() == n + 1 && Usable(given, n + 1) && given[n] > given[0];
    const std::size_t count = wrap ? n + std::size_t(p) : n;
    if (count < std::size_t(p) + 1)
        return false;
    s.controls.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const PlanePoint& c = controls[j % n];
        const double w = weighted ? weights[j % n] : 1.0;
        s.controls.push_back({c.x * w, c.y * w, w});
    }
    if (weighted) {
        // Equal weights cancel in the division by w, so such a spline can still be raised exactly.
        for (double w : weights)
            s.rational = s.rational || w != weights[0];
    }
    if (wrap) {
        const double period = given[n] - given[0];
        const auto in = std::ptrdiff_t(n);
        for (std::ptrdiff_t j = 0; j <= std::ptrdiff_t(count) + p; ++j) {
            const std::ptrdiff_t k = j - p;
            // Rounds down, as k is negative for the first p knots. With n = 4, p = 3 and knots 0 1
            // 2 3 4, k = -3 gives turns = -1 and 1 - 4 = -3; k = 5 gives 1 + 4 = 5.
            const std::ptrdiff_t turns = k >= 0 ? k / in : -((-k + in - 1) / in);
            s.knots.push_back(given[std::size_t(k - turns * in)] + period * double(turns));
        }
    } else if (Usable(given, count + std::size_t(p) + 1)) {
        s.knots = std::move(given);
    } else {
        s.knots = ClampedUniform(count, p);
    }

    std::vector<PlanePoint>& points = out.points;
    ChainBuilder chain(points);
    for (std::size_t i = std::size_t(p); i < count; ++i) {
        // Repeated knots make spans without length; they carry no curve and would give Blossom a
        // zero divisor.
        if (!(s.knots[i + 1] > s.knots[i]))
            continue;
        const std::vector<Weighted> q = SpanBezier(s, i);
        if (!s.rational && p <= 3) {
            // Raised to a cubic without change.
            std::vector<PlanePoint> b;
            for (const Weighted& h : q)
                b.push_back({h.x / h.w, h.y / h.w});
            // A line gets controls at its thirds; a parabola gets them two thirds of the way from
            // each end to its middle control, so x values 0, 3, 0 become 0, 2, 2, 0.
            if (p == 1)
                chain.Add(b[0], Lerp(b[0], b[1], 1.0 / 3.0), Lerp(b[0], b[1], 2.0 / 3.0), b[1]);
            else if (p == 2)
                chain.Add(b[0], Lerp(b[0], b[1], 2.0 / 3.0), Lerp(b[2], b[1], 2.0 / 3.0), b[2]);
            else
                chain.Add(b[0], b[1], b[2], b[3]);
            continue;
        }
        out.approximated = true;
        Fit(q, 0.0, 1.0, tolerance, 0, chain);
    }
    // Finite input can still overflow in the products, so the result is checked too; no points at
    // all means that every span was empty.
    if (points.size() < 4 || !std::all_of(points.begin(), points.end(), Finite)) {
        out = BezierChain{};
        return false;
    }
    // The last anchor is moved onto the first rather than removed, so the ends compare equal and
    // the count stays 3m + 1.
    if ((closed || wrap) && Distance(points.front(), points.back()) <= tolerance) {
        points.back() = points.front();
        out.closed = true;
    }
    return true;
}
