/*
 * Checks the defaults, stored bytes and copying of text settings, band attributes and whole
 * attribute sets. Values are written under a chosen document version and compared with byte
 * layouts built by hand, then read back and compared as objects. The tests of bands and sets also
 * count the live entries of the bitmap table, because each copy must own a bitmap of its own and
 * free it when it goes.
 */
#include "kernel/ParallelAttr.h"
#include "kernel/TextParams.h"
#include "model/AttributeSet.h"

#include "AttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// ---- TextParams

QByteArray DefaultTextBytes()
{
    // The layout adds up to 66 bytes: 20 for the five numbers, 8 for the single-byte font fields,
    // 32 for the face name and 6 for the justifications, spacing and case.
    LeBytes b;
    b.d(DWORD(-16)).d(0).d(0).d(0).d(400);                // height, width, escapement, orientation, weight
    b.b(0).b(0).b(0).b(128).b(7).b(0).b(2).b(0x22);       // italic .. pitch and family
    QByteArray face("MS PGothic");
    // The face name is a fixed field of 32 bytes, so the rest after its ten letters is filled with
    // zeros.
    face.resize(32, '\0');
    b.raw(face);
    b.b(0).b(0).w(0).w(0xFFFF);                           // justifications, spacing, case -1
    return b;
}

// Differs from the default font in height (24 against -16), weight (700 against 400), italic,
// character set and face name, so a field that is not copied or read shows up in a comparison.
TextParams SampleText()
{
    TextParams text;
    text.m_font.lfHeight = 24;
    text.m_font.lfWeight = 700;
    text.m_font.lfItalic = 1;
    text.m_font.lfCharSet = 0;
    // Cleared first because only five letters are copied, without a terminator; over the default
    // name they would otherwise leave "Arialothic".
    std::memset(text.m_font.lfFaceName, 0, sizeof text.m_font.lfFaceName);
    std::memcpy(text.m_font.lfFaceName, "Arial", 5);
    text.m_hJustify = TextParams::kJustifyRight;
    text.m_vJustify = TextParams::kJustifyMiddle;
    text.m_lineSpacing = TextParams::kSpacingDouble;
    text.m_case = TextParams::kCaseTitle;
    return text;
}

TEST(TextParamsTest, DefaultsWrittenByteForByte)
{
    const QByteArray expected = DefaultTextBytes();
    ASSERT_EQ(expected.size(), 66);
    // No version rule: the same 66 bytes under every document.
    for (DocVersion v : {DocVersion::None, DocVersion::V1, DocVersion::V2})
        EXPECT_EQ(StoreAs(v, [](CArchive& ar) { ar << TextParams(); }), expected) << v;

    // Read back into a record whose face name had other trailing bytes: the
    // zeros come back too.
    TextParams back = SampleText();
    // Fills the whole field, so a reader that stopped at the end of the name would leave x bytes
    // behind and fail the comparison.
    std::memset(back.m_font.lfFaceName, 'x', sizeof back.m_font.lfFaceName);
    LoadAs(DocVersion::V1, expected, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back, TextParams());
    EXPECT_EQ(StoreAs(DocVersion::V2, [&](CArchive& ar) { ar << back; }), expected);
}

TEST(TextParamsTest, RoundTripAndMarker)
{
    const TextParams text = SampleText();
    // The number after the record takes 4 bytes, which makes 70. Reading it back as -5 shows that
    // the reader took exactly the 66 bytes of the record.
    const QByteArray bytes = StoreAs(DocVersion::V2, [&](CArchive& ar) { ar << text << int(-5); });
    ASSERT_EQ(bytes.size(), 70);
    TextParams back;
    int marker = 0;
    LoadAs(DocVersion::V2, bytes, [&](CArchive& ar) { ar >> back >> marker; });
    EXPECT_EQ(back, text);
    EXPECT_EQ(marker, -5);

    TextParams untouched = SampleText();
    // 65 bytes are one short of a record. The read fails at the end of the data and must leave the
    // target as it was, with no fields half loaded.
    EXPECT_EQ(LoadErrorAs(DocVersion::V2, bytes.left(65), [&](CArchive& ar) { ar >> untouched; }),
              CArchiveException::endOfFile);
    EXPECT_EQ(untouched, text);
}

