/*
 * Checks how pen and fill records are stored, read, copied by mask and moved, and that a bitmap
 * owned by a record is freed once and at the right time. A record holds just a handle; the bitmap
 * itself sits in BitmapTable, so the tests look handles up there and compare Live() with the
 * number of bitmaps that should remain. StoreAs and LoadAs run a record through an archive under a
 * chosen document version. Version 1 has no opacity field, and an archive without a document
 * behaves like version 2.
 */
#include "kernel/FillModel.h"
#include "kernel/PenModel.h"

#include "AttributeTestSupport.h"
#include "platform/DibSection.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Every field differs from its default, so one that is lost on the way shows up. The opacity also
// differs from the sample fill's, which would reveal the two being mixed up.
PenModel SamplePen()
{
    PenModel pen;
    pen.m_kind = kPaintPattern;
    pen.m_flags = 0x63;
    pen.m_endMarks = 0x52;
    pen.m_widthCode = 161;
    pen.m_value = 17;
    pen.m_opacity = 77;
    return pen;
}

FillModel SampleFill()
{
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = 0x00123456;
    fill.m_opacity = 99;
    return fill;
}

using PenFillTest = BitmapLeakTest;

TEST_F(PenFillTest, Defaults)
{
    const PenModel pen;
    EXPECT_EQ(pen.m_kind, kPaintColor);
    // One byte holds several parts: with 0x10 the dash style reads 0, the position reads centred
    // and the pen is not round.
    EXPECT_EQ(pen.m_flags, 0x10);
    EXPECT_EQ(pen.m_endMarks, 0);
    EXPECT_EQ(pen.m_widthCode, 1);
    EXPECT_EQ(pen.m_value, 0x01000001);
    EXPECT_EQ(pen.m_opacity, 255);
    EXPECT_EQ(pen.DashStyle(), 0);
    EXPECT_EQ(pen.Position(), kPenCentred);
    EXPECT_FALSE(pen.IsRoundPen());

    const FillModel fill;
    EXPECT_EQ(fill.m_kind, kPaintNone);
    EXPECT_EQ(fill.m_value, 0);
    EXPECT_EQ(fill.m_opacity, 255);
}

TEST_F(PenFillTest, DefaultBytesByDocumentVersion)
{
    // A pen takes four single bytes, a four-byte value and a four-byte opacity, 12 in all; a fill
    // has one leading byte and takes 9. Opacity comes last, so the version 1 form is the same
    // bytes cut to 8 and 5.
    const QByteArray penV2 = LeBytes().b(1).b(0x10).b(0).b(1).d(0x01000001).d(255);
    const QByteArray fillV2 = LeBytes().b(0).d(0).d(255);
    for (DocVersion v : {DocVersion::None, DocVersion::V1, DocVersion::V2}) {
        SCOPED_TRACE(::testing::PrintToString(v));
        const bool opacity = v != DocVersion::V1;
        EXPECT_EQ(StoreAs(v, [](CArchive& ar) { ar << PenModel(); }), opacity ? penV2 : penV2.left(8));
        EXPECT_EQ(StoreAs(v, [](CArchive& ar) { ar << FillModel(); }), opacity ? fillV2 : fillV2.left(5));
    }
}

// Each record written and read back under the same document, followed by a
// marker that shows the reader stopped where the writer did.
TEST_F(PenFillTest, RoundTripsUnderEachVersion)
{
    constexpr DWORD kMarker = 0xC0FFEE11;
    for (DocVersion v : {DocVersion::None, DocVersion::V1, DocVersion::V2}) {
        SCOPED_TRACE(::testing::PrintToString(v));
        const PenModel pen = SamplePen();
        const FillModel fill = SampleFill();
        const QByteArray bytes = StoreAs(v, [&](CArchive& ar) { ar << pen << fill << kMarker; });
        // With the marker that makes 17 bytes in version 1 and 25 otherwise.
        EXPECT_EQ(bytes.size(), v == DocVersion::V1 ? 8 + 5 + 4 : 12 + 9 + 4);

        PenModel penBack;
        FillModel fillBack;
        DWORD marker = 0;
        LoadAs(v, bytes, [&](CArchive& ar) { ar >> penBack >> fillBack >> marker; });
        EXPECT_EQ(marker, kMarker);
        // Starting from the full sample and changing opacity alone demands that every other field
        // survives in each version.
        PenModel expectedPen = pen;
        FillModel expectedFill = fill;
        if (v == DocVersion::V1) {
            // Version 1 has no opacity: it reads as opaque.
            expectedPen.m_opacity = 255;
            expectedFill.m_opacity = 255;
        }
        EXPECT_EQ(penBack, expectedPen);
        EXPECT_EQ(fillBack, expectedFill);
    }
}

