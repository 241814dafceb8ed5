// The .vqd records of dimensions, dimension lines and their texts, area
// labels, compound outlines and texts, against sequences of bytes built by
// hand from their layouts; the faults those records are known for stay
// mended: labels whose records come before their owners', a dimension's
// round-off that must come back, a dimension inside a group whose head
// flags say "part of an outline", the dimension line's text style.

#include "VqdTestFile.h"

#include "dims/VQArea.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "document/Layer.h"
#include "model/Edge.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQRectangle.h"
#include "model/VQText.h"
#include "platform/Language.h"

using namespace vqdtest;

namespace {

LongPoint P(int x, int y)
{
    return LongPoint{x * kOne, y * kOne};
}

class VqdDimensionRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

Bytes operator+(const Bytes& a, const Bytes& b)
{
    return ByteWriter().bytes(a).bytes(b).b;
}

Bytes Pascal(const std::string& text, std::size_t slot)
{
    ByteWriter w;
    w.u8(unsigned(text.size())).text(text).zeros(slot - 1 - text.size());
    return w.b;
}

// A dimension record of kind 0x8051 + 2 (aligned): the text's fill, the
// text kind 2 with the round-off in bits 8 to 11, font number 1 at 12
// points, a format that shows a label, a standard, the value text and the
// thirteen stored points; then the label block. The head's end-mark byte
// holds marks 2 and 3.
Bytes AlignedDimensionRecord(std::uint32_t id, unsigned headFlags, std::uint32_t enclosing, unsigned roundOff,
                             const std::string& label)
{
    ByteWriter w;
    w.bytes(Head(id, 0x8053, ColorPen(1, 2, 0x32), 0, 0, headFlags, enclosing, 0x1E0000));
    w.be16(1).be16(5);
    w.be16(2 | (roundOff << 8)).be16(1).be16(12).zeros(12);
    // Format: linear, centred, not framed, witness lines, label shown, no
    // arrows inside; display, leader, symbol, tolerance kind 0; tolerances
    // 0; the label announced.
    w.be16(0).u8(1).u8(0).u8(1).u8(label.empty() ? 0 : 1).u8(0).u8(0).be16(0).be16(0).be16(0).be16(0);
    w.be32(0).be32(0).be32(label.empty() ? 0 : 1);
    // Standard: English, five lengths, two scales, three centre-mark lengths.
    w.be16(0).be32(kOne / 8).be32(kOne / 16).be32(kOne / 16).be32(kOne / 4).be32(kOne / 4);
    w.be32(kOne).be32(kOne).be32(kOne / 8).be32(kOne / 16).be32(kOne / 8);
    w.zeros(64).bytes(Pascal("20", 24)).bytes(Pascal("", 12)).bytes(Pascal("", 12));
    // Shape points 0, 1, 2, 8, 9, 10, 11, 3, 4, 4, 5, 5, 6.
    const LongPoint points[] = {P(0, 0), P(20, 0), P(10, 5), P(0, 1), P(0, 4), P(20, 1), P(20, 4),
                                P(0, 4),  P(20, 4), P(20, 4), P(22, 4), P(22, 4), P(24, 4)};
    for (const LongPoint& p : points)
        w.fpt(0x81, p.x, p.y);
    Bytes record = Framed(w.b);
    if (!label.empty())
        record = ByteWriter().bytes(record).be16(unsigned(label.size() + 1)).u8(unsigned(label.size())).text(label).b;
    return record;
}

// A centre mark: the common part without label, the centre and its two
// values.
Bytes CentreMarkRecord(std::uint32_t id, unsigned headFlags, std::uint32_t enclosing)
{
    ByteWriter w;
    w.bytes(Head(id, 0x8057, ColorPen(1, 2), 0, 0, headFlags, enclosing));
    w.be16(0).be16(0).be16(2).be16(1).be16(12).zeros(12);
    w.be16(0).zeros(6).be16(0).be16(0).be16(0).be16(0).be32(0).be32(0).be32(0);
    w.be16(0).zeros(40);
    w.zeros(64).zeros(48);
    w.fpt(0x81, 30 * kOne, 30 * kOne).be32(4 * kOne).be32(2 * kOne);
    return Framed(w.b);
}

// A text record of kind 99 naming its owner.
Bytes TextRecord(std::uint32_t id, std::uint32_t owner, unsigned textKind, const LongPoint& at,
                 const std::string& value, unsigned flags = 0x0040)
{
    ByteWriter w;
    w.bytes(Head(id, 99, ColorPen(1, 2), 0, 0, flags)).be16(0).be16(0);
    w.be16(textKind).be16(1).be16(12).fpt(0x81, at.x, at.y).fpt(0x81, 0, 0).be32(owner).bytes(Pascal(value, 24));
    return Framed(w.b);
}

Bytes DimLineRecord(std::uint32_t id, std::uint32_t text, unsigned word62, unsigned flags = 0x0040)
{
    ByteWriter w;
    w.bytes(Head(id, 0x805A, ColorPen(1, 2), 0, 0, flags)).be16(30);
    w.fpt(0x81, 0, 20 * kOne).fpt(0x81, 10 * kOne, 20 * kOne).be16(word62).zeros(12).be32(text);
    return Framed(w.b);
}

Bytes AreaRecord(std::uint32_t id, std::uint32_t measured, unsigned flags = 0x0040)
{
    ByteWriter w;
    w.bytes(Head(id, 0x805E, ColorPen(1, 2), 0, 0, flags)).be16(1).zeros(12).be32(measured).be32(id + 1);
    return Framed(w.b);
}

// A rectangle whose head says it has an area label: the property block
// names it (tag 102).
Bytes LabelledRectangle(std::uint32_t id, std::uint32_t label)
{
    ByteWriter w;
    ByteWriter head;
    head.be32(id).be16(10).be32(0).be32(0).be32(1).bytes(ColorPen(1, 2)).point(0, 0).be16(0x0040).be32(0);
    w.bytes(head.b).be16(0).be16(0);
    for (const LongPoint& p : {P(0, 0), P(4, 0), P(4, 4), P(0, 4)})
        w.fpt(0x81, p.x, p.y);
    ByteWriter block;
    block.be16(30 + 6).be16(0).be32(0).be16(1).be32(6).be32(6).be32(6).be16(0).be16(2).be16(0).be32(0);
    block.be16(102).be32(label);
    return ByteWriter().bytes(Framed(w.b)).bytes(block.b).b;
}

Bytes LineRecord(std::uint32_t id, const LongPoint& a, const LongPoint& b, unsigned flags, std::uint32_t enclosing)
{
    return Framed(ByteWriter().bytes(Head(id, 0x8001, ColorPen(1, 2), 0, 0, flags, enclosing)).be16(0)
                      .fpt(0x81, a.x, a.y).fpt(0x81, b.x, b.y).b);
}

Bytes OutlineRecord(std::uint32_t id, const std::vector<std::uint32_t>& parts, bool closed)
{
    ByteWriter w;
    w.bytes(Head(id, 53, ColorPen(1, 2), 0, 0, 0x0040)).be16(1).be16(4).point(0, 0);
    w.u8(closed ? 1 : 0).u8(0).be16(unsigned(parts.size())).be16(0).be16(unsigned(parts.size()));
    for (std::uint32_t part : parts)
        w.be32(part);
    return Framed(w.b);
}

template <class T>
std::vector<const T*> All(const CLayer& layer)
{
    std::vector<const T*> out;
    for (int i = 0; i < layer.m_shapes.GetSize(); ++i) {
        if (const auto* shape = dynamic_cast<const T*>(layer.m_shapes[i]))
            out.push_back(shape);
    }
    return out;
}

void Read(CSolvaneDoc& doc, const Bytes& records, std::uint32_t count,
          const std::vector<ExtraResource>& extra = {})
{
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing(records, count, extra), problem))
        << int(problem.m_cause) << " at " << problem.m_offset.value_or(0) << " " << problem.m_kind;
}

