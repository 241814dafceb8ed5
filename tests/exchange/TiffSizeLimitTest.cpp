// A caller's size limit: images larger than it are passed over before they
// are decoded, as the reader passes over images it refuses, and counted.

#include "exchange/TiffReader.h"

#include "TiffBuilder.h"

#include <gtest/gtest.h>

namespace {

// A file of two 8-bit grey images in one strip each: first w1 x h1, then
// w2 x h2 (the one a reading keeps when it can).
TiffBuilder TwoImages(int w1, int h1, int w2, int h2)
{
    TiffBuilder b;
    DWORD previous = 0;
    for (const auto& [w, h] : {std::pair{w1, h1}, std::pair{w2, h2}}) {
        const std::vector<BYTE> rows(size_t(w * h), BYTE(w));
        const DWORD at = b.AddData(rows);
        const DWORD directory = b.AddDirectory(
            {TiffBuilder::Long(256, {DWORD(w)}), TiffBuilder::Long(257, {DWORD(h)}), TiffBuilder::Short(258, {8}),
             TiffBuilder::Short(259, {1}), TiffBuilder::Short(262, {1}), TiffBuilder::Long(273, {at}),
             TiffBuilder::Short(277, {1}), TiffBuilder::Long(278, {DWORD(h)}),
             TiffBuilder::Long(279, {DWORD(rows.size())})});
        if (previous)
            b.Link(previous, directory);
        previous = directory;
    }
    return b;
}

TEST(TiffSizeLimit, LargerImagesArePassedOverBeforeDecoding)
{
    struct Case {
        const char* what;
        TiffSizeLimit limit;
        bool read;
        int width;          // of the image kept
        int overLimit;
        int decoded;
    };
    const Case cases[] = {
        {"no limit: the last image", {}, true, 40, 0, 1},
        {"a side too long: the one before", {32, 1000}, true, 3, 1, 1},
        {"too many pixels: the one before", {1000, 30}, true, 3, 1, 1},
        {"neither fits", {2, 1000}, false, 0, 2, 0},
    };
    const TiffBuilder file = TwoImages(3, 2, 40, 1);
    for (const Case& c : cases) {
        Dib dib;
        int w = 0, h = 0;
        TiffReadCounts counts;
        EXPECT_EQ(ReadTIFFBitmap(file.Bytes(), dib, w, h, c.limit, &counts), c.read) << c.what;
        EXPECT_EQ(counts.imagesOverLimit, c.overLimit) << c.what;
        EXPECT_EQ(counts.imagesDecoded, c.decoded) << c.what;
        if (c.read) {
            EXPECT_EQ(w, c.width) << c.what;
            EXPECT_EQ(dib.Width(), c.width) << c.what;
        } else {
            EXPECT_TRUE(dib.IsEmpty()) << c.what;
        }
    }
}

} // namespace
