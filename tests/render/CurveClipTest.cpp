// A curve drawn as an outline leaves out the points of its walk that cannot
// reach the clip box; its pixels must be those of the whole walk drawn.
// Ellipses plain and turned, arcs both ways with an end in the picture,
// rounded rectangles' corners, and Bézier curves' pieces along their length
// and at their end, under a hairline and wide, round-ended and translucent
// pens, the picture placed on the curve and on either edge of its stroke at
// places all round it, at zooms from 1 to 16384, with and without a clip.
// Wide arcs and ellipses leave out their dashes and pieces off the picture;
// the dashes that show keep the places the whole walk gives them.

#include "Canvas.h"

#include "render/FactorMapper.h"
#include "render/RenderOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 40;

struct Scene {
    std::string name;
    double zoom;
    PenModel pen;
    LongPoint focus;   // the drawing point the picture is centred on
    bool clipped;
    std::function<void(CDrawContext&)> draw;
};

// The scene's pixels; and where it left the pen, when asked.
QImage Paint(const Scene& scene, bool cut, POINT* penPlace = nullptr)
{
    RenderOptions::cutCurvesToClip = cut;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kWhitePixel);
    {
        CDC dc(image);
        CFactorMapper mapper(scene.zoom, LongPoint{});
        POINT focus;
        mapper.LPtoDPPoint(focus, scene.focus);
        const POINT origin{kWidth / 2 - focus.x, kHeight / 2 - focus.y};
        dc.SetViewportOrg(origin);
        if (scene.clipped)
            dc.IntersectClipRect(RECT{5 - origin.x, 7 - origin.y, 40 - origin.x, 33 - origin.y});
        CDrawContext ctx(&dc, &mapper, nullptr);
        ctx.SetPenModel(scene.pen);
        scene.draw(ctx);
        if (penPlace)
            *penPlace = dc.GetCurrentPosition();
    }
    RenderOptions::cutCurvesToClip = true;
    return image;
}

LongPoint Drawing(double x, double y)
{
    return LongPoint{Fixed(std::lround(x * 65536.0)), Fixed(std::lround(y * 65536.0))};
}

struct PenKind {
    int code;
    BYTE flags;
    int opacity;
};