// The font table: font 1 is Arial in the Western set.
ExtraResource Fonts()
{
    return {Code("FNUS"), 1, ByteWriter().be16(1).u8(7).text("Arial|0").b};
}

// ---- dimensions

TEST_F(VqdDimensionRecordsTest, AlignedDimensionReadsWithMarksRoundOffAndLabel)
{
    CSolvaneDoc doc;
    Read(doc, AlignedDimensionRecord(2, 0x0040, 0, 5, "Wall"), 1, {Fonts()});
    const auto dims = All<CVQLineDim>(*doc.GetLayer(0));
    ASSERT_EQ(dims.size(), 1u);
    const CVQLineDim& dim = *dims[0];
    EXPECT_EQ(dim.m_kind, CVQLineDim::kParallel);
    EXPECT_EQ(dim.m_angle, 0x1E0000);
    EXPECT_EQ(dim.m_startMark, 2);
    EXPECT_EQ(dim.m_endMark, 3);
    EXPECT_EQ(dim.m_format.m_roundOff, 5);
    EXPECT_TRUE(dim.m_format.m_showLabel);
    EXPECT_EQ(dim.m_format.m_label, CString("Wall"));
    EXPECT_NEAR(dim.m_standard.m_leaderLength, 0.25, 1e-6);
    EXPECT_EQ(dim.GetShapePoint(0), P(0, 0));
    EXPECT_EQ(dim.GetShapePoint(1), P(20, 0));
    EXPECT_EQ(dim.GetShapePoint(8), P(0, 1));
    ASSERT_NE(dim.GetDimStr(), nullptr);
    // The label is the text shown; the text has the file's font and fill.
    EXPECT_EQ(dim.GetDimStr()->m_value, CString("Wall"));
    EXPECT_STREQ(dim.GetDimStr()->m_font.lfFaceName, "Arial");
    EXPECT_EQ(dim.GetDimStr()->m_font.lfHeight, -16);
    EXPECT_EQ(dim.GetDimStr()->GetFillModel().m_value, 0x01000004);
    EXPECT_EQ(dim.GetPenModel().m_endMarks, 0);

    // Without a label the value text is shown and no block follows.
    CSolvaneDoc plain;
    Read(plain, AlignedDimensionRecord(2, 0x0040, 0, 0, "") + LineRecord(4, P(0, 0), P(1, 1), 0x40, 0), 2);
    const auto plainDims = All<CVQLineDim>(*plain.GetLayer(0));
    ASSERT_EQ(plainDims.size(), 1u);
    EXPECT_EQ(plainDims[0]->GetDimStr()->m_value, CString("20"));
    EXPECT_EQ(plain.GetLayer(0)->m_shapes.GetSize(), 2);
}

