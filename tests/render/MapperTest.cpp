/*
 * Checks the conversion of points, rectangles, lengths and pen widths between drawing units, held
 * as 16.16 fixed point, and device pixels. Three mappers are covered: a plain one, one that takes
 * zoom and rulers from a document, and one with its own factor and origin. Most tests set the
 * document's zoom, build a mapper over it and compare with worked values; the last one compares
 * the mapper with the document's own conversion over a wide spread of inputs. Whether pen widths
 * follow the zoom is a setting outside both mapper and document, so the tests that change it must
 * put it back.
 */
#include "document/SolvaneDoc.h"
#include "render/DocMapper.h"
#include "render/DocMapperPoints.h"
#include "render/DrawingPreferences.h"
#include "render/FactorMapper.h"
#include "render/RenderPrinters.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Turns drawing units into 16.16 fixed point, so 2.5 becomes 0x28000. The cast cuts toward zero,
// and the argument has to be at least -32768 and below 32768 for the result to fit.
constexpr Fixed U(double v)
{
    return Fixed(v * 65536.0);
}

// The document's zoom state a case runs under; factor 0 means the level applies.
struct Zoom {
    // Each step doubles or halves the size: level 2 is four times, level -2 a quarter.
    int level = 0;
    double factor = 0.0;
    // Shown rulers move device points 18 pixels right and down, which takes {2, 5} to {20, 23} in
    // the first two point cases.
    bool rulers = false;
};

// Sets level, factor and rulers together, so nothing of an earlier zoom remains. A mapper already
// built over the document follows the change, which the line weight test relies on.
void apply(CSolvaneDoc& doc, const Zoom& z)
{
    doc.SetZoom(z.level, z.factor);
    doc.SetRulersShown(z.rulers);
}

struct PointCase {
    const char* name;
    Zoom zoom;
    LongPoint drawing;
    POINT device;
    bool roundTrips;   // the device point maps back to the drawing point
};

class DocMapperPoints : public ::testing::TestWithParam<PointCase> {};

TEST_P(DocMapperPoints, MapsPoints)
{
    const auto& c = GetParam();
    CSolvaneDoc doc;
    apply(doc, c.zoom);
    CDocMapper mapper(&doc);
    POINT device;
    mapper.LPtoDPPoint(device, c.drawing);
    EXPECT_EQ(device, c.device);
    if (c.roundTrips) {
        LongPoint back;
        mapper.DPtoLPPoint(back, c.device);
        EXPECT_EQ(back, c.drawing);
    }
}

