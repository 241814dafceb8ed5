// The .vqd records of dimensions, dimension lines and their texts, area
// labels, compound outlines and texts, against sequences of bytes built by
// hand from their layouts; the faults those records are known for stay
// mended: labels whose records come before their owners', a dimension's
// round-off that must come back, a dimension inside a group whose head
// flags say "part of an outline", the dimension line's text style.

#include "VqdTestFile.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/Layer.h"
#include "model/Edge.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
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
struct Stored {
    unsigned flag;
    LongPoint point;
};

Bytes DimensionRecord(std::uint32_t id, unsigned kind, unsigned headFlags, std::uint32_t enclosing, unsigned roundOff,
                      const std::string& label, const std::vector<Stored>& points, const Bytes& tail)
{
    ByteWriter w;
    w.bytes(Head(id, kind, ColorPen(1, 2, 0x32), 0, 0, headFlags, enclosing, 0x1E0000));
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
    for (const Stored& p : points)
        w.fpt(p.flag, p.point.x, p.point.y);
    w.bytes(tail);
    Bytes record = Framed(w.b);
    if (!label.empty())
        record = ByteWriter().bytes(record).be16(unsigned(label.size() + 1)).u8(unsigned(label.size())).text(label).b;
    return record;
}

Bytes AlignedDimensionRecord(std::uint32_t id, unsigned headFlags, std::uint32_t enclosing, unsigned roundOff,
                             const std::string& label)
{
    // Shape points 0, 1, 2, 8, 9, 10, 11, 3, 4, 4, 5, 5, 6.
    std::vector<Stored> points;
    for (const LongPoint& p : {P(0, 0), P(20, 0), P(10, 5), P(0, 1), P(0, 4), P(20, 1), P(20, 4), P(0, 4), P(20, 4),
                               P(20, 4), P(22, 4), P(22, 4), P(24, 4)})
        points.push_back({0x81, p});
    return DimensionRecord(id, 0x8053, headFlags, enclosing, roundOff, label, points, {});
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
                 const std::string& value, unsigned flags = 0x0040, std::uint32_t enclosing = 0)
{
    ByteWriter w;
    w.bytes(Head(id, 99, ColorPen(1, 2), 0, 0, flags, enclosing)).be16(0).be16(0);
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

// A diameter: the centre twice, the location, four empty points, the
// dimension line's ends (its length the diameter), the extension and
// leader ends. An angular dimension: eleven points with their own flags,
// then the radius and the angles, which reading works out again.
TEST_F(VqdDimensionRecordsTest, DiameterAndAngularDimensionsReadFromTheirPoints)
{
    std::vector<Stored> diameter;
    for (const LongPoint& p : {P(80, 30), P(80, 30), P(90, 36), P(0, 0), P(0, 0), P(0, 0), P(0, 0), P(75, 30),
                               P(85, 30), P(85, 30), P(88, 33), P(88, 33), P(90, 36)})
        diameter.push_back({0x81, p});
    std::vector<Stored> angular;
    const LongPoint angularPoints[] = {P(110, 30), P(100, 40), P(108, 36), P(104, 39), P(112, 38), P(103, 39),
                                       P(100, 30), P(110, 31), P(111, 31), P(101, 40), P(101, 41)};
    const unsigned flags[] = {0x81, 0x81, 0, 0, 0x81, 0, 0x91, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 11; ++i)
        angular.push_back({flags[i], angularPoints[i]});
    CSolvaneDoc doc;
    Read(doc,
         DimensionRecord(2, 0x8056, 0x0040, 0, 0, "", diameter, {})
             + DimensionRecord(4, 0x8058, 0x0040, 0, 0, "", angular, Bytes(24, 0)),
         2);
    const CLayer& layer = *doc.GetLayer(0);
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    const auto* radial = dynamic_cast<const CVQRadialDim*>(layer.m_shapes[1]);
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->m_kind, CVQRadialDim::kDiameter);
    EXPECT_EQ(radial->GetShapePoint(0), P(80, 30));
    EXPECT_EQ(radial->GetShapePoint(2), P(90, 36));
    EXPECT_NEAR(radial->m_geometry.m_radius, 5 * kOne, 2);
    EXPECT_EQ(radial->m_startMark, 2);
    EXPECT_EQ(radial->m_endMark, 3);
    EXPECT_EQ(radial->GetDimStr()->m_value, CString("20"));
    const auto* angle = dynamic_cast<const CVQAngularDim*>(layer.m_shapes[0]);
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->GetShapePoint(0), P(110, 30));
    EXPECT_EQ(angle->GetShapePoint(1), P(100, 40));
    EXPECT_EQ(angle->GetShapePoint(2), P(112, 38));
    EXPECT_EQ(angle->GetShapePoint(12), P(100, 30));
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