// Files of other writers set the head's flags 0x0100 to 0x0800 of a
// dimension from its round-off: such a dimension inside a group stays in
// its group (it is never taken for a part of a compound outline), and the
// bits read as the pen's style.
TEST_F(VqdDimensionRecordsTest, DimensionInAGroupStaysThereWhateverItsHeadFlags)
{
    ByteWriter records;
    records.bytes(CentreMarkRecord(2, 0x0040 | 0x0100 | 0x0400, 10));
    records.bytes(LineRecord(4, P(0, 0), P(3, 0), 0x40, 10));
    records.bytes(Framed(ByteWriter().bytes(Head(10, 0x8033, ColorPen(1, 2), 0, 0, 0x40)).be16(2).be32(2).be32(4).b));
    CSolvaneDoc doc;
    Read(doc, records.b, 3);
    const CLayer& layer = *doc.GetLayer(0);
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* group = dynamic_cast<const CVQGroupShape*>(layer.m_shapes[0]);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetMembers().size(), 2u);
    const auto* mark = dynamic_cast<const CVQCenterDim*>(group->GetMembers()[1]);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->m_centre, P(30, 30));
    EXPECT_EQ(mark->m_rx, 4 * kOne);
    EXPECT_EQ(mark->m_ry, 2 * kOne);
    EXPECT_EQ(mark->m_format.m_roundOff, 0);
    EXPECT_EQ(mark->GetPenModel().m_flags & 0xC0, 0x40);
}

