#include "platform/Brush.h"
#include "platform/DC.h"
#include "render/BezierCurves.h"
#include "render/DrawPrim.h"
#include "render/RenderPrinters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <utility>
#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kRed = 0xFFFF0000u;

DashStyle styleOf(std::initializer_list<BYTE> lengths)
{
    DashStyle s;
    s.count = BYTE(lengths.size());
    size_t i = 0;
    for (BYTE v : lengths)
        s.lengths[i++] = v;
    return s;
}

DashPattern pixelsOf(const DashStyle& s)
{
    return MakeDashPattern(s, [](BYTE v) { return int(v); });
}

// Draws dashed segments (style 1 of the drawer's eyes) through the hairline
// walk into a white image with a red brush.
class HairlineWalk : public ::testing::Test {
protected:
    HairlineWalk() : image(80, 40, QImage::Format_RGB32)
    {
        image.fill(kWhite);
        dc = std::make_unique<CDC>(image);
        dc->SelectObject(&red);
        prim.Init(BuiltInDashTable().data());
    }

    void segment(POINT from, POINT to, const DashPattern& pattern, std::int16_t style = 1)
    {
        prim.SyncDashPhase(from, style);
        prim.StampHairlineDashes(dc.get(), to, pattern);
        prim.SetLastEndPoint(to);
    }

    bool red_(int x, int y) const { return image.pixel(x, y) == kRed; }

    int redCount() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == kRed;
        return n;
    }

    QImage image;
    CBrush red{RGB(255, 0, 0)};
    std::unique_ptr<CDC> dc;
    CDrawPrim prim;
};

TEST_F(HairlineWalk, DashesAndGapsAlongASegmentWithBothEnds)
{
    const DashPattern p = pixelsOf(styleOf({3, 2}));
    segment({2, 5}, {40, 5}, p);
    for (int x = 2; x <= 40; ++x)
        EXPECT_EQ(red_(x, 5), (x - 2) % 5 < 3) << x;
    EXPECT_FALSE(red_(1, 5));
    EXPECT_FALSE(red_(41, 5));
    EXPECT_EQ(redCount(), 24);
}

TEST_F(HairlineWalk, PhaseContinuesAcrossAVertexAndRestartsOtherwise)
{
    const DashPattern p = pixelsOf(styleOf({3, 2}));
    // Seven steps consumed: the vertical leg begins on the last pixel of a dash.
    segment({0, 5}, {7, 5}, p);
    segment({7, 5}, {7, 25}, p);
    for (int k = 0; k <= 20; ++k)
        EXPECT_EQ(red_(7, 5 + k), (7 + k) % 5 < 3) << k;

    // One pixel away, the pattern starts again with its first dash.
    segment({20, 5}, {27, 5}, p);
    segment({27, 6}, {27, 25}, p);
    for (int k = 0; k <= 19; ++k)
        EXPECT_EQ(red_(27, 6 + k), k % 5 < 3) << k;

    // Another style restarts it too, even from the same point.
    segment({40, 5}, {47, 5}, p, 1);
    segment({47, 5}, {47, 25}, p, 2);
    for (int k = 0; k <= 20; ++k)
        EXPECT_EQ(red_(47, 5 + k), k % 5 < 3) << k;
}

TEST_F(HairlineWalk, LongSegmentsSpanSeveralTilesWithoutSeams)
{
    const DashPattern p = pixelsOf(styleOf({4, 3}));
    segment({75, 30}, {1, 2}, p);   // leftward and upward, 75 steps
    int onLine = 0;
    for (int x = 1; x <= 75; ++x) {
        const std::int64_t j = 75 - x;
        // The pixel of step j, as the walk places it.
        const int y = int(30 + std::floor((2.0 * j * -28 + 74) / 148.0));
        EXPECT_EQ(red_(x, y), j % 7 < 4) << x;
        onLine += red_(x, y);
    }
    EXPECT_EQ(redCount(), onLine);
}

TEST_F(HairlineWalk, SingleLengthDrawsSolid)
{
    segment({5, 10}, {30, 10}, pixelsOf(styleOf({6})));
    for (int x = 5; x <= 30; ++x)
        EXPECT_TRUE(red_(x, 10)) << x;
}

TEST_F(HairlineWalk, NoLengthsOrOnlyZerosDrawSolidAndEnd)
{
    segment({5, 10}, {30, 10}, pixelsOf(styleOf({})));
    segment({5, 20}, {30, 20}, pixelsOf(styleOf({0, 0, 0})));
    for (int x = 5; x <= 30; ++x) {
        EXPECT_TRUE(red_(x, 10)) << x;
        EXPECT_TRUE(red_(x, 20)) << x;
    }
    // A zero dash with a gap is all gap, and ends as well.
    segment({5, 30}, {30, 30}, pixelsOf(styleOf({0, 4})));
    for (int x = 5; x <= 30; ++x)
        EXPECT_FALSE(red_(x, 30)) << x;
}

