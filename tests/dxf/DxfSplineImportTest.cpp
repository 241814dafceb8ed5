// Splines given by their control points (tests/fixtures/dxf/make_splines.py,
// splines.json): each becomes a Bézier curve of cubic pieces that lies on
// the curve ezdxf draws of the same spline, whatever its degree, knots and
// weights; closed ones closed; the pieces fitted rather than raised exactly
// are said once.

#include "DxfImportSupport.h"
#include "exchange/DxfFixtures.h"

#include "formats/dxf/BSplineToBezier.h"
#include "ids/StringIds.h"
#include "model/VQBezierShape.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QJsonObject& SplineFixture()
{
    static const QJsonObject fixture = [] {
        QFile f(FixturePath(QStringLiteral("dxf/splines.json")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return fixture;
}

double SegmentDistance(const PlanePoint& p, const PlanePoint& a, const PlanePoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The furthest any point of from lies from the line through to.
double FurthestFrom(const std::vector<PlanePoint>& from, const std::vector<PlanePoint>& to)
{
    double worst = 0.0;
    for (const PlanePoint& p : from) {
        double best = to.size() == 1 ? std::hypot(p.x - to[0].x, p.y - to[0].y) : INFINITY;
        for (std::size_t i = 1; i < to.size(); ++i)
            best = std::min(best, SegmentDistance(p, to[i - 1], to[i]));
        worst = std::max(worst, best);
    }
    return worst;
}

// The Bézier curve as a dense line, in drawing units.
std::vector<PlanePoint> Sampled(const CVQBezierShape& curve)
{
    const int pieces = curve.GetNumSegments();
    const int steps = std::max(16, 4096 / std::max(1, pieces));
    std::vector<PlanePoint> out;
    for (int j = 0; j < pieces; ++j) {
        PlanePoint c[4];
        for (int k = 0; k < 4; ++k) {
            const LongPoint p = curve.GetShapePoint(3 * j + k);
            c[k] = {p.x / 65536.0, p.y / 65536.0};
        }
        for (int s = j == 0 ? 0 : 1; s <= steps; ++s) {
            const double t = double(s) / steps;
            const double u = 1.0 - t;
            const double b[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
            out.push_back({b[0] * c[0].x + b[1] * c[1].x + b[2] * c[2].x + b[3] * c[3].x,
                           b[0] * c[0].y + b[1] * c[1].y + b[2] * c[2].y + b[3] * c[3].y});
        }
    }
    return out;
}

class DxfSplines : public FixtureImportDrawing {};

TEST_F(DxfSplines, EachSplineLiesOnEzdxfsCurveAsCubicPieces)
{
    const QJsonObject fixture = SplineFixture();
    ASSERT_TRUE(Import(fixture));
    const std::vector<CVQShape*> made = Made();
    const QJsonArray splines = fixture.value("splines").toArray();
    ASSERT_EQ(made.size(), std::size_t(splines.size()));
    int approximated = 0;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const QJsonObject s = splines.at(qsizetype(i)).toObject();
        SCOPED_TRACE("spline " + s.value("handle").toString().toStdString() + " of degree "
                     + std::to_string(s.value("degree").toInt()));
        const auto* curve = dynamic_cast<const CVQBezierShape*>(made[i]);
        ASSERT_TRUE(curve);
        const int n = curve->GetNumPoints();
        EXPECT_GE(n, 4);
        EXPECT_EQ((n - 1) % 3, 0) << n;
        std::vector<PlanePoint> theirs;
        for (const QJsonValue& v : s.value("points").toArray()) {
            const QJsonArray a = v.toArray();
            PlanePoint p;
            io.m_xform.TransformPoint(a.at(0).toDouble(), a.at(1).toDouble(), p.x, p.y);
            theirs.push_back(p);
        }
        ASSERT_GE(theirs.size(), 2u);
        const std::vector<PlanePoint> ours = Sampled(*curve);
        // ezdxf's line lies within 0.001 of its curve (0.0028 drawing units
        // here); a raised piece is the curve itself, a fitted one within the
        // stated tolerance of it.
        const bool fitted = s.value("approximated").toBool();
        approximated += fitted ? 1 : 0;
        const double tolerance = fitted ? kSplineTolerance + 0.01 : 0.01;
        EXPECT_LE(FurthestFrom(theirs, ours), tolerance);
        EXPECT_LE(FurthestFrom(ours, theirs), tolerance);
        const bool closed = s.value("closed").toBool();
        EXPECT_EQ(curve->IsClosed(), closed);
        if (closed) {
            EXPECT_EQ(curve->GetShapePoint(0), curve->GetShapePoint(n - 1));
        }
    }
    ASSERT_GT(approximated, 0);
    const QString said = LoadQString(kSplinesApproximated).arg(approximated);
    EXPECT_EQ(std::count(host.errors.begin(), host.errors.end(), said), 1);
}

// The conversion alone: what has no curve makes nothing, and what it makes
// always has a whole number of cubic pieces.
TEST(BSplineToBezierTest, RefusesWhatHasNoCurveAndMakesWholePiecesOfTheRest)
{
    const std::vector<PlanePoint> five = {{0, 0}, {10, 20}, {20, -5}, {30, 25}, {40, 0}};
    BezierChain chain;
    struct Case {
        const char* what;
        int degree;
        std::vector<PlanePoint> points;
        std::vector<double> knots;
        std::vector<double> weights;
        bool made;
    };
    const Case cases[] = {
        {"degree 0", 0, five, {}, {}, false},
        {"degree beyond the points", 5, five, {}, {}, false},
        {"one point", 1, {{1, 1}}, {}, {}, false},
        {"every knot equal", 2, five, {1, 1, 1, 1, 1, 1, 1, 1}, {}, false},
        {"a point not finite", 2, {{0, 0}, {NAN, 1}, {2, 0}}, {}, {}, false},
        {"knots of the wrong count: clamped uniform", 3, five, {0, 1, 2}, {}, true},
        {"knots decreasing: clamped uniform", 2, five, {0, 0, 0, 2, 1, 3, 3, 3}, {}, true},
        {"weights of the wrong count: none", 2, five, {}, {1, 2}, true},
        {"a weight of 0: none", 2, five, {}, {1, 0, 1, 1, 1}, true},
        {"all points at one place", 3, {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, {}, {}, true},
        {"a break in the curve (a knot of full multiplicity)", 1, five, {0, 0, 1, 1, 2, 2, 3}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BSplineToBezier(c.degree, c.points, c.knots, c.weights, false, false, 0.05, chain), c.made);
        if (c.made) {
            EXPECT_GE(chain.points.size(), 4u);
            EXPECT_EQ((chain.points.size() - 1) % 3, 0u);
        } else {
            EXPECT_TRUE(chain.points.empty());
        }
    }
}

// A curve that no cubic fits closely enough (a tolerance never met) stops
// splitting at the budget instead of growing without end.
TEST(BSplineToBezierTest, FittingStopsAtTheBudgetOfPieces)
{
    std::vector<PlanePoint> points;
    for (int i = 0; i < 300; ++i)
        points.push_back({double(i), double((i * 7) % 13)});
    BezierChain chain;
    ASSERT_TRUE(BSplineToBezier(4, points, {}, {}, false, false, -1.0, chain));
    EXPECT_TRUE(chain.approximated);
    const std::size_t pieces = (chain.points.size() - 1) / 3;
    EXPECT_GE(pieces, kMaxFittedBezierPieces);
    EXPECT_LE(pieces, kMaxFittedBezierPieces + 2 * std::size_t(1 << kMaxBezierFitDepth));
}

} // namespace