// A group whose only member is a text without owner goes with the text;
// an area label of that group goes too, rather than keep a group that is
// gone as its owner.
TEST_F(VqdDimensionRecordsTest, LabelOfAGroupLeftEmptyGoesWithIt)
{
    ByteWriter records;
    records.bytes(TextRecord(6, 40, 2, P(0, 0), "1", 0x0040, 10));
    records.bytes(Framed(ByteWriter().bytes(Head(10, 0x8033, ColorPen(1, 2), 0, 0, 0x40)).be16(1).be32(6).b));
    records.bytes(AreaRecord(12, 10)).bytes(TextRecord(13, 12, 7, P(2, 2), "16"));
    records.bytes(LineRecord(20, P(0, 0), P(1, 0), 0x40, 0));
    CSolvaneDoc doc;
    Read(doc, records.b, 5);
    ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
    EXPECT_TRUE(doc.GetLayer(0)->m_shapes[0]->IsKindOf(RUNTIME_CLASS(CVQLineShape)));
    EXPECT_EQ(doc.GetLayer(0)->m_shapes[0]->GetAttachedLabel(), nullptr);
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

// ---- writing

struct WrittenRecord {
    unsigned kind;
    std::uint32_t id;
    Bytes bytes;   // the record after its length
    Bytes after;   // up to the next record
};

// A layer's records, each with the bytes that follow it, when the kinds
// that follow a record are known from the layout.
std::vector<WrittenRecord> Split(const Bytes& records, const std::vector<std::size_t>& trailing)
{
    std::vector<WrittenRecord> out;
    std::size_t at = 0;
    for (std::size_t i = 0; at + 2 <= records.size(); ++i) {
        const std::size_t length = BE16(records, at);
        WrittenRecord r;
        r.bytes.assign(records.begin() + std::ptrdiff_t(at + 2), records.begin() + std::ptrdiff_t(at + 2 + length));
        r.kind = BE16(r.bytes, 4);
        r.id = BE32(r.bytes, 0);
        at += 2 + length;
        const std::size_t extra = i < trailing.size() ? trailing[i] : 0;
        r.after.assign(records.begin() + std::ptrdiff_t(at), records.begin() + std::ptrdiff_t(at + extra));
        at += extra;
        out.push_back(std::move(r));
    }
    return out;
}

TEST_F(VqdDimensionRecordsTest, DimensionLabelsAndAreasAreWrittenInTheirLayouts)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    CLayer& layer = *doc.GetLayer(0);
    DimStandard standard;
    standard.Init(0);
    DimFormat format;
    format.Init(DimFormat::kLinear, 0);
    format.m_showLabel = true;
    format.m_label = "Wall";
    format.m_roundOff = 5;
    auto* dim = new CVQLineDim(standard, format, 3, 9, CVQLineDim::kParallel, 0x1E0000);
    dim->SetShapePoint(0, P(0, 0));
    dim->SetShapePoint(1, P(20, 0));
    dim->SetShapePoint(2, P(10, 5));
    auto* line = new CVQDimLine(P(0, 20), P(10, 20), CVQDimLine::kAbove);
    auto* text = new CVQDimStr(true, line);
    text->m_value = "10";
    text->SetShapePoint(0, P(5, 21));
    line->SetAttachedLabel(text);
    auto* owner = new CVQRectangle(CVQRectangle::kCornerDrawn);
    auto* area = new CVQArea(false, owner);
    area->m_value = "16";
    owner->SetAttachedLabel(area);
    // Front to back: the area label, its rectangle, the text, its line, the
    // dimension (written first).
    for (CVQShape* shape : std::initializer_list<CVQShape*>{area, owner, text, line, dim}) {
        shape->UpdateExtents();
        shape->SetDatumPoint(P(0, 0));
        layer.m_shapes.Add(shape);
    }
    const Bytes file = WriteToBytes(doc);
    ASSERT_EQ(Layers(file).at(0).count, 6u);
    // After the dimension its label (2 + 1 + 4 bytes); after the rectangle
    // its property block naming its area label (2 + 30 + 6).
    const auto records = Split(LayerRecords(file, 0), {7, 0, 0, 38, 0, 0});
    ASSERT_EQ(records.size(), 6u);
    const std::vector<unsigned> kinds = {0x8053, 0x805A, 99, 10, 0x805E, 99};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(records[i].kind, kinds[i]) << i;

    const Bytes& d = records[0].bytes;
    ASSERT_EQ(d.size(), 374u);
    EXPECT_EQ(BE32(d, 10), 0x1E0000u);        // the angle in the rotation's place
    EXPECT_EQ(d.at(18 + 5), 0x93);            // end marks 3 and 9
    EXPECT_EQ(BE16(d, 34) & 0x0F00, 0u);      // the head keeps the pen's style only
    EXPECT_EQ(BE16(d, 44), 0x0502u);          // text kind 2, round-off 5
    EXPECT_EQ(d.at(62 + 5), 1);               // label shown
    EXPECT_EQ(BE32(d, 86), 1u);               // and announced
    EXPECT_EQ(records[0].after, (Bytes{0, 5, 4, 'W', 'a', 'l', 'l'}));

    // The line names its text; its word: always 2, a shown label 1, above 0x18.
    const Bytes& l = records[1].bytes;
    ASSERT_EQ(l.size(), 80u);
    EXPECT_EQ(BE16(l, 62), 0x1Bu);
    EXPECT_EQ(BE32(l, 76), records[2].id);
    const Bytes& t = records[2].bytes;
    ASSERT_EQ(t.size(), 98u);
    EXPECT_EQ(BE16(t, 44), 3u);               // dimension text, attached
    EXPECT_EQ(BE32(t, 70), records[1].id);
    EXPECT_EQ(t.at(74), 2);
    EXPECT_EQ(t.at(75), '1');

    // The rectangle's property block names its area label (tag 102).
    const Bytes& r = records[3].bytes;
    EXPECT_EQ(BE32(r, 14), 1u);
    EXPECT_EQ(BE16(records[3].after, 32), 102u);
    EXPECT_EQ(BE32(records[3].after, 34), records[4].id);
    // The area label: its flag, the measured object, its text's identifier;
    // the text names the label and says "area" (6, not attached).
    const Bytes& a = records[4].bytes;
    ASSERT_EQ(a.size(), 62u);
    EXPECT_EQ(BE16(a, 40), 0u);
    EXPECT_EQ(BE32(a, 54), records[3].id);
    EXPECT_EQ(BE32(a, 58), records[4].id + 1);
    EXPECT_EQ(records[5].id, records[4].id + 1);
    EXPECT_EQ(BE16(records[5].bytes, 44), 6u);
    EXPECT_EQ(BE32(records[5].bytes, 70), records[4].id);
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
