// The object records of .s55 drawings against byte sequences built by hand
// from their layouts: each drawing is read, its object checked, and the
// object written again must give the very same record bytes.

#include "S55TestFile.h"

#include "dims/VQArea.h"
#include "document/Layer.h"
#include "model/VQEllipse.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct RecordCase {
    const char* name;
    std::function<Bytes()> records;   // the layer's records, framed, with their blocks
    std::uint32_t count;
    std::function<void(const CLayer&)> check;
};

constexpr unsigned kCustomDatum = 0x0040;
constexpr unsigned kCentreDatum = 0x0020;

Bytes LineRecords()
{
    // Width 3, position 1 (+1), dash style 2, start mark 1, end mark 2,
    // palette number 5, opacity 200; datum at the centre.
    ByteWriter r;
    r.bytes(Head(2, 0x8001, ColorPen(3, 5, 200, 0x0221), 6 * kOne, 6 * kOne, kCentreDatum | 0x0008));
    r.be16(45).fpt(0x81, 2 * kOne, 4 * kOne).fpt(0x81, 10 * kOne, 8 * kOne);
    return Framed(r.b);
}

void CheckLine(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* line = dynamic_cast<const CVQLineShape*>(layer.m_shapes[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_ends[0], (LongPoint{2 * kOne, 4 * kOne}));
    EXPECT_EQ(line->m_ends[1], (LongPoint{10 * kOne, 8 * kOne}));
    EXPECT_EQ(line->m_angleLock, 45);
    EXPECT_TRUE(line->m_locked);
    const PenModel& pen = line->GetPenModel();
    EXPECT_EQ(pen.m_kind, kPaintColor);
    EXPECT_EQ(pen.m_value, 0x01000004);
    EXPECT_EQ(pen.m_widthCode, 3);
    EXPECT_EQ(pen.DashStyle(), 2);
    EXPECT_EQ(pen.StartMark(), 1);
    EXPECT_EQ(pen.EndMark(), 2);
    EXPECT_EQ(pen.m_opacity, 200);
    EXPECT_EQ(line->m_datumCode, CVQShape::kDatumCenter);
}

Bytes PolygonRecords()
{
    // A closed polygon of three vertices, filled with palette number 3 at
    // opacity 128, a round pen (head flag 0x0400), a custom datum.
    ByteWriter r;
    r.bytes(Head(2, 4, ColorPen(1, 2), 7 * kOne, -3 * kOne, kCustomDatum | 0x0400));
    r.be16(1).be16(3).be16(128);
    r.u8(1).u8(0).be16(3);
    r.fpt(0x81, 0, 0).fpt(0x81, 20 * kOne, 0).fpt(0x81, 10 * kOne, 15 * kOne);
    return Framed(r.b);
}

void CheckPolygon(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* polygon = dynamic_cast<const CVQPolygonShape*>(layer.m_shapes[0]);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetKind(), CVQPolygonShape::kPolygon);
    EXPECT_TRUE(polygon->IsClosed());
    ASSERT_EQ(polygon->Points().size(), 3u);
    EXPECT_EQ(polygon->Points()[2], (LongPoint{10 * kOne, 15 * kOne}));
    EXPECT_EQ(polygon->GetFillModel().m_kind, kPaintColor);
    EXPECT_EQ(polygon->GetFillModel().m_value, 0x01000002);
    EXPECT_EQ(polygon->GetFillModel().m_opacity, 128);
    EXPECT_TRUE(polygon->GetPenModel().IsRoundPen());
    EXPECT_EQ(polygon->m_datumCode, CVQShape::kDatumCustom);
    EXPECT_EQ(polygon->GetDatum(), (LongPoint{7 * kOne, -3 * kOne}));
}

Bytes RectangleRecords()
{
    // Kind 10: a corner-drawn rectangle, rotated 30 degrees, no fill.
    ByteWriter r;
    r.bytes(Head(2, 10, ColorPen(2, 1), kOne, kOne, kCustomDatum, 30 * kOne));
    r.be16(0).be16(0).be16(255);
    r.fpt(0x81, 0, 0).fpt(0x81, 8 * kOne, 0).fpt(0x81, 8 * kOne, 4 * kOne).fpt(0x81, 0, 4 * kOne);
    return Framed(r.b);
}

