// The dimension line a dimension breaks apart into: its label shows its
// length set by the text style, the archive form is the plain line's, and a
// line read back takes its text style from its label.

#include "DimTestSupport.h"

#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "model/VQDimStr.h"
#include "model/VQLineShape.h"
#include "platform/Language.h"
#include "support/ArchiveBytes.h"
#include "support/EnglishUnitSymbols.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DimLine : public ::testing::Test {
protected:
    EnglishUnitSymbols m_units;
};

struct StyleCase {
    const char* name;
    std::int16_t style;
    double direction;        // of the line from start to end
    std::int32_t alignment;
    double rotation;         // of the label afterwards; -1 kept as it was (10)
    std::int16_t readBack;   // the style a line read from an archive has
};

class DimLineStyles : public DimLine, public ::testing::WithParamInterface<StyleCase> {};

// A line 144 units long (two inches), its label anchored at its middle.
TEST_P(DimLineStyles, SetTheLabelAndSurviveTheArchive)
{
    const StyleCase& c = GetParam();
    ScriptedShapeView view;
    const LongPoint start = P(200, 200);
    const LongPoint end = RotatePointAbout(P(344, 200), Degrees(c.direction), start);
    CVQDimLine line(start, end, c.style);
    auto* label = new CVQDimStr(true, &line);
    line.SetAttachedLabel(label);
    label->m_rotation = Degrees(10);
    label->m_alignment = CVQDimStr::kAlignRight;
    label->SetShapePoint(0, P(272, 200));
    line.UpdateExtents();
    line.UpdateMeasureText(view);
    EXPECT_EQ(label->m_value, "2.00\"");
    EXPECT_EQ(label->m_alignment, c.alignment);
    EXPECT_TRUE(NearAngle(label->m_rotation, c.rotation < 0 ? 10 : c.rotation));
    EXPECT_EQ(label->GetShapePoint(0), P(272, 200));
    EXPECT_EQ(view.InvalidationsOf(label), 2);

    // The archive holds the line as a plain line does: the label first,
    // then the line, as a layer of broken-apart dimensions holds them.
    const QByteArray bytes = Store([&](CArchive& ar) {
        ar.WriteObject(label);
        ar.WriteObject(&line);
    });
    // A line of style 0 with the same label is stored the same.
    CVQDimLine unstyled(start, end, 0);
    unstyled.m_extents = line.m_extents;
    unstyled.m_datumCode = line.m_datumCode;
    unstyled.m_datum = line.m_datum;
    unstyled.SetAttachedLabel(label);
    EXPECT_EQ(Store([&](CArchive& ar) {
                  ar.WriteObject(label);
                  ar.WriteObject(&unstyled);
              }),
              bytes);
    unstyled.DetachLabel();
    line.SetAttachedLabel(label);

    std::unique_ptr<CVQDimStr> readLabel;
    std::unique_ptr<CVQDimLine> read;
    Load(bytes, [&](CArchive& ar) {
        readLabel.reset(ar.ReadObject<CVQDimStr>());
        read.reset(ar.ReadObject<CVQDimLine>());
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetAttachedLabel(), readLabel.get());
    EXPECT_EQ(read->m_textStyle, c.readBack);
    // Writing it again gives the same bytes.
    EXPECT_EQ(Store([&](CArchive& ar) {
                  ar.WriteObject(readLabel.get());
                  ar.WriteObject(read.get());
              }),
              bytes);
    read->DetachLabel();
    line.DeleteAttachedLabel();
}

const StyleCase kStyleCases[] = {
    {"UnrotatedKeepsTheRotation", CVQDimLine::kUnrotated, 30, CVQDimStr::kAlignCentred, -1, CVQDimLine::kUnrotated},
    {"AlongAtThirty", CVQDimLine::kAlong, 30, CVQDimStr::kAlignCentred, 30, CVQDimLine::kAlong},
    {"AlongTurnedUpright", CVQDimLine::kAlong, 200, CVQDimStr::kAlignCentred, 20, CVQDimLine::kAlong},
    // Along a horizontal line is the same as unrotated, and reads back so.
    {"AlongHorizontalReadsAsUnrotated", CVQDimLine::kAlong, 0, CVQDimStr::kAlignCentred, 0, CVQDimLine::kUnrotated},
    // Running at 180 degrees the text stands upright, above its anchor.
    {"AboveAtHalfATurn", CVQDimLine::kAbove, 180, CVQDimStr::kAlignAbove, 0, CVQDimLine::kAbove},
    {"AboveAtThirty", CVQDimLine::kAbove, 30, CVQDimStr::kAlignAbove, 30, CVQDimLine::kAbove},
    {"BelowAtNinety", CVQDimLine::kBelow, 90, CVQDimStr::kAlignBelow, 90, CVQDimLine::kBelow},
};

INSTANTIATE_TEST_SUITE_P(Styles, DimLineStyles, ::testing::ValuesIn(kStyleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DimLine, SettingsReachTheLabelAndNoVertexIsAdded)
{
    CVQDimLine line(P(0, 0), P(100, 0), 0);
    EXPECT_FALSE(line.HasTextParams(TextParams::kMaskFont));
    auto* label = new CVQDimStr(true, &line);
    line.SetAttachedLabel(label);
    EXPECT_TRUE(line.HasTextParams(TextParams::kMaskFont));
    PenModel pen;
    pen.m_widthCode = 5;
    pen.m_endMarks = 0x22;
    line.SetPenModel(pen);
    EXPECT_EQ(line.m_pen.m_endMarks, 0x22);
    EXPECT_EQ(label->m_pen.m_widthCode, 5);
    FillModel fill;
    fill.m_kind = kPaintColor;
    line.SetFillModel(fill);
    EXPECT_EQ(label->m_fill.m_kind, kPaintColor);
    CVQShape* replacement = nullptr;
    EXPECT_FALSE(line.PrepareVertexEdit(replacement));
    EXPECT_EQ(replacement, nullptr);
    line.DeleteAttachedLabel();
}

TEST_F(DimLine, ALinearDimensionBreaksIntoLinesAndADimensionLine)
{
    DimFormat format = LinearFormat();
    format.m_textDisplay = DimFormat::kBelow;
    format.m_leader = DimFormat::kLeaderLeft;
    // Vertical, text outside beyond B with a leader: every piece there is.
    CVQLineDim dim(UnitStandard(), format, 2, 6, CVQLineDim::kVertical, 0);
    dim.m_geometry.m_p0 = P(50, 10);
    dim.m_geometry.m_anchor2 = P(60, 110);
    dim.m_geometry.m_location = P(20, 150);
    dim.ApplyDimFormat(CMapper());
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = 0x123456;
    dim.SetFillModel(fill);
    std::vector<CVQShape*> parts;
    dim.Decompose(parts);
    // Two witness lines, the label, the dimension line, the extension; the
    // leader is not drawn for text along the line.
    ASSERT_EQ(parts.size(), 5u);
    auto* label = dynamic_cast<CVQDimStr*>(parts[2]);
    auto* line = dynamic_cast<CVQDimLine*>(parts[3]);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetAttachedLabel(), label);
    EXPECT_EQ(label->m_pOwner, line);
    EXPECT_EQ(label->GetShapePoint(0), P(20, 60));
    EXPECT_EQ(label->m_fill, fill);
    // Text below the line breaks apart as text above it.
    EXPECT_EQ(line->m_textStyle, CVQDimLine::kAbove);
    EXPECT_EQ(line->m_pen.m_endMarks, 0x62);
    EXPECT_EQ(line->m_ends[0], P(20, 10));
    EXPECT_EQ(line->m_ends[1], P(20, 110));
    EXPECT_EQ(static_cast<CVQLineShape*>(parts[0])->m_ends[0], P(48, 10));
    EXPECT_EQ(static_cast<CVQLineShape*>(parts[4])->m_ends[1], P(20, 150));
    for (CVQShape* part : parts) {
        EXPECT_EQ(part->m_datumCode, 0);
        if (part != line && part != label) {
            EXPECT_EQ(part->m_pen.m_endMarks, 0);
        }
    }
    line->DetachLabel();
    for (CVQShape* part : parts)
        delete part;
}

} // namespace