// Each of the five low bits selects one part: 0x12 is 0x10 and 0x02, so it copies the case and the
// horizontal justification only. The three high bits in 0xE0 select nothing.
TEST(TextParamsTest, CopyMaskedTable)
{
    const TextParams from = SampleText();
    // The value expected in each part the mask leaves out, since every case starts from a default
    // record.
    const TextParams was;
    struct Case {
        BYTE mask;
        bool font, h, v, spacing, textCase;
    } cases[] = {
        {0x01, true, false, false, false, false},
        {0x02, false, true, false, false, false},
        {0x04, false, false, true, false, false},
        {0x08, false, false, false, true, false},
        {0x10, false, false, false, false, true},
        {0x12, false, true, false, false, true},
        {0x1F, true, true, true, true, true},
        {0xE0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mask));
        TextParams text;
        text.CopyMasked(from, c.mask);
        EXPECT_EQ(text.m_font, c.font ? from.m_font : was.m_font);
        EXPECT_EQ(text.m_hJustify, c.h ? from.m_hJustify : was.m_hJustify);
        EXPECT_EQ(text.m_vJustify, c.v ? from.m_vJustify : was.m_vJustify);
        EXPECT_EQ(text.m_lineSpacing, c.spacing ? from.m_lineSpacing : was.m_lineSpacing);
        EXPECT_EQ(text.m_case, c.textCase ? from.m_case : was.m_case);
    }
}

// ---- ParallelAttr

using ParallelAttrTest = BitmapLeakTest;

TEST_F(ParallelAttrTest, DefaultsForAFillKind)
{
    // The constructor argument becomes the kind of the band's fill, as the last check shows again
    // with 0.
    const ParallelAttr attr(1);
    EXPECT_EQ(attr.m_alignment, 1);
    EXPECT_EQ(attr.m_endCaps, 3);
    EXPECT_EQ(attr.m_lineJoints, 0);
    EXPECT_EQ(attr.m_fill.m_kind, 1);
    EXPECT_EQ(attr.m_fill.m_value, 0x01000000);
    EXPECT_EQ(attr.m_fill.m_opacity, 255);
    EXPECT_EQ(attr.m_width, 0x90000);
    EXPECT_EQ(ParallelAttr(0).m_fill.m_kind, 0);
}

TEST_F(ParallelAttrTest, BytesAndRoundTripsByVersion)
{
    ParallelAttr attr(1);
    attr.m_alignment = 2;
    attr.m_endCaps = 1;
    attr.m_lineJoints = 1;
    attr.m_fill.m_value = 0x00FF00;
    attr.m_fill.m_opacity = 64;
    attr.m_width = 0x48000;
    // 19 bytes: three words, the kind byte at offset 6, then the value, opacity and width of 4
    // bytes each. Version 1 joins the first 11 bytes to the last 4, which drops the opacity and
    // leaves 15.
    const QByteArray v2 = LeBytes().w(2).w(1).w(1).b(1).d(0x00FF00).d(64).d(0x48000);
    for (DocVersion v : {DocVersion::None, DocVersion::V1, DocVersion::V2}) {
        SCOPED_TRACE(::testing::PrintToString(v));
        // The byte behind the attributes is read back as a marker, to prove that the reader takes
        // as many bytes as were written under each version.
        const QByteArray bytes = StoreAs(v, [&](CArchive& ar) { ar << attr << BYTE(0x5A); });
        const QByteArray expected =
            v == DocVersion::V1 ? QByteArray(v2.left(11) + v2.right(4)) : v2;   // no band opacity
        EXPECT_EQ(bytes, expected + char(0x5A));

        ParallelAttr back(0);
        BYTE marker = 0;
        LoadAs(v, bytes, [&](CArchive& ar) { ar >> back >> marker; });
        EXPECT_EQ(marker, 0x5A);
        // Version 1 stores no opacity, so 64 is lost on the way and the reader supplies 255.
        ParallelAttr wanted = attr;
        if (v == DocVersion::V1)
            wanted.m_fill.m_opacity = 255;
        EXPECT_EQ(back, wanted);
    }
}