TEST_F(HairlineWalk, FarSegmentIsClippedAndKeepsItsPhase)
{
    const DashPattern p = pixelsOf(styleOf({5, 3, 1, 3}));   // period 12
    const LONG farLeft = -50'000'003;
    // Fifty million steps before the view; only the visible part is walked.
    segment({farLeft, 7}, {60, 7}, p);
    for (int x = 0; x <= 60; ++x) {
        const std::int64_t j = std::int64_t(x) - farLeft;
        const std::int64_t u = j % 12;
        EXPECT_EQ(red_(x, 7), u < 5 || (u >= 8 && u < 9)) << x;
    }
    // The leg that follows continues from the phase reached at the far end.
    segment({60, 7}, {60, 30}, p);
    const std::int64_t consumed = std::int64_t(60) - farLeft;
    for (int k = 0; k <= 23; ++k) {
        const std::int64_t u = (consumed + k) % 12;
        EXPECT_EQ(red_(60, 7 + k), u < 5 || u == 8) << k;
    }
    // A segment that only crosses the view, both ends two billion pixels away.
    segment({-2'000'000'000, -1'999'999'975}, {2'000'000'000, 2'000'000'025}, p, 3);
    for (int x = 0; x <= 14; ++x) {
        const std::int64_t u = (std::int64_t(x) + 2'000'000'000) % 12;
        EXPECT_EQ(red_(x, x + 25), u < 5 || u == 8) << x;
    }
}

TEST(BezierCurves, WeightTableRows)
{
    const auto& t = BezierWeightTable();
    EXPECT_EQ(t[0], (BezierWeights{63999, 1523, 12, 0}));
    EXPECT_EQ(t[63], (BezierWeights{7999, 24380, 24767, 8386}));
    EXPECT_EQ(t[125], (BezierWeights{0, 12, 1523, 63999}));
    EXPECT_EQ(t[126], (BezierWeights{0, 0, 0, 65534}));
}

TEST(BezierCurves, StepCountsAndRows)
{
    const POINT small[4] = {{0, 0}, {10, 20}, {20, 20}, {30, 0}};
    EXPECT_EQ(BezierStepCount(small), 16);
    EXPECT_EQ(BezierRowStride(16), 9);   // rows 8, 17, ... 125: 14 inner points, 15 pieces
    const POINT wide[4] = {{0, 0}, {500, 300}, {1000, 300}, {1500, 0}};
    EXPECT_EQ(BezierStepCount(wide), 128);
    EXPECT_EQ(BezierRowStride(128), 2);  // rows 1, 3, ... 125: 63 inner points, 64 pieces
    const POINT mid[4] = {{0, 0}, {100, 100}, {300, 100}, {400, 0}};
    EXPECT_EQ(BezierStepCount(mid), 50);
}

TEST(BezierCurves, CurvePointsHoldFarOut)
{
    // At high zoom device coordinates pass 32,768; the weighted sums must not wrap.
    const LONG o = 3'000'000;
    const POINT q[4] = {{o, o}, {o + 3000, o}, {o + 6000, o + 3000}, {o + 6000, o + 6000}};
    for (int row : {0, 40, 63, 100, 125}) {
        const double t = (row + 1) / 127.0;
        const double s = 1 - t;
        const double x = s * s * s * q[0].x + 3 * t * s * s * q[1].x + 3 * t * t * s * q[2].x + t * t * t * q[3].x;
        const POINT p = BezierCurvePoint(q, row);
        EXPECT_NEAR(p.x, x, 2.0) << row;
    }
}

TEST(BezierCurves, HitTest)
{
    CDrawPrim prim;
    const POINT q0{10, 10}, q1{10, 90}, q2{90, 90}, q3{90, 10};
    // The curve's midpoint is at (50, 70).
    EXPECT_TRUE(prim.HitTestBezier(q0, q1, q2, q3, {50, 70}, 3));
    EXPECT_TRUE(prim.HitTestBezier(q0, q1, q2, q3, {50, 72}, 6));
    EXPECT_FALSE(prim.HitTestBezier(q0, q1, q2, q3, {50, 80}, 3));
    EXPECT_FALSE(prim.HitTestBezier(q0, q1, q2, q3, {50, 50}, 3));
    EXPECT_TRUE(prim.HitTestBezier(q0, q1, q2, q3, {10, 11}, 3));
    // Mirrored into negative coordinates the same points hit.
    EXPECT_TRUE(prim.HitTestBezier({-10, -10}, {-10, -90}, {-90, -90}, {-90, -10}, {-50, -70}, 3));

    // Control points on the end points, in either pairing: the straight chord.
    EXPECT_TRUE(prim.HitTestBezier({0, 0}, {0, 0}, {40, 40}, {40, 40}, {20, 20}, 2));
    EXPECT_TRUE(prim.HitTestBezier({0, 0}, {40, 40}, {0, 0}, {40, 40}, {20, 20}, 2));
    EXPECT_FALSE(prim.HitTestBezier({0, 0}, {0, 0}, {40, 40}, {40, 40}, {20, 30}, 2));

    // Less than two pixels across in both directions is never hit.
    EXPECT_FALSE(prim.HitTestBezier({5, 5}, {6, 5}, {6, 6}, {5, 6}, {5, 5}, 5));
    // Nor is a curve that reaches the ends of the 32-bit range.
    EXPECT_FALSE(prim.HitTestBezier({0, 0}, {0, 0x7FFFFFFF}, {40, 40}, {80, 0}, {0, 0}, 5));
}

} // namespace