std::vector<Scene> Scenes()
{
    std::vector<Scene> scenes;
    for (double zoom : {1.0, 16.0, 256.0, 16384.0}) {
        // A radius of thousands of pixels (the walk's finest step): at the
        // least zoom its points lie tens of pixels apart, at the others far
        // more than the picture's size.
        const double r = zoom == 1.0 ? 4000.0 : std::max(6.0, 100000.0 / zoom);
        const CFactorMapper mapper(zoom, LongPoint{});
        // A hairline; pens of 3 points and of the thinnest fraction, with
        // flat ends, round ends, and translucent.
        for (const PenKind kind : {PenKind{0, 0x10, 255}, PenKind{3, 0x10, 255}, PenKind{3, 0x50, 255},
                                   PenKind{3, 0x10, 128}, PenKind{129, 0x10, 255}, PenKind{129, 0x50, 255}}) {
            PenModel pen = ColorPen(RGB(20, 60, 200), kind.code, kind.flags);
            pen.m_opacity = kind.opacity;
            // On the curve and on either edge of its stroke, in drawing units.
            const double edge = std::max(1, mapper.PenWidthPixels(std::int16_t(kind.code))) / 2.0 / zoom;
            for (double degrees : {3.0, 94.0, 228.0, 301.0}) {
                const double a = degrees * std::numbers::pi / 180.0;
                const double c = std::cos(a), s = std::sin(a);
                const bool clipped = int(degrees) % 2 == 0;
                for (double offset : {0.0, edge, -edge}) {
                    std::ostringstream name;
                    name << "zoom " << zoom << ", pen " << kind.code << " flags " << int(kind.flags) << " opacity "
                         << kind.opacity << ", at " << degrees << " degrees, offset " << offset
                         << (clipped ? ", clipped" : "");
                    auto add = [&](const char* what, LongPoint focus, std::function<void(CDrawContext&)> draw) {
                        scenes.push_back({name.str() + ": " + what, zoom, pen, focus, clipped, std::move(draw)});
                    };
                    const double rx = r, ry = r * 0.6;
                    add("ellipse", Drawing((rx + offset) * c, (ry + offset) * s),
                        [=](CDrawContext& ctx) { ctx.DrawEllipse(Drawing(0, 0), Drawing(rx, ry), 0); });
                    // Turned, its walk starts elsewhere.
                    add("turned circle", Drawing((r + offset) * c, (r + offset) * s),
                        [=](CDrawContext& ctx) { ctx.DrawEllipse(Drawing(0, 0), Drawing(r, r), 0x1E0000); });
                    for (int direction : {kArcCounterClockwise, kArcClockwise}) {
                        const double from = a + (direction == kArcClockwise ? 1.1 : -1.1);
                        add("arc ending in the picture", Drawing((r + offset) * c, (r + offset) * s),
                            [=](CDrawContext& ctx) {
                                ctx.DrawArc(Drawing(0, 0), Drawing(r, r),
                                            Drawing(r * std::cos(from), r * std::sin(from)), Drawing(r * c, r * s),
                                            direction, 0);
                            });
                    }
                    // The top right corner's arc passes through the picture.
                    const double corner = r / 2;
                    const double mid = (-45.0 + degrees / 10.0) * std::numbers::pi / 180.0;
                    add("rounded rectangle",
                        Drawing(r - corner + (corner + offset) * std::cos(mid),
                                corner - r + (corner + offset) * std::sin(mid)),
                        [=](CDrawContext& ctx) {
                            ctx.DrawRoundRect(Drawing(-r, -r), Drawing(r, r), Drawing(corner, corner), 0);
                        });
                    // A Bézier curve at a point along it and at its end.
                    const LongPoint b[4] = {Drawing(-r, 0), Drawing(-r, -r), Drawing(r, -r), Drawing(r * c, r * s)};
                    const double t = degrees / 360.0, u = 1 - t;
                    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
                    double x = 0, y = offset;
                    for (int k = 0; k < 4; ++k) {
                        x += w[k] * b[k].x / 65536.0;
                        y += w[k] * b[k].y / 65536.0;
                    }
                    auto bezier = [=](CDrawContext& ctx) { ctx.DrawBezier(b[0], b[1], b[2], b[3], 0, 0); };
                    add("Bezier curve", Drawing(x, y), bezier);
                    add("Bezier curve's end", b[3], bezier);
                }
            }
        }
    }
    return scenes;
}

TEST(CurveClip, CutCurvesPaintTheWholeWalksPixels)
{
    const std::vector<Scene> scenes = Scenes();
    int edges = 0;   // pictures that show where the stroke ends
    for (const Scene& scene : scenes) {
        const QImage whole = Paint(scene, false);
        const QImage cut = Paint(scene, true);
        const int ink = CountInk(whole);
        edges += ink > 0 && ink < kWidth * kHeight;
        ASSERT_EQ(CountDifferingPixels(whole, cut), 0) << scene.name;
    }
    // Most pictures must show the stroke's edge, or they prove little.
    EXPECT_GT(edges, int(scenes.size()) / 2) << edges << " of " << scenes.size();
}