TEST_F(ParallelAttrTest, Version1BandPatternAbove71IsNoFill)
{
    ParallelAttr back(1);
    // The bytes follow the version 1 layout, without an opacity. Pattern 80 turns the kind into no
    // fill, yet the width behind it must still be read from its right place.
    LoadAs(DocVersion::V1, LeBytes().w(1).w(3).w(0).b(kPaintPattern).d(80).d(0x90000),
           [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back.m_fill.m_kind, kPaintNone);
    EXPECT_EQ(back.m_width, 0x90000);
}

TEST_F(ParallelAttrTest, CopiesDuplicateTheBandBitmap)
{
    ParallelAttr attr(0);
    // The table now holds one bitmap, owned by attr; the live counts below start from it.
    attr.m_fill.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    {
        const ParallelAttr copy(attr);
        ParallelAttr assigned(1);
        assigned = attr;
        // One bitmap each for attr, the copy and the assigned object. Their handles must differ
        // too, or two owners would free the same entry.
        EXPECT_EQ(Live(), 3u);
        EXPECT_NE(copy.m_fill.OwnBitmap(), attr.m_fill.OwnBitmap());
        EXPECT_NE(assigned.m_fill.OwnBitmap(), attr.m_fill.OwnBitmap());
        EXPECT_NE(assigned.m_fill.OwnBitmap(), copy.m_fill.OwnBitmap());

        const QByteArray bytes = StoreAs(DocVersion::V2, [&](CArchive& ar) { ar << copy; });
        ParallelAttr back(0);
        LoadAs(DocVersion::V2, bytes, [&](CArchive& ar) { ar >> back; });
        // Compared by content, as the loaded object has an entry of its own, the fourth.
        EXPECT_TRUE(SameDib(*BitmapTable::Find(back.m_fill.OwnBitmap()), SmallPaletteDib()));
        EXPECT_EQ(Live(), 4u);
    }
    // Leaving the block frees the three bitmaps of the copies and must not touch the one attr
    // still owns.
    EXPECT_EQ(Live(), 1u);
    EXPECT_NE(BitmapTable::Find(attr.m_fill.OwnBitmap()), nullptr);
}

// ---- AttributeSet

using AttributeSetTest = BitmapLeakTest;

TEST_F(AttributeSetTest, Defaults)
{
    const AttributeSet set;
    EXPECT_EQ(set.m_applyFill, 1);
    EXPECT_EQ(set.m_applyPen, 1);
    EXPECT_EQ(set.m_applyInfo, 0);
    EXPECT_EQ(set.m_applyParallelFill, 1);
    EXPECT_EQ(set.m_fill, FillModel());
    EXPECT_EQ(set.m_pen, PenModel());
    EXPECT_EQ(set.m_parallelFill, FillModel());
    for (const CString& s : set.m_info)
        EXPECT_TRUE(s.IsEmpty());
}

TEST_F(AttributeSetTest, AssignmentCopiesEveryFieldAndOwnsItsBitmaps)
{
    {
        AttributeSet source;
        // The four flags get four different values, none of them the default of its field, so a
        // flag left out or mixed up in the assignment is noticed.
        source.m_applyFill = -1;
        source.m_applyPen = 0;
        source.m_applyInfo = 1;
        source.m_applyParallelFill = -2;
        source.m_fill.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
        source.m_pen.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
        source.m_pen.m_widthCode = 193;
        source.m_parallelFill.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
        source.m_info = {"name", "two", "three", "four", "five"};

        AttributeSet target;
        // The target owns a bitmap before the assignment, which has to free it. Its handle is
        // noted first because the fill holds another one afterwards.
        target.m_fill.SetOwnBitmap(BitmapTable::Add(Dib::Create(1, 1, 32)));
        const DibHandle replaced = target.m_fill.OwnBitmap();
        target = source;
        EXPECT_EQ(BitmapTable::Find(replaced), nullptr);
        EXPECT_EQ(target.m_applyFill, -1);
        EXPECT_EQ(target.m_applyPen, 0);
        EXPECT_EQ(target.m_applyInfo, 1);
        EXPECT_EQ(target.m_applyParallelFill, -2);
        EXPECT_EQ(target.m_pen.m_widthCode, 193);
        EXPECT_EQ(target.m_info, source.m_info);
        // For the fill, pen and parallel fill alike, the target's handle must be a new one that
        // the table still knows.
        for (auto [a, b] : {std::pair{target.m_fill.OwnBitmap(), source.m_fill.OwnBitmap()},
                            std::pair{target.m_pen.OwnBitmap(), source.m_pen.OwnBitmap()},
                            std::pair{target.m_parallelFill.OwnBitmap(), source.m_parallelFill.OwnBitmap()}}) {
            EXPECT_NE(a, b);
            EXPECT_NE(BitmapTable::Find(a), nullptr);
        }
        // Three bitmaps for each set; the one replaced in the target would make it seven if it
        // were still there.
        EXPECT_EQ(Live(), 6u);
    }
    // Both sets freed their three bitmaps each (the fixture checks the rest).
    EXPECT_EQ(Live(), 0u);
}

} // namespace
