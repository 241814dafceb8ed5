/*
 * Exercises CGradientPack from its data up to painted pixels: reset, equality and assignment
 * first, then the two byte formats, the stop arrays and fill geometry, and last the fills
 * themselves. MakeGradient builds the input for nearly every test, and ArchiveBytes spells out the
 * expected archive bytes independently of the class's own writer. Stops are position and colour
 * pairs held in two separate vectors whose lengths may differ, so several tests pin down which
 * entries count. The pixel tests lean on the geometry that earlier tests fix, such as the
 * one-pixel growth of a linear fill and the circle that reaches past the corners. Each test builds
 * its own gradients and images, so their order does not matter.
 */
#include "kernel/GradientPack.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "support/ArchiveBytes.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Positions and colours are taken as given, without matching their lengths, so a test can build an
// uneven gradient on purpose. Angle and centre keep the defaults of a new object, which are 0.
CGradientPack MakeGradient(std::vector<double> positions, std::vector<COLORREF> colors, bool radial = false)
{
    CGradientPack g;
    g.m_bRadial = radial;
    g.m_positions = std::move(positions);
    g.m_colors = std::move(colors);
    return g;
}

TEST(GradientPack, NewAndEmptiedGradientsAreLinearWithoutStops)
{
    // Every field gets a value other than its default first, so a reset that Empty() leaves out
    // shows up below.
    CGradientPack g = MakeGradient({0.0, 1.0}, {1, 2}, true);
    g.m_angle = 30;
    g.m_centerX = 0.25;
    g.m_centerY = -0.25;
    g.Empty();
    const CGradientPack fresh;
    // The cast gives both list entries the type const CGradientPack*. Without it the list would
    // mix two pointer types and the loop would not compile.
    for (const CGradientPack* p : {static_cast<const CGradientPack*>(&g), &fresh}) {
        EXPECT_FALSE(p->m_bRadial);
        EXPECT_TRUE(p->m_positions.empty());
        EXPECT_TRUE(p->m_colors.empty());
        EXPECT_EQ(p->m_angle, 0.0);
        EXPECT_EQ(p->m_centerX, 0.0);
        EXPECT_EQ(p->m_centerY, 0.0);
    }
}

TEST(GradientPack, EqualityTolerances)
{
    // Building the gradient in a lambda that is called at once lets base be const, so no case can
    // change what the later ones start from.
    const CGradientPack base = [] {
        CGradientPack g = MakeGradient({0.0, 0.5, 1.0}, {0x0000FF, 0x00FF00, 0xFF0000}, true);
        g.m_angle = 10.0;
        g.m_centerX = 0.1;
        g.m_centerY = -0.2;
        return g;
    }();
    // Each case makes one change to a copy of base. Angles differ at exactly 0.5 degrees, since
    // 10.0 and 10.5 are both exact as doubles and the comparison has to be strict there. Positions
    // and centre are tried at 0.0009 and 0.0011, on either side of 0.001 but not on it. Colours
    // have no tolerance, and their top byte counts too.
    struct Case {
        const char* what;
        void (*change)(CGradientPack&);
        bool equal;
    } cases[] = {
        {"the same values", [](CGradientPack&) {}, true},
        {"angle 0.4 degrees off", [](CGradientPack& g) { g.m_angle += 0.4; }, true},
        {"angle 0.5 degrees off", [](CGradientPack& g) { g.m_angle += 0.5; }, false},
        {"centre x 0.0009 off", [](CGradientPack& g) { g.m_centerX += 0.0009; }, true},
        {"centre y 0.0011 off", [](CGradientPack& g) { g.m_centerY += 0.0011; }, false},
        {"position 0.0009 off", [](CGradientPack& g) { g.m_positions[1] += 0.0009; }, true},
        {"position 0.0011 off", [](CGradientPack& g) { g.m_positions[1] += 0.0011; }, false},
        {"a colour one step off", [](CGradientPack& g) { g.m_colors[2] += 1; }, false},
        {"the colour's top byte", [](CGradientPack& g) { g.m_colors[0] |= 0xFF000000; }, false},
        {"linear", [](CGradientPack& g) { g.m_bRadial = false; }, false},
        {"an extra position", [](CGradientPack& g) { g.m_positions.push_back(1.0); }, false},
        {"an extra colour", [](CGradientPack& g) { g.m_colors.push_back(0); }, false},
    };
    for (const Case& c : cases) {
        CGradientPack other = base;
        c.change(other);
        // Both directions are checked because the extra position or colour makes one side longer,
        // and a loop over the shorter side alone would call the two equal.
        EXPECT_EQ(base.IsEqual(other), c.equal) << c.what;
        EXPECT_EQ(other.IsEqual(base), c.equal) << c.what;
    }
    EXPECT_TRUE(base.IsEqual(base));
}