// Wide and thin pens, solid with flat and round ends and in dash patterns
// of one, two and four elements, around an ellipse (plain and turned) and
// arcs both ways hundreds of pixels across, the picture on the band, on its
// edges, and wholly off it (at the centre and beyond the band); and a line
// drawn on from where an arc left the pen.
std::vector<Scene> WideArcScenes()
{
    struct PenSize {
        double zoom;
        int code;
    };
    // From a fraction of a pixel (drawn as lines) and 1 pixel to 40.
    const PenSize sizes[] = {{1, 129}, {1, 1}, {1, 2}, {1, 12}, {1, 31}, {2, 1}, {2, 20}, {16, 2}};
    // Centred solid with flat and round ends; dashed (round ends have no
    // caps there) in patterns of 2, 4 and 8 lengths.
    const BYTE styles[] = {0x10, 0x50, 0x11, 0x55, 0x1D, 0x03};
    std::vector<Scene> scenes;
    for (const PenSize size : sizes) {
        const CFactorMapper mapper(size.zoom, LongPoint{});
        const double r = 700.0 / size.zoom;   // some 4,400 pixels around
        const double edge = std::max(1, mapper.PenWidthPixels(std::int16_t(size.code))) / 2.0 / size.zoom;
        for (const BYTE flags : styles) {
            const PenModel pen = ColorPen(RGB(20, 60, 200), size.code, flags);
            for (double degrees : {14.0, 131.0, 250.0}) {
                const double a = degrees * std::numbers::pi / 180.0;
                const double c = std::cos(a), s = std::sin(a);
                const bool clipped = int(degrees) % 2 == 0;
                for (double offset : {0.0, edge, -edge, 3 * edge + 40.0 / size.zoom, -r}) {
                    std::ostringstream name;
                    name << "zoom " << size.zoom << ", pen " << size.code << " flags " << int(flags) << ", at "
                         << degrees << " degrees, offset " << offset << (clipped ? ", clipped" : "");
                    auto add = [&](const char* what, LongPoint focus, std::function<void(CDrawContext&)> draw) {
                        scenes.push_back({name.str() + ": " + what, size.zoom, pen, focus, clipped, std::move(draw)});
                    };
                    const double rx = r, ry = r * 0.7;
                    add("ellipse", Drawing((rx + offset) * c, (ry + offset) * s),
                        [=](CDrawContext& ctx) { ctx.DrawEllipse(Drawing(0, 0), Drawing(rx, ry), 0); });
                    add("turned ellipse", Drawing((r + offset) * c, (r + offset) * s),
                        [=](CDrawContext& ctx) { ctx.DrawEllipse(Drawing(0, 0), Drawing(r, r * 0.8), 0x2D0000); });
                    for (int direction : {kArcCounterClockwise, kArcClockwise}) {
                        // Most of a turn, ending in the picture.
                        const double from = a + (direction == kArcClockwise ? 5.0 : -5.0);
                        add("arc", Drawing((r + offset) * c, (r + offset) * s), [=](CDrawContext& ctx) {
                            ctx.DrawArc(Drawing(0, 0), Drawing(r, r), Drawing(r * std::cos(from), r * std::sin(from)),
                                        Drawing(r * c, r * s), direction, 0);
                        });
                    }
                    // A thin pen's band leaves the pen where its lines end,
                    // and the next line runs from there through the picture.
                    const LongPoint focus = Drawing((r + offset) * c, (r + offset) * s);
                    add("arc, then a line from the pen's place", focus, [=](CDrawContext& ctx) {
                        ctx.DrawArc(Drawing(0, 0), Drawing(r, r), Drawing(r * std::cos(a + 2), r * std::sin(a + 2)),
                                    Drawing(r * std::cos(a + 3), r * std::sin(a + 3)), kArcCounterClockwise, 0);
                        POINT to;
                        ctx.GetMapper()->LPtoDPPoint(to, focus);
                        ctx.GetDC()->LineTo(to);
                    });
                }
            }
        }
    }
    return scenes;
}