TEST_F(PenFillTest, Version2BytesReadAsVersion1AreFourBytesShort)
{
    // The record does not say which version wrote it. A version 1 reader stops after 8 of the 12
    // bytes, so whatever is read next starts in the wrong place.
    const QByteArray bytes = StoreAs(DocVersion::V2, [](CArchive& ar) { ar << SamplePen() << DWORD(0xABCD); });
    PenModel pen;
    DWORD next = 0;
    LoadAs(DocVersion::V1, bytes, [&](CArchive& ar) { ar >> pen >> next; });
    EXPECT_EQ(pen.m_opacity, 255);
    EXPECT_EQ(next, 77u);   // the version-2 opacity
}

// A version-1 pattern position above 71 is no pattern of that document; it is
// read as no fill and never as a bitmap.
TEST_F(PenFillTest, Version1PatternPositionAbove71ReadsAsNoFill)
{
    // 71 is the last position version 1 accepts; 72 and far larger numbers turn into no fill with
    // value 0. Version 2 and no document keep 72 and 500 as they are.
    struct Case {
        DocVersion version;
        std::int32_t stored;
        BYTE kind;
        std::int32_t value;
    } cases[] = {
        {DocVersion::V1, 71, kPaintPattern, 71},
        {DocVersion::V1, 72, kPaintNone, 0},
        {DocVersion::V1, 0x40000000, kPaintNone, 0},
        {DocVersion::V2, 72, kPaintPattern, 72},
        {DocVersion::None, 500, kPaintPattern, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " position " << c.stored);
        LeBytes bytes;
        bytes.b(kPaintPattern).d(DWORD(c.stored));
        // Opacity is added for the versions that read it; without it those reads would run past
        // the end of the data.
        if (c.version != DocVersion::V1)
            bytes.d(40);
        FillModel fill;
        LoadAs(c.version, bytes, [&](CArchive& ar) { ar >> fill; });
        EXPECT_EQ(fill.m_kind, c.kind);
        EXPECT_EQ(fill.m_value, c.value);
        // The stored number must not end up being used as a bitmap handle.
        EXPECT_EQ(fill.OwnBitmap(), kNoDib);
    }
    // Pens keep their pattern position.
    PenModel pen;
    // 90 lies above the limit for fills, yet the pen keeps it under the same version.
    LoadAs(DocVersion::V1, LeBytes().b(kPaintPattern).b(0x10).b(0).b(1).d(90), [&](CArchive& ar) { ar >> pen; });
    EXPECT_EQ(pen.m_kind, kPaintPattern);
    EXPECT_EQ(pen.m_value, 90);
}