TEST(GradientPack, AssignmentCopiesEverything)
{
    CGradientPack a = MakeGradient({0.0, 0.3, 1.0}, {1, 2, 3}, true);
    a.m_angle = 45;
    a.m_centerX = 0.2;
    a.m_centerY = 0.4;
    CGradientPack b;
    b = a;
    EXPECT_TRUE(b.IsEqual(a));
    // Exact comparisons back up IsEqual, whose tolerances would accept a slightly altered position
    // or centre.
    EXPECT_EQ(b.m_positions, a.m_positions);
    EXPECT_EQ(b.m_centerY, 0.4);
    // Assigns the object to itself through a reference. An assignment that cleared its vectors
    // before copying would lose the colours here.
    const CGradientPack& same = b;
    b = same;
    EXPECT_EQ(b.m_colors, a.m_colors);
}

// The archive form of a gradient, by hand.
QByteArray ArchiveBytes(DWORD radial, const std::vector<std::pair<double, DWORD>>& stops, double angle, double cx,
                        double cy)
{
    Bytes b;
    // The order is flag, stop count, the stops with each position directly followed by its colour,
    // then angle, centre x and centre y. Flag and count are each a full DWORD.
    b.d(radial).d(DWORD(stops.size()));
    for (const auto& [position, color] : stops)
        b.f(position).d(color);
    return b.f(angle).f(cx).f(cy);
}

TEST(GradientPack, ArchiveRoundTripIsByteExact)
{
    // The positions, angle and centre are sums of powers of two, so they survive any binary
    // floating-point width unchanged and the bytes can be compared exactly.
    CGradientPack g = MakeGradient({0.0, 0.25, 1.0}, {0x00112233, 0x00445566, 0x00778899}, true);
    g.m_angle = 12.5;
    g.m_centerX = -0.25;
    g.m_centerY = 0.125;
    const QByteArray expected =
        ArchiveBytes(1, {{0.0, 0x00112233}, {0.25, 0x00445566}, {1.0, 0x00778899}}, 12.5, -0.25, 0.125);
    const QByteArray stored = Store([&](CArchive& ar) { ar << g; });
    EXPECT_EQ(stored, expected);

    CGradientPack read;
    Load(stored, [&](CArchive& ar) { ar >> read; });
    EXPECT_TRUE(read.IsEqual(g));
    // Storing the read gradient again catches small losses that the tolerances of IsEqual would
    // let pass.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << read; }), stored);
}

TEST(GradientPack, ArchiveWritesTheUsableStopsOnly)
{
    // Three positions and two colours are two stops.
    const CGradientPack g = MakeGradient({0.0, 0.5, 1.0}, {7, 8});
    const QByteArray stored = Store([&](CArchive& ar) { ar << g; });
    // The count written is that of the shorter vector, 2, and the position 1.0 that has no colour
    // is dropped. The gradient read back is therefore not equal to g, which is why only its sizes
    // are checked.
    EXPECT_EQ(stored, ArchiveBytes(0, {{0.0, 7}, {0.5, 8}}, 0, 0, 0));
    CGradientPack read;
    Load(stored, [&](CArchive& ar) { ar >> read; });
    EXPECT_EQ(read.m_positions.size(), 2u);
    EXPECT_EQ(read.m_colors.size(), 2u);
}

TEST(GradientPack, ArchiveReadsAnyNonZeroFlagAsRadialAndAcceptsNoStops)
{
    CGradientPack read;
    Load(ArchiveBytes(7, {{0.5, 1}}, 0, 0, 0), [&](CArchive& ar) { ar >> read; });
    EXPECT_TRUE(read.m_bRadial);
    // The same object is loaded again while it still holds the stop from the first load, so a
    // count of 0 shows that loading replaces the old stops and does not append to them.
    Load(ArchiveBytes(0, {}, 90, 0, 0), [&](CArchive& ar) { ar >> read; });
    EXPECT_EQ(read.StopCount(), 0);
    EXPECT_EQ(read.m_angle, 90.0);
}