// ---- dimension lines, dimension texts and area labels

// The text's record may come before or after its line's; the line's text
// style comes from its own record.
TEST_F(VqdDimensionRecordsTest, DimensionLineTakesItsTextInEitherOrder)
{
    struct Case {
        const char* name;
        bool textFirst;
        unsigned word62;
        std::int16_t style;
    };
    const Case cases[] = {
        {"text behind, above", true, 0x1B, CVQDimLine::kAbove},
        {"text in front, along", false, 0x13, CVQDimLine::kAlong},
        {"no style bits", false, 0x03, CVQDimLine::kUnrotated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes line = DimLineRecord(4, 6, c.word62);
        const Bytes text = TextRecord(6, 4, 3, P(5, 21), "10 ft");
        CSolvaneDoc doc;
        Read(doc, c.textFirst ? text + line : line + text, 2);
        const CLayer& layer = *doc.GetLayer(0);
        ASSERT_EQ(layer.m_shapes.GetSize(), 2);
        const auto lines = All<CVQDimLine>(layer);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->m_textStyle, c.style);
        EXPECT_EQ(lines[0]->m_angleLock, 30);
        const CVQDimStr* label = lines[0]->GetAttachedLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->m_pOwner, lines[0]);
        EXPECT_EQ(label->m_value, CString("10 ft"));
        EXPECT_EQ(label->GetShapePoint(0), P(5, 21));
        EXPECT_TRUE(label->m_attached);
    }
}

// An area label written behind its object (its records first) is restored
// as one written in front; a text whose owner is missing is dropped.
TEST_F(VqdDimensionRecordsTest, AreaLabelFindsItsObjectInEitherOrderAndOrphansGo)
{
    const Bytes label = AreaRecord(6, 4) + TextRecord(7, 6, 7, P(2, 2), "16 sq ft");
    const Bytes owner = LabelledRectangle(4, 6);
    for (const bool labelFirst : {true, false}) {
        SCOPED_TRACE(labelFirst);
        CSolvaneDoc doc;
        Read(doc, labelFirst ? label + owner : owner + label, 3);
        const CLayer& layer = *doc.GetLayer(0);
        ASSERT_EQ(layer.m_shapes.GetSize(), 2);
        const auto areas = All<CVQArea>(layer);
        const auto rectangles = All<CVQRectangle>(layer);
        ASSERT_EQ(areas.size(), 1u);
        ASSERT_EQ(rectangles.size(), 1u);
        EXPECT_EQ(areas[0]->m_pOwner, rectangles[0]);
        EXPECT_EQ(rectangles[0]->GetAttachedLabel(), areas[0]);
        EXPECT_EQ(areas[0]->m_value, CString("16 sq ft"));
        EXPECT_TRUE(areas[0]->m_attached);
    }
    // Owners that are not there: the texts go, the rest stays.
    CSolvaneDoc doc;
    Read(doc, TextRecord(6, 40, 2, P(0, 0), "1") + AreaRecord(8, 44) + TextRecord(9, 8, 6, P(0, 0), "2")
                  + LineRecord(10, P(0, 0), P(1, 0), 0x40, 0),
         4);
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_TRUE(doc.GetLayer(0)->m_shapes[0]->IsKindOf(RUNTIME_CLASS(CVQLineShape)));
}

// ---- compound outlines