namespace {

struct Quad {
    POINTF c[4];
};

class WideWalk : public ::testing::Test {
protected:
    WideWalk() { prim.Init(BuiltInDashTable().data()); }

    std::vector<Quad> walk(POINT from, POINT to, const DashPattern& p, int width, std::int16_t style = 1)
    {
        std::vector<Quad> quads;
        prim.SyncDashPhase(from, style);
        prim.WalkWideDashes(view, to, p, width, [&](const POINTF* c) {
            Quad q;
            std::copy(c, c + 4, q.c);
            quads.push_back(q);
        });
        prim.SetLastEndPoint(to);
        return quads;
    }

    RECT view{0, 0, 200, 100};
    CDrawPrim prim;
};

TEST_F(WideWalk, DashesAreQuadsAcrossTheSegment)
{
    const auto quads = walk({0, 10}, {30, 10}, pixelsOf(styleOf({6, 4})), 4);
    // Dashes begin at steps 0, 10, 20 and 30 (the last, a dash of no length).
    ASSERT_EQ(quads.size(), 4u);
    const float starts[] = {0, 10, 20, 30};
    const float ends[] = {6, 16, 26, 30};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quads[i].c[0].x, starts[i]);
        EXPECT_FLOAT_EQ(quads[i].c[2].x, ends[i]);
        // Centred on the pixel row's middle, half the width either side.
        EXPECT_FLOAT_EQ(quads[i].c[0].y, 12.5f);
        EXPECT_FLOAT_EQ(quads[i].c[1].y, 8.5f);
    }
}

TEST_F(WideWalk, PhaseCarriesIntoTheNextSegment)
{
    const DashPattern p = pixelsOf(styleOf({6, 4}));
    walk({0, 10}, {13, 10}, p, 4);   // ends three steps into the second dash
    const auto quads = walk({13, 10}, {13, 40}, p, 4);
    ASSERT_FALSE(quads.empty());
    // The carried dash runs on from the vertex for its remaining three steps.
    EXPECT_FLOAT_EQ(quads[0].c[0].y, 10.0f);
    EXPECT_FLOAT_EQ(quads[0].c[2].y, 13.0f);
    EXPECT_FLOAT_EQ(quads[1].c[0].y, 17.0f);
}

// Whether the unbroken pattern of these pixel lengths (dash, gap, dash, ...)
// is in a dash `offset` pixels from its start.
bool inDashAt(std::initializer_list<BYTE> lengths, std::int64_t offset)
{
    std::int64_t period = 0;
    for (BYTE v : lengths)
        period += v;
    offset %= period;
    bool dash = true;
    for (BYTE v : lengths) {
        if (offset < v)
            return dash;
        offset -= v;
        dash = !dash;
    }
    return dash;
}