TEST(GradientPack, ArchiveRefusesStopCountsItCannotHold)
{
    const CGradientPack original = MakeGradient({0.0, 1.0}, {1, 2});
    // The stops differ from those of the original, so any part of a failed load that reached the
    // target would be noticed. Cutting four bytes off the end makes the read fail only after the
    // flag, both stops and the angle have been read.
    const QByteArray good = ArchiveBytes(0, {{0.0, 5}, {1.0, 6}}, 1, 2, 3);
    // 0xFFFFFFFF is -1 as a signed count and is refused as such. 0x10000000 is positive, about 268
    // million stops, but the data holds only one, so it ends as a read past the end.
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"negative count", Bytes().d(0).d(0xFFFFFFFF).f(0).f(0).f(0), CArchiveException::genericException},
        {"count beyond the data", Bytes().d(0).d(0x10000000).f(0).d(0), CArchiveException::endOfFile},
        {"centre cut short", good.left(good.size() - 4), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        CGradientPack g = original;
        EXPECT_EQ(LoadError(c.bytes, [&](CArchive& ar) { ar >> g; }), c.cause) << c.what;
        // A failed load leaves the target as it was, so nothing may be stored in it until
        // everything has been read.
        EXPECT_TRUE(g.IsEqual(original)) << c.what;
    }
}

TEST(GradientPack, StreamFormHasAOneByteFlag)
{
    CGradientPack g = MakeGradient({0.0, 1.0}, {0x000000FF, 0x00FF0000}, true);
    g.m_angle = 3;
    CMemFile file;
    g.WriteTo(file);
    const QByteArray archive = ArchiveBytes(1, {{0.0, 0x000000FF}, {1.0, 0x00FF0000}}, 3, 0, 0);
    // Apart from the flag the two forms are identical: dropping the four bytes of the DWORD flag
    // and putting a single byte in front gives the stream form.
    EXPECT_EQ(file.GetBytes(), QByteArray(1, '\x01') + archive.mid(4));

    // Two gradients back to back read in turn.
    g.WriteTo(file);
    // The second gradient was written where the first one ended, so reading has to start again
    // from the beginning.
    file.SeekToBegin();
    CGradientPack first;
    CGradientPack second;
    ASSERT_TRUE(first.ReadFrom(file));
    ASSERT_TRUE(second.ReadFrom(file));
    EXPECT_TRUE(first.IsEqual(g));
    EXPECT_TRUE(second.IsEqual(g));
    // Both reads together use up exactly what was written. A read that took a byte too many or too
    // few would misplace whatever follows in the same file.
    EXPECT_EQ(file.GetPosition(), file.GetLength());
}

TEST(GradientPack, StreamRefusesShortAndNegativeData)
{
    CMemFile file;
    MakeGradient({0.0, 1.0}, {1, 2}).WriteTo(file);
    const QByteArray whole = file.Detach();
    const CGradientPack original = MakeGradient({0.5}, {9});
    // The first input lacks the last byte of the centre, the second ends inside the count after
    // the one-byte flag, and the third has a count of -16. Unlike the archive operator, ReadFrom
    // reports these by returning false.
    for (const QByteArray& bytes :
         {whole.left(whole.size() - 1), whole.left(3), QByteArray(Bytes().b(0).d(0xFFFFFFF0).f(0).f(0).f(0))}) {
        CMemFile in(bytes);
        CGradientPack g = original;
        EXPECT_FALSE(g.ReadFrom(in));
        EXPECT_TRUE(g.IsEqual(original));
    }
}

