/*
 * Builds pattern tables byte by byte, runs them through VQ60PatternTable::Read and checks which
 * elements it keeps or that it refuses the table. The builders append to one VQ60Bytes, so a test
 * writes the element count first and then the elements in order; the list marker counts as an
 * element too. Later tests go the other way: they turn a Dib into RGBA pixels or write an element
 * through VQ60Archive, then put those bytes behind a marker and read them back.
 */
#include "formats/vq60/VQ60PatternTable.h"

#include "formats/vq60/VQ60Stream.h"

#include "platform/Dib.h"

#include "VQ60Bytes.h"
#include "VQ60TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace formatVQ60;

namespace {

// Appends the list marker as an element of three 8-byte words. Its length, 24, counts the length
// word itself, as the lengths of the other elements do. Returning b lets a caller write the count
// inside the call, as in Marker(b.u64(3)).
VQ60Bytes& Marker(VQ60Bytes& b)
{
    return b.u64(24).u64(kPatternListMarker).u64(kPatternMarkerValue);
}

// A 2 x 2 bitmap element: red, green / blue, white-translucent.
VQ60Bytes& Bitmap(VQ60Bytes& b, std::uint32_t bitsPerComponent = 8)
{
    // 48 is a 32-byte head (length and tag of 8 bytes each, four fields of 4) plus 2 x 2 pixels of
    // 4 bytes. Another bitsPerComponent changes neither the length nor the pixels, so a reader can
    // still step over the element.
    b.u64(48).u64(kPatternBitmap).u32(bitsPerComponent).u32(2).u32(2).f32(0);
    for (std::uint8_t v : {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128})
        b.u8(v);
    return b;
}

VQ60Bytes& Gradient(VQ60Bytes& b, int stops)
{
    // The head is 32 bytes and a stop is five floats, 20 bytes: two stops give 72.
    b.u64(32 + 20 * std::uint64_t(stops)).u64(kPatternGradient).f32(45).i32(1).f32(0.75f).f32(0.5f);
    // A stop is red, green, blue, alpha, position: stop 1 is 1, 0, 1, 1, 0.5. The cast keeps i / 2
    // from being an integer division.
    for (int i = 0; i < stops; ++i)
        b.f32(1).f32(0).f32(float(i)).f32(1).f32(float(i) / 2);
    return b;
}

bool Read(const VQ60Bytes& b, VQ60PatternTable& table)
{
    VQ60Stream s;
    s.SetRange(b.data.data(), b.size());
    return table.Read(s);
}

TEST(VQ60PatternTable, ReadsBitmapsAndGradientsAfterTheListMarker)
{
    VQ60Bytes b;
    // The count of 3 includes the marker, yet two elements come out: the marker is checked and not
    // kept.
    b.u64(3);
    Marker(b);
    Bitmap(b);
    Gradient(b, 2);
    VQ60PatternTable table;
    ASSERT_TRUE(Read(b, table));
    ASSERT_EQ(table.elements.size(), 2u);
    const auto& bitmap = std::get<PhBitmapPattern>(table.elements[0]);
    EXPECT_EQ(bitmap.width, 2u);
    EXPECT_EQ(bitmap.height, 2u);
    ASSERT_EQ(bitmap.pixels.size(), 16u);
    EXPECT_EQ(bitmap.pixels[4 + 1], 255);     // second pixel green
    EXPECT_EQ(bitmap.pixels[15], 128);        // last alpha, never reversed
    const auto& gradient = std::get<PhGradientPattern>(table.elements[1]);
    EXPECT_EQ(gradient.angle, 45.0f);
    EXPECT_EQ(gradient.linear, 1);
    EXPECT_EQ(gradient.centreX, 0.75f);
    ASSERT_EQ(gradient.stops.size(), 2u);
    EXPECT_EQ(gradient.stops[1].blue, 1.0f);
    EXPECT_EQ(gradient.stops[1].position, 0.5f);
}

TEST(VQ60PatternTable, DecidesByItsFirstElement)
{
    struct Case {
        const char* name;
        VQ60Bytes bytes;
        bool usable;
        std::size_t elements;
    };
    std::vector<Case> cases;
    {
        VQ60Bytes b;
        b.u64(2);
        Bitmap(b);
        Gradient(b, 1);
        cases.push_back({"a bitmap first: every element counts", b, true, 2});
    }
    {
        VQ60Bytes b;
        b.u64(2);
        Gradient(b, 1);
        Bitmap(b);
        cases.push_back({"a gradient first", b, false, 0});
    }
    {
        VQ60Bytes b;
        b.u64(2).u64(24).u64(kPatternListMarker).u64(0x0005000000000000);
        Bitmap(b);
        cases.push_back({"a marker of another value", b, false, 0});
    }
    {
        VQ60Bytes b;
        // The fourth word makes the length agree with the bytes, so the refusal comes from the
        // length not being 24.
        b.u64(2).u64(32).u64(kPatternListMarker).u64(kPatternMarkerValue).u64(0);
        Bitmap(b);
        cases.push_back({"a marker of another length", b, false, 0});
    }
    {
        VQ60Bytes b;
        b.u64(3);
        Marker(b);
        Gradient(b, 0);
        // The 16-bit bitmap has a consistent length, so it costs one element and not the table.
        Bitmap(b, 16);
        cases.push_back({"no stops; a bitmap of 16 bits per component passed over", b, true, 1});
    }
    {
        VQ60Bytes b;
        b.u64(3);
        Marker(b);
        b.u64(20).u64(0x2000000).u32(7);   // an unknown kind is passed over by its length
        Bitmap(b);
        cases.push_back({"an unknown kind", b, true, 1});
    }
    for (const Case& c : cases) {
        VQ60PatternTable table;
        EXPECT_EQ(Read(c.bytes, table), c.usable) << c.name;
        EXPECT_EQ(table.elements.size(), c.elements) << c.name;
    }
}

// Lengths and sizes that disagree with the bytes left refuse the whole table
// without looping or allocating.
TEST(VQ60PatternTable, RefusesDamagedTables)
{
    std::vector<std::pair<const char*, VQ60Bytes>> cases;
    auto add = [&](const char* name, auto build) {
        VQ60Bytes b;
        build(b);
        cases.emplace_back(name, b);
    };
    // Stepping on by a length of 0 would stay at the same element for the rest of the 1000
    // counted.
    add("an element of length 0", [](VQ60Bytes& b) { Marker(b.u64(1000)); b.u64(0).u64(0x2000000); });
    add("an element shorter than its tag", [](VQ60Bytes& b) { Marker(b.u64(3)); b.u64(8).u64(0x2000000).u64(0); });
    add("an element longer than the section", [](VQ60Bytes& b) { Marker(b.u64(2)); b.u64(4096).u64(0x2000000).zeros(16); });
    add("more pixels than the element holds", [](VQ60Bytes& b) {
        Marker(b.u64(2));
        // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and would then seem to fit; the size
        // has to be worked out wider and compared with the 16 bytes left in the element.
        b.u64(48).u64(kPatternBitmap).u32(8).u32(0x10000).u32(0x10000).f32(0).zeros(16);
    });
    add("a bitmap too short for its head", [](VQ60Bytes& b) { Marker(b.u64(2)); b.u64(24).u64(kPatternBitmap).u32(8).u32(1); });
    add("a gradient too short for its head", [](VQ60Bytes& b) { Marker(b.u64(2)); b.u64(20).u64(kPatternGradient).f32(0); });
    add("fewer elements than counted", [](VQ60Bytes& b) { Marker(b.u64(3)); Bitmap(b); });
    // 2^63 elements: multiplying such a count by an element size can wrap 64 bits to a small
    // number.
    add("a count no section holds", [](VQ60Bytes& b) { Marker(b.u64(0x8000000000000000)); Bitmap(b); });
    add("a count of 0", [](VQ60Bytes& b) { b.u64(0); });
    add("nothing", [](VQ60Bytes&) {});
    for (const auto& [name, bytes] : cases) {
        VQ60PatternTable table;
        EXPECT_FALSE(Read(bytes, table)) << name;
        EXPECT_TRUE(table.elements.empty()) << name;
    }
}

TEST(VQ60PatternTable, OneBitPatternsBecomeOpaqueWhiteAndBlack)
{
    // 10 x 2: the top row 1000 0000 01, the bottom row 0111 1111 10.
    Dib dib = Dib::Create(10, 2, 1);
    // The leftmost pixel is the top bit of a byte. Ten pixels take one byte and two bits of the
    // next; the lower six bits are padding and must not show up as pixels.
    dib.ScanLine(0)[0] = 0x80;
    dib.ScanLine(0)[1] = 0x40;
    dib.ScanLine(1)[0] = 0x7F;
    dib.ScanLine(1)[1] = 0x80;
    const auto pixels = PatternPixelsFromDib(dib);
    ASSERT_EQ(pixels.size(), 10u * 2 * 4);
    const char* expected[] = {"1000000001", "0111111110"};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x) {
            const std::uint8_t* p = &pixels[std::size_t(y * 10 + x) * 4];
            const std::uint8_t level = expected[y][x] == '1' ? 255 : 0;
            EXPECT_EQ(p[0], level) << x << "," << y;
            EXPECT_EQ(p[1], level);
            EXPECT_EQ(p[2], level);
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST(VQ60PatternTable, ThirtyTwoBitPatternsTravelAsRgbaTopRowFirst)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, 1, qRgba(0, 0, 255, 255));
    image.setPixel(1, 1, qRgba(10, 20, 30, 255));
    const Dib dib = Dib::FromImage(image);

