// Window-sized images in memory of their own: every pixel can be written
// and read back, copies stay apart once written, and the memory lives as
// long as the last copy (the sanitizer sees a use after it is freed).

#include "platform/LargeImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

TEST(LargeImage, EveryPixelIsTheImages)
{
    struct Case {
        int width;
        int height;
        QImage::Format format;
        bool ownMemory;  // large enough for memory of its own
    };
    const Case cases[] = {
        {1, 1, QImage::Format_RGB32, false},
        {300, 200, QImage::Format_RGB32, false},
        {511, 512, QImage::Format_RGB32, false},
        {512, 512, QImage::Format_RGB32, true},
        {1024, 800, QImage::Format_RGB32, true},
        {1023, 777, QImage::Format_ARGB32_Premultiplied, true},
        // Lines that need padding to four bytes.
        {2001, 1100, QImage::Format_RGB888, true},
        {3841, 2161, QImage::Format_RGB32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        QImage image = MakeLargeImage(QSize(c.width, c.height), c.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_EQ(image.format(), c.format);
        EXPECT_GE(image.bytesPerLine(), qsizetype(c.width) * image.depth() / 8);
        EXPECT_EQ(image.bytesPerLine() % 4, 0);
        if (c.ownMemory) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % (std::uintptr_t(2) << 20), 0u);
        }
        // Every pixel its own: a pattern written through the image reads back.
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; x += 97)
                image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
            image.setPixel(c.width - 1, y, qRgb(1, 2, y & 0xFF));
        }
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width - 1; x += 97)
                wrong += (image.pixel(x, y) & 0xFFFFFF) != (qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF) & 0xFFFFFF);
            wrong += (image.pixel(c.width - 1, y) & 0xFFFFFF) != (qRgb(1, 2, y & 0xFF) & 0xFFFFFF);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(LargeImage, CopiesStayApartAndOutliveTheFirst)
{
    std::optional<QImage> first = MakeLargeImage(QSize(1200, 900), QImage::Format_RGB32);
    first->fill(0xFF102030u);
    QImage shared = *first;
    QImage written = *first;
    written.setPixel(5, 5, 0xFFFFFFFFu);
    EXPECT_EQ(first->pixel(5, 5), 0xFF102030u);
    EXPECT_EQ(written.pixel(5, 5), 0xFFFFFFFFu);
    // The first goes; the copy that shares its memory still reads it.
    first.reset();
    EXPECT_EQ(shared.pixel(1199, 899), 0xFF102030u);
    EXPECT_EQ(shared.pixel(5, 5), 0xFF102030u);
}

}  // namespace