TEST_F(VqdDimensionRecordsTest, CompoundOutlineTakesItsPartsAndOnlyThem)
{
    ByteWriter records;
    records.bytes(OutlineRecord(6, {8, 10}, false));
    records.bytes(LineRecord(8, P(0, 0), P(10, 0), 0x40 | 0x0100, 6));
    records.bytes(LineRecord(10, P(10, 0), P(10, 10), 0x40 | 0x0100, 6));
    // Naming the outline without the part flag: an object of its own.
    records.bytes(LineRecord(12, P(10, 10), P(0, 10), 0x40, 6));
    CSolvaneDoc doc;
    Read(doc, records.b, 4);
    const CLayer& layer = *doc.GetLayer(0);
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    const auto outlines = All<CVQMetaPolyShape>(layer);
    ASSERT_EQ(outlines.size(), 1u);
    ASSERT_EQ(outlines[0]->Edges().size(), 2u);
    EXPECT_EQ(outlines[0]->Edges()[0]->m_start, P(0, 0));
    EXPECT_EQ(outlines[0]->Edges()[1]->m_end, P(10, 10));
    EXPECT_EQ(outlines[0]->GetFillModel().m_value, 0x01000003);

    // An outline whose parts never came is no object.
    CSolvaneDoc empty;
    Read(empty, OutlineRecord(6, {8}, true) + LineRecord(10, P(0, 0), P(1, 0), 0x40, 0), 2);
    ASSERT_EQ(empty.GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_TRUE(empty.GetLayer(0)->m_shapes[0]->IsKindOf(RUNTIME_CLASS(CVQLineShape)));
}

TEST_F(VqdDimensionRecordsTest, CompoundOutlineIsWrittenBeforeItsParts)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    CEdgeList edges;
    edges.push_back(std::make_unique<CEdge>(P(0, 0), P(10, 0)));
    edges.push_back(std::make_unique<CEdge>(P(10, 0), P(10, 10)));
    edges.push_back(std::make_unique<CEdge>(P(10, 10), P(0, 0)));
    auto* outline = new CVQMetaPolyShape(std::move(edges));
    outline->UpdateExtents();
    outline->SetDatumPoint(P(0, 0));
    doc.GetLayer(0)->m_shapes.Add(outline);
    const Bytes file = WriteToBytes(doc);
    ASSERT_EQ(Layers(file).at(0).count, 4u);
    const Bytes records = LayerRecords(file, 0);
    ASSERT_EQ(BE16(records, 0), 60u + 12u);
    EXPECT_EQ(BE16(records, 2 + 4), 53u);
    EXPECT_EQ(records.at(2 + 52), 1u);   // closed
    EXPECT_EQ(BE16(records, 2 + 54), 3u);
    EXPECT_EQ(BE16(records, 2 + 58), 3u);
    const std::uint32_t id = BE32(records, 2);
    std::size_t at = 2 + 72;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BE16(records, at + 6), 0x8001u);
        EXPECT_EQ(BE32(records, at + 2), BE32(records, 2 + 60 + 4 * std::size_t(i)));
        EXPECT_EQ(BE32(records, at + 8), id);
        EXPECT_EQ(BE16(records, at + 36) & 0x0100, 0x0100);
        at += 2 + BE16(records, at);
    }
    EXPECT_EQ(at, records.size());
}

// ---- texts