TEST(GradientPack, InterpolationArrays)
{
    // The results always have equal lengths, and unless they are empty they run from 0 to 1. An
    // end that is missing is added with the colour of the nearest stop in the list: {0.2, 0.8}
    // becomes {0, 0.2, 0.8, 1} with colours {1, 1, 2, 2}. Only the first and last entries are
    // looked at and nothing is sorted, so a 0.0 further inside does not prevent another at the
    // front. Surplus positions are dropped before the ends are filled in, so {0, 0.4, 1} with two
    // colours ends in an added 1.0.
    struct Case {
        const char* what;
        std::vector<double> positions;
        std::vector<COLORREF> colors;
        std::vector<float> wantPositions;
        std::vector<COLORREF> wantColors;
    } cases[] = {
        {"stops at both ends", {0.0, 0.5, 1.0}, {1, 2, 3}, {0.0f, 0.5f, 1.0f}, {1, 2, 3}},
        {"stops inside", {0.2, 0.8}, {1, 2}, {0.0f, 0.2f, 0.8f, 1.0f}, {1, 1, 2, 2}},
        {"one stop inside", {0.5}, {4}, {0.0f, 0.5f, 1.0f}, {4, 4, 4}},
        {"one stop at 0", {0.0}, {4}, {0.0f, 1.0f}, {4, 4}},
        {"one stop at 1", {1.0}, {4}, {0.0f, 1.0f}, {4, 4}},
        {"0 not first, 1 not last", {0.3, 0.0, 1.0, 0.6}, {1, 2, 3, 4}, {0.0f, 0.3f, 0.0f, 1.0f, 0.6f, 1.0f},
         {1, 1, 2, 3, 4, 4}},
        {"more positions than colours", {0.0, 0.4, 1.0}, {1, 2}, {0.0f, 0.4f, 1.0f}, {1, 2, 2}},
        {"no stops", {}, {}, {}, {}},
        {"positions without colours", {0.0, 1.0}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const CGradientPack g = MakeGradient(c.positions, c.colors);
        std::vector<float> positions;
        std::vector<COLORREF> colors;
        g.InterpolationArrays(positions, colors);
        EXPECT_EQ(positions, c.wantPositions) << c.what;
        EXPECT_EQ(colors, c.wantColors) << c.what;
    }
}

TEST(GradientPack, InterpolationStopsCarryTheOpacity)
{
    const CGradientPack g = MakeGradient({0.0, 1.0}, {RGB(1, 2, 3), RGB(4, 5, 6)});
    const std::vector<GradientStop> stops = g.InterpolationStops(0x80);
    ASSERT_EQ(stops.size(), 2u);
    // A COLORREF keeps red in its lowest byte, so RGB(1, 2, 3) is 0x00030201. The stop has red
    // above green above blue with the opacity on top, so red and blue change places: 0x80010203.
    EXPECT_EQ(stops[0].color, 0x80010203u);
    EXPECT_EQ(stops[1].color, 0x80040506u);
}

TEST(GradientPack, LinearGeometry)
{
    // 100 wide and 50 high with its middle at (60, 45), so swapped axes would show in the results.
    const RECT wide{10, 20, 110, 70};
    struct Case {
        const char* what;
        RECT rect;
        double angle;
        // The start point is where position 0 of the gradient lies. Start and end are a pixel
        // outside the rectangle, and painted is the rectangle grown just enough to hold them: at
        // 90 degrees from x 9 to 111 with y unchanged, at 45 degrees on all four sides.
        POINT start;
        POINT end;
        RECT painted;
    } cases[] = {
        {"90: right to left", wide, 90, {111, 45}, {9, 45}, {9, 20, 111, 70}},
        {"270: left to right", wide, 270, {9, 45}, {111, 45}, {9, 20, 111, 70}},
        {"-90 is 270", wide, -90, {9, 45}, {111, 45}, {9, 20, 111, 70}},
        {"630 is 270", wide, 630, {9, 45}, {111, 45}, {9, 20, 111, 70}},
        {"0: top to bottom", wide, 0, {60, 19}, {60, 71}, {10, 19, 110, 71}},
        {"180: bottom to top", wide, 180, {60, 71}, {60, 19}, {10, 19, 110, 71}},
        {"45 on a square: corner to corner", {0, 0, 100, 100}, 45, {101, -1}, {-1, 101}, {-1, -1, 101, 101}},
    };
    for (const Case& c : cases) {
        const CGradientPack::LinearGeometry g = CGradientPack::LinearFillGeometry(c.rect, c.angle);
        // The quarter turns come out of a tangent near its pole: a pixel of
        // truncation either way.
        EXPECT_NEAR(g.start.x, c.start.x, 1) << c.what;
        EXPECT_NEAR(g.start.y, c.start.y, 1) << c.what;
        EXPECT_NEAR(g.end.x, c.end.x, 1) << c.what;
        EXPECT_NEAR(g.end.y, c.end.y, 1) << c.what;
        EXPECT_NEAR(g.painted.left, c.painted.left, 1) << c.what;
        EXPECT_NEAR(g.painted.top, c.painted.top, 1) << c.what;
        EXPECT_NEAR(g.painted.right, c.painted.right, 1) << c.what;
        EXPECT_NEAR(g.painted.bottom, c.painted.bottom, 1) << c.what;
    }
    // The exact branches are exact.
    const CGradientPack::LinearGeometry g = CGradientPack::LinearFillGeometry(wide, 90);
    EXPECT_EQ(g.start, (POINT{111, 45}));
    EXPECT_EQ(g.end, (POINT{9, 45}));
}

TEST(GradientPack, RadialGeometry)
{
    CGradientPack g = MakeGradient({0.0, 1.0}, {0, 0}, true);
    struct Case {
        const char* what;
        // The centre is an offset from the middle of the rectangle in units of its width and
        // height, so -0.5, -0.5 is the top-left corner. There the far corner is 141.4 away and the
        // circle reaches 148, enough to cover it. An offset of -1000 is held at -100 widths: 50 -
        // 100 * 100 = -9950.
        double cx;
        double cy;
        RECT circle;
        POINT centre;
    } cases[] = {
        {"centred", 0, 0, {-23, -23, 124, 124}, {50, 50}},
        {"top-left corner", -0.5, -0.5, {-148, -148, 148, 148}, {0, 0}},
        {"clamped to 100 widths out", -1000, 0, {-20502, -10502, 602, 10602}, {-9950, 50}},
    };
    for (const Case& c : cases) {
        g.m_centerX = c.cx;
        g.m_centerY = c.cy;
        const CGradientPack::RadialGeometry r = g.RadialFillGeometry({0, 0, 100, 100});
        EXPECT_EQ(r.circle, c.circle) << c.what;
        EXPECT_EQ(r.centre, c.centre) << c.what;
    }
}

// ---- pixels

int Grey(QRgb c)
{
    // One channel is enough because the gradients measured with this run between black and white,
    // where all three are equal.
    return qGreen(c);
}

void SaveForReview(const QImage& image, const char* name)
{
    // The folder has to exist before the image is saved. Neither result is checked, so a failure
    // to write the picture does not fail a test.
    QDir().mkpath(OutputPath(""));
    image.save(OutputPath(name));
}

TEST(GradientPackPixels, LinearLeftToRight)
{
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    const CGradientPack g = MakeGradient({0.0, 1.0}, {RGB(255, 255, 255), RGB(0, 0, 0)});
    {
        // The inner block ends the life of the DC before the pixels are read.
        CDC dc(image);
        g.FillLinear(dc, RECT{10, 10, 110, 30}, 270, 255);
    }
    SaveForReview(image, "gradient-linear-270.png");
    // The caller clips; the fill itself covers the rectangle grown to hold
    // the brush's end points, a pixel on each side.
    EXPECT_EQ(image.pixel(5, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 5), qRgb(255, 0, 0));
    // White at the left edge, black at the right, even steps between, the
    // same down each column.
    EXPECT_GE(Grey(image.pixel(10, 20)), 250);
    // The ramp runs over 102 pixels, from x 9 to 111, so each pixel is worth 2.5 levels. The edge
    // pixels of the rectangle are therefore not quite pure white or black, and the limits leave 5
    // levels for that.
    EXPECT_LE(Grey(image.pixel(109, 20)), 5);
    EXPECT_NEAR(Grey(image.pixel(60, 20)), 128, 4);
    for (int x = 11; x < 110; ++x)
        EXPECT_LE(Grey(image.pixel(x, 20)), Grey(image.pixel(x - 1, 20))) << x;
    for (int y = 10; y < 30; ++y)
        EXPECT_EQ(image.pixel(40, y), image.pixel(40, 10)) << y;
}

TEST(GradientPackPixels, LinearAtHalfOpacityOverWhatIsThere)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One colour all over: black at half opacity gives mid grey.
    const CGradientPack g = MakeGradient({0.5}, {RGB(0, 0, 0)});
    {
        CDC dc(image);
        // A single stop at 0.5 is extended to both ends with the same colour, so the linear fill
        // is flat. Over white, opacity 128 leaves 255 - 128 = 127.
        g.FillRect(dc, RECT{0, 0, 40, 40}, 128);
    }
    for (POINT p : {POINT{0, 0}, POINT{20, 20}, POINT{39, 39}})
        EXPECT_NEAR(Grey(image.pixel(p.x, p.y)), 127, 2) << p.x << "," << p.y;
}