// Dashes far shorter than the walk's steps (a radius of 5,000 pixels, some
// ten dashes a step): those that begin and end within a step off the
// picture are never drawn, and the ones that show keep their places.
std::vector<Scene> ManyDashesAStepScenes()
{
    std::vector<Scene> scenes;
    const double r = 5000.0;
    // Wide pens with the picture just inside either edge of the band: one
    // side's points of a step lie off the picture, the other side's in it.
    for (const int code : {31, 20}) {
        const double edge = std::max(1, CFactorMapper(1.0, LongPoint{}).PenWidthPixels(std::int16_t(code))) / 2.0;
        for (const BYTE flags : {BYTE(0x11), BYTE(0x15)}) {
            const PenModel pen = ColorPen(RGB(20, 60, 200), code, flags);
            for (double degrees : {90.0, 135.0, 270.0, 315.0}) {
                const double a = degrees * std::numbers::pi / 180.0;
                const double c = std::cos(a), s = std::sin(a);
                for (double offset : {edge - 2, edge - 6, -edge + 2, -edge + 6}) {
                    std::ostringstream name;
                    name << "pen " << code << " flags " << int(flags) << ", at " << degrees << " degrees, offset "
                         << offset;
                    const LongPoint focus = Drawing((r + offset) * c, (r + offset) * s);
                    scenes.push_back({name.str() + ": circle", 1.0, pen, focus, degrees > 100, [=](CDrawContext& ctx) {
                                          ctx.DrawEllipse(Drawing(0, 0), Drawing(r, r), 0);
                                      }});
                }
            }
        }
    }
    for (const int code : {129, 1, 12}) {
        for (const BYTE flags : {BYTE(0x11), BYTE(0x15)}) {
            const PenModel pen = ColorPen(RGB(20, 60, 200), code, flags);
            for (double degrees : {20.0, 200.0}) {
                const double a = degrees * std::numbers::pi / 180.0;
                const double c = std::cos(a), s = std::sin(a);
                for (double offset : {0.0, double(code % 32) / 2, -r}) {
                    std::ostringstream name;
                    name << "pen " << code << " flags " << int(flags) << ", at " << degrees << " degrees, offset "
                         << offset;
                    const LongPoint focus = Drawing((r + offset) * c, (r + offset) * s);
                    scenes.push_back({name.str() + ": ellipse", 1.0, pen, focus, degrees > 100, [=](CDrawContext& ctx) {
                                          ctx.DrawEllipse(Drawing(0, 0), Drawing(r, r * 0.9), 0);
                                      }});
                    // A thin pen's arc ending a little further each time, in
                    // a dash or in a gap after dashes left out: the line
                    // drawn on starts where the last piece left the pen.
                    for (int k = 0; k < (code == 12 ? 1 : 6); ++k) {
                        const double end = a + 4 + k * 0.0007;
                        scenes.push_back({name.str() + ": arc, then a line from the pen's place, end " +
                                              std::to_string(k),
                                          1.0, pen, focus, false, [=](CDrawContext& ctx) {
                                              ctx.DrawArc(Drawing(0, 0), Drawing(r, r),
                                                          Drawing(r * std::cos(a + 1), r * std::sin(a + 1)),
                                                          Drawing(r * std::cos(end), r * std::sin(end)),
                                                          kArcCounterClockwise, 0);
                                              POINT to;
                                              ctx.GetMapper()->LPtoDPPoint(to, focus);
                                              ctx.GetDC()->LineTo(POINT{to.x, to.y});
                                          }});
                    }
                }
            }
        }
    }
    return scenes;
}

TEST(CurveClip, WideArcsPaintTheWholeWalksPixels)
{
    std::vector<Scene> scenes = WideArcScenes();
    for (Scene& scene : ManyDashesAStepScenes())
        scenes.push_back(std::move(scene));
    int edges = 0;
    for (const Scene& scene : scenes) {
        const QImage whole = Paint(scene, false);
        const QImage cut = Paint(scene, true);
        const int ink = CountInk(whole);
        edges += ink > 0 && ink < kWidth * kHeight;
        ASSERT_EQ(CountDifferingPixels(whole, cut), 0) << scene.name;
    }
    EXPECT_GT(edges, int(scenes.size()) / 3) << edges << " of " << scenes.size();
}