TEST_F(PenFillTest, OwnBitmapTravelsAsDibBlock)
{
    const Dib source = SmallPaletteDib();
    for (DocVersion v : {DocVersion::None, DocVersion::V1, DocVersion::V2}) {
        SCOPED_TRACE(::testing::PrintToString(v));
        PenModel pen;
        // A record owns the handle it is given, so pen and fill each get an entry of their own
        // from the same source.
        pen.SetOwnBitmap(BitmapTable::Add(source));
        pen.m_opacity = 128;
        FillModel fill;
        fill.SetOwnBitmap(BitmapTable::Add(source));
        const QByteArray bytes = StoreAs(v, [&](CArchive& ar) { ar << pen << fill; });

        // Kind 3, then the bitmap block in place of the value.
        const QByteArray block = StoreAs(DocVersion::None, [&](CArchive& ar) { WriteDibSection(ar, source); });
        const int opacity = v == DocVersion::V1 ? 0 : 4;
        // The pen is 4 bytes, block and opacity; the fill is 1 byte, block and opacity. The size
        // is asserted because the checks below index by these offsets.
        ASSERT_EQ(bytes.size(), 4 + block.size() + opacity + 1 + block.size() + opacity);
        EXPECT_EQ(bytes.at(0), kPaintBitmap);
        EXPECT_EQ(bytes.mid(4, block.size()), block);
        EXPECT_EQ(bytes.at(4 + block.size() + opacity), kPaintBitmap);

        PenModel penBack;
        FillModel fillBack;
        LoadAs(v, bytes, [&](CArchive& ar) { ar >> penBack >> fillBack; });
        ASSERT_NE(penBack.OwnBitmap(), kNoDib);
        ASSERT_NE(fillBack.OwnBitmap(), kNoDib);
        // The written records are still alive, so the ones read must have made new table entries;
        // sharing a handle would free it twice.
        EXPECT_NE(penBack.OwnBitmap(), pen.OwnBitmap());
        EXPECT_NE(fillBack.OwnBitmap(), fill.OwnBitmap());
        EXPECT_TRUE(SameDib(*BitmapTable::Find(penBack.OwnBitmap()), source));
        EXPECT_TRUE(SameDib(*BitmapTable::Find(fillBack.OwnBitmap()), source));
        EXPECT_EQ(penBack.m_opacity, v == DocVersion::V1 ? 255 : 128);
        // Two written and two read. The count is the same on every pass, so the records of the
        // pass before have released theirs.
        EXPECT_EQ(Live(), 4u);
    }
}

TEST_F(PenFillTest, ReadingOverAnOwnBitmapFreesIt)
{
    FillModel fill;
    fill.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    // Kept aside because the record forgets the handle once it is read over.
    const DibHandle old = fill.OwnBitmap();
    LoadAs(DocVersion::V2, LeBytes().b(kPaintColor).d(0xFF).d(255), [&](CArchive& ar) { ar >> fill; });
    EXPECT_EQ(BitmapTable::Find(old), nullptr);
    EXPECT_EQ(fill.m_kind, kPaintColor);
    EXPECT_EQ(Live(), 0u);
}

