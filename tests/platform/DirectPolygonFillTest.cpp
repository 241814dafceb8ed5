// Opaque polygon fills on 32-bit images are made without the painter; they
// must give the painter's own pixels. The painter fills the same polygons
// into a 24-bit image (which it alone draws into) for the comparison:
// thick-line bands of every direction and width, arrowheads, wedges, convex
// polygons, figures that turn back once up and once down yet cross
// themselves, and random polygons crossing themselves, under both fill rules, with the
// viewport origin moved and with rectangular and complex clips. Polygons with
// fractional corners (the dashes of wide lines) are filled as GDI+ fills the
// region made of them.

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/RasterOptions.h"
#include "platform/Rgn.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kSize = 240;
constexpr QRgb kBackground = 0xFFF0E0A0u;

struct Clip {
    const char* name;
    std::function<void(CDC&)> apply;
};

const Clip kClips[] = {
    {"no clip", [](CDC&) {}},
    {"rectangle", [](CDC& dc) { dc.IntersectClipRect(RECT{31, 17, 203, 190}); }},
    {"two rectangles and an ellipse",
     [](CDC& dc) {
         CRgn a, b, c, ab, all;
         a.CreateRectRgn(10, 10, 120, 90);
         b.CreateRectRgn(100, 70, 230, 200);
         c.CreateEllipticRgnIndirect(RECT{20, 120, 140, 235});
         ab.CreateRectRgn(0, 0, 0, 0);
         ab.CombineRgn(&a, &b, RGN_OR);
         all.CreateRectRgn(0, 0, 0, 0);
         all.CombineRgn(&ab, &c, RGN_OR);
         dc.SelectClipRgn(&all);
     }},
};

// Corners of a band of a segment from a to b, as a thick line's: each end
// moved half the width across and rounded to pixels.
std::vector<POINT> band(double ax, double ay, double bx, double by, double width)
{
    const double len = std::max(1e-9, std::hypot(bx - ax, by - ay));
    const double ox = -(by - ay) / len * width / 2, oy = (bx - ax) / len * width / 2;
    auto at = [](double x, double y) { return POINT{LONG(std::lround(x)), LONG(std::lround(y))}; };
    return {at(ax + ox, ay + oy), at(ax - ox, ay - oy), at(bx - ox, by - oy), at(bx + ox, by + oy)};
}

// The polygons of one round of a kind.
using Maker = std::function<std::vector<POINT>(std::mt19937&)>;

struct Kind {
    const char* name;
    Maker make;
};

const Kind kKinds[] = {
    {"thick line band",
     [](std::mt19937& r) {
         std::uniform_real_distribution<double> at(-20, kSize + 20), reach(-220, 220), width(1, 24);
         const double ax = at(r), ay = at(r);
         return band(ax, ay, ax + reach(r), ay + reach(r), width(r));
     }},
    {"short steep band",
     [](std::mt19937& r) {
         std::uniform_real_distribution<double> at(10, kSize - 10), reach(-3, 3), width(1, 6);
         const double ax = at(r), ay = at(r);
         return band(ax, ay, ax + reach(r), ay + 40 * reach(r), width(r));
     }},
    {"arrowhead",
     [](std::mt19937& r) {
         std::uniform_int_distribution<int> at(0, kSize), size(2, 40);
         const POINT tip{at(r), at(r)};
         const int l = size(r), h = size(r) / 2;
         return std::vector<POINT>{tip, {tip.x + l, tip.y - h}, {tip.x + l / 3, tip.y}, {tip.x + l, tip.y + h}};
     }},
    {"convex polygon",
     [](std::mt19937& r) {
         std::uniform_real_distribution<double> at(0, kSize), radius(2, 90), turn(0, 6.283185307179586);
         std::uniform_int_distribution<int> corners(3, 24);
         std::vector<double> angles(size_t(corners(r)));
         for (double& a : angles)
             a = turn(r);
         std::sort(angles.begin(), angles.end());
         const double cx = at(r), cy = at(r), rx = radius(r), ry = radius(r);
         std::vector<POINT> points;
         for (double a : angles)
             points.push_back(POINT{LONG(std::lround(cx + rx * std::cos(a))), LONG(std::lround(cy + ry * std::sin(a)))});
         return points;
     }},
    {"bow tie crossing itself across",
     [](std::mt19937& r) {
         std::uniform_int_distribution<int> at(-10, kSize + 10), size(1, 80);
         const POINT a{at(r), at(r)};
         const int w = size(r), h = size(r);
         return std::vector<POINT>{a, {a.x + w, a.y + h}, {a.x - size(r) / 4, a.y + h}, {a.x + w, a.y}};
     }},
    {"random polygon",
     [](std::mt19937& r) {
         std::uniform_int_distribution<int> at(-30, kSize + 30), corners(3, 12);
         std::vector<POINT> points(size_t(corners(r)));
         for (POINT& p : points)
             p = POINT{at(r), at(r)};
         return points;
     }},
};