void CheckRectangle(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* rect = dynamic_cast<const CVQRectangle*>(layer.m_shapes[0]);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetRuntimeClass(), RUNTIME_CLASS(CVQRectangle));
    EXPECT_EQ(rect->m_kind, CVQRectangle::kCornerDrawn);
    EXPECT_EQ(rect->m_rotation, 30 * kOne);
    EXPECT_EQ(rect->GetShapePoint(2), (LongPoint{8 * kOne, 4 * kOne}));
    EXPECT_EQ(rect->GetFillModel().m_kind, kPaintNone);
}

Bytes EllipseRecords()
{
    // Centre (10, 20), radii 6 and 3, centre-drawn (byte 48 is 0).
    ByteWriter r;
    r.bytes(Head(2, 24, ColorPen(1, 2), 10 * kOne, 20 * kOne, kCustomDatum));
    r.be16(1).be16(7).be16(255);
    r.u8(0).u8(0).u8(0).u8(0x81).point(10 * kOne, 20 * kOne).be32(6 * kOne).be32(3 * kOne);
    return Framed(r.b);
}

void CheckEllipse(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const auto* ellipse = dynamic_cast<const CVQEllipse*>(layer.m_shapes[0]);
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(ellipse->m_kind, CVQRectangle::kCentreDrawn);
    EXPECT_EQ(ellipse->GetShapePoint(0), (LongPoint{4 * kOne, 17 * kOne}));
    EXPECT_EQ(ellipse->GetShapePoint(2), (LongPoint{16 * kOne, 23 * kOne}));
}

// A rectangle (identifier 2) that carries an area label (4, and 5 for its
// text record); the label's value holds "Ø" and "é", stored as the Mac
// codes 0xAF and 0x8E.
Bytes OwnerRecord()
{
    ByteWriter r;
    r.bytes(Head(2, 10, ColorPen(1, 2), 0, 0, kCustomDatum, 0, 1));
    r.be16(0).be16(0).be16(255);
    r.fpt(0x81, 0, 0).fpt(0x81, 8 * kOne, 0).fpt(0x81, 8 * kOne, 4 * kOne).fpt(0x81, 0, 4 * kOne);
    ByteWriter block;
    block.be16(0).be32(0).be16(1).be32(6).be32(6).be32(6).be16(0).be16(2).be16(0).be32(0);
    block.be16(102).be32(4);
    ByteWriter out;
    out.bytes(Framed(r.b)).be16(unsigned(block.b.size())).bytes(block.b);
    return out.b;
}

Bytes AreaLabelRecords()
{
    ByteWriter first;
    first.bytes(Head(4, 0x805E, ColorPen(1, 2), 4 * kOne, 2 * kOne, kCustomDatum));
    first.be16(1).zeros(12).be32(2).be32(5);
    ByteWriter text;
    text.bytes(Head(5, 99, ColorPen(1, 2), 4 * kOne, 2 * kOne, kCustomDatum));
    text.be16(0).be16(0).be16(255);
    text.be16(7).be16(1).be16(12);
    text.fpt(0x81, 4 * kOne, 2 * kOne).fpt(0x81, 0, 0).be32(4);
    text.pascal(std::string("\xAF 32 m\x8E"), 24);
    ByteWriter out;
    out.bytes(Framed(first.b)).bytes(Framed(text.b));
    return out.b;
}

void CheckAreaLabel(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 2);
    const CVQShape* owner = nullptr;
    const CVQArea* label = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (auto* area = dynamic_cast<const CVQArea*>(layer.m_shapes[i]))
            label = area;
        else
            owner = layer.m_shapes[i];
    }
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(owner->GetAttachedLabel(), label);
    EXPECT_EQ(label->m_pOwner, owner);
    EXPECT_EQ(label->m_value, CString("\xD8 32 m\xE9"));
    EXPECT_EQ(label->m_font.lfHeight, -16);
}

Bytes InfoRecords()
{
    // A line whose information fields hold "Ø1", "", "é", "", "x": the
    // head announces the block, which follows the record.
    ByteWriter r;
    r.bytes(Head(2, 0x8001, ColorPen(1, 2), kOne, kOne, kCustomDatum, 0, 0, 1));
    r.be16(0).fpt(0x81, 0, 0).fpt(0x81, 2 * kOne, 2 * kOne);
    ByteWriter info;
    info.be16(1).be16(1);
    info.u8(2).u8(0xAF).u8('1').u8(0);
    info.u8(0).u8(0);
    info.u8(1).u8(0x8E).u8(0);
    info.u8(0).u8(0);
    info.u8(1).u8('x').u8(0);
    ByteWriter out;
    out.bytes(Framed(r.b)).be16(unsigned(info.b.size())).bytes(info.b);
    return out.b;
}