// A record cut short is refused; the target keeps what it had and the bitmap
// read for it is not left behind.
TEST_F(PenFillTest, TruncatedRecordLeavesTargetAndTableAlone)
{
    PenModel source;
    source.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    const QByteArray bytes = StoreAs(DocVersion::V2, [&](CArchive& ar) { ar << source; });

    PenModel target = SamplePen();
    target.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    const DibHandle kept = target.OwnBitmap();
    // The cuts fall in the leading bytes, early in the bitmap block, one byte before the block's
    // end, and inside the opacity. At the last one the bitmap is already complete and has to be
    // released again.
    for (qsizetype cut : {qsizetype(3), qsizetype(10), bytes.size() - 5, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(LoadErrorAs(DocVersion::V2, bytes.left(cut), [&](CArchive& ar) { ar >> target; }),
                  CArchiveException::endOfFile);
        EXPECT_EQ(target.OwnBitmap(), kept);
        EXPECT_NE(BitmapTable::Find(kept), nullptr);
        // The bitmaps of source and target; a third would be one left over from the failed read.
        EXPECT_EQ(Live(), 2u);
    }
}

// A kind-3 record whose handle names no bitmap is stored as no paint rather
// than kind 3 without its block.
TEST_F(PenFillTest, DeadHandleIsStoredAsNoPaint)
{
    FillModel fill;
    fill.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    fill.m_opacity = 10;
    // Frees the bitmap but leaves the record pointing at it, which gives the dead handle this test
    // needs.
    fill.DeletePattern();
    EXPECT_EQ(fill.m_kind, kPaintBitmap);   // kind and value stay
    // Kind and value are written as no paint, while the opacity of 10 is kept.
    EXPECT_EQ(StoreAs(DocVersion::V2, [&](CArchive& ar) { ar << fill; }),
              QByteArray(LeBytes().b(kPaintNone).d(0).d(10)));
}

TEST_F(PenFillTest, WrongArchiveModeThrows)
{
    PenModel pen;
    FillModel fill;
    CMemFile file;
    CArchive storing(&file, CArchive::store);
    EXPECT_THROW(storing >> pen, CArchiveException);
    EXPECT_THROW(storing >> fill, CArchiveException);
    // Abort closes the archive without flushing, so nothing more is attempted on it when it goes
    // out of scope.
    storing.Abort();

    CMemFile data(QByteArray(64, '\0'));
    CArchive loading(&data, CArchive::load);
    EXPECT_THROW(loading << pen, CArchiveException);
    EXPECT_THROW(loading << fill, CArchiveException);
    loading.Abort();
}

TEST_F(PenFillTest, PenStyleBits)
{
    // Round means that the top two bits are exactly 01: 0x50 and 0x40 qualify, 0xD0 (11) and 0x90
    // (10) do not, and neither does 0x10 (00).
    struct Case {
        BYTE flags;
        bool round;
    } cases[] = {{0x10, false}, {0x50, true}, {0xD0, false}, {0x40, true}, {0x90, false}};
    for (const Case& c : cases) {
        PenModel pen;
        pen.m_flags = c.flags;
        EXPECT_EQ(pen.IsRoundPen(), c.round) << int(c.flags);
    }
    PenModel pen;
    pen.m_flags = 0xD3;
    pen.SetRoundPen();
    // Only the top two bits change, from 11 to 01; the lower six, 0x13, belong to other parts and
    // stay. SetBladePen puts 11 back.
    EXPECT_EQ(pen.m_flags, 0x53);
    EXPECT_TRUE(pen.IsRoundPen());
    pen.SetBladePen();
    EXPECT_EQ(pen.m_flags, 0xD3);
    EXPECT_FALSE(pen.IsRoundPen());
}

// Every mask bit copies exactly its part, and bits of a byte it shares with
// other parts are left alone, whichever way they differ.
TEST_F(PenFillTest, PenCopyMaskedTable)
{
    // The two pens are opposite in every bit of the shared bytes and differ in every other field,
    // so a bit copied too many or too few is noticed.
    PenModel zeros;
    zeros.m_kind = kPaintColor;
    zeros.m_flags = 0x00;
    zeros.m_endMarks = 0x00;
    zeros.m_widthCode = 1;
    zeros.m_value = 0x11;
    zeros.m_opacity = 10;
    PenModel ones;
    ones.m_kind = kPaintPattern;
    ones.m_flags = 0xFF;
    ones.m_endMarks = 0xFF;
    ones.m_widthCode = 161;
    ones.m_value = 7;
    ones.m_opacity = 200;

    struct Case {
        BYTE mask;
        // Kind and value are one part and travel together, since the value means nothing without
        // its kind.
        bool paint;
        BYTE flagBits;
        BYTE markBits;
        bool width;
        bool opacity;
    } cases[] = {
        {0x01, true, 0x00, 0x00, false, false},
        {0x02, false, 0x0F, 0x00, false, false},
        {0x04, false, 0x00, 0x0F, false, false},
        {0x08, false, 0x00, 0xF0, false, false},
        {0x0C, false, 0x00, 0xFF, false, false},
        {0x10, false, 0x30, 0x00, false, false},
        {0x20, false, 0x00, 0x00, true, false},
        {0x40, false, 0xC0, 0x00, false, false},
        {0x80, false, 0x00, 0x00, false, true},
        {0x42, false, 0xCF, 0x00, false, false},
        {0xFF, true, 0xFF, 0xFF, true, true},
        {0x00, false, 0x00, 0x00, false, false},
    };
    for (const Case& c : cases) {
        // Both directions are needed: a copy that merely set bits would pass onto zeros and fail
        // onto ones, where bits have to be cleared.
        for (bool toOnes : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mask " << int(c.mask) << (toOnes ? " onto ones" : " onto zeros"));
            const PenModel& from = toOnes ? zeros : ones;
            PenModel pen = toOnes ? ones : zeros;
            pen.CopyMasked(from, c.mask);
            const PenModel& was = toOnes ? ones : zeros;
            EXPECT_EQ(pen.m_kind, c.paint ? from.m_kind : was.m_kind);
            EXPECT_EQ(pen.m_value, c.paint ? from.m_value : was.m_value);
            // Mask 0x42 covers bits 0xCF: onto zeros the result is 0xCF, onto ones 0x30.
            EXPECT_EQ(pen.m_flags, BYTE((was.m_flags & ~c.flagBits) | (from.m_flags & c.flagBits)));
            EXPECT_EQ(pen.m_endMarks, BYTE((was.m_endMarks & ~c.markBits) | (from.m_endMarks & c.markBits)));
            EXPECT_EQ(pen.m_widthCode, c.width ? from.m_widthCode : was.m_widthCode);
            EXPECT_EQ(pen.m_opacity, c.opacity ? from.m_opacity : was.m_opacity);
        }
    }
}

TEST_F(PenFillTest, FillCopyMaskedTable)
{
    // A fill has two parts, paint at 0x01 and opacity at 0x02. Pens keep opacity at 0x80, so a
    // mask for one record does not fit the other.
    const FillModel from = SampleFill();
    struct Case {
        BYTE mask;
        BYTE kind;
        std::int32_t value;
        std::int32_t opacity;
    } cases[] = {
        {0x01, kPaintColor, 0x00123456, 255},
        {0x02, kPaintNone, 0, 99},
        {0x03, kPaintColor, 0x00123456, 99},
        {0x00, kPaintNone, 0, 255},
    };
    for (const Case& c : cases) {
        // A fresh fill for each case, so a part that is not copied shows its default of none, 0 or
        // 255.
        FillModel fill;
        fill.CopyMasked(from, c.mask);
        EXPECT_EQ(fill.m_kind, c.kind) << int(c.mask);
        EXPECT_EQ(fill.m_value, c.value) << int(c.mask);
        EXPECT_EQ(fill.m_opacity, c.opacity) << int(c.mask);
    }
}

// ---- ownership of own bitmaps

TEST_F(PenFillTest, CopyOwnsADistinctBitmapFreedOnce)
{
    // On the heap so that the original can be destroyed while the copy lives on.
    auto* original = new FillModel;
    original->SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    FillModel copy(*original);
    EXPECT_EQ(Live(), 2u);
    ASSERT_NE(copy.OwnBitmap(), original->OwnBitmap());
    EXPECT_TRUE(SameDib(*BitmapTable::Find(copy.OwnBitmap()), *BitmapTable::Find(original->OwnBitmap())));

    const DibHandle originalBitmap = original->OwnBitmap();
    delete original;
    EXPECT_EQ(BitmapTable::Find(originalBitmap), nullptr);
    EXPECT_NE(BitmapTable::Find(copy.OwnBitmap()), nullptr);   // still drawable
    EXPECT_EQ(Live(), 1u);
}

TEST_F(PenFillTest, AssigningOverAnOwnBitmapFreesIt)
{
    FillModel a, b;
    a.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    b.SetOwnBitmap(BitmapTable::Add(Dib::Create(2, 2, 24)));
    const DibHandle bOld = b.OwnBitmap();
    // Three things must happen: b's old bitmap is freed, b gets a copy with a handle of its own,
    // and a keeps its bitmap.
    b = a;
    EXPECT_EQ(BitmapTable::Find(bOld), nullptr);
    EXPECT_NE(b.OwnBitmap(), a.OwnBitmap());
    EXPECT_NE(BitmapTable::Find(b.OwnBitmap()), nullptr);
    EXPECT_NE(BitmapTable::Find(a.OwnBitmap()), nullptr);
    EXPECT_EQ(Live(), 2u);

    // Self-assignment keeps the bitmap.
    const DibHandle own = a.OwnBitmap();
    FillModel& self = a;
    // Freeing the target's bitmap before copying would destroy the source here, as they are the
    // same record. The masked copy below runs the same risk.
    a = self;
    a.CopyMasked(self, 0xFF);
    EXPECT_EQ(a.OwnBitmap(), own);
    EXPECT_NE(BitmapTable::Find(own), nullptr);

    // A colour over it frees it.
    a = SampleFill();
    EXPECT_EQ(BitmapTable::Find(own), nullptr);
    // What remains is b's copy, untouched by the change to a.
    EXPECT_EQ(Live(), 1u);
}

TEST_F(PenFillTest, MaskedCopyTouchesTheBitmapOnlyForPaint)
{
    PenModel pen;
    pen.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    const DibHandle own = pen.OwnBitmap();
    PenModel source = SamplePen();
    // The mask has every bit but 0x01, so all other fields change while the handle must stay the
    // same and not be copied anew.
    pen.CopyMasked(source, 0xFE);   // everything but the paint
    EXPECT_EQ(pen.OwnBitmap(), own);
    EXPECT_EQ(pen.m_opacity, 77);

    PenModel withBitmap;
    withBitmap.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    source.CopyMasked(withBitmap, PenModel::kMaskPaint);
    EXPECT_NE(source.OwnBitmap(), withBitmap.OwnBitmap());
    EXPECT_NE(BitmapTable::Find(source.OwnBitmap()), nullptr);
    // One each for pen, withBitmap and the copy made for source.
    EXPECT_EQ(Live(), 3u);

    // The default pen paints with a colour, so copying its paint has to free the bitmap it
    // replaces.
    pen.CopyMasked(PenModel(), PenModel::kMaskPaint);
    EXPECT_EQ(BitmapTable::Find(own), nullptr);
    EXPECT_EQ(Live(), 2u);
}

TEST_F(PenFillTest, MovesHandTheBitmapOver)
{
    PenModel pen;
    pen.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    const DibHandle own = pen.OwnBitmap();
    PenModel moved(std::move(pen));
    // The handle itself moves on; a new one would mean the bitmap was copied after all.
    EXPECT_EQ(moved.OwnBitmap(), own);
    PenModel target;
    target.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    const DibHandle replaced = target.OwnBitmap();
    target = std::move(moved);
    EXPECT_EQ(target.OwnBitmap(), own);
    EXPECT_EQ(BitmapTable::Find(replaced), nullptr);
    // The bitmap handed along twice is the single one left, and the records it was moved out of no
    // longer count as owners.
    EXPECT_EQ(Live(), 1u);
}

// A copy of a record whose bitmap is gone holds no bitmap either.
TEST_F(PenFillTest, CopyOfDeadHandleOwnsNothing)
{
    PenModel pen;
    pen.SetOwnBitmap(BitmapTable::Add(SmallPaletteDib()));
    pen.DeletePattern();
    const PenModel copy(pen);
    // The kind is copied as it stands, so a bitmap kind does not prove that there is a bitmap; the
    // handle has to be looked up.
    EXPECT_EQ(copy.m_kind, kPaintBitmap);
    EXPECT_EQ(BitmapTable::Find(copy.OwnBitmap()), nullptr);
    EXPECT_EQ(Live(), 0u);
}

// The version follows whichever document the archive names, whatever was
// named before: versioned documents of either version and of a derived
// class, a document that carries no version, and none.
TEST_F(PenFillTest, VersionFollowsEachDocumentNamed)
{
    class PlainDoc : public CDocument {};
    // A class of its own under CVersionDoc, so the version must be found for derived documents and
    // not for the exact class alone.
    class DerivedDoc : public CVersionDoc {};
    CVersionDoc v1, v2;
    v1.Tables().m_archiveVersion = 1;
    v2.Tables().m_archiveVersion = 2;
    DerivedDoc derived;
    derived.Tables().m_archiveVersion = 1;
    PlainDoc plain;
    // The order goes back and forth between documents, so an answer remembered from the one before
    // would be wrong at the next step. The plain document and the null one count as version 2.
    const struct {
        CDocument* doc;
        int version;
    } cases[] = {{&v1, 1}, {&plain, 2}, {&v1, 1}, {&v2, 2}, {&derived, 1}, {nullptr, 2},
                 {&plain, 2}, {&derived, 1}, {&v1, 1}};
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    for (const auto& c : cases) {
        // The archive stays the same and just its document changes, so the version has to be
        // worked out from the current pointer.
        ar.m_pDocument = c.doc;
        EXPECT_EQ(AttributeArchiveVersion(ar), c.version);
        EXPECT_EQ(ArchiveHasOpacity(ar), c.version >= 2);
    }
    ar.Abort();
}

} // namespace
