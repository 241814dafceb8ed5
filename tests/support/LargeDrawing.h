#pragma once
// A drawing of several megabytes, as users keep them: a first layer of
// thousands of lines (well over a megabyte of records), a photograph of
// noise (megabytes of pixels that no packing shrinks) and a second layer
// after them. A file written of it is larger than the part a reader takes
// in one piece, so that reading it whole needs every table that places its
// parts: the layers', the pictures' and the sections'.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQBitmap.h"
#include "model/VQLineShape.h"
#include "platform/BitmapTable.h"
#include "platform/DibSection.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace largedrawing {

constexpr int kLines = 24000;
constexpr int kPictureWidth = 2000;
constexpr int kPictureHeight = 1500;

inline LongPoint LineEnd(int i, int end)
{
    return LongPoint{(i % 400) * 0x10000 + end * 0x30000, (i / 400) * 0x20000 + end * (i % 7) * 0x8000};
}

// The picture's pixel at (x, y), blue, green, red: a simple generator's
// noise.
inline std::uint32_t Pixel(int x, int y)
{
    std::uint32_t v = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return v & 0xFFFFFF;
}

// Fills a new drawing (one layer) with the lines, the picture and the
// second layer of three lines.
inline void Fill(CSolvaneDoc& doc)
{
    CLayer& first = *doc.GetLayer(0);
    for (int i = 0; i < kLines; ++i) {
        auto* line = new CVQLineShape(LineEnd(i, 0), LineEnd(i, 1), 0);
        line->UpdateExtents();
        first.m_shapes.Add(line);
    }
    Dib picture = Dib::Create(kPictureWidth, kPictureHeight, 24);
    for (int y = 0; y < kPictureHeight; ++y) {
        BYTE* row = picture.ScanLine(y);
        for (int x = 0; x < kPictureWidth; ++x) {
            const std::uint32_t p = Pixel(x, y);
            row[3 * x] = BYTE(p);
            row[3 * x + 1] = BYTE(p >> 8);
            row[3 * x + 2] = BYTE(p >> 16);
        }
    }
    auto* bitmap = new CVQBitmap(RECT{0, 0, kPictureWidth, kPictureHeight},
                                 LongRect{0, 0, kPictureWidth * 0x8000, kPictureHeight * 0x8000},
                                 BitmapTable::Add(std::move(picture)));
    bitmap->UpdateExtents();
    first.m_shapes.Add(bitmap);
    CLayer* second = doc.AddLayer("Second");
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* line = new CVQLineShape(LongPoint{0, i * 0x10000}, LongPoint{(i + 1) * 0x50000, i * 0x10000}, 0);
        line->UpdateExtents();
        second->m_shapes.Add(line);
    }
}

// The drawing read back is the drawing written: each line where it was
// (within the file's rounding), the picture's every pixel, the second
// layer.
inline void ExpectSame(const CSolvaneDoc& read, Fixed tolerance = 0)
{
    ASSERT_EQ(read.GetLayerCount(), 2);
    const CLayer& first = *read.GetLayer(0);
    ASSERT_EQ(first.m_shapes.GetSize(), kLines + 1);
    int wrong = 0;
    for (int i = 0; i < kLines; ++i) {
        const auto* line = dynamic_cast<const CVQLineShape*>(first.m_shapes[i]);
        ASSERT_NE(line, nullptr) << i;
        for (int end = 0; end < 2; ++end) {
            const LongPoint expected = LineEnd(i, end);
            if (std::abs(line->m_ends[end].x - expected.x) > tolerance
                || std::abs(line->m_ends[end].y - expected.y) > tolerance) {
                EXPECT_LT(++wrong, 5) << "line " << i << " end " << end;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    const auto* bitmap = dynamic_cast<const CVQBitmap*>(first.m_shapes[kLines]);
    ASSERT_NE(bitmap, nullptr);
    const Dib* dib = bitmap->GetDib();
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->Width(), kPictureWidth);
    ASSERT_EQ(dib->Height(), kPictureHeight);
    const QImage image = dib->ToImage();
    int differ = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const QRgb p = image.pixel(x, y);
            const std::uint32_t expected = Pixel(x, y);
            if (qBlue(p) != int(expected & 0xFF) || qGreen(p) != int((expected >> 8) & 0xFF)
                || qRed(p) != int(expected >> 16)) {
                EXPECT_LT(++differ, 5) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(differ, 0);
    const CLayer& second = *read.GetLayer(1);
    EXPECT_EQ(second.m_name, "Second");
    ASSERT_EQ(second.m_shapes.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto* line = dynamic_cast<const CVQLineShape*>(second.m_shapes[i]);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->m_ends[1].x, (i + 1) * 0x50000, tolerance);
        EXPECT_NEAR(line->m_ends[1].y, i * 0x10000, tolerance);
    }
}

} // namespace largedrawing