    // Written as an element of the table, then read back.
    const auto element = StoreWith([&](VQ60Archive& ar) {
        ar.WritePatternElement(kPatternBitmap, [&](VQ60Archive& a) { a.WriteBitmapPattern(dib); });
    });
    VQ60Bytes b;
    b.u64(2);
    Marker(b);
    b.data.insert(b.data.end(), element.begin(), element.end());
    EXPECT_EQ(Hex(element, 0, 16), "0000000000000030" "0000000001000011");
    VQ60PatternTable table;
    ASSERT_TRUE(Read(b, table));
    ASSERT_EQ(table.elements.size(), 1u);
    const auto& bitmap = std::get<PhBitmapPattern>(table.elements[0]);
    EXPECT_EQ(Hex(std::vector<std::uint8_t>(bitmap.pixels.begin(), bitmap.pixels.end())),
              "ff0000ff" "00ff00ff" "0000ffff" "0a141eff");

    // And made into a bitmap again, it shows the same picture.
    const Dib back = DibFromPatternPixels(bitmap.width, bitmap.height, bitmap.pixels);
    const QImage shown = back.ToImage();
    ASSERT_FALSE(shown.isNull());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(shown.pixel(x, y), image.pixel(x, y)) << x << "," << y;
    }
}

TEST(VQ60PatternTable, OtherDepthsAreRefusedWhenWritten)
{
    // 8 bits per pixel is neither of the depths converted in the tests above, 1 and 32. The
    // refusal is an exception, not an empty pixel list.
    const Dib dib = Dib::Create(8, 8, 8);
    try {
        PatternPixelsFromDib(dib);
        FAIL() << "no error";
    } catch (const VQ60Error& e) {
        EXPECT_STREQ(e.what(), "unsupported bit depth");
    }
}

TEST(VQ60PatternTable, AGradientElementWritesItsStopsAndLength)
{
    PhGradientPattern g;
    g.angle = 30;
    g.linear = 0;
    g.centreX = 0.5f;
    g.centreY = 1.5f;
    g.stops = {{1, 0, 0, 1, 0}, {0, 0, 1, 1, 1}};
    const auto element = StoreWith([&](VQ60Archive& ar) {
        ar.WritePatternElement(kPatternGradient, [&](VQ60Archive& a) { a.SerializeGradient(g, g.stops.size()); });
    });
    // 32 bytes of head plus 2 x 20 for the stops. 0x48 below is the same 72, so the stored length
    // covers the whole element with its own word.
    ASSERT_EQ(element.size(), 72u);
    EXPECT_EQ(Hex(element, 0, 8), "0000000000000048");
    VQ60Bytes b;
    b.u64(2);
    Marker(b);
    b.data.insert(b.data.end(), element.begin(), element.end());
    VQ60PatternTable table;
    ASSERT_TRUE(Read(b, table));
    EXPECT_EQ(std::get<PhGradientPattern>(table.elements[0]), g);
}

} // namespace