TEST(GradientPackPixels, RadialAroundTheCentre)
{
    QImage image(140, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Blue on the circle, red at its centre.
    CGradientPack g = MakeGradient({0.0, 1.0}, {RGB(0, 0, 255), RGB(255, 0, 0)}, true);
    {
        CDC dc(image);
        g.FillRect(dc, RECT{20, 20, 120, 120}, 255);
    }
    SaveForReview(image, "gradient-radial-centred.png");
    // The rectangle clips the circle.
    EXPECT_EQ(image.pixel(19, 70), qRgb(255, 255, 255));
    // Right and bottom edges are exclusive: 120 is the first row left white, while the corner
    // pixels at 119 are painted.
    EXPECT_EQ(image.pixel(70, 120), qRgb(255, 255, 255));
    const QRgb centre = image.pixel(70, 70);
    EXPECT_GE(qRed(centre), 250);
    EXPECT_LE(qBlue(centre), 5);
    // The corners lie just inside the circle (radius 73 against 70.7).
    for (POINT p : {POINT{20, 20}, POINT{119, 20}, POINT{20, 119}, POINT{119, 119}}) {
        const QRgb c = image.pixel(p.x, p.y);
        // At 70.7 of 73 pixels out the colour is about 97 percent of the way to the circle's blue,
        // roughly 247, so the limits stay short of pure blue.
        EXPECT_GE(qBlue(c), 230) << p.x << "," << p.y;
        EXPECT_LE(qRed(c), 25) << p.x << "," << p.y;
    }
    // Halfway out the colours are even.
    const QRgb half = image.pixel(70 + 36, 70);
    EXPECT_NEAR(qRed(half), qBlue(half), 16);
    // Equal distances, equal colours.
    EXPECT_EQ(image.pixel(70 + 30, 70), image.pixel(70, 70 + 30));
}

TEST(GradientPackPixels, RadialCentredOnACorner)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    CGradientPack g = MakeGradient({0.0, 1.0}, {RGB(0, 0, 0), RGB(255, 255, 255)}, true);
    g.m_centerX = -0.5;
    g.m_centerY = -0.5;
    {
        CDC dc(image);
        g.FillRect(dc, RECT{0, 0, 100, 100}, 255);
    }
    SaveForReview(image, "gradient-radial-corner.png");
    EXPECT_GE(Grey(image.pixel(0, 0)), 250);
    // The far corner lies 141 of 148 pixels out.
    EXPECT_LE(Grey(image.pixel(99, 99)), 20);
    EXPECT_GT(Grey(image.pixel(50, 0)), Grey(image.pixel(99, 0)));
}