// The region operations that fill with one opaque colour.
enum class Operation { kTranslucent, kPaint, kFill, kFrame };

// Fills (or frames) the region one of the ways a picture's regions are
// painted.
void apply(CDC& dc, CRgn& region, CBrush& brush, Operation operation, ARGB colour)
{
    switch (operation) {
    case Operation::kTranslucent: dc.FillRgnTranslucent(&region, colour); break;
    case Operation::kPaint:
        dc.SelectObject(&brush);
        dc.PaintRgn(&region);
        break;
    case Operation::kFill: dc.FillRgn(&region, &brush); break;
    case Operation::kFrame: dc.FrameRgn(&region, &brush, 1 + int(colour % 3), 1 + int(colour / 3 % 2)); break;
    }
}

QImage fill(QImage::Format format, const Clip& clip, POINT origin, const std::vector<POINT>& points, int mode,
            ARGB colour, Operation operation = Operation::kTranslucent)
{
    QImage image(kSize, kSize, format);
    image.fill(kBackground);
    {
        CDC dc(image);
        dc.SetViewportOrg(origin.x, origin.y);
        clip.apply(dc);
        CRgn region;
        region.CreatePolygonRgn(points.data(), int(points.size()), mode);
        CBrush brush(RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
        apply(dc, region, brush, operation, colour);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

int countOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

int differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(DirectPolygonFill, GivesThePaintersPixels)
{
    std::mt19937 random(3807);
    for (const Kind& kind : kKinds) {
        for (const Clip& clip : kClips) {
            int painted = 0;
            for (int round = 0; round < 60; ++round) {
                const std::vector<POINT> points = kind.make(random);
                const int mode = round % 3 == 2 ? WINDING : ALTERNATE;
                const POINT origin{round % 7 - 3, round % 5 - 2};
                const ARGB colour = 0xFF000000u | (random() & 0x00FFFFFFu) | 0x10;
                const QImage direct = fill(QImage::Format_RGB32, clip, origin, points, mode, colour);
                const QImage painter = fill(QImage::Format_RGB888, clip, origin, points, mode, colour);
                ASSERT_EQ(differing(direct, painter), 0) << kind.name << ", " << clip.name << ", round " << round;
                painted += countOf(direct, kBackground) < kSize * kSize;
            }
            // The comparison means something: half the rounds or more painted.
            EXPECT_GE(painted, 30) << kind.name << ", " << clip.name;
        }
    }
}

} // namespace

namespace {

TEST(DirectPolygonFill, PaintFillAndFrameOfRegionsGiveThePaintersPixels)
{
    std::mt19937 random(3808);
    const Operation operations[] = {Operation::kPaint, Operation::kFill, Operation::kFrame};
    for (const Kind& kind : kKinds) {
        for (const Clip& clip : kClips) {
            int painted = 0;
            for (int round = 0; round < 30; ++round) {
                const std::vector<POINT> points = kind.make(random);
                const int mode = round % 3 == 2 ? WINDING : ALTERNATE;
                const POINT origin{round % 5 - 2, round % 3 - 1};
                const ARGB colour = 0xFF000000u | (random() & 0x00FFFFFFu) | 0x10;
                const Operation operation = operations[round % 3];
                const QImage direct = fill(QImage::Format_RGB32, clip, origin, points, mode, colour, operation);
                const QImage painter = fill(QImage::Format_RGB888, clip, origin, points, mode, colour, operation);
                ASSERT_EQ(differing(direct, painter), 0)
                    << kind.name << ", " << clip.name << ", round " << round << ", operation " << int(operation);
                painted += countOf(direct, kBackground) < kSize * kSize;
            }
            EXPECT_GE(painted, 15) << kind.name << ", " << clip.name;
        }
    }
}

} // namespace

namespace {

// The region framed on a fresh picture with one of the raster's switches
// set as given (set back on afterwards), as a 32-bit image.
QImage FramedWith(bool& option, bool value, QImage::Format format, const Clip& clip, POINT origin, CRgn& region,
                  COLORREF colour, int w, int h)
{
    option = value;
    QImage image(kSize, kSize, format);
    image.fill(kBackground);
    {
        CDC dc(image);
        dc.SetViewportOrg(origin.x, origin.y);
        clip.apply(dc);
        CBrush brush(colour);
        dc.FrameRgn(&region, &brush, w, h);
    }
    option = true;
    return image.convertToFormat(QImage::Format_RGB32);
}

// A frame of each width and height 1 to 4 x 1 to 3 made from the outline's
// runs against the frame made from its region, on the same 32-bit image:
// the polygons above, elliptic outlines (curves flattened) and outlines
// partly outside the device, under both rules, with the origin moved and
// every clip.
TEST(DirectPolygonFill, FramesFromRunsGiveTheRegionsFrame)
{
    std::mt19937 random(3809);
    auto frame = [](const Clip& clip, POINT origin, CRgn& region, COLORREF colour, int w, int h, bool runs) {
        return FramedWith(RasterOptions::directFrames, runs, QImage::Format_RGB32, clip, origin, region, colour, w, h);
    };
    for (const Kind& kind : kKinds) {
        for (const Clip& clip : kClips) {
            int painted = 0;
            for (int round = 0; round < 36; ++round) {
                CRgn region;
                if (round % 6 == 5) {
                    std::uniform_int_distribution<int> at(-40, kSize + 10), size(3, 60);
                    const int left = at(random), top = at(random);
                    region.CreateEllipticRgnIndirect(RECT{left, top, left + size(random), top + size(random)});
                } else {
                    const std::vector<POINT> points = kind.make(random);
                    region.CreatePolygonRgn(points.data(), int(points.size()), round % 3 == 2 ? WINDING : ALTERNATE);
                }
                const POINT origin{round % 5 - 2, round % 3 - 1};
                const COLORREF colour = COLORREF(random() & 0x00FFFFFFu) | 0x10;
                const int w = 1 + round % 4, h = 1 + round / 4 % 3;
                const QImage runs = frame(clip, origin, region, colour, w, h, true);
                const QImage pixels = frame(clip, origin, region, colour, w, h, false);
                ASSERT_EQ(differing(runs, pixels), 0) << kind.name << ", " << clip.name << ", round " << round
                                                       << ", frame " << w << " x " << h;
                painted += countOf(runs, kBackground) < kSize * kSize;
            }
            EXPECT_GE(painted, 18) << kind.name << ", " << clip.name;
        }
    }
}

// Frames reaching far beyond the window (an end mark's one-point frame at a
// high zoom is thousands of pixels wide) made from the outline's runs, as
// bits over the window's columns, against the frame made from the region
// over the widened window. Most outlines are four-sided figures whose sides
// lie about the frame's width and height from a point of the picture, each
// a few pixels nearer or farther, slanted, some with a corner pulled in
// (notched, as an arrowhead): so the inside of the frame ends within the
// picture, across and up and down. The rest are the polygons above and
// ellipses scaled up about the picture's middle. Frames wider than tall,
// taller than wide, square, and wider than any outline; on 32-bit images
// (written straight) and 24-bit ones (through the painter), under both
// rules, with the origin moved and every clip.
TEST(DirectPolygonFill, WideFramesFromRunsGiveTheRegionsFrame)
{
    std::mt19937 random(5113);
    auto frame = [](QImage::Format format, const Clip& clip, POINT origin, CRgn& region, COLORREF colour, int w,
                    int h, bool wide) {
        return FramedWith(RasterOptions::wideFrames, wide, format, clip, origin, region, colour, w, h);
    };
    struct Size {
        int w, h;
    };
    const Size kSizes[] = {{300, 1}, {1, 300}, {9, 40}, {40, 9}, {120, 120}, {2000, 3}, {5, 5000}, {16384, 16384},
                           {70000, 65536}};
    const int kScales[] = {20, 400, 3000};
    std::uniform_int_distribution<int> inPicture(20, kSize - 20), nearer(-40, 25), slant(-60, 60);
    for (const Size& size : kSizes) {
        // FrameRgn takes no frame wider than 65,536 pixels.
        const int w = std::min(size.w, 1 << 16), h = std::min(size.h, 1 << 16);
        for (const Clip& clip : kClips) {
            int framed = 0, partly = 0;
            for (int round = 0; round < 12; ++round) {
                CRgn region;
                std::vector<POINT> points;
                if (round < 9) {
                    const POINT p{inPicture(random), inPicture(random)};
                    points = {POINT{p.x - w - nearer(random), p.y - h - nearer(random)},
                              POINT{p.x + w + nearer(random), p.y - h - nearer(random) + slant(random)},
                              POINT{p.x + w + nearer(random) + slant(random), p.y + h + nearer(random)},
                              POINT{p.x - w - nearer(random), p.y + h + nearer(random)}};
                    if (round % 3 == 1)
                        points[size_t(round % 4)] = POINT{p.x + slant(random), p.y + slant(random)};
                } else if (round < 11) {
                    const int scale = kScales[size_t(round) % std::size(kScales)];
                    for (POINT q : kKinds[size_t(random()) % std::size(kKinds)].make(random))
                        points.push_back(POINT{kSize / 2 + (q.x - kSize / 2) * scale, kSize / 2 + (q.y - kSize / 2) * scale});
                }
                if (points.empty()) {
                    const POINT c{inPicture(random), inPicture(random)};
                    region.CreateEllipticRgnIndirect(RECT{c.x - w - 30, c.y - h - 20, c.x + w + 10, c.y + h + 40});
                } else {
                    region.CreatePolygonRgn(points.data(), int(points.size()), round % 3 == 2 ? WINDING : ALTERNATE);
                }
                const POINT origin{round % 5 - 2, round % 3 - 1};
                const COLORREF colour = COLORREF(random() & 0x00FFFFFFu) | 0x10;
                for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
                    const QImage bits = frame(format, clip, origin, region, colour, size.w, size.h, true);
                    const QImage pixels = frame(format, clip, origin, region, colour, size.w, size.h, false);
                    ASSERT_EQ(differing(bits, pixels), 0) << clip.name << ", round " << round << ", frame " << size.w
                                                          << " x " << size.h << ", format " << int(format);
                    const int ink = kSize * kSize - countOf(bits, kBackground);
                    framed += ink > 0;
                    // Both the frame and the inside it leaves unframed show.
                    QImage filled(kSize, kSize, QImage::Format_RGB32);
                    filled.fill(kBackground);
                    {
                        CDC dc(filled);
                        dc.SetViewportOrg(origin.x, origin.y);
                        clip.apply(dc);
                        CBrush brush(colour);
                        dc.FillRgn(&region, &brush);
                    }
                    partly += ink > 0 && kSize * kSize - countOf(filled, kBackground) > ink;
                }
            }
            EXPECT_GE(framed, 12) << clip.name << ", frame " << size.w << " x " << size.h;
            EXPECT_GE(partly, 2) << clip.name << ", frame " << size.w << " x " << size.h;
        }
        // The outline covers the picture but for one side, which lies a
        // frame's width or height from a side of the picture, give or take a
        // pixel, straight or slanted by two: the first and the last rows and
        // columns whose pixels the frame reaches.
        const int far = 60;
        for (int side = 0; side < 4; ++side) {
            const bool across = side >= 2;
            const int reach = across ? w : h;
            for (int at : {reach, kSize - reach, -reach, kSize + reach}) {
                for (int off : {-1, 0, 1}) {
                    for (int tilt : {0, 2}) {
                        const int l = -w - far, t = -h - far, r = kSize + w + far, b = kSize + h + far;
                        const int p = at + off;
                        std::vector<POINT> points;
                        switch (side) {
                        case 0: points = {{l, t}, {r, t}, {r, p + tilt}, {l, p}}; break;   // bottom
                        case 1: points = {{l, p}, {r, p + tilt}, {r, b}, {l, b}}; break;   // top
                        case 2: points = {{l, t}, {p, t}, {p + tilt, b}, {l, b}}; break;   // right
                        default: points = {{p, t}, {r, t}, {r, b}, {p + tilt, b}}; break;  // left
                        }
                        CRgn region;
                        region.CreatePolygonRgn(points.data(), int(points.size()), ALTERNATE);
                        const QImage bits = frame(QImage::Format_RGB32, kClips[0], {}, region, 0x00336699, size.w,
                                                  size.h, true);
                        const QImage pixels = frame(QImage::Format_RGB32, kClips[0], {}, region, 0x00336699, size.w,
                                                    size.h, false);
                        ASSERT_EQ(differing(bits, pixels), 0) << "side " << side << " at " << at << " + " << off
                                                              << ", tilt " << tilt << ", frame " << size.w << " x "
                                                              << size.h;
                    }
                }
            }
        }
        // A slit one pixel wide into the outline, across or down, at each
        // of a run of places: the one row or column the frame's pixels near
        // it miss.
        for (int at = 100; at < 112; ++at) {
            for (bool down : {false, true}) {
                const int l = -w - far, t = -h - far, r = kSize + w + far, b = kSize + h + far;
                const std::vector<POINT> points =
                    down ? std::vector<POINT>{{l, t}, {at, t}, {at, 150}, {at + 1, 150}, {at + 1, t}, {r, t}, {r, b}, {l, b}}
                         : std::vector<POINT>{{l, t}, {r, t}, {r, b}, {l, b}, {l, at + 1}, {150, at + 1}, {150, at}, {l, at}};
                CRgn region;
                region.CreatePolygonRgn(points.data(), int(points.size()), ALTERNATE);
                const QImage bits = frame(QImage::Format_RGB32, kClips[0], {}, region, 0x00336699, size.w, size.h, true);
                const QImage pixels =
                    frame(QImage::Format_RGB32, kClips[0], {}, region, 0x00336699, size.w, size.h, false);
                ASSERT_EQ(differing(bits, pixels), 0)
                    << (down ? "slit down at " : "slit across at ") << at << ", frame " << size.w << " x " << size.h;
            }
        }
    }
}

} // namespace

namespace {

// How a test fills the polygon: its region made by CreatePolygonRgn, the
// region of a path traced through its corners (as a filled object's region
// is made), or the polygon handed to the fill call without a region.
enum class Source { kPolygonRegion, kPathRegion, kPathRegionMovedBack, kPolygonCall };

QImage fillFrom(QImage::Format format, const Clip& clip, POINT origin, const std::vector<POINT>& points, int mode,
                ARGB colour, Source source, Operation operation)
{
    QImage image(kSize, kSize, format);
    image.fill(kBackground);
    {
        CDC dc(image);
        dc.SetViewportOrg(origin.x, origin.y);
        clip.apply(dc);
        CBrush brush(RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
        if (source == Source::kPolygonCall) {
            dc.FillPolygonRgnTranslucent(points.data(), int(points.size()), mode, colour);
            return image.convertToFormat(QImage::Format_RGB32);
        }
        CRgn region;
        if (source == Source::kPolygonRegion) {
            region.CreatePolygonRgn(points.data(), int(points.size()), mode);
        } else {
            dc.SetPolyFillMode(mode);
            dc.BeginPath();
            dc.MoveTo(points[0]);
            for (size_t i = 1; i < points.size(); ++i)
                dc.LineTo(points[i]);
            dc.CloseFigure();
            dc.EndPath();
            if (source == Source::kPathRegion) {
                dc.PathToLogicalRegion(region);
            } else {
                // The device region moved back by the origin: what the
                // logical region must equal.
                dc.PathToRegion(region);
                region.OffsetRgn(-origin.x, -origin.y);
            }
        }
        apply(dc, region, brush, operation, colour);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// Regions of paths of straight lines and polygons handed over without a
// region fill on 32-bit images without the painter: the same pixels as the
// painter's fill of the same region (on a 24-bit image), and as the
// polygon's own region.
TEST(DirectPolygonFill, PathRegionsAndPolygonCallsGiveThePaintersPixels)
{
    std::mt19937 random(3810);
    const Source sources[] = {Source::kPathRegion, Source::kPathRegionMovedBack, Source::kPolygonCall};
    const Operation operations[] = {Operation::kTranslucent, Operation::kPaint, Operation::kFill};
    for (const Kind& kind : kKinds) {
        for (const Clip& clip : kClips) {
            int painted = 0;
            for (int round = 0; round < 45; ++round) {
                const std::vector<POINT> points = kind.make(random);
                const int mode = round % 4 == 3 ? WINDING : ALTERNATE;
                const POINT origin{round % 7 - 3, round % 5 - 2};
                const ARGB colour = 0xFF000000u | (random() & 0x00FFFFFFu) | 0x10;
                const Source source = sources[round % 3];
                const Operation operation =
                    source == Source::kPolygonCall ? Operation::kTranslucent : operations[round / 3 % 3];
                const QImage direct = fillFrom(QImage::Format_RGB32, clip, origin, points, mode, colour, source, operation);
                const QImage painter =
                    fillFrom(QImage::Format_RGB888, clip, origin, points, mode, colour, source, operation);
                const QImage polygon = fillFrom(QImage::Format_RGB888, clip, origin, points, mode, colour,
                                                Source::kPolygonRegion, operation);
                ASSERT_EQ(differing(direct, painter), 0) << kind.name << ", " << clip.name << ", round " << round;
                ASSERT_EQ(differing(direct, polygon), 0) << kind.name << ", " << clip.name << ", round " << round;
                painted += countOf(direct, kBackground) < kSize * kSize;
            }
            EXPECT_GE(painted, 22) << kind.name << ", " << clip.name;
        }
    }
}

// Translucent colours and polygons of more corners than the direct fill
// takes go the painter's way, with the same pixels as their regions.
TEST(DirectPolygonFill, PolygonCallsTheDirectFillDoesNotTakeGiveTheRegionsPixels)
{
    std::mt19937 random(3811);
    std::uniform_int_distribution<int> at(-30, kSize + 30);
    for (int round = 0; round < 20; ++round) {
        std::vector<POINT> points(size_t(round % 2 ? 40 : 5));
        for (POINT& p : points)
            p = POINT{at(random), at(random)};
        const ARGB colour = (round % 2 ? 0xFF000000u : 0x80000000u) | (random() & 0x00FFFFFFu);
        const POINT origin{round % 3 - 1, round % 5 - 2};
        const QImage call = fillFrom(QImage::Format_RGB32, kClips[round % 3], origin, points, ALTERNATE, colour,
                                     Source::kPolygonCall, Operation::kTranslucent);
        const QImage region = fillFrom(QImage::Format_RGB32, kClips[round % 3], origin, points, ALTERNATE, colour,
                                       Source::kPolygonRegion, Operation::kTranslucent);
        ASSERT_EQ(differing(call, region), 0) << "round " << round;
        EXPECT_LT(countOf(call, kBackground), kSize * kSize) << "round " << round;
    }
}

} // namespace

namespace {

// Polygons with fractional corners filled as one area: the direct fill on a
// 32-bit image against the painter's fill of the region made of them (on a
// 24-bit image, which only the painter draws into).
using FractionalMaker = std::function<std::vector<POINTF>(std::mt19937&, int& polygons)>;

struct FractionalKind {
    const char* name;
    int count;   // corners of each polygon
    FractionalMaker make;
};

// The quadrilateral of a piece of a wide line from a to b, w across.
void addQuad(std::vector<POINTF>& out, double ax, double ay, double bx, double by, double w)
{
    const double len = std::max(1e-9, std::hypot(bx - ax, by - ay));
    const double ox = w / 2 * -(by - ay) / len, oy = w / 2 * (bx - ax) / len;
    out.push_back({float(ax + ox), float(ay + oy)});
    out.push_back({float(ax - ox), float(ay - oy)});
    out.push_back({float(bx - ox), float(by - oy)});
    out.push_back({float(bx + ox), float(by + oy)});
}

const FractionalKind kFractionalKinds[] = {
    {"dashes of a wide line", 4,
     [](std::mt19937& r, int& polygons) {
         // As a dashed line lays them: whole steps along its major axis,
         // the minor one fractional, a gap of a step or more between.
         std::uniform_int_distribution<int> at(-20, kSize + 20), reach(-150, 150), dash(1, 14), gap(1, 4);
         std::uniform_real_distribution<double> width(1.5, 12);
         const int ax = at(r), ay = at(r), dx = reach(r), dy = reach(r);
         const double w = width(r);
         const bool xMajor = std::abs(dx) >= std::abs(dy);
         const int steps = std::max(1, std::max(std::abs(dx), std::abs(dy)));
         auto position = [&](int j, double& x, double& y) {
             const double major = (xMajor ? ax : ay) + double(j) * ((xMajor ? dx : dy) < 0 ? -1 : 1);
             const double minor = (xMajor ? ay : ax) + 0.5 + double(j) * (xMajor ? dy : dx) / steps;
             x = xMajor ? major : minor;
             y = xMajor ? minor : major;
         };
         std::vector<POINTF> out;
         for (int j = 0; j < steps;) {
             const int end = std::min(steps, j + dash(r));
             double x0, y0, x1, y1;
             position(j, x0, y0);
             position(end, x1, y1);
             addQuad(out, x0, y0, x1, y1, w);
             j = end + gap(r);
         }
         polygons = int(out.size() / 4);
         return out;
     }},
    {"long shallow bands across the clip's sides", 4,
     [](std::mt19937& r, int& polygons) {
         std::uniform_real_distribution<double> y(0, kSize), rise(-12, 12), width(1.5, 6);
         std::vector<POINTF> out;
         polygons = 1 + int(r() % 3);
         for (int k = 0; k < polygons; ++k) {
             const double y0 = y(r);
             if (r() % 2)
                 addQuad(out, -15, y0, kSize + 15, y0 + rise(r), width(r));
             else
                 addQuad(out, y0, -15, y0 + rise(r), kSize + 15, width(r));
         }
         return out;
     }},
    {"corners on half and 1/128 pixels, some below zero", 4,
     [](std::mt19937& r, int& polygons) {
         // Halves of the engine's 1/64 pixel are where its rounding shows.
         std::uniform_int_distribution<int> at(-12 * 128, (kSize + 10) * 128), near(-8 * 128, 8 * 128);
         const int grid = r() % 2 ? 64 : 1;
         std::vector<POINTF> out;
         polygons = 1 + int(r() % 4);
         for (int k = 0; k < polygons; ++k) {
             const int cx = at(r), cy = at(r);
             for (int i = 0; i < 4; ++i)
                 out.push_back({float((cx + near(r)) / grid * grid) / 128.0f,
                                float((cy + near(r)) / grid * grid) / 128.0f});
         }
         return out;
     }},
    {"random polygons crossing each other", 5,
     [](std::mt19937& r, int& polygons) {
         std::uniform_real_distribution<double> at(-30, kSize + 30);
         std::vector<POINTF> out;
         polygons = 1 + int(r() % 3);
         for (int i = 0; i < polygons * 5; ++i)
             out.push_back({float(at(r)), float(at(r))});
         return out;
     }},
    {"small figures", 3,
     [](std::mt19937& r, int& polygons) {
         std::uniform_real_distribution<double> at(0, kSize), near(-2.5, 2.5);
         std::vector<POINTF> out;
         polygons = 1 + int(r() % 8);
         for (int k = 0; k < polygons; ++k) {
             const double cx = at(r), cy = at(r);
             for (int i = 0; i < 3; ++i)
                 out.push_back({float(cx + near(r)), float(cy + near(r))});
         }
         return out;
     }},
};

QImage fillFractional(QImage::Format format, const Clip& clip, POINT origin, const std::vector<POINTF>& points,
                      int polygons, int count, ARGB colour, bool* direct = nullptr)
{
    QImage image(kSize, kSize, format);
    image.fill(kBackground);
    {
        CDC dc(image);
        dc.SetViewportOrg(origin.x, origin.y);
        clip.apply(dc);
        const bool filled = dc.FillPolygonsDirect(points.data(), polygons, count, colour);
        if (direct)
            *direct = filled;
        if (!filled) {
            Gdiplus::Graphics g(&dc);
            g.FillRegion(Gdiplus::SolidBrush(colour), Gdiplus::Region::FromPolygons(points.data(), polygons, count));
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(DirectPolygonFill, FractionalPolygonsGiveThePaintersPixels)
{
    std::mt19937 random(3812);
    for (const FractionalKind& kind : kFractionalKinds) {
        for (const Clip& clip : kClips) {
            int painted = 0;
            for (int round = 0; round < 50; ++round) {
                int polygons = 0;
                const std::vector<POINTF> points = kind.make(random, polygons);
                const POINT origin{round % 7 - 3, round % 5 - 2};
                const ARGB colour = 0xFF000000u | (random() & 0x00FFFFFFu) | 0x10;
                bool direct = false;
                const QImage mine = fillFractional(QImage::Format_RGB32, clip, origin, points, polygons, kind.count,
                                                   colour, &direct);
                const QImage painter =
                    fillFractional(QImage::Format_RGB888, clip, origin, points, polygons, kind.count, colour);
                ASSERT_TRUE(direct) << kind.name << ", " << clip.name << ", round " << round;
                ASSERT_EQ(differing(mine, painter), 0) << kind.name << ", " << clip.name << ", round " << round;
                painted += countOf(mine, kBackground) < kSize * kSize;
            }
            EXPECT_GE(painted, 25) << kind.name << ", " << clip.name;
        }
    }
}

// Where a band reaches past the right side of the clip the engine splits
// its edges there at a row found in floating point; a few bands end up with
// the pixel beside the side filled (or left) by that row alone.
TEST(DirectPolygonFill, FractionalBandsSplitAtTheClipsSideAsThePainterSplitsThem)
{
    struct Case {
        POINTF corners[4];   // the pixel centres' coordinates
        RECT clip;
    };
    const Case cases[] = {
        {{{12.9479494f, 59.3202629f}, {12.855113f, 57.4316177f}, {66.002594f, 54.8191452f}, {66.0954285f, 56.7077904f}},
         {4, 0, 30, 64}},
        {{{21.1121788f, 38.451664f}, {20.9888458f, 35.7093811f}, {63.3558502f, 33.8039322f}, {63.4791832f, 36.5462151f}},
         {2, 0, 26, 64}},
        {{{6.7317524f, 41.6513138f}, {6.54225302f, 36.7571068f}, {64.4645233f, 34.5144081f}, {64.6540222f, 39.4086189f}},
         {10, 0, 37, 64}},
        {{{14.3587627f, 6.79454041f}, {14.2579355f, 4.26865673f}, {65.6876831f, 2.2157104f}, {65.7885132f, 4.74159384f}},
         {10, 0, 34, 64}},
    };
    for (const Case& c : cases) {
        std::vector<POINTF> points;
        for (const POINTF& p : c.corners)
            points.push_back({p.x - 0.5f, p.y - 0.5f});
        const Clip clip{"rectangle", [&](CDC& dc) { dc.IntersectClipRect(c.clip); }};
        bool direct = false;
        const QImage mine = fillFractional(QImage::Format_RGB32, clip, POINT{0, 0}, points, 1, 4, 0xFF2040E0u, &direct);
        const QImage painter = fillFractional(QImage::Format_RGB888, clip, POINT{0, 0}, points, 1, 4, 0xFF2040E0u);
        ASSERT_TRUE(direct);
        EXPECT_LT(countOf(mine, kBackground), kSize * kSize);
        EXPECT_EQ(differing(mine, painter), 0) << "clip right " << c.clip.right;
    }
}

// What the direct fill leaves to the painter: translucent colours, another
// target, corners too far out for its steps. It draws nothing itself.
TEST(DirectPolygonFill, FractionalPolygonsItDoesNotTakeAreLeftUndrawn)
{
    const std::vector<POINTF> dash = {{10.3f, 20.7f}, {12.1f, 18.2f}, {60.5f, 50.25f}, {58.7f, 52.75f}};
    struct Case {
        const char* name;
        QImage::Format format;
        ARGB colour;
        POINTF far;   // replaces the third corner when not zero
        POINT origin;
    };
    const Case cases[] = {
        {"translucent", QImage::Format_RGB32, 0x80FF0000u, {0, 0}, {0, 0}},
        {"24-bit target", QImage::Format_RGB888, 0xFFFF0000u, {0, 0}, {0, 0}},
        {"far corner", QImage::Format_RGB32, 0xFFFF0000u, {40000.0f, 50.0f}, {0, 0}},
        {"far by the origin", QImage::Format_RGB32, 0xFFFF0000u, {0, 0}, {3, 16400}},
    };
    for (const Case& c : cases) {
        std::vector<POINTF> points = dash;
        if (c.far.x != 0)
            points[2] = c.far;
        QImage image(kSize, kSize, c.format);
        image.fill(kBackground);
        bool filled = true;
        {
            CDC dc(image);
            dc.SetViewportOrg(c.origin.x, c.origin.y);
            filled = dc.FillPolygonsDirect(points.data(), 1, 4, c.colour);
        }
        EXPECT_FALSE(filled) << c.name;
        EXPECT_EQ(countOf(image.convertToFormat(QImage::Format_RGB32), kBackground), kSize * kSize) << c.name;
    }
}

} // namespace