// At level -1, 3.0 becomes 1.5 and then pixel 1, while -3.0 becomes -1.5 and then -2. Both 2.0 and
// 3.0 land on pixel 1 there, so such a point cannot be recovered from its pixel. The case name
// becomes part of the test name and has to be unique, with letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocMapperPoints,
    ::testing::Values(
        PointCase{"level1", {1, 0, false}, {U(1.0), U(2.5)}, {2, 5}, true},
        PointCase{"level1Rulers", {1, 0, true}, {U(1.0), U(2.5)}, {20, 23}, true},
        // Below actual size the conversion rounds downward.
        PointCase{"halfSizeDown", {-1, 0, false}, {U(1.0), U(1.0)}, {0, 0}, false},
        PointCase{"halfSize", {-1, 0, false}, {U(2.0), U(3.0)}, {1, 1}, false},
        PointCase{"halfSizeNegative", {-1, 0, false}, {U(-1.0), U(-3.0)}, {-1, -2}, false},
        // At and above actual size exact halves go downward.
        PointCase{"actualHalf", {0, 0, false}, {0x8000, 0x18000}, {0, 1}, false},
        PointCase{"rulersAtOrigin", {-2, 0, true}, {0, 0}, {18, 18}, true},
        PointCase{"factor", {0, 1.5, false}, {U(2.0), U(4.0)}, {3, 6}, true},
        // Plus-half truncation: a negative pixel does not come back exactly.
        PointCase{"factorNegative", {0, 1.5, false}, {U(2.0), U(-2.0)}, {3, -3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mapper, BaseMapperRoundsWholeUnitsSymmetrically)
{
    CMapper m;
    // Exact halves go toward zero on either side, so 0.5 and -0.5 both give 0. One step of 1/65536
    // further, as in the next line, goes outward to 1 and -1.
    EXPECT_EQ(m.ToDevice({0x8000, -0x8000}), (POINT{0, 0}));
    EXPECT_EQ(m.ToDevice({0x8001, -0x8001}), (POINT{1, -1}));
    EXPECT_EQ(m.ToDevice({0x18000, -0x18000}), (POINT{1, -1}));
    EXPECT_EQ(m.ToDevice({-0x10000, 0}), (POINT{-1, 0}));
    EXPECT_EQ(m.ToDrawing({3, -4}), (LongPoint{U(3), U(-4)}));
    Fixed v;
    m.ValueToFixed(v, 1.5);
    EXPECT_EQ(v, U(1.5));
}

TEST(Mapper, PenWidthCodes)
{
    // The code is not always the width itself: 2 and 31 give that many units, 33 gives one unit,
    // and 129, 161 and 193 give fractions, 15729 being about 0.24. The pixel width does not drop
    // below one in these cases, even for code 0, whose drawing width is zero.
    const struct {
        std::int16_t code;
        Fixed width;
        int pixels;
    } cases[] = {{129, 15729, 1}, {161, 0x8000, 1}, {193, 0xC000, 1}, {2, 0x20000, 2},
                 {0, 0, 1},       {31, 0x1F0000, 31}, {33, 0x10000, 1}};
    CMapper m;
    for (const auto& c : cases) {
        Fixed w;
        m.PenWidthFixed(w, c.code);
        EXPECT_EQ(w, c.width) << c.code;
        EXPECT_EQ(m.PenWidthPixels(c.code), c.pixels) << c.code;
    }
}

TEST(Mapper, DocumentFactorTruncatesLengths)
{
    CSolvaneDoc doc;
    apply(doc, {0, 1.5, true});
    CDocMapper mapper(&doc);
    EXPECT_EQ(mapper.LPtoDPLength(U(1.99)), 2);   // 2.985 truncated
    Fixed length;
    mapper.DPtoLPLength(length, 3);
    EXPECT_EQ(length, U(2.0));
    // 5 times 1.5 is 7.5, and the fraction is dropped.
    EXPECT_EQ(mapper.ScaleInt(5), 7);
    Fixed scaled;
    mapper.ScaleFixed(scaled, U(2.0));
    EXPECT_EQ(scaled, U(3.0));
    // Lengths carry no ruler offset, rectangles do.
    RECT r;
    mapper.LPtoDPRect(r, LongRect{0, 0, U(2.0), U(4.0)});
    // The right edge is 2.0 times 1.5 plus 18, which is 21, and the bottom is 4.0 times 1.5 plus
    // 18, which is 24. The way back takes the 18 off before dividing.
    EXPECT_EQ(r, (RECT{18, 18, 21, 24}));
    LongRect back;
    mapper.DPtoLPRect(back, r);
    EXPECT_EQ(back, (LongRect{0, 0, U(2.0), U(4.0)}));
}

TEST(Mapper, ZoomedLengthsInPixelsAgreeWithTheZoomAndDoNotWrap)
{
    // Where the zoomed 16.16 length fits, the pixels are that length; past
    // it (1,500 points at 32 times is 48,000 pixels) they go on growing.
    struct Case {
        Zoom zoom;
        Fixed length;
        double pixels;
    };
    const Case cases[] = {
        {{0, 0.0, false}, U(10.5), 10.5},
        {{2, 0.0, false}, U(10.5), 42.0},
        {{-2, 0.0, false}, U(10.0), 2.5},
        {{0, 1.5, false}, U(2.0), 3.0},
        {{5, 0.0, false}, U(1500), 48000.0},
        {{3, 0.0, false}, U(16000), 128000.0},
        {{0, 40.0, false}, U(2000), 80000.0},
    };
    for (const Case& c : cases) {
        CSolvaneDoc doc;
        apply(doc, c.zoom);
        CDocMapper mapper(&doc);
        EXPECT_DOUBLE_EQ(mapper.ScaleToPixels(c.length), c.pixels) << c.zoom.level << " " << c.zoom.factor;
        // A signed 16.16 value ends just below 32768, so ScaleFixed is compared only where the
        // zoomed length still fits.
        if (c.pixels < 32767) {
            Fixed scaled;
            mapper.ScaleFixed(scaled, c.length);
            EXPECT_DOUBLE_EQ(scaled / 65536.0, c.pixels);
        }
    }
    EXPECT_DOUBLE_EQ(CFactorMapper(64.0, {}).ScaleToPixels(U(1000)), 64000.0);
    EXPECT_DOUBLE_EQ(CMapper().ScaleToPixels(U(-3.25)), -3.25);
}

class ZoomLineWeights : public ::testing::Test {
protected:
    // The setting outlasts the fixture object, so it is switched off here, which also happens
    // after a failed check.
    ~ZoomLineWeights() override { SetZoomLineWeights(false); }
};

TEST_F(ZoomLineWeights, PenWidthsFollowTheZoomOnlyWhenAsked)
{
    CSolvaneDoc doc;
    apply(doc, {2, 0, false});
    CDocMapper mapper(&doc);
    Fixed w;
    SetZoomLineWeights(false);
    mapper.PenWidthFixed(w, 4);
    // At four times the size, a pen that stays 4 pixels wide covers 4 / 4 = 1.0 drawing units.
    // With the setting on, below, the drawing width stays 4.0 and the pixels grow to 16.
    EXPECT_EQ(w, U(1.0));
    EXPECT_EQ(mapper.PenWidthPixels(4), 4);
    EXPECT_FLOAT_EQ(mapper.ScaleFloat(10.0f), 10.0f);

    SetZoomLineWeights(true);
    mapper.PenWidthFixed(w, 4);
    EXPECT_EQ(w, U(4.0));
    EXPECT_EQ(mapper.PenWidthPixels(4), 16);
    EXPECT_FLOAT_EQ(mapper.ScaleFloat(10.0f), 40.0f);

    // The float scale follows the level alone, even under a factor.
    apply(doc, {1, 3.0, false});
    EXPECT_FLOAT_EQ(mapper.ScaleFloat(10.0f), 20.0f);

    // At half size with the preference off a pen's drawing width doubles.
    SetZoomLineWeights(false);
    apply(doc, {-1, 0, false});
    mapper.PenWidthFixed(w, 3);
    EXPECT_EQ(w, U(6.0));
    EXPECT_EQ(mapper.PenWidthPixels(3), 3);
}

TEST(Mapper, DocumentUnitsForValues)
{
    CSolvaneDoc doc;
    CDocMapper mapper(&doc);
    Fixed v;
    mapper.ValueToFixed(v, 2.0);   // two inches
    // Two inches at 72 units to the inch.
    EXPECT_EQ(v, U(144.0));
    doc.SetEnglishUnits(0);
    doc.SetResolution(28);
    mapper.ValueToFixed(v, 10.0);  // ten millimetres
    // The factor 3277 / 32768 is slightly more than a tenth, so the result is about 28.0017 and
    // not exactly 28. This line asks for that exact fixed value, the next only for closeness to
    // 28.
    EXPECT_EQ(v, RoundPlusHalf(10.0 * 28 * 3277.0 / 32768.0 * 65536.0));
    EXPECT_NEAR(v / 65536.0, 28.0, 0.01);
}

TEST(Mapper, FactorMapperWithOrigin)
{
    CFactorMapper m(2.0, LongPoint{U(10), U(10)});
    // The origin comes off before scaling: 11.0 - 10 is 1.0, times 2 is pixel 2.
    EXPECT_EQ(m.ToDevice({U(11.0), U(12.0)}), (POINT{2, 4}));
    EXPECT_EQ(m.ToDrawing({2, 4}), (LongPoint{U(11.0), U(12.0)}));
    // Truncation toward zero on both sides of the origin.
    EXPECT_EQ(m.ToDevice({U(10.7), U(9.3)}), (POINT{1, -1}));
    // Pen widths scale with the factor whatever the preference.
    EXPECT_EQ(m.PenWidthPixels(3), 6);
    RECT r;
    m.LPtoDPRect(r, LongRect{U(10), U(11), U(12), U(13)});
    EXPECT_EQ(r, (RECT{0, 2, 4, 6}));
}

// The view's mapper converts points and rectangles itself; its pixels must
// be the document's own at every zoom level and factor, with and without
// rulers, down to values at the ends of the coordinate range.
TEST(Mapper, DocMapperWithoutDocumentMapsAsTheBaseMapper)
{
    const CDocMapper mapper;
    const CMapper base;
    for (const LongPoint p : {LongPoint{0x8000, -0x8000}, LongPoint{0x18001, -0x18001}, LongPoint{INT32_MAX, INT32_MIN}})
        EXPECT_EQ(DocMapperDevicePoint(mapper, p), base.ToDevice(p));
}

TEST(Mapper, DocMapperPixelsAreTheDocumentsOwn)
{
    // The levels and factors run far past ordinary zooms, and one factor is negative, so the
    // mapper also has to match the document where results are extreme.
    const Zoom zooms[] = {{0, 0, false},   {2, 0, true},     {-3, 0, false},  {5, 0, true},     {-20, 0, true},
                          {40, 0, false},  {16, 0, false},   {17, 0, true},   {0, 0.3317, false}, {0, 1.5, true},
                          {0, 0.0625, true}, {0, 37.25, false}, {0, 1e6, true}, {0, -2.0, false}};
    std::vector<Fixed> values = {0, 1, -1, 0x7FFF, 0x8000, -0x8000, 0x18000, -0x18000, INT32_MAX, INT32_MIN,
                                 INT32_MAX - 0xFFFF, INT32_MIN + 1, 0x12345678, -0x12345678};
    // A fixed seed, so that a failing value turns up again on the next run.
    std::mt19937 random(51);
    // One range covers every Fixed value, the other stays within 1024 units of zero, where
    // ordinary drawings lie; the loop alternates between them.
    std::uniform_int_distribution<Fixed> any(INT32_MIN, INT32_MAX), near(-0x4000000, 0x4000000);
    for (int i = 0; i < 200; ++i)
        values.push_back(i % 2 ? any(random) : near(random));
    for (const Zoom& zoom : zooms) {
        CSolvaneDoc doc;
        apply(doc, zoom);
        const CDocMapper mapper(&doc);
        for (size_t i = 0; i < values.size(); ++i) {
            // The list holds 214 values, and 7 shares no factor with 214, so every value also
            // serves once as y: index 0 is paired with 3, index 1 with 10. A list length divisible
            // by 7 would repeat a few partners and skip the rest.
            const LongPoint p{values[i], values[(i * 7 + 3) % values.size()]};
            POINT expected, got;
            doc.DocToDevicePoint(expected, p);
            mapper.LPtoDPPoint(got, p);
            ASSERT_EQ(got, expected) << "zoom level " << zoom.level << " factor " << zoom.factor << " point " << p.x
                                     << ", " << p.y;
            ASSERT_EQ(DocMapperDevicePoint(mapper, p), expected) << "zoom level " << zoom.level << " factor "
                                                                 << zoom.factor << " point " << p.x << ", " << p.y;
            // The edges are picked independently, so right may be smaller than left; the mapper
            // has to treat such rectangles as the document does.
            const LongRect r{p.x, p.y, values[(i * 5 + 1) % values.size()], values[(i * 3 + 2) % values.size()]};
            RECT expectedRect, gotRect;
            doc.DocToDeviceRect(expectedRect, r);
            mapper.LPtoDPRect(gotRect, r);
            ASSERT_EQ(gotRect, expectedRect) << "zoom level " << zoom.level << " factor " << zoom.factor;
        }
    }
}

} // namespace