// Dashed wide pens on radii of 830 and 3,320 pixels (the walk's finest
// steps): ellipses plain and turned, and arcs both ways round the top of their
// circle, with the picture stepped across the band's outermost pixels on
// each side, from on the band to wholly beyond it, and along the band past
// each of an arc's ends. A band that lies, or whose rest after a dash lies,
// off one side of the picture is not walked; the pixels must be those of
// the whole walk, and close to the band's edge they show it.
std::vector<Scene> DashedBandsAtThePicturesEdgeScenes()
{
    std::vector<Scene> scenes;
    auto add = [&](const std::string& name, double zoom, const PenModel& pen, double x, double y,
                   std::function<void(CDrawContext&)> draw) {
        // (x, y): where the picture's centre goes, in pixels from the curve's centre.
        scenes.push_back({name, zoom, pen, Drawing(x / zoom, y / zoom), int(std::abs(x + y)) % 3 == 0, std::move(draw)});
    };
    // How far beyond the band's outermost pixel the picture's near edge lies.
    const double beyond[] = {-3, -2, -1, 0, 1, 3, 6, 12};
    for (const double zoom : {1.0, 16.0}) {
        const CFactorMapper mapper(zoom, LongPoint{});
        for (const double radius : {830.0, 3320.0}) {
            const double r = radius / zoom;   // drawing units
            // Pens of 1 to 3 points (of 16 pixels or more at the greater zoom).
            for (const int code : zoom == 1.0 ? std::vector<int>{12, 31} : std::vector<int>{1}) {
                const double half = std::max(1, mapper.PenWidthPixels(std::int16_t(code))) / 2.0;
                for (const BYTE flags : {BYTE(0x11), BYTE(0x1D)}) {
                    const PenModel pen = ColorPen(RGB(20, 60, 200), code, flags);
                    std::ostringstream prefix;
                    prefix << "zoom " << zoom << ", radius " << radius << " px, pen " << code << " flags "
                           << int(flags);
                    // An ellipse, its picture beyond each of its four
                    // outermost points.
                    const double rx = radius + half, ry = radius * 0.6 + half;
                    auto ellipse = [=](CDrawContext& ctx) { ctx.DrawEllipse(Drawing(0, 0), Drawing(r, r * 0.6), 0); };
                    for (const double d : beyond) {
                        const std::string at = prefix.str() + ", " + std::to_string(d) + " px beyond the ";
                        add(at + "right: ellipse", zoom, pen, rx + d + kWidth / 2, 0, ellipse);
                        add(at + "left: ellipse", zoom, pen, -rx - d - kWidth / 2, 7, ellipse);
                        add(at + "bottom: ellipse", zoom, pen, 11, ry + d + kHeight / 2, ellipse);
                        add(at + "top: ellipse", zoom, pen, 0, -ry - d - kHeight / 2, ellipse);
                    }
                    // The turned ellipse and the arcs on the lesser radius.
                    if (radius > 1000)
                        continue;
                    // Turned by 30 degrees: its leftmost and rightmost
                    // points, whichever way the turn goes on the screen.
                    const double turn = 30.0 * std::numbers::pi / 180.0;
                    const double a = radius, b = radius * 0.6;
                    const double ext = std::hypot(a * std::cos(turn), b * std::sin(turn)) + half;
                    const double t = std::atan2(-b * std::sin(turn), a * std::cos(turn));
                    const double yAtExt = a * std::cos(t) * std::sin(turn) + b * std::sin(t) * std::cos(turn);
                    auto turned = [=](CDrawContext& ctx) {
                        ctx.DrawEllipse(Drawing(0, 0), Drawing(r, r * 0.6), 0x1E0000);
                    };
                    for (const double d : beyond) {
                        for (const double side : {1.0, -1.0}) {
                            for (const double ySign : {1.0, -1.0}) {
                                std::ostringstream name;
                                name << prefix.str() << ", " << d << " px beyond the " << (side > 0 ? "right" : "left")
                                     << ", y " << ySign * side * yAtExt << ": turned ellipse";
                                add(name.str(), zoom, pen, side * (ext + d + kWidth / 2), ySign * side * yAtExt,
                                    turned);
                            }
                        }
                    }
                    // Arcs from 30 to 150 degrees both ways (a third of the
                    // circle over its top, or the other two thirds): the
                    // picture beyond the top, and beyond and on the band at
                    // each end.
                    for (const int direction : {kArcCounterClockwise, kArcClockwise}) {
                        const double from = 30.0 * std::numbers::pi / 180.0, to = 150.0 * std::numbers::pi / 180.0;
                        auto arc = [=](CDrawContext& ctx) {
                            ctx.DrawArc(Drawing(0, 0), Drawing(r, r), Drawing(r * std::cos(from), r * std::sin(from)),
                                        Drawing(r * std::cos(to), r * std::sin(to)), direction, 0);
                        };
                        const std::string way = direction == kArcClockwise ? "clockwise arc" : "anticlockwise arc";
                        for (const double d : beyond) {
                            const double out = radius + half + d + kHeight / 2;
                            add(prefix.str() + ", " + std::to_string(d) + " px beyond the top: " + way, zoom, pen, 3,
                                out, arc);
                            add(prefix.str() + ", " + std::to_string(d) + " px beyond the bottom: " + way, zoom, pen,
                                3, -out, arc);
                        }
                        for (const double end : {from, to}) {
                            // Along the band's tangent past the end (both
                            // ways), on the band and either side of it.
                            const double c = std::cos(end), s = std::sin(end);
                            for (const double along : {-30.0, 0.0, 8.0, 60.0}) {
                                for (const double across : {-half - 6, 0.0, half + 6}) {
                                    std::ostringstream name;
                                    name << prefix.str() << ", end at " << end * 180 / std::numbers::pi << " degrees, "
                                         << along << " px along, " << across << " across: " << way;
                                    add(name.str(), zoom, pen, (radius + across) * c - along * s,
                                        (radius + across) * s + along * c, arc);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    return scenes;
}

TEST(CurveClip, DashedBandsAtThePicturesEdgePaintTheWholeWalksPixels)
{
    const std::vector<Scene> scenes = DashedBandsAtThePicturesEdgeScenes();
    int shown = 0;
    for (const Scene& scene : scenes) {
        const QImage whole = Paint(scene, false);
        const QImage cut = Paint(scene, true);
        shown += CountInk(whole) > 0;
        ASSERT_EQ(CountDifferingPixels(whole, cut), 0) << scene.name;
    }
    // A good share of the pictures must show the band, or they prove little.
    EXPECT_GT(shown, int(scenes.size()) / 4) << shown << " of " << scenes.size();
}

// A thin pen's dashed arc, ending a little further each time (in a dash, or
// in the gap after dashes left out off the picture), leaves the pen where
// the whole walk leaves it: at the start of the last piece whose lines were
// drawn or would have been.
TEST(CurveClip, ThinDashedArcsLeaveThePenWhereTheWholeWalkLeavesIt)
{
    const double r = 5000.0;
    int moves = 0;
    POINT first{};
    for (const int code : {129, 1}) {
        for (const BYTE flags : {BYTE(0x11), BYTE(0x15), BYTE(0x1D)}) {
            const PenModel pen = ColorPen(RGB(20, 60, 200), code, flags);
            for (const double degrees : {20.0, 200.0}) {
                const double a = degrees * std::numbers::pi / 180.0;
                const LongPoint focus = Drawing(r * std::cos(a), r * std::sin(a));
                for (int k = 0; k < 60; ++k) {
                    const double end = a + 4 + k * 0.0002;
                    const Scene scene{"pen " + std::to_string(code) + " flags " + std::to_string(flags) + ", at " +
                                          std::to_string(degrees) + " degrees, end " + std::to_string(k),
                                      1.0, pen, focus, k % 2 == 1, [=](CDrawContext& ctx) {
                                          ctx.DrawArc(Drawing(0, 0), Drawing(r, r),
                                                      Drawing(r * std::cos(a + 1), r * std::sin(a + 1)),
                                                      Drawing(r * std::cos(end), r * std::sin(end)),
                                                      kArcCounterClockwise, 0);
                                      }};
                    POINT whole{}, cut{};
                    Paint(scene, false, &whole);
                    Paint(scene, true, &cut);
                    EXPECT_EQ(cut.x, whole.x) << scene.name;
                    EXPECT_EQ(cut.y, whole.y) << scene.name;
                    // The ends move the pen's last place along the arc.
                    moves += k > 0 && (whole.x != first.x || whole.y != first.y);
                    first = k == 0 ? whole : first;
                }
            }
        }
    }
    EXPECT_GT(moves, 100);
}

} // namespace