TEST_F(VqdDimensionRecordsTest, TextReadsWithItsRunsFontsAndCharacterSets)
{
    // Fixed frame, one and a half spacing, centred, middle (head 0x0400);
    // the head's word at 14 announces the property block.
    Bytes head = Head(2, 40, ColorPen(1, 2), 0, 0, 0x0040 | 0x0400);
    head[17] = 1;
    ByteWriter w;
    w.bytes(head).be16(0).be16(0).u8(1).u8(0).be32(0).be32(0).be16(0).u8(254).u8(0).be16(1);
    for (const LongPoint& p : {P(0, 0), P(40, 0), P(40, 20), P(0, 20)})
        w.fpt(0x00, p.x, p.y);
    ASSERT_EQ(w.b.size(), 100u);
    ByteWriter all;
    all.bytes(Framed(w.b));
    // Property block: run character sets 0 and 128 (tag 600).
    all.be16(36).be16(0).be32(0).be16(1).be32(6).be32(6).be32(6).be16(0).be16(2).be16(0).be32(0);
    all.be16(600).be32(0 | (128u << 8));
    // Body: two rectangles, 4 characters, the run table's size; "Ab\rc".
    all.zeros(16).be16(4).be32(42).text("Ab\rc").be16(2);
    all.be32(0).be16(16).be16(12).be16(1).u8(1).u8(0).be16(12).be16(255 * 256).be16(0).be16(0);
    all.be32(3).be16(32).be16(24).be16(1).u8(2).u8(0).be16(24).be16(0).be16(0).be16(200 * 256);
    CSolvaneDoc doc;
    Read(doc, all.b, 1, {Fonts()});
    const auto texts = All<CVQText>(*doc.GetLayer(0));
    ASSERT_EQ(texts.size(), 1u);
    const CVQText& text = *texts[0];
    EXPECT_EQ(text.GetMode(), CVQText::kFixedFrame);
    EXPECT_EQ(text.m_textParams.m_lineSpacing, TextParams::kSpacingOneAndHalf);
    EXPECT_EQ(text.m_textParams.m_hJustify, TextParams::kJustifyCenter);
    EXPECT_EQ(text.m_textParams.m_vJustify, TextParams::kJustifyMiddle);
    EXPECT_EQ(text.GetShapePoint(2), P(40, 20));
    const CStyledText& body = text.GetBody();
    ASSERT_EQ(body.GetLength(), 4);
    EXPECT_EQ(std::string(body.Chars().begin(), body.Chars().end()), "Ab\nc");
    CStyledTextStyle first, last;
    body.GetStyleAt(0, first);
    body.GetStyleAt(3, last);
    EXPECT_EQ(first.m_color, RGB(255, 0, 0));
    EXPECT_EQ(first.m_font.lfHeight, -16);
    EXPECT_EQ(first.m_font.lfWeight, 700);
    EXPECT_EQ(first.m_font.lfCharSet, 0);
    EXPECT_STREQ(first.m_font.lfFaceName, "Arial");
    EXPECT_EQ(last.m_color, RGB(0, 0, 200));
    EXPECT_EQ(last.m_font.lfHeight, -32);
    EXPECT_EQ(last.m_font.lfItalic, 1);
    EXPECT_EQ(last.m_font.lfCharSet, 128);
    // The line break belongs to the first run.
    CStyledTextStyle breakStyle;
    body.GetStyleAt(2, breakStyle);
    EXPECT_EQ(breakStyle.m_color, RGB(255, 0, 0));
}

TEST_F(VqdDimensionRecordsTest, DamagedTextBodiesAreRefused)
{
    const auto build = [](unsigned length, unsigned runs, std::uint32_t secondStart) {
        ByteWriter r;
        r.bytes(Head(2, 40, ColorPen(1, 2), 0, 0, 0x0040)).be16(0).be16(0).zeros(16);
        for (int i = 0; i < 4; ++i)
            r.fpt(0, 0, 0);
        ByteWriter all;
        all.bytes(Framed(r.b)).zeros(16).be16(length).be32(42).text("abcd").be16(runs);
        all.be32(0).zeros(16).be32(secondStart).zeros(16);
        return BuildDrawing(all.b, 1);
    };
    struct Case {
        const char* name;
        unsigned length;
        unsigned runs;
        std::uint32_t secondStart;
    };
    const Case cases[] = {
        {"characters past the layer", 4000, 2, 2},
        {"runs past the layer", 4, 9, 2},
        {"no run for the characters", 4, 0, 2},
        {"a run past the text", 4, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        EXPECT_FALSE(ReadBytes(doc, build(c.length, c.runs, c.secondStart), problem));
        EXPECT_EQ(problem.m_cause, FileProblem::Cause::Damaged);
        EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0);
    }
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    EXPECT_TRUE(ReadBytes(doc, build(4, 2, 2), problem));
}

} // namespace
