// Dimension texts and area labels: the box about the anchor, transforms,
// tracking, text settings and the archive form.

#include "kernel/KernelPrinters.h"
#include "model/DimStrTrackContext.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
#include "model/VQShapeArray.h"
#include "render/Mapper.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Fixed F(double units)
{
    return Fixed(units * 65536.0);
}
constexpr LongPoint P(double x, double y)
{
    return {F(x), F(y)};
}

// Corners run from the text's own top left through top right and bottom right to bottom left, with
// y growing downwards; a rotation moves them but keeps that order.
struct CornerCase {
    const char* name;
    std::int32_t alignment;
    Fixed rotation;
    std::array<LongPoint, 4> corners;
};

class DimStrCorners : public ::testing::TestWithParam<CornerCase> {};

// A 20 x 10 box anchored at (100, 50).
TEST_P(DimStrCorners, PlaceTheBoxByAlignmentAndTurnItAboutTheAnchor)
{
    const CornerCase& c = GetParam();
    CVQDimStr label(true, nullptr);
    label.m_size = P(20, 10);
    label.m_alignment = c.alignment;
    label.m_rotation = c.rotation;
    // Placing the anchor works the corners out from the size, alignment and rotation as they are
    // now, so these three are set first.
    label.SetShapePoint(0, P(100, 50));
    EXPECT_EQ(label.m_corners, c.corners);
    label.UpdateExtents();
    LongRect box = kEmptyStartLongRect;
    for (const LongPoint& corner : c.corners)
        box.UnionPoint(corner);
    EXPECT_EQ(label.GetExtents(), box);
}

// RightTurned starts from 100..120 x 45..55. A counterclockwise quarter turn with y downwards
// takes an offset (x, y) from the anchor to (y, -x): the corner at (0, -5) goes to (-5, 0), that
// is (95, 50), and (20, -5) goes to (-5, -20), that is (95, 30). An alignment of 9 falls back to
// the centred box.
const CornerCase kCornerCases[] = {
    {"Centred", 0, 0, {P(90, 45), P(110, 45), P(110, 55), P(90, 55)}},
    {"RightOfTheAnchor", 1, 0, {P(100, 45), P(120, 45), P(120, 55), P(100, 55)}},
    {"LeftOfTheAnchor", 2, 0, {P(80, 45), P(100, 45), P(100, 55), P(80, 55)}},
    {"Below", 3, 0, {P(90, 50), P(110, 50), P(110, 60), P(90, 60)}},
    {"Above", 4, 0, {P(90, 40), P(110, 40), P(110, 50), P(90, 50)}},
    {"DamagedAlignmentCentres", 9, 0, {P(90, 45), P(110, 45), P(110, 55), P(90, 55)}},
    // A quarter turn counterclockwise on the screen about the anchor.
    {"RightTurned", 1, kAngle90, {P(95, 50), P(95, 30), P(105, 30), P(105, 50)}},
    {"CentredHalfTurn", 0, kAngle180, {P(110, 55), P(90, 55), P(90, 45), P(110, 45)}},
};