TEST(GradientPackPixels, AGradientWithoutStopsPaintsNothing)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QImage before = image.copy();
    for (bool radial : {false, true}) {
        // Two positions without colours make no usable stop. Both the linear and the radial fill
        // have to cope with the empty arrays that result.
        CGradientPack g = MakeGradient({0.0, 1.0}, {}, radial);
        CDC dc(image);
        EXPECT_NO_THROW(g.FillRect(dc, RECT{0, 0, 20, 20}, 255));
    }
    EXPECT_EQ(image, before);
}

TEST(GradientPackPixels, SwatchIsWhiteUnderTheGradient)
{
    const CGradientPack g = MakeGradient({0.0, 1.0}, {RGB(0, 0, 0), RGB(0, 0, 0)});
    // Both stops are black, so the grey depends on the opacity alone: 255 covers the white ground,
    // 0 leaves it, and 128 gives 255 - 128 = 127.
    for (const auto& [opacity, grey] : {std::pair{255, 0}, std::pair{0, 255}, std::pair{128, 127}}) {
        CBitmap swatch;
        ASSERT_TRUE(swatch.Attach(g.CreateBitmap(opacity)));
        const QImage image = swatch.ToImage();
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_NEAR(Grey(image.pixel(16, 16)), grey, 2) << opacity;
        // The bottom-left pixel shows that the fill reaches the edge of the 32 by 32 swatch.
        EXPECT_NEAR(Grey(image.pixel(0, 31)), grey, 2) << opacity;
    }
}

} // namespace