void CheckInfo(const CLayer& layer)
{
    ASSERT_EQ(layer.m_shapes.GetSize(), 1);
    const CVQShape::InfoArray& info = layer.m_shapes[0]->GetInfoArray();
    EXPECT_EQ(info[0], CString("\xD8" "1"));
    EXPECT_EQ(info[1], CString());
    EXPECT_EQ(info[2], CString("\xE9"));
    EXPECT_EQ(info[4], CString("x"));
}

class NativeRecordsTest : public ::testing::TestWithParam<RecordCase> {
protected:
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

TEST_P(NativeRecordsTest, ReadsTheRecordAndWritesTheSameBytes)
{
    const RecordCase& c = GetParam();
    const Bytes records = c.records();
    const Bytes file = BuildDrawing({LayerBlock{records, c.count}});
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, file, problem)) << int(problem.m_cause);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    c.check(*doc.GetLayer(0));

    const Bytes written = WriteToBytes(doc);
    const std::vector<LayerEntry> layers = Layers(written);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].count, c.count);
    EXPECT_EQ(LayerRecords(written, 0), records);
}

const RecordCase kRecordCases[] = {
    {"Line", &LineRecords, 1, &CheckLine},
    {"Polygon", &PolygonRecords, 1, &CheckPolygon},
    {"Rectangle", &RectangleRecords, 1, &CheckRectangle},
    {"Ellipse", &EllipseRecords, 1, &CheckEllipse},
    {"InformationFields", &InfoRecords, 1, &CheckInfo},
    // The owner lies behind its label: its record comes first.
    {"AreaLabelInFront", [] {
         Bytes b = OwnerRecord();
         const Bytes label = AreaLabelRecords();
         b.insert(b.end(), label.begin(), label.end());
         return b;
     },
     3, &CheckAreaLabel},
};

INSTANTIATE_TEST_SUITE_P(Kinds, NativeRecordsTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A label whose records come before its owner's (it lies behind the
// object it measures) finds its owner once the layer is read.
TEST(NativeRecordOrderTest, AreaLabelBehindItsOwnerIsRestored)
{
    SetInterfaceLanguage(UiLanguage::English);
    Bytes records = AreaLabelRecords();
    const Bytes owner = OwnerRecord();
    records.insert(records.end(), owner.begin(), owner.end());
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{records, 3}}), problem));
    CheckAreaLabel(*doc.GetLayer(0));
}

// Records that make no object leave the file readable, and an area label
// whose owner is not in the layer is left out.
TEST(NativeRecordOrderTest, LabelWithoutOwnerIsLeftOut)
{
    SetInterfaceLanguage(UiLanguage::English);
    CSolvaneDoc doc;
    NewDrawing(doc);
    FileProblem problem;
    ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{AreaLabelRecords(), 2}}), problem));
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 0);
}

// A text's vertical alignment shares the head bits with the pen style:
// kinds whose head carries the pen style take it back, and no other
// record's bits leak into a pen.
TEST(NativeRecordOrderTest, PenStyleBitsComeBackFromTheHead)
{
    SetInterfaceLanguage(UiLanguage::English);
    struct Case {
        unsigned flags;
        BYTE style;
    } const cases[] = {{0, 0x00}, {0x0400, 0x40}, {0x0800, 0x80}, {0x0C00, 0xC0}};
    for (const Case& c : cases) {
        ByteWriter r;
        r.bytes(Head(2, 0x8001, ColorPen(1, 2, 255, 0), 0, 0, kCustomDatum | c.flags));
        r.be16(0).fpt(0x81, 0, 0).fpt(0x81, kOne, kOne);
        CSolvaneDoc doc;
        NewDrawing(doc);
        FileProblem problem;
        ASSERT_TRUE(ReadBytes(doc, BuildDrawing({LayerBlock{Framed(r.b), 1}}), problem));
        ASSERT_EQ(doc.GetLayer(0)->m_shapes.GetSize(), 1);
        EXPECT_EQ(doc.GetLayer(0)->m_shapes[0]->GetPenModel().m_flags & 0xC0, c.style) << c.flags;
    }
}

} // namespace