INSTANTIATE_TEST_SUITE_P(Label, DimStrCorners, ::testing::ValuesIn(kCornerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VQDimStr, ConstructorsGiveTheirFonts)
{
    CVQDimStr dimension(false, nullptr);
    EXPECT_EQ(dimension.m_attached, 0);
    EXPECT_EQ(dimension.m_font.lfHeight, -16);
    EXPECT_EQ(dimension.m_font.lfWeight, FW_NORMAL);
    EXPECT_EQ(dimension.m_font.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(dimension.m_font.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(dimension.m_font.lfQuality, PROOF_QUALITY);
    EXPECT_EQ(dimension.m_font.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(dimension.m_font.lfFaceName, "MS PGothic");

    CVQArea area(true, &dimension);
    EXPECT_EQ(area.m_attached, 1);
    EXPECT_EQ(area.m_pOwner, &dimension);
    EXPECT_EQ(area.m_font.lfCharSet, ANSI_CHARSET);
    EXPECT_STREQ(area.m_font.lfFaceName, "");
    EXPECT_EQ(area.m_font.lfHeight, -16);

    CVQDimStr fromArchive;
    EXPECT_EQ(fromArchive.m_attached, 1);
    EXPECT_EQ(fromArchive.m_pOwner, nullptr);
    EXPECT_TRUE(fromArchive.m_value.empty());
    EXPECT_EQ(fromArchive.m_size, kZeroLongPoint);
}

TEST(VQDimStr, TheAnchorIsTheOnlyPointAndThereAreNoHandles)
{
    CVQDimStr label(true, nullptr);
    // The index is ignored when setting: 3 moves the one anchor just as 0 would.
    label.SetShapePoint(3, P(7, 8));
    EXPECT_EQ(label.GetNumShapePoints(), 1);
    EXPECT_EQ(label.GetShapePoint(0), P(7, 8));
    EXPECT_EQ(label.GetNumHandles(), 0);
    CMapper mapper;
    EXPECT_EQ(label.FindHandleAt({7, 8}, mapper), -1);
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    label.CollectHandleHit(handles, shapes, {7, 8}, mapper);
    EXPECT_TRUE(handles.empty());
}

TEST(VQDimStr, TakesOnlyTheFontOfTextSettings)
{
    CVQDimStr label(true, nullptr);
    EXPECT_TRUE(label.HasTextParams(TextParams::kMaskFont));
    EXPECT_FALSE(label.HasTextParams(TextParams::kMaskHJustify | TextParams::kMaskSpacing));
    TextParams params;
    params.m_font.lfHeight = -40;
    SetFaceName(params.m_font, "Arial");
    params.m_hJustify = TextParams::kJustifyRight;
    // params holds a different font, but the mask leaves the font out, so the height stays at -16:
    // only masked settings are taken.
    label.ApplyTextParams(params, TextParams::kMaskHJustify, nullptr);
    EXPECT_EQ(label.m_font.lfHeight, -16);
    label.ApplyTextParams(params, TextParams::kMaskFont, nullptr);
    EXPECT_EQ(label.m_font, params.m_font);

    const TextParams& shown = label.GetTextParams();
    EXPECT_EQ(shown.m_font, params.m_font);
    EXPECT_EQ(shown.m_hJustify, TextParams().m_hJustify);   // the rest stays default
}

TEST(VQDimStr, MirroringNeverLeavesTheTextUpsideDown)
{
    // The mirrored angle is twice the angle of the axis less the rotation. For 180 about the
    // horizontal this is -180, the same as 180, which is lifted by half a turn to 0; for 30 it is
    // 330, outside the range, and stays. The axis to (0, 10) has the angle 270 because y grows
    // downwards.
    struct Case {
        Fixed rotation;
        LongPoint a, b;
        Fixed expected;
    } const cases[] = {
        // About a horizontal axis the rotation becomes -r, then is lifted
        // out of (90, 270].
        {kAngle180, P(0, 0), P(10, 0), 0},
        {30 * kFixedOne, P(0, 0), P(10, 0), 330 * kFixedOne},
        {kAngle90, P(0, 0), P(10, 0), kAngle90},
        {0, P(0, 0), P(0, 10), 0},   // about a vertical axis: 2 x 270 - 0 = 180, lifted to 0
        // Exactly 90 is upright already: it stays.
        {270 * kFixedOne, P(0, 0), P(10, 0), kAngle90},
        {kAngle90, P(0, 0), P(0, 10), kAngle90},
    };
    for (const Case& c : cases) {
        CVQDimStr label(true, nullptr);
        label.m_size = P(20, 10);
        label.m_alignment = CVQDimStr::kAlignRight;
        label.m_rotation = c.rotation;
        label.SetShapePoint(0, P(5, 5));
        label.MirrorAboutLine(c.a, c.b);
        EXPECT_EQ(label.m_rotation, c.expected) << c.rotation;
        EXPECT_EQ(label.GetExtents(), label.CalcExtents()) << c.rotation;
        // A new label given the resulting size, alignment, rotation and anchor must have the same
        // corners, so mirroring has to lay the box out again: mirrored corners would run in the
        // opposite order.
        CVQDimStr fresh(true, nullptr);
        fresh.m_size = label.m_size;
        fresh.m_alignment = label.m_alignment;
        fresh.m_rotation = label.m_rotation;
        fresh.SetShapePoint(0, label.GetShapePoint(0));
        EXPECT_EQ(label.m_corners, fresh.m_corners) << c.rotation;
    }
}

TEST(VQArea, NeverTurns)
{
    CVQArea area(true, nullptr);
    area.m_size = P(20, 10);
    area.SetShapePoint(0, P(10, 10));
    const auto corners = area.m_corners;
    // A turn about (0, 0) would carry the anchor round with it; an area ignores the call
    // altogether, anchor included.
    area.Rotate(kAngle90, CVQShape::kPivotPoint, P(0, 0));
    EXPECT_EQ(area.m_rotation, 0);
    EXPECT_EQ(area.m_corners, corners);
    EXPECT_EQ(area.GetShapePoint(0), P(10, 10));

    // Mirroring does move an area: the anchor goes from y = 10 to -10 and the box follows upright,
    // 5 units either side of it.
    area.MirrorAboutLine(P(0, 0), P(10, 0));
    EXPECT_EQ(area.m_rotation, 0);
    EXPECT_EQ(area.GetShapePoint(0), P(10, -10));
    EXPECT_EQ(area.m_datumCode, CVQShape::kDatumCustom);
    EXPECT_EQ(area.GetExtents(), (LongRect{F(0), F(-15), F(20), F(-5)}));

    area.Flip(false, nullptr);   // about the extents' own centre x = 10
    EXPECT_EQ(area.m_rotation, 0);
    EXPECT_EQ(area.GetShapePoint(0), P(10, -10));
    const LongPoint doubled = P(0, 0);
    area.Flip(true, &doubled);
    EXPECT_EQ(area.GetShapePoint(0), P(10, 10));
    EXPECT_EQ(area.GetExtents(), (LongRect{F(0), F(5), F(20), F(15)}));
}

TEST(VQDimStr, TracksOnlyTheWholeLabel)
{
    CVQDimStr label(true, nullptr);
    label.m_size = P(20, 10);
    label.SetShapePoint(0, P(100, 50));
    label.UpdateExtents();
    CMapper mapper;
    // Callers must expect null: a label offers no tracking for a rotation.
    EXPECT_EQ(label.CreateTrackContext(CTrackContext::kRotatedShape, nullptr, mapper), nullptr);

    std::unique_ptr<CTrackContext> other = label.CreateTrackContext(0, nullptr, mapper);
    ASSERT_NE(other, nullptr);
    // A context made without the whole-shape flag is accepted, but its corners do not move.
    label.TrackMove(F(5), F(5), *other);
    EXPECT_EQ(static_cast<CDimStrTrackContext&>(*other).m_corners, label.m_corners);

    std::unique_ptr<CTrackContext> track = label.CreateTrackContext(CTrackContext::kWholeShape, nullptr, mapper);
    ASSERT_NE(track, nullptr);
    // Moves add up in the context: (3, -2) and (1, 0) make (4, -2), which takes corner 0 from (90,
    // 45) to (94, 43) on completion.
    label.TrackMove(F(3), F(-2), *track);
    label.TrackMove(F(1), F(0), *track);
    EXPECT_EQ(label.m_corners[0], P(90, 45));   // nothing changes before completion
    label.TrackComplete(*track);
    EXPECT_EQ(label.m_corners[0], P(94, 43));
    EXPECT_EQ(label.m_corners[2], P(114, 53));
    EXPECT_EQ(label.GetShapePoint(0), P(100, 50));   // the anchor stays
    EXPECT_EQ(label.GetExtents(), (LongRect{F(94), F(43), F(114), F(53)}));
}

// ---- archive

void Fill(CVQDimStr& label)
{
    label.m_value = "12.5\"";
    label.m_tolerance1 = "+0.1";
    label.m_tolerance2 = "";
    label.m_alignment = CVQDimStr::kAlignAbove;
    label.m_size = P(30, 12);
    // One degree in Fixed, which puts the corners on uneven values that the archive must keep
    // exactly.
    label.m_rotation = 0x10000;
    label.SetShapePoint(0, P(40, -8));
    label.m_fill.m_kind = kPaintColor;
    label.m_fill.m_value = 0x00FF00;
    label.m_attached = 0;
}

TEST(VQDimStr, ArchiveFormFollowsTheFillShape)
{
    CVQDimStr label(false, nullptr);
    Fill(label);
    const QByteArray bytes = Store([&](CArchive& ar) { label.Serialize(ar); });
    // The leading bytes are taken from a plain fill shape with the same settings, so this test
    // fixes only what the label adds after them.
    CVQFillShape fillPart;
    fillPart.m_fill = label.m_fill;
    fillPart.m_rotation = label.m_rotation;
    fillPart.m_datumCode = label.m_datumCode;
    fillPart.m_pen = label.m_pen;
    const QByteArray head = Store([&](CArchive& ar) { fillPart.Serialize(ar); });
    Bytes expected;
    expected.raw(head.constData(), size_t(head.size()));
    expected.str("12.5\"").str("+0.1").str("");
    // After the texts come anchor, size and alignment, the 4 standing for above; negative
    // coordinates go through DWORD as their two's complement bits.
    expected.d(F(40)).d(DWORD(F(-8))).d(F(30)).d(F(12)).d(4);
    for (const LongPoint& corner : label.m_corners)
        expected.d(DWORD(corner.x)).d(DWORD(corner.y));
    // The font is written as its raw structure. Then come the attached byte and a zero word, the
    // archive's mark for a null object pointer, here the owner.
    expected.raw(&label.m_font, sizeof label.m_font).b(0).w(0);
    EXPECT_EQ(bytes, expected.data);
}

TEST(VQDimStr, ReadsBackWithItsOwnerSharedAndStoresTheSameBytes)
{
    auto* owner = new CVQShape;
    auto* label = new CVQArea(true, owner);
    Fill(*label);
    label->m_attached = 1;
    // Label and owner point at each other, so reading back must cope with a cycle and restore each
    // object once.
    owner->SetAttachedLabel(label);
    CVQShapeArray layer;
    // The label goes in first, so the owner is reached through it before its own turn, and the
    // array's second entry must refer to that same object.
    layer.Add(label);
    layer.Add(owner);
    const QByteArray once = Store([&](CArchive& ar) { layer.Serialize(ar); });
    layer.RemoveAll();
    delete owner;
    delete label;

    CVQShapeArray read;
    Load(once, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.GetSize(), 2);
    auto* readLabel = dynamic_cast<CVQArea*>(read[0]);
    ASSERT_NE(readLabel, nullptr);
    EXPECT_EQ(readLabel->m_pOwner, read[1]);
    EXPECT_EQ(read[1]->GetAttachedLabel(), readLabel);
    EXPECT_EQ(readLabel->m_value, "12.5\"");
    EXPECT_EQ(readLabel->m_tolerance1, "+0.1");
    EXPECT_EQ(readLabel->m_alignment, CVQDimStr::kAlignAbove);
    EXPECT_EQ(readLabel->m_fill.m_value, 0x00FF00);
    const QByteArray twice = Store([&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(twice, once);
    // The array only holds its objects: they are taken out, then freed.
    const std::vector<CVQShape*> shapes(read.begin(), read.end());
    read.RemoveAll();
    for (CVQShape* shape : shapes)
        delete shape;
}

TEST(VQDimStr, OnlyAnAttachedByteOfOneAttaches)
{
    for (const BYTE stored : {BYTE(0), BYTE(1), BYTE(2)}) {
        CVQDimStr label(true, nullptr);
        QByteArray bytes = Store([&](CArchive& ar) { label.Serialize(ar); });
        // The archive ends with the attached byte and the two bytes of the null owner, so the
        // attached byte is third from the end.
        bytes[bytes.size() - 3] = char(stored);   // before the null owner
        CVQDimStr read(false, nullptr);
        Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });
        // 2 reads as unattached, so the stored value is compared with one rather than tested for
        // non-zero.
        EXPECT_EQ(read.m_attached, stored == 1 ? 1 : 0) << int(stored);
    }
}

} // namespace
