/*
 * Checks how the fixed parts at the front of a .vq60 file, the 960-byte header and the 200-byte
 * directory after it, pass between bytes and structures. Expected bytes are packed by hand with
 * VQ60Bytes, read through a VQ60Archive by LoadWith and written again by StoreWith, the same
 * Serialize call serving both directions. Multi-byte values are big-endian. The remaining tests
 * cover the validity check, the angle and scale codes and the directory's slot addressing. No test
 * depends on state left by another.
 */
#include "formats/vq60/VQ60Header.h"

#include "VQ60Bytes.h"
#include "VQ60TestSupport.h"

#include <gtest/gtest.h>

using namespace formatVQ60;

namespace {

// Appends one 80-byte block: 8 bytes of leading fields, five doubles, two 32-bit values and three
// doubles. The doubles run base to base + 4, then base + 10 to base + 12, so a wrong double shows
// by its value. Two blocks carry the header from 40 to 200.
VQ60Bytes& DimStandard(VQ60Bytes& b, std::uint16_t metric, double base)
{
    b.u16(metric).u16(0).u32(0);
    for (int i = 0; i < 5; ++i)
        b.f64(base + i);
    b.u32(100).u32(90);
    for (int i = 0; i < 3; ++i)
        b.f64(base + 10 + i);
    return b;
}

// Appends one 48-byte block. Only the type differs between calls, so it alone tells which of the
// six blocks a format was read from.
VQ60Bytes& DimFormat(VQ60Bytes& b, std::uint16_t type)
{
    return b.u16(type).u8(1).u8(0).u8(1).u8(1).u8(0).u8(0).u16(1).u16(2).u16(3).u16(4).f64(0.25).f64(0.5).u64(1).u64(0);
}

// A header packed field by field from its table, every field a value of its
// own so that a field read from the wrong offset shows.
VQ60Bytes HeaderBytes()
{
    VQ60Bytes b;
    b.raw("VQ60").u16(0x3230).u16(7).u32(0x79656B2F);           // 0
    b.i16(0).i16(0).i16(805).i16(558);                          // 12: page rectangle
    b.i16(2).i16(3);                                            // 20: pages down, across
    // The sum comes to 1029, which is 1024 + 5 and must decode to -5.
    b.u16(0x4000).i16(4).i16(-5 + 1024 + 5 + 5).i16(1);         // 24: units, precision, angle code 1029, angle precision
    b.i16(72).i16(72).i16(22).i16(4);                           // 32
    DimStandard(b, 0, 1.0);                                     // 40
    DimStandard(b, 1, 100.0);                                   // 120
    for (std::uint16_t t : {0, 1, 2})
        DimFormat(b, t);                                        // 200, 248, 296
    // Types 10 to 12 rather than 0 to 2 again, so that reading the two sets of formats in the
    // wrong order shows.
    for (std::uint16_t t : {10, 11, 12})
        DimFormat(b, t);                                        // 344, 392, 440
    b.point3(-20, 30, 0);                                       // 488: origin, vertical first
    b.color(1, 0.5f, 0, 1, 1, 2);                               // 512: fill
    b.color(0, 0, 1, 1, 1, 1).f64(0.24).u8(6).u8(0).u32(1);     // 540: pen
    // Sixteen single bytes, 582 to 597. The second one, at 583, is what pen.dash[1] must return.
    for (std::uint8_t v : {2, 6, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
        b.u8(v);
    b.u32(0);
    b.u16(3).u16(12).u8(5).u8(0).i16(-1).u32(2).u32(0).i32(-2).u32(2).u8(0).u8(0).u16(0).u16(1).u16(2).u16(3).u16(0);  // 602
    b.f32(3).f32(3).f32(3).f32(3);
    b.color(0, 1, 0, 1, 1, 3).f64(9).u8(2).u8(1).u8(1).u8(0).u32(0);  // 654: parallel
    b.i16(-7).i16(8);                                           // 698: view position v, h
    b.f32(0).f32(0).u16(5).u16(0).u16(0).u8(0);                 // 702
    b.u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);                      // 717 to 722
    b.zeros(3).i16(0).i16(0);                                   // 723
    b.u8(0x34).f32(18.5f).u32(1).u8(1).f32(2.5f).f32(3.5f).u32(2);  // 730
    b.i16(0).i16(0).zeros(6).i16(0).u32(0).f64(0);              // 752
    b.i16(-300).i16(400);                                       // 776: scroll vertical, then horizontal
    b.f64(1.5);                                                 // 780: zoom
    // The named fields end at 788, and 172 more bytes bring the header to 960, where the
    // directory's first slot lies.
    b.zeros(172);
    return b;
}

TEST(VQ60Header, LoadsEveryFieldFromItsOffsetAndStoresItBack)
{
    const VQ60Bytes bytes = HeaderBytes();
    // An assertion, not an expectation: with a packing slip here, every later offset would be off
    // and the failures below would mislead.
    ASSERT_EQ(bytes.size(), 960u);
    VQ60Header h;
    EXPECT_EQ(LoadWith(bytes.data, [&](VQ60Archive& ar) { ar.SerializeHeader(h); }), 0u);

    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.pageRect.bottom, 805);
    EXPECT_EQ(h.pageRect.right, 558);
    EXPECT_EQ(h.pagesDown, 2);
    EXPECT_EQ(h.pagesAcross, 3);
    EXPECT_EQ(h.unitCode, 0x4000);
    EXPECT_EQ(VQ60Header::DecodeAngleCode(h.angleCode), -5);
    EXPECT_EQ(h.resolution, 72);
    EXPECT_EQ(h.scaleIndex, 22);
    EXPECT_EQ(h.englishStandard.witnessExtension, 1.0);
    EXPECT_EQ(h.metricStandard.metric, 1);
    // The last double of the second block: 100 + 10 + 2.
    EXPECT_EQ(h.metricStandard.centreExtension, 112.0);
    EXPECT_EQ(h.englishFormats[2].type, 2);
    EXPECT_EQ(h.metricFormats[1].type, 11);
    EXPECT_EQ(h.metricFormats[2].tolerance2, 0.5);
    EXPECT_EQ(h.origin.y, -20.0);
    EXPECT_EQ(h.origin.x, 30.0);
    EXPECT_EQ(h.fill.green, 0.5f);
    EXPECT_EQ(h.fill.index, 2u);
    EXPECT_EQ(h.pen.width, 0.24);
    EXPECT_EQ(h.pen.startMark, 6);
    EXPECT_EQ(h.pen.dash[1], 6);
    EXPECT_EQ(h.textFormat.size, 12);
    EXPECT_EQ(h.textFormat.justification, -1);
    EXPECT_EQ(h.textFormat.lineSpacing, -2);
    EXPECT_EQ(h.textFormat.margins[3], 3.0f);
    EXPECT_EQ(h.parallel.width, 9.0);
    EXPECT_EQ(h.parallel.settings[0], 2);
    EXPECT_EQ(h.viewPositionV, -7);
    EXPECT_EQ(h.viewPositionH, 8);
    EXPECT_EQ(h.pageOptions, 5);
    EXPECT_EQ(h.gridShown, 1);
    EXPECT_EQ(h.flagC, 2);
    EXPECT_EQ(h.rulersShown, 3);
    EXPECT_EQ(h.snapToObject, 4);
    EXPECT_EQ(h.flagD, 5);
    EXPECT_EQ(h.pageBreaksHidden, 6);
    EXPECT_EQ(h.previousZoom, 0x34);
    EXPECT_EQ(h.filletRadius, 18.5f);
    EXPECT_EQ(h.chamferLength2, 3.5f);
    EXPECT_EQ(h.chamferTrim, 2u);
    EXPECT_EQ(h.scrollV, -300);
    EXPECT_EQ(h.scrollH, 400);
    EXPECT_EQ(h.zoomFactor, 1.5);

    // Stored again, every byte lands where it came from: the vertical scroll
    // position at 776 and the horizontal one at 778 included.
    const auto stored = StoreWith([&](VQ60Archive& ar) { ar.SerializeHeader(h); });
    // The round trip alone would pass if two fields of equal size were swapped both in loading and
    // in storing; the checks by name above rule that out for the fields they cover. This
    // comparison adds the bytes that no named check looks at. In the scroll pair, -300 is fed4 and
    // 400 is 0190.
    EXPECT_EQ(stored, bytes.data);
    EXPECT_EQ(Hex(stored, 776, 4), "fed40190");
}

TEST(VQ60Header, ADefaultHeaderStartsEachDimensionFormatCentred)
{
    VQ60Header h;
    const auto stored = StoreWith([&](VQ60Archive& ar) { ar.SerializeHeader(h); });
    ASSERT_EQ(stored.size(), 960u);
    // The six formats lie 48 bytes apart. Byte 2 of each is the one just after its 16-bit type.
    for (std::size_t offset : {200, 248, 296, 344, 392, 440})
        EXPECT_EQ(stored[offset + 2], 1) << offset;
}

TEST(VQ60Header, RefusesAnotherMagicVersionOrType)
{
    VQ60Header h;
    h.magic = VQ60Header::kMagic;
    h.version = VQ60Header::kVersion;
    h.fileType = VQ60Header::kFileType;
    EXPECT_TRUE(h.IsValid());
    // Each case starts from a fresh copy of the valid header, so exactly one field is wrong and
    // that field alone must cause the refusal.
    VQ60Header other = h;
    other.version = 0x3231;
    EXPECT_FALSE(other.IsValid());
    other = h;
    other.fileType = 6;
    EXPECT_FALSE(other.IsValid());
    other = h;
    other.magic = 0x56513631;
    EXPECT_FALSE(other.IsValid());
}

TEST(VQ60Header, AngleCodesAndScaleIndices)
{
    // Zero, both signs and a value beyond a full turn must all survive encoding and decoding.
    for (int code : {0, 1, 4, -1, -5, -360, -400}) {
        const std::int16_t stored = VQ60Header::EncodeAngleCode(code);
        EXPECT_EQ(VQ60Header::DecodeAngleCode(stored), code) << code;
    }
    EXPECT_EQ(VQ60Header::EncodeAngleCode(4), 1024);
    EXPECT_EQ(VQ60Header::EncodeAngleCode(-5), 1029);

    // Metric documents: the .vq60 table has one entry more above 20.
    EXPECT_EQ(VQ60Header::EncodeScaleIndex(21, false), 22);
    EXPECT_EQ(VQ60Header::EncodeScaleIndex(20, false), 20);
    EXPECT_EQ(VQ60Header::EncodeScaleIndex(21, true), 21);
    EXPECT_EQ(VQ60Header::DecodeScaleIndex(22, 0), 21);
    // For metric, both 21 and 22 decode to 21, while 21 encodes to 22. A stored 21 is therefore
    // accepted but would be written back as 22. With unit code 0x4000 there is no shift, and 22
    // stays 22.
    EXPECT_EQ(VQ60Header::DecodeScaleIndex(21, 0), 21);
    EXPECT_EQ(VQ60Header::DecodeScaleIndex(22, 0x4000), 22);
    for (int index = 0; index < 40; ++index)
        EXPECT_EQ(VQ60Header::DecodeScaleIndex(VQ60Header::EncodeScaleIndex(index, false), 0), index) << index;
}

TEST(VQ60Header, TheDirectoryHasTwentyFiveSlotsFrom960)
{
    VQ60Directory dir;
    // Slots are addressed by their file position, 8 bytes apart, not by index. Both values differ
    // from slot to slot, so a mix-up shows.
    for (int i = 0; i < VQ60Directory::kSlotCount; ++i)
        dir.At(VQ60Directory::kFirstSlot + 8 * i) = {std::uint32_t(1160 + i), std::uint32_t(i * 3)};
    EXPECT_EQ(dir.At(VQ60Directory::FontTable).offset, 1160u + 14);
    // 1160 is 960 + 25 * 8, the first position past the last slot; 961 is within the range but not
    // on a slot boundary.
    EXPECT_THROW(dir.At(1160), CInvalidArgException);
    EXPECT_THROW(dir.At(961), CInvalidArgException);

    const auto stored = StoreWith([&](VQ60Archive& ar) { ar.SerializeDirectory(dir); });
    // 25 slots of 8 bytes. Slot 1040 has index (1040 - 960) / 8 = 10, so it holds 1160 + 10 =
    // 0x492 and 10 * 3 = 0x1e, each as four bytes.
    ASSERT_EQ(stored.size(), 200u);
    // Slot 1040 (the page format) sits 80 bytes into the directory.
    EXPECT_EQ(Hex(stored, 80, 8), "000004920000001e");
    VQ60Directory loaded;
    LoadWith(stored, [&](VQ60Archive& ar) { ar.SerializeDirectory(loaded); });
    EXPECT_EQ(loaded, dir);
}

} // namespace