TEST_F(WideWalk, DashesFollowTheUnbrokenPatternStepByStepAcrossSegments)
{
    // Each step but a segment's last takes a pixel of the pattern; a dash is
    // the run of steps in a dash element, from its first step to the first
    // step after it (or the last step walked). Two segments in a row, so
    // that the phase each leaves is checked too; some reach far beyond the
    // view, which is walked only near it.
    const std::initializer_list<BYTE> patterns[] = {{6, 4}, {1, 1}, {3, 2, 1, 2}, {10, 1}, {1, 5}, {2, 7, 5, 3}};
    struct Case {
        POINT a, b, c;
        int width;
    };
    const Case cases[] = {
        {{0, 10}, {30, 10}, {30, 70}, 4},
        {{150, 20}, {3, 20}, {3, 95}, 2},
        {{20, 5}, {23, 90}, {190, 50}, 31},
        {{-900, 40}, {1100, 60}, {1100, 61}, 8},
        {{100, -700}, {90, 900}, {-300, 50}, 3},
        {{50, 50}, {51, 50}, {51, 52}, 5},
        {{60, 60}, {60, 60}, {80, 60}, 5},
    };
    for (const auto& lengths : patterns) {
        const DashPattern pattern = pixelsOf(styleOf(lengths));
        for (const Case& k : cases) {
            std::int64_t base = 0;
            POINT from = k.a;
            bool first = true;
            for (const POINT to : {k.b, k.c}) {
                const auto quads = walk(from, to, pattern, k.width);
                const std::int64_t dx = std::int64_t(to.x) - from.x, dy = std::int64_t(to.y) - from.y;
                const bool xMajor = std::abs(dx) >= std::abs(dy);
                const std::int64_t last = xMajor ? std::abs(dx) : std::abs(dy);
                const std::int64_t sign = (xMajor ? dx : dy) < 0 ? -1 : 1;
                const std::int64_t majorStart = xMajor ? from.x : from.y;
                auto stepOf = [&](POINTF p, POINTF q) {
                    const double major = xMajor ? (double(p.x) + q.x) / 2 : (double(p.y) + q.y) / 2;
                    return std::llround((major - double(majorStart)) * double(sign));
                };
                // The runs the walk shows, against the pattern's; the walk may
                // stop a little beyond the view, ending a dash there.
                std::vector<std::pair<std::int64_t, std::int64_t>> shown;
                for (const Quad& q : quads)
                    shown.emplace_back(stepOf(q.c[0], q.c[1]), stepOf(q.c[3], q.c[2]));
                std::int64_t lo = INT64_MAX, hi = INT64_MIN;
                for (std::int64_t j = 0; j <= last; ++j) {
                    const double t = double(j) / double(last);
                    const double x = from.x + t * double(dx), y = from.y + t * double(dy);
                    const bool near = x >= view.left && x <= view.right && y >= view.top && y <= view.bottom;
                    if (near) {
                        lo = std::min(lo, j);
                        hi = std::max(hi, j);
                    }
                }
                const std::string name = std::to_string(k.a.x) + "," + std::to_string(k.a.y) + " seg " +
                                         (first ? "1" : "2") + " pattern " + std::to_string(*lengths.begin());
                for (const auto& [s, e] : shown) {
                    EXPECT_LE(s, e) << name;
                    // A dash starts in a dash, right after a gap or where the walk begins.
                    EXPECT_TRUE(inDashAt(lengths, base + s)) << name << " start " << s;
                    for (std::int64_t j = s; j < e; ++j)
                        ASSERT_TRUE(inDashAt(lengths, base + j)) << name << " step " << j;
                    if (e < last && e > s && lo <= e && e <= hi) {
                        EXPECT_FALSE(inDashAt(lengths, base + e)) << name << " end " << e;
                    }
                }
                // Every dash step within the view's span is in a run shown.
                if (lo <= hi && last > 0) {
                    for (std::int64_t j = std::max<std::int64_t>(lo, 1); j < std::min(hi, last); ++j) {
                        if (!inDashAt(lengths, base + j))
                            continue;
                        const bool covered = std::any_of(shown.begin(), shown.end(), [&](const auto& r) {
                            return r.first <= j && j <= r.second;
                        });
                        ASSERT_TRUE(covered) << name << " step " << j;
                    }
                }
                base += last;
                from = to;
                first = false;
            }
        }
    }
}

TEST_F(WideWalk, FarSegmentWalksOnlyNearTheView)
{
    const DashPattern p = pixelsOf(styleOf({6, 4}));
    const LONG farLeft = -40'000'005;
    const auto quads = walk({farLeft, 50}, {40'000'000, 50}, p, 6);
    ASSERT_FALSE(quads.empty());
    EXPECT_LT(quads.size(), 40u);
    for (const Quad& q : quads) {
        EXPECT_GT(q.c[0].x, -200.0f);
        EXPECT_LT(q.c[2].x, 400.0f);
        // Each dash starts where the unbroken pattern has one, except where
        // the walk took up a dash already running.
        const std::int64_t j = std::int64_t(q.c[0].x) - farLeft;
        if (q.c[0].x > -60) {
            EXPECT_EQ(j % 10, 0) << q.c[0].x;
        }
    }
}

} // namespace
