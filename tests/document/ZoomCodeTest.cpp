/*
 * Tests how a zoom is packed into a 16-bit code, and how a document steps, limits and remembers
 * its zoom. A zoom is a power-of-two level with a factor: 0 means the level alone counts, any
 * other valid factor decides. The document tests share a fixture whose view records the hints
 * sent, which shows whether a change was announced.
 */
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The code is the level plus 32 times the factor's 1/1024-octave steps above it; below level 0 the
// steps are subtracted instead. So 1.5 gives 0 + 599 x 32 = 19168, and 0.75 gives -1 - 19168 =
// -19169, which is 0xB51F.
TEST(ZoomCode, Encoding)
{
    const struct {
        short level;
        double factor;
        std::uint16_t code;
    } cases[] = {
        {0, 1.5, 19168},  {0, 0.75, 0xB51F}, {0, 0.5, 0xFFFF}, {0, 2.0, 1},   {3, 0.0, 3},
        {-2, 0.0, 0xFFFE}, {-3, 0.0, 0xFFFD}, {0, 1.0, 0},     {0, 0.125, 0xFFFD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::uint16_t(EncodeZoomCode(c.level, c.factor)), c.code) << c.level << " " << c.factor;
}

TEST(ZoomCode, Decoding)
{
    const struct {
        std::uint16_t code;
        int level;
        double factor;   // 0: the level alone
    } cases[] = {
        {3, 3, 0.0}, {0xFFFD, -3, 0.0}, {0, 0, 0.0}, {1, 1, 0.0}, {0xFFFF, -1, 0.0},
        {19168, 0, std::exp2(599 / 1024.0)}, {0xB51F, -1, std::exp2(-425 / 1024.0)},
    };
    for (const auto& c : cases) {
        int level = 99;
        double factor = -1;
        DecodeZoomCode(std::int16_t(c.code), level, factor);
        EXPECT_EQ(level, c.level) << c.code;
        EXPECT_EQ(factor, c.factor) << c.code;
    }
    EXPECT_NEAR(ZoomCodeToFactor(std::int16_t(0xB51F)), 0.75, 0.0002);
    EXPECT_NEAR(ZoomCodeToFactor(19168), 1.5, 0.0002);
}

TEST(ZoomCode, FactorsRoundTrip)
{
    for (double factor : {0.13, 0.3, 0.75, 1.1, 1.5, 3.3, 7.9, 31.0}) {
        const std::int16_t code = EncodeZoomCode(0, factor);
        int level;
        double back;
        DecodeZoomCode(code, level, back);
        // The tolerance needs rounding to the nearest step: 1.1 lies 140.8 steps up, and cutting
        // that to 140 would be off by about 0.0005.
        EXPECT_NEAR(back, factor, factor * 0.0004) << factor;
        EXPECT_EQ(level, int(std::floor(std::log2(factor)))) << factor;
        EXPECT_EQ(EncodeZoomCode(std::int16_t(level), back), code) << factor;
    }
}

TEST(ZoomCode, LevelsOfFactors)
{
    const struct {
        double factor;
        int level;
    } cases[] = {{1.0, 0}, {2.0, 1}, {0.5, -1}, {0.125, -3}, {1.9, 0}, {3.0, 1}, {0.75, -1}, {32.0, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(ZoomFactorToLevel(c.factor), c.level) << c.factor;
    int level;
    double factor;
    SplitZoomFactor(4.0, level, factor);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(factor, 0.0);
    SplitZoomFactor(1.25, level, factor);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(factor, 1.25);
    EXPECT_EQ(ResolveZoomFactor(2, 0.0), 4.0);
    EXPECT_EQ(ResolveZoomFactor(2, 1.5), 1.5);
}

TEST(ZoomCode, MeaninglessFactorsStoreTheLevel)
{
    EXPECT_EQ(EncodeZoomCode(2, -1.0), 2);
    EXPECT_EQ(EncodeZoomCode(-1, std::nan("")), -1);
}

class Zooming : public ::testing::Test, protected EnglishInterface {
protected:
    Zooming()
    {
        doc.AddView(&view);
        doc.SetPageSize(612, 792);
        doc.SetPageGrid(1, 1);
    }
    CSolvaneDoc doc;
    RecordingView view;
};

TEST_F(Zooming, StepsAndTheirLimits)
{
    // Results past either end stop there with factor 0: 1.5 x 100 gives level 5, and 0.2 x 0.5 =
    // 0.1 gives level -3.
    const struct {
        int level;
        double factor;
        double multiplier;
        int step;
        int newLevel;
        double newFactor;
        bool sent;
    } cases[] = {
        {0, 0.0, 2.0, 1, 1, 0.0, true},      {5, 0.0, 2.0, 1, 5, 0.0, false},   // at the maximum
        {-3, 0.0, 0.5, -1, -3, 0.0, false},  {0, 0.0, 1.5, 0, 0, 1.5, true},
        {0, 1.5, 2.0, 1, 1, 3.0, true},      {0, 1.5, 100.0, 0, 5, 0.0, true},   // past 2^5
        {-3, 0.2, 0.5, 0, -3, 0.0, true},    {4, 0.0, 2.0, 2, 5, 0.0, true},
        {1, 3.0, 2.0 / 3.0, 0, 1, 0.0, true}, // lands on a power of two
    };
    for (const auto& c : cases) {
        doc.SetZoom(c.level, c.factor);
        // No case reaches level 7, so finding it afterwards proves that a refused step left the
        // previous zoom alone.
        doc.SetPreviousZoom(7, doc.PreviousZoomFactor());
        view.hints.clear();
        doc.ZoomBy(c.multiplier, c.step, 11, 22);
        EXPECT_EQ(doc.ZoomLevel(), c.newLevel) << c.level << " " << c.factor << " x" << c.multiplier;
        EXPECT_EQ(doc.ZoomFactor(), c.newFactor) << c.level << " " << c.factor << " x" << c.multiplier;
        EXPECT_EQ(view.hints.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(view.hints[0].hint, kHintZoom);
            EXPECT_EQ(doc.PreviousZoomLevel(), c.level);
            EXPECT_EQ(doc.PreviousZoomFactor(), c.factor);
            EXPECT_EQ(doc.PreviousScroll(), (POINT{11, 22}));
        } else {
            EXPECT_EQ(doc.PreviousZoomLevel(), 7);
        }
    }
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(Zooming, TheDrawingWidthLimitsTheLevel)
{
    // Pages across times width times 2^level must stay below 32768: 1023 x 32 = 32736 is still
    // allowed at level 5, but 2 x 1024 x 16 = 32768 is not, which leaves level 3.
    const struct {
        int across;
        int width;
        int maximum;
    } cases[] = {{1, 1023, 5}, {1, 1100, 4}, {2, 1024, 3}, {4, 2000, 2}, {8, 2000, 1}, {10, 2000, 0}};
    for (const auto& c : cases) {
        doc.SetPageGrid(c.across, doc.PagesDown());
        doc.SetPageSize(c.width, doc.PageHeight());
        doc.SetZoomLevel(5);
        doc.SetPreviousZoom(2, doc.PreviousZoomFactor());
        view.hints.clear();
        doc.LimitZoomToDrawingSize();
        EXPECT_EQ(doc.MaxZoomLevel(), c.maximum) << c.across << " x " << c.width;
        EXPECT_EQ(doc.ZoomLevel(), c.maximum);
        // The previous level is replaced, not just capped: with a maximum of 4 it rises from 2 to
        // 4.
        EXPECT_EQ(doc.PreviousZoomLevel(), c.maximum < 5 ? c.maximum : 2);
        EXPECT_EQ(view.HintNumbers(), c.maximum < 5 ? std::vector<long>{kHintZoom} : std::vector<long>{});
    }
}

TEST_F(Zooming, PageAndDrawingSizes)
{
    doc.SetZoomLevel(1);
    SIZE size;
    doc.GetZoomedPageSize(size);
    EXPECT_EQ(size, (SIZE{1224, 1584}));
    doc.SetPageGrid(30, 2);
    doc.GetZoomedDrawingSize(size);
    // The width is capped before the zoom is applied, so the result is twice the cap, not 30 x
    // 1224.
    EXPECT_EQ(size, (SIZE{2 * CSolvaneDoc::kMaxDrawingWidth, 2 * 1584}));
    doc.SetZoom(0, 0.5);
    doc.GetZoomedPageSize(size);
    EXPECT_EQ(size, (SIZE{306, 396}));
}

} // namespace
